// GIF reader.
//
// File layout (16-bit values little-endian):
//   "GIF87a" or "GIF89a"
//   logical screen: width, height, flags (128 = global table, flags & 7 + 1 =
//     its bits per entry), background index, aspect ratio
//   global colour table: 3 x 2^bits bytes, red, green, blue
//   blocks until the trailer 0x3B:
//     0x21 label, sub-blocks      extension (every label skipped)
//     0x2C left, top, width, height, flags (128 = local table, 64 =
//          interlaced, & 7 + 1 = local table bits), local table, minimum
//          code size, sub-blocks  one image (frame)
//   a sub-block chain is a length byte and that many bytes, ended by length 0.
//
// The code stream is the variable-length LZW of the format: codes packed
// least significant bit first, a clear code 2^min, an end code 2^min + 1,
// table entries from 2^min + 2 up to 4095, codes growing from min + 1 up to
// 12 bits as the table fills.
#include "pdf/resources/images/gif.h"

#include <cstdint>
#include <vector>

namespace vel::pdf {
namespace {

constexpr unsigned kMaxCode = 4095;
constexpr unsigned kMaxCodeBits = 12;

// Palette depth the document can hold: 1, 2, 4 or 8 bits.
unsigned raisedDepth(unsigned bits)
{
    if (bits == 3)
        return 4;
    if (bits >= 5)
        return 8;
    return bits;
}

// Reads a colour table of 2^bits entries and widens it to 2^raisedDepth(bits)
// entries, the added ones black. Returns false when the file ends inside it.
bool readColourTable(ByteReader &in, unsigned bits, std::string &palette)
{
    const std::size_t stored = 3 * (std::size_t(1) << bits);
    palette.assign(3 * (std::size_t(1) << raisedDepth(bits)), '\0');
    const std::size_t got = std::min(stored, in.remaining());
    palette.replace(0, got, in.data.substr(in.pos, got));
    in.pos += got;
    return got == stored;
}

// Skips a sub-block chain. Returns false when the file ends inside it.
bool skipSubBlocks(ByteReader &in)
{
    for (;;) {
        std::uint8_t len = 0;
        if (!in.u8(len))
            return false;
        if (len == 0)
            return true;
        if (!in.skip(len))
            return false;
    }
}

// Places decoded pixels on the screen, following the frame's row order.
struct Placer {
    DecodedImage &img;
    unsigned bits;
    std::size_t screenW, screenH, rowBytes;
    std::size_t left, top, frameW;
    std::vector<std::size_t> rowOrder;
    std::size_t x = 0, step = 0;
    bool dropped = false;

    bool full() const { return frameW == 0 || step >= rowOrder.size(); }

    void put(unsigned index)
    {
        if (full()) {
            dropped = true;
            return;
        }
        const std::size_t col = left + x;
        const std::size_t row = top + rowOrder[step];
        if (col < screenW && row < screenH) {
            const unsigned perByte = 8 / bits;
            const unsigned shift = (perByte - 1 - col % perByte) * bits;
            const unsigned valueMask = (1u << bits) - 1;
            auto &byte = img.pixels[(screenH - 1 - row) * rowBytes + col * bits / 8];
            byte = static_cast<char>((static_cast<std::uint8_t>(byte) & ~(valueMask << shift)) |
                                     (index & valueMask) << shift);
        } else {
            dropped = true;
        }
        if (++x == frameW) {
            x = 0;
            ++step;
        }
    }
};

// Decodes the joined code stream into the placer. Returns false when a code
// is corrupt (beyond the next free entry, or a table reference with no
// string to extend).
bool decodeLzw(std::string_view data, unsigned minCodeSize, Placer &out)
{
    const unsigned clear = 1u << minCodeSize;
    const unsigned end = clear + 1;
    std::vector<std::uint16_t> prefix(kMaxCode + 1);
    std::vector<std::uint8_t> suffix(kMaxCode + 1), first(kMaxCode + 1);
    std::vector<std::uint8_t> stack;
    stack.reserve(kMaxCode + 1);
    for (unsigned c = 0; c < clear; ++c) {
        suffix[c] = static_cast<std::uint8_t>(c);
        first[c] = static_cast<std::uint8_t>(c);
    }

    unsigned codeSize = minCodeSize + 1;
    unsigned nextFree = clear + 2;
    int previous = -1;  // no previous code since the start or the last clear code

    std::size_t bytePos = 0;
    std::uint32_t bitBuf = 0;
    unsigned bitCount = 0;
    for (;;) {
        while (bitCount < codeSize && bytePos < data.size()) {
            bitBuf |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(data[bytePos++]))
                      << bitCount;
            bitCount += 8;
        }
        if (bitCount < codeSize)
            return true;  // no complete code left
        const unsigned code = bitBuf & ((1u << codeSize) - 1);
        bitBuf >>= codeSize;
        bitCount -= codeSize;

        if (code == clear) {
            codeSize = minCodeSize + 1;
            nextFree = clear + 2;
            previous = -1;
            continue;
        }
        if (code == end)
            return true;
        // A code beyond the next free entry, or the next free entry itself
        // with no previous string to build it from, cannot be decoded.
        if (code > nextFree || (code == nextFree && previous < 0))
            return false;
        // From the second code after a clear code on, every code adds the
        // previous string plus the first character of the current one (for
        // the entry being made: of the previous string).
        if (previous >= 0 && nextFree <= kMaxCode) {
            prefix[nextFree] = static_cast<std::uint16_t>(previous);
            suffix[nextFree] = code < nextFree ? first[code] : first[previous];
            first[nextFree] = first[previous];
            ++nextFree;
            if (nextFree == (1u << codeSize) && codeSize < kMaxCodeBits)
                ++codeSize;
        }

        stack.clear();
        for (unsigned c = code;;) {
            stack.push_back(suffix[c]);
            if (c < clear)
                break;
            c = prefix[c];
        }
        for (auto it = stack.rbegin(); it != stack.rend(); ++it)
            out.put(*it);
        previous = static_cast<int>(code);
        if (out.full() && out.dropped)
            return true;
    }
}

}  // namespace

