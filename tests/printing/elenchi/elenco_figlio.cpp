// A second program for the test of list writes killed midway:
//
//   vel_test_elenco_figlio FILE ROWS
//
// Writes an operations list of ROWS rows, each with its own number and
// description, as the PDF file FILE through the program's list writer, and
// exits 0 once it is written. The test kills it while it writes.
#include "printing/impaginatore_elenco.h"
#include "printing/stampa_elenco.h"

#include <QApplication>
#include <QPageLayout>
#include <QPageSize>

#include <cstdlib>
#include <iostream>
#include <string>
#include <unistd.h>

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (!getenv("XDG_RUNTIME_DIR"))
        setenv("XDG_RUNTIME_DIR", "/tmp", 0);
    QApplication app(argc, argv);
    if (argc != 3) {
        std::cerr << "uso: " << argv[0] << " FILE RIGHE\n";
        return 2;
    }
    alarm(120);
    vel::elenco::Elenco e = vel::elenco::intestazione(vel::elenco::Archivio::Operazioni, "AGENZIA UNO");
    const int righe = std::stoi(argv[2]);
    for (int i = 0; i < righe; ++i) {
        vel::elenco::Riga r;
        r.celle = {std::to_string(2100000 + i), "18/03/2021", "VENDITA APPARTAMENTO N. " + std::to_string(i),
                   "ROSSI MARIO", "VERDI ANNA", "19/03/2021"};
        r.punti = 9;
        e.righe.push_back(std::move(r));
    }
    const QPageLayout pagina(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                             QPageLayout::Millimeter);
    vel::elenco::stampaPdf(e, pagina, argv[1], "18/03/2021");
    return 0;
}
