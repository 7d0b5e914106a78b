// TGA reader on arbitrary bytes.
#include "check.h"
#include "pdf/resources/images/tga.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace vel::pdf;
    const std::string_view file(reinterpret_cast<const char *>(data), size);
    // checkRaster runs on both outcomes; any TGA that decodes must come back at 24 bits per pixel.
    const DecodedImage img = decodeTga(file, fuzz::kFuzzMaxPixels);
    fuzz::checkRaster(img);
    fuzz::require(!img.ok || img.bitsPerPixel == 24);
    return 0;
}
