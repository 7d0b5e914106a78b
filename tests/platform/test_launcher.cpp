// Outside programs: opening a file never waits on the viewer the opener
// may keep in the foreground, yet an opener that fails is still told,
// within its grace period or whenever it gives up later, a run's failures
// in one call however their ends are spread; every child is reaped, and
// only by its own waiter; the program registered for a file's kind is found
// as the desktop names it, asked once for a run while the window goes on,
// and with none nothing is started.
#include "platform/launcher.h"
#include "support/apritore_finto.h"
#include "support/cartella_temporanea.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace vel;
using namespace std::chrono_literals;
using veltest::ApritoreFinto;
using veltest::QueryMimeFinta;

namespace {

namespace fs = std::filesystem;

// test_platform has no application object: the waits that serve the event
// loop get one of their own.
std::unique_ptr<QCoreApplication> applicazione()
{
    if (QCoreApplication::instance())
        return nullptr;
    static int argc = 1;
    static char nome[] = "test_platform";
    static char *argv[] = {nome, nullptr};
    return std::make_unique<QCoreApplication>(argc, argv);
}

// An environment variable set for one test, put back afterwards.
class Variabile {
public:
    Variabile(const char *nome, const std::string &valore) : nome_(nome)
    {
        if (const char *v = std::getenv(nome))
            prima_ = v;
        setenv(nome, valore.c_str(), 1);
    }
    ~Variabile()
    {
        if (prima_)
            setenv(nome_, prima_->c_str(), 1);
        else
            unsetenv(nome_);
    }

private:
    const char *nome_;
    std::optional<std::string> prima_;
};

// Serves the event loop until `fatto` holds or a minute has passed.
template <class F>
bool attendiEventi(F fatto)
{
    const auto limite = std::chrono::steady_clock::now() + 60s;
    while (!fatto() && std::chrono::steady_clock::now() < limite) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(10ms);
    }
    return fatto();
}

// Serves the event loop for that long.
void servi(std::chrono::milliseconds quanto)
{
    const auto fine = std::chrono::steady_clock::now() + quanto;
    while (std::chrono::steady_clock::now() < fine) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(10ms);
    }
}

// Serves the event loop once every opener of `a` has ended and been reaped,
// so that what their ends send has come.
void servitiGliEsiti(const ApritoreFinto &a)
{
    for (const auto &avvio : a.avvii())
        attendiEventi([&] { return !ApritoreFinto::inCorso(avvio.pid); });
    veltest::nessunoZombie();
    servi(200ms);
}

// What a run's handler was told, call by call.
struct Chiamate {
    std::vector<std::vector<AperturaNonRiuscita>> volte;
    AvvisoAperture avviso()
    {
        return [this](const std::vector<AperturaNonRiuscita> &n) { volte.push_back(n); };
    }
    std::vector<std::size_t> indici(std::size_t volta) const
    {
        std::vector<std::size_t> out;
        for (const auto &n : volte.at(volta))
            out.push_back(n.indice);
        return out;
    }
};

// What an opening's late-failure handler was told.
struct Tardivi {
    std::vector<LaunchResult> esiti;
    std::function<void(const LaunchResult &)> avviso()
    {
        return [this](const LaunchResult &r) { esiti.push_back(r); };
    }
};

} // namespace

TEST(Launcher, StartedProgramsAreReaped)
{
    const LaunchResult r = Launcher::instance().start({"true"});
    ASSERT_TRUE(r.started) << r.error;
    EXPECT_TRUE(veltest::nessunoZombie());
}

TEST(Launcher, RunAndWaitReportsExitStatusAndMissingPrograms)
{
    EXPECT_EQ(Launcher::instance().runAndWait({"sh", "-c", "exit 3"}).exitCode, 3);
    const LaunchResult missing = Launcher::instance().runAndWait({"/nonexistent/program"});
    EXPECT_FALSE(missing.started);
    EXPECT_FALSE(Launcher::instance().start({}).started);
}

