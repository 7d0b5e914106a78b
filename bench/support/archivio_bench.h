#pragma once
// What the window benchmarks share: a new database (schema and reference
// rows) in a temporary folder as the shared connection, and a main that
// runs the benchmarks under an offscreen QApplication.
#include "common/dichiarazioni.h"
#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "support/pari.h"

#include <QApplication>
#include <QTreeWidget>
#include <QWidget>

#include <malloc.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>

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

// The peer: a bare list of n rows of ten texts, shown and painted; seconds.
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

// Opening an archive window as a user meets it: built (query and list
// fill), shown and painted. Only that is timed, not the closing. Counters:
// the rows listed, the time per 1,000 rows (flat when the cost grows
// linearly), the share of the 100 ms budget, the first opening of the run
// (prima_ms: caches still cold), the heap the open window
// holds and the peak resident memory the openings added. In every round a
// plain list of as many rows of ten short texts, built in the cheapest
// way, shown and painted, runs as the peer: ratio_lista_nuda is the window
// against it (the machine's speed cancels out).
inline void apriFinestra(benchmark::State &state, const std::function<std::unique_ptr<QWidget>()> &crea,
                         const std::function<int(QWidget &)> &righe)
{
    int n = 0;
    double totale = 0, pari = 0, primaApertura = -1;
    size_t heap = 0;
    azzeraPicco();
    const long base = memoriaKb("VmRSS");
    for (auto _ : state) {
        const size_t prima = heapInUso();
        const auto t0 = std::chrono::steady_clock::now();
        std::unique_ptr<QWidget> w = crea();
        w->show();
        QCoreApplication::processEvents();
        w->repaint();
        const double t = secondiDa(t0);
        state.SetIterationTime(t);
        if (primaApertura < 0)
            primaApertura = t;
        totale += t;
        n = righe(*w);
        heap = std::max(heap, heapInUso() - std::min(prima, heapInUso()));
        w.reset();
        pari += listaNuda(n);
    }
    const double ms = totale * 1000 / double(state.iterations());
    state.counters["righe"] = n;
    state.counters["ms_per_1000_righe"] = n > 0 ? ms * 1000 / n : 0;
    state.counters["ratio_budget_100ms"] = ms / 100;
    state.counters["prima_ms"] = primaApertura * 1000;
    state.counters["lista_nuda_ms"] = pari * 1000 / double(state.iterations());
    state.counters["ratio_lista_nuda"] = pari > 0 ? totale / pari : 0;
    state.counters["heap_MB"] = double(heap) / (1024 * 1024);
    state.counters["picco_MB"] = double(memoriaKb("VmHWM") - base) / 1024;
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
