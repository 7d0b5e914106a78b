#include "common/applicazione.h"

#include "common/errori.h"

#include <cstdio>
#include <stdexcept>

namespace vel {

namespace {

// An error met while the box of another is shown (the box runs the events
// of the windows behind it) is written to the standard error only: one box
// at a time.
bool g_inMostra = false;

void mostraSfuggito(const std::exception &e)
{
    if (g_inMostra) {
        std::fprintf(stderr, "VEL: errore non mostrato: %s\n", e.what());
        return;
    }
    g_inMostra = true;
    try {
        errori::mostra(e);
    } catch (...) {
        std::fprintf(stderr, "VEL: errore non mostrato: %s\n", e.what());
    }
    g_inMostra = false;
}

} // namespace

Applicazione::Applicazione(int &argc, char **argv) : QApplication(argc, argv) {}

bool Applicazione::notify(QObject *destinatario, QEvent *evento)
{
    try {
        return QApplication::notify(destinatario, evento);
    } catch (const std::exception &e) {
        mostraSfuggito(e);
    } catch (...) {
        mostraSfuggito(std::runtime_error("Errore imprevisto: l'operazione richiesta non è stata completata."));
    }
    return false;
}

} // namespace vel
