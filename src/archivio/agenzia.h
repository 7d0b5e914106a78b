#pragma once
// The agencies (table AGENZIE) without widgets: the record as the program
// reads it, and its save. The agency code OCOD is the key.
#include "archivio/riga_caricata.h"

#include <functional>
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
    // Every column above as read (see archivio/riga_caricata.h); empty for
    // an agency not read from the archive.
    Caricamento::ValoriCaricati caricata;
};

// The agency with that code; nothing when no row has it (an empty code
// included).
std::optional<Agenzia> Carica(db::Connection &c, const std::string &codice);

// What a save did (CodicePresente: a new agency's code is another agency's).
using EsitoSalvataggio = Caricamento::EsitoRiga;

inline constexpr const char *MsgCodicePresente = "Codice Operatore già presente.";
// "L'agenzia 01 non è più nell'archivio: ..."
std::string MsgSparita(const std::string &codice);
// "L'agenzia 01 è stata modificata nel frattempo da un'altra postazione: ...",
// saying that it is shown as it now stands when `mostrata`.
std::string MsgModificata(const std::string &codice, bool mostrata = true);

// Writes the agency (every column, OCOD its key) and copies the missing
// template rows of the risk tables to it (CaricaTBRIS), in one transaction.
// nuova: a new agency, added only while no agency has its code. An agency
// loaded from a row (a.caricata not empty) is written only while that row
// is still there with every column as loaded (read locked inside the
// transaction): an agency another workstation deleted is never recreated,
// nor is its change undone. Database errors are thrown (db::DbError) after
// the rollback.
EsitoSalvataggio Salva(db::Connection &c, const Agenzia &a, bool nuova);

// What a delete did (see archivio/riga_caricata.h).
using EsitoEliminazione = Caricamento::EsitoEliminazione;

// Why an agency is not deleted: gone meanwhile, or changed by another
// workstation after it was loaded (saying that it is shown as it now stands
// when `mostrata`).
std::string MsgEliminazioneSparita(const std::string &codice);
std::string MsgEliminazioneModificata(const std::string &codice, bool mostrata = true);

// Deletes the agency a.OCOD with every row of its archive (customers,
// operations, register, collaborators, customer-file ticks; its risk
// tables stay) in one transaction, only while the agency's row is still
// there with every column as loaded (a.caricata, read locked inside the
// transaction): otherwise nothing at all is deleted and the result says
// why (an agency not read from the archive deletes nothing).
// `primaDiEliminare` runs inside the transaction once the check passed,
// the agency's allocations held, before any row goes (the window sets the
// attachment folders apart there); what it throws rolls the delete back.
// Database errors are thrown (db::DbError) after the rollback.
EsitoEliminazione Elimina(db::Connection &c, const Agenzia &a, const std::function<void()> &primaDiEliminare = {});

} // namespace Agenzie
} // namespace vel
