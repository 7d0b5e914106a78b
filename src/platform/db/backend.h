#pragma once
// Internal: what an engine offers the Connection and Recordset classes.
// Nothing outside src/platform/db includes this header.
#include "platform/db/database.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vel::db::detail {

// How long a statement waits for a lock another connection holds before it
// fails with DbError::Kind::Busy: SQLite's busy timeout, and PostgreSQL's
// lock_timeout, set on every connection the ODBC engine opens to it.
inline constexpr int kBusyTimeoutMs = 5000;

// What a column holds, as far as the engine tells us; used to convert values
// assigned to a recordset field the way the column expects them.
enum class ColumnKind { Unknown, Integer, Real, Text };

struct Column {
    std::string name;
    ColumnKind kind = ColumnKind::Unknown;
};

// The rows of a snapshot, stored compactly: one 16-byte cell per value in
// row order, and the text of all cells in one arena. (A vector of Values
// per row made opening 30,000 customers mostly a matter of malloc.)
class CellTable {
public:
    explicit CellTable(size_t columns = 0) : columns_(columns) {}

    size_t columnCount() const { return columns_; }
    size_t rowCount() const { return columns_ ? cells_.size() / columns_ : 0; }
    size_t textBytes() const { return arena_.size(); }
    void reserveRows(size_t n) { cells_.reserve(n * columns_); }
    // Room for n rows holding `bytes` of text in all, taken at once: no
    // copy of what is stored as the table grows up to that.
    void reserve(size_t n, size_t bytes)
    {
        reserveRows(n);
        arena_.reserve(bytes);
    }
    // Gives back the room reserved beyond what the rows took, when that is
    // more than they took.
    void releaseSpare()
    {
        if (cells_.capacity() > 2 * cells_.size())
            cells_.shrink_to_fit();
        if (arena_.capacity() > 2 * arena_.size())
            arena_.shrink_to_fit();
    }

    // Filling: push exactly columnCount() values per row, in order.
    void pushNull() { cells_.push_back(Cell{}); }
    void pushInt(long long v);
    void pushReal(double v);
    void pushText(std::string_view v);
    void push(const Value &v);
    void appendRow(const std::vector<Value> &row);
    void appendRowFrom(const CellTable &other, size_t row);  // same columns

    Value get(size_t row, size_t col) const;
    bool isNull(size_t row, size_t col) const { return cell(row, col).kind == Null; }
    // The text of a text cell, read in place; false for any other kind.
    bool textView(size_t row, size_t col, std::string_view &out) const
    {
        const Cell &c = cell(row, col);
        if (c.kind != Text)
            return false;
        out = std::string_view(arena_).substr(c.text.offset, c.text.length);
        return true;
    }
    void set(size_t row, size_t col, const Value &v);
    void eraseRow(size_t row);

private:
    enum Kind : unsigned char { Null, Integer, Real, Text };
    struct Cell {
        union {
            long long integer;
            double real;
            struct {
                unsigned offset, length;
            } text;
        };
        Kind kind = Null;
        Cell() : integer(0) {}
    };
    const Cell &cell(size_t row, size_t col) const { return cells_[row * columns_ + col]; }
    Cell makeText(std::string_view v);

    size_t columns_;
    std::vector<Cell> cells_;
    std::string arena_;
};

struct ResultSet {
    std::vector<Column> columns;
    CellTable data;
};

class Backend {
public:
    virtual ~Backend() = default;

    virtual Engine engine() const = 0;
    virtual bool isPostgres() const { return false; }
    virtual bool isMdb() const { return false; }

    // One statement with bound parameters; returns the rows affected.
    virtual long long execute(std::string_view sql, const Params &params) = 0;
    // One query with bound parameters; every row is fetched.
    virtual ResultSet query(std::string_view sql, const Params &params) = 0;

    // The engine's own transaction (the outermost level; savepoints are
    // plain statements and go through execute()).
    virtual void beginTransaction() = 0;
    virtual void commitTransaction() = 0;
    virtual void rollbackTransaction() = 0;

    virtual std::vector<std::string> tableNames() = 0;

    // How long a statement waits for a lock another connection holds
    // (kBusyTimeoutMs unless changed; 0: it fails at once). An engine
    // without locks of its own ignores it.
    virtual void setLockWait(int ms) { (void)ms; }
};

std::unique_ptr<Backend> makeSqliteBackend(const std::string &path, bool create);
std::unique_ptr<Backend> makeOdbcBackend(const std::string &connectionString, bool mdb);

// The connection's shared state. Recordsets keep a weak reference to it, so
// writing back through a recordset whose connection is gone fails cleanly.
//
// A broken connection (DbError::Kind::ConnectionLost from the engine) is
// opened again through `reopen`, once per statement, when nothing is lost by
// doing so:
//   * a query outside a transaction is run again on the new connection;
//   * the first statement of a transaction (nothing of it has reached the
//     server yet) runs again in a new transaction on the new connection;
//   * a write outside a transaction is not repeated (the server may have
//     done it before the connection broke): the new connection serves the
//     next statement, and the error goes to the caller;
//   * later in a transaction the transaction is gone with the connection:
//     the error goes to the caller, every statement until the transaction's
//     rollback fails the same way, and the connection is opened again after.
// When the connection cannot be opened again, the error goes to the caller
// and the next statement tries again.
struct Session {
    std::unique_ptr<Backend> backend;
    int transactionDepth = 0;
    int failCountdown = 0;  // > 0: the statement that brings it to 0 fails
    // Opens the same database again; empty when the engine has no use for it
    // (SQLite, .mdb files).
    std::function<std::unique_ptr<Backend>()> reopen;
    bool lost = false;                 // the connection broke; reopened before the next statement
    std::string lostText;              // the engine's words when it broke
    int statementsInTransaction = 0;   // statements run since the outermost begin

    // Counts one statement for the failure hook; throws when it is the one.
    void countStatement();

    long long execute(std::string_view sql, const Params &params);
    ResultSet query(std::string_view sql, const Params &params);
    std::vector<std::string> tableNames();
    void beginTransaction();
    void endTransaction(bool commit);  // a rollback of a broken connection's transaction does nothing

private:
    enum class Retry { Never, Read };
    template <typename Run>
    auto guarded(Retry retry, Run run) -> decltype(run(*backend));
    void reconnect();
};

// Identifiers pasted into generated SQL (tables, columns): letters, digits
// and "_", not starting with a digit; a qualified name may hold dots.
bool isIdentifier(std::string_view name, bool allowQualified = false);
void checkIdentifier(std::string_view name, bool allowQualified = false);

// ASCII case-insensitive comparison of names.
bool sameName(std::string_view a, std::string_view b);

// Text helpers shared by the engines and the recordset search.
std::u32string foldCase(std::string_view utf8);      // case-folded code points
std::string upperUtf8(std::string_view utf8);        // full Unicode upper case
bool likeMatch(std::u32string_view text, std::u32string_view pattern, char32_t escape = 0);

// Hides the value of every PWD= / Password= item of a connection string or
// of a message that quotes one.
std::string hideSecrets(std::string text);

// The schema's spelling of a table or column name, or "" when unknown.
std::string_view schemaSpelling(std::string_view name);

// Splits a script into statements at ";" outside quotes and comments.
std::vector<std::string> splitScript(std::string_view script);

}  // namespace vel::db::detail
