#pragma once
// The one door for error boxes. Every handler that catches an error shows it
// here: the box titled "Errore" with the critical icon. A database error
// reads as one sentence of ours, chosen by what happened, followed by the
// engine's own text; any other error shows its description as it is.
//
// ErroreNumerato lives here too, so that a file that throws one needs no
// more than this header.
#include <exception>
#include <stdexcept>
#include <string>

namespace vel {

// An error carrying the number of the run-time error it stands for
// (91 object not set, 75 path/file access refused, 76 path not found, ...),
// which the start-up's error box shows beside the description.
class ErroreNumerato : public std::runtime_error {
public:
    ErroreNumerato(int numero, const std::string &descrizione)
        : std::runtime_error(descrizione), numero_(numero) {}
    int numero() const { return numero_; }

private:
    int numero_;
};

} // namespace vel

namespace vel::errori {

// The sentences that open the text of a database error.
inline constexpr const char *FraseDatabase = "Operazione sul database non riuscita.";
inline constexpr const char *FraseChiaveDuplicata =
    "Operazione sul database non riuscita: chiave già presente nell'archivio.";
inline constexpr const char *FraseDatabaseOccupato =
    "Operazione sul database non riuscita: database occupato da un altro utente, riprovare tra qualche istante.";
inline constexpr const char *FraseConnessionePersa =
    "Connessione al database persa: l'operazione non è stata eseguita.";
// The sentences before the English text of an error the standard library
// raised (an index out of range, memory exhausted, a file-system call).
inline constexpr const char *FraseErroreInterno =
    "Errore interno del programma: l'operazione richiesta non è stata completata.";
inline constexpr const char *FraseMemoriaEsaurita =
    "Memoria esaurita: l'operazione richiesta non è stata completata.";

// The text of the box for an error: for a db::DbError the sentence of its
// kind (a key already present, a database kept busy by another user, a lost
// connection, anything else), a line break and the engine's text; for an
// error of the standard library (std::bad_alloc, std::out_of_range,
// std::filesystem::filesystem_error, ...) the sentence of memory exhausted
// or of an internal error, a line break and the library's text; the
// description for anything else, and for attachment folders another
// program kept locked (cartelle::CartelleOccupate, a sentence of its own).
std::string testo(const std::exception &e);

// Shows the "Errore" box with testo(e); an AgenziaAssente is told in words
// of its own instead (common/agenzia_in_archivio.h, Dici).
void mostra(const std::exception &e);

// Shows the "Errore" box with a text already formed by testo(): the failure
// a record module caught and handed back to its window.
void mostra(const std::string &testo);

// Shows an error the user can act on (a limit reached, a day's numbers used
// up) as a warning: testo(e) in a box with the exclamation icon under the
// program's title.
void avvisa(const std::exception &e);

// Shows a failure in the words of the window that met it (a caption of its
// own before the cause): a plain box under the program's title, OK only.
void segnala(const std::string &testo);

} // namespace vel::errori
