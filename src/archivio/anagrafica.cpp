// The customer record: loads, checks, keys, save, tax-code extraction,
// deletions, risk answers and code-table descriptions.
#include "archivio/anagrafica.h"

#include "archivio/titolari_cartelle.h"
#include "common/agenzia_in_archivio.h"
#include "common/cartelle_allegati.h"
#include "common/codice_fiscale.h"
#include "common/dichiarazioni.h"
#include "common/errori.h"
#include "common/giornale_cartelle.h"
#include "common/funzioni.h"
#include "platform/clock.h"
#include "platform/db/database.h"
#include "platform/vbstring.h"

#include <algorithm>
#include <cctype>

namespace vel::Anagrafe {

namespace {

std::string trim(std::string_view s) { return vb::Trim(s); }

// Characters of a UTF-8 text.
std::size_t caratteri(std::string_view s)
{
    // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx). For example "Forlì" is 6
    // bytes, since ì takes two, and counts as 5 characters.
    return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char ch) {
        return (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
    }));
}

// The first n characters of a UTF-8 text.
std::string primi(const std::string &s, std::size_t n)
{
    // The loop counts lead bytes and cuts right before the (n+1)th one. For primi("àbc", 2): à is
    // at bytes 0–1, b is counted as the second character, and c at byte 3 hits visti == 2, so the
    // result is bytes 0–2, "àb". A text of n characters or fewer comes back whole, and n = 0 gives
    // "".
    std::size_t visti = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && visti++ == n)
            return s.substr(0, i);
    }
    return s;
}

bool esisteProgressivo(db::Connection &c, const std::string &agenzia, int progressivo)
{
    // True when any row of the agency has that progressive, whatever its code.
    return !c.open("SELECT APROG FROM ANAGRAFE WHERE OCOD = ? AND APROG = ?", {agenzia, progressivo}).eof();
}

// The progressive of the agency's customer with that code, if any.
std::optional<int> progressivoDelCodice(db::Connection &c, const std::string &agenzia, const std::string &codice)
{
    // With several customers under one code, the first row the engine returns gives the answer.
    db::Recordset rs = c.open("SELECT APROG FROM ANAGRAFE WHERE OCOD = ? AND ACOD = ?", {agenzia, codice});
    if (rs.eof())
        return std::nullopt;
    return static_cast<int>(rs.field("APROG").toInt());
}

// The columns leggiRiga reads: a save writes over a customer's row only
// while each still holds what was loaded.
const std::vector<std::string_view> colonneCaricate = {
    "APROG",    "ACOD",     "ATI",      "AIDT",     "ATP",        "ACF",        "ARAG",     "ASTATOE",
    "VASTATOE", "ARLOCA",   "ARPR",     "ARINDI",   "ARCAP",      "ANASDT",     "ANASLOCA", "ASEX",
    "ADOCTP",   "ADOCNUM",  "ADOCAUT",  "ADOCDT",   "ADOCDTSC",   "AATT",       "AERR",     "APEP",
    "APEPOF",   "APEPRIS",  "ACDFIR",   "ACDFIRD",  "AFIRLEGAME", "AFIRVISURA", "AFIRCERT", "ACDTIT1",
    "ACDTIT1D", "ACDTIT2",  "ACDTIT2D", "ACDTIT3",  "ACDTIT3D",   "ARA01",      "ARA01V",   "ARA02",
    "ARA02V",   "ARA03",    "ARA03V",   "ARA04",    "ARA04V",     "ARA05",      "ARA05V",
};

// The row of the current record of the recordset, as a record loaded from
// it keeps it.
RigaCaricata rigaCaricata(const db::Recordset &rs)
{
    // Name and tax code feed rigaPropria and rigaPerIdentita. The full column list feeds Uguali,
    // which is how a save detects a change made elsewhere.
    return RigaCaricata{static_cast<int>(rs.field("APROG").toInt()), rs.field("ARAG").toText(),
                        rs.field("ACF").toText(), rs.field("ACOD").toText(),
                        Caricamento::ValoriCaricati(rs, colonneCaricate)};
}

// The agency's row under a progressive, read again by a save that checks it
// before writing: locked until the save's transaction ends.
db::Recordset rigaBloccata(db::Connection &c, const std::string &agenzia, int progressivo)
{
    // The lock clause for the connection's engine is appended, so the row stays locked until the
    // transaction ends.
    return c.open("SELECT * FROM ANAGRAFE WHERE OCOD = ? AND APROG = ?" + Caricamento::ClausolaBlocco(c),
                  {agenzia, progressivo});
}

