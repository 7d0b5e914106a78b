#pragma once
// The program (administrator) password: the TABELLE row TIPO "SEC", COD "1",
// column DES.
//
// The row holds a salted PBKDF2-SHA256 hash of the upper-cased password:
//     $pbkdf2-sha256$<iterations>$<salt, base64>$<hash, base64>
// Older databases hold the password scrambled with Cifra and the
// ChiavePasswordProgramma key. Such a value is still accepted; the caller
// is told so and rewrites the row as a hash, so it is accepted in that
// form only once. Without a row the administrator password is the
// PasswordAmministratore setting.
//
// Nothing here shows, logs or returns a password.
#include <string>
#include <string_view>

namespace vel::PasswordProgramma {

inline constexpr int IterazioniPredefinite = 600000;
inline constexpr std::string_view PrefissoHash = "$pbkdf2-sha256$";

// A new stored form of the password, with a fresh random salt.
std::string CreaHash(std::string_view password);
// True when the password gives the stored hash. A value that is not a
// well-formed hash (or asks for an absurd iteration count) never matches.
bool VerificaHash(std::string_view password, std::string_view memorizzato);
// True when the value has the shape of a stored hash.
bool EHash(std::string_view valore);

// Iterations of new hashes; tests lower them to stay fast. 0 restores the
// default.
void impostaIterazioni(int iterazioni);
int iterazioni();

enum class Verifica {
    NonValida,
    Valida,
    ValidaVecchiaForma,  // matched a scrambled value: rewrite it with Registra
};

// Compares a typed password (any case) with the administrator password.
// An empty typed or stored password never matches. Database errors go to
// the caller.
Verifica VerificaAmministratore(std::string_view digitata);

// Writes the row (added when missing) with the hash of the upper-cased
// password. Database errors go to the caller.
void Registra(std::string_view password);

} // namespace vel::PasswordProgramma
