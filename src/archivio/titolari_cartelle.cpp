// The owners of the attachment folders, read from the customers and the
// operations.
#include "archivio/titolari_cartelle.h"

#include "common/funzioni.h"

namespace vel::archivio {

namespace {

// Builds a customer owner from a row selected by kCliente; the agency is the caller's code, not a
// column of the row.
Titolare cliente(const db::Recordset &rs, const std::string &agenzia)
{
    Titolare t;
    t.tipo = Titolare::Tipo::Anagrafica;
    t.agenzia = agenzia;
    t.codice = Funzioni::TogliNull(rs.field("ACOD"));
    t.nome = Funzioni::TogliNull(rs.field("ARAG"));
    t.codiceFiscale = Funzioni::TogliNull(rs.field("ACF"));
    return t;
}

// Builds an operation owner from a row selected by kOperazione; the description is read with
// toText, the other values through TogliNull.
Titolare operazione(const db::Recordset &rs, const std::string &agenzia)
{
    Titolare t;
    t.tipo = Titolare::Tipo::Operazione;
    t.agenzia = agenzia;
    t.codice = Funzioni::TogliNull(rs.field("OPNUM"));
    t.data = Funzioni::TogliNull(rs.field("OPDATAV"));
    t.descrizione = rs.field("OPDES").toText();
    t.venditori = Funzioni::TogliNull(rs.field("OPCDV"));
    t.compratori = Funzioni::TogliNull(rs.field("OPCDC"));
    return t;
}

// Both queries end with the agency filter, so callers may append further AND conditions and an
// ORDER BY.
const char *kCliente = "SELECT ACOD, ARAG, ACF FROM ANAGRAFE WHERE OCOD = ?";
const char *kOperazione = "SELECT OPROG, OPNUM, OPDATAV, OPDES, OPCDV, OPCDC FROM OPERAZIONI WHERE OCOD = ?";

} // namespace

// Customers are read first, then operations, each in code order; records sharing a folder name end
// in one list, in that order.
TitolariPerCartella TitolariCartelle(db::Connection &c, const std::string &agenzia)
{
    TitolariPerCartella m;
    // An agency code that cannot name a folder yields an empty map without querying.
    if (!CodiceCartellaValido(agenzia))
        return m;
    for (db::Recordset rs = c.open(std::string(kCliente) + " ORDER BY ACOD, APROG", {agenzia}); !rs.eof();
         rs.moveNext()) {
        Titolare t = cliente(rs, agenzia);
        // Records whose code cannot name a folder are left out of the map.
        if (CodiceCartellaValido(t.codice))
            m[NomeCartella(t)].push_back(std::move(t));
    }
    for (db::Recordset rs = c.open(std::string(kOperazione) + " ORDER BY OPNUM, OPROG", {agenzia}); !rs.eof();
         rs.moveNext()) {
        Titolare t = operazione(rs, agenzia);
        if (CodiceCartellaValido(t.codice))
            m[NomeCartella(t)].push_back(std::move(t));
    }
    return m;
}

std::vector<Titolare> TitolariCliente(db::Connection &c, const std::string &agenzia, const std::string &acod)
{
    std::vector<Titolare> v;
    for (db::Recordset rs = c.open(std::string(kCliente) + " AND ACOD = ? ORDER BY APROG", {agenzia, acod});
         !rs.eof(); rs.moveNext())
        v.push_back(cliente(rs, agenzia));
    return v;
}

std::vector<Titolare> TitolariOperazione(db::Connection &c, const std::string &agenzia, int oprog)
{
    std::vector<Titolare> v;
    // The oprog key selects at most the rows with that progressive under the agency.
    for (db::Recordset rs = c.open(std::string(kOperazione) + " AND OPROG = ?", {agenzia, oprog}); !rs.eof();
         rs.moveNext())
        v.push_back(operazione(rs, agenzia));
    return v;
}

// Matches each owner of a to a distinct one of b, so duplicates count one to one: a = [X, X] and b
// = [X, Y] give false. Two empty lists also give false.
bool StessiTitolari(const std::vector<Titolare> &a, const std::vector<Titolare> &b)
{
    if (a.size() != b.size() || a.empty())
        return false;
    std::vector<bool> presi(b.size(), false);
    for (const Titolare &x : a) {
        bool trovato = false;
        for (std::size_t i = 0; i < b.size() && !trovato; ++i) {
            if (!presi[i] && x.stessoDi(b[i])) {
                presi[i] = true;
                trovato = true;
            }
        }
        if (!trovato)
            return false;
    }
    return true;
}

} // namespace vel::archivio
