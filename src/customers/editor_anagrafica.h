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

#include <QWidget>

#include <array>
#include <functional>
#include <string>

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

    // Loads the customer of the current agency named by vACOD (Dialogo) or
    // vAPROG (Pannello). Returns true when a row was found.
    bool Dettaglio();
    // Writes the controls into the row (added when missing). No validation.
    // Shows the key it was saved under and sets dich().CodSoggetto; a
    // failure is thrown (std::runtime_error with the reason) and nothing is
    // written. False when another workstation changed the customer's row
    // after it was loaded: nothing is written, the user has been told, and
    // the editor shows the row as it now stands.
    bool Registra();
    // True when the last save found that the archive changed under the
    // customer shown: gone or replaced by another user, an import or a
    // restore (nothing saved, the reason thrown), changed meanwhile by
    // another workstation (nothing saved, false returned), or renumbered
    // (saved under its new code). Whatever did it may have changed the
    // agency too (see AggiornaAgenziaCorrente in mainwindow/finestre.h).
    bool archivioCambiato() const { return archivioCambiato_; }
    // Empties the editor and gives it the next progressive and code and the
    // defaults of a new customer; vAIDT := dataIdentificazione. Nothing is
    // written. False (after a message) when no code can be allocated.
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
    void CaricaRischi();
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
    // The four date boxes from the record (after the checks).
    void mostraDate(const Anagrafe::Anagrafica &r);
    // The control that shows a column (the failing field of a check).
    QWidget *controlloDi(const std::string &colonna) const;
    // The values the documents print, as the editor shows them.
    stampati::Valori valoriStampa() const;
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
};

} // namespace vel
