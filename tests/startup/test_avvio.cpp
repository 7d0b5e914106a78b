// The start-up sequence: settings file, editions, shared state it fills,
// folders, and the two failure boxes (no window, nothing written on failure).
#include "fixture.h"

#include "common/dichiarazioni.h"
#include "common/giornale_cartelle.h"
#include "mainwindow/f0.h"
#include "mainwindow/finestre.h"
#include "platform/clock.h"
#include "platform/db/database.h"
#include "platform/messagebox.h"
#include "startup/ambiente.h"
#include "startup/avvio.h"
#include "support/blocco_altrui.h"
#include "support/installati.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <memory>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

using namespace vel;
using veltest::CartellaProgramma;

namespace {

const char *const SqliteOdbc = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";

// The driver manager's settings library keeps what it read of odbc.ini for
// the life of the module, and the driver manager unloads it at exit, before
// the leak checker looks: that memory would then count as leaked. Loaded
// here once and never unloaded, it stays reachable.
[[maybe_unused]] void *const ImpostazioniOdbc = dlopen("libodbcinst.so.2", RTLD_NOW | RTLD_NODELETE);

// Compared whole against the box text, so the double space before the last words and the lines
// holding a single blank must stay exactly as they are.
const std::string BoxAmministratore =
    "Errore Apertura: è necessario eseguire il programma  COME AMMINISTRATORE\r\n"
    " \r\n"
    "Seleziona l'icona del programma con il TASTO DESTRO e poi scegli la voce\r\n"
    " \r\n"
    "Esegui come Amministratore";

// Fixture shared by most tests: each test gets a fresh program folder, a recorder of message boxes
// and a clock fixed at 23:59:30 on 5 March 2021, thirty seconds before midnight.
class Avvio : public ::testing::Test {
protected:
    // Shared declarations are cleared before each start, so a connection or value left by an
    // earlier test cannot make this one pass.
    void SetUp() override { resetDichiarazioni(); }
    void TearDown() override
    {
        // Deleting a null pointer does nothing, so this also holds after a start that failed and
        // made no window.
        delete F0::istanza();
        resetDichiarazioni(); // closes the database before the folder goes
    }

    // Writes an INI whose "opzioni" section holds the given lines.
    void opzioni(const std::string &righe) const { prog.scriviIni("[opzioni]\r\n" + righe); }

    // The start-up ended in the numbered error box without a window.
    void attesoErrore(const std::string &inizio) const
    {
        // In GoogleTest an ASSERT inside a helper only returns from the helper, so a wrong box
        // count stops these checks but not the calling test, whose later expectations still run.
        ASSERT_EQ(msg.count(), 1);
        EXPECT_EQ(msg.last().title, "VEL");
        EXPECT_EQ(msg.last().icon, 0);
        EXPECT_EQ(msg.last().buttons, vbOKOnly);
        // rfind with position 0 can only match at the start, so a result of 0 means the box text
        // begins with the given prefix, such as the error number.
        EXPECT_EQ(msg.lastText().rfind(inizio, 0), 0u) << msg.lastText();
        // A failed start must leave no main window behind, so the singleton stays null.
        EXPECT_EQ(F0::istanza(), nullptr);
    }

