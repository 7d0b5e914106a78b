#pragma once
// Every text a document writes begins where its place on the page says and
// ends before the right margin (or before the next item of its row): a text
// that fits prints as it is; a longer one wraps at its blanks onto the lines
// the page leaves free below it, and when those are not enough it prints
// smaller, down to a floor. Nothing is ever cut.
//
// A Penna wraps the writer of one document and keeps the font in force, so
// that a text printed smaller leaves the next text with the font it asked for.
#include <string>
#include <vector>

namespace vel {
class Ostrel;
namespace stampa {

// The right margin of every document page and of the templates' drawing,
// in centimetres from the left edge of the A4 page.
inline constexpr float kMargineDestro = 20.0f;
// The smallest size a long text is brought down to, in points.
inline constexpr float kCorpoMinimo = 5.0f;

// The font of a text: the family, the size in points and the style (0
// regular, 1 bold, 2 italic, 3 both).
enum class Famiglia {
    Invariata, // no family chosen: a size sets Arial, no size keeps the font in force
    Times,
    Arial,
};
struct Stile {
    Famiglia famiglia = Famiglia::Invariata;
    int punti = 0;  // 0 keeps size and style
    int stile = 0;
};
inline constexpr Stile Times(int punti, int stile) { return {Famiglia::Times, punti, stile}; }
inline constexpr Stile Arial(int punti, int stile) { return {Famiglia::Arial, punti, stile}; }
// Size and style in Arial without choosing the family first.
inline constexpr Stile Corpo(int punti, int stile) { return {Famiglia::Invariata, punti, stile}; }
// The font in force.
inline constexpr Stile Invariato() { return {}; }

// Where a text may go: it ends before `limite`; with `righe` above 1 it
// may take that many lines, `interlinea` centimetres apart.
struct Spazio {
    float limite = kMargineDestro;
    int righe = 1;
    float interlinea = 0;
};
// The room up to x on the same line.
inline Spazio FinoA(float x) { return Spazio{x, 1, 0}; }
// Up to the right margin, on n lines `interlinea` apart.
inline Spazio Righe(int n, float interlinea) { return Spazio{kMargineDestro, n, interlinea}; }

// How a text is laid out in its room: its lines (Windows-1252 bytes) and
// the size they print at.
struct Impaginato {
    std::vector<std::string> righe;
    float punti = 0;
};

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

    // The layout Testo would print (for the documents that choose between
    // layouts of their own).
    Impaginato Adatta(float x, const std::string &byteTesto, const Spazio &spazio);
    bool Entra(float x, const std::string &testo, float limite = kMargineDestro);

private:
    Ostrel &w_;
    std::string famiglia_;
    float punti_ = 0;
    int stile_ = 0;
};

// The style, then a text (UTF-8) straight on a writer at x, y, not fitted
// (the landscape list lays out its own lines).
void Scrivi(Ostrel &w, float x, float y, const std::string &testo, const Stile &stile);

} // namespace stampa
} // namespace vel
