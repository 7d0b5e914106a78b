#pragma once
// Every text a document writes begins where its place on the page says and
// ends before the right margin (or before the next item of its row): a text
// that fits prints as it is; a longer one wraps at its blanks onto the lines
// the page leaves free below it, printing smaller where that is needed, down
// to a floor of 6 points that nothing goes below. Nothing is ever cut.
//
// The windows and the imports accept no value longer than what prints at
// the floor in the tightest room a document gives it (common/limiti_stampa.h),
// so an accepted value always finds its room. A longer one stored before
// those limits that does not fit its room even at the floor is neither cut
// nor printed over what follows it: the document is not written, and the
// error says which text to shorten.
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
// The left margin no text crosses.
inline constexpr float kMargineSinistro = 0.5f;
// The smallest size a text is brought down to, in points.
inline constexpr float kCorpoMinimo = 6.0f;
// The distance of two lines of a text wrapped in its room, as a multiple of
// the size it prints at.
inline constexpr float kInterlineaRelativa = 1.2f;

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

// Where a text may go: it ends before `limite`; below its first line it may
// take further lines, either `righe` in all, `interlinea` centimetres apart
// at the text's own size (closer, never closer than the size itself, when it
// prints smaller), or as many as stand, kInterlineaRelativa times the size
// apart, above `fondo`: the lowest point (centimetres from the top of the
// page) the letters of its last line may reach.
struct Spazio {
    float limite = kMargineDestro;
    int righe = 1;
    float interlinea = 0;
    float fondo = 0;
};
// The room up to x on the same line.
inline Spazio FinoA(float x) { return Spazio{x, 1, 0, 0}; }
// Up to the right margin, on n lines `interlinea` apart.
inline Spazio Righe(int n, float interlinea) { return Spazio{kMargineDestro, n, interlinea, 0}; }
// Up to `limite`, on every line whose letters stay above `fondo`.
inline Spazio FinoAlFondo(float fondo, float limite = kMargineDestro) { return Spazio{limite, 1, 0, fondo}; }

// How a text is laid out in its room: its lines (Windows-1252 bytes), the
// size they print at and the distance of their base lines. `oltre` when the
// text needs more lines than its room has even at the floor (a value longer
// than the limits allow, stored before them).
struct Impaginato {
    std::vector<std::string> righe;
    float punti = 0;
    float interlinea = 0;
    bool oltre = false;
};

// The lowest point a text may reach so that it stays clear of an item whose
// base line is at y and whose size is `punti` (its letters rise 0.8 of the
// size above the base line).
float Sopra(float y, float punti);

// The widest character of the font (thousandths of the size): what the
// limits of common/limiti_stampa.h count every character as.
int LarghezzaMassima(const std::string &famiglia, int stile);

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
// the floor: the error names it, for the user to shorten.
[[noreturn]] void TroppoLungo(const std::string &testo);

// The style, then a text (UTF-8) straight on a writer at x, y, not fitted
// (the landscape list lays out its own lines).
void Scrivi(Ostrel &w, float x, float y, const std::string &testo, const Stile &stile);

} // namespace stampa
} // namespace vel
