// createDatabase(): schema script plus seed files (see data/seed/README.md).
#include "platform/db/schema.h"

#include "platform/db/backend.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#ifndef VEL_DATA_DIR
// Used when the build gives no data folder. The relative path resolves against the working
// directory.
#define VEL_DATA_DIR "data"
#endif

namespace vel::db {

namespace {

// Reads the whole file as raw bytes; a file that cannot be opened throws DbError.
std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw DbError("File dei dati iniziali non trovato: " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// readCsv ensures every row has as many fields as the header. column() throws with the file path
// when a name is missing.
struct CsvFile {
    std::string path;
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;

    int column(std::string_view name) const
    {
        for (size_t i = 0; i < header.size(); ++i)
            if (detail::sameName(header[i], name))
                return static_cast<int>(i);
        throw DbError(path + ": manca la colonna " + std::string(name));
    }
};

// Splits on every ';' with no quoting. "a;;b" gives three fields, the middle one empty, and a
// trailing ';' adds an empty last field.
std::vector<std::string> splitFields(std::string_view line)
{
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t sep = line.find(';', start);
        out.emplace_back(line.substr(start, sep == std::string_view::npos ? std::string_view::npos : sep - start));
        if (sep == std::string_view::npos)
            break;
        start = sep + 1;
    }
    return out;
}

// UTF-8, ";" between fields, a header line, CRLF or LF; no quoting.
CsvFile readCsv(const std::string &path)
{
    CsvFile f;
    f.path = path;
    std::string text = readFile(path);
    // A leading UTF-8 byte-order mark is removed so it does not end up in the first header name.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.erase(0, 3);
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Blank lines are skipped but still counted, so the error messages give the line number in
        // the file.
        if (line.empty())
            continue;
        auto fields = splitFields(line);
        // The first non-blank line is the header; a file with only a header yields zero rows.
        if (f.header.empty()) {
            f.header = std::move(fields);
            continue;
        }
        if (fields.size() != f.header.size())
            throw DbError(path + ", riga " + std::to_string(lineNo) + ": attesi " + std::to_string(f.header.size()) +
                          " campi, trovati " + std::to_string(fields.size()));
        f.rows.push_back(std::move(fields));
    }
    if (f.header.empty())
        throw DbError(path + ": file vuoto");
    return f;
}

// Inserts many rows with multi-row INSERT statements (every value bound).
void insertRows(Connection &c, const std::string &table, const std::vector<std::string> &columns,
                const std::vector<std::vector<Value>> &rows)
{
    detail::checkIdentifier(table);
    std::string names;
    for (const auto &col : columns) {
        detail::checkIdentifier(col);
        names += (names.empty() ? "" : ", ") + col;
    }
    std::string tuple = "(";
    for (size_t i = 0; i < columns.size(); ++i)
        tuple += i ? ", ?" : "?";
    tuple += ")";
    // Caps bound parameters near 900 per statement. With 4 columns that is 225 rows and 900
    // values; with 6 columns, 150 rows. Any remainder goes into a final, shorter statement.
    const size_t perStatement = std::max<size_t>(1, 900 / columns.size());
    // An empty row list runs no statement.
    for (size_t start = 0; start < rows.size(); start += perStatement) {
        size_t end = std::min(rows.size(), start + perStatement);
        std::string sql = "INSERT INTO " + table + " (" + names + ") VALUES ";
        Params params;
        params.reserve((end - start) * columns.size());
        for (size_t r = start; r < end; ++r) {
            sql += (r == start ? "" : ", ") + tuple;
            for (const Value &v : rows[r])
                params.push_back(v);
        }
        c.execute(sql, params);
    }
}

// Every apostrophe becomes a backtick, so "l'a" becomes "l`a".
std::string backQuotes(std::string s)
{
    std::replace(s.begin(), s.end(), '\'', '`');
    return s;
}

// Loads the named columns of a CSV file into the same-named table columns.
void loadCsv(Connection &c, const CsvFile &f, const std::string &table, const std::vector<std::string> &columns,
             const std::set<std::string> &backQuoted = {})
{
    std::vector<int> idx;
    for (const auto &col : columns)
        idx.push_back(f.column(col));
    std::vector<std::vector<Value>> rows;
    rows.reserve(f.rows.size());
    for (const auto &r : f.rows) {
        std::vector<Value> row;
        for (size_t i = 0; i < idx.size(); ++i) {
            const std::string &v = r[static_cast<size_t>(idx[i])];
            // Every value is bound as the text read from the file. Only columns listed in
            // backQuoted have their apostrophes replaced.
            row.emplace_back(backQuoted.count(columns[i]) ? backQuotes(v) : v);
        }
        rows.push_back(std::move(row));
    }
    insertRows(c, table, columns, rows);
}

// Countries: one row per code; where a code appears twice, the active one.
void loadCountries(Connection &c, const CsvFile &f)
{
    // "S" marks an active row. The first occurrence fixes a code's position and description. A
    // later active duplicate replaces it only while the kept one is inactive, so among several
    // active rows the first wins.
    int cod = f.column("COD"), des = f.column("DES"), active = f.column("ATTIVO");
    std::map<std::string, std::pair<std::string, bool>> byCode;
    std::vector<std::string> order;
    for (const auto &r : f.rows) {
        const std::string &code = r[static_cast<size_t>(cod)];
        bool isActive = r[static_cast<size_t>(active)] == "S";
        auto it = byCode.find(code);
        if (it == byCode.end()) {
            byCode.emplace(code, std::make_pair(r[static_cast<size_t>(des)], isActive));
            order.push_back(code);
        } else if (isActive && !it->second.second) {
            it->second = {r[static_cast<size_t>(des)], true};
        }
    }
    std::vector<std::vector<Value>> rows;
    for (const auto &code : order)
        rows.push_back({Value("PAESI"), Value(code), Value(byCode[code].first)});
    insertRows(c, "TABELLE", {"TIPO", "COD", "DES"}, rows);
}

}  // namespace

