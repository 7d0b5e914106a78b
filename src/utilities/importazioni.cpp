// The imports from the sibling programs and the pieces they share.
#include "utilities/importazioni.h"

#include "archivio/anagrafica_inserimenti.h"
#include "archivio/operazione_inserimenti.h"
#include "archivio/registro_inserimenti.h"
#include "archivio/rinumera_codici.h"
#include "common/caricatbris.h"
#include "common/cartelle_allegati.h"
#include "common/errori.h"
#include "common/funzioni.h"
#include "common/ricerca.h"
#include "platform/db/schema.h"
#include "platform/messagebox.h"
#include "platform/settings.h"
#include "utilities/sorgente.h"

#include <QString>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <random>
#include <unistd.h>
#include <unordered_map>

namespace vel::utilita {

namespace {

// Days of each month for the day of the year, index 0 unused; February always counts 28.
constexpr std::array<int, 13> kGiorniMese{0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// The highest key a progressive may take; Rinumera checks shifted progressives against it too.
constexpr long kChiaveMassima = 32767;

// Trims spaces and tabs only; an all-blank text gives an empty one.
std::string trim(std::string_view s)
{
    const auto a = s.find_first_not_of(" \t");
    if (a == std::string_view::npos)
        return {};
    const auto b = s.find_last_not_of(" \t");
    return std::string(s.substr(a, b - a + 1));
}

// TogliNull as the imports read a source value: "" for Null, the text
// trimmed, numbers in their plain form.
std::string tn(const db::Value &v)
{
    return v.isNull() ? std::string() : trim(v.toText());
}

// A source value for a text column, unchanged: Null stays Null.
db::Value comeTesto(const db::Value &v)
{
    return v.isNull() ? db::Value() : db::Value(v.toText());
}

// Goes through QString so letters outside ASCII are raised too, which toupper on single bytes
// would not do.
std::string maiuscolo(const std::string &s)
{
    return QString::fromStdString(s).toUpper().toStdString();
}

// False for an empty text; only the ASCII digits count, so a sign or a blank makes it false.
bool tutteCifre(std::string_view s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The whole text must parse: "12a", " 12", "+12" or an overflowing value give nullopt; a leading
// '-' is accepted.
std::optional<long long> intero(std::string_view s)
{
    long long v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size())
        return std::nullopt;
    return v;
}

// A source value as a whole number, when it is one.
std::optional<long long> numeroIntero(const db::Value &v)
{
    // Null gives none; an integer as it is; a double only when whole, so 3.0 gives 3 and 3.5 none;
    // a text trimmed then parsed, so " 42 " gives 42.
    if (v.isNull())
        return std::nullopt;
    if (v.isInteger())
        return v.toInt();
    if (v.isNumber()) {
        const double d = v.toDouble();
        if (d == static_cast<double>(static_cast<long long>(d)))
            return static_cast<long long>(d);
        return std::nullopt;
    }
    return intero(trim(v.toText()));
}

// Same length and equal letter by letter with ASCII case ignored: "ab" matches "AB".
bool stessoCodice(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx): "è", two bytes, counts one.
std::size_t caratteri(std::string_view s)
{
    return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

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

// The row is numbered from 1. Example: row 0 of ANAPO with code C1 reads "Riga 1 della tabella
// ANAPO (anagrafica C1)".
std::string descrivi(const Origine &o)
{
    std::string s = "Riga " + std::to_string(o.riga + 1) + " della tabella " + o.tabella;
    if (!o.codice.empty())
        s += std::string(" (") + o.cosa + " " + o.codice + ")";
    return s;
}

// Throws on the first column of the list that the table lacks, so the list's order decides which
// one the sentence names.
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
    // A column without a declared type, or a Null value, passes; nullability is not checked here.
    if (!tipo || v.isNull())
        return;
    switch (tipo->kind) {
    case db::ColumnType::Text:
        // A maxChars of 0 sets no limit; length counts characters, not bytes.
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
        // Whole numbers come from an integer value, from a whole double within ±9.2e18 (the bound
        // keeps the cast inside long long), or from a trimmed text.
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
        // Range bounds come from the column type; a SmallInt column refuses, for example, 40000.
        if (*x < tipo->minimum() || *x > tipo->maximum())
            throw SorgenteNonValida(descrivi(o) + ": il valore " + std::to_string(*x) + " della colonna " + colonna
                                    + " è fuori dall'intervallo ammesso (da " + std::to_string(tipo->minimum())
                                    + " a " + std::to_string(tipo->maximum()) + ").");
        return;
    }
    case db::ColumnType::Double:
        // Only a numeric value passes; a text amount must go through importo first.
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
    // Numbers pass untouched, whatever their sign or size.
    if (v.isNull() || v.isNumber())
        return v;
    std::string t = trim(v.toText());
    if (t.empty())
        return db::Value();
    // With both separators the dots are thousands separators: "1.234,56" gives 1234.56. With one
    // only, it is the decimal one: "12,5" and "12.5" both give 12.5, and "1.234" gives 1.234.
    if (t.find('.') != std::string::npos && t.find(',') != std::string::npos)
        t.erase(std::remove(t.begin(), t.end(), '.'), t.end());
    std::replace(t.begin(), t.end(), ',', '.');
    double d = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), d);
    // The whole text must parse; "inf" or "nan", which from_chars accepts, are refused by
    // isfinite.
    if (r.ec != std::errc() || r.ptr != t.data() + t.size() || !std::isfinite(d))
        throw SorgenteNonValida(descrivi(o) + ": il valore \"" + trim(v.toText()) + "\" della colonna " + colonna
                                + " non è un importo.");
    return db::Value(d);
}

// The rows of a table that belong to the agency (OCOD compared as Jet
// compares text: blanks trimmed, case ignored), in the source's order.
std::vector<std::size_t> righeAgenzia(const TabellaSorgente &t, const std::string &agenzia)
{
    // The column must exist: callers run richiediColonne on the table first.
    std::vector<std::size_t> r;
    const int ocod = t.indice("OCOD");
    for (std::size_t i = 0; i < t.righe(); ++i) {
        if (stessoCodice(tn(t.valore(i, ocod)), agenzia))
            r.push_back(i);
    }
    return r;
}

// The check of every value an import writes, naming its source row.
archivio::ControlloValore controllo(const Origine &o)
{
    // The Origine is copied into the closure, so the check outlives the caller's object.
    return [o](const std::optional<db::ColumnType> &tipo, const std::string &colonna, const db::Value &v) {
        controllaValore(tipo, colonna, v, o);
    };
}

// A source text as a record keeps it: nothing for Null.
std::optional<std::string> testoOppureNull(const db::Value &v)
{
    // The text is kept as the source gives it, blanks included.
    return v.isNull() ? std::nullopt : std::optional<std::string>(v.toText());
}

// Progressives of one table of the agency: the ones taken, and a fresh one
// above all of them when a wanted one cannot be used.
class Progressivi {
public:
    // Marks a key taken without checking its range; used for keys already on the target.
    void prendi(long long v) { presi_.insert(v); }
    bool preso(long long v) const { return presi_.count(v) != 0; }
    // The wanted key when it is free and in range, else a fresh one;
    // `nuova` tells which. Throws when no key is left.
    long long assegna(std::optional<long long> voluto, bool &nuova)
    {
        nuova = false;
        // Example: taken {1, 2, 5}. Wanting 3 gives 3; wanting 5, 0, 40000 or nothing gives 6 with
        // nuova true. Gaps below the highest key are never handed out as fresh keys.
        if (voluto && *voluto >= 1 && *voluto <= kChiaveMassima && !preso(*voluto)) {
            presi_.insert(*voluto);
            return *voluto;
        }
        nuova = true;
        const long long libero = presi_.empty() ? 1 : *presi_.rbegin() + 1;
        // When 32767 is taken no fresh key is left and DbError ends the import.
        if (libero > kChiaveMassima)
            throw db::DbError("Numero massimo di progressivi (32767) raggiunto per l'agenzia.");
        presi_.insert(libero);
        return libero;
    }

private:
    // Ordered, so rbegin gives the highest taken key.
    std::set<long long> presi_;
};

// The names of the agency's customers, for the search texts.
using Nomi = std::unordered_map<std::string, NomiCliente>;

// The lambda keeps a reference to nomi, so the map must outlive every use; the imports keep
// esistenti alive until their inserters are done.
TrovaCliente trovaIn(const Nomi &nomi)
{
    return [&nomi](const std::string &acod) -> std::optional<NomiCliente> {
        auto it = nomi.find(acod);
        if (it == nomi.end())
            return std::nullopt;
        return it->second;
    };
}

// The customers the agency has on the target: keys, codes and names.
struct ClientiEsistenti {
    // Keys already taken in the agency's customer table.
    Progressivi aprog;
    // Customer codes already in use, compared exactly.
    std::set<std::string> codici;
    // Names by customer code, filled as customers are inserted.
    Nomi nomi;
};

// Reads every existing customer of the agency once, filling keys, codes and names together.
ClientiEsistenti clientiEsistenti(db::Connection &conn, const std::string &agenzia)
{
    ClientiEsistenti e;
    Anagrafe::LeggiEsistenti(conn, agenzia, [&](int aprog, const std::string &acod, const NomiCliente &nomi) {
        e.aprog.prendi(aprog);
        e.codici.insert(acod);
        e.nomi[acod] = nomi;
    });
    return e;
}

// An allocator that starts with the given keys taken.
Progressivi progressiviDi(const std::vector<long long> &chiavi)
{
    Progressivi p;
    for (long long k : chiavi)
        p.prendi(k);
    return p;
}

// Adds the agency's row or rewrites it from the source row; an existing row
// keeps its operator password.
void scriviAgenzia(db::Connection &conn, const TabellaSorgente &ope, std::size_t riga, const std::string &agenzia)
{
    // The same order as the placeholders of the UPDATE and of the INSERT after OCOD.
    static const std::vector<std::string> colonne = {"ORAG", "OPIVA", "OCF", "OINDI", "OCAP", "OLOCA", "OPR"};
    db::Params valori;
    const Origine o{"OPE", riga, "agenzia", agenzia};
    for (const std::string &c : colonne) {
        valori.push_back(comeTesto(ope.valore(riga, c)));
        // Every value is checked before the row is looked up, so a refused source writes nothing
        // of the agency.
        controllaValore(db::declaredType("AGENZIE", c), c, valori.back(), o);
    }
    // The row's presence decides between UPDATE, which leaves OPWD alone, and INSERT.
    const bool esiste = conn.open("SELECT OCOD FROM AGENZIE WHERE OCOD = ?", {agenzia}).recordCount() > 0;
    if (esiste) {
        valori.push_back(agenzia);
        conn.execute("UPDATE AGENZIE SET ORAG = ?, OPIVA = ?, OCF = ?, OINDI = ?, OCAP = ?, OLOCA = ?, OPR = ? "
                     "WHERE OCOD = ?",
                     valori);
    } else {
        // A new row takes OCOD first and an empty OPWD last.
        valori.insert(valori.begin(), agenzia);
        valori.push_back("");
        conn.execute("INSERT INTO AGENZIE (OCOD, ORAG, OPIVA, OCF, OINDI, OCAP, OLOCA, OPR, OPWD) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     valori);
    }
}

// The customer columns both imports copy from ANAPO as they are.
const std::vector<std::string> &colonneCopiate()
{
    // Used to build ANAPO's required columns; clienteDa copies these columns, ACS, ACSD and ACSDT
    // into the batch entry and the rest through its own table.
    static const std::vector<std::string> c = {"ACS",    "ACSD",    "ACSDT",   "ATP",  "ACF",      "ASTATOE",
                                               "ARLOCA", "ARPR",    "ARINDI",  "ARCAP", "ANASLOCA", "ADOCTP",
                                               "ADOCNUM", "ADOCAUT", "AATT",   "ASEX", "VASTATOE", "AERR"};
    return c;
}

// A customer row of ANAPO whose state lets it in: ACS at most 1.
bool statoImportabile(const db::Value &acs)
{
    // Null, empty or non-numeric text gives false; "0", "1" and "-3" give true, "2" false.
    const std::string t = tn(acs);
    if (t.empty())
        return false;
    if (auto n = numeroIntero(acs))
        return *n <= 1;
    return false;
}

// An imported customer, due-diligence texts empty: source texts copied as
// they are (Null stays Null), the name in capitals, dates as given.
Anagrafe::AnagraficaInLotto clienteDa(const TabellaSorgente &anapo, std::size_t r, long long aprog,
                                      const std::string &acod, bool atiPulito)
{
    using A = Anagrafe::Anagrafica;
    Anagrafe::AnagraficaInLotto c;
    A &a = c.record;
    a.APROG = static_cast<int>(aprog);
    a.ACOD = acod;
    // With atiPulito ATI is trimmed and Null gives an empty text; otherwise a Null ATI goes to
    // nulli and a text is kept as it is.
    const db::Value &ati = anapo.valore(r, "ATI");
    if (atiPulito)
        a.ATI = tn(ati);
    else if (ati.isNull())
        c.nulli.push_back(&A::ATI);
    else
        a.ATI = ati.toText();
    // Name in capitals; the three dates are taken as the trimmed texts the source gives.
    a.ARAG = maiuscolo(tn(anapo.valore(r, "ARAG")));
    a.AIDT = tn(anapo.valore(r, "AIDT"));
    a.ANASDT = tn(anapo.valore(r, "ANASDT"));
    a.ADOCDT = tn(anapo.valore(r, "ADOCDT"));
    // APEP is 0 for every imported customer.
    a.APEP = 0;
    // State columns go on the batch entry, not the record, and keep Null as Null.
    c.ACS = testoOppureNull(anapo.valore(r, "ACS"));
    c.ACSD = testoOppureNull(anapo.valore(r, "ACSD"));
    c.ACSDT = testoOppureNull(anapo.valore(r, "ACSDT"));
    static const std::pair<const char *, std::string A::*> copiate[] = {
        {"ATP", &A::ATP},         {"ACF", &A::ACF},           {"ASTATOE", &A::ASTATOE}, {"ARLOCA", &A::ARLOCA},
        {"ARPR", &A::ARPR},       {"ARINDI", &A::ARINDI},     {"ARCAP", &A::ARCAP},     {"ANASLOCA", &A::ANASLOCA},
        {"ADOCTP", &A::ADOCTP},   {"ADOCNUM", &A::ADOCNUM},   {"ADOCAUT", &A::ADOCAUT}, {"AATT", &A::AATT},
        {"ASEX", &A::ASEX},       {"VASTATOE", &A::VASTATOE}, {"AERR", &A::AERR}};
    // Null columns are listed in nulli instead of being set; the others take their text unchanged.
    for (const auto &[colonna, campo] : copiate) {
        const db::Value &x = anapo.valore(r, colonna);
        if (x.isNull())
            c.nulli.push_back(campo);
        else
            a.*campo = x.toText();
    }
    return c;
}

// Builds an outcome with no counts, for refusals and failures.
EsitoImport esito(EsitoImport::Tipo tipo, std::string titolo, std::string testo, int icona)
{
    EsitoImport e;
    e.tipo = tipo;
    e.titolo = std::move(titolo);
    e.testo = std::move(testo);
    e.icona = icona;
    return e;
}

// The part of the final message about what was left out.
std::string riepilogo(const EsitoImport &e)
{
    // One line when either count is above zero, with both counts shown.
    std::string s;
    if (e.anagraficheSaltate > 0 || e.operazioniSaltate > 0)
        s += "\r\nGià presenti e non importate: " + std::to_string(e.anagraficheSaltate) + " anagrafiche, "
             + std::to_string(e.operazioniSaltate) + " operazioni.";
    // chiaviNuove counts every key not taken as the source gave it.
    if (e.chiaviNuove > 0)
        s += "\r\nProgressivi già in uso sostituiti con nuovi: " + std::to_string(e.chiaviNuove) + ".";
    if (e.cartelleSostituite > 0)
        s += "\r\nLe cartelle degli allegati delle anagrafiche e delle operazioni sostituite ("
             + std::to_string(e.cartelleSostituite) + ") sono state spostate in " + e.cartellaSostituite.string() + ".";
    return s;
}

// The outcome of an import whose transaction was committed.
EsitoImport completato(EsitoImport e, std::string titolo)
{
    // Sets type, title, text and icon and keeps the counts gathered during the import.
    e.tipo = EsitoImport::Tipo::Completato;
    e.titolo = std::move(titolo);
    e.testo = "Importazione Anagrafiche e Registrazioni terminata correttamente" + riepilogo(e);
    e.icona = vbInformation;
    return e;
}

// The columns each import reads of each source table.
const std::vector<std::string> &colonneOPE()
{
    static const std::vector<std::string> c = {"OCOD", "ORAG", "OPIVA", "OCF", "OINDI", "OCAP", "OLOCA", "OPR"};
    return c;
}

const std::vector<std::string> &colonneANAPO()
{
    // Built once, on the first call: the fixed columns followed by colonneCopiate.
    static const std::vector<std::string> c = [] {
        std::vector<std::string> v = {"OCOD", "APROG", "ACOD", "ATI", "ARAG", "AIDT", "ANASDT", "ADOCDT"};
        for (const std::string &x : colonneCopiate())
            v.push_back(x);
        return v;
    }();
    return c;
}

// REGPO's columns that leggiAgenzia requires before the Nuva import reads them.
const std::vector<std::string> colonneREGPO = {"OCOD", "RPROG", "RNUM",  "RDT",    "RDTI",   "RCSDT",  "RPRD",
                                               "RIMP", "RIMPC", "RDIV",  "RTMP",   "RCS",    "RCSD",   "RNOTE",
                                               "RPRA", "RERR",  "RACOD1", "RACOD3", "VACOD1", "VACOD3"};
// VNDREG's columns for the Vondema import.
const std::vector<std::string> colonneVNDREG = {"OCOD", "APROG", "ACOD", "ODAT", "OCMB"};
// VNDANA's columns, required only when that table has columns or rows.
const std::vector<std::string> colonneVNDANA = {"OCOD", "APROG", "AVNDDAT", "AVNDRA", "AVNDLA"};

// Every customer of the agency that the import takes (state 0 or 1) has a
// code: a row without one would be lost, or merged with another.
void richiediCodiciClienti(const TabellaSorgente &anapo, const std::vector<std::size_t> &clienti)
{
    // A row that is not imported (state above 1) may lack its code without refusing the source.
    const int iAcs = anapo.indice("ACS"), iAcod = anapo.indice("ACOD");
    for (std::size_t r : clienti) {
        if (statoImportabile(anapo.valore(r, iAcs)) && tn(anapo.valore(r, iAcod)).empty())
            throw SorgenteNonValida(descrivi(Origine{"ANAPO", r, "", ""})
                                    + ": manca il codice dell'anagrafica (colonna ACOD).");
    }
}

// Holds the agency's allocation of customer, operation and register keys
// until the transaction ends, as a save does.
void bloccaAgenzia(db::Connection &conn, const std::string &agenzia)
{
    // The same three tables in the same order each time; Rinumera calls this for every agency it
    // finds.
    for (const char *tabella : {"ANAGRAFE", "OPERAZIONI", "REGAUI"})
        conn.lockAllocation(tabella, agenzia);
}

// The refusal of a source that cannot be imported as it is.
EsitoImport nonValida(const SorgenteNonValida &e, const std::string &titolo)
{
    EsitoImport r;
    r.tipo = EsitoImport::Tipo::SorgenteNonValida;
    r.titolo = titolo;
    // The sentence of the exception, then the line saying nothing changed.
    r.testo = std::string(e.what()) + "\r\nImportazione annullata: nessun dato è stato modificato.";
    r.icona = vbCritical;
    return r;
}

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
                             const std::string &titoloRegistrazioni)
{
    using T = EsitoImport::Tipo;
    // Each table is read only when the one before has rows of the agency, so a missing
    // registrations table is not noticed while ANAPO has none.
    AgenziaSorgente a;
    a.ope = sorgente.leggi("OPE");
    richiediColonne(a.ope, "OPE", colonneOPE());
    a.agenzie = righeAgenzia(a.ope, agenzia);
    if (a.agenzie.empty()) {
        // No agency rows: nothing else is read and the caller returns mancanza.
        a.mancanza = esito(T::AgenziaMancante, annullato, "Non trovata AGENZIA  =" + agenzia, vbCritical);
        return a;
    }
    a.anapo = sorgente.leggi("ANAPO");
    richiediColonne(a.anapo, "ANAPO", colonneANAPO());
    a.clienti = righeAgenzia(a.anapo, agenzia);
    if (a.clienti.empty()) {
        a.mancanza = esito(T::AnagraficheMancanti, annullato,
                           "Non trovate ANAGRAFICHE  per l'operatore =" + agenzia, vbCritical);
        return a;
    }
    a.registro = sorgente.leggi(tabellaRegistrazioni);
    richiediColonne(a.registro, tabellaRegistrazioni, colonneRegistrazioni);
    a.registrazioni = righeAgenzia(a.registro, agenzia);
    // Only this outcome uses titoloRegistrazioni as its title.
    if (a.registrazioni.empty())
        a.mancanza = esito(T::RegistrazioniMancanti, titoloRegistrazioni,
                           "Non trovate  REGISTRAZIONI  per l'operatore =" + agenzia, vbCritical);
    return a;
}

// The progress callback is optional.
void avanza(const ParametriImport &p, long n, long totale)
{
    if (p.avanzamento)
        p.avanzamento(n, totale);
}

// Compares two source values as the register rows are ordered: numbers by
// value, before texts; texts as they are.
bool primaDi(const db::Value &a, const db::Value &b)
{
    // Both whole numbers: by value. One only: the number first. Neither: by trimmed text.
    // Examples: "9" before "10" (numeric texts parse), "10" before "A", "A" before "B"; 2.5 is not
    // whole and compares as text.
    const auto na = numeroIntero(a), nb = numeroIntero(b);
    if (na && nb)
        return *na < *nb;
    if (na != nb)
        return na.has_value();
    return tn(a) < tn(b);
}

} // namespace

