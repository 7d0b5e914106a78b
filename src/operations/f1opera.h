#pragma once
// F1OPERA, the operations archive window of the current agency: the list of
// its operations, the header of the operation shown, its two party trees,
// its eight risk factors and its registration in the AUI register.
//
// One class, its members spread by concern:
//   f1opera.cpp          building the window, the list, search, tabs
//   f1opera_record.cpp   load, new, save, delete and numbering
//   f1opera_parti.cpp    the party trees, their buttons and pop-ups
//   f1opera_rischi.cpp   the risk factors (TBRIS B1..B8)
//   f1opera_aui.cpp      the registration tab
//
// Modes of the header: an operation read from the archive (its key OPROG in
// vOPROG), or a new one prepared by NuovoRec, which exists only in the
// window until its first save. A save never overwrites another operation:
// without a key it is refused, and a new operation whose key was taken in
// the meantime gets a fresh key.
//
// Rows of the list are numbered from 1 in RigaCorrente (0: none yet); the
// number survives closing and opening the window again during the run.
//
// An operation is read whole before it is shown: its row, each party's
// record and its registration (leggiOperazione), then shown by code that
// reads nothing (mostraLettura). A read that fails changes no box, grid,
// list row, current row or remembered value; the user is told once. A save
// of an operation the window holds no whole read of is refused.
//
// The printing dialog and the attachments window read what the window shows
// through VistaOperazioni (mainwindow/finestre.h): the operation's key,
// number and description (vOPROG, vOPNUM, vOPDES), nature and purpose
// (VOPNATURA, vOPSCOPO) and the risk answers (rb(1)..rb(8), LB(1)..LB(8)).
#include "mainwindow/finestre.h"
#include "archivio/operazione.h"
#include "common/caselle_mostrate.h"
#include "archivio/testi_stampati.h"
#include "operations/registrazione.h"

#include <QWidget>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace vel {

class SceltaRiga;

class CForm;
namespace Operazioni {
struct Operazione;
struct Parte;
}

class F1OPERA : public QWidget, public ArchiveWindow, public VistaOperazioni {
    Q_OBJECT
public:
    explicit F1OPERA(QWidget *parent = nullptr);
    ~F1OPERA() override;

    // ---- The list ----------------------------------------------------------
    // Fills the list from the archive (search text and annulled switch
    // applied) and selects again the operation last shown or saved, which
    // loads it. With no row a new operation is prepared. The list and that
    // operation are read before anything changes: when they cannot be, the
    // window stays as it was, the user is told, and the answer is false.
    bool Lista();
    // The search text of the main window, trimmed; "" for no filter (the
    // placeholder, a blank text, no main window).
    std::string TestoCerca() const;
    // Shows or hides the annulled operations.
    void BRegAnn() override;
    // The list read again and the operation shown looked for in it again
    // (by its number and key) and loaded, without closing the window (the
    // print dialog over it, after a refused run); shown even when the
    // search text no longer lists it, and never by way of a new operation.
    // What the user changed in it and has not saved stays, box by box and
    // factor by factor, over what the archive now holds, the registration
    // tab's boxes too (while it shows the same registration); only on that
    // operation: when the row under its key no longer has the number and
    // date it was loaded with (deleted, or its key now another operation's),
    // nothing of it is put anywhere and the user is told. The list and the
    // operation are read before anything changes: when they cannot be read
    // (the archive busy past the usual waits), the window stays as the user
    // left it, the user is told once, and the answer is false.
    bool MostraArchivio() override;
    // Shows the tab 1..3 after its checks (2 and 3 save the operation first).
    void ImpostaBottoni(int Indice);
    // The list row shown (1-based) and making a row current, which loads it.
    // When the operation of the row cannot be read (or is gone), nothing
    // changes, the row of the operation shown stays current, and the user
    // is told.
    void IGOPE_RowChange();
    void IGOPE_Click(int riga);
    // Builds the list's pop-up for a cell (ids 923..925, which do nothing).
    QMenu *MenuLista(int riga, int colonna);
    // Compares two "dd/mm/yyyy" texts in days (empty texts first).
    static int ConfrontaDate(const std::string &a, const std::string &b);

    // ---- The record --------------------------------------------------------
    void NuovoRec() override;
    // The main window's save; SalvaOperazione tells whether it was written
    // and shown again as the archive now holds it (a save whose reload could
    // not read the archive answers false, the window as it was).
    void Registra() override { SalvaOperazione(); }
    bool SalvaOperazione();
    void Elimina() override;
    // "<release> OPERAZIONI Agenzia: <the current agency's name>".
    void AggiornaTitolo() override;
    // The next number of the date in vOPDATA ("" and a message when the date
    // cannot be numbered).
    std::string NuovoNumero();
    void RDATA_Click();
    void vOPDATA_LostFocus();
    void vOPLOCAZ_Click();
    void ll1_Click();

