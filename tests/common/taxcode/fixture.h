#pragma once
// A fresh shared state, a temporary program folder, a fixed clock and
// scripted message boxes for every test, and on request a copy of a new
// database (schema and reference rows, T_COMUNICF included).
#include "common/dichiarazioni.h"
#include "platform/messagebox.h"
#include "support/cartella_temporanea.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

class QDialog;

namespace taxcode {

class Test : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens a copy of a new database as dich().Conn.
    void apriDatabase();
    // Writes configurazione.ini with a section "impostazioni" of these lines.
    void impostazioni(const std::string &righe);

    const std::filesystem::path &home() const { return home_->percorso(); }

    vel::ScriptedMessages boxes;

private:
    std::optional<veltest::CartellaTemporanea> home_;
};

// Runs azione as soon as a modal dialog of type D is the active modal
// widget (at most about two seconds later); the dialog is passed in.
template <class D, class F>
void quandoModale(F azione);

// Polls for the active modal widget from the event loop.
void quandoModaleGenerico(const std::function<bool(QDialog *)> &azione);

template <class D, class F>
void quandoModale(F azione)
{
    quandoModaleGenerico([azione](QDialog *d) {
        auto *tipo = qobject_cast<D *>(d);
        if (!tipo)
            return false;
        azione(tipo);
        return true;
    });
}

} // namespace taxcode
