// The agency record.
#include "archivio/agenzia.h"

#include "common/caricatbris.h"
#include "platform/db/database.h"

#include <vector>

namespace vel::Agenzie {

namespace {

// The columns a load keeps as read. They are the same as the SELECT list in Carica, so a later
// save or delete compares each of them, OPWD included, with the row it finds then.
const std::vector<std::string_view> colonne = {"OCOD", "ORAG", "OCF", "OPIVA", "OINDI", "OCAP", "OLOCA", "OPR", "OPWD"};

} // namespace

// Every column is read as text with toText. Caricata is then taken from that same current row, so
// the fields and the kept values come from one read.
std::optional<Agenzia> Carica(db::Connection &c, const std::string &codice)
{
    db::Recordset rs = c.open("SELECT OCOD, ORAG, OCF, OPIVA, OINDI, OCAP, OLOCA, OPR, OPWD FROM AGENZIE WHERE OCOD = ?",
                              {codice});
    // No row under the code, an empty code included, gives nothing rather than a blank agency.
    if (rs.eof())
        return std::nullopt;
    auto colonna = [&](const char *nome) { return rs.field(nome).toText(); };
    Agenzia a;
    a.OCOD = colonna("OCOD");
    a.ORAG = colonna("ORAG");
    a.OCF = colonna("OCF");
    a.OPIVA = colonna("OPIVA");
    a.OINDI = colonna("OINDI");
    a.OCAP = colonna("OCAP");
    a.OLOCA = colonna("OLOCA");
    a.OPR = colonna("OPR");
    a.OPWD = colonna("OPWD");
    a.caricata = Caricamento::ValoriCaricati(rs, colonne);
    return a;
}

std::string MsgSparita(const std::string &codice)
{
    return "L'agenzia " + codice + " non è più nell'archivio: è stata eliminata nel frattempo da "
        "un'altra postazione. Le modifiche non sono state registrate.";
}

std::string MsgModificata(const std::string &codice, bool mostrata)
{
    // Only the closing clause varies: with mostrata false the sentence ends right after
    // "registrate".
    return "L'agenzia " + codice + " è stata modificata nel frattempo da un'altra postazione: le modifiche non sono "
        "state registrate" + (mostrata ? " e l'agenzia viene mostrata com'è ora nell'archivio." : ".");
}

EsitoSalvataggio Salva(db::Connection &c, const Agenzia &a, bool nuova)
{
    EsitoSalvataggio esito;
    db::Transaction t(c);
    // The row is read with the engine's lock clause inside the transaction, so the checks below
    // and the update see the same row. The updatable spec names AGENZIE keyed by OCOD.
    db::Recordset rs = c.open("SELECT * FROM AGENZIE WHERE OCOD = ?" + Caricamento::ClausolaBlocco(c), {a.OCOD},
                              {"AGENZIE", {"OCOD"}});
    // A new agency whose code already has a row stops before anything is written.
    if (nuova && !rs.eof()) {
        esito.tipo = EsitoSalvataggio::Tipo::CodicePresente;
        esito.messaggio = MsgCodicePresente;
        return esito;
    }
    // Only an agency loaded from a row is checked. One that is not new but has empty caricata
    // skips both checks and is written: it is added when no row has its code.
    if (!nuova && !a.caricata.vuoti()) {
        if (rs.eof()) {
            esito.tipo = EsitoSalvataggio::Tipo::Sparita;
            esito.messaggio = MsgSparita(a.OCOD);
            return esito;
        }
        // Any column that differs from its loaded value refuses the save.
        if (!a.caricata.Uguali(rs)) {
            esito.tipo = EsitoSalvataggio::Tipo::Modificata;
            esito.messaggio = MsgModificata(a.OCOD);
            return esito;
        }
    }
    // OCOD is set only on a new row; an existing row keeps its key and takes the other eight
    // columns.
    if (rs.eof()) {
        rs.addNew();
        rs.set("OCOD", a.OCOD);
    }
    rs.set("ORAG", a.ORAG);
    rs.set("OPIVA", a.OPIVA);
    rs.set("OCF", a.OCF);
    rs.set("OINDI", a.OINDI);
    rs.set("OCAP", a.OCAP);
    rs.set("OLOCA", a.OLOCA);
    rs.set("OPR", a.OPR);
    rs.set("OPWD", a.OPWD);
    try {
        rs.update();
    } catch (const db::DbError &e) {
        // Another workstation added an agency with this code after the
        // read: the engine refused the second one.
        if (!nuova || !e.duplicateKey())
            throw;
        // A duplicate key on a new agency gives the same CodicePresente result as the check above.
        // Every other error, and any error on an existing agency, is rethrown.
        esito.tipo = EsitoSalvataggio::Tipo::CodicePresente;
        esito.messaggio = MsgCodicePresente;
        return esito;
    }
    CaricaTBRIS(c, a.OCOD);
    // The row as just written is read back inside the transaction and becomes the loaded state the
    // caller keeps for its next save. If nothing is found, the empty values of a default Agenzia
    // are used.
    esito.riga = Carica(c, a.OCOD).value_or(Agenzia{}).caricata;
    t.commit();
    return esito;
}

std::string MsgEliminazioneSparita(const std::string &codice)
{
    return "L'agenzia " + codice + " non è più nell'archivio: è stata eliminata nel frattempo da un'altra "
        "postazione. Nessun dato è stato eliminato.";
}

std::string MsgEliminazioneModificata(const std::string &codice, bool mostrata)
{
    return "L'agenzia " + codice + " è stata modificata nel frattempo da un'altra postazione: non è stata "
        "eliminata" + (mostrata ? " e l'agenzia viene mostrata com'è ora nell'archivio." : ".");
}

EsitoEliminazione Elimina(db::Connection &c, const Agenzia &a, const std::function<void()> &primaDiEliminare)
{
    db::Transaction t(c);
    // The agency's row first, as every save under the agency takes it
    // (RichiediAgenzia), then the allocations: a save under way finishes
    // first and its rows go with the rest; a later one finds the agency gone.
    const Caricamento::StatoRiga stato =
        Caricamento::RigaDaEliminare(c, "SELECT * FROM AGENZIE WHERE OCOD = ?", {a.OCOD}, a.caricata);
    // Gone or changed rows return the refusal built from the two messages, before any lock or
    // delete.
    if (stato != Caricamento::StatoRiga::ComeCaricata)
        return Caricamento::EliminazioneRifiutata(stato, MsgEliminazioneSparita(a.OCOD),
                                                  MsgEliminazioneModificata(a.OCOD));
    for (const char *tabella : {"ANAGRAFE", "OPERAZIONI", "REGAUI"})
        c.lockAllocation(tabella, a.OCOD);
    if (primaDiEliminare)
        primaDiEliminare();
    // AGENZIE goes first. TBRIS is not among these tables, so the agency's risk rows stay.
    for (const char *tabella : {"AGENZIE", "ANAGRAFE", "REGAUI", "OPERAZIONI", "PCOL", "VNDDOCFAS"})
        c.execute(std::string("DELETE FROM ") + tabella + " WHERE OCOD = ?", {a.OCOD});
    t.commit();
    // An empty result means the agency and its rows were deleted.
    return {};
}

} // namespace vel::Agenzie
