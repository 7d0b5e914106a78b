#pragma once
// Moves of attachment folders that must stay in step with a transaction: a
// renumbering renames customer folders after its commit, an import or a
// restore sets folders apart before its commit. A journal, written whole
// before the first move, lists the moves; the transaction records the
// journal's mark in TABELLE; so whatever moment the program dies at, the
// next start (CompletaGiornali) knows from the mark whether the transaction
// committed and brings the folders in step:
//
//   moves after the commit (DopoIlCommit)
//     committed      the moves not done yet are done
//     not committed  no folder moved: the journal is dropped
//   moves before the commit (PrimaDelCommit)
//     committed      the folders are where the commit wants them: dropped
//     not committed  the moves done are undone, last first
//
// Rules every journal keeps:
//   * it acts only inside this program folder's ALLEGATI/: a journal whose
//     root is another folder (a program folder copied or moved after a
//     crash, a root that is the program folder itself) is refused, kept
//     and told; every name is one or two folder names under the root;
//   * it is kept, with its mark, until every move is done (or undone): a
//     move that cannot be done now is told, with the folders it concerns,
//     and tried again at the next start; none is dropped in silence;
//   * a move is done when its source is gone and its target is there; both
//     there means another program took the target name meanwhile: nothing
//     is moved over it, the user is told; a source and target both missing
//     is told too (the whole root missing, or empty, is the root being
//     away: nothing is decided);
//   * moves are recorded as done one by one, so a chain of renames (a
//     folder moving onto the name another has just left) is never taken
//     for a conflict, nor replayed twice;
//   * nothing is ever moved onto an existing folder (rename without
//     replacing).
//
// All of it runs under one lock of the program folder (Blocco), which every
// change of the attachment folders takes: two programs sharing the folder
// never plan or replay moves at once, and a start never replays the journal
// of a program still at work. A transaction's database locks are always
// taken before this lock, never after. Nobody waits for the lock for ever:
// after a few seconds an operation that must move folders gives up, changes
// nothing and says so (CartelleOccupate); a start leaves the journals to
// the next start and says so.
#include "platform/db/database.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace vel::cartelle {

// What the user is told when another program keeps the lock of the
// attachment folders past the wait.
inline constexpr const char *FraseCartelleOccupate =
    "Un'altra postazione sta spostando le cartelle degli allegati: non è stato modificato nulla, riprovare tra "
    "qualche istante.";

// Thrown where folders must move and another program keeps their lock past
// the wait. A db::DbError, so that the operation's transaction rolls back
// and every caller tells it as it tells a failure of the database; the
// user reads FraseCartelleOccupate alone (errori::testo).
class CartelleOccupate : public db::DbError {
public:
    CartelleOccupate();
};

// How long Blocco waits for another program to release the lock: 5 s, as
// long as the database waits for another user's lock.
std::chrono::milliseconds AttesaBlocco();
// Tests: another wait (zero: back to 5 s).
void ImpostaAttesaBlocco(std::chrono::milliseconds attesa);

// The lock of the attachment folders of this program folder: an advisory
// lock on a file of the program folder, which the system releases when a
// program dies. It nests within one program. While it waits for another
// program, the windows go on painting (what the user types or clicks waits).
// Where the file cannot be opened (a read-only program folder) it holds
// nothing, and the work goes on without it.
class Blocco {
public:
    // Waits for the lock, at most AttesaBlocco(); never throws: occupato()
    // when another program kept it.
    Blocco();
    struct SeLibero {};
    explicit Blocco(SeLibero);  // takes it only when no other program holds it
    struct Necessario {};
    // Waits as Blocco(); throws CartelleOccupate when another program kept it.
    explicit Blocco(Necessario);
    Blocco(const Blocco &) = delete;
    Blocco &operator=(const Blocco &) = delete;
    ~Blocco();
    bool preso() const { return preso_; }
    // Not taken because another program holds it.
    bool occupato() const { return occupato_; }
    void rilascia();

private:
    bool preso_ = false;
    bool occupato_ = false;
};

// One move under the root. `da` and `a` are one folder name, or a folder
// set apart and its name inside ("SOSTITUITE_NUVA_01_20240305/OP01A000001").
// `contrassegno`, when not empty, is written beside the target ("<a>.titolare")
// before the move, and removed when the move is undone.
struct Spostamento {
    std::string da, a;
    std::string contrassegno;
};

enum class Momento { DopoIlCommit, PrimaDelCommit };

