// The utilities against other processes, on SQLite and PostgreSQL:
//   * an import and a renumbering while another program saves customers of
//     the same agency: every save and the import get keys of their own;
//   * a renumbering of 1,200 customers with folders, killed (SIGKILL) at
//     each of its steps (rows changed, journal written, committed, after
//     the first, a middle and the last folder, before the journal goes)
//     and at moments in between; after the next start's completion, every
//     customer's folder holds that customer's files, and the codes moved
//     all together or not at all;
//   * a Nuva import that sets 400-odd folders apart, killed at each step of
//     its folder moves and at moments in between; after the next start,
//     the import is there whole with every replaced folder set apart, or
//     not at all with every folder in its place.
#include "fixture.h"

#include "common/cartelle_allegati.h"
#include "common/cartelle_in_transazione.h"
#include "common/giornale_cartelle.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char **environ;

using namespace veltest;
namespace u = vel::utilita;

namespace {

struct Figlio {
    pid_t pid = 0;
    std::string uscita;
};

// Starts the other program: DATABASE SCHEMA TAG N RELEASE, its output in a
// file beside RELEASE.
Figlio avvia(const std::string &database, const std::string &schema, const std::string &tag, long n,
             const std::string &rilascio)
{
    Figlio f;
    f.uscita = rilascio + ".out";
    posix_spawn_file_actions_t azioni;
    posix_spawn_file_actions_init(&azioni);
    posix_spawn_file_actions_addopen(&azioni, 1, f.uscita.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> argomenti = {VEL_UTILITA_FIGLIO, database, schema, tag, std::to_string(n), rilascio};
    std::vector<char *> argv;
    for (std::string &s : argomenti)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    if (posix_spawn(&f.pid, VEL_UTILITA_FIGLIO, &azioni, nullptr, argv.data(), environ) != 0)
        f.pid = 0;
    posix_spawn_file_actions_destroy(&azioni);
    return f;
}

std::vector<std::string> righe(const std::string &file)
{
    std::vector<std::string> r;
    std::ifstream in(file);
    for (std::string s; std::getline(in, s);)
        r.push_back(s);
    return r;
}

int attendi(const Figlio &f)
{
    int stato = 0;
    waitpid(f.pid, &stato, 0);
    return stato;
}

} // namespace

class TestProcessi : public TestUtilita {
protected:
    std::string database() const { return GetParam() == Motore::PostgreSQL ? "pg" : (home_ / "VEL.db").string(); }
    std::string schema() const { return schema_.empty() ? "-" : schema_; }
    std::string rilascio() const { return (home_ / "via").string(); }

    // n customers of the agency, in batches.
    void clienti(const std::string &ocod, int da, int n, const std::string &nome)
    {
        std::string sql;
        vel::db::Params p;
        auto svuota = [&] {
            if (p.empty())
                return;
            db().execute("INSERT INTO ANAGRAFE (OCOD, APROG, ACOD, ARAG, ARINDI) VALUES " + sql, p);
            sql.clear();
            p.clear();
        };
        for (int i = da; i < da + n; ++i) {
            char acod[16];
            std::snprintf(acod, sizeof acod, "%06d", i);
            sql += std::string(sql.empty() ? "" : ", ") + "(?, ?, ?, ?, ?)";
            p.insert(p.end(), {ocod, i, acod, nome + " " + std::to_string(i) + " – SOCIETÀ ÀLFA €",
                               "VIA DEI MILLE " + std::to_string(i)});
            if (p.size() > 900)
                svuota();
        }
        svuota();
    }

