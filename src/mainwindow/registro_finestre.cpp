// The windows of the program, registered by name for the main window.
#include "mainwindow/finestre.h"

#include "agencies/fver.h"
#include "agencies/registra_agenzie.h"

namespace vel {

void RegistraFinestre()
{
    WindowRegistry::registerDialogDefault("FVer", [](QWidget *parent) {
        FVer f(parent);
        f.exec();
    });
    // Agencies, risk tables and classes, collaborators, attachments.
    RegistraFinestreAgenzie();
    // Each further area adds its windows here as it lands:
    //   archives  "F1OPERA", "F2ANALISTA", "F4AUI"
    //   dialogs   "FStampa", "FSalva", "FUTILE"
}

} // namespace vel
