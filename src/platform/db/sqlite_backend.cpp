// The SQLite engine, through its C API.
//
// The connection is opened read-write (created only when asked), with a busy
// timeout, foreign keys off, a page cache of up to 32 MiB and LIKE ignoring
// ASCII case (SQLite's default).
// UPPER and LOWER are replaced by Unicode-aware versions, so that
// Connection::containsClause() ignores the case of accented letters as it
// does on PostgreSQL.
#include "platform/db/backend.h"

#include <QString>
#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <iterator>
#include <list>
#include <string>
#include <unordered_map>

namespace vel::db::detail {

namespace {

void caseFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv, bool upper)
{
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const char *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    int len = sqlite3_value_bytes(argv[0]);
    QString q = QString::fromUtf8(text, len);
    QByteArray out = (upper ? q.toUpper() : q.toLower()).toUtf8();
    sqlite3_result_text(ctx, out.constData(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

void upperFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv) { caseFunction(ctx, argc, argv, true); }
void lowerFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv) { caseFunction(ctx, argc, argv, false); }

ColumnKind kindOfDeclaredType(const char *decl)
{
    if (!decl)
        return ColumnKind::Unknown;
    std::string t(decl);
    for (char &c : t)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    // SQLite's own affinity rules, in their order.
    if (t.find("INT") != std::string::npos)
        return ColumnKind::Integer;
    if (t.find("CHAR") != std::string::npos || t.find("CLOB") != std::string::npos ||
        t.find("TEXT") != std::string::npos)
        return ColumnKind::Text;
    if (t.find("REAL") != std::string::npos || t.find("FLOA") != std::string::npos ||
        t.find("DOUB") != std::string::npos)
        return ColumnKind::Real;
    return ColumnKind::Unknown;
}

// The connection's last error, with its kind: a broken key, or a database
// that another connection kept locked past the busy timeout.
DbError errorOf(sqlite3 *db)
{
    const int ext = sqlite3_extended_errcode(db);
    DbError::Kind kind = DbError::Kind::Other;
    if (ext == SQLITE_CONSTRAINT_PRIMARYKEY || ext == SQLITE_CONSTRAINT_UNIQUE)
        kind = DbError::Kind::DuplicateKey;
    else if ((ext & 0xFF) == SQLITE_BUSY || (ext & 0xFF) == SQLITE_LOCKED)
        kind = DbError::Kind::Busy;
    return DbError(sqlite3_errmsg(db), kind, ext);
}

// Prepares one statement; more than one in the text is refused.
sqlite3_stmt *prepare(sqlite3 *db, std::string_view sql)
{
    sqlite3_stmt *stmt = nullptr;
    const char *tail = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt, &tail);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        throw errorOf(db);
    }
    if (!stmt)
        throw DbError("Istruzione SQL vuota.");
    if (tail && std::string_view(tail).find_first_not_of(" \t\r\n;") != std::string_view::npos) {
        sqlite3_finalize(stmt);
        throw DbError("Una sola istruzione SQL alla volta: " + std::string(sql));
    }
    return stmt;
}

// The prepared statements of one connection, kept by their SQL text so that
// a statement run again (every row of a restore, every opening of a list)
// is not compiled again. At most kCapacity are kept; the one unused longest
// goes first. A statement is reset as soon as its run ends (its rows are
// all read into the snapshot by then), so none holds a read lock or keeps
// a table busy between runs; the engine recompiles it by itself when the
// schema changed meanwhile.
//
// A kept query also remembers how many rows and bytes of text its last run
// gave, so that the next run's snapshot takes its room at once instead of
// doubling it (and copying what it held) again and again as the rows come:
// a list opened again is read in memory of its size.
class StatementCache {
public:
    static constexpr size_t kCapacity = 64;

    struct Entry {
        std::string sql;
        sqlite3_stmt *stmt = nullptr;
        bool busy = false;
        size_t rows = 0, textBytes = 0;  // what the last run of the query gave
    };

    ~StatementCache() { clear(); }

