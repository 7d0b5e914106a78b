#pragma once
// A temporary program folder with a small database (AGENZIE, TBRIS), the
// main window with fake archive windows and dialogs that record what is
// asked of them, scripted message boxes and a recording launcher.
#include "common/dichiarazioni.h"
#include "mainwindow/f0.h"
#include "mainwindow/finestre.h"
#include "platform/clock.h"
#include "platform/db/database.h"
#include "platform/messagebox.h"
#include "platform/settings.h"
#include "startup/registro_finestre.h"
#include "support/cartella_temporanea.h"
#include "support/launcher_registratore.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace veltest {

// What the fakes saw, in order: "F1OPERA.Registra", "FSalva S", ...
inline std::vector<std::string> registro;
// Loads of each fake archive window, and the search text each load found.
inline std::map<std::string, int> caricamenti;
inline std::vector<std::string> filtri;
// When not empty, every member of a fake archive throws this error.
inline std::string errore;

class FintoArchivio : public QWidget, public vel::ArchiveWindow {
public:
    explicit FintoArchivio(const std::string &nome) : nome_(nome)
    {
        setObjectName(QString::fromStdString(nome));
        vel::dich().FormAttivo = nome;
        ++caricamenti[nome];
        if (vel::FinestraPrincipale::istanza())
            filtri.push_back(nome + ":" + testoCercaArchivio());
    }
    void Registra() override { chiamata("Registra"); }
    void NuovoRec() override { chiamata("NuovoRec"); }
    void Elimina() override { chiamata("Elimina"); }
    void BRegAnn() override { chiamata("BRegAnn"); }
    void AzioniPopMnu(int id) override { chiamata("AzioniPopMnu " + std::to_string(id)); }

private:
    void chiamata(const std::string &membro)
    {
        registro.push_back(nome_ + "." + membro);
        if (!errore.empty())
            throw vel::db::DbError(errore);
    }
    std::string nome_;
};

// Program folder, database, settings and fakes; the main window is made by
// the tests that need it (apriF0).
class MainWinTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vel::resetDichiarazioni();
        registro.clear();
        caricamenti.clear();
        filtri.clear();
        errore.clear();
        vel::setProgramFolder(home.percorso());
        vel::Launcher::setInstance(&launcher);
        for (const char *v : {"PUBLIC", "PROGRAMDATA", "ProgramFiles", "WINDIR", "UrlAggiornamenti", "UrlTutorial",
                              "UrlAssistenzaRemota", "MailAssistenza", "MailCommerciale", "Telefono",
                              "ChiaveCartellaLista"})
            unsetenv(v);
        vel::Clock::setFixed(2025, 6, 15, 10, 20, 30);
        auto &d = vel::dich();
        d.Release = "Release 2.7.53 - 25 Novembre 2021";
        d.Versione = "Versione 1.0 - Monoutente";
        d.TipoDb = "M";
        d.Conn = vel::db::Connection::openSqlite((home.percorso() / "test.db").string(), true);
        d.Conn->execute("CREATE TABLE AGENZIE (OCOD TEXT PRIMARY KEY, ORAG TEXT, OCF TEXT, OPIVA TEXT, "
                        "OINDI TEXT, OCAP TEXT, OLOCA TEXT, OPR TEXT, OPWD TEXT)");
        d.Conn->execute("CREATE TABLE TBRIS (OCOD TEXT, TRTIPO TEXT, TRCOD TEXT, TRDES TEXT, TRVAL TEXT, "
                        "TRDEF TEXT, PRIMARY KEY (OCOD, TRTIPO, TRCOD))");
        for (const char *nome : {"FAGENZIA", "F1OPERA", "F2ANALISTA", "F4AUI"})
            vel::WindowRegistry::registerArchive(nome, [n = std::string(nome)](QWidget *) {
                return new FintoArchivio(n);
            });
        for (const char *nome : {"FAllegati", "FStampa", "FSalva", "FTBRIS", "FTBRIS2", "FTABCOL", "FUTILE"})
            vel::WindowRegistry::registerDialog(nome, [n = std::string(nome)](QWidget *) {
                registro.push_back(n == "FSalva" ? n + " " + vel::dich().ModoSalva : n);
            });
    }

    void TearDown() override
    {
        f0.reset();
        eliminaRinviati();
        vel::WindowRegistry::clear();
        vel::Launcher::setInstance(nullptr);
        vel::Clock::reset();
        vel::setProgramFolder({});
        vel::resetDichiarazioni();
    }

    // The main window, with the program's windows registered around the
    // fakes as the start-up does.
    vel::F0 &apriF0()
    {
        vel::RegistraFinestre();
        f0 = std::make_unique<vel::F0>();
        return *f0;
    }

    // Runs the deleteLater of closed windows.
    static void eliminaRinviati() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void agenzia(const std::string &cod, const std::string &rag, const std::string &piva = "",
                 const std::string &loca = "", const std::string &cf = "")
    {
        vel::dich().Conn->execute("INSERT INTO AGENZIE (OCOD, ORAG, OPIVA, OLOCA, OCF) VALUES (?, ?, ?, ?, ?)",
                                  {cod, rag, piva, loca, cf});
    }

    void rischio(const std::string &cod, const std::string &tipo, const std::string &trcod,
                 const std::string &val, const std::string &def = "")
    {
        vel::dich().Conn->execute(
            "INSERT INTO TBRIS (OCOD, TRTIPO, TRCOD, TRDES, TRVAL, TRDEF) VALUES (?, ?, ?, 'x', ?, ?)",
            {cod, tipo, trcod, val, def});
    }

    void impostazioni(const std::string &righe) const
    {
        std::ofstream(home.percorso() / "configurazione.ini") << "[impostazioni]\r\n" << righe;
    }

    void scriviFile(const std::filesystem::path &p, const std::string &testo = "x") const
    {
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << testo;
    }

    CartellaTemporanea home{"vel-mainwin"};
    vel::ScriptedMessages msg;
    LauncherRegistratore launcher;
    std::unique_ptr<vel::F0> f0;
};

} // namespace veltest