// ---- Pieces -------------------------------------------------------------------------

std::vector<std::string> Elementi(std::string_view testo)
{
    // Splits on '|' keeping empty pieces, so there is at least one element: "" gives [""], "|a||b"
    // gives ["", "a", "", "b"].
    std::vector<std::string> out;
    std::size_t inizio = 0;
    for (;;) {
        const auto p = testo.find('|', inizio);
        if (p == std::string_view::npos) {
            out.emplace_back(testo.substr(inizio));
            return out;
        }
        out.emplace_back(testo.substr(inizio, p - inizio));
        inizio = p + 1;
    }
}

std::string Elemento(const std::vector<std::string> &elementi, std::size_t i)
{
    // An index past the end gives an empty text.
    return i < elementi.size() ? elementi[i] : std::string();
}

// Codes are added after a '|', so an empty list plus "12" gives "|12". A code equal to one already
// listed is not added again; the list's leading empty element never matches, as a trimmed empty
// code returns first.
void AggiungiCodice(const std::string &codice, std::string &lista)
{
    const std::string c = trim(codice);
    if (c.empty())
        return;
    for (const std::string &e : Elementi(lista)) {
        if (e == c)
            return;
    }
    lista += '|';
    lista += c;
}

// Used for positions 1..5. An empty answer gives "1", one character is kept as it is, a longer one
// gives that position's default; outside 1..5 a longer answer gives an empty text.
std::string ValoreRischioA(int i, const std::string &risposta, const std::array<std::string, 6> &defIndiceA)
{
    const std::size_t n = caratteri(risposta);
    if (n == 0)
        return "1";
    if (n == 1)
        return risposta;
    return i >= 1 && i <= 5 ? defIndiceA[static_cast<std::size_t>(i)] : std::string();
}

