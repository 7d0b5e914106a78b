#pragma once
// Data access for the program: one Connection per database, client-side
// snapshot Recordsets, and a small error type.
//
// Two engines sit behind the same interface: SQLite (the desktop database)
// and ODBC (PostgreSQL for the shared edition, the read-only .mdb files of
// the sibling programs through the mdbtools driver).
//
// Rules for callers, so that the same SQL runs on every engine:
//   * every value travels as a bound parameter ("?"), never pasted into SQL;
//   * concatenation is "||", aliases are "double-quoted", identifiers are
//     written plainly (no [brackets]); "DELETE FROM t", never "DELETE * FROM";
//   * no engine-specific types or functions: UPPER, LOWER, TRIM, SUBSTR,
//     LENGTH, COALESCE, ABS, ROUND are safe everywhere;
//   * every LIKE goes through containsClause() with a pattern from
//     containsPattern() or startsWithPattern(): they escape % and _ typed by
//     the user and ignore case on every engine (a bare LIKE ignores ASCII
//     case on SQLite and no case at all on PostgreSQL);
//   * bind numbers for numeric columns and text for text columns (SQLite
//     and PostgreSQL convert a mismatch, but not always alike);
//   * unquoted names come back in the schema's spelling (OCOD, not ocod) on
//     every engine; an alias keeps its case when it is double-quoted.
// A Connection and its Recordsets belong to one thread (the GUI thread).
// DbError is the only exception the layer throws for database trouble.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vel::db {

enum class Engine { SQLite, Odbc };

// Every failure of the layer. code() is the engine's native error code
// (SQLite result code, ODBC native error) or -1 for our own checks.
// The message is meant for the "Errore" box: the engine's own diagnostic
// text (never a password), or a sentence of ours in Italian. kind() tells
// the failures a user is told about in words of their own.
class DbError : public std::runtime_error {
public:
    enum class Kind {
        Other,
        DuplicateKey,    // the statement broke a primary key or unique index
        Busy,            // another connection held the database (SQLite) or a lock (PostgreSQL)
                         // past the busy timeout, 5 s
        ConnectionLost,  // the connection broke (and could not be opened again)
    };
    explicit DbError(const std::string &message, int code = -1, std::string sqlState = {},
                     bool duplicateKey = false);
    DbError(const std::string &message, Kind kind, int code = -1, std::string sqlState = {});
    int code() const { return code_; }
    // Five-character SQLSTATE from ODBC ("23505"...), empty for SQLite.
    const std::string &sqlState() const { return sqlState_; }
    Kind kind() const { return kind_; }
    bool duplicateKey() const { return kind_ == Kind::DuplicateKey; }
    bool connectionLost() const { return kind_ == Kind::ConnectionLost; }

private:
    int code_;
    std::string sqlState_;
    Kind kind_;
};

// Null, 64-bit integer, double or UTF-8 text.
class Value {
public:
    Value();
    Value(std::nullptr_t);
    Value(int v);
    Value(long v);
    Value(long long v);
    Value(double v);
    Value(bool v);
    Value(std::string v);
    Value(std::string_view v);
    Value(const char *v);

    bool isNull() const;
    bool isText() const;
    bool isNumber() const;
    bool isInteger() const;

    std::string toText() const;  // "" for Null; numbers in the classic locale
    long long toInt() const;     // 0 for Null; text parsed leniently ("" -> 0)
    double toDouble() const;     // 0.0 for Null; text parsed leniently

    bool operator==(const Value &other) const;

private:
    std::variant<std::monostate, long long, double, std::string> v_;
};

using Params = std::vector<Value>;

// Where a recordset writes back: the table and its key columns.
// An empty table makes the recordset read-only.
struct Updatable {
    std::string table;
    std::vector<std::string> keys;
};

class Connection;
namespace detail {
struct Session;
}

// A client-side snapshot: every row is fetched when the recordset opens, so
// the row count is known at once and later changes in the database do not
// show. Navigation never throws: moving past either end stops at BOF/EOF.
// Reading a field at BOF/EOF gives Null.
//
// Writing back (Updatable recordsets only) follows the client-cursor model:
// set() on the current row starts an edit, addNew() a new row; update()
// writes the assigned columns alone (INSERT, or UPDATE ... WHERE the key as
// it was loaded); moving to another row or calling addNew() while an edit is
// pending updates first. A value set on a numeric column is converted to a
// number (empty text becomes Null), on a text column to text.
// deleteCurrent() deletes the row by its key; the deleted row stays current
// (reading Null) until the next move, so "delete, moveNext" walks on to the
// row that followed it.
class Recordset {
public:
    Recordset();
    Recordset(Recordset &&other);             // leaves other empty (EOF, no fields)
    Recordset &operator=(Recordset &&other);
    Recordset(const Recordset &) = delete;
    Recordset &operator=(const Recordset &) = delete;
    ~Recordset();

    long recordCount() const;
    bool eof() const;
    bool bof() const;
    void moveFirst();
    void moveNext();
    void movePrevious();
    void moveLast();
    long position() const;  // 0-based row index; -1 at BOF, recordCount() at EOF
    void setPosition(long row);

    int fieldCount() const;
    std::string fieldName(int i) const;           // alias case kept
    bool hasField(std::string_view name) const;   // case-insensitive
    Value field(std::string_view name) const;     // DbError if no such field; Null at EOF/BOF
    Value field(int i) const;
    // The current row's value of field i when it is a text, read in place
    // (valid until the recordset moves or changes); false for any other
    // value, and while a row is being edited or added.
    bool textView(int i, std::string_view &out) const;

