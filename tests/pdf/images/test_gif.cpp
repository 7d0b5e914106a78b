// GIF reader: files written by ImageMagick (palette depths, interlacing,
// frames, noisy pictures that fill the code table) compared with
// ImageMagick's own decoding; hand-made files for the code stream's corner
// cases, extensions and refusals.
#include "pdf/resources/images/gif.h"
#include "pdf/images/magick.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace vel::pdf {
namespace {

using namespace vel::pdf::testing;

// The files of the suite, each made on first use.
class GifFiles : public PictureSuite {
protected:
    static std::string file(const std::string &name) { return picture(name, "5", ownFile); }

    static bool ownFile(const std::string &name, const std::string &path)
    {
        if (name == "noise.gif") {
            // Random pixels in 256 colours code poorly: the code table fills
            // and is cleared several times.
            magick({"-size", "160x120", "xc:", "-seed", "7", "+noise", "Random", "-treedepth", "8",
                    "+dither", "-colors", "256", path});
            return true;
        } else if (name == "anim.gif") {
            // Three frames: full red, full blue, a green 4 x 3 frame at (3, 2).
            magick({"-size", "8x6",        "xc:red", "(",       "-size",   "8x6",     "xc:blue",
                    ")",     "(",          "-size",  "4x3",     "xc:lime", "-repage", "8x6+3+2",
                    ")",     "-treedepth", "8",      "+dither", "-colors", "2",       path});
            return true;
        } else if (name.size() > 5 && name.compare(name.size() - 5, 5, "i.gif") == 0) {
            // An interlaced copy of the file without the "i".
            magick({file(name.substr(0, name.size() - 5) + ".gif"), "-interlace", "GIF", path});
            return true;
        }
        return false;
    }
};

struct GifCase {
    const char *file;
    unsigned tableBits;  // bits per entry of the file's global table
    int bits;            // palette depth of the picture
    int width, height;
};

void PrintTo(const GifCase &c, std::ostream *os)
{
    *os << c.file;
}

class GifFromMagick : public GifFiles, public ::testing::WithParamInterface<GifCase> {};

TEST_P(GifFromMagick, DecodesLikeImageMagick)
{
    const GifCase &c = GetParam();
    const std::string path = file(c.file);
    const std::string bytes = readFile(path);
    ASSERT_GT(bytes.size(), 13u);
    ASSERT_EQ((static_cast<unsigned char>(bytes[10]) & 7u) + 1, c.tableBits)
        << "ImageMagick wrote another table size";

    const DecodedImage img = decodeGif(bytes, 1);
    ASSERT_TRUE(img.ok);
    EXPECT_TRUE(img.errors.empty());
    EXPECT_EQ(img.width, c.width);
    EXPECT_EQ(img.height, c.height);
    EXPECT_EQ(img.bitsPerPixel, c.bits);
    ASSERT_EQ(img.palette.size(), 3u << c.bits);
    // Entries added to reach the picture's depth are black.
    EXPECT_EQ(img.palette.substr(3u << c.tableBits),
              std::string((3u << c.bits) - (3u << c.tableBits), '\0'));
    const std::string bg = std::to_string(static_cast<unsigned char>(bytes[11]));
    EXPECT_EQ(img.mask, bg + " " + bg + " ");
    EXPECT_EQ(topDownRgb(img), magickRgb(path));
}

INSTANTIATE_TEST_SUITE_P(
    Files, GifFromMagick,
    ::testing::Values(GifCase{"pal2.gif", 1, 1, 23, 17}, GifCase{"pal4.gif", 2, 2, 23, 17},
                      GifCase{"pal7.gif", 3, 4, 23, 17}, GifCase{"pal12.gif", 4, 4, 23, 17},
                      GifCase{"pal40.gif", 6, 8, 23, 17}, GifCase{"pal200.gif", 8, 8, 23, 17},
                      GifCase{"pal200i.gif", 8, 8, 23, 17}, GifCase{"noise.gif", 8, 8, 160, 120},
                      GifCase{"noisei.gif", 8, 8, 160, 120}),
    [](const auto &info) {
        std::string n = info.param.file;
        return n.substr(0, n.find('.'));
    });

TEST_F(GifFiles, InterlacedGivesTheSamePicture)
{
    const DecodedImage plain = decodeGif(readFile(file("pal200.gif")), 1);
    const DecodedImage interlaced = decodeGif(readFile(file("pal200i.gif")), 1);
    ASSERT_TRUE(plain.ok);
    ASSERT_TRUE(interlaced.ok);
    EXPECT_NE(readFile(file("pal200.gif")), readFile(file("pal200i.gif")));
    EXPECT_EQ(topDownRgb(plain), topDownRgb(interlaced));
}

TEST_F(GifFiles, FramesArePlacedOnTheScreen)
{
    const std::string path = file("anim.gif");
    const std::string bytes = readFile(path);
    for (int frame = 1; frame <= 2; ++frame) {
        SCOPED_TRACE(frame);
        const DecodedImage img = decodeGif(bytes, frame);
        ASSERT_TRUE(img.ok);
        EXPECT_EQ(topDownRgb(img), magickRgb(path + "[" + std::to_string(frame - 1) + "]"));
    }

    // The third frame is 4 x 3 at (3, 2) on the 8 x 6 screen; the rest of the
    // screen is palette entry 0.
    const DecodedImage img = decodeGif(bytes, 3);
    ASSERT_TRUE(img.ok);
    EXPECT_TRUE(img.errors.empty());
    ASSERT_EQ(img.width, 8);
    ASSERT_EQ(img.height, 6);
    const std::string rgb = topDownRgb(img);
    const std::string inner = magickRgb(path + "[2]");
    ASSERT_EQ(inner.size(), 4u * 3 * 3);
    const std::string entry0 = img.palette.substr(0, 3);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool inside = x >= 3 && x < 7 && y >= 2 && y < 5;
            const std::string want = inside ? inner.substr(((y - 2) * 4 + (x - 3)) * 3, 3) : entry0;
            ASSERT_EQ(rgb.substr((y * 8 + x) * 3, 3), want) << x << "," << y;
        }