std::string NaturaDaOCMB(const std::string &ocmb)
{
    // Two characters or fewer: "Mandato". Otherwise element 2 decides: "|1|2" gives "Mandato",
    // "|1|3" gives "Incarico".
    if (caratteri(ocmb) <= 2)
        return "Mandato";
    return Elemento(Elementi(ocmb), 2) == "2" ? "Mandato" : "Incarico";
}

std::string ScopoDaOCMB(const std::string &ocmb)
{
    // Two characters or fewer, or element 6 equal to "2": the business purpose; anything else the
    // family purpose.
    if (caratteri(ocmb) <= 2)
        return "Esigenze di azienda/impresa";
    return Elemento(Elementi(ocmb), 6) == "2" ? "Esigenze di azienda/impresa" : "Esigenze di famiglia";
}

DatiAdeguataVerifica LeggiAVNDDAT(const std::string &avnddat)
{
    // Owners at elements 1, 3 and 5, signatory data at 7 to 10; elements 2, 4 and 6 are not read.
    // Missing elements give empty texts.
    const auto e = Elementi(avnddat);
    DatiAdeguataVerifica d;
    d.titolare1 = Elemento(e, 1);
    d.titolare2 = Elemento(e, 3);
    d.titolare3 = Elemento(e, 5);
    d.firmatario = Elemento(e, 7);
    d.legame = Elemento(e, 8);
    d.visura = Elemento(e, 9);
    d.certificato = Elemento(e, 10);
    return d;
}

// Loads every existing operation number of the agency into the ordered set numeri_, which prossimo
// scans by prefix.
NumeratoreImport::NumeratoreImport(db::Connection &conn, const std::string &agenzia)
{
    for (std::string &n : Operazioni::Numeri(conn, agenzia))
        numeri_.insert(std::move(n));
}

// Two year digits followed by the day of the year in three digits. Example: "20240315" gives year
// "24", month 3, day 15, so 15 + 31 + 28 = 74 and prefix "24074". A missing or non-numeric part
// counts 0.
std::string NumeratoreImport::prefisso(const std::string &data)
{
    auto parte = [&](std::size_t da, std::size_t quanti) {
        return da < data.size() ? data.substr(da, quanti) : std::string();
    };
    const long mese = intero(parte(4, 2)).value_or(0);
    const long giorno = intero(parte(6, 2)).value_or(0);
    long giorni = giorno;
    for (long m = 1; m < mese && m <= 12; ++m)
        giorni += kGiorniMese[static_cast<std::size_t>(m)];
    std::string g = std::to_string(giorni);
    if (g.size() < 3)
        g.insert(0, 3 - g.size(), '0');
    return parte(2, 2) + g;
}

