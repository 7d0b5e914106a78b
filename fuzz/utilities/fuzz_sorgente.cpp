// The sibling-database reader and the imports on arbitrary source files:
// reading never crashes, and an import that does not complete says why and
// leaves the target as it was.
//
// The input is the source file; its first 16 bytes are always the SQLite
// header, so that every input reaches our reader rather than the Jet
// driver. Both imports run on every input.
#include "common/dichiarazioni.h"
#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "platform/settings.h"
#include "utilities/importazioni.h"
#include "utilities/sorgente.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

struct Ambiente {
    std::filesystem::path cartella;
    std::filesystem::path file;
    std::unique_ptr<vel::db::Connection> conn;

    Ambiente()
    {
        cartella = std::filesystem::temp_directory_path() / ("vel-fuzz-sorgente-" + std::to_string(getpid()));
        std::filesystem::create_directories(cartella);
        vel::setProgramFolder(cartella);
        file = cartella / "sorgente.mdb";
        conn = vel::db::Connection::openSqlite((cartella / "fuzz.db").string(), true);
        vel::db::createDatabase(*conn);
        riempi();
    }
    ~Ambiente()
    {
        conn.reset();
        std::error_code ec;
        std::filesystem::remove_all(cartella, ec);
    }
    // The target: agency "01" with one customer, operation and register row.
    void riempi()
    {
        for (const char *t : {"AGENZIE", "ANAGRAFE", "OPERAZIONI", "REGAUI"})
            conn->execute(std::string("DELETE FROM ") + t);
        conn->execute("INSERT INTO AGENZIE (OCOD, ORAG, OPWD) VALUES ('01', 'AGENZIA', 'SEGRETA')");
        conn->execute("INSERT INTO ANAGRAFE (OCOD, APROG, ACOD, ARAG) VALUES ('01', 1, '000001', 'ROSSI')");
        conn->execute("INSERT INTO OPERAZIONI (OCOD, OPROG, OPNUM) VALUES ('01', 1, '2400101')");
        conn->execute("INSERT INTO REGAUI (OCOD, RPROG, RNUM, RIMP) VALUES ('01', 1, '2400101', 10)");
    }
    std::string istantanea()
    {
        std::string s;
        for (const char *t : {"AGENZIE", "ANAGRAFE", "OPERAZIONI", "REGAUI"}) {
            for (auto rs = conn->open(std::string("SELECT * FROM ") + t); !rs.eof(); rs.moveNext()) {
                for (int i = 0; i < rs.fieldCount(); ++i)
                    s += rs.field(i).toText() + "|";
                s += "\n";
            }
        }
        return s;
    }
};

Ambiente &ambiente()
{
    static Ambiente a;
    return a;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    static const char testa[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    if (size < 17)
        return 0;
    Ambiente &a = ambiente();
    {
        std::ofstream out(a.file, std::ios::binary | std::ios::trunc);
        out.write(testa, sizeof testa);
        out.write(reinterpret_cast<const char *>(data) + 16, static_cast<std::streamsize>(size - 16));
    }
    for (const bool nuva : {true, false}) {
        std::unique_ptr<vel::utilita::SorgenteDati> src;
        try {
            src = vel::utilita::apriSorgente(a.file);
        } catch (const vel::db::DbError &) {
            return 0;
        }
        vel::utilita::ParametriImport p;
        p.agenzia = "01";
        p.rischioDefault = "|0|0|0|0|0|0|0|0";
        const std::string prima = a.istantanea();
        const vel::utilita::EsitoImport e =
            nuva ? vel::utilita::ImportaNuva(*a.conn, *src, p) : vel::utilita::ImportaVondema(*a.conn, *src, p);
        if (!e.ok()) {
            if (e.testo.empty() || a.istantanea() != prima || a.conn->inTransaction())
                std::abort();  // a refused import says why and changes nothing
            continue;
        }
        a.riempi();
    }
    return 0;
}
