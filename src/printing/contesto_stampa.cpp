// The document road: writers per code, text placement, folders, the in-use
// test and the frame that writes a document through a temporary file.
#include "printing/contesto_stampa.h"

#include "common/cartelle_allegati.h"
#include "common/dichiarazioni.h"
#include "common/funzioni.h"
#include "pdf/core/ostrel.h"
#include "platform/cp1252.h"
#include "platform/launcher.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <system_error>

namespace vel {

// ---- The context -----------------------------------------------------------------------

namespace {

class RapportoMuto : public RapportoStampa {
public:
    void InUso(const std::filesystem::path &) override {}
    void NonScritto(Motivo, const std::string &) override {}
    void CartellaNonCreata(const std::string &, int) override {}
    void Nota(const std::string &) override {}
};

} // namespace

ContestoStampa::ContestoStampa()
{
    static RapportoMuto muto;
    rapporto_ = &muto;
}

ContestoStampa::ContestoStampa(RapportoStampa &rapporto) : rapporto_(&rapporto) {}

ContestoStampa::~ContestoStampa() = default;

Ostrel *ContestoStampa::Writer(const std::string &codice) const
{
    auto it = writer_.find(codice);
    return it == writer_.end() ? nullptr : it->second.get();
}

void ContestoStampa::Conserva(const std::string &codice, std::unique_ptr<Ostrel> writer)
{
    writer_[codice] = std::move(writer);
}

// ---- Names, folders, files in use ----------------------------------------------------

std::string ContestoStampa::NomeDocumento(const std::string &desOpe, const std::string &suffisso,
                                          const std::string &nomeCli)
{
    std::string des = desOpe;
    std::string nome = nomeCli;
    return Funzioni::SoloLettere(des, 30) + suffisso + Funzioni::SoloLettere(nome, 20) + ".PDF";
}

namespace {

// True when nobody else has the file open: a write lease is granted only
// on a file no other descriptor holds. Nothing when the lease cannot tell
// (leases switched off, a file system without them).
//
// While the lease is held, another process that opens the file makes the
// kernel break the lease with SIGIO to this process, whose default action
// ends the program. SIGIO is therefore ignored from before the lease is
// taken until the descriptor is closed: an ignored signal is discarded when
// it is raised, and setting it ignored again once the lease is gone drops
// any copy left pending in a thread that blocks it. The disposition the
// program had is then put back. The other process's open waits, at most,
// for the few instructions until the lease is released.
std::optional<bool> liberoPerLease(const std::string &percorso)
{
    static std::mutex turno;
    const std::lock_guard<std::mutex> unoAllaVolta(turno);
    struct sigaction ignora {};
    ignora.sa_handler = SIG_IGN;
    sigemptyset(&ignora.sa_mask);
    struct sigaction prima {};
    if (::sigaction(SIGIO, &ignora, &prima) != 0)
        return std::nullopt;
    std::optional<bool> esito;
    const int fd = ::open(percorso.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
        if (::fcntl(fd, F_SETLEASE, F_WRLCK) == 0) {
            ::fcntl(fd, F_SETLEASE, F_UNLCK);
            esito = true;
        } else if (errno == EAGAIN || errno == EBUSY) {
            esito = false;
        }
        ::close(fd);
    }
    ::sigaction(SIGIO, &ignora, nullptr);
    ::sigaction(SIGIO, &prima, nullptr);
    return esito;
}

} // namespace

bool ContestoStampa::FileInUso(const std::string &percorso)
{
    struct stat bersaglio {};
    if (percorso.empty() || ::stat(percorso.c_str(), &bersaglio) != 0 || !S_ISREG(bersaglio.st_mode))
        return false;
    // The common case, a file nobody holds, is settled without walking
    // every process.
    if (liberoPerLease(percorso).value_or(false))
        return false;
    // The links of /proc/<pid>/fd name the files a process holds; reading
    // them costs far less than following them.
    char *assoluto = ::realpath(percorso.c_str(), nullptr);
    if (!assoluto)
        return false;
    const std::string cercato = assoluto;
    std::free(assoluto);
    DIR *proc = ::opendir("/proc");
    if (!proc)
        return false;
    const int fdProc = ::dirfd(proc);
    const pid_t io = ::getpid();
    const uid_t utente = ::getuid();
    std::string link(cercato.size() + 2, '\0');
    bool inUso = false;
    while (!inUso) {
        const dirent *e = ::readdir(proc);
        if (!e)
            break;
        char *fine = nullptr;
        const long pid = std::strtol(e->d_name, &fine, 10);
        if (pid <= 0 || *fine != '\0' || pid == io)
            continue;
        struct stat processo {};
        if (::fstatat(fdProc, e->d_name, &processo, 0) != 0 || processo.st_uid != utente)
            continue; // another user's process, or one that has ended
        const std::string cartella = std::string(e->d_name) + "/fd";
        const int fdCartella = ::openat(fdProc, cartella.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fdCartella < 0)
            continue;
        DIR *fds = ::fdopendir(fdCartella);
        if (!fds) {
            ::close(fdCartella);
            continue;
        }
        while (const dirent *f = ::readdir(fds)) {
            if (f->d_name[0] == '.')
                continue;
            const ssize_t n = ::readlinkat(fdCartella, f->d_name, link.data(), link.size());
            if (n == static_cast<ssize_t>(cercato.size()) && link.compare(0, cercato.size(), cercato) == 0) {
                inUso = true;
                break;
            }
        }
        ::closedir(fds);
    }
    ::closedir(proc);
    return inUso;
}

std::optional<std::filesystem::path> ContestoStampa::CreaAllegato(const std::string &opnum)
{
    auto &d = dich();
    auto errore = [this](const std::string &descrizione, int passo) {
        rapporto_->CartellaNonCreata(descrizione, passo);
    };
    std::error_code ec;
    if (!d.DirAllegati.empty() && !std::filesystem::is_directory(d.DirAllegati)) {
        std::filesystem::create_directories(d.DirAllegati, ec);
        if (ec)
            errore(ec.message(), 100);
    }
    const auto cartella = CartellaOperazione(d.CodAgenzia, opnum);
    if (!cartella)
        return std::nullopt;
    if (!std::filesystem::is_directory(*cartella)) {
        std::filesystem::create_directories(*cartella, ec);
        if (ec)
            errore(ec.message(), 104);
    }
    return cartella;
}

// ---- Documents -------------------------------------------------------------------------

bool ContestoStampa::Libero(const std::filesystem::path &percorso)
{
    if (FileInUso(percorso.string())) {
        rapporto_->InUso(percorso);
        return false;
    }
    return true;
}

Documento ContestoStampa::Apri(const std::filesystem::path &percorso)
{
    return Documento(*this, percorso);
}

std::optional<Documento> ContestoStampa::Inizia(const std::filesystem::path &percorso)
{
    if (!Libero(percorso))
        return std::nullopt;
    return Apri(percorso);
}

Documento::Documento(ContestoStampa &contesto, const std::filesystem::path &percorso)
    : contesto_(&contesto), writer_(std::make_unique<Ostrel>()), percorso_(percorso)
{
    Ostrel &w = *writer_;
    w.SetScale(3, 1);
    w.SetPaperSize(0);
    // The document is written beside its target and takes its name only
    // once it is complete, so a failure never leaves a half-written file
    // under the document's name.
    std::string modello = (percorso.parent_path() / ("." + percorso.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(modello.data());
    if (fd < 0)
        throw OstrelError(ostrel_err::PathFileAccessError,
                          std::error_code(errno, std::generic_category()).message() + " - " + percorso.string());
    ::fchmod(fd, 0644);
    ::close(fd);
    temporaneo_ = modello;
    w.BeginDoc(modello);
    if (w.ErrNumber() != 0) {
        const OstrelError errore(w.ErrNumber(), w.ErrDescription(), w.ErrSource());
        w.Abort();
        std::error_code ec;
        std::filesystem::remove(temporaneo_, ec);
        throw errore;
    }
}

Documento::Documento(Documento &&altro) noexcept
    : contesto_(altro.contesto_), writer_(std::move(altro.writer_)), percorso_(std::move(altro.percorso_)),
      temporaneo_(std::move(altro.temporaneo_))
{
    altro.temporaneo_.clear();
}

Documento::~Documento()
{
    if (temporaneo_.empty())
        return;
    if (writer_)
        writer_->Abort();
    std::error_code ec;
    std::filesystem::remove(temporaneo_, ec);
}

std::unique_ptr<Ostrel> Documento::Rilascia()
{
    return std::move(writer_);
}

void Documento::Conferma(bool apri)
{
    Ostrel &w = *writer_;
    w.EndPage();
    w.EndDoc();
    std::filesystem::rename(temporaneo_, percorso_);
    temporaneo_.clear();
    ContestoStampa::DocumentoScritto scritto{percorso_, apri, {}};
    if (apri)
        scritto.apertura = Launcher::instance().open(percorso_.string());
    contesto_->scritti_.push_back(std::move(scritto));
}

} // namespace vel
