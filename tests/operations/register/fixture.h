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
#include "platform/db/schema.h"
#include "platform/messagebox.h"
#include "platform/settings.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace veltest {

class Cartella {
public:
    Cartella()
    {
        char modello[] = "/tmp/vel-register-XXXXXX";
        percorso_ = mkdtemp(modello);
    }
    ~Cartella()
    {
        std::error_code ec;
        std::filesystem::remove_all(percorso_, ec);
    }
    const std::filesystem::path &percorso() const { return percorso_; }

private:
    std::filesystem::path percorso_;
};

class RegistroTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        modello_ = std::make_unique<Cartella>();
        auto c = vel::db::Connection::openSqlite(fileModello().string(), true);
        vel::db::createDatabase(*c);
    }
    static void TearDownTestSuite() { modello_.reset(); }

    void SetUp() override
    {
        vel::resetDichiarazioni();
        vel::setProgramFolder(home.percorso());
        vel::Clock::setFixed(2021, 3, 18, 10, 0, 0);
        auto &d = vel::dich();
        d.GiorniMese = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        d.DataOggi = "18/03/2021";
        d.Release = "Release 2.7.53 - 25 Novembre 2021";
        d.CodAgenzia = "AG1";
        d.RagAgenzia = "AGENZIA UNO";
        ricerca = vel::F0::TestoCerca.toStdString();
        vel::F4AUI::impostaLeggiRicerca([this] { return ricerca; });

        const auto file = home.percorso() / "VEL.db";
        std::filesystem::copy_file(fileModello(), file);
        d.Conn = vel::db::Connection::openSqlite(file.string());
        db().execute("INSERT INTO AGENZIE (OCOD, ORAG) VALUES ('AG1', 'AGENZIA UNO')");
        db().execute("INSERT INTO AGENZIE (OCOD, ORAG) VALUES ('AG2', 'AGENZIA DUE')");
        db().execute("INSERT INTO ANAGRAFE (OCOD, APROG, ACOD, ARAG) VALUES ('AG1', 1, '000001', 'ROSSI MARIO')");
        db().execute("INSERT INTO ANAGRAFE (OCOD, APROG, ACOD, ARAG) VALUES ('AG1', 2, '000002', 'VERDI ANNA')");
        db().execute("INSERT INTO OPERAZIONI (OCOD, OPROG, OPNUM, OPDATA, OPDATAV, OPCDV, OPCDC, OPCDV1D, OPCDC1D) "
                     "VALUES ('AG1', 3, '2107701', '20210318', '18/03/2021', '|000001', '|000002', 'ROSSI MARIO', "
                     "'VERDI ANNA')");
    }
    void TearDown() override
    {
        vel::F4AUI::impostaLeggiRicerca({});
        vel::Clock::reset();
        vel::setProgramFolder({});
        vel::resetDichiarazioni();
    }

    vel::db::Connection &db() { return *vel::dich().Conn; }

    long conta(const std::string &sql, const vel::db::Params &p = {})
    {
        return static_cast<long>(db().open(sql, p).field(0).toInt());
    }
    std::string valore(const std::string &sql, const vel::db::Params &p = {})
    {
        return db().open(sql, p).field(0).toText();
    }

    // A register row of AG1 written directly.
    void riga(int rprog, const std::string &rnum, const std::string &rcs, double imp = 1000,
              const std::string &ricaui = "", const std::string &ocod = "AG1")
    {
        static const char *stati[] = {"Mai modificata", "Sostitutiva", "Annullata", "Sostituita per rettifica"};
        db().execute("INSERT INTO REGAUI (OCOD, RPROG, RNUM, OPNUM, RDT, RDTV, RDTI, RDTIV, RDIV, RTIPOD, RCAU, RIMP, "
                     "RIMPC, RTMP, RNOTE, RPRA, RCS, RCSD, RCSDT, RCDV, RCDC, RCDV1D, RCDC1D, RICAUI) VALUES "
                     "(?, ?, ?, '2107701', '20210318', '18/03/2021', '20210310', '10/03/2021', '242', '0=Normale', "
                     "'8202 Contratto DEFINITIVO', ?, 0, 'BONIFICO', '', '', ?, ?, '', '|000001', '|000002', "
                     "'ROSSI MARIO', 'VERDI ANNA', ?)",
                     {ocod, rprog, rnum, imp, rcs, stati[rcs[0] - '0'], ricaui.empty() ? vel::db::Value() : ricaui});
    }

    // Every register and operation row, for before/after comparisons.
    std::string fotografia()
    {
        std::string s;
        for (const char *sql : {"SELECT * FROM REGAUI ORDER BY OCOD, RPROG", "SELECT * FROM OPERAZIONI ORDER BY OCOD, OPROG"}) {
            auto rs = db().open(sql);
            for (; !rs.eof(); rs.moveNext()) {
                for (int i = 0; i < rs.fieldCount(); ++i)
                    s += rs.field(i).toText() + "|";
                s += "\n";
            }
        }
        return s;
    }

    static std::vector<std::string> colonna(const QTreeWidget *lista, int c)
    {
        std::vector<std::string> v;
        for (int r = 0; r < lista->topLevelItemCount(); ++r)
            v.push_back(lista->topLevelItem(r)->text(c).toStdString());
        return v;
    }

    static void scrivi(QLineEdit *e, const std::string &t) { e->setText(QString::fromStdString(t)); }
    static std::string testo(const QLineEdit *e) { return e->text().toStdString(); }

    Cartella home;
    vel::ScriptedMessages boxes;
    std::string ricerca;

private:
    static std::filesystem::path fileModello() { return modello_->percorso() / "modello.db"; }
    static inline std::unique_ptr<Cartella> modello_;
};

} // namespace veltest
