/*
 * Builds a known starting state for each register test and undoes it afterwards. SetUp resets the
 * declarations, points the program folder at a temporary home, fixes the clock and fills the
 * agency and date fields. It then creates the fake main window, whose search callback reads the
 * member ricerca, copies the model database into the home and inserts the shared rows. TearDown
 * undoes these steps in reverse. Tests add REGAUI rows with riga and read results through
 * fotografia, colonna and testo.
 */
#pragma once
// What the register tests share: a fresh shared state on a new database
// (made once per run and copied for each test) with one agency, two
// customers and one operation, a fixed clock, scripted message boxes and a
// search text the test sets.
#include "common/dichiarazioni.h"
#include "mainwindow/f0.h"
#include "operations/f4aui.h"
#include "operations/registrazione.h"
#include "platform/clock.h"
#include "platform/db/database.h"
#include "platform/messagebox.h"
#include "platform/settings.h"
#include "support/cartella_temporanea.h"
#include "support/database_di_prova.h"
#include "support/database_motore.h"
#include "support/liste.h"
#include "support/principale_finta.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <memory>
#include <string>
#include <vector>

namespace veltest {

class RegistroTest : public TestConDatabase {
protected:
    void SetUp() override
    {
        // Declarations are reset before anything is set, so each test starts from the defaults
        // rather than from what the previous test left behind.
        vel::resetDichiarazioni();
        vel::setProgramFolder(home.percorso());
        vel::Clock::setFixed(2021, 3, 18, 10, 0, 0);
        auto &d = vel::dich();
        // Index 0 is a placeholder so months read as 1 to 12. February has 28 days, which matches
        // the non-leap year the clock is fixed in.
        d.GiorniMese = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        d.DataOggi = "18/03/2021";
        d.Release = "Release 2.7.53 - 25 Novembre 2021";
        d.CodAgenzia = "AG1";
        d.RagAgenzia = "AGENZIA UNO";
        // ricerca starts as the main window's own search text. The fake main window's callback
        // reads the member each time it is asked, so a test that changes ricerca before apri
        // changes what the next window searches for.
        ricerca = vel::F0::TestoCerca.toStdString();
        principale.emplace([this] { return ricerca; });

        // Static, so the model database is built once per run. Each test opens its own copy inside
        // its temporary home.
        static DatabaseDiProva modello;
        modello.apriCopia(home.percorso() / "VEL.db");
        db().execute("INSERT INTO AGENZIE (OCOD, ORAG) VALUES ('AG1', 'AGENZIA UNO')");
        db().execute("INSERT INTO AGENZIE (OCOD, ORAG) VALUES ('AG2', 'AGENZIA DUE')");
        db().execute("INSERT INTO ANAGRAFE (OCOD, APROG, ACOD, ARAG) VALUES ('AG1', 1, '000001', 'ROSSI MARIO')");
        db().execute("INSERT INTO ANAGRAFE (OCOD, APROG, ACOD, ARAG) VALUES ('AG1', 2, '000002', 'VERDI ANNA')");
        // The one operation, key 3, has the number that riga's rows carry and the two customers as
        // seller and buyer.
        db().execute("INSERT INTO OPERAZIONI (OCOD, OPROG, OPNUM, OPDATA, OPDATAV, OPCDV, OPCDC, OPCDV1D, OPCDC1D) "
                     "VALUES ('AG1', 3, '2107701', '20210318', '18/03/2021', '|000001', '|000002', 'ROSSI MARIO', "
                     "'VERDI ANNA')");
    }
    void TearDown() override
    {
        // The fake main window is destroyed first, then the clock, folder and declarations are put
        // back, so nothing set in SetUp leaks into the next test.
        principale.reset();
        vel::Clock::reset();
        vel::setProgramFolder({});
        vel::resetDichiarazioni();
    }

    // A register row of AG1 written directly.
    void riga(int rprog, const std::string &rnum, const std::string &rcs, double imp = 1000,
              const std::string &ricaui = "", const std::string &ocod = "AG1")
    {
        // The first character of rcs must be a digit from 0 to 3. It picks the state text stored
        // in RCSD alongside RCS.
        static const char *stati[] = {"Mai modificata", "Sostitutiva", "Annullata", "Sostituita per rettifica"};
        // Values bind to the placeholders in order. An empty ricaui is bound as a default db Value
        // rather than as an empty string, so the row has no search text.
        db().execute("INSERT INTO REGAUI (OCOD, RPROG, RNUM, OPNUM, RDT, RDTV, RDTI, RDTIV, RDIV, RTIPOD, RCAU, RIMP, "
                     "RIMPC, RTMP, RNOTE, RPRA, RCS, RCSD, RCSDT, RCDV, RCDC, RCDV1D, RCDC1D, RICAUI) VALUES "
                     "(?, ?, ?, '2107701', '20210318', '18/03/2021', '20210310', '10/03/2021', '242', '0=Normale', "
                     "'8202 Contratto DEFINITIVO', ?, 0, 'BONIFICO', '', '', ?, ?, '', '|000001', '|000002', "
                     "'ROSSI MARIO', 'VERDI ANNA', ?)",
                     {ocod, rprog, rnum, imp, rcs, stati[rcs[0] - '0'], ricaui.empty() ? vel::db::Value() : ricaui});
    }

    // Every register and operation row, for before/after comparisons.
    std::string fotografia() { return veltest::fotografia(db()); }

    static std::vector<std::string> colonna(const QTreeWidget *lista, int c) { return testiColonna(lista, c); }

    static void scrivi(QLineEdit *e, const std::string &t) { e->setText(QString::fromStdString(t)); }
    static std::string testo(const QLineEdit *e) { return e->text().toStdString(); }

    // One temporary folder serves both as the program folder and as the place of the test
    // database.
    CartellaTemporanea home{"vel-register"};
    vel::ScriptedMessages boxes;
    std::string ricerca;
    // Optional, so SetUp can build it after ricerca is set and TearDown can destroy it before
    // anything else.
    std::optional<PrincipaleFinta> principale;
};

} // namespace veltest
