// The list filler on the largest archive a customer key allows: 32,767
// customers listed with the customer list window's query (plus the birth
// date as a "Data..." column, so that it has a date to sort by), on SQLite,
// offscreen. Three measures: a whole fill, a click on the date column's
// header (a sort by the hidden yyyymmdd column), and a fill with a search
// text that keeps about one row in ten.
#include "common/dichiarazioni.h"
#include "common/listview.h"
#include "platform/db/database.h"
#include "platform/messagebox.h"
#include "support/archivio_bench.h"

#include <QApplication>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

constexpr int kClienti = 32767;

const char *kQuery =
    "SELECT APROG AS \"Prog\", AERR AS \"ERR\", ACOD AS \"Codice\", ATP AS \"Tp\", ARAG AS \"Nome Anagrafica\", "
    "ACF AS \"Codice Fiscale\", ARLOCA AS \"Localita\", ACDFIRD AS \"Firmatario\", "
    "ACDTIT1D || ' ' || ACDTIT2D || ' ' || ACDTIT3D AS \"Titolari\", ANASDT AS \"Data Nascita\" "
    "FROM ANAGRAFE WHERE OCOD = ? ORDER BY ARAG";

const char *kCognomi[] = {"ROSSI", "BIANCHI", "VERDI", "ESPOSITO", "ROMANO", "COLOMBO", "RICCI", "MARINO",
                          "GRECO", "BRUNO"};
const char *kNomi[] = {"MARIO", "LUCA", "GIULIA", "ANNA", "MARCO", "SARA", "PAOLO", "ELENA", "FRANCESCO"};
const char *kLocalita[] = {"MILANO", "ROMA", "TORINO", "NAPOLI", "BOLOGNA", "FIRENZE", "BARI", "PALERMO"};

std::string codice(int i)
{
    std::string c = std::to_string(i);
    c.insert(0, 6 - c.size(), '0');
    return c;
}

class Archivio : velbench::DatabaseBench {
public:
    Archivio() : DatabaseBench("listview")
    {
        auto &d = vel::dich();
        d.CodAgenzia = "AG1";
        vel::db::Transaction tx(*d.Conn);
        for (int i = 1; i <= kClienti; ++i) {
            const std::string nome = std::string(kCognomi[i % 10]) + " " + kNomi[i % 9] + " " + std::to_string(i);
            const std::string nascita = (i % 28 < 9 ? "0" : "") + std::to_string(i % 28 + 1) + "/"
                                        + (i % 12 < 9 ? "0" : "") + std::to_string(i % 12 + 1) + "/"
                                        + std::to_string(1930 + i % 75);
            d.Conn->execute("INSERT INTO ANAGRAFE (OCOD, APROG, ACOD, ATP, ARAG, ACF, ARLOCA, ACDFIRD, ACDTIT1D, "
                            "ACDTIT2D, ACDTIT3D, AERR, ANASDT) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                            {"AG1", i, codice(i), i % 3 ? "PF" : "PNF", nome, "RSSMRA80A01F205" + std::to_string(i % 10),
                             kLocalita[i % 8], i % 4 ? "" : "FIRMATARIO " + std::to_string(i), "TITOLARE UNO", "", "",
                             i % 50 ? "N" : "S", nascita});
        }
        tx.commit();
    }
};

void riempi(QTreeWidget &lista)
{
    vel::Gestione_ListView::CaricaLista(&lista, kQuery, {vel::dich().CodAgenzia});
}

void BM_Riempimento(benchmark::State &state)
{
    QTreeWidget lista;
    for (auto _ : state) {
        riempi(lista);
        benchmark::DoNotOptimize(lista.topLevelItemCount());
    }
    if (lista.topLevelItemCount() != kClienti)
        state.SkipWithError("the list does not hold every customer");
    state.counters["righe"] = lista.topLevelItemCount();
}

void BM_OrdinaPerData(benchmark::State &state)
{
    QTreeWidget lista;
    riempi(lista);
    int colonna = -1;
    for (int c = 0; c < lista.columnCount(); ++c) {
        if (lista.headerItem()->text(c) == QLatin1String("Data Nascita"))
            colonna = c;
    }
    if (colonna < 0) {
        state.SkipWithError("no date column");
        return;
    }
    // Each click turns the order round, so every iteration really sorts.
    for (auto _ : state)
        vel::Gestione_ListView::OrdinaColonna(colonna, &lista);
    state.counters["righe"] = lista.topLevelItemCount();
}

void BM_RiempimentoConRicerca(benchmark::State &state)
{
    QTreeWidget lista;
    for (auto _ : state) {
        vel::dich().FiltroLista = "rossi";
        riempi(lista);
        benchmark::DoNotOptimize(lista.topLevelItemCount());
    }
    state.counters["righe"] = lista.topLevelItemCount();
}

BENCHMARK(BM_Riempimento)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OrdinaPerData)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RiempimentoConRicerca)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (!getenv("XDG_RUNTIME_DIR"))
        setenv("XDG_RUNTIME_DIR", "/tmp", 0);
    QApplication app(argc, argv);
    // An error box would wait for an answer: answer it and let the figures show it.
    vel::ScriptedMessages messaggi;
    benchmark::Initialize(&argc, argv);
    {
        Archivio archivio;
        benchmark::RunSpecifiedBenchmarks();
    }
    if (messaggi.count() > 0)
        fprintf(stderr, "message shown: %s\n", messaggi.lastText().c_str());
    benchmark::Shutdown();
    return messaggi.count() > 0 ? 1 : 0;
}
