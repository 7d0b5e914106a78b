#include "platform/launcher.h"

#include "platform/messagebox.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace vel {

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

// The desktop's answers, shared by the openings under way together (a print
// run's documents hold them until the run is over): each question is asked
// once, by the first opening that needs it, the others waiting for its
// answer.
struct Risposte {
    std::mutex m;
    std::map<std::string, std::shared_future<std::optional<std::string>>> tipi; // by query and extension
    std::map<std::string, std::shared_future<Registrato>> programmi;            // by query and kind
};

std::mutex g_risposteM;
std::weak_ptr<Risposte> g_risposte;

// The answers of the openings under way, new ones when there are none.
std::shared_ptr<Risposte> risposteInCorso()
{
    std::lock_guard<std::mutex> lk(g_risposteM);
    std::shared_ptr<Risposte> r = g_risposte.lock();
    if (!r) {
        r = std::make_shared<Risposte>();
        g_risposte = r;
    }
    return r;
}

// The answer to `chiave`: asked through `chiedi` when nobody has asked it
// yet, else the one given (or awaited); `altrimenti` should asking fail.
template <class T, class F>
T unaVolta(std::mutex &m, std::map<std::string, std::shared_future<T>> &risposte, const std::string &chiave, F chiedi,
           T altrimenti)
{
    std::promise<T> promessa;
    std::shared_future<T> risposta;
    bool tocca = false;
    {
        std::lock_guard<std::mutex> lk(m);
        auto [voce, nuova] = risposte.try_emplace(chiave);
        if (nuova) {
            voce->second = promessa.get_future().share();
            tocca = true;
        }
        risposta = voce->second;
    }
    if (tocca) {
        try {
            promessa.set_value(chiedi());
        } catch (...) {
            promessa.set_value(altrimenti);
        }
    }
    return risposta.get();
}

// Whether the desktop names a program for the kind `tipo` (a mime type)
// whose .desktop file exists; NonSo when the mime query cannot be run or
// fails.
Registrato programmaPer(Risposte &risposte, const std::string &mimeQuery, const std::string &tipo)
{
    auto chiedi = [&] {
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
    };
    return unaVolta(risposte.m, risposte.programmi, mimeQuery + '\n' + tipo, chiedi, Registrato::NonSo);
}

// The kind of an existing file named by its path, as the mime query gives
// it (the files of one extension are taken to be of one kind); nothing when
// the query cannot tell.
std::optional<std::string> tipoDi(Risposte &risposte, const std::string &mimeQuery, const std::string &file)
{
    auto chiedi = [&]() -> std::optional<std::string> {
        std::string uscita;
        if (!leggiUscita({mimeQuery, "query", "filetype", file}, uscita, 5s))
            return std::nullopt;
        const std::string tipo = pulito(uscita.substr(0, uscita.find_first_of(";\n")));
        if (tipo.empty() || tipo.find('/') == std::string::npos)
            return std::nullopt;
        return tipo;
    };
    std::string estensione = std::filesystem::path(file).extension().string();
    std::transform(estensione.begin(), estensione.end(), estensione.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    const std::string chiave = mimeQuery + '\n' + (estensione.size() > 1 ? estensione : file);
    return unaVolta(risposte.m, risposte.tipi, chiave, chiedi, std::optional<std::string>());
}

} // namespace

// ---- An opening under way ------------------------------------------------------------

namespace {

// How an opening stands; its thread writes it, the waits read it.
struct StatoApertura {
    std::mutex m;
    std::condition_variable cv;
    bool avviata = false; // the opener has started: its grace period runs
    bool finita = false;  // the opening has ended
    LaunchResult fine;    // how, once finita
    Orologio::time_point inizio{};
    Orologio::time_point finitaAlle{};
    Orologio::duration grazia{};
    Orologio::duration permanenza{};
    // Set by the run that follows the opening: told (on the opening's
    // thread) once it has ended.
    std::function<void()> allaFine;
};

} // namespace

struct AperturaInCorso {
    std::shared_ptr<StatoApertura> stato;
    // Keeps the desktop's answers for the openings made meanwhile (never
    // held by the opening's own thread, which may last as long as a viewer).
    std::shared_ptr<Risposte> risposte;
};

