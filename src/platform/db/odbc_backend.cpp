// The ODBC engine, through unixODBC: PostgreSQL through psqlODBC, and the
// read-only Jet files of the sibling programs through mdbtools' driver.
//
// Everything crosses the driver manager in UTF-16 (the W functions and
// SQL_C_WCHAR), so text is never at the mercy of the process locale. Long
// text is read with SQLGetData in chunks. PostgreSQL folds unquoted names to
// lower case: a returned column name in lower case that the schema knows is
// given back in the schema's spelling, quoted aliases stay as they come.
//
// The mdbtools driver knows no parameters and no ORDER BY: for it, open()
// accepts the small SELECT of mdb_query.cpp, reads the whole table and
// filters, sorts and projects on our side.
#include "platform/db/backend.h"
#include "platform/db/mdb_query.h"

#include <QString>

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <algorithm>
#include <cctype>
#include <list>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>

namespace vel::db::detail {

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "unixODBC with 2-byte SQLWCHAR expected");

namespace {

std::u16string toWide(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toStdU16String();
}

std::string fromWide(const SQLWCHAR *w, size_t chars)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(w), static_cast<qsizetype>(chars)).toStdString();
}

// UTF-16 from the driver to UTF-8, appended to out; a lone surrogate
// becomes U+FFFD. Done by hand: this runs for every text cell fetched.
void appendUtf8(std::string &out, std::u16string_view in)
{
    for (size_t i = 0; i < in.size(); ++i) {
        char32_t c = in[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (in[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
}

SQLWCHAR *wptr(std::u16string &s) { return reinterpret_cast<SQLWCHAR *>(s.data()); }

struct Diagnostic {
    std::string text;
    std::string state;
    int native = 0;
};

Diagnostic diagnose(SQLSMALLINT type, SQLHANDLE handle)
{
    Diagnostic d;
    for (SQLSMALLINT rec = 1; rec <= 10; ++rec) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLWCHAR msg[1024];
        SQLSMALLINT len = 0;
        SQLRETURN rc = SQLGetDiagRecW(type, handle, rec, state, &native, msg, 1024, &len);
        if (!SQL_SUCCEEDED(rc))
            break;
        std::string st = fromWide(state, 5);
        std::string text = fromWide(msg, static_cast<size_t>(std::min<SQLSMALLINT>(len, 1023)));
        if (rec == 1) {
            d.state = st;
            d.native = static_cast<int>(native);
        }
        if (!d.text.empty())
            d.text += "; ";
        d.text += "[" + st + "] " + text;
    }
    if (d.text.empty())
        d.text = "errore ODBC senza diagnostica";
    return d;
}

// What a diagnostic says happened: a broken key; a lock another
// connection held past the lock timeout (55P03, PostgreSQL's
// lock_not_available); a broken connection (the class 08 states, and the
// server's shutdown states 57P01-57P03); else nothing we tell apart.
DbError::Kind kindOf(const Diagnostic &d)
{
    std::string lower = d.text;
    for (char &c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (d.state == "23505" ||
        (d.state.starts_with("23") &&
         (lower.find("unique") != std::string::npos || lower.find("duplicate") != std::string::npos)))
        return DbError::Kind::DuplicateKey;
    if (d.state == "55P03")
        return DbError::Kind::Busy;
    if (d.state.starts_with("08") || d.state == "57P01" || d.state == "57P02" || d.state == "57P03")
        return DbError::Kind::ConnectionLost;
    return DbError::Kind::Other;
}

[[noreturn]] void fail(SQLSMALLINT type, SQLHANDLE handle, const std::string &prefix = {})
{
    Diagnostic d = diagnose(type, handle);
    throw DbError(hideSecrets(prefix + d.text), kindOf(d), d.native, d.state);
}

void check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle)
{
    if (!SQL_SUCCEEDED(rc))
        fail(type, handle);
}

class Stmt {
public:
    explicit Stmt(SQLHDBC dbc)
    {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &h_)))
            fail(SQL_HANDLE_DBC, dbc);
    }
    // A handle owned by someone else (the statement cache).
    struct Borrowed {};
    Stmt(Borrowed, SQLHSTMT handle) : h_(handle), owned_(false) {}
    ~Stmt()
    {
        if (owned_)
            SQLFreeHandle(SQL_HANDLE_STMT, h_);
    }
    // Hands the handle over: the caller frees it.
    SQLHSTMT release()
    {
        owned_ = false;
        return h_;
    }
    Stmt(const Stmt &) = delete;
    Stmt &operator=(const Stmt &) = delete;
    SQLHSTMT get() const { return h_; }
    void check(SQLRETURN rc) const { detail::check(rc, SQL_HANDLE_STMT, h_); }

private:
    SQLHSTMT h_ = SQL_NULL_HSTMT;
    bool owned_ = true;
};

