// The register window on agencies with 1,000, 8,000 and 32,767 register
// rows: opening it (query, list fill, detail of the selected row, shown and
// painted) and a search on RICAUI. The rows are as varied as an agency's
// (support/dati_vari.h): the registrations of varied operations, with their
// dates, causals, amounts, payment means and parties; one in ten annulled
// or rectified.
#include "common/dichiarazioni.h"
#include "mainwindow/f0.h"
#include "operations/f4aui.h"
#include "platform/db/database.h"
#include "platform/messagebox.h"
#include "support/archivio_bench.h"
#include "support/dati_vari.h"

#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <utility>

namespace {

std::string gRicerca;

// The main window as the archive windows read it: only the search text.
struct Principale : vel::FinestraPrincipale {
    std::string testoRicerca() const override { return gRicerca; }
    void ComandoScelto(QAction *) override {}
    void passaAdArchivio(const std::string &) override {}
    void ArchivioCambiato() override {}
};

struct Archivio : velbench::DatabaseBench {
    Archivio() : DatabaseBench("register")
    {
        namespace V = velbench::vari;
        auto &d = vel::dich();
        d.CodAgenzia = "AG1";
        d.RagAgenzia = "AGENZIA UNO";
        d.DataOggi = "18/03/2021";
        d.GiorniMese = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        auto &c = db();
        std::mt19937 g(20210318);
        for (const auto &[agenzia, quante] : {std::pair<const char *, int>{"R1", 1000}, {"R2", 8000}, {"AG1", 32767}}) {
            vel::db::Transaction t(c);
            c.execute("INSERT INTO AGENZIE (OCOD, ORAG) VALUES (?, 'AGENZIA')", {agenzia});
            const V::Clienti clienti = V::inserisciClienti(c, agenzia, std::max(300, quante / 4), g);
            const auto operazioni = V::inserisciOperazioni(c, agenzia, quante, clienti, g);
            V::inserisciRegistrazioni(c, agenzia, quante, operazioni, clienti, g);
            t.commit();
        }
    }
    Principale principale;
};

Archivio &archivio()
{
    static Archivio a;
    return a;
}

void BM_ApriRegistro(benchmark::State &state)
{
    archivio();
    gRicerca = vel::F0::TestoCerca.toStdString();
    vel::dich().CodAgenzia = state.range(0) == 1000 ? "R1" : state.range(0) == 8000 ? "R2" : "AG1";
    velbench::apriFinestra(
        state, [] { return std::make_unique<vel::F4AUI>(); },
        [](QWidget &w) { return static_cast<vel::F4AUI &>(w).IGR->topLevelItemCount(); },
        [] {
            // The eight columns shown of the rows listed (cancelled ones are not).
            return velbench::Interrogazione{"SELECT RNUM, RDT, RDTI, RCDV1D, RCDC1D, RIMP, RCAU, RCSD FROM REGAUI "
                                            "WHERE RCS IN ('0', '1') AND OCOD = ? ORDER BY RNUM DESC, RPROG",
                                            {vel::dich().CodAgenzia}};
        });
    vel::dich().CodAgenzia = "AG1";
}
BENCHMARK(BM_ApriRegistro)->Arg(1000)->Arg(8000)->Arg(32767)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_CercaRegistro(benchmark::State &state)
{
    archivio();
    gRicerca = vel::F0::TestoCerca.toStdString();
    vel::F4AUI f;
    long righe = 0;
    for (auto _ : state) {
        gRicerca = "ROSSI";
        f.Lista();
        righe = f.IGR->topLevelItemCount();
    }
    state.counters["righe"] = static_cast<double>(righe);
}
BENCHMARK(BM_CercaRegistro)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    vel::ScriptedMessages boxes;
    return velbench::eseguiBenchmark(argc, argv);
}
