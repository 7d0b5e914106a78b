#pragma once
// Two workstations on one archive, on SQLite and PostgreSQL, as their users
// meet it: this workstation's main window at 1280 x 800 over an archive of
// the test's engine with the agency "01" current, and the other
// workstation's own connection to the same archive. A fixture holds one:
// it makes the archive with creaArchivio(), fills it, shows the main window
// with apriPrincipale() and ends with chiudi().
#include "archivio/anagrafica.h"
#include "common/caricatbris.h"
#include "common/dichiarazioni.h"
#include "mainwindow/agenzia_corrente.h"
#include "mainwindow/f0.h"
#include "operations/fixture.h"
#include "platform/clock.h"
#include "platform/db/database.h"
#include "platform/messagebox.h"
#include "startup/registro_finestre.h"
#include "support/cartella_temporanea.h"
#include "support/database_motore.h"
#include "support/principale_in_prova.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <memory>
#include <string>

namespace veltest {

enum class Motore { SQLite, PostgreSQL };

struct DuePostazioni {
    explicit DuePostazioni(const char *cartella) : home(cartella) {}

    std::string file() const { return (home.percorso() / "VEL.db").string(); }

    // The archive on `motore` (its PostgreSQL schema named from `prefisso`)
    // with the agency "01" named `agenzia` and its risk tables.
    vel::db::Connection &creaArchivio(Motore motore, const char *prefisso, const std::string &agenzia)
    {
        vel::db::Connection &c =
            archivioSuMotore(home.percorso(), motore == Motore::PostgreSQL, prefisso, file(), schema_, agenzia);
        vel::CaricaTBRIS(c, "01");
        return c;
    }

    // A company abroad in the agency "01": what a save checks of it is all
    // there.
    static void clienteEstero(vel::db::Connection &c, int prog, const std::string &rag, const std::string &cf,
                              const std::string &indirizzo = "RUE DE L'ÉGLISE 7")
    {
        c.execute("INSERT INTO ANAGRAFE (OCOD, APROG, ACOD, ATP, ARAG, ACF, ATI, AIDT, ASTATOE, VASTATOE, ARINDI, "
                  "ARLOCA, ARPR) VALUES ('01', ?, ?, 'PNF', ?, ?, '1', '20210305', '100', 'LUSSEMBURGO', ?, "
                  "'LUSSEMBURGO', 'EE')",
                  {prog, vel::Anagrafe::CodiceDi(prog), rag, cf, indirizzo});
    }

    // The agency "01", named `agenzia`, made current and the main window
    // shown, with its toolbars where `barre`.
    void apriPrincipale(const std::string &agenzia, bool barre = true)
    {
        auto &d = vel::dich();
        d.CodAgenzia = "01";
        d.RagAgenzia = agenzia;
        vel::CaricaParametriAgenzia("01");
        vel::RegistraFinestre();
        f0 = std::make_unique<vel::F0>();
        f0->resize(1280, 800);
        f0->show();
        if (barre)
            f0->MostraBarre(true);
    }

    // The other workstation's connection to the same archive.
    vel::db::Connection &altra()
    {
        if (!altra_)
            altra_ = altraConnessione(file(), schema_);
        return *altra_;
    }

    // The archive window `nome` the main window holds, once the closed ones
    // are gone.
    QWidget *finestraArchivio(const std::string &nome)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return f0->archivio(nome);
    }

    // The caption the user reads at the top of the main window: its own,
    // with that of the archive window `nome` shown maximised inside it.
    std::string titoli(const std::string &nome)
    {
        std::string t = f0->windowTitle().toStdString();
        if (QWidget *w = finestraArchivio(nome))
            t += " | " + w->windowTitle().toStdString();
        return t;
    }

    // Every window closed, both connections and the archive gone.
    void chiudi()
    {
        chiudiTutto(f0);
        auto &d = vel::dich();
        altra_.reset();
        eliminaSchema(d.Conn.get(), schema_);
        d.Conn.reset();
        vel::Clock::reset();
        vel::setProgramFolder({});
        vel::resetDichiarazioni();
    }

    CartellaTemporanea home;
    vel::ScriptedMessages boxes;
    std::unique_ptr<vel::F0> f0;
    std::string schema_;
    std::unique_ptr<vel::db::Connection> altra_;
};

} // namespace veltest