// Buffers of the bound parameters; they must outlive SQLExecute.
struct BoundParam {
    std::u16string text;
    SQLBIGINT integer = 0;
    SQLDOUBLE real = 0;
    SQLLEN indicator = 0;
};

enum class FetchAs { Integer, Real, Decimal, Text };

ColumnKind kindOf(SQLSMALLINT type, FetchAs &as)
{
    switch (type) {
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
    case SQL_BIT:
        as = FetchAs::Integer;
        return ColumnKind::Integer;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
        as = FetchAs::Real;
        return ColumnKind::Real;
    case SQL_NUMERIC:
    case SQL_DECIMAL:
        as = FetchAs::Decimal;
        return ColumnKind::Real;
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR:
        as = FetchAs::Text;
        return ColumnKind::Text;
    default:
        as = FetchAs::Text;
        return ColumnKind::Unknown;
    }
}

class OdbcBackend final : public Backend {
public:
    OdbcBackend(const std::string &connectionString, bool mdb) : mdb_(mdb)
    {
        if (mdb_)
            setenv("MDB_JET3_CHARSET", "CP1252", 0);  // before the driver loads
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_)))
            throw DbError("Inizializzazione ODBC non riuscita.");
        SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_))) {
            SQLFreeHandle(SQL_HANDLE_ENV, env_);
            throw DbError("Inizializzazione ODBC non riuscita.");
        }
        SQLSetConnectAttr(dbc_, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(15), 0);
        std::u16string conn = toWide(connectionString);
        // No buffer for the completed connection string: nothing reads it,
        // and filling one from the .mdb driver's answer makes the driver
        // manager read past the end of a heap block of its own.
        SQLRETURN rc = SQLDriverConnectW(dbc_, nullptr, wptr(conn), SQL_NTS, nullptr, 0, nullptr,
                                         SQL_DRIVER_NOPROMPT);
        if (!SQL_SUCCEEDED(rc)) {
            Diagnostic d = diagnose(SQL_HANDLE_DBC, dbc_);
            SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
            SQLFreeHandle(SQL_HANDLE_ENV, env_);
            throw DbError(hideSecrets("Connessione al database non riuscita: " + d.text), d.native, d.state);
        }
        connected_ = true;
        // Whether prepared statements outlive the end of a transaction.
        SQLUSMALLINT commit = SQL_CB_DELETE, rollback = SQL_CB_DELETE;
        SQLGetInfoW(dbc_, SQL_CURSOR_COMMIT_BEHAVIOR, &commit, sizeof commit, nullptr);
        SQLGetInfoW(dbc_, SQL_CURSOR_ROLLBACK_BEHAVIOR, &rollback, sizeof rollback, nullptr);
        keepAcrossTransactions_ = commit != SQL_CB_DELETE && rollback != SQL_CB_DELETE;
        SQLWCHAR name[128] = {};
        SQLSMALLINT nameLen = 0;
        if (SQL_SUCCEEDED(SQLGetInfoW(dbc_, SQL_DBMS_NAME, name, sizeof name, &nameLen))) {
            std::string dbms = fromWide(name, static_cast<size_t>(nameLen) / sizeof(SQLWCHAR));
            postgres_ = dbms.find("PostgreSQL") != std::string::npos;
        }
        if (postgres_)
            limitLockWaits();
    }

    ~OdbcBackend() override
    {
        clearCache();
        if (connected_) {
            if (inTransaction_)
                SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK);
            SQLDisconnect(dbc_);
        }
        SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
        SQLFreeHandle(SQL_HANDLE_ENV, env_);
    }

    Engine engine() const override { return Engine::Odbc; }
    bool isPostgres() const override { return postgres_; }
    bool isMdb() const override { return mdb_; }

    long long execute(std::string_view sql, const Params &params) override
    {
        if (mdb_)
            throw DbError("La base dati .mdb è aperta in sola lettura.");
        return noticingLoss([&] {
            const long long affected = withStatement(sql, params, [](Stmt &st, SQLRETURN rc) -> long long {
                if (rc == SQL_NO_DATA)
                    return 0;  // a searched UPDATE or DELETE that matched nothing
                SQLLEN count = 0;
                if (!SQL_SUCCEEDED(SQLRowCount(st.get(), &count)) || count < 0)
                    count = 0;
                return count;
            });
            if (changesSchema(sql))
                clearCache();
            return affected;
        });
    }

    ResultSet query(std::string_view sql, const Params &params) override
    {
        if (mdb_) {
            MdbSelect select = parseMdbSelect(sql, params);
            checkIdentifier(select.table);
            return applyMdbSelect(select, rawQuery("SELECT * FROM " + select.table, {}));
        }
        return noticingLoss([&] { return rawQuery(sql, params); });
    }

    void beginTransaction() override
    {
        if (mdb_)
            return;
        noticingLoss([&] {
            check(SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
                  SQL_HANDLE_DBC, dbc_);
        });
        inTransaction_ = true;
    }

    void commitTransaction() override
    {
        noticingLoss([&] { endTransaction(SQL_COMMIT); });
    }
    void rollbackTransaction() override
    {
        noticingLoss([&] { endTransaction(SQL_ROLLBACK); });
    }

    std::vector<std::string> tableNames() override
    {
        return noticingLoss([&] { return listTables(); });
    }

    void setLockWait(int ms) override
    {
        if (!postgres_ || ms == lockWaitMs_)
            return;
        const int before = std::exchange(lockWaitMs_, ms);
        Diagnostic d;
        if (!setLockTimeout(d)) {
            lockWaitMs_ = before;
            throw DbError(hideSecrets(d.text), kindOf(d), d.native, d.state);
        }
    }