// The record of the current row. The list window's load (pannello) reads
// ATI and the three dates trimmed as well.
Anagrafica leggiRiga(const db::Recordset &rs, bool pannello)
{
    auto comeE = [&](const char *c) { return rs.field(c).toText(); };
    auto pulito = [&](const std::string &c) { return Funzioni::TogliNull(rs.field(c)); };
    // With pannello, trimmed and Null-free text; otherwise the text exactly as stored.
    auto forse = [&](const char *c) { return pannello ? pulito(c) : comeE(c); };
    Anagrafica r;
    // A Null progressive leaves APROG empty, and then no riga is kept. Registra then never treats
    // such a record as its own row.
    if (const db::Value p = rs.field("APROG"); !p.isNull())
        r.APROG = static_cast<int>(p.toInt());
    // Riga is kept whenever the progressive was not Null, 0 included, because the optional holds a
    // value.
    if (r.APROG)
        r.riga = rigaCaricata(rs);
    r.ACOD = comeE("ACOD");
    r.ATI = forse("ATI");
    // Dates pass through InvertiData here and again in scriviRiga, so reading and writing convert
    // with the same function.
    r.AIDT = Funzioni::InvertiData(forse("AIDT"));
    r.ATP = comeE("ATP");
    r.ACF = comeE("ACF");
    r.ARAG = comeE("ARAG");
    r.ASTATOE = comeE("ASTATOE");
    r.VASTATOE = comeE("VASTATOE");
    r.ARLOCA = comeE("ARLOCA");
    r.ARPR = comeE("ARPR");
    r.ARINDI = comeE("ARINDI");
    r.ARCAP = comeE("ARCAP");
    r.ANASDT = Funzioni::InvertiData(forse("ANASDT"));
    r.ANASLOCA = comeE("ANASLOCA");
    r.ASEX = comeE("ASEX");
    // ADOCTP, ADOCDTSC and the holder columns are always read through TogliNull, whatever pannello
    // says.
    r.ADOCTP = pulito("ADOCTP");
    r.ADOCNUM = comeE("ADOCNUM");
    r.ADOCAUT = comeE("ADOCAUT");
    r.ADOCDT = Funzioni::InvertiData(forse("ADOCDT"));
    r.ADOCDTSC = Funzioni::InvertiData(pulito("ADOCDTSC"));
    r.AATT = comeE("AATT");
    r.AERR = comeE("AERR");
    // Only a stored 1 gives 1; any other value becomes 0.
    r.APEP = rs.field("APEP").toInt() == 1 ? 1 : 0;
    r.APEPOF = comeE("APEPOF");
    r.APEPRIS = comeE("APEPRIS");
    r.ACDFIR = pulito("ACDFIR");
    r.ACDFIRD = pulito("ACDFIRD");
    r.AFIRLEGAME = pulito("AFIRLEGAME");
    r.AFIRVISURA = pulito("AFIRVISURA");
    r.AFIRCERT = pulito("AFIRCERT");
    // The holder arrays use indexes 1 to 3 and the risk arrays 1 to 5; index 0 is never read or
    // written here.
    for (int i = 1; i <= 3; ++i) {
        const std::string n = std::to_string(i);
        r.ACDTIT[i] = pulito("ACDTIT" + n);
        r.ACDTITD[i] = pulito("ACDTIT" + n + "D");
    }
    for (int a = 1; a <= 5; ++a) {
        const std::string n = "ARA0" + std::to_string(a);
        r.ARA[a] = comeE(n.c_str());
        r.ARAV[a] = comeE((n + "V").c_str());
    }
    return r;
}

void rifila(std::string &s) { s = trim(s); }

void rifilaTutto(Anagrafica &r)
{
    // AERR and the risk answers ARA/ARAV are not in this list and keep their spaces.
    for (std::string *s : {&r.ACOD, &r.ATI, &r.AIDT, &r.ATP, &r.ACF, &r.ARAG, &r.ASTATOE, &r.VASTATOE, &r.ARLOCA,
                           &r.ARPR, &r.ARINDI, &r.ARCAP, &r.ANASDT, &r.ANASLOCA, &r.ASEX, &r.ADOCTP, &r.ADOCNUM,
                           &r.ADOCAUT, &r.ADOCDT, &r.ADOCDTSC, &r.AATT, &r.APEPOF, &r.APEPRIS, &r.ACDFIR,
                           &r.ACDFIRD, &r.AFIRLEGAME, &r.AFIRVISURA, &r.AFIRCERT})
        rifila(*s);
    for (int i = 1; i <= 3; ++i) {
        rifila(r.ACDTIT[i]);
        rifila(r.ACDTITD[i]);
    }
}

// Fills the key of a record begun as new (or one without a progressive):
// the progressive when still free, else a fresh one; the code when still
// free, else the fresh progressive's code (or the next free code when that
// one is taken too).
void assegnaChiave(db::Connection &c, const std::string &agenzia, Anagrafica &r, EsitoRegistrazione &esito)
{
    const std::string codicePrima = trim(r.ACOD);
    // An empty or non-positive progressive counts as taken, and so does one that already has a
    // row.
    const bool progLibero = r.APROG && *r.APROG > 0 && !esisteProgressivo(c, agenzia, *r.APROG);
    // An empty code counts as taken.
    const bool codiceLibero = !codicePrima.empty() && !progressivoDelCodice(c, agenzia, codicePrima);
    if (progLibero && codiceLibero)
        return;
    // Example: progressive 7 is taken and code "X" is free. A fresh progressive comes from
    // NuovoProgressivo and the code stays "X". If both are taken, the code becomes CodiceDi of the
    // fresh progressive.
    const int nuovoProg = progLibero ? *r.APROG : NuovoProgressivo(c, agenzia);
    std::string nuovoCodice = codiceLibero ? codicePrima : CodiceDi(nuovoProg);
    // The fresh progressive's code can still belong to another customer. In that case the next
    // free code from NuovoCodiceAnagrafe is used.
    if (progressivoDelCodice(c, agenzia, nuovoCodice)) // a free progressive whose code is taken
        nuovoCodice = Funzioni::Zeri(std::to_string(Funzioni::NuovoCodiceAnagrafe(c, agenzia)));
    r.APROG = nuovoProg;
    r.ACOD = nuovoCodice;
    // Only a typed code that was replaced counts as changed; a record that had no code gets one
    // silently.
    esito.chiaveCambiata = !codicePrima.empty() && nuovoCodice != codicePrima;
}

