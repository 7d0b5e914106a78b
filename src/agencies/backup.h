#pragma once
// Backup files of one agency: writing them, recognising them and putting
// them back into the database. No widgets here; the window FSalva drives it.
//
// File layout (Windows-1252 bytes, every line ends with CR LF, no header and
// no blank lines):
//
//   <sep>AGENZIE<sep>v1<sep>v2...      the agency's own row, always first
//   <sep>ANAGRAFE<sep>...              ordered by OCOD, ACOD
//   <sep>OPERAZIONI<sep>...            ordered by OCOD, OPNUM
//   <sep>REGAUI / VNDDOCFAS / TBRIS / PCOL   ordered by their keys
//
//   sep     0xA6 ("¦") for a normal backup, "~" for the web variant
//   values  in the table's column order, so a restore fills columns by
//           position; Null is the empty text; every value is trimmed; CR, LF
//           and every other control character become blanks, and so does a
//           value's own separator character, so a value never splits a line
//           or a row
//   text    a character of Windows-1252 is its byte; any other character
//           is written as a code (see TestoInByte), so a backup brings back
//           whatever the archive holds
//   amounts the double columns (REGAUI.RIMP, RIMPC): 0 is "0", any other
//           value "#########.##" with a decimal comma: no thousands
//           separator, at most two decimals, the comma always there
//           (1500 -> "1500,", 0.5 -> ",5")
//
// A scrambled backup shifts every byte of line n (counting from 1 across the
// file) by ChiaveSalva() for that n (common/cifra.h). There is no flag: a
// plain file shows "AGE" in bytes 2 to 4 of its first line, a scrambled one
// only once that line is unscrambled with the counter 1. The web variant is
// never scrambled.
//
// A restore replaces every row of the file's agency in the seven tables in
// one transaction: any bad line or refused row leaves the database as it was.
#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vel {
namespace db {
class Connection;
}

