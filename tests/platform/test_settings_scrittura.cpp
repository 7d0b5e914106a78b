// Writing the settings file: where an entry goes and what stays byte for
// byte; the file replaced whole under a lock, through links, never when
// read-only, and left as it was when the write fails.
#include "platform/settings.h"
#include "support/blocco_altrui.h"
#include "support/cartella_temporanea.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace vel;
namespace fs = std::filesystem;

namespace {

void writeFile(const fs::path &p, const std::string &bytes)
{
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

std::string readFile(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> names(const fs::path &folder)
{
    std::vector<std::string> n;
    for (const auto &e : fs::directory_iterator(folder))
        n.push_back(e.path().filename().string());
    std::sort(n.begin(), n.end());
    return n;
}

mode_t modeOf(const fs::path &p)
{
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 07777;
}

// A settings file as agencies have them: written on Windows, touched by
// hand on Linux (mixed line ends), with cp1252 bytes and comments.
const std::string kMixed = "; VEL\r\n"
                           "[opzioni]\r\n"
                           "TipoDb=X\r\n"
                           "StrConn=Driver=psql;Server=srv;Uid=vel;Pwd=P\xE0ss\n"
                           "\r\n"
                           "[StampaElenco]\n"
                           "Registro = A4;Verticale;10.0;10.0;10.0;10.0\r\n"
                           ";Operazioni=vecchia\n"
                           "\n"
                           "[impostazioni]\r\n"
                           "WINDIR=C:\\Citt\xE0";   // no line end after the last line

} // namespace

// Each entry lands where the profile reader will look for it; every other
// byte of the file, line ends included, stays as it was.
TEST(ProfileWrite, EntriesGoWhereTheReaderFindsThemAndNothingElseChanges)
{
    const struct Case {
        const char *what;
        std::string before;
        std::vector<ProfileEntry> entries;
        std::string after;
    } cases[] = {
        {"a key present: only its value changes, its line keeps its LF and its spelling",
         kMixed,
         {{"STAMPAELENCO", "registro", "A3;Orizzontale;5.0;5.0;5.0;5.0"}},
         "; VEL\r\n[opzioni]\r\nTipoDb=X\r\nStrConn=Driver=psql;Server=srv;Uid=vel;Pwd=P\xE0ss\n\r\n"
         "[StampaElenco]\nRegistro = A3;Orizzontale;5.0;5.0;5.0;5.0\r\n;Operazioni=vecchia\n\n"
         "[impostazioni]\r\nWINDIR=C:\\Citt\xE0"},
        {"a key missing: after the section's last line that is not blank (a comment is not the key)",
         kMixed,
         {{"StampaElenco", "Operazioni", "A4;Orizzontale;5.0;5.0;5.0;5.0"}},
         "; VEL\r\n[opzioni]\r\nTipoDb=X\r\nStrConn=Driver=psql;Server=srv;Uid=vel;Pwd=P\xE0ss\n\r\n"
         "[StampaElenco]\nRegistro = A4;Verticale;10.0;10.0;10.0;10.0\r\n;Operazioni=vecchia\n"
         "Operazioni=A4;Orizzontale;5.0;5.0;5.0;5.0\r\n\n"
         "[impostazioni]\r\nWINDIR=C:\\Citt\xE0"},
        {"a key missing in the last section: the last line gets the usual end first",
         kMixed,
         {{"impostazioni", "VirtualStore", "/srv/città"}},
         "; VEL\r\n[opzioni]\r\nTipoDb=X\r\nStrConn=Driver=psql;Server=srv;Uid=vel;Pwd=P\xE0ss\n\r\n"
         "[StampaElenco]\nRegistro = A4;Verticale;10.0;10.0;10.0;10.0\r\n;Operazioni=vecchia\n\n"
         "[impostazioni]\r\nWINDIR=C:\\Citt\xE0\r\nVirtualStore=/srv/citt\xE0\r\n"},
        {"a section missing: at the end, after a blank line",
         "[opzioni]\nTipoDb=M\n",
         {{"StampaElenco", "Anagrafiche", "A4;Verticale;1.0;2.0;3.0;4.0"}},
         "[opzioni]\nTipoDb=M\n\n[StampaElenco]\nAnagrafiche=A4;Verticale;1.0;2.0;3.0;4.0\n"},
        {"an empty file",
         "",
         {{"StampaElenco", "Registro", "A4;Verticale;1.0;2.0;3.0;4.0"}},
         "[StampaElenco]\r\nRegistro=A4;Verticale;1.0;2.0;3.0;4.0\r\n"},
        {"a section twice: the key where the reader takes it; a key outside sections and a line without "
         "\"=\" of the same name elsewhere untouched",
         "Registro=fuori\r\n[StampaElenco]\r\nAnagrafiche=a\r\n[altro]\r\nRegistro\r\n[stampaelenco]\r\n"
         "  Registro  =b\r\n",
         {{"StampaElenco", "Registro", "c"}, {"StampaElenco", "Anagrafiche", "d"}},
         "Registro=fuori\r\n[StampaElenco]\r\nAnagrafiche=d\r\n[altro]\r\nRegistro\r\n[stampaelenco]\r\n"
         "  Registro  =c\r\n"},
        {"a key written without \"=\"",
         "[StampaElenco]\nRegistro  \n",
         {{"StampaElenco", "Registro", "x"}},
         "[StampaElenco]\nRegistro=x\n"},
        {"a file saved as UTF-8 with its mark: the key of its first section found, the mark kept, the new "
         "values in UTF-8",
         "\xEF\xBB\xBF[opzioni]\r\nPCDirF=/srv/vecchia\r\n",
         {{"opzioni", "PCDirF", "/srv/città €"}, {"Stampa€lenco", "Registro", "A4;Verticale"}},
         "\xEF\xBB\xBF[opzioni]\r\nPCDirF=/srv/citt\xC3\xA0 \xE2\x82\xAC\r\n\r\n[Stampa\xE2\x82\xAClenco]\r\n"
         "Registro=A4;Verticale\r\n"},
        {"values of any length but the two the start cuts",
         "[opzioni]\nTipoDb=X\n",
         {{"opzioni", "StrConn", std::string(300, 'c')}, {"OPZIONI", "pcdirf", std::string(150, 'p')},
          {"StampaElenco", "Registro", std::string(1000, 'x')}, {"opzioni", "Nota", std::string(400, 'n')}},
         "[opzioni]\nTipoDb=X\nStrConn=" + std::string(300, 'c') + "\npcdirf=" + std::string(150, 'p') +
             "\nNota=" + std::string(400, 'n') + "\n\n[StampaElenco]\nRegistro=" + std::string(1000, 'x') + "\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string after = withProfileValues(c.before, c.entries);
        EXPECT_EQ(after, c.after);
        const IniFile ini = IniFile::parse(after);
        for (const ProfileEntry &e : c.entries)
            EXPECT_EQ(ini.value(e.section, e.key), e.value) << e.key;
    }
    // The other values read as before.
    const IniFile ini = IniFile::parse(withProfileValues(kMixed, {{"StampaElenco", "Registro", "x"}}));
    EXPECT_EQ(ini.value("opzioni", "TipoDb"), "X");
    EXPECT_EQ(ini.value("opzioni", "StrConn"), "Driver=psql;Server=srv;Uid=vel;Pwd=Pàss");
    EXPECT_EQ(ini.value("impostazioni", "WINDIR"), "C:\\Città");
}

// A value the reader would not give back, or the start would not take, or
// a name no line can hold, is refused rather than written.
TEST(ProfileWrite, RefusesWhatALineCannotHold)
{
    const ProfileEntry refused[] = {
        {"StampaElenco", "Registro", "a\r\nTipoDb=S"}, {"StampaElenco", "Reg\nistro", "a"},
        {"Stampa]Elenco", "Registro", "a"},            {"", "Registro", "a"},
        {"StampaElenco", "", "a"},                     {"StampaElenco", "Reg=istro", "a"},
        {"StampaElenco", ";Registro", "a"},            {"StampaElenco", "Registro", " a"},
        {"StampaElenco", "Registro", "\"a\""},
    };
    for (const ProfileEntry &e : refused)
        EXPECT_THROW(withProfileValues("[StampaElenco]\r\n", {e}), std::invalid_argument) << e.key << "=" << e.value;
    EXPECT_NO_THROW(withProfileValues("", {{"StampaElenco", "Registro", std::string(127, 'x')}}));
}

// What the start would refuse is not written either, and the refusal says
// why in the words of the box that shows it (the print window's "…non è
// stata memorizzata per le prossime: <why>.").
TEST(ProfileWrite, RefusesWhatTheStartWouldNotTakeSayingWhy)
{
    const std::string nul("Uid=vel\0;Pwd=x", 15);
    const struct Case {
        ProfileEntry entry;
        std::string why;
    } cases[] = {
        {{"opzioni", "StrConn", std::string(301, 'c')},
         "il valore di \"StrConn\" della sezione \"opzioni\" è di 301 caratteri: il massimo è 300"},
        {{"Opzioni", "PCDIRF", "/srv/" + std::string(146, 'p')},
         "il valore di \"PCDIRF\" della sezione \"Opzioni\" è di 151 caratteri: il massimo è 150"},
        {{"opzioni", "StrConn", nul},
         "il valore di \"StrConn\" della sezione \"opzioni\" contiene un carattere di controllo (codice 0) in "
         "posizione 8"},
        {{"StampaElenco", "Registro", "A4;\tVerticale"},
         "il valore di \"Registro\" della sezione \"StampaElenco\" contiene un carattere di controllo (codice 9) "
         "in posizione 4"},
        {{"impostazioni", "PUBLIC", "/srv/città\x1B"},
         "il valore di \"PUBLIC\" della sezione \"impostazioni\" contiene un carattere di controllo (codice 27) "
         "in posizione 11"},
        {{"impostazioni", "PUBLIC", "/srv/a\x7F"},
         "il valore di \"PUBLIC\" della sezione \"impostazioni\" contiene un carattere di controllo (codice 127) "
         "in posizione 7"},
        {{"impostazioni", "PUBLIC", "/srv/\xC2\x85" "a"},
         "il valore di \"PUBLIC\" della sezione \"impostazioni\" contiene un carattere di controllo (codice 133) "
         "in posizione 6"},
        {{"StampaElenco", "Registro", "a\nTipoDb=S"},
         "il valore di \"Registro\" della sezione \"StampaElenco\" contiene un carattere di controllo (codice 10) "
         "in posizione 2"},
    };
    veltest::CartellaTemporanea dir{"vel-scrittura"};
    const fs::path ini = dir.percorso() / "configurazione.ini";
    writeFile(ini, kMixed);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        try {
            withProfileValues(kMixed, {c.entry});
            ADD_FAILURE() << "written";
        } catch (const std::invalid_argument &e) {
            EXPECT_EQ(e.what(), c.why);
        }
        EXPECT_THROW(WritePrivateProfileStrings({c.entry}, ini), std::invalid_argument);
        EXPECT_EQ(readFile(ini), kMixed);
    }
}

// The file is replaced whole by a file with its permissions; a missing
// file is created; nothing else is left in the folder.
TEST(ProfileWriteFile, ReplacesTheFileKeepingItsPermissions)
{
    veltest::CartellaTemporanea dir{"vel-scrittura"};
    const fs::path ini = dir.percorso() / "configurazione.ini";
    writeFile(ini, kMixed);
    ::chmod(ini.c_str(), 0640);
    struct stat before {};
    ::stat(ini.c_str(), &before);
    WritePrivateProfileStrings({{"StampaElenco", "Registro", "A4;Verticale;1.0;1.0;1.0;1.0"}}, ini);
    EXPECT_EQ(readFile(ini), withProfileValues(kMixed, {{"StampaElenco", "Registro", "A4;Verticale;1.0;1.0;1.0;1.0"}}));
    EXPECT_EQ(modeOf(ini), 0640u);
    struct stat after {};
    ::stat(ini.c_str(), &after);
    EXPECT_NE(after.st_ino, before.st_ino) << "written in place, not replaced";
    EXPECT_EQ(names(dir.percorso()), std::vector<std::string>{"configurazione.ini"});

    // The same values again: nothing to write.
    WritePrivateProfileStrings({{"StampaElenco", "Registro", "A4;Verticale;1.0;1.0;1.0;1.0"}}, ini);
    struct stat again {};
    ::stat(ini.c_str(), &again);
    EXPECT_EQ(again.st_ino, after.st_ino);

    const fs::path nuovo = dir.percorso() / "nuovo.ini";
    const mode_t mask = ::umask(022);
    WritePrivateProfileStrings({{"StampaElenco", "Registro", "x"}}, nuovo);
    ::umask(mask);
    EXPECT_EQ(readFile(nuovo), "[StampaElenco]\r\nRegistro=x\r\n");
    EXPECT_EQ(modeOf(nuovo), 0644u);
    EXPECT_EQ(names(dir.percorso()), (std::vector<std::string>{"configurazione.ini", "nuovo.ini"}));
}

// A settings file that is a link to a shared file: the shared file is
// updated, beside it no temporary stays, and the link stays a link.
TEST(ProfileWriteFile, WritesThroughALinkToItsTarget)
{
    veltest::CartellaTemporanea dir{"vel-scrittura"};
    fs::create_directories(dir.percorso() / "programma");
    fs::create_directories(dir.percorso() / "condivisa");
    const fs::path target = dir.percorso() / "condivisa" / "vel.ini";
    writeFile(target, kMixed);
    // A chain: a relative link to a link.
    fs::create_symlink("../condivisa/vel.ini", dir.percorso() / "condivisa" / "ponte.ini");
    const fs::path ini = dir.percorso() / "programma" / "configurazione.ini";
    fs::create_symlink("../condivisa/ponte.ini", ini);

    WritePrivateProfileStrings({{"StampaElenco", "Operazioni", "A4;Orizzontale;5.0;5.0;5.0;5.0"}}, ini);
    EXPECT_TRUE(fs::is_symlink(ini));
    EXPECT_EQ(fs::read_symlink(ini), "../condivisa/ponte.ini");
    EXPECT_TRUE(fs::is_symlink(dir.percorso() / "condivisa" / "ponte.ini"));
    EXPECT_EQ(readFile(target), withProfileValues(kMixed, {{"StampaElenco", "Operazioni", "A4;Orizzontale;5.0;5.0;5.0;5.0"}}));
    EXPECT_EQ(GetPrivateProfileString("StampaElenco", "Operazioni", "", ini), "A4;Orizzontale;5.0;5.0;5.0;5.0");
    EXPECT_EQ(names(dir.percorso() / "condivisa"), (std::vector<std::string>{"ponte.ini", "vel.ini"}));
    EXPECT_EQ(names(dir.percorso() / "programma"), std::vector<std::string>{"configurazione.ini"});

    // A link that loops is told, not followed for ever.
    fs::create_symlink("giro.ini", dir.percorso() / "programma" / "giro.ini");
    try {
        WritePrivateProfileStrings({{"StampaElenco", "Operazioni", "x"}}, dir.percorso() / "programma" / "giro.ini");
        ADD_FAILURE() << "a looping link was written";
    } catch (const ProfileWriteError &e) {
        EXPECT_NE(std::string(e.what()).find("rimanda a sé stesso"), std::string::npos) << e.what();
    }
}

// A file without write permission is not rewritten, also by the superuser;
// the reason names it.
TEST(ProfileWriteFile, ReadOnlyFileIsNotRewritten)
{
    veltest::CartellaTemporanea dir{"vel-scrittura"};
    const fs::path ini = dir.percorso() / "configurazione.ini";
    writeFile(ini, kMixed);
    ::chmod(ini.c_str(), 0444);
    try {
        WritePrivateProfileStrings({{"StampaElenco", "Registro", "x"}}, ini);
        ADD_FAILURE() << "a read-only file was written";
    } catch (const ProfileWriteError &e) {
        EXPECT_EQ(std::string(e.what()), "il file " + ini.string() + " è di sola lettura");
    }
    EXPECT_EQ(readFile(ini), kMixed);
    EXPECT_EQ(modeOf(ini), 0444u);
    EXPECT_EQ(names(dir.percorso()), std::vector<std::string>{"configurazione.ini"});
}

// A write that fails (here the file-size limit, as a full disk would) leaves
// the old file whole and no temporary file.
TEST(ProfileWriteFile, AFailedWriteLeavesTheOldFileAndNoTemporary)
{
    veltest::CartellaTemporanea dir{"vel-scrittura"};
    const fs::path ini = dir.percorso() / "configurazione.ini";
    std::string big = kMixed + "\r\n[note]\r\n";
    for (int i = 0; big.size() < 20000; ++i)
        big += "nota" + std::to_string(i) + "=una riga di note dell'agenzia\r\n";
    writeFile(ini, big);

    struct rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string why;
    try {
        WritePrivateProfileStrings({{"StampaElenco", "Registro", "x"}}, ini);
    } catch (const ProfileWriteError &e) {
        why = e.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);
    EXPECT_EQ(why, "il file " + ini.string() + " supererebbe la dimensione consentita");
    EXPECT_EQ(readFile(ini), big);
    EXPECT_EQ(names(dir.percorso()), std::vector<std::string>{"configurazione.ini"});

    // A folder that does not exist: nothing created.
    try {
        WritePrivateProfileStrings({{"StampaElenco", "Registro", "x"}}, dir.percorso() / "manca" / "configurazione.ini");
        ADD_FAILURE() << "written into a missing folder";
    } catch (const ProfileWriteError &e) {
        EXPECT_EQ(std::string(e.what()), "la cartella " + (dir.percorso() / "manca").string() + " non esiste");
    }
    EXPECT_EQ(names(dir.percorso()), std::vector<std::string>{"configurazione.ini"});
}

// While another program holds the file, a writer waits; when that program
// replaces the file meanwhile, the writer writes into the new file, keeping
// what the other program wrote.
TEST(ProfileWriteFile, WaitsForAnotherWriterAndBuildsOnWhatItWrote)
{
    veltest::CartellaTemporanea dir{"vel-scrittura"};
    const fs::path ini = dir.percorso() / "configurazione.ini";
    writeFile(ini, kMixed);
    const int held = ::open(ini.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    std::atomic<bool> finished{false};
    std::string why;
    std::thread writer([&] {
        try {
            WritePrivateProfileStrings({{"StampaElenco", "Anagrafiche", "A4;Verticale;2.0;2.0;2.0;2.0"}}, ini);
        } catch (const std::exception &e) {
            why = e.what();
        }
        finished = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(finished) << "wrote while another program held the file";

    // The other program replaces the file, then lets go.
    const std::string other = withProfileValues(kMixed, {{"StampaElenco", "Operazioni", "A4;Orizzontale;5.0;5.0;5.0;5.0"}});
    writeFile(dir.percorso() / "altro.tmp", other);
    fs::rename(dir.percorso() / "altro.tmp", ini);
    ::close(held);
    writer.join();
    EXPECT_EQ(why, "");
    EXPECT_EQ(readFile(ini), withProfileValues(other, {{"StampaElenco", "Anagrafiche", "A4;Verticale;2.0;2.0;2.0;2.0"}}));
    EXPECT_EQ(names(dir.percorso()), std::vector<std::string>{"configurazione.ini"});
}

// Writers killed (SIGKILL) at any moment of their write: the file is always
// one whole version, and the hidden temporary files they leave are removed
// by the next write (only the writer's own names), which keeps the file
// whole.
TEST(ProfileWriteFile, WhatKilledWritersLeaveIsRemovedByTheNextWrite)
{
    veltest::CartellaTemporanea dir{"vel-scrittura"};
    const fs::path ini = dir.percorso() / "configurazione.ini";
    writeFile(ini, kMixed);
    std::vector<std::string> versioni{kMixed};
    for (int i = 0; i < 400; ++i)
        versioni.push_back(withProfileValues(kMixed, {{"StampaElenco", "Registro", "A4;Verticale;" + std::to_string(i)}}));
    for (int volta = 0; volta < 20; ++volta) {
        const pid_t scrittore = ::fork();
        ASSERT_GE(scrittore, 0);
        if (scrittore == 0) {
            ::alarm(30);
            for (int i = 0;; i = (i + 1) % 400)
                WritePrivateProfileStrings({{"StampaElenco", "Registro", "A4;Verticale;" + std::to_string(i)}}, ini);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(2000 + 1371 * volta % 9000));
        ::kill(scrittore, SIGKILL);
        int stato = 0;
        ::waitpid(scrittore, &stato, 0);
        EXPECT_NE(std::find(versioni.begin(), versioni.end(), readFile(ini)), versioni.end()) << volta;
    }
    // Some of them died before their rename; one more left as one would.
    writeFile(dir.percorso() / ".configurazione.ini.k1LLed", "[StampaElenco]\r\nReg");
    writeFile(dir.percorso() / ".configurazione.ini.tmp", "not a writer's");
    writeFile(dir.percorso() / ".altro.ini.k1LLed", "another file's");
    WritePrivateProfileStrings({{"StampaElenco", "Anagrafiche", "A4;Verticale;2.0;2.0;2.0;2.0"}}, ini);
    EXPECT_EQ(names(dir.percorso()),
              (std::vector<std::string>{".altro.ini.k1LLed", ".configurazione.ini.tmp", "configurazione.ini"}));
    const IniFile letto = IniFile::load(ini);
    EXPECT_EQ(letto.value("StampaElenco", "Anagrafiche"), "A4;Verticale;2.0;2.0;2.0;2.0");
    EXPECT_EQ(letto.value("opzioni", "TipoDb"), "X");
    EXPECT_EQ(letto.value("impostazioni", "WINDIR"), "C:\\Città");
}

// While another program holds the file (a writer at work, or one that
// hangs): its temporary file is its own and stays, at the start too; a
// writer here waits for it a while, then gives up and says why, leaving
// the file as it was. Once the other program lets go, the start removes
// the leftover.
TEST(ProfileWriteFile, AnotherProgramHoldingTheFileKeepsItsTemporaryAndTheWaitEnds)
{
    veltest::CartellaTemporanea dir{"vel-scrittura"};
    const fs::path ini = dir.percorso() / "configurazione.ini";
    writeFile(ini, kMixed);
    const fs::path suo = dir.percorso() / ".configurazione.ini.Xy12Zw";
    writeFile(suo, "[opzioni]\r\nTipo");
    {
        veltest::BloccoAltrui altro(ini);
        ASSERT_TRUE(altro.preso());
        removeProfileLeftovers(ini);
        EXPECT_TRUE(fs::exists(suo));
        std::string why;
        try {
            WritePrivateProfileStrings({{"StampaElenco", "Registro", "x"}}, ini);
        } catch (const ProfileWriteError &e) {
            why = e.what();
        }
        EXPECT_EQ(why, "il file " + ini.string() + " è tenuto occupato da un altro programma che lo sta scrivendo");
        EXPECT_EQ(readFile(ini), kMixed);
        EXPECT_TRUE(fs::exists(suo));
    }
    removeProfileLeftovers(ini);
    EXPECT_EQ(names(dir.percorso()), std::vector<std::string>{"configurazione.ini"});
    EXPECT_EQ(readFile(ini), kMixed);
}
