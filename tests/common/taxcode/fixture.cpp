// The shared test fixture of the tax-code, scrambler and dialog tests.
#include "fixture.h"

#include "common/fpass_password.h"
#include "platform/clock.h"
#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "platform/settings.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <cstdlib>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;

namespace taxcode {

namespace {

fs::path nuovaCartella(const char *modello)
{
    std::string t = (fs::temp_directory_path() / modello).string();
    if (!mkdtemp(t.data()))
        throw std::runtime_error("mkdtemp");
    return t;
}

// One new database per test run, copied for every test that needs it.
const fs::path &databaseModello()
{
    static const fs::path file = [] {
        const fs::path cartella = nuovaCartella("vel-taxcode-db-XXXXXX");
        const fs::path f = cartella / "VEL.db";
        {
            auto c = vel::db::Connection::openSqlite(f.string(), true);
            vel::db::createDatabase(*c);
        }
        static const fs::path daRimuovere = cartella;
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(daRimuovere, ec);
        });
        return f;
    }();
    return file;
}

} // namespace

void Test::SetUp()
{
    vel::resetDichiarazioni();
    home_ = nuovaCartella("vel-taxcode-XXXXXX");
    vel::setProgramFolder(home_);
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
    std::error_code ec;
    fs::remove_all(home_, ec);
}

void Test::apriDatabase()
{
    const fs::path copia = home_ / "VEL.db";
    fs::copy_file(databaseModello(), copia, fs::copy_options::overwrite_existing);
    vel::dich().Conn = vel::db::Connection::openSqlite(copia.string());
}

void Test::impostazioni(const std::string &righe)
{
    std::ofstream(home_ / "configurazione.ini", std::ios::binary) << "[impostazioni]\r\n" << righe << "\r\n";
}

void quandoModaleGenerico(const std::function<bool(QDialog *)> &azione)
{
    auto tentativi = std::make_shared<int>(0);
    auto prova = std::make_shared<std::function<void()>>();
    *prova = [azione, tentativi, prova] {
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget()); d && azione(d))
            return;
        if (++*tentativi < 200)
            QTimer::singleShot(10, *prova);
    };
    QTimer::singleShot(0, *prova);
}

} // namespace taxcode
