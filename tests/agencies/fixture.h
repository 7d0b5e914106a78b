#pragma once
// What the agency-administration tests share: a fresh shared state, a
// temporary program folder with its attachments root, a fixed clock,
// scripted message boxes, a recording launcher, the dialog hooks reset,
// and a new database (schema and reference rows with the risk-table
// template, made once per run and copied for each test).
#include "agencies/fagenzia.h"
#include "agencies/fallegati.h"
#include "common/dichiarazioni.h"
#include "common/ftab.h"
#include "common/listview.h"
#include "platform/clock.h"
#include "platform/db/database.h"
#include "platform/messagebox.h"
#include "platform/settings.h"
#include "support/cartella_temporanea.h"
#include "support/database_di_prova.h"
#include "support/launcher_registratore.h"
#include "support/liste.h"

#include <QApplication>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace veltest {

class AgenzieTest : public TestConDatabase {
protected:
    void SetUp() override
    {
        vel::resetDichiarazioni();
        vel::setProgramFolder(home.percorso());
        vel::Clock::setFixed(2021, 3, 18, 10, 0, 0);
        vel::Gestione_ListView::reimpostaStato();
        vel::Funzioni::setCercaTabellaHook({});
        vel::Launcher::setInstance(&launcher);
        vel::dich().DirAllegati = (home.percorso() / "ALLEGATI").string();
        vel::dich().Release = "Release 2.7.53 - 25 Novembre 2021";
    }
    void TearDown() override
    {
        vel::Launcher::setInstance(nullptr);
        vel::Clock::reset();
        vel::setProgramFolder({});
        vel::resetDichiarazioni();
    }

    vel::db::Connection &apriDatabase()
    {
        static DatabaseDiProva modello;
        return modello.apriCopia(home.percorso() / "VEL.db");
    }

    long righeModello() { return conta("SELECT COUNT(*) FROM TBRIS WHERE OCOD = 'BASETAB'"); }

    void aggiungiAgenzia(const std::string &ocod, const std::string &nome, const std::string &localita = "ROMA")
    {
        db().execute("INSERT INTO AGENZIE (OCOD, ORAG, OCF, OPIVA, OLOCA, OPWD) VALUES (?, ?, ?, ?, ?, '')",
                     {ocod, nome, "01234567890", "01234567890", localita});
    }
    // One row in each of the agency's archive tables.
    void aggiungiArchivio(const std::string &ocod)
    {
        db().execute("INSERT INTO ANAGRAFE (OCOD, APROG, ACOD, ARAG) VALUES (?, 1, '000001', 'ROSSI')", {ocod});
        db().execute("INSERT INTO OPERAZIONI (OCOD, OPROG, OPNUM) VALUES (?, 1, '2107701')", {ocod});
        db().execute("INSERT INTO REGAUI (OCOD, RPROG, RNUM, RCS) VALUES (?, 1, '2107701', '0')", {ocod});
        db().execute("INSERT INTO PCOL (OCOD, CCOD, CNOME, CREV) VALUES (?, '1', 'BIANCHI', 'N')", {ocod});
        db().execute("INSERT INTO VNDDOCFAS (OCOD, ACOD, DOCFAS) VALUES (?, '000001', '|1')", {ocod});
    }

    // Rows of the agency in every table that belongs to it.
    std::map<std::string, long> righeAgenzia(const std::string &ocod)
    {
        std::map<std::string, long> n;
        for (const char *t : {"AGENZIE", "ANAGRAFE", "OPERAZIONI", "REGAUI", "PCOL", "VNDDOCFAS", "TBRIS"})
            n[t] = conta(std::string("SELECT COUNT(*) FROM ") + t + " WHERE OCOD = ?", {ocod});
        return n;
    }

    // The texts of a list's rows under a column title.
    static std::vector<std::string> colonna(const QTreeWidget *lista, const std::string &titolo)
    {
        const QTreeWidgetItem *testa = lista->headerItem();
        int c = -1;
        for (int i = 0; i < lista->columnCount(); ++i) {
            if (testa->text(i).toStdString() == titolo)
                c = i;
        }
        return c < 0 ? std::vector<std::string>{} : testiColonna(lista, c);
    }

    CartellaTemporanea home{"vel-agencies"};
    vel::ScriptedMessages boxes;
    LauncherRegistratore launcher{true};
};

} // namespace veltest
