#pragma once
// The one door for error boxes. Every handler that catches an error shows it
// here: the box titled "Errore" with the critical icon. A database error
// reads as one sentence of ours followed by the engine's own text; any other
// error shows its description as it is.
#include <exception>
#include <string>

namespace vel::errori {

// The sentence that opens the text of every database error.
inline constexpr const char *FraseDatabase = "Operazione sul database non riuscita.";

// The text of the box for an error: FraseDatabase, a line break and the
// engine's text for a db::DbError; the description for anything else.
std::string testo(const std::exception &e);

// Shows the "Errore" box with testo(e).
void mostra(const std::exception &e);

// Shows the "Errore" box with a text already formed by testo(): the failure
// a record module caught and handed back to its window.
void mostra(const std::string &testo);

} // namespace vel::errori
