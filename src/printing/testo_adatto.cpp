// Texts fitted between their place and the right margin.
#include "printing/testo_adatto.h"

#include "common/errori.h"
#include "pdf/core/fontmetrics.h"
#include "pdf/core/ostrel.h"
#include "platform/cp1252.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace vel::stampa {

namespace {

constexpr float kTolleranza = 1e-4f;
constexpr float kCmPerPunto = 2.54f / 72.0f;
// How far the letters of the standard fonts reach above and below their
// base line, as a fraction of the size (generous, as a viewer boxes a word).
constexpr float kSalita = 0.8f;
constexpr float kDiscesa = 0.24f;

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
// ends with a blank. However wide its characters, a text of n characters
// needs no more than the room of n of the widest one.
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

const std::array<int16_t, 256> &Tabella(const std::string &famiglia, int stile)
{
    namespace m = vel::pdf::fontmetrics;
    const bool grassetto = stile & 1;
    const bool corsivo = stile & 2;
    if (famiglia == "Times")
        return grassetto ? (corsivo ? m::TimesBoldItalic : m::TimesBold) : (corsivo ? m::TimesItalic : m::TimesRegular);
    return grassetto ? (corsivo ? m::ArialBoldItalic : m::ArialBold) : (corsivo ? m::ArialItalic : m::ArialRegular);
}

} // namespace

float Sopra(float y, float punti)
{
    return y - kSalita * punti * kCmPerPunto - 0.02f;
}

int LarghezzaMassima(const std::string &famiglia, int stile)
{
    const auto &t = Tabella(famiglia, stile);
    int massimo = 0;
    // Every character a text can hold: cp1252 from the blank on (a
    // character outside it prints as "?").
    for (int c = 32; c < 256; ++c)
        massimo = std::max<int>(massimo, t[static_cast<size_t>(c)]);
    return massimo;
}

void Penna::Carattere(const std::string &famiglia, float punti, int stile)
{
    w_.SetFont(famiglia, punti, stile);
    famiglia_ = famiglia;
    stile_ = stile;
    if (punti != 0)
        punti_ = punti;
    if (punti_ == 0)
        punti_ = 10;
}

namespace {

const char *NomeFamiglia(Famiglia f)
{
    return f == Famiglia::Times ? "Times" : "Arial";
}

} // namespace

void Penna::Carattere(const Stile &stile)
{
    Carattere(NomeFamiglia(stile.famiglia), static_cast<float>(stile.punti), stile.stile);
}

void Penna::Scrivi(float x, float y, const std::string &testo, const Stile &stile, const Spazio &spazio)
{
    const std::string font = NomeFamiglia(stile.famiglia);
    if (stile.famiglia != Famiglia::Invariata)
        Carattere(font, 0, 0);
    if (stile.punti > 0)
        Carattere(font, static_cast<float>(stile.punti), stile.stile);
    Testo(x, y, testo, spazio);
}

void Scrivi(Ostrel &w, float x, float y, const std::string &testo, const Stile &stile)
{
    const std::string font = NomeFamiglia(stile.famiglia);
    if (stile.famiglia != Famiglia::Invariata)
        w.SetFont(font, 0, 0);
    if (stile.punti > 0)
        w.SetFont(font, static_cast<float>(stile.punti), stile.stile);
    w.DrawText(x, y, cp1252::fromUtf8(testo), 1);
}

bool Penna::Entra(float x, const std::string &testo, float limite)
{
    return w_.TextLength(cp1252::fromUtf8(testo)) <= limite - x + kTolleranza;
}

Impaginato Penna::Adatta(float x, float y, const std::string &byteTesto, const Spazio &spazio)
{
    // Blanks at the end print nothing and take no room.
    std::string_view testo(byteTesto);
    while (!testo.empty() && testo.back() == ' ')
        testo.remove_suffix(1);

    Impaginato r;
    r.punti = punti_;
    const float larghezza = spazio.limite - x;
    const float intera = w_.TextLength(std::string(testo));
    if (punti_ <= 0 || intera <= larghezza + kTolleranza) {
        r.righe.emplace_back(testo);
        return r;
    }
    // The distance of the lines and how many the room holds at the size p.
    auto interlinea = [&](float p) {
        if (spazio.fondo > 0 || spazio.interlinea <= 0)
            return kInterlineaRelativa * p * kCmPerPunto;
        return std::max(spazio.interlinea * p / punti_, p * kCmPerPunto);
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
    // The width of a piece at the size p, from its width in the current font.
    auto misuraA = [this](float p) {
        return [this, p](std::string_view pezzo) { return w_.TextLength(std::string(pezzo)) * p / punti_; };
    };
    // The sizes tried: the text's own, then half a point smaller each time,
    // down to the floor.
    std::vector<float> corpi;
    for (float p = punti_; p > kCorpoMinimo + kTolleranza; p -= 0.5f)
        corpi.push_back(p);
    corpi.push_back(std::min(punti_, kCorpoMinimo));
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
    // Then character by character, which always holds a text as long as
    // the limits allow.
    for (const float p : corpi) {
        if (PerCaratteri(testo, larghezza, misuraA(p), righeA(p), linee))
            return esito(p, std::move(linee), false);
    }
    // Longer than the limits: at the floor, on the lines it needs.
    const float p = corpi.back();
    PerParole(testo, larghezza, misuraA(p), 0, linee);
    return esito(p, std::move(linee), true);
}

void TroppoLungo(const std::string &testo)
{
    throw ErroreNumerato(6, "Il testo \"" + testo +
                                "\" è troppo lungo per stare per intero nel suo spazio del documento: "
                                "accorcialo e stampa di nuovo.");
}

void Penna::Testo(float x, float y, const std::string &testo, const Spazio &spazio)
{
    const std::string byte = cp1252::fromUtf8(testo);
    const Impaginato imp = Adatta(x, y, byte, spazio);
    if (imp.righe.size() == 1 && imp.punti == punti_) {
        w_.DrawText(x, y, imp.righe.front(), 1);
        return;
    }
    if (imp.oltre) {
        // Longer than any accepted value (stored before the limits): its
        // further lines would print over what follows it on the page, and
        // a cut would lose part of it. The document is not written; the
        // error names the text to shorten.
        TroppoLungo(cp1252::toUtf8(byte));
    }
    if (imp.punti != punti_)
        w_.SetFont(famiglia_, imp.punti, stile_);
    float riga = y;
    for (const std::string &linea : imp.righe) {
        w_.DrawText(x, riga, linea, 1);
        riga += imp.interlinea;
    }
    if (imp.punti != punti_)
        w_.SetFont(famiglia_, punti_, stile_);
}

} // namespace vel::stampa
