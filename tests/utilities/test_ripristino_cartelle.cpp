// A restore that undoes an import brings back what the import set apart,
// on SQLite and PostgreSQL, through the restore window: after a Nuva import
// and the restore of a backup made before it, the restored customer's and
// operation's attachments window shows their files again and the end
// message says what moved back; a folder in the way is named with the
// folder set apart, and nothing is overwritten or lost; a folder set apart
// for another customer that had the same code is never handed over, and
// the folders of the records the restore replaces are set apart.
#include "fixture.h"

#include "agencies/backup.h"
#include "agencies/fallegati.h"
#include "agencies/fsalva.h"
#include "archivio/anagrafica.h"
#include "common/cartelle_allegati.h"
#include "common/giornale_cartelle.h"
#include "platform/clock.h"
#include "platform/dialoghi_file.h"
#include "support/liste.h"

using namespace veltest;
namespace u = vel::utilita;
namespace fs = std::filesystem;

namespace {

class TestRipristinoCartelle : public TestUtilita {
protected:
    void TearDown() override
    {
        vel::Clock::reset();
        TestUtilita::TearDown();
    }
    fs::path radice() const { return home_ / "ALLEGATI"; }
    void scrivi(const fs::path &cartella, const std::string &testo)
    {
        fs::create_directories(cartella);
        std::ofstream(cartella / "carta d'identità.pdf") << testo;
    }
    std::string letto(const fs::path &cartella) { return leggiTesto(cartella / "carta d'identità.pdf"); }
    // What the attachments window lists for a folder.
    static std::vector<std::string> allegati(const std::string &titolo, const std::optional<fs::path> &cartella)
    {
        EXPECT_TRUE(cartella);
        if (!cartella)
            return {};
        vel::FAllegati f(vel::FAllegati::Destinazione{titolo, *cartella});
        return testiColonna(f.LVAll, 0);
    }
};

} // namespace

