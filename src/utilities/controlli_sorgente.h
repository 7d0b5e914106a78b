#pragma once
// The checks of a source before and while an import writes it: the columns
// each import reads, the values that key or group rows, every value against
// the column it goes to, and amounts. A source that fails one is refused
// whole, with a sentence naming its table, row and column.
#include "archivio/inserimento_righe.h"
#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "utilities/importazioni.h"
#include "utilities/sorgente.h"

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vel::utilita::interno {

// A source that cannot be imported as it is; the sentence says what is
// wrong and where.
class SorgenteNonValida : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where a value comes from, for the sentence that refuses it.
struct Origine {
    const char *tabella = "";  // the source table
    std::size_t riga = 0;      // the row's index in it
    const char *cosa = "";     // what the row is: "anagrafica", "registrazione"...
    std::string codice;        // its code, when it has one
};

// "Riga N della tabella T", with what the row is and its code when known.
std::string descrivi(const Origine &o);

// Refuses a source table that lacks one of the columns.
void richiediColonne(const TabellaSorgente &t, const char *tabella, const std::vector<std::string> &colonne);

// The value as the column takes it, checked against the type the schema
// declares for it (the same on every engine): a text no longer than its
// length, a whole number in its range, a number for an amount; and never a
// number that is not finite.
void controllaValore(const std::optional<db::ColumnType> &tipo, const std::string &colonna, const db::Value &v,
                     const Origine &o);

// An amount from the source: a finite number as it is, a text read the
// Italian way (importoItaliano); Null or an empty text gives Null; a text
// that is no amount, or that can be read more than one way, and a number
// that is not finite refuse the source.
db::Value importo(const db::Value &v, const char *colonna, const Origine &o);

// A text amount read the Italian way: "." groups thousands, "," begins the
// decimals ("1.500" is 1500, "1.500,50" and "1500,5" are 1500.5), with an
// optional sign. Only forms that read one way are taken: groups of exactly
// three digits after a first group of one to three that does not begin
// with 0, at most one comma with digits after it, nothing else (no blanks,
// currency signs or exponents). "1,500.50", "1.50", "1.5000", "1500.50",
// "0.500", "12,34,5" and "1.500.5" give nothing.
std::optional<double> importoItaliano(std::string_view testo);

// Refuses the source when a number in one of the columns of the rows is
// not finite (an infinity or NaN, which no archive or backup can hold),
// naming the row, with its code from colonnaCodice, and the column.
void richiediNumeriFiniti(const TabellaSorgente &t, const char *tabella, const std::vector<std::size_t> &righe,
                          const std::vector<std::string> &colonne, const char *cosa, const char *colonnaCodice);

// The check of every value an import writes, naming its source row.
archivio::ControlloValore controllo(const Origine &o);

// The columns each import reads of each source table.
const std::vector<std::string> &colonneOPE();
const std::vector<std::string> &colonneANAPO();
extern const std::vector<std::string> colonneREGPO;
extern const std::vector<std::string> colonneVNDREG;
extern const std::vector<std::string> colonneVNDANA;

// Every customer of the agency that the import takes (state 0 or 1) has a
// code: a row without one would be lost, or merged with another.
void richiediCodiciClienti(const TabellaSorgente &anapo, const std::vector<std::size_t> &clienti);

// The refusal of a source that cannot be imported as it is.
EsitoImport nonValida(const SorgenteNonValida &e, const std::string &titolo);

} // namespace vel::utilita::interno
