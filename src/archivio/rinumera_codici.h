#pragma once
// What the renumbering of the customer codes (utilities) reads and writes
// on every agency at once: the customers' keys and linked codes, their
// codes, and the party lists of operations and register rows. Inside the
// caller's transaction; database errors are thrown.
#include "platform/db/database.h"

#include <array>
#include <string>
#include <vector>

namespace vel {

namespace Anagrafe {

// A customer's keys and the codes it links to: signatory ACDFIR and
// owners ACDTIT1..3, as stored (Null stays Null).
struct ChiaviCliente {
    std::string OCOD;
    long long APROG = 0;
    std::string ACOD;
    std::array<db::Value, 4> collegati;
};
// Every customer of every agency, in no particular order.
std::vector<ChiaviCliente> LeggiChiaviClienti(db::Connection &c);
// Moves the customer under (agenzia, progressivo) to `nuovo`, with its
// linked codes rewritten.
void SpostaProgressivo(db::Connection &c, const std::string &agenzia, long long progressivo, long long nuovo,
                       const std::array<db::Value, 4> &collegati);
// Gives the agency's customer with code `da` the code `a`.
void CambiaCodice(db::Connection &c, const std::string &agenzia, const std::string &da, const std::string &a);

} // namespace Anagrafe

namespace archivio {
// The party lists of one operation or register row, under its key.
struct ListeParti {
    std::string OCOD;
    long long chiave = 0;   // OPROG or RPROG
    std::string venditori, compratori;
};
} // namespace archivio

namespace Operazioni {
// Every operation's party lists (OPCDV, OPCDC), every agency.
std::vector<archivio::ListeParti> LeggiListeParti(db::Connection &c);
void ScriviListeParti(db::Connection &c, const archivio::ListeParti &liste);
} // namespace Operazioni

namespace RegistroAUI {
// Every register row's party lists (RCDV, RCDC), every agency.
std::vector<archivio::ListeParti> LeggiListeParti(db::Connection &c);
void ScriviListeParti(db::Connection &c, const archivio::ListeParti &liste);
} // namespace RegistroAUI

} // namespace vel
