// Truevision TGA reader.
//
// Header (18 bytes, 16-bit values little-endian):
//   OFFSET  SIZE  FIELD
//        0     1  length of the identification field that follows the header
//        1     1  colour map type (1 = a colour map follows the field)
//        2     1  image type: 2 true colour, 10 run-length true colour
//        3     2  first colour map entry
//        5     2  colour map length (entries)
//        7     1  colour map entry size (bits)
//        8     4  x and y origin (not used)
//       12     2  width
//       14     2  height
//       16     1  pixel depth: 24 or 32
//       17     1  descriptor: bits 0-3 alpha bits, bit 4 right-to-left,
//                 bit 5 top-to-bottom, bits 6-7 interleaving
// Pixels are blue, green, red and, at 32 bits, alpha. A run-length packet
// starts with a byte h: h >= 128 repeats the one pixel that follows h - 127
// times, h < 128 is followed by h + 1 pixels.
#include "pdf/resources/images/tga.h"

#include <cstdint>

namespace vel::pdf {

DecodedImage decodeTga(std::string_view file, std::size_t maxPixels)
{
    DecodedImage img;
    if (file.size() < 18) {
        img.addError(kImageErrPastEnd);
        return img;
    }
    auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(file[i]); };
    auto word = [&](std::size_t i) { return static_cast<unsigned>(byte(i) | byte(i + 1) << 8); };
    const unsigned idLength = byte(0);
    const unsigned mapType = byte(1);
    const unsigned type = byte(2);
    const unsigned mapLength = word(5);
    const unsigned mapEntryBits = byte(7);
    const std::size_t w = word(12);
    const std::size_t h = word(14);
    const unsigned depth = byte(16);
    const unsigned descriptor = byte(17);

    const unsigned alphaBits = descriptor & 0x0F;
    if ((type != 2 && type != 10) || (depth != 24 && depth != 32) ||
        alphaBits != (depth == 32 ? 8u : 0u) || (descriptor & 0xD0) != 0 || w == 0 || h == 0) {
        img.addError(kImageErrBadFormat);
        return img;
    }
    if (w > maxPixels / h) {
        img.addError(kImageErrOutOfMemory);
        return img;
    }
    const bool topFirst = descriptor & 0x20;
    const std::size_t pixelBytes = depth / 8;
    const std::size_t total = w * h;

    ByteReader in{file, 18};
    in.skip(idLength);
    if (mapType == 1)
        in.skip(std::size_t(mapLength) * ((mapEntryBits + 7) / 8));

    img.pixels.assign(total * 3, '\0');
    std::size_t n = 0;
    bool shortData = false;
    bool surplus = false;
    // Reads one pixel; false when the file ends inside it.
    std::uint8_t px[4] = {0, 0, 0, 255};
    auto readPixel = [&]() {
        if (in.remaining() < pixelBytes)
            return false;
        for (std::size_t k = 0; k < pixelBytes; ++k)
            px[k] = static_cast<std::uint8_t>(file[in.pos + k]);
        in.pos += pixelBytes;
        return true;
    };
    auto store = [&]() {
        if (n >= total) {
            surplus = true;
            return;
        }
        const std::size_t storedRow = n / w;
        const std::size_t row = topFirst ? h - 1 - storedRow : storedRow;
        char *dst = img.pixels.data() + (row * w + n % w) * 3;
        dst[0] = static_cast<char>(px[2]);
        dst[1] = static_cast<char>(px[1]);
        dst[2] = static_cast<char>(px[0]);
        if (depth == 32 && px[3] == 0) {
            img.mask.clear();
            for (int c = 2; c >= 0; --c) {
                const std::string v = std::to_string(px[c]);
                img.mask += v + " " + v + " ";
            }
        }
        ++n;
    };

    if (type == 2) {
        while (n < total) {
            if (!readPixel()) {
                shortData = true;
                break;
            }
            store();
        }
    } else {
        while (n < total) {
            std::uint8_t head = 0;
            if (!in.u8(head)) {
                shortData = true;
                break;
            }
            const unsigned count = head >= 128 ? head - 127u : head + 1u;
            if (head >= 128) {
                if (!readPixel()) {
                    shortData = true;
                    break;
                }
                for (unsigned k = 0; k < count; ++k)
                    store();
            } else {
                for (unsigned k = 0; k < count; ++k) {
                    if (!readPixel()) {
                        shortData = true;
                        break;
                    }
                    store();
                }
                if (shortData)
                    break;
            }
        }
    }
    if (shortData)
        img.addError(kImageErrPastEnd);
    if (surplus)
        img.addError(kImageErrSubscript);

    img.width = static_cast<int>(w);
    img.height = static_cast<int>(h);
    img.bitsPerPixel = 24;
    img.ok = true;
    return img;
}

}  // namespace vel::pdf
