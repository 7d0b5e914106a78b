#pragma once
// What the operations-window tests share: a fresh shared state, a temporary
// program folder, a fixed clock (05/03/2021), scripted message boxes, the
// look-up answered through its hook, and a new database with one agency
// ("01", risk tables copied from the template) and three customers.
#include "common/caricatbris.h"
#include "common/dichiarazioni.h"
#include "common/ftab.h"
#include "common/funzioni.h"
#include "common/listview.h"
#include "operations/f1opera.h"
#include "platform/clock.h"
#include "platform/db/database.h"
#include "platform/messagebox.h"
#include "platform/settings.h"
#include "support/cartella_temporanea.h"
#include "support/database_di_prova.h"
#include "support/database_motore.h"
#include "support/liste.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace veltest {

// The shared state the operations windows start from: a program folder, the
// fixed day 05/03/2021, no list or window state left by a previous test.
inline void preparaStatoOperazioni(const std::filesystem::path &cartella)
{
    vel::resetDichiarazioni();
    vel::setProgramFolder(cartella);
    vel::Clock::setFixed(2021, 3, 5, 10, 0, 0);
    vel::Gestione_ListView::reimpostaStato();
    vel::F1OPERA::RigaCorrente = 0;
    auto &d = vel::dich();
    d.DataOggi = "05/03/2021";
    d.GiorniMese = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    d.DirAllegati = (cartella / "ALLEGATI").string();
    d.Release = "Release 2.7.53 - 25 Novembre 2021";
}

// The program on a new database of the engine (the edition of a shared
// database): the shared state prepared in `cartella`, the agency "01"
// named `ragione`, the euro among the currencies. The database is
// vel::dich().Conn; `schema` names the PostgreSQL schema it lives in.
inline vel::db::Connection &archivioSuMotore(const std::filesystem::path &cartella, bool postgres,
                                             const std::string &prefisso, const std::string &fileSqlite,
                                             std::string &schema, const std::string &ragione)
{
    preparaStatoOperazioni(cartella);
    auto &d = vel::dich();
    d.TipoDb = "M";
    d.Conn = nuovoDatabase(postgres, prefisso, fileSqlite, schema);
    vel::db::Connection &c = *d.Conn;
    c.execute("INSERT INTO AGENZIE (OCOD, ORAG, OCF, OPIVA, OLOCA, OPWD) VALUES ('01', ?, '01234567890', "
              "'01234567890', 'ROMA', '')",
              {ragione});
    c.execute("INSERT INTO TABELLE (TIPO, COD, DES) VALUES ('DIV', '242', 'EURO')");
    return c;
}

// The end of a test that archivioSuMotore began: the schema dropped, the
// connection closed, the shared state as new. Windows and other
// connections go first.
inline void chiudiArchivioSuMotore(const std::string &schema)
{
    auto &d = vel::dich();
    eliminaSchema(d.Conn.get(), schema);
    d.Conn.reset();
    vel::Clock::reset();
    vel::setProgramFolder({});
    vel::resetDichiarazioni();
}

class OperazioniTest : public TestConDatabase {
protected:
    // Agency "01" with its risk tables and three customers.
    static DatabaseDiProva &modello()
    {
        static DatabaseDiProva m([](vel::db::Connection &c) {
            c.execute("INSERT INTO AGENZIE (OCOD, ORAG, OCF, OPIVA, OLOCA, OPWD) VALUES ('01', 'AGENZIA UNO', "
                      "'01234567890', '01234567890', 'ROMA', '')");
            vel::CaricaTBRIS(c, "01");
            auto cliente = [&](int prog, const char *acod, const char *rag, const char *fir, const char *tit1) {
                c.execute("INSERT INTO ANAGRAFE (OCOD, APROG, ACOD, ARAG, ACDFIRD, ACDTIT1D) VALUES ('01', ?, ?, ?, ?, ?)",
                          {prog, acod, rag, fir, tit1});
            };
            cliente(1, "000001", "ROSSI MARIO", "", "");
            cliente(2, "000002", "BIANCHI SRL", "VERDI LUCA", "NERI ANNA");
            cliente(3, "000003", "GIALLI PAOLO", "", "");
        });
        return m;
    }

    void SetUp() override
    {
        preparaStatoOperazioni(home.percorso());
        auto &d = vel::dich();
        d.CodAgenzia = "01";
        d.RagAgenzia = "AGENZIA UNO";
        modello().apriCopia(home.percorso() / "VEL.db");
        vel::Funzioni::setCercaTabellaHook([this](const std::string &tabella) {
            tabelleChieste.push_back(tabella);
            if (scelta.empty())
                return std::vector<std::string>{};
            return std::vector<std::string>{scelta, ""};
        });
    }
    void TearDown() override
    {
        finestra.reset();
        for (const char *n : {"F9ANA", "F3STAMPA", "FANOMO", "FAllegati"})
            vel::WindowRegistry::unregister(n);
        vel::Funzioni::setCercaTabellaHook({});
        vel::Clock::reset();
        vel::setProgramFolder({});
        vel::resetDichiarazioni();
    }

    // An operation row written straight into the archive.
    void inserisci(int prog, const std::string &num, const std::string &datav, const std::string &des,
                   const std::string &cdv = "", const std::string &cdc = "", const std::string &oprb = "|0|0|0|0|0|0|0|0",
                   const std::string &ann = "0", const std::string &aui = "0")
    {
        db().execute("INSERT INTO OPERAZIONI (OCOD, OPROG, OPNUM, OPDATA, OPDATAV, OPDES, OPNATURA, OPSCOPO, OPRB, "
                     "OPANN, OPLOCAZ, OPCDV, OPCDC, OPAUI, OPAUIDATA) VALUES ('01', ?, ?, ?, ?, ?, 'Mandato', "
                     "'Esigenze di famiglia', ?, ?, '0', ?, ?, ?, '')",
                     {prog, num, vel::Funzioni::InvertiData(datav), datav, des, oprb, ann, cdv, cdc, aui});
    }
    vel::F1OPERA &apri()
    {
        finestra = std::make_unique<vel::F1OPERA>();
        return *finestra;
    }
    // Adds a customer to a side through the look-up.
    void aggiungi(vel::F1OPERA &f, int bottone, const std::string &codice)
    {
        scelta = codice;
        f.cmdax_Click(bottone);
        scelta.clear();
    }
    static std::vector<std::string> colonnaLista(const QTreeWidget *t, int c) { return testiColonna(t, c); }

    CartellaTemporanea home{"vel-operations"};
    vel::ScriptedMessages boxes;
    std::unique_ptr<vel::F1OPERA> finestra;
    std::string scelta;
    std::vector<std::string> tabelleChieste;
};

} // namespace veltest
