#include "platform/launcher.h"

#include "platform/messagebox.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <optional>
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
    std::chrono::milliseconds grazia{0};
    std::string programma;
    // Set when the opening was given back as opened while its opener still
    // ran: the waiter calls it with the status once the opener has ended.
    std::function<void(int status)> allaFine;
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

// ---- The program registered for a kind of file -----------------------------------

enum class Registrato { Si, No, NonSo };

// Whether the desktop names a program for the kind `tipo` (a mime type)
// whose .desktop file exists; NonSo when the mime query cannot be run or
// fails.
Registrato programmaPer(const std::string &mimeQuery, const std::string &tipo)
{
    std::string uscita;
    if (!leggiUscita({mimeQuery, "query", "default", tipo}, uscita, 5s))
        return Registrato::NonSo;
    // The first line names the program (some list several, with ';').
    const std::string riga = uscita.substr(0, uscita.find('\n'));
    std::size_t da = 0;
    while (da <= riga.size()) {
        const std::size_t fine = std::min(riga.find(';', da), riga.size());
        const std::string id = pulito(riga.substr(da, fine - da));
        if (!id.empty() && EsisteDesktopFile(id))
            return Registrato::Si;
        da = fine + 1;
    }
    return Registrato::No;
}

// The kind of an existing file or folder named by its path, as the mime
// query gives it; nothing for an address, a path that does not exist (the
// opener tells that) or a kind the query cannot tell.
std::optional<std::string> tipoDi(const std::string &mimeQuery, const std::string &bersaglio)
{
    if (bersaglio.empty() || bersaglio.front() != '/')
        return std::nullopt;
    std::error_code ec;
    const std::filesystem::file_status stato = std::filesystem::status(bersaglio, ec);
    if (ec || !std::filesystem::exists(stato))
        return std::nullopt;
    if (std::filesystem::is_directory(stato))
        return std::string("inode/directory");
    std::string uscita;
    if (!leggiUscita({mimeQuery, "query", "filetype", bersaglio}, uscita, 5s))
        return std::nullopt;
    const std::string tipo = pulito(uscita.substr(0, uscita.find_first_of(";\n")));
    if (tipo.empty() || tipo.find('/') == std::string::npos)
        return std::nullopt;
    return tipo;
}

// ---- Openings that fail after they were given back --------------------------------

// The openings of one call of EsitiApertura still running when it gave
// them back.
struct Seguite {
    std::mutex m;
    std::size_t restanti = 0;                     // still running
    std::vector<AperturaNonRiuscita> nonRiuscite; // ended in failure, not told yet
    Orologio::time_point primaNonRiuscita{};      // when the first of those ended
    Orologio::duration raccolta{};                // how long the others are awaited then
    bool ripresa = false;                         // a later look is already planned
    AvvisoAperture avviso;                        // used on the windows' thread only
};

// The object on the windows' thread that the waiters send the late outcomes
// to; it goes with the application.
class Postino : public QObject {
public:
    using QObject::QObject;
    ~Postino() override;
};

std::mutex g_postinoM;
Postino *g_postino = nullptr;

Postino::~Postino()
{
    std::lock_guard<std::mutex> lk(g_postinoM);
    if (g_postino == this)
        g_postino = nullptr;
}

