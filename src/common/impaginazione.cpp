// Texts laid out in their rooms: lines broken at blanks, sizes brought down
// to the floor, widths from the writer's font tables.
#include "common/impaginazione.h"

#include "pdf/core/fontmetrics.h"
#include "platform/cp1252.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace vel::stampa {

namespace {

constexpr float kTolleranza = 1e-4f;

// The text's lines at the width `larghezza`, broken at blanks; a word wider
// than a whole line is broken where the line is full. `misura` gives a
// piece's width. False when more than `massimo` lines are needed (0: any
// number).
template <class Misura>
bool PerParole(std::string_view testo, float larghezza, Misura misura, size_t massimo,
               std::vector<std::string> &righe)
{
    righe.clear();
    std::string riga;
    auto chiudi = [&] {
        righe.push_back(riga);
        riga.clear();
        return massimo == 0 || righe.size() <= massimo;
    };
    size_t p = testo.find_first_not_of(' ');
    while (p != std::string_view::npos) {
        size_t fine = testo.find(' ', p);
        if (fine == std::string_view::npos)
            fine = testo.size();
        std::string_view parola = testo.substr(p, fine - p);
        p = testo.find_first_not_of(' ', fine);
        if (!riga.empty()) {
            const std::string unita = riga + " " + std::string(parola);
            if (misura(unita) <= larghezza + kTolleranza) {
                riga = unita;
                continue;
            }
            if (!chiudi())
                return false;
        }
        // The word begins a line: as much of it as the line holds.
        while (misura(parola) > larghezza + kTolleranza) {
            size_t n = 1;
            while (n < parola.size() && misura(parola.substr(0, n + 1)) <= larghezza + kTolleranza)
                ++n;
            riga = std::string(parola.substr(0, n));
            if (!chiudi())
                return false;
            parola.remove_prefix(n);
        }
        riga = std::string(parola);
    }
    if (!riga.empty() && !chiudi())
        return false;
    return true;
}

// The text's lines filled character by character: a line ends where the
// next character no longer fits, whatever it is, and no line begins or
// ends with a blank.
template <class Misura>
bool PerCaratteri(std::string_view testo, float larghezza, Misura misura, size_t massimo,
                  std::vector<std::string> &righe)
{
    righe.clear();
    size_t p = testo.find_first_not_of(' ');
    while (p != std::string_view::npos) {
        size_t n = 1;
        while (p + n < testo.size() && misura(testo.substr(p, n + 1)) <= larghezza + kTolleranza)
            ++n;
        std::string riga(testo.substr(p, n));
        while (!riga.empty() && riga.back() == ' ')
            riga.pop_back();
        righe.push_back(riga);
        if (massimo != 0 && righe.size() > massimo)
            return false;
        p = testo.find_first_not_of(' ', p + n);
    }
    return true;
}

const std::array<int16_t, 256> &Tabella(Famiglia famiglia, int stile)
{
    namespace m = vel::pdf::fontmetrics;
    const bool grassetto = stile & 1;
    const bool corsivo = stile & 2;
    if (famiglia == Famiglia::Times)
        return grassetto ? (corsivo ? m::TimesBoldItalic : m::TimesBold) : (corsivo ? m::TimesItalic : m::TimesRegular);
    return grassetto ? (corsivo ? m::ArialBoldItalic : m::ArialBold) : (corsivo ? m::ArialItalic : m::ArialRegular);
}

} // namespace

float Larghezza(Famiglia famiglia, int stile, float punti, std::string_view byteTesto)
{
    const auto &t = Tabella(famiglia, stile);
    int64_t somma = 0;
    for (const char c : byteTesto)
        somma += t[static_cast<unsigned char>(c)];
    // As the writer sums it: thousandths of the size, points to centimetres.
    return float(somma) * punti / 1000.0f / (72.0f / 2.54f);
}

Impaginato Impagina(std::string_view testo, float x, float y, float punti, const Spazio &spazio, const Misura &misura)
{
    // Blanks at the end print nothing and take no room.
    while (!testo.empty() && testo.back() == ' ')
        testo.remove_suffix(1);

    Impaginato r;
    r.punti = punti;
    const float larghezza = spazio.limite - x;
    if (punti <= 0 || misura(testo) <= larghezza + kTolleranza) {
        r.righe.emplace_back(testo);
        return r;
    }
    // The distance of the lines and how many the room holds at the size p.
    auto interlinea = [&](float p) {
        if (spazio.fondo > 0 || spazio.interlinea <= 0)
            return kInterlineaRelativa * p * kCmPerPunto;
        return std::max(spazio.interlinea * p / punti, p * kCmPerPunto);
    };
    auto righeA = [&](float p) -> size_t {
        // The room below the first base line: down to the floor of the room
        // less the letters' descent, or the lines asked for.
        const float fascia = spazio.fondo > 0 ? spazio.fondo - y - kDiscesa * p * kCmPerPunto
                                              : static_cast<float>(std::max(1, spazio.righe) - 1) * spazio.interlinea;
        if (fascia <= 0)
            return 1;
        return 1 + static_cast<size_t>(std::floor(fascia / interlinea(p) + kTolleranza));
    };
    // The width of a piece at the size p, from its width at the text's size.
    auto misuraA = [&misura, punti](float p) {
        return [&misura, p, punti](std::string_view pezzo) { return misura(pezzo) * p / punti; };
    };
    // The sizes tried: the text's own, then half a point smaller each time,
    // down to the floor.
    std::vector<float> corpi;
    for (float p = punti; p > kCorpoMinimo + kTolleranza; p -= 0.5f)
        corpi.push_back(p);
    corpi.push_back(std::min(punti, kCorpoMinimo));
    auto esito = [&](float p, std::vector<std::string> &&linee, bool oltre) {
        r.righe = std::move(linee);
        r.punti = p;
        r.interlinea = interlinea(p);
        r.oltre = oltre;
        return r;
    };
    std::vector<std::string> linee;
    // Broken at the blanks, on the lines of the room, the largest size that
    // holds the text.
    for (const float p : corpi) {
        if (PerParole(testo, larghezza, misuraA(p), righeA(p), linee))
            return esito(p, std::move(linee), false);
    }
    // Then character by character, which holds a long word the blanks
    // could not.
    for (const float p : corpi) {
        if (PerCaratteri(testo, larghezza, misuraA(p), righeA(p), linee))
            return esito(p, std::move(linee), false);
    }
    // Too long for its room: at the floor, on the lines it would need.
    const float p = corpi.back();
    PerParole(testo, larghezza, misuraA(p), 0, linee);
    return esito(p, std::move(linee), true);
}

Impaginato Impagina(const std::string &testo, const Carattere &carattere, float x, float y, const Spazio &spazio)
{
    const std::string byte = cp1252::fromUtf8(testo);
    return Impagina(byte, x, y, carattere.punti, spazio, [&carattere](std::string_view pezzo) {
        return Larghezza(carattere.famiglia, carattere.stile, carattere.punti, pezzo);
    });
}

} // namespace vel::stampa
