// Another program holds the lock of the attachment folders and does not let
// go (a program of another workstation that hangs while it moves them). On
// SQLite and PostgreSQL, every operation that must move folders waits for it
// a while, never for ever, then changes nothing, neither the database nor
// the folders, and tells the user so in one sentence; once the other
// program lets go, the same operation goes through.
#include "fixture.h"

#include "agencies/backup.h"
#include "archivio/anagrafica.h"
#include "archivio/operazione.h"
#include "common/errori.h"
#include "common/giornale_cartelle.h"
#include "platform/clock.h"
#include "support/blocco_altrui.h"

#include <functional>

using namespace veltest;
namespace u = vel::utilita;
namespace fs = std::filesystem;
namespace A = vel::Anagrafe;
namespace O = vel::Operazioni;

namespace {

const std::string Occupate = vel::cartelle::FraseCartelleOccupate;

class TestCartelleOccupate : public TestUtilita {
protected:
    void SetUp() override
    {
        TestUtilita::SetUp();
        // The other program never lets go: no need to wait the full 5 s.
        vel::cartelle::ImpostaAttesaBlocco(std::chrono::milliseconds(300));
        preparaCartelle();
    }
    void TearDown() override
    {
        vel::cartelle::ImpostaAttesaBlocco(std::chrono::milliseconds::zero());
        vel::Clock::reset();
        TestUtilita::TearDown();
    }

    // Agency "01" on 05/03/2024: its customers' and operation's folders, a
    // folder a deleted customer left under the next code (000010) and one a
    // deleted operation left under the day's first number; a backup of the
    // agency made before its first customer was renamed.
    void preparaCartelle()
    {
        vel::Clock::setFixed(2024, 3, 5, 9, 30, 0);
        for (const char *c : {"OP01A000001", "OP01A000009", "OP01OP2400101", "OP01A000010", "OP01OP2406401"}) {
            fs::create_directories(home_ / "ALLEGATI" / c);
            std::ofstream(home_ / "ALLEGATI" / c / "documento.pdf") << c;
        }
        creaNuva(file("nuva.db"));
        creaVondema(file("vondema.db"));
        vel::Salvataggio::ScriviBackup(db(), "01", file("SAVE_01.VEL"), vel::Salvataggio::SeparatoreNormale, false);
        db().execute("UPDATE ANAGRAFE SET ARAG = 'RINOMINATO' WHERE OCOD = '01' AND APROG = 1");
    }

    // The database's rows, the marks in TABELLE and every file of the
    // program folder but the database's own.
    std::string fotografia()
    {
        std::string s;
        for (const auto &[tabella, righe] : istantanea())
            for (const std::string &r : righe)
                s += tabella + ":" + r + "\n";
        for (auto rs = db().open("SELECT TIPO, COD FROM TABELLE ORDER BY TIPO, COD"); !rs.eof(); rs.moveNext())
            s += "TABELLE:" + rs.field(0).toText() + "|" + rs.field(1).toText() + "\n";
        std::vector<std::string> file;
        for (auto it = fs::recursive_directory_iterator(home_); it != fs::recursive_directory_iterator(); ++it) {
            const std::string nome = it->path().filename().string();
            if (nome.rfind("VEL.db", 0) != 0 && nome != "CartelleAllegati.lock")
                file.push_back(fs::relative(it->path(), home_).string());
        }
        std::sort(file.begin(), file.end());
        for (const std::string &f : file)
            s += f + "\n";
        return s;
    }

    // The operation 2400101 moved to 05/03/2024, as the window saves it.
    O::EsitoSalvataggio spostaOperazione()
    {
        O::Operazione op = *O::Carica(db(), "01", 1);
        op.OPDATAV = "05/03/2024";
        op.OPNUM = "2406402";
        return O::Salva(db(), "01", op, false);
    }
};

// What the user is told, for each operation; empty when it went through.
struct Caso {
    const char *nome;
    std::function<std::string()> fa;
};

std::string testoDi(const std::function<void()> &f)
{
    try {
        f();
    } catch (const std::exception &e) {
        return vel::errori::testo(e);
    }
    return {};
}

} // namespace

