// A second program for the tests of the utilities against other processes
// (support/utente_rilasciato.h):
//
//   vel_test_utilita_figlio DATABASE SCHEMA TAG N RELEASE
//
// TAG "RINUMERA": the program folder is RELEASE's folder; renumbers the
// customers with the attachment folders under its ALLEGATI, and ends itself
// with SIGKILL at the renumbering's step N (-1: never); prints "FATTO" when
// the renumbering returns.
// TAG "SALVA..." (any other tag): saves N new customers of agency "01" the
// customer list's way (key shown when begun, row written at the save), each
// named TAG & " CLIENTE i"; prints "OK APROG ACOD NAME" or "ERR NAME reason".
// Exit status 0 when everything asked was done.
#include "archivio/anagrafica.h"
#include "platform/db/database.h"
#include "platform/settings.h"
#include "support/utente_rilasciato.h"
#include "utilities/importazioni.h"
#include "utilities/rinumera.h"

#include <csignal>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>

namespace A = vel::Anagrafe;

int main(int argc, char **argv)
{
    std::optional<veltest::UtenteRilasciato> u = veltest::attendiRilascio(argc, argv);
    if (!u)
        return 2;
    vel::db::Connection &c = *u->c;
    if (u->tag == "RINUMERA") {
        const std::filesystem::path home = std::filesystem::path(argv[5]).parent_path();
        vel::setProgramFolder(home);
        const long punto = u->n;
        try {
            vel::utilita::Rinumera(c, home / "ALLEGATI", [punto](long passo) {
                if (passo == punto)
                    std::raise(SIGKILL);
            });
        } catch (const std::exception &e) {
            std::cout << "ERR " << e.what() << "\n";
            return 1;
        }
        std::cout << "FATTO\n";
        return 0;
    }
    int falliti = 0;
    for (int i = 0; i < u->n; ++i) {
        const std::string nome = u->tag + " CLIENTE " + std::to_string(i);
        try {
            A::Anagrafica r = A::NuovaAnagrafica(A::NuovoProgressivo(c, "01"), "18/03/2021");
            r.ARAG = nome;
            r.ACF = "CF" + std::to_string(i);
            r.ARINDI = "VIA ÀLBERI " + std::to_string(i);
            A::OpzioniRegistrazione o;
            o.nuova = true;
            const A::EsitoRegistrazione e = A::Registra(c, "01", r, o);
            if (e.ok) {
                std::cout << "OK " << e.APROG << " " << e.ACOD << " " << nome << "\n";
                continue;
            }
            std::cout << "ERR " << nome << " " << e.errore << "\n";
        } catch (const std::exception &e) {
            std::cout << "ERR " << nome << " " << e.what() << "\n";
        }
        ++falliti;
    }
    std::cout.flush();
    return falliti == 0 ? 0 : 1;
}