    // Members are destroyed in reverse order, clock first and program folder last, and always
    // after TearDown has closed the database.
    CartellaProgramma prog;
    ScriptedMessages msg;
    FixedClock clock{2021, 3, 5, 23, 59, 30};
};

// With no settings file, the box lists StrConn and TipoDb with nothing after their names, and no
// DataBase folder appears.
TEST_F(Avvio, NoSettingsFileEndsInTheErrorBoxWithEmptyLines)
{
    EXPECT_FALSE(startup::Main());
    attesoErrore("Errore Dichiarazioni num. 91 ");
    // Layout of the box: the error text, a line holding two blanks, then each key on its own line,
    // preceded by a blank and followed by a blank and its value.
    EXPECT_EQ(msg.lastText(),
              "Errore Dichiarazioni num. 91 Variabile oggetto o variabile del blocco With non impostata"
              "\r\n  \r\n StrConn \r\n TipoDb ");
    EXPECT_EQ(dich().Conn, nullptr);
    EXPECT_FALSE(std::filesystem::exists(prog.file("DataBase")));
}

// One unaccepted TipoDb value: nome becomes the instance name, tipoDb is written to the file as it
// stands.
struct CasoEdizione {
    const char *nome;
    const char *tipoDb;
};

class EdizioneSconosciuta : public Avvio, public ::testing::WithParamInterface<CasoEdizione> {};

// Any edition letter other than the accepted ones fails before a connection opens, and no version
// text is set.
TEST_P(EdizioneSconosciuta, OpensNothingAndFails)
{
    prog.creaDatabase();
    opzioni(std::string("TipoDb=") + GetParam().tipoDb + "\r\n");
    EXPECT_FALSE(startup::Main());
    attesoErrore("Errore Dichiarazioni num. 91 ");
    // The box must carry the first character of the value after " TipoDb "; for the empty case
    // substr gives "", so only the key itself is looked for.
    EXPECT_NE(msg.lastText().find(std::string(" TipoDb ") + std::string(GetParam().tipoDb).substr(0, 1)),
              std::string::npos);
    EXPECT_EQ(dich().Conn, nullptr);
    EXPECT_EQ(dich().Versione, "");
}

// Lowercase "m" and "s" are among the failures, so the edition letter is matched with its case.
INSTANTIATE_TEST_SUITE_P(Lettere, EdizioneSconosciuta,
                         ::testing::Values(CasoEdizione{"MinuscolaM", "m"}, CasoEdizione{"MinuscolaS", "s"},
                                           CasoEdizione{"Vuota", ""}, CasoEdizione{"Altra", "Z"}),
                         [](const auto &info) { return std::string(info.param.nome); });

// The whole word "Monoutente" is accepted and stored as TipoDb "M", the same as the bare "M" that
// later tests write.
TEST_F(Avvio, SingleUserEditionStartsAndShowsTheMainWindow)
{
    prog.creaDatabase();
    opzioni("TipoDb=Monoutente\r\n");
    ASSERT_TRUE(startup::Main()) << msg.lastText();
    EXPECT_EQ(msg.count(), 0);

    const auto &d = dich();
    EXPECT_EQ(d.TipoDb, "M");
    EXPECT_EQ(d.Versione, "Versione 1.0 - Monoutente");
    EXPECT_EQ(d.Release, "Release 2.7.53 - 25 Novembre 2021");
    EXPECT_EQ(d.FileIni, prog.file("configurazione.ini").string());
    // For the single-user edition the connection string is just the path of DataBase/VEL.db inside
    // the program folder.
    EXPECT_EQ(d.StrConn, prog.file("DataBase/VEL.db").string());
    EXPECT_NE(d.Conn, nullptr);
    // Today's date is taken from the fixed clock and written day/month/year with two-digit day and
    // month.
    EXPECT_EQ(d.DataOggi, "05/03/2021");
    // Thirteen slots with slot 0 unused, so a month number indexes its own length; February has 28
    // days in 2021.
    EXPECT_EQ(d.GiorniMese, (std::array<int, 13>{0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}));
    EXPECT_EQ(d.DirAllegati, prog.file("ALLEGATI").string());
    EXPECT_TRUE(d.ComuniAperti);
    ASSERT_NE(d.RsComuni, nullptr);
    // The test database holds two municipalities, and the first record is MILANO because the set
    // is ordered by name.
    EXPECT_EQ(d.RsComuni->recordCount(), 2);
    EXPECT_EQ(d.RsComuni->field("COMUNE").toText(), "MILANO"); // ordered by name
    EXPECT_FALSE(d.ComuniCFAperti);
    EXPECT_EQ(d.RsComuniCF, nullptr);
    EXPECT_FALSE(d.FlagDebug);
    EXPECT_FALSE(d.EdizioneTolve);

    F0 *f0 = F0::istanza();
    ASSERT_NE(f0, nullptr);
    EXPECT_EQ(f0->objectName(), "F0");
    EXPECT_TRUE(f0->isVisible());
    EXPECT_TRUE(f0->mdiArea()->subWindowList().isEmpty());
    // The program works in its own folder.
    EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::current_path(), prog.percorso()));
}

// Closing the main window must end the event loop with code 0 even while another top-level window
// is still shown.
TEST_F(Avvio, ClosingTheMainWindowEndsTheProgram)
{
    prog.creaDatabase();
    opzioni("TipoDb=Monoutente\r\n");
    ASSERT_TRUE(startup::Main()) << msg.lastText();
    // A window of its own stays open; the program ends all the same.
    QWidget altra;
    altra.show();
    // Starts at -1 so an exec that never returned a value would not look like success.
    int fine = -1;
    // A zero timer fires only once exec is running, so the close happens inside the loop it should
    // end.
    QTimer::singleShot(0, [] { F0::istanza()->close(); });
    // Guard: if closing does not end the loop, it ends after five seconds with 7 and the check
    // below fails instead of hanging.
    QTimer::singleShot(5000, [] { QCoreApplication::exit(7); });
    fine = QCoreApplication::exec();
    EXPECT_EQ(fine, 0);
    // The window is gone after closing, so the singleton reads null.
    EXPECT_EQ(F0::istanza(), nullptr);
}

// Not a fixture test; it is skipped through VEL_MANCA when Qt's Italian translation file is not
// installed.
TEST(TestiDiQt, QtsOwnTextsSpeakItalianWhenTheTranslationsAreInstalled)
{
    const QString cartella = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!QFileInfo::exists(cartella + "/qtbase_it.qm"))
        VEL_MANCA("Qt's Italian translations (qt6-translations-l10n)");
    ASSERT_TRUE(startup::CaricaTraduzioniQt());
    // Loading a second time still reports success.
    EXPECT_TRUE(startup::CaricaTraduzioniQt()); // once is enough
    // The text box's context menu and the file dialog.
    QLineEdit casella;
    std::unique_ptr<QMenu> menu(casella.createStandardContextMenu());
    QStringList voci;
    for (const QAction *a : menu->actions())
        voci << a->text().section('\t', 0, 0);
    EXPECT_TRUE(voci.contains("&Copia")) << voci.join('|').toStdString();
    EXPECT_TRUE(voci.contains("&Incolla")) << voci.join('|').toStdString();
    // translate returns the source text when no translation is loaded, so a different text proves
    // the file was loaded.
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "File &name:"), "File &name:");
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), "Look in:");
}

