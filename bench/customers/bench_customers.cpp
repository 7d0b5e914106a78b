// Opening the customer list window on a full agency (32,767 customers, the
// most a 16-bit progressive allows) and filtering it with a search text.
#include "common/dichiarazioni.h"
#include "customers/f2analista.h"
#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "platform/messagebox.h"

#include <QApplication>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::string g_ricerca = "Cerca...  ";

void preparaDatabase()
{
    auto &d = vel::dich();
    if (d.Conn)
        return;
    d.Conn = vel::db::Connection::openSqlite(":memory:", true);
    vel::db::createDatabase(*d.Conn);
    auto &c = *d.Conn;
    c.execute("INSERT INTO AGENZIE (OCOD, ORAG, OPWD) VALUES ('01', 'AGENZIA', '')");
    c.execute("INSERT INTO TBRIS (OCOD, TRTIPO, TRCOD, TRDES, TRVAL, TRDEF) "
              "SELECT '01', TRTIPO, TRCOD, TRDES, TRVAL, TRDEF FROM TBRIS WHERE OCOD = 'BASETAB'");
    const char *cognomi[] = {"ROSSI", "BIANCHI", "VERDI", "ESPOSITO", "ROMANO", "COLOMBO", "RICCI", "MARINO"};
    vel::db::Transaction t(c);
    for (int i = 1; i <= 32767; ++i) {
        char codice[8];
        std::snprintf(codice, sizeof codice, "%06d", i);
        const std::string nome = std::string(cognomi[i % 8]) + " CLIENTE " + std::to_string(i);
        c.execute("INSERT INTO ANAGRAFE (OCOD, APROG, ACOD, ARAG, ACF, ATP, ARLOCA, ASTATOE, ACDFIRD, ACDTIT1D) "
                  "VALUES ('01', ?, ?, ?, 'RSSMRA80E52H501M', 'PF', 'MILANO', '086', '', '')",
                  {i, std::string(codice), nome});
    }
    t.commit();
    d.CodAgenzia = "01";
    d.RagAgenzia = "AGENZIA";
    d.DataOggi = "18/03/2021";
}

void BM_ApriListaClienti(benchmark::State &state)
{
    preparaDatabase();
    g_ricerca = "Cerca...  ";
    for (auto _ : state) {
        vel::F2ANALISTA w;
        benchmark::DoNotOptimize(w.IGANA->topLevelItemCount());
    }
    state.counters["righe"] = 32767;
}
BENCHMARK(BM_ApriListaClienti)->Unit(benchmark::kMillisecond);

void BM_RicercaClienti(benchmark::State &state)
{
    preparaDatabase();
    g_ricerca = "Cerca...  ";
    vel::F2ANALISTA w;
    g_ricerca = "ROSSI";
    int righe = 0;
    for (auto _ : state) {
        w.Lista();
        righe = w.IGANA->topLevelItemCount();
    }
    state.counters["righe"] = righe;
}
BENCHMARK(BM_RicercaClienti)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    vel::ScriptedMessages boxes;
    vel::F2ANALISTA::impostaTestoRicerca([] { return g_ricerca; });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
