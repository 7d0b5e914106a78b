#pragma once
// The customer editor: the five tabs of controls that show one row of
// ANAGRAFE, with its load, save, validation, field behaviour, tax-code
// handling, risk aspects and outside list check.
//
// Two windows use it: the record dialog F9ANA (modal, several instances may
// be open one over another) and the detail panel of the customer list window
// F2ANALISTA. Their differences are the editor's mode:
//
//                          Dialogo (F9ANA)          Pannello (F2ANALISTA)
//   row loaded by          OCOD + ACOD              OCOD + APROG
//   columns read trimmed   documents, links         also ATI, AIDT, ANASDT, ADOCDT
//   ADOCAUT written        first 40 characters      whole text
//   tax-code question      default No              default Yes
//   tab handling           tab left by the user     tab 0 before and after
//   code box vACOD         editable, looks up       disabled
//   leave handlers         name caption, code box,  tax-code box: background
//                          full tax-code box        and extraction only
//   list-check button      BCMD(0)                  BCmdVORN(0)
//
// The rules of the record (loads, checks, keys, save, tax code) are in
// archivio/anagrafica.h; the editor copies between its controls and an
// Anagrafe::Anagrafica, asks the user the questions and shows the results.
// A record begun as new (NuovoRecord) never overwrites a row that exists:
// when its key has been taken in the meantime (another window, a nested
// dialog, another station), the save stores it under a fresh one and the
// user is told.
#include "archivio/anagrafica.h"
#include "archivio/testi_stampati.h"
#include "mainwindow/finestre.h"

#include <QWidget>

#include <array>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

namespace vel {

class EditorAnagrafica : public QWidget {
    Q_OBJECT
public:
    enum class Modo { Dialogo, Pannello };

    explicit EditorAnagrafica(Modo modo, QWidget *parent = nullptr);
    ~EditorAnagrafica() override;

    Modo modo() const { return modo_; }

    // ---- Load, save, new record -------------------------------------------
    //
    // A customer is read whole before any of it is shown: its row, the
    // descriptions of its codes and, while the editor has not read them,
    // the agency's risk tables A1..A5. A read that fails changes nothing
    // (no box, list, hidden key, caption or shared state) and the user is
    // told once; showing what was read reads nothing, so it cannot fail
    // halfway.

    // The agency's risk tables A1..A5 as read: each one's answers in TRCOD
    // order (1..5 used).
    struct TabelleRischio {
        std::array<std::vector<Anagrafe::RispostaRischio>, 6> risposte;
    };
    // What the editor shows of one customer.
    struct Lettura {
        std::string codice;                          // the code asked for (the dialog's key)
        std::optional<Anagrafe::Anagrafica> record;  // none: no row has the key
        // The code-table descriptions of its identification type, country
        // and document type.
        std::string descrizioneIdentificazione, descrizioneStato, descrizioneDocumento;
        std::optional<TabelleRischio> rischi;        // read when the editor had not read them
    };
    // The agency's customer with that code (the dialog's key) or
    // progressive (the panel's key), read whole; the editor does not
    // change. Errors reach the caller.
    Lettura leggiCodice(const std::string &codice) const;
    Lettura leggiProgressivo(int progressivo) const;
    // Shows what was read, reading nothing. A read that found no row shows
    // the code asked for in the dialog (its other boxes kept) and nothing
    // in the panel.
    void mostra(const Lettura &letta);

    // Reads the customer with that code (dialog) whole and shows it; true
    // when a row was found. False when the read failed: nothing changed and
    // the user has been told.
    bool caricaCodice(const std::string &codice);
    // Reads the customer with that progressive (panel; `codice` names it
    // to the user) whole and shows it. False when the read failed or no row
    // has the progressive any more: nothing changed and the user has been
    // told.
    bool caricaProgressivo(int progressivo, const std::string &codice);
    // Loads again the customer named by vACOD (dialog) or vAPROG (panel),
    // as the two above. Returns true when a row was found and shown.
    bool Dettaglio();
    // The title of the boxes that tell a read that failed.
    static constexpr const char *TitoloLetture = "Anagrafiche";

    // True while the window that holds the editor is being opened: a read
    // that fails then leaves the window empty.
    bool apertura = false;
    // Tells the user once that `cosa` ("l'anagrafica 000002") could not be
    // read: while the window is being opened, that it is empty and how to
    // open it again (the list window by its command, the dialog closed and
    // opened again); afterwards, that it is as it was.
    void nonLetto(const std::exception &e, const std::string &cosa) const;