// The row of the recordset (the one under the record's progressive) is
// still the one the record came from (see RigaCaricata).
bool rigaPropria(const db::Recordset &rs, const RigaCaricata &riga)
{
    if (rs.eof())
        return false;
    const std::string nome = trim(rs.field("ARAG").toText()), cf = trim(rs.field("ACF").toText());
    const std::string nomeCaricato = trim(riga.ARAG), cfCaricato = trim(riga.ACF);
    // A loaded row with no name and no tax code matches only a row that is still blank in both.
    if (nomeCaricato.empty() && cfCaricato.empty())
        return nome.empty() && cf.empty();
    // One matching identity column is enough. For example, loaded "ROSSI" with no tax code still
    // matches a row now "ROSSI" that has gained a tax code.
    return (!nomeCaricato.empty() && nome == nomeCaricato) || (!cfCaricato.empty() && cf == cfCaricato);
}

bool rigaBianca(const RigaCaricata &riga)
{
    return trim(riga.ARAG).empty() && trim(riga.ACF).empty();
}

// The one customer of the agency that still carries the name and the tax
// code the record was loaded with (a renumbering moves a customer to
// another progressive and code); nothing when none or more than one does.
std::optional<std::pair<int, std::string>> rigaPerIdentita(db::Connection &c, const std::string &agenzia,
                                                           const RigaCaricata &riga)
{
    // The SQL compares the name as stored, untrimmed, while tax codes are compared trimmed in the
    // loop. A second match makes the result nothing.
    db::Recordset rs = c.open("SELECT APROG, ACOD, ARAG, ACF FROM ANAGRAFE WHERE OCOD = ? AND ARAG = ? ORDER BY APROG",
                              {agenzia, riga.ARAG});
    std::optional<std::pair<int, std::string>> trovata;
    for (; !rs.eof(); rs.moveNext()) {
        if (trim(rs.field("ACF").toText()) != trim(riga.ACF))
            continue;
        if (trovata)
            return std::nullopt;
        trovata = std::make_pair(static_cast<int>(rs.field("APROG").toInt()), rs.field("ACOD").toText());
    }
    return trovata;
}

void scriviRiga(db::Connection &c, const std::string &agenzia, const Anagrafica &r, const OpzioniRegistrazione &o)
{
    // The record must already carry a progressive: Registra assigns one before calling this.
    const int prog = *r.APROG;
    db::Recordset rs = c.open("SELECT * FROM ANAGRAFE WHERE OCOD = ? AND APROG = ?", {agenzia, prog},
                              db::Updatable{"ANAGRAFE", {"OCOD", "APROG"}});
    // The authority's limit holds for typed text; the stored text goes back whole.
    const bool autoritaIntatta = !rs.eof() && rs.field("ADOCAUT").toText() == r.ADOCAUT;
    // No row under the key: a new one is added with the whole key written below.
    if (rs.eof())
        rs.addNew();
    auto s = [&](const char *colonna, const std::string &v) { rs.set(colonna, db::Value(v)); };
    rs.set("APROG", prog);
    s("OCOD", agenzia);
    s("ACOD", r.ACOD);
    s("ATI", r.ATI);
    s("AIDT", Funzioni::InvertiData(r.AIDT));
    s("ATP", r.ATP);
    s("ACF", r.ACF);
    s("ARAG", r.ARAG);
    s("ASTATOE", r.ASTATOE);
    s("ARLOCA", r.ARLOCA);
    s("ARPR", r.ARPR);
    s("ARINDI", r.ARINDI);
    s("ARCAP", r.ARCAP);
    s("ANASDT", Funzioni::InvertiData(r.ANASDT));
    s("ANASLOCA", r.ANASLOCA);
    s("ADOCTP", r.ADOCTP);
    s("ADOCNUM", r.ADOCNUM);
    s("ADOCAUT", o.limiteAutorita > 0 && !autoritaIntatta ? primi(r.ADOCAUT, o.limiteAutorita) : r.ADOCAUT);
    s("ADOCDT", Funzioni::InvertiData(r.ADOCDT));
    s("ADOCDTSC", Funzioni::InvertiData(r.ADOCDTSC));
    s("AATT", r.AATT);
    s("ASEX", r.ASEX);
    s("VASTATOE", r.VASTATOE);
    s("AERR", r.AERR);
    // APEP is written as a number, not through the text lambda.
    rs.set("APEP", r.APEP);
    s("APEPOF", r.APEPOF);
    s("APEPRIS", r.APEPRIS);
    s("ACDFIR", r.ACDFIR);
    s("ACDFIRD", r.ACDFIRD);
    s("AFIRLEGAME", r.AFIRLEGAME);
    s("AFIRVISURA", r.AFIRVISURA);
    s("AFIRCERT", r.AFIRCERT);
    for (int i = 1; i <= 3; ++i) {
        const std::string n = std::to_string(i);
        s(("ACDTIT" + n).c_str(), r.ACDTIT[i]);
        s(("ACDTIT" + n + "D").c_str(), r.ACDTITD[i]);
    }
    for (int a = 1; a <= 5; ++a) {
        const std::string n = "ARA0" + std::to_string(a);
        s(n.c_str(), r.ARA[a]);
        s((n + "V").c_str(), r.ARAV[a]);
    }
    rs.update();
}

} // namespace

// ---- Loads ----------------------------------------------------------------------

std::optional<Anagrafica> CaricaPerCodice(db::Connection &c, const std::string &agenzia, const std::string &codice)
{
    db::Recordset rs = c.open("SELECT * FROM ANAGRAFE WHERE OCOD = ? AND ACOD = ?", {agenzia, codice});
    if (rs.eof())
        return std::nullopt;
    // Loading by code reads untrimmed values; the load by progressive reads with pannello set.
    return leggiRiga(rs, false);
}