    // Name -> "OCOD ACOD" of every customer.
    std::map<std::string, std::string> codici()
    {
        std::map<std::string, std::string> m;
        for (auto rs = db().open("SELECT OCOD, ACOD, ARAG FROM ANAGRAFE"); !rs.eof(); rs.moveNext())
            m[rs.field(2).toText()] = rs.field(0).toText() + " " + rs.field(1).toText();
        return m;
    }
};

// The other program saves customers of agency "01" while this one imports
// into it, or renumbers: every save reported done is there under its own
// code, the import completes, and no key is taken twice.
TEST_P(TestProcessi, ImportAndRenumberingWhileAnotherProgramSavesCustomers)
{
    constexpr int kSalvataggi = 150;
    db().execute("DELETE FROM ANAGRAFE WHERE OCOD = '02'");
    // A Vondema source of 1500 customers and their registrations.
    const auto sorgente = file("vondema.db");
    creaVondema(sorgente);
    {
        auto c = vel::db::Connection::openSqlite(sorgente.string());
        c->execute("DELETE FROM VNDREG");
        c->begin();
        for (int i = 1; i <= 1500; ++i) {
            const std::string acod = "I" + std::to_string(10000 + i);
            c->execute("INSERT INTO ANAPO (OCOD, APROG, ACOD, ACS, ARAG) VALUES ('01', ?, ?, 0, ?)",
                       {i + 10, acod, "IMPORTATO " + std::to_string(i)});
            c->execute("INSERT INTO VNDREG VALUES ('01', ?, ?, '|05/03/2024|VENDITA', '')", {i + 10, acod});
        }
        c->commit();
    }
    for (const char *prova : {"import", "rinumera"}) {
        SCOPED_TRACE(prova);
        const std::map<std::string, std::string> prima = codici();
        Figlio f = avvia(database(), schema(), std::string("SALVA-") + prova, kSalvataggi, rilascio());
        ASSERT_NE(f.pid, 0);
        std::ofstream(rilascio()).put('\n');
        std::string esito;
        if (std::string(prova) == "import") {
            auto src = u::apriSorgente(sorgente);
            const u::EsitoImport e = u::ImportaVondema(db(), *src, parametri());
            EXPECT_TRUE(e.ok()) << e.testo;
        } else {
            EXPECT_NO_THROW(u::Rinumera(db(), home_ / "ALLEGATI"));
        }
        const int stato = attendi(f);
        std::filesystem::remove(rilascio());
        EXPECT_TRUE(WIFEXITED(stato) && WEXITSTATUS(stato) == 0) << "status " << stato;
        const std::map<std::string, std::string> dopo = codici();
        int fatti = 0;
        for (const std::string &riga : righe(f.uscita)) {
            if (riga.rfind("OK ", 0) != 0) {
                ADD_FAILURE() << riga;
                continue;
            }
            std::istringstream s(riga.substr(3));
            int prog = 0;
            std::string acod, nome;
            s >> prog >> acod;
            std::getline(s >> std::ws, nome);
            ++fatti;
            auto it = dopo.find(nome);
            ASSERT_NE(it, dopo.end()) << nome;
            // saved before a renumbering: moved with the others
            EXPECT_TRUE(it->second == "01 " + acod || it->second == "01 " + u::RinumeraCodice(acod))
                << nome << ": " << it->second << " reported " << acod;
        }
        EXPECT_EQ(fatti, kSalvataggi);
        if (std::string(prova) == "import") {
            EXPECT_EQ(conta("SELECT COUNT(*) FROM ANAGRAFE WHERE OCOD = '01' AND ARAG LIKE 'IMPORTATO %'"), 1500);
            EXPECT_EQ(conta("SELECT COUNT(*) FROM OPERAZIONI WHERE OCOD = '01' AND OPDES = 'VENDITA'"), 1500);
        } else {
            for (const auto &[nome, codice] : prima) {
                SCOPED_TRACE(nome);
                EXPECT_EQ(dopo.at(nome), codice.substr(0, 3) + u::RinumeraCodice(codice.substr(3)));
            }
        }
        std::set<std::string> visti;
        for (const auto &[nome, codice] : dopo)
            EXPECT_TRUE(visti.insert(codice).second) << "code taken twice: " << codice;
        std::filesystem::remove(f.uscita);
    }
}

// A renumbering killed at each of its steps (rows changed, journal written,
// committed, after the first, a middle and the last folder, before the
// journal goes) and at moments in between; then the next start's
// completion. The codes of all the customers moved together or not at all,
// and each folder holds its own customer's file.
TEST_P(TestProcessi, RenumberingKilledAtAnyMomentLeavesFoldersAndCodesTogether)
{
    db().execute("DELETE FROM ANAGRAFE");
    db().execute("DELETE FROM VNDDOCFAS");
    constexpr int kPrimaAgenzia = 1100, kSeconda = 100;
    clienti("01", 1, kPrimaAgenzia, "CLIENTE");
    clienti("02", 1, kSeconda, "SECONDO");
    const auto allegati = home_ / "ALLEGATI";
    for (auto rs = db().open("SELECT OCOD, ACOD, ARAG FROM ANAGRAFE"); !rs.eof(); rs.moveNext()) {
        const auto cartella = allegati / vel::NomeCartellaCliente(rs.field(0).toText(), rs.field(1).toText());
        std::filesystem::create_directories(cartella);
        std::ofstream(cartella / "chi.txt") << rs.field(2).toText();
    }
    const long cartelle = kPrimaAgenzia + kSeconda;

    struct Caso {
        long passo;   // the step the program ends itself at; -1: never
        int dopoMs;   // or killed from here after so many milliseconds (0: not)
        int spostati; // 1: the codes must have moved, 0: must not have, -1: either
    };
    const std::vector<Caso> casi = {{1, 0, 0}, {2, 0, 0}, {3, 0, 1},  {4, 0, 1}, {3 + cartelle / 2, 0, 1},
                                    {3 + cartelle, 0, 1}, {0, 0, 1}, {-1, 30, -1}, {-1, 250, -1}};
    for (const Caso &k : casi) {
        SCOPED_TRACE("passo " + std::to_string(k.passo) + " dopo " + std::to_string(k.dopoMs) + " ms");
        const std::map<std::string, std::string> prima = codici();
        Figlio f = avvia(database(), schema(), "RINUMERA", k.passo, rilascio());
        ASSERT_NE(f.pid, 0);
        std::ofstream(rilascio()).put('\n');
        if (k.dopoMs > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(k.dopoMs));
            kill(f.pid, SIGKILL);
        }
        const int stato = attendi(f);
        std::filesystem::remove(rilascio());
        if (k.passo != -1) {
            EXPECT_TRUE(WIFSIGNALED(stato) && WTERMSIG(stato) == SIGKILL) << "status " << stato << " "
                                                                          << leggiTesto(f.uscita);
        }
        std::filesystem::remove(f.uscita);

        // The next start.
        EXPECT_EQ(u::CompletaRinumera(db()), "");
        EXPECT_FALSE(std::filesystem::exists(u::GiornaleRinumera()));
        EXPECT_EQ(conta("SELECT COUNT(*) FROM TABELLE WHERE TIPO = 'RINU'"), 0);

        const std::map<std::string, std::string> dopo = codici();
        ASSERT_EQ(dopo.size(), prima.size());
        long mossi = 0;
        for (const auto &[nome, codice] : prima) {
            const std::string &ora = dopo.at(nome);
            if (ora != codice) {
                EXPECT_EQ(ora, codice.substr(0, 3) + u::RinumeraCodice(codice.substr(3))) << nome;
                ++mossi;
            }
        }
        EXPECT_TRUE(mossi == 0 || mossi == static_cast<long>(prima.size())) << mossi << " moved";
        if (k.spostati >= 0) {
            EXPECT_EQ(mossi > 0, k.spostati == 1);
        }

        long trovate = 0, sbagliate = 0;
        for (const auto &voce : std::filesystem::directory_iterator(allegati)) {
            ++trovate;
            (void)voce;
        }
        EXPECT_EQ(trovate, cartelle);
        for (const auto &[nome, codice] : dopo) {
            const auto cartella = allegati / vel::NomeCartellaCliente(codice.substr(0, 2), codice.substr(3));
            if (leggiTesto(cartella / "chi.txt") != nome)
                ++sbagliate;
        }
        EXPECT_EQ(sbagliate, 0) << "folders holding another customer's files";
    }
}

