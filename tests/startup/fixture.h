#pragma once
// Shared pieces of the start-up tests: a temporary program folder with its
// own shared-folder settings, databases made from the schema files, and a
// dump that compares whole databases.
#include "platform/db/database.h"
#include "support/cartella_temporanea.h"

#include <filesystem>
#include <memory>
#include <string>

namespace veltest {

// The text of a schema file of the source tree (data/schema/<name>).
std::string schema(const std::string &name);

// A fresh program folder for one test: the program folder and the PUBLIC and
// PROGRAMDATA folders point into it while the object lives.
class CartellaProgramma {
public:
    CartellaProgramma();
    ~CartellaProgramma();
    CartellaProgramma(const CartellaProgramma &) = delete;
    CartellaProgramma &operator=(const CartellaProgramma &) = delete;

    const std::filesystem::path &percorso() const { return cartella_.percorso(); }
    std::filesystem::path file(const std::string &relativo) const { return percorso() / relativo; }

    // Writes configurazione.ini (cp1252 is the same as ASCII for the tests).
    void scriviIni(const std::string &contenuto) const;

    // DataBase/VEL.db made from a schema file, with two municipalities.
    std::filesystem::path creaDatabase(const std::string &schemaFile = "schema.sql") const;

private:
    CartellaTemporanea cartella_{"vel-startup"};
    // The start-up enters the program folder: the test leaves it again.
    std::filesystem::path lavoro_ = std::filesystem::current_path();
};

// Creates an SQLite database file from a schema file plus two rows of
// T_COMUNI; returns the open connection.
std::unique_ptr<vel::db::Connection> nuovoDatabase(const std::filesystem::path &file,
                                                   const std::string &schemaFile);

// Every table of the database with its columns in order and its rows sorted:
// two databases with equal dumps hold the same schema and data.
std::string dump(vel::db::Connection &c);

} // namespace veltest
