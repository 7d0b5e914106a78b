#pragma once
// What the customer tests share: a fresh shared state, a temporary program
// folder, a fixed clock, scripted message boxes, a launcher that records
// what it opens, the dialog hooks reset, and a new database (made once per
// run and copied for each test) with agency "01" and its risk tables.
#include "common/codice_fiscale.h"
#include "common/codice_fiscale_f1.h"
#include "common/dichiarazioni.h"
#include "common/fcale.h"
#include "common/ftab.h"
#include "customers/editor_anagrafica.h"
#include "customers/f2analista.h"
#include "platform/clock.h"
#include "platform/db/database.h"
#include "platform/messagebox.h"
#include "platform/settings.h"
#include "support/cartella_temporanea.h"
#include "support/cliente_compilato.h"
#include "support/database_di_prova.h"
#include "support/launcher_registratore.h"
#include "support/principale_finta.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace veltest {

inline std::string testo(const QLineEdit *c) { return c->text().toStdString(); }
inline std::string testo(const QComboBox *c) { return c->currentText().toStdString(); }

// A tax code with its right check character.
inline std::string codiceFiscale(const std::string &primi15)
{
    return primi15 + vel::codice_fiscale::CarattereControllo(primi15);
}

class ClientiTest : public TestConDatabase {
protected:
    // Agencies "01" and "02", each with its risk tables.
    static DatabaseDiProva &modello()
    {
        static DatabaseDiProva m([](vel::db::Connection &c) {
            for (const char *ocod : {"01", "02"}) {
                c.execute("INSERT INTO AGENZIE (OCOD, ORAG, OCF, OPIVA, OLOCA, OPWD) VALUES (?, ?, '', 'V', '', '')",
                          {ocod, std::string("AGENZIA ") + ocod});
                c.execute("INSERT INTO TBRIS (OCOD, TRTIPO, TRCOD, TRDES, TRVAL, TRDEF) "
                          "SELECT ?, TRTIPO, TRCOD, TRDES, TRVAL, TRDEF FROM TBRIS WHERE OCOD = 'BASETAB'",
                          {ocod});
            }
        });
        return m;
    }

    void SetUp() override
    {
        vel::resetDichiarazioni();
        vel::setProgramFolder(home.percorso());
        vel::Clock::setFixed(2021, 3, 18, 10, 0, 0);
        vel::Funzioni::setCercaTabellaHook({});
        vel::Funzioni::setScegliDataHook({});
        principale.emplace([this] { return ricerca; });
        vel::Launcher::setInstance(&launcher);
        auto &d = vel::dich();
        d.DirAllegati = (home.percorso() / "ALLEGATI").string();
        std::filesystem::create_directories(d.DirAllegati);
        d.Release = "Release 2.7.53 - 25 Novembre 2021";
        d.DataOggi = "18/03/2021";
        d.CodAgenzia = "01";
        d.RagAgenzia = "AGENZIA 01";
        d.PivaAgenzia = "V";
        modello().apriCopia(home.percorso() / "VEL.db");
    }
    void TearDown() override
    {
        vel::Launcher::setInstance(nullptr);
        principale.reset();
        vel::Clock::reset();
        vel::setProgramFolder({});
        vel::resetDichiarazioni();
    }

    // A stored customer: agency, progressive, code, name, tax code.
    void cliente(const std::string &ocod, int prog, const std::string &acod, const std::string &arag,
                 const std::string &acf = "X")
    {
        db().execute("INSERT INTO ANAGRAFE (OCOD, APROG, ACOD, ARAG, ACF, ATP, ASTATOE) VALUES (?, ?, ?, ?, ?, 'PF', '086')",
                     {ocod, prog, acod, arag, acf});
    }

    // Fills the editor with a valid Italian natural person.
    static void compila(vel::EditorAnagrafica &e) { compilaCliente(e); }

    CartellaTemporanea home{"vel-customers"};
    vel::ScriptedMessages boxes;
    // Runs programs for real (the stub list checker) and records them.
    LauncherRegistratore launcher{true};
    std::string ricerca = "Cerca...  ";
    std::optional<PrincipaleFinta> principale;
    // The tax-code chooser's answer, when a test gives one; else the chooser.
    std::optional<vel::SceltaCodiceFiscaleScriptata> sceltaCodiceFiscale;
};

} // namespace veltest
