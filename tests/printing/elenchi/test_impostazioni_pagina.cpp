// The page set-up of a list kept in the settings file: two programs saving
// at once lose no line of the file; a linked file stays a link and keeps
// every line end; a set-up that cannot be remembered (a read-only file, a
// full disk, a missing folder) is told to the user and the list prints.
#include "fixture.h"

#include "support/blocco_altrui.h"
#include "support/due_processi.h"

#include <QAction>
#include <QTest>
#include <QToolBar>

#include <csignal>
#include <functional>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace veltest;
namespace fs = std::filesystem;

namespace {

// The settings of a client/server installation, written on Windows and
// touched by hand since (mixed line ends, a cp1252 letter, comments).
const std::string kImpostazioni = "; impostazioni dell'agenzia\r\n"
                                  "[opzioni]\r\n"
                                  "TipoDb=X\r\n"
                                  "StrConn=Driver=psqlodbcw.so;Server=srv;Database=vel;Uid=agenzia;Pwd=Citt\xE0\n"
                                  "\r\n"
                                  "[StampaElenco]\n"
                                  "Anagrafiche=A4;Verticale;8.0;8.0;8.0;8.0\r\n"
                                  "\n"
                                  "[impostazioni]\r\n"
                                  "WINDIR=C:\\Windows";

std::vector<std::string> contenuto(const fs::path &cartella)
{
    std::vector<std::string> nomi;
    for (const auto &v : fs::directory_iterator(cartella))
        nomi.push_back(v.path().filename().string());
    std::sort(nomi.begin(), nomi.end());
    return nomi;
}

class ImpostazioniPagina : public ElencoMotori {
protected:
    fs::path home() const { return cartella_->percorso(); }
    std::string ini() const { return (home() / "configurazione.ini").string(); }
};

// A page set-up that cannot be remembered: the user is told why, once per
// choice, in a warning; the file stays as it was, nothing is left beside
// it, and the list prints all the same.
TEST_P(ImpostazioniPagina, ASetupThatCannotBeRememberedIsToldAndTheListStillPrints)
{
    std::string grande = kImpostazioni + "\r\n[note]\r\n";
    for (int i = 0; grande.size() < 64 * 1024; ++i)
        grande += "nota" + std::to_string(i) + "=una riga delle note dell'agenzia, lunga come le altre\r\n";
    struct rlimit prima {};
    ::getrlimit(RLIMIT_FSIZE, &prima);
    std::optional<veltest::BloccoAltrui> altro;
    const struct Caso {
        const char *caso;
        std::function<void()> prepara;
        std::string motivo;
        std::function<void()> durante;   // around each press
        std::function<void()> dopo;
    } casi[] = {
        {"a read-only file",
         [&] {
             pdftest::writeFile(ini(), kImpostazioni);
             ::chmod(ini().c_str(), 0444);
         },
         "il file " + ini() + " è di sola lettura", [] {}, [] {}},
        // A file larger than the process may write stands for a full disk.
        {"a full disk",
         [&] { pdftest::writeFile(ini(), grande); },
         "il file " + ini() + " supererebbe la dimensione consentita",
         [&] {
             std::signal(SIGXFSZ, SIG_IGN);
             struct rlimit poco = prima;
             poco.rlim_cur = 32 * 1024;
             ::setrlimit(RLIMIT_FSIZE, &poco);
         },
         [&] {
             ::setrlimit(RLIMIT_FSIZE, &prima);
             std::signal(SIGXFSZ, SIG_DFL);
         }},
        {"a link into a folder that is not there",
         [&] { fs::create_symlink("condivisa/vel.ini", ini()); },
         "la cartella " + (home() / "condivisa").string() + " non esiste", [] {}, [] {}},
        // Another program that writes the file and hangs: waited for a while.
        {"a file another program keeps locked",
         [&] { pdftest::writeFile(ini(), kImpostazioni); },
         "il file " + ini() + " è tenuto occupato da un altro programma che lo sta scrivendo",
         [&] {
             altro.emplace(ini());
             ASSERT_TRUE(altro->preso());
         },
         [&] { altro.reset(); }},
    };
    const std::string avviso =
        "L'impostazione di pagina scelta vale per questa stampa ma non è stata memorizzata per le prossime: ";
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.caso);
        fs::remove(ini());
        fs::remove(pdf_);
        c.prepara();
        const std::string bytes = fs::is_symlink(ini()) ? "" : pdftest::readFile(ini());
        const auto cartella = contenuto(home());
        boxes.clear();
        vel::dich().FormAttivo = "F1OPERA";
        orientamento = QPageLayout::Portrait;
        margini = QMarginsF(12, 12, 12, 12);
        vel::FStampa f;
        f.show();

        c.durante();
        premi(f, 301);
        c.dopo();
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text, avviso + c.motivo + ".");
        EXPECT_EQ(boxes.last().icon, vel::vbExclamation);
        EXPECT_EQ(boxes.last().title, "VEL");

        c.durante();
        premi(f, 303);
        c.dopo();
        ASSERT_EQ(boxes.count(), 2);
        EXPECT_EQ(boxes.last().text, avviso + c.motivo + ".");
        // The list printed, with the page set-up chosen.
        ASSERT_TRUE(fs::exists(pdf_));
        EXPECT_NE(pdftest::pdftotext(pdf_).find("VENDITA APPARTAMENTO"), std::string::npos);
        EXPECT_NE(pdftest::pdfinfo(pdf_).out.find("595 x 842"), std::string::npos);
        EXPECT_GT(f.pagineStampate(), 0);

        if (bytes.empty()) {
            EXPECT_TRUE(fs::is_symlink(ini()));
            EXPECT_FALSE(fs::exists(home() / "condivisa"));
        } else {
            EXPECT_EQ(pdftest::readFile(ini()), bytes);
        }
        fs::remove(pdf_);
        EXPECT_EQ(contenuto(home()), cartella);
    }
}

