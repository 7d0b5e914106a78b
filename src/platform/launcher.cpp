#include "platform/launcher.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace vel {

struct AperturaInCorso {
    std::mutex m;
    std::condition_variable cv;
    bool finita = false;
    int status = 0; // waitpid's status once finita; -1 when it could not be read
    std::chrono::steady_clock::time_point limite;
    std::string programma;
};

namespace {

using namespace std::chrono_literals;
using Orologio = std::chrono::steady_clock;

Launcher g_default;
Launcher *g_current = nullptr;

// Starts argv[0] (looked up in PATH) with its argument vector and the file
// actions given; the child's pid in *pid. A program that cannot be started
// leaves started false with the reason.
LaunchResult avvia(const std::vector<std::string> &argv, const posix_spawn_file_actions_t *azioni, pid_t *pid)
{
    LaunchResult r;
    if (argv.empty() || argv[0].empty()) {
        r.error = "nessun programma indicato";
        return r;
    }
    std::vector<char *> args;
    args.reserve(argv.size() + 1);
    for (const auto &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    const int rc = posix_spawnp(pid, args[0], azioni, nullptr, args.data(), environ);
    if (rc != 0) {
        r.error = rc == ENOENT ? "programma non trovato: " + argv[0] : std::string(std::strerror(rc));
        return r;
    }
    r.started = true;
    return r;
}

// Waits for that one child (never for any other: the program waits for
// some of its children itself).
int attendiFiglio(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return status;
}

// The result of a program that ended with `status`.
void leggiStato(LaunchResult &r, int status, const std::string &programma)
{
    if (status != -1 && WIFEXITED(status)) {
        r.exitCode = WEXITSTATUS(status);
        // A shell-less start reports a program it could not run through 127.
        if (r.exitCode == 127) {
            r.started = false;
            r.error = "programma non trovato: " + programma;
        }
    } else {
        r.exitCode = -1;
    }
}

// Runs a program with stdin and stderr on /dev/null and gives back what it
// writes on stdout; false when it cannot run, fails, or takes longer than
// `limite` (then it is stopped).
bool leggiUscita(const std::vector<std::string> &argv, std::string &uscita, std::chrono::milliseconds limite)
{
    int tubo[2];
    if (pipe2(tubo, O_CLOEXEC) != 0)
        return false;
    posix_spawn_file_actions_t azioni;
    posix_spawn_file_actions_init(&azioni);
    posix_spawn_file_actions_addopen(&azioni, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&azioni, tubo[1], 1);
    posix_spawn_file_actions_addopen(&azioni, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const LaunchResult r = avvia(argv, &azioni, &pid);
    posix_spawn_file_actions_destroy(&azioni);
    ::close(tubo[1]);
    if (!r.started) {
        ::close(tubo[0]);
        return false;
    }
    const auto fine = Orologio::now() + limite;
    bool scaduto = false;
    char buffer[512];
    for (;;) {
        const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(fine - Orologio::now()).count();
        if (resta <= 0) {
            scaduto = true;
            break;
        }
        pollfd p{tubo[0], POLLIN, 0};
        const int pronti = ::poll(&p, 1, int(resta));
        if (pronti < 0 && errno == EINTR)
            continue;
        if (pronti <= 0) {
            scaduto = pronti == 0;
            break;
        }
        const ssize_t n = ::read(tubo[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        uscita.append(buffer, std::size_t(n));
    }
    ::close(tubo[0]);
    if (scaduto)
        ::kill(pid, SIGKILL);
    const int status = attendiFiglio(pid);
    return !scaduto && status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string pulito(std::string s)
{
    const auto inizio = s.find_first_not_of(" \t\r\n");
    if (inizio == std::string::npos)
        return {};
    const auto fine = s.find_last_not_of(" \t\r\n");
    return s.substr(inizio, fine - inizio + 1);
}

} // namespace

LaunchResult EsitoApertura(const LaunchResult &r)
{
    if (!r.inCorso)
        return r;
    AperturaInCorso &a = *r.inCorso;
    QCoreApplication *app = QCoreApplication::instance();
    const bool finestre = app && QThread::currentThread() == app->thread();
    std::unique_lock<std::mutex> lk(a.m);
    while (!a.finita) {
        const auto ora = Orologio::now();
        if (ora >= a.limite)
            break;
        if (!finestre) {
            a.cv.wait_until(lk, a.limite);
            continue;
        }
        // The windows go on painting and their timers run; what the user
        // types or clicks is handled once the outcome is known.
        lk.unlock();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        lk.lock();
        if (a.finita)
            break;
        const auto resta = a.limite - Orologio::now();
        if (resta > Orologio::duration::zero())
            a.cv.wait_for(lk, std::min<Orologio::duration>(resta, 10ms));
    }
    LaunchResult esito = r;
    esito.inCorso = nullptr;
    if (a.finita)
        leggiStato(esito, a.status, a.programma);
    return esito;
}

std::string MotivoApertura(const LaunchResult &risultato)
{
    const LaunchResult r = EsitoApertura(risultato);
    if (!r.started)
        return "sul computer manca il programma di apertura dei file (xdg-open)";
    switch (r.exitCode) {
    case 0:
        return {};
    case 2:
        return "il file non si trova più al suo posto";
    case 3:
        return "sul computer non è installato un programma per questo tipo di file";
    default:
        return "il programma di apertura non è riuscito a completare l'operazione";
    }
}

LaunchResult Launcher::open(const std::string &target)
{
    // The opener may run the viewer in the foreground until the user
    // closes it: it is never waited for here. A thread of its own waits
    // for it, which reaps it and tells EsitoApertura how it ended.
    pid_t pid = 0;
    LaunchResult r = avvia({options_.opener, target}, nullptr, &pid);
    if (!r.started)
        return r;
    r.exitCode = 0;
    auto apertura = std::make_shared<AperturaInCorso>();
    apertura->limite = Orologio::now() + options_.grace;
    apertura->programma = options_.opener;
    std::thread([apertura, pid] {
        const int status = attendiFiglio(pid);
        std::lock_guard<std::mutex> lk(apertura->m);
        apertura->status = status;
        apertura->finita = true;
        apertura->cv.notify_all();
    }).detach();
    r.inCorso = std::move(apertura);
    return r;
}

bool Launcher::canOpenFolders()
{
    std::string uscita;
    if (!leggiUscita({options_.mimeQuery, "query", "default", "inode/directory"}, uscita, 5s))
        return false;
    // The first line names the program (some list several, with ';').
    const std::string riga = uscita.substr(0, uscita.find('\n'));
    std::size_t da = 0;
    while (da <= riga.size()) {
        const std::size_t fine = std::min(riga.find(';', da), riga.size());
        const std::string id = pulito(riga.substr(da, fine - da));
        if (!id.empty() && EsisteDesktopFile(id))
            return true;
        da = fine + 1;
    }
    return false;
}

LaunchResult Launcher::runAndWait(const std::vector<std::string> &argv)
{
    pid_t pid = 0;
    LaunchResult r = avvia(argv, nullptr, &pid);
    if (!r.started)
        return r;
    const int status = attendiFiglio(pid);
    if (status == -1) {
        r.error = std::strerror(errno);
        return r;
    }
    leggiStato(r, status, argv[0]);
    return r;
}

LaunchResult Launcher::start(const std::vector<std::string> &argv)
{
    pid_t pid = 0;
    LaunchResult r = avvia(argv, nullptr, &pid);
    if (r.started) {
        // Nobody waits for a started program; a small thread collects its
        // exit status so that it does not linger as a zombie.
        std::thread([pid] { attendiFiglio(pid); }).detach();
    }
    return r;
}

bool EsisteDesktopFile(const std::string &id)
{
    namespace fs = std::filesystem;
    if (id.size() <= 8 || id.compare(id.size() - 8, 8, ".desktop") != 0 || id.front() == '.'
        || id.find('/') != std::string::npos || id.find("..") != std::string::npos
        || id.find('\0') != std::string::npos)
        return false;
    std::vector<fs::path> cartelle;
    const char *casa = std::getenv("XDG_DATA_HOME");
    if (casa && *casa == '/')
        cartelle.emplace_back(casa);
    else if (const char *home = std::getenv("HOME"); home && *home)
        cartelle.push_back(fs::path(home) / ".local/share");
    const char *sistema = std::getenv("XDG_DATA_DIRS");
    const std::string elenco = sistema && *sistema ? sistema : "/usr/local/share:/usr/share";
    for (std::size_t da = 0; da <= elenco.size();) {
        const std::size_t fine = std::min(elenco.find(':', da), elenco.size());
        if (fine > da && elenco[da] == '/')
            cartelle.emplace_back(elenco.substr(da, fine - da));
        da = fine + 1;
    }
    // A '-' of the id stands for itself or for a subfolder of applications/
    // ("kde4-dolphin.desktop" may be kde4/dolphin.desktop).
    std::vector<std::size_t> trattini;
    for (std::size_t i = 0; i < id.size() && trattini.size() < 6; ++i)
        if (id[i] == '-')
            trattini.push_back(i);
    for (const fs::path &cartella : cartelle) {
        for (unsigned scelta = 0; scelta < (1u << trattini.size()); ++scelta) {
            std::string relativo = id;
            for (std::size_t k = 0; k < trattini.size(); ++k)
                if (scelta & (1u << k))
                    relativo[trattini[k]] = '/';
            std::error_code ec;
            if (fs::is_regular_file(cartella / "applications" / relativo, ec))
                return true;
        }
    }
    return false;
}

Launcher &Launcher::instance()
{
    return g_current ? *g_current : g_default;
}

void Launcher::setInstance(Launcher *launcher)
{
    g_current = launcher;
}

} // namespace vel
