#pragma once
// A new empty folder under the system's temporary folder, removed with
// everything in it when the object goes.
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace veltest {

class CartellaTemporanea {
public:
    // The folder is named "<prefisso>-" plus six random characters.
    explicit CartellaTemporanea(const std::string &prefisso = "vel-test")
    {
        std::string modello = (std::filesystem::temp_directory_path() / (prefisso + "-XXXXXX")).string();
        if (!mkdtemp(modello.data()))
            throw std::runtime_error("mkdtemp failed: " + modello);
        percorso_ = modello;
    }
    ~CartellaTemporanea()
    {
        std::error_code ec;
        std::filesystem::remove_all(percorso_, ec);
    }
    CartellaTemporanea(const CartellaTemporanea &) = delete;
    CartellaTemporanea &operator=(const CartellaTemporanea &) = delete;

    const std::filesystem::path &percorso() const { return percorso_; }

private:
    std::filesystem::path percorso_;
};

} // namespace veltest
