// BMP reader on arbitrary bytes, with and without a transparent colour.
#include "check.h"
#include "pdf/resources/images/bmp.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace vel::pdf;
    const std::string_view file(reinterpret_cast<const char *>(data), size);
    // The input is decoded twice, once with no transparent colour and once with white as the
    // transparent colour, and both results are checked with checkRaster.
    fuzz::checkRaster(decodeBmp(file, std::nullopt, fuzz::kFuzzMaxPixels));
    const DecodedImage masked = decodeBmp(file, Rgb{255, 255, 255}, fuzz::kFuzzMaxPixels);
    fuzz::checkRaster(masked);
    // When the white-keyed decode succeeds at more than 8 bits per pixel, its mask must be exactly
    // this text.
    fuzz::require(!masked.ok || masked.bitsPerPixel <= 8 ||
                  masked.mask == "255 255 255 255 255 255 ");
    return 0;
}