std::string NumeratoreImport::prossimo(const std::string &data)
{
    // ultimo_ remembers, for each prefix, the last number given, so the set is scanned once per
    // day.
    const std::string pre = prefisso(data);
    auto it = ultimo_.find(pre);
    if (it == ultimo_.end()) {
        // The agency's numbers of that day, read once: the last in text
        // order that reads as a number.
        std::optional<long long> ultimo;
        // The numbers starting with the prefix, in text order; the last one that parses as a whole
        // number wins.
        for (auto n = numeri_.lower_bound(pre); n != numeri_.end() && n->compare(0, pre.size(), pre) == 0; ++n) {
            if (auto v = intero(*n))
                ultimo = *v;
        }
        // -1 marks a day that has no number yet.
        it = ultimo_.emplace(pre, ultimo ? *ultimo : -1).first;
    }
    std::string numero;
    if (it->second < 0) {
        // The first number of a day is the prefix followed by "01": "2407401".
        numero = pre + "01";
        it->second = intero(numero).value_or(0);
    } else {
        // Later numbers count on as integers; a six-digit text lost a leading zero and gets it
        // back. Example: prefix "09074" gives "0907401", then 907402, written "0907402".
        ++it->second;
        numero = std::to_string(it->second);
        if (numero.size() == 6)
            numero.insert(0, "0");
    }
    numeri_.insert(numero);
    return numero;
}

std::string NuovoNumeroImport(db::Connection &conn, const std::string &agenzia, const std::string &data)
{
    // A numerator built for one call, reading the agency's numbers each time.
    NumeratoreImport n(conn, agenzia);
    return n.prossimo(data);
}

// ---- Nuva -----------------------------------------------------------------------------

namespace {

// The attachment folders of the customers and operations an import
// replaces, moved into one folder named with the import's day before the
// rows go, so that a new customer or operation taking the same code never
// finds another's files as its own. Put back when the import does not
// complete (the object goes without conferma). A folder that cannot be
// moved fails the import.
class CartelleSostituite {
public:
    // Moves the folders of the agency's current customers and operations in the constructor; with
    // no attachments root, or an agency code not valid for a folder, nothing is moved.
    CartelleSostituite(db::Connection &conn, const ParametriImport &p)
    {
        if (p.allegati.empty() || !CodiceCartellaValido(p.agenzia))
            return;
        std::vector<std::string> nomi;
        for (const std::string &acod : Anagrafe::Codici(conn, p.agenzia)) {
            if (CodiceCartellaValido(acod))
                nomi.push_back(NomeCartellaCliente(p.agenzia, acod));
        }
        for (const std::string &opnum : Operazioni::Numeri(conn, p.agenzia)) {
            if (CodiceCartellaValido(opnum))
                nomi.push_back(NomeCartellaOperazione(p.agenzia, opnum));
        }
        // Sorted and made unique so each folder is moved once.
        std::sort(nomi.begin(), nomi.end());
        nomi.erase(std::unique(nomi.begin(), nomi.end()), nomi.end());
        std::error_code ec;
        for (const std::string &nome : nomi) {
            const auto da = p.allegati / nome;
            // A name without a folder, or one that cannot be checked, is passed over.
            if (!std::filesystem::is_directory(da, ec))
                continue;
            // The destination is made only when a first folder is found; a taken name gets "_2",
            // "_3" and so on.
            if (destinazione_.empty()) {
                const std::string base = "SOSTITUITE_NUVA_" + p.agenzia + "_" + p.dataImport;
                destinazione_ = p.allegati / base;
                for (int n = 2; std::filesystem::exists(destinazione_, ec); ++n)
                    destinazione_ = p.allegati / (base + "_" + std::to_string(n));
                std::filesystem::create_directory(destinazione_, ec);
                if (ec)
                    throw db::DbError("La cartella " + destinazione_.string() + " non può essere creata ("
                                      + ec.message() + ").");
            }
            const auto a = destinazione_ / nome;
            std::filesystem::rename(da, a, ec);
            if (ec)
                throw db::DbError("La cartella degli allegati " + da.string() + " non può essere spostata in "
                                  + destinazione_.string() + " (" + ec.message() + ").");
            // Kept so the destructor can undo the moves in reverse order.
            spostate_.emplace_back(da, a);
        }
    }
    CartelleSostituite(const CartelleSostituite &) = delete;
    CartelleSostituite &operator=(const CartelleSostituite &) = delete;
    // Without conferma every move is undone in reverse order and the destination removed; errors
    // are ignored here.
    ~CartelleSostituite()
    {
        if (confermate_)
            return;
        std::error_code ec;
        for (auto it = spostate_.rbegin(); it != spostate_.rend(); ++it)
            std::filesystem::rename(it->second, it->first, ec);
        if (!destinazione_.empty())
            std::filesystem::remove(destinazione_, ec);  // only when empty
    }
    // Keeps the moves and reports their count, and the destination when any folder moved.
    void conferma(EsitoImport &e)
    {
        confermate_ = true;
        e.cartelleSostituite = static_cast<long>(spostate_.size());
        if (!spostate_.empty())
            e.cartellaSostituite = destinazione_;
    }

private:
    // Empty until the first folder is moved.
    std::filesystem::path destinazione_;
    // Pairs of original and new path, in the order moved.
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> spostate_;
    bool confermate_ = false;
};

} // namespace

