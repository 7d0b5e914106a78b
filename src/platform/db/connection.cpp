// Connection and Transaction: opening the engines, statements with the
// failure hook, nested transactions and the portable LIKE helpers.
//
// Transaction states (Session::transactionDepth):
//   0      autocommit; begin() starts the engine's transaction -> 1
//   n >= 1 begin() makes savepoint vel_sp_n -> n+1
//          commit(): at 1 commits the engine's transaction, above 1
//          releases the innermost savepoint -> n-1
//          rollback(): at 1 rolls the engine's transaction back, above 1
//          rolls back to the innermost savepoint and releases it -> n-1
//   A failing commit at level 1 rolls back and ends at 0.
#include "platform/db/backend.h"
#include "platform/db/recordset_impl.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace vel::db {

using detail::Session;

void detail::Session::countStatement()
{
    if (failCountdown > 0 && --failCountdown == 0)
        throw DbError("Errore simulato del database (prova).", -2);
}

void detail::Session::reconnect()
{
    std::unique_ptr<Backend> fresh;
    try {
        fresh = reopen();
    } catch (const DbError &e) {
        lost = true;
        throw DbError(e.what(), DbError::Kind::ConnectionLost, e.code(), e.sqlState());
    }
    // The broken backend goes now: it empties its statement cache and
    // closes what is left of its connection.
    backend = std::move(fresh);
    lost = false;
}

template <typename Run>
auto detail::Session::guarded(Retry retry, Run run) -> decltype(run(*backend))
{
    if (lost) {
        if (transactionDepth > 0)
            throw DbError(lostText, DbError::Kind::ConnectionLost);
        reconnect();
    }
    const bool firstOfTransaction = transactionDepth == 1 && statementsInTransaction == 0;
    if (transactionDepth > 0)
        ++statementsInTransaction;
    try {
        return run(*backend);
    } catch (const DbError &e) {
        if (!e.connectionLost() || !reopen)
            throw;
        lost = true;
        lostText = e.what();
        if (transactionDepth == 0 ? retry == Retry::Never : !firstOfTransaction)
            throw;
    }
    // Nothing was done that the broken connection could have kept: once
    // more on a new one.
    reconnect();
    try {
        if (transactionDepth > 0)
            backend->beginTransaction();
        return run(*backend);
    } catch (const DbError &e) {
        if (e.connectionLost()) {
            lost = true;
            lostText = e.what();
        }
        throw;
    }
}

long long detail::Session::execute(std::string_view sql, const Params &params)
{
    return guarded(Retry::Never, [&](Backend &b) { return b.execute(sql, params); });
}

detail::ResultSet detail::Session::query(std::string_view sql, const Params &params)
{
    return guarded(Retry::Read, [&](Backend &b) { return b.query(sql, params); });
}

std::vector<std::string> detail::Session::tableNames()
{
    return guarded(Retry::Read, [&](Backend &b) { return b.tableNames(); });
}

void detail::Session::beginTransaction()
{
    if (lost)
        reconnect();
    try {
        backend->beginTransaction();
    } catch (const DbError &e) {
        if (!e.connectionLost() || !reopen)
            throw;
        reconnect();
        backend->beginTransaction();
    }
    statementsInTransaction = 0;
}

void detail::Session::endTransaction(bool commit)
{
    if (lost) {
        // The server dropped the transaction with the connection.
        if (commit)
            throw DbError(lostText, DbError::Kind::ConnectionLost);
        return;
    }
    try {
        if (commit)
            backend->commitTransaction();
        else
            backend->rollbackTransaction();
    } catch (const DbError &e) {
        if (e.connectionLost() && reopen) {
            lost = true;
            lostText = e.what();
            if (!commit)
                return;
        }
        throw;
    }
}

Connection::Connection(std::shared_ptr<Session> session) : d(std::move(session)) {}

Connection::~Connection()
{
    if (d && d->transactionDepth > 0) {
        try {
            d->endTransaction(false);
        } catch (...) {
        }
        d->transactionDepth = 0;
    }
}

std::unique_ptr<Connection> Connection::openSqlite(const std::string &path, bool create)
{
    auto s = std::make_shared<Session>();
    s->backend = detail::makeSqliteBackend(path, create);
    return std::unique_ptr<Connection>(new Connection(std::move(s)));
}

