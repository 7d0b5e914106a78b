// Registration of the printing windows with the main window.
#include "printing/registra_stampa.h"

#include "mainwindow/finestre.h"
#include "printing/f3stampa.h"
#include "printing/ffas2.h"
#include "printing/fstampa.h"

namespace vel {

void RegistraFinestreStampa()
{
    WindowRegistry::registerDialogDefault("F3STAMPA", [](QWidget *parent) { apriStampaDocumenti(parent); });
    WindowRegistry::registerDialogDefault("FFAS2", [](QWidget *parent) { apriListaFascicolo(parent); });
    RegistraFinestreStampaElenco();
}

} // namespace vel