    // True while the editor shows a whole read of its customer (or what its
    // last save wrote, or a new customer): only then may it be saved. Only
    // a window opened while the archive could not be read shows none.
    bool letturaIntera() const { return letturaIntera_ || nuovo_; }
    // What the save of such a window says, in the dialog and in the list.
    static constexpr const char *MessaggioNonApertaDialogo =
        "La finestra è stata aperta mentre non si poteva leggere l'archivio: non mostra nessuna anagrafica e non "
        "viene registrato nulla. Chiuderla e riaprirla quando l'archivio sarà libero.";
    static constexpr const char *MessaggioNonApertaLista =
        "La finestra è stata aperta mentre non si poteva leggere l'archivio: non mostra nessuna anagrafica e non "
        "viene registrato nulla. Riaprire l'elenco con «ANAGRAFICHE dell'Agenzia» quando l'archivio sarà libero.";
    // True, after telling the user why, when the editor holds no whole read
    // of the customer it shows: nothing may be saved.
    bool RifiutaSenzaLettura();

    // Writes the controls into the row (added when missing). No validation.
    // Shows the key it was saved under and sets dich().CodSoggetto; a
    // failure is thrown (std::runtime_error with the reason) and nothing is
    // written. False when another workstation changed the customer's row
    // after it was loaded: nothing is written (see rifiutata()); false too,
    // after RifiutaSenzaLettura's box, when the editor holds no whole read
    // of it.
    bool Registra();
    // After the last save was refused because another workstation changed
    // the customer meanwhile: what the user is told, and the customer's
    // progressive as the archive now holds it. The dialog has told it and
    // shows the customer as it now stands; the list window tells it once it
    // has read the archive again (ArchivioCambiatoDopoRifiuto), the editor
    // showing what it showed until then. Nothing after any other save.
    struct Rifiutata {
        Rifiuto rifiuto;
        int APROG = 0;
    };
    const std::optional<Rifiutata> &rifiutata() const { return rifiutata_; }
    // True when the last save found that the archive changed under the
    // customer shown: gone or replaced by another user, an import or a
    // restore (nothing saved, the reason thrown), changed meanwhile by
    // another workstation (nothing saved, false returned), or renumbered
    // (saved under its new code). Whatever did it may have changed the
    // agency too (see AggiornaAgenziaCorrente in mainwindow/finestre.h).
    bool archivioCambiato() const { return archivioCambiato_; }
    // Reads the next progressive and code, the descriptions a new customer
    // shows and the risk tables the editor lacks; then empties the editor
    // and shows them with the defaults of a new customer; vAIDT :=
    // dataIdentificazione. Nothing is written. False (after one message,
    // nothing changed) when they cannot be read or no code can be
    // allocated.
    bool NuovoRecord(const std::string &dataIdentificazione);
    // True while the record shown was begun as new and not yet written.
    bool nuovo() const { return nuovo_; }

    // The ten selected-customer variables from the boxes.
    void AggiornaSelezionato();

    // The record the controls show.
    Anagrafe::Anagrafica record() const;

    // ---- Validation --------------------------------------------------------
    void controlla();
    bool ControlloOK = false;
    std::string AERR = "N";
    std::string CodiceCFAccettato;

    // ---- Layout ------------------------------------------------------------
    // Tabs, captions, name label and vTP from the kind list.
    void ImpostaTipo();
    void PepVedi(bool vedi);

    // ---- Risk aspects -------------------------------------------------------
    // The lists are filled, and the agency's defaults preselected, with the
    // first customer the editor shows (see Lettura::rischi), or a new one.
    // The points of the chosen answer of aspect a (1..5) into LLA(a).
    void MostraPunti(int a);

    // ---- Field behaviour (the events, callable as the controls raise them) --
    void vAIDT_LostFocus();
    void VANASDT_LostFocus();
    void VADOCDT_LostFocus();
    void VADOCDTSC_LostFocus();
    void vadoctpd_Click();
    void vadocnum_LostFocus();
    void varloca_KeyUp(int tasto);
    void vanasloca_KeyUp(int tasto);
    void varloca_LostFocus();
    void vanasloca_LostFocus();
    void vastatoe_LostFocus();
    void varindi_LostFocus();
    void varag_LostFocus();
    void vacf_LostFocus();
    void vACOD_LostFocus();
    void vACDFIR_LostFocus();
    void VCDTIT_LostFocus(int i);

    // ---- Buttons ------------------------------------------------------------
    void RCF_Click();
    void EsCF_Click();
    void EstraiDatiCF();
    void Rati_Click();
    void rastatoe_Click();
    void rarloca_Click();
    void ranasloca_Click();
    void RFIR_Click();
    void RANA_Click(int i);
    void RDATA_Click(int i);
    void vApep_Click();
    void CmdHpep_Click();
    void ll0_Click();
    // The outside list check of the customer shown.
    void ControlloLista();

