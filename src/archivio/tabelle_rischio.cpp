// The rows of the agency's risk tables and the bounds of the risk classes.
#include "archivio/tabelle_rischio.h"

#include "common/agenzia_in_archivio.h"
#include "common/funzioni.h"
#include "platform/db/database.h"

#include <algorithm>
#include <vector>

namespace vel::TabelleRischio {

namespace {

// The columns loaded and compared at save. OCOD is left out because it is part of the key every
// read filters on.
const std::vector<std::string_view> colonne = {"TRTIPO", "TRCOD", "TRDES", "TRVAL", "TRDEF"};
// Passing this key to open makes the recordset writable through addNew, set and update.
const db::Updatable tabella{"TBRIS", {"OCOD", "TRTIPO", "TRCOD"}};
constexpr const char *kRiga = "SELECT * FROM TBRIS WHERE OCOD = ? AND TRTIPO = ? AND TRCOD = ?";
// Highest code ProssimoCodice may propose; once any code reaches it, no new code is given.
constexpr int kCodiceMassimo = 99;

bool soloCifre(const std::string &s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Left-pads to two digits: 7 gives "07" and 12 stays "12"; 100 stays "100".
std::string dueCifre(int n)
{
    std::string s = std::to_string(n);
    return s.size() < 2 ? std::string(2 - s.size(), '0') + s : s;
}

// Threshold rows live under type "CR" with codes "C0", "C1" and so on.
std::string codiceSoglia(int i)
{
    return "C" + std::to_string(i);
}

// Re-reads one row with the lock clause added, writable for Salva and SalvaSoglie.
db::Recordset rigaBloccata(db::Connection &c, const std::string &agenzia, const std::string &tipo,
                           const std::string &codice)
{
    return c.open(kRiga + Caricamento::ClausolaBlocco(c), {agenzia, tipo, codice}, tabella);
}

} // namespace

std::optional<Riga> Carica(db::Connection &c, const std::string &agenzia, const std::string &tipo,
                           const std::string &codice)
{
    // A plain read without a lock; the values compared later are the raw fields kept in
    // `caricata`, not the texts freed of Null.
    db::Recordset rs = c.open(kRiga, {agenzia, tipo, codice});
    if (rs.eof())
        return std::nullopt;
    auto campo = [&](const char *nome) { return Funzioni::TogliNull(rs.field(nome)); };
    Riga r;
    r.TRTIPO = campo("TRTIPO");
    r.TRCOD = campo("TRCOD");
    r.TRDES = campo("TRDES");
    r.TRVAL = campo("TRVAL");
    r.TRDEF = campo("TRDEF");
    r.caricata = Caricamento::ValoriCaricati(rs, colonne);
    return r;
}

std::optional<std::string> ProssimoCodice(db::Connection &c, const std::string &agenzia, const std::string &tipo)
{
    db::Recordset rs = c.open("SELECT TRCOD FROM TBRIS WHERE OCOD = ? AND TRTIPO = ?", {agenzia, tipo});
    // Codes compared as numbers: as text "100" would sort before "99" and
    // be proposed again.
    int massimo = 0;
    for (; !rs.eof(); rs.moveNext()) {
        const std::string codice = Funzioni::TogliNull(rs.field("TRCOD"));
        // Only all-digit codes of up to four characters count, which keeps stoi within range. For
        // codes "03", "12" and "A1", massimo is 12, so "13" is proposed.
        if (soloCifre(codice) && codice.size() <= 4)
            massimo = std::max(massimo, std::stoi(codice));
    }
    // At 99 or above nothing is proposed, even if lower codes are free.
    if (massimo >= kCodiceMassimo)
        return std::nullopt;
    return dueCifre(massimo + 1);
}

std::string MsgSparita(const std::string &tipo, const std::string &codice)
{
    return "L'elemento " + codice + " della tabella " + tipo + " non è più nell'archivio: è stato eliminato nel "
        "frattempo da un'altra postazione. Le modifiche non sono state registrate.";
}

std::string MsgModificata(const std::string &tipo, const std::string &codice, bool mostrata)
{
    // `mostrata` only changes how the sentence ends.
    return "L'elemento " + codice + " della tabella " + tipo + " è stato modificato nel frattempo da un'altra "
        "postazione: le modifiche non sono state registrate" +
        (mostrata ? " e l'elemento viene mostrato com'è ora nell'archivio." : ".");
}

EsitoSalvataggio Salva(db::Connection &c, const std::string &agenzia, const Riga &riga, bool nuova)
{
    EsitoSalvataggio esito;
    esito.TRCOD = riga.TRCOD;
    db::Transaction t(c);
    RichiediAgenzia(c, agenzia);
    // New codes are taken one user at a time.
    c.lockAllocation("TBRIS", agenzia);
    db::Recordset rs = rigaBloccata(c, agenzia, riga.TRTIPO, riga.TRCOD);
    // A new row whose code is already present is written under the next free code instead; the
    // user is told the code changed.
    if (nuova && !rs.eof()) {
        // The code was taken meanwhile: the new row gets the next free one.
        const std::optional<std::string> altro = ProssimoCodice(c, agenzia, riga.TRTIPO);
        if (!altro) {
            esito.tipo = EsitoSalvataggio::Tipo::TabellaPiena;
            esito.messaggio = MsgTabellaPiena;
            return esito;
        }
        esito.codiceCambiato = true;
        esito.messaggio = "Il codice " + riga.TRCOD + " è già presente nella tabella: l'elemento viene registrato "
                          "con il codice " + *altro + ".";
        esito.TRCOD = *altro;
        // Locks the row under the replacement code, which is expected to be empty, so the insert
        // branch below runs.
        rs = rigaBloccata(c, agenzia, riga.TRTIPO, esito.TRCOD);
    } else if (!nuova && !riga.caricata.vuoti()) {
        if (rs.eof()) {
            esito.tipo = EsitoSalvataggio::Tipo::Sparita;
            esito.messaggio = MsgSparita(riga.TRTIPO, riga.TRCOD);
            return esito;
        }
        if (!riga.caricata.Uguali(rs)) {
            esito.tipo = EsitoSalvataggio::Tipo::Modificata;
            esito.messaggio = MsgModificata(riga.TRTIPO, riga.TRCOD);
            return esito;
        }
    }
    // Insert path: a new code, or a row not found with nothing loaded. Key columns are set only
    // here.
    if (rs.eof()) {
        rs.addNew();
        rs.set("OCOD", agenzia);
        rs.set("TRTIPO", riga.TRTIPO);
        rs.set("TRCOD", esito.TRCOD);
    }
    rs.set("TRDES", riga.TRDES);
    rs.set("TRVAL", riga.TRVAL);
    rs.set("TRDEF", riga.TRDEF);
    rs.update();
    // Read back inside the transaction so the written values become the next load; if no row is
    // found, the load is empty.
    esito.riga = Carica(c, agenzia, riga.TRTIPO, esito.TRCOD).value_or(Riga{}).caricata;
    t.commit();
    return esito;
}

std::string MsgEliminazioneSparita(const std::string &tipo, const std::string &codice)
{
    return "L'elemento " + codice + " della tabella " + tipo + " non è più nell'archivio: è stato eliminato nel "
        "frattempo da un'altra postazione.";
}

std::string MsgEliminazioneModificata(const std::string &tipo, const std::string &codice, bool mostrata)
{
    return "L'elemento " + codice + " della tabella " + tipo + " è stato modificato nel frattempo da un'altra "
        "postazione: non è stato eliminato" +
        (mostrata ? " e l'elemento viene mostrato com'è ora nell'archivio." : ".");
}

EsitoEliminazione Elimina(db::Connection &c, const std::string &agenzia, const Riga &riga)
{
    db::Transaction t(c);
    RichiediAgenzia(c, agenzia);
    const Caricamento::StatoRiga stato =
        Caricamento::RigaDaEliminare(c, kRiga, {agenzia, riga.TRTIPO, riga.TRCOD}, riga.caricata);
    // Any state other than ComeCaricata returns before the DELETE runs.
    if (stato != Caricamento::StatoRiga::ComeCaricata)
        return Caricamento::EliminazioneRifiutata(stato, MsgEliminazioneSparita(riga.TRTIPO, riga.TRCOD),
                                                  MsgEliminazioneModificata(riga.TRTIPO, riga.TRCOD));
    c.execute("DELETE FROM TBRIS WHERE OCOD = ? AND TRTIPO = ? AND TRCOD = ?", {agenzia, riga.TRTIPO, riga.TRCOD});
    t.commit();
    // A default result means Eliminata.
    return {};
}

Soglie CaricaSoglie(db::Connection &c, const std::string &agenzia)
{
    Soglie s;
    // Thresholds with no row keep their default value and an empty load, which SalvaSoglie takes
    // to mean the row must still be missing.
    for (int i = 0; i < NumeroSoglie; ++i) {
        db::Recordset rs = c.open(kRiga, {agenzia, "CR", codiceSoglia(i)});
        if (rs.eof())
            continue;
        s.valori[static_cast<std::size_t>(i)] = Funzioni::TogliNull(rs.field("TRVAL"));
        s.caricate[static_cast<std::size_t>(i)] = Caricamento::ValoriCaricati(rs, colonne);
    }
    return s;
}

std::optional<Soglie> SalvaSoglie(db::Connection &c, const std::string &agenzia,
                                  const std::array<int, NumeroSoglie> &valori, const Soglie &caricate)
{
    db::Transaction t(c);
    RichiediAgenzia(c, agenzia);
    for (int i = 0; i < NumeroSoglie; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        db::Recordset rs = rigaBloccata(c, agenzia, "CR", codiceSoglia(i));
        // A row loaded must still be as loaded; a row missing must still be missing.
        if (caricate.caricate[k].vuoti() ? !rs.eof() : !caricate.caricate[k].Uguali(rs))
            return std::nullopt;
        if (rs.eof()) {
            rs.addNew();
            rs.set("OCOD", agenzia);
            rs.set("TRTIPO", "CR");
            rs.set("TRCOD", codiceSoglia(i));
        }
        // TRDES is always emptied, and TRVAL holds the number as text, for example 250 becomes
        // "250".
        rs.set("TRDES", "");
        rs.set("TRVAL", std::to_string(valori[k]));
        rs.update();
    }
    // Re-read before commit, so the caller's next loads match what this transaction wrote.
    Soglie scritte = CaricaSoglie(c, agenzia);
    t.commit();
    return scritte;
}

} // namespace vel::TabelleRischio
