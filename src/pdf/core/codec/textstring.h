#pragma once
// Text strings of a PDF file (document information, outline titles,
// annotation and field texts, page-label prefixes): the bytes a reader
// decodes back to the same characters. Readers take such a string as
// PDFDocEncoding unless it starts with the UTF-16 byte-order mark.
#include <string>
#include <string_view>

namespace vel::pdf {

// The PDFDocEncoding byte of a code point, or -1 when it has none.
int pdfDocCode(char32_t cp);

// text in PDFDocEncoding when every character has a code there, else as
// UTF-16 big-endian with the byte-order mark FE FF (characters past U+FFFF
// as surrogate pairs). An empty text gives no bytes.
std::string encodeTextString(std::u32string_view text);

// text as UTF-16 big-endian with the byte-order mark FE FF, whatever its
// characters (past U+FFFF as surrogate pairs).
std::string encodeUtf16TextString(std::u32string_view text);

} // namespace vel::pdf
