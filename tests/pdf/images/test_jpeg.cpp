// JPEG reader: ImageMagick's grey, colour, CMYK and progressive files give
// their size and colour space and are kept byte for byte; hand-made marker
// sequences for the scan's corner cases and refusals.
#include "pdf/resources/images/jpeg.h"
#include "pdf/images/magick.h"

#include <gtest/gtest.h>

namespace vel::pdf {
namespace {

using namespace vel::pdf::testing;

// Each case converts the same fractal PNG to JPEG with its own ImageMagick options. The reader
// must report the expected size and colour space and hand back the whole file as its pixels, with
// no palette and no mask.
TEST(JpegReader, ImageMagickFiles)
{
    // The options go between the source name and the output name. Decode is the expected Decode
    // array text; it is empty when the reader sets none.
    struct Case {
        const char *name;
        std::vector<std::string> options;
        int width, height;
        const char *space;
        const char *decode;
    };
    // ImageMagick writes CMYK with an Adobe segment: inverted inks.
    const Case cases[] = {
        {"grey", {"-colorspace", "Gray"}, 31, 17, "DeviceGray", ""},
        {"rgb", {}, 31, 17, "DeviceRGB", ""},
        {"cmyk", {"-colorspace", "CMYK"}, 31, 17, "DeviceCMYK", "1 0 1 0 1 0 1 0"},
        {"progressive", {"-interlace", "JPEG"}, 31, 17, "DeviceRGB", ""},
        {"large", {"-resize", "640x480!"}, 640, 480, "DeviceRGB", ""},
    };
    TempDir dir;
    // A fixed seed makes the plasma the same on every run. The source is made once at 31x17, and
    // every case except "large" keeps that size.
    magick({"-size", "31x17", "-seed", "2", "plasma:fractal", dir.file("src.png")});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args{dir.file("src.png")};
        // Order of arguments: input file, then the case's options, then the output path.
        args.insert(args.end(), c.options.begin(), c.options.end());
        const std::string path = dir.file(std::string(c.name) + ".jpg");
        args.push_back(path);
        magick(args);
        const std::string bytes = readFile(path);
        const DecodedImage img = decodeJpeg(bytes);
        // The test stops here on a refusal, so the later checks never look at the fields of a
        // failed decode.
        ASSERT_TRUE(img.ok);
        EXPECT_TRUE(img.errors.empty());
        EXPECT_EQ(img.width, c.width);
        EXPECT_EQ(img.height, c.height);
        EXPECT_EQ(img.bitsPerPixel, 8);
        EXPECT_EQ(img.colorSpace, c.space);
        EXPECT_EQ(img.decode, c.decode);
        // The JPEG is not decoded, so the pixels must equal the file's bytes exactly.
        EXPECT_EQ(img.pixels, bytes);
        EXPECT_TRUE(img.palette.empty());
        EXPECT_TRUE(img.mask.empty());
    }
    // The progressive file really has a progressive frame header.
    EXPECT_NE(readFile(dir.file("progressive.jpg")).find("\xFF\xC2"), std::string::npos);
}

// A marker segment: FF, code, length (counting itself), contents.
std::string segment(unsigned char code, const std::string &contents)
{
    // The two length bytes are big-endian and count themselves but not the FF and the code. For
    // example, 14 bytes of contents give a length of 16, written as 00 10.
    std::string s{'\xFF', static_cast<char>(code)};
    const std::size_t len = contents.size() + 2;
    s += static_cast<char>(len >> 8);
    s += static_cast<char>(len & 0xFF);
    return s + contents;
}

// A frame header of height h, width w and n components.
std::string frame(unsigned char code, unsigned w, unsigned h, unsigned n)
{
    // The contents are precision 8, then height and width, each big-endian, then the component
    // count. After that come three bytes per component: an id counting from 1, sampling 0x11 and
    // table 0. So frame(0xC0, 7, 5, 3) has 6 + 9 = 15 bytes of contents and a length field of 17.
    std::string c{8,
                  static_cast<char>(h >> 8),
                  static_cast<char>(h & 0xFF),
                  static_cast<char>(w >> 8),
                  static_cast<char>(w & 0xFF),
                  static_cast<char>(n)};
    for (unsigned i = 0; i < n; ++i)
        c += {static_cast<char>(i + 1), '\x11', '\0'};
    return segment(code, c);
}

const std::string kSoi("\xFF\xD8", 2);
// This is a start-of-scan segment with 10 filler bytes, 40 bytes of scan data and the end-of-image
// marker. It ends every hand-made file, so any frame must come before it; with no frame in front
// of it the file is refused.
const std::string kTail =
    segment(0xDA, std::string(10, '\x01')) + std::string(40, '\x22') + "\xFF\xD9";

// Files are assembled from segments. Accepted ones must come back byte for byte, even with junk in
// front of the start of image. Refused ones must carry no pixels and exactly one
// kImageErrBadFormat.
TEST(JpegReader, MarkerScan)
{
    struct Case {
        const char *name;
        std::string file;
        bool ok;
        int width, height;
        const char *space;
        const char *decode = "";
    };
    // A plain APP0 segment that the scan has to step over by its length.
    const std::string app0 = segment(0xE0, "JFIF" + std::string(10, '\0'));
    // An application segment whose contents look like a frame header.
    const std::string adobe = segment(0xEE, std::string("Adobe\0\x64\0\0\0\0\x02", 12));
    // An APP1 segment whose contents begin with FF C0. The reader must skip it by its length; a
    // byte search for markers would report the decoy instead of the real 6x2 frame.
    const std::string decoy = segment(0xE1, std::string("\xFF\xC0\0\x11\x08\0\x05\0\x05\x01", 10));
    // Frames C0, C1, C2, C3 and CF are accepted, and so are FF fill bytes and a standalone D0
    // marker before a frame. Refused are a C4 segment followed only by the scan, a missing start
    // of image, two components, zero height, a frame header cut off after four bytes, and an empty
    // file.
    const Case cases[] = {
        {"baseline", kSoi + app0 + frame(0xC0, 7, 5, 3) + kTail, true, 7, 5, "DeviceRGB"},
        {"bytes in front", "junk\xFF\xD8x" + kSoi + frame(0xC1, 9, 4, 1) + kTail, true, 9, 4,
         "DeviceGray"},
        {"CMYK without an Adobe segment", kSoi + frame(0xC3, 2, 3, 4) + kTail, true, 2, 3,
         "DeviceCMYK"},
        {"CMYK after an Adobe segment", kSoi + adobe + frame(0xC0, 2, 3, 4) + kTail, true, 2, 3,
         "DeviceCMYK", "1 0 1 0 1 0 1 0"},
        {"Adobe segment on RGB", kSoi + adobe + frame(0xC0, 2, 3, 3) + kTail, true, 2, 3,
         "DeviceRGB"},
        {"arithmetic frame CF", kSoi + frame(0xCF, 300, 200, 3) + kTail, true, 300, 200,
         "DeviceRGB"},
        {"fill bytes before a marker", kSoi + "\xFF\xFF\xFF" + frame(0xC0, 4, 4, 3) + kTail, true,
         4, 4, "DeviceRGB"},
        {"segment contents skipped", kSoi + decoy + frame(0xC0, 6, 2, 1) + kTail, true, 6, 2,
         "DeviceGray"},
        {"standalone marker", kSoi + "\xFF\xD0" + frame(0xC2, 8, 8, 3) + kTail, true, 8, 8,
         "DeviceRGB"},
        {"huffman table is no frame", kSoi + segment(0xC4, std::string(20, '\x05')) + kTail, false,
         0, 0, ""},
        {"no start of image", app0 + frame(0xC0, 7, 5, 3) + kTail, false, 0, 0, ""},
        {"two components", kSoi + frame(0xC0, 7, 5, 2) + kTail, false, 0, 0, ""},
        {"zero height", kSoi + frame(0xC0, 7, 0, 3) + kTail, false, 0, 0, ""},
        {"frame in the last 10 bytes", kSoi + std::string("\xFF\xC0\0\x11", 4), false, 0, 0, ""},
        {"empty file", "", false, 0, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedImage img = decodeJpeg(c.file);
        // Both outcomes are compared, so a refused case that is wrongly accepted also fails.
        EXPECT_EQ(img.ok, c.ok);
        if (c.ok) {
            EXPECT_EQ(img.width, c.width);
            EXPECT_EQ(img.height, c.height);
            EXPECT_EQ(img.colorSpace, c.space);
            EXPECT_EQ(img.decode, c.decode);
            EXPECT_EQ(img.pixels, c.file);
            EXPECT_TRUE(img.errors.empty());
        } else {
            EXPECT_TRUE(img.pixels.empty());
            // The refusal must leave exactly one error number, not several.
            EXPECT_EQ(errorNumbers(img), std::vector<int>{kImageErrBadFormat});
        }
    }
}

}  // namespace
}  // namespace vel::pdf
