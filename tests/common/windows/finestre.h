#pragma once
// What the window tests share: a fresh shared state, a temporary program
// folder, a fixed clock, scripted message boxes, the list filler's state
// and the dialog hooks reset; a new database (schema and reference rows,
// made once per test suite and copied for each test); and helpers that
// answer a modal dialog once it is open.
#include "common/dichiarazioni.h"
#include "common/fcale.h"
#include "common/ftab.h"
#include "common/listview.h"
#include "platform/clock.h"
#include "platform/db/database.h"
#include "platform/messagebox.h"
#include "platform/settings.h"
#include "support/cartella_temporanea.h"
#include "support/database_di_prova.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

// Readable QStrings in failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace veltest {

// Runs `azione` on the modal dialog of type T as soon as it is open.
// Gives up (closing whatever is modal) after about two seconds, so that a
// dialog that never opens, or that the action does not close, cannot hang
// the test.
template <typename T>
void quandoAperto(std::function<void(T *)> azione, int tentativi = 200)
{
    QTimer::singleShot(10, [azione, tentativi] {
        if (auto *d = qobject_cast<T *>(QApplication::activeModalWidget())) {
            QPointer<T> aperto(d);
            azione(d);
            if (aperto && aperto->isVisible()) {
                QTimer::singleShot(2000, [aperto] {
                    if (aperto && aperto->isVisible()) {
                        ADD_FAILURE() << "the dialog was left open";
                        aperto->reject();
                    }
                });
            }
            return;
        }
        if (tentativi > 0) {
            quandoAperto<T>(azione, tentativi - 1);
            return;
        }
        ADD_FAILURE() << "the dialog never opened";
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            d->reject();
    });
}

class FinestreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vel::resetDichiarazioni();
        vel::setProgramFolder(home.percorso());
        vel::Clock::setFixed(2021, 3, 18, 10, 0, 0);
        vel::Gestione_ListView::reimpostaStato();
        vel::Funzioni::setCercaTabellaHook({});
        vel::Funzioni::setScegliDataHook({});
        vel::FTAB::impostaNuovaAnagrafica({});
    }
    void TearDown() override
    {
        vel::FTAB::impostaNuovaAnagrafica({});
        vel::Clock::reset();
        vel::setProgramFolder({});
        vel::resetDichiarazioni();
    }

    // A new database with the reference rows (towns, countries, currencies,
    // identification and operator types) as the shared connection.
    vel::db::Connection &apriDatabase()
    {
        static DatabaseDiProva modello;
        return modello.apriCopia(home.percorso() / "VEL.db");
    }

    void aggiungiCliente(const std::string &agenzia, int aprog, const std::string &nome,
                         const std::string &tipo = "PF", const std::string &cf = "",
                         const std::string &localita = "")
    {
        char codice[8];
        std::snprintf(codice, sizeof codice, "%06d", aprog);
        vel::dich().Conn->execute(
            "INSERT INTO ANAGRAFE (OCOD, APROG, ACOD, ATP, ARAG, ACF, ARLOCA, ACDFIR, ACDFIRD) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {agenzia, aprog, std::string(codice), tipo, nome, cf, localita, "000009", "FIRMA " + nome});
    }

    CartellaTemporanea home{"vel-windows"};
    vel::ScriptedMessages boxes;
};

} // namespace veltest
