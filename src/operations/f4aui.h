#pragma once
// F4AUI, the register window: the current agency's register rows in the
// list IGR (newest number first; annulled and replaced rows only while
// MostraAnnullate is on, grey with an icon), the registration editor below
// it for the selected row, its confirmation (rewrite in place or
// rectification), the annulment (Elimina) and the show-annulled toggle
// (BRegAnn). New registrations come from the operations window.
#include "mainwindow/finestre.h"
#include "operations/registrazione.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <exception>
#include <string>

class QTreeWidget;
class QTreeWidgetItem;

namespace vel {

class CForm;
class SceltaRiga;

class F4AUI : public QWidget, public ArchiveWindow {
    Q_OBJECT
public:
    explicit F4AUI(QWidget *parent = nullptr);
    ~F4AUI() override;

    // Rebuilds the list and shows the selected row (the last row numbered
    // dich().UltimoNumero, else the first). The search box of the main
    // window filters on RICAUI unless it holds its placeholder. The list and
    // the registration are read whole before anything shows: when the read
    // fails nothing changes, the user is told, and the result is false.
    bool Lista();
    // Inverts MostraAnnullate and rebuilds the list (command 714); a list
    // that could not be read leaves MostraAnnullate as it was.
    void BRegAnn() override;
    bool ControllaAUI();
    // Saves the registration shown (rewrite or rectification).
    Registrazione::Esito RegistraAUI();
    // The confirm button: ControllaAUI, then RegistraAUI and Lista. Refused,
    // saying why, while the window holds no whole read of a registration. A
    // write the database refused changed nothing: the window keeps what it
    // shows, and the user's changes, with no reload after the error box.
    void Conferma();
    // Annuls the registration shown after confirmation (command 702);
    // refused likewise, and kept as shown after a failed write.
    void Elimina() override;
    // "<release> ARCHIVIO AUI COMPLETO Agenzia: <the current agency's name>".
    void AggiornaTitolo() override;

    bool MostraAnnullate = false;
    // The window holds a whole read of the registration it shows (or what
    // its last save wrote): only then does it save or annul one.
    bool LetturaIntera = false;
    static constexpr const char *MessaggioNonLetta =
        "La finestra non mostra una registrazione letta per intero dall'archivio: non viene registrato nulla, per "
        "non scrivere nell'archivio dati che la finestra non ha letto. Scegliere la registrazione nell'elenco e "
        "ripetere le modifiche.";
    static constexpr const char *MessaggioNonLettaAnnullamento =
        "La finestra non mostra una registrazione letta per intero dall'archivio: non viene annullato nulla. "
        "Scegliere la registrazione nell'elenco e ripetere l'annullamento.";
    // The same for a window that could not read the archive when it was
    // opened: it shows no registration and no list to choose from.
    static constexpr const char *MessaggioNonAperta =
        "La finestra è stata aperta mentre non si poteva leggere l'archivio: non mostra nessuna registrazione e non "
        "viene registrato nulla. Riaprire l'elenco con «DATI DA CONSERVARE (ex ARCHIVIO AUI)» quando l'archivio "
        "sarà libero.";
    static constexpr const char *MessaggioNonApertaAnnullamento =
        "La finestra è stata aperta mentre non si poteva leggere l'archivio: non mostra nessuna registrazione e non "
        "viene annullato nulla. Riaprire l'elenco con «DATI DA CONSERVARE (ex ARCHIVIO AUI)» quando l'archivio "
        "sarà libero.";

    QTreeWidget *IGR = nullptr;
    Registrazione *editor() const { return reg_; }

    // The list columns (0-based): 0 Prog (hidden) ... 9 CDS (hidden).
    static constexpr int ColProg = 0, ColNumero = 1, ColRegistrazione = 2, ColOperazione = 3, ColImporto = 6,
                         ColStato = 8, ColCDS = 9;


private:
    bool apertura_ = true;   // the window is being opened
    bool elencoMostrato_ = false;   // a list read from the archive has been shown
    // The user told once that `cosa` could not be read (again, after a
    // save, as `rilettura` says): the window as it was, or, while it opens,
    // empty, to be opened again.
    void nonLetto(const std::exception &e, const std::string &cosa, Rilettura rilettura = Rilettura::No);

    struct ElencoLetto;
    // The list as the archive holds it, its rows not yet shown. Errors reach
    // the caller.
    ElencoLetto leggiLista() const;
    // The list's columns, titled, sized and hidden as they show with rows
    // or without.
    void impostaColonne();
    // Shows the list read and `letta`, the registration read with it: its
    // row is made current, the row with the key `salvata` when given (none
    // when the list does not show it). Without `letta` (gone since the list
    // was read) the registration shown stays and no row is current.
    void mostraLista(ElencoLetto &lista, const Registrazione::LettaRegistro *letta, int salvata);
    // Reads the list and a registration, then shows them: the registration
    // just saved under the key `salvata` (numbered numeroSalvata), else the
    // one of the row the list chooses. False, nothing changed and the user
    // told, when a read failed.
    bool ricarica(int salvata, const std::string &numeroSalvata);
    // Reads the registration of a list row (key rprog, numbered `numero`,
    // listed in the state `statoElencato`) and shows it: false, nothing
    // changed, when it could not be read (the user is told). False too when
    // the row no longer stands for it: gone, renumbered (no longer that
    // number under its key) or annulled (while the list leaves annulled
    // rows out, or listed as in force), the list is read again and the user
    // told which, and where it now stands in the list; replaced by a
    // rectification, the list read again shows its substitute.
    bool caricaRegistrazione(int rprog, const std::string &numero, const std::string &statoElencato);
    std::string testoRicerca() const;

    Registrazione *reg_ = nullptr;
    SceltaRiga *scelta_ = nullptr;
    std::unique_ptr<CForm> cform_;
    // The column the user last sorted and its order; -1 while the list is
    // in the query's order.
    int colonnaOrdinata_ = -1;
    Qt::SortOrder ordine_ = Qt::AscendingOrder;
};

// Registers the register window "F4AUI" and the dialog "FANOMO" with the
// main window (a name already registered keeps its window).
void RegistraFinestreRegistro();

} // namespace vel
