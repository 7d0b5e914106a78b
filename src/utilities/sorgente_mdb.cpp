// A Jet file read through unixODBC and mdbtools' driver.
//
// The driver parses only the simplest SQL: it receives "SELECT * FROM
// <table>" and nothing else (no parameters, no ORDER BY, no WHERE); the
// rows come forward only, one fetch at a time. Its connect call gets no
// output buffer, its column descriptions get real length pointers. Jet 3
// files need their character set before the driver library loads, or
// accented letters are lost. Text comes back from the driver as UTF-8;
// bytes that are not valid UTF-8 are read as Windows-1252.
#include "utilities/sorgente.h"

#include "platform/cp1252.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace vel::utilita {

namespace {

// Together with inviate(), a process-wide log of the statements sent to the driver, shared by
// every Jet source and guarded by this mutex.
std::mutex &mutexInviate()
{
    static std::mutex m;
    return m;
}

// Grows with each leggi() until istruzioniInviateMdb() empties it.
std::vector<std::string> &inviate()
{
    static std::vector<std::string> v;
    return v;
}

// Column names and texts from the driver follow the same UTF-8 or Windows-1252 rule as the other
// backend.
std::string testoDalDriver(std::string bytes)
{
    return testoSorgente(std::move(bytes));
}

// A non-empty VEL_MDB_DRIVER wins; otherwise the first listed library that exists. An empty result
// means no driver, which the constructor reports to the user.
std::string driverMdb()
{
    if (const char *env = std::getenv("VEL_MDB_DRIVER"); env && *env)
        return env;
    for (const char *candidate : {"/usr/lib/x86_64-linux-gnu/odbc/libmdbodbc.so",
                                  "/usr/lib/aarch64-linux-gnu/odbc/libmdbodbc.so", "/usr/lib/odbc/libmdbodbc.so",
                                  "/usr/lib64/libmdbodbc.so"}) {
        std::error_code ec;
        if (std::filesystem::exists(candidate, ec))
            return candidate;
    }
    return {};
}

// Joins the messages of up to three diagnostic records with spaces, stopping at the first record
// that is missing, and falls back to a generic message when there is none; a message longer than
// the 512-byte buffer comes back cut.
std::string diagnostica(SQLSMALLINT tipo, SQLHANDLE h)
{
    std::string out;
    SQLCHAR stato[6] = {};
    SQLCHAR testo[512] = {};
    SQLINTEGER nativo = 0;
    SQLSMALLINT lunghezza = 0;
    for (SQLSMALLINT i = 1; i <= 3; ++i) {
        if (!SQL_SUCCEEDED(SQLGetDiagRec(tipo, h, i, stato, &nativo, testo, sizeof testo, &lunghezza)))
            break;
        if (!out.empty())
            out += " ";
        out += reinterpret_cast<const char *>(testo);
    }
    return out.empty() ? "errore del driver ODBC" : out;
}

bool identificatore(std::string_view nome)
{
    if (nome.empty() || nome.size() > 64)
        return false;
    return std::all_of(nome.begin(), nome.end(), [](char ch) {
        return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_';
    });
}

// The size check comes first because the three-iterator std::equal reads b for as many characters
// as a has.
bool ugualiSenzaMaiuscole(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

// Owns one statement handle and frees it in its destructor; copying is deleted so the handle is
// freed once. verifica() turns a failed call into DbError carrying the statement's diagnostics.
class Istruzione {
public:
    explicit Istruzione(SQLHDBC dbc)
    {
        // No statement handle exists yet, so the reason is read from the connection handle; the
        // destructor does not run when the constructor throws.
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &h_)))
            throw db::DbError("Lettura della base dati di origine non riuscita: " + diagnostica(SQL_HANDLE_DBC, dbc));
    }
    ~Istruzione() { SQLFreeHandle(SQL_HANDLE_STMT, h_); }
    Istruzione(const Istruzione &) = delete;
    Istruzione &operator=(const Istruzione &) = delete;
    SQLHSTMT get() const { return h_; }
    void verifica(SQLRETURN rc) const
    {
        if (!SQL_SUCCEEDED(rc))
            throw db::DbError("Lettura della base dati di origine non riuscita: " + diagnostica(SQL_HANDLE_STMT, h_));
    }

private:
    SQLHSTMT h_ = SQL_NULL_HSTMT;
};

// How a column's cells are fetched, chosen once per column from its SQL type.
enum class Lettura { Intero, Reale, Testo };