    // The statement for sql, prepared now or taken from the cache; nullptr
    // when it is in use (a run inside a run), so the caller prepares its own.
    Entry *take(sqlite3 *db, std::string_view sql)
    {
        auto it = byText_.find(sql);
        if (it != byText_.end()) {
            Entry &e = *it->second;
            if (e.busy)
                return nullptr;
            order_.splice(order_.begin(), order_, it->second);
            e.busy = true;
            return &e;
        }
        sqlite3_stmt *stmt = prepare(db, sql);
        if (order_.size() >= kCapacity) {
            auto last = std::prev(order_.end());
            if (!last->busy) {
                byText_.erase(std::string_view(last->sql));
                sqlite3_finalize(last->stmt);
                order_.erase(last);
            }
        }
        order_.push_front(Entry{std::string(sql), stmt, true});
        byText_.emplace(std::string_view(order_.front().sql), order_.begin());
        return &order_.front();
    }

    // The run of the entry's statement is over: reset it (its bindings are
    // replaced by the next run's).
    void give(Entry *e)
    {
        sqlite3_reset(e->stmt);
        e->busy = false;
    }

    void clear()
    {
        for (Entry &e : order_)
            sqlite3_finalize(e.stmt);
        byText_.clear();
        order_.clear();
    }

private:
    std::list<Entry> order_; // most recently used first
    std::unordered_map<std::string_view, std::list<Entry>::iterator> byText_;
};

class Statement {
public:
    // From the cache when there is one and the statement is free; else a
    // statement of its own, finalized at the end.
    Statement(sqlite3 *db, std::string_view sql, StatementCache *cache = nullptr) : db_(db)
    {
        if (cache)
            kept_ = cache->take(db, sql);
        if (kept_) {
            cache_ = cache;
            stmt_ = kept_->stmt;
        } else {
            stmt_ = prepare(db, sql);
        }
    }
    ~Statement()
    {
        if (cache_)
            cache_->give(kept_);
        else
            sqlite3_finalize(stmt_);
    }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    void bind(const Params &params)
    {
        int expected = sqlite3_bind_parameter_count(stmt_);
        if (expected != static_cast<int>(params.size()))
            throw DbError("L'istruzione attende " + std::to_string(expected) + " parametri, ne ha ricevuti " +
                          std::to_string(params.size()) + ".");
        for (int i = 0; i < expected; ++i) {
            const Value &v = params[static_cast<size_t>(i)];
            int rc;
            if (v.isNull())
                rc = sqlite3_bind_null(stmt_, i + 1);
            else if (v.isInteger())
                rc = sqlite3_bind_int64(stmt_, i + 1, v.toInt());
            else if (v.isNumber())
                rc = sqlite3_bind_double(stmt_, i + 1, v.toDouble());
            else {
                std::string t = v.toText();
                rc = sqlite3_bind_text64(stmt_, i + 1, t.data(), t.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
            }
            if (rc != SQLITE_OK)
                fail(db_);
        }
    }

    // SQLITE_ROW or SQLITE_DONE; anything else throws.
    int step()
    {
        int rc = sqlite3_step(stmt_);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            fail(db_);
        return rc;
    }

    sqlite3_stmt *get() const { return stmt_; }
    // The cache's entry of a kept statement; nullptr for one of its own.
    StatementCache::Entry *kept() const { return kept_; }

    [[noreturn]] static void fail(sqlite3 *db) { throw errorOf(db); }

private:
    sqlite3 *db_;
    sqlite3_stmt *stmt_ = nullptr;
    StatementCache *cache_ = nullptr;
    StatementCache::Entry *kept_ = nullptr;
};

class SqliteBackend final : public Backend {
public:
    SqliteBackend(const std::string &path, bool create)
    {
        if (!create && !std::filesystem::exists(path))
            throw DbError("Database non trovato: " + path, SQLITE_CANTOPEN);
        // A connection is used by one thread at a time (a second thread
        // opens its own), so the engine need not lock on every call.
        int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
        int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
        if (rc != SQLITE_OK) {
            std::string msg = db_ ? sqlite3_errmsg(db_) : "memoria insufficiente";
            sqlite3_close(db_);
            db_ = nullptr;
            throw DbError("Apertura del database " + path + " non riuscita: " + msg, rc);
        }
        sqlite3_extended_result_codes(db_, 1);
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
        sqlite3_create_function_v2(db_, "upper", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, upperFunction,
                                   nullptr, nullptr, nullptr);
        sqlite3_create_function_v2(db_, "lower", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, lowerFunction,
                                   nullptr, nullptr, nullptr);
        try {
            execute("PRAGMA foreign_keys = OFF", {});
            // Up to 32 MiB of pages (the engine's default is 2 MiB): a list
            // of some tens of thousands of rows is read and sorted in memory
            // instead of going through a temporary file. Taken only as used.
            execute("PRAGMA cache_size = -32768", {});
            // Reading the catalogue tells a file that is no database at once.
            query("SELECT count(*) FROM sqlite_master", {});
        } catch (const DbError &e) {
            cache_.clear();
            sqlite3_close(db_);
            db_ = nullptr;
            throw DbError("Apertura del database " + path + " non riuscita: " + e.what(), e.kind(), e.code());
        }
    }

