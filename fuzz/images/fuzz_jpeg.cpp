// JPEG marker scan on arbitrary bytes.
#include "check.h"
#include "pdf/resources/images/jpeg.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace vel::pdf;
    const std::string_view file(reinterpret_cast<const char *>(data), size);
    const DecodedImage img = decodeJpeg(file);
    // On success the whole input must be passed through unchanged as the pixel data, with a
    // positive size, bitsPerPixel of 8 and one of the three device colour spaces.
    if (img.ok) {
        fuzz::require(img.width > 0 && img.height > 0 && img.bitsPerPixel == 8);
        fuzz::require(img.pixels == file);
        fuzz::require(img.colorSpace == "DeviceGray" || img.colorSpace == "DeviceRGB" ||
                      img.colorSpace == "DeviceCMYK");
    } else {
        // A failed scan must leave no pixel data and at least one recorded error.
        fuzz::require(img.pixels.empty() && !img.errors.empty());
    }
    return 0;
}