std::optional<Anagrafica> CaricaPerProgressivo(db::Connection &c, const std::string &agenzia, int progressivo)
{
    db::Recordset rs = c.open("SELECT * FROM ANAGRAFE WHERE OCOD = ? AND APROG = ?", {agenzia, progressivo});
    if (rs.eof())
        return std::nullopt;
    return leggiRiga(rs, true);
}

// ---- New customers and keys -------------------------------------------------------

int NuovoProgressivo(db::Connection &c, const std::string &agenzia)
{
    // The next progressive of ANAGRAFE.APROG for the agency, as Funzioni computes it.
    return Funzioni::NuovoProgressivo(c, agenzia, "ANAGRAFE", "APROG");
}

std::string CodiceDi(int progressivo) { return Funzioni::Zeri(std::to_string(progressivo)); }

// A fresh record starts with type PF, identification "A", state "086" described as "ITALIA",
// document type "01" and sex M. Controlla therefore applies the tax-code and personal checks to it
// by default.
Anagrafica NuovaAnagrafica(int progressivo, const std::string &dataIdentificazione)
{
    Anagrafica r;
    r.APROG = progressivo;
    r.ACOD = CodiceDi(progressivo);
    r.ATI = "A";
    r.AIDT = dataIdentificazione;
    r.ASTATOE = "086";
    r.VASTATOE = "ITALIA";
    r.ATP = "PF";
    r.ADOCTP = "01";
    r.ASEX = "M";
    return r;
}

// ---- Checks -----------------------------------------------------------------------

std::optional<std::string> DataNormalizzata(const std::string &testo, bool obbligatoria)
{
    Funzioni::EsitoData d = Funzioni::NormalizzaData(testo, obbligatoria);
    // Any result other than DataValida gives nothing; a valid date comes back in its normalized
    // form.
    if (d.esito != Funzioni::DataValida)
        return std::nullopt;
    return std::move(d.data);
}

// ---- Towns ------------------------------------------------------------------------

namespace {
// A town as compared with the table's names: an apostrophe typed where the
// table has a back-quote (or the other way round) is the same town.
std::string comeNome(std::string_view s)
{
    std::string r(s);
    // Both sides of each comparison go through this function, so "D`X" and "D'X" match. The
    // comparison stays case-sensitive.
    std::replace(r.begin(), r.end(), '`', '\'');
    return r;
}
} // namespace

ComuniLunghi LeggiComuniLunghi(db::Connection &c)
{
    ComuniLunghi r;
    // Rows passing the SQL length filter are counted again in characters. A name within
    // kLocalitaLibera characters is skipped.
    db::Recordset rs = c.open("SELECT COMUNE, PRO FROM T_COMUNI WHERE LENGTH(COMUNE) > ? ORDER BY COMUNE",
                              {kLocalitaLibera});
    for (; !rs.eof(); rs.moveNext()) {
        const std::string nome = trim(rs.field("COMUNE").toText());
        const std::string provincia = trim(rs.field("PRO").toText());
        if (caratteri(nome) <= kLocalitaLibera)
            continue;
        r.localita.push_back(nome);
        r.nascita.push_back(nome);
        if (!provincia.empty())
            r.nascita.push_back(nome + " (" + provincia + ")");
    }
    return r;
}

bool LocalitaAmmessa(std::string_view localita, const std::vector<std::string> &noti)
{
    const std::string l = trim(std::string(localita));
    // A trimmed name of up to kLocalitaLibera characters is always allowed; only longer ones must
    // be known.
    if (caratteri(l) <= kLocalitaLibera)
        return true;
    const std::string cercato = comeNome(l);
    return std::any_of(noti.begin(), noti.end(), [&](const std::string &n) { return comeNome(n) == cercato; });
}

int LunghezzaLocalita(std::string_view inizio, const std::vector<std::string> &noti)
{
    const std::string cercato = comeNome(inizio);
    // Returns the longest known name starting with the typed text, never less than
    // kLocalitaLibera. An empty start matches every name.
    int r = kLocalitaLibera;
    for (const std::string &n : noti)
        if (comeNome(n).rfind(cercato, 0) == 0)
            r = std::max(r, static_cast<int>(caratteri(n)));
    return r;
}

