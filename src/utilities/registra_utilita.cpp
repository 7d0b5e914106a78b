// Registration of the utilities window with the main window, and what it
// does to other windows: a completed Nuva import closes the agencies window
// (its list shows data that is gone), the maintenance switch brings the
// operations window back to its first tab.
#include "utilities/registra_utilita.h"

#include "utilities/futile.h"

#include "common/dichiarazioni.h"
#include "mainwindow/f0.h"
#include "mainwindow/finestre.h"
#include "operations/f1opera.h"

#include <QMdiSubWindow>

namespace vel {

void RegistraFinestreUtilita()
{
    WindowRegistry::registerDialogDefault("FUTILE", [](QWidget *parent) {
        FUTILE f(parent);
        f.exec();
    });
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