namespace Salvataggio {

// The tables a backup holds, in the file's order.
inline constexpr std::array<std::string_view, 7> Tabelle = {
    "AGENZIE", "ANAGRAFE", "OPERAZIONI", "REGAUI", "VNDDOCFAS", "TBRIS", "PCOL"};

inline constexpr char SeparatoreNormale = '\xA6';
inline constexpr char SeparatoreWeb = '~';
inline constexpr std::string_view NonBackup =
    "Il file indicato non è un file di backUp di VEL. Operazione annullata";

// A backup that could not be written, or a file that could not be read;
// the message is Italian and meant for the user.
class ErroreSalvataggio : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// True when an agency code may become part of a file name: not empty, not
// "." or "..", without "/", "\" or control characters.
bool CodiceValido(std::string_view codice);

// "SAVE_01_ROSSIFIGLISRL_20211125_093007.VEL" (web: "SAVExWEB_..." and
// ".VELW"): the code, the first 20 letters of the name, the present moment.
// Throws ErroreSalvataggio for a code that CodiceValido refuses.
std::string NomeProposto(const std::string &codice, const std::string &ragione, bool web);

// The safety backup written before a restore: <program folder>/BFRR_<code>_
// <yyyymmdd>.VEL, or the first of BFRR_<code>_<yyyymmdd>_2.VEL, _3 ... that
// does not exist yet, so an earlier one of the same day is kept.
// Throws ErroreSalvataggio for a code that CodiceValido refuses.
std::filesystem::path FileSicurezza(const std::string &codice, const std::string &data);

// Text as the file holds it. A character Windows-1252 has is its byte, as
// in every older file. Any other character, and the five C1 controls U+0081,
// U+008D, U+008F, U+0090 and U+009D (the bytes the code page leaves
// undefined), is written as a code: the byte 0x81, the code point in
// upper-case hexadecimal without leading zeros (1 to 6 digits) and ";"
// ("\xF0\x9F\x98\x80" becomes "\x81" "1F600;", "\xC5\x81" becomes "\x81" "141;").
// Typed text never holds those C1 controls (boxes and imports turn control
// characters into blanks), so no typed text reads as a code; a text that
// fits the code page and holds none of them has the bytes it always had. A
// scrambled backup also writes as a code a letter of the code page that its
// line's shift would push past 255 ("ü" on a line moved by 4 or more)
// rather than fail. Reading takes a code only in exactly the form written,
// for a character beyond ASCII; any other byte, 0x81 included, is the code
// page's character, as older files have always been read. A sequence that
// is no UTF-8 is written "?", as it always was.
std::string TestoInByte(std::string_view utf8);
std::string TestoDaByte(std::string_view byte);
// TestoInByte appended to `byte`, without a copy.
void AggiungiTestoInByte(std::string &byte, std::string_view utf8);

// An amount as the file writes it, and read back with either decimal
// separator ("1500,5", "1500.5", "1.500,50"); a lone "." or "," is 0.
// Nothing for text that is no number.
std::string FormattaImporto(double valore);
std::optional<double> LeggiImporto(std::string_view testo);

// Writes the agency's rows into the file and returns the lines written. The
// file appears only complete: it is written beside the target and renamed
// over it at the end, so a failure leaves no partial file (and an older file
// of that name untouched). Throws ErroreSalvataggio (a line the shift of a
// CicloSalva setting above 126 cannot scramble, a disk error) or
// db::DbError. Uses dich().NumRigaSalva.
long ScriviBackup(db::Connection &c, const std::string &codice, const std::filesystem::path &file,
                  char separatore, bool cripta);

// What the first line of a backup file says.
struct Intestazione {
    char separatore = SeparatoreNormale;
    bool cifrato = false;
    std::string codice;    // OCOD of the agency line
    std::string ragione;   // ORAG
    std::string terzo;     // the third value (OCF), shown beside the code
};

// Reads the first line of a file; nothing, with the reason for the user in
// `motivo`, when it is not a backup or its agency code is not usable.
std::optional<Intestazione> LeggiIntestazione(const std::filesystem::path &file, std::string *motivo);

struct EsitoRipristino {
    bool ok = false;
    long riga = 0;       // the line that failed (0: before any line)
    std::string causa;   // Italian, for the user
    long righe = 0;      // lines restored
    // What happened to the attachment folders, in the user's words ("" when
    // nothing): after a restore, the folders set apart and brought back;
    // after a failure, the folders that could not go back where they were.
    std::string cartelle;
};

// Called after every line read, with the count of lines so far.
using Avanzamento = std::function<void(long righe)>;

// Replaces the agency's rows with the file's, in one transaction. A line
// of another agency, a table outside the seven, a line with more values than
// its table has columns, a line holding a NUL byte, a value its column's
// declared type refuses (db::declaredType: a number that is no number, an
// integer outside its column's range, a text longer than its column), a
// scrambled line that does not unscramble, a file that ends in the middle of
// a line, a read error or a row the database refuses rolls everything back
// and is reported with its line. The values are checked against the types
// of the schema, not against what the engine in use would let through, so a
// file is refused alike, with the same words, on every engine.
//
// With `allegati` (the attachments root; empty: folders are not looked at)
// the customers' and operations' folders follow the rows, inside the same
// transaction (common/cartelle_in_transazione.h), by this rule, code by code:
//   * the row the restore brings back is the same record as the row it
//     replaces (same code, name and tax code; same number, date,
//     description and parties): its folder stays;
//   * a row replaced by another record, or removed: its folder is set apart
//     (SOSTITUITE_RIPRISTINO_<agency>_<day>), with a marker naming it, so
//     it is never handed to the record that now has its code;
//   * a folder with no row before the restore stays where it is (a restore
//     brings back the codes the folders were made for);
//   * a restored row whose place is then free gets back the folder an
//     import, a delete or a restore set apart for that same record (the
//     latest one, when there are several); a folder set apart for another
//     record with that code is never brought back; where the place is taken
//     nothing moves and both folders are named.
// Folder moves another operation left unfinished are completed first; when
// they cannot be, nothing is restored.
EsitoRipristino Ripristina(db::Connection &c, const std::filesystem::path &file, const Intestazione &intestazione,
                           const Avanzamento &avanzamento = {}, const std::filesystem::path &allegati = {});

} // namespace Salvataggio
} // namespace vel
