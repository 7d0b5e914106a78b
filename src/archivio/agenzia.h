#pragma once
// The agencies (table AGENZIE) without widgets: the record as the program
// reads it. The agency code OCOD is the key.
#include <optional>
#include <string>

namespace vel {
namespace db {
class Connection;
}

namespace Agenzie {

// One agency: the columns of AGENZIE under their own names, each as stored
// (Null as ""; nothing trimmed, so a document prints them as they are and a
// window trims where it shows them).
struct Agenzia {
    std::string OCOD;    // code
    std::string ORAG;    // name
    std::string OCF;     // tax code
    std::string OPIVA;   // VAT number
    std::string OINDI;   // address
    std::string OCAP;    // postcode
    std::string OLOCA;   // town
    std::string OPR;     // province
    // The agency's password in its stored (scrambled) form, as backups carry
    // it: never shown, never logged.
    std::string OPWD;
};

// The agency with that code; nothing when no row has it (an empty code
// included).
std::optional<Agenzia> Carica(db::Connection &c, const std::string &codice);

} // namespace Agenzie
} // namespace vel
