#pragma once
// What the window benchmarks share: a new database (schema and reference
// rows) in a temporary folder as the shared connection, and a main that
// runs the benchmarks under an offscreen QApplication.
#include "common/dichiarazioni.h"
#include "common/riga_lista.h"
#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "support/pari.h"

#include <QApplication>
#include <QTreeWidget>
#include <QWidget>

#include <malloc.h>
#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace velbench {

class DatabaseBench {
public:
    // The folder is "vel-bench-<nome>-" and six random characters.
    explicit DatabaseBench(const std::string &nome)
    {
        std::string modello = (std::filesystem::temp_directory_path() / ("vel-bench-" + nome + "-XXXXXX")).string();
        if (!mkdtemp(modello.data()))
            throw std::runtime_error("mkdtemp failed: " + modello);
        cartella_ = modello;
        auto &d = vel::dich();
        d.Conn = vel::db::Connection::openSqlite((cartella_ / "VEL.db").string(), true);
        vel::db::createDatabase(*d.Conn);
    }
    ~DatabaseBench()
    {
        vel::resetDichiarazioni();
        std::error_code ec;
        std::filesystem::remove_all(cartella_, ec);
    }
    DatabaseBench(const DatabaseBench &) = delete;
    DatabaseBench &operator=(const DatabaseBench &) = delete;

    vel::db::Connection &db() { return *vel::dich().Conn; }

private:
    std::filesystem::path cartella_;
};

// Bytes of the heap in use.
inline size_t heapInUso() { return mallinfo2().uordblks; }

// Page faults of the process so far that needed no reading (a page of
// memory touched for the first time): what a heap that cannot reuse the
// memory it freed pays on every new allocation.
inline long pagineNuove()
{
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return uso.ru_minflt;
}

// The old peer: a bare list of n rows of ten short texts built from string
// lists, shown and painted, with nothing read; seconds. Kept for comparison
// with earlier figures only: its rows cost about three times what the
// windows' row class costs and it reads nothing, so its ratio says little.
inline double listaNuda(int n)
{
    const auto t0 = std::chrono::steady_clock::now();
    auto w = std::make_unique<QTreeWidget>();
    w->setColumnCount(10);
    w->setUniformRowHeights(true);
    QList<QTreeWidgetItem *> righe;
    righe.reserve(n);
    for (int i = 0; i < n; ++i) {
        const QString k = QString::number(i);
        righe << new QTreeWidgetItem(QStringList{k, k, QStringLiteral("18/03/2021"), QStringLiteral("10/03/2021"),
                                                 QStringLiteral("CLIENTE ") + k, QStringLiteral("COMPRATORE"),
                                                 QStringLiteral("1.000,00"), QStringLiteral("8202 Contratto"),
                                                 QStringLiteral("Mai modificata"), QStringLiteral("0")});
    }
    w->addTopLevelItems(righe);
    w->show();
    QCoreApplication::processEvents();
    w->repaint();
    const double t = secondiDa(t0);
    return t;
}

