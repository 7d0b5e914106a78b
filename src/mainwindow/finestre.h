#pragma once
// How the main window reaches the windows of the other areas without
// knowing their classes.
//
// The archive windows (agencies "FAGENZIA", operations "F1OPERA", customers
// "F2ANALISTA", register "F4AUI") are QWidgets that also derive from
// ArchiveWindow; each area registers a factory under the window's name:
//
//     WindowRegistry::registerArchive("FAGENZIA", [](QWidget *parent) {
//         return new FAGENZIA(parent);
//     });
//
// The main window puts the new widget in its MDI area, maximised. The
// window's load (constructor or first show) records its own name in
// dich().FormAttivo, as every archive window does.
//
// Modal windows (backup "FSalva", risk tables "FTBRIS", risk classes
// "FTBRIS2", collaborators "FTABCOL", attachments "FAllegati", list
// printing "FStampa", utilities "FUTILE", version "FVer") register a
// function that opens the window modally over the parent and returns when
// it is closed:
//
//     WindowRegistry::registerDialog("FTBRIS", [](QWidget *parent) {
//         FTBRIS f(parent);
//         f.exec();
//     });
//
// A name with nothing registered is simply not available: the command that
// would open it does nothing. The program's own windows are registered by
// the start-up (startup/registro_finestre.h) before the main window is made;
// the main window itself knows no window of any area.
//
// What an area's window may ask of the main window goes through
// FinestraPrincipale below, never through the main window's class.
#include "platform/messagebox.h"

#include <exception>
#include <functional>
#include <optional>
#include <string>

class QAction;
class QWidget;

namespace vel {

// The members the command dispatcher calls on the archive window in use.
// A window overrides those it has; the others do nothing. The dispatcher
// calls a member only on the windows that offer it:
//   Registra   700  agencies (its Conferma), customers, operations
//   NuovoRec   701  agencies, customers, operations
//   Elimina    702  all four
//   BRegAnn    714  operations, register
//   AzioniPopMnu    ids above 900, operations only
// Errors may be thrown: the dispatcher shows them in the "Errore" box.
//
// The window's load reads the search text of the main window's search box
// through testoCercaArchivio(); NessunFiltro means no filter.
class ArchiveWindow {
public:
    virtual ~ArchiveWindow() = default;
    virtual void Registra() {}
    virtual void NuovoRec() {}
    virtual void Elimina() {}
    virtual void BRegAnn() {}
    virtual void AzioniPopMnu(int id) { (void)id; }

    // Sets the window's caption from the current agency as the shared state
    // names it (dich().RagAgenzia): at the window's load, and again whenever
    // the agency is read again (AggiornaAgenziaCorrente). A window whose
    // caption names no agency keeps its own.
    virtual void AggiornaTitolo() {}

    // Shows again, in place, what the archive now holds: the list read
    // again and the row shown loaded again. Called by a modal window over
    // this one that found the archive changed under it and stays open
    // (closing this window, as ArchivioCambiato does, would destroy it). A
    // window without it keeps what it shows. False when the archive could
    // not be read: nothing changed and the user has been told
    // (ArchivioNonRiletto).
    virtual bool MostraArchivio() { return true; }

    // The text of the search box that means no filter.
    static constexpr const char *NessunFiltro = "Cerca...  ";
    // The search box's text as it stands now; NessunFiltro while no main
    // window exists.
    virtual std::string testoCercaArchivio() const;
};

// What the windows of the areas may ask of the main window. The main window
// implements it; istanza() is that window while it exists, else nullptr.
class FinestraPrincipale {
public:
    virtual ~FinestraPrincipale();

    // The text of the search box ("Cerca...  " means no filter).
    virtual std::string testoRicerca() const = 0;
    // Runs the command of a control of a window's pop-up bar (its id in
    // QAction::data(), its caption in text()), as the main window's own bars do.
    virtual void ComandoScelto(QAction *azione) = 0;
    // Closes the archive window in use and opens the one named (when one is
    // registered under that name).
    virtual void passaAdArchivio(const std::string &nome) = 0;
    // The archive changed under the windows (see ArchivioCambiato below):
    // the current agency has already been read again; the main window
    // closes its archive windows and opens the one in use again.
    virtual void ArchivioCambiato() = 0;

