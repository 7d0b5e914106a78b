// DrawImage and WriteImage: the cache by path and frame, sizes, the draw
// lines, the image objects with palettes and masks, and the errors of files
// that cannot be used (no draw line, no resource, a valid document).
#include "drawimage.h"
#include "pdf/images/magick.h"

namespace vel {
namespace {

using namespace imagetest;
using namespace vel::pdf::testing;

// Small files built by hand.
std::string bmp(int width, int height, unsigned bits, const std::string &palette,
                const std::string &data)
{
    // Writes a 14-byte file header and a 40-byte info header: total size, a zero field, the pixel
    // data offset (54 plus the palette), header size, width, height, one plane, bits per pixel and
    // compression 0. resize(54) zero-fills the rest of the info header. For bmp24 the offset is 54
    // and the size 70.
    std::string s = "BM";
    const uint32_t offset = 54 + static_cast<uint32_t>(palette.size());
    put32(s, offset + static_cast<uint32_t>(data.size()));
    put32(s, 0);
    put32(s, offset);
    put32(s, 40);
    put32(s, static_cast<uint32_t>(width));
    put32(s, static_cast<uint32_t>(height));
    put16(s, 1);
    put16(s, bits);
    put32(s, 0);
    s.resize(54, '\0');
    return s + palette + data;
}

// 2 x 2, 24 bits: red, green / blue, white (top row first on the page).
std::string bmp24()
{
    return bmp(2, 2, 24, {}, std::string("\xFF\0\0\xFF\xFF\xFF\0\0\0\0\xFF\0\0\xFF\0\0", 16));
}

// 16 x 16, 8 bits, grey palette.
std::string bmp16x16()
{
    // Builds 256 palette entries of four bytes, entry i holding i, i, i and a zero. The 256 data
    // bytes give all 16 × 16 pixels index 0x80, and rows of 16 bytes need no padding to four
    // bytes.
    std::string palette;
    for (int i = 0; i < 256; ++i)
        palette += {char(i), char(i), char(i), '\0'};
    return bmp(16, 16, 8, palette, std::string(256, '\x80'));
}

class DrawImageTest : public ::testing::Test {
protected:
    // Writes the bytes into the temporary folder and returns the full path.
    std::string put(const std::string &name, const std::string &bytes)
    {
        const std::string path = dir.file(name);
        writeFile(path, bytes);
        return path;
    }
    std::string pdf(const std::string &name) { return dir.file(name); }

