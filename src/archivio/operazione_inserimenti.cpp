// Operations written in batches.
#include "archivio/operazione_inserimenti.h"

#include "common/funzioni.h"

#include <algorithm>

namespace vel::Operazioni {

namespace {

// The columns written for each row, in the order aggiungi pushes its values. The 19 names must
// match the 19 values position by position, or values land in the wrong columns.
const std::vector<std::string> &colonne()
{
    static const std::vector<std::string> c = {"OCOD",     "OPROG",   "OPNUM", "OPDATA",  "OPAUIDATA",
                                               "OPDATAV",  "OPAUIDATAV", "OPNATURA", "OPSCOPO", "OPDES",
                                               "OPRB",     "OPCOL",   "OPCDV1D", "OPCDC1D", "OPAUI",
                                               "OPANN",    "OPCDV",   "OPCDC", "RICOPE"};
    return c;
}

} // namespace

// Gets one entry per stored row of the agency, read as text. Repeated numbers stay repeated.
std::vector<std::string> Numeri(db::Connection &c, const std::string &agenzia)
{
    std::vector<std::string> numeri;
    for (db::Recordset rs = c.open("SELECT OPNUM FROM OPERAZIONI WHERE OCOD = ?", {agenzia}); !rs.eof(); rs.moveNext())
        numeri.push_back(rs.field(0).toText());
    return numeri;
}

// Gets one entry per stored row of the agency. Each key is read with toInt into a long long.
std::vector<long long> Chiavi(db::Connection &c, const std::string &agenzia)
{
    std::vector<long long> chiavi;
    for (db::Recordset rs = c.open("SELECT OPROG FROM OPERAZIONI WHERE OCOD = ?", {agenzia}); !rs.eof(); rs.moveNext())
        chiavi.push_back(rs.field(0).toInt());
    return chiavi;
}

// righe_ is given the table and the column list, so each value list aggiungi hands over has to
// follow that list.
InserimentoOperazioni::InserimentoOperazioni(db::Connection &c, const std::string &agenzia, TrovaCliente trova)
    : agenzia_(agenzia), trova_(std::move(trova)), righe_(c, "OPERAZIONI", colonne())
{
}

void InserimentoOperazioni::aggiungi(const OperazioneInLotto &op, const archivio::ControlloValore &controlla)
{
    const Operazione &r = op.record;
    // Gives the member's text, or a Null value when op.nulli lists that member. Members are
    // compared as member pointers, so only texts of Operazione can be listed.
    auto t = [&](std::string Operazione::*m) {
        if (!op.nulli.empty() && std::find(op.nulli.begin(), op.nulli.end(), m) != op.nulli.end())
            return db::Value();
        return db::Value(r.*m);
    };
    // co holds only the fields that TestoRicercaOperazione reads to build RICOPE.
    CampiOperazione co;
    co.OPNUM = r.OPNUM;
    co.OPDATA = Funzioni::InvertiData(r.OPDATAV);
    co.OPNatura = r.OPNATURA;
    co.OPScopo = r.OPSCOPO;
    co.OPDES = r.OPDES;
    co.OPCDV = r.OPCDV;
    co.OPCDC = r.OPCDC;
    db::Params v;
    v.reserve(colonne().size());
    v.emplace_back(agenzia_);
    v.emplace_back(r.OPROG);
    v.push_back(t(&Operazione::OPNUM));
    // OPDATA and OPAUIDATA are converted from OPDATAV and OPAUIDATAV and never pass through t.
    // Listing OPDATAV in nulli makes only OPDATAV Null.
    v.emplace_back(co.OPDATA);
    v.emplace_back(Funzioni::InvertiData(r.OPAUIDATAV));
    v.push_back(t(&Operazione::OPDATAV));
    v.push_back(t(&Operazione::OPAUIDATAV));
    for (auto m : {&Operazione::OPNATURA, &Operazione::OPSCOPO, &Operazione::OPDES, &Operazione::OPRB})
        v.push_back(t(m));
    // OPCOL is written as empty text for every row.
    v.emplace_back(std::string());  // OPCOL
    for (auto m : {&Operazione::OPCDV1D, &Operazione::OPCDC1D, &Operazione::OPAUI, &Operazione::OPANN,
                   &Operazione::OPCDV, &Operazione::OPCDC})
        v.push_back(t(m));
    // The search text goes last, matching RICOPE at the end of colonne().
    v.emplace_back(TestoRicercaOperazione(co, trova_));
    righe_.aggiungi(std::move(v), controlla);
}

void InserimentoOperazioni::svuota()
{
    // Delegates to righe_, the only holder of the rows added so far.
    righe_.svuota();
}

} // namespace vel::Operazioni
