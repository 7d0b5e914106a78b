#pragma once
// The writer's own Deflate compressor.
//
// The output is a zlib stream (header 78 5E, Adler-32 trailer) holding one
// final Deflate block, stored, fixed or dynamic, whichever the size
// estimate says is smallest (a stored result longer than 65535 bytes is
// split into several stored blocks). The bytes are those of this
// compressor's own parse, not zlib's; any inflater reads them.
//
// One block means one Huffman code for the whole input. On text and page
// content that costs nothing (the output is within a few per cent of
// zlib's at level 6, a little smaller), but on a photograph-like picture,
// whose statistics drift from one region to the next, the output comes out
// about 21% larger than zlib's, which starts a new block as they drift
// (bench/pdfstreams, BM_Deflate_Confronto: size_vs_zlib6).
#include <cstdint>
#include <string>
#include <string_view>

namespace vel::pdf {

// quality 0 to 5 selects the search effort (the writer's filter chain uses
// 0 to 3, with 3 as its default). Any other value throws
// std::out_of_range before anything is done; an input of 2 GB or more
// throws std::length_error.
std::string deflateCompress(std::string_view in, int quality = 3);

// Adler-32 checksum of data (RFC 1950).
uint32_t adler32(std::string_view data);

} // namespace vel::pdf