Verifica Controlla(Anagrafica &r, std::string &codiceAccettato, const CorreggiCodiceFiscale &correggi,
                   const ComuniLunghi &comuni)
{
    Verifica v;
    auto errore = [&](const char *campo, std::string_view messaggio) {
        v.campo = campo;
        v.messaggio = std::string(messaggio);
        return v;
    };
    auto data = [](std::string &campo, bool obbligatoria) {
        const auto d = DataNormalizzata(campo, obbligatoria);
        if (d)
            campo = *d;
        return d.has_value();
    };
    // Fields are trimmed in place first, so the caller's record comes back trimmed even when a
    // check fails.
    rifilaTutto(r);

    // Checks run in a fixed order and stop at the first failure, reporting that field and its
    // message; ok stays false.
    if (r.ACOD.empty())
        return errore("ACOD", Messaggi::Codice);
    if (r.ATI.empty())
        return errore("ATI", Messaggi::TipoIdentificazione);
    if (!data(r.AIDT, true))
        return errore("AIDT", Messaggi::DataIdentificazione);
    if (r.ATP.empty())
        return errore("ATP", Messaggi::Tipo);
    if (r.ARAG.empty())
        return errore("ARAG", Messaggi::Nome);

    if (r.ASTATOE == "086") {
        if (r.ACF.empty())
            return errore("ACF", Messaggi::CodiceFiscale);
        // While the tax code is invalid and this code has not been accepted yet, the corrector is
        // offered it. With no corrector, or one that declines, the code is accepted, which ends
        // the loop. A true answer re-checks a possibly changed tax code. Because codiceAccettato
        // belongs to the caller, the same code is not asked about again.
        while (Funzioni::ControllaCF(r.ACF) != 0 && r.ACOD != codiceAccettato) {
            if (!correggi || !correggi(r))
                codiceAccettato = r.ACOD;
        }
        // An invalid tax code does not fail the check; it only sets AERR to "S".
        if (Funzioni::ControllaCF(r.ACF) != 0)
            v.AERR = "S";
    }

    if (r.ARINDI.empty())
        return errore("ARINDI", Messaggi::Indirizzo);
    if (r.ARLOCA.empty())
        return errore("ARLOCA", Messaggi::Localita);
    if (!LocalitaAmmessa(r.ARLOCA, comuni.localita))
        return errore("ARLOCA", Messaggi::LocalitaLunga);
    if (r.ASTATOE == "086" && r.ARPR.empty())
        return errore("ARPR", Messaggi::Provincia);

    // Only type PF goes on to birth, sex and document checks, and only PF sets personaFisica.
    if (trim(r.ATP) != "PF") {
        v.ok = true;
        return v;
    }
    v.personaFisica = true;
    if (!data(r.ANASDT, true))
        return errore("ANASDT", Messaggi::DataNascita);
    if (r.ANASLOCA.empty())
        return errore("ANASLOCA", Messaggi::LuogoNascita);
    if (!LocalitaAmmessa(r.ANASLOCA, comuni.nascita))
        return errore("ANASLOCA", Messaggi::LuogoNascitaLungo);
    if (r.ASEX != "F" && r.ASEX != "M")
        return errore("ASEX", Messaggi::Sesso);
    if (r.ADOCTP.empty())
        return errore("ADOCTP", Messaggi::TipoDocumento);
    if (r.ADOCNUM.empty())
        return errore("ADOCNUM", Messaggi::NumeroDocumento);
    if (!data(r.ADOCDT, true))
        return errore("ADOCDT", Messaggi::DataRilascio);
    // The expiry date may be empty; only a non-empty invalid date fails.
    if (!data(r.ADOCDTSC, false))
        return errore("ADOCDTSC", Messaggi::DataScadenza);
    if (r.ADOCAUT.empty())
        return errore("ADOCAUT", Messaggi::Autorita);
    v.ok = true;
    return v;
}

// ---- Save -------------------------------------------------------------------------

void SvuotaNomiSenzaCodice(Anagrafica &r)
{
    // A holder or delegate description is cleared when its code is blank.
    for (int i = 1; i <= 3; ++i)
        if (trim(r.ACDTIT[i]).empty())
            r.ACDTITD[i].clear();
    if (trim(r.ACDFIR).empty())
        r.ACDFIRD.clear();
}

EsitoRegistrazione Registra(db::Connection &c, const std::string &agenzia, const Anagrafica &record,
                            const OpzioniRegistrazione &opzioni)
{
    EsitoRegistrazione esito;
    // Set before the try, so a failed save still reports the code the record had.
    esito.codicePrima = trim(record.ACOD);
    try {
        Anagrafica r = record;
        db::Transaction t(c);
        // The agency is requested before the customers' allocation, the same order as Elimina
        // below. AgenziaAssente is not caught below and reaches the caller.
        RichiediAgenzia(c, agenzia);
        c.lockAllocation("ANAGRAFE", agenzia);
        // Another workstation saved the customer after it was loaded: its
        // row (under `chiave` and `codice`) is not written over.
        auto modificata = [&](int chiave, const std::string &codice) {
            esito.modificata = true;
            esito.APROG = chiave;
            esito.ACOD = codice;
            esito.errore = MessaggioAnagraficaModificata(trim(r.riga->ACOD), trim(r.riga->ARAG));
            return esito;
        };
        // Only the row the record came from is written over; anything else
        // (new, no row named, the row gone or another customer's) takes a
        // free key.
        bool propria = false;
        // Only a record whose progressive is still the one it was loaded under can own its row.
        if (!opzioni.nuova && r.APROG && r.riga && r.riga->APROG == *r.APROG) {
            const db::Recordset sotto = rigaBloccata(c, agenzia, r.riga->APROG);
            propria = rigaPropria(sotto, *r.riga);
            // A loaded blank row skips the change check and is simply written over.
            if (propria && !rigaBianca(*r.riga) && !r.riga->colonne.Uguali(sotto))
                return modificata(r.riga->APROG, sotto.field("ACOD").toText());
        }
        // A non-new record with a loaded, non-blank row that is not under its key: it was
        // renumbered, or it is gone.
        if (!propria && !opzioni.nuova && r.riga && !rigaBianca(*r.riga)) {
            // The customer's row is no longer under its key: renumbered
            // (found by its identity), or gone or replaced, and then it is
            // not written back.
            const auto spostata = rigaPerIdentita(c, agenzia, *r.riga);
            if (!spostata) {
                esito.sparita = true;
                esito.errore = MessaggioAnagraficaSparita(trim(r.riga->ACOD), trim(r.riga->ARAG));
                return esito;
            }
            // A renumbering gives a new progressive and code; every other
            // column must still be as loaded.
            if (!r.riga->colonne.Uguali(rigaBloccata(c, agenzia, spostata->first), {"APROG", "ACOD"}))
                return modificata(spostata->first, spostata->second);
            // The typed code is kept only when it differs from the loaded one. For example, loaded
            // "15" renumbered to "9": an unchanged "15" becomes "9", while a typed "20" stays and
            // is checked below.
            const std::string codicePrima = trim(r.ACOD);
            r.APROG = spostata->first;
            if (codicePrima.empty() || codicePrima == trim(r.riga->ACOD))
                r.ACOD = spostata->second;
            esito.rinumerata = true;
            esito.chiaveCambiata = true;
            esito.codicePrima = trim(r.riga->ACOD);
        } else if (!propria) {
            // New records, and records with no loaded row or a blank one, take a free key.
            assegnaChiave(c, agenzia, r, esito);
        }
        // A code typed over an existing record must not be another customer's.
        const auto titolare = progressivoDelCodice(c, agenzia, r.ACOD);
        // The throw is caught below: it becomes the error text, and the commit is never reached.
        if (titolare && *titolare != *r.APROG)
            throw std::runtime_error("Il codice " + r.ACOD + " è già assegnato a un'altra anagrafica.");
        SvuotaNomiSenzaCodice(r);
        scriviRiga(c, agenzia, r, opzioni);
        // A code the window never showed (the one shown was taken): a folder
        // under it is another record's leftover, set apart first.
        if (esito.chiaveCambiata && !esito.rinumerata)
            esito.avvisoCartella = LiberaCartellaCliente(agenzia, r.ACOD);
        // The row as written is what the record has loaded from now on.
        esito.riga = rigaCaricata(rigaBloccata(c, agenzia, *r.APROG));
        t.commit();
        esito.APROG = *r.APROG;
        esito.ACOD = r.ACOD;
        esito.ok = true;
    } catch (const AgenziaAssente &) {
        throw;
    } catch (const std::exception &e) {
        // A failed save reports no key change, renumbering or conflict, whatever was set before
        // the throw.
        esito.chiaveCambiata = false;
        esito.rinumerata = false;
        esito.modificata = false;
        esito.errore = errori::testo(e);
    }
    return esito;
}

