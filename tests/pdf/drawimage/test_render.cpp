// Each picture format placed in a document renders (pdftoppm) like
// ImageMagick's decoding of the same file, and every document passes
// qpdf --check.
#include "drawimage.h"
#include "pdf/images/magick.h"
#include "pdf/resources/images/gif.h"

#include <filesystem>

namespace vel {
namespace {

using namespace imagetest;
using namespace vel::pdf::testing;

// Source pictures and the files made from them, each made on first use.
class PictureFiles : public PictureSuite {
protected:
    static std::string file(const std::string &name) { return picture(name, "11", ownFile); }

    static bool ownFile(const std::string &name, const std::string &path)
    {
        if (name == "anim.gif") {
            magick({"-size", "8x6", "xc:red", "(", "-size", "8x6", "xc:blue", "-fill", "yellow",
                    "-draw", "rectangle 2,2 5,3", ")", "-treedepth", "8", "+dither", "-colors", "3",
                    path});
            return true;
        }
        return false;
    }
};

struct RenderCase {
    const char *name;   // output file name; its extension picks the reader
    const char *source; // made by PictureFiles::file
    std::vector<std::string> options;
    const char *format; // ImageMagick's output format prefix
    int frame;
    int tolerance;     // per component, for pictures the viewer decodes itself
    bool cmyk = false; // compared as inks: the page rendered as a CMYK JPEG
};

void PrintTo(const RenderCase &c, std::ostream *os)
{
    *os << c.name;
}

class PlacedPicture : public PictureFiles, public ::testing::WithParamInterface<RenderCase> {};

constexpr int kScale = 4;  // points per pixel, so that each pixel is sampled at its centre
constexpr int kOrigin = 8; // top-left corner of the picture on the page, points

TEST_P(PlacedPicture, RendersLikeImageMagick)
{
    const RenderCase &c = GetParam();
    const std::string picture = folder_->file(c.name);
    std::vector<std::string> args{file(c.source)};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(std::string(c.format) + ":" + picture);
    magick(args);

    // The reference: ImageMagick's pixels, with a GIF's background index
    // transparent (the page shows white there).
    const std::string frameSuffix = c.frame > 1 ? "[" + std::to_string(c.frame - 1) + "]" : "";
    std::string expected = magickRgb(picture + frameSuffix);
    std::string identify = pdftest::runTool({"identify", "-format", "%w %h",
                                             picture + (frameSuffix.empty() ? "[0]" : frameSuffix)})
                               .out;
    const int w = std::atoi(identify.c_str());
    const int h = std::atoi(identify.substr(identify.find(' ') + 1).c_str());
    ASSERT_GT(w, 0);
    ASSERT_EQ(expected.size(), size_t(w) * h * 3);
    if (std::string(c.format) == "GIF") {
        const std::string bytes = readFile(picture);
        const pdf::DecodedImage gif = pdf::decodeGif(bytes, c.frame);
        ASSERT_TRUE(gif.ok);
        const unsigned background = static_cast<unsigned char>(bytes[11]);
        const size_t rowBytes = (size_t(w) * gif.bitsPerPixel + 7) / 8;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const unsigned bits = unsigned(gif.bitsPerPixel);
                const unsigned byte = static_cast<unsigned char>(
                    gif.pixels[size_t(h - 1 - y) * rowBytes + size_t(x) * bits / 8]);
                const unsigned perByte = 8 / bits;
                const unsigned index =
                    byte >> ((perByte - 1 - x % perByte) * bits) & ((1u << bits) - 1);
                if (index == background)
                    expected.replace((size_t(y) * w + x) * 3, 3, "\xFF\xFF\xFF");
            }
    }

    const std::string pdf = folder_->file(std::string(c.name) + ".pdf");
    writeDocument(pdf, [&](Ostrel &o) {
        o.DrawImage(picture, kOrigin, kOrigin, float(w * kScale), float(h * kScale),
                    static_cast<int16_t>(c.frame));
        EXPECT_EQ(o.ErrNumber(), 0) << o.ErrDescription();
    });

