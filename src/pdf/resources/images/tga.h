// Truevision TGA reader: uncompressed (type 2) and run-length (type 10) true
// colour at 24 or 32 bits, as red, green, blue.
#pragma once

#include "pdf/resources/images/image.h"

namespace vel::pdf {

// Decodes a TGA file into 24-bit rows, bottom row first whatever the file's
// vertical origin (descriptor bit 5 set: rows stored top row first). In a
// 32-bit picture, a pixel whose alpha is 0 makes its colour the colour-key
// mask; the last such pixel decides.
//
// Refused with error 321 and no picture: an image type other than 2 and 10,
// a depth other than 24 and 32, alpha bits other than 8 at 32 bits or 0 at 24
// bits, right-to-left or interleaved pixel order, a width or height of 0. More
// than maxPixels pixels is refused with error 7. A colour map in front of the
// pixels is skipped. Data that ends early leaves the rest black with error 62;
// run-length packets beyond the last pixel are dropped with error 9.
DecodedImage decodeTga(std::string_view file, std::size_t maxPixels = kMaxImagePixels);

}  // namespace vel::pdf
