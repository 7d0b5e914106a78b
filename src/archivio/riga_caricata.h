#pragma once
// What a window loaded of a row, kept so that its save can tell whether
// another workstation changed the row meanwhile.
//
// A record loaded from a row keeps the values of the columns it read, as
// the engine gave them (Null, number or text; nothing trimmed or
// converted). Its save re-reads the row inside the save's transaction with
// the row locked (ClausolaBlocco) and writes over it only while every one
// of those columns still holds the value loaded; otherwise it writes
// nothing and the window tells the user and shows the row as it now
// stands. The row as written, read back inside the same transaction, is
// the record's next load.
//
// Why this is sound on both engines:
//   SQLite     a writing transaction holds the database's write lock from
//              its BEGIN (BEGIN IMMEDIATE): nobody writes between the
//              re-read and the write;
//   PostgreSQL the re-read is SELECT ... FOR UPDATE: it waits for a
//              transaction that holds the row, then returns the row as
//              that transaction left it (READ COMMITTED reads the newest
//              committed version), and keeps every other writer of the row
//              waiting until this transaction ends.
// On both a wait ends after the busy timeout (5 s): the save fails with
// DbError::Kind::Busy, its transaction rolled back, nothing written.
// The values are compared as read through the same driver both times, so
// doubles and Nulls compare exactly: a row that nobody touched is always
// equal to itself.
#include <string>
#include <string_view>
#include <vector>

namespace vel {
namespace db {
class Connection;
class Recordset;
class Value;
} // namespace db

namespace Caricamento {

class ValoriCaricati {
public:
    ValoriCaricati();
    // The named columns of the recordset's current row.
    ValoriCaricati(const db::Recordset &rs, const std::vector<std::string_view> &colonne);
    ValoriCaricati(const ValoriCaricati &);
    ValoriCaricati(ValoriCaricati &&) noexcept;
    ValoriCaricati &operator=(const ValoriCaricati &);
    ValoriCaricati &operator=(ValoriCaricati &&) noexcept;
    ~ValoriCaricati();

    // Nothing loaded (a record not read from a row): there is nothing to
    // compare, and Uguali is always true.
    bool vuoti() const { return colonne_.empty(); }

    // True when the recordset's current row holds the loaded value in
    // every loaded column but those named in `tranne` (names compared
    // without regard to case). A recordset at EOF never does, unless
    // nothing was loaded.
    bool Uguali(const db::Recordset &rs, const std::vector<std::string_view> &tranne = {}) const;

private:
    std::vector<std::string> colonne_;
    std::vector<db::Value> valori_;
};

// What a save that checks its loaded row did: written, or nothing written
// and why (the user is told `messaggio`).
struct EsitoRiga {
    enum class Tipo {
        Salvata,
        CodicePresente, // a new row's code is another row's
        TabellaPiena,   // a new row whose code was taken found no free code
        Sparita,        // the row loaded is no longer in the archive
        Modificata,     // another workstation changed it after it was loaded
    };
    Tipo tipo = Tipo::Salvata;
    std::string messaggio;
    ValoriCaricati riga; // the row as written (the record's next load)
};

// A delete removes only the row the user saw, and an annulment changes
// only that row: inside its transaction the row is read again by its key,
// locked as a save locks it, and compared with every column the window
// loaded. What that read found:
enum class StatoRiga {
    ComeCaricata,   // there, every loaded column as loaded: the delete goes on
    NienteCaricato, // the window loaded no row (a record begun as new): nothing to delete
    Sparita,        // no row under the key
    Modificata,     // the row under the key is not as loaded
};

// `select` reads the one row by its key (the values `chiave`);
// ClausolaBlocco is added to it. To be called inside the delete's
// transaction, which then keeps the row as it was found.
StatoRiga RigaDaEliminare(db::Connection &c, const std::string &select, const std::vector<db::Value> &chiave,
                          const ValoriCaricati &caricati);

// What a delete that checks its loaded row did: deleted, or nothing
// deleted and why (the user is told `messaggio`, and the window shows the
// archive as it now stands).
struct EsitoEliminazione {
    enum class Tipo {
        Eliminata,
        NienteCaricato, // the window showed no row from the archive: nothing deleted, nothing to tell
        Sparita,        // the row loaded is no longer in the archive
        Modificata,     // another workstation changed it after it was loaded
        Collegata,      // other rows name it: it may not be deleted (messaggio says which)
    };
    Tipo tipo = Tipo::Eliminata;
    std::string messaggio;
    bool eliminata() const { return tipo == Tipo::Eliminata; }
    // The archive changed under the row shown: the window reloads it.
    bool rifiutata() const { return tipo == Tipo::Sparita || tipo == Tipo::Modificata; }
};

// The refusal of a delete that found the row `stato` (not ComeCaricata):
// `sparita` or `modificata` is what the user is told.
EsitoEliminazione EliminazioneRifiutata(StatoRiga stato, std::string sparita, std::string modificata);

// The end of a SELECT that re-reads rows a save is about to check and
// write: " FOR UPDATE" on PostgreSQL, which locks them until the
// transaction ends; "" on SQLite, whose writing transaction already holds
// the whole database.
std::string ClausolaBlocco(const db::Connection &c);

} // namespace Caricamento
} // namespace vel
