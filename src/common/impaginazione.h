#pragma once
// How a text is laid out in its room on a printed page, and how wide it is
// there: the one rule the documents print by and the windows and imports
// judge a value by, so that what a box accepts is what the documents print
// whole.
//
// A text begins where its place on the page says and ends before the right
// margin (or before the next word or rule of its template): a text that
// fits prints as it is; a longer one wraps at its blanks onto the lines the
// page leaves free below it, printing smaller where that is needed, down to
// a floor of 6 points that nothing goes below. Nothing is ever cut: a text
// its room cannot hold even at the floor is not printed at all.
//
// A line break in a text (a multi-line description, or an address stored
// with CR LF) starts a new line where the room has more than one line at the
// size tried and the text so broken fits there; elsewhere it prints as a
// blank between the words. A tab prints as a blank, CR LF or a lone CR as a
// line break, as the boxes would have normalised them; so does a stored
// line or paragraph separator (U+2028, U+2029), read while the text is
// still UTF-8 (SeparatoriACapo). No line of a layout holds a control byte.
//
// Widths are those of the PDF writer's own standard fonts (the tables of
// pdf/core/fontmetrics.h, which Ostrel::TextLength sums), in centimetres.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vel::stampa {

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
// Centimetres in a point.
inline constexpr float kCmPerPunto = 2.54f / 72.0f;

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
constexpr Spazio FinoA(float x) { return Spazio{x, 1, 0, 0}; }
// Up to the right margin, on n lines `interlinea` apart.
constexpr Spazio Righe(int n, float interlinea) { return Spazio{kMargineDestro, n, interlinea, 0}; }
// Up to `limite`, on every line whose letters stay above `fondo`.
constexpr Spazio FinoAlFondo(float fondo, float limite = kMargineDestro) { return Spazio{limite, 1, 0, fondo}; }

// How far the letters of the standard fonts reach above and below their
// base line, as a fraction of the size (generous, as a viewer boxes a word).
inline constexpr float kSalita = 0.8f;
inline constexpr float kDiscesa = 0.24f;

// The lowest point a text may reach so that it stays clear of an item whose
// base line is at y and whose size is `punti` (its letters rise 0.8 of the
// size above the base line).
constexpr float Sopra(float y, float punti)
{
    return y - kSalita * punti * kCmPerPunto - 0.02f;
}

// How a text is laid out in its room: its lines (Windows-1252 bytes), the
// size they print at and the distance of their base lines. `oltre` when the
// text needs more lines than its room has even at the floor: it cannot be
// printed whole there.
struct Impaginato {
    std::vector<std::string> righe;
    float punti = 0;
    float interlinea = 0;
    bool oltre = false;
};

// A text (UTF-8 or Windows-1252 bytes alike) as the layout takes it: a tab
// is a blank, CR LF or a lone CR a line break (as the boxes would have
// normalised them); the blanks and line breaks at its end take no room, nor
// does a run of them before its first word that holds a line break.
// `copia` keeps the text when it had to change.
std::string_view ComeStampa(std::string_view testo, std::string &copia);
// A text (UTF-8) with each stored line or paragraph separator (U+2028,
// U+2029) the line break it stands for, "\n", as the boxes would have
// normalised it, so that ComeStampa reads it like any other: what every
// text a document prints goes through before it becomes the writer's
// bytes, where the separator would be a letter the fonts lack. `copia`
// keeps the text when it had to change.
std::string_view SeparatoriACapo(std::string_view utf8, std::string &copia);
// A text as the layout takes it where it has one line only (a form field,
// a list's caption): as ComeStampa reads it, its line breaks blanks.
std::string SuUnaRiga(std::string_view testo);
// A text (UTF-8) as a page or a file's properties receive it where a
// character the documents refuse cannot refuse it (a list, a property): as
// ComeStampa reads it (SuUnaRiga with `unaRiga`), a stored line or
// paragraph separator a line break (SeparatoriACapo), every other control
// character (C0, DEL, C1) a blank too, so that one stored by an older
// version, by hand or in a restored backup neither reaches the file nor
// joins the words around it. `copia` keeps the text when it had to change.
std::string_view Letto(std::string_view utf8, std::string &copia, bool unaRiga = false);

// The width of a piece of text (Windows-1252 bytes) at the size the layout
// starts from, in centimetres.
using Misura = std::function<float(std::string_view)>;

// The layout of a text (Windows-1252 bytes; blanks and line breaks at its
// end take no room) beginning at x on the base line y, at `punti` points and
// smaller, in its room. `misura` gives widths at `punti`, of pieces that
// hold no control byte.
Impaginato Impagina(std::string_view byteTesto, float x, float y, float punti, const Spazio &spazio,
                    const Misura &misura);

// The width, in centimetres, of a text (Windows-1252 bytes) in the PDF
// writer's standard font of that family and style at `punti` points: what
// Ostrel::TextLength gives on the centimetre scale. Famiglia::Invariata
// stands for Arial.
float Larghezza(Famiglia famiglia, int stile, float punti, std::string_view byteTesto);

// A font as printed: family, size and style, all given.
struct Carattere {
    Famiglia famiglia = Famiglia::Arial;
    float punti = 10;
    int stile = 0;
};

// The sum of the writer's widths of a text (Windows-1252 bytes) in the
// font's table, in thousandths of the size: what a line's width is made of
// (a tab, CR or line break counted as the blank it is on one line).
int64_t SommaLarghezze(const Carattere &carattere, std::string_view byteTesto);
// True when a text whose widths sum to `somma` (SommaLarghezze; blanks at
// its end may be counted too) prints on the first line of its room at its
// own size, as the layout finds it: such a text prints whole as it is.
bool EntraInUnaRiga(int64_t somma, const Carattere &carattere, float x, const Spazio &spazio);

// The layout of a text (UTF-8) printed in `carattere` at x, y in its room,
// measured with the writer's own widths. The same lines, size and verdict
// as the layout above with a measure of Larghezza, found in one pass over
// the text's widths at each size (a size its room cannot hold the text at
// even in the widths of its letters alone is not tried).
Impaginato Impagina(const std::string &testo, const Carattere &carattere, float x, float y, const Spazio &spazio);
// True when the text (Windows-1252 bytes) holds its room: what `oltre` of
// its layout says, without making its lines.
bool Entra(std::string_view byteTesto, const Carattere &carattere, float x, float y, const Spazio &spazio);

// The room of a text at the floor: the width of its lines, added up, in
// centimetres (what the letters of a text at 6 points may fill at most).
float Capienza(const Carattere &carattere, float x, float y, const Spazio &spazio);

// How a value stands in the documents that print it (archivio/
// testi_stampati.h judges it).
struct Giudizio {
    bool stampato = false;    // some document prints it
    bool entra = true;        // every document prints it whole
    std::string documento;    // where it is too long, or where its room is tightest
    int inEccesso = 0;        // characters to take off its end for it to print whole
                              // (-1: not enough alone: the values beside it are long too)
    int ancora = 0;           // about how many more characters of its kind it takes
    std::string carattere;    // the first letter the documents cannot print (UTF-8), "" when none;
                              // when set, `entra` is false
};

} // namespace vel::stampa
