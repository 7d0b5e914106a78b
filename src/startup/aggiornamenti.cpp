// The schema upgrades and the frame they share (guard, transaction,
// marker row).
#include "startup/aggiornamenti.h"

#include "common/dichiarazioni.h"
#include "common/funzioni.h"
#include "common/ricerca.h"
#include "platform/db/database.h"
#include "platform/messagebox.h"
#include "platform/vbstring.h"

#include <QtGlobal>

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace vel::startup {

namespace {

// Runs one schema statement.
void esegui(db::Connection &c, const std::string &sql)
{
    c.execute(sql);
}

// Adds a column unless the table has it already.
void aggiungiColonna(db::Connection &c, const std::string &tabella, const std::string &colonna,
                     const std::string &tipo)
{
    // Skipping a column that already exists lets the step run again on a partly upgraded schema
    // without failing.
    if (c.hasColumn(tabella, colonna))
        return;
    esegui(c, "ALTER TABLE " + tabella + " ADD COLUMN " + colonna + " " + tipo);
}

// The declared type of a column on a PostgreSQL server: data type and
// character length (0 when it has none). Empty type when the column is missing.
std::pair<std::string, long long> tipoColonnaPg(db::Connection &c, const std::string &tabella,
                                                const std::string &colonna)
{
    // Both sides are lowered, so the match ignores case. This matters because PostgreSQL stores
    // unquoted names in lower case. current_schema() limits the search to the schema in use.
    db::Recordset rs = c.open(
        "SELECT data_type, character_maximum_length FROM information_schema.columns "
        "WHERE table_schema = current_schema() AND lower(table_name) = lower(?) "
        "AND lower(column_name) = lower(?)",
        {tabella, colonna});
    // A missing column gives an empty type, which both callers treat as nothing to change.
    if (rs.eof())
        return {{}, 0};
    return {rs.field("data_type").toText(), rs.field("character_maximum_length").toInt()};
}

// Widens a text column to `larghezza` characters. Only a server enforces
// widths: SQLite keeps any text in any text column, so there is nothing to
// change there. A column that is already as wide or wider (or unbounded) is
// left alone, so the upgrade never narrows one.
void allargaColonna(db::Connection &c, const std::string &tabella, const std::string &colonna,
                    long long larghezza)
{
    if (!c.isPostgres())
        return;
    const auto [tipo, lunghezza] = tipoColonnaPg(c, tabella, colonna);
    // Only fixed- or variable-length character columns shorter than the target are altered. For
    // example, VARCHAR(50) with larghezza 250 becomes VARCHAR(250), while VARCHAR(300) is left as
    // it is.
    if ((tipo == "character varying" || tipo == "character") && lunghezza < larghezza)
        esegui(c, "ALTER TABLE " + tabella + " ALTER COLUMN " + colonna + " TYPE VARCHAR(" +
                      std::to_string(larghezza) + ")");
}

// Turns a text column into an unbounded one (server only, as above).
void colonnaTestoLungo(db::Connection &c, const std::string &tabella, const std::string &colonna)
{
    if (!c.isPostgres())
        return;
    const auto [tipo, lunghezza] = tipoColonnaPg(c, tabella, colonna);
    (void)lunghezza;
    // Any type other than text is converted, not only character types. A column that is missing
    // (empty type) or already text is skipped.
    if (!tipo.empty() && tipo != "text")
        esegui(c, "ALTER TABLE " + tabella + " ALTER COLUMN " + colonna + " TYPE TEXT");
}

// The common frame: guard query, then the work and the marker row in one
// transaction.
EsitoAggiornamento aggiorna(const std::string &codice, const std::function<void(db::Connection &)> &lavoro)
{
    // The marker row (TIPO "REL", COD = codice) records an upgrade as done. When it is found,
    // nothing is touched. The guard recordset sits in its own block, so it is closed before the
    // transaction opens.
    db::Connection &c = connessione();
    {
        db::Recordset guardia = c.open("SELECT * FROM TABELLE WHERE TIPO = ? AND COD = ?", {"REL", codice});
        if (!guardia.eof())
            return EsitoAggiornamento::GiaEseguito;
    }

    try {
        db::Transaction t(c);
        // The marker is inserted in the same transaction as the work. If anything throws before
        // commit, neither the schema changes nor the marker are committed, and the step is tried
        // again at the next run.
        lavoro(c);
        c.execute("INSERT INTO TABELLE (TIPO, COD) VALUES (?, ?)", {"REL", codice});
        t.commit();
        return EsitoAggiornamento::Eseguito;
    } catch (const std::exception &e) {
        // Only exceptions derived from std::exception become Fallito. They are logged with the
        // upgrade's code.
        qWarning("Aggiornamento %s non eseguito: %s", codice.c_str(), e.what());
        return EsitoAggiornamento::Fallito;
    }
}

// The customers' names by agency and code, read once for the whole back-fill
// instead of one query per party. The first row of a code counts, as a
// look-up by code would find it.
class RubricaClienti {
public:
    // Reads all of ANAGRAFE in one query. try_emplace keeps the first row of a repeated
    // agency-and-code pair.
    explicit RubricaClienti(db::Connection &c)
    {
        db::Recordset rs =
            c.open("SELECT OCOD, ACOD, ARAG, ACDFIRD, ACDTIT1D, ACDTIT2D, ACDTIT3D FROM ANAGRAFE");
        for (; !rs.eof(); rs.moveNext()) {
            clienti_.try_emplace(chiave(rs.field("OCOD").toText(), rs.field("ACOD").toText()),
                                 NomiCliente{rs.field("ARAG").toText(), rs.field("ACDFIRD").toText(),
                                             rs.field("ACDTIT1D").toText(), rs.field("ACDTIT2D").toText(),
                                             rs.field("ACDTIT3D").toText()});
        }
    }

    TrovaCliente agenzia(const std::string &ocod) const
    {
        // The returned look-up captures this, so the rubrica must outlive it. Both back-fill loops
        // call it while the rubrica is still in scope.
        return [this, ocod](const std::string &acod) -> std::optional<NomiCliente> {
            const auto it = clienti_.find(chiave(ocod, acod));
            if (it == clienti_.end())
                return std::nullopt;
            return it->second;
        };
    }

private:
    static std::string chiave(const std::string &ocod, const std::string &acod)
    {
        // The separator keeps keys apart: without it, agency "1" with code "23" and agency "12"
        // with code "3" would both give "123".
        return ocod + '\x1f' + acod;
    }
    std::unordered_map<std::string, NomiCliente> clienti_;
};

} // namespace

EsitoAggiornamento AggiornaRel001()
{
    return aggiorna("001", [](db::Connection &c) {
        // All of these steps run in the one transaction of aggiorna. If a failure happens
        // anywhere, including during the back-fill, none of this upgrade is committed.
        aggiungiColonna(c, "REGAUI", "OPNUM", "VARCHAR(255)");
        aggiungiColonna(c, "REGAUI", "RDTV", "VARCHAR(10)");
        aggiungiColonna(c, "REGAUI", "RDTIV", "VARCHAR(10)");
        for (const char *col : {"ARAG", "ASTATOE", "ARLOCA", "ARINDI", "ANASLOCA", "ADOCAUT", "VASTATOE"})
            allargaColonna(c, "ANAGRAFE", col, 250);
        for (const char *col : {"AIDT", "ANASDT", "ADOCDT", "ADOCDTSC"})
            allargaColonna(c, "ANAGRAFE", col, 10);
        aggiungiColonna(c, "OPERAZIONI", "OPDATAV", "VARCHAR(10)");
        aggiungiColonna(c, "OPERAZIONI", "OPAUIDATAV", "VARCHAR(10)");

        // The dd/mm/yyyy copies of every operation's and register row's dates.
        {
            db::Recordset rs = c.open("SELECT OCOD, OPROG, OPDATA, OPAUIDATA FROM OPERAZIONI");
            // One UPDATE per row, keyed by agency and progressive number. Each stored date is
            // rewritten through Funzioni::InvertiData into the new column.
            for (; !rs.eof(); rs.moveNext())
                c.execute("UPDATE OPERAZIONI SET OPDATAV = ?, OPAUIDATAV = ? WHERE OCOD = ? AND OPROG = ?",
                          {Funzioni::InvertiData(rs.field("OPDATA").toText()),
                           Funzioni::InvertiData(rs.field("OPAUIDATA").toText()), rs.field("OCOD"),
                           rs.field("OPROG")});
        }
        {
            db::Recordset rs = c.open("SELECT OCOD, RPROG, RDT, RDTI FROM REGAUI");
            for (; !rs.eof(); rs.moveNext())
                c.execute("UPDATE REGAUI SET RDTV = ?, RDTIV = ? WHERE OCOD = ? AND RPROG = ?",
                          {Funzioni::InvertiData(rs.field("RDT").toText()), Funzioni::InvertiData(rs.field("RDTI").toText()),
                           rs.field("OCOD"), rs.field("RPROG")});
        }
    });
}

EsitoAggiornamento AggiornaRelMEM3()
{
    return aggiorna("MEM3", [](db::Connection &c) {
        // The shared CodAgenzia is set to each row's agency before that row's text is built. After
        // the upgrade it is left holding the last row's agency.
        auto &d = dich();
        aggiungiColonna(c, "REGAUI", "RICAUI", "TEXT");
        aggiungiColonna(c, "OPERAZIONI", "RICOPE", "TEXT");

        // Built after the search columns have been added. Its single read of ANAGRAFE serves both
        // the operations loop and the register loop.
        const RubricaClienti rubrica(c);
        {
            db::Recordset rs = c.open(
                "SELECT OCOD, OPROG, OPNUM, OPDATA, OPNatura, OPScopo, OPDES, OPCDV, OPCDC FROM OPERAZIONI");
            for (; !rs.eof(); rs.moveNext()) {
                d.CodAgenzia = rs.field("OCOD").toText();
                const std::string testo = TestoRicercaOperazione(CampiOperazioneDa(rs), rubrica.agenzia(d.CodAgenzia));
                c.execute("UPDATE OPERAZIONI SET RICOPE = ? WHERE OCOD = ? AND OPROG = ?",
                          {testo, rs.field("OCOD"), rs.field("OPROG")});
            }
        }
        {
            db::Recordset rs = c.open(
                "SELECT OCOD, RPROG, RNUM, RDT, RCAU, RIMP, RTMP, RPRA, RCDV, RCDC FROM REGAUI");
            for (; !rs.eof(); rs.moveNext()) {
                d.CodAgenzia = rs.field("OCOD").toText();
                const std::string testo = TestoRicercaAUI(CampiRegistrazioneDa(rs), rubrica.agenzia(d.CodAgenzia));
                c.execute("UPDATE REGAUI SET RICAUI = ? WHERE OCOD = ? AND RPROG = ?",
                          {testo, rs.field("OCOD"), rs.field("RPROG")});
            }
        }
    });
}

EsitoAggiornamento AggiornaRelMEM2()
{
    return aggiorna("MEM2", [](db::Connection &c) {
        aggiungiColonna(c, "OPERAZIONI", "OPLOCAZ", "VARCHAR(1)");
    });
}

EsitoAggiornamento AggiornaRelCAUI()
{
    return aggiorna("CAUI", [](db::Connection &c) {
        // On a server, the four party columns become unbounded text; on SQLite nothing changes.
        for (const char *col : {"RCDC", "RCDV", "RCDC1D", "RCDV1D"})
            colonnaTestoLungo(c, "REGAUI", col);
    });
}

namespace {

struct IndiceNumeri {
    const char *nome, *tabella, *colonna, *condizione, *descrizione;
};

// The indexes are partial. Only active rows with a non-empty number must be unique per agency, so
// annulled operations and register rows with RCS other than "0" or "1" may still share a number.
const IndiceNumeri kIndiciNumeri[] = {
    {"OPERAZIONI_OPNUM_ATTIVO", "OPERAZIONI", "OPNUM", "OPANN = '0' AND OPNUM <> ''", "operazioni"},
    {"REGAUI_RNUM_ATTIVO", "REGAUI", "RNUM", "RCS IN ('0','1') AND RNUM <> ''", "registrazioni"},
};

// "agency number" of the numbers that two or more rows the index covers
// share (the first few).
std::vector<std::string> numeriDoppi(db::Connection &c, const IndiceNumeri &i)
{
    // Lists each agency and number held by more than one row under the index's condition, in
    // agency and number order. Only the first 10 are kept, each as text like "001 15".
    db::Recordset rs = c.open(std::string("SELECT OCOD, ") + i.colonna + " FROM " + i.tabella + " WHERE "
                              + i.condizione + " GROUP BY OCOD, " + i.colonna + " HAVING COUNT(*) > 1 ORDER BY OCOD, "
                              + i.colonna);
    std::vector<std::string> doppi;
    for (; !rs.eof() && doppi.size() < 10; rs.moveNext())
        doppi.push_back(rs.field(0).toText() + " " + rs.field(1).toText());
    return doppi;
}

void creaIndice(db::Connection &c, const IndiceNumeri &i)
{
    // IF NOT EXISTS lets a later run create the remaining index without failing on one already
    // created during a postponed run.
    esegui(c, std::string("CREATE UNIQUE INDEX IF NOT EXISTS ") + i.nome + " ON " + i.tabella + " (OCOD, "
                  + i.colonna + ") WHERE " + i.condizione);
}

} // namespace

// Unlike the other steps, this one checks for duplicates first. With none, it goes through the
// usual frame. Otherwise it creates the indexes only for the tables without duplicates, writes no
// marker, and returns Rinviato, so every later run checks again.
EsitoAggiornamento AggiornaRelNUMU(std::string *avviso)
{
    db::Connection &c = connessione();
    std::string testo;
    {
        db::Recordset guardia = c.open("SELECT * FROM TABELLE WHERE TIPO = ? AND COD = ?", {"REL", "NUMU"});
        if (!guardia.eof())
            return EsitoAggiornamento::GiaEseguito;
        for (const IndiceNumeri &i : kIndiciNumeri) {
            const std::vector<std::string> doppi = numeriDoppi(c, i);
            if (doppi.empty())
                continue;
            // The tables' findings are separated by CRLF, and each one ends with a full stop.
            testo += std::string(testo.empty() ? "" : "\r\n") + "Numeri usati da più " + i.descrizione
                + " attive (agenzia e numero): ";
            for (std::size_t k = 0; k < doppi.size(); ++k)
                testo += (k ? ", " : "") + doppi[k];
            testo += ".";
        }
    }
    if (testo.empty()) {
        return aggiorna("NUMU", [](db::Connection &c) {
            for (const IndiceNumeri &i : kIndiciNumeri)
                creaIndice(c, i);
        });
    }
    try {
        db::Transaction t(c);
        for (const IndiceNumeri &i : kIndiciNumeri)
            if (numeriDoppi(c, i).empty())
                creaIndice(c, i);
        t.commit();
    } catch (const std::exception &e) {
        qWarning("Aggiornamento NUMU non eseguito: %s", e.what());
        return EsitoAggiornamento::Fallito;
    }
    testo = "L'archivio contiene numeri doppi: il controllo che impedisce di assegnare due volte lo stesso numero "
            "sarà attivo quando saranno corretti.\r\n" + testo;
    qWarning("Aggiornamento NUMU rinviato: %s", testo.c_str());
    if (avviso)
        *avviso = testo;
    return EsitoAggiornamento::Rinviato;
}

namespace {

struct StatoEstero {
    const char *nome;
    const char *codice;
};

// The foreign states of T_COMUNICF as the tax code wants them: one row
// each, under the code in use today.
constexpr StatoEstero StatiEsteri[] = {
    {"ARMENIA", "Z252"},    {"AZERBAIJAN", "Z253"}, {"GEORGIA", "Z254"},          {"KYRGYZSTAN", "Z256"},
    {"TAGIKISTAN", "Z257"}, {"TURKMENISTAN", "Z258"}, {"UZBEKISTAN", "Z259"},     {"GUYANA FRANCESE", "Z607"},
    {"SERBIA", "Z158"},     {"MONTENEGRO", "Z159"}, {"KOSOVO", "Z160"},           {"TERRITORI PALESTINESI", "Z161"},
    {"ZIMBABWE", "Z337"},
};

// Superseded codes that stood first under the same name, so that a name
// gave the wrong code.
constexpr StatoEstero CodiciSuperati[] = {
    {"ARMENIA", "Z137"},    {"AZERBAIJAN", "Z141"},   {"GEORGIA", "Z136"},    {"KYRGYZSTAN", "Z142"},
    {"TAGIKISTAN", "Z147"}, {"TURKMENISTAN", "Z151"}, {"UZBEKISTAN", "Z143"},
};

} // namespace

EsitoAggiornamento AggiornaRelCF25()
{
    return aggiorna("CF25", [](db::Connection &c) {
        for (const StatoEstero &s : CodiciSuperati)
            c.execute("DELETE FROM T_COMUNICF WHERE KEY_TAB = ? AND DESCRIZION = ?", {s.codice, s.nome});
        for (const StatoEstero &s : StatiEsteri) {
            // execute returns the number of rows changed. When no row has this code, the state is
            // inserted instead, so each code ends up present with its name and "EE".
            if (c.execute("UPDATE T_COMUNICF SET DESCRIZION = ?, CD_PROV = ? WHERE KEY_TAB = ?",
                          {s.nome, "EE", s.codice})
                == 0)
                c.execute("INSERT INTO T_COMUNICF (DESCRIZION, CD_PROV, KEY_TAB) VALUES (?, ?, ?)",
                          {s.nome, "EE", s.codice});
        }
    });
}

EsitoAggiornamento AggiornaRelLIST()
{
    return aggiorna("LIST", [](db::Connection &c) {
        // Each index is dropped and then created again, so an existing index of the same name ends
        // up with these columns.
        esegui(c, "DROP INDEX IF EXISTS OPERAZIONI_OPNUM");
        esegui(c, "CREATE INDEX OPERAZIONI_OPNUM ON OPERAZIONI (OCOD, OPNUM, OPROG)");
        esegui(c, "DROP INDEX IF EXISTS REGAUI_RNUM");
        esegui(c, "CREATE INDEX REGAUI_RNUM ON REGAUI (OCOD, RNUM DESC, RPROG)");
        esegui(c, "DROP INDEX IF EXISTS ANAGRAFE_ARAG");
        esegui(c, "CREATE INDEX ANAGRAFE_ARAG ON ANAGRAFE (OCOD, ARAG, APROG)");
    });
}

bool AggiornaSchema()
{
    // The steps run in this fixed order. Only Fallito stops the run; GiaEseguito moves on to the
    // next step.
    for (auto passo :
         {AggiornaRel001, AggiornaRelMEM3, AggiornaRelMEM2, AggiornaRelCAUI, AggiornaRelCF25, AggiornaRelLIST})
        if (passo() == EsitoAggiornamento::Fallito)
            return false;
    std::string avviso;
    // NUMU runs last. When it is postponed, the user sees the list of duplicate numbers, yet
    // startup still continues, because only Fallito returns false.
    const EsitoAggiornamento numeri = AggiornaRelNUMU(&avviso);
    if (numeri == EsitoAggiornamento::Rinviato)
        MsgBox(avviso, vbExclamation);
    return numeri != EsitoAggiornamento::Fallito;
}

} // namespace vel::startup
