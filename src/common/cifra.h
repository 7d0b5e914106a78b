#pragma once
// The text scrambler: a reversible shift of character codes that keeps
// short secrets and backup lines from being read at a glance. It is no
// cipher.
//
//   Cifra       every character moves by key + its 1-based position
//   CifraSalva  every character of a backup line moves by ChiaveSalva()
//   ChiaveSalva the shift of the backup line dich().NumRigaSalva:
//               1, 2, ... up to the cycle length, then 1 again
//
// Codes are those of Windows-1252 (a character outside it counts as "?").
// Mode "Scrivi" scrambles, "Leggi" unscrambles, any other mode leaves the
// codes as they are.
//
// A shift never wraps. Scrambling refuses a code that would pass 255 or
// fall below 32 (a control character would break the line of a backup
// file, or hide a carriage return in a stored password); unscrambling
// refuses a code that would leave 0..255 (the text was not scrambled with
// that key). A refusal names the position, never the character, since the
// text may be a password.
//
// The keys and the cycle length are settings (platform/settings.h):
// ChiavePasswordProgramma, ChiavePasswordOperatore, ChiaveCartellaLista,
// CicloSalva.
#include <string>
#include <string_view>

namespace vel::Funzioni {

inline constexpr std::string_view ModoScrivi = "Scrivi";
inline constexpr std::string_view ModoLeggi = "Leggi";

// The outcome of a scrambling that may be refused.
struct EsitoCifra {
    std::string testo;   // the result, in the form of the input (UTF-8 or cp1252 bytes)
    std::string errore;  // empty when it worked, else the reason in Italian
    bool ok() const { return errore.empty(); }
};

// On Windows-1252 bytes (backup lines as written to the file).
EsitoCifra CifraByte(std::string_view byte, std::string_view modo, int chiave);
EsitoCifra CifraSalvaByte(std::string_view byte, std::string_view modo);
// The same with the line's shift given (ChiaveSalva(ciclo)): a backup reads
// its cycle once, not once per line.
EsitoCifra CifraSalvaByte(std::string_view byte, std::string_view modo, int chiave);

// On UTF-8 text; a refusal throws ErroreNumerato 5 (invalid procedure
// call) with the reason, for the caller's error handler.
std::string Cifra(std::string_view testo, std::string_view modo, int chiave);
std::string CifraSalva(std::string_view testo, std::string_view modo);

// The shift of the current backup line, from dich().NumRigaSalva and the
// CicloSalva setting: 0 for a counter of 0.
int ChiaveSalva();
// The cycle length: the CicloSalva setting, its default when below 1.
int CicloSalva();
// The shift of the line dich().NumRigaSalva for a given cycle length.
int ChiaveSalva(int ciclo);

} // namespace vel::Funzioni
