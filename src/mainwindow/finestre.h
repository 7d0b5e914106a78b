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
// would open it does nothing.
#include <functional>
#include <string>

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
class ArchiveWindow {
public:
    virtual ~ArchiveWindow() = default;
    virtual void Registra() {}
    virtual void NuovoRec() {}
    virtual void Elimina() {}
    virtual void BRegAnn() {}
    virtual void AzioniPopMnu(int id) { (void)id; }
};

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
    static QWidget *createArchive(const std::string &name, QWidget *parent);
    // Opens the dialog and returns true once it is closed; false when
    // nothing is registered under the name.
    static bool openDialog(const std::string &name, QWidget *parent);

    static void unregister(const std::string &name);
    static void clear();
};

// Registers every window of the program that has landed (called once by the
// main window when it is built; each registration keeps an earlier one).
void RegistraFinestre();

} // namespace vel
