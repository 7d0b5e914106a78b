// Opening the customer list window (built, shown and painted) on agencies of
// 1,000, 8,000 and 32,767 customers (the most a 16-bit progressive allows)
// and filtering it with a search text; and opening it as the main window
// does while another workstation holds the database, up to the box that
// says it is empty.
//
// On an agency of 32,767 companies named "CLIENTE NUMERO n & C.": opening
// the window, and a customer saved in it (a field changed and the save
// button pressed, as the user does) up to the list read again and painted.
#include "common/dichiarazioni.h"
#include "customers/f2analista.h"
#include "customers/registra_clienti.h"
#include "mainwindow/finestre.h"
#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "platform/messagebox.h"
#include "customers/editor_anagrafica.h"
#include "support/archivio_bench.h"
#include "support/box_cronometrate.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string g_ricerca = "Cerca...  ";

// The main window as the archive windows read it: only the search text.
struct Principale : vel::FinestraPrincipale {
    std::string testoRicerca() const override { return g_ricerca; }
    void ComandoScelto(QAction *) override {}
    void passaAdArchivio(const std::string &) override {}
    void ArchivioCambiato() override {}
};

// The agencies' customers in a database file of the program's shape.
struct Archivio : velbench::DatabaseBench {
    Archivio() : DatabaseBench("customers")
    {
        auto &c = db();
        for (const char *agenzia : {"01", "C1", "C2"}) {
            c.execute("INSERT INTO AGENZIE (OCOD, ORAG, OPWD) VALUES (?, 'AGENZIA', '')", {agenzia});
            c.execute("INSERT INTO TBRIS (OCOD, TRTIPO, TRCOD, TRDES, TRVAL, TRDEF) "
                      "SELECT ?, TRTIPO, TRCOD, TRDES, TRVAL, TRDEF FROM TBRIS WHERE OCOD = 'BASETAB'",
                      {agenzia});
        }
        const char *cognomi[] = {"ROSSI", "BIANCHI", "VERDI", "ESPOSITO", "ROMANO", "COLOMBO", "RICCI", "MARINO"};
        const char *citta[] = {"MILANO", "ROMA", "NAPOLI", "TORINO", "FORLI'", "SANT'AGATA"};
        vel::db::Transaction t(c);
        for (const auto &[agenzia, quante] : {std::pair<const char *, int>{"C1", 1000}, {"C2", 8000}, {"01", 32767}})
            for (int i = 1; i <= quante; ++i) {
                char codice[12];
                std::snprintf(codice, sizeof codice, "%06d", i);
                const std::string nome = std::string(cognomi[i % 8]) + " CLIENTE " + std::to_string(i);
                // Distinct tax codes and towns; a fifth are companies with a
                // signatory and an owner, as an agency's customers are.
                char cf[17];
                std::snprintf(cf, sizeof cf, "%.3sMRA%02dE%02dH%03dM", cognomi[i % 8], 40 + i % 60, 1 + i % 28, i % 1000);
                const bool societa = i % 5 == 0;
                const std::string firmatario = societa ? std::string(cognomi[(i + 3) % 8]) + " FIRMATARIO " + std::to_string(i) : "";
                const std::string titolare = societa ? std::string(cognomi[(i + 5) % 8]) + " TITOLARE " + std::to_string(i) : "";
                c.execute("INSERT INTO ANAGRAFE (OCOD, APROG, ACOD, ARAG, ACF, ATP, ARLOCA, ASTATOE, ACDFIRD, ACDTIT1D) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, '086', ?, ?)",
                          {agenzia, i, std::string(codice), societa ? nome + " S.R.L." : nome, std::string(cf),
                           societa ? "PNF" : "PF", citta[i % 6], firmatario, titolare});
            }
        t.commit();
        auto &d = vel::dich();
        d.CodAgenzia = "01";
        d.RagAgenzia = "AGENZIA";
        d.DataOggi = "18/03/2021";
    }
};

void preparaDatabase()
{
    static Archivio a;
}

constexpr int kUniformi = 32767;

