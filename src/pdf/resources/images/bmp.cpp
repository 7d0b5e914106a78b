// Windows bitmap reader.
//
// File layout read here (little-endian, offsets from the start of the file):
//
//   OFFSET  SIZE  FIELD
//        0     2  "BM"
//       10     4  offset of the pixel data
//       14     4  size of the information header (40, or 108/124 for the
//                 later versions; the palette follows the header)
//       18     4  width, signed
//       22     4  height, signed; positive = rows stored bottom row first
//       28     2  bits per pixel
//       30     4  compression: 0 none, 1 8-bit runs, 2 4-bit runs
//  14+hdr   4*2^b palette for b <= 8: blue, green, red, reserved per entry
//
// Every stored row is padded to a multiple of 4 bytes. The output keeps the
// bottom-first row order and drops the padding.
#include "pdf/resources/images/bmp.h"

#include <cstdint>

namespace vel::pdf {
namespace {

std::uint32_t le32(std::string_view d, std::size_t at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<std::uint8_t>(d[at + i]);
    return v;
}

std::uint16_t le16(std::string_view d, std::size_t at)
{
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(d[at]) |
                                      static_cast<std::uint8_t>(d[at + 1]) << 8);
}

// Row size in the file: bits rounded up to whole 32-bit words.
std::size_t strideFor(std::size_t width, unsigned bits)
{
    return (width * bits + 31) / 32 * 4;
}

// Output position for run-length decoding into a buffer of fixed rows. A write
// past the end is dropped and remembered, so that decoding goes on and the
// picture keeps what fitted.
struct RunSink {
    std::string &buf;
    std::size_t stride;
    std::size_t pos = 0;
    bool overflow = false;

    void put(std::uint8_t v)
    {
        if (pos < buf.size())
            buf[pos] = static_cast<char>(v);
        else
            overflow = true;
        ++pos;
    }
    // End of line: moves to the start of the next row unless already at one.
    void endLine()
    {
        if (pos % stride != 0)
            pos = (pos / stride + 1) * stride;
    }
};

// 8-bit runs: a count byte and a value, or an escape (0) followed by 0 end of
// line, 1 end of bitmap, 2 delta (its two offsets are skipped without moving:
// deltas are not supported) or a count of literal bytes padded to an even
// length. Rows never reached stay 0.
bool decodeRle8(std::string_view in, std::string &buf, std::size_t stride)
{
    RunSink out{buf, stride};
    std::size_t i = 0;
    while (i < in.size()) {
        const std::uint8_t b = static_cast<std::uint8_t>(in[i++]);
        if (i >= in.size())
            break;
        const std::uint8_t c = static_cast<std::uint8_t>(in[i++]);
        if (b > 0) {
            for (unsigned k = 0; k < b; ++k)
                out.put(c);
        } else if (c == 0) {
            out.endLine();
        } else if (c == 1) {
            out.endLine();
            break;
        } else if (c == 2) {
            i += 2;
        } else {
            for (unsigned k = 0; k < c && i < in.size(); ++k)
                out.put(static_cast<std::uint8_t>(in[i++]));
            if (c % 2 == 1)
                ++i;
        }
    }
    return !out.overflow;
}

// 4-bit runs: decoded one pixel per byte into rows of 2 x stride entries, then
// packed two to a byte (first pixel in the high half) into rows of `stride`.
bool decodeRle4(std::string_view in, std::string &buf, std::size_t stride, std::size_t rows)
{
    std::string entries(rows * stride * 2, '\0');
    RunSink out{entries, stride * 2};
    std::size_t i = 0;
    while (i < in.size()) {
        const std::uint8_t b = static_cast<std::uint8_t>(in[i++]);
        if (i >= in.size())
            break;
        const std::uint8_t c = static_cast<std::uint8_t>(in[i++]);
        if (b > 0) {
            for (unsigned k = 0; k < b; ++k)
                out.put(k % 2 == 0 ? c >> 4 : c & 0x0F);
        } else if (c == 0) {
            out.endLine();
        } else if (c == 1) {
            out.endLine();
            break;
        } else if (c == 2) {
            i += 2;
        } else {
            const std::size_t bytes = (c + 1u) / 2;
            for (unsigned k = 0; k < c; ++k) {
                const std::size_t at = i + k / 2;
                if (at >= in.size())
                    break;
                const std::uint8_t v = static_cast<std::uint8_t>(in[at]);
                out.put(k % 2 == 0 ? v >> 4 : v & 0x0F);
            }
            i += bytes + (bytes % 2);
        }
    }
    for (std::size_t j = 0; j < buf.size(); ++j)
        buf[j] = static_cast<char>(entries[2 * j] << 4 | entries[2 * j + 1]);
    return !out.overflow;
}

}  // namespace

