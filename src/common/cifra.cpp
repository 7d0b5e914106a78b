// The text scrambler on Windows-1252 codes, with its refusals.
#include "common/cifra.h"

#include "common/dichiarazioni.h"
#include "common/errori.h"
#include "platform/cp1252.h"
#include "platform/settings.h"

#include <string>

namespace vel::Funzioni {

namespace {

// Any mode other than the two exact, case-sensitive strings becomes Altro, and sposta then returns
// the bytes unchanged without an error.
enum class Modo { Scrivi, Leggi, Altro };

Modo modoDi(std::string_view modo)
{
    if (modo == ModoScrivi)
        return Modo::Scrivi;
    if (modo == ModoLeggi)
        return Modo::Leggi;
    return Modo::Altro;
}

// Shifts every byte by base (+ its 1-based position when posizione is set),
// forward for Scrivi and backward for Leggi.
EsitoCifra sposta(std::string_view byte, std::string_view modo, long long base, bool posizione)
{
    EsitoCifra esito;
    const Modo m = modoDi(modo);
    if (m == Modo::Altro) {
        esito.testo = std::string(byte);
        return esito;
    }
    // The result is sized up front so that each shifted byte is written in place; on a refusal it
    // is cleared, so a caller never gets a half-shifted text.
    esito.testo.resize(byte.size());
    for (std::size_t i = 0; i < byte.size(); ++i) {
        const long long c = static_cast<unsigned char>(byte[i]);
        // With a key of 3 and positions on, 'A' (65) at index 0 moves by 4 to 69 and at index 1 by
        // 5 to 70. CifraSalvaByte turns positions off, so every byte moves by the same base.
        const long long passo = base + (posizione ? static_cast<long long>(i) + 1 : 0);
        const long long nuovo = m == Modo::Scrivi ? c + passo : c - passo;
        const auto dove = [i] { return std::to_string(i + 1); };
        // A negative base can push a code below 32 when scrambling. Unscrambling accepts any
        // result from 0 to 255: byte 40 with a step of 50 gives -10 and is refused.
        if (m == Modo::Scrivi && nuovo > 255) {
            esito.errore = "Impossibile cifrare il testo: il carattere in posizione " + dove()
                           + " supererebbe il codice 255.";
        } else if (m == Modo::Scrivi && nuovo < 32) {
            esito.errore = "Impossibile cifrare il testo: il carattere in posizione " + dove()
                           + " diventerebbe un carattere di controllo.";
        } else if (m == Modo::Leggi && (nuovo < 0 || nuovo > 255)) {
            esito.errore = "Impossibile decifrare il testo: il carattere in posizione " + dove()
                           + " non risulta cifrato con questa chiave.";
        }
        // The first refused byte ends the loop, and the message names only its 1-based position.
        if (!esito.ok()) {
            esito.testo.clear();
            return esito;
        }
        esito.testo[i] = static_cast<char>(static_cast<unsigned char>(nuovo));
    }
    return esito;
}

// On a refusal this throws ErroreNumerato 5 carrying the reason; otherwise the cp1252 bytes are
// turned back into UTF-8.
std::string testoOErrore(EsitoCifra esito)
{
    if (!esito.ok())
        throw ErroreNumerato(5, esito.errore);
    return cp1252::toUtf8(esito.testo);
}

} // namespace

EsitoCifra CifraByte(std::string_view byte, std::string_view modo, int chiave)
{
    return sposta(byte, modo, chiave, true);
}

EsitoCifra CifraSalvaByte(std::string_view byte, std::string_view modo)
{
    return sposta(byte, modo, ChiaveSalva(), false);
}

EsitoCifra CifraSalvaByte(std::string_view byte, std::string_view modo, int chiave)
{
    return sposta(byte, modo, chiave, false);
}

std::string Cifra(std::string_view testo, std::string_view modo, int chiave)
{
    return testoOErrore(CifraByte(cp1252::fromUtf8(testo), modo, chiave));
}

std::string CifraSalva(std::string_view testo, std::string_view modo)
{
    return testoOErrore(CifraSalvaByte(cp1252::fromUtf8(testo), modo));
}

// This reads the cycle setting on every call; the three-argument CifraSalvaByte lets a backup
// reuse one shift.
int ChiaveSalva() { return ChiaveSalva(CicloSalva()); }

int CicloSalva()
{
    int ciclo = settingInt(Setting::CicloSalva);
    if (ciclo < 1) // a cycle of 0 or less would never end the subtraction
        ciclo = std::stoi(settingDefault(Setting::CicloSalva));
    return ciclo;
}

int ChiaveSalva(int ciclo)
{
    const long n = dich().NumRigaSalva;
    // With a cycle of 5: counter 3 gives 3, 5 gives 5, 6 gives (5 % 5) + 1 = 1, and 12 gives 11 %
    // 5 + 1 = 2. A counter of 0 or less is returned as it is.
    if (n <= ciclo)
        return static_cast<int>(n);
    return static_cast<int>((n - 1) % ciclo + 1);
}

} // namespace vel::Funzioni
