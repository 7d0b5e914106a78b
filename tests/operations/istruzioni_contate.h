#pragma once
// The statements the program runs on an SQLite archive, counted by their
// text as written (parameters unbound): the program's connection is opened
// again on the file with a trace on it. For what the windows never tell,
// how many times they read something; a statement that waits for another
// workstation's lock counts as it starts.
//
//   IstruzioniContate istruzioni(file());   // before any window opens
//   istruzioni.azzera();
//   ... what the user does ...
//   EXPECT_EQ(istruzioni.volte("SELECT * FROM OPERAZIONI WHERE ..."), 1);
#include "common/dichiarazioni.h"
#include "platform/db/database.h"

#include <sqlite3.h>

#include <map>
#include <string>

namespace veltest {

class IstruzioniContate {
public:
    explicit IstruzioniContate(const std::string &file)
    {
        attive() = this;
        // The trace goes on every connection opened while the extension is
        // registered: this one alone.
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&traccia));
        vel::dich().Conn = vel::db::Connection::openSqlite(file);
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&traccia));
    }
    ~IstruzioniContate() { attive() = nullptr; }
    IstruzioniContate(const IstruzioniContate &) = delete;
    IstruzioniContate &operator=(const IstruzioniContate &) = delete;

    void azzera() { volte_.clear(); }
    // How many statements of that text ran since azzera().
    int volte(const std::string &sql) const
    {
        const auto it = volte_.find(sql);
        return it == volte_.end() ? 0 : it->second;
    }
    // How many statements ran since azzera().
    int tutte() const
    {
        int n = 0;
        for (const auto &[sql, quante] : volte_)
            n += quante;
        return n;
    }

private:
    static IstruzioniContate *&attive()
    {
        static IstruzioniContate *a = nullptr;
        return a;
    }
    static int traccia(sqlite3 *db, char **, const sqlite3_api_routines *)
    {
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &conta, nullptr);
        return SQLITE_OK;
    }
    static int conta(unsigned, void *, void *, void *testo)
    {
        if (IstruzioniContate *a = attive())
            ++a->volte_[static_cast<const char *>(testo)];
        return 0;
    }

    std::map<std::string, int> volte_;
};

} // namespace veltest
