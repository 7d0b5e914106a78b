#pragma once
// Text as the user meant it, and the letters the documents cannot print.
//
// Whatever reaches a value (typed, pasted, imported) is normalised first:
// composed (Unicode NFC, so that an E followed by a combining acute accent
// is the É the code page has), every tab or other control character turned
// into one blank, every character that shows nothing removed (Ignorabile:
// the soft hyphen, zero-width spaces and joiners, direction marks, the word
// joiner, the byte-order mark, variation selectors, the Hangul fillers),
// every other blank the code page lacks (U+2000-U+200A, U+202F, U+205F,
// U+3000) turned into a plain blank. A multi-line text keeps its line
// breaks (as "\n").
//
// The documents' fonts write Windows-1252: a letter outside it cannot be
// printed as typed, and is named to the user instead of being turned into
// "?" (NonStampabile). Nor can a character that shows nothing, the soft
// hyphen included, though the code page has a byte for it.
#include <string>
#include <string_view>

namespace vel::testo {

// The text (UTF-8) composed, controls as blanks (a line break, CR LF
// included, as one), the characters that show nothing gone, other blanks
// plain.
std::string Normalizza(std::string_view utf8);
// The same for a multi-line text: line breaks (CR LF, CR, LF, and the
// Unicode line and paragraph separators) kept as "\n".
std::string NormalizzaRighe(std::string_view utf8);
// True when Normalizza leaves the text as it is (cheap for plain ASCII).
bool Normale(std::string_view utf8);

// The first character of the text (UTF-8) that the documents' fonts cannot
// print, as UTF-8 (a combining mark together with the letter it sits on),
// or "" when every character prints. A tab, CR, LF and a stored line or
// paragraph separator (U+2028, U+2029) print (as a blank or a line break);
// every other control does not, nor does a character that shows nothing
// (Ignorabile).
std::string NonStampabile(std::string_view utf8);

// True for a character that shows nothing and is no blank: the format
// characters (the soft hyphen, zero-width spaces and joiners, direction
// marks, the word joiner, the byte-order mark) and the other code points
// Unicode ignores by default (variation selectors, the combining grapheme
// joiner, the Hangul fillers). Normalizza removes them; none prints.
bool Ignorabile(char32_t cp);

// True for a line or paragraph separator (U+2028, U+2029): a line break
// stored before the boxes made it "\n", which prints as one.
constexpr bool Separatore(char32_t cp) { return cp == 0x2028 || cp == 0x2029; }

// True for a character that shows nothing where it stands: controls,
// blanks, line and paragraph separators, and the characters Ignorabile
// names.
bool Invisibile(char32_t cp);

// The code of a character (the last code point of a UTF-8 text): "U+200B".
std::string Codice(std::string_view carattere);

// How a message names such a character (as NonStampabile gives it): between
// guillemets, "«Ș»", or, for one that shows nothing (Invisibile), by its
// code, "U+200B (invisibile)".
std::string NomeCarattere(std::string_view carattere);

// "Il carattere «Ș» non si può stampare nei documenti"
std::string MessaggioCarattere(std::string_view carattere);

} // namespace vel::testo