TEST(Launcher, OpenReturnsWhileTheViewerStaysInTheForeground)
{
    const auto app = applicazione();
    ApritoreFinto viewer(ApritoreFinto::Resta);
    Launcher launcher({viewer.programma(), "/nonexistent/xdg-mime", 1500ms});
    const std::string documento = "/tmp/cartella con spazi/VENDITA-DPF ROSSIMARIO.PDF";

    const LaunchResult r = launcher.open(documento);
    ASSERT_TRUE(r.started) << r.error;
    const auto avvii = viewer.attendiAvvii(1);
    ASSERT_EQ(avvii.size(), 1u);
    EXPECT_EQ(avvii[0].bersaglio, documento);
    // open came back while the opener (the viewer) runs.
    EXPECT_TRUE(ApritoreFinto::inCorso(avvii[0].pid));

    // Its outcome is awaited for the grace period only, the event loop
    // served meanwhile; a viewer still open then counts as opened.
    QTimer timer;
    int giri = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++giri; });
    timer.start(20);
    Tardivi tardivi;
    const LaunchResult esito = EsitoApertura(r, tardivi.avviso());
    EXPECT_GT(giri, 5);
    EXPECT_TRUE(esito.started);
    EXPECT_EQ(esito.exitCode, 0);
    EXPECT_EQ(MotivoApertura(esito), "");
    EXPECT_TRUE(ApritoreFinto::inCorso(avvii[0].pid));

    // Other children are still waited for by their own caller meanwhile.
    EXPECT_EQ(launcher.runAndWait({"sh", "-c", "exit 5"}).exitCode, 5);

    // When the user closes the viewer, it is reaped, and nothing is told.
    viewer.terminaTutti();
    EXPECT_TRUE(veltest::nessunoZombie());
    servitiGliEsiti(viewer);
    EXPECT_TRUE(tardivi.esiti.empty());
}

TEST(Launcher, AnOpenerThatFailsIsSeenAsSoonAsItEnds)
{
    const auto app = applicazione();
    const struct {
        int codice;
        const char *motivo;
    } casi[] = {
        {4, "il programma di apertura non è riuscito a completare l'operazione"},
        {3, "sul computer non è installato un programma per questo tipo di file"},
        {2, "il file non si trova più al suo posto"},
        {1, "il programma di apertura non è riuscito a completare l'operazione"},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.codice);
        ApritoreFinto fallisce(ApritoreFinto::Fallisce, c.codice);
        // A grace period far longer than the test may take: the exit is
        // seen when it happens, not when the grace period ends.
        Launcher launcher({fallisce.programma(), "/nonexistent/xdg-mime", std::chrono::milliseconds(600000)});
        const LaunchResult r = launcher.open("/tmp/DOCUMENTO.PDF");
        ASSERT_TRUE(r.started) << r.error;
        Tardivi tardivi;
        const LaunchResult esito = EsitoApertura(r, tardivi.avviso());
        EXPECT_EQ(esito.exitCode, c.codice);
        EXPECT_EQ(MotivoApertura(esito), c.motivo);
        EXPECT_EQ(fallisce.avvii().size(), 1u);
        // Told once, now: never again later.
        servitiGliEsiti(fallisce);
        EXPECT_TRUE(tardivi.esiti.empty());
    }
    EXPECT_TRUE(veltest::nessunoZombie());

    // No opener at all: said at once.
    Launcher senza({"/nonexistent/xdg-open", "/nonexistent/xdg-mime"});
    const LaunchResult r = senza.open("/tmp/DOCUMENTO.PDF");
    EXPECT_FALSE(r.started);
    EXPECT_EQ(MotivoApertura(EsitoApertura(r, {})), "sul computer manca il programma di apertura dei file (xdg-open)");
}