    // ---- Controls, named as the window's objectNames -------------------------
    QTabWidget *AnaTab = nullptr;
    // tab 0
    QLineEdit *vACOD = nullptr, *vAPROG = nullptr, *vTP = nullptr, *vacs = nullptr;
    QLineEdit *vATI = nullptr, *vATID = nullptr, *vAIDT = nullptr;
    QComboBox *vatp = nullptr;
    QLabel *LabTP = nullptr, *ll0 = nullptr;
    QLineEdit *varag = nullptr, *vacf = nullptr, *varindi = nullptr, *varloca = nullptr;
    QLineEdit *varcap = nullptr, *varpr = nullptr, *vastatoe = nullptr, *vastatoed = nullptr;
    QPushButton *Rati = nullptr, *RCF = nullptr, *rarloca = nullptr, *rastatoe = nullptr;
    QPushButton *BCMD = nullptr;         // "BCMD(0)" or "BCmdVORN(0)"
    QPushButton *PushButton1 = nullptr;  // size button (Dialogo only)
    std::array<QPushButton *, 5> RDATA{};    // 1..4 used
    std::array<QPushButton *, 5> bRegistra1{};
    // tab 1
    QLineEdit *VANASDT = nullptr, *vanasloca = nullptr;
    QComboBox *vasex = nullptr;
    QPushButton *EsCF = nullptr, *ranasloca = nullptr, *CmdHpep = nullptr;
    QLineEdit *vadoctp = nullptr, *vadocnum = nullptr, *VADOCDT = nullptr, *VADOCDTSC = nullptr;
    QLineEdit *vadocaut = nullptr;
    QComboBox *vadoctpd = nullptr;
    QCheckBox *vApep = nullptr;
    QLabel *Label12 = nullptr, *Label11 = nullptr;
    QComboBox *vAPEPOF = nullptr;
    QLineEdit *vAPEPRIS = nullptr;
    // tab 2
    QLineEdit *vACDFIR = nullptr, *VACDFIRD = nullptr, *VAFIRLEGAME = nullptr;
    QLineEdit *VAFIRVISURA = nullptr, *VAFIRCERT = nullptr;
    QPushButton *RFIR = nullptr;
    // tab 3 (1..3 used)
    std::array<QLineEdit *, 4> VCDTIT{}, VCDTITD{};
    std::array<QPushButton *, 4> RANA{};
    // tab 4 (1..5 used)
    std::array<QComboBox *, 6> ra{};
    std::array<QLabel *, 6> LLA{};
    QLineEdit *VAATT = nullptr;
    QPushButton *COMMAND6 = nullptr;

signals:
    // A save button was clicked.
    void salvaRichiesto();
    // "Anomalie CLIENTE" was clicked.
    void anomalieRichieste();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The tabs, built in editor_anagrafica_schede.cpp.
    void costruisci();
    void costruisciAnagrafica(QVBoxLayout *pagina);
    void costruisciPersonaFisica(QVBoxLayout *pagina);
    void costruisciProcuratore(QVBoxLayout *pagina);
    void costruisciTitolari(QVBoxLayout *pagina);
    void costruisciRischio(QVBoxLayout *pagina);
    void collega();
    void typeAhead(QLineEdit *casella, bool conCap, int tasto);
    void CercaEsistente(Anagrafe::Colonna colonna, const std::string &valore);
    // The descriptions and risk tables a read of `letta.record` needs.
    void completa(Lettura &letta) const;
    TabelleRischio leggiRischi() const;
    // Fills the lists, the points and the agency's defaults; preselects them.
    void mostraRischi(const TabelleRischio &tabelle);
    // The four date boxes from the record (after the checks).
    void mostraDate(const Anagrafe::Anagrafica &r);
    // The control that shows a column (the failing field of a check).
    QWidget *controlloDi(const std::string &colonna) const;
    // The values the documents print, as the editor shows them.
    stampati::Valori valoriStampa() const;
    // The description of the document type shown (read when it is another
    // code than the one last read).
    std::string descrizioneDocumento() const;
    // The boxes whose values the documents print say how they stand there.
    void collegaSpazi();

    Modo modo_;
    bool nuovo_ = false;
    std::optional<Anagrafe::RigaCaricata> riga_;   // the row the record shown came from
    // The printed values as shown when the record was loaded or saved (none
    // for a new record): a save never refuses one left as it was.
    std::optional<stampati::Valori> stampaCaricata_;
    // Points of the risk answers: (row 0..99, aspect 1..5).
    std::array<std::array<std::string, 6>, 100> punti_{};
    bool archivioCambiato_ = false;
    std::optional<Rifiutata> rifiutata_;
    bool rischiLetti_ = false;      // the risk tables are in the lists
    bool letturaIntera_ = false;    // see letturaIntera()
    // The document type code and its description as last read.
    std::pair<std::string, std::string> tipoDocumento_;
};

} // namespace vel
