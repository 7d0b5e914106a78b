// Rows of the AUI register: validation, rectification test, load, saves and
// annulment.
#include "archivio/registro.h"

#include "common/agenzia_in_archivio.h"
#include "common/errori.h"
#include "common/funzioni.h"
#include "common/ricerca.h"
#include "platform/db/database.h"
#include "platform/formats.h"
#include "platform/vbstring.h"

namespace vel::RegistroAUI {

namespace {

// Lets rows opened with it be changed with set/update. They are keyed on OCOD and RPROG, the same
// pair every lookup here uses.
const db::Updatable tabellaRegistro{"REGAUI", {"OCOD", "RPROG"}};

// A column as text with Null passed through TogliNull. Used where a Null and a stored value are
// read alike.
std::string campo(const db::Recordset &rs, const char *nome)
{
    return Funzioni::TogliNull(rs.field(nome));
}

// Unlike campo, keeps Null apart: it gives nothing for Null, so RecordDiverso can leave a Null
// column out of the comparison.
std::optional<std::string> testoSalvato(const db::Recordset &rs, const char *nome)
{
    const db::Value v = rs.field(nome);
    if (v.isNull())
        return std::nullopt;
    return v.toText();
}

// The number typed in an amount box: 0 for a blank text, nothing for a text
// that is no number.
std::optional<double> importo(const std::string &t)
{
    // A blank or spaces-only text counts as 0.0. So a blank vimp fails as a zero amount, while a
    // blank vimpc passes.
    if (vb::Trim(t).empty())
        return 0.0;
    // Any other text goes to the number parser, whose empty result marks a text that is no number.
    return fmt::leggiNumero(t);
}

// The row under the key; `bloccata`: re-read for a save that checks it
// and writes it, locked until the transaction ends.
db::Recordset rigaPerChiave(db::Connection &c, const std::string &agenzia, int rprog, bool bloccata = false)
{
    // The lock clause is added only for the locked re-read. The unlocked reads that refresh
    // esito.riga or open a fresh key take no extra lock.
    const std::string blocco = bloccata ? Caricamento::ClausolaBlocco(c) : std::string();
    return c.open("SELECT * FROM REGAUI WHERE OCOD = ? AND RPROG = ?" + blocco, {agenzia, rprog}, tabellaRegistro);
}

// The columns Carica reads: a save writes over the row only while each
// still holds what was loaded.
const std::vector<std::string_view> colonneCaricate = {
    "RPROG", "RDT", "RDTI", "RNUM", "OPNUM", "RDIV", "RTIPOD", "RCAU", "RIMP", "RIMPC",
    "RTMP", "RNOTE", "RPRA", "RCDV", "RCDC", "RCDV1D", "RCDC1D", "RCS", "RCSD", "RCSDT",
};

RigaCaricata identita(const db::Recordset &rs)
{
    // The identity: number, date through InvertiData, parties and state. colonne is left empty, so
    // stessaRiga compares only these five.
    return RigaCaricata{campo(rs, "RNUM"), Funzioni::InvertiData(campo(rs, "RDT")), campo(rs, "RCDV"),
                        campo(rs, "RCDC"), campo(rs, "RCS"), {}};
}

// The current row as a registration loaded from it keeps it.
RigaCaricata rigaCaricata(const db::Recordset &rs)
{
    // Adds the values of colonneCaricate to the identity. These are what a later save or annulment
    // checks with Uguali.
    RigaCaricata r = identita(rs);
    r.colonne = Caricamento::ValoriCaricati(rs, colonneCaricate);
    return r;
}

// The row under the key is no longer the one the registration was loaded
// from (or is gone).
bool sostituita(const db::Recordset &rs, const DatiRegistrazione &r)
{
    // False without caricata, so a registration never loaded is never refused here. A missing row,
    // or another identity under the same key, counts as replaced.
    return r.caricata && (rs.eof() || !identita(rs).stessaRiga(*r.caricata));
}

// The row is still the one loaded, but a column the registration read was
// changed after it was loaded.
bool modificata(const db::Recordset &rs, const DatiRegistrazione &r)
{
    // Called after sostituita, so the row is known to be the same registration. Any loaded column
    // that differs makes this true.
    return r.caricata && !r.caricata->colonne.Uguali(rs);
}

// The state, its description and its date are written together, so a row never carries a state
// with a stale description.
void statoRiga(db::Recordset &rs, const char *cs, const char *csd, const std::string &csdt)
{
    rs.set("RCS", cs);
    rs.set("RCSD", csd);
    rs.set("RCSDT", csdt);
}

// Sets only the key columns. The caller fills the rest before update.
void nuovaRiga(db::Recordset &rs, const std::string &agenzia, int rprog)
{
    rs.addNew();
    rs.set("OCOD", agenzia);
    rs.set("RPROG", rprog);
}

// The registration's own columns, RICAUI included, in the row's order.
void scriviCampi(db::Connection &c, const std::string &agenzia, db::Recordset &rs, const DatiRegistrazione &r)
{
    // ric gathers the values the search text is built from. RCAU is trimmed and RIMP converted
    // once here, so the stored columns and RICAUI agree.
    CampiRegistrazione ric;
    ric.RNUM = r.VNUM;
    ric.RDT = Funzioni::InvertiData(r.VDT);
    ric.RCAU = vb::Trim(r.VCAU);
    ric.RIMP = Funzioni::Valore(r.vimp);
    ric.RTMP = r.vtmp;
    ric.RPRA = r.vpra;
    ric.RCDV = r.RCDV;
    ric.RCDC = r.RCDC;
    rs.set("RDT", ric.RDT);
    rs.set("RDTI", Funzioni::InvertiData(r.vdti));
    // Each date is stored twice: RDT and RDTI converted, RDTV and RDTIV as shown. Attiva searches
    // by RDTV.
    rs.set("RDTV", r.VDT);
    rs.set("RDTIV", r.vdti);
    rs.set("RNUM", ric.RNUM);
    rs.set("OPNUM", r.vOPNUM);
    rs.set("RDIV", r.vdiv);
    rs.set("RTIPOD", r.vtipod);
    rs.set("RCAU", ric.RCAU);
    rs.set("RIMP", *ric.RIMP);
    rs.set("RIMPC", Funzioni::Valore(r.vimpc));
    rs.set("RTMP", ric.RTMP);
    rs.set("RNOTE", r.vnote);
    rs.set("RPRA", ric.RPRA);
    rs.set("RCDC", r.RCDC);
    rs.set("RCDV", r.RCDV);
    rs.set("RCDC1D", r.RCDC1D);
    rs.set("RCDV1D", r.RCDV1D);
    // The party names for RICAUI come through the same connection, so they are read inside the
    // save's transaction.
    rs.set("RICAUI", TestoRicercaAUI(ric, ClientiDaDatabase(c, agenzia)));
}

// The number of an active row as stored; "" for a new or inactive row.
std::string numeroAttivo(const db::Recordset &rs)
{
    // A new row or a missing key has no number to keep.
    if (rs.eof())
        return {};
    const std::string cs = campo(rs, "RCS");
    // Only states "0" and "1" are active. An annulled ("2") or replaced ("3") row gives "", so its
    // number gets no priority.
    return cs == "0" || cs == "1" ? campo(rs, "RNUM") : std::string();
}

// The number the row `rprog` is written under, settled inside the save's
// transaction: the one shown unless another active row holds it. `proprio`:
// the number the row already carries as an active row, which stays its own.
void numera(db::Connection &c, const std::string &agenzia, DatiRegistrazione &d, int rprog,
            const std::string &proprio, EsitoSalvataggio &esito)
{
    // The number is kept without asking the numbering only when the row already holds it as
    // active. Example: proprio "12", VNUM "12" keeps "12"; proprio "" or "11" asks
    // NumeroAlSalvataggio.
    const std::string numero = !proprio.empty() && proprio == d.VNUM
        ? d.VNUM
        : Operazioni::NumeroAlSalvataggio(c, agenzia, Operazioni::Numerazione::Registro, d.VNUM, d.VDT, rprog);
    // A change is reported only when a number was shown. An empty VNUM that receives a number is
    // not reported.
    if (numero != d.VNUM && !d.VNUM.empty()) {
        esito.numeroCambiato = true;
        esito.numeroProposto = d.VNUM;
    }
    // dati then carries the settled number into scriviCampi and into esito.RNUM.
    d.VNUM = numero;
}

} // namespace

const std::vector<std::string> &TipiRegistrazione()
{
    // Entries are "code=label"; TipoPredefinito equals the first one.
    static const std::vector<std::string> l{"0=Normale", "1=Frazionata", "2=Multipla", "3=Connessa"};
    return l;
}

const std::vector<std::string> &Causali()
{
    // Two entries share code 8299. The causal is stored as the whole trimmed text, so they stay
    // distinct.
    static const std::vector<std::string> l{"8201 Contratto PRELIMINARE", "8202 Contratto DEFINITIVO",
                                            "8299 Contratto di LOCAZIONE", "8299 Altro Contratto"};
    return l;
}

std::string MsgCausale()
{
    return "Causale non valida. \r\nScegliere tra Contratto \r\n"
           "DEFINITIVO (Rogito) o PRELIMINARE (Compromesso) o ALTRO\r\n"
           "E' possibile modificare la descrizione della causale";
}

std::string MsgDifferenza(long long giorni)
{
    return "La differenza tra la data di REGISTRAZIONE e la data Operazione è maggiore di 30 giorni. "
           "Differenza: "
        + std::to_string(giorni) + " giorni.";
}

std::string MsgChiaveCambiata(int proposta, int salvata)
{
    return "La chiave " + std::to_string(proposta)
        + " proposta per la nuova registrazione è stata assegnata nel frattempo a un'altra registrazione: "
          "la registrazione è salvata con la chiave "
        + std::to_string(salvata) + ".";
}

std::string MsgNumeroCambiato(const std::string &proposto, const std::string &salvato)
{
    return "Il numero " + proposto + " è già stato usato da un'altra registrazione: la registrazione è salvata "
           "con il numero " + salvato + ".";
}

// ---- Validation ---------------------------------------------------------------------

std::optional<long long> GiorniTra(const std::string &dataOperazione, const std::string &dataRegistrazione)
{
    // Both dates are parsed as Italian dates. If either is invalid, the result is nothing, which
    // ControllaAUI treats as neither an order error nor a warning.
    const QDate op = fmt::leggiDataItaliana(dataOperazione);
    const QDate reg = fmt::leggiDataItaliana(dataRegistrazione);
    if (!op.isValid() || !reg.isValid())
        return std::nullopt;
    // Positive when the registration follows the operation. Example: operation 01/03/2024,
    // registration 05/03/2024 gives 4.
    return op.daysTo(reg);
}

EsitoControllo ControllaAUI(DatiRegistrazione &r)
{
    EsitoControllo esito;
    // Records the field and message on esito and returns it. Each check therefore ends the
    // validation at its first failure, with ok still false.
    auto errore = [&](Campo campo, std::string messaggio) {
        esito.campo = campo;
        esito.messaggio = std::move(messaggio);
        return esito;
    };
    // Both dates are required: the date order below needs them.
    for (auto [data, campo, messaggio] : {std::tuple{&r.VDT, Campo::VDT, MsgDataRegistrazione},
                                          std::tuple{&r.vdti, Campo::vdti, MsgDataOperazione}}) {
        // Each date is required and rewritten in normal form before the next is checked. So a
        // failing vdti leaves VDT already rewritten.
        const Operazioni::DataControllata d = Operazioni::ControllaData(*data, true);
        if (!d.valida)
            return errore(campo, messaggio);
        *data = d.normale;
    }
    // An amount that is no number is reported here, not by the save.
    const auto imp = importo(r.vimp);
    // Nothing (not a number) and 0.0 (zero or blank) fail alike. A negative amount passes.
    if (!imp || *imp == 0.0)
        return errore(Campo::vimp, MsgImporto);
    // Only the parse is checked, so zero or blank is accepted for the cash part.
    if (!importo(r.vimpc))
        return errore(Campo::vimpc, MsgImporto);
    if (r.vtipod.empty())
        return errore(Campo::vtipod, MsgTipo);
    if (vb::Trim(r.VCAU).empty())
        return errore(Campo::VCAU, MsgCausale());
    if (vb::Trim(r.vtmp).empty())
        return errore(Campo::vtmp, MsgMezziPagamento);
    const auto giorni = GiorniTra(r.vdti, r.VDT);
    // A registration dated before the operation is an error on VDT. Example: operation 10/03,
    // registration 05/03 gives -5.
    if (giorni && *giorni < 0)
        return errore(Campo::VDT, MsgOrdineDate);
    // More than 30 days only warns, and ok is still set. Example: 31 days gives avviso 31; exactly
    // 30 gives none.
    if (giorni && *giorni > 30)
        esito.avviso = *giorni;
    esito.ok = true;
    return esito;
}

bool RecordDiverso(const DatiRegistrazione &mostrata, const Riga &salvata)
{
    // A Null stored amount never differs. A shown text that is no number always differs. Otherwise
    // the parsed value must equal the stored double exactly.
    auto numeroDiverso = [](const std::string &testo, const std::optional<double> &colonna) {
        if (!colonna)
            return false;
        const auto n = importo(testo);
        return !n || *n != *colonna;
    };
    // A Null stored text never differs. Otherwise the texts must match exactly, with no trimming
    // here.
    auto testoDiverso = [](const std::string &testo, const std::optional<std::string> &colonna) {
        return colonna && testo != *colonna;
    };
    // Only the causal is trimmed before comparing, as scriviCampi trims it when writing.
    return numeroDiverso(mostrata.vimp, salvata.rimp) || numeroDiverso(mostrata.vimpc, salvata.rimpc)
        || testoDiverso(mostrata.vdiv, salvata.rdiv) || testoDiverso(mostrata.vtmp, salvata.rtmp)
        || testoDiverso(vb::Trim(mostrata.VCAU), salvata.rcau);
}

// ---- Reading ------------------------------------------------------------------------

std::optional<Riga> Carica(db::Connection &c, const std::string &agenzia, int rprog)
{
    // An unlocked read without the Updatable, as nothing is written here.
    db::Recordset rs = c.open("SELECT * FROM REGAUI WHERE OCOD = ? AND RPROG = ?", {agenzia, rprog});
    if (rs.eof())
        return std::nullopt;
    Riga riga;
    DatiRegistrazione &d = riga.dati;
    d.RPROG = static_cast<int>(rs.field("RPROG").toInt());
    d.VDT = Funzioni::InvertiData(campo(rs, "RDT"));
    d.vdti = Funzioni::InvertiData(campo(rs, "RDTI"));
    d.VNUM = campo(rs, "RNUM");
    d.vOPNUM = campo(rs, "OPNUM");
    d.vdiv = campo(rs, "RDIV");
    d.vtipod = campo(rs, "RTIPOD");
    d.VCAU = campo(rs, "RCAU");
    // The amounts are kept as numbers for the display texts below. Whether the columns were Null
    // is recorded separately.
    riga.RIMP = rs.field("RIMP").toDouble();
    riga.RIMPC = rs.field("RIMPC").toDouble();
    d.vimp = fmt::numeroItaliano(riga.RIMP);
    d.vimpc = fmt::numeroItaliano(riga.RIMPC);
    d.vtmp = campo(rs, "RTMP");
    d.vnote = campo(rs, "RNOTE");
    d.vpra = campo(rs, "RPRA");
    // The party codes use toText rather than campo, so they skip TogliNull.
    d.RCDV = rs.field("RCDV").toText();
    d.RCDC = rs.field("RCDC").toText();
    d.RCDV1D = rs.field("RCDV1D").toText();
    d.RCDC1D = rs.field("RCDC1D").toText();
    riga.RCS = campo(rs, "RCS");
    riga.RCSD = campo(rs, "RCSD");
    riga.RCSDT = campo(rs, "RCSDT");
    // rimp and rimpc are set only for non-Null columns, so RecordDiverso skips a Null amount.
    if (!rs.field("RIMP").isNull())
        riga.rimp = riga.RIMP;
    if (!rs.field("RIMPC").isNull())
        riga.rimpc = riga.RIMPC;
    riga.rdiv = testoSalvato(rs, "RDIV");
    riga.rtmp = testoSalvato(rs, "RTMP");
    riga.rcau = testoSalvato(rs, "RCAU");
    // Captured from the same read, so the next save can check that the row is unchanged.
    d.caricata = rigaCaricata(rs);
    return riga;
}

std::optional<int> Attiva(db::Connection &c, const std::string &agenzia, const std::string &opnum,
                          const std::string &opauidatav)
{
    // Matches only active rows ("0", "1") with that operation number and shown registration date.
    // ORDER BY RPROG makes the lowest key the answer when several match.
    db::Recordset rs = c.open("SELECT RPROG FROM REGAUI WHERE RCS IN ('0', '1') AND OCOD = ? AND OPNUM = ? "
                              "AND RDTV = ? ORDER BY RPROG",
                              {agenzia, opnum, opauidatav});
    if (rs.eof())
        return std::nullopt;
    return static_cast<int>(rs.field(0).toInt());
}

std::string DescrizioneDivisa(db::Connection &c, const std::string &codice)
{
    // An empty code returns "" without a query.
    if (codice.empty())
        return {};
    // Only the first row read is used, with Null passed through TogliNull.
    db::Recordset rs = c.open("SELECT DES FROM TABELLE WHERE TIPO = 'DIV' AND COD = ? ORDER BY COD", {codice});
    return rs.eof() ? std::string() : Funzioni::TogliNull(rs.field(0));
}

// ---- Saving ---------------------------------------------------------------------------

EsitoSalvataggio RegistraDaOperazione(db::Connection &c, const std::string &agenzia, const DatiRegistrazione &r,
                                      bool nuova, const Operazioni::ChiaveOperazione &marca)
{
    EsitoSalvataggio esito;
    int rprog = r.RPROG;
    // A copy, because the OPNUM lookup and numera rewrite it. r keeps caricata and the shown
    // number for the checks and the messages.
    DatiRegistrazione dati = r;
    try {
        db::Transaction t(c);
        // Its AgenziaAssente is rethrown by the handler below rather than turned into an Errore
        // result.
        RichiediAgenzia(c, agenzia);
        // Taken before the key and the number are checked or allocated below.
        c.lockAllocation("REGAUI", agenzia);
        // The registration names the operation it marks by that operation's
        // stored number.
        if (!marca.perNumero) {
            // When marca names the operation by key, its stored OPNUM replaces the shown one. If
            // no such operation exists, the shown number stays.
            db::Recordset op = c.open("SELECT OPNUM FROM OPERAZIONI WHERE OCOD = ? AND OPROG = ?",
                                      {agenzia, marca.OPROG});
            if (!op.eof())
                dati.vOPNUM = campo(op, "OPNUM");
        }
        db::Recordset rs = rigaPerChiave(c, agenzia, rprog, true);
        // Only a stored registration is checked. sostituita and modificata are both false without
        // caricata.
        if (!nuova && sostituita(rs, r)) {
            esito.tipo = EsitoSalvataggio::Tipo::Sostituita;
            esito.errore = MsgRigaSostituita(r.caricata->RNUM);
            return esito;
        }
        if (!nuova && modificata(rs, r)) {
            esito.tipo = EsitoSalvataggio::Tipo::Modificata;
            esito.errore = MsgRigaModificata(r.caricata->RNUM);
            return esito;
        }
        // A fresh key is taken when a new registration's key now holds a row, or when the key is 0
        // or less. chiaveCambiata is set only for a positive proposal, so key 0 gets a fresh key
        // without a warning.
        if ((nuova && !rs.eof()) || rprog <= 0) {
            // The key proposed for the new registration went to another row
            // in the meantime: the new registration takes a fresh one.
            esito.chiaveCambiata = rprog > 0;
            esito.chiaveProposta = rprog;
            rprog = Operazioni::NuovoProgressivo(c, agenzia, Operazioni::Progressivo::Registro);
            // Re-read unlocked under the fresh key; an empty result leads to adding the row below.
            rs = rigaPerChiave(c, agenzia, rprog);
        }
        // Both values are read before nuovaRiga and the writes, so they describe the row as it was
        // stored.
        const bool aggiunta = rs.eof();
        const std::string proprio = numeroAttivo(rs);
        if (aggiunta)
            nuovaRiga(rs, agenzia, rprog);
        // Runs before scriviCampi so the settled number is the one written.
        numera(c, agenzia, dati, rprog, proprio, esito);
        // This save always writes state "0" with no date, whatever state the row had.
        statoRiga(rs, "0", MaiModificata, "");
        scriviCampi(c, agenzia, rs, dati);
        rs.update();
        // Marks the operation with the registration date inside the same transaction.
        Operazioni::MarcaRegistrata(c, agenzia, marca, dati.VDT);
        // Re-read after update, so esito.riga holds the row as stored and can serve as the
        // registration's next caricata.
        esito.riga = rigaCaricata(rigaPerChiave(c, agenzia, rprog));
        t.commit();
        // tipo is set only after commit. If commit throws, the result is an Errore with the
        // database's text.
        esito.tipo = aggiunta ? EsitoSalvataggio::Tipo::Aggiunta : EsitoSalvataggio::Tipo::Riscritta;
    } catch (const AgenziaAssente &) {
        // A missing agency reaches the caller. Any other std::exception becomes a fresh Errore
        // result that keeps only the text.
        throw;
    } catch (const std::exception &e) {
        EsitoSalvataggio errore;
        errore.errore = errori::testo(e);
        return errore;
    }
    // Set only on the normal path. Early Sostituita or Modificata returns carry just tipo and
    // errore.
    esito.RPROG = rprog;
    esito.RNUM = dati.VNUM;
    return esito;
}

std::string MsgRigaModificata(const std::string &rnum, bool mostrata)
{
    return "La registrazione " + rnum + " è stata modificata nel frattempo da un'altra postazione: le modifiche non "
        "sono state registrate"
        + std::string(mostrata ? " e la registrazione viene mostrata com'è ora nell'archivio." : ".");
}

std::string MsgRigaSostituita(const std::string &rnum)
{
    return "La registrazione " + rnum + " non è più nell'archivio come era stata caricata: è stata eliminata o "
        "sostituita nel frattempo (da un altro utente, da un'importazione o da un ripristino). Le modifiche non "
        "sono state registrate.";
}

EsitoSalvataggio RegistraDaRegistro(db::Connection &c, const std::string &agenzia, const DatiRegistrazione &r,
                                    bool manutenzione, const std::string &oggi)
{
    EsitoSalvataggio esito;
    DatiRegistrazione dati = r;
    try {
        db::Transaction t(c);
        RichiediAgenzia(c, agenzia);
        c.lockAllocation("REGAUI", agenzia);
        // A locked read under the row's own key. This save never adds a row under that key.
        db::Recordset rs = rigaPerChiave(c, agenzia, r.RPROG, true);
        // Checked on every call, unlike RegistraDaOperazione. Without caricata both checks are
        // false, and only the eof test below decides.
        if (sostituita(rs, r)) {
            esito.tipo = EsitoSalvataggio::Tipo::Sostituita;
            esito.errore = MsgRigaSostituita(r.caricata->RNUM);
            return esito;
        }
        if (modificata(rs, r)) {
            esito.tipo = EsitoSalvataggio::Tipo::Modificata;
            esito.errore = MsgRigaModificata(r.caricata->RNUM);
            return esito;
        }
        // With caricata, a missing row was already reported as Sostituita, so NessunaRiga arises
        // only without caricata.
        if (rs.eof()) {
            esito.tipo = EsitoSalvataggio::Tipo::NessunaRiga;
            return esito;
        }
        // Reads only the five columns RecordDiverso compares, with Null kept as nothing.
        Riga salvata;
        if (!rs.field("RIMP").isNull())
            salvata.rimp = rs.field("RIMP").toDouble();
        if (!rs.field("RIMPC").isNull())
            salvata.rimpc = rs.field("RIMPC").toDouble();
        salvata.rdiv = testoSalvato(rs, "RDIV");
        salvata.rtmp = testoSalvato(rs, "RTMP");
        salvata.rcau = testoSalvato(rs, "RCAU");
        // In maintenance mode a changed registration is still rewritten in place.
        const bool rettifica = RecordDiverso(r, salvata) && !manutenzione;
        // Read before the state becomes "3". Example: a row "0" with RNUM "12", rectified with
        // VNUM "12", lets the substitute keep "12".
        const std::string proprio = numeroAttivo(rs);
        int rprog = r.RPROG;
        if (rettifica) {
            // The old row keeps its data and is marked as replaced; the
            // substitute carries what is shown.
            statoRiga(rs, "3", Sostituita, oggi);
            // The old row is updated before the new key is drawn, and only its state columns
            // change.
            rs.update();
            rprog = Operazioni::NuovoProgressivo(c, agenzia, Operazioni::Progressivo::Registro);
            // Numbered under the substitute's key, before the substitute is written.
            numera(c, agenzia, dati, rprog, proprio, esito);
            // An unlocked read under the fresh key, then a new row added there in state "1".
            db::Recordset sost = rigaPerChiave(c, agenzia, rprog);
            nuovaRiga(sost, agenzia, rprog);
            statoRiga(sost, "1", Sostitutiva, oggi);
            scriviCampi(c, agenzia, sost, dati);
            sost.update();
        } else {
            numera(c, agenzia, dati, rprog, proprio, esito);
            statoRiga(rs, "0", MaiModificata, "");
            scriviCampi(c, agenzia, rs, dati);
            rs.update();
        }
        // The operation is marked by the number in dati.vOPNUM, with no key lookup as in
        // RegistraDaOperazione.
        Operazioni::MarcaRegistrata(c, agenzia, Operazioni::ChiaveOperazione::Numero(dati.vOPNUM), dati.VDT);
        // rprog is the substitute after a rectification, or the same row otherwise.
        esito.riga = rigaCaricata(rigaPerChiave(c, agenzia, rprog));
        t.commit();
        esito.tipo = rettifica ? EsitoSalvataggio::Tipo::Rettificata : EsitoSalvataggio::Tipo::Riscritta;
        esito.RPROG = rprog;
        esito.RNUM = dati.VNUM;
    } catch (const AgenziaAssente &) {
        throw;
    } catch (const std::exception &e) {
        EsitoSalvataggio errore;
        errore.errore = errori::testo(e);
        return errore;
    }
    return esito;
}

std::string MsgAnnullamentoSostituita(const std::string &rnum)
{
    return "La registrazione " + rnum + " non è più nell'archivio come era stata caricata: è stata eliminata o "
        "sostituita nel frattempo (da un altro utente, da un'importazione o da un ripristino). Non è stata "
        "annullata.";
}

std::string MsgAnnullamentoModificata(const std::string &rnum, bool mostrata)
{
    return "La registrazione " + rnum + " è stata modificata nel frattempo da un'altra postazione: non è stata "
        "annullata" + std::string(mostrata ? " e la registrazione viene mostrata com'è ora nell'archivio." : ".");
}

EsitoAnnullamento Annulla(db::Connection &c, const std::string &agenzia, int rprog, const std::string &oggi,
                          const std::optional<RigaCaricata> &caricata)
{
    // With nothing to compare, nothing is annulled and no transaction is opened.
    if (!caricata) {
        EsitoAnnullamento esito;
        esito.tipo = EsitoAnnullamento::Tipo::NienteCaricato;
        return esito;
    }
    db::Transaction t(c);
    RichiediAgenzia(c, agenzia);
    // Only the row is locked; unlike the saves, no allocation lock is taken.
    db::Recordset rs = rigaPerChiave(c, agenzia, rprog, true);
    // Another registration under the key (or none) is a row replaced, as
    // for a save.
    const Caricamento::StatoRiga stato = rs.eof() || !identita(rs).stessaRiga(*caricata)
        ? Caricamento::StatoRiga::Sparita
        : caricata->colonne.Uguali(rs) ? Caricamento::StatoRiga::ComeCaricata : Caricamento::StatoRiga::Modificata;
    // Any state other than ComeCaricata returns before commit, so the annulment is not written.
    if (stato != Caricamento::StatoRiga::ComeCaricata)
        return Caricamento::EliminazioneRifiutata(stato, MsgAnnullamentoSostituita(caricata->RNUM),
                                                  MsgAnnullamentoModificata(caricata->RNUM));
    // Only the state columns change, to "2" dated oggi. The row keeps its data and its number.
    statoRiga(rs, "2", Annullata, oggi);
    rs.update();
    t.commit();
    return {};
}

} // namespace vel::RegistroAUI
