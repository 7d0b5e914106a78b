// Test helpers for pictures: ImageMagick's `convert` run with an argument
// vector (no shell) to make files and to decode them as the reference, and a
// decoded picture turned into the same form.
#pragma once

#include "pdf/resources/images/image.h"
#include "pdf/support/pdftools.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vel::pdf::testing {

using pdftest::readFile;
using pdftest::TempDir;
using pdftest::writeFile;

// `convert args...`; fails the test when convert fails.
inline void magick(std::vector<std::string> args)
{
    args.insert(args.begin(), "convert");
    const pdftest::ToolResult r = pdftest::runTool(args);
    std::string cmd;
    for (const auto &a : args)
        cmd += a + " ";
    ASSERT_EQ(r.exitCode, 0) << cmd << "\n" << r.err;
}

// ImageMagick's decoding of `path` as red, green, blue bytes, top row first,
// turned upright by the file's own orientation.
inline std::string magickRgb(const std::string &path)
{
    const pdftest::ToolResult r = pdftest::runTool(
        {"convert", path, "-auto-orient", "-alpha", "off", "-depth", "8", "rgb:-"});
    EXPECT_EQ(r.exitCode, 0) << path << "\n" << r.err;
    return r.out;
}

// A decoded picture as red, green, blue bytes, top row first: indexed pixels
// looked up in the palette, rows put back in display order.
inline std::string topDownRgb(const DecodedImage &img)
{
    const std::size_t w = static_cast<std::size_t>(img.width);
    const std::size_t h = static_cast<std::size_t>(img.height);
    const unsigned bits = static_cast<unsigned>(img.bitsPerPixel);
    const std::size_t rowBytes = bits == 24 ? w * 3 : (w * bits + 7) / 8;
    std::string rgb;
    rgb.reserve(w * h * 3);
    for (std::size_t r = h; r-- > 0;) {
        const char *row = img.pixels.data() + r * rowBytes;
        for (std::size_t x = 0; x < w; ++x) {
            if (bits == 24) {
                rgb.append(row + 3 * x, 3);
                continue;
            }
            const unsigned perByte = 8 / bits;
            const unsigned byte = static_cast<unsigned char>(row[x / perByte]);
            const unsigned shift = (perByte - 1 - x % perByte) * bits;
            const unsigned index = byte >> shift & ((1u << bits) - 1);
            rgb.append(img.palette, 3 * index, 3);
        }
    }
    return rgb;
}

inline std::vector<int> errorNumbers(const DecodedImage &img)
{
    std::vector<int> v;
    for (const auto &e : img.errors)
        v.push_back(e.number);
    return v;
}

// Little-endian byte building for hand-made files.
inline void put16(std::string &s, unsigned v)
{
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8 & 0xFF);
}

inline void put32(std::string &s, std::uint32_t v)
{
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

// The pictures of a suite, made with ImageMagick in a folder kept for the
// suite, each on first use (a test run on its own makes only what it reads).
// Every suite has "rich.png", a 23 x 17 plasma from the given seed (odd sizes,
// so that every depth has row padding), and "palN.gif", that plasma reduced
// to N colours. ownPicture is asked first and answers whether it made the
// name itself (an interlaced "pal200i.gif" is the suite's own).
class PictureSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() { folder_ = new TempDir; }
    static void TearDownTestSuite()
    {
        delete folder_;
        folder_ = nullptr;
    }

    using OwnPicture = std::function<bool(const std::string &name, const std::string &path)>;

    static std::string picture(const std::string &name, const char *seed, const OwnPicture &ownPicture = {})
    {
        const std::string path = folder_->file(name);
        if (std::filesystem::exists(path))
            return path;
        if (ownPicture && ownPicture(name, path))
            return path;
        if (name == "rich.png") {
            magick({"-size", "23x17", "-seed", seed, "plasma:fractal", path});
        } else if (name.rfind("pal", 0) == 0) {
            // An explicit tree depth keeps ImageMagick's quantiser fast; a
            // GIF's palette is kept when the picture is written again.
            const std::string colours = name.substr(3, name.size() - 7);
            magick({picture("rich.png", seed), "-treedepth", "8", "+dither", "-colors", colours, path});
        }
        return path;
    }

    inline static TempDir *folder_ = nullptr;
};

}  // namespace vel::pdf::testing