    // Frames the file does not hold.
    for (int frame : {0, 4, -1}) {
        const DecodedImage none = decodeGif(bytes, frame);
        EXPECT_FALSE(none.ok) << frame;
        EXPECT_EQ(errorNumbers(none), std::vector<int>{kImageErrBadFormat}) << frame;
    }
}

// Packs (code, bit size) pairs least significant bit first.
std::string packCodes(const std::vector<std::pair<unsigned, unsigned>> &codes)
{
    std::string out;
    std::uint32_t acc = 0;
    unsigned n = 0;
    for (const auto &[code, size] : codes) {
        acc |= code << n;
        n += size;
        while (n >= 8) {
            out += static_cast<char>(acc & 0xFF);
            acc >>= 8;
            n -= 8;
        }
    }
    if (n > 0)
        out += static_cast<char>(acc & 0xFF);
    return out;
}

struct GifParts {
    unsigned screenW = 3, screenH = 1;
    unsigned background = 0;
    bool globalTable = true;
    std::string between;  // bytes between the table and the image
    unsigned left = 0, top = 0, frameW = 3, frameH = 1;
    unsigned minCodeSize = 2;
    std::string codes;
    bool trailer = true;
};

// A GIF with a 4-entry (2-bit) global table: black, red, green, blue.
std::string makeGif(const GifParts &p)
{
    std::string s = "GIF89a";
    put16(s, p.screenW);
    put16(s, p.screenH);
    s += static_cast<char>(p.globalTable ? 0x81 : 0);
    s += static_cast<char>(p.background);
    s += '\0';
    if (p.globalTable)
        s += std::string("\0\0\0\xFF\0\0\0\xFF\0\0\0\xFF", 12);
    s += p.between;
    s += ',';
    put16(s, p.left);
    put16(s, p.top);
    put16(s, p.frameW);
    put16(s, p.frameH);
    s += '\0';
    s += static_cast<char>(p.minCodeSize);
    for (std::size_t i = 0; i < p.codes.size(); i += 255) {
        const std::string block = p.codes.substr(i, 255);
        s += static_cast<char>(block.size());
        s += block;
    }
    s += '\0';
    if (p.trailer)
        s += ';';
    return s;
}