    // ---- The parties -------------------------------------------------------
    void AzioniPopMnu(int cosa) override;
    void ImpostaGrigliaParti(QTreeWidget *griglia);
    // Adds the selected customer (dich().AnaCod...) as a party of the grid.
    void AggiungiRigaParte(QTreeWidget *griglia);
    void DidascaliaStampa(QPushButton *bottone, const std::string &nome);
    // The stored form of a side: "|code|code" of the grid's main rows, each
    // code once, and the name of its first row.
    static std::string ListaParti(const QTreeWidget *griglia);
    static std::string PrimoNome(const QTreeWidget *griglia);
    void cmdax_Click(int indice);
    void bRegistra1_Click();
    void PBInverti_Click();
    void cOMMAND6_Click();
    // Clicks on a party grid's row (1-based; 0 outside the rows).
    void Parti_Click(QTreeWidget *griglia, int riga);
    void Parti_DblClick(QTreeWidget *griglia, int riga);
    // Builds the party pop-up for a main row (nullptr for other rows).
    QMenu *MenuParti(QTreeWidget *griglia, int riga);

    // ---- The risk factors --------------------------------------------------
    void rb_Click(int i);
    // "|p1|...|p8" of the eight combos, -1 for no choice.
    std::string IndiciRischio() const;
    // Puts the combos on the positions of a stored text; an item that is
    // missing, no number, -1 or beyond the rows takes the factor's default.
    void RipristinaRischi(const std::string &oprb);
    // ---- What other windows read (VistaOperazioni) -------------------------
    std::optional<OperazioneMostrata> Mostrata() const override;
    std::string Natura() const override;
    std::string Scopo() const override;
    std::string TestoRischio(int i) const override;
    std::string PuntiMostrati(int i) const override;

    // ---- The registration tab ----------------------------------------------
    // Validates the tab; true when it passed.
    bool ControllaAUI();
    // Writes the registration and marks the operation, in one transaction.
    bool RegistraAUI();
    void NuovoAUI();
    void ConfermaAUI();
    // The operation shown, as the registration's save takes it: its number,
    // its key and the parties of its stored row.
    OperazioneDaRegistrare DatiOperazione();

    // ---- Form and record ------------------------------------------------------
    // The operation in the header and party trees, and back into them (the
    // parties as read, in the order of the stored sides).
    Operazioni::Operazione Record() const;
    using Parti = std::vector<Operazioni::Parte>;
    void Mostra(const Operazioni::Operazione &op, const Parti &venditori, const Parti &compratori);

    // ---- Controls (objectNames as the names below) -------------------------
    QTreeWidget *IGOPE = nullptr;
    QLineEdit *vOPDATA = nullptr;
    QPushButton *RDATA = nullptr;
    QPlainTextEdit *vOPDES = nullptr;
    QLineEdit *vOPNUM = nullptr;
    QComboBox *VOPNATURA = nullptr;
    QComboBox *vOPSCOPO = nullptr;
    QCheckBox *vOPLOCAZ = nullptr;
    std::array<QPushButton *, 4> PB{};   // 1..3
    std::array<QFrame *, 4> FR{};        // 1..3
    QLineEdit *vUTENTE = nullptr;
    QLineEdit *vOPAUIDATA = nullptr;
    QLineEdit *vOPROG = nullptr;
    QLineEdit *vACD = nullptr;
    QLineEdit *vADES = nullptr;
    QLabel *ll1 = nullptr;               // "ll(1)"
    QTreeWidget *IGVEN = nullptr;
    QTreeWidget *IGCOM = nullptr;
    std::array<QPushButton *, 11> cmdax{};  // 1..10
    QPushButton *bRegistra1 = nullptr;
    QPushButton *PBInverti = nullptr;
    QPushButton *cOMMAND6 = nullptr;
    std::array<QComboBox *, 9> rb{};     // 1..8
    std::array<QLabel *, 9> LB{};        // 1..8
    // Registration tab: the registration editor, which owns its controls
    // (VDT, vdti, VNUM, oriNUM, vdiv, vdivd, rdiv, vtipod, VCAU, vimp, vimpc,
    // vtmp, vnote, vpra, vcsd, vcsdt, Vcs, VRPROG, IGVEN1, IGCOM1,
    // bregistraAUI, pbNuovaAUI, the label "ll(46)").
    Registrazione *reg = nullptr;

