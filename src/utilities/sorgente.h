#pragma once
// The database of a sibling program, read for an import.
//
// Two kinds of file stand behind the same interface:
//   * a Jet .mdb file, read through unixODBC and mdbtools' driver. That
//     driver understands little SQL, so it only ever receives
//     "SELECT * FROM <table>"; every filter and every sort happens here, on
//     the rows read. Rows are fetched forward only, columns are described
//     with real length pointers, and the Jet 3 character set is set before
//     the driver loads;
//   * any file our data layer opens (an SQLite file holding the same
//     tables), read with the same single query.
// Text from either kind is UTF-8 when it is valid UTF-8, else it is read as
// Windows-1252 (testoSorgente); then it is normalised as the user meant it
// (testo::Normalizza: composed, a tab or other control character a blank,
// what shows nothing gone), codes included, before an import judges or
// stores it.
// Only a Vondema registration's ODAT, which carries the operation's
// description, keeps its line breaks.
// The kind is decided by the file's first bytes, whatever its name.
//
// A source is opened read-only for one import and closed when the object
// goes. Table and column names match without regard to case.
#include "platform/db/database.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vel::utilita {

// A whole table of the source, in the order the source returned it, its
// texts normalised.
class TabellaSorgente {
public:
    TabellaSorgente() = default;
    TabellaSorgente(std::vector<std::string> colonne, std::vector<std::vector<db::Value>> righe);

    const std::vector<std::string> &colonne() const { return colonne_; }
    std::size_t righe() const { return righe_.size(); }
    // The column's index (names compared ignoring case), -1 when missing.
    int indice(std::string_view colonna) const;
    // The value of a column in a row; Null when the column is missing.
    const db::Value &valore(std::size_t riga, std::string_view colonna) const;
    const db::Value &valore(std::size_t riga, int indice) const;

private:
    std::vector<std::string> colonne_;
    std::vector<std::vector<db::Value>> righe_;
};

class SorgenteDati {
public:
    virtual ~SorgenteDati() = default;
    // Every row of the table. A table the source does not have throws
    // db::DbError; a name that is not a plain identifier too.
    virtual TabellaSorgente leggi(std::string_view tabella) = 0;
    // Whether the source holds the table (name compared ignoring case).
    virtual bool haTabella(std::string_view tabella) = 0;
    // "mdb" or "database", for messages and tests.
    virtual std::string tipo() const = 0;
};

// Opens the file as a source: a Jet file through mdbtools, an SQLite file
// through our data layer. A missing or unreadable file throws db::DbError
// with a sentence for the user.
std::unique_ptr<SorgenteDati> apriSorgente(const std::filesystem::path &file);

// A source over a connection our data layer already opened (owned).
std::unique_ptr<SorgenteDati> sorgenteDaConnessione(std::unique_ptr<db::Connection> conn);

// A Jet file through the mdbtools ODBC driver (VEL_MDB_DRIVER may name
// another driver file). Throws db::DbError when the driver or the file is
// missing.
std::unique_ptr<SorgenteDati> apriSorgenteMdb(const std::filesystem::path &file);

// A text read from a source: kept as it is when it is valid UTF-8, else read
// as Windows-1252 (the sibling programs' own code page), so that no letter
// is lost and no invalid byte reaches the target.
std::string testoSorgente(std::string bytes);
bool utf8Valido(std::string_view s);

// Every statement text sent to an mdbtools driver since the last call
// (tests check that it only ever receives "SELECT * FROM <table>").
std::vector<std::string> istruzioniInviateMdb(bool svuota = true);

} // namespace vel::utilita