bool suFinestre()
{
    QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// On the windows' thread: the postino, made with the application.
Postino *postino()
{
    std::lock_guard<std::mutex> lk(g_postinoM);
    if (!g_postino)
        g_postino = new Postino(QCoreApplication::instance());
    return g_postino;
}

// From any thread: `f` runs later on the windows' thread; nothing when the
// application is gone.
void spedisci(std::function<void()> f)
{
    std::lock_guard<std::mutex> lk(g_postinoM);
    if (g_postino)
        QMetaObject::invokeMethod(g_postino, std::move(f), Qt::QueuedConnection);
}

// Windows' thread only: the awaits under way, and the openings whose
// failures came meanwhile (told once the awaits are over, so that no box
// comes up in the middle of another opening's wait).
int g_attese = 0;
std::vector<std::shared_ptr<Seguite>> g_rinviate;

void racconta(const std::shared_ptr<Seguite> &s);

class Attesa {
public:
    explicit Attesa(bool finestre) : finestre_(finestre)
    {
        if (finestre_)
            ++g_attese;
    }
    ~Attesa()
    {
        if (!finestre_ || --g_attese > 0)
            return;
        std::vector<std::shared_ptr<Seguite>> rinviate;
        rinviate.swap(g_rinviate);
        for (auto &s : rinviate)
            spedisci([s] { racconta(s); });
    }
    Attesa(const Attesa &) = delete;
    Attesa &operator=(const Attesa &) = delete;

private:
    bool finestre_;
};

// On the windows' thread: tells the failures seen so far, once every
// opening of the call has ended or the others were awaited long enough.
void racconta(const std::shared_ptr<Seguite> &s)
{
    if (g_attese > 0) {
        if (std::find(g_rinviate.begin(), g_rinviate.end(), s) == g_rinviate.end())
            g_rinviate.push_back(s);
        return;
    }
    std::vector<AperturaNonRiuscita> nonRiuscite;
    {
        std::lock_guard<std::mutex> lk(s->m);
        if (s->nonRiuscite.empty())
            return;
        const Orologio::time_point entro = s->primaNonRiuscita + s->raccolta;
        const Orologio::time_point ora = Orologio::now();
        if (s->restanti > 0 && ora < entro) {
            if (!s->ripresa) {
                s->ripresa = true;
                const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(entro - ora) + 1ms;
                QTimer::singleShot(resta, postino(), [s] {
                    {
                        std::lock_guard<std::mutex> lk(s->m);
                        s->ripresa = false;
                    }
                    racconta(s);
                });
            }
            return;
        }
        nonRiuscite.swap(s->nonRiuscite);
    }
    std::sort(nonRiuscite.begin(), nonRiuscite.end(),
              [](const AperturaNonRiuscita &a, const AperturaNonRiuscita &b) { return a.indice < b.indice; });
    try {
        s->avviso(nonRiuscite);
    } catch (const std::exception &e) {
        MsgBox(e.what(), vbCritical, "Errore");
    } catch (...) {
        MsgBox("Errore imprevisto.", vbCritical, "Errore");
    }
}

// On the waiter's thread: the opening `indice` of `s`, given back as
// opened, has ended with `status`. Only an exit with a failure code is told
// (a signal is the user or the system ending a viewer).
void finitaDopo(const std::shared_ptr<Seguite> &s, std::size_t indice, LaunchResult esito,
                const std::string &programma, int status)
{
    leggiStato(esito, status, programma);
    const bool fallita = status != -1 && WIFEXITED(status) && WEXITSTATUS(status) != 0;
    {
        std::lock_guard<std::mutex> lk(s->m);
        --s->restanti;
        if (fallita) {
            if (s->nonRiuscite.empty())
                s->primaNonRiuscita = Orologio::now();
            s->nonRiuscite.push_back({indice, std::move(esito)});
        }
        if (s->nonRiuscite.empty())
            return;
    }
    spedisci([s] { racconta(s); });
}

// Waits for the opener until it ends or its grace period is over.
void attendi(AperturaInCorso &a, bool finestre)
{
    std::unique_lock<std::mutex> lk(a.m);
    while (!a.finita) {
        if (Orologio::now() >= a.limite)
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
}

// The outcomes of the openings, each awaited within its grace period when
// `attendere`; those still running are handed to `seFallisconoDopo`.
std::vector<LaunchResult> segui(const std::vector<LaunchResult> &aperture, AvvisoAperture seFallisconoDopo,
                                bool attendere)
{
    const bool finestre = suFinestre();
    if (attendere) {
        Attesa attesa(finestre);
        // Started side by side, the openings' grace periods overlap.
        for (const LaunchResult &r : aperture)
            if (r.inCorso)
                attendi(*r.inCorso, finestre);
    }

    std::shared_ptr<Seguite> seguite;
    std::unique_lock<std::mutex> lkSeguite;
    if (finestre && seFallisconoDopo) {
        postino();
        seguite = std::make_shared<Seguite>();
        seguite->avviso = std::move(seFallisconoDopo);
        // Held while the openings are handed over, so that none of them is
        // told before all are counted.
        lkSeguite = std::unique_lock<std::mutex>(seguite->m);
    }
    std::vector<LaunchResult> esiti;
    esiti.reserve(aperture.size());
    for (std::size_t i = 0; i < aperture.size(); ++i) {
        const LaunchResult &r = aperture[i];
        LaunchResult esito = r;
        esito.inCorso = nullptr;
        if (r.inCorso) {
            AperturaInCorso &a = *r.inCorso;
            std::lock_guard<std::mutex> lk(a.m);
            if (a.finita) {
                leggiStato(esito, a.status, a.programma);
            } else if (seguite) {
                ++seguite->restanti;
                seguite->raccolta = std::max<Orologio::duration>(seguite->raccolta, a.grazia);
                a.allaFine = [seguite, i, esito, programma = a.programma](int status) {
                    finitaDopo(seguite, i, esito, programma, status);
                };
            }
        }
        esiti.push_back(std::move(esito));
    }
    return esiti;
}

AvvisoAperture perUna(std::function<void(const LaunchResult &)> seFallisce)
{
    if (!seFallisce)
        return {};
    return [seFallisce = std::move(seFallisce)](const std::vector<AperturaNonRiuscita> &nonRiuscite) {
        seFallisce(nonRiuscite.front().esito);
    };
}

} // namespace

std::vector<LaunchResult> EsitiApertura(const std::vector<LaunchResult> &aperture, AvvisoAperture seFallisconoDopo)
{
    return segui(aperture, std::move(seFallisconoDopo), true);
}

LaunchResult EsitoApertura(const LaunchResult &r, std::function<void(const LaunchResult &)> seFallisceDopo)
{
    return segui({r}, perUna(std::move(seFallisceDopo)), true).front();
}

void SeguiApertura(const LaunchResult &r, std::function<void(const LaunchResult &)> seFallisce)
{
    const LaunchResult esito = segui({r}, perUna(seFallisce), false).front();
    if (seFallisce && !MotivoApertura(esito).empty())
        seFallisce(esito);
}

std::string MotivoApertura(const LaunchResult &r)
{
    if (r.exitCode == 3)
        return "sul computer non è installato un programma per questo tipo di file";
    if (!r.started)
        return "sul computer manca il programma di apertura dei file (xdg-open)";
    switch (r.exitCode) {
    case 0:
        return {};
    case 2:
        return "il file non si trova più al suo posto";
    default:
        return "il programma di apertura non è riuscito a completare l'operazione";
    }
}

LaunchResult Launcher::open(const std::string &target)
{
    // With no program for the file's kind the opener would only give up,
    // after trying whatever it knows (browsers among them) for seconds.
    if (const std::optional<std::string> tipo = tipoDi(options_.mimeQuery, target);
        tipo && programmaPer(options_.mimeQuery, *tipo) == Registrato::No) {
        LaunchResult r;
        r.exitCode = 3;
        r.error = "nessun programma è registrato per i file di tipo " + *tipo;
        return r;
    }
    // The opener may run the viewer in the foreground until the user
    // closes it: it is never waited for here. A thread of its own waits
    // for it, which reaps it and tells EsitiApertura how it ended.
    pid_t pid = 0;
    LaunchResult r = avvia({options_.opener, target}, nullptr, &pid);
    if (!r.started)
        return r;
    r.exitCode = 0;
    auto apertura = std::make_shared<AperturaInCorso>();
    apertura->limite = Orologio::now() + options_.grace;
    apertura->grazia = options_.grace;
    apertura->programma = options_.opener;
    std::thread([apertura, pid] {
        const int status = attendiFiglio(pid);
        std::function<void(int)> poi;
        {
            std::lock_guard<std::mutex> lk(apertura->m);
            apertura->status = status;
            apertura->finita = true;
            apertura->cv.notify_all();
            poi = std::move(apertura->allaFine);
        }
        if (poi)
            poi(status);
    }).detach();
    r.inCorso = std::move(apertura);
    return r;
}

bool Launcher::canOpenFolders()
{
    return programmaPer(options_.mimeQuery, "inode/directory") == Registrato::Si;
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
