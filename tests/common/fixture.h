/*
 * Gives each test a clean shared state. SetUp resets the shared declarations, points the program
 * folder at a fresh temporary directory, clears some environment variables, fixes the clock and
 * fills the month lengths. TearDown restores the clock, the program folder and the shared state.
 * openDatabase creates an SQLite file in that folder, stores its connection in the shared state
 * and creates minimal tables. addCustomer uses that connection, so openDatabase must run first.
 */
#pragma once
// A fresh shared state, a temporary program folder, a fixed clock and
// scripted message boxes for every test; and a small SQLite database with
// the tables the shared procedures read.
#include "common/dichiarazioni.h"
#include "platform/clock.h"
#include "platform/db/database.h"
#include "platform/messagebox.h"
#include "platform/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace veltest {

class TempFolder {
public:
    TempFolder()
    {
        char templ[] = "/tmp/vel-common-XXXXXX";
        // mkdtemp replaces the trailing XXXXXX of templ in place and creates the directory; the
        // path is copied out before templ goes out of scope.
        path_ = mkdtemp(templ);
    }
    // Removes the folder and everything the test wrote there, test.db included.
    ~TempFolder() { std::filesystem::remove_all(path_); }
    const std::filesystem::path &path() const { return path_; }

private:
    std::filesystem::path path_;
};

class CommonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vel::resetDichiarazioni();
        vel::setProgramFolder(home.path());
        for (const char *v : {"PUBLIC", "PROGRAMDATA", "UrlAssistenzaRemota", "MailAssistenza"})
            unsetenv(v);
        vel::Clock::setFixed(2025, 6, 15, 10, 20, 30);
        // Index 0 is a placeholder so months are indexed 1 to 12; February has 28 days.
        vel::dich().GiorniMese = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    }
    void TearDown() override
    {
        vel::Clock::reset();
        vel::setProgramFolder({});
        vel::resetDichiarazioni();
    }

    // Opens a new database in the program folder with the tables below.
    vel::db::Connection &openDatabase()
    {
        vel::dich().Conn = vel::db::Connection::openSqlite((home.path() / "test.db").string(), true);
        auto &c = *vel::dich().Conn;
        c.execute("CREATE TABLE ANAGRAFE (OCOD TEXT, APROG INTEGER, ACOD TEXT, ATIPO TEXT, ARAG TEXT, "
                  "ACDFIR TEXT, ACDFIRD TEXT, ACDTIT1 TEXT, ACDTIT1D TEXT, ACDTIT2 TEXT, ACDTIT2D TEXT, "
                  "ACDTIT3 TEXT, ACDTIT3D TEXT)");
        c.execute("CREATE TABLE OPERAZIONI (OCOD TEXT, OPROG INTEGER, OPNUM TEXT, OPDES TEXT)");
        c.execute("CREATE TABLE REGAUI (OCOD TEXT, RPROG INTEGER, RNUM TEXT, RCS TEXT)");
        c.execute("CREATE TABLE TABELLE (TIPO TEXT, COD TEXT, DES TEXT)");
        c.execute("CREATE TABLE TBTPI (COD TEXT, DES TEXT, TIPO TEXT)");
        return c;
    }

    void addCustomer(const std::string &agency, int aprog, const std::string &acod, const std::string &name = "X")
    {
        // Every customer gets ATIPO 'F'; the other name and holder columns stay Null.
        vel::dich().Conn->execute("INSERT INTO ANAGRAFE (OCOD, APROG, ACOD, ATIPO, ARAG) VALUES (?, ?, ?, 'F', ?)",
                                  {agency, aprog, acod, name});
    }

    TempFolder home;
    vel::ScriptedMessages boxes;
};

} // namespace veltest
