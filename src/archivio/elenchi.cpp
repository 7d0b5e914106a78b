// The archives read whole for the printed lists.
#include "archivio/elenchi.h"

#include "platform/db/database.h"
#include "platform/vbstring.h"

#include <initializer_list>
#include <vector>

namespace vel {

namespace {

// Reads the columns of one query by position, found once by name.
class Campi {
public:
    // Each name is matched case-insensitively against the query's columns. A name with no column
    // throws db::DbError before any row is handed over, so a list never starts with a column
    // missing.
    Campi(const db::Recordset &rs, std::initializer_list<const char *> nomi)
    {
        for (const char *nome : nomi) {
            int trovato = -1;
            for (int i = 0; i < rs.fieldCount(); ++i) {
                if (vb::UCase(rs.fieldName(i)) == vb::UCase(nome)) {
                    trovato = i;
                    break;
                }
            }
            if (trovato < 0)
                throw db::DbError(std::string("Colonna mancante nell'archivio: ") + nome + ".");
            // indici_[n] is the position of the n-th name given, so testo and valore take indices
            // in the order of this list.
            indici_.push_back(trovato);
        }
    }
    // The value of the n-th name as text; "" when missing. A text is read
    // in place.
    std::string testo(const db::Recordset &rs, std::size_t n) const
    {
        std::string_view t;
        if (rs.textView(indici_[n], t))
            return std::string(t);
        // Values that cannot be viewed as text are converted with toText.
        return rs.field(indici_[n]).toText();
    }
    db::Value valore(const db::Recordset &rs, std::size_t n) const { return rs.field(indici_[n]); }

private:
    std::vector<int> indici_;
};

} // namespace

// ---- Operations -------------------------------------------------------------------

namespace Operazioni {

const std::string &SqlElenco()
{
    // Built once, on the first call. A row whose OPANN is Null is not listed either, since
    // comparing Null with '1' is not true.
    static const std::string s =
        "SELECT OPNUM, OPDATAV, OPDES, OPCDV1D, OPCDC1D, OPAUIDATAV, OPCDV, OPCDC FROM OPERAZIONI "
        "WHERE OCOD = ? AND OPANN <> '1' ORDER BY COALESCE(OPNUM, '') DESC, OPROG DESC";
    return s;
}

void LeggiElenco(db::Connection &c, const std::string &agenzia, const std::function<void(VoceElenco &)> &voce)
{
    db::Recordset rs = c.open(SqlElenco(), {agenzia});
    // The eight positions are resolved once per query, not per row. The index given to testo below
    // follows this list.
    const Campi f(rs, {"OPNUM", "OPDATAV", "OPDES", "OPCDV1D", "OPCDC1D", "OPAUIDATAV", "OPCDV", "OPCDC"});
    // One entry is reused for every row. Each field is assigned on every pass, so nothing carries
    // over from the previous row.
    VoceElenco v;
    for (; !rs.eof(); rs.moveNext()) {
        v.OPNUM = f.testo(rs, 0);
        v.OPDATAV = f.testo(rs, 1);
        v.OPDES = f.testo(rs, 2);
        v.OPCDV1D = f.testo(rs, 3);
        v.OPCDC1D = f.testo(rs, 4);
        v.OPAUIDATAV = f.testo(rs, 5);
        v.OPCDV = f.testo(rs, 6);
        v.OPCDC = f.testo(rs, 7);
        voce(v);
    }
}

archivio::Interrogazione InterrogazioneLista(const db::Connection &c, const std::string &agenzia, bool annullate,
                                             const std::string &cerca)
{
    archivio::Interrogazione q;
    // OPANN is selected only with annullate, since without it the filter below fixes its value at
    // '0'.
    q.sql = std::string("SELECT OPROG, OPNUM, OPDATAV, OPDES, OPCDV1D, OPCDC1D, OPAUI, OPAUIDATAV")
            + (annullate ? ", OPANN" : "") + " FROM OPERAZIONI WHERE OCOD = ?";
    q.valori = {agenzia};
    if (!annullate)
        q.sql += " AND OPANN = '0'";
    // An empty search text adds no filter here, whereas the other two lists filter on any text
    // present.
    if (!cerca.empty()) {
        q.sql += " AND " + c.containsClause("OPDES");
        // Pushed after the agency, matching the order of the placeholders in the SQL.
        q.valori.push_back(db::Connection::containsPattern(cerca));
    }
    q.sql += " ORDER BY OPNUM DESC, OPROG DESC";
    return q;
}

} // namespace Operazioni

// ---- Customers --------------------------------------------------------------------

namespace Anagrafe {

const std::string &SqlElenco()
{
    static const std::string s =
        "SELECT ACOD, ATP, ARAG, ACF, ARINDI, ARCAP, ARLOCA, ARPR, ADOCTP, ADOCNUM, ACDFIRD, ACDTIT1D, ACDTIT2D, "
        "ACDTIT3D FROM ANAGRAFE WHERE OCOD = ? ORDER BY COALESCE(ARAG, ''), APROG";
    return s;
}

void LeggiElenco(db::Connection &c, const std::string &agenzia, const std::function<void(VoceElenco &)> &voce)
{
    db::Recordset rs = c.open(SqlElenco(), {agenzia});
    const Campi f(rs, {"ACOD", "ATP", "ARAG", "ACF", "ARINDI", "ARCAP", "ARLOCA", "ARPR", "ADOCTP", "ADOCNUM",
                       "ACDFIRD", "ACDTIT1D", "ACDTIT2D", "ACDTIT3D"});
    VoceElenco v;
    // Member pointers in the order of the names given to Campi, so campi[i] receives column i. A
    // new column goes at the same place in both lists.
    std::string VoceElenco::*const campi[] = {
        &VoceElenco::ACOD,    &VoceElenco::ATP,     &VoceElenco::ARAG,     &VoceElenco::ACF,     &VoceElenco::ARINDI,
        &VoceElenco::ARCAP,   &VoceElenco::ARLOCA,  &VoceElenco::ARPR,     &VoceElenco::ADOCTP,  &VoceElenco::ADOCNUM,
        &VoceElenco::ACDFIRD, &VoceElenco::ACDTIT1D, &VoceElenco::ACDTIT2D, &VoceElenco::ACDTIT3D};
    for (; !rs.eof(); rs.moveNext()) {
        for (std::size_t i = 0; i < std::size(campi); ++i)
            v.*campi[i] = f.testo(rs, i);
        voce(v);
    }
}

void LeggiNomi(db::Connection &c, const std::string &agenzia,
               const std::function<void(const std::string &acod, const NomiCliente &nomi)> &cliente)
{
    db::Recordset rs = c.open("SELECT ACOD, ARAG, ACDFIRD, ACDTIT1D, ACDTIT2D, ACDTIT3D FROM ANAGRAFE "
                              "WHERE OCOD = ? ORDER BY APROG",
                              {agenzia});
    // ACOD, at position 0, goes to the callback apart from the names, which fill n from position 1
    // on.
    const Campi f(rs, {"ACOD", "ARAG", "ACDFIRD", "ACDTIT1D", "ACDTIT2D", "ACDTIT3D"});
    NomiCliente n;
    for (; !rs.eof(); rs.moveNext()) {
        n.Rag = f.testo(rs, 1);
        n.FirDes = f.testo(rs, 2);
        n.Tit1Des = f.testo(rs, 3);
        n.Tit2Des = f.testo(rs, 4);
        n.Tit3Des = f.testo(rs, 5);
        cliente(f.testo(rs, 0), n);
    }
}

archivio::Interrogazione InterrogazioneLista(const db::Connection &c, const std::string &agenzia,
                                             const std::optional<std::string> &cerca)
{
    archivio::Interrogazione q;
    q.valori = {agenzia};
    std::string filtro;
    if (cerca) {
        // Any text present, even an empty one, adds the contains filter.
        filtro = " AND " + c.containsClause("ARAG");
        q.valori.emplace_back(db::Connection::containsPattern(*cerca));
    }
    // The filter is spliced in after OCOD = ? so its placeholder follows the agency, as q.valori
    // does. The quoted aliases give the grid its titles.
    q.sql = "SELECT APROG AS \"Prog\", AERR AS \"ERR\", ACOD AS \"Codice\", ATP AS \"Tp\", "
            "ARAG AS \"Nome Anagrafica\", ACF AS \"Codice Fiscale\", ARLOCA AS \"Localita\", "
            "ACDFIRD AS \"Firmatario\", "
            "ACDTIT1D, ACDTIT2D, ACDTIT3D FROM ANAGRAFE WHERE OCOD = ?"
            + filtro + " ORDER BY ARAG, APROG";
    return q;
}

} // namespace Anagrafe

// ---- Register ---------------------------------------------------------------------

namespace RegistroAUI {

const std::string &SqlElenco()
{
    // States '0' and '1' keep annulled rows ("2", as an operation's delete marks them) out. The
    // order is by the operation number OPNUM, not RNUM.
    static const std::string s =
        "SELECT RNUM, RDTV, RDTIV, RCAU, RIMP, RCDV1D, RCDC1D, RTMP, RCSD, RCDV, RCDC FROM REGAUI "
        "WHERE OCOD = ? AND RCS IN ('0', '1') ORDER BY COALESCE(OPNUM, '') DESC, RPROG DESC";
    return s;
}

void LeggiElenco(db::Connection &c, const std::string &agenzia, const std::function<void(VoceElenco &)> &voce)
{
    db::Recordset rs = c.open(SqlElenco(), {agenzia});
    // Eleven columns. RIMP, at position 4, is the only one read as a value rather than as text.
    const Campi f(rs, {"RNUM", "RDTV", "RDTIV", "RCAU", "RIMP", "RCDV1D", "RCDC1D", "RTMP", "RCSD", "RCDV", "RCDC"});
    VoceElenco v;
    for (; !rs.eof(); rs.moveNext()) {
        v.RNUM = f.testo(rs, 0);
        v.RDTV = f.testo(rs, 1);
        v.RDTIV = f.testo(rs, 2);
        v.RCAU = f.testo(rs, 3);
        const db::Value importo = f.valore(rs, 4);
        v.RIMP = importo.isNull() ? std::nullopt : std::optional<double>(importo.toDouble());
        v.RCDV1D = f.testo(rs, 5);
        v.RCDC1D = f.testo(rs, 6);
        v.RTMP = f.testo(rs, 7);
        v.RCSD = f.testo(rs, 8);
        v.RCDV = f.testo(rs, 9);
        v.RCDC = f.testo(rs, 10);
        voce(v);
    }
}

archivio::Interrogazione InterrogazioneLista(const db::Connection &c, const std::string &agenzia, bool annullate,
                                             const std::optional<std::string> &cerca)
{
    archivio::Interrogazione q;
    // WHERE is left open so the optional state filter and its AND come before OCOD = ?, keeping
    // the agency the first bound value.
    q.sql = "SELECT RPROG AS \"Prog\", RNUM AS \"Numero\", RDT AS \"Registrazione\", RDTI AS \"Operazione\", "
            "RCDV1D AS \"Venditore\", RCDC1D AS \"Compratore\", RIMP AS \"Importo\", RCAU AS \"Causale\", "
            "RCSD AS \"Stato\", RCS AS \"CDS\" FROM REGAUI WHERE ";
    // These are the same states as SqlElenco. With annullate, every state is listed.
    if (!annullate)
        q.sql += "RCS IN ('0', '1') AND ";
    q.sql += "OCOD = ?";
    q.valori = {agenzia};
    if (cerca) {
        // The typed text is a value: % and _ in it are matched literally.
        q.sql += " AND " + c.containsClause("RICAUI");
        q.valori.push_back(db::Connection::containsPattern(*cerca));
    }
    q.sql += " ORDER BY RNUM DESC, RPROG";
    return q;
}

} // namespace RegistroAUI

} // namespace vel