// Replaces the agency's customers, operations and register rows with the source's in one
// transaction, after checking the source whole. The current rows' attachment folders are moved
// apart before the deletes and restored unless the commit succeeds. Errors thrown inside the try
// come back as an EsitoImport.
EsitoImport ImportaNuva(db::Connection &conn, SorgenteDati &sorgente, const ParametriImport &p)
{
    using T = EsitoImport::Tipo;
    const std::string &agenzia = p.agenzia;
    const std::string annullato = " Import da NUVA annullato";
    try {
        // 1. The source, checked whole before anything is written.
        const AgenziaSorgente letta =
            leggiAgenzia(sorgente, agenzia, annullato, "REGPO", colonneREGPO, annullato);
        if (letta.mancanza)
            return *letta.mancanza;
        richiediCodiciClienti(letta.anapo, letta.clienti);
        const TabellaSorgente &ope = letta.ope, &anapo = letta.anapo, &regpo = letta.registro;
        const std::vector<std::size_t> &agenzie = letta.agenzie, &clienti = letta.clienti;
        std::vector<std::size_t> registrazioni = letta.registrazioni;
        // The rows of one registration together, by RPROG and then RNUM,
        // whatever order the source gave them in.
        const int iRprog = regpo.indice("RPROG"), iRnum = regpo.indice("RNUM");
        // Rows without RPROG would merge registrations, so the source is refused before anything
        // is written.
        for (std::size_t r : registrazioni) {
            if (tn(regpo.valore(r, iRprog)).empty())
                throw SorgenteNonValida(descrivi(Origine{"REGPO", r, "", ""})
                                        + ": manca il numero della registrazione (colonna RPROG), che ne raggruppa "
                                          "le righe.");
        }
        // Registration rows grouped by RPROG, then RNUM, numbers by value before texts; rows equal
        // in both keep the source order.
        std::stable_sort(registrazioni.begin(), registrazioni.end(), [&](std::size_t a, std::size_t b) {
            const db::Value &pa = regpo.valore(a, iRprog), &pb = regpo.valore(b, iRprog);
            if (primaDi(pa, pb))
                return true;
            if (primaDi(pb, pa))
                return false;
            return primaDi(regpo.valore(a, iRnum), regpo.valore(b, iRnum));
        });

        // 2. Everything in one transaction.
        EsitoImport e;
        db::Transaction t(conn);
        // No save can allocate the agency's keys until the transaction ends.
        bloccaAgenzia(conn, agenzia);
        scriviAgenzia(conn, ope, agenzie.front(), agenzia);
        // The replaced rows' folders go apart before their codes can be
        // taken; they come back if the import does not complete.
        CartelleSostituite cartelle(conn, p);
        // cartelle, made after t, is destroyed before it on any early exit, so its folders go back
        // first. The deletes leave the agency empty for the inserts.
        for (const char *tabella : {"ANAGRAFE", "OPERAZIONI", "REGAUI"})
            conn.execute(std::string("DELETE FROM ") + tabella + " WHERE OCOD = ?", {agenzia});

        ClientiEsistenti esistenti;
        Anagrafe::InserimentoAnagrafiche insCliente(conn, agenzia);
        long n = 0;
        const int iAcs = anapo.indice("ACS"), iAcod = anapo.indice("ACOD"), iAprog = anapo.indice("APROG");
        for (std::size_t r : clienti) {
            avanza(p, ++n, static_cast<long>(clienti.size()));
            if (!statoImportabile(anapo.valore(r, iAcs)))
                continue;
            const std::string acod = tn(anapo.valore(r, iAcod));
            // The first source row with a code wins; later ones count as skipped.
            if (acod.empty() || esistenti.codici.count(acod)) {
                ++e.anagraficheSaltate;
                continue;
            }
            bool nuova = false;
            // Source APROG kept when free and in 1..32767, otherwise one above the highest taken.
            const long long aprog = esistenti.aprog.assegna(numeroIntero(anapo.valore(r, iAprog)), nuova);
            e.chiaviNuove += nuova;
            const Anagrafe::AnagraficaInLotto cliente = clienteDa(anapo, r, aprog, acod, false);
            // Names go in before the register and operation inserts, which look them up through
            // trova.
            esistenti.nomi[acod] = NomiCliente{cliente.record.ARAG, {}, {}, {}, {}};
            insCliente.aggiungi(cliente, controllo(Origine{"ANAPO", r, "anagrafica", acod}));
            esistenti.codici.insert(acod);
            ++e.anagrafiche;
        }

        // Separate allocators for register and operation keys; both want the group's RPROG.
        Progressivi rprog, oprog;
        const TrovaCliente trova = trovaIn(esistenti.nomi);
        RegistroAUI::InserimentoRighe insRegistro(conn, agenzia, trova);
        Operazioni::InserimentoOperazioni insOperazione(conn, agenzia, trova);
        const long totaleRegistro = static_cast<long>(registrazioni.size());
        avanza(p, 0, totaleRegistro);
        n = 0;
        std::size_t i = 0;
        // One register row and one operation per RPROG group; i moves to the first row of the next
        // group.
        while (i < registrazioni.size()) {
            // One group: the rows with the RPROG of its first row.
            const std::size_t primo = registrazioni[i];
            const std::string gruppo = tn(regpo.valore(primo, iRprog));
            std::string venditori, compratori;
            std::size_t j = i;
            for (; j < registrazioni.size() && tn(regpo.valore(registrazioni[j], iRprog)) == gruppo; ++j) {
                avanza(p, ++n, totaleRegistro);
                // Party codes of every row of the group, without duplicates, in pipe-led lists.
                AggiungiCodice(tn(regpo.valore(registrazioni[j], "RACOD1")), venditori);
                AggiungiCodice(tn(regpo.valore(registrazioni[j], "RACOD3")), compratori);
            }
            i = j;

            // Every other field is read from the group's first row.
            auto v = [&](const char *c) { return regpo.valore(primo, c); };
            const std::string rnum = tn(v("RNUM"));
            const std::string rdt = tn(v("RDT")), rdti = tn(v("RDTI"));
            const std::string venditore1 = maiuscolo(tn(v("VACOD1"))), compratore1 = maiuscolo(tn(v("VACOD3")));
            bool nuova = false;
            const long long chiaveR = rprog.assegna(numeroIntero(v("RPROG")), nuova);
            e.chiaviNuove += nuova;
            const long long chiaveO = oprog.assegna(numeroIntero(v("RPROG")), nuova);
            e.chiaviNuove += nuova;

            const Origine origine{"REGPO", primo, "registrazione", gruppo};
            RegistroAUI::RigaInLotto riga;
            riga.RPROG = static_cast<int>(chiaveR);
            riga.RNUM = testoOppureNull(v("RNUM"));
            // A text amount that is no number refuses the source; Null or empty leaves RIMP unset.
            const db::Value rimp = importo(v("RIMP"), "RIMP", origine);
            if (!rimp.isNull())
                riga.RIMP = rimp.toDouble();
            const db::Value rimpc = importo(v("RIMPC"), "RIMPC", origine);
            if (!rimpc.isNull())
                riga.RIMPC = rimpc.toDouble();
            riga.RDIV = testoOppureNull(v("RDIV"));
            riga.RTMP = testoOppureNull(v("RTMP"));
            riga.RCS = testoOppureNull(v("RCS"));
            riga.RCSD = testoOppureNull(v("RCSD"));
            riga.RNOTE = testoOppureNull(v("RNOTE"));
            riga.RPRA = testoOppureNull(v("RPRA"));
            riga.RERR = testoOppureNull(v("RERR"));
            riga.OPNUM = rnum;
            riga.RDT = rdt;
            riga.RDTI = rdti;
            riga.RCSDT = tn(v("RCSDT"));
            riga.RTIPOD = "0=Normale";
            riga.RCAU = testoOppureNull(v("RPRD"));
            riga.RDEFI = "1";
            riga.RCDV1D = venditore1;
            riga.RCDC1D = compratore1;
            riga.RCDV = venditori;
            riga.RCDC = compratori;
            insRegistro.aggiungi(riga, controllo(origine));
            ++e.registrazioni;

            // The group's operation: same number, date and parties, fixed nature, purpose and
            // description.
            Operazioni::OperazioneInLotto o;
            Operazioni::Operazione &op = o.record;
            op.OPROG = static_cast<int>(chiaveO);
            op.OPNUM = rnum;
            op.OPDATAV = rdt;
            op.OPAUIDATAV = rdt;
            op.OPNATURA = "Prestazione";
            op.OPSCOPO = "Esigenze di famiglia";
            op.OPDES = "COMPRAVENDITA";
            op.OPRB = p.rischioDefault;
            op.OPCDV1D = venditore1;
            op.OPCDC1D = compratore1;
            op.OPAUI = "1";
            op.OPANN = "0";
            op.OPCDV = venditori;
            op.OPCDC = compratori;
            insOperazione.aggiungi(o, controllo(origine));
            ++e.operazioni;
        }
        // Each inserter's svuota runs before the commit, inside the transaction.
        insCliente.svuota();
        insRegistro.svuota();
        insOperazione.svuota();
        t.commit();
        // Only after a successful commit are the moved folders kept; if the commit throws, the
        // destructor moves them back.
        cartelle.conferma(e);
        return completato(std::move(e), "Import da Nuva");
    } catch (const SorgenteNonValida &ex) {
        // A refused source returns its sentence and the line saying nothing changed.
        return nonValida(ex, annullato);
    } catch (const std::exception &ex) {
        return esito(T::Errore, annullato,
                     std::string("Importazione da NUVA non riuscita: nessun dato è stato modificato.\r\n")
                         + errori::testo(ex),
                     vbCritical);
    }
}

// ---- Vondema --------------------------------------------------------------------------

