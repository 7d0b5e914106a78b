// Search texts of operations and register rows.
#include "common/ricerca.h"

#include "platform/db/database.h"
#include "platform/vbstring.h"

#include <charconv>
#include <vector>

namespace vel {

namespace {

// Splits at every separator and keeps empty items. "|A|B" gives "", "A", "B", and "A||" gives "A",
// "", "". An empty string gives no items at all.
std::vector<std::string> split(const std::string &s, char sep)
{
    std::vector<std::string> out;
    if (s.empty())
        return out;
    std::string::size_type start = 0;
    for (;;) {
        const auto p = s.find(sep, start);
        if (p == std::string::npos) {
            out.push_back(s.substr(start));
            return out;
        }
        out.push_back(s.substr(start, p - start));
        start = p + 1;
    }
}

// Appends the names of every customer of a party list. The items start at
// `primo`: operations take every item (the first, before the leading bar, is
// empty), register rows start at the second.
void aggiungiNomi(std::string &testo, const std::string &lista, std::size_t primo,
                  const TrovaCliente &trova)
{
    // The list is trimmed before splitting, so blanks around it add no first or last item.
    const auto codici = split(vb::Trim(lista), '|');
    for (std::size_t i = primo; i < codici.size(); ++i) {
        // An empty code adds nothing. When no look-up was given, no code adds anything.
        if (codici[i].empty() || !trova)
            continue;
        // A code the look-up does not find adds nothing. A found one adds its five names, each
        // trimmed, back to back.
        if (const auto c = trova(codici[i])) {
            testo += vb::Trim(c->Rag);
            testo += vb::Trim(c->FirDes);
            testo += vb::Trim(c->Tit1Des);
            testo += vb::Trim(c->Tit2Des);
            testo += vb::Trim(c->Tit3Des);
        }
    }
}

// A column the recordset lacks reads as "", so the same reader serves any query that selects only
// some of the fields.
std::string testo(const db::Recordset &rs, const char *campo)
{
    return rs.hasField(campo) ? rs.field(campo).toText() : std::string();
}

} // namespace

std::string TestoImportoRicerca(double importo)
{
    // Zero is written directly as "0".
    if (importo == 0)
        return "0";
    // Classic-locale digits whatever the environment says, then the comma.
    char buf[64];
    // to_chars ignores the locale, and the general format with 15 digits drops trailing zeros.
    // 1500 gives "1500", 0.1 gives "0.1" and 1e20 gives "1e+20".
    const auto r = std::to_chars(buf, buf + sizeof buf, importo, std::chars_format::general, 15);
    std::string s(buf, r.ptr);
    // The point becomes a comma and the exponent letter goes to upper case: 1234.5 reads "1234,5"
    // and 1e20 reads "1E+20".
    for (char &c : s) {
        if (c == '.')
            c = ',';
        else if (c == 'e')
            c = 'E';
    }
    return s;
}

std::string TestoRicercaOperazione(const CampiOperazione &op, const TrovaCliente &trova)
{
    // Number and date go in as stored; nature, purpose and description are trimmed. All are joined
    // with no separator.
    std::string t = op.OPNUM + op.OPDATA + vb::Trim(op.OPNatura) + vb::Trim(op.OPScopo) + vb::Trim(op.OPDES);
    // Operation lists start at item 0. The empty item before the leading bar is passed over by the
    // empty-code check.
    aggiungiNomi(t, op.OPCDV, 0, trova);
    aggiungiNomi(t, op.OPCDC, 0, trova);
    return t;
}

std::string TestoRicercaAUI(const CampiRegistrazione &reg, const TrovaCliente &trova)
{
    std::string t = reg.RNUM + reg.RDT + vb::Trim(reg.RCAU);
    // A Null amount adds nothing at all, while an amount of zero adds "0".
    if (reg.RIMP)
        t += TestoImportoRicerca(*reg.RIMP);
    t += vb::Trim(reg.RTMP) + vb::Trim(reg.RPRA);
    // Register lists start at item 1, so their first item never adds names, whatever it holds.
    aggiungiNomi(t, reg.RCDV, 1, trova);
    aggiungiNomi(t, reg.RCDC, 1, trova);
    return t;
}

CampiOperazione CampiOperazioneDa(const db::Recordset &rs)
{
    CampiOperazione c;
    c.OPNUM = testo(rs, "OPNUM");
    c.OPDATA = testo(rs, "OPDATA");
    c.OPNatura = testo(rs, "OPNatura");
    c.OPScopo = testo(rs, "OPScopo");
    c.OPDES = testo(rs, "OPDES");
    c.OPCDV = testo(rs, "OPCDV");
    c.OPCDC = testo(rs, "OPCDC");
    return c;
}

CampiRegistrazione CampiRegistrazioneDa(const db::Recordset &rs)
{
    CampiRegistrazione c;
    c.RNUM = testo(rs, "RNUM");
    c.RDT = testo(rs, "RDT");
    c.RCAU = testo(rs, "RCAU");
    // Only the amount keeps Null apart from a value, because a Null amount and a zero amount give
    // different search texts.
    if (rs.hasField("RIMP")) {
        const db::Value v = rs.field("RIMP");
        if (!v.isNull())
            c.RIMP = v.toDouble();
    }
    c.RTMP = testo(rs, "RTMP");
    c.RPRA = testo(rs, "RPRA");
    c.RCDV = testo(rs, "RCDV");
    c.RCDC = testo(rs, "RCDC");
    return c;
}

TrovaCliente ClientiDaDatabase(db::Connection &conn, const std::string &codAgenzia)
{
    // The connection is captured by reference, so the returned look-up must not outlive it; the
    // agency code is copied. Each call runs one parameterised query on ANAGRAFE.
    return [&conn, codAgenzia](const std::string &acod) -> std::optional<NomiCliente> {
        db::Recordset rs = conn.open(
            "SELECT ARAG, ACDFIRD, ACDTIT1D, ACDTIT2D, ACDTIT3D FROM ANAGRAFE WHERE OCOD = ? AND ACOD = ?",
            {codAgenzia, acod});
        // No row for that agency and code gives nullopt, and the caller adds no names.
        if (rs.eof())
            return std::nullopt;
        return NomiCliente{rs.field("ARAG").toText(), rs.field("ACDFIRD").toText(),
                           rs.field("ACDTIT1D").toText(), rs.field("ACDTIT2D").toText(),
                           rs.field("ACDTIT3D").toText()};
    };
}

} // namespace vel