TEST(Launcher, AnOpenerThatGivesUpAfterItsGraceIsToldWhenItDoes)
{
    const auto app = applicazione();
    const struct {
        int codice;
        const char *motivo; // "" for an opener that ends well
    } casi[] = {
        {3, "sul computer non è installato un programma per questo tipo di file"},
        {4, "il programma di apertura non è riuscito a completare l'operazione"},
        {0, ""},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.codice);
        ApritoreFinto tardi(ApritoreFinto::FallisceDopo, c.codice);
        Launcher launcher({tardi.programma(), "/nonexistent/xdg-mime", 300ms});
        const LaunchResult r = launcher.open("/tmp/DOCUMENTO.PDF");
        ASSERT_TRUE(r.started) << r.error;
        Tardivi tardivi;
        // Given back after the grace period, while the opener still tries:
        // opened, as far as is known.
        const LaunchResult esito = EsitoApertura(r, tardivi.avviso());
        const auto avvii = tardi.attendiAvvii(1);
        ASSERT_EQ(avvii.size(), 1u);
        EXPECT_TRUE(ApritoreFinto::inCorso(avvii[0].pid));
        EXPECT_EQ(esito.exitCode, 0);
        EXPECT_EQ(MotivoApertura(esito), "");
        EXPECT_TRUE(tardivi.esiti.empty());

        // It gives up: told then, on this thread, with how it ended.
        tardi.concludi();
        if (*c.motivo) {
            ASSERT_TRUE(attendiEventi([&] { return !tardivi.esiti.empty(); }));
            EXPECT_EQ(tardivi.esiti[0].exitCode, c.codice);
            EXPECT_EQ(MotivoApertura(tardivi.esiti[0]), c.motivo);
        }
        servitiGliEsiti(tardi);
        EXPECT_EQ(tardivi.esiti.size(), *c.motivo ? 1u : 0u);
    }
    EXPECT_TRUE(veltest::nessunoZombie());
}

TEST(Launcher, ARunsFailuresAreToldInOneCallHoweverTheirEndsAreSpread)
{
    const auto app = applicazione();
    ApritoreFinto subito(ApritoreFinto::Fallisce, 4);
    ApritoreFinto tardi(ApritoreFinto::FallisceDopo, 3);
    Launcher fallisce({subito.programma(), "/nonexistent/xdg-mime", std::chrono::milliseconds(600000)});
    // No opener of this run is taken for a viewer that stays while the
    // test lasts.
    Launcher rinuncia({tardi.programma(), "/nonexistent/xdg-mime", 300ms, std::chrono::milliseconds(600000)});

    // One opener fails within its grace period, three give up later, one
    // after the other.
    Chiamate chiamate;
    SeguiAperture({fallisce.open("/tmp/A.PDF"), rinuncia.open("/tmp/B.PDF"), rinuncia.open("/tmp/C.PDF"),
                   rinuncia.open("/tmp/D.PDF")},
                  chiamate.avviso());
    EXPECT_TRUE(chiamate.volte.empty()); // the window is back meanwhile
    const auto avvii = tardi.attendiAvvii(3);
    ASSERT_EQ(avvii.size(), 3u);
    for (const char *file : {"C.PDF", "B.PDF"}) {
        SCOPED_TRACE(file);
        tardi.concludi(file);
        for (const auto &a : avvii)
            if (fs::path(a.bersaglio).filename() == file) {
                ASSERT_TRUE(attendiEventi([&] { return !ApritoreFinto::inCorso(a.pid); }));
            }
        servi(200ms);
        EXPECT_TRUE(chiamate.volte.empty());
    }
    tardi.concludi("D.PDF");
    ASSERT_TRUE(attendiEventi([&] { return !chiamate.volte.empty(); }));
    servitiGliEsiti(tardi);
    // All of them in one call, in their order, each with how it ended.
    ASSERT_EQ(chiamate.volte.size(), 1u);
    EXPECT_EQ(chiamate.indici(0), (std::vector<std::size_t>{0, 1, 2, 3}));
    std::vector<int> codici;
    for (const auto &n : chiamate.volte[0])
        codici.push_back(n.esito.exitCode);
    EXPECT_EQ(codici, (std::vector<int>{4, 3, 3, 3}));
    EXPECT_TRUE(veltest::nessunoZombie());
}