std::string defaultDataDir() { return VEL_DATA_DIR; }

void createDatabase(Connection &c, const std::string &dataDir, SchemaVersion version)
{
    if (c.readOnly())
        throw DbError("La base dati è aperta in sola lettura.");
    std::string schemaName;
    // The older schema is refused on any engine but SQLite.
    if (version == SchemaVersion::BeforeUpgrades) {
        if (c.engine() != Engine::SQLite)
            throw DbError("Lo schema precedente agli aggiornamenti esiste solo per SQLite.");
        schemaName = "sqlite-old.sql";
    } else {
        schemaName = "schema.sql";
    }
    const std::string schema = readFile(dataDir + "/schema/" + schemaName);
    const std::string seed = dataDir + "/seed/";
    // Read every file first: a missing or broken file changes nothing.
    const CsvFile comuni = readCsv(seed + "comuni.csv");
    const CsvFile comuniCf = readCsv(seed + "comunicf.csv");
    const CsvFile paesi = readCsv(seed + "paesi.csv");
    const CsvFile tabelle = readCsv(seed + "tabelle.csv");
    const CsvFile tbtpi = readCsv(seed + "tbtpi.csv");
    const CsvFile tbris = readCsv(seed + "tbris.csv");

    // Creation stops before any write if an existing table gets a non-empty result from
    // schemaSpelling.
    for (const std::string &t : c.tables()) {
        if (!detail::schemaSpelling(t).empty())
            throw DbError("Il database contiene già la tabella " + t + ": non viene creato di nuovo.");
    }

    // The schema script and every load run inside this transaction, and commit happens only after
    // the last load succeeds.
    Transaction tx(c);
    c.executeScript(schema);
    loadCsv(c, comuni, "T_COMUNI", {"COMUNE", "CAP", "PRO", "CAB"}, {"COMUNE"});
    loadCsv(c, comuniCf, "T_COMUNICF", {"DESCRIZION", "CD_PROV", "KEY_TAB"}, {"DESCRIZION"});
    loadCountries(c, paesi);
    loadCsv(c, tabelle, "TABELLE", {"TIPO", "COD", "DES"});
    loadCsv(c, tbtpi, "TBTPI", {"COD", "DES", "TIPO"});
    loadCsv(c, tbris, "TBRIS", {"OCOD", "TRTIPO", "TRCOD", "TRDES", "TRVAL", "TRDEF"});
    tx.commit();
}

}  // namespace vel::db
