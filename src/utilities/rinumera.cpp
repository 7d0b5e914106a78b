// The renumbering of the customer codes, with the journal that keeps the
// attachment folders and the database together across a crash.
#include "utilities/rinumera.h"

#include "archivio/anagrafica.h"
#include "archivio/operazione.h"
#include "archivio/registro.h"
#include "archivio/rinumera_codici.h"
#include "common/cartelle_allegati.h"
#include "platform/settings.h"
#include "utilities/importazioni_comuni.h"

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <unistd.h>

namespace vel::utilita {

using namespace interno;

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

constexpr const char *kTestaGiornale = "VEL rinumerazione cartelle";
constexpr const char *kMarcaRinumera = "RINU";  // TIPO of the journal's mark in TABELLE

struct Giornale {
    std::string marca;
    std::filesystem::path radice;
    std::vector<std::pair<std::string, std::string>> rinomine;  // folder names, in order
};

// Writes the whole journal or nothing: a temporary file flushed to disk,
// then renamed over the journal's name, then the folder flushed.
void scriviGiornale(const std::filesystem::path &file, const Giornale &g)
{
    std::string testo = std::string(kTestaGiornale) + "\n" + g.marca + "\n" + g.radice.string() + "\n";
    for (const auto &[da, a] : g.rinomine)
        testo += da + "\t" + a + "\n";
    testo += "FINE\n";
    const auto temporaneo = std::filesystem::path(file.string() + ".tmp");
    const int fd = ::open(temporaneo.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = fd >= 0;
    for (std::size_t scritti = 0; ok && scritti < testo.size();) {
        const ssize_t n = ::write(fd, testo.data() + scritti, testo.size() - scritti);
        ok = n > 0;
        scritti += ok ? static_cast<std::size_t>(n) : 0;
    }
    ok = ok && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    std::error_code ec;
    if (ok)
        std::filesystem::rename(temporaneo, file, ec);
    if (!ok || ec) {
        std::filesystem::remove(temporaneo, ec);
        throw db::DbError("Rinumerazione impossibile: il file " + file.string()
                          + " non può essere scritto. Nessun codice è stato cambiato.");
    }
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
    std::random_device rd;
    std::mt19937_64 gen((static_cast<unsigned long long>(rd()) << 32) ^ rd()
                        ^ static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()));
    static const char cifre[] = "0123456789ABCDEF";
    std::string m;
    for (int i = 0; i < 20; ++i)
        m += cifre[gen() % 16];
    return m;
}

bool nomeSicuro(const std::string &nome)
{
    return CodiceCartellaValido(nome);
}

// Renames the journal's folders in its order, from `da` on. A step whose
// new name exists is done already (before it, that name was free or had
// been renamed away by an earlier step). Returns the failures.
std::string applicaRinomine(const Giornale &g, long &fatte, const OsservatoreRinumera *osservatore)
{
    std::string errori;
    for (const auto &[da, a] : g.rinomine) {
        if (!nomeSicuro(da) || !nomeSicuro(a)) {
            errori += "\r\n" + da + " -> " + a + ": nome non ammesso";
            continue;
        }
        const auto vecchia = g.radice / da, nuova = g.radice / a;
        std::error_code ec;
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
    return programPath("RinumeraCartelle.txt");
}

std::string CompletaRinumera(db::Connection &conn)
{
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
    const bool registrata =
        conn.open("SELECT COUNT(*) FROM TABELLE WHERE TIPO = ? AND COD = ?", {kMarcaRinumera, g->marca}).field(0).toInt()
        > 0;
    if (registrata) {
        long fatte = 0;
        const std::string errori = applicaRinomine(*g, fatte, nullptr);
        if (!errori.empty())
            return "La rinumerazione delle anagrafiche è registrata, ma alcune cartelle degli allegati non possono "
                   "ancora essere rinominate (si riproverà al prossimo avvio):"
                   + errori;
        conn.execute("DELETE FROM TABELLE WHERE TIPO = ? AND COD = ?", {kMarcaRinumera, g->marca});
    }
    // Not registered: the transaction never committed and no folder moved.
    std::filesystem::remove(file, ec);
    return {};
}

EsitoRinumera Rinumera(db::Connection &conn, const std::filesystem::path &allegati,
                       const OsservatoreRinumera &osservatore)
{
    const int s = ScostamentoRinumera;
    auto passo = [&](long n) {
        if (osservatore)
            osservatore(n);
    };
    struct Cliente {
        std::string ocod;
        long long aprog;
        std::string acod;
        std::array<db::Value, 4> collegati;  // signatory, owners 1..3
    };
    // A journal left by a renumbering that did not finish comes first.
    if (std::filesystem::exists(GiornaleRinumera())) {
        const std::string avviso = CompletaRinumera(conn);
        if (!avviso.empty())
            throw db::DbError(avviso);
    }

    db::Transaction t(conn);
    // Every agency's allocation, in one order; an agency that appears while
    // they are taken is taken too.
    {
        std::set<std::string> bloccate;
        for (;;) {
            std::set<std::string> agenzie;
            for (const char *sql : {"SELECT OCOD FROM AGENZIE", "SELECT DISTINCT OCOD FROM ANAGRAFE",
                                    "SELECT DISTINCT OCOD FROM OPERAZIONI", "SELECT DISTINCT OCOD FROM REGAUI"}) {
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
        return v.isNull() ? db::Value() : db::Value(RinumeraCodice(v.toText(), s));
    };
    auto troppoLungo = [&](const std::string &codice) {
        return tutteCifre(codice) && RinumeraCodice(codice, s).size() > 6;
    };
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
            std::set<std::string> lasciate;  // names that earlier renames free
            for (const auto &[ocod, acod] : codici) {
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
            conn.execute("INSERT INTO TABELLE (TIPO, COD, DES) VALUES (?, ?, NULL)", {kMarcaRinumera, g.marca});
            scriviGiornale(giornale, g);
            passo(2);
        }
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
        passo(0);
        std::error_code ec;
        std::filesystem::remove(giornale, ec);
    }
    return e;
}

} // namespace vel::utilita
