// The register window on agencies with 1,000, 8,000 and 32,767 register
// rows: opening it (query, list fill, detail of the selected row, shown and
// painted) and a search on RICAUI.
#include "common/dichiarazioni.h"
#include "mainwindow/f0.h"
#include "operations/f4aui.h"
#include "platform/db/database.h"
#include "platform/messagebox.h"
#include "support/archivio_bench.h"

#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <memory>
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
        auto &d = vel::dich();
        d.CodAgenzia = "AG1";
        d.RagAgenzia = "AGENZIA UNO";
        d.DataOggi = "18/03/2021";
        d.GiorniMese = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        auto &c = db();
        c.begin();
        for (const auto &[agenzia, quante] : {std::pair<const char *, int>{"R1", 1000}, {"R2", 8000}, {"AG1", 32767}})
            for (int i = 1; i <= quante; ++i) {
                const std::string rnum = "2" + std::to_string(1000000 + i).substr(1);
                const std::string nome = "CLIENTE " + std::to_string(i);
                c.execute("INSERT INTO REGAUI (OCOD, RPROG, RNUM, OPNUM, RDT, RDTI, RDIV, RTIPOD, RCAU, RIMP, RIMPC, RTMP, "
                          "RCS, RCSD, RCSDT, RCDV, RCDC, RCDV1D, RCDC1D, RICAUI) VALUES (?, ?, ?, ?, '20210318', "
                          "'20210310', '242', '0=Normale', '8202 Contratto DEFINITIVO', ?, 0, 'BONIFICO', ?, ?, '', "
                          "'|000001', '|000002', ?, 'COMPRATORE', ?)",
                          {agenzia, i, rnum, rnum, 1000.0 + i, i % 10 == 0 ? "2" : "0", i % 10 == 0 ? "Annullata" : "Mai modificata",
                           nome, rnum + "20210318" + "8202 Contratto DEFINITIVO" + std::to_string(1000 + i) + "BONIFICO" + nome});
            }
        c.commit();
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
        gRicerca = "CLIENTE 1234";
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
