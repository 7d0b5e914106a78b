#pragma once
// The operations of one agency (table OPERAZIONI): reading one by its key,
// its day number, saving, deleting or annulling it, its parties and the
// mark of its registration. No widgets here; the operations window F1OPERA
// copies between its controls and an Operazione and asks the user's
// questions. Every function takes the connection and the agency code.
//
// Numbers (OPNUM of operations, RNUM of register rows): two-digit year,
// three-digit day of the year counted with February always 28 days (29
// February and 1 March share day 060), two-digit counter within the day from
// "01". A day has at most 99 numbers; numbers typed by hand in another shape
// are skipped when the next one is sought.
//
// Keys (OPROG, RPROG): the agency's highest key plus one, never below the
// agency's next customer code, at most 32767.
//
// Every save and delete is one transaction: a failure leaves the database
// as it was and comes back in the result (or as db::DbError where said); no
// function shows anything. A save is a single function returning what it did,
// so that the key and the number can be settled inside its transaction.
#include "archivio/riga_caricata.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vel {
namespace db {
class Connection;
}

namespace Operazioni {

// ---- Keys, numbers and dates -------------------------------------------------

enum class Progressivo { Operazioni, Registro };   // OPERAZIONI.OPROG, REGAUI.RPROG
enum class Numerazione { Operazioni, Registro };   // OPERAZIONI.OPNUM, REGAUI.RNUM

inline constexpr int ChiaveMassima = 32767;

// The next free key of the agency. Throws ErroreNumerato 6 past 32767.
int NuovoProgressivo(db::Connection &c, const std::string &agenzia, Progressivo tabella);

// "yyddd" of a "dd/mm/yyyy" date; "" when the date has another shape or its
// day or month is out of range.
std::string PrefissoGiorno(std::string_view data);

// The next number of the date ("dd/mm/yyyy"). Throws ErroreNumerato 5 for
// a date PrefissoGiorno refuses and ErroreNumerato 6 when the day already
// has its 99th number.
std::string NuovoNumero(db::Connection &c, const std::string &agenzia, Numerazione serie, std::string_view data);

// Numbers are settled by the save, inside its transaction and after
// Connection::lockAllocation of the series' table: an operation number
// belongs to one operation of the agency (annulled ones keep theirs), a
// register number to one active row (state "0" or "1") of the agency; the
// database's unique indexes back both.
//
// True when another row than `escluso` (OPROG, or RPROG) holds the number.
bool NumeroOccupato(db::Connection &c, const std::string &agenzia, Numerazione serie, const std::string &numero,
                    int escluso);
// The number a save writes: `proposto` when it is free; otherwise the next
// number of its day (of `data` "dd/mm/yyyy" when `proposto` is not a
// seven-digit number). An empty `proposto` takes the next number of `data`,
// or stays empty without a valid date. Throws ErroreNumerato as NuovoNumero.
std::string NumeroAlSalvataggio(db::Connection &c, const std::string &agenzia, Numerazione serie,
                                const std::string &proposto, const std::string &data, int escluso);

// A typed date: digits are collected whatever the separators; six digits
// read as ddmmyy (20yy when not after the current year, else 19yy), eight as
// ddmmyyyy; 29/02 only in leap years. An empty text passes unless required.
struct DataControllata {
    bool valida = false;
    std::string normale;   // "dd/mm/yyyy"; "" for an empty date that passed
};
DataControllata ControllaData(std::string_view testo, bool obbligatoria);

// ---- The record -----------------------------------------------------------------

// One OPERAZIONI row as the window shows it. Texts read Null-safe and
// trimmed, except the description, which is shown as stored.
struct Operazione {
    int OPROG = 0;
    std::string OPDATAV;      // "dd/mm/yyyy" (OPDATA is written from it)
    std::string OPNUM;
    std::string OPNATURA;     // as shown in its combo, blanks included
    std::string OPSCOPO;
    std::string OPDES;
    std::string OPRB;         // "|p1|...|p8"
    bool OPLOCAZ = false;
    std::string OPCDV, OPCDV1D, OPCDC, OPCDC1D;
    // Read only: set by the registration and the annulment.
    std::string OPAUI, OPAUIDATAV, OPANN;
    // Read only: the date as stored, "yyyymmdd" (the save writes it from
    // OPDATAV).
    std::string OPDATA;
    // The row as it was loaded (or last saved). What tells one operation
    // from another: its number, description, date and parties; a row under
    // the key that carries others is another operation (or none). And
    // every column the record read, as read: a save writes over the row
    // only while each still holds what was loaded (see
    // archivio/riga_caricata.h). Made without `colonne` (nothing read),
    // only the identity is checked.
    struct RigaCaricata {
        std::string OPNUM, OPDES, OPDATAV, OPCDV, OPCDC;
        Caricamento::ValoriCaricati colonne{};
        // Same number, description, date and parties.
        bool stessaOperazione(const RigaCaricata &altra) const
        {
            return OPNUM == altra.OPNUM && OPDES == altra.OPDES && OPDATAV == altra.OPDATAV && OPCDV == altra.OPCDV
                && OPCDC == altra.OPCDC;
        }
    };
    std::optional<RigaCaricata> caricata;
};

// The agency's operation with that key; nothing when there is none.
// Throws db::DbError.
std::optional<Operazione> Carica(db::Connection &c, const std::string &agenzia, int oprog);

// True when the agency's row under the key is still the operation
// `caricata` describes (its identity; a missing `caricata`, a new
// operation, always is). Throws db::DbError.
bool AncoraCaricata(db::Connection &c, const std::string &agenzia, int oprog,
                    const std::optional<Operazione::RigaCaricata> &caricata);

// What a save did.
struct EsitoSalvataggio {
    bool salvata = false;
    int OPROG = 0;               // the key written
    std::string OPNUM;           // the number written
    Operazione::RigaCaricata riga; // the row as written (the record's next `caricata`)
    bool aggiunta = false;       // a new row was added
    bool chiaveCambiata = false; // the proposed key was taken: saved under OPROG
    int chiaveProposta = 0;
    bool numeroCambiato = false; // the number shown was taken: saved under OPNUM
    std::string numeroProposto;
    bool rifiutata = false;      // refused before the database (errore says why)
    bool sostituita = false;     // the row loaded is gone or replaced: nothing written (errore says why)
    bool modificata = false;     // the row loaded was changed meanwhile: nothing written (errore says why)
    std::string errore;          // empty when saved
    // A folder found under a number given at the save (one the window never
    // showed) and set apart: what the user is told.
    std::string avvisoCartella;
};

inline constexpr const char *ChiaveMancante = "Impossibile salvare l'operazione: manca il suo progressivo.";
// Why an operation loaded from a row that is gone or replaced is not saved.
std::string MessaggioSostituita(const std::string &opnum);
// Why an operation whose row another workstation changed after it was
// loaded is not saved: "L'operazione 2106401 è stata modificata nel
// frattempo da un'altra postazione: ...", saying that it is shown as it now
// stands when `mostrata`.
std::string MessaggioModificata(const std::string &opnum, bool mostrata = true);
// "Il progressivo 7 è già stato usato: l'operazione è salvata con il progressivo 8."
std::string MessaggioChiaveCambiata(int proposta, int salvata);
// "Il numero 2106401 è già stato usato da un'altra operazione: l'operazione è
// salvata con il numero 2106402."
std::string MessaggioNumeroCambiato(const std::string &proposto, const std::string &salvato);

// Writes the operation (every column the window edits, OPCOL "", RICOPE
// computed from the row as written) in one transaction. The row is found by
// agency and key; a missing key (0) is refused. nuova: the operation was
// prepared as new, so a row found under its key belongs to someone else and
// the operation takes a fresh key. An operation loaded from a row
// (`caricata`) is written only while that row is still under its key as
// loaded: a row deleted, or replaced by an import, a restore or another
// user (renumbered, rewritten, its key reused), is never written back
// (sostituita; nothing is written); nor is a row that still is that
// operation but whose columns as loaded (nature, purpose, risk answers,
// marks, anything the record read) another workstation changed meanwhile
// (modificata; nothing is written, the window shows the row as it now
// stands). The row is read locked for the check (archivio/riga_caricata.h);
// the result's `riga` is the row as written. The number shown is written when no other
// operation of the agency holds it, else the next one of its day
// (numeroCambiato); an empty number is taken from the date. A number the row
// already carries stays (older data may share it with an annulled
// operation). A row is added
// with OPAUI "0", OPAUIDATA "" and OPANN "0"; an existing row keeps its OPANN
// and its marks. A save that must move a folder (a leftover under a number
// given at the save, the operation's own folder following a new number)
// saves nothing while another program keeps the lock of the attachment
// folders: errore says so.
EsitoSalvataggio Salva(db::Connection &c, const std::string &agenzia, const Operazione &op, bool nuova);

// ---- Delete or annul ----------------------------------------------------------

// The operation's registration as the delete's question found it: whether
// the operation is registered (marked OPAUI "1", or active register rows,
// state "0" or "1", name it as its operation; rows older than that column:
// carry its number), which asks for its annulment rather than its delete,
// and those rows by key, every column as read. The operation's number is
// the stored one (`opnum`, as shown, only for an operation not stored);
// when another operation of the agency carries the same number, only the
// rows dated as the operation's registration (OPAUIDATAV) of a marked
// operation are its own. Throws db::DbError.
struct RegistrazioneVista {
    bool registrata = false;
    std::vector<Caricamento::ValoriCaricati> righe;
};
RegistrazioneVista Registrazione(db::Connection &c, const std::string &agenzia, int oprog, const std::string &opnum);

inline constexpr const char *DomandaAnnulla =
    "Per questa operazione è stato registrato l'Archivio Unico. Confermi l'annullamento?";
inline constexpr const char *DomandaElimina = "Confermi l'Eliminazione di questa operazione?";

// Why the operation the user asked to delete (or, `annullamento`, to annul)
// was left as it is: no longer in the archive as loaded, or changed
// meanwhile by another workstation (its row, or its registration; saying
// that it is shown as it now stands when `mostrata`).
std::string MessaggioEliminazioneSparita(const std::string &opnum, bool annullamento);
std::string MessaggioEliminazioneModificata(const std::string &opnum, bool annullamento, bool mostrata = true);

struct EsitoEliminazione {
    bool fatta = false;
    bool annullata = false;   // annulled (OPANN "1") rather than deleted
    bool sostituita = false;  // the row loaded is gone or replaced: nothing done (errore says why)
    bool modificata = false;  // the row or its registration changed meanwhile: nothing done (errore says why)
    std::string errore;
    // A deleted operation's attachment folder, set apart once the delete is
    // committed (ELIMINATE_..., with a marker naming the operation): what
    // the user is told ("" when it had none). An annulled operation keeps
    // its folder.
    std::string cartella;
};

// In one transaction: an operation without registration is deleted; with
// one, its active register rows (as Registrazione finds them) are annulled
// ("2", "Annullata", oggi), or deleted in maintenance mode, and the
// operation gets OPANN "1". No other operation's registration is touched.
// What the user saw is checked first, read again inside the transaction
// with the rows locked (archivio/riga_caricata.h): an operation loaded
// from a row (`caricata`, when given) that is gone or no longer the one
// loaded is not touched (sostituita), nor one whose row no longer holds
// every column as loaded (modificata); and when the question was asked on
// a registration state (`vista`, when given), nothing is done unless the
// operation's active register rows are still those rows, every column as
// read (modificata: a registration made, annulled or changed meanwhile is
// never annulled, nor is its operation deleted, by a stale question).
// Refused, errore says why in the words of the question asked, and no
// folder moves. An operation with a folder to set apart is not deleted
// while another program keeps the lock of the attachment folders: errore
// says so.
EsitoEliminazione Elimina(db::Connection &c, const std::string &agenzia, int oprog, const std::string &opnum,
                          bool manutenzione, const std::string &oggi,
                          const std::optional<Operazione::RigaCaricata> &caricata = std::nullopt,
                          const std::optional<RegistrazioneVista> &vista = std::nullopt);

// ---- Parties --------------------------------------------------------------------

// A customer as a party shows it: the name, the signatory and the owners.
struct Parte {
    std::string ACOD, ARAG, FirDes, Tit1Des, Tit2Des, Tit3Des;
};

// The codes of a stored side "|c1|c2" (items from the second on).
std::vector<std::string> CodiciParti(const std::string &lista);
// The stored side of codes in order: each non-empty code once.
std::string ListaParti(const std::vector<std::string> &codici);
// The agency's customer with that code; nothing for an empty code or no
// such customer. Throws db::DbError.
std::optional<Parte> LeggiParte(db::Connection &c, const std::string &agenzia, const std::string &codice);

// The party columns of the stored operation (OPCDV, OPCDC, OPCDV1D,
// OPCDC1D); nothing when the agency has no operation with that key.
struct PartiOperazione {
    std::string OPCDV, OPCDC, OPCDV1D, OPCDC1D;
};
std::optional<PartiOperazione> PartiSalvate(db::Connection &c, const std::string &agenzia, int oprog);

// ---- The mark of a registration -----------------------------------------------

// Which operation a registration marks: by its key (the operations window)
// or by its number (the register window, the first by key of that number).
struct ChiaveOperazione {
    int OPROG = 0;
    std::string OPNUM;
    bool perNumero = false;
    static ChiaveOperazione Progressivo(int oprog) { return {oprog, {}, false}; }
    static ChiaveOperazione Numero(std::string opnum) { return {0, std::move(opnum), true}; }
};

// OPAUI "1", OPAUIDATA and OPAUIDATAV from the registration date
// ("dd/mm/yyyy"). False when no operation has that key. Runs inside the
// caller's transaction; throws db::DbError.
bool MarcaRegistrata(db::Connection &c, const std::string &agenzia, const ChiaveOperazione &chiave,
                     const std::string &dataRegistrazione);

} // namespace Operazioni
} // namespace vel
