#pragma once
// What the program sets up around itself before its first window: Qt's own
// texts in Italian (file dialogs, context menus, standard buttons) and the
// program folder as the working folder.
#include <filesystem>

namespace vel::startup {

// Qt's own windows in Italian (platform/traduzioni_qt.h): Qt's Italian
// translations (qtbase_it from Qt's translations folder) and ours for what
// they lack, the default locale Italian, the file dialogs' columns. False
// when qtbase_it is not installed, and Qt's texts it holds stay in English.
bool CaricaTraduzioniQt();

// Makes the program folder the process's working folder, so that file
// dialogs and relative names start there; false when it cannot be entered.
bool EntraNellaCartellaProgramma();

} // namespace vel::startup