class SorgenteMdb final : public SorgenteDati {
public:
    // Checks the file, the path and the driver before allocating anything; each later failure
    // frees the handles already allocated before throwing, since the destructor does not run.
    explicit SorgenteMdb(const std::filesystem::path &file)
    {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec))
            throw db::DbError("Base dati di origine non trovata: " + file.string());
        const std::string percorso = file.string();
        // The path goes into the connection string: ";" or braces would
        // change what it says.
        if (percorso.find_first_of(";{}") != std::string::npos)
            throw db::DbError("Percorso non ammesso per la base dati di origine: " + percorso);
        const std::string driver = driverMdb();
        if (driver.empty())
            throw db::DbError("Driver ODBC per i file .mdb (mdbtools) non installato.");
        // The last argument 0 keeps a value already set in the environment. The call must come
        // before SQLDriverConnect loads the driver library.
        setenv("MDB_JET3_CHARSET", "CP1252", 0);  // before the driver loads
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_)))
            throw db::DbError("Inizializzazione ODBC non riuscita.");
        SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_))) {
            SQLFreeHandle(SQL_HANDLE_ENV, env_);
            throw db::DbError("Inizializzazione ODBC non riuscita.");
        }
        // Produces, for example, "Driver=/usr/lib/odbc/libmdbodbc.so;DBQ=/data/a.mdb;".
        std::string stringa = "Driver=" + driver + ";DBQ=" + percorso + ";";
        // No window, no output buffer and no length pointer: the driver only gets the input
        // string, with NOPROMPT.
        const SQLRETURN rc = SQLDriverConnect(dbc_, nullptr, reinterpret_cast<SQLCHAR *>(stringa.data()), SQL_NTS,
                                              nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
        if (!SQL_SUCCEEDED(rc)) {
            const std::string motivo = diagnostica(SQL_HANDLE_DBC, dbc_);
            SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
            SQLFreeHandle(SQL_HANDLE_ENV, env_);
            throw db::DbError("Apertura della base dati di origine non riuscita: " + motivo);
        }
    }

    // Disconnects, then frees the handles in the reverse order of their allocation.
    ~SorgenteMdb() override
    {
        SQLDisconnect(dbc_);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
        SQLFreeHandle(SQL_HANDLE_ENV, env_);
    }

    bool haTabella(std::string_view tabella) override { return !nomeReale(tabella).empty(); }

    std::string tipo() const override { return "mdb"; }

    TabellaSorgente leggi(std::string_view tabella) override
    {
        const std::string nome = nomeReale(tabella);
        if (nome.empty())
            throw db::DbError("La base dati di origine non contiene la tabella " + std::string(tabella) + ".");
        std::string sql = "SELECT * FROM " + nome;
        {
            std::lock_guard<std::mutex> l(mutexInviate());
            // The statement is logged before it runs, so it shows in the log even when execution
            // fails.
            inviate().push_back(sql);
        }
        Istruzione st(dbc_);
        SQLSetStmtAttr(st.get(), SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_FORWARD_ONLY), 0);
        st.verifica(SQLExecDirect(st.get(), reinterpret_cast<SQLCHAR *>(sql.data()), SQL_NTS));
        SQLSMALLINT n = 0;
        st.verifica(SQLNumResultCols(st.get(), &n));
        std::vector<std::string> colonne;
        std::vector<Lettura> letture;
        // ODBC numbers columns from 1; each description fixes the column's name and its Lettura.
        for (SQLSMALLINT i = 1; i <= n; ++i) {
            SQLCHAR nomeColonna[256] = {};
            SQLSMALLINT lunghezza = 0, tipoSql = 0, decimali = 0, nullabile = 0;
            SQLULEN dimensione = 0;
            st.verifica(SQLDescribeCol(st.get(), static_cast<SQLUSMALLINT>(i), nomeColonna, sizeof nomeColonna,
                                       &lunghezza, &tipoSql, &dimensione, &decimali, &nullabile));
            colonne.push_back(testoDalDriver(reinterpret_cast<const char *>(nomeColonna)));
            // Types not listed, such as dates or SQL_BIGINT, take the default branch and come back
            // as text.
            switch (tipoSql) {
            case SQL_TINYINT:
            case SQL_SMALLINT:
            case SQL_INTEGER:
            case SQL_BIT:
                letture.push_back(Lettura::Intero);
                break;
            case SQL_REAL:
            case SQL_FLOAT:
            case SQL_DOUBLE:
            case SQL_NUMERIC:
            case SQL_DECIMAL:
                letture.push_back(Lettura::Reale);
                break;
            default:
                letture.push_back(Lettura::Testo);
            }
        }
        std::vector<std::vector<db::Value>> righe;
        for (;;) {
            // SQL_NO_DATA ends the table; any other failed fetch throws with the statement's
            // diagnostics.
            const SQLRETURN rc = SQLFetch(st.get());
            if (rc == SQL_NO_DATA)
                break;
            st.verifica(rc);
            std::vector<db::Value> riga;
            riga.reserve(static_cast<std::size_t>(n));
            for (SQLSMALLINT i = 1; i <= n; ++i)
                riga.push_back(cella(st, static_cast<SQLUSMALLINT>(i), letture[static_cast<std::size_t>(i - 1)]));
            righe.push_back(std::move(riga));
        }
        return TabellaSorgente(std::move(colonne), std::move(righe));
    }