    static FinestraPrincipale *istanza();

protected:
    FinestraPrincipale();
};

// The current agency read again from the archive as it now is
// (RileggiAgenziaCorrente: its name, its defaults; when it is gone no
// agency is current; a database error is shown) and named in the caption of
// every archive window (AggiornaTitolo), and so in the main window's. The
// one place where the shared state learns what another workstation, an
// import or a restore did to the agency: ArchivioCambiato() and every
// refusal because the archive changed go through it. A modal window that
// refused a save (the record dialog, the tables of the agency) calls it
// itself, then shows the agency anew; no window is closed.
void AggiornaAgenziaCorrente();
// The same, a database error reaching the caller with the shared state and
// the captions as they were: for a window that reads the archive again and,
// when it cannot, tells the user once itself (ArchivioNonRiletto).
void RileggiAgenziaETitoli();

// The agency's name read again by its key (RileggiNomeAgenzia, one query)
// and every archive window's caption set from it: wherever a window is
// opened or brought forward, so that it never names the agency as this
// workstation read it before another one renamed it, restored or imported
// it. The registry calls it once it has made an archive window (not when
// that window found the archive unreadable and opened empty) and before
// and after a modal window it opens; the main window when it is activated
// again. Quiet and quick: while a transaction is open, with no database, or
// when the reading fails (it never waits for a table another workstation
// holds), the names stay as they are (what the user does next meets the
// change, and its refusal reads the whole agency again).
void RinfrescaNomeAgenzia();

// What the user meets when a save found no agency to write under
// (AgenziaAssente, common/agenzia_in_archivio.h, shown by errori::mostra):
// when the agency gone is the one in use, no agency is current from then on
// (NessunaAgenziaCorrente) and every caption names none; then one box says
// so. The windows stay as they are, nothing typed lost: what they would
// save or read next under the agency says that none is in use.
class AgenziaAssente;
void AgenziaAssenteDetta(const AgenziaAssente &e);

// True while an agency is current; else the user is told that none is in
// use and to choose one in «Gestione Agenzie» (titled `titolo`): for what a
// window does under the agency, so that it never reads with an empty code.
bool AgenziaInUso(const std::string &titolo = "VEL");

// To be called after every change that replaces rows the windows may be
// showing: an import, the agencies import, a renumbering, a restore. The
// current agency is read again (AggiornaAgenziaCorrente), and every open
// archive window is closed: the one in use opens again and shows what the
// archive now holds, under a caption with the agency's present name; the
// agencies window stays closed, as after an import. A window never keeps
// rows that no longer exist, so no save can write them back. Without a main
// window only the agency is read again.
void ArchivioCambiato();

// What the user is told of a save, a deletion, an annulment or a
// registration refused because the archive changed under the window:
// `mostrato` once the windows show the archive as it now stands;
// `nonMostrato` when they could not read it again (then followed by what
// the user sees). The box's icon and title.
struct Rifiuto {
    std::string mostrato;
    std::string nonMostrato;
    int icona = vbExclamation;
    std::string titolo = "VEL";
};

// After a save, a deletion, an annulment or a registration of an archive
// window refused because the archive changed under it (its row gone,
// replaced, changed meanwhile or renumbered): what changed it (an import, a
// restore, another workstation) may have changed more than that row, the
// agency's name among them. The current agency is read again
// (RileggiAgenziaETitoli), then `ricarica` reloads the window's own list,
// then the main window, when there is one, closes its archive windows and
// opens the one in use again (under the agency's present name). Each step
// runs only when the one before read the archive; what they would tell is
// held back, and the user is told once: `rifiuto.mostrato` when all of
// them read the archive, else `rifiuto.nonMostrato` followed by what
// failed and how the windows were left (as they were; or the window in use
// opened empty, and how to open it again). `rifiuto` is a copy: the reload
// may change the window it came from.
void ArchivioCambiatoDopoRifiuto(Rifiuto rifiuto, const std::function<void()> &ricarica);

// What follows the refusal of a window that could not read the archive
// again to show it anew (busy past the usual waits, or the connection
// lost): the window stayed as it was and nothing typed is lost; when the
// archive was busy the user is asked to try again in a moment. The
// engine's text follows.
std::string NonRiletto(const std::exception &e);

// The box of a window that could not read the archive again to show it
// anew after a refused print run (busy past the usual waits, or the
// connection lost): the windows changed nothing and nothing typed is lost;
// the next press of "Crea Documenti" tries again. The engine's text follows.
void ArchivioNonRiletto(const std::exception &e);

// Whether what could not be read was being read again, once the window had
// written it ("di nuovo": the operation just registered).
enum class Rilettura { No, DiNuovo };

// The box of a window that could not read from the archive what it was
// about to show, `cosa` naming it ("l'operazione 2106402", "l'operazione
// 2106401 appena registrata"): the window changed nothing and nothing typed
// is lost; when the archive was busy past the usual waits the user is asked
// to try again in a moment. The engine's text follows. Titled `titolo`.
// "dall'archivio" stands before `cosa` ("Non si è potuto leggere
// dall'archivio l'operazione 2106402: ..."), so whatever `cosa` ends with
// reads as part of it; "di nuovo" before that ("leggere di nuovo
// dall'archivio") when `rilettura` says so. The verb agrees with `cosa` by
// its article: "le anagrafiche ..." are plural feminine, "i ..." and "gli
// ..." plural masculine, anything else singular. With no agency in use
// (AgenziaAssente) the box says so instead.
void LetturaNonRiuscita(const std::exception &e, const std::string &cosa, const std::string &titolo,
                        Rilettura rilettura = Rilettura::No);
// The box of a window that could not read what it was to show as it
// opened: it is empty and shows nothing of the archive (nothing was kept,
// there was nothing yet), and the user is told to open it again with the
// command `comando` ("OPERAZIONI dell'Agenzia") in a moment; a dialog that
// opens from another window (`comando` "") is to be closed and opened again.
// The engine's text follows. Titled `titolo`. `cosa` as LetturaNonRiuscita
// takes it ("dall'archivio" before it). With no agency in use
// (AgenziaAssente) the box says that the window is empty for that reason.
void AperturaVuota(const std::exception &e, const std::string &cosa, const std::string &comando,
                   const std::string &titolo);

// The box of a window whose user chose a record that another workstation
// deleted since the list was read: "L'agenzia 02 non si trova più
// nell'archivio: un altro utente l'ha eliminata." `cosa` names it with its
// article ("l'agenzia 02", "il collaboratore C02"): "il " and "lo " make
// the participle masculine. Titled `titolo`.
void RecordEliminato(const std::string &cosa, const std::string &titolo);

// The operation a window shows: its key (OPROG, "" when the window does not
// say), number and description as they stand in the window.
struct OperazioneMostrata {
    std::string OPROG, OPNUM, OPDES;
};

// What the operations window "F1OPERA" shows, as the print dialog and the
// attachments window read it: the operation in it, its nature and purpose,
// and the eight risk factors with the answer chosen in each and the points
// shown beside it. Read when asked, so a reader sees the window as it
// stands at that moment. The operations window implements it and hands
// itself as the parent of the dialogs it opens.
class VistaOperazioni {
public:
    virtual ~VistaOperazioni() = default;
    // The operation shown; nothing when the window does not say.
    virtual std::optional<OperazioneMostrata> Mostrata() const { return std::nullopt; }
    virtual std::string Natura() const = 0;
    virtual std::string Scopo() const = 0;
    // The answer of factor i (1..8) as its combo shows it; "" outside 1..8.
    virtual std::string TestoRischio(int i) const = 0;
    // The caption of the points label of factor i (1..8); "" outside 1..8.
    virtual std::string PuntiMostrati(int i) const = 0;
};

// What the customer list window "F2ANALISTA" shows of the customer in it:
// its code and its name as they stand in the window ("" when none).
class VistaCliente {
public:
    virtual ~VistaCliente() = default;
    virtual std::string CodiceMostrato() const = 0;
    virtual std::string NomeMostrato() const = 0;
};

// The first of the window and its parents that offers the view (a dialog
// opened over an archive window finds that window), else a window inside
// the same top-level window (a dialog opened over the main window finds
// the archive window in use); nullptr when there is none.
const VistaOperazioni *vistaOperazioniDa(const QWidget *finestra);
const VistaCliente *vistaClienteDa(const QWidget *finestra);

class WindowRegistry {
public:
    // Makes the archive window as a child of parent (the MDI area's
    // sub-window is made by the main window). The widget must derive from
    // ArchiveWindow.
    using ArchiveFactory = std::function<QWidget *(QWidget *parent)>;
    // Opens a modal window over parent and returns once it is closed.
    using DialogOpener = std::function<void(QWidget *parent)>;

    // A later registration under the same name replaces the earlier one.
    static void registerArchive(const std::string &name, ArchiveFactory factory);
    static void registerDialog(const std::string &name, DialogOpener opener);
    // Registers only when the name has nothing yet (the program's own
    // windows; tests register their fakes first).
    static void registerArchiveDefault(const std::string &name, ArchiveFactory factory);
    static void registerDialogDefault(const std::string &name, DialogOpener opener);

    static bool hasArchive(const std::string &name);
    static bool hasDialog(const std::string &name);

    // The new window, or nullptr when nothing is registered under the name.
    // The agency's name is read again once the window is made
    // (RinfrescaNomeAgenzia): its caption names it as the archive holds it.
    // Not after a window that opened empty (AperturaVuota): the archive
    // could not be read, and the user is not kept waiting a second time.
    static QWidget *createArchive(const std::string &name, QWidget *parent);
    // Opens the dialog and returns true once it is closed; false when
    // nothing is registered under the name. The agency's name is read again
    // before the dialog opens (its caption or header may name the agency)
    // and after it closes (the windows behind it are shown again).
    static bool openDialog(const std::string &name, QWidget *parent);

    static void unregister(const std::string &name);
    static void clear();
};

} // namespace vel
