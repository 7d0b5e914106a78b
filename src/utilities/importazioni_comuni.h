#pragma once
// What the imports share, apart from the checks of a source: reading source
// values, the keys taken on the target, the agency's row, an imported
// customer, the outcome and its messages. Only the imports use it.
#include "archivio/testi_stampati.h"
#include "archivio/anagrafica_inserimenti.h"
#include "common/ricerca.h"
#include "platform/db/database.h"
#include "utilities/importazioni.h"
#include "utilities/sorgente.h"

#include <array>
#include <cstddef>
#include <optional>
#include <set>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vel::utilita::interno {

inline constexpr std::array<int, 13> kGiorniMese{0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
inline constexpr long kChiaveMassima = 32767;

// Blanks and tabs dropped at both ends.
std::string trim(std::string_view s);
// TogliNull as the imports read a source value: "" for Null, the text
// trimmed, numbers in their plain form.
std::string tn(const db::Value &v);
// A source value for a text column, unchanged: Null stays Null.
db::Value comeTesto(const db::Value &v);
std::string maiuscolo(const std::string &s);
bool tutteCifre(std::string_view s);
// The whole text as a whole number, when it is one.
std::optional<long long> intero(std::string_view s);
// A source value as a whole number, when it is one.
std::optional<long long> numeroIntero(const db::Value &v);
// Two codes compared as Jet compares text: case ignored.
bool stessoCodice(std::string_view a, std::string_view b);
// The characters of a UTF-8 text.
std::size_t caratteri(std::string_view s);

// The rows of a table that belong to the agency (OCOD compared as Jet
// compares text: blanks trimmed, case ignored), in the source's order.
std::vector<std::size_t> righeAgenzia(const TabellaSorgente &t, const std::string &agenzia);

// A source text as a record keeps it: nothing for Null.
std::optional<std::string> testoOppureNull(const db::Value &v);

// Progressives of one table of the agency: the ones taken, and a fresh one
// above all of them when a wanted one cannot be used.
class Progressivi {
public:
    void prendi(long long v) { presi_.insert(v); }
    bool preso(long long v) const { return presi_.count(v) != 0; }
    // The wanted key when it is free and in range, else a fresh one;
    // `nuova` tells which. Throws when no key is left.
    long long assegna(std::optional<long long> voluto, bool &nuova)
    {
        nuova = false;
        if (voluto && *voluto >= 1 && *voluto <= kChiaveMassima && !preso(*voluto)) {
            presi_.insert(*voluto);
            return *voluto;
        }
        nuova = true;
        const long long libero = presi_.empty() ? 1 : *presi_.rbegin() + 1;
        if (libero > kChiaveMassima)
            throw db::DbError("Numero massimo di progressivi (32767) raggiunto per l'agenzia.");
        presi_.insert(libero);
        return libero;
    }

private:
    std::set<long long> presi_;
};

// The names of the agency's customers, for the search texts.
using Nomi = std::unordered_map<std::string, NomiCliente>;

TrovaCliente trovaIn(const Nomi &nomi);

// The customers the agency has on the target: keys, codes and names.
struct ClientiEsistenti {
    Progressivi aprog;
    std::set<std::string> codici;
    Nomi nomi;
};

ClientiEsistenti clientiEsistenti(db::Connection &conn, const std::string &agenzia);

Progressivi progressiviDi(const std::vector<long long> &chiavi);

// Adds the agency's row or rewrites it from the source row; an existing row
// keeps its operator password.
// Returns the values written, as the documents read them.
stampati::Valori scriviAgenzia(db::Connection &conn, const TabellaSorgente &ope, std::size_t riga,
                               const std::string &agenzia);

// The customer columns both imports copy from ANAPO as they are.
const std::vector<std::string> &colonneCopiate();

// A customer row of ANAPO whose state lets it in: ACS at most 1.
bool statoImportabile(const db::Value &acs);

// An imported customer, due-diligence texts empty: source texts copied as
// they are (Null stays Null), the name in capitals, dates as given.
Anagrafe::AnagraficaInLotto clienteDa(const TabellaSorgente &anapo, std::size_t r, long long aprog,
                                      const std::string &acod, bool atiPulito);

EsitoImport esito(EsitoImport::Tipo tipo, std::string titolo, std::string testo, int icona);

// The part of the final message about what was left out.
std::string riepilogo(const EsitoImport &e);
// Notes a record the import wrote ("anagrafica 000012") whose values the
// documents will not print whole: the fields too long ("anagrafica 000012
// (nome, indirizzo)"), and apart the fields holding a letter the fonts
// cannot print, with the letter ("anagrafica 000012 (nome: carattere «Ș»)").
// Whether each text prints is all that is worked out, not by how much.
void notaStampa(std::vector<std::string> &note, const std::string &chi, stampati::Archivio archivio,
                const stampati::Valori &valori);
// The same for an imported customer; `descrizioni` keeps the identity
// documents' descriptions read so far, by code.
void notaCliente(std::vector<std::string> &note, db::Connection &conn, std::map<std::string, std::string> &descrizioni,
                 const Anagrafe::Anagrafica &cliente);


// The outcome of an import whose transaction was committed.
EsitoImport completato(EsitoImport e, std::string titolo);

// A refusal with what is left of the folders it set apart (the sentence of
// cartelle::DaParteInTransazione::annulla, "" when every folder is back).
EsitoImport conCartelle(EsitoImport e, const std::string &cartelle);

// Holds the agency's row (when it is there) and its allocation of
// customer, operation and register keys until the transaction ends, in the
// order a save and the agency's delete take them.
void bloccaAgenzia(db::Connection &conn, const std::string &agenzia);

// What every import reads first: the source's rows of the agency in OPE,
// in ANAPO (customers) and in its table of registrations, each table read
// only when the one before has rows of the agency. `mancanza` is the outcome
// to return when one has none, titled `annullato`, or `titoloRegistrazioni`
// for the registrations.
struct AgenziaSorgente {
    TabellaSorgente ope, anapo, registro;
    std::vector<std::size_t> agenzie, clienti, registrazioni;
    std::optional<EsitoImport> mancanza;
};

AgenziaSorgente leggiAgenzia(SorgenteDati &sorgente, const std::string &agenzia, const std::string &annullato,
                             const char *tabellaRegistrazioni, const std::vector<std::string> &colonneRegistrazioni,
                             const std::string &titoloRegistrazioni);

// Reports the progress of a loop to the import's caller.
void avanza(const ParametriImport &p, long n, long totale);

// Compares two source values as the register rows are ordered: numbers by
// value, before texts; texts as they are.
bool primaDi(const db::Value &a, const db::Value &b);

} // namespace vel::utilita::interno
