// The profile-file rules, the program folder with its case-insensitive
// paths, the inside-root check and the settings' fallbacks.
#include "platform/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <fstream>
#include <unistd.h>

using namespace vel;
namespace fs = std::filesystem;

namespace {

// A fresh folder under /tmp, made by mkdtemp from the template's trailing X's and removed with
// everything in it when the object goes.
class TempDir {
public:
    TempDir()
    {
        char templ[] = "/tmp/vel-settings-XXXXXX";
        path_ = mkdtemp(templ);
    }
    ~TempDir() { fs::remove_all(path_); }
    const fs::path &path() const { return path_; }

private:
    fs::path path_;
};

// Parent folders are made first so deep paths can be written in one call; binary mode keeps \r\n
// and single high bytes exactly as given.
void writeFile(const fs::path &p, const std::string &bytes)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// A temporary program folder with its own settings file; the environment
// variables the settings fall back to are cleared for the test.
class ProgramFolderTest : public ::testing::Test {
protected:
    // Points the program folder at the temporary one and clears the variables the settings fall
    // back to, so a value in the machine's environment cannot change what the defaults test sees.
    void SetUp() override
    {
        setProgramFolder(dir.path());
        for (const char *v : {"PUBLIC", "PROGRAMDATA", "ProgramFiles", "UrlTutorial", "PasswordAmministratore",
                              "CicloSalva"})
            unsetenv(v);
    }
    // An empty path drops the override, leaving the folder to VEL_HOME or the executable, as the
    // folder test below shows.
    void TearDown() override { setProgramFolder({}); }

    void writeIni(const std::string &text) { writeFile(dir.path() / "configurazione.ini", text); }

    TempDir dir;
};

} // namespace

// Names match without regard to case and blanks around a value are trimmed. A matching pair of
// quotes is dropped but a lone quote is kept, and the first of two equal keys wins. Long values
// come back whole, and a line before any section can't be reached even with an empty section name.
TEST(IniFile, FollowsTheProfileReaderRules)
{
    const std::string file = "; comment\r\n"
                             "orphan=before any section\r\n"
                             "[Opzioni]\r\n"
                             "  TipoDb =  M \r\n"
                             "StrConn=\"DSN=VEL; UID=x\"\r\n"
                             "Quoted='a'\r\n"
                             "HalfQuoted=\"a\r\n"
                             "Accent=caff\xE8\r\n"
                             "Empty=\r\n"
                             "NoEquals\r\n"
                             "Twice=first\r\n"
                             "Twice=second\r\n"
                             "Long=" + std::string(200, 'x') + "\r\n"
                             "LongAccents=" + std::string(300, '\xE8') + "\r\n"
                             "[connessione]\n"
                             "log=1\n"
                             "[SEZIONE\xC8]\n"
                             "k=v\n";
    const IniFile ini = IniFile::parse(file);
    struct Case {
        const char *section;
        const char *key;
        std::string expected;
    } cases[] = {
        {"opzioni", "tipodb", "M"},            // names ignore case, blanks trimmed
        {"OPZIONI", "TIPODB", "M"},
        {"opzioni", "StrConn", "DSN=VEL; UID=x"},   // enclosing quotes dropped
        {"opzioni", "Quoted", "a"},
        {"opzioni", "HalfQuoted", "\"a"},
        {"opzioni", "Accent", "caff\xC3\xA8"},     // cp1252 byte read as UTF-8 è
        {"opzioni", "Empty", ""},
        {"opzioni", "NoEquals", ""},
        {"opzioni", "Twice", "first"},
        {"opzioni", "Long", std::string(200, 'x')},  // read whole, however long
        {"opzioni", "LongAccents", [] { std::string s; for (int i = 0; i < 300; ++i) s += "\xC3\xA8"; return s; }()},
        {"opzioni", "missing", ""},
        {"connessione", "LOG", "1"},
        {"missing", "log", ""},
        {"", "orphan", ""},
        {"sezione\xC3\xA8", "K", "v"},              // accented section name, other case
    };
    for (const auto &c : cases)
        EXPECT_EQ(ini.value(c.section, c.key), c.expected) << c.section << "/" << c.key;
    // has tells a key that is present with an empty value from a missing key, which value alone
    // cannot do, since both read as empty.
    EXPECT_TRUE(ini.has("Opzioni", "empty"));
    EXPECT_FALSE(ini.has("Opzioni", "missing"));
    EXPECT_EQ(ini.value("opzioni", "missing", "dflt"), "dflt");
}

