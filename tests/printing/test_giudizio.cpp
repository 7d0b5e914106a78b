// The judgement of printed values: the layout the judgement takes is the
// plain layout, found faster; the line under a box and the save agree on
// every value at the edge of its room, with and without the values beside
// it; an import names the fields that make a text too long, and the letters
// the fonts cannot print.
#include "archivio/testi_stampati.h"
#include "common/impaginazione.h"
#include "platform/cp1252.h"
#include "utilities/importazioni.h"
#include "utilities/importazioni_comuni.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace veltest {
namespace {

namespace S = vel::stampati;
namespace st = vel::stampa;
using S::Archivio;

// ---- The layout ------------------------------------------------------------------------

// A text of n characters as values hold them: words of varied lengths,
// single and double blanks, now and then a word longer than a line, capital
// and small letters, digits, accented letters and the widest glyphs.
std::string testoVario(std::mt19937 &g, int n)
{
    static const std::string lettere[] = {"A", "B", "C", "M", "W", "I", "l", "i", "e", "o", "1", "0", ".", ",",
                                          "'", "-", "À", "È", "ò", "€", "@", "—", "ß", "Æ"};
    std::string r;
    int k = 0;
    while (k < n) {
        const int parola = g() % 20 == 0 ? 20 + static_cast<int>(g() % 80) : 1 + static_cast<int>(g() % 12);
        for (int i = 0; i < parola && k < n; ++i, ++k)
            r += lettere[g() % std::size(lettere)];
        if (k < n) {
            r += ' ';
            ++k;
            if (g() % 7 == 0 && k < n) {
                r += ' ';
                ++k;
            }
        }
    }
    if (g() % 5 == 0)
        r += "  ";
    return r;
}

// The plain layout, measured piece by piece with the writer's widths.
st::Impaginato semplice(const std::string &testo, const st::Carattere &c, float x, float y, const st::Spazio &s)
{
    const std::string byte = vel::cp1252::fromUtf8(testo);
    return st::Impagina(byte, x, y, c.punti, s, [&c](std::string_view pezzo) {
        return st::Larghezza(c.famiglia, c.stile, c.punti, pezzo);
    });
}

TEST(ImpaginazioneVeloce, GivesThePlainLayoutInEveryRoomOfTheCatalogue)
{
    std::mt19937 g(20261213);
    int confronti = 0, oltre = 0, piuRighe = 0;
    for (const S::Testo &t : S::Catalogo()) {
        for (const int n : {5, 30, 70, 120, 250, 600}) {
            for (int k = 0; k < 4; ++k) {
                const std::string testo = testoVario(g, n);
                const st::Impaginato a = semplice(testo, t.carattere, t.x, t.y, t.spazio);
                const st::Impaginato b = st::Impagina(testo, t.carattere, t.x, t.y, t.spazio);
                SCOPED_TRACE(std::to_string(static_cast<int>(t.chiave)) + ": " + testo);
                ASSERT_EQ(a.righe, b.righe);
                ASSERT_EQ(a.punti, b.punti);
                ASSERT_EQ(a.interlinea, b.interlinea);
                ASSERT_EQ(a.oltre, b.oltre);
                ASSERT_EQ(st::Entra(vel::cp1252::fromUtf8(testo), t.carattere, t.x, t.y, t.spazio), !a.oltre);
                ++confronti;
                oltre += a.oltre;
                piuRighe += a.righe.size() > 1;
            }
        }
    }
    // Texts of every kind: on one line, wrapped, and too long.
    EXPECT_GT(oltre, confronti / 10);
    EXPECT_GT(piuRighe, confronti / 10);
}

// Rooms the catalogue does not have: narrow ones a letter does not fit,
// rooms of a few lines, sizes between the floor and the catalogue's.
TEST(ImpaginazioneVeloce, GivesThePlainLayoutInRoomsOfEveryShape)
{
    std::mt19937 g(7);
    const st::Spazio spazi[] = {st::FinoA(2.3f),      st::FinoA(1.05f),          st::Righe(3, 0.4f),
                                st::Righe(2, 0.2f),   st::FinoAlFondo(12.0f),   st::FinoAlFondo(10.6f, 6.0f),
                                st::FinoAlFondo(10.2f), st::Spazio{}};
    for (const st::Spazio &s : spazi)
        for (const auto f : {st::Famiglia::Arial, st::Famiglia::Times})
            for (const int stile : {0, 1, 2, 3})
                for (const float punti : {6.0f, 7.5f, 9.0f, 12.0f, 14.0f, 20.0f})
                    for (const int n : {1, 3, 15, 60, 200}) {
                        const std::string testo = testoVario(g, n);
                        const st::Carattere c{f, punti, stile};
                        const st::Impaginato a = semplice(testo, c, 1.0f, 10.0f, s);
                        const st::Impaginato b = st::Impagina(testo, c, 1.0f, 10.0f, s);
                        SCOPED_TRACE(testo);
                        ASSERT_EQ(a.righe, b.righe);
                        ASSERT_EQ(a.punti, b.punti);
                        ASSERT_EQ(a.interlinea, b.interlinea);
                        ASSERT_EQ(a.oltre, b.oltre);
                    }
}

} // namespace
} // namespace veltest