    TempDir dir;
};

TEST_F(DrawImageTest, SameFileIsWrittenOnceAndDrawnTwice)
{
    const std::string lower = put("tick.bmp", bmp24());
    // TICK.BMP is never written, so the second draw can only succeed by finding the entry already
    // cached under the upper-cased key.
    const std::string upper = dir.file("TICK.BMP"); // same key, another spelling
    // The cache stores paths upper-cased, so the expected key is the upper-case form of the real
    // path.
    std::string key = lower;
    for (char &ch : key)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    std::string content;
    const std::string file = writeDocument(pdf("twice.pdf"), [&](Ostrel &w) {
        OstrelImagesTestAccess a(w);
        w.DrawImage(lower, 10, 20);
        w.DrawImage(upper, 30, 40);
        EXPECT_EQ(w.ErrNumber(), 0);
        // Entries are numbered from 1, so entry 1 is the only one here.
        EXPECT_EQ(a.imageCount(), 1);
        EXPECT_EQ(a.imagePath(1), key);
        EXPECT_EQ(a.pixelWidth(1), 2);
        EXPECT_EQ(a.pixelHeight(1), 2);
        content = a.pageContent();
    });
    EXPECT_EQ(countOf(file, "/Subtype /Image"), 1u);
    EXPECT_EQ(countOf(content, "/_IMG_1 Do"), 2u);
    // At the point scale a 2 × 2 picture is drawn 2 points wide and high, so the matrix scales by
    // 2 and moves to the given x, y.
    EXPECT_NE(content.find("\rq 2 0 0 2 10 20 cm /_IMG_1 Do Q"), std::string::npos) << content;
    EXPECT_NE(content.find("\rq 2 0 0 2 30 40 cm /_IMG_1 Do Q"), std::string::npos) << content;
    // Drawing a picture adds the image procedure sets to the page resources.
    EXPECT_NE(file.find("/ProcSet [/PDF /Text /ImageB /ImageC /ImageI ]"), std::string::npos);
    EXPECT_NE(file.find("/_IMG_1 "), std::string::npos);
}

TEST_F(DrawImageTest, FramesAreSeparateEntries)
{
    const std::string path = put("tick.bmp", bmp24());
    const std::string file = writeDocument(pdf("frames.pdf"), [&](Ostrel &w) {
        OstrelImagesTestAccess a(w);
        // The last argument chooses the frame. Frames 1, 2, 1 give two entries, and the third draw
        // reuses entry 1, hence two Do lines for _IMG_1.
        w.DrawImage(path, 0, 0, 0, 0, 1);
        w.DrawImage(path, 0, 0, 0, 0, 2);
        w.DrawImage(path, 0, 0, 0, 0, 1);
        EXPECT_EQ(a.imageCount(), 2);
        EXPECT_EQ(a.frameNumber(2), 2);
        const std::string content = a.pageContent();
        EXPECT_EQ(countOf(content, "/_IMG_1 Do"), 2u);
        EXPECT_EQ(countOf(content, "/_IMG_2 Do"), 1u);
        // Each entry appears once in the image resources as an object reference.
        EXPECT_EQ(countOf(a.imageResources(), " 0 R "), 2u);
    });
    EXPECT_EQ(countOf(file, "/Subtype /Image"), 2u);
}

TEST_F(DrawImageTest, SizesAndLastRectangle)
{
    const std::string path = put("grey.bmp", bmp16x16());
    struct Case {
        const char *name;
        float width, height;
        const char *line;            // the draw line at the centimetre scale, margins 0
        float rectWidth, rectHeight; // points
    };
    // At scale 3 one centimetre is 72 / 2.54 = 28.346 points, so x 1 and y 2 become 28.346 and
    // 56.693. A width of 2 alone gives 56.693 points, and the square picture gets the same height.
    // A zero size keeps one point per pixel at any scale.
    const Case cases[] = {
        {"natural size: one pixel, one point", 0, 0, "q 16 0 0 16 28.346 56.693 cm /_IMG_1 Do Q",
         16, 16},
        {"width given, aspect kept", 2, 0, "q 56.693 0 0 56.693 28.346 56.693 cm /_IMG_1 Do Q",
         56.693f, 56.693f},
        {"height given, aspect kept", 0, 1, "q 28.346 0 0 28.346 28.346 56.693 cm /_IMG_1 Do Q",
         28.346f, 28.346f},
        {"both given", 2, 1, "q 56.693 0 0 28.346 28.346 56.693 cm /_IMG_1 Do Q", 56.693f, 28.346f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeDocument(pdf("sizes.pdf"), [&](Ostrel &w) {
            OstrelImagesTestAccess a(w);
            w.SetScale(3);
            w.DrawImage(path, 1, 2, c.width, c.height);
            const std::vector<std::string> lines = contentLines(a.pageContent());
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines.back(), c.line);
            EXPECT_NEAR(a.posX(), 28.346f, 0.001f);
            EXPECT_NEAR(a.posY(), 56.693f, 0.001f);
            EXPECT_NEAR(a.lastRect(0), 28.346f, 0.001f);
            // LastRect holds y from the bottom of the 842-point page, while the draw line uses y
            // as passed. So the top edge is 842 − 56.693 and the bottom edge is that minus the
            // height.
            EXPECT_NEAR(a.lastRect(1), 842 - 56.693f, 0.001f);
            // These edges are sums of two rounded values, so they get a wider tolerance.
            EXPECT_NEAR(a.lastRect(2), 28.346f + c.rectWidth, 0.002f);
            EXPECT_NEAR(a.lastRect(3), 842 - 56.693f - c.rectHeight, 0.002f);
        });
    }
}

TEST_F(DrawImageTest, JpegIsDrawnUpsideDownMatrix)
{
    magick({"-size", "8x4", "xc:orange", dir.file("photo.jpg")});
    magick({"-size", "8x4", "xc:orange", "-type", "truecolor", "BMP3:" + dir.file("photo.bmp")});
    writeDocument(pdf("jpeg.pdf"), [&](Ostrel &w) {
        OstrelImagesTestAccess a(w);
        w.DrawImage(dir.file("photo.jpg"), 10, 20);
        w.DrawImage(dir.file("photo.bmp"), 10, 20);
        EXPECT_EQ(w.ErrNumber(), 0) << w.ErrDescription();
        const std::vector<std::string> lines = contentLines(a.pageContent());
        ASSERT_GE(lines.size(), 2u);
        // The JPEG matrix has a negative height and starts at the top edge, 20 + 4 = 24. The
        // picture is flipped within the same rectangle that the BMP line fills from y 20.
        EXPECT_EQ(lines[lines.size() - 2], "q 8 0 0 -4 10 24 cm /_IMG_1 Do Q");
        EXPECT_EQ(lines.back(), "q 8 0 0 4 10 20 cm /_IMG_2 Do Q");
    });
}

TEST_F(DrawImageTest, VectorFilesGoToThePlayers)
{
    // Mixed-case extensions still lead to the vector path: neither file makes an image entry or
    // resource, and the EPS body's own line appears in the content.
    const std::string eps = put("logo.Ai", "%!PS-Adobe-3.0\n%%BoundingBox: 0 0 10 10\n0 0 m\n");
    const std::string wmf = put("logo.wMf", std::string(18, '\0') + std::string("\3\0\0\0\0\0", 6));
    writeDocument(pdf("vector.pdf"), [&](Ostrel &w) {
        OstrelImagesTestAccess a(w);
        w.DrawImage(eps, 0, 0);
        w.DrawImage(wmf, 0, 0);
        EXPECT_EQ(w.ErrNumber(), 0) << w.ErrDescription();
        EXPECT_EQ(a.imageCount(), 0);
        EXPECT_TRUE(a.imageResources().empty());
        const std::string content = a.pageContent();
        EXPECT_NE(content.find("\r0 0 m"), std::string::npos);
        // Each vector drawing is wrapped in a q / Q pair of its own.
        EXPECT_EQ(countOf(content, "\rq"), 2u);
        EXPECT_EQ(countOf(content, "\rQ"), 2u);
    });
}

TEST_F(DrawImageTest, ColorMaskOnlyForBmp)
{
    magick({"-size", "4x4", "xc:white", "-fill", "black", "-draw", "point 1,1", "-type",
            "truecolor", "BMP3:" + dir.file("m.bmp")});
    magick({"-size", "4x4", "xc:white", "-fill", "black", "-draw", "point 1,1", "-type",
            "truecolor", "TGA:" + dir.file("m.tga")});
    magick({"-size", "4x4", "xc:white", dir.file("m.jpg")});
    const std::string file = writeDocument(pdf("mask.pdf"), [&](Ostrel &w) {
        // The same colour is asked for in three formats. Only the BMP gets a colour key mask, with
        // one 255 to 255 range per RGB channel.
        w.DrawImage(dir.file("m.bmp"), 0, 0, 0, 0, 1, "White");
        w.DrawImage(dir.file("m.tga"), 0, 0, 0, 0, 1, "White");
        w.DrawImage(dir.file("m.jpg"), 0, 0, 0, 0, 1, "White");
        EXPECT_EQ(w.ErrNumber(), 0) << w.ErrDescription();
    });
    EXPECT_EQ(countOf(file, "/Mask ["), 1u);
    EXPECT_NE(file.find("/Mask [255 255 255 255 255 255 ]"), std::string::npos);
}

TEST_F(DrawImageTest, MaskedColourIsNotPainted)
{
    // 2 x 2 indexed: white at indices 1 and 3, black at 0, red at 2; the
    // white pixels are masked by the last index, 3.
    std::string palette = std::string("\0\0\0\0\xFF\xFF\xFF\0\0\0\xFF\0\xFF\xFF\xFF\0", 16);
    // Pads the palette to 256 entries of four bytes.
    palette += std::string(256 * 4 - palette.size(), '\0');
    // Bottom row: index 0, 3; top row: 2, 1.
    const std::string path =
        put("masked.bmp", bmp(2, 2, 8, palette, std::string("\x00\x03\0\0\x02\x01\0\0", 8)));
    const std::string pdfPath = pdf("masked.pdf");
    const std::string file = writeDocument(pdfPath, [&](Ostrel &w) {
        // A grey square behind shows through the masked pixel.
        w.SetColorFill("#808080");
        w.DrawRect(0, 0, 100, 100, 5);
        // The picture is drawn 40 points square at 10, 10. Rendered at the default 72 dpi one
        // point is one pixel, so it covers pixels 10 to 50 and each sample sits in one of its four
        // 20-pixel quarters.
        w.DrawImage(path, 10, 10, 40, 40, 1, "White");
        EXPECT_EQ(w.ErrNumber(), 0) << w.ErrDescription();
    });
    // For an indexed picture the mask names palette indices, here index 3 alone.
    EXPECT_NE(file.find("/Mask [3 3 ]"), std::string::npos);
    const Render page = renderPage(pdfPath, dir.file("masked"));
    ASSERT_GT(page.width, 60);
    EXPECT_EQ(page.at(20, 20), (Rgb{255, 0, 0}));     // top left: red
    EXPECT_EQ(page.at(40, 20), (Rgb{255, 255, 255})); // top right: white, index 1
    EXPECT_EQ(page.at(20, 40), (Rgb{0, 0, 0}));       // bottom left: black
    // The grey square behind shows through; #808080 is 128 per channel.
    EXPECT_EQ(page.at(40, 40), (Rgb{128, 128, 128})); // bottom right: masked
}

TEST_F(DrawImageTest, WriteImageObjects)
{
    // An indexed picture of 2 x 2 pixels at 8 bits as the third image object
    // of a document without compression: the image and its palette object.
    const std::string path = dir.file("objects.pdf");
    int32_t n = 0;
    writeDocument(path, [&](Ostrel &w) {
        OstrelImagesTestAccess a(w);
        // An 8-bit indexed picture with a 768-byte palette of 256 RGB entries takes two objects:
        // the image at n and the palette at n + 1, which the image's Indexed colour space
        // references.
        n = a.writeImage("BMP", std::string(4, '\x01'), std::string(768, '\x7F'), 2, 2, 8,
                         "/_IMG_3", "", "", "");
        EXPECT_EQ(a.lastObject(), n + 1);
        // The mask text is written as given inside /Mask, and with no palette only one object is
        // added.
        const int32_t t = a.writeImage("TGA", std::string(3, '\x10'), "", 1, 1, 24, "/_IMG_4", "",
                                       "", "1 1 2 2 3 3 ");
        EXPECT_EQ(a.lastObject(), t);
        // The pixel bytes are stored as given under the named filter, so /Length is the 17 bytes
        // of the text.
        const int32_t j = a.writeImage("JPG", "not really a jpeg", "", 5, 6, 8, "/_IMG_5",
                                       "DeviceCMYK", "/DCTDecode ", "");
        EXPECT_EQ(a.lastObject(), j);
    });
    const std::string image = pdftest::qpdfObject(path, n);
    EXPECT_NE(image.find("/Name /_IMG_3"), std::string::npos) << image;
    EXPECT_NE(
        image.find("/ColorSpace [ /Indexed /DeviceRGB 255 " + std::to_string(n + 1) + " 0 R ]"),
        std::string::npos)
        << image;
    EXPECT_NE(image.find("/BitsPerComponent 8"), std::string::npos);
    EXPECT_NE(image.find("/Length 4"), std::string::npos) << image;
    // With no compression the stream data reads back exactly as passed.
    EXPECT_EQ(pdftest::qpdfObject(path, n, true), std::string(4, '\x01'));
    EXPECT_EQ(pdftest::qpdfObject(path, n + 1, true), std::string(768, '\x7F'));
    const std::string raw = pdftest::readFile(path);
    EXPECT_NE(raw.find("/_IMG_4 /Width 1 /Height 1\n/Mask [1 1 2 2 3 3 ]\n/BitsPerComponent 8 "
                       "/ColorSpace /DeviceRGB\n"),
              std::string::npos);
    EXPECT_NE(raw.find("/_IMG_5 /Width 5 /Height 6\n/BitsPerComponent 8 /ColorSpace /DeviceCMYK\n"
                       "/Filter [/DCTDecode ]\n/Length 17 >>\r"),
              std::string::npos);
}

TEST_F(DrawImageTest, FilesThatCannotBeUsed)
{
    std::string refused = bmp24();
    // Byte 28 is where bmp() writes the bits-per-pixel field, after 28 bytes of earlier fields.
    refused[28] = 2; // two bits per pixel
    put("refused.bmp", refused);
    put("picture.png", "\x89PNG\r\n\x1A\n");
    put("bad.gif", "GIF88a0000000");
    put("empty.jpg", "");
    put("deep.tga", std::string("\0\0\x02\0\0\0\0\0\0\0\0\0\x01\0\x01\0\x10\0", 18) + "ab");
    // A folder named like a picture gives an access error instead of file-not-found.
    std::filesystem::create_directory(dir.file("folder.bmp"));
    struct Case {
        const char *name;
        int number;
        const char *description;
    };
    // A missing file reports 53, a folder 75, and each unreadable or unsupported content 321.
    // Every description ends with the upper-cased path.
    const Case cases[] = {
        {"missing.bmp", 53, "File not found"},        {"refused.bmp", 321, "Invalid file format"},
        {"picture.png", 321, "Invalid file format"},  {"bad.gif", 321, "Invalid file format"},
        {"empty.jpg", 321, "Invalid file format"},    {"deep.tga", 321, "Invalid file format"},
        {"folder.bmp", 75, "Path/File access error"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        std::string upperPath = path;
        for (char &ch : upperPath)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        const std::string file = writeDocument(pdf("failed.pdf"), [&](Ostrel &w) {
            OstrelImagesTestAccess a(w);
            for (int round = 0; round < 2; ++round) {
                // The second draw finds the failed entry and repeats its error.
                w.DrawImage(path, 10, 10, 5, 0);
                EXPECT_EQ(w.ErrNumber(), c.number);
                EXPECT_EQ(w.ErrSource(), "Ostrel.DrawImage");
                EXPECT_EQ(w.ErrDescription(), std::string(c.description) + " - " + upperPath);
            }
            // The failed file still takes entry 1, with width 0; that entry is what the second
            // round finds when it repeats the error.
            EXPECT_EQ(a.imageCount(), 1);
            EXPECT_EQ(a.pixelWidth(1), 0);
            EXPECT_EQ(a.pageContent().find("Do"), std::string::npos);
            EXPECT_TRUE(a.imageResources().empty());
        });
        // Nothing of the failed picture reaches the written file, not even the image procedure
        // sets.
        EXPECT_EQ(file.find("/_IMG_"), std::string::npos);
        EXPECT_EQ(file.find("/ImageB"), std::string::npos);
    }
}

TEST_F(DrawImageTest, PartlyReadFileIsDrawnWithItsError)
{
    // Two rows declared, one stored: drawn, the missing row black, error 9.
    std::string palette(1024, '\0');
    // Entry 1 is white. The header declares two rows, but the single stored row holds two pixels
    // of index 1, padded to four bytes.
    palette[4] = palette[5] = palette[6] = '\xFF';
    const std::string path =
        put("short.bmp", bmp(2, 2, 8, palette, std::string("\x01\x01\0\0", 4)));
    writeDocument(pdf("short.pdf"), [&](Ostrel &w) {
        OstrelImagesTestAccess a(w);
        w.DrawImage(path, 0, 0);
        // Error 9 is reported, yet the entry keeps its size and the picture is still drawn.
        EXPECT_EQ(w.ErrNumber(), 9);
        EXPECT_EQ(a.pixelWidth(1), 2);
        EXPECT_NE(a.pageContent().find("/_IMG_1 Do"), std::string::npos);
    });
}

TEST_F(DrawImageTest, FileIsOpenedByTheCallersPath)
{
    // A lower-case folder and name: the upper-case key names no file here.
    std::filesystem::create_directory(dir.file("sub"));
    // The cache key is upper-cased, but on a case-sensitive file system only the caller's spelling
    // opens the file. Success here shows that spelling is the one used for reading.
    const std::string path = put("sub/mixed.Bmp", bmp24());
    writeDocument(pdf("case.pdf"), [&](Ostrel &w) {
        OstrelImagesTestAccess a(w);
        w.DrawImage(path, 0, 0);
        EXPECT_EQ(w.ErrNumber(), 0) << w.ErrDescription();
        EXPECT_EQ(a.pixelWidth(1), 2);
    });
}

TEST_F(DrawImageTest, UnusableTransparentColourIsReported)
{
    const std::string path = put("pattern.bmp", bmp24());
    writeDocument(pdf("pattern.pdf"), [&](Ostrel &w) {
        OstrelImagesTestAccess a(w);
        // An unknown colour name gives error 5, and the picture is drawn without any mask.
        w.DrawImage(path, 0, 0, 0, 0, 1, "NoSuchPattern");
        EXPECT_EQ(w.ErrNumber(), 5);
        EXPECT_NE(a.pageContent().find("/_IMG_1 Do"), std::string::npos); // drawn unmasked
    });
}

} // namespace
} // namespace vel
