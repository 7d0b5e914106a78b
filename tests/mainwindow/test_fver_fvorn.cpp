// The version box and the mass list check (its configuration file and its
// two command lines).
#include "agencies/fver.h"
#include "agencies/fvorn.h"

#include "common/cifra.h"
#include "platform/cp1252.h"

#include "fixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

using namespace vel;
using veltest::MainWinTest;

namespace {

using Argomenti = std::vector<std::string>;

// ---- Version box ------------------------------------------------------------------

class VersioneBox : public MainWinTest {};

TEST_F(VersioneBox, ShowsEditionReleaseAndContacts)
{
    // Settings are given as CRLF-ended key=value lines; the labels and buttons then show
    // dich().Versione and the contacts taken from those keys.
    impostazioni("MailCommerciale=vendite@esempio.it\r\nMailAssistenza=tecnico@esempio.it\r\n"
                 "Telefono=0123 456789\r\n");
    dich().Versione = "Versione 1.0 - Client/Server";
    FVer f;
    EXPECT_EQ(f.windowTitle(), "Versione");
    EXPECT_EQ(f.findChild<QLabel *>("Versione")->text(), "Versione 1.0 - Client/Server");
    EXPECT_EQ(f.findChild<QLabel *>("Nrel")->text(), "Release 2.7.53 - 25 Novembre 2021");
    EXPECT_EQ(f.findChild<QLabel *>("Label1")->text(), "Contatti ");
    EXPECT_EQ(f.findChild<QLabel *>("Label2")->text(), "Ufficio Commerciale:");
    EXPECT_EQ(f.findChild<QLabel *>("Label12")->text(), "Ufficio Tecnico:");
    EXPECT_EQ(f.findChild<QLabel *>("Label9")->text(), "Telefono: ");
    EXPECT_EQ(f.findChild<QLabel *>("Label13")->text(), "0123 456789");
    EXPECT_EQ(f.findChild<QPushButton *>("PushButton1")->text(), "vendite@esempio.it");
    EXPECT_EQ(f.findChild<QPushButton *>("PushButton2")->text(), "tecnico@esempio.it");
    EXPECT_EQ(f.findChild<QPushButton *>("command1")->text(), "");
    // Neither a minimise nor a maximise button is offered.
    EXPECT_FALSE(f.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(f.windowFlags() & Qt::WindowMaximizeButtonHint);
}

TEST_F(VersioneBox, EachMailButtonStartsOneMailWithSubjectAndRecipient)
{
    impostazioni("MailCommerciale=vendite@esempio.it\r\nMailAssistenza=tecnico@esempio.it\r\n");
    FVer f;
    f.findChild<QPushButton *>("PushButton1")->click();
    f.findChild<QPushButton *>("PushButton2")->click();
    // Each click launches exactly one mailto URL: the recipient from its setting and a subject
    // with spaces percent-encoded as %20; no box is shown.
    EXPECT_EQ(launcher.aperti, (Argomenti{"mailto:vendite@esempio.it?subject=Utente%20VEL%20Versione%201.0",
                                          "mailto:tecnico@esempio.it?subject=Utente%20VEL%20Versione%201.0"}));
    EXPECT_EQ(msg.count(), 0);
}

TEST_F(VersioneBox, MissingAddressOrMailProgramIsReported)
{
    // An empty address shows one box naming the MailCommerciale setting and launches nothing.
    FVer::ScriviMail("", true);
    ASSERT_EQ(msg.count(), 1);
    EXPECT_NE(msg.lastText().find("MailCommerciale"), std::string::npos);
    EXPECT_TRUE(launcher.aperti.empty());

    launcher.esito = {true, 3, ""}; // xdg-open found no mail program
    FVer::ScriviMail("tecnico@esempio.it", false);
    ASSERT_EQ(msg.count(), 2);
    // A launch that ran but returned code 3 is reported with a box starting with the error prefix.
    EXPECT_EQ(msg.lastText().rfind("Errore Creazione Email: ", 0), 0u) << msg.lastText();
}

TEST_F(VersioneBox, OpensFromTheDispatcher)
{
    apriF0();
    bool aperta = false;
    // Command 712 reaches the dialog registered as FVer through the dispatcher; the lambda builds
    // FVer and records whether its release label exists.
    WindowRegistry::registerDialog("FVer", [&](QWidget *parent) {
        FVer f(parent);
        aperta = f.findChild<QLabel *>("Nrel") != nullptr;
    });
    f0->EseguiComando(712);
    EXPECT_TRUE(aperta);
}

// ---- Mass list check ------------------------------------------------------------

struct CasoVoci {
    // Case name used as the test suffix, the input text, and the items LeggiVoci must return.
    const char *nome;
    const char *testo;
    Argomenti voci;
};

class Voci : public ::testing::TestWithParam<CasoVoci> {};

TEST_P(Voci, CommasAndLineEndsSeparateItems)
{
    EXPECT_EQ(FVorn::LeggiVoci(GetParam().testo), GetParam().voci);
}

// The cases show the rules: commas and LF or CRLF end items; blanks before an item are dropped but
// trailing ones kept ("b "); quotes keep commas and may give an empty item; text after a closing
// quote is dropped; an unclosed quote runs to the end; a final line end adds no item.
INSTANTIATE_TEST_SUITE_P(
    File, Voci,
    ::testing::Values(CasoVoci{"Empty", "", {}},
                      CasoVoci{"OneLine", "a,b,c", {"a", "b", "c"}},
                      CasoVoci{"LineEnds", "a\r\nb\nc\r\n", {"a", "b", "c"}},
                      CasoVoci{"LeadingBlanksSkipped", "  a,   b , c", {"a", "b ", "c"}},
                      CasoVoci{"QuotedKeepsCommas", "\"x,y\",\"\",  \"c d\"", {"x,y", "", "c d"}},
                      CasoVoci{"TextAfterQuoteDropped", "\"a\"zz,b", {"a", "b"}},
                      CasoVoci{"UnclosedQuote", "a,\"b,c", {"a", "b,c"}},
                      CasoVoci{"EmptyItems", "a,,c", {"a", "", "c"}}),
    [](const auto &info) { return std::string(info.param.nome); });

class ControlloMassa : public MainWinTest {
protected:
    void SetUp() override
    {
        // Plants current agency 01 and a connection string under the test home; with PCDirF set
        // the configuration file is placed under the home's SYSTEM folder.
        MainWinTest::SetUp();
        auto &d = dich();
        d.PCDirF = "PGM";
        d.CodAgenzia = "01";
        d.RagAgenzia = "AGENZIA UNO";
        d.PivaAgenzia = "12345678901";
        d.LocalitaAgenzia = "MILANO";
        d.StrConn = (home.percorso() / "DataBase" / "VEL.db").string();
    }
    // VORN's configuration file with its folder scrambled as item 3.
    void configurazione(const std::string &cartella, const std::string &prima = "1,\"X, Y\"\r\n")
    {
        // The folder is converted to CP1252 and scrambled with the key from the
        // ChiaveCartellaLista setting, then written quoted as the third item after prima's two,
        // with a line holding 4 after it.
        const auto scrambled =
            Funzioni::CifraByte(cp1252::fromUtf8(cartella), Funzioni::ModoScrivi, settingInt(Setting::ChiaveCartellaLista));
        ASSERT_TRUE(scrambled.ok());
        scriviFile(home.percorso() / "SYSTEM" / "FSYSVRN.DLL", prima + "\"" + scrambled.testo + "\"\r\n4\r\n");
    }
    // A folder with a space, to show it reaches the argument vector as a single element.
    const std::string vorn = "/opt/Vorn Liste";
};

TEST_F(ControlloMassa, ShowsTheAgencyAndItsTexts)
{
    FVorn f;
    EXPECT_EQ(f.windowTitle(), "Controllo di massa Anagrafiche");
    EXPECT_EQ(f.findChild<QLabel *>("vcod")->text(), "01");
    EXPECT_EQ(f.findChild<QLabel *>("vrag")->text(), "AGENZIA UNO");
    EXPECT_EQ(f.findChild<QLabel *>("Label1")->text(),
              "Questa procedura permette di controllare TUTTE le anagrafiche dell'operatore:");
    EXPECT_EQ(f.findChild<QCheckBox *>("log")->text(),
              "Crea il log di controllo (TXT)  con i risultati della ricerca");
    EXPECT_EQ(f.findChild<QPushButton *>("Cm_Esegui")->text(), "Esegui Controllo");
}

TEST_F(ControlloMassa, FolderOfTheConfigurationFileFollowsTheOption)
{
    // With PCDirF set, the file sits under home/SYSTEM, and asking for the path creates that
    // folder.
    EXPECT_EQ(FVorn::FileConfigurazione(), (home.percorso() / "SYSTEM" / "FSYSVRN.DLL").string());
    EXPECT_TRUE(std::filesystem::is_directory(home.percorso() / "SYSTEM"));

    const auto windows = home.percorso() / "windows";
    std::filesystem::create_directories(windows);
    impostazioni("WINDIR=" + windows.string() + "\r\n");
    // With PCDirF empty, the WINDIR setting gives the folder instead.
    dich().PCDirF.clear();
    EXPECT_EQ(FVorn::FileConfigurazione(), (windows / "SYSTEM" / "FSYSVRN.DLL").string());
}

TEST_F(ControlloMassa, RunsEveryCustomerWithTheArgumentVector)
{
    configurazione(vorn);
    ASSERT_EQ(FVorn::CartellaVorn(), vorn);
    FVorn f;
    f.findChild<QCheckBox *>("pdf")->setChecked(true); // changes nothing
    f.findChild<QPushButton *>("Cm_Esegui")->click();
    ASSERT_EQ(launcher.eseguiti.size(), 1u);
    // Two arguments: the program inside the VORN folder, and one comma-joined string of agency
    // code, connection string, ANAPO and the agency's attachment folder ending in /OP01/, then VAT
    // number and name with town after ", ".
    EXPECT_EQ(launcher.eseguiti[0],
              (Argomenti{vorn + "/vorn", "01," + dich().StrConn + ",ANAPO," + (home.percorso() / "ALLEGATI").string()
                                             + "/OP01/, 12345678901, AGENZIA UNO MILANO"}));
    EXPECT_EQ(msg.count(), 0);
    EXPECT_EQ(f.result(), QDialog::Accepted);
}

TEST_F(ControlloMassa, ClientServerRootStartsWithThreeBackslashes)
{
    dich().TipoDb = "S";
    // With TipoDb "S" the root uses backslashes: three of them, N3Allegati, then OP01 between
    // backslashes.
    EXPECT_EQ(FVorn::RadiceAllegati(), "\\\\\\N3Allegati\\OP01\\");
}

TEST_F(ControlloMassa, OneNameCarriesItUnchanged)
{
    configurazione(vorn);
    FVorn f;
    std::string nome = "ROSSI, MARIO \"IL GRANDE\"; rm -rf /";
    f.CercaDiretto(nome);
    ASSERT_EQ(launcher.eseguiti.size(), 1u);
    // A name with commas, quotes and shell characters reaches vorn as one argument after "01,",
    // neither split nor quoted.
    EXPECT_EQ(launcher.eseguiti[0], (Argomenti{vorn + "/vorn", "01," + nome}));
}

TEST_F(ControlloMassa, NotInstalledOrUnreadableRunsNothing)
{
    // No configuration file: one information box and no launch.
    FVorn f;
    f.findChild<QPushButton *>("Cm_Esegui")->click();
    ASSERT_EQ(msg.count(), 1);
    EXPECT_EQ(msg.last().text, "Il programma VORN non risulta installato. Verificare l'installazione e riprovare.");
    EXPECT_EQ(msg.last().title, "Controllo Liste Antiterrorismo");
    EXPECT_EQ(msg.last().icon, vbInformation);

    // A file with only two items is rejected as not valid.
    scriviFile(home.percorso() / "SYSTEM" / "FSYSVRN.DLL", "1,2\r\n");
    std::string nome = "X";
    f.CercaDiretto(nome);
    ASSERT_EQ(msg.count(), 2);
    EXPECT_NE(msg.lastText().find("non è valido"), std::string::npos);

    // A third item that was not scrambled with this key: it would unscramble
    // below code 0.
    scriviFile(home.percorso() / "SYSTEM" / "FSYSVRN.DLL", "1,2,\x01\x02\r\n");
    f.CercaDiretto(nome);
    // Each rejected read shows one more box; nothing is launched and the dialog is not accepted.
    EXPECT_EQ(msg.count(), 3);
    EXPECT_TRUE(launcher.eseguiti.empty());
    EXPECT_NE(f.result(), QDialog::Accepted);
}

TEST_F(ControlloMassa, FailureToStartAndUnsafeAgencyCodeAreReported)
{
    configurazione(vorn);
    // A launch that fails to start is reported with the launcher's own error text.
    launcher.esito = {false, -1, "file non trovato"};
    FVorn f;
    f.findChild<QPushButton *>("Cm_Esegui")->click();
    ASSERT_EQ(msg.count(), 1);
    EXPECT_NE(msg.lastText().find("file non trovato"), std::string::npos);

    launcher.esito = {true, 0, ""};
    launcher.eseguiti.clear();
    // An agency code made of path parts is refused with an "Errore" box before anything is
    // launched.
    dich().CodAgenzia = "../..";
    f.findChild<QPushButton *>("Cm_Esegui")->click();
    ASSERT_EQ(msg.count(), 2);
    EXPECT_EQ(msg.last().title, "Errore");
    EXPECT_TRUE(launcher.eseguiti.empty());
}

} // namespace