std::string MessaggioChiaveCambiata(const EsitoRegistrazione &esito)
{
    // A renumbering names the new code; a taken code also names it and adds the folder warning on
    // a new line when there is one.
    if (esito.rinumerata)
        return "Il codice " + esito.codicePrima + " di questa anagrafica è stato cambiato nel frattempo da una "
            + "rinumerazione: l'anagrafica viene registrata con il codice " + esito.ACOD + ".";
    return "Il codice " + esito.codicePrima + " è stato assegnato nel frattempo a un'altra anagrafica: "
        + "questa anagrafica viene registrata con il codice " + esito.ACOD + "."
        + (esito.avvisoCartella.empty() ? std::string() : "\r\n" + esito.avvisoCartella);
}

std::string MessaggioAnagraficaModificata(const std::string &codice, const std::string &nome, bool mostrata)
{
    return "L'anagrafica " + codice + " " + nome + " è stata modificata nel frattempo da un'altra postazione: le "
        + "modifiche non sono state registrate"
        + (mostrata ? " e l'anagrafica viene mostrata com'è ora nell'archivio." : ".");
}

std::string MessaggioAnagraficaSparita(const std::string &codice, const std::string &nome)
{
    return "L'anagrafica " + codice + " " + nome + " non è più nell'archivio: è stata eliminata o sostituita "
        + "nel frattempo (da un altro utente, da un'importazione o da un ripristino). Le modifiche non sono state "
        + "registrate.";
}

// ---- Tax code ---------------------------------------------------------------------

std::optional<DatiNascita> EstraiDatiCF(db::Connection &c, const std::string &tipo, const std::string &codice)
{
    // Only type PF with exactly 16 ASCII bytes is read; anything else gives nothing.
    if (trim(tipo) != "PF" || codice.size() != 16
        || std::any_of(codice.begin(), codice.end(), [](char ch) { return static_cast<unsigned char>(ch) >= 0x80; }))
        return std::nullopt;
    std::string cf = codice;
    for (char &ch : cf)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    const auto cifra = [](char ch) { return ch >= '0' && ch <= '9'; };
    const std::string gg = cf.substr(9, 2);
    // The day digits at positions 9–10 are required; without them nothing is returned.
    if (!cifra(gg[0]) || !cifra(gg[1]))
        return std::nullopt;
    DatiNascita d;
    // Century: 20yy when yy is not after the current year, else 19yy.
    const std::string yy = cf.substr(6, 2);
    std::string anno = "19" + yy;
    // A non-numeric year is kept as the text "19" + yy.
    if (cifra(yy[0]) && cifra(yy[1])) {
        const int y = std::stoi(yy);
        anno = std::to_string(y <= Clock::today().year() % 100 ? 2000 + y : 1900 + y);
    }
    // The month letter at position 8 is looked up in this table, A giving 01, B 02, up to T giving
    // 12. Any other letter gives "00".
    const std::string mesi = "ABCDEHLMPRST";
    const auto m = mesi.find(cf[8]);
    const std::string mese = m == std::string::npos ? "00" : Funzioni::DueCifre(static_cast<int>(m) + 1);
    int giorno = std::stoi(gg);
    // A day above 40 means female, and 40 is taken off: "45" gives F and day 05.
    d.sesso = giorno > 40 ? "F" : "M";
    if (giorno > 40)
        giorno -= 40;
    d.data = Funzioni::DueCifre(giorno) + "/" + mese + "/" + anno;
    // Positions 11–14 are looked up as the birthplace. When no row matches, the place is left
    // empty.
    db::Recordset rs = c.open("SELECT DESCRIZION, CD_PROV FROM T_COMUNICF WHERE KEY_TAB = ?", {cf.substr(11, 4)});
    if (!rs.eof())
        d.luogo = Funzioni::TogliNull(rs.field("DESCRIZION")) + " (" + Funzioni::TogliNull(rs.field("CD_PROV")) + ")";
    return d;
}

