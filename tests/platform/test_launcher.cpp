// Outside programs: opening a file never waits on the viewer the opener
// may keep in the foreground, yet an opener that fails is still seen within
// its grace period; every child is reaped, and only by its own waiter; a
// program registered for folders is found as the desktop names it.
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
#include <memory>
#include <optional>
#include <string>
#include <thread>

using namespace vel;
using namespace std::chrono_literals;
using veltest::ApritoreFinto;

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
    Launcher launcher({viewer.programma(), "xdg-mime", 1500ms});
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
    EXPECT_EQ(MotivoApertura(r), "");
    EXPECT_GT(giri, 5);
    const LaunchResult esito = EsitoApertura(r);
    EXPECT_TRUE(esito.started);
    EXPECT_EQ(esito.exitCode, 0);
    EXPECT_TRUE(ApritoreFinto::inCorso(avvii[0].pid));

    // Other children are still waited for by their own caller meanwhile.
    EXPECT_EQ(launcher.runAndWait({"sh", "-c", "exit 5"}).exitCode, 5);

    // When the user closes the viewer, it is reaped.
    viewer.terminaTutti();
    EXPECT_TRUE(veltest::nessunoZombie());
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
        Launcher launcher({fallisce.programma(), "xdg-mime", std::chrono::milliseconds(600000)});
        const LaunchResult r = launcher.open("/tmp/DOCUMENTO.PDF");
        ASSERT_TRUE(r.started) << r.error;
        EXPECT_EQ(MotivoApertura(r), c.motivo);
        EXPECT_EQ(EsitoApertura(r).exitCode, c.codice);
        EXPECT_EQ(fallisce.avvii().size(), 1u);
    }
    EXPECT_TRUE(veltest::nessunoZombie());

    // No opener at all: said at once.
    Launcher senza({"/nonexistent/xdg-open"});
    const LaunchResult r = senza.open("/tmp/DOCUMENTO.PDF");
    EXPECT_FALSE(r.started);
    EXPECT_EQ(MotivoApertura(r), "sul computer manca il programma di apertura dei file (xdg-open)");
}

TEST(Launcher, FoldersOpenOnlyWhereAProgramIsRegisteredForThem)
{
    veltest::CartellaTemporanea dati("vel-xdg");
    const fs::path casa = dati.percorso() / "casa";
    const fs::path sistema = dati.percorso() / "sistema";
    fs::create_directories(casa / "applications");
    fs::create_directories(sistema / "applications" / "kde4");
    std::ofstream(casa / "applications" / "gestore-file.desktop") << "[Desktop Entry]\n";
    std::ofstream(sistema / "applications" / "kde4" / "dolphin.desktop") << "[Desktop Entry]\n";
    Variabile xdgCasa("XDG_DATA_HOME", casa.string());
    Variabile xdgSistema("XDG_DATA_DIRS", sistema.string() + ":/nonexistent");

    // A stand-in for the mime query: it answers the question it is asked.
    const fs::path risposta = dati.percorso() / "risposta.txt";
    const fs::path domanda = dati.percorso() / "domanda.txt";
    const fs::path query = dati.percorso() / "query";
    std::ofstream(query) << "#!/bin/sh\necho \"$*\" > '" << domanda.string() << "'\ncat '" << risposta.string()
                         << "'\nexit $(cat '" << risposta.string() << ".codice' 2>/dev/null || echo 0)\n";
    fs::permissions(query, fs::perms::owner_all);
    Launcher launcher({"xdg-open", query.string()});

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
        std::ofstream(risposta) << c.risposta;
        std::ofstream(risposta.string() + ".codice") << c.codice;
        EXPECT_EQ(launcher.canOpenFolders(), c.apre);
        std::ifstream in(domanda);
        std::string chiesto;
        std::getline(in, chiesto);
        EXPECT_EQ(chiesto, "query default inode/directory");
    }
    EXPECT_FALSE(Launcher({"xdg-open", "/nonexistent/xdg-mime"}).canOpenFolders());
    EXPECT_TRUE(veltest::nessunoZombie());
}