    // The rendered page as bytes per pixel of the compared form: red, green,
    // blue, or the four inks for a CMYK picture (a negative would be off by
    // up to 255).
    std::string page;
    int pageWidth = 0;
    size_t channels = 3;
    if (c.cmyk) {
        channels = 4;
        expected = pdftest::runTool({"convert", picture, "-depth", "8", "cmyk:-"}).out;
        const std::string prefix = folder_->file(std::string(c.name) + "-page");
        // Quality 100 keeps the inks within a few steps.
        ASSERT_EQ(pdftest::runTool({"pdftoppm", "-r", "72", "-singlefile", "-jpegcmyk", "-jpegopt",
                                    "quality=100", pdf, prefix})
                      .exitCode,
                  0);
        page = pdftest::runTool({"convert", prefix + ".jpg", "-depth", "8", "cmyk:-"}).out;
        pageWidth = 596;
    } else {
        const Render r = renderPage(pdf, folder_->file(c.name));
        page = r.pixels;
        pageWidth = r.width;
        EXPECT_EQ(r.at(kOrigin - 2, kOrigin - 2), (Rgb{255, 255, 255}));
        EXPECT_EQ(r.at(kOrigin + w * kScale + 2, kOrigin + h * kScale + 2), (Rgb{255, 255, 255}));
    }
    ASSERT_EQ(expected.size(), size_t(w) * h * channels);
    ASSERT_GT(pageWidth, kOrigin + w * kScale);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t at = (size_t(kOrigin + y * kScale + kScale / 2) * size_t(pageWidth) +
                               size_t(kOrigin + x * kScale + kScale / 2)) *
                              channels;
            const size_t i = (size_t(y) * w + x) * channels;
            ASSERT_LE(at + channels, page.size());
            for (size_t k = 0; k < channels; ++k) {
                const int got = static_cast<unsigned char>(page[at + k]);
                const int want = static_cast<unsigned char>(expected[i + k]);
                ASSERT_LE(std::abs(got - want), c.tolerance)
                    << "pixel " << x << "," << y << " component " << k << ": " << got
                    << " instead of " << want;
            }
        }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, PlacedPicture,
    ::testing::Values(
        RenderCase{"bits1.bmp", "pal2.gif", {"-compress", "none"}, "BMP3", 1, 0},
        RenderCase{"bits4.bmp", "pal12.gif", {"-compress", "none"}, "BMP3", 1, 0},
        RenderCase{"bits8v5.bmp", "pal200.gif", {"-compress", "none"}, "BMP", 1, 0},
        RenderCase{"rle8.bmp", "pal200.gif", {"-compress", "rle"}, "BMP3", 1, 0},
        RenderCase{"bits24.bmp", "rich.png", {"-type", "truecolor"}, "BMP3", 1, 0},
        RenderCase{"palette.gif", "pal200.gif", {}, "GIF", 1, 0},
        RenderCase{"interlaced.gif", "pal12.gif", {"-interlace", "GIF"}, "GIF", 1, 0},
        RenderCase{"frames.gif", "anim.gif", {}, "GIF", 2, 0},
        RenderCase{"grey.jpg", "rich.png", {"-colorspace", "Gray"}, "JPEG", 1, 3},
        RenderCase{"colour.JPG", "rich.png", {}, "JPEG", 1, 3},
        RenderCase{"cmyk.jpg", "rich.png", {"-colorspace", "CMYK"}, "JPEG", 1, 4, true},
        RenderCase{
            "plain.tga", "rich.png", {"-type", "truecolor", "-compress", "none"}, "TGA", 1, 0},
        RenderCase{"runs.tga", "rich.png", {"-type", "truecolor", "-compress", "rle"}, "TGA", 1, 0},
        RenderCase{
            "topleft.tga", "rich.png", {"-type", "truecolor", "-orient", "TopLeft"}, "TGA", 1, 0}),
    [](const auto &info) {
        std::string n = info.param.name;
        for (char &ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

} // namespace
} // namespace vel
