// The windows of the program, registered by name for the main window.
#include "startup/registro_finestre.h"

#include "agencies/fsalva.h"
#include "agencies/fver.h"
#include "agencies/registra_agenzie.h"
#include "customers/registra_clienti.h"
#include "operations/f1opera.h"
#include "operations/f4aui.h"
#include "mainwindow/finestre.h"

namespace vel {

void RegistraFinestre()
{
    WindowRegistry::registerDialogDefault("FVer", [](QWidget *parent) {
        FVer f(parent);
        f.exec();
    });
    // Agencies, risk tables and classes, collaborators, attachments.
    RegistraFinestreAgenzie();
    // Backup and restore of an agency.
    RegistraFinestreSalvataggio();
    // The customer list, the customer record dialog and its check list.
    RegistraFinestreClienti();
    // The operations window, the register window and the operation check list.
    RegistraFinestreOperazioni();
    RegistraFinestreRegistro();
    // Each further area adds its windows here as it lands:
    //   dialogs   "FStampa", "FUTILE", "F3STAMPA"
}

} // namespace vel
