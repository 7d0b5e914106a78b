// Folders, the shared folder, the maker's page and mailbox.
#include "common/miscellanea.h"

#include "fixture.h"
#include "platform/launcher.h"

#include <fstream>

using namespace vel;
using veltest::CommonTest;
namespace fs = std::filesystem;

namespace {

// Registers itself as the Launcher instance for its lifetime. It records every target and argument
// list instead of launching anything, and each call returns result.
class RecordingLauncher : public Launcher {
public:
    RecordingLauncher() { Launcher::setInstance(this); }
    ~RecordingLauncher() override { Launcher::setInstance(nullptr); }
    LaunchResult open(const std::string &target) override
    {
        opened.push_back(target);
        return result;
    }
    LaunchResult runAndWait(const std::vector<std::string> &argv) override
    {
        ran.push_back(argv);
        return result;
    }
    LaunchResult start(const std::vector<std::string> &argv) override
    {
        ran.push_back(argv);
        return result;
    }
    std::vector<std::string> opened;
    std::vector<std::vector<std::string>> ran;
    // Tests change this to make the launcher report a failure: {false, -1, message}, or {true, 4,
    // ""}, which is read as an opener that ran and failed.
    LaunchResult result{true, 0, ""};
};

class MiscTest : public CommonTest {
protected:
    // Parent folders are created first, so nested paths can be written in one call.
    void writeFile(const fs::path &p, const std::string &text = "x")
    {
        fs::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
    // Settings such as PUBLIC, PROGRAMDATA and UrlAssistenzaRemota are read from this file in the
    // home folder.
    void writeIni(const std::string &text) { writeFile(home.path() / "configurazione.ini", text); }

    // As a member it is installed before each test body runs and removed after it.
    RecordingLauncher launcher;
};

} // namespace

// Splitting happens at the last "\" or "/". A trailing separator gives an empty name, and no
// separator gives an empty folder with the whole text as the name.
TEST_F(MiscTest, DividiPercorsoSplitsAtTheLastSeparator)
{
    struct Case {
        const char *path;
        const char *folder;
        const char *name;
    } cases[] = {
        {"C:\\VEL\\ALLEGATI\\OP01", "C:\\VEL\\ALLEGATI", "OP01"},
        {"/opt/vel/ALLEGATI/OP01", "/opt/vel/ALLEGATI", "OP01"},
        {"/opt/vel/", "/opt/vel", ""},
        {"C:\\VEL\\", "C:\\VEL", ""},
        {"VEL", "", "VEL"},
        {"\\VEL", "", "\\VEL"},   // the only separator first: the whole path
        {"", "", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Miscellanea::CartellaPadre(c.path), c.folder) << c.path;
        EXPECT_EQ(Miscellanea::DividiPercorso(c.path, false), c.name) << c.path;
    }
}

// CreaPercorso makes every missing parent and accepts a path that is already there. When a file is
// in the way, or the path is empty, it does nothing and shows no box. EsisteFile is true only for
// a regular file.
TEST_F(MiscTest, CreaPercorsoMakesMissingParentsAndNeverReports)
{
    const fs::path deep = home.path() / "a" / "b" / "c";
    Miscellanea::CreaPercorso(deep.string());
    EXPECT_TRUE(fs::is_directory(deep));
    Miscellanea::CreaPercorso(deep.string());   // already there
    writeFile(home.path() / "file");
    Miscellanea::CreaPercorso((home.path() / "file" / "sub").string());   // cannot: silently missing
    EXPECT_FALSE(fs::exists(home.path() / "file" / "sub"));
    Miscellanea::CreaPercorso("");
    EXPECT_EQ(boxes.count(), 0);

    EXPECT_TRUE(Miscellanea::EsisteFile((home.path() / "file").string()));
    EXPECT_FALSE(Miscellanea::EsisteFile(deep.string()));   // a folder is no file
    EXPECT_FALSE(Miscellanea::EsisteFile((home.path() / "none").string()));
    EXPECT_FALSE(Miscellanea::EsisteFile(""));
}

// testo() is just the command line as text. FaiComando makes the folder itself, so the quotes and
// "&" end up in the folder name. No launcher runs and no batch file is written.
TEST_F(MiscTest, CommandsAreCarriedOutWithoutAShell)
{
    const std::string target = (home.path() / "ALLEGATI" / "x").string();
    EXPECT_EQ(Miscellanea::Comando::MD(target).testo(), "MD \"" + target + "\"");
    EXPECT_EQ(Miscellanea::Comando::XCOPY("/a", "/b").testo(), "XCOPY /a /s  /b");

    // a name that a shell would have acted on is only a folder name
    const std::string odd = (home.path() / "x\" & touch pwned & \"").string();
    EXPECT_TRUE(Miscellanea::FaiComando(Miscellanea::Comando::MD(odd)));
    EXPECT_TRUE(fs::is_directory(odd));
    EXPECT_FALSE(fs::exists(home.path() / "pwned"));
    EXPECT_TRUE(launcher.ran.empty());
    EXPECT_FALSE(fs::exists(Miscellanea::CartellaComune() + "/ALLEGATI.BAT"));
    EXPECT_EQ(boxes.count(), 0);
}

// A file named "file" blocks the folder. Fai and FaiComando return false with one box starting
// "Err FAI: ", and FaiComando's box also holds the command text. CreaDir reports through an
// "Application Error" box with an exclamation icon, the description first.
TEST_F(MiscTest, FailuresShowTheirBoxes)
{
    writeFile(home.path() / "file");
    const std::string blocked = (home.path() / "file" / "ALLEGATI").string();

    EXPECT_FALSE(Miscellanea::Fai(Miscellanea::Comando::MD(blocked)));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText().rfind("Err FAI: ", 0), 0u);
    EXPECT_EQ(boxes.lastTitle(), "VEL");

