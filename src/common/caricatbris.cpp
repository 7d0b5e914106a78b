// CaricaTBRIS: the copy of the risk-table template to an agency.
#include "common/caricatbris.h"

#include "common/agenzia_in_archivio.h"
#include "common/dichiarazioni.h"
#include "platform/db/database.h"

#include <set>
#include <utility>

namespace vel {

int CaricaTBRIS(db::Connection &conn, const std::string &codiceAgenzia)
{
    if (codiceAgenzia == CodiceModelloTBRIS)
        return 0;

    db::Transaction t(conn);
    // Never under an agency that is not in the archive.
    RichiediAgenzia(conn, codiceAgenzia);
    // What the agency already has, by table and row code.
    std::set<std::pair<std::string, std::string>> presenti;
    {
        db::Recordset rs = conn.open("SELECT TRTIPO, TRCOD FROM TBRIS WHERE OCOD = ?", {codiceAgenzia});
        for (; !rs.eof(); rs.moveNext())
            presenti.emplace(rs.field("TRTIPO").toText(), rs.field("TRCOD").toText());
    }

    db::Recordset modello = conn.open(
        "SELECT TRTIPO, TRCOD, TRDES, TRVAL, TRDEF FROM TBRIS WHERE OCOD = ? ORDER BY TRTIPO, TRCOD",
        {CodiceModelloTBRIS});

    int aggiunte = 0;
    for (; !modello.eof(); modello.moveNext()) {
        const db::Value tipo = modello.field("TRTIPO");
        const db::Value codice = modello.field("TRCOD");
        if (presenti.count({tipo.toText(), codice.toText()}))
            continue;
        conn.execute("INSERT INTO TBRIS (OCOD, TRTIPO, TRCOD, TRDES, TRVAL, TRDEF) VALUES (?, ?, ?, ?, ?, ?)",
                     {codiceAgenzia, tipo, codice, modello.field("TRDES"), modello.field("TRVAL"),
                      modello.field("TRDEF")});
        ++aggiunte;
    }
    t.commit();
    return aggiunte;
}

int CaricaTBRIS(const std::string &codiceAgenzia)
{
    return CaricaTBRIS(connessione(), codiceAgenzia);
}

} // namespace vel