// The median of some counts (0 for none).
inline long mediana(std::vector<long> v)
{
    if (v.empty())
        return 0;
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// What the end-to-end peer reads: one SELECT of the columns the window
// shows, in the window's order, and its parameters.
struct Interrogazione {
    std::string sql;
    vel::db::Params parametri;
};

// The end-to-end peer: the rows read through the database layer with one
// SELECT, each row's texts handed whole to a RigaLista (the row class the
// windows use) in the cheapest way it takes them, as UTF-8 read in place,
// in a bare list shown and painted; seconds. Nothing else: no header texts,
// widths, formatting, current row or detail panel, which are what the
// window adds.
inline double listaDaDatabase(const Interrogazione &q)
{
    const auto t0 = std::chrono::steady_clock::now();
    auto w = std::make_unique<QTreeWidget>();
    w->setUniformRowHeights(true);
    w->setRootIsDecorated(false);
    vel::db::Recordset rs = vel::dich().Conn->open(q.sql, q.parametri);
    const int colonne = rs.fieldCount();
    w->setColumnCount(colonne);
    QList<QTreeWidgetItem *> righe;
    righe.reserve(static_cast<int>(rs.recordCount()));
    // One row's texts filled again for each row (emptied by copying an
    // empty one over them, which keeps their room), each row a copy of its
    // own size.
    const vel::RigaLista::Testi vuoti;
    vel::RigaLista::Testi testi;
    testi.riserva(256);
    for (; !rs.eof(); rs.moveNext()) {
        testi = vuoti;
        for (int c = 0; c < colonne; ++c) {
            std::string_view t;
            if (rs.textView(c, t))
                testi.aggiungi(t);
            else
                testi.aggiungi(rs.field(c).toText());
        }
        righe << new vel::RigaLista(testi);
    }
    w->addTopLevelItems(righe);
    w->show();
    QCoreApplication::processEvents();
    w->repaint();
    return secondiDa(t0);
}

// Opening an archive window as a user meets it: built (query and list
// fill), shown and painted. Only that is timed, not the closing. Counters:
// the rows listed, the time per 1,000 rows (flat when the cost grows
// linearly), the share of the 100 ms budget, the first opening of the run
// (prima_ms: caches still cold), the heap the open window holds and the peak
// resident memory the openings added. In every round two peers run on as
// many rows, right after the window (the machine's speed cancels out);
// pagine_nuove: the page faults of an opening (the pages it touched for the
// first time), median of the rounds.
//  - pari_ms / ratio_pari: the end-to-end peer (listaDaDatabase) on the
//    query `pari` gives, the same rows read, listed and painted in the
//    cheapest way; what the window costs beyond it is its own;
//  - lista_nuda_ms / ratio_lista_nuda: the old peer (listaNuda), for
//    comparison with earlier figures.
inline void apriFinestra(benchmark::State &state, const std::function<std::unique_ptr<QWidget>()> &crea,
                         const std::function<int(QWidget &)> &righe, const std::function<Interrogazione()> &pari)
{
    int n = 0;
    double totale = 0, nuda = 0, daDatabase = 0, primaApertura = -1;
    std::vector<long> pagine;
    size_t heap = 0;
    azzeraPicco();
    const long base = memoriaKb("VmRSS");
    const Interrogazione q = pari();
    for (auto _ : state) {
        const size_t prima = heapInUso();
        const long pagine0 = pagineNuove();
        const auto t0 = std::chrono::steady_clock::now();
        std::unique_ptr<QWidget> w = crea();
        w->show();
        QCoreApplication::processEvents();
        w->repaint();
        const double t = secondiDa(t0);
        pagine.push_back(pagineNuove() - pagine0);
        state.SetIterationTime(t);
        if (primaApertura < 0)
            primaApertura = t;
        totale += t;
        n = righe(*w);
        heap = std::max(heap, heapInUso() - std::min(prima, heapInUso()));
        w.reset();
        daDatabase += listaDaDatabase(q);
        nuda += listaNuda(n);
        // What the round left for deletion goes now, as an event loop would
        // delete it; else every round pays for the rounds before it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    const double iterazioni = double(state.iterations());
    const double ms = totale * 1000 / iterazioni;
    state.counters["righe"] = n;
    state.counters["ms_per_1000_righe"] = n > 0 ? ms * 1000 / n : 0;
    state.counters["ratio_budget_100ms"] = ms / 100;
    state.counters["prima_ms"] = primaApertura * 1000;
    state.counters["pari_ms"] = daDatabase * 1000 / iterazioni;
    state.counters["ratio_pari"] = daDatabase > 0 ? totale / daDatabase : 0;
    state.counters["lista_nuda_ms"] = nuda * 1000 / iterazioni;
    state.counters["ratio_lista_nuda"] = nuda > 0 ? totale / nuda : 0;
    state.counters["heap_MB"] = double(heap) / (1024 * 1024);
    state.counters["picco_MB"] = double(memoriaKb("VmHWM") - base) / 1024;
    state.counters["pagine_nuove"] = double(mediana(pagine));
}

// The body of main: every benchmark asked for on the command line, with the
// windows drawn offscreen.
inline int eseguiBenchmark(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace velbench