namespace {

std::string lowerAscii(std::string_view s)
{
    std::string out(s);
    for (char &c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return out;
}

// A connection string names the mdbtools driver, or a Jet file as DBQ.
bool looksLikeMdb(std::string_view connectionString)
{
    std::string s = lowerAscii(connectionString);
    if (s.find("mdbodbc") != std::string::npos || s.find("mdbtools") != std::string::npos)
        return true;
    size_t dbq = s.find("dbq=");
    if (dbq == std::string::npos)
        return false;
    size_t end = s.find(';', dbq);
    std::string value = s.substr(dbq + 4, end == std::string::npos ? std::string::npos : end - dbq - 4);
    while (!value.empty() && value.back() == ' ')
        value.pop_back();
    return value.ends_with(".mdb") || value.ends_with(".accdb");
}

// psqlODBC's communication and debug logs write what goes to the server
// into files under /tmp; Debian's odbcinst.ini turns the first on. Nothing
// of ours is logged unless the connection string asks for it explicitly.
// (The driver still notes its disconnection, one line, when the global
// setting is on: deployments set CommLog=0 in odbcinst.ini.)
std::string withoutDriverLogs(const std::string &connectionString)
{
    std::string lower = lowerAscii(connectionString);
    std::string out = connectionString;
    auto mentions = [&](const char *key) {
        size_t pos = 0;
        std::string k = key;
        while ((pos = lower.find(k, pos)) != std::string::npos) {
            bool start = pos == 0 || lower[pos - 1] == ';' || lower[pos - 1] == ' ';
            size_t after = pos + k.size();
            while (after < lower.size() && lower[after] == ' ')
                ++after;
            if (start && after < lower.size() && lower[after] == '=')
                return true;
            ++pos;
        }
        return false;
    };
    if (!out.empty() && out.back() != ';')
        out += ';';
    if (!mentions("commlog") && !mentions("b3"))
        out += "CommLog=0;";
    if (!mentions("debug") && !mentions("b2"))
        out += "Debug=0;";
    return out;
}

}  // namespace

std::unique_ptr<Connection> Connection::openOdbc(const std::string &connectionString)
{
    auto s = std::make_shared<Session>();
    const bool mdb = looksLikeMdb(connectionString);
    const std::string effective = mdb ? connectionString : withoutDriverLogs(connectionString);
    s->backend = detail::makeOdbcBackend(effective, mdb);
    if (!mdb)  // a server may go away and come back; a read-only file does not
        s->reopen = [effective] { return detail::makeOdbcBackend(effective, false); };
    return std::unique_ptr<Connection>(new Connection(std::move(s)));
}

std::unique_ptr<Connection> Connection::openMdb(const std::string &path)
{
    if (!std::filesystem::is_regular_file(path))
        throw DbError("File non trovato: " + path);
    // The path goes into the connection string: a ";" or a brace would
    // change its meaning.
    if (path.find_first_of(";{}") != std::string::npos)
        throw DbError("Percorso non ammesso per una base dati .mdb: " + path);
    // The ANSI build of the driver: the Unicode one lacks SQLTablesW.
    std::string driver;
    if (const char *env = std::getenv("VEL_MDB_DRIVER"); env && *env)
        driver = env;
    else {
        for (const char *candidate : {"/usr/lib/x86_64-linux-gnu/odbc/libmdbodbc.so",
                                      "/usr/lib/aarch64-linux-gnu/odbc/libmdbodbc.so",
                                      "/usr/lib/odbc/libmdbodbc.so", "/usr/lib64/libmdbodbc.so"}) {
            if (std::filesystem::exists(candidate)) {
                driver = candidate;
                break;
            }
        }
    }
    if (driver.empty())
        throw DbError("Driver ODBC per i file .mdb (mdbtools) non installato.");
    auto s = std::make_shared<Session>();
    s->backend = detail::makeOdbcBackend("Driver=" + driver + ";DBQ=" + path, true);
    return std::unique_ptr<Connection>(new Connection(std::move(s)));
}

Engine Connection::engine() const { return d->backend->engine(); }
bool Connection::isPostgres() const { return d->backend->isPostgres(); }
bool Connection::isMdb() const { return d->backend->isMdb(); }
bool Connection::readOnly() const { return d->backend->isMdb(); }

long long Connection::execute(std::string_view sql, const Params &p)
{
    d->countStatement();
    return d->execute(sql, p);
}

void Connection::executeScript(std::string_view script)
{
    for (const std::string &statement : detail::splitScript(script)) {
        d->countStatement();
        d->execute(statement, {});
    }
}

Recordset Connection::open(std::string_view sql, const Params &p, Updatable u)
{
    if (!u.table.empty()) {
        if (readOnly())
            throw DbError("La base dati è aperta in sola lettura.");
        detail::checkIdentifier(u.table);
        if (u.keys.empty())
            throw DbError("Recordset aggiornabile senza chiave: " + u.table);
        for (const std::string &k : u.keys)
            detail::checkIdentifier(k);
    }
    d->countStatement();
    detail::ResultSet result = d->query(sql, p);
    Recordset rs;
    rs.d = std::make_unique<Recordset::Impl>(d, std::move(result), std::move(u));
    return rs;
}

void Connection::begin()
{
    if (d->transactionDepth == 0)
        d->beginTransaction();
    else if (!readOnly())
        d->execute("SAVEPOINT vel_sp_" + std::to_string(d->transactionDepth), {});
    ++d->transactionDepth;
}

void Connection::commit()
{
    if (d->transactionDepth == 0)
        throw DbError("Nessuna transazione aperta da confermare.");
    if (d->transactionDepth == 1) {
        try {
            d->endTransaction(true);
        } catch (...) {
            try {
                d->endTransaction(false);
            } catch (...) {
            }
            d->transactionDepth = 0;
            throw;
        }
    } else if (!readOnly()) {
        std::string name = "vel_sp_" + std::to_string(d->transactionDepth - 1);
        try {
            d->execute("RELEASE SAVEPOINT " + name, {});
        } catch (...) {
            try {
                d->execute("ROLLBACK TO SAVEPOINT " + name, {});
                d->execute("RELEASE SAVEPOINT " + name, {});
            } catch (...) {
            }
            --d->transactionDepth;
            throw;
        }
    }
    --d->transactionDepth;
}

void Connection::rollback()
{
    if (d->transactionDepth == 0)
        throw DbError("Nessuna transazione aperta da annullare.");
    int depth = d->transactionDepth--;
    if (depth == 1) {
        d->endTransaction(false);
    } else if (!readOnly() && !d->lost) {
        std::string name = "vel_sp_" + std::to_string(depth - 1);
        d->execute("ROLLBACK TO SAVEPOINT " + name, {});
        d->execute("RELEASE SAVEPOINT " + name, {});
    }
}

bool Connection::inTransaction() const { return d->transactionDepth > 0; }

void Connection::lockAllocation(std::string_view table, std::string_view agency)
{
    if (d->transactionDepth == 0)
        throw DbError("Assegnazione di un nuovo codice fuori da una transazione.");
    if (!isPostgres())
        return;
    // One lock per table (any case) and agency: FNV-1a of both names.
    unsigned long long h = 14695981039346656037ull;
    const auto add = [&h](unsigned char ch) {
        h ^= ch;
        h *= 1099511628211ull;
    };
    for (char ch : table)
        add(static_cast<unsigned char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch));
    add(0);
    for (char ch : agency)
        add(static_cast<unsigned char>(ch));
    d->countStatement();
    // An advisory lock belongs to the whole database: the tables of another
    // schema (another archive kept in the same database) have locks of
    // their own, so that one archive's allocation never keeps another's
    // waiting, nor failing once the lock timeout is over. The usual schema,
    // public, keeps the plain key.
    d->execute("SELECT pg_advisory_xact_lock(CAST(? AS BIGINT) # (CASE COALESCE(current_schema(), 'public') "
               "WHEN 'public' THEN CAST(0 AS BIGINT) ELSE CAST(hashtext(current_schema()) AS BIGINT) END))",
               {static_cast<long long>(h)});
}

