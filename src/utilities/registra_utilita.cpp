// Registration of the utilities window with the main window.
#include "utilities/registra_utilita.h"

#include "utilities/futile.h"

#include "mainwindow/finestre.h"

namespace vel {

void RegistraFinestreUtilita()
{
    WindowRegistry::registerDialogDefault("FUTILE", [](QWidget *parent) {
        FUTILE f(parent);
        f.exec();
    });
}

} // namespace vel
