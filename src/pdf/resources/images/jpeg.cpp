// JPEG reader: a marker scan, no decoding.
//
// After the start of image (FF D8 FF) the file is a series of markers, FF and
// a code other than FF, most followed by a big-endian segment length that
// counts itself. The frame headers (C0-C3, C5-C7, C9-CB, CD-CF) hold the
// precision (1 byte), height and width (2 bytes each) and the component count
// (1 byte). The standalone markers (01, D0-D9) carry no length. An Adobe
// segment (APP14, "Adobe" and a version) marks a CMYK picture whose inks are
// stored inverted, as the programs that write such files do.
#include "pdf/resources/images/jpeg.h"

#include <cstdint>

namespace vel::pdf {
namespace {

std::uint8_t at(std::string_view d, std::size_t i)
{
    return static_cast<std::uint8_t>(d[i]);
}

bool isFrameHeader(std::uint8_t code)
{
    return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
}

bool isStandalone(std::uint8_t code)
{
    return code == 0x01 || (code >= 0xD0 && code <= 0xD9);
}

}  // namespace

DecodedImage decodeJpeg(std::string_view file)
{
    DecodedImage img;
    const std::size_t size = file.size();
    // The start of image is sought up to the eleventh byte before the end;
    // the scan stops when it comes within 10 bytes of the end.
    std::size_t pos = std::string_view::npos;
    bool adobe = false;  // an Adobe segment (APP14) came before the frame header
    for (std::size_t i = 0; i + 11 <= size; ++i) {
        if (at(file, i) == 0xFF && at(file, i + 1) == 0xD8 && at(file, i + 2) == 0xFF) {
            pos = i + 2;
            break;
        }
    }
    while (pos != std::string_view::npos && pos + 10 < size) {
        while (pos + 10 < size && !(at(file, pos) == 0xFF && at(file, pos + 1) != 0xFF))
            ++pos;
        if (pos + 10 >= size)
            break;
        const std::uint8_t code = at(file, pos + 1);
        pos += 2;
        if (isFrameHeader(code)) {
            const unsigned height = at(file, pos + 3) << 8 | at(file, pos + 4);
            const unsigned width = at(file, pos + 5) << 8 | at(file, pos + 6);
            const unsigned components = at(file, pos + 7);
            const char *space = components == 1   ? "DeviceGray"
                                : components == 3 ? "DeviceRGB"
                                : components == 4 ? "DeviceCMYK"
                                                  : nullptr;
            if (!space || width == 0 || height == 0)
                break;
            img.width = static_cast<int>(width);
            img.height = static_cast<int>(height);
            img.bitsPerPixel = 8;
            img.colorSpace = space;
            if (components == 4 && adobe)
                img.decode = "1 0 1 0 1 0 1 0";
            img.pixels.assign(file);
            img.ok = true;
            return img;
        }
        if (isStandalone(code))
            continue;
        const std::size_t length = static_cast<std::size_t>(at(file, pos) << 8 | at(file, pos + 1));
        if (code == 0xEE && length >= 7 && file.substr(pos + 2, 5) == "Adobe")
            adobe = true;
        pos += length;
    }
    img.addError(kImageErrBadFormat);
    return img;
}

}  // namespace vel::pdf