EsitoImport ImportaVondema(db::Connection &conn, SorgenteDati &sorgente, const ParametriImport &p)
{
    using T = EsitoImport::Tipo;
    const std::string &agenzia = p.agenzia;
    const std::string annullato = " Import da VONDEMA annullato";
    try {
        const AgenziaSorgente letta =
            leggiAgenzia(sorgente, agenzia, annullato, "VNDREG", colonneVNDREG, " Import da VONDEMA");
        if (letta.mancanza)
            return *letta.mancanza;
        richiediCodiciClienti(letta.anapo, letta.clienti);
        const TabellaSorgente &ope = letta.ope, &anapo = letta.anapo, &vndreg = letta.registro;
        const std::vector<std::size_t> &agenzie = letta.agenzie, &clienti = letta.clienti,
                                       &registrazioni = letta.registrazioni;
        // A missing VNDANA reads as an empty table; its columns are required only when it has
        // columns or rows.
        const TabellaSorgente vndana = sorgente.haTabella("VNDANA") ? sorgente.leggi("VNDANA") : TabellaSorgente();
        if (!vndana.colonne().empty() || vndana.righe() > 0)
            richiediColonne(vndana, "VNDANA", colonneVNDANA);

        // Look-ups on the source: names by customer code (first row wins),
        // due-diligence rows by APROG (first row wins).
        const int iAcod = anapo.indice("ACOD"), iAprog = anapo.indice("APROG"), iAcs = anapo.indice("ACS");
        std::unordered_map<std::string, std::string> nomeAnapo;
        // Names by source code in capitals, first row winning.
        for (std::size_t r : clienti)
            nomeAnapo.emplace(tn(anapo.valore(r, iAcod)), maiuscolo(tn(anapo.valore(r, "ARAG"))));
        auto NomeAnapo = [&](const std::string &codice) -> std::string {
            if (codice.empty())
                return {};
            auto it = nomeAnapo.find(codice);
            return it == nomeAnapo.end() ? std::string() : it->second;
        };
        // Due-diligence rows by APROG text, first row winning.
        std::unordered_map<std::string, std::size_t> verifiche;
        for (std::size_t r : righeAgenzia(vndana, agenzia))
            verifiche.emplace(tn(vndana.valore(r, "APROG")), r);

        EsitoImport e;
        db::Transaction t(conn);
        bloccaAgenzia(conn, agenzia);
        scriviAgenzia(conn, ope, agenzie.front(), agenzia);
        // Existing customers' keys, codes and names are loaded so imported ones do not clash with
        // them.
        ClientiEsistenti esistenti = clientiEsistenti(conn, agenzia);
        Anagrafe::InserimentoAnagrafiche insCliente(conn, agenzia);
        std::set<std::string> saltati;  // codes of customers the agency already had
        long n = 0;
        for (std::size_t r : clienti) {
            avanza(p, ++n, static_cast<long>(clienti.size()));
            if (!statoImportabile(anapo.valore(r, iAcs)))
                continue;
            const std::string acod = tn(anapo.valore(r, iAcod));
            // Skipped codes are kept so their registrations are skipped too.
            if (acod.empty() || esistenti.codici.count(acod)) {
                ++e.anagraficheSaltate;
                saltati.insert(acod);
                continue;
            }
            bool nuova = false;
            const long long aprog = esistenti.aprog.assegna(numeroIntero(anapo.valore(r, iAprog)), nuova);
            e.chiaviNuove += nuova;
            Anagrafe::AnagraficaInLotto cliente = clienteDa(anapo, r, aprog, acod, true);
            Anagrafe::Anagrafica &a = cliente.record;
            NomiCliente nomi{a.ARAG, {}, {}, {}, {}};
            auto dv = verifiche.find(tn(anapo.valore(r, iAprog)));
            if (dv != verifiche.end()) {
                const std::size_t d = dv->second;
                const DatiAdeguataVerifica dati = LeggiAVNDDAT(vndana.valore(d, "AVNDDAT").toText());
                a.ACDFIR = dati.firmatario;
                a.ACDFIRD = nomi.FirDes = NomeAnapo(dati.firmatario);
                a.AFIRLEGAME = dati.legame;
                a.AFIRVISURA = dati.visura;
                a.AFIRCERT = dati.certificato;
                a.ACDTIT[1] = dati.titolare1;
                a.ACDTITD[1] = nomi.Tit1Des = NomeAnapo(dati.titolare1);
                a.ACDTIT[2] = dati.titolare2;
                a.ACDTITD[2] = nomi.Tit2Des = NomeAnapo(dati.titolare2);
                a.ACDTIT[3] = dati.titolare3;
                a.ACDTITD[3] = nomi.Tit3Des = NomeAnapo(dati.titolare3);
                const db::Value &ra = vndana.valore(d, "AVNDRA"), &la = vndana.valore(d, "AVNDLA");
                const auto risposte = Elementi(ra.toText()), punti = Elementi(la.toText());
                // Positions 1..5 take the defaults, then the source's element when the column is
                // not Null and has it.
                for (std::size_t k = 1; k <= 5; ++k) {
                    a.ARA[k] = p.defIndiceA[k];
                    a.ARAV[k] = p.defValoreA[k];
                    if (!ra.isNull() && k < risposte.size())
                        a.ARA[k] = ValoreRischioA(static_cast<int>(k), risposte[k], p.defIndiceA);
                    if (!la.isNull() && k < punti.size())
                        a.ARAV[k] = punti[k];
                }
            }
            insCliente.aggiungi(cliente, controllo(Origine{"ANAPO", r, "anagrafica", acod}));
            esistenti.codici.insert(acod);
            esistenti.nomi[acod] = nomi;
            ++e.anagrafiche;
        }

        // Operation keys start from those already in use in the agency.
        Progressivi oprog = progressiviDi(Operazioni::Chiavi(conn, agenzia));
        NumeratoreImport numeratore(conn, agenzia);
        const TrovaCliente trova = trovaIn(esistenti.nomi);
        Operazioni::InserimentoOperazioni insOperazione(conn, agenzia, trova);
        const long totale = static_cast<long>(registrazioni.size());
        avanza(p, 0, totale);
        n = 0;
        for (std::size_t r : registrazioni) {
            avanza(p, ++n, totale);
            const std::string odat = vndreg.valore(r, "ODAT").toText();
            // ODAT of three characters or fewer has no date and description; the row is dropped
            // uncounted.
            if (caratteri(odat) <= 3)
                continue;
            const std::string acod = tn(vndreg.valore(r, "ACOD"));
            if (saltati.count(acod)) {
                ++e.operazioniSaltate;
                continue;
            }
            const auto dat = Elementi(odat);
            const std::string ocmb = vndreg.valore(r, "OCMB").toText();
            Operazioni::OperazioneInLotto o;
            Operazioni::Operazione &op = o.record;
            op.OPDATAV = Elemento(dat, 1);
            op.OPDES = Elemento(dat, 2);
            op.OPNATURA = NaturaDaOCMB(ocmb);
            op.OPSCOPO = ScopoDaOCMB(ocmb);
            // The number is built from the reversed date, per day, after the highest existing
            // number.
            op.OPNUM = numeratore.prossimo(Funzioni::InvertiData(op.OPDATAV));
            // The customer becomes the sole seller in pipe-led form; an empty code leaves the list
            // empty.
            op.OPCDV = acod.empty() ? std::string() : "|" + acod;
            op.OPCDV1D = NomeAnapo(acod);
            op.OPRB = p.rischioDefault;
            op.OPAUI = "0";
            op.OPANN = "0";
            // OPAUIDATAV is listed in nulli; OPAUI "0" marks the operation as not in the register.
            o.nulli.push_back(&Operazioni::Operazione::OPAUIDATAV);
            bool nuova = false;
            const long long chiave = oprog.assegna(numeroIntero(vndreg.valore(r, "APROG")), nuova);
            e.chiaviNuove += nuova;
            op.OPROG = static_cast<int>(chiave);
            insOperazione.aggiungi(o, controllo(Origine{"VNDREG", r, "registrazione del cliente", acod}));
            ++e.operazioni;
        }
        insCliente.svuota();
        insOperazione.svuota();
        t.commit();
        return completato(std::move(e), "Import da VONDEMA TOLVE");
    } catch (const SorgenteNonValida &ex) {
        return nonValida(ex, annullato);
    } catch (const std::exception &ex) {
        // A failing step: OK button, the program's own title, the error and
        // the source; nothing is kept of the import.
        return esito(T::Errore, "VEL",
                     "Import VONDEMA TOLVE  - Errore " + errori::testo(ex) + "\r\nConnessione: " + p.connessione
                         + "\r\nNessun dato è stato modificato.",
                     vbOKOnly);
    }
}

// ---- Agencies ---------------------------------------------------------------------------

