#pragma once
// Stream encoders of the PDF writer and the filter chain that applies them.
// Each encoder produces what the PDF filter of the same name decodes with
// its default parameters, so no /DecodeParms entry is ever needed.
#include <string>
#include <string_view>

namespace vel::pdf {

// Runs of 2 to 128 equal bytes become (257 - n, byte); other bytes go in
// literal runs of up to 128 (n - 1, bytes); the end byte 128 follows.
std::string runLengthEncode(std::string_view in);

// Codes of 9 to 12 bits, most significant bit first, early change. The
// table restarts when the code 2^(quality + 9) - 1 has been given out, so
// quality (0 to 3; larger values count as 3) bounds the code width. The
// stream starts with the clear code and ends with the end-of-data code,
// also for empty input.
std::string lzwEncode(std::string_view in, int quality = 3);

// Groups of four bytes as five characters "!" to "u", "z" for a whole group
// of zeros, then "~>"; no opening marker and no line breaks.
std::string ascii85Encode(std::string_view in);

// Two upper-case hexadecimal digits a byte, no separators and no end mark.
std::string asciiHexEncode(std::string_view in);

// Bits of the compression mode.
enum StreamFilterBits : int {
    FilterRunLength = 1,
    FilterFlate = 2,
    FilterLzw = 4,
    FilterAscii85 = 8,
    FilterAsciiHex = 16,
};

// Encodes data in place with the filters chosen by compressionMode, in the
// order RunLength, Flate, LZW, ASCII85, ASCIIHex. Each filter applied puts
// its name and a blank in front of filterNames, so that the text lists the
// filters in decoding order. When filterNames is not empty on entry (the
// data already carries a filter of the caller's, such as /DCTDecode) the
// data is not compressed again: only the ASCII filters apply. The ASCIIHex
// stage ends its digits with the end-of-data mark ">". quality is that of
// deflateCompress and lzwEncode.
void applyStreamFilters(std::string &data, int compressionMode, std::string &filterNames, int quality = 3);

} // namespace vel::pdf
