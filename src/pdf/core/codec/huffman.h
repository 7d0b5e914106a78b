#pragma once
// Internal to the Deflate compressor; exposed so that its length-limited
// Huffman construction can be tested on its own.
#include <cstdint>
#include <vector>

namespace vel::pdf::detail {

// Code lengths for the symbols 0 .. freq.size() - 1, none longer than
// bitLimit (0 for a symbol outside the code). A single used symbol is
// paired with the lowest unused one, so that the code has two. Returns an
// empty vector when no symbol has a frequency.
std::vector<int> huffmanCodeLengths(const std::vector<int64_t> &freq, int bitLimit);

} // namespace vel::pdf::detail
