#pragma once
// The renumbering of the customer codes of every agency. No widgets here:
// the utilities window FUTILE asks and shows what it reports, the start-up
// finishes a renumbering the program did not finish.
#include "platform/db/database.h"

#include <filesystem>
#include <functional>
#include <string>

namespace vel::utilita {

inline constexpr int ScostamentoRinumera = 136;

struct EsitoRinumera {
    long anagrafiche = 0;
    long operazioni = 0;     // operations whose party lists changed
    long registrazioni = 0;  // register rows whose party lists changed
    long cartelle = 0;       // attachment folders renamed
    // Not empty when the codes were changed but some folders could not be
    // renamed yet: what the user is told (the next start tries again).
    std::string avviso;
};

// The steps of a renumbering, for tests that stop the program at each:
// 1 the rows are changed (not committed), 2 the journal of the folder
// renames is written, 3 the transaction is committed, 3 + k the k-th folder
// is renamed, then 0 when every folder is renamed and the journal is about
// to be removed.
using OsservatoreRinumera = std::function<void(long passo)>;

// Shifts every customer code of every agency by 136: ACOD and APROG, the
// signatory and owner codes of the customers, the customer-file ticks, the
// party lists of operations and register rows, and the customers'
// attachment folders under `allegati` (which may be empty: no folders).
// Items that are not numbers, and empty ones, stay as they are. One
// transaction, holding every agency's allocation of customer, operation and
// register keys; a code that would not fit (APROG beyond 32767, a code
// beyond six digits), a refused row or a folder whose new name is taken
// leaves everything as it was and throws db::DbError with the reason.
//
// Folders and database stay consistent whatever moment the program dies
// at: the folders are renamed only after the commit, following a journal
// (GiornaleRinumera, common/giornale_cartelle.h) written before it, and the
// commit also records the journal's mark in TABELLE; the next start renames
// what is left when the mark is there and drops the journal when it is not
// (the transaction never committed, and no folder was touched). A rename
// that cannot be done after the commit (another program took the name, the
// attachments folder is away) keeps the journal and is told in `avviso`.
// Moves left by an operation that did not finish are completed first; when
// they cannot be, nothing is renumbered and db::DbError says why (another
// program keeping the lock of the folders past the wait:
// cartelle::CartelleOccupate).
EsitoRinumera Rinumera(db::Connection &conn, const std::filesystem::path &allegati,
                       const OsservatoreRinumera &osservatore = {});

// The journal of a renumbering's folder renames, in the program folder.
std::filesystem::path GiornaleRinumera();

// Finishes a renumbering the program did not finish (and every other move
// of attachment folders left in a journal: cartelle::CompletaGiornali):
// renames the folders the journal lists when its renumbering was committed,
// else only drops the journal. Nothing to do without a journal. Returns
// what the user must be told (empty when all went well).
std::string CompletaRinumera(db::Connection &conn);

// A code shifted by the offset on six digits; a text that is not all digits
// (or empty) comes back unchanged.
std::string RinumeraCodice(const std::string &codice, int scostamento = ScostamentoRinumera);
// Every numeric item of a "|code|code" list shifted; others unchanged.
std::string RinumeraLista(const std::string &lista, int scostamento = ScostamentoRinumera);

} // namespace vel::utilita
