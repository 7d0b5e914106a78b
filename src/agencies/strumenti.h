#pragma once
// transitional: the control-building helpers live in common/controlli.h, the
// error box in common/errori.h and the connection in common/dichiarazioni.h.
// This header keeps their earlier names under vel::agenzie for the code that
// still includes it.
#include "common/controlli.h"
#include "common/dichiarazioni.h"
#include "common/errori.h"

namespace vel::agenzie {

using namespace vel::controlli;

inline void mostraErrore(const std::exception &e)
{
    errori::mostra(e);
}

inline db::Connection &connessione()
{
    return vel::connessione();
}

} // namespace vel::agenzie