TEST(Launcher, AnOpenerStillRunningLongAfterItsRunsFailuresIsTakenToStay)
{
    const auto app = applicazione();
    ApritoreFinto tardi(ApritoreFinto::FallisceDopo, 3);
    ApritoreFinto lento(ApritoreFinto::FallisceDopo, 4);
    ApritoreFinto viewer(ApritoreFinto::Resta);
    Launcher rinuncia({tardi.programma(), "/nonexistent/xdg-mime", 200ms});
    Launcher tarda({lento.programma(), "/nonexistent/xdg-mime", 200ms});
    Launcher mostra({viewer.programma(), "/nonexistent/xdg-mime", 200ms});

    Chiamate chiamate;
    SeguiAperture({rinuncia.open("/tmp/E.PDF"), mostra.open("/tmp/F.PDF"), rinuncia.open("/tmp/G.PDF"),
                   tarda.open("/tmp/H.PDF")},
                  chiamate.avviso());
    ASSERT_EQ(tardi.attendiAvvii(2).size(), 2u);
    ASSERT_EQ(lento.attendiAvvii(1).size(), 1u);
    // Two give up; the viewer and the slow opener go on long after: taken
    // to stay, they hold the run's box no longer, and the viewer is never
    // told.
    tardi.concludi();
    ASSERT_TRUE(attendiEventi([&] { return !chiamate.volte.empty(); }));
    ASSERT_EQ(chiamate.volte.size(), 1u);
    EXPECT_EQ(chiamate.indici(0), (std::vector<std::size_t>{0, 2}));
    EXPECT_TRUE(ApritoreFinto::inCorso(viewer.avvii().at(0).pid));
    // One taken to stay that fails after all is still told, by itself.
    lento.concludi();
    ASSERT_TRUE(attendiEventi([&] { return chiamate.volte.size() == 2; }));
    EXPECT_EQ(chiamate.indici(1), std::vector<std::size_t>{3});
    EXPECT_EQ(chiamate.volte[1][0].esito.exitCode, 4);
    viewer.terminaTutti();
    servitiGliEsiti(viewer);
    servitiGliEsiti(tardi);
    servitiGliEsiti(lento);
    EXPECT_EQ(chiamate.volte.size(), 2u);
    EXPECT_TRUE(veltest::nessunoZombie());
}

TEST(Launcher, ALateFailureWaitsForTheOpeningBeingAwaited)
{
    const auto app = applicazione();
    ApritoreFinto tardi(ApritoreFinto::FallisceDopo, 3);
    ApritoreFinto viewer(ApritoreFinto::Resta);
    Launcher rinuncia({tardi.programma(), "/nonexistent/xdg-mime", 200ms});
    Launcher mostra({viewer.programma(), "/nonexistent/xdg-mime", 1500ms});

    bool inAttesa = false;
    std::vector<bool> dettoInAttesa;
    EsitoApertura(rinuncia.open("/tmp/A.PDF"), [&](const LaunchResult &) { dettoInAttesa.push_back(inAttesa); });
    ASSERT_EQ(tardi.attendiAvvii(1).size(), 1u);
    // It gives up while another opening is awaited: no box in the middle
    // of that wait, but once it is over.
    tardi.concludi();
    const LaunchResult altra = mostra.open("/tmp/B.PDF");
    inAttesa = true;
    EsitoApertura(altra, {});
    inAttesa = false;
    ASSERT_TRUE(attendiEventi([&] { return !dettoInAttesa.empty(); }));
    EXPECT_EQ(dettoInAttesa, std::vector<bool>{false});
    viewer.terminaTutti();
    servitiGliEsiti(viewer);
    servitiGliEsiti(tardi);
    EXPECT_TRUE(veltest::nessunoZombie());
}

