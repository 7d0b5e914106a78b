// The operation record: keys, day numbers, load, save, delete or annul,
// parties and the registration mark.
#include "archivio/operazione.h"

#include "archivio/titolari_cartelle.h"
#include "common/agenzia_in_archivio.h"
#include "common/cartelle_allegati.h"
#include "common/errori.h"
#include "common/giornale_cartelle.h"
#include "common/funzioni.h"
#include "common/ricerca.h"
#include "platform/clock.h"
#include "platform/db/database.h"
#include "platform/vbstring.h"

#include <QDate>

#include <algorithm>

namespace vel::Operazioni {

namespace {

const db::Updatable tabellaOperazioni{"OPERAZIONI", {"OCOD", "OPROG"}};
const db::Updatable tabellaRegistro{"REGAUI", {"OCOD", "RPROG"}};

bool soloCifre(std::string_view s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string campo(const db::Recordset &rs, const char *nome)
{
    return Funzioni::TogliNull(rs.field(nome));
}

} // namespace

int NuovoProgressivo(db::Connection &c, const std::string &agenzia, Progressivo tabella)
{
    return tabella == Progressivo::Operazioni ? Funzioni::NuovoProgressivo(c, agenzia, "OPERAZIONI", "OPROG")
                                              : Funzioni::NuovoProgressivo(c, agenzia, "REGAUI", "RPROG");
}

std::string PrefissoGiorno(std::string_view data)
{
    return Funzioni::PrefissoGiorno(data);
}

namespace {

// The next number of the day "yyddd" in the series: the day's highest
// counter plus one, whatever the rows' state. `data` names the day in the
// message of a full day.
std::string prossimoDelGiorno(db::Connection &c, const std::string &agenzia, Numerazione serie,
                              const std::string &prefisso, std::string_view data)
{
    return serie == Numerazione::Operazioni
        ? Funzioni::ProssimoNumeroGiorno(c, agenzia, "OPERAZIONI", "OPNUM", prefisso, data)
        : Funzioni::ProssimoNumeroGiorno(c, agenzia, "REGAUI", "RNUM", prefisso, data);
}

// The day "yyddd" of a seven-digit number; "" for any other text.
std::string giornoDelNumero(const std::string &numero)
{
    if (numero.size() != 7 || !soloCifre(numero))
        return {};
    return numero.substr(0, 5);
}

} // namespace

std::string NuovoNumero(db::Connection &c, const std::string &agenzia, Numerazione serie, std::string_view data)
{
    const std::string prefisso = PrefissoGiorno(data);
    if (prefisso.empty())
        throw ErroreNumerato(5, "Data non valida: " + std::string(data));
    return prossimoDelGiorno(c, agenzia, serie, prefisso, data);
}

bool NumeroOccupato(db::Connection &c, const std::string &agenzia, Numerazione serie, const std::string &numero,
                    int escluso)
{
    if (numero.empty())
        return false;
    db::Recordset rs = serie == Numerazione::Operazioni
        ? c.open("SELECT COUNT(*) FROM OPERAZIONI WHERE OCOD = ? AND OPNUM = ? AND OPROG <> ?",
                 {agenzia, numero, escluso})
        : c.open("SELECT COUNT(*) FROM REGAUI WHERE OCOD = ? AND RNUM = ? AND RCS IN ('0','1') AND RPROG <> ?",
                 {agenzia, numero, escluso});
    return rs.field(0).toInt() > 0;
}

std::string NumeroAlSalvataggio(db::Connection &c, const std::string &agenzia, Numerazione serie,
                                const std::string &proposto, const std::string &data, int escluso)
{
    if (!proposto.empty() && !NumeroOccupato(c, agenzia, serie, proposto, escluso))
        return proposto;
    std::string prefisso = giornoDelNumero(proposto);
    if (prefisso.empty())
        prefisso = PrefissoGiorno(data);
    if (prefisso.empty()) {
        if (proposto.empty())
            return proposto;
        throw ErroreNumerato(5, "Il numero " + proposto + " è già stato usato e la data non permette di darne un "
                                "altro: " + data);
    }
    return prossimoDelGiorno(c, agenzia, serie, prefisso, PrefissoGiorno(data) == prefisso ? data : proposto);
}

DataControllata ControllaData(std::string_view testo, bool obbligatoria)
{
    DataControllata esito;
    std::string valore(testo);
    if (!obbligatoria && valore.empty()) {
        esito.valida = true;
        return esito;
    }
    if (vb::Len(valore) == 9 && valore.size() > 1 && valore[1] == '/')
        valore = "0" + valore;
    const std::size_t len = vb::Len(valore);
    if (valore.empty() || len < 6 || len > 10)
        return esito;
    std::string cifre;
    for (char ch : valore) {
        if (ch >= '0' && ch <= '9') {
            if (cifre.size() == 8)
                return esito;
            cifre.push_back(ch);
        }
    }
    if (cifre.size() != 6 && cifre.size() != 8)
        return esito;
    auto due = [](std::string_view s) { return (s[0] - '0') * 10 + (s[1] - '0'); };
    if (cifre.size() == 6) {
        const std::string yy = cifre.substr(4, 2);
        const bool secolo20 = 2000 + due(yy) <= Clock::today().year();
        cifre = cifre.substr(0, 4) + (secolo20 ? "20" : "19") + yy;
    }
    const int giorno = due(std::string_view(cifre).substr(0, 2));
    const int mese = due(std::string_view(cifre).substr(2, 2));
    const int anno = std::stoi(cifre.substr(4, 4));
    if (mese < 1 || mese > 12 || giorno < 1 || giorno > QDate(anno, mese, 1).daysInMonth())
        return esito;
    esito.valida = true;
    esito.normale = cifre.substr(0, 2) + "/" + cifre.substr(2, 2) + "/" + cifre.substr(4, 4);
    return esito;
}

// ---- The record -----------------------------------------------------------------

namespace {

// The columns Carica reads: a save writes over the row only while each
// still holds what was loaded.
const std::vector<std::string_view> colonneCaricate = {
    "OPROG", "OPDATA", "OPDATAV", "OPNUM", "OPNATURA", "OPSCOPO", "OPDES", "OPRB",
    "OPLOCAZ", "OPCDV", "OPCDV1D", "OPCDC", "OPCDC1D", "OPAUI", "OPAUIDATAV", "OPANN",
};

// What tells the operation of the current row from another one.
Operazione::RigaCaricata identita(const db::Recordset &rs)
{
    return Operazione::RigaCaricata{campo(rs, "OPNUM"), rs.field("OPDES").toText(), campo(rs, "OPDATAV"),
                                    campo(rs, "OPCDV"), campo(rs, "OPCDC"), {}};
}

// The current row as a record loaded from it keeps it.
Operazione::RigaCaricata rigaCaricata(const db::Recordset &rs)
{
    Operazione::RigaCaricata r = identita(rs);
    r.colonne = Caricamento::ValoriCaricati(rs, colonneCaricate);
    return r;
}

} // namespace

std::optional<Operazione> Carica(db::Connection &c, const std::string &agenzia, int oprog)
{
    db::Recordset rs = c.open("SELECT * FROM OPERAZIONI WHERE OCOD = ? AND OPROG = ?", {agenzia, oprog});
    if (rs.eof())
        return std::nullopt;
    Operazione op;
    op.OPROG = static_cast<int>(rs.field("OPROG").toInt());
    op.OPDATAV = campo(rs, "OPDATAV");
    op.OPNUM = campo(rs, "OPNUM");
    op.OPNATURA = campo(rs, "OPNATURA");
    op.OPSCOPO = campo(rs, "OPSCOPO");
    op.OPDES = rs.field("OPDES").toText();
    op.OPRB = campo(rs, "OPRB");
    op.OPLOCAZ = campo(rs, "OPLOCAZ") == "1";
    op.OPCDV = campo(rs, "OPCDV");
    op.OPCDV1D = campo(rs, "OPCDV1D");
    op.OPCDC = campo(rs, "OPCDC");
    op.OPCDC1D = campo(rs, "OPCDC1D");
    op.OPAUI = campo(rs, "OPAUI");
    op.OPAUIDATAV = campo(rs, "OPAUIDATAV");
    op.OPANN = campo(rs, "OPANN");
    op.OPDATA = campo(rs, "OPDATA");
    op.caricata = rigaCaricata(rs);
    return op;
}

bool AncoraCaricata(db::Connection &c, const std::string &agenzia, int oprog,
                    const std::optional<Operazione::RigaCaricata> &caricata)
{
    if (!caricata)
        return true;
    db::Recordset rs = c.open("SELECT OPNUM, OPDES, OPDATAV, OPCDV, OPCDC FROM OPERAZIONI WHERE OCOD = ? AND OPROG = ?",
                              {agenzia, oprog});
    return !rs.eof() && identita(rs).stessaOperazione(*caricata);
}

std::string MessaggioSostituita(const std::string &opnum)
{
    return "L'operazione " + opnum + " non è più nell'archivio come era stata caricata: è stata eliminata o "
        "sostituita nel frattempo (da un altro utente, da un'importazione o da un ripristino). Le modifiche non "
        "sono state registrate.";
}

std::string MessaggioModificata(const std::string &opnum, bool mostrata)
{
    return "L'operazione " + opnum + " è stata modificata nel frattempo da un'altra postazione: le modifiche non "
        "sono state registrate" + (mostrata ? " e l'operazione viene mostrata com'è ora nell'archivio." : ".");
}

std::string MessaggioChiaveCambiata(int proposta, int salvata)
{
    return "Il progressivo " + std::to_string(proposta) + " è già stato usato: l'operazione è salvata con il "
           "progressivo " + std::to_string(salvata) + ".";
}

std::string MessaggioNumeroCambiato(const std::string &proposto, const std::string &salvato)
{
    return "Il numero " + proposto + " è già stato usato da un'altra operazione: l'operazione è salvata con il "
           "numero " + salvato + ".";
}

EsitoSalvataggio Salva(db::Connection &c, const std::string &agenzia, const Operazione &op, bool nuova)
{
    EsitoSalvataggio esito;
    if (op.OPROG <= 0 || op.OPROG > ChiaveMassima) {
        esito.rifiutata = true;
        esito.errore = ChiaveMancante;
        return esito;
    }
    int prog = op.OPROG;
    bool aggiunta = false;
    std::string numero, numeroPrima;
    // Held from before the commit until the folder has followed a new number.
    std::optional<cartelle::Blocco> blocco;
    try {
        db::Transaction t(c);
        RichiediAgenzia(c, agenzia);
        c.lockAllocation("OPERAZIONI", agenzia);
        const std::string sql =
            "SELECT * FROM OPERAZIONI WHERE OCOD = ? AND OPROG = ?" + Caricamento::ClausolaBlocco(c);
        db::Recordset rs = c.open(sql, {agenzia, prog}, tabellaOperazioni);
        if (!nuova && op.caricata
            && (rs.eof() || !identita(rs).stessaOperazione(*op.caricata))) {
            // The row this operation was loaded from is gone or is no longer
            // the one loaded: never write it back.
            esito.sostituita = true;
            esito.errore = MessaggioSostituita(op.caricata->OPNUM);
            return esito;
        }
        if (!nuova && op.caricata && !op.caricata->colonne.Uguali(rs)) {
            // Still this operation, but another workstation saved it after
            // it was loaded: its changes are never undone by this copy.
            esito.modificata = true;
            esito.errore = MessaggioModificata(op.caricata->OPNUM);
            return esito;
        }
        if (!rs.eof() && nuova) {
            // Another save took the key this new operation was given: never
            // overwrite that row.
            esito.chiaveCambiata = true;
            esito.chiaveProposta = prog;
            prog = NuovoProgressivo(c, agenzia, Progressivo::Operazioni);
            rs = c.open(sql, {agenzia, prog}, tabellaOperazioni);
        }
        // A number the row already carries stays its own.
        const std::string numeroSalvato = rs.eof() ? std::string() : campo(rs, "OPNUM");
        numeroPrima = numeroSalvato;
        if (rs.eof()) {
            rs.addNew();
            rs.set("OPAUI", "0");
            rs.set("OPAUIDATA", "");
            rs.set("OPANN", "0");
            aggiunta = true;
        }
        numero = !numeroSalvato.empty() && numeroSalvato == op.OPNUM
            ? op.OPNUM
            : NumeroAlSalvataggio(c, agenzia, Numerazione::Operazioni, op.OPNUM, op.OPDATAV, prog);
        esito.numeroCambiato = numero != op.OPNUM && !op.OPNUM.empty();
        esito.numeroProposto = esito.numeroCambiato ? op.OPNUM : std::string();
        // A number the window never showed: a folder under it is another
        // operation's leftover, set apart first.
        if (numero != op.OPNUM && !numero.empty() && numero != numeroSalvato)
            esito.avvisoCartella = LiberaCartellaOperazione(agenzia, numero);
        CampiOperazione campi;
        campi.OPNUM = numero;
        campi.OPDATA = Funzioni::InvertiData(op.OPDATAV);
        campi.OPNatura = op.OPNATURA;
        campi.OPScopo = op.OPSCOPO;
        campi.OPDES = op.OPDES;
        campi.OPCDV = op.OPCDV;
        campi.OPCDC = op.OPCDC;
        rs.set("OPROG", prog);
        rs.set("OCOD", agenzia);
        rs.set("OPDATA", campi.OPDATA);
        rs.set("OPDATAV", op.OPDATAV);
        rs.set("OPNUM", numero);
        rs.set("OPNATURA", op.OPNATURA);
        rs.set("OPSCOPO", op.OPSCOPO);
        rs.set("OPDES", op.OPDES);
        rs.set("OPRB", op.OPRB);
        rs.set("OPCOL", "");
        rs.set("OPLOCAZ", op.OPLOCAZ ? "1" : "0");
        rs.set("OPCDV", op.OPCDV);
        rs.set("OPCDV1D", op.OPCDV1D);
        rs.set("OPCDC", op.OPCDC);
        rs.set("OPCDC1D", op.OPCDC1D);
        rs.set("RICOPE", TestoRicercaOperazione(campi, ClientiDaDatabase(c, agenzia)));
        rs.update();
        // The row as written is what the record has loaded from now on.
        db::Recordset scritta = c.open("SELECT * FROM OPERAZIONI WHERE OCOD = ? AND OPROG = ?", {agenzia, prog});
        esito.riga = rigaCaricata(scritta);
        // The folder follows a new number after the commit: the lock of the
        // folders first (another program keeping it saves nothing).
        if (!numeroPrima.empty() && numero != numeroPrima && CartellaPresente(CartellaOperazione(agenzia, numeroPrima)))
            blocco.emplace(cartelle::Blocco::Necessario{});
        t.commit();
    } catch (const AgenziaAssente &) {
        throw;
    } catch (const std::exception &e) {
        esito.chiaveCambiata = false;
        esito.chiaveProposta = 0;
        esito.numeroCambiato = false;
        esito.numeroProposto.clear();
        esito.avvisoCartella.clear();
        esito.errore = errori::testo(e);
        return esito;
    }
    esito.salvata = true;
    esito.OPROG = prog;
    esito.OPNUM = numero;
    esito.aggiunta = aggiunta;
    // After the commit, as a delete does: a program that dies before this
    // leaves the folder under the old number, set apart when the number is
    // given again. Another operation still carrying the old number (older
    // data) keeps the folder.
    try {
        if (!numeroPrima.empty() && numero != numeroPrima
            && !NumeroOccupato(c, agenzia, Numerazione::Operazioni, numeroPrima, prog)) {
            const std::string avviso = SeguiNumeroOperazione(agenzia, numeroPrima, numero);
            if (!avviso.empty())
                esito.avvisoCartella += std::string(esito.avvisoCartella.empty() ? "" : "\r\n") + avviso;
        }
    } catch (const std::exception &e) {
        // The operation is saved: only its folder stays where it was.
        esito.avvisoCartella += std::string(esito.avvisoCartella.empty() ? "" : "\r\n")
            + "La cartella degli allegati dell'operazione resta sotto il numero " + numeroPrima + ": "
            + errori::testo(e);
    }
    return esito;
}

// ---- Delete or annul ----------------------------------------------------------

namespace {

// The operation's active register rows. The operation is read by its key:
// its stored number, not one shown, names its registrations. A number that
// another operation of the agency also carries (older data) names only the
// rows dated as this operation's registration, and only when it is marked.
// `bloccate`: read again by a delete that checks them and writes them,
// locked until its transaction ends.
db::Recordset registrazioniAttive(db::Connection &c, const std::string &agenzia, int oprog, std::string opnum,
                                  bool *marcata = nullptr, bool bloccate = false)
{
    std::string dataRegistrazione;
    bool segnata = false;
    {
        db::Recordset op = c.open("SELECT OPNUM, OPAUI, OPAUIDATAV FROM OPERAZIONI WHERE OCOD = ? AND OPROG = ?",
                                  {agenzia, oprog});
        if (!op.eof()) {
            opnum = campo(op, "OPNUM");
            segnata = campo(op, "OPAUI") == "1";
            dataRegistrazione = campo(op, "OPAUIDATAV");
        }
    }
    if (marcata)
        *marcata = segnata;
    std::string sql = "SELECT * FROM REGAUI WHERE OCOD = ? AND RCS IN ('0','1') AND (OPNUM = ? OR "
                      "(RNUM = ? AND (OPNUM IS NULL OR OPNUM = '')))";
    db::Params p{agenzia, opnum, opnum};
    if (opnum.empty()) {
        sql += " AND 1 = 0";
    } else if (NumeroOccupato(c, agenzia, Numerazione::Operazioni, opnum, oprog)) {
        sql += segnata ? " AND RDTV = ?" : " AND 1 = 0";
        if (segnata)
            p.push_back(dataRegistrazione);
    }
    sql += " ORDER BY RPROG";
    if (bloccate)
        sql += Caricamento::ClausolaBlocco(c);
    return c.open(sql, p, tabellaRegistro);
}

// Every column of the current register row, as read.
Caricamento::ValoriCaricati rigaRegistro(const db::Recordset &rs)
{
    std::vector<std::string> nomi;
    for (int i = 0; i < rs.fieldCount(); ++i)
        nomi.push_back(rs.fieldName(i));
    return Caricamento::ValoriCaricati(rs, std::vector<std::string_view>(nomi.begin(), nomi.end()));
}

// True when the rows `reg` (from its first) are the rows seen, in order,
// every column as read. Leaves `reg` on its first row.
bool righeComeViste(db::Recordset &reg, const std::vector<Caricamento::ValoriCaricati> &viste)
{
    bool uguali = reg.recordCount() == static_cast<long>(viste.size());
    for (std::size_t i = 0; uguali && i < viste.size(); ++i, reg.moveNext())
        uguali = viste[i].Uguali(reg);
    reg.moveFirst();
    return uguali;
}

} // namespace

RegistrazioneVista Registrazione(db::Connection &c, const std::string &agenzia, int oprog, const std::string &opnum)
{
    RegistrazioneVista vista;
    bool marcata = false;
    for (db::Recordset reg = registrazioniAttive(c, agenzia, oprog, opnum, &marcata); !reg.eof(); reg.moveNext())
        vista.righe.push_back(rigaRegistro(reg));
    vista.registrata = marcata || !vista.righe.empty();
    return vista;
}

std::string MessaggioEliminazioneSparita(const std::string &opnum, bool annullamento)
{
    return "L'operazione " + opnum + " non è più nell'archivio come era stata caricata: è stata eliminata o "
        "sostituita nel frattempo (da un altro utente, da un'importazione o da un ripristino). Nessuna operazione "
        "è stata " + (annullamento ? "annullata." : "eliminata.");
}

std::string MessaggioEliminazioneModificata(const std::string &opnum, bool annullamento, bool mostrata)
{
    return "L'operazione " + opnum + " è stata modificata nel frattempo da un'altra postazione: non è stata "
        + (annullamento ? "annullata" : "eliminata")
        + (mostrata ? " e l'operazione viene mostrata com'è ora nell'archivio." : ".");
}

EsitoEliminazione Elimina(db::Connection &c, const std::string &agenzia, int oprog, const std::string &opnum,
                          bool manutenzione, const std::string &oggi,
                          const std::optional<Operazione::RigaCaricata> &caricata,
                          const std::optional<RegistrazioneVista> &vista)
{
    EsitoEliminazione esito;
    try {
        db::Transaction t(c);
        // Always in this order: the agency, operations, then register.
        RichiediAgenzia(c, agenzia);
        c.lockAllocation("OPERAZIONI", agenzia);
        c.lockAllocation("REGAUI", agenzia);
        db::Recordset op = c.open("SELECT * FROM OPERAZIONI WHERE OCOD = ? AND OPROG = ?"
                                      + Caricamento::ClausolaBlocco(c),
                                  {agenzia, oprog}, tabellaOperazioni);
        // Another operation under the key (or none) is a row replaced, as
        // for a save.
        using Caricamento::StatoRiga;
        StatoRiga stato = StatoRiga::ComeCaricata;
        if (caricata)
            stato = op.eof() || !identita(op).stessaOperazione(*caricata) ? StatoRiga::Sparita
                : caricata->colonne.Uguali(op)                            ? StatoRiga::ComeCaricata
                                                                          : StatoRiga::Modificata;
        bool registrata = false;
        db::Recordset reg = registrazioniAttive(c, agenzia, oprog, opnum, &registrata, true);
        registrata = registrata || !reg.eof();
        if (stato == StatoRiga::ComeCaricata && vista
            && (registrata != vista->registrata || !righeComeViste(reg, vista->righe)))
            stato = StatoRiga::Modificata;
        if (stato != StatoRiga::ComeCaricata) {
            // Told in the words of the question the user answered.
            const bool annullamento = vista ? vista->registrata : registrata;
            const std::string numero = caricata ? caricata->OPNUM : opnum;
            const Caricamento::EsitoEliminazione rifiuto = Caricamento::EliminazioneRifiutata(
                stato, MessaggioEliminazioneSparita(numero, annullamento),
                MessaggioEliminazioneModificata(numero, annullamento));
            esito.sostituita = rifiuto.tipo == Caricamento::EsitoEliminazione::Tipo::Sparita;
            esito.modificata = rifiuto.tipo == Caricamento::EsitoEliminazione::Tipo::Modificata;
            esito.errore = rifiuto.messaggio;
            return esito;
        }
        for (; !reg.eof(); reg.moveNext()) {
            if (manutenzione) {
                reg.deleteCurrent();
            } else {
                reg.set("RCS", "2");
                reg.set("RCSD", "Annullata");
                reg.set("RCSDT", oggi);
                reg.update();
            }
        }
        std::vector<Titolare> titolari;
        if (!op.eof()) {
            if (registrata) {
                op.set("OPANN", "1");
                op.update();
            } else {
                titolari = archivio::TitolariOperazione(c, agenzia, oprog);
                op.deleteCurrent();
            }
        }
        // A folder to set apart: the lock of the folders before the commit,
        // held until it is moved (another program keeping it deletes nothing).
        std::optional<cartelle::Blocco> blocco;
        if (titolari.size() == 1 && CartellaPresente(CartellaOperazione(agenzia, titolari.front().codice)))
            blocco.emplace(cartelle::Blocco::Necessario{});
        t.commit();
        esito.fatta = true;
        esito.annullata = registrata;
        // After the commit: a program that dies before this leaves the
        // folder under the number, and the number's next owner sets it
        // apart first. Another operation still carrying the number (older
        // data) keeps the folder.
        if (titolari.size() == 1 && !NumeroOccupato(c, agenzia, Numerazione::Operazioni, titolari.front().codice, oprog))
            esito.cartella = CartellaEliminata(titolari.front());
    } catch (const AgenziaAssente &) {
        throw;
    } catch (const std::exception &e) {
        esito.errore = errori::testo(e);
    }
    return esito;
}

// ---- Parties --------------------------------------------------------------------

std::vector<std::string> CodiciParti(const std::string &lista)
{
    std::vector<std::string> v;
    if (lista.empty())
        return v;
    std::size_t inizio = lista.find('|');
    while (inizio != std::string::npos) {
        const std::size_t fine = lista.find('|', inizio + 1);
        v.push_back(lista.substr(inizio + 1, fine == std::string::npos ? std::string::npos : fine - inizio - 1));
        inizio = fine;
    }
    return v;
}

std::string ListaParti(const std::vector<std::string> &codici)
{
    std::string lista;
    std::vector<std::string> visti;
    for (const std::string &c : codici) {
        const std::string codice = vb::Trim(c);
        if (codice.empty() || std::find(visti.begin(), visti.end(), codice) != visti.end())
            continue;
        visti.push_back(codice);
        lista += "|" + codice;
    }
    return lista;
}

std::optional<Parte> LeggiParte(db::Connection &c, const std::string &agenzia, const std::string &codice)
{
    if (codice.empty())
        return std::nullopt;
    db::Recordset rs = c.open("SELECT ACOD, ARAG, ACDFIRD, ACDTIT1D, ACDTIT2D, ACDTIT3D FROM ANAGRAFE "
                              "WHERE OCOD = ? AND ACOD = ? ORDER BY APROG",
                              {agenzia, codice});
    if (rs.eof())
        return std::nullopt;
    return Parte{campo(rs, "ACOD"),     campo(rs, "ARAG"),     campo(rs, "ACDFIRD"),
                 campo(rs, "ACDTIT1D"), campo(rs, "ACDTIT2D"), campo(rs, "ACDTIT3D")};
}

std::optional<PartiOperazione> PartiSalvate(db::Connection &c, const std::string &agenzia, int oprog)
{
    db::Recordset rs =
        c.open("SELECT OPCDV, OPCDC, OPCDV1D, OPCDC1D FROM OPERAZIONI WHERE OCOD = ? AND OPROG = ?", {agenzia, oprog});
    if (rs.eof())
        return std::nullopt;
    return PartiOperazione{campo(rs, "OPCDV"), campo(rs, "OPCDC"), campo(rs, "OPCDV1D"), campo(rs, "OPCDC1D")};
}

// ---- The mark of a registration -----------------------------------------------

bool MarcaRegistrata(db::Connection &c, const std::string &agenzia, const ChiaveOperazione &chiave,
                     const std::string &dataRegistrazione)
{
    db::Recordset ope = chiave.perNumero
        ? c.open("SELECT OCOD, OPROG, OPAUI, OPAUIDATA, OPAUIDATAV FROM OPERAZIONI WHERE OCOD = ? AND OPNUM = ? "
                 "ORDER BY OPROG",
                 {agenzia, chiave.OPNUM}, tabellaOperazioni)
        : c.open("SELECT OCOD, OPROG, OPAUI, OPAUIDATA, OPAUIDATAV FROM OPERAZIONI WHERE OCOD = ? AND OPROG = ?",
                 {agenzia, chiave.OPROG}, tabellaOperazioni);
    if (ope.eof())
        return false;
    ope.set("OPAUI", "1");
    ope.set("OPAUIDATA", Funzioni::InvertiData(dataRegistrazione));
    ope.set("OPAUIDATAV", dataRegistrazione);
    ope.update();
    return true;
}

} // namespace vel::Operazioni