std::string Connection::containsClause(std::string_view column) const
{
    detail::checkIdentifier(column, true);
    return "UPPER(" + std::string(column) + ") LIKE ? ESCAPE '\\'";
}

std::string Connection::escapeLike(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 4);
    for (char c : text) {
        if (c == '%' || c == '_' || c == '\\')
            out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

std::string Connection::containsPattern(std::string_view typed)
{
    return "%" + escapeLike(detail::upperUtf8(typed)) + "%";
}

std::string Connection::startsWithPattern(std::string_view typed)
{
    return escapeLike(detail::upperUtf8(typed)) + "%";
}

void Connection::failAtStatement(int n) { d->failCountdown = n > 0 ? n : 0; }

std::vector<std::string> Connection::tables()
{
    std::vector<std::string> names = d->tableNames();
    for (std::string &n : names) {
        std::string_view known = detail::schemaSpelling(n);
        if (!known.empty())
            n = std::string(known);
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool Connection::hasColumn(std::string_view table, std::string_view column)
{
    if (!detail::isIdentifier(table))
        return false;
    detail::ResultSet r;
    try {
        r = d->query("SELECT * FROM " + std::string(table) + " WHERE 1 = 0", {});
    } catch (const DbError &) {
        return false;
    }
    return std::any_of(r.columns.begin(), r.columns.end(),
                       [&](const detail::Column &c) { return detail::sameName(c.name, column); });
}

Transaction::Transaction(Connection &c) : c_(c) { c_.begin(); }

void Transaction::commit()
{
    if (done_)
        throw DbError("Transazione già conclusa.");
    done_ = true;  // a failing commit has already rolled back
    c_.commit();
}

Transaction::~Transaction()
{
    if (!done_) {
        try {
            c_.rollback();
        } catch (...) {
        }
    }
}

NoLockWait::NoLockWait(Connection &c) : c_(c)
{
    if (c_.d->backend)
        c_.d->backend->setLockWait(0);
}

NoLockWait::~NoLockWait()
{
    // A connection opened again meanwhile has the usual wait already; one
    // that cannot be reached now gets it when it is opened again.
    try {
        if (c_.d->backend)
            c_.d->backend->setLockWait(detail::kBusyTimeoutMs);
    } catch (...) {
    }
}

}  // namespace vel::db