    EXPECT_FALSE(Miscellanea::FaiComando(Miscellanea::Comando::MD(blocked)));
    EXPECT_EQ(boxes.lastText().rfind("Err FAI: MD \"" + blocked + "\" ", 0), 0u);

    Miscellanea::CreaDir(blocked);
    const std::string text = boxes.lastText();
    EXPECT_NE(text.find("\r\nin VEL.Miscellanea.CreaDir " + blocked + "at line 106"), std::string::npos) << text;
    EXPECT_GT(text.find("\r\n"), 0u);   // the description comes first
    EXPECT_EQ(boxes.lastTitle(), "Application Error");
    EXPECT_EQ(boxes.last().icon, vbExclamation);
}

// A second CreaDir on an existing folder keeps what is inside it and shows no box.
TEST_F(MiscTest, CreaDirLeavesExistingFoldersAlone)
{
    const fs::path folder = home.path() / "ALLEGATI" / "OP01OP2106401";
    Miscellanea::CreaDir(folder.string());
    EXPECT_TRUE(fs::is_directory(folder));
    writeFile(folder / "dentro.txt", "x");
    Miscellanea::CreaDir(folder.string());
    EXPECT_TRUE(fs::exists(folder / "dentro.txt"));
    EXPECT_EQ(boxes.count(), 0);
}