TEST_P(TestCartelleOccupate, NothingChangesAndTheUserIsToldWhileAnotherProgramMovesFolders)
{
    const Caso casi[] = {
        {"NuvaImport",
         [this] {
             auto p = parametri();
             p.allegati = home_ / "ALLEGATI";
             const u::EsitoImport e = u::ImportaNuva(db(), *u::apriSorgente(file("nuva.db")), p);
             return e.ok() ? std::string() : e.testo;
         }},
        {"VondemaImport",
         [this] {
             auto p = parametri();
             p.allegati = home_ / "ALLEGATI";
             const u::EsitoImport e = u::ImportaVondema(db(), *u::apriSorgente(file("vondema.db")), p);
             return e.ok() ? std::string() : e.testo;
         }},
        {"Restore",
         [this] {
             const auto h = vel::Salvataggio::LeggiIntestazione(file("SAVE_01.VEL"), nullptr);
             const vel::Salvataggio::EsitoRipristino e =
                 vel::Salvataggio::Ripristina(db(), file("SAVE_01.VEL"), *h, {}, home_ / "ALLEGATI");
             return e.ok ? std::string() : e.causa;
         }},
        {"Renumbering", [this] { return testoDi([&] { u::Rinumera(db(), home_ / "ALLEGATI"); }); }},
        {"CustomerDeleted",
         [this] { return testoDi([&] { A::Elimina(db(), "01", A::CaricaPerCodice(db(), "01", "000009")->riga); }); }},
        {"OperationDeleted",
         [this] { return O::Elimina(db(), "01", 1, "2400101", false, "05/03/2024").errore; }},
        // Begun as 000001, which another user took: saved as 000010, whose
        // leftover folder must go apart first.
        {"CustomerSavedUnderANewCode",
         [this] {
             A::Anagrafica r = A::NuovaAnagrafica(1, "05/03/2024");
             r.ARAG = "NUOVA ANAGRAFICA";
             A::OpzioniRegistrazione o;
             o.nuova = true;
             const A::EsitoRegistrazione e = A::Registra(db(), "01", r, o);
             EXPECT_TRUE(!e.ok || e.ACOD == "000010") << e.ACOD;
             return e.errore;
         }},
        // Numbered at the save: the day's first number, whose leftover folder
        // must go apart first.
        {"OperationSavedUnderANewNumber",
         [this] {
             O::Operazione op;
             op.OPROG = 2;
             op.OPDATAV = "05/03/2024";
             op.OPDES = "NUOVA";
             const O::EsitoSalvataggio e = O::Salva(db(), "01", op, true);
             EXPECT_TRUE(!e.salvata || e.OPNUM == "2406401") << e.OPNUM;
             return e.errore;
         }},
        // Moved to another day: its folder takes the new number.
        {"OperationWithANewNumber", [this] { return spostaOperazione().errore; }},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        chiudi();
        prepara(GetParam());
        preparaCartelle();
        const std::string prima = fotografia();
        {
            BloccoAltrui altro(home_ / "CartelleAllegati.lock");
            ASSERT_TRUE(altro.preso());
            const std::string detto = c.fa();
            EXPECT_NE(detto.find(Occupate), std::string::npos) << detto;
            EXPECT_EQ(fotografia(), prima);
            EXPECT_FALSE(db().inTransaction());
        }
        EXPECT_EQ(c.fa(), "");
        EXPECT_NE(fotografia(), prima);
        EXPECT_TRUE(vel::cartelle::GiornaliPresenti().empty());
    }
}

// A folder that follows its operation's new number after the commit waits
// for the lock the save took before it: the save and the move go together.
TEST_P(TestCartelleOccupate, AnOperationsFolderFollowsItsNewNumberWithTheSave)
{
    const O::EsitoSalvataggio e = spostaOperazione();
    ASSERT_TRUE(e.salvata) << e.errore;
    EXPECT_EQ(e.OPNUM, "2406402");
    EXPECT_EQ(e.avvisoCartella, "");
    EXPECT_FALSE(fs::exists(home_ / "ALLEGATI" / "OP01OP2400101"));
    EXPECT_EQ(leggiTesto(home_ / "ALLEGATI" / "OP01OP2406402" / "documento.pdf"), "OP01OP2400101");
}

INSTANTIATE_TEST_SUITE_P(Motori, TestCartelleOccupate, ::testing::Values(Motore::SQLite, Motore::PostgreSQL),
                         [](const auto &info) { return nomeMotore(info.param); });
