// Outside programs: opening a file never waits on the viewer the opener
// may keep in the foreground, yet an opener that fails is still told,
// within its grace period or whenever it gives up later; every child is
// reaped, and only by its own waiter; the program registered for a file's
// kind is found as the desktop names it, and with none nothing is started.
#include "platform/launcher.h"
#include "support/apritore_finto.h"
#include "support/cartella_temporanea.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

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

// Serves the event loop once every opener of `a` has ended and been reaped,
// so that what their ends send has come.
void servitiGliEsiti(const ApritoreFinto &a)
{
    for (const auto &avvio : a.avvii())
        attendiEventi([&] { return !ApritoreFinto::inCorso(avvio.pid); });
    veltest::nessunoZombie();
    const auto fine = std::chrono::steady_clock::now() + 200ms;
    while (std::chrono::steady_clock::now() < fine) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(10ms);
    }
}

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

TEST(Launcher, OpeningsOfOneCallThatGiveUpLateAreToldTogether)
{
    const auto app = applicazione();
    ApritoreFinto tardi(ApritoreFinto::FallisceDopo, 3);
    ApritoreFinto viewer(ApritoreFinto::Resta);
    Launcher rinuncia({tardi.programma(), "/nonexistent/xdg-mime", 300ms});
    Launcher mostra({viewer.programma(), "/nonexistent/xdg-mime", 300ms});
    ApritoreFinto subito(ApritoreFinto::Fallisce, 4);
    Launcher fallisce({subito.programma(), "/nonexistent/xdg-mime", std::chrono::milliseconds(600000)});

    // Openers of one call that give up late ...
    std::vector<std::vector<AperturaNonRiuscita>> chiamate;
    AvvisoAperture avviso = [&](const std::vector<AperturaNonRiuscita> &n) { chiamate.push_back(n); };
    std::vector<LaunchResult> aperture = {fallisce.open("/tmp/A.PDF"), rinuncia.open("/tmp/B.PDF"),
                                          rinuncia.open("/tmp/C.PDF"), rinuncia.open("/tmp/D.PDF")};
    std::vector<LaunchResult> esiti = EsitiApertura(aperture, avviso);
    ASSERT_EQ(esiti.size(), 4u);
    EXPECT_EQ(esiti[0].exitCode, 4); // known within the grace: given back, never told later
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(MotivoApertura(esiti[i]), "") << i;
    ASSERT_EQ(tardi.attendiAvvii(3).size(), 3u);
    tardi.concludi();
    // ... are told in one call, in their order.
    ASSERT_TRUE(attendiEventi([&] { return !chiamate.empty(); }));
    servitiGliEsiti(tardi);
    ASSERT_EQ(chiamate.size(), 1u);
    ASSERT_EQ(chiamate[0].size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(chiamate[0][k].indice, k + 1);
        EXPECT_EQ(chiamate[0][k].esito.exitCode, 3);
    }

    // Beside a viewer that stays open, they are told all the same, and the
    // viewer never is.
    chiamate.clear();
    ApritoreFinto tardi2(ApritoreFinto::FallisceDopo, 3);
    Launcher rinuncia2({tardi2.programma(), "/nonexistent/xdg-mime", 300ms});
    aperture = {rinuncia2.open("/tmp/E.PDF"), mostra.open("/tmp/F.PDF"), rinuncia2.open("/tmp/G.PDF")};
    esiti = EsitiApertura(aperture, avviso);
    for (const LaunchResult &e : esiti)
        EXPECT_EQ(MotivoApertura(e), "");
    ASSERT_EQ(tardi2.attendiAvvii(2).size(), 2u);
    tardi2.concludi();
    ASSERT_TRUE(attendiEventi([&] {
        std::size_t n = 0;
        for (const auto &c : chiamate)
            n += c.size();
        return n == 2;
    }));
    std::vector<std::size_t> detti;
    for (const auto &c : chiamate)
        for (const auto &n : c)
            detti.push_back(n.indice);
    EXPECT_EQ(detti, (std::vector<std::size_t>{0, 2}));
    viewer.terminaTutti();
    servitiGliEsiti(viewer);
    servitiGliEsiti(tardi2);
    std::size_t n = 0;
    for (const auto &c : chiamate)
        n += c.size();
    EXPECT_EQ(n, 2u);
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
        const LaunchResult r = launcher.open(c.bersaglio);
        EXPECT_EQ(query.domande(), c.domande);
        if (c.avviato) {
            ASSERT_TRUE(r.started) << r.error;
            EXPECT_EQ(opener.attendiAvvii(1).size(), 1u);
            continue;
        }
        // Said at once, and nothing was started.
        EXPECT_FALSE(r.started);
        EXPECT_EQ(r.inCorso, nullptr);
        EXPECT_EQ(MotivoApertura(EsitoApertura(r, {})),
                  "sul computer non è installato un programma per questo tipo di file");
        EXPECT_TRUE(opener.avvii().empty());
    }
    EXPECT_TRUE(veltest::nessunoZombie());
}