// The agency "N1": 32,767 companies named "CLIENTE NUMERO n & C.", each
// whole as the customer window saves it (identification, VAT number,
// address), added the first time a case needs them, after the cases on
// the other agencies.
void clientiUniformi()
{
    preparaDatabase();
    static const bool fatto = [] {
        auto &c = *vel::dich().Conn;
        const char *citta[][3] = {{"MILANO", "MI", "20121"}, {"ROMA", "RM", "00184"}, {"NAPOLI", "NA", "80132"},
                                  {"TORINO", "TO", "10121"}, {"FORLI'", "FC", "47121"}, {"BOLZANO", "BZ", "39100"}};
        vel::db::Transaction t(c);
        c.execute("INSERT INTO AGENZIE (OCOD, ORAG, OPWD) VALUES ('N1', 'AGENZIA', '')");
        c.execute("INSERT INTO TBRIS (OCOD, TRTIPO, TRCOD, TRDES, TRVAL, TRDEF) "
                  "SELECT 'N1', TRTIPO, TRCOD, TRDES, TRVAL, TRDEF FROM TBRIS WHERE OCOD = 'BASETAB'");
        for (int i = 1; i <= kUniformi; ++i) {
            char codice[12], piva[12];
            std::snprintf(codice, sizeof codice, "%06d", i);
            std::snprintf(piva, sizeof piva, "%011lld", 1000003LL * i % 99999999 + 10000000);
            const auto &luogo = citta[i % 6];
            c.execute("INSERT INTO ANAGRAFE (OCOD, APROG, ACOD, ATI, AIDT, ATP, ACF, ARAG, ASTATOE, ARINDI, ARLOCA, "
                      "ARPR, ARCAP) VALUES ('N1', ?, ?, 'A', '20210310', 'PNF', ?, ?, '086', ?, ?, ?, ?)",
                      {i, std::string(codice), std::string(piva), "CLIENTE NUMERO " + std::to_string(i) + " & C.",
                       "VIA DELL'INDUSTRIA " + std::to_string(1 + i % 250), luogo[0], luogo[1], luogo[2]});
        }
        t.commit();
        return true;
    }();
    (void)fatto;
}

// The peer query of the customer list: the seven columns shown, the owners
// side by side as the window shows them.
velbench::Interrogazione pariClienti()
{
    return velbench::Interrogazione{
        "SELECT ACOD, ATP, ARAG, ACF, ARLOCA, ACDFIRD, "
        "COALESCE(ACDTIT1D, '') || ' ' || COALESCE(ACDTIT2D, '') || ' ' || COALESCE(ACDTIT3D, '') "
        "FROM ANAGRAFE WHERE OCOD = ? ORDER BY ARAG, APROG",
        {vel::dich().CodAgenzia}};
}

void BM_ApriListaClienti(benchmark::State &state)
{
    preparaDatabase();
    g_ricerca = "Cerca...  ";
    vel::dich().CodAgenzia = state.range(0) == 1000 ? "C1" : state.range(0) == 8000 ? "C2" : "01";
    velbench::apriFinestra(
        state, [] { return std::make_unique<vel::F2ANALISTA>(); },
        [](QWidget &w) { return static_cast<vel::F2ANALISTA &>(w).IGANA->topLevelItemCount(); },
        pariClienti);
    vel::dich().CodAgenzia = "01";
}
BENCHMARK(BM_ApriListaClienti)->Arg(1000)->Arg(8000)->Arg(32767)->UseManualTime()->Unit(benchmark::kMillisecond);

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

