#pragma once
// The program's start-up: reads configurazione.ini, opens the database of the
// edition, fills the start-up part of the shared state, makes sure the
// shared and attachments folders exist, opens the municipality table, brings
// the schema up to date and shows the main window.
//
// A failing step shows one of two message boxes (the "run as administrator"
// box for a folder or file that cannot be reached, the numbered error box
// for anything else) and the start-up returns without a window.
#include <string>

namespace vel::startup {

// Runs the start-up sequence once; true when the main window was shown.
bool Main();

// The connection string as the error box shows it: the values of PWD= and
// Password= keys are replaced by asterisks.
std::string NascondiPassword(const std::string &connessione);

} // namespace vel::startup