TEST_F(Avvio, TheStartUpRegistersTheWindowsOfEveryAreaForTheMainWindow)
{
    // The registry is emptied before and after, so registrations from other tests cannot satisfy
    // these checks and none are left for later tests.
    WindowRegistry::clear();
    prog.creaDatabase();
    opzioni("TipoDb=M\r\n");
    ASSERT_TRUE(startup::Main()) << msg.lastText();
    for (const char *archivio : {"FAGENZIA", "F1OPERA", "F2ANALISTA", "F4AUI"})
        EXPECT_TRUE(WindowRegistry::hasArchive(archivio)) << archivio;
    for (const char *dialogo : {"FVer", "FSalva", "FTBRIS", "FTBRIS2", "FTABCOL", "FAllegati"})
        EXPECT_TRUE(WindowRegistry::hasDialog(dialogo)) << dialogo;
    // The start-up makes F0 the main window that the rest of the program looks up.
    EXPECT_EQ(FinestraPrincipale::istanza(), F0::istanza());
    WindowRegistry::clear();
}

TEST_F(Avvio, TodayIsTakenOnceAtLaunch)
{
    prog.creaDatabase();
    opzioni("TipoDb=M\r\n");
    ASSERT_TRUE(startup::Main());
    // The clock moves past midnight after the start, yet the date kept from launch does not
    // change.
    Clock::setFixed(2021, 3, 6, 0, 0, 30); // past midnight
    EXPECT_EQ(dich().DataOggi, "05/03/2021");
}

// The DataBase folder exists but VEL.db does not: the open fails with the error shown and must not
// create an empty file.
TEST_F(Avvio, MissingDatabaseFileFailsAndIsNotCreated)
{
    std::filesystem::create_directories(prog.file("DataBase"));
    opzioni("TipoDb=M\r\n");
    EXPECT_FALSE(startup::Main());
    attesoErrore("Errore Dichiarazioni num. -2147467259 ");
    // The box shows the full database path as StrConn, then TipoDb M on the next line.
    EXPECT_NE(msg.lastText().find(" StrConn " + prog.file("DataBase/VEL.db").string() + "\r\n TipoDb M"),
              std::string::npos)
        << msg.lastText();
    EXPECT_FALSE(std::filesystem::exists(prog.file("DataBase/VEL.db")));
}

// Dropping T_COMUNI makes the start fail; the dump taken before must equal the one taken after, so
// no upgrade touched the old database.
TEST_F(Avvio, DatabaseWithoutMunicipalitiesFailsBeforeAnyUpgrade)
{
    const auto file = prog.creaDatabase("sqlite-old.sql");
    {
        auto c = db::Connection::openSqlite(file.string());
        c->execute("DROP TABLE T_COMUNI");
    }
    std::string prima;
    {
        auto c = db::Connection::openSqlite(file.string());
        prima = veltest::dump(*c);
    }
    opzioni("TipoDb=M\r\n");
    EXPECT_FALSE(startup::Main());
    attesoErrore("Errore Dichiarazioni num. -2147467259 ");
    // Clears shared state, closing the program's own connection, before the file is opened again
    // for the comparison.
    resetDichiarazioni();
    auto c = db::Connection::openSqlite(file.string());
    EXPECT_EQ(veltest::dump(*c), prima);
}

// Starting on the old schema runs the upgrades; each leaves a row in TABELLE with TIPO 'REL', and
// the seven codes listed must all be present, in code order.
TEST_F(Avvio, FirstStartOnAnOldDatabaseRunsTheUpgrades)
{
    const auto file = prog.creaDatabase("sqlite-old.sql");
    opzioni("TipoDb=M\r\n");
    ASSERT_TRUE(startup::Main()) << msg.lastText();
    auto &c = *dich().Conn;
    db::Recordset rs = c.open("SELECT COD FROM TABELLE WHERE TIPO = 'REL' ORDER BY COD");
    std::vector<std::string> marcatori;
    for (; !rs.eof(); rs.moveNext())
        marcatori.push_back(rs.field("COD").toText());
    EXPECT_EQ(marcatori, (std::vector<std::string>{"001", "CAUI", "CF25", "LIST", "MEM2", "MEM3", "NUMU"}));
    // One of the upgrades adds OPLOCAZ to OPERAZIONI.
    EXPECT_TRUE(c.hasColumn("OPERAZIONI", "OPLOCAZ"));
}

// Edition X with an empty StrConn fails, and the box shows the empty value followed by TipoDb X.
TEST_F(Avvio, ExternalConnectionStringWithoutValueFails)
{
    opzioni("TipoDb=X\r\nStrConn=\r\n");
    EXPECT_FALSE(startup::Main());
    attesoErrore("Errore Dichiarazioni num. -2147467259 ");
    EXPECT_NE(msg.lastText().find("\r\n StrConn \r\n TipoDb X"), std::string::npos) << msg.lastText();
}

// Edition X with a connection string starts as edition "S" with the ExtConn version text.
TEST_F(Avvio, ExternalConnectionStringBecomesClientServer)
{
    const auto file = prog.creaDatabase();
    const std::string strConn = std::string("Driver=") + SqliteOdbc + ";Database=" + file.string();
    // Two blanks on each side of the value are dropped: the stored StrConn equals the string
    // without them.
    opzioni("TipoDb=X\r\nStrConn=  " + strConn + "  \r\n");
    ASSERT_TRUE(startup::Main()) << msg.lastText();
    EXPECT_EQ(dich().TipoDb, "S");
    EXPECT_EQ(dich().Versione, "Versione 1.0 - Client/Server ExtConn");
    EXPECT_EQ(dich().StrConn, strConn);
    EXPECT_NE(F0::istanza(), nullptr);
}