// The customer list opened the way the main window opens it (through the
// window registry, «ANAGRAFICHE dell'Agenzia» or a search) while another
// workstation holds the database past the program's wait (BEGIN
// EXCLUSIVE): the time from the command to the box saying the window is
// empty. Each round waits for the engine's busy timeout (5 s) at least
// once; "box" counts the boxes of the last round.
void BM_ApriConArchivioTenuto(benchmark::State &state)
{
    preparaDatabase();
    g_ricerca = "Cerca...  ";
    vel::dich().CodAgenzia = "C1";
    vel::RegistraFinestreClienti();
    velbench::BoxCronometrate boxes;
    const std::string file = vel::dich().Conn->open("PRAGMA database_list").field("file").toText();
    const std::unique_ptr<vel::db::Connection> altra = vel::db::Connection::openSqlite(file);
    int scatole = 0;
    for (auto _ : state) {
        altra->execute("BEGIN EXCLUSIVE");
        boxes.clear();
        boxes.prima.reset();
        const auto t0 = std::chrono::steady_clock::now();
        std::unique_ptr<QWidget> w(vel::WindowRegistry::createArchive("F2ANALISTA", nullptr));
        const auto t1 = boxes.prima.value_or(std::chrono::steady_clock::now());
        altra->execute("ROLLBACK");
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        scatole = boxes.count();
        w.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["box"] = scatole;
    vel::dich().CodAgenzia = "01";
}
BENCHMARK(BM_ApriConArchivioTenuto)
    ->Iterations(1)
    ->Repetitions(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_ApriListaClientiUniformi(benchmark::State &state)
{
    clientiUniformi();
    g_ricerca = "Cerca...  ";
    vel::dich().CodAgenzia = "N1";
    vel::dich().CodSoggetto.clear();
    velbench::apriFinestra(
        state, [] { return std::make_unique<vel::F2ANALISTA>(); },
        [](QWidget &w) { return static_cast<vel::F2ANALISTA &>(w).IGANA->topLevelItemCount(); }, pariClienti);
    vel::dich().CodAgenzia = "01";
}
BENCHMARK(BM_ApriListaClientiUniformi)->UseManualTime()->Unit(benchmark::kMillisecond);

// A customer saved in the window while it lists the 32,767 companies: the
// address of the customer shown changed (a different one each round, so
// that every save writes) and the panel's save button clicked; timed from
// the click to the list read again, its row current and painted. The peer
// (pari_ms, ratio_pari) reads and paints the same rows right after, in the
// same round; pagine_nuove as for an opening. A save that shows a box
// (refused) stops the case.
void BM_RegistraCliente(benchmark::State &state)
{
    clientiUniformi();
    g_ricerca = "Cerca...  ";
    vel::dich().CodAgenzia = "N1";
    vel::dich().CodSoggetto.clear();
    velbench::BoxCronometrate boxes;
    const velbench::Interrogazione q = pariClienti();
    double totale = 0, pari = 0;
    std::vector<long> pagine;
    long giro = 0;
    int righe = 0;
    {
        vel::F2ANALISTA w;
        w.resize(1280, 800);
        w.show();
        QCoreApplication::processEvents();
        vel::EditorAnagrafica &e = *w.editor();
        for (auto _ : state) {
            e.varindi->setText(QString::fromStdString("VIA DELLE ROSE " + std::to_string(++giro)));
            const long pagine0 = velbench::pagineNuove();
            const auto t0 = std::chrono::steady_clock::now();
            QTest::mouseClick(e.bRegistra1[0], Qt::LeftButton);
            QCoreApplication::processEvents();
            w.repaint();
            const double t = velbench::secondiDa(t0);
            pagine.push_back(velbench::pagineNuove() - pagine0);
            state.SetIterationTime(t);
            totale += t;
            righe = w.IGANA->topLevelItemCount();
            pari += velbench::listaDaDatabase(q);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    if (boxes.count() > 0)
        state.SkipWithError(("the save showed: " + boxes.lastText()).c_str());
    const double n = double(state.iterations());
    state.counters["righe"] = righe;
    state.counters["pari_ms"] = pari * 1000 / n;
    state.counters["ratio_pari"] = pari > 0 ? totale / pari : 0;
    state.counters["pagine_nuove"] = double(velbench::mediana(pagine));
    vel::dich().CodAgenzia = "01";
}
BENCHMARK(BM_RegistraCliente)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    vel::ScriptedMessages boxes;
    Principale principale;
    return velbench::eseguiBenchmark(argc, argv);
}