private:
    // A statement waits for a lock another connection holds (a row another
    // workstation is saving, an allocation, a table being changed) no
    // longer than SQLite's busy timeout, then fails with 55P03 (Busy). Set
    // on every connection, so a connection opened again has it too.
    void limitLockWaits()
    {
        Diagnostic d;
        if (setLockTimeout(d))
            return;
        SQLDisconnect(dbc_);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
        SQLFreeHandle(SQL_HANDLE_ENV, env_);
        throw DbError(hideSecrets("Connessione al database non riuscita: " + d.text), kindOf(d), d.native, d.state);
    }

    // SET lock_timeout to lockWaitMs_; false, with the engine's words in
    // `d`, when the server refused it. The server takes 0 as no limit at
    // all: a wait of none is its shortest, 1 ms.
    bool setLockTimeout(Diagnostic &d)
    {
        SQLHSTMT h = SQL_NULL_HSTMT;
        std::u16string sql = toWide("SET lock_timeout = " + std::to_string(std::max(lockWaitMs_, 1)));
        SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &h);
        if (SQL_SUCCEEDED(rc)) {
            rc = SQLExecDirectW(h, wptr(sql), static_cast<SQLINTEGER>(sql.size()));
            if (!SQL_SUCCEEDED(rc))
                d = diagnose(SQL_HANDLE_STMT, h);
            SQLFreeHandle(SQL_HANDLE_STMT, h);
        } else {
            d = diagnose(SQL_HANDLE_DBC, dbc_);
        }
        return SQL_SUCCEEDED(rc);
    }

    // The driver's own word on whether the connection is gone.
    bool connectionDead()
    {
        SQLUINTEGER dead = SQL_CD_FALSE;
        return SQL_SUCCEEDED(SQLGetConnectAttr(dbc_, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)) &&
               dead == SQL_CD_TRUE;
    }

    // Runs work; an error the driver gives without a connection state
    // (psqlODBC reports the server's goodbye as a general error) counts as a
    // lost connection when the driver says the connection is dead.
    template <typename Work>
    auto noticingLoss(Work work) -> decltype(work())
    {
        try {
            return work();
        } catch (const DbError &e) {
            if (e.kind() != DbError::Kind::Other || mdb_ || !connectionDead())
                throw;
            throw DbError(e.what(), DbError::Kind::ConnectionLost, e.code(), e.sqlState());
        }
    }

    std::vector<std::string> listTables()
    {
        std::vector<std::string> out;
        if (postgres_) {
            ResultSet r = rawQuery("SELECT table_name FROM information_schema.tables "
                                   "WHERE table_schema = current_schema() AND table_type = 'BASE TABLE'",
                                   {});
            for (size_t i = 0; i < r.data.rowCount(); ++i)
                out.push_back(r.data.get(i, 0).toText());
            return out;
        }
        Stmt st(dbc_);
        // The ANSI call: mdbtools' Unicode driver has no SQLTablesW.
        SQLCHAR kind[] = "TABLE";
        st.check(SQLTables(st.get(), nullptr, 0, nullptr, 0, nullptr, 0, kind, SQL_NTS));
        ResultSet r = fetchAll(st);
        if (r.data.columnCount() >= 3)
            for (size_t i = 0; i < r.data.rowCount(); ++i)
                out.push_back(r.data.get(i, 2).toText());
        return out;
    }

    void endTransaction(SQLSMALLINT how)
    {
        if (mdb_ || !inTransaction_)
            return;
        if (!keepAcrossTransactions_)
            clearCache();
        SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, dbc_, how);
        if (!SQL_SUCCEEDED(rc)) {
            Diagnostic d = diagnose(SQL_HANDLE_DBC, dbc_);
            if (how == SQL_COMMIT)  // leave no half-open transaction behind
                SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK);
            restoreAutocommit();
            throw DbError(hideSecrets(d.text), kindOf(d), d.native, d.state);
        }
        restoreAutocommit();
    }

    void restoreAutocommit()
    {
        inTransaction_ = false;
        SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    }

    // Prepares (or, without parameters, runs directly) one statement.
    SQLRETURN run(Stmt &st, std::string_view sql, const Params &params, std::vector<BoundParam> &buffers)
    {
        if (params.empty()) {
            std::u16string text = toWide(sql);
            SQLRETURN rc = SQLExecDirectW(st.get(), wptr(text), static_cast<SQLINTEGER>(text.size()));
            if (rc != SQL_NO_DATA)
                st.check(rc);
            return rc;
        }
        prepare(st, sql, params.size());
        return bindAndExecute(st, params, buffers);
    }

    // Prepares sql on st and checks that it takes `values` parameters.
    void prepare(Stmt &st, std::string_view sql, size_t values)
    {
        std::u16string text = toWide(sql);
        st.check(SQLPrepareW(st.get(), wptr(text), static_cast<SQLINTEGER>(text.size())));
        SQLSMALLINT expected = 0;
        if (SQL_SUCCEEDED(SQLNumParams(st.get(), &expected)) && expected != static_cast<SQLSMALLINT>(values))
            throw DbError("L'istruzione attende " + std::to_string(expected) + " parametri, ne ha ricevuti " +
                          std::to_string(values) + ".");
    }

    // Binds the values to the prepared st and executes it.
    SQLRETURN bindAndExecute(Stmt &st, const Params &params, std::vector<BoundParam> &buffers)
    {
        buffers.resize(params.size());
        for (size_t i = 0; i < params.size(); ++i) {
            const Value &v = params[i];
            BoundParam &b = buffers[i];
            SQLUSMALLINT n = static_cast<SQLUSMALLINT>(i + 1);
            SQLRETURN rc;
            if (v.isNull()) {
                b.indicator = SQL_NULL_DATA;
                SQLSMALLINT type = SQL_WVARCHAR;
                SQLULEN size = 1;
                SQLSMALLINT digits = 0, nullable = 0;
                // The column's own type, where the driver can tell it: a NULL
                // typed as text does not fit a numeric column on PostgreSQL.
                if (!SQL_SUCCEEDED(SQLDescribeParam(st.get(), n, &type, &size, &digits, &nullable)))
                    type = SQL_WVARCHAR;
                rc = SQLBindParameter(st.get(), n, SQL_PARAM_INPUT, SQL_C_WCHAR, type, size ? size : 1, digits,
                                      nullptr, 0, &b.indicator);
            } else if (v.isInteger()) {
                b.integer = v.toInt();
                rc = SQLBindParameter(st.get(), n, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &b.integer, 0,
                                      &b.indicator);
            } else if (v.isNumber()) {
                b.real = v.toDouble();
                rc = SQLBindParameter(st.get(), n, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0, &b.real, 0,
                                      &b.indicator);
            } else {
                b.text = toWide(v.toText());
                b.indicator = static_cast<SQLLEN>(b.text.size() * sizeof(SQLWCHAR));
                SQLULEN chars = std::max<SQLULEN>(b.text.size(), 1);
                rc = SQLBindParameter(st.get(), n, SQL_PARAM_INPUT, SQL_C_WCHAR,
                                      chars > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR, chars, 0, b.text.data(),
                                      b.indicator, &b.indicator);
            }
            st.check(rc);
        }
        SQLRETURN rc = SQLExecute(st.get());
        if (rc != SQL_NO_DATA)
            st.check(rc);
        return rc;
    }

    ResultSet rawQuery(std::string_view sql, const Params &params)
    {
        return withStatement(sql, params, [this](Stmt &st, SQLRETURN) { return fetchAll(st); });
    }

    // Statements with parameters are prepared once per connection and kept,
    // by their SQL text and the kinds of their values (the types they are
    // bound with), so that one run again is only rebound and executed: the
    // loops of a restore, the lists opened again. A kept statement's cursor
    // is closed after every run (its rows are all read by then); a run that
    // fails drops it. At most kCacheCapacity are kept, the one unused
    // longest goes first; all go when the schema changes through this
    // connection, when a transaction ends on a driver that forgets prepared
    // statements then, and before the connection closes.
    static constexpr size_t kCacheCapacity = 64;
    struct Cached {
        std::string key;
        SQLHSTMT handle = SQL_NULL_HSTMT;
        bool busy = false;
    };

    // Key of a statement: one letter per value for the type it is bound
    // with, then the text.
    static std::string cacheKey(std::string_view sql, const Params &params)
    {
        std::string key;
        key.reserve(params.size() + 1 + sql.size());
        for (const Value &v : params) {
            if (v.isNull())
                key += 'N';
            else if (v.isInteger())
                key += 'I';
            else if (v.isNumber())
                key += 'R';
            else {
                // UTF-16 units of the text: long text is bound as a long type.
                size_t units = 0;
                for (unsigned char c : v.toText())
                    units += (c & 0xC0) != 0x80 ? (c >= 0xF0 ? 2 : 1) : 0;
                key += units > 4000 ? 'L' : 'T';
            }
        }
        key += '\x1f';
        key.append(sql);
        return key;
    }

    static bool changesSchema(std::string_view sql)
    {
        size_t i = sql.find_first_not_of(" \t\r\n(");
        if (i == std::string_view::npos)
            return false;
        std::string head;
        for (; i < sql.size() && head.size() < 8 && std::isalpha(static_cast<unsigned char>(sql[i])); ++i)
            head += static_cast<char>(std::toupper(static_cast<unsigned char>(sql[i])));
        return head == "CREATE" || head == "ALTER" || head == "DROP" || head == "TRUNCATE" || head == "COMMENT";
    }

    void clearCache()
    {
        for (auto it = cache_.begin(); it != cache_.end();) {
            if (it->busy) {
                ++it;
                continue;
            }
            SQLFreeHandle(SQL_HANDLE_STMT, it->handle);
            it = cache_.erase(it);
        }
    }

    // Runs sql with params on a statement (kept or of its own) and hands it,
    // executed, to use(statement, return code).
    template <typename Use>
    std::invoke_result_t<Use &, Stmt &, SQLRETURN> withStatement(std::string_view sql, const Params &params, Use use)
    {
        std::vector<BoundParam> buffers;
        if (params.empty() || mdb_) {
            Stmt st(dbc_);
            const SQLRETURN rc = run(st, sql, params, buffers);
            return use(st, rc);
        }
        const std::string key = cacheKey(sql, params);
        auto it = std::find_if(cache_.begin(), cache_.end(), [&](const Cached &c) { return c.key == key; });
        if (it != cache_.end() && it->busy) {
            Stmt st(dbc_);
            const SQLRETURN rc = run(st, sql, params, buffers);
            return use(st, rc);
        }
        if (it == cache_.end()) {
            Stmt fresh(dbc_);
            prepare(fresh, sql, params.size());
            if (cache_.size() >= kCacheCapacity && !cache_.back().busy) {
                SQLFreeHandle(SQL_HANDLE_STMT, cache_.back().handle);
                cache_.pop_back();
            }
            cache_.push_front(Cached{key, fresh.release(), false});
            it = cache_.begin();
        } else if (it != cache_.begin()) {
            cache_.splice(cache_.begin(), cache_, it);
            it = cache_.begin();
        }
        it->busy = true;
        Stmt st(Stmt::Borrowed{}, it->handle);
        try {
            SQLFreeStmt(st.get(), SQL_RESET_PARAMS);
            const SQLRETURN rc = bindAndExecute(st, params, buffers);
            auto result = use(st, rc);
            SQLFreeStmt(st.get(), SQL_CLOSE);
            it->busy = false;
            return result;
        } catch (...) {
            SQLFreeHandle(SQL_HANDLE_STMT, it->handle);
            cache_.erase(it);
            throw;
        }
    }

    ResultSet fetchAll(Stmt &st)
    {
        ResultSet out;
        SQLSMALLINT n = 0;
        st.check(SQLNumResultCols(st.get(), &n));
        std::vector<FetchAs> fetch(static_cast<size_t>(n));
        for (SQLSMALLINT i = 1; i <= n; ++i) {
            SQLWCHAR name[256] = {};
            SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = 0;
            SQLULEN size = 0;
            st.check(SQLDescribeColW(st.get(), static_cast<SQLUSMALLINT>(i), name, 256, &nameLen, &type, &size,
                                     &digits, &nullable));
            Column c;
            c.name = fromWide(name, static_cast<size_t>(std::min<SQLSMALLINT>(nameLen, 255)));
            c.kind = kindOf(type, fetch[static_cast<size_t>(i - 1)]);
            if (c.name.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string::npos) {
                std::string_view known = schemaSpelling(c.name);
                if (!known.empty())
                    c.name = std::string(known);
            }
            out.columns.push_back(std::move(c));
        }
        out.data = CellTable(static_cast<size_t>(n));
        if (n == 0)
            return out;
        std::u16string scratch;
        for (;;) {
            SQLRETURN rc = SQLFetch(st.get());
            if (rc == SQL_NO_DATA)
                break;
            st.check(rc);
            for (SQLSMALLINT i = 1; i <= n; ++i)
                getData(st, static_cast<SQLUSMALLINT>(i), fetch[static_cast<size_t>(i - 1)], out.data, scratch);
        }
        return out;
    }

    // Reads one column of the current row into the table.
    void getData(Stmt &st, SQLUSMALLINT i, FetchAs as, CellTable &out, std::u16string &acc)
    {
        SQLLEN ind = 0;
        switch (as) {
        case FetchAs::Integer: {
            if (mdb_) {  // mdbtools converts to 32-bit integers only; Jet has no wider ones
                SQLINTEGER v = 0;
                st.check(SQLGetData(st.get(), i, SQL_C_SLONG, &v, 0, &ind));
                return ind == SQL_NULL_DATA ? out.pushNull() : out.pushInt(static_cast<long long>(v));
            }
            SQLBIGINT v = 0;
            st.check(SQLGetData(st.get(), i, SQL_C_SBIGINT, &v, 0, &ind));
            return ind == SQL_NULL_DATA ? out.pushNull() : out.pushInt(static_cast<long long>(v));
        }
        case FetchAs::Real: {
            SQLDOUBLE v = 0;
            SQLRETURN rc = SQLGetData(st.get(), i, SQL_C_DOUBLE, &v, 0, &ind);
            if (!SQL_SUCCEEDED(rc) && mdb_) {
                // Fall back on the driver's text, which follows the C
                // library's locale: accept a decimal comma.
                char buf[128] = {};
                st.check(SQLGetData(st.get(), i, SQL_C_CHAR, buf, sizeof buf, &ind));
                if (ind == SQL_NULL_DATA)
                    return out.pushNull();
                std::string t(buf);
                if (t.find('.') == std::string::npos)
                    std::replace(t.begin(), t.end(), ',', '.');
                return out.pushReal(Value(t).toDouble());
            }
            st.check(rc);
            return ind == SQL_NULL_DATA ? out.pushNull() : out.pushReal(static_cast<double>(v));
        }
        case FetchAs::Decimal: {
            char buf[128] = {};
            st.check(SQLGetData(st.get(), i, SQL_C_CHAR, buf, sizeof buf, &ind));
            if (ind == SQL_NULL_DATA)
                return out.pushNull();
            std::string t(buf);
            // psqlODBC writes the C library's decimal separator ("2,50"
            // under an Italian locale); the server itself never uses ",".
            if (t.find('.') == std::string::npos)
                std::replace(t.begin(), t.end(), ',', '.');
            if (t.find_first_of(".eE") == std::string::npos) {
                long long whole = Value(t).toInt();
                if (t == std::to_string(whole))
                    return out.pushInt(whole);
            }
            return out.pushReal(Value(t).toDouble());
        }
        case FetchAs::Text:
            break;
        }
        constexpr size_t kChunk = 2048;  // characters per SQLGetData call
        SQLWCHAR buf[kChunk];
        acc.clear();
        for (;;) {
            SQLRETURN rc = SQLGetData(st.get(), i, SQL_C_WCHAR, buf, sizeof buf, &ind);
            if (rc == SQL_NO_DATA)
                break;
            st.check(rc);
            if (ind == SQL_NULL_DATA)
                return out.pushNull();
            bool truncated = ind == SQL_NO_TOTAL || ind >= static_cast<SQLLEN>(sizeof buf);
            size_t chars = truncated ? kChunk - 1 : static_cast<size_t>(ind) / sizeof(SQLWCHAR);
            acc.append(reinterpret_cast<const char16_t *>(buf), chars);
            if (!truncated)
                break;
        }
        utf8_.clear();
        appendUtf8(utf8_, acc);
        out.pushText(utf8_);
    }

    SQLHENV env_ = SQL_NULL_HENV;
    SQLHDBC dbc_ = SQL_NULL_HDBC;
    bool connected_ = false;
    bool mdb_ = false;
    bool postgres_ = false;
    int lockWaitMs_ = kBusyTimeoutMs;
    bool inTransaction_ = false;
    bool keepAcrossTransactions_ = false;
    std::list<Cached> cache_;  // most recently used first
    std::string utf8_;  // scratch of getData()
};

}  // namespace

std::unique_ptr<Backend> makeOdbcBackend(const std::string &connectionString, bool mdb)
{
    return std::make_unique<OdbcBackend>(connectionString, mdb);
}

}  // namespace vel::db::detail