namespace {

void segnaAvvio(StatoApertura &a)
{
    std::lock_guard<std::mutex> lk(a.m);
    a.avviata = true;
    a.inizio = Orologio::now();
    a.cv.notify_all();
}

void segnaFine(StatoApertura &a, LaunchResult esito)
{
    std::function<void()> poi;
    {
        std::lock_guard<std::mutex> lk(a.m);
        a.fine = std::move(esito);
        a.finita = true;
        a.finitaAlle = Orologio::now();
        a.cv.notify_all();
        poi = std::move(a.allaFine);
    }
    if (poi)
        poi();
}

// On the opening's thread: waits for the opener `pid` (started) and records
// how it ended.
void attendiOpener(StatoApertura &a, pid_t pid, const std::string &programma)
{
    const int status = attendiFiglio(pid);
    LaunchResult r;
    r.started = true;
    leggiStato(r, status, programma);
    segnaFine(a, std::move(r));
}

// ---- Openings that fail after they were given back --------------------------------

// One opening of a run, as the run sees it.
struct Voce {
    std::shared_ptr<StatoApertura> stato; // nullptr for a result taken as it was given
    bool finita = false;                  // its end is known to the run
    bool nonRiuscita = false;
    bool detta = false;
    LaunchResult esito;
};

// The openings of one run, followed once the window was given back.
struct Seguite {
    std::mutex m;
    std::vector<Voce> voci;
    Orologio::duration durataMassima{}; // how long the slowest failure of the run took
    bool detto = false;                 // the run's failures have been told
    bool ripresa = false;               // a later look is already planned
    AvvisoAperture avviso;              // used on the windows' thread only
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

// Windows' thread only: the awaits under way, and the runs whose failures
// came meanwhile (told once the awaits are over, so that no box comes up in
// the middle of another opening's wait).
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

// With `s` locked: nothing when every opener of the run still running is
// taken to stay (it has outlived the slowest failure of its run by its
// `stay`, and its grace period is over); else when to look again
// (Orologio::time_point::max() when the end of an opener will say).
std::optional<Orologio::time_point> daAttendere(const Seguite &s)
{
    const Orologio::time_point ora = Orologio::now();
    std::optional<Orologio::time_point> prossima;
    for (const Voce &v : s.voci) {
        if (v.finita)
            continue;
        std::lock_guard<std::mutex> lk(v.stato->m);
        // Ended, its end is on its way to the run.
        Orologio::time_point quando = Orologio::time_point::max();
        if (!v.stato->finita && !v.stato->avviata)
            quando = ora + 100ms; // still asking the desktop
        else if (!v.stato->finita)
            quando = v.stato->inizio + std::max(v.stato->grazia, s.durataMassima + v.stato->permanenza);
        if (quando > ora)
            prossima = std::min(prossima.value_or(quando), quando);
    }
    return prossima;
}

// How long an opening that ended took, from its opener's start.
Orologio::duration durata(const StatoApertura &a)
{
    return a.avviata ? a.finitaAlle - a.inizio : Orologio::duration::zero();
}

// On the windows' thread: tells the run's failures not told yet, once every
// opener of the run has ended or is taken to stay; after that, at once.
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
        const bool daDire = std::any_of(s->voci.begin(), s->voci.end(),
                                        [](const Voce &v) { return v.finita && v.nonRiuscita && !v.detta; });
        if (!daDire)
            return;
        if (!s->detto) {
            if (const auto prossima = daAttendere(*s)) {
                if (!s->ripresa && *prossima != Orologio::time_point::max()) {
                    s->ripresa = true;
                    const auto resta =
                        std::chrono::duration_cast<std::chrono::milliseconds>(*prossima - Orologio::now()) + 1ms;
                    QTimer::singleShot(std::max(resta, 1ms), postino(), [s] {
                        {
                            std::lock_guard<std::mutex> lk(s->m);
                            s->ripresa = false;
                        }
                        racconta(s);
                    });
                }
                return;
            }
        }
        s->detto = true;
        for (std::size_t i = 0; i < s->voci.size(); ++i) {
            Voce &v = s->voci[i];
            if (v.finita && v.nonRiuscita && !v.detta) {
                v.detta = true;
                nonRiuscite.push_back({i, v.esito});
            }
        }
    }
    try {
        s->avviso(nonRiuscite);
    } catch (const std::exception &e) {
        MsgBox(e.what(), vbCritical, "Errore");
    } catch (...) {
        MsgBox("Errore imprevisto.", vbCritical, "Errore");
    }
}

