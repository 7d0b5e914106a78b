#pragma once
// Helpers shared by the files of the module Funzioni; not for other modules.
#include <string_view>

namespace vel::Funzioni::detail {

// Throws ErroreNumerato 5 unless the name is a plain schema name (a letter
// or "_", then letters, digits and "_"), so that it can go into SQL text.
void controllaNome(std::string_view nome);

} // namespace vel::Funzioni::detail
