// The reads and writes of the renumbering of the customer codes.
#include "archivio/rinumera_codici.h"

namespace vel {

namespace Anagrafe {

// Reads the whole ANAGRAFE table with no filter. Fields are taken by position, so the SELECT order
// matters: fields 3..6 fill collegati[0..3] as ACDFIR, ACDTIT1, ACDTIT2, ACDTIT3, kept as read.
std::vector<ChiaviCliente> LeggiChiaviClienti(db::Connection &c)
{
    std::vector<ChiaviCliente> clienti;
    db::Recordset rs = c.open("SELECT OCOD, APROG, ACOD, ACDFIR, ACDTIT1, ACDTIT2, ACDTIT3 FROM ANAGRAFE");
    for (; !rs.eof(); rs.moveNext()) {
        ChiaviCliente k{rs.field(0).toText(), rs.field(1).toInt(), rs.field(2).toText(), {}};
        for (int i = 0; i < 4; ++i)
            k.collegati[static_cast<std::size_t>(i)] = rs.field(3 + i);
        clienti.push_back(std::move(k));
    }
    return clienti;
}

void SpostaProgressivo(db::Connection &c, const std::string &agenzia, long long progressivo, long long nuovo,
                       const std::array<db::Value, 4> &collegati)
{
    // One statement moves the key and rewrites the four linked codes, in the same order
    // LeggiChiaviClienti fills them. Rows are matched on the old (agenzia, progressivo).
    c.execute("UPDATE ANAGRAFE SET APROG = ?, ACDFIR = ?, ACDTIT1 = ?, ACDTIT2 = ?, ACDTIT3 = ? "
              "WHERE OCOD = ? AND APROG = ?",
              {nuovo, collegati[0], collegati[1], collegati[2], collegati[3], agenzia, progressivo});
}

void CambiaCodice(db::Connection &c, const std::string &agenzia, const std::string &da, const std::string &a)
{
    // Matches rows by the old code within the agency; if no row matches, nothing changes.
    c.execute("UPDATE ANAGRAFE SET ACOD = ? WHERE OCOD = ? AND ACOD = ?", {a, agenzia, da});
}

} // namespace Anagrafe

namespace {

// Reads four fields by position: agency, numeric key, sellers list, buyers list. Each caller's
// SELECT must list its columns in that order.
std::vector<archivio::ListeParti> leggi(db::Connection &c, const char *sql)
{
    std::vector<archivio::ListeParti> righe;
    db::Recordset rs = c.open(sql);
    for (; !rs.eof(); rs.moveNext())
        righe.push_back({rs.field(0).toText(), rs.field(1).toInt(), rs.field(2).toText(), rs.field(3).toText()});
    return righe;
}

} // namespace

namespace Operazioni {

std::vector<archivio::ListeParti> LeggiListeParti(db::Connection &c)
{
    return leggi(c, "SELECT OCOD, OPROG, OPCDV, OPCDC FROM OPERAZIONI");
}

void ScriviListeParti(db::Connection &c, const archivio::ListeParti &l)
{
    // Writes both lists back onto the single row under (OCOD, OPROG).
    c.execute("UPDATE OPERAZIONI SET OPCDV = ?, OPCDC = ? WHERE OCOD = ? AND OPROG = ?",
              {l.venditori, l.compratori, l.OCOD, l.chiave});
}

} // namespace Operazioni

namespace RegistroAUI {

std::vector<archivio::ListeParti> LeggiListeParti(db::Connection &c)
{
    return leggi(c, "SELECT OCOD, RPROG, RCDV, RCDC FROM REGAUI");
}

void ScriviListeParti(db::Connection &c, const archivio::ListeParti &l)
{
    // Same as for operations, keyed by RPROG in REGAUI.
    c.execute("UPDATE REGAUI SET RCDV = ?, RCDC = ? WHERE OCOD = ? AND RPROG = ?",
              {l.venditori, l.compratori, l.OCOD, l.chiave});
}

} // namespace RegistroAUI

} // namespace vel