// A Nuva import killed at each step of its folder moves (journal written,
// the first and the last folder set apart, every row written before the
// commit, committed with the journal still there, journal removed with its
// mark still there) and at moments in between; then the next start. The
// import is there whole, every replaced customer's and operation's folder
// set apart with its files (and a folder left under an imported code with
// them), or not there at all, every folder in its place; no journal and no
// mark are left.
TEST_P(TestProcessi, NuvaImportKilledAtAnyMomentLeavesFoldersAndRowsTogether)
{
    namespace C = vel::cartelle;
    constexpr int kClienti = 400;
    creaNuva(home_ / "nuva.db");
    const auto allegati = home_ / "ALLEGATI";
    const auto parte = allegati / "SOSTITUITE_NUVA_01_20240305";
    // The agency as it was: the fixture's customers and operation, and
    // more customers, each with a folder holding a file that names it; a
    // folder left under a code the import gives.
    auto prepara = [&] {
        for (const char *t : {"ANAGRAFE", "OPERAZIONI", "REGAUI"})
            db().execute(std::string("DELETE FROM ") + t + " WHERE OCOD = '01'");
        db().execute("INSERT INTO ANAGRAFE (OCOD, APROG, ACOD, ARAG) VALUES ('01', 1, '000001', 'VECCHIO')");
        db().execute("INSERT INTO ANAGRAFE (OCOD, APROG, ACOD, ARAG) VALUES ('01', 2, '000009', 'VECCHIO DUE')");
        db().execute("INSERT INTO OPERAZIONI (OCOD, OPROG, OPNUM, OPDATA, OPDES) VALUES ('01', 1, '2400101', "
                     "'20240101', 'VENDITA DELL''ATTICO')");
        clienti("01", 1001, kClienti, "CLIENTE");
        std::filesystem::remove_all(allegati);
        std::filesystem::create_directories(allegati);
        for (auto rs = db().open("SELECT ACOD, ARAG FROM ANAGRAFE WHERE OCOD = '01'"); !rs.eof(); rs.moveNext()) {
            const auto cartella = allegati / vel::NomeCartellaCliente("01", rs.field(0).toText());
            std::filesystem::create_directories(cartella);
            std::ofstream(cartella / "chi.txt") << rs.field(1).toText();
        }
        std::filesystem::create_directories(allegati / "OP01OP2400101");
        std::ofstream(allegati / "OP01OP2400101" / "chi.txt") << "VENDITA DELL'ATTICO";
        std::filesystem::create_directories(allegati / "OP01A000002");
        std::ofstream(allegati / "OP01A000002" / "chi.txt") << "RIMASTA";
    };
    const long cartelle = 2 + kClienti + 1 + 1;
    // The folders under the root (and in `parte`), by name, with their file.
    auto contenuto = [](const std::filesystem::path &radice) {
        std::map<std::string, std::string> m;
        if (!std::filesystem::exists(radice))
            return m;
        for (const auto &voce : std::filesystem::directory_iterator(radice)) {
            if (voce.is_directory() && voce.path().filename().string().rfind("OP", 0) == 0)
                m[voce.path().filename().string()] = leggiTesto(voce.path() / "chi.txt");
        }
        return m;
    };
    prepara();
    const std::map<std::string, std::string> cartellePrima = contenuto(allegati);
    ASSERT_EQ(static_cast<long>(cartellePrima.size()), cartelle);

    struct Caso {
        long passo;    // the step the program ends itself at
        int dopoMs;    // or killed from here after so many milliseconds (0: not)
        int importata; // 1: the import must be there, 0: must not, -1: either
    };
    const long mai = -1000;
    const std::vector<Caso> casi = {{1, 0, 0},
                                    {2, 0, 0},
                                    {1 + cartelle, 0, 0},
                                    {C::PassoPrimaDelCommit, 0, 0},
                                    {C::PassoDopoCommit, 0, 1},
                                    {0, 0, 1},
                                    {mai, 40, -1},
                                    {mai, 120, -1},
                                    {mai, 0, 1}};
    for (const Caso &k : casi) {
        SCOPED_TRACE("passo " + std::to_string(k.passo) + " dopo " + std::to_string(k.dopoMs) + " ms");
        prepara();
        Figlio f = avvia(database(), schema(), "NUVA", k.passo, rilascio());
        ASSERT_NE(f.pid, 0);
        std::ofstream(rilascio()).put('\n');
        if (k.dopoMs > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(k.dopoMs));
            kill(f.pid, SIGKILL);
        }
        const int stato = attendi(f);
        std::filesystem::remove(rilascio());
        if (k.passo != mai) {
            EXPECT_TRUE(WIFSIGNALED(stato) && WTERMSIG(stato) == SIGKILL) << "status " << stato << " "
                                                                          << leggiTesto(f.uscita);
        } else if (k.dopoMs == 0) {
            EXPECT_TRUE(WIFEXITED(stato) && WEXITSTATUS(stato) == 0) << leggiTesto(f.uscita);
        }
        std::filesystem::remove(f.uscita);

        // The next start.
        EXPECT_EQ(C::CompletaGiornali(db()), "");
        EXPECT_TRUE(C::GiornaliPresenti().empty());
        EXPECT_EQ(conta("SELECT COUNT(*) FROM TABELLE WHERE TIPO = 'CART'"), 0);

        const bool importata = conta("SELECT COUNT(*) FROM ANAGRAFE WHERE OCOD = '01' AND ARAG = 'ROSSI ÀLVARO'") == 1;
        if (k.importata >= 0) {
            EXPECT_EQ(importata, k.importata == 1);
        }
        if (importata) {
            EXPECT_EQ(conta("SELECT COUNT(*) FROM ANAGRAFE WHERE OCOD = '01'"), 4);
            EXPECT_EQ(contenuto(allegati), (std::map<std::string, std::string>{}));
            EXPECT_EQ(contenuto(parte), cartellePrima);
            // Each set apart with its marker: whose it was.
            const auto marcatore = vel::LeggiContrassegno(parte / "OP01A000009.titolare");
            ASSERT_TRUE(marcatore);
            ASSERT_EQ(marcatore->titolari.size(), 1u);
            EXPECT_EQ(marcatore->titolari[0].nome, "VECCHIO DUE");
            const auto rimasta = vel::LeggiContrassegno(parte / "OP01A000002.titolare");
            ASSERT_TRUE(rimasta);
            EXPECT_TRUE(rimasta->titolari.empty());
        } else {
            EXPECT_EQ(conta("SELECT COUNT(*) FROM ANAGRAFE WHERE OCOD = '01'"), 2 + kClienti);
            EXPECT_EQ(contenuto(allegati), cartellePrima);
            EXPECT_FALSE(std::filesystem::exists(parte));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Motori, TestProcessi, ::testing::Values(Motore::SQLite, Motore::PostgreSQL),
                         [](const auto &info) { return nomeMotore(info.param); });
