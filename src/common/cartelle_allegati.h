#pragma once
// The attachment folders: one per customer and one per operation, under the
// attachments root dich().DirAllegati.
//
//   customer   "OP" & agency code & "A" & customer code    OP01A000001
//   operation  "OP" & agency code & "OP" & operation number OP01OP2107701
//
// The codes come from the archive and, in the end, from what users typed,
// so a folder is only ever reached through CartellaAllegati, which refuses
// a code that could lead anywhere but one folder directly under the root.
//
// A code's folder is never handed to another customer or operation. The
// folder of a record that is deleted or replaced, and a folder found with
// no record when its code is given again, is set apart: moved into a folder
// of its own under the root, named by why, the agency and the day,
//
//   SOSTITUITE_NUVA_01_20240305/OP01A000002         replaced by a Nuva import
//   SOSTITUITE_RIPRISTINO_01_20240305/OP01A000002   replaced or removed by a restore
//   ELIMINATE_01_20240305/OP01A000002               its record deleted
//   ORFANE_01_20240305/OP01A000002                  left with no record
//
// with beside it a marker, "OP01A000002.titolare", a text naming whose it
// was: the customer's code, name and tax code, or the operation's number,
// date, description and parties (nothing for a folder left with no record).
// A restore that brings back the same record under the same code brings its
// folder back, and only then (the marker is what tells).
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

std::string NomeCartellaCliente(const std::string &ocod, const std::string &acod);
std::string NomeCartellaOperazione(const std::string &ocod, const std::string &opnum);

// True when a code can be part of a folder name: not empty, not "." or
// "..", without "/", "\" or control characters.
bool CodiceCartellaValido(const std::string &codice);

// The full path of the folder of the agency's customer or operation under
// dich().DirAllegati, or nothing when the root is not set or a code is not
// valid (CodiceCartellaValido) or the path would leave the root.
std::optional<std::filesystem::path> CartellaCliente(const std::string &ocod, const std::string &acod);
std::optional<std::filesystem::path> CartellaOperazione(const std::string &ocod, const std::string &opnum);

// True when the folder is given and is there.
bool CartellaPresente(const std::optional<std::filesystem::path> &cartella);

// ---- Folders set apart ------------------------------------------------------------------

// Why a folder is set apart: the first part of the name of the folder that
// receives it.
namespace daparte {
inline constexpr std::string_view Nuva = "SOSTITUITE_NUVA";
inline constexpr std::string_view Ripristino = "SOSTITUITE_RIPRISTINO";
inline constexpr std::string_view Eliminate = "ELIMINATE";
inline constexpr std::string_view Orfane = "ORFANE";
} // namespace daparte

inline constexpr std::string_view EstensioneContrassegno = ".titolare";

// The record a folder belonged to, as its marker names it.
struct Titolare {
    enum class Tipo { Anagrafica, Operazione };
    Tipo tipo = Tipo::Anagrafica;
    std::string agenzia;
    std::string codice;  // ACOD, or OPNUM
    // A customer.
    std::string nome, codiceFiscale;
    // An operation.
    std::string data, descrizione, venditori, compratori;

    // The same record: same kind, agency, code and identity, every text
    // compared as a backup keeps it (Windows-1252, control characters as
    // blanks, blanks trimmed), so a record that went through a backup and a
    // restore is still itself.
    bool stessoDi(const Titolare &altro) const;
};

// The folder name of the record ("OP01A000002", "OP01OP2406401").
std::string NomeCartella(const Titolare &t);

// The marker beside a folder set apart.
struct Contrassegno {
    std::string cartella;            // the folder's own name (OP01A000002)
    std::string agenzia;
    std::string motivo;              // in words, for whoever opens the file
    std::string quando;              // yyyymmddhhmmss
    std::vector<Titolare> titolari;  // empty: not known (a folder left with no record)
};

std::string TestoContrassegno(const Contrassegno &c);
std::optional<Contrassegno> LeggiContrassegno(const std::filesystem::path &file);

// "SOSTITUITE_NUVA_01_20240305": why, the agency, the day ("yyyymmdd").
std::string NomeCartellaDaParte(std::string_view perche, const std::string &agenzia, const std::string &data);

// A name for `nome` inside the folder `parte` that is neither on disk nor
// in `presi`: the name itself, else nome_2, nome_3, ...
std::string VoceLibera(const std::filesystem::path &parte, const std::string &nome,
                       const std::set<std::string> &presi = {});

// Every folder set apart under the root for the agency (any folder of the
// root whose name does not begin with "OP", holding folders with markers),
// named relative to the root ("ELIMINATE_01_20240305/OP01A000002"), with its
// marker.
struct CartellaDaParte {
    std::string relativa;
    Contrassegno contrassegno;
};
std::vector<CartellaDaParte> CartelleDaParte(const std::filesystem::path &radice, const std::string &agenzia);

// Sets the folder `nome` under the root apart at once, into the folder of
// the day for `perche` (shared by every folder set apart that day for that
// reason), its marker written first. Nothing when the folder does not
// exist. Returns where it went; nothing, with the reason in `errore`, when
// it could not be moved (the folder stays where it was). Takes the lock of
// the attachment folders (giornale_cartelle.h): throws
// cartelle::CartelleOccupate, nothing moved, when another program keeps it
// past the wait.
std::optional<std::filesystem::path> MettiDaParte(const std::filesystem::path &radice, const std::string &nome,
                                                  std::string_view perche, const Contrassegno &contrassegno,
                                                  std::string *errore = nullptr);

// A new customer code or operation number is about to be shown or given: a
// folder under it is another record's leftover, set apart (ORFANE_...) so
// that the new record starts without it. Returns the one sentence the user
// is told ("" when there was no folder); a folder that cannot be moved is
// told too. Throws cartelle::CartelleOccupate (nothing moved) when another
// program keeps the lock of the folders: the code must not be given yet.
std::string LiberaCartellaCliente(const std::string &ocod, const std::string &acod);
std::string LiberaCartellaOperazione(const std::string &ocod, const std::string &opnum);

// An operation saved under another number than the one its row carried
// (its date moved to another day, or the user typed another number): its
// folder takes the new number, so that its documents stay with it. A
// leftover under the new number is set apart first. Returns what the user
// is told ("" when the folder simply followed, or there was none); a folder
// that cannot follow is told, with where its documents are.
std::string SeguiNumeroOperazione(const std::string &ocod, const std::string &da, const std::string &a);

// The deleted record's folder set apart (ELIMINATE_...): the sentence the
// user is told ("" when it had no folder).
std::string CartellaEliminata(const Titolare &t);

// Both run after their record's commit and take the lock of the folders:
// when another program keeps it past the wait the folder stays (told). A
// save or a delete that must not commit without moving the folder takes
// the lock inside its transaction first (cartelle::Blocco::Necessario: it
// rolls back when the lock is kept) and holds it until these are done.

} // namespace vel
