#include "common/applicazione.h"

#include "common/agenzia_in_archivio.h"
#include "common/errori.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <stdexcept>
#include <string>

namespace vel {

namespace {

// One box at a time: an error met while the box of another is shown (the
// box runs the events of the windows behind it) waits, and is shown once
// that box closes. The same text waits once.
bool g_inMostra = false;
std::deque<std::string> g_inAttesa;

void mostraSfuggito(const std::exception &e)
{
    const auto *agenzia = dynamic_cast<const AgenziaAssente *>(&e);
    std::string testo = errori::testo(e);
    if (g_inMostra) {
        if (std::find(g_inAttesa.begin(), g_inAttesa.end(), testo) == g_inAttesa.end())
            g_inAttesa.push_back(std::move(testo));
        return;
    }
    g_inMostra = true;
    for (;;) {
        try {
            // No agency to write under: told in words of its own.
            if (agenzia)
                Dici(*agenzia);
            else
                errori::mostra(testo);
        } catch (...) {
            std::fprintf(stderr, "VEL: errore non mostrato: %s\n", testo.c_str());
        }
        agenzia = nullptr;
        if (g_inAttesa.empty())
            break;
        testo = std::move(g_inAttesa.front());
        g_inAttesa.pop_front();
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
