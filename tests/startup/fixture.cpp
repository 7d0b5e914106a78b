/*
 * Helpers shared by the start-up tests. `schema` reads a schema script from the source tree, and
 * `nuovoDatabase` runs it on a new SQLite file and adds two T_COMUNI rows. `CartellaProgramma`
 * points VEL_HOME, PUBLIC and PROGRAMDATA at its temporary folder while it lives. On destruction
 * it returns to the working folder it saw at construction, unsets those variables and gives the
 * owner back full rights. `dump` renders a whole database as text with tables and rows sorted, so
 * that two dumps compare equal whatever order the engine returned rows in.
 */
#include "fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace veltest {

std::string schema(const std::string &name)
{
    // VEL_SOURCE_DIR, when set at run time, wins over the path compiled in as VEL_TEST_SOURCE_DIR,
    // so data/schema is still found when the tree is elsewhere.
    const char *src = std::getenv("VEL_SOURCE_DIR");
    const std::filesystem::path file =
        std::filesystem::path(src ? src : VEL_TEST_SOURCE_DIR) / "data" / "schema" / name;
    // Binary mode hands the script to the database with its bytes and line ends exactly as on
    // disk.
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("schema file missing: " + file.string());
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

CartellaProgramma::CartellaProgramma()
{
    const std::filesystem::path &root = percorso();
    // The last argument 1 overwrites any value the environment already held for the variable.
    setenv("VEL_HOME", root.c_str(), 1);
    setenv("PUBLIC", (root / "public").c_str(), 1);
    setenv("PROGRAMDATA", (root / "programdata").c_str(), 1);
}

CartellaProgramma::~CartellaProgramma()
{
    std::error_code indietro;
    // The error_code overload of current_path does not throw, so a working folder that has since
    // vanished cannot make the destructor throw.
    std::filesystem::current_path(lavoro_, indietro);
    unsetenv("VEL_HOME");
    unsetenv("PUBLIC");
    unsetenv("PROGRAMDATA");
    // A test may have taken away the folder's rights; give them back so
    // that the folder can be removed.
    std::error_code ec;
    std::filesystem::permissions(percorso(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
}

void CartellaProgramma::scriviIni(const std::string &contenuto) const
{
    std::ofstream out(percorso() / "configurazione.ini", std::ios::binary);
    out << contenuto;
}

std::filesystem::path CartellaProgramma::creaDatabase(const std::string &schemaFile) const
{
    // The connection returned by nuovoDatabase is not kept: it is destroyed at the end of the
    // statement, and only the file path goes back to the caller.
    const auto file = percorso() / "DataBase" / "VEL.db";
    std::filesystem::create_directories(file.parent_path());
    nuovoDatabase(file, schemaFile);
    return file;
}

std::unique_ptr<vel::db::Connection> nuovoDatabase(const std::filesystem::path &file,
                                                   const std::string &schemaFile)
{
    auto c = vel::db::Connection::openSqlite(file.string(), true);
    c->executeScript(schema(schemaFile));
    c->execute("INSERT INTO T_COMUNI (COMUNE, CAP, PRO, CAB) VALUES (?, ?, ?, ?)",
               {"ROMA", "00100", "RM", "058091"});
    c->execute("INSERT INTO T_COMUNI (COMUNE, CAP, PRO, CAB) VALUES (?, ?, ?, ?)",
               {"MILANO", "20100", "MI", "015146"});
    return c;
}

std::string dump(vel::db::Connection &c)
{
    auto tabelle = c.tables();
    // Tables are sorted by name and, further down, rows are sorted as whole strings, so the dump
    // does not depend on the order in which the engine lists either.
    std::sort(tabelle.begin(), tabelle.end());
    std::string out;
    for (const auto &t : tabelle) {
        vel::db::Recordset rs = c.open("SELECT * FROM " + t);
        out += t + ":";
        for (int i = 0; i < rs.fieldCount(); ++i)
            out += " " + rs.fieldName(i);
        out += "\n";
        std::vector<std::string> righe;
        for (; !rs.eof(); rs.moveNext()) {
            std::string r;
            for (int i = 0; i < rs.fieldCount(); ++i) {
                const auto v = rs.field(i);
                // A null prints as <null> and every other value prints in brackets, so a null, an
                // empty string ("[]") and the text "<null>" ("[<null>]") all dump differently.
                r += v.isNull() ? std::string("<null>") : "[" + v.toText() + "]";
            }
            righe.push_back(r);
        }
        std::sort(righe.begin(), righe.end());
        for (const auto &r : righe)
            out += "  " + r + "\n";
    }
    return out;
}

} // namespace veltest