// A file an editor saved as UTF-8 begins with the byte-order mark: the
// mark is no part of the first line, and the text is UTF-8.
TEST(IniFile, AFileWithTheUtf8MarkIsReadAsUtf8)
{
    // After the mark the bytes are kept as UTF-8, unlike the Accent case above where a single
    // cp1252 byte is converted; the section name's È still matches è.
    const std::string mark = "\xEF\xBB\xBF";
    struct Case {
        std::string file;
        const char *section;
        const char *key;
        std::string expected;
    } cases[] = {
        {mark + "[opzioni]\r\nTipoDb=M\r\n", "opzioni", "TipoDb", "M"},
        {mark + "[Opzioni]\r\nPCDirF=/srv/Citt\xC3\xA0 \xE2\x82\xAC\r\n", "opzioni", "pcdirf", "/srv/Citt\xC3\xA0 \xE2\x82\xAC"},
        {mark + "\n[SEZIONE\xC3\x88]\nk=\"\xC3\xB9\"\n", "sezione\xC3\xA8", "K", "\xC3\xB9"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IniFile::parse(c.file).value(c.section, c.key, "missing"), c.expected) << c.file;
}

// A file that doesn't exist reads as whatever default is passed in; in an existing file the
// section and key are matched without regard to case.
TEST(IniFile, MissingFileReadsAsDefault)
{
    TempDir dir;
    EXPECT_EQ(GetPrivateProfileString("opzioni", "TipoDb", "", dir.path() / "none.ini"), "");
    EXPECT_EQ(GetPrivateProfileString("opzioni", "TipoDb", "zz", dir.path() / "none.ini"), "zz");
    writeFile(dir.path() / "a.ini", "[opzioni]\nTipoDb=S\n");
    EXPECT_EQ(GetPrivateProfileString("Opzioni", "tipodb", "", dir.path() / "a.ini"), "S");
}

// The folder is the override when one is set, else VEL_HOME, else the executable's own folder,
// which is checked here only as not empty.
TEST_F(ProgramFolderTest, FolderComesFromOverrideThenVelHome)
{
    EXPECT_EQ(programFolder(), dir.path());
    setProgramFolder({});
    TempDir other;
    setenv("VEL_HOME", other.path().c_str(), 1);
    EXPECT_EQ(programFolder(), other.path());
    unsetenv("VEL_HOME");
    EXPECT_FALSE(programFolder().empty()); // the executable's folder
}

// programPath matches each part of the relative path against what is on disk, ignoring case;
// backslashes, doubled slashes and '.' parts act as plain separators.
TEST_F(ProgramFolderTest, ResolvesPathPartsWithoutRegardToCase)
{
    writeFile(dir.path() / "Help" / "VEL - Manuale.pdf", "x");
    writeFile(dir.path() / "stampe" / "AF.pdf", "x");
    writeFile(dir.path() / "Exact" / "a.txt", "x");
    writeFile(dir.path() / "exact" / "a.txt", "x");

    // Where both Exact and exact exist, the exact spelling wins, otherwise the first in name
    // order, here Exact. Once a part is missing, it and every part after it keep the spelling
    // given, so Missing/stampe stays as written.
    struct Case {
        const char *relative;
        fs::path expected;
    } cases[] = {
        {"help/VEL - Manuale.pdf", dir.path() / "Help" / "VEL - Manuale.pdf"},
        {"\\HELP\\vel - manuale.PDF", dir.path() / "Help" / "VEL - Manuale.pdf"},
        {"stampe/AF.pdf", dir.path() / "stampe" / "AF.pdf"},
        {"Stampe//./af.pdf", dir.path() / "stampe" / "AF.pdf"},
        {"exact/a.txt", dir.path() / "exact" / "a.txt"},          // the exact spelling first
        {"EXACT/a.txt", dir.path() / "Exact" / "a.txt"},          // else the first in name order
        {"stampe/Nuovo/File.pdf", dir.path() / "stampe" / "Nuovo" / "File.pdf"},  // missing keeps spelling
        {"Missing/stampe", dir.path() / "Missing" / "stampe"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(programPath(c.relative), c.expected) << c.relative;
    EXPECT_EQ(configFile(), dir.path() / "configurazione.ini");
}

TEST_F(ProgramFolderTest, IsInsideResolvesDotDotAndLinks)
{
    const fs::path root = dir.path() / "ALLEGATI";
    fs::create_directories(root / "OP01OP2106401");
    fs::create_directories(dir.path() / "ALLEGATIX");
    fs::create_symlink(dir.path(), root / "escape");
    struct Case {
        fs::path path;
        bool inside;
    } cases[] = {
        {root, true},
        {root / "OP01OP2106401" / "doc.pdf", true},
        {root / "nuova" / "cartella", true},
        {root / "a" / ".." / "b", true},
        {root / ".." / "configurazione.ini", false},
        {root / "OP01" / ".." / ".." / "x", false},
        {dir.path() / "ALLEGATIX" / "f", false},   // a sibling with the same beginning
        {root / "escape" / "configurazione.ini", false},
        {"/etc/passwd", false},
    };
    // Paths are judged part by part after resolving '..' and links, and they need not exist.
    // ALLEGATIX/f is outside even though its text begins with the root's, and
    // escape/configurazione.ini is outside because the link leads above the root.
    for (const auto &c : cases)
        EXPECT_EQ(isInside(root, c.path), c.inside) << c.path;
    EXPECT_TRUE(isInside(root.string() + "/", root / "f"));
}

// The order checked is file, then environment, then a built-in default; PUBLIC's default is the
// program folder and ProgramFiles' default is that folder's parent.
TEST_F(ProgramFolderTest, SettingsFallBackFromFileToEnvironmentToDefault)
{
    // defaults
    EXPECT_EQ(setting(Setting::PUBLIC), dir.path().string());
    EXPECT_EQ(setting(Setting::ProgramFiles), dir.path().parent_path().string());
    EXPECT_EQ(setting(Setting::UrlTutorial), "");
    EXPECT_EQ(setting(Setting::PasswordAmministratore), "QUERCETOBALZIN");
    EXPECT_EQ(setting(Setting::PasswordMaster), "!?");
    EXPECT_EQ(setting(Setting::ProgrammaLista), (dir.path() / "VORN" / "vorn").string());
    // settingConfigured is false while only the default applies, and becomes true once the
    // environment sets the value.
    EXPECT_FALSE(settingConfigured(Setting::UrlTutorial));

    // the environment
    setenv("PUBLIC", "/srv/pubblica", 1);
    setenv("UrlTutorial", "https://env.example/tutorial", 1);
    EXPECT_EQ(setting(Setting::PUBLIC), "/srv/pubblica");
    EXPECT_TRUE(settingConfigured(Setting::UrlTutorial));

    // the file wins, and is read anew at every call; an empty value falls through
    writeIni("[Impostazioni]\r\nurltutorial=https://ini.example/t\r\nPUBLIC=\r\nCicloSalva=abc\r\n");
    // The section and key in the file are matched ignoring case; PUBLIC= is empty there, so the
    // environment's value still shows.
    EXPECT_EQ(setting(Setting::UrlTutorial), "https://ini.example/t");
    EXPECT_EQ(setting(Setting::PUBLIC), "/srv/pubblica");
    // A value that isn't a number gives the same number as the default.
    EXPECT_EQ(settingInt(Setting::CicloSalva), std::stoi(settingDefault(Setting::CicloSalva)));
    writeIni("[impostazioni]\nCicloSalva= 23 \n");
    // The file is rewritten and read again on this call, and the blanks around 23 are trimmed.
    EXPECT_EQ(settingInt(Setting::CicloSalva), 23);
    unsetenv("PUBLIC");
    unsetenv("UrlTutorial");
}

// Without a setting, the sibling programs are sought beside the program
// folder, however its name is spelt.
TEST_F(ProgramFolderTest, ProgramFilesIsTheFolderThatHoldsTheProgramFolder)
{
    // ProgramFiles is the program folder's parent once a trailing separator, '.' and '..' are
    // settled. above/VEL/../Altro becomes above/Altro, whose parent is above, and the root is its
    // own parent.
    const fs::path above = dir.path() / "Programmi";
    const struct Case {
        fs::path programFolder;
        fs::path expected;
    } cases[] = {
        {above / "VEL", above},
        {above / "VEL" / "", above},
        {above / "." / "VEL" / "", above},
        {above / "VEL" / ".." / "Altro", above},
        {"/", "/"},
    };
    for (const Case &c : cases) {
        setProgramFolder(c.programFolder);
        EXPECT_EQ(setting(Setting::ProgramFiles), c.expected.string()) << c.programFolder;
        EXPECT_FALSE(settingConfigured(Setting::ProgramFiles));
    }
    // A folder relative to the current one.
    const fs::path current = fs::current_path();
    fs::create_directories(above / "VEL");
    // A relative program folder is taken from the current folder, so the test moves into above and
    // puts the old current folder back at the end.
    fs::current_path(above);
    setProgramFolder("VEL");
    EXPECT_EQ(setting(Setting::ProgramFiles), above.string());
    fs::current_path(current);
}

// Runs over every Setting from 0 to ProgrammaLista, so it relies on the values being consecutive
// with ProgrammaLista last; a name seen twice makes insert's second false.
TEST(Settings, EveryKeyHasItsOwnName)
{
    std::set<std::string> names;
    for (int i = 0; i <= static_cast<int>(Setting::ProgrammaLista); ++i) {
        const std::string n(settingName(static_cast<Setting>(i)));
        EXPECT_FALSE(n.empty());
        EXPECT_TRUE(names.insert(n).second) << n;
    }
    EXPECT_EQ(settingName(Setting::WINDIR), "WINDIR");
}