private:
    // Fetches one cell as its column's Lettura asks; when the numeric SQLGetData call fails, the
    // code falls through to read the cell as text instead.
    db::Value cella(Istruzione &st, SQLUSMALLINT i, Lettura come)
    {
        SQLLEN ind = 0;
        if (come == Lettura::Intero) {
            SQLINTEGER v = 0;  // the driver converts to 32 bits only
            // The null indicator turns into a Null value rather than 0.
            if (SQL_SUCCEEDED(SQLGetData(st.get(), i, SQL_C_SLONG, &v, 0, &ind)))
                return ind == SQL_NULL_DATA ? db::Value() : db::Value(static_cast<long long>(v));
        } else if (come == Lettura::Reale) {
            SQLDOUBLE v = 0;
            if (SQL_SUCCEEDED(SQLGetData(st.get(), i, SQL_C_DOUBLE, &v, 0, &ind)))
                return ind == SQL_NULL_DATA ? db::Value() : db::Value(static_cast<double>(v));
        }
        // Text, or a number the driver would only give as text (its text
        // follows the C library's locale: a decimal comma is accepted).
        std::string bytes;
        // 64 KiB chunks; a longer value takes several SQLGetData calls, each giving the next part.
        std::vector<char> buf(64 * 1024);
        for (;;) {
            const SQLRETURN rc = SQLGetData(st.get(), i, SQL_C_CHAR, buf.data(), static_cast<SQLLEN>(buf.size()), &ind);
            if (rc == SQL_NO_DATA)
                break;
            st.verifica(rc);
            if (ind == SQL_NULL_DATA)
                return db::Value();
            // A chunk is cut when the driver reports SQL_SUCCESS_WITH_INFO and the length is
            // unknown or at least the buffer size. The buffer then holds size − 1 bytes plus the
            // terminator. For example, a 100000-byte text gives 65535 bytes first, then the
            // remaining 34465.
            const bool tronco = rc == SQL_SUCCESS_WITH_INFO
                                && (ind == SQL_NO_TOTAL || ind >= static_cast<SQLLEN>(buf.size()));
            // The strlen bound makes an embedded NUL end the chunk.
            const std::size_t presi = tronco ? buf.size() - 1 : std::min<std::size_t>(static_cast<std::size_t>(ind),
                                                                                        std::strlen(buf.data()));
            bytes.append(buf.data(), presi);
            if (!tronco)
                break;
        }
        if (come != Lettura::Testo) {
            // A comma becomes a dot only when no dot is present: "1234,5" becomes "1234.5", while
            // "1.234,5" is parsed as it stands.
            if (bytes.find('.') == std::string::npos)
                std::replace(bytes.begin(), bytes.end(), ',', '.');
            return come == Lettura::Intero ? db::Value(db::Value(bytes).toInt()) : db::Value(db::Value(bytes).toDouble());
        }
        return db::Value(testoDalDriver(std::move(bytes)));
    }

    // The table's name as the file spells it; "" when the file has none.
    std::string nomeReale(std::string_view tabella)
    {
        if (!identificatore(tabella))
            throw db::DbError("Nome di tabella non ammesso: " + std::string(tabella));
        if (!tabelleLette_) {
            Istruzione st(dbc_);
            // All four patterns are null, so every table is listed; this runs once per source, and
            // tabelleLette_ keeps a file with no tables from being queried again.
            st.verifica(SQLTables(st.get(), nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0));
            for (;;) {
                const SQLRETURN rc = SQLFetch(st.get());
                if (rc == SQL_NO_DATA)
                    break;
                st.verifica(rc);
                SQLCHAR nome[256] = {};
                SQLLEN ind = 0;
                // Column 3 of the SQLTables result holds the table name; names with a null
                // indicator are skipped, and a name is read into a 256-byte buffer.
                if (SQL_SUCCEEDED(SQLGetData(st.get(), 3, SQL_C_CHAR, nome, sizeof nome, &ind)) && ind != SQL_NULL_DATA)
                    tabelle_.emplace_back(reinterpret_cast<const char *>(nome));
            }
            tabelleLette_ = true;
        }
        for (const std::string &t : tabelle_) {
            // The driver's spelling must also be a plain identifier, since it is what goes into
            // the statement.
            if (ugualiSenzaMaiuscole(t, tabella) && identificatore(t))
                return t;
        }
        return {};
    }

    SQLHENV env_ = SQL_NULL_HENV;
    SQLHDBC dbc_ = SQL_NULL_HDBC;
    std::vector<std::string> tabelle_;
    bool tabelleLette_ = false;
};

} // namespace

// The constructor throws on any failure, so no half-opened source is returned.
std::unique_ptr<SorgenteDati> apriSorgenteMdb(const std::filesystem::path &file)
{
    return std::make_unique<SorgenteMdb>(file);
}

std::vector<std::string> istruzioniInviateMdb(bool svuota)
{
    // Copies the log under the lock; svuota empties it so the next call sees only newer
    // statements.
    std::lock_guard<std::mutex> l(mutexInviate());
    std::vector<std::string> v = inviate();
    if (svuota)
        inviate().clear();
    return v;
}

} // namespace vel::utilita
