// The collaborator record.
#include "archivio/collaboratori.h"

#include "common/agenzia_in_archivio.h"
#include "common/funzioni.h"
#include "platform/db/database.h"

#include <vector>

namespace vel::Collaboratori {

namespace {

// The columns kept as loaded. The save and delete checks compare the locked row only on these, so
// a change to any other PCOL column goes unnoticed.
const std::vector<std::string_view> colonne = {"CCOD", "CNOME", "CCF", "CDATA", "CREV", "CREVD"};

// One text serves the load, the locked read in Salva (with the lock clause appended) and the check
// in Elimina. It binds the agency, then the code.
const char *kRiga = "SELECT * FROM PCOL WHERE OCOD = ? AND CCOD = ?";

} // namespace

std::optional<Collaboratore> Carica(db::Connection &c, const std::string &agenzia, const std::string &codice)
{
    db::Recordset rs = c.open(kRiga, {agenzia, codice});
    if (rs.eof())
        return std::nullopt;
    auto campo = [&](const char *nome) { return Funzioni::TogliNull(rs.field(nome)); };
    Collaboratore col;
    col.CCOD = campo("CCOD");
    col.CNOME = campo("CNOME");
    col.CCF = campo("CCF");
    col.CDATA = campo("CDATA");
    col.CREV = campo("CREV");
    col.CREVD = campo("CREVD");
    // Taken from the same row just read, so a later save compares against exactly the values this
    // record shows.
    col.caricato = Caricamento::ValoriCaricati(rs, colonne);
    return col;
}

std::string MsgSparito(const std::string &codice)
{
    return "Il collaboratore " + codice + " non è più nell'archivio: è stato eliminato nel frattempo da un'altra "
        "postazione. Le modifiche non sono state registrate.";
}

std::string MsgModificato(const std::string &codice, bool mostrato)
{
    return "Il collaboratore " + codice + " è stato modificato nel frattempo da un'altra postazione: le modifiche "
        "non sono state registrate" + (mostrato ? " e il collaboratore viene mostrato com'è ora nell'archivio." : ".");
}

EsitoSalvataggio Salva(db::Connection &c, const std::string &agenzia, const Collaboratore &col, bool nuovo)
{
    EsitoSalvataggio esito;
    db::Transaction t(c);
    RichiediAgenzia(c, agenzia);
    // Opened updatable on PCOL's key (OCOD, CCOD), so the row checked below is the one written or,
    // when absent, added.
    db::Recordset rs = c.open(kRiga + Caricamento::ClausolaBlocco(c), {agenzia, col.CCOD}, {"PCOL", {"OCOD", "CCOD"}});
    // A new collaborator whose code already has a row returns before any write, and the
    // transaction is never committed.
    if (nuovo && !rs.eof()) {
        esito.tipo = EsitoSalvataggio::Tipo::CodicePresente;
        esito.messaggio = MsgCodicePresente;
        return esito;
    }
    // Only a record loaded from the archive is checked. One with nothing loaded is written over an
    // existing row, or added, as it stands.
    if (!nuovo && !col.caricato.vuoti()) {
        if (rs.eof()) {
            esito.tipo = EsitoSalvataggio::Tipo::Sparita;
            esito.messaggio = MsgSparito(col.CCOD);
            return esito;
        }
        if (!col.caricato.Uguali(rs)) {
            esito.tipo = EsitoSalvataggio::Tipo::Modificata;
            esito.messaggio = MsgModificato(col.CCOD);
            return esito;
        }
    }
    // The keys are set only on an added row and are never changed on an existing one.
    if (rs.eof()) {
        rs.addNew();
        rs.set("OCOD", agenzia);
        rs.set("CCOD", col.CCOD);
    }
    rs.set("CNOME", col.CNOME);
    rs.set("CDATA", col.CDATA);
    rs.set("CCF", col.CCF);
    rs.set("CREVD", col.CREVD);
    // CREV is always derived from CREVD, never taken from col.CREV: any revocation date gives "S",
    // an empty one gives "N".
    rs.set("CREV", col.CREVD.empty() ? "N" : "S");
    try {
        rs.update();
    } catch (const db::DbError &e) {
        // Another workstation added a collaborator with this code after the
        // read: the engine refused the second one.
        if (!nuovo || !e.duplicateKey())
            throw;
        esito.tipo = EsitoSalvataggio::Tipo::CodicePresente;
        esito.messaggio = MsgCodicePresente;
        return esito;
    }
    // Read back before the commit so the caller's next save compares against what was written. It
    // is empty if the row cannot be read.
    esito.riga = Carica(c, agenzia, col.CCOD).value_or(Collaboratore{}).caricato;
    t.commit();
    return esito;
}

std::string MsgEliminazioneSparito(const std::string &codice)
{
    return "Il collaboratore " + codice + " non è più nell'archivio: è stato eliminato nel frattempo da un'altra "
        "postazione.";
}

std::string MsgEliminazioneModificato(const std::string &codice, bool mostrato)
{
    return "Il collaboratore " + codice + " è stato modificato nel frattempo da un'altra postazione: non è stato "
        "eliminato" + (mostrato ? " e il collaboratore viene mostrato com'è ora nell'archivio." : ".");
}

EsitoEliminazione Elimina(db::Connection &c, const std::string &agenzia, const Collaboratore &col)
{
    db::Transaction t(c);
    RichiediAgenzia(c, agenzia);
    // Any state but ComeCaricata returns the refusal with both messages and deletes nothing.
    const Caricamento::StatoRiga stato = Caricamento::RigaDaEliminare(c, kRiga, {agenzia, col.CCOD}, col.caricato);
    if (stato != Caricamento::StatoRiga::ComeCaricata)
        return Caricamento::EliminazioneRifiutata(stato, MsgEliminazioneSparito(col.CCOD),
                                                  MsgEliminazioneModificato(col.CCOD));
    c.execute("DELETE FROM PCOL WHERE OCOD = ? AND CCOD = ?", {agenzia, col.CCOD});
    t.commit();
    return {};
}

} // namespace vel::Collaboratori
