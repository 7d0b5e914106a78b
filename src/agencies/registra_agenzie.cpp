// Registration of the agency-administration windows with the main window.
#include "agencies/registra_agenzie.h"

#include "agencies/fagenzia.h"
#include "agencies/fallegati.h"
#include "agencies/ftabcol.h"
#include "agencies/ftbris.h"
#include "agencies/ftbris2.h"
#include "mainwindow/finestre.h"


namespace vel {

// Each name gets a factory. FAGENZIA's returns a new window for the registry to show. The three
// table dialogs are built on the stack and run modally with exec, so each is destroyed once it
// closes. FAllegati opens through its own Apri.
void RegistraFinestreAgenzie()
{
    WindowRegistry::registerArchiveDefault("FAGENZIA", [](QWidget *parent) { return new FAGENZIA(parent); });
    WindowRegistry::registerDialogDefault("FTBRIS", [](QWidget *parent) {
        FTBRIS f(parent);
        f.exec();
    });
    WindowRegistry::registerDialogDefault("FTBRIS2", [](QWidget *parent) {
        FTBRIS2 f(parent);
        f.exec();
    });
    WindowRegistry::registerDialogDefault("FTABCOL", [](QWidget *parent) {
        FTABCOL f(parent);
        f.exec();
    });
    WindowRegistry::registerDialogDefault("FAllegati", [](QWidget *parent) { FAllegati::Apri(parent); });
}

} // namespace vel
