#pragma once
// Bringing an agency's data over from the two sibling programs. No widgets
// here: the utilities window FUTILE drives these procedures and shows what
// they report. The renumbering of the customer codes is in rinumera.h.
//
// Every import follows the same road:
//   1. read the source tables it needs and check that the agency, its
//      customers and its registrations are there, that every column the
//      import reads is there, and that the values which key or group rows
//      (customer code, registration number) are present; a missing piece
//      ends the import with its message and nothing written;
//   2. write everything in one transaction on the target, holding the
//      agency's allocation of customer, operation and register keys (as a
//      save does), every value checked against its column as the restore
//      checks it (the same table of column types on every engine): a value
//      that does not fit, or an amount that is no number, refuses the
//      source naming its row and column; any failure rolls back, leaves the
//      target exactly as it was and says why;
//   3. report what was written and what was skipped.
//
// Text from the source that is not valid UTF-8 is read as Windows-1252.
//
// The source is filtered and sorted here (the Jet driver gets no WHERE and
// no ORDER BY), so register rows come in groups even when the source
// returns them in any order.
//
// Keys: a customer whose code (ACOD) the agency already has is skipped and
// counted, and so are the registrations of such a customer (a second import
// of the same source adds nothing); a progressive (APROG, OPROG, RPROG) that
// is taken, or not a usable number, is replaced by a fresh one.
//
// Party lists ("|code|code") compare whole codes and never hold an empty
// item; lists of items joined by "|" that are shorter than expected read
// their missing items as empty texts.
#include "platform/db/database.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vel::utilita {

class SorgenteDati;

// What an import needs besides the two databases.
struct ParametriImport {
    std::string agenzia;                 // OCOD of the agency imported into
    std::string rischioDefault;          // OPRB of every imported operation
    std::array<std::string, 6> defIndiceA;  // 1..5: default answers of A1..A5
    std::array<std::string, 6> defValoreA;  // 1..5: their points
    // Called before each source row of a loop (n from 1, skipped rows
    // counted) and with n = 0 when a register loop begins.
    std::function<void(long n, long totale)> avanzamento;
    // The source file, named in the message of a failed Vondema import.
    std::string connessione;
    // The attachments root (empty: no folders). Nuva: the folders of the
    // customers and operations the import replaces are moved into a folder
    // of their own named with the day (SOSTITUITE_NUVA_...), so that no new
    // customer or operation taking the same code finds them as its own;
    // both imports set apart a folder left under a code they give
    // (Vondema: ORFANE_...). The moves follow a journal and are undone when
    // the import does not commit (common/cartelle_in_transazione.h).
    std::filesystem::path allegati;
    std::string dataImport;  // the day of the import ("yyyymmdd"; empty: today)
    // Called at each step of the folder moves (cartelle::Osservatore), for
    // tests that stop the program there.
    std::function<void(long passo)> osservatore;
};

struct EsitoImport {
    enum class Tipo {
        Completato,
        AgenziaMancante,
        AnagraficheMancanti,
        RegistrazioniMancanti,
        SorgenteNonValida,  // a missing column, a missing key, a value that does not fit
        Errore
    };
    Tipo tipo = Tipo::Errore;
    // The message for the user, with its title and icon (a MsgBox style).
    std::string titolo, testo;
    int icona = 0;
    long anagrafiche = 0;          // customers written
    long operazioni = 0;           // operations written
    long registrazioni = 0;        // register rows written
    long anagraficheSaltate = 0;   // customers whose code the agency already had
    long operazioniSaltate = 0;    // registrations of such customers
    long chiaviNuove = 0;          // progressives replaced by fresh ones
    long cartelleSostituite = 0;   // attachment folders of replaced rows set apart
    std::filesystem::path cartellaSostituite;  // where they went
    std::string avvisoCartelle;    // anything else about folders the user is told
    // The records imported whose values the documents will not print whole
    // ("anagrafica 000012 (nome, indirizzo)"): stored whole all the same.
    std::vector<std::string> nonStampabili;
    bool ok() const { return tipo == Tipo::Completato; }
};

// Replaces the agency's customers, operations and register rows with those
// of a Nuva database, and rewrites its AGENZIE row from the source (an
// existing row keeps its OPWD).
EsitoImport ImportaNuva(db::Connection &conn, SorgenteDati &sorgente, const ParametriImport &p);

// Adds the customers (with their due-diligence data) and the due-diligence
// registrations of a Vondema database to the agency, and rewrites its
// AGENZIE row from the source's row of that agency.
EsitoImport ImportaVondema(db::Connection &conn, SorgenteDati &sorgente, const ParametriImport &p);

// Adds every agency of the source that the target does not hold yet, each
// with its copy of the risk-table template, in one transaction. Returns the
// codes added, in the source's order (the last one becomes current).
// Database errors (db::DbError) reach the caller after the rollback.
// The lines of an import's end message that name the records whose values
// the documents will not print whole ("" when none): one sentence for the
// values too long, one for the letters the documents cannot print, each
// naming its first 20 records.
std::string NonStampabili(const std::vector<std::string> &note);

// `nonStampabili`, when given, receives the agencies added whose values the
// documents will not print whole, as EsitoImport::nonStampabili.
std::vector<std::string> ImportaOperatori(db::Connection &conn, SorgenteDati &sorgente,
                                          std::vector<std::string> *nonStampabili = nullptr);

// ---- Pieces of the imports ----------------------------------------------------

// The items of a text joined by "|", from item 0 (before the first bar).
std::vector<std::string> Elementi(std::string_view testo);
// Item i, or "" when the list is shorter.
std::string Elemento(const std::vector<std::string> &elementi, std::size_t i);

// Appends "|" & code to a party list unless the code is empty or already
// one of its items (whole items compared).
void AggiungiCodice(const std::string &codice, std::string &lista);

// The answer of a customer risk table: "1" for an empty answer, the answer
// when it is one character long, the agency's default position otherwise.
std::string ValoreRischioA(int i, const std::string &risposta, const std::array<std::string, 6> &defIndiceA);

// Nature and purpose of an imported due-diligence registration from its
// OCMB text.
std::string NaturaDaOCMB(const std::string &ocmb);
std::string ScopoDaOCMB(const std::string &ocmb);

// The signatory and owners of a due-diligence text AVNDDAT.
struct DatiAdeguataVerifica {
    std::string titolare1, titolare2, titolare3;
    std::string firmatario, legame, visura, certificato;
};
DatiAdeguataVerifica LeggiAVNDDAT(const std::string &avnddat);

// Operation numbers for imported operations: the agency's numbers are read
// once, and every number given out counts for the next ones.
class NumeratoreImport {
public:
    NumeratoreImport(db::Connection &conn, const std::string &agenzia);
    NumeratoreImport() = default;
    // The next number of the date "yyyymmdd": "yy" & the day of the year on
    // three digits & "01" when the agency has no number of that day, else
    // the highest plus one (a leading "0" kept for the years 2000-2009).
    std::string prossimo(const std::string &data);
    // The day part "yyddd" (a month or day that is no number counts 0).
    static std::string prefisso(const std::string &data);

private:
    std::map<std::string, long long> ultimo_;  // prefix -> highest number
    std::set<std::string> numeri_;
};

// The next number of the date for the agency (reads its operations).
std::string NuovoNumeroImport(db::Connection &conn, const std::string &agenzia, const std::string &data);

} // namespace vel::utilita
