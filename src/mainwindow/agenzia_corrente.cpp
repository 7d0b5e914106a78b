// Making an agency current and loading its risk parameters.
#include "mainwindow/agenzia_corrente.h"

#include <optional>

#include "common/dichiarazioni.h"
#include "common/funzioni.h"
#include "platform/db/database.h"
#include "platform/formats.h"
#include "platform/vbstring.h"

namespace vel {

namespace {

// A bound as a 16-bit whole number (halves to even), or nothing when the
// stored text is not a number or does not fit.
std::optional<int> soglia(const db::Value &valore)
{
    // A numeric field is converted directly, and text is first parsed by fmt::leggiNumero; for
    // example 2.5 gives 2, 3.5 gives 4, and 40000 overflows 16 bits and gives nothing.
    if (valore.isNumber()) {
        try {
            return vb::CInt(valore.toDouble());
        } catch (const vb::Overflow &) {
            return std::nullopt;
        }
    }
    const std::optional<double> numero = fmt::leggiNumero(Funzioni::TogliNull(valore));
    if (!numero)
        return std::nullopt;
    try {
        return vb::CInt(*numero);
    } catch (const vb::Overflow &) {
        return std::nullopt;
    }
}

// Rows of one risk table of the agency, in their stored order (by TRCOD).
db::Recordset tabellaRischio(const std::string &ocod, const std::string &tipo)
{
    // Rows come back sorted by TRCOD because rigaDefault reports a default by its position in this
    // order.
    return connessione().open("SELECT * FROM TBRIS WHERE OCOD = ? AND TRTIPO = ? ORDER BY TRCOD", {ocod, tipo});
}

} // namespace

std::optional<AgenziaLetta> LeggiAgenzia(const std::string &ocod)
{
    // When the agency does not exist, nothing else is read; a database error propagates from here,
    // before any shared state is written.
    std::optional<Agenzie::Agenzia> agenzia = Agenzie::Carica(connessione(), ocod);
    if (!agenzia)
        return std::nullopt;
    AgenziaLetta letta{std::move(*agenzia), {}};
    letta.parametri = LeggiParametriAgenzia(vb::Trim(letta.agenzia.OCOD));
    return letta;
}

// Only writes what LeggiAgenzia already read, so it issues no query that could fail partway:
// parameters first, then the trimmed code, name, VAT number and locality.
void RendiCorrente(const AgenziaLetta &letta)
{
    Dichiarazioni &d = dich();
    ImpostaParametriAgenzia(letta.parametri);
    d.CodAgenzia = vb::Trim(letta.agenzia.OCOD);
    d.RagAgenzia = vb::Trim(letta.agenzia.ORAG);
    d.PivaAgenzia = vb::Trim(letta.agenzia.OPIVA);
    d.LocalitaAgenzia = vb::Trim(letta.agenzia.OLOCA);
}

bool RendiAgenziaCorrente(const std::string &ocod)
{
    // Everything is read before the agency is published, so a database
    // error leaves the previous agency whole instead of half replaced.
    const std::optional<AgenziaLetta> letta = LeggiAgenzia(ocod);
    if (!letta)
        return false;
    RendiCorrente(*letta);
    return true;
}

void RileggiAgenziaCorrente()
{
    const std::string codice = vb::Trim(dich().CodAgenzia);
    // An empty code leaves things as they are; when the agency is gone, the current one is cleared
    // and the default parameters are loaded, so its stale values are not kept.
    if (codice.empty() || RendiAgenziaCorrente(codice))
        return;
    NessunaAgenziaCorrente();
}

// Refreshes only the four names, stored as read (TogliNull, no trim), and leaves the parameters as
// they are; returns false with nothing changed when there is no agency, no connection or no row.
bool RileggiNomeAgenzia()
{
    Dichiarazioni &d = dich();
    const std::string codice = vb::Trim(d.CodAgenzia);
    if (codice.empty() || !d.Conn)
        return false;
    db::Recordset rs = connessione().open("SELECT OCOD, ORAG, OPIVA, OLOCA FROM AGENZIE WHERE OCOD = ?", {codice});
    if (rs.eof())
        return false;
    d.CodAgenzia = Funzioni::TogliNull(rs.field("OCOD"));
    d.RagAgenzia = Funzioni::TogliNull(rs.field("ORAG"));
    d.PivaAgenzia = Funzioni::TogliNull(rs.field("OPIVA"));
    d.LocalitaAgenzia = Funzioni::TogliNull(rs.field("OLOCA"));
    return true;
}

void NessunaAgenziaCorrente()
{
    // With an empty code every reader skips the database: initial thresholds, customer answers
    // index "0" and value "1", and operation index "0".
    CaricaParametriAgenzia("");
    Dichiarazioni &d = dich();
    d.CodAgenzia.clear();
    d.RagAgenzia.clear();
    d.PivaAgenzia.clear();
    d.LocalitaAgenzia.clear();
}

namespace {

std::array<int, 6> leggiSoglie(const std::string &ocod)
{
    std::array<int, 6> soglie = SoglieClassiIniziali;
    if (ocod.empty())
        return soglie;
    db::Recordset rs =
        connessione().open("SELECT * FROM TBRIS WHERE OCOD = ? AND TRTIPO = 'CR' ORDER BY TRCOD", {ocod});
    for (; !rs.eof(); rs.moveNext()) {
        const std::string cod = Funzioni::TogliNull(rs.field("TRCOD"));
        // Only codes C0 to C5 count, indexed by their digit; for example "C3" with TRVAL "12" sets
        // soglie[3] to 12, while "C6" and "C10" are skipped, and a value that is not a number or
        // overflows leaves the bound as it was.
        if (cod.size() != 2 || cod[0] != 'C' || cod[1] < '0' || cod[1] > '5')
            continue;
        if (const std::optional<int> v = soglia(rs.field("TRVAL")))
            soglie[static_cast<std::size_t>(cod[1] - '0')] = *v;
    }
    return soglie;
}

// Position and TRVAL of the last row marked exactly "Default" of one
// table; empty texts when none is.
std::pair<std::string, std::string> rigaDefault(const std::string &ocod, const std::string &tipo)
{
    std::pair<std::string, std::string> trovata;
    if (ocod.empty())
        return trovata;
    db::Recordset rs = tabellaRischio(ocod, tipo);
    // pos counts every row from 0, marked or not, and TRDEF must be exactly "Default"; a later
    // marked row overrides an earlier one.
    for (long pos = 0; !rs.eof(); rs.moveNext(), ++pos) {
        if (rs.field("TRDEF").toText() == "Default")
            trovata = {std::to_string(pos), Funzioni::TogliNull(rs.field("TRVAL"))};
    }
    return trovata;
}

void leggiDefaultClienti(const std::string &ocod, ParametriAgenzia &p)
{
    // Slots 1 to 5 are filled and slot 0 is left alone; with no agency, the empty list makes
    // PredefinitaDi give "0" and "1".
    for (std::size_t n = 1; n <= 5; ++n) {
        const RispostaPredefinita r = PredefinitaDi(
            ocod.empty() ? std::vector<Anagrafe::RispostaRischio>{}
                         : Anagrafe::RisposteRischio(connessione(), ocod, static_cast<int>(n)));
        p.indiceA[n] = r.indice;
        p.valoreA[n] = r.valore;
    }
}

void leggiDefaultOperazioni(const std::string &ocod, ParametriAgenzia &p)
{
    for (std::size_t n = 1; n <= 8; ++n) {
        const std::string indice = rigaDefault(ocod, "B" + std::to_string(n)).first;
        // A table with no default row gives "0", the same index as its first row.
        p.indiceB[n] = indice.empty() ? "0" : indice;
    }
}

} // namespace

// Each routine reads everything first and only then writes the shared
// state, so a failing query leaves the previous values whole.

void CaricaParametriAgenzia(const std::string &ocod)
{
    ImpostaParametriAgenzia(LeggiParametriAgenzia(ocod));
}

ParametriAgenzia LeggiParametriAgenzia(const std::string &ocod)
{
    ParametriAgenzia p;
    p.soglie = leggiSoglie(ocod);
    leggiDefaultClienti(ocod, p);
    leggiDefaultOperazioni(ocod, p);
    return p;
}

void ImpostaParametriAgenzia(const ParametriAgenzia &p)
{
    Dichiarazioni &d = dich();
    d.SoglieClassi = p.soglie;
    for (std::size_t n = 1; n <= 5; ++n) {
        d.DefIndiceA[n] = p.indiceA[n];
        d.DefValoreA[n] = p.valoreA[n];
    }
    for (std::size_t n = 1; n <= 8; ++n)
        d.DefIndiceB[n] = p.indiceB[n];
}

// Each of these refreshes one part of the parameters and leaves the others as they were.
void CaricaSoglieClassi(const std::string &ocod)
{
    dich().SoglieClassi = leggiSoglie(ocod);
}

void CaricaDefaultClienti(const std::string &ocod)
{
    ParametriAgenzia p;
    leggiDefaultClienti(ocod, p);
    for (std::size_t n = 1; n <= 5; ++n) {
        dich().DefIndiceA[n] = p.indiceA[n];
        dich().DefValoreA[n] = p.valoreA[n];
    }
}

RispostaPredefinita PredefinitaDi(const std::vector<Anagrafe::RispostaRischio> &righe)
{
    // Gives "0" and "1" when no row is marked, otherwise the position and points of the last
    // marked row; rows [unmarked, marked with "3", marked with "5"] give "2" and "5".
    RispostaPredefinita r{"0", "1"};
    for (std::size_t pos = 0; pos < righe.size(); ++pos)
        if (righe[pos].predefinita)
            r = {std::to_string(pos), righe[pos].punti};
    return r;
}

void CaricaDefaultOperazioni(const std::string &ocod)
{
    ParametriAgenzia p;
    leggiDefaultOperazioni(ocod, p);
    for (std::size_t n = 1; n <= 8; ++n)
        dich().DefIndiceB[n] = p.indiceB[n];
}

// Only soglie[1] and soglie[3] are compared, both inclusive; with 10 and 20, a total of 10 is
// BASSO, 11 and 20 are MEDIO, and 21 is ALTO.
std::string ClasseRischio(long totale, const std::array<int, 6> &soglie)
{
    if (totale <= soglie[1])
        return "BASSO";
    if (totale <= soglie[3])
        return "MEDIO";
    return "ALTO";
}

std::string ClasseRischio(long totale)
{
    // Uses the thresholds last loaded into dich() for the current agency.
    return ClasseRischio(totale, dich().SoglieClassi);
}

} // namespace vel
