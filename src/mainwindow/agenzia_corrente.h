#pragma once
// The current agency: making an agency current, loading its risk-class
// bounds and the default rows of its risk tables into the shared state, and
// naming the risk class of a total.
//
// The start page and the agencies window both go through these routines,
// so the shared state always holds one agency's data, not a mixture.
#include "archivio/agenzia.h"
#include "archivio/anagrafica.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace vel {

// The bounds every agency starts from: BASSO 0-30, MEDIO 31-40, ALTO 41-99.
inline constexpr std::array<int, 6> SoglieClassiIniziali{0, 30, 31, 40, 41, 99};

// The bounds and risk-table defaults of one agency, as read (see
// CaricaParametriAgenzia); index 0 of the defaults unused.
struct ParametriAgenzia {
    std::array<int, 6> soglie = SoglieClassiIniziali;
    std::array<std::string, 6> indiceA;
    std::array<std::string, 6> valoreA;
    std::array<std::string, 9> indiceB;
};

// An agency as read to be made current: its row and its parameters.
struct AgenziaLetta {
    Agenzie::Agenzia agenzia;
    ParametriAgenzia parametri;
};

// Reads the agency with code ocod and its parameters; nothing changes.
// Nothing when no agency has that code. Database errors (db::DbError) go
// to the caller.
std::optional<AgenziaLetta> LeggiAgenzia(const std::string &ocod);
// Makes the agency read current, reading nothing: dich().CodAgenzia (the
// code as stored), RagAgenzia, PivaAgenzia, LocalitaAgenzia (each trimmed),
// the bounds and the risk-table defaults.
void RendiCorrente(const AgenziaLetta &letta);

// Makes the agency with code ocod current: reads its AGENZIE row and sets
// dich().CodAgenzia (the code as stored), RagAgenzia, PivaAgenzia and
// LocalitaAgenzia (each read Null-safe and trimmed), then
// loads its bounds and risk-table defaults (CaricaParametriAgenzia).
// Returns false, changing nothing, when no agency has that code.
// Database errors (db::DbError) go to the caller.
bool RendiAgenziaCorrente(const std::string &ocod);

// The current agency (dich().CodAgenzia) read again from the archive as it
// now is (RendiAgenziaCorrente): after an import, a restore or a
// renumbering, and after a save refused because the archive changed under
// a window, whatever changed it may have renamed the agency or replaced its
// risk tables. When the agency is no longer in the archive no agency is
// current (NessunaAgenziaCorrente). Nothing when no agency is current.
// Database errors (db::DbError) go to the caller, with the shared state
// left as it was.
void RileggiAgenziaCorrente();

// The name, VAT number and town of the current agency read again by its
// key, one query and nothing else: what a window opened or brought forward
// names. True when the agency is still in the archive; false, changing
// nothing, when it is not or no agency is current (what the user does next
// on an archive that lost its agency is refused, and the refusal reads the
// whole agency again, RileggiAgenziaCorrente). Database errors (db::DbError)
// go to the caller, with the shared state left as it was.
bool RileggiNomeAgenzia();

// No agency current: its code, name, VAT number and town emptied, and the
// bounds and risk-table defaults of no agency (CaricaParametriAgenzia("")).
void NessunaAgenziaCorrente();

// Loads the bounds and default positions of the agency ocod (empty: no
// agency, so every value keeps its default):
//   SoglieClassi(0..5)  the "CR" rows C0..C5; a missing row, or a TRVAL that
//                       is not a whole number in the 16-bit range, keeps the
//                       default bound of SoglieClassiIniziali;
//   DefIndiceA/DefValoreA(1..5)  position (0-based, in TRCOD order) and TRVAL
//                       of the row of "A1".."A5" marked exactly "Default"
//                       (the last one when several are), else "0" and "1";
//   DefIndiceB(1..8)    the same position for "B1".."B8", else "0".
// Database errors go to the caller, with the shared state left as it was.
void CaricaParametriAgenzia(const std::string &ocod);
// Its two halves: the read, which changes nothing, and the shared state set
// from it, which reads nothing.
ParametriAgenzia LeggiParametriAgenzia(const std::string &ocod);
void ImpostaParametriAgenzia(const ParametriAgenzia &p);

// The separate steps of CaricaParametriAgenzia.
void CaricaSoglieClassi(const std::string &ocod);
// What CaricaDefaultClienti puts into DefIndiceA/DefValoreA for one
// customer risk table, from its rows (in TRCOD order): the position and
// points of the last row marked exactly "Default", else "0" and "1".
struct RispostaPredefinita {
    std::string indice, valore;
    bool operator==(const RispostaPredefinita &) const = default;
};
RispostaPredefinita PredefinitaDi(const std::vector<Anagrafe::RispostaRischio> &righe);
void CaricaDefaultClienti(const std::string &ocod);
void CaricaDefaultOperazioni(const std::string &ocod);

// The risk class of a total: decided by the two maxima alone, bound 1 and
// bound 3. A total up to bound 1 is "BASSO", up to bound 3 "MEDIO", above
// it "ALTO".
std::string ClasseRischio(long totale, const std::array<int, 6> &soglie);
// The same with the current agency's bounds (dich().SoglieClassi).
std::string ClasseRischio(long totale);

} // namespace vel
