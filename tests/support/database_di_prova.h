#pragma once
// Test databases. A new database (schema and reference rows, plus whatever
// rows a fixture adds) takes a while to make, so it is made once, on first
// use, and each test gets a copy of it as the shared connection.
#include "common/dichiarazioni.h"
#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "support/cartella_temporanea.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace veltest {

class DatabaseDiProva {
public:
    using Semina = std::function<void(vel::db::Connection &)>;

    explicit DatabaseDiProva(Semina semina = {}) : semina_(std::move(semina)) {}

    // Copies the model database to `file` and opens it as dich().Conn.
    vel::db::Connection &apriCopia(const std::filesystem::path &file)
    {
        std::filesystem::copy_file(modello(), file, std::filesystem::copy_options::overwrite_existing);
        vel::dich().Conn = vel::db::Connection::openSqlite(file.string());
        return *vel::dich().Conn;
    }

private:
    const std::filesystem::path &modello()
    {
        if (!cartella_) {
            cartella_ = std::make_unique<CartellaTemporanea>("vel-modello");
            file_ = cartella_->percorso() / "modello.db";
            auto c = vel::db::Connection::openSqlite(file_.string(), true);
            vel::db::createDatabase(*c);
            if (semina_)
                semina_(*c);
        }
        return file_;
    }

    Semina semina_;
    std::unique_ptr<CartellaTemporanea> cartella_;
    std::filesystem::path file_;
};

// A test on the shared connection, with short ways to read one value.
class TestConDatabase : public ::testing::Test {
protected:
    static vel::db::Connection &db() { return *vel::dich().Conn; }

    // The first column of the first row, as a number or as text.
    static long conta(const std::string &sql, const vel::db::Params &p = {})
    {
        return static_cast<long>(db().open(sql, p).field(0).toInt());
    }
    static std::string valore(const std::string &sql, const vel::db::Params &p = {})
    {
        return db().open(sql, p).field(0).toText();
    }
};

} // namespace veltest
