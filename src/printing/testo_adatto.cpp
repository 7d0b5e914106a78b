// Texts fitted between their place and the right margin.
#include "printing/testo_adatto.h"

#include "pdf/core/ostrel.h"
#include "platform/cp1252.h"

#include <cmath>

namespace vel::stampa {

namespace {

constexpr float kTolleranza = 1e-4f;

// The text's lines at the width `larghezza`, broken at blanks; `misura`
// gives a piece's width. False when a word alone is wider than the line.
template <class Misura>
bool Spezza(const std::string &testo, float larghezza, Misura misura, std::vector<std::string> &righe)
{
    righe.clear();
    size_t inizio = testo.find_first_not_of(' ');
    while (inizio != std::string::npos) {
        // The furthest end of a word from which the piece still fits.
        size_t fine = std::string::npos;
        size_t p = inizio;
        while (p < testo.size()) {
            size_t finePar = testo.find(' ', p);
            if (finePar == std::string::npos)
                finePar = testo.size();
            if (misura(std::string_view(testo).substr(inizio, finePar - inizio)) > larghezza + kTolleranza)
                break;
            fine = finePar;
            p = testo.find_first_not_of(' ', finePar);
            if (p == std::string::npos)
                break;
        }
        if (fine == std::string::npos)
            return false;
        righe.push_back(testo.substr(inizio, fine - inizio));
        inizio = testo.find_first_not_of(' ', fine);
    }
    return true;
}

} // namespace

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

Impaginato Penna::Adatta(float x, const std::string &byteTesto, const Spazio &spazio)
{
    Impaginato r;
    r.punti = punti_;
    const float larghezza = spazio.limite - x;
    const float intera = w_.TextLength(byteTesto);
    if (intera <= larghezza + kTolleranza || punti_ <= 0) {
        r.righe.push_back(byteTesto);
        return r;
    }
    const int righe = std::max(1, spazio.righe);
    // The width of a piece at the size p, from its width in the current font.
    auto misuraA = [&](float p) {
        return [this, p](std::string_view pezzo) { return w_.TextLength(std::string(pezzo)) * p / punti_; };
    };
    std::vector<std::string> linee;
    // The current size on the lines the page leaves, then smaller sizes
    // half a point apart down to the floor.
    for (float p = punti_; p >= kCorpoMinimo - kTolleranza; p -= 0.5f) {
        if (righe == 1) {
            if (intera * p / punti_ <= larghezza + kTolleranza) {
                r.righe = {byteTesto};
                r.punti = p;
                return r;
            }
        } else if (Spezza(byteTesto, larghezza, misuraA(p), linee) && static_cast<int>(linee.size()) <= righe) {
            r.righe = linee;
            r.punti = p;
            return r;
        }
    }
    // Still too long at the floor: smaller still rather than cut.
    for (float p = kCorpoMinimo; p > 0.5f; p *= 0.95f) {
        const float passo = p;
        if (righe == 1 || !Spezza(byteTesto, larghezza, misuraA(passo), linee) ||
            static_cast<int>(linee.size()) > righe) {
            if (righe == 1 && intera * passo / punti_ <= larghezza + kTolleranza) {
                r.righe = {byteTesto};
                r.punti = passo;
                return r;
            }
            continue;
        }
        r.righe = linee;
        r.punti = passo;
        return r;
    }
    r.righe = {byteTesto};
    r.punti = punti_ * larghezza / intera;
    return r;
}

void Penna::Testo(float x, float y, const std::string &testo, const Spazio &spazio)
{
    const std::string byte = cp1252::fromUtf8(testo);
    const Impaginato imp = Adatta(x, byte, spazio);
    if (imp.punti == punti_ && imp.righe.size() == 1) {
        w_.DrawText(x, y, imp.righe.front(), 1);
        return;
    }
    if (imp.punti != punti_)
        w_.SetFont(famiglia_, imp.punti, stile_);
    float riga = y;
    for (const std::string &linea : imp.righe) {
        w_.DrawText(x, riga, linea, 1);
        riga += spazio.interlinea;
    }
    if (imp.punti != punti_)
        w_.SetFont(famiglia_, punti_, stile_);
}

} // namespace vel::stampa