    // Writing back (Updatable recordsets only; the query must return the
    // table's own column names, the key columns among them). The row is
    // found by the table key as it was loaded, and only the assigned
    // columns are written.
    void addNew();
    void set(std::string_view column, Value v);
    void update();
    void deleteCurrent();
    void cancelUpdate();
    bool editing() const;

    // Searches the snapshot from the current row on (the town type-ahead).
    // op "=": numbers by value, text exactly. op "LIKE": % and _ wildcards,
    // a backslash makes the next character literal (patterns from
    // Connection::startsWithPattern() are ready), case ignored. Lands on the
    // row and returns true, or leaves the position at EOF and returns false.
    bool find(std::string_view column, std::string_view op, const Value &v);

    struct Impl;

private:
    friend class Connection;
    std::unique_ptr<Impl> d;
};

// One connection to a database; used from one thread (the GUI thread).
class Connection {
public:
    // Opens an SQLite file; never creates it unless create is true.
    static std::unique_ptr<Connection> openSqlite(const std::string &path, bool create = false);
    // Opens any ODBC source by its full connection string. A string naming
    // the mdbtools driver or a .mdb DBQ gives a read-only .mdb connection.
    // Error texts never show the PWD= / Password= value.
    // When the server goes away (restarted, network lost), the connection
    // is opened again by itself: a query outside a transaction, or the first
    // statement of a transaction, runs again on the new connection; a write
    // outside a transaction, or a transaction under way, fails with
    // DbError::Kind::ConnectionLost (the transaction is gone: every further
    // statement of it fails alike until it is rolled back), and the next
    // statement opens the connection again. Session settings made with SET
    // do not survive this: put them in the connection string. On
    // PostgreSQL every connection (a reopened one too) waits for a lock
    // another connection holds at most as long as SQLite's busy timeout
    // (lock_timeout), then fails with DbError::Kind::Busy.
    static std::unique_ptr<Connection> openOdbc(const std::string &connectionString);
    // Opens a Jet .mdb file read-only through mdbtools' ODBC driver (the
    // environment variable VEL_MDB_DRIVER may name another driver file).
    // Such a connection runs no statements; open() takes only
    //   SELECT * | col, ... FROM table [WHERE col = ? [AND col = ? ...]]
    //     [ORDER BY col [DESC], ...]
    // reading the whole table and filtering, sorting and projecting on our
    // side: text compares ignoring case, Nulls sort first (as Jet does).
    static std::unique_ptr<Connection> openMdb(const std::string &path);

    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
    ~Connection();

    Engine engine() const;
    bool isPostgres() const;
    bool isMdb() const;
    bool readOnly() const;

    long long execute(std::string_view sql, const Params &p = {});  // rows affected
    Recordset open(std::string_view sql, const Params &p = {}, Updatable u = {});
    // Runs a trusted script of several statements separated by ";" (schema
    // files); no parameters. Each statement counts for failAtStatement().
    void executeScript(std::string_view script);

    // Transactions nest: an inner begin() makes a savepoint, and its
    // rollback() undoes the inner work alone. A failing commit() rolls the
    // whole transaction back before it throws.
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const;

    // Inside a transaction: keeps every other connection from allocating a
    // key or number of `table` for `agency` until this transaction ends, so
    // that reading the highest key and writing the row cannot interleave
    // with another user's. On SQLite begin() already takes the database's
    // write lock (BEGIN IMMEDIATE; a second writer waits up to the busy
    // timeout, 5 s), so this adds nothing; on PostgreSQL it takes an
    // advisory lock held until commit or rollback (a second waits up to
    // the lock timeout, 5 s as well), one per schema. DbError outside a transaction;
    // DbError::Kind::Busy when another transaction keeps it too long.
    void lockAllocation(std::string_view table, std::string_view agency);

    // Case-insensitive LIKE that escapes % and _ on every engine:
    //   sql = "... WHERE " + c.containsClause("ARAG");
    //   c.open(sql, {Connection::containsPattern(typed)});
    // The clause takes any pattern made by the three helpers below; the
    // column may be qualified ("T_COMUNI.COMUNE").
    std::string containsClause(std::string_view column) const;
    static std::string containsPattern(std::string_view typed);    // "%" + text + "%"
    static std::string startsWithPattern(std::string_view typed);  // text + "%"
    static std::string escapeLike(std::string_view text);          // backslash before % _ and itself

    // Test hook: the n-th statement from now (1 = the next) throws DbError;
    // 0 switches it off.
    void failAtStatement(int n);

    // Names of the tables in the database (schema spelling where known).
    std::vector<std::string> tables();
    bool hasColumn(std::string_view table, std::string_view column);

private:
    friend class NoLockWait;
    explicit Connection(std::shared_ptr<detail::Session> session);
    std::shared_ptr<detail::Session> d;
};

// Rolls back on destruction unless commit() was called.
class Transaction {
public:
    explicit Transaction(Connection &c);
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();
    ~Transaction();

private:
    Connection &c_;
    bool done_ = false;
};

// While it lives, a statement of the connection that meets a lock another
// connection holds fails at once (DbError::Kind::Busy) instead of waiting
// for it: for a read made in passing (a caption brought up to date), which
// must never keep the user waiting while another workstation holds a
// table. Outside a transaction; the usual wait is back when it ends.
class NoLockWait {
public:
    explicit NoLockWait(Connection &c);
    NoLockWait(const NoLockWait &) = delete;
    NoLockWait &operator=(const NoLockWait &) = delete;
    ~NoLockWait();

private:
    Connection &c_;
};

}  // namespace vel::db