// On the opening's thread: the opening `indice` of `s`, given back as
// opened, has ended. Only an exit with a failure code, or no opener
// started, is a failure (a signal is the user or the system ending a
// viewer).
void finitaDopo(const std::shared_ptr<Seguite> &s, std::size_t indice)
{
    {
        std::lock_guard<std::mutex> lk(s->m);
        Voce &v = s->voci[indice];
        Orologio::duration quanto{};
        {
            std::lock_guard<std::mutex> lkStato(v.stato->m);
            v.esito = v.stato->fine;
            quanto = durata(*v.stato);
        }
        v.finita = true;
        v.nonRiuscita = !v.esito.started || v.esito.exitCode > 0;
        if (v.nonRiuscita)
            s->durataMassima = std::max(s->durataMassima, quanto);
        if (!std::any_of(s->voci.begin(), s->voci.end(),
                         [](const Voce &w) { return w.finita && w.nonRiuscita && !w.detta; }))
            return;
    }
    spedisci([s] { racconta(s); });
}

// Waits for the opening until it ends or its opener's grace period is over.
void attendi(StatoApertura &a, bool finestre)
{
    std::unique_lock<std::mutex> lk(a.m);
    for (;;) {
        if (a.finita || (a.avviata && Orologio::now() >= a.inizio + a.grazia))
            break;
        if (!finestre) {
            if (a.avviata)
                a.cv.wait_until(lk, a.inizio + a.grazia);
            else
                a.cv.wait(lk);
            continue;
        }
        // The windows go on painting and their timers run; what the user
        // types or clicks is handled once the outcome is known.
        lk.unlock();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        lk.lock();
        if (a.finita)
            break;
        Orologio::duration resta = 10ms;
        if (a.avviata)
            resta = std::min<Orologio::duration>(resta, a.inizio + a.grazia - Orologio::now());
        if (resta > Orologio::duration::zero())
            a.cv.wait_for(lk, resta);
    }
}

// The openings' outcomes as known at the end of the wait, and whether the
// failures among them are the run's to tell now (the caller does): every
// opening has ended, or those still running are taken to stay, or none has
// failed yet. When not, nothing is to be told now: the run's failures,
// these among them, are told through the avviso once the run is settled.
struct Seguito {
    std::vector<LaunchResult> esiti;
    bool dettiOra = true;
};

// Follows the openings of a run, each awaited first within its grace
// period when `attendere`; those still running are watched for `avviso`.
Seguito segui(const std::vector<LaunchResult> &aperture, AvvisoAperture avviso, bool attendere)
{
    const bool finestre = suFinestre();
    if (attendere) {
        Attesa attesa(finestre);
        // Started side by side, the openings' grace periods overlap.
        for (const LaunchResult &r : aperture)
            if (r.inCorso)
                attendi(*r.inCorso->stato, finestre);
    }

    const bool seguire = finestre && avviso;
    auto s = std::make_shared<Seguite>();
    s->avviso = std::move(avviso);
    if (seguire)
        postino();
    // Held while the openings are handed over, so that none of them is told
    // before all are counted.
    std::unique_lock<std::mutex> lk(s->m);
    Seguito seguito;
    bool inCorso = false;
    for (std::size_t i = 0; i < aperture.size(); ++i) {
        const LaunchResult &r = aperture[i];
        Voce v;
        v.esito = r;
        v.esito.inCorso = nullptr;
        v.finita = true;
        if (r.inCorso) {
            v.stato = r.inCorso->stato;
            StatoApertura &a = *v.stato;
            std::lock_guard<std::mutex> lkStato(a.m);
            if (a.finita) {
                v.esito = a.fine;
                if (!MotivoApertura(v.esito).empty())
                    s->durataMassima = std::max(s->durataMassima, durata(a));
            } else {
                v.finita = false;
                inCorso = true;
                if (seguire)
                    a.allaFine = [s, i] { finitaDopo(s, i); };
            }
        }
        v.nonRiuscita = v.finita && !MotivoApertura(v.esito).empty();
        seguito.esiti.push_back(v.esito);
        s->voci.push_back(std::move(v));
    }
    const bool nonRiuscite = std::any_of(s->voci.begin(), s->voci.end(), [](const Voce &v) { return v.nonRiuscita; });
    seguito.dettiOra = !seguire || !inCorso || !nonRiuscite || !daAttendere(*s);
    if (seguito.dettiOra) {
        // Told by the caller: an opener taken to stay that fails after all
        // is told by itself.
        for (Voce &v : s->voci)
            v.detta = v.nonRiuscita;
        s->detto = nonRiuscite;
        return seguito;
    }
    lk.unlock();
    spedisci([s] { racconta(s); });
    return seguito;
}

