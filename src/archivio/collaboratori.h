#pragma once
// The collaborators of an agency (table PCOL) without widgets: one
// collaborator as the window FTABCOL shows it, its load and its save. A
// collaborator is found by the agency code OCOD with its code CCOD, which
// the user chooses.
#include "archivio/riga_caricata.h"

#include <optional>
#include <string>

namespace vel {
namespace db {
class Connection;
}

namespace Collaboratori {

// One collaborator: the columns of PCOL under their own names, read
// Null-safe and trimmed.
struct Collaboratore {
    std::string CCOD;    // code
    std::string CNOME;   // name
    std::string CCF;     // tax code
    std::string CDATA;   // date of appointment, "dd/mm/yyyy"
    std::string CREV;    // "S" revoked, "N" not (written from CREVD)
    std::string CREVD;   // date of revocation
    // Every column above as read (see archivio/riga_caricata.h); empty for
    // a collaborator not read from the archive.
    Caricamento::ValoriCaricati caricato;
};

// The agency's collaborator with that code; nothing when there is none.
std::optional<Collaboratore> Carica(db::Connection &c, const std::string &agenzia, const std::string &codice);

// What a save did (CodicePresente: a new collaborator's code is another's).
using EsitoSalvataggio = Caricamento::EsitoRiga;

inline constexpr const char *MsgCodicePresente = "Codice Collaboratore già presente.";
// "Il collaboratore 7 non è più nell'archivio: ..."
std::string MsgSparito(const std::string &codice);
// "Il collaboratore 7 è stato modificato nel frattempo da un'altra postazione: ...",
// saying that it is shown as it now stands when `mostrato`.
std::string MsgModificato(const std::string &codice, bool mostrato = true);

// Writes the collaborator (CREV "S" with a revocation date, else "N") in one
// transaction. nuovo: added only while no collaborator of the agency has its
// code. A collaborator loaded from a row (`caricato` not empty) is written
// only while that row is still there with every column as loaded (read
// locked inside the transaction). Database errors are thrown (db::DbError)
// after the rollback.
EsitoSalvataggio Salva(db::Connection &c, const std::string &agenzia, const Collaboratore &col, bool nuovo);

// What a delete did (see archivio/riga_caricata.h).
using EsitoEliminazione = Caricamento::EsitoEliminazione;

// Why a collaborator is not deleted: gone meanwhile, or changed by another
// workstation after it was loaded (saying that it is shown as it now stands
// when `mostrato`).
std::string MsgEliminazioneSparito(const std::string &codice);
std::string MsgEliminazioneModificato(const std::string &codice, bool mostrato = true);

// Deletes the agency's collaborator col.CCOD, only while its row is still
// there with every column as loaded (`caricato`, read locked inside the
// delete's transaction); otherwise nothing is deleted and the result says
// why. A collaborator not read from the archive deletes nothing. Database
// errors are thrown (db::DbError) after the rollback.
EsitoEliminazione Elimina(db::Connection &c, const std::string &agenzia, const Collaboratore &col);

} // namespace Collaboratori
} // namespace vel
