#pragma once
// The search texts of operations (RICOPE) and register rows (RICAUI): the
// row's own fields run together with no separator, then the five names of
// every party customer (name, signatory or attorney, three beneficial
// owners), again with no separator. The schema upgrade fills them once for
// old rows; the operation and register saves call the same functions so that
// the register search finds new rows too.
#include <functional>
#include <optional>
#include <string>

namespace vel::db {
class Connection;
class Recordset;
} // namespace vel::db

namespace vel {

// The names a party adds to a search text, as stored in ANAGRAFE
// (ARAG, ACDFIRD, ACDTIT1D, ACDTIT2D, ACDTIT3D).
struct NomiCliente {
    std::string Rag, FirDes, Tit1Des, Tit2Des, Tit3Des;
};

// Finds a customer of the row's agency by its code ACOD; nullopt when the
// agency has no such customer.
using TrovaCliente = std::function<std::optional<NomiCliente>(const std::string &acod)>;

// The fields of an operation that its search text uses, as stored
// (a Null column is given as "").
struct CampiOperazione {
    std::string OPNUM, OPDATA, OPNatura, OPScopo, OPDES;
    std::string OPCDV, OPCDC; // party lists: "|code|code..."
};

// The fields of a register row that its search text uses, as stored.
struct CampiRegistrazione {
    std::string RNUM, RDT, RCAU;
    std::optional<double> RIMP; // nullopt for a Null amount
    std::string RTMP, RPRA;
    std::string RCDV, RCDC;
};

std::string TestoRicercaOperazione(const CampiOperazione &op, const TrovaCliente &trova);
std::string TestoRicercaAUI(const CampiRegistrazione &reg, const TrovaCliente &trova);

// An amount in the general form the search text carries: up to 15
// significant digits, decimal comma, no grouping, no fixed decimals
// (1500 -> "1500", 1234.5 -> "1234,5").
std::string TestoImportoRicerca(double importo);

// Reads the fields from the current row of a recordset on OPERAZIONI or
// REGAUI (Null-safe).
CampiOperazione CampiOperazioneDa(const db::Recordset &rs);
CampiRegistrazione CampiRegistrazioneDa(const db::Recordset &rs);

// Looks customers up in ANAGRAFE of one agency through a connection, one
// query per code; the saves use it for the one row they write.
TrovaCliente ClientiDaDatabase(db::Connection &conn, const std::string &codAgenzia);

} // namespace vel
