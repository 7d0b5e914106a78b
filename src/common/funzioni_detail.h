#pragma once
// Helpers shared by the files of the module Funzioni; not for other modules.
#include <string_view>

namespace vel::db {
class Connection;
}

namespace vel::Funzioni::detail {

// The shared connection; throws ErroreNumerato 91 when none is open.
db::Connection &connessione();

// Throws ErroreNumerato 5 unless the name is a plain schema name (a letter
// or "_", then letters, digits and "_"), so that it can go into SQL text.
void controllaNome(std::string_view nome);

} // namespace vel::Funzioni::detail
