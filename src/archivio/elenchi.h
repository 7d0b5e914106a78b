#pragma once
// The archives read whole for the printed lists (printing/stampa_elenco.h):
// one agency's operations, customers or register rows in the list's order,
// each handed to the caller as it is read (which may take its texts), with
// the columns the list shows.
// Texts are as stored, a Null one as ""; nothing is trimmed. Database
// errors are thrown as db::DbError; the rows handed over before an error
// stay handed over.
#include "common/ricerca.h"
#include "platform/db/database.h"

#include <functional>
#include <optional>
#include <string>

namespace vel {

namespace archivio {
// A query and the values it binds.
struct Interrogazione {
    std::string sql;
    db::Params valori;
};
} // namespace archivio

namespace Operazioni {

// An operation as its list shows it.
struct VoceElenco {
    std::string OPNUM, OPDATAV, OPDES, OPCDV1D, OPCDC1D, OPAUIDATAV;
    std::string OPCDV, OPCDC;   // party lists "|code|code"
};
// The query of the list: the agency's operations not annulled, newest
// number first (a missing number as an empty text), then by key downwards.
const std::string &SqlElenco();
void LeggiElenco(db::Connection &c, const std::string &agenzia, const std::function<void(VoceElenco &)> &voce);

// The operations window's list: key, number, date, description, first
// seller and buyer, registration mark and date, and (with `annullate`) the
// annulment mark, in that order; annulled ones only when `annullate`
// (without, every operation listed has the mark "0" and the query leaves
// it out); with a search text, the operations whose description contains
// it; newest number first.
archivio::Interrogazione InterrogazioneLista(const db::Connection &c, const std::string &agenzia, bool annullate,
                                             const std::string &cerca);

} // namespace Operazioni

namespace Anagrafe {

// A customer as its list shows it.
struct VoceElenco {
    std::string ACOD, ATP, ARAG, ACF, ARINDI, ARCAP, ARLOCA, ARPR, ADOCTP, ADOCNUM;
    std::string ACDFIRD, ACDTIT1D, ACDTIT2D, ACDTIT3D;
};
// The query of the list: every customer of the agency, by name (a missing
// one as an empty text), then by progressive.
const std::string &SqlElenco();
void LeggiElenco(db::Connection &c, const std::string &agenzia, const std::function<void(VoceElenco &)> &voce);

// The names of every customer of the agency (name, signatory, owners), by
// progressive, for the party lines of the lists.
void LeggiNomi(db::Connection &c, const std::string &agenzia,
               const std::function<void(const std::string &acod, const NomiCliente &nomi)> &cliente);

// The customers window's list, its columns titled for the grid ("Prog",
// "ERR", "Codice", "Tp", "Nome Anagrafica", "Codice Fiscale", "Localita",
// "Firmatario", then the three owners); with a search text, the customers
// whose name contains it; by name, then progressive.
archivio::Interrogazione InterrogazioneLista(const db::Connection &c, const std::string &agenzia,
                                             const std::optional<std::string> &cerca);

} // namespace Anagrafe

namespace RegistroAUI {

// A register row as its list shows it.
struct VoceElenco {
    std::string RNUM, RDTV, RDTIV, RCAU;
    std::optional<double> RIMP;   // nothing for Null
    std::string RCDV1D, RCDC1D, RTMP, RCSD;
    std::string RCDV, RCDC;       // party lists "|code|code"
};
// The query of the list: the agency's rows never changed or substitute
// (state "0" or "1"), newest operation number first (a missing one as an
// empty text), then by key downwards.
const std::string &SqlElenco();
void LeggiElenco(db::Connection &c, const std::string &agenzia, const std::function<void(VoceElenco &)> &voce);

// The register window's list, its columns titled for the grid ("Prog",
// "Numero", "Registrazione", "Operazione", "Venditore", "Compratore",
// "Importo", "Causale", "Stato", "CDS"); rows annulled or replaced only
// when `annullate`; with a search text, the rows whose search text
// contains it; newest number first, then by key.
archivio::Interrogazione InterrogazioneLista(const db::Connection &c, const std::string &agenzia, bool annullate,
                                             const std::optional<std::string> &cerca);

} // namespace RegistroAUI

} // namespace vel
