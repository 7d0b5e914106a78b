#pragma once
// What the program sets up around itself before its first window: Qt's own
// texts in Italian (file dialogs, context menus, standard buttons) and the
// program folder as the working folder.
#include <filesystem>

namespace vel::startup {

// Loads Qt's Italian translations (qtbase_it from Qt's translations folder)
// into the application once; false when they are not installed, and Qt's
// texts stay in English.
bool CaricaTraduzioniQt();

// Makes the program folder the process's working folder, so that file
// dialogs and relative names start there; false when it cannot be entered.
bool EntraNellaCartellaProgramma();

} // namespace vel::startup