    // ---- Window state --------------------------------------------------------
    bool MostraAnnullate = false;
    std::string FiltroAnnullate;
    static inline int RigaCorrente = 0;  // kept for the run
    bool NuovaRiga = false;
    std::string GrigliaMenu;             // "V", "C" or ""
    std::string PartiVenditori, PartiCompratori;
    std::string VenditoriSalvati, CompratoriSalvati;
    std::string PrimoVenditoreSalvato, PrimoCompratoreSalvato;
    std::array<std::array<std::string, 9>, 100> PuntiRischio; // [position][factor]
    std::array<int, 9> DefaultRischio{};                     // 1..8
    bool ControlloOK = false;
    // True while the header holds an operation prepared by NuovoRec and
    // never saved.
    bool OperazioneNuova = false;
    // The operation shown as loaded or last saved (see
    // Operazioni::Operazione::caricata).
    std::optional<Operazioni::Operazione::RigaCaricata> RigaCaricata;
    // The printed values as shown when the operation was loaded or saved
    // (none for a new one): a save never refuses one left as it was.
    std::optional<stampati::Valori> StampaCaricata;
    // The window holds a whole read of the operation it shows (or what its
    // last save wrote): only then is an operation read from the archive
    // saved; otherwise the save says this.
    bool LetturaIntera = false;
    static constexpr const char *MessaggioNonLetta =
        "La finestra non mostra un'operazione letta per intero dall'archivio: non viene registrato nulla, per non "
        "scrivere nell'archivio dati che la finestra non ha letto. Scegliere l'operazione nell'elenco, o "
        "aggiungerne una nuova, e ripetere le modifiche.";
    // The same for a window that could not read the archive when it was
    // opened: it shows no operation and no list to choose from.
    static constexpr const char *MessaggioNonAperta =
        "La finestra è stata aperta mentre non si poteva leggere l'archivio: non mostra nessuna operazione e non "
        "viene registrato nulla. Riaprire l'elenco con «OPERAZIONI dell'Agenzia» quando l'archivio sarà libero.";
    // The tab shown (1..3).
    int TabCorrente() const { return tab_; }

protected:
    bool eventFilter(QObject *oggetto, QEvent *evento) override;

private:
    // The operations of the list as the archive holds them (search text
    // and annulled switch applied) and the rows, counted from 1 (0: none),
    // of the number and the key looked for; the window does not change.
    // Errors reach the caller.
    struct ElencoOperazioni {
        std::vector<std::unique_ptr<QTreeWidgetItem>> righe;
        std::size_t conNumero = 0, conProg = 0;
        // The row made current when the list is shown: the later of the two
        // found, else RigaCorrente (1 beyond the rows); 0 without rows.
        std::size_t scelta() const
        {
            if (righe.empty())
                return 0;
            if (conNumero || conProg)
                return std::max(conNumero, conProg);
            return RigaCorrente <= 0 || std::size_t(RigaCorrente) > righe.size() ? 1 : std::size_t(RigaCorrente);
        }
    };
    ElencoOperazioni leggiLista(const std::string &numeroCercato, const std::string &progCercato);
    // The agency's risk tables B1..B8 as read: each row's description and
    // points in TRCOD order, and the position of the row marked "Default".
    struct TabelleRischio {
        std::array<std::vector<std::pair<std::string, std::string>>, 9> righe;
        std::array<int, 9> predefinita{};
    };
    TabelleRischio leggiRischi() const;
    void mostraRischi(const TabelleRischio &tabelle);
    // Everything the window shows of one operation, as read.
    struct Lettura {
        std::optional<Operazioni::Operazione> op;   // none: no row under the key
        Parti venditori, compratori;
        std::optional<Registrazione::Letta> registrazione;   // none: not read
        std::optional<TabelleRischio> rischi;   // read while the window has none
    };
    // Reads the operation with that key whole, its registration too; nothing
    // changes. Errors reach the caller.
    Lettura leggiOperazione(int prog);
    // The operation the list read will show (that of the row mostraLista
    // makes current; none without rows). Errors reach the caller.
    Lettura leggiScelta(const ElencoOperazioni &lista);
    // The customers of a stored side, in its order (codes no customer has
    // any more are left out). Errors reach the caller.
    static Parti leggiParti(const std::string &lista);
    // Shows an operation read whole; reads nothing. Without a row nothing
    // of the operation changes.
    void mostraLettura(const Lettura &letta);
    // Shows the rows read and makes one current: the later of the two
    // found, else the row RigaCorrente (1 beyond the rows); with `letta`
    // (what leggiScelta read for it) that operation is shown, and without
    // rows a new operation is prepared.
    void mostraLista(ElencoOperazioni &lista, const Lettura *letta);
    // After a save of the operation with that key: it is read again whole
    // (with the list when `rileggiLista`) and shown, its row current when
    // the search lists it, else no row; told, changing nothing, when it
    // cannot be read (`numero` names it).
    bool mostraSalvata(int prog, const std::string &numero, bool rileggiLista);
    // Shows an operation read whole (it has a row) with the list read
    // beside it (none: the list shown stays, its row refreshed), its row
    // current when listed, else no row.
    void mostraOperazioneInLista(ElencoOperazioni *lista, const Lettura &letta);
    // The columns of the list, without rows.
    void impostaColonneLista();
    // The user told once that `cosa` could not be read: the window as it
    // was, or, while it opens, empty, to be opened again.
    void nonLetto(const std::exception &e, const std::string &cosa);
    // Sets apart a folder left under a new number by an operation that no
    // longer exists (told when one was).
    void liberaCartella(const std::string &numero);
    // Reads the operation of a list row (1-based) whole and shows it, that
    // row current; told, changing nothing, when it cannot.
    bool caricaRiga(int riga);
    // Reads the operation with that key whole and shows it; told,
    // changing nothing, when it cannot (`numero` names it).
    bool caricaOperazione(int prog, const std::string &numero);
    // The list row of the operation with that key (nullptr: not listed).
    QTreeWidgetItem *rigaDi(int prog) const;
    // Makes a cell of a row of the list current (none: no row; the number
    // column unless told), loading nothing.
    void rendiCorrente(QTreeWidgetItem *riga, int colonna = 1);
    // The row current when the window last showed an operation made
    // current again, loading nothing: a row chosen whose operation could not
    // be shown leaves the list as it was.
    void tornaAllaRigaMostrata();
    // The registration tab shows a registration read, with the party
    // trees copied into its grids.
    void mostraRegistrazione(const Registrazione::Letta &letta);
    // Runs a save of the operation, which loads it again with its
    // registration tab, or a load of the tab: what the user typed in the tab
    // and has not confirmed is put back when `fai` answers true and the tab
    // shows the same registration, the user told otherwise (nothing for a
    // new operation, whose tab was never shown).
    bool conservaRegistrazione(const std::function<bool()> &fai);
    // The save itself, keeping nothing of the registration tab.
    bool salvaOperazione();
    void costruisci();
    QGridLayout *costruisciTesta();
    QWidget *costruisciParti();
    QWidget *costruisciRischi();
    QWidget *costruisciAUI();
    void mostraTab(int indice);
    // Opens the window registered under the name ("F9ANA", "F3STAMPA",
    // "FANOMO", "FAllegati") modally over this window, when there is one.
    void apri(const std::string &nome);
    void impostaCombo(QComboBox *combo, const std::string &testo);
    void impostaRischio(int i, int posizione);
    void aggiungiParte(QTreeWidget *griglia);
    void rimuoviParte(QTreeWidget *griglia);
    void stampaAllegati(int indice);
    void mostraParti(QTreeWidget *griglia, const Parti &parti);
    // The party texts of an operation shown or just saved: those of the
    // grids and the copies the registration takes.
    void ricordaParti(const Operazioni::Operazione &op);
    void aggiungiRiga(QTreeWidget *griglia, const Operazioni::Parte &parte);
    void copiaParti(QTreeWidget *da, QTreeWidget *a, bool venditori);
    void impostaDidascalieLocazione(bool locazione);
    int rigaCorrenteLista() const;
    QTreeWidget *grigliaMenu() const;

    std::unique_ptr<CForm> cform_;
    // The header and the risk factors as the operation was loaded or saved
    // (none remembered for a new one): what differs the user changed and has
    // not saved, which MostraArchivio keeps.
    CaselleMostrate testa_;
    int tab_ = 1;
    bool caricamento_ = false;
    SceltaRiga *sceltaLista_ = nullptr;   // one load per click of IGOPE; the row shown
    // The risk tables are in the combos: read with the first operation shown
    // or new one prepared, in the same go.
    bool rischiLetti_ = false;
    bool apertura_ = true;                     // the window is being opened
    bool elencoLetto_ = false;                 // a list read from the archive is shown
};

// Registers the operations window "F1OPERA" with the main window (an
// earlier registration under the name keeps its window).
void RegistraFinestreOperazioni();

} // namespace vel
