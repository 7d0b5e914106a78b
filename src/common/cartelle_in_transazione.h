#pragma once
// Folders set apart (and brought back) inside a transaction: an import
// that replaces or adds records, a restore. The folders move before the
// commit, following a journal (giornale_cartelle.h) whose mark the
// transaction records: a program that dies before the commit finds them
// put back at its next start, one that dies after finds them where the
// commit wants them. A failure before the commit puts them back at once
// (annulla), and says where the files of a folder that could not go back
// are.
//
//   cartelle::DaParteInTransazione d(radice, agenzia, daparte::Nuva, ...);
//   d.aggiungi(nome, titolari);               // for every folder concerned
//   db::Transaction t(conn); ...lock the agency...
//   d.esegui(conn, osservatore);             // journal, mark, moves
//   ...write the rows...
//   t.commit();
//   d.conferma(conn, osservatore);
//   // on any failure, after the rollback: d.annulla()
#include "common/cartelle_allegati.h"
#include "common/giornale_cartelle.h"
#include "platform/db/database.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace vel::cartelle {

// The steps of an operation that sets folders apart, for tests that stop
// the program at each: 1 the journal is written and no folder moved, 1 + k
// the k-th folder moved, PassoPrimaDelCommit every row written and the
// transaction not committed yet, PassoDopoCommit committed with the journal
// still there, 0 the journal closed and its mark still in TABELLE.
inline constexpr long PassoPrimaDelCommit = -1;
inline constexpr long PassoDopoCommit = -2;
using Osservatore = std::function<void(long passo)>;

class DaParteInTransazione {
public:
    // `radice` empty: no folders, nothing is done. The folders go into a
    // folder of their own for this operation named by `perche` (with _2,
    // _3 ... when that name is taken) when `propria`, else into the day's
    // shared one. `descrizione` names the operation in the journal and in
    // what the user is told; `motivo` goes into every marker; `data`
    // ("yyyymmdd") names the day in the folder's name (empty: today).
    DaParteInTransazione(std::filesystem::path radice, std::string agenzia, std::string_view perche, bool propria,
                         std::string descrizione, std::string motivo, std::string data = {});
    ~DaParteInTransazione();
    DaParteInTransazione(const DaParteInTransazione &) = delete;
    DaParteInTransazione &operator=(const DaParteInTransazione &) = delete;

    // A folder to set apart when it exists, with the records that owned it
    // (empty: not known). A name given twice counts once.
    void aggiungi(const std::string &nome, const std::vector<Titolare> &titolari);
    // A folder to bring back: "SET/NAME" (relative to the root) to `nome`,
    // after every folder set apart (which may free its name).
    void riporta(const std::string &relativa, const std::string &nome);

    // Takes the lock of the folders (after the caller's database locks),
    // lets `pianifica` add what depends on the folders as they are (it runs
    // under the lock), checks that no journal is left, writes the journal,
    // records its mark on `conn` and moves the folders. Throws db::DbError
    // when it cannot (the caller rolls back, then calls annulla):
    // CartelleOccupate, nothing moved, when another program keeps the lock
    // past the wait.
    void esegui(db::Connection &conn, const Osservatore &osservatore = {},
                const std::function<void(DaParteInTransazione &)> &pianifica = {});

    // After the commit: the journal is closed, then (the lock released) its
    // mark goes, then the journal.
    void conferma(db::Connection &conn, const Osservatore &osservatore = {});

    // After a rollback: every folder moved goes back. Returns "" when all
    // went back, else the sentence for the user naming where the files of
    // each folder that could not go back are (the journal is kept and the
    // next start tries again).
    std::string annulla();

    // What was done, for the user: the folders set apart and where.
    long daParte() const { return daParte_; }
    const std::filesystem::path &cartella() const { return cartella_; }
    const std::vector<std::string> &riportate() const { return riportate_; }
    // Folders not brought back because their place is taken: the folder set
    // apart and the folder in its place.
    const std::vector<std::pair<std::filesystem::path, std::filesystem::path>> &bloccate() const { return bloccate_; }

private:
    std::filesystem::path radice_;
    std::string agenzia_, perche_, descrizione_, motivo_, data_;
    bool propria_;
    struct Voce {
        std::string nome;
        std::vector<Titolare> titolari;
    };
    std::vector<Voce> voci_;
    std::unordered_set<std::string> nomi_;  // the names in voci_, each once
    std::vector<std::pair<std::string, std::string>> daRiportare_;
    std::optional<Blocco> blocco_;
    std::unique_ptr<Giornale> giornale_;
    std::filesystem::path cartella_;
    long daParte_ = 0;
    std::vector<std::string> riportate_;
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> bloccate_;
    bool mosse_ = false;
};

} // namespace vel::cartelle
