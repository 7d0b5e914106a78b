// Windows bitmap reader: 1, 4 and 8-bit indexed pictures with their palette,
// 16, 24 and 32-bit pictures as red, green, blue; uncompressed or run-length
// coded (8-bit and 4-bit runs).
#pragma once

#include "pdf/resources/images/image.h"

namespace vel::pdf {

// Decodes the bytes of a BMP file. `transparent`, when given, becomes the
// colour-key mask: the last palette index of that colour for indexed
// pictures (no mask when the palette lacks it), the colour itself otherwise.
//
// Refused with error 321 and no picture: a signature other than "BM", an
// information header shorter than 40 bytes, a width or height not above 0
// (top-down files have a negative height), a bit count other than 1, 4, 8,
// 16, 24 and 32, a compression other than none (0), 8-bit runs (1) on 8-bit
// pixels and 4-bit runs (2) on 4-bit pixels. More than maxPixels pixels is
// refused with error 7. Pixel data that runs short leaves the missing pixels
// 0 and records error 9; so do runs that write beyond the last row.
DecodedImage decodeBmp(std::string_view file, const std::optional<Rgb> &transparent,
                       std::size_t maxPixels = kMaxImagePixels);

}  // namespace vel::pdf
