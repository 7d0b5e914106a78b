// Register rows written in batches.
#include "archivio/registro_inserimenti.h"

#include "common/funzioni.h"

namespace vel::RegistroAUI {

namespace {

// Column order of a REGAUI insert: aggiungi pushes its 26 values in exactly this order, so a
// column added or moved here must be added or moved there at the same position.
const std::vector<std::string> &colonne()
{
    static const std::vector<std::string> c = {"OCOD", "RPROG", "RNUM",  "RIMP",  "RIMPC", "RDIV",   "RTMP",
                                               "RCS",  "RCSD",  "RNOTE", "RPRA",  "RERR",  "OPNUM",  "RDT",
                                               "RDTI", "RCSDT", "RDTV",  "RDTIV", "RTIPOD", "RCAU",  "RDEFI",
                                               "RCDV1D", "RCDC1D", "RCDV", "RCDC", "RICAUI"};
    return c;
}

// Strips spaces and tabs from both ends; an absent or all-blank text gives "". For example "  AB
// \t" gives a=2 and b=3, so it returns "AB".
std::string trim(const std::optional<std::string> &s)
{
    if (!s)
        return {};
    const auto a = s->find_first_not_of(" \t");
    if (a == std::string::npos)
        return {};
    const auto b = s->find_last_not_of(" \t");
    return s->substr(a, b - a + 1);
}

// An absent text becomes a default-constructed db::Value, a present one its string.
db::Value testo(const std::optional<std::string> &v)
{
    return v ? db::Value(*v) : db::Value();
}

db::Value importo(const std::optional<double> &v)
{
    return v ? db::Value(*v) : db::Value();
}

} // namespace

InserimentoRighe::InserimentoRighe(db::Connection &c, const std::string &agenzia, TrovaCliente trova)
    : agenzia_(agenzia), trova_(std::move(trova)), righe_(c, "REGAUI", colonne())
{
}

void InserimentoRighe::aggiungi(const RigaInLotto &r, const archivio::ControlloValore &controlla)
{
    // These trimmed fields feed only TestoRicercaAUI; the stored columns get the values untrimmed.
    CampiRegistrazione cr;
    cr.RNUM = trim(r.RNUM);
    // The inverted date is stored in RDT, and the date as given goes to RDTV.
    cr.RDT = Funzioni::InvertiData(r.RDT);
    cr.RCAU = trim(r.RCAU);
    cr.RIMP = r.RIMP;
    cr.RTMP = trim(r.RTMP);
    cr.RPRA = trim(r.RPRA);
    cr.RCDV = r.RCDV;
    cr.RCDC = r.RCDC;
    db::Params v;
    v.reserve(colonne().size());
    v.emplace_back(agenzia_);
    v.emplace_back(r.RPROG);
    v.push_back(testo(r.RNUM));
    v.push_back(importo(r.RIMP));
    v.push_back(importo(r.RIMPC));
    // Fills RDIV through RERR; the order of this list must match those seven columns.
    for (const auto *t : {&r.RDIV, &r.RTMP, &r.RCS, &r.RCSD, &r.RNOTE, &r.RPRA, &r.RERR})
        v.push_back(testo(*t));
    v.emplace_back(r.OPNUM);
    v.emplace_back(cr.RDT);
    v.emplace_back(Funzioni::InvertiData(r.RDTI));
    v.emplace_back(Funzioni::InvertiData(r.RCSDT));
    // RDTV and RDTIV get the dates exactly as they came in.
    v.emplace_back(r.RDT);
    v.emplace_back(r.RDTI);
    v.emplace_back(r.RTIPOD);
    v.push_back(testo(r.RCAU));
    v.emplace_back(r.RDEFI);
    v.emplace_back(r.RCDV1D);
    v.emplace_back(r.RCDC1D);
    v.emplace_back(r.RCDV);
    v.emplace_back(r.RCDC);
    // Last value: the search text RICAUI, built from the trimmed fields and the names `trova_`
    // gives.
    v.emplace_back(TestoRicercaAUI(cr, trova_));
    righe_.aggiungi(std::move(v), controlla);
}

void InserimentoRighe::svuota()
{
    righe_.svuota();
}

} // namespace vel::RegistroAUI
