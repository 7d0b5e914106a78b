// Inflate decoder for Deflate data, raw or zlib-wrapped (the streams of PDF
// files whose filter is /FlateDecode).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vel::pdf {

// The most bytes a decoder call produces unless told otherwise; a stream
// that would decode to more fails instead of exhausting memory.
inline constexpr std::size_t kInflateDefaultLimit = std::size_t(256) << 20;

// Decodes zlib-wrapped data: two header bytes (method 8, no preset
// dictionary, valid check bits), Deflate blocks up to the final one, then the
// Adler-32 of the decoded bytes. Every read is checked against the end of the
// input and the code tables: data that ends before the final block, codes
// that walk out of the tables, incomplete or over-subscribed code lengths,
// distances before the start of the output, reserved block types and symbols
// and a wrong checksum make it return false, with a short reason in *error
// when given. A stream that stops right after its final block (no checksum)
// is accepted. On failure `out` is empty.
bool inflateStream(std::string_view in, std::string &out, std::string *error = nullptr);

// Decodes raw Deflate data (no header, no checksum) with the same checks.
// *consumed receives the number of input bytes up to and including the byte
// that holds the last bit of the final block. Output beyond maxOutput bytes
// is an error.
bool inflateRaw(std::string_view in, std::string &out, std::string *error = nullptr,
                std::size_t *consumed = nullptr, std::size_t maxOutput = kInflateDefaultLimit);

// Adler-32 of data, continuing from adler (1 for a fresh sum).
unsigned long adler32Update(unsigned long adler, std::string_view data);

}  // namespace vel::pdf
