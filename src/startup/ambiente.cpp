// Qt's Italian texts and the working folder.
#include "startup/ambiente.h"

#include "platform/settings.h"
#include "platform/traduzioni_qt.h"

#include <system_error>

namespace vel::startup {

bool CaricaTraduzioniQt()
{
    return traduzioniQt::installaItaliano();
}

bool EntraNellaCartellaProgramma()
{
    std::error_code ec;
    std::filesystem::current_path(programFolder(), ec);
    return !ec;
}

} // namespace vel::startup
