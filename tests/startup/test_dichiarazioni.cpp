// The shared state's initial values and the module's own procedures
// (settings reader, municipality tables, the list program's folder).
#include "fixture.h"

#include "common/dichiarazioni.h"
#include "platform/db/database.h"
#include "platform/settings.h"

#include <gtest/gtest.h>

using namespace vel;

// Resets first, so the checks do not depend on what earlier tests left in the shared state that
// dich() returns.
TEST(Dichiarazioni, StartsEmptyAndResetGivesAFreshState)
{
    resetDichiarazioni();
    auto &d = dich();
    EXPECT_EQ(d.Conn, nullptr);
    EXPECT_EQ(d.RsComuni, nullptr);
    EXPECT_EQ(d.RsLista, nullptr);
    // Every listed text field starts as the empty string.
    for (const std::string *s : {&d.StrConn, &d.TipoDb, &d.Versione, &d.Release, &d.DataOggi,
                                 &d.CodAgenzia, &d.FormAttivo, &d.AnaCod, &d.NomeCliente, &d.NomeServer,
                                 &d.DataOperazione, &d.DataVerifica})
        EXPECT_EQ(*s, "");
    EXPECT_FALSE(d.FlagDebug || d.EdizioneTolve || d.ComuniAperti || d.ComuniCFAperti ||
                 d.ModoManutenzione || d.codice_fiscale.EstraiDati);
    // Both arrays start all zero, so a reset leaves them unfilled.
    EXPECT_EQ(d.GiorniMese, (std::array<int, 13>{}));
    EXPECT_EQ(d.SoglieClassi, (std::array<int, 6>{}));
    // DefIndiceA and DefIndiceB already have fixed sizes of 6 and 9 after a reset, so index 8,
    // used below, is the last element of DefIndiceB.
    EXPECT_EQ(d.DefIndiceA.size(), 6u);
    EXPECT_EQ(d.DefIndiceB.size(), 9u);
    EXPECT_TRUE(d.ColonneRitorno.empty());
    EXPECT_EQ(d.ProgOperazione, 0);
    EXPECT_EQ(d.NumRigaSalva, 0);

    // Writing a plain field and an array element and then resetting shows that resetDichiarazioni
    // throws away values written in between.
    d.CodAgenzia = "A1";
    d.DefIndiceB[8] = "3";
    resetDichiarazioni();
    EXPECT_EQ(dich().CodAgenzia, "");
    EXPECT_EQ(dich().DefIndiceB[8], "");
}

// Each test starts from a fresh state with FileIni pointing at the configuration file. It ends
// with another reset, so no connection or folder setting carries over to later tests.
class ProcedureDichiarazioni : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetDichiarazioni();
        // FileIni must be set before LeggiIni or CartellaPC reads any setting.
        dich().FileIni = configFile().string();
    }
    void TearDown() override { resetDichiarazioni(); }
    veltest::CartellaProgramma prog;
};

TEST_F(ProcedureDichiarazioni, LeggiIniReadsOneKeyAndGivesEmptyForWhatIsMissing)
{
    // Sections and keys are written in a different case from the lookups below, so the reads show
    // that matching ignores case; lines end in CRLF.
    prog.scriviIni("[Opzioni]\r\ntipodb=S\r\n[connessione]\r\nlog=1\r\n");
    EXPECT_EQ(dich().LeggiIni("opzioni", "TipoDb"), "S");
    EXPECT_EQ(dich().LeggiIni("CONNESSIONE", "LOG"), "1");
    // A missing key, a missing section and, below, a missing file all give "" instead of an error.
    EXPECT_EQ(dich().LeggiIni("opzioni", "StrConn"), "");
    EXPECT_EQ(dich().LeggiIni("manca", "TipoDb"), "");
    std::filesystem::remove(prog.file("configurazione.ini"));
    EXPECT_EQ(dich().LeggiIni("opzioni", "TipoDb"), "");
}

TEST_F(ProcedureDichiarazioni, MunicipalityTablesOpenOrdered)
{
    // ZUGLIO is inserted first, so finding ACQUI as the current record shows the table opens
    // sorted rather than in insertion order.
    dich().Conn = veltest::nuovoDatabase(prog.file("VEL.db"), "schema.sql");
    dich().Conn->execute("INSERT INTO T_COMUNICF (DESCRIZION, CD_PROV, KEY_TAB) VALUES ('ZUGLIO', 'UD', 'M200')");
    dich().Conn->execute("INSERT INTO T_COMUNICF (DESCRIZION, CD_PROV, KEY_TAB) VALUES ('ACQUI', 'AL', 'A052')");
    dich().ApriComuniCF();
    EXPECT_TRUE(dich().ComuniCFAperti);
    ASSERT_NE(dich().RsComuniCF, nullptr);
    EXPECT_EQ(dich().RsComuniCF->recordCount(), 2);
    EXPECT_EQ(dich().RsComuniCF->field("DESCRIZION").toText(), "ACQUI");
    // Opening the CF table does not set the flag of the other municipality table.
    EXPECT_FALSE(dich().ComuniAperti);
}

TEST_F(ProcedureDichiarazioni, MunicipalityTableWithoutConnectionIsAnError)
{
    // With Conn still null, ApriComuni throws ErroreNumerato number 91 and leaves ComuniAperti
    // false.
    try {
        dich().ApriComuni();
        FAIL() << "no error";
    } catch (const ErroreNumerato &e) {
        EXPECT_EQ(e.numero(), 91);
    }
    EXPECT_FALSE(dich().ComuniAperti);
}

TEST_F(ProcedureDichiarazioni, CartellaPCEmptyGivesTheWindowsFolderSettingAndCreatesNothing)
{
    // With PCDirF empty, CartellaPC returns WINDIR from [impostazioni] as written, without storing
    // it in PCDirF or creating the folder.
    prog.scriviIni("[impostazioni]\r\nWINDIR=/srv/windows\r\n");
    EXPECT_EQ(dich().CartellaPC(), "/srv/windows");
    EXPECT_EQ(dich().PCDirF, "");
    EXPECT_FALSE(std::filesystem::exists("/srv/windows"));
}

TEST_F(ProcedureDichiarazioni, CartellaPCWithPGMIsTheProgramFolderWithItsSystemFolder)
{
    // "PGM" means the program folder. The first call resolves it to prog's path, creates SYSTEM
    // inside it and stores the resolved path in PCDirF, so the second call returns the same path.
    dich().PCDirF = "PGM";
    EXPECT_EQ(dich().CartellaPC(), prog.percorso().string());
    EXPECT_TRUE(std::filesystem::is_directory(prog.file("SYSTEM")));
    EXPECT_EQ(dich().PCDirF, prog.percorso().string());
    EXPECT_EQ(dich().CartellaPC(), prog.percorso().string());
}

TEST_F(ProcedureDichiarazioni, CartellaPCWithAFolderCreatesItsSystemFolder)
{
    // Any other folder is used as given. The test does not create "altrove", and CartellaPC
    // creates SYSTEM under it.
    dich().PCDirF = prog.file("altrove").string();
    EXPECT_EQ(dich().CartellaPC(), prog.file("altrove").string());
    EXPECT_TRUE(std::filesystem::is_directory(prog.file("altrove/SYSTEM")));
}
