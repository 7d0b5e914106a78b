// The error box every handler shows.
#include "common/errori.h"

#include "platform/db/database.h"
#include "platform/messagebox.h"

namespace vel::errori {

std::string testo(const std::exception &e)
{
    if (dynamic_cast<const db::DbError *>(&e))
        return std::string(FraseDatabase) + "\r\n" + e.what();
    return e.what();
}

void mostra(const std::exception &e)
{
    mostra(testo(e));
}

void mostra(const std::string &testo)
{
    MsgBox(testo, vbCritical, "Errore");
}

} // namespace vel::errori