// The driver manager caches its odbc.ini for the life of the process, so
// the data sources are written once, into a folder of the test process:
// "VEL" (edition "S") is an SQLite file there, "VELPG" the PostgreSQL server
// of the test run when there is one.
class OrigineDati : public Avvio {
protected:
    // Built once per process: writes an odbc.ini with the data sources, points the driver manager
    // at it and removes the folder at exit.
    struct Cartella {
        Cartella()
        {
            // The process id keeps the folders of test runs happening at the same time apart.
            dir = std::filesystem::temp_directory_path() / ("vel-startup-odbc-" + std::to_string(getpid()));
            std::filesystem::create_directories(dir);
            std::ofstream out(dir / "odbc.ini");
            out << "[VEL]\nDriver=" << SqliteOdbc << "\nDatabase=" << (dir / "VEL.db").string() << "\n";
            // The PostgreSQL source is written only when VEL_TEST_PG_CONNSTR is set and not empty.
            if (const char *pg = std::getenv("VEL_TEST_PG_CONNSTR"); pg && *pg) {
                std::map<std::string, std::string> kv;
                std::stringstream ss(pg);
                // The connection string is split at each ';'; parts without '=' are skipped and
                // keys are lowercased, so "Server" and "SERVER" both fill kv["server"].
                for (std::string parte; std::getline(ss, parte, ';');) {
                    const auto eq = parte.find('=');
                    if (eq == std::string::npos)
                        continue;
                    std::string k = parte.substr(0, eq);
                    for (char &ch : k)
                        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                    kv[k] = parte.substr(eq + 1);
                }
                // operator[] on a key that was not given inserts an empty value, so that line is
                // still written, with nothing after '='.
                out << "[VELPG]\nDriver=" << kv["driver"] << "\nServername=" << kv["server"]
                    << "\nPort=" << kv["port"] << "\nDatabase=" << kv["database"]
                    << "\nUsername=" << kv["uid"] << "\nPassword=" << kv["pwd"] << "\n";
                // Kept so a test can skip when it is empty and can connect directly to prepare the
                // schema.
                postgres = pg;
            }
            // Overwrites any ODBCINI already set, so the driver manager reads this file and not
            // the user's.
            setenv("ODBCINI", (dir / "odbc.ini").c_str(), 1);
        }
        ~Cartella()
        {
            // The error_code form keeps the destructor from throwing if the folder cannot be
            // removed.
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
        std::filesystem::path dir;
        std::string postgres;
    };
    static Cartella &cartella()
    {
        // A function-local static is built on first call only, so the file is written once, as the
        // class comment requires.
        static Cartella c;
        return c;
    }
    void SetUp() override
    {
        Avvio::SetUp();
        // Each test starts without VEL.db; remove returns false without throwing when there is no
        // such file.
        std::filesystem::remove(cartella().dir / "VEL.db");
    }
};

// Edition S opens the data source VEL with an empty user and password, through ODBC.
TEST_F(OrigineDati, ClientServerEditionOpensTheDataSourceVEL)
{
    veltest::nuovoDatabase(cartella().dir / "VEL.db", "schema.sql");
    opzioni("TipoDb=S\r\n");
    ASSERT_TRUE(startup::Main()) << msg.lastText();
    EXPECT_EQ(dich().TipoDb, "S");
    EXPECT_EQ(dich().Versione, "Versione 1.0 - Client/Server");
    EXPECT_EQ(dich().StrConn, "dsn=VEL; UID=; PWD=");
    EXPECT_EQ(dich().Conn->engine(), db::Engine::Odbc);
}

// Without VEL.db created by the test the data source has none of the program's tables, so the
// start fails and the box shows the DSN string.
TEST_F(OrigineDati, DataSourceWithoutTheTablesFails)
{
    opzioni("TipoDb=S\r\n");
    EXPECT_FALSE(startup::Main());
    attesoErrore("Errore Dichiarazioni num. -2147467259 ");
    EXPECT_NE(msg.lastText().find("\r\n StrConn dsn=VEL; UID=; PWD=\r\n TipoDb S"), std::string::npos)
        << msg.lastText();
}

// Needs the server named by the environment variable; the tables are dropped and the schema loaded
// in one transaction, so a run starts from a known schema.
TEST_F(OrigineDati, PostgresServerThroughTheConnectionString)
{
    if (cartella().postgres.empty())
        VEL_MANCA("PostgreSQL: VEL_TEST_PG_CONNSTR not set (scripts/with-postgres.sh)");
    {
        auto c = db::Connection::openOdbc(cartella().postgres);
        db::Transaction t(*c);
        // IF EXISTS lets the first run on an empty database pass too.
        for (const char *tab : {"TABELLE", "T_COMUNI", "T_COMUNICF", "TBTPI", "AGENZIE", "TBRIS", "PCOL",
                                "ANAGRAFE", "OPERAZIONI", "REGAUI", "VNDDOCFAS"})
            c->execute(std::string("DROP TABLE IF EXISTS ") + tab);
        c->executeScript(veltest::schema("schema.sql"));
        t.commit();
    }
    opzioni("TipoDb=X\r\nStrConn=DSN=VELPG\r\n");
    ASSERT_TRUE(startup::Main()) << msg.lastText();
    EXPECT_EQ(dich().TipoDb, "S");
    EXPECT_EQ(dich().Versione, "Versione 1.0 - Client/Server ExtConn");
    EXPECT_TRUE(dich().Conn->isPostgres());
    EXPECT_TRUE(dich().ComuniAperti);
}

// Any error box with a connection string shows the password as four stars while the other parts
// stay readable.
TEST_F(Avvio, ThePasswordOfTheConnectionStringIsHiddenInTheBox)
{
    opzioni("TipoDb=X\r\nStrConn=Driver=/nonexistent/driver.so;Server=db;Uid=vel;Pwd=Segreta1;Port=5432\r\n");
    EXPECT_FALSE(startup::Main());
    ASSERT_EQ(msg.count(), 1);
    EXPECT_EQ(msg.lastText().find("Segreta1"), std::string::npos) << msg.lastText();
    EXPECT_NE(msg.lastText().find(" StrConn Driver=/nonexistent/driver.so;Server=db;Uid=vel;Pwd=****;Port=5432"),
              std::string::npos)
        << msg.lastText();
}

// Cases: an empty password stays empty; the value ends at the next ';'; a braced value is hidden
// whole, its ';' included, with blanks around it kept; every repeated key is hidden whatever its
// case; "pwd" inside another key's value is left alone.
TEST(NascondiPassword, HidesEveryPasswordKeyAndNothingElse)
{
    const std::pair<const char *, const char *> casi[] = {
        {"DSN=VEL;UID=a;PWD=x", "DSN=VEL;UID=a;PWD=****"},
        {"dsn=VEL; UID=; PWD=", "dsn=VEL; UID=; PWD="},
        {"Server=h;Password=ab;cd;Port=1", "Server=h;Password=****;cd;Port=1"},
        {"Server=h; password = {a;b} ;Port=1", "Server=h; password = **** ;Port=1"},
        {"pwd=first;Pwd=second", "pwd=****;Pwd=****"},
        {"Database=pwdfile;Uid=x", "Database=pwdfile;Uid=x"},
        {"", ""},
    };
    for (const auto &[dentro, fuori] : casi)
        EXPECT_EQ(startup::NascondiPassword(dentro), fuori) << dentro;
}

// "StrConn" and "PCDirF" are read whole up to their own limits (300 and 150
// characters, counted as characters: the file is cp1252, one byte each); a
// longer value ends the start-up in the error box that names its key, and
// opens nothing.
struct CasoLunghezza {
    const char *nome;
    const char *chiave;
    std::size_t lunghezza;
    bool accenti;
    bool accettato;
};

class LunghezzaValore : public Avvio, public ::testing::WithParamInterface<CasoLunghezza> {};

TEST_P(LunghezzaValore, IsReadWholeOrToldByItsKey)
{
    const CasoLunghezza &c = GetParam();
    const auto file = prog.creaDatabase();
    // The value's characters in the file's bytes and as the program reads them.
    const auto valore = [&](const std::string &inizio, std::size_t lunghezza, bool utf8) {
        std::string v = inizio;
        for (std::size_t i = inizio.size(); i < lunghezza; ++i)
            v += !c.accenti || i % 2 ? std::string("a") : utf8 ? std::string("\xC3\xA8") : std::string("\xE8");
        return v;
    };
    std::string righe, strConn, pcDirF;
    if (std::string(c.chiave) == "StrConn") {
        // The database comes last, as a password does: a cut would lose it.
        const std::string coda = ";Database=" + file.string();
        const std::string inizio = std::string("Driver=") + SqliteOdbc + ";Nota=";
        // The prefix and the tail must fit inside the length tested, or no padding would be
        // possible.
        ASSERT_GT(c.lunghezza, inizio.size() + coda.size());
        // Padding stops at lunghezza minus the tail, so prefix, padding and tail together are
        // exactly lunghezza characters.
        const std::size_t nota = c.lunghezza - coda.size();
        strConn = valore(inizio, nota, true) + coda;
        righe = "TipoDb=X\r\nStrConn=" + valore(inizio, nota, false) + coda + "\r\n";
    } else {
        pcDirF = valore("/srv/", c.lunghezza, true);
        righe = "TipoDb=M\r\nPCDirF=" + valore("/srv/", c.lunghezza, false) + "\r\n";
    }
    opzioni(righe);
    if (c.accettato) {
        ASSERT_TRUE(startup::Main()) << msg.lastText();
        EXPECT_EQ(msg.count(), 0);
        // In the PCDirF cases strConn stays empty, and the single-user edition uses the database
        // file path as StrConn.
        EXPECT_EQ(dich().StrConn, strConn.empty() ? file.string() : strConn);
        // In the StrConn cases pcDirF stays empty, so an absent PCDirF must read as "".
        EXPECT_EQ(dich().PCDirF, pcDirF);
        EXPECT_NE(F0::istanza(), nullptr);
        return;
    }
    EXPECT_FALSE(startup::Main());
    attesoErrore("Errore Dichiarazioni num. 5 ");
    // Limits as given in the comment above the struct: 300 for StrConn, 150 for PCDirF.
    const std::string limite = std::string(c.chiave) == "StrConn" ? "300" : "150";
    EXPECT_NE(msg.lastText().find(std::string("Il valore di \"") + c.chiave +
                                  "\" nel file configurazione.ini è di " + std::to_string(c.lunghezza) +
                                  " caratteri: il massimo è " + limite + ". Correggere il file."),
              std::string::npos)
        << msg.lastText();
    EXPECT_EQ(dich().Conn, nullptr);
}

// Each limit is tested at its value and one past it; the accented cases at the limit are accepted
// although their UTF-8 form is longer, since characters are counted, not bytes.
INSTANTIATE_TEST_SUITE_P(
    Limiti, LunghezzaValore,
    ::testing::Values(CasoLunghezza{"StrConn127", "StrConn", 127, false, true},
                      CasoLunghezza{"StrConn128", "StrConn", 128, false, true},
                      CasoLunghezza{"StrConn140", "StrConn", 140, false, true},
                      CasoLunghezza{"StrConn300", "StrConn", 300, false, true},
                      CasoLunghezza{"StrConn300Accenti", "StrConn", 300, true, true},
                      CasoLunghezza{"StrConn301", "StrConn", 301, false, false},
                      CasoLunghezza{"PCDirF150", "PCDirF", 150, false, true},
                      CasoLunghezza{"PCDirF150Accenti", "PCDirF", 150, true, true},
                      CasoLunghezza{"PCDirF151", "PCDirF", 151, false, false},
                      CasoLunghezza{"PCDirF151Accenti", "PCDirF", 151, true, false}),
    [](const auto &info) { return std::string(info.param.nome); });

// A value holding a control character ends the start-up in the error box
// that names its key and where the character is, before anything opens: a
// driver stops reading a connection string at a NUL (the password after it
// lost, the server answering in its own words), and a tab, an escape or a
// C1 code inside a folder is a character the user cannot see. A tab inside
// a value counts as well (around a value it is dropped as a blank).
TEST_F(Avvio, AValueWithAControlCharacterIsToldByItsKey)
{
    const auto file = prog.creaDatabase();
    const std::string driver = std::string("Driver=") + SqliteOdbc + ";Database=" + file.string();
    // One bad value: chiave the key, valore as written, dove the code and 1-based position
    // expected in the box.
    const struct Caso {
        const char *chiave;
        std::string valore;   // as the file holds it (cp1252)
        std::string dove;
    } casi[] = {
        {"StrConn", driver + std::string(1, '\0') + ";Pwd=Segreta1",
         "(codice 0) in posizione " + std::to_string(driver.size() + 1)},
        {"StrConn", driver + ";Uid=vel;\tPwd=Segreta1", "(codice 9) in posizione " + std::to_string(driver.size() + 10)},
        {"PCDirF", "/srv/citt\xE0\x1B/vel", "(codice 27) in posizione 11"},
        {"PCDirF", "/srv/a\x7F", "(codice 127) in posizione 7"},
        {"PCDirF", "/srv/\x81", "(codice 129) in posizione 6"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.dove);
        // Five starts run in one test, so state and recorded boxes are cleared before each.
        resetDichiarazioni();
        msg.clear();
        opzioni(std::string("TipoDb=") + (std::string(c.chiave) == "StrConn" ? "X" : "M") + "\r\n" + c.chiave + "=" +
                c.valore + "\r\n");
        EXPECT_FALSE(startup::Main());
        attesoErrore("Errore Dichiarazioni num. 5 ");
        EXPECT_NE(msg.lastText().find(std::string("Il valore di \"") + c.chiave +
                                      "\" nel file configurazione.ini contiene un carattere di controllo " + c.dove +
                                      ". Correggere il file."),
                  std::string::npos)
            << msg.lastText();
        // The password after the bad character must not reach the box either.
        EXPECT_EQ(msg.lastText().find("Segreta1"), std::string::npos) << msg.lastText();
        EXPECT_EQ(dich().Conn, nullptr);
    }
}

// Editors save a file as UTF-8 with a byte-order mark at its head: the
// first section is found, and its values read as UTF-8.
TEST_F(Avvio, AFileSavedWithTheUtf8MarkStarts)
{
    prog.creaDatabase();
    prog.scriviIni("\xEF\xBB\xBF[opzioni]\r\nTipoDb=M\r\nPCDirF=/srv/Citt\xC3\xA0\r\n");
    ASSERT_TRUE(startup::Main()) << msg.lastText();
    EXPECT_EQ(msg.count(), 0);
    EXPECT_EQ(dich().Versione, "Versione 1.0 - Monoutente");
    EXPECT_EQ(dich().PCDirF, "/srv/Città");
    EXPECT_NE(F0::istanza(), nullptr);
}

// One DEBUG value and whether FlagDebug should be set by it.
struct CasoDebug {
    const char *nome;
    const char *valore;
    bool atteso;
};

class OpzioneDebug : public Avvio, public ::testing::WithParamInterface<CasoDebug> {};

// A value starting with "1" turns debug on; "x1", empty and "0" leave it off.
TEST_P(OpzioneDebug, OnlyTheFirstCharacterCounts)
{
    prog.creaDatabase();
    opzioni(std::string("TipoDb=M\r\nDEBUG=") + GetParam().valore + "\r\n");
    ASSERT_TRUE(startup::Main());
    EXPECT_EQ(dich().FlagDebug, GetParam().atteso);
}

INSTANTIATE_TEST_SUITE_P(Valori, OpzioneDebug,
                         ::testing::Values(CasoDebug{"Uno", "1", true}, CasoDebug{"UnoX", "1x", true},
                                           CasoDebug{"XUno", "x1", false}, CasoDebug{"Vuoto", "", false},
                                           CasoDebug{"Zero", "0", false}),
                         [](const auto &info) { return std::string(info.param.nome); });

// A zero-length FasTolve.txt in the program folder is enough to set EdizioneTolve.
TEST_F(Avvio, AnEmptyFasTolveFileMarksTheAssociationEdition)
{
    prog.creaDatabase();
    opzioni("TipoDb=M\r\n");
    std::ofstream(prog.file("FasTolve.txt")).close();
    ASSERT_TRUE(startup::Main());
    EXPECT_TRUE(dich().EdizioneTolve);
}

// Blanks around PCDirF are dropped, and a second section with its own keys does not disturb the
// reading.
TEST_F(Avvio, OtherOptionsAreReadAndKept)
{
    prog.creaDatabase();
    prog.scriviIni("[opzioni]\r\nTipoDb=M\r\nPCDirF= PGM \r\n[connessione]\r\nlog=qualcosa\r\n");
    ASSERT_TRUE(startup::Main());
    EXPECT_EQ(dich().PCDirF, "PGM");
}

// An existing attachments folder is kept as it is; a file already inside it survives the start.
TEST_F(Avvio, ExistingAttachmentsFolderRunsNoCommand)
{
    prog.creaDatabase();
    opzioni("TipoDb=M\r\n");
    std::filesystem::create_directory(prog.file("ALLEGATI"));
    std::ofstream(prog.file("ALLEGATI/tenuto.txt")) << "x";
    ASSERT_TRUE(startup::Main());
    EXPECT_TRUE(std::filesystem::exists(prog.file("ALLEGATI/tenuto.txt")));
}

TEST_F(Avvio, MissingAttachmentsFolderIsCreated)
{
    prog.creaDatabase();
    opzioni("TipoDb=M\r\n");
    ASSERT_TRUE(startup::Main());
    EXPECT_TRUE(std::filesystem::is_directory(prog.file("ALLEGATI")));
}

// A plain file named ALLEGATI stops the folder being made: the start ends in the administrator
// box, with its own title and the information icon, and no window.
TEST_F(Avvio, AttachmentsFolderThatCannotBeMadeAsksToRunAsAdministrator)
{
    prog.creaDatabase();
    opzioni("TipoDb=M\r\n");
    std::ofstream(prog.file("ALLEGATI")) << "a file in the folder's place";
    EXPECT_FALSE(startup::Main());
    ASSERT_EQ(msg.count(), 1);
    EXPECT_EQ(msg.lastText(), BoxAmministratore);
    EXPECT_EQ(msg.last().title, "Esegui come Amministratore");
    EXPECT_EQ(msg.last().icon, vbInformation);
    EXPECT_EQ(msg.last().buttons, vbOKOnly);
    EXPECT_EQ(F0::istanza(), nullptr);
}

// A settings writer killed before its rename leaves its hidden temporary
// file beside configurazione.ini: the start removes every such file (the
// writer's own names, nothing else) and keeps the settings as they are.
TEST_F(Avvio, TheStartRemovesWhatKilledSettingsWritersLeft)
{
    prog.creaDatabase();
    opzioni("TipoDb=M\r\n");
    // Same text that opzioni wrote, so the final check proves the settings file is unchanged byte
    // for byte.
    const std::string impostazioni = "[opzioni]\r\nTipoDb=M\r\n";
    // Removed: the three names made of a dot, "configurazione.ini." and six letters or digits.
    // Kept: three or seven characters, no leading dot, a '-' among the six, another base name.
    for (const char *resto : {".configurazione.ini.a1B2c3", ".configurazione.ini.ZZZZZZ", ".configurazione.ini.000000",
                              ".configurazione.ini.abc", ".configurazione.ini.abcdefg", "configurazione.ini.a1B2c3",
                              ".configurazione.ini.a1-2c3", ".altro.ini.a1B2c3"})
        std::ofstream(prog.file(resto)) << "[opzioni]\r\nTipo";
    ASSERT_TRUE(startup::Main()) << msg.lastText();
    std::vector<std::string> restano;
    // Every name holding ".ini" in the program folder is gathered and sorted for the comparison.
    for (const auto &voce : std::filesystem::directory_iterator(prog.percorso()))
        if (voce.path().filename().string().find(".ini") != std::string::npos)
            restano.push_back(voce.path().filename().string());
    std::sort(restano.begin(), restano.end());
    EXPECT_EQ(restano, (std::vector<std::string>{".altro.ini.a1B2c3", ".configurazione.ini.a1-2c3",
                                                 ".configurazione.ini.abc", ".configurazione.ini.abcdefg",
                                                 "configurazione.ini", "configurazione.ini.a1B2c3"}));
    std::ifstream in(prog.file("configurazione.ini"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), impostazioni);
}

// A journal of folder moves left unfinished while another program holds
// the lock of the folders and does not let go: the start waits a while,
// then leaves it for the next start and says so, naming it; the next start,
// with the lock free, completes it and says nothing.
TEST_F(Avvio, AJournalThatAnotherProgramKeepsLockedIsLeftForTheNextStartAndTold)
{
    prog.creaDatabase();
    opzioni("TipoDb=M\r\n");
    std::filesystem::create_directories(prog.file("ALLEGATI/OP01A000001"));
    const auto giornale = prog.file("GiornaleCartelle_00000000000000000001.txt");
    // A journal asking a move from OP01A000001 to OP01A000002 inside ALLEGATI, started and not
    // finished.
    std::ofstream(giornale) << "VEL giornale cartelle allegati 1\nDOPO\nCART\n00000000000000000001\n"
                            << prog.file("ALLEGATI").string() << "\nprova\nOP01A000001\tOP01A000002\nFINE\n";
    // The wait for the lock is cut to 300 ms so the test does not wait long; it is set back to
    // zero after the second start.
    cartelle::ImpostaAttesaBlocco(std::chrono::milliseconds(300));
    {
        // Another holder keeps CartelleAllegati.lock for the whole block and lets go when the
        // block ends.
        veltest::BloccoAltrui altro(prog.file("CartelleAllegati.lock"));
        ASSERT_TRUE(altro.preso());
        // The start still succeeds, with a single warning box naming the journal, and the journal
        // stays.
        ASSERT_TRUE(startup::Main()) << msg.lastText();
        ASSERT_EQ(msg.count(), 1);
        EXPECT_EQ(msg.last().icon, vbExclamation);
        EXPECT_EQ(msg.lastText(), "Spostamenti di cartelle degli allegati lasciati in sospeso.\r\n\r\n"
                                  "Un'altra postazione sta spostando le cartelle degli allegati: lo spostamento di "
                                  "cartelle descritto in questo file non può essere completato ora:\r\n  "
                                      + giornale.string() + "\r\nSi riproverà al prossimo avvio.");
        EXPECT_TRUE(std::filesystem::exists(giornale));
    }
    // The lock is free now: the second start must complete the journal silently and remove it.
    delete F0::istanza();
    resetDichiarazioni();
    msg.clear();
    ASSERT_TRUE(startup::Main()) << msg.lastText();
    cartelle::ImpostaAttesaBlocco(std::chrono::milliseconds::zero());
    EXPECT_EQ(msg.count(), 0) << msg.lastText();
    EXPECT_FALSE(std::filesystem::exists(giornale));
    EXPECT_TRUE(std::filesystem::exists(prog.file("ALLEGATI/OP01A000001")));
}

// A journal of another program folder (this one copied or moved after a
// crash) is never applied here: every start says so, naming the journal and
// how to end the message; once the user moves it away, nothing is said.
TEST_F(Avvio, AJournalOfAnotherProgramFolderIsToldWithHowToEndTheMessage)
{
    prog.creaDatabase();
    opzioni("TipoDb=M\r\n");
    const auto altrove = prog.file("altrove/ALLEGATI");
    std::filesystem::create_directories(altrove);
    const auto giornale = prog.file("GiornaleCartelle_00000000000000000002.txt");
    std::ofstream(giornale) << "VEL giornale cartelle allegati 1\nDOPO\nCART\n00000000000000000002\n"
                            << altrove.string() << "\nprova\nOP01A000001\tOP01A000002\nFINE\n";
    // Expected closing sentence of the warning: it names the journal and the program folder it
    // must leave.
    const std::string fine = "Questo avviso si ripete a ogni avvio finché il file " + giornale.string()
        + " resta dov'è: spostarlo fuori dalla cartella " + prog.percorso().string()
        + " (per conservarlo) o eliminarlo fa cessare l'avviso.";
    for (int avvio = 1; avvio <= 3; ++avvio) {
        SCOPED_TRACE(avvio);
        delete F0::istanza();
        resetDichiarazioni();
        msg.clear();
        // On the third start the journal is moved into another folder first, and the warning must
        // stop.
        if (avvio == 3)
            std::filesystem::rename(giornale, prog.file("altrove/giornale conservato.txt"));
        ASSERT_TRUE(startup::Main()) << msg.lastText();
        if (avvio == 3) {
            EXPECT_EQ(msg.count(), 0) << msg.lastText();
            break;
        }
        ASSERT_EQ(msg.count(), 1);
        const std::string detto = msg.lastText();
        EXPECT_NE(detto.find("Il file " + giornale.string() + " (prova) riguarda la cartella " + altrove.string()),
                  std::string::npos)
            << detto;
        EXPECT_NE(detto.find("non è stato applicato ed è conservato"), std::string::npos) << detto;
        EXPECT_EQ(detto.substr(detto.size() - fine.size()), fine) << detto;
        EXPECT_TRUE(std::filesystem::exists(giornale));
    }
}

// A folder found under programdata is copied with its content under public at start.
TEST_F(Avvio, SharedFolderIsMadeAndTheOldOneCopiedOnce)
{
    prog.creaDatabase();
    opzioni("TipoDb=M\r\n");
    std::filesystem::create_directories(prog.file("programdata/DORVPALVENKODA/sub"));
    std::ofstream(prog.file("programdata/DORVPALVENKODA/sub/f.txt")) << "x";
    ASSERT_TRUE(startup::Main());
    EXPECT_TRUE(std::filesystem::exists(prog.file("public/DORVPALVENKODA/sub/f.txt")));
}

} // namespace
