// Opening the operations window (built, shown and painted) on agencies with
// 1,000, 8,000 and 32,767 operations (the most a 16-bit key allows), and
// with a search text; and opening it from the main window while another
// workstation holds the database, up to the box that says it is empty. The operations are as varied as an agency's
// (support/dati_vari.h): dates over fourteen years, descriptions, one to
// three sellers and up to two buyers among the agency's customers, a fifth
// of them companies with a signatory and owners.
#include "common/caricatbris.h"
#include "common/dichiarazioni.h"
#include "mainwindow/f0.h"
#include "mainwindow/finestre.h"
#include "operations/f1opera.h"
#include "platform/db/database.h"
#include "platform/messagebox.h"
#include "support/archivio_bench.h"
#include "support/box_cronometrate.h"
#include "support/dati_vari.h"

#include <QComboBox>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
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

// The operations window opened from the main window, by the menu
// «OPERAZIONI dell'Agenzia» (802) or by a search in the search box (808),
// while another workstation holds the database (BEGIN EXCLUSIVE) past the
// program's wait: the time from the command to the box saying the window
// is empty (dopo_box_ms: what the command took after it; riattivata_ms:
// the main window active again once the box is closed, the archive still
// held, reading the agency's name again). Each round waits for the
// engine's busy timeout at least once.
void BM_ApriConArchivioTenuto(benchmark::State &state)
{
    archivio();
    velbench::BoxCronometrate boxes;
    vel::RegistraFinestreOperazioni();
    vel::F0 f0;
    const int comando = static_cast<int>(state.range(0));
    vel::dich().FormAttivo = "F1OPERA";
    const std::string file = vel::dich().Conn->open("PRAGMA database_list").field("file").toText();
    const std::unique_ptr<vel::db::Connection> altra = vel::db::Connection::openSqlite(file);
    int scatole = 0;
    double dopo = 0, riattivata = 0;
    for (auto _ : state) {
        if (comando == 808)
            f0.ComboCerca()->setEditText("villa");
        altra->execute("BEGIN EXCLUSIVE");
        boxes.clear();
        boxes.prima.reset();
        const auto t0 = std::chrono::steady_clock::now();
        f0.EseguiComando(comando);
        const auto fine = std::chrono::steady_clock::now();
        const auto t1 = boxes.prima.value_or(fine);
        // What the main window does when it is active again.
        vel::RinfrescaNomeAgenzia();
        riattivata += std::chrono::duration<double>(std::chrono::steady_clock::now() - fine).count();
        altra->execute("ROLLBACK");
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        dopo += std::chrono::duration<double>(fine - t1).count();
        scatole = boxes.count();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    state.counters["box"] = scatole;
    // What the command still took once the box was answered.
    state.counters["dopo_box_ms"] = dopo * 1000 / double(state.iterations());
    state.counters["riattivata_ms"] = riattivata * 1000 / double(state.iterations());
}
BENCHMARK(BM_ApriConArchivioTenuto)
    ->Arg(802)
    ->Arg(808)
    ->Iterations(1)
    ->Repetitions(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return velbench::eseguiBenchmark(argc, argv);
}