std::optional<std::string> CercaEsistente(db::Connection &c, const std::string &agenzia, Colonna colonna,
                                          const std::string &valore, std::optional<int> mostrato)
{
    // Returns the code of the lowest-progressive customer holding the value. It returns nothing
    // when no customer holds it, or when any of them is the one shown (mostrato).
    const std::string sql = colonna == Colonna::ACF
        ? "SELECT ACOD, APROG FROM ANAGRAFE WHERE OCOD = ? AND ACF = ? ORDER BY APROG"
        : "SELECT ACOD, APROG FROM ANAGRAFE WHERE OCOD = ? AND ACOD = ? ORDER BY APROG";
    db::Recordset rs = c.open(sql, {agenzia, valore});
    if (rs.eof())
        return std::nullopt;
    for (; !rs.eof(); rs.moveNext())
        if (mostrato && rs.field("APROG").toInt() == *mostrato)
            return std::nullopt;
    rs.moveFirst();
    return rs.field("ACOD").toText();
}

// ---- Deletion ---------------------------------------------------------------------

std::optional<std::string> MotivoNonEliminabile(db::Connection &c, const std::string &agenzia,
                                                const std::string &codice)
{
    // A code counts as named when it appears anywhere inside either column's text.
    const auto nomina = [&](const db::Recordset &rs, const char *a, const char *b) {
        return rs.field(a).toText().find(codice) != std::string::npos
            || rs.field(b).toText().find(codice) != std::string::npos;
    };
    // Registrations are checked before operations; the first match decides the message.
    for (db::Recordset rs = c.open("SELECT RCDV, RCDC FROM REGAUI WHERE OCOD = ? ORDER BY RPROG", {agenzia});
         !rs.eof(); rs.moveNext())
        if (nomina(rs, "RCDV", "RCDC"))
            return "L'anagrafica selezionata è collegata a registrazioni AUI. Cancellazione impossibile";
    for (db::Recordset rs = c.open("SELECT OPCDV, OPCDC FROM OPERAZIONI WHERE OCOD = ? ORDER BY OPROG", {agenzia});
         !rs.eof(); rs.moveNext())
        if (nomina(rs, "OPCDV", "OPCDC"))
            return "L'anagrafica selezionata è collegata a OPERAZIONI. Cancellazione impossibile";
    return std::nullopt;
}

std::vector<Riferimento> ChiLaIndica(db::Connection &c, const std::string &agenzia, const std::string &codice)
{
    std::vector<Riferimento> riferimenti;
    // The code is trimmed, and an empty code finds nothing without a query.
    const std::string cercato = trim(codice);
    if (cercato.empty())
        return riferimenti;
    db::Recordset rs = c.open("SELECT ACOD, ARAG, ATP, ACDFIR, ACDTIT1, ACDTIT2, ACDTIT3 FROM ANAGRAFE "
                              "WHERE OCOD = ? AND ACOD <> ? AND (TRIM(ACDFIR) = ? OR TRIM(ACDTIT1) = ? "
                              "OR TRIM(ACDTIT2) = ? OR TRIM(ACDTIT3) = ?) ORDER BY ACOD, APROG",
                              {agenzia, cercato, cercato, cercato, cercato, cercato});
    for (; !rs.eof(); rs.moveNext()) {
        Riferimento r{trim(rs.field("ACOD").toText()), trim(rs.field("ARAG").toText()),
                      trim(rs.field("ATP").toText())};
        // One entry per column that names the code: titolare 0 is ACDFIR and 1–3 are the holders.
        // A customer naming it twice gives two entries.
        for (int i = 0; i <= 3; ++i) {
            const char *colonna = i == 0 ? "ACDFIR" : i == 1 ? "ACDTIT1" : i == 2 ? "ACDTIT2" : "ACDTIT3";
            if (trim(rs.field(colonna).toText()) != cercato)
                continue;
            r.titolare = i;
            riferimenti.push_back(r);
        }
    }
    return riferimenti;
}

std::string MessaggioEliminazioneModificata(const std::string &codice, const std::string &nome, bool mostrata)
{
    return "L'anagrafica " + codice + " " + nome + " è stata modificata nel frattempo da un'altra postazione: non "
        + "è stata eliminata" + (mostrata ? " e l'anagrafica viene mostrata com'è ora nell'archivio." : ".");
}

std::string MessaggioEliminazioneSparita(const std::string &codice, const std::string &nome)
{
    return "L'anagrafica " + codice + " " + nome + " non è più nell'archivio: è stata eliminata o sostituita "
        + "nel frattempo (da un altro utente, da un'importazione o da un ripristino). Nessuna anagrafica è stata "
        + "eliminata.";
}

