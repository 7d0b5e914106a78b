// The pieces the imports share.
#include "utilities/importazioni_comuni.h"
#include "archivio/riga_caricata.h"

#include "archivio/operazione_inserimenti.h"
#include "common/funzioni.h"
#include "platform/messagebox.h"
#include "platform/testo_normale.h"
#include "utilities/controlli_sorgente.h"

#include <QString>

#include <algorithm>
#include <cctype>
#include <charconv>

namespace vel::utilita {

namespace {

// What a note of a letter the documents cannot print says before the letter.
constexpr const char *kCarattere = ": carattere ";

} // namespace

namespace interno {

std::string trim(std::string_view s)
{
    // Only blanks and tabs count as spaces; an all-blank or empty text gives "". For "  ab\t" a is
    // 2 and b is 3, so the substring from 2 of length 2 is "ab".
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

std::string maiuscolo(const std::string &s)
{
    return QString::fromStdString(s).toUpper().toStdString();
}

bool tutteCifre(std::string_view s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// from_chars must use up the whole text, so "12" gives 12 while "", " 12", "+12", "12a" and "1.0"
// give nothing. A value beyond the range of long long is also nothing.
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
    if (v.isNull())
        return std::nullopt;
    // A stored number with no fraction counts as whole: 3.0 gives 3, 3.5 gives nothing. The bound
    // keeps the cast to long long within range. A text is trimmed first, so " 42 " gives 42 but
    // "42.0" gives nothing.
    if (v.isInteger())
        return v.toInt();
    if (v.isNumber()) {
        // Beyond the range of a whole number it is none (and no key).
        const double d = v.toDouble();
        if (d >= -9.2e18 && d <= 9.2e18 && d == static_cast<double>(static_cast<long long>(d)))
            return static_cast<long long>(d);
        return std::nullopt;
    }
    return intero(trim(v.toText()));
}

bool stessoCodice(std::string_view a, std::string_view b)
{
    // Same length and byte by byte with toupper, so "ab01" matches "AB01". A letter of more than
    // one UTF-8 byte only matches when its bytes are equal.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

std::size_t caratteri(std::string_view s)
{
    // Counts UTF-8 characters by skipping continuation bytes (10xxxxxx): "è" is two bytes but one
    // character. This is what ValoreRischioA and the OCMB readers test, not the byte length.
    return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// The rows of a table that belong to the agency (OCOD compared as Jet
// compares text: blanks trimmed, case ignored), in the source's order.
std::vector<std::size_t> righeAgenzia(const TabellaSorgente &t, const std::string &agenzia)
{
    std::vector<std::size_t> r;
    const int ocod = t.indice("OCOD");
    for (std::size_t i = 0; i < t.righe(); ++i) {
        // Only the source's OCOD is trimmed, not the agency code passed in: a source " ab "
        // matches "AB", but a code passed as " AB" matches no row.
        if (stessoCodice(tn(t.valore(i, ocod)), agenzia))
            r.push_back(i);
    }
    return r;
}

// A source text as a record keeps it: nothing for Null.
std::optional<std::string> testoOppureNull(const db::Value &v)
{
    return v.isNull() ? std::nullopt : std::optional<std::string>(v.toText());
}

TrovaCliente trovaIn(const Nomi &nomi)
{
    // The lambda keeps a reference to nomi, so the map must outlive the returned function. A code
    // not in the map gives nothing.
    return [&nomi](const std::string &acod) -> std::optional<NomiCliente> {
        auto it = nomi.find(acod);
        if (it == nomi.end())
            return std::nullopt;
        return it->second;
    };
}


ClientiEsistenti clientiEsistenti(db::Connection &conn, const std::string &agenzia)
{
    ClientiEsistenti e;
    // Each existing customer's APROG is marked as taken, so fresh progressives skip it. Its ACOD
    // goes into the set that makes an import skip customers the agency already has.
    Anagrafe::LeggiEsistenti(conn, agenzia, [&](int aprog, const std::string &acod, const NomiCliente &nomi) {
        e.aprog.prendi(aprog);
        e.codici.insert(acod);
        e.nomi[acod] = nomi;
    });
    return e;
}

Progressivi progressiviDi(const std::vector<long long> &chiavi)
{
    Progressivi p;
    for (long long k : chiavi)
        p.prendi(k);
    return p;
}

// Adds the agency's row or rewrites it from the source row; an existing row
// keeps its operator password.
stampati::Valori scriviAgenzia(db::Connection &conn, const TabellaSorgente &ope, std::size_t riga,
                               const std::string &agenzia)
{
    static const std::vector<std::string> colonne = {"ORAG", "OPIVA", "OCF", "OINDI", "OCAP", "OLOCA", "OPR"};
    db::Params valori;
    stampati::Valori stampa;
    const Origine o{"OPE", riga, "agenzia", agenzia};
    // The agency code and every copied column are checked against their AGENZIE column type before
    // any statement runs, so no row is written with a value that does not fit.
    controllaValore(db::declaredType("AGENZIE", "OCOD"), "OCOD", db::Value(agenzia), o);
    for (const std::string &c : colonne) {
        valori.push_back(comeTesto(ope.valore(riga, c)));
        controllaValore(db::declaredType("AGENZIE", c), c, valori.back(), o);
        // The printable copy holds "" where the row gets Null, so the print check sees an empty
        // text.
        stampa[c] = valori.back().isNull() ? std::string() : valori.back().toText();
    }
    const bool esiste = conn.open("SELECT OCOD FROM AGENZIE WHERE OCOD = ?", {agenzia}).recordCount() > 0;
    if (esiste) {
        // The seven values stay in column order. UPDATE adds the code for its WHERE and never
        // names OPWD, so an existing password survives. INSERT puts the code first and an empty
        // OPWD last.
        valori.push_back(agenzia);
        conn.execute("UPDATE AGENZIE SET ORAG = ?, OPIVA = ?, OCF = ?, OINDI = ?, OCAP = ?, OLOCA = ?, OPR = ? "
                     "WHERE OCOD = ?",
                     valori);
    } else {
        valori.insert(valori.begin(), agenzia);
        valori.push_back("");
        conn.execute("INSERT INTO AGENZIE (OCOD, ORAG, OPIVA, OCF, OINDI, OCAP, OLOCA, OPR, OPWD) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     valori);
    }
    return stampa;
}

// The customer columns both imports copy from ANAPO as they are.
const std::vector<std::string> &colonneCopiate()
{
    static const std::vector<std::string> c = {"ACS",    "ACSD",    "ACSDT",   "ATP",  "ACF",      "ASTATOE",
                                               "ARLOCA", "ARPR",    "ARINDI",  "ARCAP", "ANASLOCA", "ADOCTP",
                                               "ADOCNUM", "ADOCAUT", "AATT",   "ASEX", "VASTATOE", "AERR"};
    return c;
}

// A customer row of ANAPO whose state lets it in: ACS at most 1.
bool statoImportabile(const db::Value &acs)
{
    // A blank or missing state never lets the row in, and neither does one that is not a whole
    // number. "0", "1" and negative numbers pass; "2" and 1.5 do not.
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
    const db::Value &ati = anapo.valore(r, "ATI");
    // With atiPulito, ATI is trimmed and Null becomes ""; otherwise the text is kept exactly and
    // Null is recorded in nulli so the record stores Null.
    if (atiPulito)
        a.ATI = tn(ati);
    else if (ati.isNull())
        c.nulli.push_back(&A::ATI);
    else
        a.ATI = ati.toText();
    // Capitals are made through QString, so accented letters are raised too. The dates are only
    // trimmed, with "" for Null, and are not recorded as nulls.
    a.ARAG = maiuscolo(tn(anapo.valore(r, "ARAG")));
    a.AIDT = tn(anapo.valore(r, "AIDT"));
    a.ANASDT = tn(anapo.valore(r, "ANASDT"));
    a.ADOCDT = tn(anapo.valore(r, "ADOCDT"));
    a.APEP = 0;
    // The three state columns are optional fields of the batch entry, not members of the record.
    // That is why they are missing from the loop below although colonneCopiate lists them.
    c.ACS = testoOppureNull(anapo.valore(r, "ACS"));
    c.ACSD = testoOppureNull(anapo.valore(r, "ACSD"));
    c.ACSDT = testoOppureNull(anapo.valore(r, "ACSDT"));
    static const std::pair<const char *, std::string A::*> copiate[] = {
        {"ATP", &A::ATP},         {"ACF", &A::ACF},           {"ASTATOE", &A::ASTATOE}, {"ARLOCA", &A::ARLOCA},
        {"ARPR", &A::ARPR},       {"ARINDI", &A::ARINDI},     {"ARCAP", &A::ARCAP},     {"ANASLOCA", &A::ANASLOCA},
        {"ADOCTP", &A::ADOCTP},   {"ADOCNUM", &A::ADOCNUM},   {"ADOCAUT", &A::ADOCAUT}, {"AATT", &A::AATT},
        {"ASEX", &A::ASEX},       {"VASTATOE", &A::VASTATOE}, {"AERR", &A::AERR}};
    // Each member whose source value is Null is listed in nulli and left untouched in the record.
    // The other values are copied without trimming.
    for (const auto &[colonna, campo] : copiate) {
        const db::Value &x = anapo.valore(r, colonna);
        if (x.isNull())
            c.nulli.push_back(campo);
        else
            a.*campo = x.toText();
    }
    return c;
}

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
    std::string s;
    // Each line starts with "\r\n" and appears only when its count is above zero. A clean import
    // adds nothing to the main sentence except the NonStampabili lines.
    if (e.anagraficheSaltate > 0 || e.operazioniSaltate > 0)
        s += "\r\nGià presenti e non importate: " + std::to_string(e.anagraficheSaltate) + " anagrafiche, "
             + std::to_string(e.operazioniSaltate) + " operazioni.";
    if (e.chiaviNuove > 0)
        s += "\r\nProgressivi già in uso sostituiti con nuovi: " + std::to_string(e.chiaviNuove) + ".";
    if (e.cartelleSostituite > 0)
        s += "\r\nLe cartelle degli allegati delle anagrafiche e delle operazioni sostituite ("
             + std::to_string(e.cartelleSostituite) + ") sono state spostate in " + e.cartellaSostituite.string() + ".";
    if (!e.avvisoCartelle.empty())
        s += "\r\n" + e.avvisoCartelle;
    s += NonStampabili(e.nonStampabili);
    return s;
}

void notaStampa(std::vector<std::string> &note, const std::string &chi, stampati::Archivio archivio,
                const stampati::Valori &valori)
{
    const stampati::Esame esame = stampati::Esamina(archivio, valori);
    // A record gives at most two notes, such as "anagrafica 000012 (ARAG, ARINDI)" for lengths.
    // The note on letters carries kCarattere, which NonStampabili uses to sort the notes into its
    // two sentences.
    if (!esame.troppoLunghe.empty()) {
        std::string nota = chi + " (";
        for (std::size_t i = 0; i < esame.troppoLunghe.size(); ++i)
            nota += (i ? ", " : "") + std::string(stampati::NomeColonna(esame.troppoLunghe[i]));
        note.push_back(nota + ")");
    }
    if (!esame.caratteri.empty()) {
        std::string nota = chi + " (";
        for (std::size_t i = 0; i < esame.caratteri.size(); ++i)
            nota += (i ? ", " : "") + std::string(stampati::NomeColonna(esame.caratteri[i].first)) + kCarattere
                    + testo::NomeCarattere(esame.caratteri[i].second);
        note.push_back(nota + ")");
    }
}

void notaCliente(std::vector<std::string> &note, db::Connection &conn, std::map<std::string, std::string> &descrizioni,
                 const Anagrafe::Anagrafica &cliente)
{
    // Each document type's description is read from TPDOC once per map; later customers with the
    // same ADOCTP reuse it.
    auto d = descrizioni.find(cliente.ADOCTP);
    if (d == descrizioni.end())
        d = descrizioni.emplace(cliente.ADOCTP, Anagrafe::Descrizione(conn, "TPDOC", cliente.ADOCTP)).first;
    notaStampa(note, "anagrafica " + cliente.ACOD, stampati::Archivio::Anagrafe, stampati::ValoriDi(cliente, d->second));
}


EsitoImport conCartelle(EsitoImport e, const std::string &cartelle)
{
    if (!cartelle.empty())
        e.testo += "\r\n" + cartelle;
    return e;
}

// The outcome of an import whose transaction was committed.
EsitoImport completato(EsitoImport e, std::string titolo)
{
    // The counts, folder fields and nonStampabili already set in e are kept; only the type, title,
    // text and icon are replaced.
    e.tipo = EsitoImport::Tipo::Completato;
    e.titolo = std::move(titolo);
    e.testo = "Importazione Anagrafiche e Registrazioni terminata correttamente" + riepilogo(e);
    e.icona = vbInformation;
    return e;
}

// Holds the agency's allocation of customer, operation and register keys
// until the transaction ends, as a save does.
void bloccaAgenzia(db::Connection &conn, const std::string &agenzia)
{
    // The agency's row first (when it is there), as its delete and every
    // save under it take it, then the allocations: never the other way
    // round, or two of them could wait for each other.
    conn.open("SELECT OCOD FROM AGENZIE WHERE OCOD = ?" + Caricamento::ClausolaBlocco(conn), {agenzia});
    // The three allocations are always taken in this order after the agency row.
    for (const char *tabella : {"ANAGRAFE", "OPERAZIONI", "REGAUI"})
        conn.lockAllocation(tabella, agenzia);
}

AgenziaSorgente leggiAgenzia(SorgenteDati &sorgente, const std::string &agenzia, const std::string &annullato,
                             const char *tabellaRegistrazioni, const std::vector<std::string> &colonneRegistrazioni,
                             const std::string &titoloRegistrazioni)
{
    using T = EsitoImport::Tipo;
    AgenziaSorgente a;
    // The tables are read in order and the first empty one ends the reading. The columns are
    // required before the agency's rows are picked; the number check covers only those rows.
    a.ope = sorgente.leggi("OPE");
    richiediColonne(a.ope, "OPE", colonneOPE());
    a.agenzie = righeAgenzia(a.ope, agenzia);
    richiediNumeriFiniti(a.ope, "OPE", a.agenzie, colonneOPE(), "agenzia", "OCOD");
    if (a.agenzie.empty()) {
        a.mancanza = esito(T::AgenziaMancante, annullato, "Non trovata AGENZIA  =" + agenzia, vbCritical);
        return a;
    }
    a.anapo = sorgente.leggi("ANAPO");
    richiediColonne(a.anapo, "ANAPO", colonneANAPO());
    a.clienti = righeAgenzia(a.anapo, agenzia);
    richiediNumeriFiniti(a.anapo, "ANAPO", a.clienti, colonneANAPO(), "anagrafica", "ACOD");
    if (a.clienti.empty()) {
        a.mancanza = esito(T::AnagraficheMancanti, annullato,
                           "Non trovate ANAGRAFICHE  per l'operatore =" + agenzia, vbCritical);
        return a;
    }
    a.registro = sorgente.leggi(tabellaRegistrazioni);
    richiediColonne(a.registro, tabellaRegistrazioni, colonneRegistrazioni);
    a.registrazioni = righeAgenzia(a.registro, agenzia);
    // Rows of REGPO are named by their RPROG in messages; other register tables name the
    // customer's ACOD.
    const bool nuva = std::string_view(tabellaRegistrazioni) == "REGPO";
    richiediNumeriFiniti(a.registro, tabellaRegistrazioni, a.registrazioni, colonneRegistrazioni,
                         nuva ? "registrazione" : "registrazione del cliente", nuva ? "RPROG" : "ACOD");
    // With no registrations, the tables already read are still returned alongside mancanza.
    if (a.registrazioni.empty())
        a.mancanza = esito(T::RegistrazioniMancanti, titoloRegistrazioni,
                           "Non trovate  REGISTRAZIONI  per l'operatore =" + agenzia, vbCritical);
    return a;
}

void avanza(const ParametriImport &p, long n, long totale)
{
    // With no callback set, progress is simply not reported.
    if (p.avanzamento)
        p.avanzamento(n, totale);
}

// Compares two source values as the register rows are ordered: numbers by
// value, before texts; texts as they are.
bool primaDi(const db::Value &a, const db::Value &b)
{
    // 2 comes before 10 here, where as texts "10" would come first. When only one side is a
    // number, that side comes first, so 5 sorts before "A". Two non-numbers compare as trimmed
    // texts, byte by byte.
    const auto na = numeroIntero(a), nb = numeroIntero(b);
    if (na && nb)
        return *na < *nb;
    if (na != nb)
        return na.has_value();
    return tn(a) < tn(b);
}

} // namespace interno

using namespace interno;

// ---- Pieces -------------------------------------------------------------------------

std::vector<std::string> Elementi(std::string_view testo)
{
    // There is always at least one item: "" gives one empty item, "|a|b" gives "", "a", "b", and
    // "a|" gives "a", "".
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
    return i < elementi.size() ? elementi[i] : std::string();
}

void AggiungiCodice(const std::string &codice, std::string &lista)
{
    // The code is trimmed, but the list's items are compared as they are and case counts. Adding
    // "A2" to "|A1" gives "|A1|A2", and adding it to "" gives "|A2". The empty item 0 never
    // matches a non-empty code.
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

std::string ValoreRischioA(int i, const std::string &risposta, const std::array<std::string, 6> &defIndiceA)
{
    const std::size_t n = caratteri(risposta);
    if (n == 0)
        return "1";
    if (n == 1)
        return risposta;
    // An index outside 1..5 gives "" rather than a default.
    return i >= 1 && i <= 5 ? defIndiceA[static_cast<std::size_t>(i)] : std::string();
}

std::string NaturaDaOCMB(const std::string &ocmb)
{
    // A text of at most two characters gives the default. Otherwise item 2 decides: "x|y|2" gives
    // Mandato, and any other value or a missing item gives Incarico.
    if (caratteri(ocmb) <= 2)
        return "Mandato";
    return Elemento(Elementi(ocmb), 2) == "2" ? "Mandato" : "Incarico";
}

std::string ScopoDaOCMB(const std::string &ocmb)
{
    if (caratteri(ocmb) <= 2)
        return "Esigenze di azienda/impresa";
    // Item 6 decides here, so a list of fewer than seven items gives Esigenze di famiglia.
    return Elemento(Elementi(ocmb), 6) == "2" ? "Esigenze di azienda/impresa" : "Esigenze di famiglia";
}

DatiAdeguataVerifica LeggiAVNDDAT(const std::string &avnddat)
{
    const auto e = Elementi(avnddat);
    DatiAdeguataVerifica d;
    // Only the odd items 1, 3 and 5 hold owners, and 7 to 10 hold the rest; items 0, 2, 4 and 6
    // are not read. Missing items come back as "".
    d.titolare1 = Elemento(e, 1);
    d.titolare2 = Elemento(e, 3);
    d.titolare3 = Elemento(e, 5);
    d.firmatario = Elemento(e, 7);
    d.legame = Elemento(e, 8);
    d.visura = Elemento(e, 9);
    d.certificato = Elemento(e, 10);
    return d;
}

NumeratoreImport::NumeratoreImport(db::Connection &conn, const std::string &agenzia)
{
    // The set keeps the numbers in text order, so prossimo can find a day's numbers from the first
    // one that starts with its prefix.
    for (std::string &n : Operazioni::Numeri(conn, agenzia))
        numeri_.insert(std::move(n));
}

std::string NumeratoreImport::prefisso(const std::string &data)
{
    auto parte = [&](std::size_t da, std::size_t quanti) {
        // A start beyond the end gives "", and a short text gives a shorter part. "2024" therefore
        // has no month or day, and its prefix is "24000".
        return da < data.size() ? data.substr(da, quanti) : std::string();
    };
    const long mese = intero(parte(4, 2)).value_or(0);
    const long giorno = intero(parte(6, 2)).value_or(0);
    long giorni = giorno;
    // The days of the months before the given one come from kGiorniMese, and the loop stops at 12.
    // For month 3 and day 15, the days of months 1 and 2 are added to 15.
    for (long m = 1; m < mese && m <= 12; ++m)
        giorni += kGiorniMese[static_cast<std::size_t>(m)];
    std::string g = std::to_string(giorni);
    if (g.size() < 3)
        g.insert(0, 3 - g.size(), '0');
    // The year is digits 2 and 3 of the date, and the day of the year is padded to three digits.
    return parte(2, 2) + g;
}

std::string NumeratoreImport::prossimo(const std::string &data)
{
    const std::string pre = prefisso(data);
    auto it = ultimo_.find(pre);
    if (it == ultimo_.end()) {
        // The agency's numbers of that day, read once: the last in text
        // order that reads as a number.
        std::optional<long long> ultimo;
        // Only numbers starting with the prefix are visited. A number that does not read as a
        // whole number is passed over, and -1 marks a day with no usable number.
        for (auto n = numeri_.lower_bound(pre); n != numeri_.end() && n->compare(0, pre.size(), pre) == 0; ++n) {
            if (auto v = intero(*n))
                ultimo = *v;
        }
        it = ultimo_.emplace(pre, ultimo ? *ultimo : -1).first;
    }
    std::string numero;
    if (it->second < 0) {
        // For prefix "24075" the first number is "2407501" and the next one is 2407502. For
        // "05075" the number "0507501" is stored as 507501. Its successor, 507502, has six digits,
        // so "0" is put back in front to give "0507502".
        numero = pre + "01";
        it->second = intero(numero).value_or(0);
    } else {
        ++it->second;
        numero = std::to_string(it->second);
        if (numero.size() == 6)
            numero.insert(0, "0");
    }
    // Each number given out is added to the set, so a later day read for the first time also sees
    // it.
    numeri_.insert(numero);
    return numero;
}

std::string NuovoNumeroImport(db::Connection &conn, const std::string &agenzia, const std::string &data)
{
    // This builds a fresh numerator on each call, so two calls in a row without a save between
    // them return the same number. A loop should keep one NumeratoreImport instead.
    NumeratoreImport n(conn, agenzia);
    return n.prossimo(data);
}


namespace {

// A note of a letter the documents cannot print names the letter
// (notaStampa): "anagrafica 000003 (nome: carattere «Ș»)".
bool notaDiCarattere(const std::string &nota)
{
    return nota.find(kCarattere) != std::string::npos;
}

// One sentence of the end message: its words, then the first records.
std::string frase(const std::string &parole, const std::vector<const std::string *> &note)
{
    if (note.empty())
        return {};
    // A long list is cut: the first records tell the user what to look for.
    constexpr std::size_t kMassimo = 20;
    std::string s = "\r\n" + parole;
    // With 23 notes, the first 20 are joined with "; " and "; e altri 3" follows, then the closing
    // full stop.
    for (std::size_t i = 0; i < note.size() && i < kMassimo; ++i)
        s += (i ? "; " : "") + *note[i];
    if (note.size() > kMassimo)
        s += "; e altri " + std::to_string(note.size() - kMassimo);
    return s + ".";
}

} // namespace

std::string NonStampabili(const std::vector<std::string> &note)
{
    // The pointers refer into note, so they are used only within this call. With no notes, both
    // sentences are empty and the result is "".
    std::vector<const std::string *> lunghe, lettere;
    for (const std::string &n : note)
        (notaDiCarattere(n) ? lettere : lunghe).push_back(&n);
    return frase("Importati per intero, ma troppo lunghi per i documenti (accorciarli prima di stampare): ", lunghe)
           + frase("Importati per intero, ma con caratteri che i documenti non possono stampare (correggerli prima "
                   "di stampare): ",
                   lettere);
}

} // namespace vel::utilita
