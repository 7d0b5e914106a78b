// The checks of a source: columns, keys, values and amounts.
#include "utilities/controlli_sorgente.h"

#include "common/dichiarazioni.h"
#include "platform/messagebox.h"
#include "platform/vbstring.h"
#include "utilities/importazioni_comuni.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace vel::utilita::interno {

namespace {

// A number the source holds that no column can take: an infinity or NaN.
bool nonFinito(const db::Value &v)
{
    return v.isNumber() && !v.isInteger() && !std::isfinite(v.toDouble());
}

SorgenteNonValida rifiutoNonFinito(const Origine &o, const std::string &colonna, const db::Value &v)
{
    const double d = v.toDouble();
    const char *quale = std::isnan(d) ? "non definito" : d > 0 ? "infinito" : "meno infinito";
    return SorgenteNonValida(descrivi(o) + ": il valore della colonna " + colonna + " non è un numero finito ("
                             + quale + ").");
}

bool cifre(std::string_view s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

std::optional<double> importoItaliano(std::string_view t)
{
    std::string_view resto = t;
    bool negativo = false;
    if (!resto.empty() && (resto.front() == '-' || resto.front() == '+')) {
        negativo = resto.front() == '-';
        resto.remove_prefix(1);
    }
    const std::size_t virgola = resto.find(',');
    const std::string_view interi = resto.substr(0, virgola);
    std::string numero;
    if (interi.find('.') == std::string_view::npos) {
        if (!cifre(interi))
            return std::nullopt;
        numero = interi;
    } else {
        // Groups of thousands: the first of one to three digits (not
        // beginning with 0, which reads as a decimal point: "0.500"), then
        // groups of exactly three.
        std::size_t inizio = 0;
        for (bool primo = true;; primo = false) {
            const std::size_t punto = interi.find('.', inizio);
            const std::string_view gruppo = interi.substr(inizio, punto == std::string_view::npos ? punto : punto - inizio);
            if (!cifre(gruppo))
                return std::nullopt;
            if (primo ? (gruppo.size() > 3 || gruppo.front() == '0') : gruppo.size() != 3)
                return std::nullopt;
            numero += gruppo;
            if (punto == std::string_view::npos)
                break;
            inizio = punto + 1;
        }
    }
    if (virgola != std::string_view::npos) {
        const std::string_view decimali = resto.substr(virgola + 1);
        if (!cifre(decimali))
            return std::nullopt;  // a second comma, a point after the comma, nothing after it
        numero += "." + std::string(decimali);
    }
    double d = 0;
    const auto r = std::from_chars(numero.data(), numero.data() + numero.size(), d, std::chars_format::fixed);
    if (r.ec != std::errc() || r.ptr != numero.data() + numero.size() || !std::isfinite(d))
        return std::nullopt;
    return negativo ? -d : d;
}

void richiediNumeriFiniti(const TabellaSorgente &t, const char *tabella, const std::vector<std::size_t> &righe,
                          const std::vector<std::string> &colonne, const char *cosa, const char *colonnaCodice)
{
    const int iCodice = t.indice(colonnaCodice);
    for (std::size_t r : righe) {
        for (const std::string &c : colonne) {
            const int i = t.indice(c);
            if (i < 0 || !nonFinito(t.valore(r, i)))
                continue;
            const db::Value &codice = t.valore(r, iCodice);
            throw rifiutoNonFinito(Origine{tabella, r, cosa, nonFinito(codice) ? std::string() : tn(codice)}, c,
                                   t.valore(r, i));
        }
    }
}

std::string descrivi(const Origine &o)
{
    std::string s = "Riga " + std::to_string(o.riga + 1) + " della tabella " + o.tabella;
    if (!o.codice.empty())
        s += std::string(" (") + o.cosa + " " + o.codice + ")";
    return s;
}

void richiediColonne(const TabellaSorgente &t, const char *tabella, const std::vector<std::string> &colonne)
{
    for (const std::string &c : colonne) {
        if (t.indice(c) < 0)
            throw SorgenteNonValida(std::string("Nella tabella ") + tabella
                                    + " della base dati di origine manca la colonna " + c + ".");
    }
}

// The value as the column takes it, checked against the type the schema
// declares for it (the same on every engine): a text no longer than its
// length, a whole number in its range, a number for an amount; and never a
// number that is not finite.
void controllaValore(const std::optional<db::ColumnType> &tipo, const std::string &colonna, const db::Value &v,
                     const Origine &o)
{
    if (!tipo || v.isNull())
        return;
    if (nonFinito(v))
        throw rifiutoNonFinito(o, colonna, v);
    switch (tipo->kind) {
    case db::ColumnType::Text:
        if (tipo->maxChars > 0) {
            const std::string t = v.toText();
            const std::size_t n = caratteri(t);
            if (n > static_cast<std::size_t>(tipo->maxChars))
                throw SorgenteNonValida(descrivi(o) + ": il valore della colonna " + colonna + " è lungo "
                                        + std::to_string(n) + " caratteri, la colonna ne ammette al massimo "
                                        + std::to_string(tipo->maxChars) + ".");
        }
        return;
    case db::ColumnType::SmallInt:
    case db::ColumnType::Integer: {
        std::optional<long long> x;
        if (v.isInteger())
            x = v.toInt();
        else if (v.isNumber()) {
            const double d = v.toDouble();
            if (d >= -9.2e18 && d <= 9.2e18 && d == static_cast<double>(static_cast<long long>(d)))
                x = static_cast<long long>(d);
        } else {
            x = intero(trim(v.toText()));
        }
        if (!x)
            throw SorgenteNonValida(descrivi(o) + ": il valore \"" + v.toText() + "\" della colonna " + colonna
                                    + " non è un numero intero.");
        if (*x < tipo->minimum() || *x > tipo->maximum())
            throw SorgenteNonValida(descrivi(o) + ": il valore " + std::to_string(*x) + " della colonna " + colonna
                                    + " è fuori dall'intervallo ammesso (da " + std::to_string(tipo->minimum())
                                    + " a " + std::to_string(tipo->maximum()) + ").");
        return;
    }
    case db::ColumnType::Double:
        if (!v.isNumber())
            throw SorgenteNonValida(descrivi(o) + ": il valore \"" + v.toText() + "\" della colonna " + colonna
                                    + " non è un importo.");
        return;
    }
}

// An amount from the source: a finite number as it is, a text read the
// Italian way (importoItaliano); Null or an empty text gives Null; a text
// that is no amount, or that can be read more than one way, and a number
// that is not finite refuse the source.
db::Value importo(const db::Value &v, const char *colonna, const Origine &o)
{
    if (v.isNull())
        return v;
    if (v.isNumber()) {
        if (nonFinito(v))
            throw rifiutoNonFinito(o, colonna, v);
        return v;
    }
    const std::string t = trim(v.toText());
    if (t.empty())
        return db::Value();
    const std::optional<double> d = importoItaliano(t);
    if (!d)
        throw SorgenteNonValida(descrivi(o) + ": il valore \"" + t + "\" della colonna " + colonna
                                + " non è un importo.");
    return db::Value(*d);
}

// The check of every value an import writes, naming its source row.
archivio::ControlloValore controllo(const Origine &o)
{
    return [o](const std::optional<db::ColumnType> &tipo, const std::string &colonna, const db::Value &v) {
        controllaValore(tipo, colonna, v, o);
    };
}

// The columns each import reads of each source table.
const std::vector<std::string> &colonneOPE()
{
    static const std::vector<std::string> c = {"OCOD", "ORAG", "OPIVA", "OCF", "OINDI", "OCAP", "OLOCA", "OPR"};
    return c;
}

const std::vector<std::string> &colonneANAPO()
{
    static const std::vector<std::string> c = [] {
        std::vector<std::string> v = {"OCOD", "APROG", "ACOD", "ATI", "ARAG", "AIDT", "ANASDT", "ADOCDT"};
        for (const std::string &x : colonneCopiate())
            v.push_back(x);
        return v;
    }();
    return c;
}

extern const std::vector<std::string> colonneREGPO = {"OCOD", "RPROG", "RNUM",  "RDT",    "RDTI",   "RCSDT",  "RPRD",
                                               "RIMP", "RIMPC", "RDIV",  "RTMP",   "RCS",    "RCSD",   "RNOTE",
                                               "RPRA", "RERR",  "RACOD1", "RACOD3", "VACOD1", "VACOD3"};
extern const std::vector<std::string> colonneVNDREG = {"OCOD", "APROG", "ACOD", "ODAT", "OCMB"};
extern const std::vector<std::string> colonneVNDANA = {"OCOD", "APROG", "AVNDDAT", "AVNDRA", "AVNDLA"};

// Every customer of the agency that the import takes (state 0 or 1) has a
// code: a row without one would be lost, or merged with another.
void richiediCodiciClienti(const TabellaSorgente &anapo, const std::vector<std::size_t> &clienti)
{
    const int iAcs = anapo.indice("ACS"), iAcod = anapo.indice("ACOD");
    for (std::size_t r : clienti) {
        if (statoImportabile(anapo.valore(r, iAcs)) && tn(anapo.valore(r, iAcod)).empty())
            throw SorgenteNonValida(descrivi(Origine{"ANAPO", r, "", ""})
                                    + ": manca il codice dell'anagrafica (colonna ACOD).");
    }
}

// The refusal of a source that cannot be imported as it is.
EsitoImport nonValida(const SorgenteNonValida &e, const std::string &titolo)
{
    EsitoImport r;
    r.tipo = EsitoImport::Tipo::SorgenteNonValida;
    r.titolo = titolo;
    r.testo = std::string(e.what()) + "\r\nImportazione annullata: nessun dato è stato modificato.";
    r.icona = vbCritical;
    return r;
}

} // namespace vel::utilita::interno
