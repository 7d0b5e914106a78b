// TGA reader: ImageMagick's uncompressed and run-length files at 24 and 32
// bits, with either vertical origin, compared with ImageMagick's decoding;
// hand-made files for packets, masks and refusals.
#include "pdf/resources/images/tga.h"
#include "pdf/images/magick.h"

#include <gtest/gtest.h>

namespace vel::pdf {
namespace {

using namespace vel::pdf::testing;

// Six TGA variants of one 29x13 picture are made. The header bytes are checked first, so each case
// really has its image type, depth and descriptor. Then the decoded RGB is compared with
// ImageMagick's own decoding of the same file.
TEST(TgaReader, ImageMagickFiles)
{
    struct Case {
        const char *name;
        std::vector<std::string> options;
        // These are header byte 2 (type 2 uncompressed or type 10 run-length), byte 16 (bits per
        // pixel) and byte 17. In byte 17, bit 0x20 is a top-left origin and 0x08 is eight alpha
        // bits.
        unsigned type, depth, descriptor;  // what the file must carry
    };
    const Case cases[] = {
        {"plain", {"-compress", "none"}, 2, 24, 0x00},
        {"runs", {"-compress", "rle"}, 10, 24, 0x00},
        {"topleft", {"-compress", "none", "-orient", "TopLeft"}, 2, 24, 0x20},
        {"topleftruns", {"-compress", "rle", "-orient", "TopLeft"}, 10, 24, 0x20},
        {"alpha", {"-compress", "none", "-alpha", "set"}, 2, 32, 0x08},
        {"alpharuns", {"-compress", "rle", "-alpha", "set", "-orient", "TopLeft"}, 10, 32, 0x28},
    };
    TempDir dir;
    // Runs of equal pixels (the flat band) and single ones (the plasma).
    magick({"-size", "29x13", "-seed", "4", "plasma:fractal", "-fill", "#336699", "-draw",
            "rectangle 0,0 28,3", "-type", "truecolor", dir.file("src.png")});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args{dir.file("src.png")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const std::string path = dir.file(std::string(c.name) + ".tga");
        // The "TGA:" prefix selects the format explicitly.
        args.push_back("TGA:" + path);
        magick(args);
        const std::string bytes = readFile(path);
        // Bytes 0 to 17 are the fixed header, so shorter output cannot be checked.
        ASSERT_GE(bytes.size(), 18u);
        ASSERT_EQ(static_cast<unsigned char>(bytes[2]), c.type);
        ASSERT_EQ(static_cast<unsigned char>(bytes[16]), c.depth);
        ASSERT_EQ(static_cast<unsigned char>(bytes[17]), c.descriptor);
        const DecodedImage img = decodeTga(bytes);
        ASSERT_TRUE(img.ok);
        EXPECT_TRUE(img.errors.empty());
        EXPECT_EQ(img.width, 29);
        EXPECT_EQ(img.height, 13);
        // Even for 32-bit files the pixels hold 24 bits: alpha never reaches them.
        EXPECT_EQ(img.bitsPerPixel, 24);
        // The alpha cases use "-alpha set", which leaves every pixel opaque, so no mask is
        // expected.
        EXPECT_TRUE(img.mask.empty());  // every pixel is opaque
        // The comparison goes through helpers that put both sides in one row order, so files with
        // either origin can match.
        EXPECT_EQ(topDownRgb(img), magickRgb(path));
    }
}

// A TGA built by hand: header, then `data` after an identification field.
std::string makeTga(unsigned type, unsigned w, unsigned h, unsigned depth, unsigned descriptor,
                    const std::string &data, const std::string &id = {},
                    const std::string &colourMap = {}, unsigned mapEntries = 0)
{
    // The header written here is 18 bytes: id length, colour-map type, image type, first map
    // index, map length, map entry size, x and y origin, width, height, depth and descriptor.
    // After it come the id, the map and the data, in the order the reader must skip them.
    std::string s;
    s += static_cast<char>(id.size());
    // The map type is 1 only when map bytes are given. The "colour map skipped" case passes 6
    // bytes as 2 entries of 24 bits, that is 2 × 3 bytes.
    s += static_cast<char>(colourMap.empty() ? 0 : 1);
    s += static_cast<char>(type);
    put16(s, 0);
    put16(s, mapEntries);
    s += static_cast<char>(colourMap.empty() ? 0 : 24);
    put16(s, 0);
    put16(s, 0);
    put16(s, w);
    put16(s, h);
    s += static_cast<char>(depth);
    s += static_cast<char>(descriptor);
    return s + id + colourMap + data;
}

// Files are stored blue, green, red. The expected pixels are red, green, blue with the bottom row
// first, so p1 is expected back as q1.
TEST(TgaReader, HandMadeFiles)
{
    using S = std::string;
    struct Case {
        const char *name;
        std::string file;
        std::string pixels;  // red, green, blue, rows bottom first
        std::string mask;
        std::vector<int> errors;
    };
    const S p1("\x01\x02\x03", 3), p2("\x04\x05\x06", 3);  // blue, green, red
    const S q1("\x03\x02\x01", 3), q2("\x06\x05\x04", 3);  // the same as red, green, blue
    // A packet header with the top bit set is a run; its low 7 bits plus one give the count. So
    // 0x80 is a run of 1, 0xFF a run of 128 and 0x82 a run of 3 (one past 2 pixels, hence
    // kImageErrSubscript). A header of 0x00 is a raw packet of 1 and 0x01 a raw packet of 2.
    // Missing data leaves zero bytes and kImageErrPastEnd. The mask lists minimum and maximum per
    // channel in red, green, blue order for the colour with alpha 0. Alpha 1 counts as opaque.
    const Case cases[] = {
        {"rows in stored order", makeTga(2, 1, 2, 24, 0, p1 + p2), q1 + q2, "", {}},
        {"top-left origin turns the rows", makeTga(2, 1, 2, 24, 0x20, p1 + p2), q2 + q1, "", {}},
        {"identification field skipped",
         makeTga(2, 2, 1, 24, 0, p1 + p2, "hello"),
         q1 + q2,
         "",
         {}},
        {"colour map skipped", makeTga(2, 1, 1, 24, 0, p2, "", S(6, '\x7F'), 2), q2, "", {}},
        {"run of 1 (header 128)",
         makeTga(10, 2, 1, 24, 0, "\x80" + p1 + "\x80" + p2),
         q1 + q2,
         "",
         {}},
        {"run of 128 (header 255)",
         makeTga(10, 128, 1, 24, 0, "\xFF" + p1),
         [&] {
             // Builds the expected 128 copies of q1 for the longest run.
             S s;
             for (int i = 0; i < 128; ++i)
                 s += q1;
             return s;
         }(),
         "",
         {}},
        {"raw packet of 1 (header 0)",
         makeTga(10, 2, 1, 24, 0, S(1, '\0') + p2 + S(1, '\0') + p1),
         q2 + q1,
         "",
         {}},
        {"raw packet of 2", makeTga(10, 2, 1, 24, 0, "\x01" + p1 + p2), q1 + q2, "", {}},
        {"run beyond the last pixel",
         makeTga(10, 2, 1, 24, 0, "\x82" + p1),
         q1 + q1,
         "",
         {kImageErrSubscript}},
        {"data ends early",
         makeTga(2, 3, 1, 24, 0, p1 + "\x09"),
         q1 + S(6, '\0'),
         "",
         {kImageErrPastEnd}},
        {"packets end early",
         makeTga(10, 3, 1, 24, 0, "\x80" + p1),
         q1 + S(6, '\0'),
         "",
         {kImageErrPastEnd}},
        {"transparent pixel masks its colour",
         makeTga(2, 2, 1, 32, 8, p1 + "\xFF" + p2 + S(1, '\0')),
         q1 + q2,
         "6 6 5 5 4 4 ",
         {}},
        {"last transparent colour wins",
         makeTga(10, 3, 1, 32, 8, "\x81" + p2 + S(1, '\0') + S(1, '\0') + p1 + S(1, '\0')),
         q2 + q2 + q1,
         "3 3 2 2 1 1 ",
         {}},
        {"partly transparent pixels are opaque",
         makeTga(2, 1, 1, 32, 0x28, p1 + "\x01"),
         q1,
         "",
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedImage img = decodeTga(c.file);
        // Every case here is still accepted; the errors are recorded next to the pixels.
        ASSERT_TRUE(img.ok);
        EXPECT_EQ(img.pixels, c.pixels);
        EXPECT_EQ(img.mask, c.mask);
        EXPECT_EQ(errorNumbers(img), c.errors);
    }
}

// Each file is refused as a whole: no pixels and a single error number. Type 1, type 3, 16 bits,
// alpha bits that do not match the depth, a right-to-left bit (0x10), an interleave bit (0x40) and
// zero width all give kImageErrBadFormat. A 17-byte header gives kImageErrPastEnd. A 65535 by
// 65535 image gives kImageErrOutOfMemory, even though it has only four bytes of data.
TEST(TgaReader, RefusedFiles)
{
    struct Case {
        const char *name;
        std::string file;
        int error;
    };
    // Four bytes cover one pixel at any depth used below.
    const std::string px(4, '\x10');
    const Case cases[] = {
        {"colour-mapped type 1", makeTga(1, 1, 1, 8, 0, px), kImageErrBadFormat},
        {"grey type 3", makeTga(3, 1, 1, 8, 0, px), kImageErrBadFormat},
        {"16 bits", makeTga(2, 1, 1, 16, 0, px), kImageErrBadFormat},
        {"32 bits without alpha bits", makeTga(2, 1, 1, 32, 0, px), kImageErrBadFormat},
        {"24 bits with alpha bits", makeTga(2, 1, 1, 24, 8, px), kImageErrBadFormat},
        {"right to left", makeTga(2, 1, 1, 24, 0x10, px), kImageErrBadFormat},
        {"interleaved", makeTga(2, 1, 1, 24, 0x40, px), kImageErrBadFormat},
        {"zero width", makeTga(2, 0, 1, 24, 0, px), kImageErrBadFormat},
        {"header cut short", makeTga(2, 1, 1, 24, 0, px).substr(0, 17), kImageErrPastEnd},
        {"above the size limit", makeTga(10, 65535, 65535, 24, 0, px), kImageErrOutOfMemory},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedImage img = decodeTga(c.file);
        EXPECT_FALSE(img.ok);
        EXPECT_TRUE(img.pixels.empty());
        EXPECT_EQ(errorNumbers(img), std::vector<int>{c.error});
    }
}

}  // namespace
}  // namespace vel::pdf