// Deletions wait for a save of the agency in progress, which has checked
// that its row is its own and is about to write it.
EsitoEliminazione Elimina(db::Connection &c, const std::string &agenzia, const std::optional<RigaCaricata> &riga)
{
    EsitoEliminazione esito;
    // With no loaded row, nothing is locked or deleted.
    if (!riga) {
        esito.tipo = EsitoEliminazione::Tipo::NienteCaricato;
        return esito;
    }
    db::Transaction t(c);
    RichiediAgenzia(c, agenzia);
    c.lockAllocation("ANAGRAFE", agenzia);
    Caricamento::StatoRiga stato = Caricamento::RigaDaEliminare(
        c, "SELECT * FROM ANAGRAFE WHERE OCOD = ? AND APROG = ?", {agenzia, riga->APROG}, riga->colonne);
    // Another customer under the key (the code of a deleted one given to a
    // new one, an import, a restore): the customer shown is gone.
    if (stato == Caricamento::StatoRiga::Modificata && !rigaPropria(rigaBloccata(c, agenzia, riga->APROG), *riga))
        stato = Caricamento::StatoRiga::Sparita;
    if (stato != Caricamento::StatoRiga::ComeCaricata) {
        static_cast<Caricamento::EsitoEliminazione &>(esito) = Caricamento::EliminazioneRifiutata(
            stato, MessaggioEliminazioneSparita(trim(riga->ACOD), trim(riga->ARAG)),
            MessaggioEliminazioneModificata(trim(riga->ACOD), trim(riga->ARAG)));
        return esito;
    }
    const std::string codice = riga->ACOD;
    // Links are checked after the row check, so a conflict is reported before a link is.
    if (auto motivo = MotivoNonEliminabile(c, agenzia, codice)) {
        esito.tipo = EsitoEliminazione::Tipo::Collegata;
        esito.messaggio = std::move(*motivo);
        return esito;
    }
    // Holders are read before the row is deleted.
    std::vector<Titolare> titolari = archivio::TitolariCliente(c, agenzia, codice);
    c.execute("DELETE FROM ANAGRAFE WHERE OCOD = ? AND APROG = ?", {agenzia, riga->APROG});
    // Another customer still under the code (older data) keeps the folder.
    if (progressivoDelCodice(c, agenzia, codice))
        titolari.clear();
    // A folder to set apart: the lock of the folders before the commit,
    // held until it is moved (another program keeping it deletes nothing).
    std::optional<cartelle::Blocco> blocco;
    if (!titolari.empty() && CartellaPresente(CartellaCliente(agenzia, codice)))
        blocco.emplace(cartelle::Blocco::Necessario{});
    t.commit();
    // After the commit: a program that dies before this leaves the folder
    // under the code, and the code's next owner sets it apart first.
    if (!titolari.empty())
        esito.cartella = CartellaEliminata(titolari.front());
    return esito;
}

void EliminaVuote(db::Connection &c, const std::string &agenzia)
{
    db::Transaction t(c);
    // Without RichiediAgenzia, unlike the single delete, this deletes only under the customers'
    // allocation.
    c.lockAllocation("ANAGRAFE", agenzia);
    // A blank name is missing or empty: two look-ups on the name index
    // instead of reading every customer of the agency.
    c.execute("DELETE FROM ANAGRAFE WHERE OCOD = ? AND ARAG IS NULL AND COALESCE(ACF, '') = ''", {agenzia});
    c.execute("DELETE FROM ANAGRAFE WHERE OCOD = ? AND ARAG = '' AND COALESCE(ACF, '') = ''", {agenzia});
    t.commit();
}

void EliminaVuota(db::Connection &c, const std::string &agenzia, const RigaCaricata &riga)
{
    // If the row changed, this returns without a commit. The delete also repeats the blank test in
    // SQL, so a row that gained a name or tax code stays.
    db::Transaction t(c);
    RichiediAgenzia(c, agenzia);
    c.lockAllocation("ANAGRAFE", agenzia);
    if (Caricamento::RigaDaEliminare(c, "SELECT * FROM ANAGRAFE WHERE OCOD = ? AND APROG = ?",
                                     {agenzia, riga.APROG}, riga.colonne)
        != Caricamento::StatoRiga::ComeCaricata)
        return;
    c.execute("DELETE FROM ANAGRAFE WHERE OCOD = ? AND APROG = ? AND COALESCE(ARAG, '') = '' "
              "AND COALESCE(ACF, '') = ''",
              {agenzia, riga.APROG});
    t.commit();
}

// ---- Risk answers ------------------------------------------------------------------

std::vector<RispostaRischio> RisposteRischio(db::Connection &c, const std::string &agenzia, int aspetto)
{
    std::vector<RispostaRischio> v;
    // Answers of aspect 3 have TRTIPO "A3", ordered by TRCOD. The default is the row whose TRDEF
    // is exactly "Default".
    db::Recordset rs = c.open("SELECT TRDES, TRVAL, TRDEF FROM TBRIS WHERE OCOD = ? AND TRTIPO = ? ORDER BY TRCOD",
                              {agenzia, "A" + std::to_string(aspetto)});
    for (; !rs.eof(); rs.moveNext())
        v.push_back({Funzioni::TogliNull(rs.field("TRDES")), Funzioni::TogliNull(rs.field("TRVAL")),
                     rs.field("TRDEF").toText() == "Default"});
    return v;
}

// ---- Code tables -------------------------------------------------------------------

std::string Descrizione(db::Connection &c, const std::string &tipo, const std::string &codice)
{
    // An empty code gives an empty description without a query, and so does a code with no row.
    if (codice.empty())
        return {};
    db::Recordset rs = c.open("SELECT DES FROM TABELLE WHERE TIPO = ? AND COD = ? ORDER BY COD", {tipo, codice});
    return rs.eof() ? std::string() : Funzioni::TogliNull(rs.field("DES"));
}

} // namespace vel::Anagrafe