// The whole old tree under PROGRAMDATA, subfolders included, is copied to PUBLIC, and
// CartellaComune then points there. A second call finds the new folder present and copies nothing,
// so c.txt never arrives.
TEST_F(MiscTest, MigraCartellaComuneCopiesOnlyOnce)
{
    const fs::path pub = home.path() / "Public";
    const fs::path data = home.path() / "ProgramData";
    writeIni("[impostazioni]\r\nPUBLIC=" + pub.string() + "\r\nPROGRAMDATA=" + data.string() + "\r\n");
    writeFile(data / "DORVPALVENKODA" / "sub" / "a.txt", "vecchio");
    writeFile(data / "DORVPALVENKODA" / "b.txt", "b");

    Miscellanea::MigraCartellaComune();
    EXPECT_EQ(Miscellanea::CartellaComune(), (pub / "DORVPALVENKODA").string());
    EXPECT_TRUE(fs::exists(pub / "DORVPALVENKODA" / "sub" / "a.txt"));
    EXPECT_TRUE(fs::exists(pub / "DORVPALVENKODA" / "b.txt"));

    // with the new folder present nothing happens
    writeFile(data / "DORVPALVENKODA" / "c.txt");
    Miscellanea::MigraCartellaComune();
    EXPECT_FALSE(fs::exists(pub / "DORVPALVENKODA" / "c.txt"));
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(MiscTest, MigraCartellaComuneWithoutAnOldFolderOrWithOneFolderForBoth)
{
    // defaults: both settings are the program folder, so old and new are one folder
    Miscellanea::MigraCartellaComune();
    EXPECT_TRUE(fs::is_directory(home.path() / "DORVPALVENKODA"));
    EXPECT_TRUE(fs::is_empty(home.path() / "DORVPALVENKODA"));
    EXPECT_EQ(boxes.count(), 0);
}

// A confirmation is asked for first, and No opens nothing. Yes without UrlAssistenzaRemota shows a
// box naming that key. Once the key is set, the page goes to launcher.open.
TEST_F(MiscTest, AssistenzaRemotaOpensTheConfiguredPage)
{
    boxes.answerNext(vbNo);
    Miscellanea::AssistenzaRemota();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastTitle(), "Richiesta Conferma");
    EXPECT_EQ(boxes.last().buttons, vbYesNo);
    EXPECT_EQ(boxes.last().icon, vbInformation);
    EXPECT_EQ(boxes.lastText(), "Controllo ed Esecuzione programma di Assistenza Remota. \r\n  \r\nConfermi?  \r\n"
                                "  \r\nPotrebbe essere necessario attendere qualche istante... ");
    EXPECT_TRUE(launcher.opened.empty());

    // not configured: said so, nothing opened
    boxes.answerNext(vbYes);
    Miscellanea::AssistenzaRemota();
    EXPECT_NE(boxes.lastText().find("UrlAssistenzaRemota"), std::string::npos);
    EXPECT_TRUE(launcher.opened.empty());

    writeIni("[impostazioni]\nUrlAssistenzaRemota=https://assistenza.example/remota\n");
    boxes.answerNext(vbYes);
    Miscellanea::AssistenzaRemota();
    EXPECT_EQ(launcher.opened, std::vector<std::string>{"https://assistenza.example/remota"});
    EXPECT_TRUE(launcher.ran.empty());   // nothing downloaded, nothing run
}

// The mailto text percent-encodes "?", "=", "&", ":", CR, LF and spaces in both address and
// subject, keeping "@". A launcher failure shows "Errore Creazione Email: " with its message. An
// empty address shows a box naming MailAssistenza and opens nothing, so the count stays 2.
TEST_F(MiscTest, RichiestaAssistenzaOpensAMailtoAddress)
{
    DORV_BASE::RichiestaAssistenza("supporto@example.it", "");
    ASSERT_EQ(launcher.opened.size(), 1u);
    EXPECT_EQ(launcher.opened[0],
              "mailto:supporto@example.it?subject=RICHIESTA%20ASSISTENZA%20Utente%20VEL%3A%20");
    EXPECT_EQ(boxes.count(), 0);

    // nothing in the address can add recipients or headers
    EXPECT_EQ(DORV_BASE::IndirizzoMail("a@b.it?cc=x@y.it&bcc=z", "s\r\nBcc: z"),
              "mailto:a@b.it%3Fcc%3Dx@y.it%26bcc%3Dz?subject=s%0D%0ABcc%3A%20z");

    launcher.result = {false, -1, "xdg-open non trovato"};
    DORV_BASE::RichiestaAssistenza("supporto@example.it", "");
    EXPECT_EQ(boxes.lastText(), "Errore Creazione Email: xdg-open non trovato");

    DORV_BASE::RichiestaAssistenza("", "");
    EXPECT_NE(boxes.lastText().find("MailAssistenza"), std::string::npos);
    EXPECT_EQ(launcher.opened.size(), 2u);
}

// Esegui returns 1 once the target is opened. When the launcher reports that it ran but gives a
// nonzero code, Esegui raises ErroreNumerato number 53. NomeUtente must be non-empty and at most
// 31 characters.
TEST_F(MiscTest, EseguiOpensOrRaises)
{
    EXPECT_EQ(DORV_BASE::Esegui("https://example.it/aggiornamenti"), 1);
    EXPECT_EQ(launcher.opened.back(), "https://example.it/aggiornamenti");
    launcher.result = {true, 4, ""};   // the opener ran and failed
    try {
        DORV_BASE::Esegui("/nessuna/cartella");
        ADD_FAILURE();
    } catch (const ErroreNumerato &e) {
        EXPECT_EQ(e.numero(), 53);
    }
    EXPECT_FALSE(DORV_BASE::NomeUtente().empty());
    EXPECT_LE(DORV_BASE::NomeUtente().size(), 31u);
}
