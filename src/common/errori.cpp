// The error box every handler shows.
#include "common/errori.h"

#include "common/agenzia_in_archivio.h"
#include "common/giornale_cartelle.h"
#include "platform/db/database.h"
#include "platform/messagebox.h"

#include <algorithm>
#include <any>
#include <filesystem>
#include <functional>
#include <future>
#include <ios>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <regex>
#include <system_error>
#include <typeindex>
#include <typeinfo>
#include <variant>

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

// The errors the standard library raises, by their exact type (an error
// of ours derived from one carries words of its own): their text is the
// library's, in English.
bool diLibreria(const std::exception &e)
{
    static const std::type_index tipi[] = {
        typeid(std::exception),         typeid(std::logic_error),        typeid(std::invalid_argument),
        typeid(std::domain_error),      typeid(std::length_error),       typeid(std::out_of_range),
        typeid(std::range_error),       typeid(std::overflow_error),     typeid(std::underflow_error),
        typeid(std::system_error),      typeid(std::filesystem::filesystem_error),
        typeid(std::ios_base::failure), typeid(std::regex_error),        typeid(std::bad_cast),
        typeid(std::bad_any_cast),      typeid(std::bad_typeid),         typeid(std::bad_function_call),
        typeid(std::bad_optional_access), typeid(std::bad_variant_access), typeid(std::bad_weak_ptr),
        typeid(std::bad_exception),     typeid(std::future_error),
    };
    const std::type_index t(typeid(e));
    return std::find(std::begin(tipi), std::end(tipi), t) != std::end(tipi);
}

} // namespace

std::string testo(const std::exception &e)
{
    if (dynamic_cast<const std::bad_alloc *>(&e))
        return std::string(FraseMemoriaEsaurita) + "\r\n" + e.what();
    if (diLibreria(e))
        return std::string(FraseErroreInterno) + "\r\n" + e.what();
    // Folders another program is moving: a sentence of its own, no engine.
    if (dynamic_cast<const cartelle::CartelleOccupate *>(&e))
        return e.what();
    if (const auto *d = dynamic_cast<const db::DbError *>(&e))
        return std::string(fraseDi(*d)) + "\r\n" + e.what();
    return e.what();
}

void mostra(const std::exception &e)
{
    // No agency to write under: told in words of its own, once.
    if (const auto *a = dynamic_cast<const AgenziaAssente *>(&e)) {
        Dici(*a);
        return;
    }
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
