// Registration of the customer windows with the main window.
#include "customers/registra_clienti.h"

#include "common/ftab.h"
#include "customers/f2analista.h"
#include "customers/f9ana.h"
#include "customers/fanomc.h"
#include "mainwindow/finestre.h"

namespace vel {

void RegistraFinestreClienti()
{
    WindowRegistry::registerArchiveDefault("F2ANALISTA", [](QWidget *parent) { return new F2ANALISTA(parent); });
    // Each dialog is built on the stack and run modally by exec(), so it is destroyed once the
    // user closes it; the new-customer entry opens the same record dialog.
    WindowRegistry::registerDialogDefault("F9ANA", [](QWidget *parent) {
        F9ANA f(parent);
        f.exec();
    });
    WindowRegistry::registerDialogDefault("FANOMC", [](QWidget *parent) {
        FANOMC f(parent);
        f.exec();
    });
    FTAB::impostaNuovaAnagrafica([](QWidget *parent) {
        F9ANA f(parent);
        f.exec();
    });
}

} // namespace vel
