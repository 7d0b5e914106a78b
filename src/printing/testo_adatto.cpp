// Texts fitted between their place and the right margin.
#include "printing/testo_adatto.h"

#include "archivio/testi_stampati.h"
#include "common/errori.h"
#include "pdf/core/ostrel.h"
#include "platform/cp1252.h"
#include "platform/testo_normale.h"

#include <cmath>
#include <string_view>

namespace vel::stampa {

namespace {

constexpr float kTolleranza = 1e-4f;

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

void Penna::Scrivi(const stampati::Testo &t, const std::string &testo, float dy)
{
    const std::string font = NomeFamiglia(t.carattere.famiglia);
    Carattere(font, 0, 0);
    Carattere(font, t.carattere.punti, t.carattere.stile);
    Spazio spazio = t.spazio;
    if (spazio.fondo > 0)
        spazio.fondo += dy;
    Testo(t.x, t.y + dy, testo, spazio);
}

bool Penna::Entra(float x, const std::string &testo, float limite)
{
    std::string copia;
    return w_.TextLength(cp1252::fromUtf8(SuUnaRiga(SeparatoriACapo(testo, copia)))) <= limite - x + kTolleranza;
}

Impaginato Penna::Adatta(float x, float y, const std::string &byteTesto, const Spazio &spazio)
{
    return Impagina(byteTesto, x, y, punti_, spazio, [this](std::string_view pezzo) {
        return w_.TextLength(std::string(pezzo));
    });
}

namespace {

// A text as a message quotes it: as the layout reads it (Letto), so that a
// control character stored in it shows as the blank it reads as (the
// reason names it by its code) and a NUL cannot end the message there.
std::string Citato(const std::string &testo)
{
    std::string copia;
    return std::string(Letto(testo, copia));
}

} // namespace

void TroppoLungo(const std::string &testo, int inEccesso)
{
    const std::string quanto = inEccesso <= 0    ? std::string()
                               : inEccesso == 1 ? " di 1 carattere"
                                                : " di " + std::to_string(inEccesso) + " caratteri";
    throw ErroreNumerato(6, "Il testo \"" + Citato(testo) + "\" è troppo lungo" + quanto +
                                " per stare per intero nel suo spazio del documento: accorcialo e stampa di nuovo.");
}

void NonStampabile(const std::string &testo, const std::string &carattere)
{
    // "Il carattere «Ș» non si può stampare nei documenti", after the text.
    std::string perche = testo::MessaggioCarattere(carattere);
    if (perche.rfind("Il ", 0) == 0)
        perche[0] = 'i';
    throw ErroreNumerato(6, "Nel testo \"" + Citato(testo) + "\" " + perche +
                                ": correggilo e stampa di nuovo.");
}

void SoloStampabili(const std::string &testo)
{
    const std::string carattere = testo::NonStampabile(testo);
    if (!carattere.empty())
        NonStampabile(testo, carattere);
}

std::string Proprieta(std::string_view utf8)
{
    std::string copia;
    return Ostrel::PropertyText(Letto(utf8, copia, true));
}

void Penna::Testo(float x, float y, const std::string &testo, const Spazio &spazio)
{
    SoloStampabili(testo);
    std::string copia;
    const std::string byte = cp1252::fromUtf8(SeparatoriACapo(testo, copia));
    const Impaginato imp = Adatta(x, y, byte, spazio);
    if (imp.righe.size() == 1 && imp.punti == punti_) {
        w_.DrawText(x, y, imp.righe.front(), 1);
        return;
    }
    if (imp.oltre) {
        // Longer than its room holds (a value stored or imported that the
        // documents cannot print whole): its further lines would print over
        // what follows it on the page, and a cut would lose part of it. The
        // document is not written; the error names the text to shorten.
        // By how many characters: the fewest that, taken off its end, let
        // it print whole.
        // Found by halving: that many fewer fit, one fewer still does not.
        std::size_t sotto = 0, sopra = byte.size();
        while (sopra - sotto > 1) {
            const std::size_t m = sotto + (sopra - sotto) / 2;
            (Adatta(x, y, byte.substr(0, byte.size() - m), spazio).oltre ? sotto : sopra) = m;
        }
        TroppoLungo(cp1252::toUtf8(byte), static_cast<int>(sopra));
    }
    if (imp.punti != punti_)
        w_.SetFont(famiglia_, imp.punti, stile_);
    float riga = y;
    for (const std::string &linea : imp.righe) {
        if (!linea.empty())   // an empty line between two line breaks
            w_.DrawText(x, riga, linea, 1);
        riga += imp.interlinea;
    }
    if (imp.punti != punti_)
        w_.SetFont(famiglia_, punti_, stile_);
}

} // namespace vel::stampa