// Minimum code size 2: clear 4, end 5, first free 6, codes of 3 bits until
// entry 7 is made.
const std::string kPixels123 = packCodes({{4, 3}, {1, 3}, {2, 3}, {3, 3}, {5, 4}});

TEST(GifReader, HandMadeStreams)
{
    struct Case {
        const char *name;
        GifParts parts;
        std::string pixels;  // rows bottom first, 2 bits per pixel
        std::string mask;
        std::vector<int> errors;
    };
    GifParts plain;
    plain.codes = kPixels123;
    GifParts extensions = plain;
    // A comment, an unknown label whose sub-blocks hold an image introducer
    // and a trailer byte, and a stray byte between blocks.
    extensions.between = std::string("!\xFE\x02hi\0!\x99\x03,;,\0\x07", 14);
    GifParts repeat = plain;
    // 1, then code 6 before it exists (the previous string plus its own
    // first character: 1 1), then 6 again.
    repeat.codes = packCodes({{4, 3}, {1, 3}, {6, 3}, {6, 3}, {5, 4}});
    repeat.screenW = repeat.frameW = 5;
    GifParts noClear = plain;
    noClear.codes = packCodes({{1, 3}, {2, 3}, {3, 3}, {5, 4}});
    GifParts corrupt = plain;
    corrupt.codes = packCodes({{4, 3}, {1, 3}, {7, 3}, {2, 3}, {5, 3}});
    GifParts firstCodeUnknown = plain;
    firstCodeUnknown.codes = packCodes({{4, 3}, {6, 3}, {5, 3}});
    GifParts noEnd = plain;
    // The data ends on a byte boundary right after the fourth pixel.
    noEnd.codes = packCodes({{4, 3}, {1, 3}, {2, 3}, {3, 3}, {0, 4}});
    noEnd.screenW = noEnd.frameW = 4;
    GifParts tooMany = plain;
    tooMany.frameW = 2;
    GifParts offScreen = plain;
    offScreen.left = 2;
    GifParts offset = plain;
    offset.screenW = 4;
    offset.screenH = 2;
    offset.left = 1;
    offset.top = 1;
    offset.background = 2;
    GifParts bgOutside = plain;
    bgOutside.background = 9;
    GifParts badCodeSize = plain;
    badCodeSize.minCodeSize = 12;

    const Case cases[] = {
        {"plain", plain, "\x6C", "0 0 ", {}},
        {"extensions skipped", extensions, "\x6C", "0 0 ", {}},
        {"code made by its own use", repeat, std::string("\x55\x40", 2), "0 0 ", {}},
        {"no leading clear code", noClear, "\x6C", "0 0 ", {}},
        {"code beyond the table ends decoding",
         corrupt,
         std::string("\x40", 1),
         "0 0 ",
         {kImageErrBadFormat}},
        {"first code after clear not a colour",
         firstCodeUnknown,
         std::string("\0", 1),
         "0 0 ",
         {kImageErrBadFormat}},
        {"no end code", noEnd, "\x6C", "0 0 ", {}},
        {"pixels beyond the frame", tooMany, "\x60", "0 0 ", {kImageErrSubscript}},
        {"pixels beyond the screen",
         offScreen,
         std::string("\x04", 1),
         "0 0 ",
         {kImageErrSubscript}},
        {"frame at an offset", offset, std::string("\x1B\0", 2), "2 2 ", {}},
        {"background beyond the palette", bgOutside, "\x6C", "", {}},
        {"code size out of range", badCodeSize, std::string("\0", 1), "0 0 ", {kImageErrBadFormat}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedImage img = decodeGif(makeGif(c.parts), 1);
        ASSERT_TRUE(img.ok);
        EXPECT_EQ(img.bitsPerPixel, 2);
        EXPECT_EQ(img.pixels, c.pixels);
        EXPECT_EQ(img.mask, c.mask);
        EXPECT_EQ(errorNumbers(img), c.errors);
    }
}

// A plain LZW coder of the format with a full table of 4096 entries and no
// clear code once the table is full: the last entry, 4095, is used like any
// other.
class LzwCoder {
public:
    explicit LzwCoder(unsigned minCodeSize) : minCodeSize_(minCodeSize), clear_(1u << minCodeSize)
    {
        codes_.push_back({clear_, minCodeSize + 1});
        for (unsigned c = 0; c < clear_; ++c)
            strings_.push_back(std::string(1, static_cast<char>(c)));
        strings_.resize(clear_ + 2);
    }

    void push(std::uint8_t c)
    {
        pixels_.push_back(c);
        if (prefix_ < 0) {
            prefix_ = c;
            return;
        }
        const std::uint32_t key = static_cast<std::uint32_t>(prefix_) << 8 | c;
        if (auto it = table_.find(key); it != table_.end()) {
            prefix_ = static_cast<int>(it->second);
            return;
        }
        emit(static_cast<unsigned>(prefix_));
        if (next_ < 4096) {
            table_[key] = next_++;
            strings_.push_back(strings_[static_cast<std::size_t>(prefix_)] + static_cast<char>(c));
        }
        prefix_ = c;
    }

    std::string finish()
    {
        emit(static_cast<unsigned>(prefix_));
        emit(clear_ + 1);
        return packCodes(codes_);
    }

    unsigned next() const { return next_; }
    const std::string &prefixString() const { return strings_[static_cast<std::size_t>(prefix_)]; }
    bool knows(std::uint8_t c) const
    {
        return table_.count(static_cast<std::uint32_t>(prefix_) << 8 | c) != 0;
    }
    bool used4095() const { return used4095_; }
    const std::vector<std::uint8_t> &pixels() const { return pixels_; }

private:
    void emit(unsigned code)
    {
        // The reader's next free entry lags one code behind the coder's.
        const unsigned readerNext =
            written_ >= 2 ? std::min(clear_ + written_ + 1, 4096u) : clear_ + 2;
        unsigned size = minCodeSize_ + 1;
        while ((1u << size) <= readerNext && size < 12)
            ++size;
        codes_.push_back({code, size});
        ++written_;
        used4095_ = used4095_ || code == 4095;
    }

    unsigned minCodeSize_, clear_;
    unsigned next_ = clear_ + 2;
    unsigned written_ = 0;  // codes since the clear code
    int prefix_ = -1;
    bool used4095_ = false;
    std::map<std::uint32_t, unsigned> table_;
    std::vector<std::string> strings_;
    std::vector<std::pair<unsigned, unsigned>> codes_;
    std::vector<std::uint8_t> pixels_;
};

TEST(GifReader, FullCodeTableUsesTheLastEntry)
{
    // 8 colours (a 3-bit table). Random pixels fill the table up to entry
    // 4094; then the input is steered so that entry 4095 is made from the
    // current string s and its own first character and used at once (input
    // s[0] s[1..] s[0]).
    LzwCoder coder(3);
    std::uint32_t seed = 12345;
    auto random = [&] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<std::uint8_t>(seed >> 16 & 7);
    };
    while (coder.next() < 4095)
        coder.push(random());
    while (coder.knows(static_cast<std::uint8_t>(coder.prefixString()[0])))
        coder.push(static_cast<std::uint8_t>(coder.prefixString()[0]));
    const std::string s = coder.prefixString();
    coder.push(static_cast<std::uint8_t>(s[0]));
    for (char c : s.substr(1) + s[0])
        coder.push(static_cast<std::uint8_t>(c));
    const unsigned w = 64;
    while (coder.pixels().size() % w != 0)
        coder.push(random());
    const std::vector<std::uint8_t> pixels = coder.pixels();
    const std::string codes = coder.finish();
    ASSERT_TRUE(coder.used4095());
    const unsigned h = static_cast<unsigned>(pixels.size() / w);

    std::string gif = "GIF89a";
    put16(gif, w);
    put16(gif, h);
    gif += std::string("\x82\0\0", 3);
    for (int c = 0; c < 8; ++c)
        gif +=
            {static_cast<char>(c * 36), static_cast<char>(255 - c * 36), static_cast<char>(c * 20)};
    gif += ',';
    put16(gif, 0);
    put16(gif, 0);
    put16(gif, w);
    put16(gif, h);
    gif += std::string("\0\x03", 2);
    for (std::size_t i = 0; i < codes.size(); i += 255) {
        gif += static_cast<char>(std::min<std::size_t>(255, codes.size() - i));
        gif += codes.substr(i, 255);
    }
    gif += std::string("\0;", 2);

    const DecodedImage img = decodeGif(gif, 1);
    ASSERT_TRUE(img.ok);
    EXPECT_TRUE(img.errors.empty());
    ASSERT_EQ(img.bitsPerPixel, 4);
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x) {
            const unsigned b =
                static_cast<unsigned char>(img.pixels[(h - 1 - y) * (w / 2) + x / 2]);
            ASSERT_EQ(x % 2 == 0 ? b >> 4 : b & 15, pixels[y * w + x]) << x << "," << y;
        }

    // ImageMagick reads the hand-made file the same way.
    TempDir folder;
    writeFile(folder.file("full.gif"), gif);
    EXPECT_EQ(topDownRgb(img), magickRgb(folder.file("full.gif")));
}