DecodedImage decodeGif(std::string_view file, int frameNumber, std::size_t maxPixels)
{
    DecodedImage img;
    ByteReader in{file};
    const std::string_view sig = file.substr(0, 6);
    if (sig != "GIF87a" && sig != "GIF89a") {
        img.addError(kImageErrBadFormat);
        return img;
    }
    in.pos = 6;
    std::uint16_t screenW = 0, screenH = 0;
    std::uint8_t flags = 0, background = 0, aspect = 0;
    if (!in.u16le(screenW) || !in.u16le(screenH) || !in.u8(flags) || !in.u8(background) ||
        !in.u8(aspect)) {
        img.addError(kImageErrPastEnd);
        return img;
    }
    if (screenW == 0 || screenH == 0) {
        img.addError(kImageErrBadFormat);
        return img;
    }
    if (std::size_t(screenW) * screenH > maxPixels) {
        img.addError(kImageErrOutOfMemory);
        return img;
    }
    std::string globalPalette;
    unsigned globalBits = 0;
    if (flags & 0x80) {
        globalBits = (flags & 7u) + 1;
        if (!readColourTable(in, globalBits, globalPalette)) {
            img.addError(kImageErrPastEnd);
            return img;
        }
    }

    int frame = 0;
    std::uint8_t b = 0;
    while (in.u8(b) && b != 0x3B) {
        if (b == 0x21) {
            std::uint8_t label = 0;
            if (!in.u8(label) || !skipSubBlocks(in))
                break;
            continue;
        }
        if (b != 0x2C)
            continue;

        std::uint16_t left = 0, top = 0, frameW = 0, frameH = 0;
        std::uint8_t frameFlags = 0;
        if (!in.u16le(left) || !in.u16le(top) || !in.u16le(frameW) || !in.u16le(frameH) ||
            !in.u8(frameFlags))
            break;
        ++frame;
        const bool wanted = frame == frameNumber;
        std::string localPalette;
        unsigned localBits = 0;
        if (frameFlags & 0x80) {
            localBits = (frameFlags & 7u) + 1;
            if (!readColourTable(in, localBits, localPalette)) {
                if (wanted)
                    img.addError(kImageErrPastEnd);
                break;
            }
        }
        std::uint8_t minCodeSize = 0;
        if (!wanted) {
            if (!in.u8(minCodeSize) || !skipSubBlocks(in))
                break;
            continue;
        }

        // The requested frame: join its code stream and decode it.
        std::string codes;
        bool complete = in.u8(minCodeSize);
        while (complete) {
            std::uint8_t len = 0;
            if (!in.u8(len)) {
                complete = false;
                break;
            }
            if (len == 0)
                break;
            const std::size_t got = std::min<std::size_t>(len, in.remaining());
            codes.append(file.substr(in.pos, got));
            in.pos += got;
            complete = got == len;
        }
        if (!complete)
            img.addError(kImageErrPastEnd);

        const std::string &palette = localBits ? localPalette : globalPalette;
        if (palette.empty()) {
            img.addError(kImageErrBadFormat);
            return img;
        }
        const unsigned bits = raisedDepth(localBits ? localBits : globalBits);
        const std::size_t rowBytes = (std::size_t(screenW) * bits + 7) / 8;
        img.pixels.assign(rowBytes * screenH, '\0');
        img.palette = palette;

        Placer placer{img, bits, screenW, screenH, rowBytes, left, top, frameW, {}};
        placer.rowOrder.reserve(frameH);
        if (frameFlags & 0x40) {
            static constexpr unsigned passes[4][2] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
            for (const auto &p : passes)
                for (std::size_t r = p[0]; r < frameH; r += p[1])
                    placer.rowOrder.push_back(r);
        } else {
            for (std::size_t r = 0; r < frameH; ++r)
                placer.rowOrder.push_back(r);
        }
        const bool sound =
            minCodeSize >= 1 && minCodeSize <= 11 && decodeLzw(codes, minCodeSize, placer);
        if (placer.dropped)
            img.addError(kImageErrSubscript);
        if (!sound)
            img.addError(kImageErrBadFormat);

        if (background < (1u << bits)) {
            const std::string idx = std::to_string(background);
            img.mask = idx + " " + idx + " ";
        }
        img.width = screenW;
        img.height = screenH;
        img.bitsPerPixel = static_cast<int>(bits);
        img.ok = true;
        return img;
    }
    img.addError(kImageErrBadFormat);
    return img;
}

}  // namespace vel::pdf
