// GIF reader (GIF87a and GIF89a): one frame of the file, placed on a picture
// of the logical screen's size, with the frame's palette.
#pragma once

#include "pdf/resources/images/image.h"

namespace vel::pdf {

// Decodes frame `frameNumber` (1 = the first image of the file) into an
// indexed picture of the logical screen's size, rows bottom row first, pixels
// outside the frame index 0. The palette depth is raised to 1, 2, 4 or 8 bits
// (a 3-bit table becomes 4 bits, 5 to 7 bits become 8), the added entries
// black. The mask is the screen's background index ("b b "), so that pixels
// of that index are transparent; none when the index lies beyond the palette.
//
// Refused with error 321 and no picture: another signature, a screen of zero
// width or height, a frame number the file does not hold, a frame without a
// colour table. A screen of more than maxPixels pixels is refused with error 7.
// A file that ends inside the frame's data records error 62 and the frame is
// decoded from what was read; pixels that fall outside the screen or beyond
// the frame are dropped with error 9; a corrupt LZW code (one beyond the next
// free table entry) ends the decoding with error 321, the picture keeping
// what was decoded so far.
DecodedImage decodeGif(std::string_view file, int frameNumber,
                       std::size_t maxPixels = kMaxImagePixels);

}  // namespace vel::pdf