// A text kept on one line of a journal or of a folder's marker: backslashes,
// line ends and tabs escaped (protetto), and read back (sprotetto).
std::string protetto(const std::string &testo);
std::string sprotetto(const std::string &riga);

// What a pass over the moves found, in the user's words, one line per
// folder: problems keep the journal (tried again at the next start);
// notices (a folder gone from both places) are told once.
struct Resoconto {
    std::string problemi, avvisi;
    bool fatto() const { return problemi.empty(); }
};

// The journal of one operation. The caller holds a Blocco from before it
// plans the moves until the journal is closed.
class Giornale {
public:
    // `tipoMarca`: the TIPO of its mark in TABELLE (four letters);
    // `descrizione`: what the operation was, in words, for the user;
    // `file`: where it is written (empty: a file of its own in the program
    // folder, GiornaleCartelle_<mark>.txt).
    Giornale(std::string tipoMarca, Momento momento, std::filesystem::path radice, std::string descrizione,
             std::vector<Spostamento> spostamenti, std::filesystem::path file = {});
    Giornale(const Giornale &) = delete;
    Giornale &operator=(const Giornale &) = delete;

    bool vuoto() const { return spostamenti_.empty(); }
    const std::filesystem::path &file() const { return file_; }
    const std::vector<Spostamento> &spostamenti() const { return spostamenti_; }

    // Writes the journal, whole or not at all (a temporary file flushed to
    // disk and renamed over its name), and records its mark on `conn`,
    // inside the caller's transaction. Throws db::DbError (the journal
    // cannot be written; nothing was moved).
    void apri(db::Connection &conn);

    // Does the moves in their order, each recorded in the journal once
    // done, `dopoOgni` called after each with its number (from 1). The
    // problems are the moves that could not be done.
    Resoconto esegui(const std::function<void(long)> &dopoOgni = {});

    // Undoes the moves done, last first (PrimaDelCommit, when the
    // transaction did not commit). The problems say where the files of a
    // folder that could not be put back are, and what is in the way.
    Resoconto annulla();

    // The journal's work is over, committed and done: markers of folders
    // brought back from a folder set apart are removed, and so are folders
    // set apart left empty, and the journal is marked closed. With
    // `annullato` (every move undone after a rollback: no mark was ever
    // committed) the journal file goes at once. Errors are ignored.
    void chiudi(bool annullato = false);
    // Then, with the lock released, the mark, and then the closed journal
    // (a program that stops in between finds the journal closed at its next
    // start, which removes both). A mark that cannot be removed now keeps
    // the journal for the next start.
    void togliMarca(db::Connection &conn);

private:
    std::string tipoMarca_, marca_, descrizione_;
    Momento momento_;
    std::filesystem::path radice_, file_;
    std::vector<Spostamento> spostamenti_;
    std::vector<bool> fatti_;
};

// Brings in step every journal this program folder holds (the customer
// renumbering's and those of the imports and restores), under the lock;
// the start calls it. A journal whose program is still at work is left to
// it: when the lock is not free and journals are left, it waits for the
// lock a while (Blocco), then leaves them to the next start and tells so
// (with no journal left there is nothing to do or tell). Returns what the
// user must be told (empty when every journal was completed or there was
// none). Database errors are told the same way; nothing is thrown.
std::string CompletaGiornali(db::Connection &conn);

// The same, waiting for the lock: for the operations that plan moves,
// which must find no journal left before they begin. Throws
// CartelleOccupate (nothing done) when another program keeps the lock past
// the wait.
std::string CompletaGiornaliInAttesa(db::Connection &conn);

// The journals this program folder holds, and those of them with moves
// left (every journal but the closed ones, whose work is over).
std::vector<std::filesystem::path> GiornaliPresenti();
std::vector<std::filesystem::path> GiornaliInSospeso();

// The attachments root of this program folder, <program folder>/ALLEGATI,
// the only root a journal may act in.
std::filesystem::path RadiceAllegati();

// Renames a file or folder, never over anything at the target (the target
// existing is an error: file_exists).
std::error_code RinominaSenzaSostituire(const std::filesystem::path &da, const std::filesystem::path &a);

// Writes a file whole or not at all (a temporary file renamed over it);
// `sincrono` flushes it and its folder to disk first. False when it failed
// (nothing left behind).
bool ScriviFileIntero(const std::filesystem::path &file, const std::string &testo, bool sincrono);

} // namespace vel::cartelle