// A desktop's applications folders, XDG_DATA_HOME and XDG_DATA_DIRS, with
// two programs: gestore-file.desktop in the first, kde4/dolphin.desktop in
// the second.
class Desktop : public ::testing::Test {
protected:
    veltest::CartellaTemporanea dati{"vel-xdg"};
    const fs::path casa = dati.percorso() / "casa";
    const fs::path sistema = dati.percorso() / "sistema";
    const bool pronto = [this] {
        fs::create_directories(casa / "applications");
        fs::create_directories(sistema / "applications" / "kde4");
        std::ofstream(casa / "applications" / "gestore-file.desktop") << "[Desktop Entry]\n";
        std::ofstream(sistema / "applications" / "kde4" / "dolphin.desktop") << "[Desktop Entry]\n";
        return true;
    }();
    Variabile xdgCasa{"XDG_DATA_HOME", casa.string()};
    Variabile xdgSistema{"XDG_DATA_DIRS", sistema.string() + ":/nonexistent"};
    QueryMimeFinta query;
};

TEST_F(Desktop, FoldersOpenOnlyWhereAProgramIsRegisteredForThem)
{
    Launcher launcher({"xdg-open", query.programma()});
    const struct {
        const char *risposta;
        int codice;
        bool apre;
    } casi[] = {
        {"gestore-file.desktop\n", 0, true},        // in XDG_DATA_HOME
        {"kde4-dolphin.desktop\n", 0, true},        // a '-' for a subfolder, in XDG_DATA_DIRS
        {"sparito.desktop;gestore-file.desktop\n", 0, true},
        {"sparito.desktop\n", 0, false},            // registered, but its program is gone
        {"", 0, false},                             // nothing registered
        {"gestore-file.desktop\n", 1, false},       // the query failed
        {"../casa/applications/gestore-file.desktop\n", 0, false},
        {"gestore-file\n", 0, false},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.risposta);
        query.risponde(c.risposta, c.codice);
        EXPECT_EQ(launcher.canOpenFolders(), c.apre);
        EXPECT_EQ(query.domande(), std::vector<std::string>{"query default inode/directory"});
    }
    EXPECT_FALSE(Launcher({"xdg-open", "/nonexistent/xdg-mime"}).canOpenFolders());
    EXPECT_TRUE(veltest::nessunoZombie());
}

TEST_F(Desktop, WithNoProgramForAFilesKindNothingIsStarted)
{
    const auto app = applicazione();
    const fs::path pdf = dati.percorso() / "cartella con spazi" / "VENDITA-DPF ROSSIMARIO.PDF";
    const fs::path cartella = pdf.parent_path();
    fs::create_directories(cartella);
    std::ofstream(pdf) << "%PDF-1.4\n";
    const std::string tipoPdf = "query filetype " + pdf.string();
    const struct {
        const char *caso;
        std::string bersaglio;
        const char *risposta;
        int codice;
        bool avviato;
        std::vector<std::string> domande;
    } casi[] = {
        {"no program", pdf.string(), "", 0, false, {tipoPdf, "query default application/pdf"}},
        {"its program is gone", pdf.string(), "sparito.desktop\n", 0, false,
         {tipoPdf, "query default application/pdf"}},
        {"a program", pdf.string(), "kde4-dolphin.desktop\n", 0, true, {tipoPdf, "query default application/pdf"}},
        {"the query cannot tell", pdf.string(), "", 1, true, {tipoPdf, "query default application/pdf"}},
        {"a folder", cartella.string(), "", 0, false, {"query default inode/directory"}},
        {"a folder with a program", cartella.string(), "gestore-file.desktop", 0, true,
         {"query default inode/directory"}},
        // The opener says it of a file that is gone (code 2); an address is
        // for its own program or a browser.
        {"a file that is gone", (cartella / "sparito.PDF").string(), "", 0, true, {}},
        {"a web page", "https://www.example.invalid/pagina", "", 0, true, {}},
        {"a mail", "mailto:assistenza@example.invalid?subject=VEL", "", 0, true, {}},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.caso);
        ApritoreFinto opener(ApritoreFinto::Fallisce, 0);
        Launcher launcher({opener.programma(), query.programma(), std::chrono::milliseconds(600000)});
        query.risponde(c.risposta, c.codice);
        const LaunchResult esito = EsitoApertura(launcher.open(c.bersaglio), {});
        EXPECT_EQ(query.domande(), c.domande);
        if (c.avviato) {
            ASSERT_TRUE(esito.started) << esito.error;
            EXPECT_EQ(opener.attendiAvvii(1).size(), 1u);
            continue;
        }
        // Said as soon as the desktop has answered, and nothing was started.
        EXPECT_FALSE(esito.started);
        EXPECT_EQ(MotivoApertura(esito), "sul computer non è installato un programma per questo tipo di file");
        EXPECT_TRUE(opener.avvii().empty());
    }
    EXPECT_TRUE(veltest::nessunoZombie());
}