// A settings file that is a link to a file shared by the agency's
// workstations: the shared file takes the set-up, keeping each line's own
// end and every other byte, and the link stays a link.
TEST_P(ImpostazioniPagina, ALinkedSettingsFileStaysALinkAndKeepsEveryLineEnd)
{
    fs::create_directories(home() / "condivisa");
    const fs::path condiviso = home() / "condivisa" / "vel.ini";
    pdftest::writeFile(condiviso.string(), kImpostazioni);
    fs::create_symlink("condivisa/vel.ini", ini());

    vel::dich().FormAttivo = "F4AUI";
    orientamento = QPageLayout::Portrait;
    margini = QMarginsF(12.5, 10, 12.5, 10);
    {
        vel::FStampa f;
        premi(f, 301);
        premi(f, 303);
        EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
    }
    EXPECT_TRUE(fs::is_symlink(ini()));
    EXPECT_EQ(fs::read_symlink(ini()), "condivisa/vel.ini");
    EXPECT_EQ(pdftest::readFile(condiviso.string()),
              "; impostazioni dell'agenzia\r\n"
              "[opzioni]\r\n"
              "TipoDb=X\r\n"
              "StrConn=Driver=psqlodbcw.so;Server=srv;Database=vel;Uid=agenzia;Pwd=Citt\xE0\n"
              "\r\n"
              "[StampaElenco]\n"
              "Anagrafiche=A4;Verticale;8.0;8.0;8.0;8.0\r\n"
              "Registro=A4;Verticale;12.5;10.0;12.5;10.0\r\n"
              "\n"
              "[impostazioni]\r\n"
              "WINDIR=C:\\Windows");
    EXPECT_EQ(contenuto(home() / "condivisa"), std::vector<std::string>{"vel.ini"});

    // The next window finds it, through the link.
    orientamento.reset();
    margini.reset();
    vel::FStampa f;
    EXPECT_EQ(f.stampante().pageLayout().orientation(), QPageLayout::Portrait);
    EXPECT_EQ(f.stampante().pageLayout().margins(QPageLayout::Millimeter), QMarginsF(12.5, 10, 12.5, 10));
}

INSTANTIATE_TEST_SUITE_P(Motori, ImpostazioniPagina, ::testing::Values(Motore::SQLite, Motore::PostgreSQL),
                         nomeMotore);

// Two programs on one program folder choosing page set-ups many times at
// the same moment: the settings file never loses a line (the edition and
// the connection stay for the next start), each program's last choice is
// kept, and no temporary file is left.
TEST(DueProgrammiImpostazioni, SavingPageSetupsAtOnceLosesNoLine)
{
    CartellaTemporanea cartella("vel-pagine");
    const fs::path ini = cartella.percorso() / "configurazione.ini";
    pdftest::writeFile(ini.string(), kImpostazioni);
    const int volte = 200;
    std::vector<UscitaProcesso> uscite;
    dueProcessiInsieme(VEL_PAGINE_FIGLIO, cartella.percorso().string(), "-", volte,
                       (cartella.percorso() / "via").string(), uscite);
    ASSERT_EQ(uscite.size(), 2u);
    for (const UscitaProcesso &u : uscite) {
        SCOPED_TRACE(u.tag);
        ASSERT_FALSE(u.righe.empty());
        EXPECT_EQ(u.righe.back(), "FATTO");
        // No box (a failed save) and no moment without the start-up's keys.
        EXPECT_EQ(u.righe.size(), 1u) << u.righe.front();
    }
    const std::string dopo = pdftest::readFile(ini.string());
    // Every line of the agency's is there as it was.
    EXPECT_EQ(dopo.rfind("; impostazioni dell'agenzia\r\n[opzioni]\r\nTipoDb=X\r\n"
                         "StrConn=Driver=psqlodbcw.so;Server=srv;Database=vel;Uid=agenzia;Pwd=Citt\xE0\n\r\n"
                         "[StampaElenco]\nAnagrafiche=A4;Verticale;8.0;8.0;8.0;8.0\r\n",
                         0),
              0u)
        << dopo;
    EXPECT_NE(dopo.find("\n\n[impostazioni]\r\nWINDIR=C:\\Windows"), std::string::npos) << dopo;
    // Each program's last choice (margins 5 + 199 % 20 = 24 mm on the left).
    const vel::IniFile letto = vel::IniFile::parse(dopo);
    for (const char *chiave : {"Operazioni", "Registro"})
        EXPECT_NE(letto.value("StampaElenco", chiave).find(";24.0;5.0;5.0;5.0"), std::string::npos)
            << chiave << ": " << dopo;
    EXPECT_EQ(contenuto(cartella.percorso()), std::vector<std::string>{"configurazione.ini"});
}

} // namespace
