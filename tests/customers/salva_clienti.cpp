// A user at work for the tests of several users at once
// (support/utente_rilasciato.h): saves customers through the record module
// the two ways the windows do, and prints one line per customer whose save
// was reported done:
//
//   vel_test_salva_clienti DATABASE SCHEMA TAG N RELEASE
//
// Customer i is named "TAG CLIENTE i". Even i: the record dialog's way (blank
// row written at once, filled in, saved again), every fourth one with the
// customer list's purge of blank rows in between; odd i: the list window's
// way (key shown when begun, row written at the save). Output:
// "OK APROG ACOD NAME" or "ERR NAME reason". Exit status 0 when every save
// was done.
#include "archivio/anagrafica.h"
#include "platform/db/database.h"
#include "support/utente_rilasciato.h"

#include <exception>
#include <iostream>
#include <optional>
#include <string>

namespace A = vel::Anagrafe;

namespace {

void compila(A::Anagrafica &r, const std::string &nome, int i)
{
    r.ARAG = nome;
    r.ACF = "CF" + std::to_string(i) + nome.substr(0, nome.find(' '));
    r.ARINDI = "VIA " + std::to_string(i);
    r.ARLOCA = "MILANO";
}

// What the window does after a save: the key and row the save reports.
bool salva(vel::db::Connection &c, A::Anagrafica &r, bool nuova, std::string &errore)
{
    A::OpzioniRegistrazione o;
    o.nuova = nuova;
    const A::EsitoRegistrazione e = A::Registra(c, "01", r, o);
    if (!e.ok) {
        errore = e.errore;
        return false;
    }
    r.APROG = e.APROG;
    r.ACOD = e.ACOD;
    r.riga = e.riga;
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    std::optional<veltest::UtenteRilasciato> u = veltest::attendiRilascio(argc, argv);
    if (!u)
        return 2;
    vel::db::Connection *c = u->c.get();
    const std::string &tag = u->tag;
    const int n = u->n;

    int falliti = 0;
    for (int i = 0; i < n; ++i) {
        const std::string nome = tag + " CLIENTE " + std::to_string(i);
        std::string errore;
        bool fatto = false;
        try {
            A::Anagrafica r = A::NuovaAnagrafica(A::NuovoProgressivo(*c, "01"), "18/03/2021");
            if (i % 2 == 0) {
                fatto = salva(*c, r, true, errore);
                if (fatto) {
                    if (i % 4 == 0)
                        A::EliminaVuote(*c, "01");
                    compila(r, nome, i);
                    fatto = salva(*c, r, false, errore);
                }
            } else {
                compila(r, nome, i);
                fatto = salva(*c, r, true, errore);
            }
            if (fatto)
                std::cout << "OK " << *r.APROG << " " << r.ACOD << " " << nome << "\n";
        } catch (const std::exception &e) {
            errore = e.what();
            fatto = false;
        }
        if (!fatto) {
            ++falliti;
            std::cout << "ERR " << nome << " " << errore << "\n";
        }
    }
    std::cout.flush();
    return falliti == 0 ? 0 : 1;
}
