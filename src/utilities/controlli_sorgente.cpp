// The checks of a source: columns, keys, values and amounts.
#include "utilities/controlli_sorgente.h"

#include "platform/messagebox.h"
#include "utilities/importazioni_comuni.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace vel::utilita::interno {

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
// length, a whole number in its range, a number for an amount.
void controllaValore(const std::optional<db::ColumnType> &tipo, const std::string &colonna, const db::Value &v,
                     const Origine &o)
{
    if (!tipo || v.isNull())
        return;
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

// An amount from the source: numbers as they are, text with either decimal
// separator; Null or an empty text gives Null; a text that is no number
// refuses the source.
db::Value importo(const db::Value &v, const char *colonna, const Origine &o)
{
    if (v.isNull() || v.isNumber())
        return v;
    std::string t = trim(v.toText());
    if (t.empty())
        return db::Value();
    if (t.find('.') != std::string::npos && t.find(',') != std::string::npos)
        t.erase(std::remove(t.begin(), t.end(), '.'), t.end());
    std::replace(t.begin(), t.end(), ',', '.');
    double d = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), d);
    if (r.ec != std::errc() || r.ptr != t.data() + t.size() || !std::isfinite(d))
        throw SorgenteNonValida(descrivi(o) + ": il valore \"" + trim(v.toText()) + "\" della colonna " + colonna
                                + " non è un importo.");
    return db::Value(d);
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