AvvisoAperture perUna(std::function<void(const LaunchResult &)> seFallisce)
{
    if (!seFallisce)
        return {};
    return [seFallisce = std::move(seFallisce)](const std::vector<AperturaNonRiuscita> &nonRiuscite) {
        seFallisce(nonRiuscite.front().esito);
    };
}

// Runs `lavoro` off the windows' thread, which goes on painting meanwhile
// (what the user types or clicks waits for the end); elsewhere, right here.
template <class F>
auto senzaFermare(F lavoro) -> decltype(lavoro())
{
    if (!suFinestre())
        return lavoro();
    Attesa attesa(true);
    auto risultato = std::async(std::launch::async, std::move(lavoro));
    while (risultato.wait_for(10ms) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return risultato.get();
}

} // namespace

void SeguiAperture(const std::vector<LaunchResult> &aperture, AvvisoAperture nonRiuscite)
{
    const Seguito seguito = segui(aperture, nonRiuscite, true);
    if (!seguito.dettiOra || !nonRiuscite)
        return;
    std::vector<AperturaNonRiuscita> ora;
    for (std::size_t i = 0; i < seguito.esiti.size(); ++i)
        if (!MotivoApertura(seguito.esiti[i]).empty())
            ora.push_back({i, seguito.esiti[i]});
    if (!ora.empty())
        nonRiuscite(ora);
}

LaunchResult EsitoApertura(const LaunchResult &r, std::function<void(const LaunchResult &)> seFallisceDopo)
{
    return segui({r}, perUna(std::move(seFallisceDopo)), true).esiti.front();
}

void SeguiApertura(const LaunchResult &r, std::function<void(const LaunchResult &)> seFallisce)
{
    const LaunchResult esito = segui({r}, perUna(seFallisce), false).esiti.front();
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
    auto stato = std::make_shared<StatoApertura>();
    stato->grazia = options_.grace;
    stato->permanenza = options_.stay;
    // An address, or a path that does not exist (the opener says so), goes
    // straight to the opener.
    std::error_code ec;
    const std::filesystem::file_status presente =
        target.empty() || target.front() != '/' ? std::filesystem::file_status() : std::filesystem::status(target, ec);
    if (ec || !std::filesystem::exists(presente)) {
        pid_t pid = 0;
        LaunchResult r = avvia({options_.opener, target}, nullptr, &pid);
        if (!r.started)
            return r;
        r.exitCode = 0;
        segnaAvvio(*stato);
        std::thread([stato, pid, programma = options_.opener] { attendiOpener(*stato, pid, programma); }).detach();
        r.inCorso = std::make_shared<AperturaInCorso>(AperturaInCorso{std::move(stato), nullptr});
        return r;
    }
    // A file or folder: the desktop is asked, on the opening's own thread,
    // which program opens its kind. With none the opener would only give
    // up, after trying whatever it knows (browsers among them) for
    // seconds. Otherwise the opener is started, and since it may run the
    // viewer in the foreground until the user closes it, the thread waits
    // for it, which reaps it and tells how it ended.
    std::shared_ptr<Risposte> risposte = risposteInCorso();
    std::thread([stato, risposte, opener = options_.opener, mimeQuery = options_.mimeQuery, target,
                 cartella = std::filesystem::is_directory(presente)]() mutable {
        const std::optional<std::string> tipo =
            cartella ? std::optional<std::string>("inode/directory") : tipoDi(*risposte, mimeQuery, target);
        const bool nessuno = tipo && programmaPer(*risposte, mimeQuery, *tipo) == Registrato::No;
        risposte.reset();
        if (nessuno) {
            LaunchResult r;
            r.exitCode = 3;
            r.error = "nessun programma è registrato per i file di tipo " + *tipo;
            segnaFine(*stato, std::move(r));
            return;
        }
        pid_t pid = 0;
        LaunchResult r = avvia({opener, target}, nullptr, &pid);
        if (!r.started) {
            segnaFine(*stato, std::move(r));
            return;
        }
        segnaAvvio(*stato);
        attendiOpener(*stato, pid, opener);
    }).detach();
    LaunchResult r;
    r.started = true;
    r.exitCode = 0;
    r.inCorso = std::make_shared<AperturaInCorso>(AperturaInCorso{std::move(stato), std::move(risposte)});
    return r;
}

bool Launcher::canOpenFolders()
{
    std::shared_ptr<Risposte> risposte = risposteInCorso();
    return senzaFermare([risposte, mimeQuery = options_.mimeQuery] {
        return programmaPer(*risposte, mimeQuery, "inode/directory") == Registrato::Si;
    });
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
