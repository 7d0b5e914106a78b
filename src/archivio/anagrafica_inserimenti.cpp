// Customers written in batches.
#include "archivio/anagrafica_inserimenti.h"

#include "common/funzioni.h"

#include <algorithm>

namespace vel::Anagrafe {

namespace {

// The column order of the batch insert; aggiungi pushes its values in exactly this order, 51 in
// all, from OCOD first to ADOCDTSC last, so a column added here needs its value added at the same
// place there.
const std::vector<std::string> &colonne()
{
    // Built once, on first use, and shared by the constructor and every call to aggiungi.
    static const std::vector<std::string> c = {
        "OCOD",     "APROG",   "ACOD",    "ATI",      "ARAG",       "AIDT",       "ANASDT",   "ADOCDT",
        "APEP",     "ACS",     "ACSD",    "ACSDT",    "ATP",        "ACF",        "ASTATOE",  "ARLOCA",
        "ARPR",     "ARINDI",  "ARCAP",   "ANASLOCA", "ADOCTP",     "ADOCNUM",    "ADOCAUT",  "AATT",
        "ASEX",     "VASTATOE", "AERR",   "APEPOF",   "APEPRIS",    "ACDFIR",     "ACDFIRD",  "AFIRLEGAME",
        "AFIRVISURA", "AFIRCERT", "ACDTIT1", "ACDTIT1D", "ACDTIT2", "ACDTIT2D", "ACDTIT3", "ACDTIT3D",
        "ARA01",    "ARA01V",  "ARA02",   "ARA02V",   "ARA03",      "ARA03V",     "ARA04",    "ARA04V",
        "ARA05",    "ARA05V",  "ADOCDTSC"};
    return c;
}

// An absent value becomes a database Null, not an empty text.
db::Value testo(const std::optional<std::string> &v)
{
    return v ? db::Value(*v) : db::Value();
}

} // namespace

// Hands each of the agency's customers to `cliente`, one query in all, in whatever order the
// database returns the rows.
void LeggiEsistenti(db::Connection &c, const std::string &agenzia,
                    const std::function<void(int aprog, const std::string &acod, const NomiCliente &nomi)> &cliente)
{
    db::Recordset rs = c.open(
        "SELECT APROG, ACOD, ARAG, ACDFIRD, ACDTIT1D, ACDTIT2D, ACDTIT3D FROM ANAGRAFE WHERE OCOD = ?", {agenzia});
    for (; !rs.eof(); rs.moveNext())
        cliente(static_cast<int>(rs.field(0).toInt()), rs.field(1).toText(),
                NomiCliente{rs.field(2).toText(), rs.field(3).toText(), rs.field(4).toText(), rs.field(5).toText(),
                            rs.field(6).toText()});
}

// Every code of the agency as stored, unordered, with any duplicates kept.
std::vector<std::string> Codici(db::Connection &c, const std::string &agenzia)
{
    std::vector<std::string> codici;
    for (db::Recordset rs = c.open("SELECT ACOD FROM ANAGRAFE WHERE OCOD = ?", {agenzia}); !rs.eof(); rs.moveNext())
        codici.push_back(rs.field(0).toText());
    return codici;
}

InserimentoAnagrafiche::InserimentoAnagrafiche(db::Connection &c, const std::string &agenzia)
    : agenzia_(agenzia), righe_(c, "ANAGRAFE", colonne())
{
}

void InserimentoAnagrafiche::aggiungi(const AnagraficaInLotto &cliente, const archivio::ControlloValore &controlla)
{
    const Anagrafica &r = cliente.record;
    // A member listed in `cliente.nulli` is written as Null, any other as its text; the columns
    // not passed through t (dates, APEP, owners, risk answers) never become Null this way.
    auto t = [&](std::string Anagrafica::*m) {
        if (!cliente.nulli.empty() && std::find(cliente.nulli.begin(), cliente.nulli.end(), m) != cliente.nulli.end())
            return db::Value();
        return db::Value(r.*m);
    };
    db::Params v;
    v.reserve(colonne().size());
    v.emplace_back(agenzia_);
    // A record with no progressive is written under APROG 0.
    v.emplace_back(r.APROG.value_or(0));
    v.push_back(t(&Anagrafica::ACOD));
    v.push_back(t(&Anagrafica::ATI));
    v.push_back(t(&Anagrafica::ARAG));
    // Dates go in the stored form: the record holds "dd/mm/yyyy", the table "yyyymmdd".
    v.emplace_back(Funzioni::InvertiData(r.AIDT));
    v.emplace_back(Funzioni::InvertiData(r.ANASDT));
    v.emplace_back(Funzioni::InvertiData(r.ADOCDT));
    v.emplace_back(r.APEP);
    v.push_back(testo(cliente.ACS));
    v.push_back(testo(cliente.ACSD));
    v.push_back(testo(cliente.ACSDT));
    for (auto m : {&Anagrafica::ATP, &Anagrafica::ACF, &Anagrafica::ASTATOE, &Anagrafica::ARLOCA, &Anagrafica::ARPR,
                   &Anagrafica::ARINDI, &Anagrafica::ARCAP, &Anagrafica::ANASLOCA, &Anagrafica::ADOCTP,
                   &Anagrafica::ADOCNUM, &Anagrafica::ADOCAUT, &Anagrafica::AATT, &Anagrafica::ASEX,
                   &Anagrafica::VASTATOE, &Anagrafica::AERR, &Anagrafica::APEPOF, &Anagrafica::APEPRIS,
                   &Anagrafica::ACDFIR, &Anagrafica::ACDFIRD, &Anagrafica::AFIRLEGAME, &Anagrafica::AFIRVISURA,
                   &Anagrafica::AFIRCERT})
        v.push_back(t(m));
    // Owners 1..3 give ACDTIT1, ACDTIT1D … ACDTIT3D; index 0 is unused.
    for (std::size_t i = 1; i <= 3; ++i) {
        v.emplace_back(r.ACDTIT[i]);
        v.emplace_back(r.ACDTITD[i]);
    }
    // Answers 1..5 give ARA01, ARA01V … ARA05V.
    for (std::size_t a = 1; a <= 5; ++a) {
        v.emplace_back(r.ARA[a]);
        v.emplace_back(r.ARAV[a]);
    }
    // An empty expiry date is stored as Null, unlike the three dates above, which are always
    // converted.
    v.push_back(r.ADOCDTSC.empty() ? db::Value() : db::Value(Funzioni::InvertiData(r.ADOCDTSC)));
    // The finished row goes to righe_ together with `controlla`.
    righe_.aggiungi(std::move(v), controlla);
}

void InserimentoAnagrafiche::svuota()
{
    righe_.svuota();
}

} // namespace vel::Anagrafe
