// Shared pieces of the picture readers: error texts and bounded byte reads.
#include "pdf/resources/images/image.h"

#include <algorithm>

namespace vel::pdf {

std::string imageErrorText(int number)
{
    switch (number) {
    case kImageErrOutOfMemory:
        return "Out of memory";
    case kImageErrSubscript:
        return "Subscript out of range";
    case kImageErrFileNotFound:
        return "File not found";
    case kImageErrPastEnd:
        return "Input past end of file";
    case kImageErrBadFormat:
        return "Invalid file format";
    // Any number outside the five listed, 0 included, gets this generic text.
    default:
        return "Application-defined or object-defined error";
    }
}

void DecodedImage::addError(int number)
{
    // Appends in the order the errors are met; the same number added twice is recorded twice.
    errors.push_back({number, imageErrorText(number)});
}

bool DecodedImage::hasError(int number) const
{
    // False on an empty list; true as soon as any recorded error carries the number.
    return std::any_of(errors.begin(), errors.end(),
                       [number](const ImageError &e) { return e.number == number; });
}

bool ByteReader::u8(std::uint8_t &v)
{
    // remaining() is 0 when pos has gone past the end, so this test cannot wrap around.
    if (remaining() < 1)
        return false;
    v = static_cast<std::uint8_t>(data[pos++]);
    return true;
}

bool ByteReader::u16le(std::uint16_t &v)
{
    if (remaining() < 2)
        return false;
    v = static_cast<std::uint16_t>(static_cast<std::uint8_t>(data[pos]) |
                                   static_cast<std::uint8_t>(data[pos + 1]) << 8);
    pos += 2;
    return true;
}

bool ByteReader::u32le(std::uint32_t &v)
{
    if (remaining() < 4)
        return false;
    v = 0;
    // Builds from the last byte down, so bytes 01 02 03 04 give 0x04030201.
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<std::uint8_t>(data[pos + i]);
    pos += 4;
    return true;
}

bool ByteReader::u16be(std::uint16_t &v)
{
    if (remaining() < 2)
        return false;
    // First byte high: bytes 12 34 give 0x1234, the reverse of u16le.
    v = static_cast<std::uint16_t>(static_cast<std::uint8_t>(data[pos]) << 8 |
                                   static_cast<std::uint8_t>(data[pos + 1]));
    pos += 2;
    return true;
}

bool ByteReader::skip(std::size_t n)
{
    if (remaining() < n) {
        // Unlike the reads, a short skip still moves pos to the end, so every later read fails.
        pos = data.size();
        return false;
    }
    pos += n;
    return true;
}

}  // namespace vel::pdf
