// The windows of the program, registered by name for the main window.
#include "startup/registro_finestre.h"

#include "agencies/fsalva.h"
#include "agencies/fver.h"
#include "agencies/registra_agenzie.h"
#include "customers/registra_clienti.h"
#include "operations/f1opera.h"
#include "operations/f4aui.h"
#include "mainwindow/f0.h"
#include "mainwindow/finestre.h"
#include "printing/registra_stampa.h"
#include "utilities/futile.h"
#include "utilities/registra_utilita.h"

#include <QMdiSubWindow>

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
    // The utilities window, and what it does to the archive windows: a
    // completed Nuva import closes the agencies window (its list shows data
    // that is gone), the maintenance switch brings the operations window
    // back to its first tab.
    RegistraFinestreUtilita();
    FUTILE::impostaDopoImportNuva([] {
        F0 *f0 = F0::istanza();
        QWidget *agenzie = f0 ? f0->archivio("FAGENZIA") : nullptr;
        if (!agenzie)
            return;
        if (auto *sotto = qobject_cast<QMdiSubWindow *>(agenzie->parentWidget()))
            sotto->close();
        else
            agenzie->close();
    });
    FUTILE::impostaManutenzioneOperazioni([] {
        F0 *f0 = F0::istanza();
        if (auto *operazioni = dynamic_cast<F1OPERA *>(f0 ? f0->archivio("F1OPERA") : nullptr))
            operazioni->ImpostaBottoni(1);
    });
}

} // namespace vel
