// Opening the operations window on an agency with 32,767 operations (the
// most a 16-bit key allows), without and with a search text.
#include "common/caricatbris.h"
#include "common/dichiarazioni.h"
#include "mainwindow/f0.h"
#include "operations/f1opera.h"
#include "platform/db/database.h"
#include "platform/messagebox.h"
#include "support/archivio_bench.h"

#include <QComboBox>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

constexpr int kOperazioni = 32767;

struct Archivio : velbench::DatabaseBench {
    Archivio() : DatabaseBench("operations")
    {
        vel::db::Connection &c = db();
        c.execute("INSERT INTO AGENZIE (OCOD, ORAG) VALUES ('01', 'AGENZIA')");
        vel::CaricaTBRIS(c, "01");
        c.begin();
        for (int i = 1; i <= kOperazioni; ++i) {
            const int giorno = 1 + (i - 1) / 99 % 365;
            const int n = 1 + (i - 1) % 99;
            char numero[8];
            std::snprintf(numero, sizeof numero, "21%03d%02d", giorno, n);
            c.execute("INSERT INTO OPERAZIONI (OCOD, OPROG, OPNUM, OPDATAV, OPDES, OPANN, OPAUI, OPRB, OPCDV1D) "
                      "VALUES ('01', ?, ?, '05/03/2021', ?, '0', '0', '|0|0|0|0|0|0|0|0', 'ROSSI MARIO')",
                      {i, std::string(numero), "OPERAZIONE " + std::to_string(i) + (i % 100 == 0 ? " VILLA" : "")});
        }
        c.commit();
        auto &d = vel::dich();
        d.CodAgenzia = "01";
        d.RagAgenzia = "AGENZIA";
        d.DataOggi = "05/03/2021";
    }
};

Archivio &archivio()
{
    static Archivio a;
    return a;
}

void BM_ApriFinestra(benchmark::State &state)
{
    archivio();
    vel::ScriptedMessages boxes;
    for (auto _ : state) {
        vel::F1OPERA f;
        benchmark::DoNotOptimize(f.IGOPE->topLevelItemCount());
    }
    state.counters["righe"] = kOperazioni;
}
BENCHMARK(BM_ApriFinestra)->Unit(benchmark::kMillisecond);

void BM_Cerca(benchmark::State &state)
{
    archivio();
    vel::ScriptedMessages boxes;
    vel::F0 f0;
    f0.ComboCerca()->setEditText("villa");
    int trovate = 0;
    for (auto _ : state) {
        vel::F1OPERA f;
        trovate = f.IGOPE->topLevelItemCount();
    }
    state.counters["trovate"] = trovate;
}
BENCHMARK(BM_Cerca)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return velbench::eseguiBenchmark(argc, argv);
}