TEST_F(Desktop, TheDesktopIsAskedOncePerRunWhileTheWindowGoesOn)
{
    const auto app = applicazione();
    const fs::path cartella = dati.percorso() / "stampe";
    fs::create_directories(cartella);
    std::vector<std::string> pdf;
    for (const char *nome : {"VENDITA-FC ROSSI.PDF", "VENDITA-DPF ROSSI.PDF", "VENDITA-SAR ROSSI.PDF",
                             "VENDITA-INFP ROSSI.PDF"}) {
        pdf.push_back((cartella / nome).string());
        std::ofstream(pdf.back()) << "%PDF-1.4\n";
    }
    for (const bool registrato : {false, true}) {
        SCOPED_TRACE(registrato);
        ApritoreFinto viewer(ApritoreFinto::Resta);
        Launcher launcher({viewer.programma(), query.programma(), 200ms});
        query.risponde(registrato ? "gestore-file.desktop\n" : "");
        // The desktop keeps every question waiting: the documents are
        // handed over all the same.
        query.trattieni();
        std::vector<LaunchResult> aperture;
        for (const std::string &p : pdf)
            aperture.push_back(launcher.open(p));
        // The window's timers go on while the run waits for the answer;
        // the third lets the desktop answer.
        QTimer timer;
        int giri = 0;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (++giri == 3)
                query.rilascia();
        });
        timer.start(20);
        Chiamate chiamate;
        SeguiAperture(aperture, chiamate.avviso());
        timer.stop();
        EXPECT_GE(giri, 3);

        // One question of each kind for the four documents.
        std::vector<std::string> domande = query.domande();
        std::sort(domande.begin(), domande.end());
        ASSERT_EQ(domande.size(), 2u) << ::testing::PrintToString(domande);
        EXPECT_EQ(domande[0], "query default application/pdf");
        EXPECT_EQ(domande[1].rfind("query filetype " + cartella.string() + "/VENDITA-", 0), 0u) << domande[1];
        if (registrato) {
            EXPECT_TRUE(chiamate.volte.empty());
            EXPECT_EQ(viewer.attendiAvvii(4).size(), 4u);
            viewer.terminaTutti();
            servitiGliEsiti(viewer);
            continue;
        }
        // With no program, the four are told at once, and nothing started.
        ASSERT_EQ(chiamate.volte.size(), 1u);
        EXPECT_EQ(chiamate.indici(0), (std::vector<std::size_t>{0, 1, 2, 3}));
        for (const auto &n : chiamate.volte[0])
            EXPECT_EQ(MotivoApertura(n.esito), "sul computer non è installato un programma per questo tipo di file");
        EXPECT_TRUE(viewer.avvii().empty());
    }
    EXPECT_TRUE(veltest::nessunoZombie());
}
