#pragma once
// A main window for the tests of the archive windows: it answers the
// search box's text from a function and records the archives it is asked
// to show. While it exists it is FinestraPrincipale::istanza().
#include "mainwindow/finestre.h"

#include <functional>
#include <string>
#include <vector>

namespace veltest {

class PrincipaleFinta : public vel::FinestraPrincipale {
public:
    explicit PrincipaleFinta(std::function<std::string()> ricerca = {}) : ricerca_(std::move(ricerca)) {}

    std::string testoRicerca() const override
    {
        return ricerca_ ? ricerca_() : std::string(vel::ArchiveWindow::NessunFiltro);
    }
    void ComandoScelto(QAction *) override {}
    void passaAdArchivio(const std::string &nome) override { archivi.push_back(nome); }
    void ArchivioCambiato() override {}

    std::vector<std::string> archivi;

private:
    std::function<std::string()> ricerca_;
};

} // namespace veltest