TEST_P(TestRipristinoCartelle, ARestoreBringsBackWhatAnImportSetApartAndNeverHandsItToAnother)
{
    vel::Clock::setFixed(2024, 3, 4, 9, 0, 0);
    auto &d = vel::dich();
    d.CodAgenzia = "01";
    // The agency before the import: customers 000001 and 000009 and the
    // operation 2400101 with their documents; customer 000002 ROSSI MARIA
    // deleted (its documents set apart), its code given to BIANCHI LUCA.
    db().execute("UPDATE ANAGRAFE SET ACF = 'VCCHCC50A01H501X' WHERE OCOD = '01' AND ACOD = '000001'");
    db().execute("UPDATE OPERAZIONI SET OPDATAV = '01/01/2024', OPDES = 'VENDITA DELL''ATTICO – € 250.000' "
                 "WHERE OCOD = '01' AND OPROG = 1");
    scrivi(radice() / "OP01A000001", "VECCHIO");
    scrivi(radice() / "OP01A000009", "VECCHIO DUE");
    scrivi(radice() / "OP01OP2400101", "ATTICO");
    db().execute("INSERT INTO ANAGRAFE (OCOD, APROG, ACOD, ARAG) VALUES ('01', 3, '000002', 'ROSSI MARIA')");
    scrivi(radice() / "OP01A000002", "ROSSI MARIA");
    ASSERT_NE(vel::Anagrafe::Elimina(db(), "01", vel::Anagrafe::CaricaPerCodice(db(), "01", "000002")->riga).cartella,
              "");
    db().execute("INSERT INTO ANAGRAFE (OCOD, APROG, ACOD, ARAG) VALUES ('01', 3, '000002', 'BIANCHI LUCA')");
    const fs::path backup = home_ / "SAVE_01_PRIMA.VEL";
    vel::Salvataggio::ScriviBackup(db(), "01", backup, vel::Salvataggio::SeparatoreNormale, false);

    // The Nuva import the next day replaces them.
    vel::Clock::setFixed(2024, 3, 5, 9, 0, 0);
    creaNuva(file("nuva.db"));
    auto p = parametri();
    p.allegati = radice();
    p.dataImport = "20240305";
    auto src = u::apriSorgente(file("nuva.db"));
    const u::EsitoImport e = u::ImportaNuva(db(), *src, p);
    ASSERT_TRUE(e.ok()) << e.testo;
    const fs::path nuva = radice() / "SOSTITUITE_NUVA_01_20240305";
    EXPECT_EQ(letto(nuva / "OP01OP2400101"), "ATTICO");
    // The imported customer 000001 gets a document of its own; a folder
    // is made by hand under 000009, which no customer has now.
    scrivi(radice() / "OP01A000001", "ROSSI ÀLVARO");
    scrivi(radice() / "OP01A000009", "A MANO");

    // The restore, the day after, through its window.
    vel::Clock::setFixed(2024, 3, 6, 9, 0, 0);
    vel::ScriptedMessages boxes;
    vel::dialoghiFile::SceltaFileScriptata scelte;
    scelte.rispondi([&](const vel::FSalva::RichiestaFile &) { return backup.string(); });
    d.ModoSalva = "R";
    {
        vel::FSalva f;
        boxes.answerNext(vel::vbYes);
        f.Bconferma_Click();
        ASSERT_EQ(f.result(), QDialog::Accepted) << boxes.lastText();
    }
    const fs::path ripristino = radice() / "SOSTITUITE_RIPRISTINO_01_20240306";
    EXPECT_EQ(boxes.lastText(),
              "Ripristino terminato\r\n"
              "Le cartelle degli allegati delle anagrafiche e delle operazioni che il ripristino ha sostituito o tolto "
              "(1) sono state spostate in "
                  + ripristino.string()
                  + ".\r\n"
                    "Cartelle degli allegati rimesse al loro posto (2): OP01A000001, OP01OP2400101.\r\n"
                    "Cartelle degli allegati non rimesse al loro posto, perché al loro posto c'è già una cartella "
                    "(nulla è stato sovrascritto):\r\n  "
                  + (nuva / "OP01A000009").string() + " (al suo posto: " + (radice() / "OP01A000009").string() + ")");

    // The restored customer and operation show their files again.
    EXPECT_EQ(valore("SELECT ARAG FROM ANAGRAFE WHERE OCOD = '01' AND ACOD = '000001'"), "VECCHIO");
    EXPECT_EQ(allegati("Anagrafica 000001 VECCHIO", vel::CartellaCliente("01", "000001")),
              (std::vector<std::string>{"carta d'identità.pdf"}));
    EXPECT_EQ(letto(radice() / "OP01A000001"), "VECCHIO");
    EXPECT_EQ(allegati("Operazione 2400101", vel::CartellaOperazione("01", "2400101")),
              (std::vector<std::string>{"carta d'identità.pdf"}));
    EXPECT_EQ(letto(radice() / "OP01OP2400101"), "ATTICO");
    // The imported customer's document is set apart, named.
    EXPECT_EQ(letto(ripristino / "OP01A000001"), "ROSSI ÀLVARO");
    const auto marcatore = vel::LeggiContrassegno(ripristino / "OP01A000001.titolare");
    ASSERT_TRUE(marcatore && marcatore->titolari.size() == 1);
    EXPECT_EQ(marcatore->titolari[0].nome, "ROSSI ÀLVARO");
    // In the way: both kept.
    EXPECT_EQ(letto(radice() / "OP01A000009"), "A MANO");
    EXPECT_EQ(letto(nuva / "OP01A000009"), "VECCHIO DUE");
    // BIANCHI LUCA is back under 000002, without ROSSI MARIA's documents.
    EXPECT_EQ(valore("SELECT ARAG FROM ANAGRAFE WHERE OCOD = '01' AND ACOD = '000002'"), "BIANCHI LUCA");
    EXPECT_FALSE(fs::exists(radice() / "OP01A000002"));
    EXPECT_EQ(letto(radice() / "ELIMINATE_01_20240304" / "OP01A000002"), "ROSSI MARIA");
    // Nothing pending.
    EXPECT_TRUE(vel::cartelle::GiornaliPresenti().empty());
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TABELLE WHERE TIPO = 'CART'"), 0);

    // The same restore again: every folder is where it belongs, nothing moves.
    {
        boxes.clear();
        vel::FSalva f;
        boxes.answerNext(vel::vbYes);
        f.Bconferma_Click();
        EXPECT_EQ(boxes.lastText(),
                  "Ripristino terminato\r\n"
                  "Cartelle degli allegati non rimesse al loro posto, perché al loro posto c'è già una cartella "
                  "(nulla è stato sovrascritto):\r\n  "
                      + (nuva / "OP01A000009").string() + " (al suo posto: " + (radice() / "OP01A000009").string()
                      + ")");
    }
    EXPECT_EQ(letto(radice() / "OP01A000001"), "VECCHIO");
}

INSTANTIATE_TEST_SUITE_P(Motori, TestRipristinoCartelle, ::testing::Values(Motore::SQLite, Motore::PostgreSQL),
                         [](const auto &info) { return nomeMotore(info.param); });
