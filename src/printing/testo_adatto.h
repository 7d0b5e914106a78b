#pragma once
// Every text a document writes begins where its place on the page says and
// ends before the right margin (or before the next item of its row): the
// layout of common/impaginazione.h, which the windows and the imports judge
// a value by as well. A text its room cannot hold even at the floor (a
// value stored or imported longer than prints whole) is neither cut nor
// printed over what follows it: the document is not written, and the error
// says which text to shorten. A text holding a character the fonts cannot
// print is refused the same way, naming the character, never printed as
// "?".
//
// A Penna wraps the writer of one document and keeps the font in force, so
// that a text printed smaller leaves the next text with the font it asked for.
#include "common/impaginazione.h"

#include <string>
#include <string_view>
#include <vector>

namespace vel {
class Ostrel;
namespace stampati {
struct Testo;
}
namespace stampa {

// The room of a label that stands before its value: its letters end a hair
// before the value begins (the blanks at its end take no room).
inline constexpr float kStaccoEtichetta = 0.05f;
constexpr Spazio Etichetta(float xValore) { return FinoA(xValore - kStaccoEtichetta); }

class Penna {
public:
    explicit Penna(Ostrel &w) : w_(w) {}

    // The writer's SetFont, remembered: size 0 keeps the current size.
    void Carattere(const std::string &famiglia, float punti, int stile);
    // The style's family with its size and style (a Times or Arial style).
    void Carattere(const Stile &stile);
    // The style (a family chosen first, then a size above 0 with its
    // style), then the text, fitted.
    void Scrivi(float x, float y, const std::string &testo, const Stile &stile, const Spazio &spazio = {});
    // A text (UTF-8) in the current font, beginning at x on the base line y,
    // fitted into its room.
    void Testo(float x, float y, const std::string &testo, const Spazio &spazio = {});
    // One of the texts that carry the archives' values (archivio/
    // testi_stampati.h): its font, its place (`dy` centimetres lower) and its
    // room.
    void Scrivi(const stampati::Testo &t, const std::string &testo, float dy = 0);

    // The layout Testo would print, for a text in Windows-1252 bytes (for the
    // documents that choose between layouts of their own).
    Impaginato Adatta(float x, float y, const std::string &byteTesto, const Spazio &spazio);
    // True when the text (UTF-8) fits on one line at the current size.
    bool Entra(float x, const std::string &testo, float limite = kMargineDestro);

private:
    Ostrel &w_;
    std::string famiglia_;
    float punti_ = 0;
    int stile_ = 0;
};

// Refuses the document of a text (UTF-8) that does not hold its room even at
// the floor: the error names it, for the user to shorten, and says by how
// many characters at its end (0: not said).
[[noreturn]] void TroppoLungo(const std::string &testo, int inEccesso = 0);

// Refuses the document of a text (UTF-8) holding a character the
// documents' fonts cannot print (it would print as "?"), as a text too long
// is refused: the error names the text (as the layout reads it, a control
// character a blank) and the character.
[[noreturn]] void NonStampabile(const std::string &testo, const std::string &carattere);
// Refuses it (NonStampabile) when the text holds such a character.
void SoloStampabili(const std::string &testo);

// A property of a document's or a list's file (its title, author, creator,
// producer: UTF-8) as it reads on its one line (Letto) in the bytes the
// writer's property members take (Ostrel::PropertyText).
std::string Proprieta(std::string_view utf8);

} // namespace stampa
} // namespace vel
