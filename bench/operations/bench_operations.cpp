// Opening the operations window (built, shown and painted) on agencies with
// 1,000, 8,000 and 32,767 operations (the most a 16-bit key allows), and
// with a search text.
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
#include <memory>
#include <string>
#include <utility>

namespace {

constexpr int kOperazioni = 32767;

struct Archivio : velbench::DatabaseBench {
    Archivio() : DatabaseBench("operations")
    {
        vel::db::Connection &c = db();
        for (const char *agenzia : {"01", "O1", "O2"}) {
            c.execute("INSERT INTO AGENZIE (OCOD, ORAG) VALUES (?, 'AGENZIA')", {agenzia});
            vel::CaricaTBRIS(c, agenzia);
        }
        c.begin();
        for (const auto &[agenzia, quante] :
             {std::pair<const char *, int>{"O1", 1000}, {"O2", 8000}, {"01", kOperazioni}})
            for (int i = 1; i <= quante; ++i) {
                const int giorno = 1 + (i - 1) / 99 % 365;
                const int n = 1 + (i - 1) % 99;
                char numero[8];
                std::snprintf(numero, sizeof numero, "21%03d%02d", giorno, n);
                c.execute("INSERT INTO OPERAZIONI (OCOD, OPROG, OPNUM, OPDATAV, OPDES, OPANN, OPAUI, OPRB, OPCDV1D) "
                          "VALUES (?, ?, ?, '05/03/2021', ?, '0', '0', '|0|0|0|0|0|0|0|0', 'ROSSI MARIO')",
                          {agenzia, i, std::string(numero), "OPERAZIONE " + std::to_string(i) + (i % 100 == 0 ? " VILLA" : "")});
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
    vel::dich().CodAgenzia = state.range(0) == 1000 ? "O1" : state.range(0) == 8000 ? "O2" : "01";
    velbench::apriFinestra(
        state, [] { return std::make_unique<vel::F1OPERA>(); },
        [](QWidget &w) { return static_cast<vel::F1OPERA &>(w).IGOPE->topLevelItemCount(); },
        [] {
            // The seven columns shown of the operations listed (cancelled ones are not).
            return velbench::Interrogazione{"SELECT OPNUM, OPDATAV, OPDES, OPCDV1D, OPCDC1D, OPAUI, OPAUIDATAV "
                                            "FROM OPERAZIONI WHERE OCOD = ? AND OPANN = '0' "
                                            "ORDER BY OPNUM DESC, OPROG DESC",
                                            {vel::dich().CodAgenzia}};
        });
    vel::dich().CodAgenzia = "01";
}
BENCHMARK(BM_ApriFinestra)->Arg(1000)->Arg(8000)->Arg(kOperazioni)->UseManualTime()->Unit(benchmark::kMillisecond);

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