std::vector<std::string> ImportaOperatori(db::Connection &conn, SorgenteDati &sorgente)
{
    const TabellaSorgente ope = sorgente.leggi("OPE");
    richiediColonne(ope, "OPE", colonneOPE());
    std::vector<std::string> aggiunte;
    db::Transaction t(conn);
    const int iOcod = ope.indice("OCOD");
    for (std::size_t r = 0; r < ope.righe(); ++r) {
        const std::string ocod = tn(ope.valore(r, iOcod));
        // No code, or the TBRIS model code: not an agency to add.
        if (ocod.empty() || ocod == CodiceModelloTBRIS)
            continue;
        // An agency already present is never overwritten.
        if (conn.open("SELECT OCOD FROM AGENZIE WHERE OCOD = ?", {ocod}).recordCount() > 0)
            continue;
        db::Params v{ocod};
        const Origine o{"OPE", r, "agenzia", ocod};
        // The code and the seven columns are checked against AGENZIE's declared types before the
        // row is inserted.
        controllaValore(db::declaredType("AGENZIE", "OCOD"), "OCOD", v.back(), o);
        for (const char *c : {"ORAG", "OPIVA", "OCF", "OINDI", "OCAP", "OLOCA", "OPR"}) {
            v.push_back(comeTesto(ope.valore(r, c)));
            controllaValore(db::declaredType("AGENZIE", c), c, v.back(), o);
        }
        conn.execute("INSERT INTO AGENZIE (OCOD, ORAG, OPIVA, OCF, OINDI, OCAP, OLOCA, OPR) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                     v);
        CaricaTBRIS(conn, ocod);
        aggiunte.push_back(ocod);
    }
    t.commit();
    return aggiunte;
}

// ---- Renumbering ------------------------------------------------------------------------

std::string RinumeraCodice(const std::string &codice, int scostamento)
{
    // Only all-digit codes shift; any other code comes back unchanged. The result is zero-padded
    // to six digits: "000123" shifted by 1000 gives "001123". A result longer than six digits
    // stays longer.
    if (!tutteCifre(codice))
        return codice;
    const auto n = intero(codice);
    if (!n)
        return codice;
    std::string s = std::to_string(*n + scostamento);
    if (s.size() < 6)
        s.insert(0, 6 - s.size(), '0');
    return s;
}

// The first element, the text before the first '|', is kept as it is; each later one is shifted.
// Example with 100: "|000012|X" gives "|000112|X".
std::string RinumeraLista(const std::string &lista, int scostamento)
{
    const auto e = Elementi(lista);
    std::string out = e.front();
    for (std::size_t i = 1; i < e.size(); ++i) {
        out += '|';
        out += RinumeraCodice(e[i], scostamento);
    }
    return out;
}

namespace {

// First line of every journal; leggiGiornale rejects a file that does not start with it.
constexpr const char *kTestaGiornale = "VEL rinumerazione cartelle";
constexpr const char *kMarcaRinumera = "RINU";  // TIPO of the journal's mark in TABELLE

// A pending folder renumbering: its mark, which TABELLE also holds, the attachments root and the
// renames in the order to apply them.
struct Giornale {
    std::string marca;
    std::filesystem::path radice;
    std::vector<std::pair<std::string, std::string>> rinomine;  // folder names, in order
};

// Writes the whole journal or nothing: a temporary file flushed to disk,
// then renamed over the journal's name, then the folder flushed.
void scriviGiornale(const std::filesystem::path &file, const Giornale &g)
{
    // Header, mark, root, one tab-separated pair per line, then FINE; leggiGiornale rejects a file
    // without FINE, so a cut-off journal is never applied.
    std::string testo = std::string(kTestaGiornale) + "\n" + g.marca + "\n" + g.radice.string() + "\n";
    for (const auto &[da, a] : g.rinomine)
        testo += da + "\t" + a + "\n";
    testo += "FINE\n";
    const auto temporaneo = std::filesystem::path(file.string() + ".tmp");
    const int fd = ::open(temporaneo.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = fd >= 0;
    // Loops over short writes; a write returning 0 or less fails the whole file.
    for (std::size_t scritti = 0; ok && scritti < testo.size();) {
        const ssize_t n = ::write(fd, testo.data() + scritti, testo.size() - scritti);
        ok = n > 0;
        scritti += ok ? static_cast<std::size_t>(n) : 0;
    }
    ok = ok && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    std::error_code ec;
    // The temporary file replaces the journal by rename only after fsync succeeded.
    if (ok)
        std::filesystem::rename(temporaneo, file, ec);
    // On any failure the temporary file is removed and DbError thrown, before the commit.
    if (!ok || ec) {
        std::filesystem::remove(temporaneo, ec);
        throw db::DbError("Rinumerazione impossibile: il file " + file.string()
                          + " non può essere scritto. Nessun codice è stato cambiato.");
    }
    // The directory is synced so the rename survives a crash; a failure here is ignored.
    const int dir = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

std::optional<Giornale> leggiGiornale(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    std::string riga;
    Giornale g;
    // Needs the header line, a non-empty mark and a non-empty root.
    if (!std::getline(in, riga) || riga != kTestaGiornale || !std::getline(in, g.marca) || g.marca.empty()
        || !std::getline(in, riga) || riga.empty())
        return std::nullopt;
    g.radice = riga;
    while (std::getline(in, riga)) {
        if (riga == "FINE")
            return g;
        const auto tab = riga.find('\t');
        if (tab == std::string::npos)
            return std::nullopt;
        g.rinomine.emplace_back(riga.substr(0, tab), riga.substr(tab + 1));
    }
    return std::nullopt;
}

std::string nuovaMarca()
{
    // Twenty hexadecimal digits from a mt19937_64 seeded from random_device and the steady clock.
    std::random_device rd;
    std::mt19937_64 gen((static_cast<unsigned long long>(rd()) << 32) ^ rd()
                        ^ static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()));
    static const char cifre[] = "0123456789ABCDEF";
    std::string m;
    for (int i = 0; i < 20; ++i)
        m += cifre[gen() % 16];
    return m;
}

// A rename's names are accepted only when valid as folder codes.
bool nomeSicuro(const std::string &nome)
{
    return CodiceCartellaValido(nome);
}

// Renames the journal's folders in its order, from `da` on. A step whose
// new name exists is done already (before it, that name was free or had
// been renamed away by an earlier step). Returns the failures.
std::string applicaRinomine(const Giornale &g, long &fatte, const OsservatoreRinumera *osservatore)
{
    // Names not accepted, or renames that fail, are collected as text and the loop goes on; the
    // observer gets 3 + fatte, after Rinumera's first three steps.
    std::string errori;
    for (const auto &[da, a] : g.rinomine) {
        if (!nomeSicuro(da) || !nomeSicuro(a)) {
            errori += "\r\n" + da + " -> " + a + ": nome non ammesso";
            continue;
        }
        const auto vecchia = g.radice / da, nuova = g.radice / a;
        std::error_code ec;
        // A target that exists counts as done and an absent source as nothing to do; both are
        // passed over silently.
        if (std::filesystem::exists(nuova, ec))
            continue;
        if (!std::filesystem::is_directory(vecchia, ec))
            continue;
        std::filesystem::rename(vecchia, nuova, ec);
        if (ec) {
            errori += "\r\n" + vecchia.string() + " -> " + nuova.string() + ": " + ec.message();
            continue;
        }
        ++fatte;
        if (osservatore && *osservatore)
            (*osservatore)(3 + fatte);
    }
    return errori;
}

} // namespace

std::filesystem::path GiornaleRinumera()
{
    // The journal lives in the program's folder under a fixed name.
    return programPath("RinumeraCartelle.txt");
}

std::string CompletaRinumera(db::Connection &conn)
{
    // Finishes a journal left by an unfinished renumbering; returns an empty text when nothing
    // remains, otherwise a warning, with the file kept.
    const auto file = GiornaleRinumera();
    std::error_code ec;
    std::filesystem::remove(std::filesystem::path(file.string() + ".tmp"), ec);  // never reached its commit
    if (!std::filesystem::exists(file, ec))
        return {};
    const std::optional<Giornale> g = leggiGiornale(file);
    if (!g)
        return "Il file " + file.string()
               + " di una rinumerazione non terminata non è leggibile: controllare i nomi delle cartelle degli "
                 "allegati, poi eliminare il file.";
    // The mark is inserted in the same transaction as the renumbering, so finding it means that
    // transaction committed.
    const bool registrata =
        conn.open("SELECT COUNT(*) FROM TABELLE WHERE TIPO = ? AND COD = ?", {kMarcaRinumera, g->marca}).field(0).toInt()
        > 0;
    if (registrata) {
        long fatte = 0;
        const std::string errori = applicaRinomine(*g, fatte, nullptr);
        // With renames still failing, file and mark stay, so the next start tries again.
        if (!errori.empty())
            return "La rinumerazione delle anagrafiche è registrata, ma alcune cartelle degli allegati non possono "
                   "ancora essere rinominate (si riproverà al prossimo avvio):"
                   + errori;
        // The mark goes only once every rename is done; the file follows.
        conn.execute("DELETE FROM TABELLE WHERE TIPO = ? AND COD = ?", {kMarcaRinumera, g->marca});
    }
    // Not registered: the transaction never committed and no folder moved.
    std::filesystem::remove(file, ec);
    return {};
}

// Shifts every customer progressive and every all-digit customer code by ScostamentoRinumera, in
// the customer rows, VNDDOCFAS and the party lists, then renames the customers' attachment folders
// after the commit, guided by a journal written before it.
EsitoRinumera Rinumera(db::Connection &conn, const std::filesystem::path &allegati,
                       const OsservatoreRinumera &osservatore)
{
    // The shift applied to every progressive and all-digit code.
    const int s = ScostamentoRinumera;
    // The observer is optional; steps are 1 (data updated), 2 (journal written), 3 (committed), 3
    // + n for each folder renamed and 0 at the end.
    auto passo = [&](long n) {
        if (osservatore)
            osservatore(n);
    };
    // One customer's agency, progressive, code and linked codes, read before any change.
    struct Cliente {
        std::string ocod;
        long long aprog;
        std::string acod;
        std::array<db::Value, 4> collegati;  // signatory, owners 1..3
    };
    // A journal left by a renumbering that did not finish comes first.
    if (std::filesystem::exists(GiornaleRinumera())) {
        // A journal that cannot be completed stops the renumbering before the transaction opens.
        const std::string avviso = CompletaRinumera(conn);
        if (!avviso.empty())
            throw db::DbError(avviso);
    }

    db::Transaction t(conn);
    // Every agency's allocation, in one order; an agency that appears while
    // they are taken is taken too.
    {
        std::set<std::string> bloccate;
        // Agencies are read again after each round of locks, until a round finds no new agency.
        for (;;) {
            std::set<std::string> agenzie;
            for (const char *sql : {"SELECT OCOD FROM AGENZIE", "SELECT DISTINCT OCOD FROM ANAGRAFE",
                                    "SELECT DISTINCT OCOD FROM OPERAZIONI", "SELECT DISTINCT OCOD FROM REGAUI"}) {
                // Agency codes from AGENZIE and from the three keyed tables, read as text.
                for (db::Recordset rs = conn.open(sql); !rs.eof(); rs.moveNext())
                    agenzie.insert(rs.field(0).toText());
            }
            bool nuove = false;
            for (const std::string &o : agenzie) {
                if (bloccate.insert(o).second) {
                    bloccaAgenzia(conn, o);
                    nuove = true;
                }
            }
            if (!nuove)
                break;
        }
    }

    std::vector<Cliente> clienti;
    for (Anagrafe::ChiaviCliente &k : Anagrafe::LeggiChiaviClienti(conn))
        clienti.push_back(Cliente{std::move(k.OCOD), k.APROG, std::move(k.ACOD), std::move(k.collegati)});
    // A linked code shifted; Null stays Null.
    auto spostato = [&](const db::Value &v) {
        // Linked codes go through RinumeraCodice, so only all-digit ones change.
        return v.isNull() ? db::Value() : db::Value(RinumeraCodice(v.toText(), s));
    };
    auto troppoLungo = [&](const std::string &codice) {
        return tutteCifre(codice) && RinumeraCodice(codice, s).size() > 6;
    };
    // Every bound is checked before any update: a progressive above 32767 or a code past six
    // digits throws with nothing changed.
    for (const Cliente &c : clienti) {
        if (c.aprog + s > kChiaveMassima)
            throw db::DbError("Rinumerazione impossibile: il progressivo " + std::to_string(c.aprog)
                              + " dell'agenzia " + c.ocod + " supererebbe 32767. Nessun codice è stato cambiato.");
        if (troppoLungo(c.acod))
            throw db::DbError("Rinumerazione impossibile: il codice " + c.acod + " dell'agenzia " + c.ocod
                              + " supererebbe le sei cifre. Nessun codice è stato cambiato.");
    }

    EsitoRinumera e;
    {
        // Progressives from the highest down within each agency: a row
        // never moves onto one that has not moved yet.
        std::vector<const Cliente *> ordine;
        for (const Cliente &c : clienti)
            ordine.push_back(&c);
        // By agency, then APROG from the highest. Example with shift 1000 and APROG 1 and 1001:
        // 1001 moves to 2001 first, then 1 to 1001, already free.
        std::sort(ordine.begin(), ordine.end(), [](const Cliente *a, const Cliente *b) {
            return a->ocod != b->ocod ? a->ocod < b->ocod : a->aprog > b->aprog;
        });
        for (const Cliente *c : ordine) {
            Anagrafe::SpostaProgressivo(conn, c->ocod, c->aprog, c->aprog + s,
                                        {spostato(c->collegati[0]), spostato(c->collegati[1]),
                                         spostato(c->collegati[2]), spostato(c->collegati[3])});
            ++e.anagrafiche;
        }
        // Codes from the highest down within each agency, the same way.
        auto perCodice = [](const std::pair<std::string, std::string> &a, const std::pair<std::string, std::string> &b) {
            if (a.first != b.first)
                return a.first < b.first;
            return intero(a.second).value_or(0) > intero(b.second).value_or(0);
        };
        // Kept in this order; the folder plan below uses it too.
        std::vector<std::pair<std::string, std::string>> codici;
        for (const Cliente &c : clienti) {
            if (tutteCifre(c.acod))
                codici.emplace_back(c.ocod, c.acod);
        }
        std::sort(codici.begin(), codici.end(), perCodice);
        for (const auto &[ocod, acod] : codici)
            Anagrafe::CambiaCodice(conn, ocod, acod, RinumeraCodice(acod, s));

        std::vector<std::pair<std::string, std::string>> spunte;
        {
            // VNDDOCFAS is read and checked whole before any row of it is updated, highest code
            // first.
            db::Recordset rs = conn.open("SELECT OCOD, ACOD FROM VNDDOCFAS");
            for (; !rs.eof(); rs.moveNext()) {
                const std::string acod = rs.field(1).toText();
                if (tutteCifre(acod)) {
                    if (troppoLungo(acod))
                        throw db::DbError("Rinumerazione impossibile: il codice " + acod
                                          + " supererebbe le sei cifre. Nessun codice è stato cambiato.");
                    spunte.emplace_back(rs.field(0).toText(), acod);
                }
            }
        }
        std::sort(spunte.begin(), spunte.end(), perCodice);
        for (const auto &[ocod, acod] : spunte)
            conn.execute("UPDATE VNDDOCFAS SET ACOD = ? WHERE OCOD = ? AND ACOD = ?", {RinumeraCodice(acod, s), ocod, acod});

        // The party lists of operations, then of register rows.
        struct Liste {
            // Reads, writes and counts the party lists of one table.
            std::vector<archivio::ListeParti> (*leggi)(db::Connection &);
            void (*scrivi)(db::Connection &, const archivio::ListeParti &);
            long *conta;
        };
        for (const Liste &l : {Liste{Operazioni::LeggiListeParti, Operazioni::ScriviListeParti, &e.operazioni},
                               Liste{RegistroAUI::LeggiListeParti, RegistroAUI::ScriviListeParti, &e.registrazioni}}) {
            for (archivio::ListeParti &r : l.leggi(conn)) {
                for (const std::string *lista : {&r.venditori, &r.compratori}) {
                    for (const std::string &x : Elementi(*lista)) {
                        if (troppoLungo(x))
                            throw db::DbError("Rinumerazione impossibile: il codice " + x
                                              + " supererebbe le sei cifre. Nessun codice è stato cambiato.");
                    }
                }
                std::string na = RinumeraLista(r.venditori, s), nb = RinumeraLista(r.compratori, s);
                // Only rows whose lists change are written and counted.
                if (na == r.venditori && nb == r.compratori)
                    continue;
                r.venditori = std::move(na);
                r.compratori = std::move(nb);
                l.scrivi(conn, r);
                ++*l.conta;
            }
        }

        passo(1);

        // The customers' attachment folders, highest code first, so that
        // a folder never moves onto one that has not moved yet: their
        // journal is written before the commit, the renames follow it.
        Giornale g;
        g.radice = allegati;
        if (!allegati.empty()) {
            // A target that exists is allowed only when an earlier planned rename frees it.
            // Example with shift 1000: 002000 goes to 003000 first, so 001000 may then take the
            // 002000 folder.
            std::set<std::string> lasciate;  // names that earlier renames free
            for (const auto &[ocod, acod] : codici) {
                // An agency whose code is not valid for a folder has no customer folders to
                // rename.
                if (!CodiceCartellaValido(ocod))
                    continue;
                const std::string da = NomeCartellaCliente(ocod, acod);
                const std::string a = NomeCartellaCliente(ocod, RinumeraCodice(acod, s));
                std::error_code ec;
                if (!std::filesystem::is_directory(allegati / da, ec))
                    continue;
                if (std::filesystem::exists(allegati / a, ec) && !lasciate.count(a))
                    throw db::DbError("Rinumerazione impossibile: la cartella degli allegati " + (allegati / a).string()
                                      + " esiste già. Nessun codice è stato cambiato.");
                lasciate.insert(da);
                g.rinomine.emplace_back(da, a);
            }
        }
        const auto giornale = GiornaleRinumera();
        if (!g.rinomine.empty()) {
            g.marca = nuovaMarca();
            // Mark and journal are written inside the transaction, before the commit: on the next
            // start a journal with the mark means committed, one without it means not committed.
            conn.execute("INSERT INTO TABELLE (TIPO, COD, DES) VALUES (?, ?, NULL)", {kMarcaRinumera, g.marca});
            scriviGiornale(giornale, g);
            passo(2);
        }
        // A commit that throws takes the journal with it before the error goes on.
        try {
            t.commit();
        } catch (...) {
            std::error_code ec;
            std::filesystem::remove(giornale, ec);
            throw;
        }
        passo(3);
        if (g.rinomine.empty())
            return e;
        // Renames follow the commit; failures leave mark and journal for CompletaRinumera at the
        // next start.
        const std::string errori = applicaRinomine(g, e.cartelle, &osservatore);
        if (!errori.empty()) {
            e.avviso = "Le anagrafiche sono state rinumerate, ma alcune cartelle degli allegati non possono essere "
                       "rinominate ora (si riproverà al prossimo avvio):"
                       + errori;
            return e;
        }
        try {
            conn.execute("DELETE FROM TABELLE WHERE TIPO = ? AND COD = ?", {kMarcaRinumera, g.marca});
        } catch (const db::DbError &) {
            // The folders are renamed: a mark left behind is harmless.
        }
        // Step 0 marks the end; the journal is removed last.
        passo(0);
        std::error_code ec;
        std::filesystem::remove(giornale, ec);
    }
    return e;
}

} // namespace vel::utilita
