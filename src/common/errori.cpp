// The error box every handler shows.
#include "common/errori.h"

#include "common/giornale_cartelle.h"
#include "platform/db/database.h"
#include "platform/messagebox.h"

namespace vel::errori {

namespace {

const char *fraseDi(const db::DbError &e)
{
    switch (e.kind()) {
    case db::DbError::Kind::DuplicateKey:
        return FraseChiaveDuplicata;
    case db::DbError::Kind::Busy:
        return FraseDatabaseOccupato;
    case db::DbError::Kind::ConnectionLost:
        return FraseConnessionePersa;
    case db::DbError::Kind::Other:
        break;
    }
    return FraseDatabase;
}

} // namespace

std::string testo(const std::exception &e)
{
    // Folders another program is moving: a sentence of its own, no engine.
    if (dynamic_cast<const cartelle::CartelleOccupate *>(&e))
        return e.what();
    if (const auto *d = dynamic_cast<const db::DbError *>(&e))
        return std::string(fraseDi(*d)) + "\r\n" + e.what();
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

void avvisa(const std::exception &e)
{
    MsgBox(testo(e), vbExclamation);
}

void segnala(const std::string &testo)
{
    MsgBox(testo, vbOKOnly);
}

} // namespace vel::errori
