// GIF reader on arbitrary bytes, for the first three frames.
#include "check.h"
#include "pdf/resources/images/gif.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace vel::pdf;
    const std::string_view file(reinterpret_cast<const char *>(data), size);
    // Frames 1 to 3 are requested in turn, so a file with fewer frames still reaches the calls for
    // frames it lacks.
    for (int frame = 1; frame <= 3; ++frame) {
        const DecodedImage img = decodeGif(file, frame, fuzz::kFuzzMaxPixels);
        fuzz::checkRaster(img);
        // Every frame that decodes must come back at 8 bits per pixel or fewer.
        fuzz::require(!img.ok || img.bitsPerPixel <= 8);
    }
    return 0;
}