TEST(GifReader, FileEndingEarly)
{
    GifParts p;
    p.codes = kPixels123;
    const std::string whole = makeGif(p);
    // Cut inside the code stream: the codes read so far are decoded.
    const std::size_t dataStart = whole.size() - 2 - kPixels123.size();
    DecodedImage img = decodeGif(whole.substr(0, dataStart + 1), 1);
    ASSERT_TRUE(img.ok);
    EXPECT_EQ(errorNumbers(img), std::vector<int>{kImageErrPastEnd});
    EXPECT_EQ(img.pixels, "\x40");  // clear and 1 fit in the first byte

    // No trailer: the reading stops at the end of the file.
    p.trailer = false;
    img = decodeGif(makeGif(p), 1);
    ASSERT_TRUE(img.ok);
    EXPECT_TRUE(img.errors.empty());

    // Cut inside the screen descriptor or the colour table.
    for (std::size_t n : {std::size_t(8), std::size_t(20)}) {
        img = decodeGif(whole.substr(0, n), 1);
        EXPECT_FALSE(img.ok) << n;
        EXPECT_EQ(errorNumbers(img), std::vector<int>{kImageErrPastEnd}) << n;
    }
}

TEST(GifReader, RefusedFiles)
{
    GifParts p;
    p.codes = kPixels123;
    GifParts noTable = p;
    noTable.globalTable = false;
    GifParts emptyScreen = p;
    emptyScreen.screenW = 0;
    struct Case {
        const char *name;
        std::string file;
        int error;
        std::size_t maxPixels;
    };
    const Case cases[] = {
        {"other signature", "GIF88a" + makeGif(p).substr(6), kImageErrBadFormat, kMaxImagePixels},
        {"empty file", "", kImageErrBadFormat, kMaxImagePixels},
        {"no colour table", makeGif(noTable), kImageErrBadFormat, kMaxImagePixels},
        {"screen without pixels", makeGif(emptyScreen), kImageErrBadFormat, kMaxImagePixels},
        {"screen above the limit", makeGif(p), kImageErrOutOfMemory, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedImage img = decodeGif(c.file, 1, c.maxPixels);
        EXPECT_FALSE(img.ok);
        EXPECT_TRUE(img.pixels.empty());
        EXPECT_EQ(errorNumbers(img), std::vector<int>{c.error});
    }
}

}  // namespace
}  // namespace vel::pdf
