#pragma once
// The customers of an agency (table ANAGRAFE) without widgets: the record,
// its loads, the checks made before a save, the allocation of keys, the
// save, the tax-code extraction and the deletions. Every function takes the
// connection and the agency code; nothing here reads the shared state. The
// windows F9ANA and F2ANALISTA copy between their controls and a record and
// ask the user the questions.
//
// Keys. A customer is found by OCOD + APROG (its progressive, a 16-bit
// number unique within the agency) and referred to by OCOD + ACOD (its code,
// the progressive as six digits when the record is made). Both are taken at
// save time, never trusted from when the record was begun:
//
//   record begun as new, or     the progressive shown when no row holds it,
//   without a progressive       else a fresh one; the code shown when no
//                               other customer has it, else the fresh
//                               progressive's code (or the next free code);
//                               the result says when the code changed
//   record loaded from a row    its own progressive while the row under it
//                               is still that customer's (see RigaCaricata);
//                               a code typed over it must not be another
//                               customer's. When the row is no longer under
//                               its key, the customer is looked for by its
//                               identity as loaded (name and tax code): a
//                               renumbering moved it, and the save goes
//                               into its row under its new progressive and
//                               code, and says so (rinumerata). A customer
//                               found nowhere (deleted, or replaced by an
//                               import or a restore) is never written back:
//                               the save is refused and says why. A customer
//                               found, but whose row another workstation
//                               changed after it was loaded (any column the
//                               record read, other than the progressive and
//                               code a renumbering gives), is not written
//                               either: the save is refused (modificata),
//                               and the window shows the row as it now
//                               stands. A blank
//                               row (a new customer's, purged by another
//                               user's list) is saved as a new one, as above
//
// A fresh progressive is the larger of the agency's highest APROG + 1 and
// its highest all-digit ACOD + 1; 32767 is the last one.
//
// Registra() is the one function that allocates and writes: the reads that
// choose the key and the write of the row happen inside it in one
// transaction that holds the agency's customer allocation (see
// db::Connection::lockAllocation), so two users saving at once never take
// the same key nor write over each other's customer.
#include "archivio/riga_caricata.h"

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vel {
namespace db {
class Connection;
}

namespace Anagrafe {

// The row a record was loaded from, or last saved into: its progressive and
// what tells one customer from another. The row under that progressive is
// still the record's own when it was blank (no name, no tax code) and still
// is, or else when its name or its tax code is still the one loaded. (A
// blank row purged by another user's customer list may meanwhile carry
// another user's customer under the same key.) And every column the record
// read, as read: a save writes over a customer's row only while each still
// holds what was loaded (see archivio/riga_caricata.h); a blank row holds
// nobody's data and is not compared. Made without `colonne` (nothing
// read), only the identity is checked.
struct RigaCaricata {
    int APROG = 0;
    std::string ARAG, ACF;
    std::string ACOD;   // the code the row carried
    Caricamento::ValoriCaricati colonne{};
};

// One customer as the windows hold it: the columns of ANAGRAFE under their
// own names. Dates are texts "dd/mm/yyyy" as the user sees them (the table
// stores "yyyymmdd"; the loads and the save convert). ACS, ACSD and ACSDT
// belong to the data imports and are neither read nor written here.
struct Anagrafica {
    std::optional<int> APROG;   // none: no progressive yet
    std::string ACOD;
    std::string ATI;            // identification type (code table "TPIDE")
    std::string AIDT;           // identification date
    std::string ATP;            // "PF" natural person, "PNF" any other
    std::string ACF;            // tax code or VAT number
    std::string ARAG;           // name
    std::string ASTATOE;        // country code ("086" Italy)
    std::string VASTATOE;       // country description
    std::string ARLOCA, ARPR, ARINDI, ARCAP;   // town, province, address, postcode
    std::string ANASDT;         // birth date
    std::string ANASLOCA;       // birth place
    std::string ASEX;           // "M" or "F"
    std::string ADOCTP, ADOCNUM, ADOCAUT, ADOCDT, ADOCDTSC;   // identity document
    std::string AATT;           // activity
    std::string AERR;           // "S": a failing tax code was kept
    int APEP = 0;               // politically exposed person, 0 or 1
    std::string APEPOF, APEPRIS;
    std::string ACDFIR, ACDFIRD, AFIRLEGAME, AFIRVISURA, AFIRCERT;   // signatory or proxy
    std::array<std::string, 4> ACDTIT{}, ACDTITD{};   // beneficial owners 1..3 (0 unused)
    std::array<std::string, 6> ARA{}, ARAV{};         // risk answers A1..A5 and their points (0 unused)
    std::optional<RigaCaricata> riga;   // the row it came from; none for a record begun as new
};

// ---- Loads --------------------------------------------------------------------

// The agency's customer with that code (the record dialog's load): every
// column as stored, Null as "", except ADOCTP, ADOCDTSC and the signatory
// and owner columns, which are trimmed; `riga` names the row. Nothing when
// no row has the code.
std::optional<Anagrafica> CaricaPerCodice(db::Connection &c, const std::string &agenzia, const std::string &codice);

// The agency's customer with that progressive (the list window's load): as
// CaricaPerCodice, with ATI, AIDT, ANASDT and ADOCDT trimmed as well.
std::optional<Anagrafica> CaricaPerProgressivo(db::Connection &c, const std::string &agenzia, int progressivo);

// ---- New customers and keys -------------------------------------------------------

// The next progressive of the agency (see the top of this file). Throws
// ErroreNumerato 6, with a message that says so, beyond 32767.
int NuovoProgressivo(db::Connection &c, const std::string &agenzia);

// The code of a progressive: six digits, zeros in front ("000001").
std::string CodiceDi(int progressivo);

// A new customer with progressive `progressivo` and the defaults of a new
// record: its code, identification type "A" and date dataIdentificazione,
// Italy ("086", "ITALIA"), natural person, document type "01", sex "M".
// Every other text empty, APEP 0.
Anagrafica NuovaAnagrafica(int progressivo, const std::string &dataIdentificazione);

// ---- Checks -----------------------------------------------------------------------

// The messages of the checks, in the order they are made.
namespace Messaggi {
inline constexpr std::string_view Codice = "Codice Anagrafica non valido.";
inline constexpr std::string_view TipoIdentificazione = "Tipo Identificazione non valido.";
inline constexpr std::string_view DataIdentificazione = "Data identificazione non valida";
inline constexpr std::string_view Tipo = "Tipo (PF/PNF) non valido.";
inline constexpr std::string_view Nome = "Ragione Sociale/Nome Cognome non valido.";
inline constexpr std::string_view CodiceFiscale = "Codice Fiscale/Partita Iva non indicato";
inline constexpr std::string_view CodiceFiscaleErrato = "Codice Fiscale/Partita Iva non valido. Vuoi correggerlo? ";
inline constexpr std::string_view Indirizzo = "Indicare l'INDIRIZZO.";
inline constexpr std::string_view Localita = "Indicare la LOCALITA'.";
inline constexpr std::string_view LocalitaLunga = "La località supera i 30 caratteri.";
inline constexpr std::string_view Provincia = "Indicare la PROVINCIA.";
inline constexpr std::string_view DataNascita = "Data di nascita non valida";
inline constexpr std::string_view LuogoNascita = "Indicare la località di nascita";
inline constexpr std::string_view LuogoNascitaLungo = "La località di nascita supera i 30 caratteri.";
inline constexpr std::string_view Sesso = "Indicare il sesso";
inline constexpr std::string_view TipoDocumento = "Indicare il tipo documento";
inline constexpr std::string_view NumeroDocumento = "Indicare il Numero del Documento";
inline constexpr std::string_view DataRilascio = "Data Rilascio documento non valida";
inline constexpr std::string_view DataScadenza = "Data Scadenza documento non valida";
inline constexpr std::string_view Autorita = "Indicare l'Autorità che ha rilasciato il documento";
} // namespace Messaggi

// A town or birth place is held to kLocalitaLibera characters, except a
// municipality of the program's table (T_COMUNI), which is taken as the
// table names it, however long: a town as its name, a birth place also with
// its province after it, "NAME (PR)", as the tax code gives it.
inline constexpr int kLocalitaLibera = 30;

// The municipalities of the table longer than kLocalitaLibera, as a town
// and as a birth place may name them (upper case, as the table has them).
struct ComuniLunghi {
    std::vector<std::string> localita;   // "CASTROCARO TERME E TERRA DEL SOLE"
    std::vector<std::string> nascita;    // the same, and "... (FC)"
};
ComuniLunghi LeggiComuniLunghi(db::Connection &c);

// True when the town (or birth place) may be saved: at most
// kLocalitaLibera characters, or one of `noti` (an apostrophe and a
// back-quote count as the same).
bool LocalitaAmmessa(std::string_view localita, const std::vector<std::string> &noti);

// The length a town (or birth place) beginning with `inizio` may reach:
// the longest of `noti` that begins with it, at least kLocalitaLibera.
int LunghezzaLocalita(std::string_view inizio, const std::vector<std::string> &noti);

// The verdict of Controlla.
struct Verifica {
    bool ok = false;             // the record may be saved
    std::string AERR = "N";      // "S": it keeps a tax code that fails the check
    std::string campo;           // the column of the first failing field ("" when ok)
    std::string messaggio;       // its message
    bool personaFisica = false;  // the natural person's checks (birth, document) were reached
};

// Asked while the tax code fails its check: true when the user wants to
// correct it (the function may change the record, and the code is tested
// again), false to keep it.
using CorreggiCodiceFiscale = std::function<bool(Anagrafica &record)>;

// The checks made before a save, in their order, stopping at the first
// failure:
//   every text trimmed of blanks;
//   code, identification type, identification date (required), kind, name;
//   for Italy ("086"): the tax code must be there; while it fails the check
//     and the code differs from codiceAccettato, `correggi` is asked; a No
//     (or no function) keeps it: codiceAccettato := the code, and AERR "S";
//   address, town (LocalitaAmmessa), province for Italy;
//   for a natural person ("PF"): birth date (required), birth place
//     (LocalitaAmmessa), sex "M"/"F", document type, number, issue date
//     (required), expiry date (may be empty), issuing authority.
// `comuni`: the municipalities of the table longer than kLocalitaLibera
// (LeggiComuniLunghi); none when not given. Valid dates are written back
// into the record as "dd/mm/yyyy". Nothing is read from or written to the
// database.
Verifica Controlla(Anagrafica &record, std::string &codiceAccettato, const CorreggiCodiceFiscale &correggi = {},
                   const ComuniLunghi &comuni = {});

// A typed date in its "dd/mm/yyyy" form ("" for an empty date that is not
// required); nothing when it is no valid date.
std::optional<std::string> DataNormalizzata(const std::string &testo, bool obbligatoria);

// ---- Save -------------------------------------------------------------------------

struct OpzioniRegistrazione {
    bool nuova = false;          // begun as new: never overwrites a row that exists
    // ADOCAUT cut to so many characters when it differs from the text the
    // row holds (a limit on what is typed: a stored text saved back
    // unchanged stays whole); 0 keeps it whole.
    std::size_t limiteAutorita = 0;
};

struct EsitoRegistrazione {
    bool ok = false;
    int APROG = 0;               // the progressive and code the row was saved under
    std::string ACOD;
    bool chiaveCambiata = false; // the code the record showed was taken: saved under ACOD
    bool rinumerata = false;     // the customer was renumbered meanwhile: saved under its new ACOD
    bool sparita = false;        // the customer loaded is gone or replaced: nothing saved (errore says why)
    bool modificata = false;     // the customer's row was changed meanwhile: nothing saved (errore says why);
                                 // APROG and ACOD name its row as it now stands
    std::string codicePrima;     // the code the record showed
    std::string errore;          // why nothing was saved, as errori::testo() words it
    RigaCaricata riga;           // the row as written (read back), for the record's next save
    // A folder found under a code given at the save (chiaveCambiata) and
    // set apart: what the user is told (MessaggioChiaveCambiata adds it).
    std::string avvisoCartella;
};

// Allocates the keys (see the top of this file) and writes the record into
// its row, adding the row when missing, in one transaction. Only the
// columns named in Anagrafica are written (ACS, ACSD, ACSDT keep what they
// hold); OCOD is the agency. A name beside a blank signatory or owner code
// is stored empty. A record that names no row it came from (`riga`) and is
// not new writes into no existing row either: it is saved as a new one.
// Any failure (a code that belongs to another customer, no progressive
// left, a database error, another program keeping the lock of the
// attachment folders when a folder must be set apart) gives ok false and
// the reason, and nothing is written; nothing is thrown.
EsitoRegistrazione Registra(db::Connection &c, const std::string &agenzia, const Anagrafica &record,
                            const OpzioniRegistrazione &opzioni = {});

// "Il codice ... è stato assegnato nel frattempo ..." (or, for a customer
// renumbered meanwhile, "Il codice ... è stato cambiato nel frattempo ..."):
// what the user is told when the code changed.
std::string MessaggioChiaveCambiata(const EsitoRegistrazione &esito);

// Why a customer loaded from a row that no longer exists is not saved.
// "L'anagrafica 000003 ROSSI MARIA non è più nell'archivio: ..."
std::string MessaggioAnagraficaSparita(const std::string &codice, const std::string &nome);
// Why a customer whose row another workstation changed after it was loaded
// is not saved. "L'anagrafica 000003 ROSSI MARIA è stata modificata nel
// frattempo da un'altra postazione: ...", saying that it is shown as it now
// stands when `mostrata`.
std::string MessaggioAnagraficaModificata(const std::string &codice, const std::string &nome, bool mostrata = true);

// The names beside blank signatory and owner codes emptied, as the save
// stores them.
void SvuotaNomiSenzaCodice(Anagrafica &record);

// ---- Tax code ---------------------------------------------------------------------

struct DatiNascita {
    std::string data;                    // "dd/mm/yyyy"
    std::string sesso;                   // "M" or "F"
    std::optional<std::string> luogo;    // "ROMA (RM)"; nothing when the town is not in T_COMUNICF
};

// The birth data read from a natural person's tax code: nothing unless the
// kind (trimmed) is "PF", the code (read in upper case) has 16 characters
// and its day digits are a number. Year: 20yy when yy is not after the
// current year, else 19yy; month letter from "ABCDEHLMPRST" ("00" for any
// other); day above 40 is a woman's. The town comes from T_COMUNICF by the
// cadastral code in characters 12-15.
std::optional<DatiNascita> EstraiDatiCF(db::Connection &c, const std::string &tipo, const std::string &codice);

// The code (ACOD) of the agency's customer whose ACF (tax code) or ACOD
// equals the value, for the dialog to switch to; nothing when none has it
// or when the customer with progressive `mostrato` is among them (the one
// being edited is not loaded again over its edits). Of several, the lowest
// progressive.
enum class Colonna { ACF, ACOD };
std::optional<std::string> CercaEsistente(db::Connection &c, const std::string &agenzia, Colonna colonna,
                                          const std::string &valore, std::optional<int> mostrato);

// ---- Deletion ---------------------------------------------------------------------

// Why the customer with that code cannot be deleted (a register row or an
// operation names it), or nothing.
std::optional<std::string> MotivoNonEliminabile(db::Connection &c, const std::string &agenzia,
                                                const std::string &codice);
// The agency's other customers whose record names the customer with that
// code as signatory or proxy (ACDFIR) or as beneficial owner (ACDTIT1..3),
// in order of code; one row per customer and role. `titolare` is 0 for the
// signatory or proxy, else the owner's number.
struct Riferimento {
    std::string ACOD, ARAG, ATP;
    int titolare = 0;
};
std::vector<Riferimento> ChiLaIndica(db::Connection &c, const std::string &agenzia, const std::string &codice);

// What a customer's delete did; `cartella` is the sentence the user is
// told about its attachment folder ("" when it had none).
struct EsitoEliminazione : Caricamento::EsitoEliminazione {
    std::string cartella;
};
// Deletes the agency's customer the window loaded from `riga`, only while
// its row is still as loaded (read again under its progressive, locked,
// inside the delete's transaction): a row changed meanwhile (Modificata),
// gone or given to another customer (Sparita: an import, a restore, a new
// customer taking the code of a deleted one) is not deleted, and the
// result says why. A customer named by a register row or an operation is
// not deleted either (Collegata, the reason of MotivoNonEliminabile).
// Nothing loaded: nothing deleted (NienteCaricato). Once the delete is
// committed the customer's attachment folder is set apart
// (ELIMINATE_..., with a marker naming the customer), so that no customer
// given the code later finds its documents; a folder is never moved when
// nothing was deleted. Throws db::DbError (nothing deleted) when it
// cannot: cartelle::CartelleOccupate when the customer has a folder and
// another program keeps the lock of the folders.
EsitoEliminazione Elimina(db::Connection &c, const std::string &agenzia, const std::optional<RigaCaricata> &riga);
// Why a customer is not deleted: changed meanwhile by another workstation
// (saying that it is shown as it now stands when `mostrata`), or no longer
// in the archive.
std::string MessaggioEliminazioneModificata(const std::string &codice, const std::string &nome,
                                            bool mostrata = true);
std::string MessaggioEliminazioneSparita(const std::string &codice, const std::string &nome);
// Deletes the agency's records with neither name nor tax code (new customers
// never filled in).
void EliminaVuote(db::Connection &c, const std::string &agenzia);
// Deletes the blank record `riga` (the record dialog's new customer, never
// saved) only while its row is still as written and blank: a row purged by
// another user's list and given to another customer stays.
void EliminaVuota(db::Connection &c, const std::string &agenzia, const RigaCaricata &riga);

// ---- Risk answers ------------------------------------------------------------------

struct RispostaRischio {
    std::string descrizione;   // TRDES
    std::string punti;         // TRVAL
    bool predefinita = false;  // TRDEF is "Default"
};
// The answers of the agency's customer risk table "A1".."A5" (aspetto 1..5),
// in TRCOD order.
std::vector<RispostaRischio> RisposteRischio(db::Connection &c, const std::string &agenzia, int aspetto);

// ---- Code tables -------------------------------------------------------------------

// The description of a code of the code table TABELLE of that kind ("PAESI",
// "TPIDE", "TPDOC"); "" when the code is empty or not there.
std::string Descrizione(db::Connection &c, const std::string &tipo, const std::string &codice);

} // namespace Anagrafe
} // namespace vel
