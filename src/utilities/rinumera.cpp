// The renumbering of the customer codes, with the journal that keeps the
// attachment folders and the database together across a crash.
#include "utilities/rinumera.h"

#include "archivio/anagrafica.h"
#include "archivio/operazione.h"
#include "archivio/registro.h"
#include "archivio/rinumera_codici.h"
#include "common/cartelle_allegati.h"
#include "common/giornale_cartelle.h"
#include "platform/settings.h"
#include "utilities/importazioni_comuni.h"

#include <algorithm>
#include <map>

namespace vel::utilita {

using namespace interno;

// Only a code made entirely of digits shifts, padded back to at least six digits. For example,
// "000012" shifted by 5 becomes "000017". Any other code comes back as it is.
std::string RinumeraCodice(const std::string &codice, int scostamento)
{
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

// The first element of the list is copied as it is; only the elements after it are shifted. For
// example, "X|000012|AB" shifted by 5 becomes "X|000017|AB".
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

constexpr const char *kMarcaRinumera = "RINU";  // TIPO of the journal's mark in TABELLE

} // namespace

// The journal file passed to cartelle::Giornale when the attachment folders are renamed.
std::filesystem::path GiornaleRinumera()
{
    return programPath("RinumeraCartelle.txt");
}

// Finishes the folder journals on the connection and returns the message of
// cartelle::CompletaGiornali.
std::string CompletaRinumera(db::Connection &conn)
{
    return cartelle::CompletaGiornali(conn);
}

// Runs the whole renumbering: every check comes before the first write, so a refusal changes no
// code. Then it shifts the progressives, the customer codes, the VNDDOCFAS codes and the party
// lists, writes the folder journal, commits, and only then renames the attachment folders.
EsitoRinumera Rinumera(db::Connection &conn, const std::filesystem::path &allegati,
                       const OsservatoreRinumera &osservatore)
{
    // Every key and every code moves by this one shift.
    const int s = ScostamentoRinumera;
    // Progress steps: 1 after the database updates, 2 once the journal is open, 3 after the
    // commit, 3+k for the k-th folder renamed, and 0 before the journal is closed.
    auto passo = [&](long n) {
        if (osservatore)
            osservatore(n);
    };
    // The keys of one customer as read before any change; the four linked codes are shifted with
    // its progressive.
    struct Cliente {
        std::string ocod;
        long long aprog;
        std::string acod;
        std::array<db::Value, 4> collegati;  // signatory, owners 1..3
    };
    // Folder moves left by an operation that did not finish come first.
    if (!allegati.empty()) {
        // Journals left by an earlier operation are finished before the transaction opens; any
        // message from them stops the renumbering.
        const std::string avviso = cartelle::CompletaGiornaliInAttesa(conn);
        if (!avviso.empty())
            throw db::DbError(avviso + "\r\nRinumerazione non eseguita: nessun codice è stato cambiato.");
    }

    // All the steps below run in this transaction; the checks throw before it is committed.
    db::Transaction t(conn);
    // Every agency's allocation, in one order; an agency that appears while
    // they are taken is taken too.
    {
        std::set<std::string> bloccate;
        // The agency lists are read again after each pass of locks; the loop stops only on a pass
        // that finds no agency it has not locked.
        for (;;) {
            std::set<std::string> agenzie;
            for (const char *sql : {"SELECT OCOD FROM AGENZIE", "SELECT DISTINCT OCOD FROM ANAGRAFE",
                                    "SELECT DISTINCT OCOD FROM OPERAZIONI", "SELECT DISTINCT OCOD FROM REGAUI"}) {
                for (db::Recordset rs = conn.open(sql); !rs.eof(); rs.moveNext())
                    agenzie.insert(rs.field(0).toText());
            }
            bool nuove = false;
            for (const std::string &o : agenzie) {
                // Each agency is locked once; within a pass they are taken in the set's sorted
                // order.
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
        return v.isNull() ? db::Value() : db::Value(RinumeraCodice(v.toText(), s));
    };
    auto troppoLungo = [&](const std::string &codice) {
        // Only all-digit codes can grow; for example "999999" shifted by 1 becomes "1000000",
        // seven digits, and is refused.
        return tutteCifre(codice) && RinumeraCodice(codice, s).size() > 6;
    };
    // Two codes of one number ("00001" and "000001", as an import can leave
    // them) would both become the same code: named, so that the user can
    // correct one of the two customers.
    {
        // Keyed by agency and new code, holding the old code that first took that pair.
        std::map<std::pair<std::string, std::string>, const std::string *> nuovi;
        for (const Cliente &c : clienti) {
            if (!tutteCifre(c.acod))
                continue;
            const auto [altro, libero] = nuovi.emplace(std::pair{c.ocod, RinumeraCodice(c.acod, s)}, &c.acod);
            if (!libero)
                throw db::DbError("Rinumerazione impossibile: i codici " + *altro->second + " e " + c.acod
                                  + " dell'agenzia " + c.ocod + " hanno lo stesso numero e diventerebbero entrambi "
                                  + altro->first.second + ": correggere il codice di una delle due anagrafiche. "
                                  "Nessun codice è stato cambiato.");
        }
    }
    for (const Cliente &c : clienti) {
        // With a shift of 10, progressive 32760 would become 32770 and is refused.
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
        // Agencies in ascending order, and progressives descending within each. With a shift of 1,
        // progressive 2 moves to 3 before 1 moves to 2.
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
            // A code that does not read as a number sorts as 0.
            return intero(a.second).value_or(0) > intero(b.second).value_or(0);
        };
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
            // The rows are all checked and collected before any update, so a code too long refuses
            // the renumbering with nothing changed.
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
            // One table's reader and writer of party lists, and the counter of the rows it
            // rewrites.
            std::vector<archivio::ListeParti> (*leggi)(db::Connection &);
            void (*scrivi)(db::Connection &, const archivio::ListeParti &);
            long *conta;
        };
        for (const Liste &l : {Liste{Operazioni::LeggiListeParti, Operazioni::ScriviListeParti, &e.operazioni},
                               Liste{RegistroAUI::LeggiListeParti, RegistroAUI::ScriviListeParti, &e.registrazioni}}) {
            for (archivio::ListeParti &r : l.leggi(conn)) {
                for (const std::string *lista : {&r.venditori, &r.compratori}) {
                    // Elementi splits a list at '|'. Every element is checked, the first one too,
                    // even though RinumeraLista leaves the first one as it is.
                    for (const std::string &x : Elementi(*lista)) {
                        if (troppoLungo(x))
                            throw db::DbError("Rinumerazione impossibile: il codice " + x
                                              + " supererebbe le sei cifre. Nessun codice è stato cambiato.");
                    }
                }
                std::string na = RinumeraLista(r.venditori, s), nb = RinumeraLista(r.compratori, s);
                // A row whose lists come out unchanged is neither written nor counted.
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
        std::optional<cartelle::Blocco> blocco;
        std::vector<cartelle::Spostamento> rinomine;
        if (!allegati.empty()) {
            // The folder lock is taken before the check for pending journals.
            blocco.emplace(cartelle::Blocco::Necessario{});
            if (!cartelle::GiornaliInSospeso().empty())
                throw db::DbError("Rinumerazione impossibile: uno spostamento di cartelle degli allegati di un'altra "
                                  "operazione non è terminato. Nessun codice è stato cambiato.");
            std::set<std::string> lasciate;  // names that earlier renames free
            // codici is sorted highest code first within each agency, so a target that already
            // exists is accepted only when an earlier rename in this list moves it away. With a
            // shift of 1, 000002 moves to 000003 first, and then 000001 may take 000002.
            for (const auto &[ocod, acod] : codici) {
                // An agency whose code cannot name a folder has no folders to rename.
                if (!CodiceCartellaValido(ocod))
                    continue;
                const std::string da = NomeCartellaCliente(ocod, acod);
                const std::string a = NomeCartellaCliente(ocod, RinumeraCodice(acod, s));
                std::error_code ec;
                // A customer with no folder has nothing to move.
                if (!std::filesystem::is_directory(allegati / da, ec))
                    continue;
                if (std::filesystem::exists(allegati / a, ec) && !lasciate.count(a))
                    throw db::DbError("Rinumerazione impossibile: la cartella degli allegati " + (allegati / a).string()
                                      + " esiste già. Nessun codice è stato cambiato.");
                lasciate.insert(da);
                rinomine.push_back(cartelle::Spostamento{da, a, {}});
            }
        }
        // A journal whose renames are to be run after the commit, kept in the file
        // GiornaleRinumera names.
        cartelle::Giornale g(kMarcaRinumera, cartelle::Momento::DopoIlCommit, allegati,
                             "rinumerazione delle anagrafiche", std::move(rinomine), GiornaleRinumera());
        if (!g.vuoto()) {
            // Opened before the commit, as the comment above requires. An empty journal is never
            // opened.
            g.apri(conn);
            passo(2);
        }
        try {
            t.commit();
        } catch (...) {
            // When the commit fails, the journal is closed with true before the error is passed
            // on.
            if (!g.vuoto())
                g.chiudi(true);
            throw;
        }
        passo(3);
        // With no folder to rename, the outcome is ready as soon as the commit is done.
        if (g.vuoto())
            return e;
        const cartelle::Resoconto r = g.esegui([&](long k) {
            ++e.cartelle;
            passo(3 + k);
        });
        // When some renames are not done, the journal is neither closed nor is its mark removed,
        // so that the next start retries them.
        if (!r.fatto()) {
            e.avviso = "Le anagrafiche sono state rinumerate, ma alcune cartelle degli allegati non possono essere "
                       "rinominate ora (si riproverà al prossimo avvio):"
                       + r.problemi;
            return e;
        }
        // Folders that had already gone are only reported; the renumbering still counts as done.
        if (!r.avvisi.empty())
            e.avviso = "Le anagrafiche sono state rinumerate; alcune cartelle degli allegati non c'erano più:" + r.avvisi;
        passo(0);
        // The journal is closed first, then the folder lock is released, and the mark comes off
        // last.
        g.chiudi();
        blocco.reset();
        g.togliMarca(conn);
    }
    return e;
}

} // namespace vel::utilita
