#pragma once
// The agency's risk tables (table TBRIS) as their windows edit them,
// without widgets: one answer of a value table (FTBRIS: TRTIPO "A1".."A5",
// "B1".."B8") and the six bounds of the risk classes (FTBRIS2: TRTIPO "CR",
// TRCOD "C0".."C5"). A row is found by the agency code OCOD with TRTIPO and
// TRCOD.
#include "archivio/riga_caricata.h"

#include <array>
#include <optional>
#include <string>

namespace vel {
namespace db {
class Connection;
}

namespace TabelleRischio {

// ---- One answer of a value table --------------------------------------------------------

// One row: description, risk index and the "Default" mark, read Null-safe
// and trimmed.
struct Riga {
    std::string TRTIPO, TRCOD, TRDES, TRVAL, TRDEF;
    // Every column as read (see archivio/riga_caricata.h); empty for a row
    // not read from the archive.
    Caricamento::ValoriCaricati caricata;
};

// The agency's row of that table with that code; nothing when there is none.
std::optional<Riga> Carica(db::Connection &c, const std::string &agenzia, const std::string &tipo,
                           const std::string &codice);

// The code a new row of the table takes: "01" for an empty table, else the
// highest code of at most four digits plus one, on two digits; nothing when
// the table already reached 99.
std::optional<std::string> ProssimoCodice(db::Connection &c, const std::string &agenzia, const std::string &tipo);
inline constexpr const char *MsgTabellaPiena =
    "La tabella ha già l'elemento 99: non è possibile aggiungere altri elementi.";

// What a save did; `messaggio` is also told when the code changed.
struct EsitoSalvataggio : Caricamento::EsitoRiga {
    std::string TRCOD;            // the code written
    bool codiceCambiato = false;  // a new row's code was taken meanwhile: written under TRCOD
};

// "L'elemento 02 della tabella A1 non è più nell'archivio: ..."
std::string MsgSparita(const std::string &tipo, const std::string &codice);
// "L'elemento 02 della tabella A1 è stato modificato nel frattempo da un'altra postazione: ...",
// saying that it is shown as it now stands when `mostrata`.
std::string MsgModificata(const std::string &tipo, const std::string &codice, bool mostrata = true);

// Writes the row (TRDES, TRVAL, TRDEF as given) in one transaction. nuova:
// a row begun with the add button; it never replaces a row that has its
// code meanwhile and takes the table's next code instead (codiceCambiato).
// A row loaded from the archive (`caricata` not empty) is written only
// while it is still there with every column as loaded (read locked inside
// the transaction). Database errors are thrown (db::DbError) after the
// rollback.
EsitoSalvataggio Salva(db::Connection &c, const std::string &agenzia, const Riga &riga, bool nuova);

// What a delete did (see archivio/riga_caricata.h).
using EsitoEliminazione = Caricamento::EsitoEliminazione;

// Why a row is not deleted: gone meanwhile, or changed by another
// workstation after it was loaded (saying that it is shown as it now stands
// when `mostrata`).
std::string MsgEliminazioneSparita(const std::string &tipo, const std::string &codice);
std::string MsgEliminazioneModificata(const std::string &tipo, const std::string &codice, bool mostrata = true);

// Deletes the agency's row riga.TRTIPO / riga.TRCOD, only while it is still
// there with every column as loaded (`caricata`, read locked inside the
// delete's transaction); otherwise nothing is deleted and the result says
// why. A row not read from the archive deletes nothing. Database errors
// are thrown (db::DbError) after the rollback.
EsitoEliminazione Elimina(db::Connection &c, const std::string &agenzia, const Riga &riga);

// ---- The bounds of the risk classes -------------------------------------------------------

inline constexpr int NumeroSoglie = 6;

// The six bounds as stored (TRVAL trimmed; nothing for a missing row) and
// the rows as read.
struct Soglie {
    std::array<std::optional<std::string>, NumeroSoglie> valori;
    std::array<Caricamento::ValoriCaricati, NumeroSoglie> caricate;   // empty for a missing row
};

Soglie CaricaSoglie(db::Connection &c, const std::string &agenzia);

inline constexpr const char *MsgSoglieModificate =
    "Le classi di rischio sono state modificate nel frattempo da un'altra postazione: le modifiche non sono state "
    "registrate e le classi vengono mostrate come sono ora nell'archivio.";
// The same when the classes could not be read again to show them.
inline constexpr const char *MsgSoglieModificateNonMostrate =
    "Le classi di rischio sono state modificate nel frattempo da un'altra postazione: le modifiche non sono state "
    "registrate.";

// Writes the six bounds (TRDES "", TRVAL the number) in one transaction,
// adding the rows that are missing, only while every row is still as
// `caricate` found it (a missing row still missing): otherwise nothing is
// written and the result is empty. The result is the rows as written (the
// next `caricate`). Database errors are thrown (db::DbError) after the
// rollback.
std::optional<Soglie> SalvaSoglie(db::Connection &c, const std::string &agenzia,
                                  const std::array<int, NumeroSoglie> &valori, const Soglie &caricate);

} // namespace TabelleRischio
} // namespace vel
