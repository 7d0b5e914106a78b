// BMP reader: files written by ImageMagick at every depth and compression,
// decoded and compared with ImageMagick's own decoding; hand-made files for
// the masks, run-length corner cases and the files the reader refuses.
#include "pdf/resources/images/bmp.h"
#include "pdf/images/magick.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vel::pdf {
namespace {

using namespace vel::pdf::testing;

struct BmpCase {
    // Serves both as the stem of the written file and as the gtest parameter name, so each case
    // needs a distinct name made of identifier characters.
    const char *name;
    const char *source;                // picture made once for the suite
    std::vector<std::string> options;  // convert options between source and output
    const char *format;                // "BMP3" (40-byte header) or "BMP" (124-byte header)
    unsigned expectBits;               // bit count the file must carry
    unsigned expectCompression;        // compression ImageMagick must write
    bool patchToUncompressed;          // bit-field layout rewritten as compression 0
};

// The source pictures of the suite, each made on first use.
class BmpFiles : public PictureSuite {
protected:
    // Resolves a source picture name to its path through the suite's picture helper, which creates
    // the file on first request.
    static std::string file(const std::string &name) { return picture(name, "3"); }
};

// gtest finds this by argument-dependent lookup and uses it in failure messages, so a failing case
// shows its name instead of the struct's raw bytes.
void PrintTo(const BmpCase &c, std::ostream *os)
{
    *os << c.name;
}

// Combines the shared source pictures with GetParam access to the current BmpCase.
class BmpFromMagick : public BmpFiles, public ::testing::WithParamInterface<BmpCase> {};

// Reads four bytes from `at` as a little-endian unsigned value, starting from the highest byte so
// each shift moves the earlier ones up: bytes 01 02 03 04 give 0x04030201. The caller must make
// sure that at + 3 lies inside the string.
std::uint32_t le32At(const std::string &s, std::size_t at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(s[at + i]);
    return v;
}

// Writes the case's file with ImageMagick, checks that the header holds the expected depth and
// compression, and then requires decodeBmp to produce ImageMagick's own decoding of that same
// file.
TEST_P(BmpFromMagick, DecodesLikeImageMagick)
{
    const BmpCase &c = GetParam();
    const std::string path = folder_->file(std::string(c.name) + ".bmp");
    std::vector<std::string> args{file(c.source)};
    args.insert(args.end(), c.options.begin(), c.options.end());
    // The "BMP3:" or "BMP:" prefix selects ImageMagick's output coder and with it the header size.
    args.push_back(std::string(c.format) + ":" + path);
    magick(args);
    std::string bytes = readFile(path);
    // 34 bytes reach the end of the compression field at offsets 30 to 33, the last header byte
    // read here.
    ASSERT_GE(bytes.size(), 34u);
    // Only the low byte of the 16-bit bit count at offset 28 is compared, which is enough because
    // every depth in the suite is at most 32.
    ASSERT_EQ(static_cast<unsigned char>(bytes[28]), c.expectBits)
        << "ImageMagick wrote another depth";
    ASSERT_EQ(le32At(bytes, 30), c.expectCompression) << "ImageMagick wrote another compression";
    // The expected pixels come from the file exactly as ImageMagick wrote it, before any patch.
    const std::string expected = magickRgb(path);
    // Only byte 30 changes: compression 3 has its upper three bytes at zero, so the field becomes
    // 0.
    if (c.patchToUncompressed) {
        // The bit fields ImageMagick writes are the layout of compression 0.
        bytes[30] = 0;
        writeFile(path, bytes);
    }

    // With no transparent colour given, the mask must stay empty, as checked below.
    const DecodedImage img = decodeBmp(bytes, std::nullopt);
    ASSERT_TRUE(img.ok);
    EXPECT_TRUE(img.errors.empty());
    EXPECT_EQ(img.width, 23);
    EXPECT_EQ(img.height, 17);
    // Depths above 8 are reported as 24 because 16- and 32-bit pixels are expanded to 8-bit RGB.
    EXPECT_EQ(img.bitsPerPixel, c.expectBits <= 8 ? int(c.expectBits) : 24);
    // Three palette bytes per entry, with 2^bits entries: 4 bits give 3 << 4 = 48 bytes, and true
    // colour has no palette.
    EXPECT_EQ(img.palette.size(), c.expectBits <= 8 ? 3u << c.expectBits : 0u);
    EXPECT_TRUE(img.mask.empty());
    const std::string got = topDownRgb(img);
    ASSERT_EQ(got.size(), expected.size());
    if (c.expectBits == 16) {
        // Five bits per component: the reader scales by 8, ImageMagick by
        // 255/31; the top five bits agree.
        for (std::size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ(static_cast<unsigned char>(got[i]) >> 3,
                      static_cast<unsigned char>(expected[i]) >> 3)
                << "byte " << i;
    } else {
        EXPECT_EQ(got, expected);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Depths, BmpFromMagick,
    ::testing::Values(
        BmpCase{"bits1", "pal2.gif", {"-compress", "none"}, "BMP3", 1, 0, false},
        BmpCase{"bits4", "pal12.gif", {"-compress", "none"}, "BMP3", 4, 0, false},
        BmpCase{"bits8", "pal200.gif", {"-compress", "none"}, "BMP3", 8, 0, false},
        BmpCase{"bits24", "rich.png", {"-type", "truecolor", "-compress", "none"}, "BMP3", 24, 0,
                false},
        // 124-byte headers put the palette after 14 + 124 bytes.
        BmpCase{"v5bits4", "pal12.gif", {"-compress", "none"}, "BMP", 4, 0, false},
        BmpCase{"v5bits8", "pal200.gif", {"-compress", "none"}, "BMP", 8, 0, false},
        BmpCase{"v5bits24", "rich.png", {"-type", "truecolor", "-compress", "none"}, "BMP", 24, 0,
                false},
        BmpCase{"rle8", "pal200.gif", {"-compress", "rle"}, "BMP3", 8, 1, false},
        BmpCase{"rle8few", "pal20.gif", {"-compress", "rle"}, "BMP3", 8, 1, false},
        // Bit fields in ImageMagick's own layout, rewritten as compression 0.
        BmpCase{"bits16", "rich.png", {"-type", "truecolor", "-define", "bmp:subtype=RGB555"},
                "BMP", 16, 3, true},
        BmpCase{"bits32", "rich.png",
                {"-alpha", "set", "-channel", "A", "-evaluate", "set", "40%", "+channel"},
                "BMP", 32, 3, true}),
    [](const auto &info) { return std::string(info.param.name); });
// clang-format on

// ImageMagick writes 8-bit runs only: a 4-bit file it wrote is coded here
// with 4-bit runs, alternating absolute rows and rows of two-pixel runs, and
// both readers must agree on the result.
TEST_F(BmpFiles, FourBitRunsDecodeLikeImageMagick)
{
    const std::string plain = folder_->file("plain4.bmp");
    // An uncompressed 4-bit file supplies the header, the palette and the row bytes that are
    // re-coded below.
    magick({file("pal12.gif"), "-compress", "none", "BMP3:" + plain});
    std::string bytes = readFile(plain);
    ASSERT_EQ(static_cast<unsigned char>(bytes[28]), 4);
    // Pixel-data offset at byte 10, width at 18, height at 22.
    const std::uint32_t offset = le32At(bytes, 10);
    const std::size_t w = le32At(bytes, 18), h = le32At(bytes, 22);
    // Rows are padded to whole 32-bit words: 23 pixels × 4 bits = 92 bits, and (92 + 31) / 32 × 4
    // = 12 bytes.
    const std::size_t stride = (w * 4 + 31) / 32 * 4;
    std::string runs;
    for (std::size_t r = 0; r < h; ++r) {
        const std::string row = bytes.substr(offset + r * stride, stride);
        // The high nibble holds the left pixel of each byte.
        auto index = [&](std::size_t x) {
            const unsigned b = static_cast<unsigned char>(row[x / 2]);
            return x % 2 == 0 ? b >> 4 : b & 15;
        };
        // Even rows use absolute mode: escape 0, a count of w pixels, then the packed bytes,
        // padded to an even length. For w = 23 that is 12 bytes, so no pad is added. Counts 0 to 2
        // would be read as escapes, so this needs w ≥ 3.
        if (r % 2 == 0) {
            const std::size_t packed = (w + 1) / 2;
            runs += {'\0', static_cast<char>(w)};
            runs += row.substr(0, packed);
            if (packed % 2 == 1)
                runs += '\0';
        } else {
            // Odd rows become encoded runs of 2 whose byte holds both pixels, since a 4-bit run
            // alternates its two nibbles. With 23 pixels this gives 11 runs of 2 and a final run
            // of 1 with a zero low nibble.
            for (std::size_t x = 0; x < w; x += 2) {
                const unsigned second = x + 1 < w ? index(x + 1) : 0;
                runs += {static_cast<char>(x + 1 < w ? 2 : 1),
                         static_cast<char>(index(x) << 4 | second)};
            }
        }
        // An end-of-line escape closes every row, and the end-of-bitmap escape follows the last
        // row.
        runs += {'\0', '\0'};
    }
    runs += {'\0', '\1'};
    // Keeps the original header and palette and replaces only the pixel bytes.
    std::string coded = bytes.substr(0, offset) + runs;
    // Compression 2 is 4-bit run-length; the field's upper bytes are already zero in an
    // uncompressed file.
    coded[30] = 2;
    // Rewrites the file size at offset 2 and the image size at offset 34, both little-endian, to
    // match the new length.
    for (int i = 0; i < 4; ++i) {
        coded[2 + i] = static_cast<char>(coded.size() >> (8 * i) & 0xFF);
        coded[34 + i] = static_cast<char>(runs.size() >> (8 * i) & 0xFF);
    }
    const std::string path = folder_->file("rle4.bmp");
    writeFile(path, coded);
    const std::string expected = magickRgb(path);
    // If ImageMagick reads the runs differently from the plain file, the hand-made coding is at
    // fault, not decodeBmp.
    ASSERT_EQ(expected, magickRgb(plain)) << "the hand-made runs are wrong";

    const DecodedImage img = decodeBmp(coded, std::nullopt);
    ASSERT_TRUE(img.ok);
    EXPECT_TRUE(img.errors.empty());
    EXPECT_EQ(img.bitsPerPixel, 4);
    EXPECT_EQ(topDownRgb(img), expected);
}

// A BMP built by hand: 40-byte header, palette (blue, green, red, 0 per
// entry) when given, then `data` as the pixel bytes.
std::string makeBmp(int width, int height, unsigned bits, unsigned compression,
                    const std::vector<Rgb> &palette, const std::string &data,
                    std::uint32_t headerSize = 40)
{
    std::string s = "BM";
    // Data offset = 14-byte file header + info header + 4 bytes per palette entry; 16 entries with
    // a 40-byte header give 14 + 40 + 64 = 118.
    const std::uint32_t offset = 14 + headerSize + 4 * static_cast<std::uint32_t>(palette.size());
    // Total file size, followed by the reserved field.
    put32(s, offset + static_cast<std::uint32_t>(data.size()));
    put32(s, 0);
    put32(s, offset);
    put32(s, headerSize);
    put32(s, static_cast<std::uint32_t>(width));
    // A positive height means rows are stored bottom first; a negative one is refused further
    // down.
    put32(s, static_cast<std::uint32_t>(height));
    // One plane, then the bit count and the compression.
    put16(s, 1);
    put16(s, bits);
    put32(s, compression);
    // Zero-fills the rest of the info header, including the image size, resolution and colour
    // counts, up to its declared length.
    s.resize(14 + headerSize, '\0');
    // Palette entries are stored as blue, green, red and a zero byte.
    for (const Rgb &c : palette) {
        s += static_cast<char>(c[2]);
        s += static_cast<char>(c[1]);
        s += static_cast<char>(c[0]);
        s += '\0';
    }
    return s + data;
}

// Entry i is grey level i, so every index an 8-bit run can hold has an entry.
std::vector<Rgb> grey256()
{
    std::vector<Rgb> p;
    for (int i = 0; i < 256; ++i)
        p.push_back({std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)});
    return p;
}

// The mask holds low and high bounds per component: a single palette index as "i i " for indexed
// files, and one pair per RGB component for true colour. An empty mask means no match.
TEST(BmpReader, TransparentColourBecomesMask)
{
    struct Case {
        const char *name;
        unsigned bits;
        Rgb colour;
        const char *mask;
    };
    // Palette of 16 entries with white at indices 3 and 7: the last wins.
    std::vector<Rgb> pal(16, Rgb{10, 20, 30});
    // The expected "7 7 " shows that the later of two matching entries is chosen.
    pal[3] = pal[7] = Rgb{255, 255, 255};
    // Every entry except 3 and 7 is {10, 20, 30}, so the last match is 15. The 16-bit colour is
    // passed on unchanged, even though 5-bit components cannot hold it.
    const Case cases[] = {
        {"indexed, white twice", 4, {255, 255, 255}, "7 7 "},
        {"indexed, colour absent", 4, {255, 0, 255}, ""},
        {"indexed, first entry", 4, {10, 20, 30}, "15 15 "},
        {"true colour", 24, {255, 0, 255}, "255 255 0 0 255 255 "},
        {"16 bits", 16, {1, 2, 3}, "1 1 2 2 3 3 "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Byte 0x37 places indices 3 and 7 in a 2 × 1 image; the other cases use one black pixel
        // padded to 4 bytes.
        const std::string file = c.bits == 4 ? makeBmp(2, 1, 4, 0, pal, std::string(4, '\x37'))
                                             : makeBmp(1, 1, c.bits, 0, {}, std::string(4, '\0'));
        const DecodedImage img = decodeBmp(file, c.colour);
        ASSERT_TRUE(img.ok);
        EXPECT_EQ(img.mask, c.mask);
    }
}

TEST(BmpReader, RowsDropTheirPadding)
{
    // 24 bits, 3 pixels: 9 bytes per row stored as 12.
    std::string data;
    for (int r = 0; r < 2; ++r) {
        for (int x = 0; x < 3; ++x)
            data += {char(x), char(r), char(0x40)};  // blue, green, red
        // The pad bytes are 0x55 so that any leak would show up in the output.
        data += std::string(3, '\x55');
    }
    DecodedImage img = decodeBmp(makeBmp(3, 2, 24, 0, {}, data), std::nullopt);
    ASSERT_TRUE(img.ok);
    // Rows come out in stored order, bottom row first, and without padding.
    EXPECT_EQ(img.pixels, std::string("\x40\0\0\x40\0\1\x40\0\2\x40\1\0\x40\1\1\x40\1\2", 18));

    // 1 bit, 10 pixels: 2 of the 4 stored bytes per row are kept.
    img = decodeBmp(makeBmp(10, 2, 1, 0, {{0, 0, 0}, {255, 255, 255}},
                            std::string("\xAA\xC0\x11\x22\x55\x40\x33\x44", 8)),
                    std::nullopt);
    ASSERT_TRUE(img.ok);
    EXPECT_EQ(img.pixels, std::string("\xAA\xC0\x55\x40", 4));
    EXPECT_EQ(img.palette, std::string("\0\0\0\xFF\xFF\xFF", 6));
}

// In the 5-5-5 layout, blue sits in the low 5 bits, then green, then red. 0x001F is blue 31,
// expanded as 31 × 8 = 248.
TEST(BmpReader, SixteenBitsIgnoreTheTopBit)
{
    // 0x7FFF and 0xFFFF are the same white at full 5-bit intensity (248).
    const DecodedImage a =
        decodeBmp(makeBmp(2, 1, 16, 0, {}, std::string("\xFF\x7F\x1F\x00", 4)), std::nullopt);
    const DecodedImage b =
        decodeBmp(makeBmp(2, 1, 16, 0, {}, std::string("\xFF\xFF\x1F\x80", 4)), std::nullopt);
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(a.pixels, std::string("\xF8\xF8\xF8\0\0\xF8", 6));
    EXPECT_EQ(a.pixels, b.pixels);
}

// Stored bytes are blue, green, red, alpha; the fourth byte is dropped and no mask is made from
// it.
TEST(BmpReader, ThirtyTwoBitsDropAlpha)
{
    const DecodedImage img =
        decodeBmp(makeBmp(1, 1, 32, 0, {}, std::string("\x01\x02\x03\x00", 4)), std::nullopt);
    ASSERT_TRUE(img.ok);
    EXPECT_EQ(img.pixels, "\x03\x02\x01");
    EXPECT_TRUE(img.mask.empty());
}

TEST(BmpReader, RunLengthCornerCases)
{
    struct Case {
        const char *name;
        int width, height;
        unsigned bits, compression;
        std::string data;
        std::string pixels;  // rows bottom first, unpadded
        std::vector<int> errors;
    };
    using S = std::string;
    // Traces: 05 05 then an end of line leaves 0 0; an absolute run of 3 skips one pad byte; a
    // delta is ignored, so 8 lands at x = 1; a run of 6 in a 2-pixel image keeps 2 and records a
    // subscript error; a truncated run stops without an error; the 4-bit run 05 12 alternates to 1
    // 2 1 2 1.
    const Case cases[] = {
        {"rle8 end of line before the row ends",
         4,
         2,
         8,
         1,
         S("\x02\x05\x00\x00\x04\x07\x00\x01", 8),
         S("\x05\x05\0\0\x07\x07\x07\x07", 8),
         {}},
        {"rle8 absolute run with pad byte",
         3,
         1,
         8,
         1,
         S("\x00\x03\x01\x02\x03\x00\x00\x01", 8),
         S("\x01\x02\x03", 3),
         {}},
        {"rle8 delta moves nothing",
         4,
         1,
         8,
         1,
         S("\x01\x09\x00\x02\x05\x05\x01\x08\x00\x01", 10),
         S("\x09\x08\0\0", 4),
         {}},
        {"rle8 rows never reached stay 0",
         2,
         2,
         8,
         1,
         S("\x02\x03\x00\x01", 4),
         S("\x03\x03\0\0", 4),
         {}},
        {"rle8 run beyond the last row",
         2,
         1,
         8,
         1,
         S("\x06\x04\x00\x01", 4),
         S("\x04\x04", 2),
         {kImageErrSubscript}},
        {"rle8 data ends inside a run", 2, 1, 8, 1, S("\x01\x04\x03", 3), S("\x04\0", 2), {}},
        {"rle4 runs alternate the halves",
         5,
         1,
         4,
         2,
         S("\x05\x12\x00\x01", 4),
         S("\x12\x12\x10", 3),
         {}},
        {"rle4 absolute run",
         5,
         1,
         4,
         2,
         S("\x00\x05\x34\x56\x70\x00\x00\x01", 8),
         S("\x34\x56\x70", 3),
         {}},
        {"rle4 end of line",
         3,
         2,
         4,
         2,
         S("\x01\xF0\x00\x00\x03\xAB\x00\x01", 8),
         S("\xF0\x00\xAB\xA0", 4),
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedImage img =
            decodeBmp(makeBmp(c.width, c.height, c.bits, c.compression,
                              c.bits == 8 ? grey256() : std::vector<Rgb>(16, Rgb{}), c.data),
                      std::nullopt);
        ASSERT_TRUE(img.ok);
        EXPECT_EQ(img.pixels, c.pixels);
        // Run problems are recorded as errors while ok stays true.
        EXPECT_EQ(errorNumbers(img), c.errors);
    }
}

// A 2-pixel 8-bit row is padded to 4 bytes, so the 4 data bytes hold exactly one row.
TEST(BmpReader, ShortPixelDataKeepsWhatIsThere)
{
    // Two rows declared, one stored: the missing row is 0 and error 9 recorded.
    const DecodedImage img =
        decodeBmp(makeBmp(2, 2, 8, 0, grey256(), std::string("\x07\x08\0\0", 4)), std::nullopt);
    ASSERT_TRUE(img.ok);
    EXPECT_EQ(img.pixels, std::string("\x07\x08\0\0", 4));
    EXPECT_EQ(errorNumbers(img), std::vector<int>{kImageErrSubscript});
}

TEST(BmpReader, RefusedFiles)
{
    struct Case {
        const char *name;
        std::string file;
        int error;
    };
    // A valid 1 × 1 24-bit file whose one pixel is padded to 4 bytes; each case spoils one field
    // of it.
    const std::string good = makeBmp(1, 1, 24, 0, {}, std::string(4, '\0'));
    // Overwrites the little-endian 32-bit field at `at`: 14 is the header size, 18 the width, 22
    // the height, 30 the compression.
    auto patched = [&](std::size_t at, std::uint32_t v) {
        std::string s = good;
        for (int i = 0; i < 4; ++i)
            s[at + i] = static_cast<char>(v >> (8 * i) & 0xFF);
        return s;
    };
    std::string twoBits = good;
    // Byte 28 is the low byte of the bit count.
    twoBits[28] = 2;
    const Case cases[] = {
        {"empty file", "", kImageErrBadFormat},
        {"other signature", "BA" + good.substr(2), kImageErrBadFormat},
        {"header cut short", good.substr(0, 30), kImageErrPastEnd},
        {"core header of 12 bytes", patched(14, 12), kImageErrBadFormat},
        {"top-down rows", patched(22, static_cast<std::uint32_t>(-1)), kImageErrBadFormat},
        {"zero width", patched(18, 0), kImageErrBadFormat},
        {"two bits per pixel", twoBits, kImageErrBadFormat},
        {"bit fields", patched(30, 3), kImageErrBadFormat},
        {"embedded JPEG", patched(30, 4), kImageErrBadFormat},
        {"8-bit runs on 24-bit pixels", patched(30, 1), kImageErrBadFormat},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A transparent colour is given so that refusal is shown to win over masking; each refusal
        // must leave no pixels and exactly one error.
        const DecodedImage img = decodeBmp(c.file, Rgb{0, 0, 0});
        EXPECT_FALSE(img.ok);
        EXPECT_TRUE(img.pixels.empty());
        EXPECT_EQ(errorNumbers(img), std::vector<int>{c.error});
    }
    // The size limit is checked before anything is allocated.
    std::string big = patched(18, 50000);
    for (int i = 0; i < 4; ++i)
        big[22 + i] = static_cast<char>(50000 >> (8 * i) & 0xFF);
    EXPECT_EQ(errorNumbers(decodeBmp(big, std::nullopt)), std::vector<int>{kImageErrOutOfMemory});
}

}  // namespace
}  // namespace vel::pdf
