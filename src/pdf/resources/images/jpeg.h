// JPEG reader: finds the frame header for the size and the number of colour
// components; the picture is embedded as it is and decoded by the viewer.
#pragma once

#include "pdf/resources/images/image.h"

namespace vel::pdf {

// Scans the markers of a JPEG file for its frame header. On success the
// picture holds the whole file as its pixel bytes (bytes in front of the start
// of image included), 8 bits per component and the colour space of its
// component count: 1 "DeviceGray", 3 "DeviceRGB", 4 "DeviceCMYK" (with the
// inverting decode array when an Adobe segment precedes the frame). Refused
// with error 321: no start of image, no frame header before the last 10 bytes,
// another component count, a width or height of 0.
DecodedImage decodeJpeg(std::string_view file);

}  // namespace vel::pdf
