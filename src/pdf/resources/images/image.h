// What the picture readers hand to the writer's image objects: size, bit
// depth, pixel bytes, palette, colour space and colour-key mask, plus the
// errors met while reading, in the order they happened.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vel::pdf {

// Error numbers a reader reports. They follow the run-time error numbers the
// writer records through its error members, so that a caller can tell a
// missing file (53) from a damaged one.
enum ImageErrorNumber : int {
    kImageErrOutOfMemory = 7,    // picture larger than the reader allows
    kImageErrSubscript = 9,      // data that did not fit the picture was dropped
    kImageErrFileNotFound = 53,  // the file does not exist
    kImageErrPastEnd = 62,       // the file ended inside the picture's data
    kImageErrBadFormat = 321,    // a file or variant the reader does not take
};

struct ImageError {
    int number = 0;
    std::string description;
};

// The description the writer records for an error number of this list (the
// classic run-time texts the writer uses for its other errors).
std::string imageErrorText(int number);

// The most pixels a reader allocates for one picture (the screen of a GIF, the
// rows of a BMP or TGA); a header that asks for more is refused with error 7
// before anything is allocated. 40 million pixels is a 7000 x 5700 picture,
// far beyond what a document needs, and keeps a true-colour buffer at 120 MB.
inline constexpr std::size_t kMaxImagePixels = 40'000'000;

struct DecodedImage {
    // Pixel size of the picture; both above 0 exactly when `ok`.
    int width = 0;
    int height = 0;
    // 1, 2, 4 or 8: indexed pixels with `palette`; 24: red, green, blue.
    // JPEG pictures report 8 (bits per component).
    int bitsPerPixel = 0;
    // Rows bottom row first, each packed without padding and starting on a
    // byte boundary. A JPEG picture carries the whole file instead.
    std::string pixels;
    // Red, green, blue per entry, 2 to the power bitsPerPixel entries, for
    // indexed pictures only.
    std::string palette;
    // "DeviceGray", "DeviceRGB" or "DeviceCMYK" for JPEG pictures, else empty.
    std::string colorSpace;
    // The numbers of a /Decode array, empty for none: a CMYK JPEG written
    // with an Adobe marker stores its inks inverted ("1 0 1 0 1 0 1 0").
    std::string decode;
    // Colour-key mask: numbers each followed by a blank ("7 7 " for a palette
    // index, "255 255 0 0 255 255 " for a colour), empty for none.
    std::string mask;
    // True when an image object can be written from the fields above.
    bool ok = false;
    std::vector<ImageError> errors;

    void addError(int number);
    bool hasError(int number) const;
};

using Rgb = std::array<std::uint8_t, 3>;

// Little-endian and big-endian reads that treat bytes beyond the end of the
// data as absent: they return false and leave the value untouched.
struct ByteReader {
    std::string_view data;
    std::size_t pos = 0;

    bool atEnd() const { return pos >= data.size(); }
    std::size_t remaining() const { return pos < data.size() ? data.size() - pos : 0; }
    bool u8(std::uint8_t &v);
    bool u16le(std::uint16_t &v);
    bool u32le(std::uint32_t &v);
    bool u16be(std::uint16_t &v);
    bool skip(std::size_t n);
};

}  // namespace vel::pdf
