// The journals of attachment-folder moves, their lock and their completion
// at start.
#include "common/giornale_cartelle.h"

#include "common/cartelle_allegati.h"
#include "common/errori.h"
#include "platform/file_lock.h"
#include "platform/settings.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace vel::cartelle {

namespace fs = std::filesystem;

namespace {

// First line of every journal that Giornale::apri writes. leggi also accepts kTestaRinumera, whose
// journals have no moment line and no mark-type line.
constexpr const char *kTesta = "VEL giornale cartelle allegati 1";
// The first renumbering journals, before moves of other operations had one.
constexpr const char *kTestaRinumera = "VEL rinumerazione cartelle";
// The renumbering journal has this fixed name. Other journals are kPrefissoGiornale, a 20-digit
// mark and ".txt". All of them sit in the program folder, next to the lock file.
constexpr const char *kNomeRinumera = "RinumeraCartelle.txt";
constexpr const char *kPrefissoGiornale = "GiornaleCartelle_";
constexpr const char *kFileBlocco = "CartelleAllegati.lock";

// ---- The lock ---------------------------------------------------------------------------

constexpr std::chrono::milliseconds kAttesaBlocco{5000};

// Lock state for the whole process: the locked descriptor, how deeply the lock is nested, and the
// wait set by ImpostaAttesaBlocco.
struct StatoBlocco {
    int fd = -1;
    int livello = 0;
    std::chrono::milliseconds attesa{0};  // 0: kAttesaBlocco
};

// A function-local static, so there is one state per process, created on the first call.
StatoBlocco &statoBlocco()
{
    static StatoBlocco s;
    return s;
}

enum class Presa { Presa, Occupata, Assente };

// A moment of the wait for another program: the windows go on painting and
// their timers run (what the user types or clicks is handled once the wait
// is over), then a short pause.
void pausaDiAttesa()
{
    // Events are processed only on the thread that owns the application object; other threads, or
    // a program without one, just sleep between tries.
    QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// Takes the lock, waiting for another program at most `attesa`. A lock
// file that cannot be opened at all (a read-only program folder without
// it) holds nobody: Assente.
Presa prendi(std::chrono::milliseconds attesa)
{
    StatoBlocco &s = statoBlocco();
    // A nested take only raises the level: there is no second open or flock, so a holder never
    // waits on itself.
    if (s.livello > 0) {
        ++s.livello;
        return Presa::Presa;
    }
    const fs::path file = programFolder() / kFileBlocco;
    // O_CREAT makes the lock file on first use. O_CLOEXEC keeps the descriptor out of child
    // processes.
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);  // a lock file we may not write locks all the same
    if (fd < 0)
        return Presa::Assente;
    // The deadline is fixed once, before waiting. On failure the descriptor is closed. Only
    // EWOULDBLOCK means another program holds the lock; any other error is treated like a missing
    // lock file.
    if (const int errore = lockUntil(fd, std::chrono::steady_clock::now() + attesa, pausaDiAttesa)) {
        ::close(fd);
        return errore == EWOULDBLOCK ? Presa::Occupata : Presa::Assente;
    }
    s.fd = fd;
    s.livello = 1;
    return Presa::Presa;
}

void lascia()
{
    StatoBlocco &s = statoBlocco();
    if (s.livello == 0)
        return;
    // Only the outermost release unlocks and closes. With the level at 0 a call does nothing, so
    // an unmatched release has no effect.
    if (--s.livello == 0) {
        ::flock(s.fd, LOCK_UN);
        ::close(s.fd);
        s.fd = -1;
    }
}

// ---- Names ------------------------------------------------------------------------------

std::vector<std::string> parti(const std::string &nome)
{
    // Empty pieces are kept: "a/" gives {"a", ""} and "" gives {""}, so an empty name or a
    // trailing slash reaches CodiceCartellaValido as an empty part.
    std::vector<std::string> v;
    std::size_t inizio = 0;
    for (;;) {
        const std::size_t p = nome.find('/', inizio);
        v.push_back(nome.substr(inizio, p == std::string::npos ? std::string::npos : p - inizio));
        if (p == std::string::npos)
            return v;
        inizio = p + 1;
    }
}

// One folder name, or a folder set apart and a name inside: nothing else.
bool nomeAmmesso(const std::string &nome)
{
    const std::vector<std::string> p = parti(nome);
    // A name of three or more parts, such as "a/b/c", is refused before any part is checked.
    if (p.empty() || p.size() > 2)
        return false;
    for (const std::string &x : p) {
        if (!CodiceCartellaValido(x))
            return false;
    }
    return true;
}

bool esiste(const fs::path &p)
{
    std::error_code ec;
    // symlink_status looks at a link itself, so a dangling link still counts as existing. An error
    // reads as absent.
    return fs::exists(fs::symlink_status(p, ec));
}

bool cartellaPresente(const fs::path &p)
{
    std::error_code ec;
    // A link pointing at a folder is not a folder here, because the link itself is examined.
    return fs::is_directory(fs::symlink_status(p, ec));
}

// The root away: missing, or empty while the journal has folders in it.
bool radiceAssente(const fs::path &radice)
{
    std::error_code ec;
    if (!fs::is_directory(radice, ec))
        return true;
    // A directory with no entries counts as absent. An error opening it yields the end iterator,
    // which also reads as absent.
    return fs::directory_iterator(radice, ec) == fs::directory_iterator();
}

// Renames without ever replacing what is at the target.
std::error_code rinomina(const fs::path &da, const fs::path &a)
{
#ifdef RENAME_NOREPLACE
    // With RENAME_NOREPLACE the refusal of an existing target is part of the rename itself. EINVAL
    // or ENOSYS means the flag is not supported, so the plain path below is used.
    if (::renameat2(AT_FDCWD, da.c_str(), AT_FDCWD, a.c_str(), RENAME_NOREPLACE) == 0)
        return {};
    if (errno != EINVAL && errno != ENOSYS)
        return std::error_code(errno, std::generic_category());
#endif
    // Without the flag, an existing target is reported as file_exists before rename is tried.
    if (esiste(a))
        return std::make_error_code(std::errc::file_exists);
    if (::rename(da.c_str(), a.c_str()) == 0)
        return {};
    return std::error_code(errno, std::generic_category());
}

void sincronizzaCartella(const fs::path &cartella)
{
    // The directory fsync makes renames and removals in it durable. A folder that cannot be opened
    // is silently skipped.
    const int dir = ::open(cartella.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

// Writes the whole text or nothing: a temporary file flushed to disk, then
// renamed over the name, then the folder flushed.
bool scriviIntero(const fs::path &file, const std::string &testo, bool sincrono = true)
{
    // The temporary name is the target plus ".tmp"; completa deletes journal leftovers of this
    // kind at start.
    const fs::path temporaneo = fs::path(file.string() + ".tmp");
    const int fd = ::open(temporaneo.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = fd >= 0;
    // Loops over partial writes. A write returning 0 or less stops the loop with ok false.
    for (std::size_t scritti = 0; ok && scritti < testo.size();) {
        const ssize_t n = ::write(fd, testo.data() + scritti, testo.size() - scritti);
        ok = n > 0;
        scritti += ok ? static_cast<std::size_t>(n) : 0;
    }
    // With sincrono false, both the file fsync and the folder fsync are skipped; esegui writes
    // marker files this way.
    ok = ok && (!sincrono || ::fsync(fd) == 0);
    if (fd >= 0)
        ok = ::close(fd) == 0 && ok;
    std::error_code ec;
    if (ok)
        fs::rename(temporaneo, file, ec);
    // On any failure the temporary file goes, and whatever was at the target is left untouched.
    if (!ok || ec) {
        fs::remove(temporaneo, ec);
        return false;
    }
    if (sincrono)
        sincronizzaCartella(file.parent_path());
    return true;
}

void aggiungiRiga(const fs::path &file, const std::string &riga)
{
    // Appends only to an existing file, because there is no O_CREAT. Failures are ignored and
    // nothing is flushed, so a stop can leave a partial last line, which leggi discards.
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        return;
    const std::string t = riga + "\n";
    [[maybe_unused]] const ssize_t n = ::write(fd, t.data(), t.size());
    ::close(fd);
}

std::string nuovaMarca()
{
    std::random_device rd;
    // The seed mixes two random_device draws with the steady clock.
    std::mt19937_64 gen((static_cast<unsigned long long>(rd()) << 32) ^ rd()
                        ^ static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()));
    static const char cifre[] = "0123456789ABCDEF";
    std::string m;
    // Twenty hex digits; the same mark is the database code and part of the journal file name.
    for (int i = 0; i < 20; ++i)
        m += cifre[gen() % 16];
    return m;
}

// ---- Reading a journal -------------------------------------------------------------------

struct Letto {
    // tipoMarca and marca are the TIPO and COD of the database row whose presence tells whether
    // the operation committed.
    std::string tipoMarca, marca, descrizione;
    Momento momento = Momento::DopoIlCommit;
    fs::path radice;
    std::vector<Spostamento> spostamenti;
    std::vector<bool> fatti;  // done (or found missing: nothing to do)
    bool chiuso = false;      // committed and done: only the mark and the file are left
};

std::optional<Letto> leggi(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    std::string riga;
    Letto g;
    if (!std::getline(in, riga))
        return std::nullopt;
    // Old renumbering header: the type is fixed to "RINU", the moves are always after the commit,
    // and the description is fixed.
    if (riga == kTestaRinumera) {
        g.tipoMarca = "RINU";
        g.momento = Momento::DopoIlCommit;
        g.descrizione = "rinumerazione delle anagrafiche";
    } else if (riga == kTesta) {
        std::string momento;
        // Order after the new header: moment ("DOPO" or "PRIMA"), then the mark type. Any other
        // moment makes the journal unreadable.
        if (!std::getline(in, momento) || !std::getline(in, g.tipoMarca) || g.tipoMarca.empty())
            return std::nullopt;
        if (momento == "DOPO")
            g.momento = Momento::DopoIlCommit;
        else if (momento == "PRIMA")
            g.momento = Momento::PrimaDelCommit;
        else
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    // The mark and the root line must both be non-empty; the root is stored as written, not
    // resolved.
    if (!std::getline(in, g.marca) || g.marca.empty() || !std::getline(in, riga) || riga.empty())
        return std::nullopt;
    g.radice = riga;
    if (g.descrizione.empty()) {  // the first renumbering journals have no description line
        if (!std::getline(in, g.descrizione))
            return std::nullopt;
        g.descrizione = sprotetto(g.descrizione);
    }
    bool fine = false;
    while (std::getline(in, riga)) {
        if (riga == "FINE") {
            fine = true;
            break;
        }
        std::vector<std::string> campi;
        std::size_t inizio = 0;
        for (;;) {
            const std::size_t t = riga.find('\t', inizio);
            campi.push_back(riga.substr(inizio, t == std::string::npos ? std::string::npos : t - inizio));
            if (t == std::string::npos)
                break;
            inizio = t + 1;
        }
        // Move lines are "da<TAB>a" or "da<TAB>a<TAB>escaped marker text". One field or more than
        // three rejects the whole journal.
        if (campi.size() < 2 || campi.size() > 3)
            return std::nullopt;
        g.spostamenti.push_back(Spostamento{campi[0], campi[1], campi.size() > 2 ? sprotetto(campi[2]) : ""});
    }
    // A move list without its FINE line makes the journal unreadable, so no partial list is ever
    // applied.
    if (!fine)
        return std::nullopt;
    g.fatti.assign(g.spostamenti.size(), false);
    // Then the moves recorded as done; a last line without its line end
    // was being written when the program stopped, and does not count.
    while (std::getline(in, riga)) {
        // eof right after getline means the line had no '\n', i.e. it was still being appended.
        if (in.eof())
            break;
        if (riga == "CHIUSO")
            g.chiuso = true;
        // "FATTO 2" and "MANCANTE 2" both mark the second move (numbers start at 1) as settled.
        // Numbers that are out of range or unparsable are ignored, and stol also accepts trailing
        // text such as "2x".
        for (const char *voce : {"FATTO ", "MANCANTE "}) {
            const std::string v(voce);
            if (riga.rfind(v, 0) == 0) {
                try {
                    const long n = std::stol(riga.substr(v.size()));
                    if (n >= 1 && n <= static_cast<long>(g.fatti.size()))
                        g.fatti[static_cast<std::size_t>(n - 1)] = true;
                } catch (const std::exception &) {
                }
            }
        }
    }
    return g;
}

std::string elenco(const std::vector<Spostamento> &s, bool indietro)
{
    std::string r;
    for (const Spostamento &x : s)
        r += "\r\n  " + (indietro ? x.a + " -> " + x.da : x.da + " -> " + x.a);
    return r;
}

bool stessaRadice(const fs::path &a, const fs::path &b)
{
    std::error_code ec1, ec2;
    // absolute then weakly_canonical resolves links in the existing part of each path; any error
    // makes the roots count as different.
    const fs::path ca = fs::weakly_canonical(fs::absolute(a, ec1), ec1).lexically_normal();
    const fs::path cb = fs::weakly_canonical(fs::absolute(b, ec2), ec2).lexically_normal();
    if (ec1 || ec2)
        return false;
    auto senzaBarra = [](fs::path p) {
        std::string s = p.string();
        // Trailing slashes go but a lone "/" stays, so "/p/ALLEGATI/" and "/p/ALLEGATI" compare
        // equal.
        while (s.size() > 1 && s.back() == '/')
            s.pop_back();
        return s;
    };
    return senzaBarra(ca) == senzaBarra(cb);
}

// Every name under the root, and under it once resolved.
bool dentroRadice(const fs::path &radice, const std::string &nome)
{
    const fs::path p = radice / nome;
    // Besides isInside, a name that resolves to the root itself, such as a link pointing back at
    // it, is refused.
    return isInside(radice, p) && !stessaRadice(radice, p);
}

// ---- Doing and undoing -------------------------------------------------------------------

struct Lavoro {
    // Lavoro only holds references: the caller's objects must outlive the call, and fatti is
    // updated in place.
    const fs::path &radice;
    const std::vector<Spostamento> &spostamenti;
    std::vector<bool> &fatti;
    const fs::path &file;  // where done moves are recorded (empty: nowhere)
};

void registra(const Lavoro &l, const char *voce, std::size_t i)
{
    // The move is marked done in memory first, so it is skipped for the rest of this run even if
    // the append fails.
    l.fatti[i] = true;
    if (!l.file.empty())
        aggiungiRiga(l.file, std::string(voce) + std::to_string(i + 1));
}

Resoconto esegui(const Lavoro &l, const std::function<void(long)> &dopoOgni)
{
    Resoconto r;
    // With the root away nothing is touched. It is a problem only while some move is still
    // pending.
    if (radiceAssente(l.radice)) {
        if (std::find(l.fatti.begin(), l.fatti.end(), false) != l.fatti.end())
            r.problemi = "\r\n  la cartella degli allegati " + l.radice.string()
                + " non è raggiungibile o è vuota: nessuna cartella è stata spostata.";
        return r;
    }
    for (std::size_t i = 0; i < l.spostamenti.size(); ++i) {
        if (l.fatti[i])
            continue;
        const Spostamento &s = l.spostamenti[i];
        const fs::path da = l.radice / s.da, a = l.radice / s.a;
        const std::string voce = "\r\n  " + da.string() + " -> " + a.string() + ": ";
        // Names are checked before any file is touched. A refused move stays pending, which keeps
        // its journal.
        if (!nomeAmmesso(s.da) || !nomeAmmesso(s.a) || !dentroRadice(l.radice, s.da)
            || !dentroRadice(l.radice, s.a)) {
            r.problemi += voce + "nome non ammesso";
            continue;
        }
        // Four cases: only the source means move it; only the target means done earlier; both
        // means leave it to the user; neither means record it as missing.
        const bool c = esiste(da), d = esiste(a);
        if (!c && d) {
            // Done before the program stopped.
            registra(l, "FATTO ", i);
            if (dopoOgni)
                dopoOgni(static_cast<long>(i + 1));
            continue;
        }
        if (c && d) {
            r.problemi += voce + "la cartella di destinazione esiste già (creata da un altro programma?): "
                                 "riunire a mano i documenti delle due cartelle";
            continue;
        }
        if (!c) {
            // Gone from both places: told once, nothing left to do.
            r.avvisi += voce + "la cartella non esiste più, nulla da spostare";
            registra(l, "MANCANTE ", i);
            continue;
        }
        std::error_code ec;
        // create_directory makes just the folder set apart. An error is accepted when that folder
        // turns out to be there anyway.
        if (s.a.find('/') != std::string::npos) {
            fs::create_directory(a.parent_path(), ec);
            if (ec && !cartellaPresente(a.parent_path())) {
                r.problemi += voce + ec.message();
                continue;
            }
        }
        // The marker beside the target is written before the rename and without fsync. If it
        // fails, the source stays where it is.
        if (!s.contrassegno.empty()) {
            const fs::path marcatore = fs::path(a.string() + std::string(EstensioneContrassegno));
            if (!scriviIntero(marcatore, s.contrassegno, false)) {
                r.problemi += voce + "il file " + marcatore.string() + " non può essere scritto";
                continue;
            }
        }
        // Because the rename never replaces, a target that appeared since the check is reported
        // rather than overwritten.
        ec = rinomina(da, a);
        if (ec) {
            r.problemi += voce + ec.message();
            continue;
        }
        // FATTO is appended only after the rename succeeds; dopoOgni receives the 1-based number
        // of the move.
        registra(l, "FATTO ", i);
        if (dopoOgni)
            dopoOgni(static_cast<long>(i + 1));
    }
    sincronizzaCartella(l.radice);
    return r;
}

void togliSeVuota(const fs::path &cartella)
{
    std::error_code ec;
    // Only an empty folder is removed; every error is ignored.
    if (fs::is_directory(cartella, ec) && fs::is_empty(cartella, ec))
        fs::remove(cartella, ec);
}

Resoconto annulla(const fs::path &radice, const std::vector<Spostamento> &spostamenti)
{
    Resoconto r;
    if (radiceAssente(radice)) {
        if (!spostamenti.empty())
            r.problemi = "\r\n  la cartella degli allegati " + radice.string()
                + " non è raggiungibile o è vuota: nessuna cartella è tornata al suo posto.";
        return r;
    }
    // Undone last move first. With A -> B then C -> A, undoing C -> A frees A so that B -> A can
    // follow. An empty list runs no iteration.
    for (std::size_t k = spostamenti.size(); k-- > 0;) {
        const Spostamento &s = spostamenti[k];
        const fs::path da = radice / s.da, a = radice / s.a;
        if (!nomeAmmesso(s.da) || !nomeAmmesso(s.a) || !dentroRadice(radice, s.da) || !dentroRadice(radice, s.a)) {
            r.problemi += "\r\n  " + a.string() + " -> " + da.string() + ": nome non ammesso";
            continue;
        }
        const fs::path marcatore = fs::path(a.string() + std::string(EstensioneContrassegno));
        const bool c = esiste(da), d = esiste(a);
        std::error_code ec;
        if (c && d) {
            r.problemi += "\r\n  i documenti di " + s.da + " sono in " + a.string() + ": la cartella " + da.string()
                + " è stata creata nel frattempo (riunire a mano i documenti delle due cartelle)";
            continue;
        }
        // Only the target is present, so the move happened and goes back. If only the source is
        // present, the move never happened and there is nothing to rename.
        if (d) {
            ec = rinomina(a, da);
            if (ec) {
                r.problemi += "\r\n  i documenti di " + s.da + " sono in " + a.string() + ": non possono tornare in "
                    + da.string() + " (" + ec.message() + ")";
                continue;
            }
        } else if (!c) {
            r.avvisi += "\r\n  la cartella " + da.string() + " non si trova più, né in " + a.string() + ": nulla da "
                "rimettere al suo posto";
        }
        // The marker and any unfinished ".tmp" of it are removed in every case, including after a
        // failed rename back.
        if (!s.contrassegno.empty()) {
            fs::remove(marcatore, ec);
            fs::remove(fs::path(marcatore.string() + ".tmp"), ec);  // a marker never written whole
        }
        if (s.a.find('/') != std::string::npos)
            togliSeVuota(a.parent_path());
    }
    sincronizzaCartella(radice);
    return r;
}

// After the work: the markers of folders brought back from a folder set
// apart go, and so do folders set apart left empty.
void pulisci(const fs::path &radice, const std::vector<Spostamento> &spostamenti)
{
    for (const Spostamento &s : spostamenti) {
        if (s.da.find('/') == std::string::npos || !nomeAmmesso(s.da) || !dentroRadice(radice, s.da))
            continue;
        const fs::path da = radice / s.da;
        std::error_code ec;
        // A source still present was not moved, so its marker stays.
        if (!esiste(da))
            fs::remove(fs::path(da.string() + std::string(EstensioneContrassegno)), ec);
        togliSeVuota(da.parent_path());
    }
}

bool marcaPresente(db::Connection &conn, const std::string &tipo, const std::string &marca)
{
    // The mark row is the one Giornale::apri inserts; finding it tells whether that insert was
    // committed.
    return conn.open("SELECT COUNT(*) FROM TABELLE WHERE TIPO = ? AND COD = ?", {tipo, marca}).field(0).toInt() > 0;
}

// The mark of a journal closed (committed and done), then the journal
// itself: a program that stops in between finds the journal closed at its
// next start and does the rest. False (the journal kept) when the mark
// cannot be removed now.
bool togli(db::Connection &conn, const std::string &tipo, const std::string &marca, const fs::path &file)
{
    try {
        // Any database error keeps the journal; completa reports it and the next start tries
        // again.
        conn.execute("DELETE FROM TABELLE WHERE TIPO = ? AND COD = ?", {tipo, marca});
    } catch (const std::exception &) {
        return false;
    }
    std::error_code ec;
    // Removed only after the row is gone. If the program stops in between, the journal is found
    // closed, and removing its mark again simply deletes no row.
    fs::remove(file, ec);
    sincronizzaCartella(file.parent_path());
    return true;
}

struct Chiuso {
    std::string tipo, marca;
    fs::path file;
};

struct Completamento {
    std::string avviso;
    // Handled by completa only after the lock scope ends.
    std::vector<Chiuso> chiusi;  // marks and journals to remove once the lock is released
};

// A journal this program will never apply is told at every start until
// the user takes it away: how.
std::string finoAlla(const fs::path &file)
{
    return "\r\nQuesto avviso si ripete a ogni avvio finché il file " + file.string()
        + " resta dov'è: spostarlo fuori dalla cartella " + file.parent_path().string()
        + " (per conservarlo) o eliminarlo fa cessare l'avviso.";
}

void completaUno(db::Connection &conn, const fs::path &file, const fs::path &radice, Completamento &esito)
{
    std::error_code ec;
    const std::optional<Letto> g = leggi(file);
    if (!g) {
        esito.avviso += "\r\n\r\nIl file " + file.string()
            + " di uno spostamento di cartelle degli allegati non terminato non è leggibile: controllare i nomi delle "
              "cartelle degli allegati, poi eliminare il file."
            + finoAlla(file);
        return;
    }
    std::vector<bool> fatti = g->fatti;
    const bool indietro = g->momento == Momento::PrimaDelCommit;
    // A closed journal needs no files moved, only the mark and the file removed, so the root is
    // not even compared.
    if (g->chiuso) {
        esito.chiusi.push_back(Chiuso{g->tipoMarca, g->marca, file});
        return;
    }
    // A journal for another root is kept untouched and reported at every start.
    if (!stessaRadice(g->radice, radice)) {
        esito.avviso += "\r\n\r\nIl file " + file.string() + " (" + g->descrizione + ") riguarda la cartella "
            + g->radice.string() + ", non la cartella degli allegati di questo programma (" + radice.string()
            + "): non è stato applicato ed è conservato. Le cartelle interessate sono:"
            + elenco(g->spostamenti, indietro)
            + "\r\nSe il programma è stato spostato o copiato, sistemare a mano queste cartelle dentro "
            + radice.string() + ", poi eliminare il file." + finoAlla(file);
        return;
    }
    bool registrata = false;
    try {
        // A database error leaves the journal as it is, to retry at the next start.
        registrata = marcaPresente(conn, g->tipoMarca, g->marca);
    } catch (const std::exception &e) {
        esito.avviso += "\r\n\r\nIl file " + file.string() + " (" + g->descrizione
            + ") non può essere completato ora: " + errori::testo(e) + "\r\nSi riproverà al prossimo avvio.";
        return;
    }
    Resoconto r;
    // DOPO and registered: finish the remaining moves. DOPO and not registered: nothing moved.
    // PRIMA and registered: the moves stand. PRIMA and not registered: undo them.
    if (g->momento == Momento::DopoIlCommit) {
        // Not registered: the transaction never committed and no folder moved.
        if (registrata)
            r = esegui(Lavoro{radice, g->spostamenti, fatti, file}, {});
    } else if (!registrata) {
        r = annulla(radice, g->spostamenti);
    }
    const std::string cosa = "(" + g->descrizione + ", file " + file.string() + ")";
    if (!r.avvisi.empty())
        esito.avviso += "\r\n\r\nCartelle degli allegati non trovate " + cosa + ":" + r.avvisi;
    // When r.fatto() is false the journal stays with its FATTO lines; the wording says "rimesse al
    // loro posto" only for an undo.
    if (!r.fatto()) {
        esito.avviso += "\r\n\r\nCartelle degli allegati che non possono ancora essere "
            + std::string(registrata || !indietro ? "spostate " : "rimesse al loro posto ") + cosa + ":" + r.problemi
            + "\r\nIl file è conservato: si riproverà al prossimo avvio.";
        return;
    }
    // Committed: tidy up, mark the journal CHIUSO, and leave the mark deletion until the lock is
    // released.
    if (registrata) {
        pulisci(radice, g->spostamenti);
        aggiungiRiga(file, "CHIUSO");
        esito.chiusi.push_back(Chiuso{g->tipoMarca, g->marca, file});
        return;
    }
    // Not committed: there is no mark to delete, so the journal goes at once.
    fs::remove(file, ec);
    sincronizzaCartella(file.parent_path());
}

// Journals left while another program keeps the lock: told, kept for the
// next start.
std::string lasciatiAlProssimoAvvio(const std::vector<fs::path> &sospesi)
{
    std::string file;
    for (const fs::path &f : sospesi)
        file += "\r\n  " + f.string();
    return "Spostamenti di cartelle degli allegati lasciati in sospeso.\r\n\r\nUn'altra postazione sta spostando "
           "le cartelle degli allegati: "
        + std::string(sospesi.size() == 1
                          ? "lo spostamento di cartelle descritto in questo file non può essere completato ora:"
                          : "gli spostamenti di cartelle descritti in questi file non possono essere completati ora:")
        + file + "\r\nSi riproverà al prossimo avvio.";
}

std::string completa(db::Connection &conn, bool attendi)
{
    Completamento esito;
    {
        // The block limits the lock's lifetime, so the database deletions below run with the lock
        // released.
        std::optional<Blocco> blocco;
        if (attendi) {
            // Necessario waits like the default constructor and throws CartelleOccupate if the
            // folders are still taken.
            blocco.emplace(Blocco::Necessario{});
        } else {
            // SeLibero only tries once, without waiting.
            blocco.emplace(Blocco::SeLibero{});
            if (blocco->occupato()) {
                // Another program of this folder is at work on its folders:
                // its journal stays its own until it ends. Journals left
                // wait for it a while; then they are the next start's.
                const std::vector<fs::path> sospesi = GiornaliInSospeso();
                // Only journals not yet closed count, so with none left the other program's work
                // is left alone and nothing is reported.
                if (sospesi.empty())
                    return {};
                // Second try with the normal wait, AttesaBlocco, which is 5000 ms by default.
                blocco.reset();
                blocco.emplace();
                // A lock file that cannot be opened leaves occupato false, so the work goes on
                // without the lock.
                if (blocco->occupato()) {
                    const std::vector<fs::path> ancora = GiornaliInSospeso();
                    return ancora.empty() ? std::string() : lasciatiAlProssimoAvvio(ancora);
                }
            }
        }
        const fs::path radice = RadiceAllegati();
        // Temporary files of journals that were never written whole.
        std::error_code ec;
        // Removes names such as "GiornaleCartelle_<mark>.txt.tmp" or "RinumeraCartelle.txt.tmp",
        // left by a scriviIntero that never finished.
        for (const auto &voce : fs::directory_iterator(programFolder(), ec)) {
            const std::string nome = voce.path().filename().string();
            if ((nome.rfind(kPrefissoGiornale, 0) == 0 || nome.rfind(kNomeRinumera, 0) == 0)
                && nome.size() > 4 && nome.compare(nome.size() - 4, 4, ".tmp") == 0) {
                std::error_code e2;
                fs::remove(voce.path(), e2);
            }
        }
        // Journals are completed oldest first, in the order GiornaliPresenti gives.
        for (const fs::path &file : GiornaliPresenti())
            completaUno(conn, file, radice, esito);
    }
    for (const Chiuso &c : esito.chiusi) {
        if (!togli(conn, c.tipo, c.marca, c.file))
            esito.avviso += "\r\n\r\nIl file " + c.file.string()
                + " di un'operazione terminata non può ancora essere eliminato (il database non risponde): si "
                  "riproverà al prossimo avvio.";
    }
    // Nothing to tell gives an empty string.
    if (esito.avviso.empty())
        return {};
    return "Spostamenti di cartelle degli allegati lasciati in sospeso." + esito.avviso;
}

} // namespace

// Escaping keeps the text on one line and free of field-splitting tabs: a tab becomes backslash
// plus "t", and a backslash is doubled.
std::string protetto(const std::string &s)
{
    std::string r;
    for (char ch : s) {
        if (ch == '\\')
            r += "\\\\";
        else if (ch == '\n')
            r += "\\n";
        else if (ch == '\r')
            r += "\\r";
        else if (ch == '\t')
            r += "\\t";
        else
            r += ch;
    }
    return r;
}

std::string sprotetto(const std::string &s)
{
    std::string r;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A lone trailing backslash is kept; an unknown escape keeps only its character, so
        // backslash plus "x" gives "x".
        if (s[i] != '\\' || i + 1 == s.size()) {
            r += s[i];
            continue;
        }
        const char c = s[++i];
        r += c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c;
    }
    return r;
}

// ---- Blocco -------------------------------------------------------------------------------

CartelleOccupate::CartelleOccupate() : db::DbError(FraseCartelleOccupate) {}

std::chrono::milliseconds AttesaBlocco()
{
    const std::chrono::milliseconds a = statoBlocco().attesa;
    // Zero or a negative wait means the default of 5000 ms.
    return a > std::chrono::milliseconds::zero() ? a : kAttesaBlocco;
}

void ImpostaAttesaBlocco(std::chrono::milliseconds attesa)
{
    // Applies to every later Blocco() in the process; 0 restores the default.
    statoBlocco().attesa = attesa;
}

Blocco::Blocco()
{
    const Presa p = prendi(AttesaBlocco());
    // Assente sets neither flag: the caller is neither holding the lock nor told that it is taken.
    preso_ = p == Presa::Presa;
    occupato_ = p == Presa::Occupata;
}

Blocco::Blocco(SeLibero)
{
    const Presa p = prendi(std::chrono::milliseconds::zero());
    preso_ = p == Presa::Presa;
    occupato_ = p == Presa::Occupata;
}

Blocco::Blocco(Necessario) : Blocco()
{
    if (occupato_)
        throw CartelleOccupate();
}

Blocco::~Blocco()
{
    rilascia();
}

void Blocco::rilascia()
{
    // Releases only a lock this object took, and only once, so an early rilascia leaves the
    // destructor with nothing to do.
    if (preso_)
        lascia();
    preso_ = false;
}

// ---- Giornale -----------------------------------------------------------------------------

Giornale::Giornale(std::string tipoMarca, Momento momento, fs::path radice, std::string descrizione,
                   std::vector<Spostamento> spostamenti, fs::path file)
    : tipoMarca_(std::move(tipoMarca)), descrizione_(std::move(descrizione)), momento_(momento),
      radice_(std::move(radice)), file_(std::move(file)), spostamenti_(std::move(spostamenti))
{
    // Every Giornale gets a fresh mark; without a given file, the journal is named after that mark
    // in the program folder.
    marca_ = nuovaMarca();
    if (file_.empty())
        file_ = programFolder() / (kPrefissoGiornale + marca_ + ".txt");
    fatti_.assign(spostamenti_.size(), false);
}

void Giornale::apri(db::Connection &conn)
{
    // Layout: header, moment, mark type, mark, root, escaped description, one line per move, then
    // FINE; done moves are appended later.
    std::string testo = std::string(kTesta) + "\n" + (momento_ == Momento::DopoIlCommit ? "DOPO" : "PRIMA") + "\n"
        + tipoMarca_ + "\n" + marca_ + "\n" + radice_.string() + "\n" + protetto(descrizione_) + "\n";
    for (const Spostamento &s : spostamenti_) {
        testo += s.da + "\t" + s.a;
        if (!s.contrassegno.empty())
            testo += "\t" + protetto(s.contrassegno);
        testo += "\n";
    }
    testo += "FINE\n";
    // The mark row goes in before the file is written. A write failure throws DbError after the
    // insert, leaving the row to the caller's error handling.
    conn.execute("INSERT INTO TABELLE (TIPO, COD, DES) VALUES (?, ?, NULL)", {tipoMarca_, marca_});
    if (!scriviIntero(file_, testo))
        throw db::DbError("Il file " + file_.string()
                          + " non può essere scritto: le cartelle degli allegati non possono essere spostate. "
                            "Nessun dato è stato modificato.");
}

Resoconto Giornale::esegui(const std::function<void(long)> &dopoOgni)
{
    // Each move done is appended to file_ as it happens.
    return cartelle::esegui(Lavoro{radice_, spostamenti_, fatti_, file_}, dopoOgni);
}

Resoconto Giornale::annulla()
{
    return cartelle::annulla(radice_, spostamenti_);
}

void Giornale::chiudi(bool annullato)
{
    // Undone: nothing needs tidying or a mark removed, so the journal goes at once.
    if (annullato) {
        std::error_code ec;
        fs::remove(file_, ec);
        sincronizzaCartella(file_.parent_path());
        return;
    }
    pulisci(radice_, spostamenti_);
    // The file is kept with CHIUSO until togliMarca deletes the mark.
    aggiungiRiga(file_, "CHIUSO");
}

void Giornale::togliMarca(db::Connection &conn)
{
    // The result is ignored: a failure leaves a closed journal, which completa finishes at the
    // next start.
    togli(conn, tipoMarca_, marca_, file_);
}

// ---- At start -----------------------------------------------------------------------------

fs::path RadiceAllegati()
{
    return programPath("ALLEGATI");
}

std::vector<fs::path> GiornaliPresenti()
{
    std::vector<std::pair<fs::file_time_type, fs::path>> trovati;
    std::error_code ec;
    for (const auto &voce : fs::directory_iterator(programFolder(), ec)) {
        const std::string nome = voce.path().filename().string();
        // Names ending ".tmp" never match, since the prefix form requires ".txt".
        const bool giornale = nome == kNomeRinumera
            || (nome.rfind(kPrefissoGiornale, 0) == 0 && nome.size() > 4 && nome.compare(nome.size() - 4, 4, ".txt") == 0);
        if (!giornale)
            continue;
        std::error_code e2;
        // A time that cannot be read comes back as file_time_type::min(), which sorts first.
        trovati.emplace_back(fs::last_write_time(voce.path(), e2), voce.path());
    }
    // Pairs sort by modification time, then by path when the times are equal.
    std::sort(trovati.begin(), trovati.end());
    std::vector<fs::path> v;
    for (auto &t : trovati)
        v.push_back(std::move(t.second));
    return v;
}

std::error_code RinominaSenzaSostituire(const fs::path &da, const fs::path &a)
{
    return rinomina(da, a);
}

bool ScriviFileIntero(const fs::path &file, const std::string &testo, bool sincrono)
{
    return scriviIntero(file, testo, sincrono);
}

std::vector<fs::path> GiornaliInSospeso()
{
    std::vector<fs::path> v;
    for (fs::path &file : GiornaliPresenti()) {
        const std::optional<Letto> g = leggi(file);
        // Unreadable journals count as pending too, along with every journal not yet CHIUSO.
        if (!g || !g->chiuso)
            v.push_back(std::move(file));
    }
    return v;
}

std::string CompletaGiornali(db::Connection &conn)
{
    return completa(conn, false);
}

std::string CompletaGiornaliInAttesa(db::Connection &conn)
{
    return completa(conn, true);
}

} // namespace vel::cartelle
