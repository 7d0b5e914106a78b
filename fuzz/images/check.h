// The shape every picture reader promises, checked on each fuzz input.
#pragma once

#include "pdf/resources/images/image.h"

#include <cstdlib>

namespace vel::pdf::fuzz {

// A small limit keeps each input fast; the readers refuse larger pictures
// before they allocate.
inline constexpr std::size_t kFuzzMaxPixels = std::size_t(1) << 18;

inline void require(bool condition)
{
    if (!condition)
        std::abort();
}

// Indexed and true-colour pictures: rows packed bottom first, a palette of
// 2^bits entries for indexed ones; refused ones carry nothing and an error.
inline void checkRaster(const DecodedImage &img)
{
    if (!img.ok) {
        require(img.pixels.empty() && !img.errors.empty());
        return;
    }
    require(img.width > 0 && img.height > 0);
    const std::size_t w = static_cast<std::size_t>(img.width);
    const std::size_t h = static_cast<std::size_t>(img.height);
    require(w * h <= kFuzzMaxPixels);
    const int bits = img.bitsPerPixel;
    require(bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 24);
    const std::size_t rowBytes = bits == 24 ? w * 3 : (w * static_cast<std::size_t>(bits) + 7) / 8;
    require(img.pixels.size() == rowBytes * h);
    require(img.palette.size() == (bits == 24 ? 0 : std::size_t(3) << bits));
    require(img.mask.empty() || img.mask.back() == ' ');
    for (const ImageError &e : img.errors)
        require(!e.description.empty());
}

} // namespace vel::pdf::fuzz
