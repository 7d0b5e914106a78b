// The windows of the program, registered by name for the main window.
#include "mainwindow/finestre.h"

#include "agencies/fsalva.h"
#include "agencies/fver.h"
#include "agencies/registra_agenzie.h"
#include "customers/registra_clienti.h"
#include "operations/f1opera.h"
#include "operations/f4aui.h"
#include "printing/registra_stampa.h"
#include "utilities/registra_utilita.h"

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
    // The document printing dialog and the list printing window.
    RegistraFinestreStampa();
    // The utilities window.
    RegistraFinestreUtilita();
}

} // namespace vel
