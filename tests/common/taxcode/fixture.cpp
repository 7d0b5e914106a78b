// The shared test fixture of the tax-code, scrambler and dialog tests.
#include "fixture.h"

#include "common/fpass_password.h"
#include "platform/clock.h"
#include "platform/settings.h"
#include "support/database_di_prova.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <cstdlib>
#include <fstream>
#include <memory>

namespace taxcode {

void Test::SetUp()
{
    vel::resetDichiarazioni();
    home_.emplace("vel-taxcode");
    vel::setProgramFolder(home());
    for (const char *v : {"PasswordAmministratore", "PasswordMaster", "ChiavePasswordProgramma",
                          "ChiavePasswordOperatore", "ChiaveCartellaLista", "CicloSalva"})
        unsetenv(v);
    vel::Clock::setFixed(2025, 6, 15, 10, 20, 30);
    // Hashes in tests need not be slow; one test checks the real count.
    vel::PasswordProgramma::impostaIterazioni(1000);
}

void Test::TearDown()
{
    vel::PasswordProgramma::impostaIterazioni(0);
    vel::Clock::reset();
    vel::resetDichiarazioni();
    vel::setProgramFolder({});
    home_.reset();
}

void Test::apriDatabase()
{
    // One new database per test run, copied for every test that needs it.
    static veltest::DatabaseDiProva modello;
    modello.apriCopia(home() / "VEL.db");
}

void Test::impostazioni(const std::string &righe)
{
    std::ofstream(home() / "configurazione.ini", std::ios::binary) << "[impostazioni]\r\n" << righe << "\r\n";
}

void quandoModaleGenerico(const std::function<bool(QDialog *)> &azione)
{
    // The attempt holds itself only weakly: the pending timer keeps it alive,
    // and it goes when no further attempt is scheduled.
    auto tentativi = std::make_shared<int>(0);
    auto prova = std::make_shared<std::function<void()>>();
    std::weak_ptr<std::function<void()>> stessa = prova;
    *prova = [azione, tentativi, stessa] {
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget()); d && azione(d))
            return;
        if (++*tentativi < 200) {
            if (auto p = stessa.lock())
                QTimer::singleShot(10, [p] { (*p)(); });
        }
    };
    QTimer::singleShot(0, [prova] { (*prova)(); });
}

} // namespace taxcode
