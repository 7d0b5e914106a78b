// Opening the operations window (built, shown and painted) on agencies with
// 1,000, 8,000 and 32,767 operations (the most a 16-bit key allows), and
// with a search text. The operations are as varied as an agency's
// (support/dati_vari.h): dates over fourteen years, descriptions, one to
// three sellers and up to two buyers among the agency's customers, a fifth
// of them companies with a signatory and owners.
#include "common/caricatbris.h"
#include "common/dichiarazioni.h"
#include "mainwindow/f0.h"
#include "operations/f1opera.h"
#include "platform/db/database.h"
#include "platform/messagebox.h"
#include "support/archivio_bench.h"
#include "support/dati_vari.h"

#include <QComboBox>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

namespace {

constexpr int kOperazioni = 32767;

struct Archivio : velbench::DatabaseBench {
    Archivio() : DatabaseBench("operations")
    {
        namespace V = velbench::vari;
        vel::db::Connection &c = db();
        std::mt19937 g(20210305);
        for (const auto &[agenzia, quante] :
             {std::pair<const char *, int>{"O1", 1000}, {"O2", 8000}, {"01", kOperazioni}}) {
            c.execute("INSERT INTO AGENZIE (OCOD, ORAG) VALUES (?, 'AGENZIA')", {agenzia});
            vel::CaricaTBRIS(c, agenzia);
            vel::db::Transaction t(c);
            const V::Clienti clienti = V::inserisciClienti(c, agenzia, std::max(300, quante / 4), g);
            V::inserisciOperazioni(c, agenzia, quante, clienti, g);
            t.commit();
        }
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