    ~SqliteBackend() override
    {
        // Every statement must be finalized before the connection closes.
        cache_.clear();
        sqlite3_close(db_);
    }

    Engine engine() const override { return Engine::SQLite; }

    long long execute(std::string_view sql, const Params &params) override
    {
        Statement st(db_, sql, &cache_);
        st.bind(params);
        while (st.step() == SQLITE_ROW) {
        }
        return sqlite3_stmt_readonly(st.get()) ? 0 : sqlite3_changes64(db_);
    }

    ResultSet query(std::string_view sql, const Params &params) override
    {
        Statement st(db_, sql, &cache_);
        st.bind(params);
        ResultSet out;
        sqlite3_stmt *s = st.get();
        // The first step comes before the columns are read: a kept
        // statement is compiled again there when the schema changed since
        // its last run, and "*" may then stand for other columns.
        int rc = st.step();
        const int n = sqlite3_column_count(s);
        out.columns.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            const char *name = sqlite3_column_name(s, i);
            out.columns.push_back({name ? name : "", kindOfDeclaredType(sqlite3_column_decltype(s, i))});
        }
        out.data = CellTable(static_cast<size_t>(n));
        StatementCache::Entry *kept = st.kept();
        if (kept && rc == SQLITE_ROW)
            out.data.reserve(kept->rows, kept->textBytes);
        for (; rc == SQLITE_ROW; rc = st.step()) {
            for (int i = 0; i < n; ++i) {
                switch (sqlite3_column_type(s, i)) {
                case SQLITE_INTEGER:
                    out.data.pushInt(sqlite3_column_int64(s, i));
                    break;
                case SQLITE_FLOAT:
                    out.data.pushReal(sqlite3_column_double(s, i));
                    break;
                case SQLITE_NULL:
                    out.data.pushNull();
                    break;
                default: {
                    const unsigned char *t = sqlite3_column_text(s, i);
                    int len = sqlite3_column_bytes(s, i);
                    out.data.pushText(std::string_view(reinterpret_cast<const char *>(t), static_cast<size_t>(len)));
                }
                }
            }
        }
        if (kept) {
            kept->rows = out.data.rowCount();
            kept->textBytes = out.data.textBytes();
            // Fewer rows this time (another agency, a search): the room
            // they did not take goes back.
            out.data.releaseSpare();
        }
        return out;
    }

    void beginTransaction() override { execute("BEGIN IMMEDIATE", {}); }
    void commitTransaction() override { execute("COMMIT", {}); }
    void rollbackTransaction() override
    {
        if (!sqlite3_get_autocommit(db_))
            execute("ROLLBACK", {});
    }

    void setLockWait(int ms) override { sqlite3_busy_timeout(db_, ms); }

    std::vector<std::string> tableNames() override
    {
        ResultSet r = query("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' "
                            "ESCAPE '\\' ORDER BY name",
                            {});
        std::vector<std::string> out;
        for (size_t i = 0; i < r.data.rowCount(); ++i)
            out.push_back(r.data.get(i, 0).toText());
        return out;
    }

private:
    sqlite3 *db_ = nullptr;
    StatementCache cache_;
};

}  // namespace

std::unique_ptr<Backend> makeSqliteBackend(const std::string &path, bool create)
{
    return std::make_unique<SqliteBackend>(path, create);
}

}  // namespace vel::db::detail
