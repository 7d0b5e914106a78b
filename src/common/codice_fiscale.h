#pragma once
// The Italian tax code of natural persons: its check character, the
// three-letter codes of surname and first names, the month letter and the
// day part, and the check every window runs before it stores a tax code
// (16 characters) or a VAT number (11 characters).
//
// Texts are UTF-8. Positions and lengths count characters, not bytes.
#include <string>
#include <string_view>

namespace vel {

namespace codice_fiscale {

// The check character of the first 15 characters of the text (padded with
// blanks to 15). Letters and digits add their value in the published odd or
// even table; any other character adds nothing, so for a text of 15 letters
// and digits the result is the published check letter, and every other
// character lowers it by one place (possibly below 'A').
char CarattereControllo(std::string_view testo);

// The three-letter codes of the published rule. Only letters count: accented
// letters count as their base letter (È is a vowel E, Ç a consonant C);
// blanks, apostrophes, hyphens, digits and letters of other alphabets are
// left out. Surname: the first three consonants, then the vowels in order,
// then "X". First names: with four or more consonants the first, third and
// fourth, otherwise as the surname. The result is upper case.
std::string CodiceCognome(std::string_view cognome);
std::string CodiceNome(std::string_view nome);

// The month letter of a two-digit month text ("01" -> "A" ... "12" -> "T");
// "" for any other text.
std::string Mese(std::string_view mese);

// The day part: for a man the day text unchanged; for a woman its numeric
// value (leading blanks skipped, then the digits up to the first other
// character) plus
// 40 ("05" -> "45").
std::string Giorno(std::string_view giorno, bool maschio);

} // namespace codice_fiscale

namespace Funzioni {

// 0 when the text is a valid tax code or an acceptable VAT number, another
// value when it is not. Eleven characters are a VAT number: 1 when any of
// them is a letter A-Z (in either case), else 0 (no check digit is
// verified). Any other text is upper-cased and padded or cut to 16
// characters, and the result is 0 when the 16th is the check character of
// the first 15, else the code of the expected check character.
int ControllaCF(std::string_view codice);

} // namespace Funzioni

} // namespace vel
