// The spelling of every table and column of the schema (data/schema/*.sql).
// PostgreSQL gives unquoted names back in lower case; the ODBC engine maps a
// returned name found here back to this spelling. A test checks that the
// list and the schema files agree.
#include "platform/db/backend.h"

#include <algorithm>
#include <array>

namespace vel::db::detail {

namespace {

// Sorted in upper case, so a case-insensitive search can bisect it.
constexpr std::array<std::string_view, 136> kNames = {
    "AATT", "ACDFIR", "ACDFIRD", "ACDTIT1", "ACDTIT1D", "ACDTIT2", "ACDTIT2D", "ACDTIT3",
    "ACDTIT3D", "ACF", "ACOD", "ACS", "ACSD", "ACSDT", "ADOCAUT", "ADOCDT", "ADOCDTSC",
    "ADOCNUM", "ADOCTP", "AERR", "AFIRCERT", "AFIRLEGAME", "AFIRVISURA", "AGENZIE",
    "AIDT", "ANAGRAFE", "ANASDT", "ANASLOCA", "APEP", "APEPOF", "APEPRIS", "APROG",
    "ARA01", "ARA01V", "ARA02", "ARA02V", "ARA03", "ARA03V", "ARA04", "ARA04V", "ARA05",
    "ARA05V", "ARAG", "ARCAP", "ARINDI", "ARLOCA", "ARPR", "ASEX", "ASTATOE", "ATI",
    "ATP", "CAB", "CAP", "CCF", "CCOD", "CDATA", "CD_PROV", "CNOME", "COD", "COMUNE",
    "CREV", "CREVD", "DES", "DESCRIZION", "DOCFAS", "DOCFUAGG", "KEY_TAB", "OCAP", "OCF",
    "OCOD", "OINDI", "OLOCA", "OPANN", "OPAUI", "OPAUIDATA", "OPAUIDATAV", "OPCDC",
    "OPCDC1D", "OPCDV", "OPCDV1D", "OPCOL", "OPDATA", "OPDATAV", "OPDES", "OPERAZIONI",
    "OPIVA", "OPLOCAZ", "OPNATURA", "OPNUM", "OPR", "OPRB", "OPROG", "OPSCOPO", "OPWD",
    "ORAG", "PCOL", "PRO", "RCAU", "RCDC", "RCDC1D", "RCDV", "RCDV1D", "RCS", "RCSD",
    "RCSDT", "RDEFI", "RDIV", "RDT", "RDTI", "RDTIV", "RDTV", "REGAUI", "RERR", "RICAUI",
    "RICOPE", "RIMP", "RIMPC", "RNOTE", "RNUM", "RPRA", "RPROG", "RTIPOD", "RTMP",
    "TABELLE", "TBRIS", "TBTPI", "TIPO", "TRCOD", "TRDEF", "TRDES", "TRTIPO", "TRVAL",
    "T_COMUNI", "T_COMUNICF", "VASTATOE", "VNDDOCFAS",
};

}  // namespace

std::string_view schemaSpelling(std::string_view name)
{
    std::string upper(name);
    for (char &c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    auto it = std::lower_bound(kNames.begin(), kNames.end(), std::string_view(upper));
    if (it != kNames.end() && *it == upper)
        return *it;
    return {};
}

}  // namespace vel::db::detail