DecodedImage decodeBmp(std::string_view file, const std::optional<Rgb> &transparent,
                       std::size_t maxPixels)
{
    DecodedImage img;
    if (file.size() < 2 || file.substr(0, 2) != "BM") {
        img.addError(kImageErrBadFormat);
        return img;
    }
    if (file.size() < 34) {
        img.addError(kImageErrPastEnd);
        return img;
    }
    const std::uint32_t dataOffset = le32(file, 10);
    const std::uint32_t headerSize = le32(file, 14);
    const auto width = static_cast<std::int32_t>(le32(file, 18));
    const auto height = static_cast<std::int32_t>(le32(file, 22));
    const unsigned bits = le16(file, 28);
    const std::uint32_t compression = le32(file, 30);

    const bool knownBits =
        bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    const bool knownCompression =
        compression == 0 || (compression == 1 && bits == 8) || (compression == 2 && bits == 4);
    if (headerSize < 40 || width <= 0 || height <= 0 || !knownBits || !knownCompression) {
        img.addError(kImageErrBadFormat);
        return img;
    }
    const auto w = static_cast<std::size_t>(width);
    const auto h = static_cast<std::size_t>(height);
    if (w > maxPixels / h) {
        img.addError(kImageErrOutOfMemory);
        return img;
    }

    std::optional<std::size_t> transparentIndex;
    if (bits <= 8) {
        const std::size_t entries = std::size_t(1) << bits;
        const std::uint64_t at = 14 + std::uint64_t(headerSize);
        img.palette.assign(entries * 3, '\0');
        for (std::size_t k = 0; k < entries; ++k) {
            const std::uint64_t e = at + 4 * k;
            if (e + 3 > file.size())
                break;
            img.palette[3 * k] = file[e + 2];
            img.palette[3 * k + 1] = file[e + 1];
            img.palette[3 * k + 2] = file[e];
            if (transparent && static_cast<std::uint8_t>(file[e + 2]) == (*transparent)[0] &&
                static_cast<std::uint8_t>(file[e + 1]) == (*transparent)[1] &&
                static_cast<std::uint8_t>(file[e]) == (*transparent)[2])
                transparentIndex = k;
        }
        if (transparentIndex) {
            const std::string i = std::to_string(*transparentIndex);
            img.mask = i + " " + i + " ";
        }
    } else if (transparent) {
        for (int c = 0; c < 3; ++c) {
            const std::string v = std::to_string((*transparent)[c]);
            img.mask += v + " " + v + " ";
        }
    }

    // The stored rows: the file from the pixel data on, or the decoded runs.
    const std::size_t stride = strideFor(w, bits);
    std::string_view stored;
    std::string decoded;
    if (dataOffset < file.size())
        stored = file.substr(dataOffset);
    bool lost = false;
    if (compression != 0) {
        decoded.assign(stride * h, '\0');
        lost = compression == 1 ? !decodeRle8(stored, decoded, stride)
                                : !decodeRle4(stored, decoded, stride, h);
        stored = decoded;
    }

    const std::size_t rowBytes = bits <= 8 ? (w * bits + 7) / 8 : w * 3;
    img.pixels.assign(rowBytes * h, '\0');
    auto byteAt = [&](std::size_t at) -> std::uint8_t {
        if (at < stored.size())
            return static_cast<std::uint8_t>(stored[at]);
        lost = true;
        return 0;
    };
    for (std::size_t r = 0; r < h; ++r) {
        const std::size_t src = r * stride;
        char *dst = img.pixels.data() + r * rowBytes;
        if (bits <= 8) {
            for (std::size_t k = 0; k < rowBytes; ++k)
                dst[k] = static_cast<char>(byteAt(src + k));
        } else if (bits == 16) {
            for (std::size_t x = 0; x < w; ++x) {
                const unsigned v = byteAt(src + 2 * x) | byteAt(src + 2 * x + 1) << 8;
                dst[3 * x] = static_cast<char>((v >> 10 & 0x1F) * 8);
                dst[3 * x + 1] = static_cast<char>((v >> 5 & 0x1F) * 8);
                dst[3 * x + 2] = static_cast<char>((v & 0x1F) * 8);
            }
        } else {
            const std::size_t step = bits / 8;
            for (std::size_t x = 0; x < w; ++x) {
                dst[3 * x] = static_cast<char>(byteAt(src + step * x + 2));
                dst[3 * x + 1] = static_cast<char>(byteAt(src + step * x + 1));
                dst[3 * x + 2] = static_cast<char>(byteAt(src + step * x));
            }
        }
    }
    if (lost)
        img.addError(kImageErrSubscript);

    img.width = width;
    img.height = height;
    img.bitsPerPixel = bits <= 8 ? static_cast<int>(bits) : 24;
    img.ok = true;
    return img;
}

}  // namespace vel::pdf
