// Ostrel members of TrueType fonts: AddFont reads a font file, takes the 256
// widths and the descriptor values from its tables, adds an entry to the
// font table and has WriteFont write the font, its descriptor and (when
// embedded) the file itself.
//
// Tables read, all numbers big-endian, offsets from the table's start:
//   head  18 unitsPerEm, 50 indexToLocFormat
//   OS/2   2 xAvgCharWidth, 4 usWeightClass, 74 usWinAscent, 76 usWinDescent
//   hhea  10 advanceWidthMax, 34 numberOfHMetrics
//   hmtx  advance widths (4 bytes a metric, the last one repeats)
//   post   4 italicAngle (16.16), 12 isFixedPitch
//   cmap  the Windows subtable of format 4 (codes 0 to 255, F020-F0FF of
//         symbol fonts folded onto 20-FF; in a Unicode font with the WinAnsi
//         encoding the codes 128 to 159 are looked up as the characters
//         WinAnsi gives them, such as U+20AC for 128)
//   loca, glyf   the glyph boxes that make the font box
//   name  the full name (name ID 4), Windows platform
//
// Every failed read is recorded (ErrNumber) and leaves its value as it was;
// AddFont goes on with the next value, so a damaged file still gives an
// entry with what could be read.
#include "pdf/core/ostrel.h"

#include "platform/cp1252.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>

namespace vel {

namespace {

std::string upper(std::string s)
{
    for (char &c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Half to the even neighbour, as the scaled values of the font are rounded.
double roundHalfEven(double v)
{
    return std::nearbyint(v);
}

int16_t toInt16(double v)
{
    if (!(v >= -32768.0 && v <= 32767.0))
        throw OstrelError(ostrel_err::Overflow, "Overflow");
    return int16_t(v);
}

} // namespace

int32_t Ostrel::GetBigEndian(const std::string &Bytes, int64_t Offset, int Size, bool Unsigned)
{
    if (Offset < 0 || Offset + Size > int64_t(Bytes.size()))
        throw OstrelError(ostrel_err::SubscriptOutOfRange, "Subscript out of range");
    auto b = [&](int k) { return uint32_t(uint8_t(Bytes[size_t(Offset + k)])); };
    if (Size == 2) {
        int32_t v = int32_t(b(0) << 8 | b(1));
        if (!Unsigned && v > 32767)
            v -= 65536;
        return v;
    }
    const uint32_t v = b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
    if (Unsigned && v > 0x7FFFFFFFu)
        throw OstrelError(ostrel_err::Overflow, "Overflow");
    return int32_t(v);
}

std::string Ostrel::AddFont(const std::string &TTFFile, const std::string &FontAlias, bool Embedded,
                            int32_t Encoding)
{
    // Runs one step; a failure is recorded and the next step follows.
    auto step = [&](const std::function<void()> &f) {
        try {
            f();
        } catch (const std::exception &e) {
            SetError("AddFont", TTFFile, e);
        }
    };

    std::error_code ec;
    if (TTFFile.empty() || !std::filesystem::is_regular_file(TTFFile, ec)) {
        SetError("AddFont", TTFFile, OstrelError(ostrel_err::FileNotFound, "File not found"));
        return {};
    }
    std::string file;
    {
        std::ifstream in(TTFFile, std::ios::binary);
        if (in.is_open())
            file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (!in.is_open() || in.bad()) {
            SetError("AddFont", TTFFile, OstrelError(ostrel_err::PermissionDenied, "Permission denied"));
            return {};
        }
    }

    // The same file with the same options is registered once per document:
    // a second call returns the alias of the first.
    const std::string canonical = std::filesystem::weakly_canonical(TTFFile, ec).string();
    for (const auto &r : TrueTypeFiles) {
        if (r.Path == canonical && r.Encoding == Encoding && r.Embedded == Embedded &&
            (FontAlias.empty() || FontAlias == r.Alias) && FontResources.find(r.ResourceEntry) != std::string::npos)
            return r.Alias;
    }

    auto read = [&](int64_t offset, int size, bool isUnsigned) { return GetBigEndian(file, offset, size, isUnsigned); };

    // Table directory.
    int64_t head = 0, os2 = 0, hhea = 0, hmtx = 0, glyf = 0, loca = 0, post = 0, name = 0, cmap = 0;
    int32_t tableCount = 0;
    step([&] { tableCount = read(4, 2, true); });
    for (int32_t i = 1; i <= tableCount; ++i) {
        const int64_t entry = 12 + 16 * int64_t(i - 1);
        step([&] {
            if (entry + 4 > int64_t(file.size()))
                throw OstrelError(ostrel_err::SubscriptOutOfRange, "Subscript out of range");
            std::string tag = file.substr(size_t(entry), 4);
            while (!tag.empty() && tag.back() == ' ')
                tag.pop_back();
            while (!tag.empty() && tag.front() == ' ')
                tag.erase(0, 1);
            const int32_t offset = read(entry + 8, 4, false);
            if (tag == "head")
                head = offset;
            else if (tag == "OS/2")
                os2 = offset;
            else if (tag == "hhea")
                hhea = offset;
            else if (tag == "hmtx")
                hmtx = offset;
            else if (tag == "glyf")
                glyf = offset;
            else if (tag == "loca")
                loca = offset;
            else if (tag == "post")
                post = offset;
            else if (tag == "name")
                name = offset;
            else if (tag == "cmap")
                cmap = offset;
        });
    }

    float scale = 0;
    int32_t locFormat = 0, avgWidthRaw = 0, weight = 0, winAscent = 0, winDescent = 0, maxWidthRaw = 0;
    int32_t missingRaw = 0, hMetrics = 0, italicRaw = 0, fixedPitch = 0;
    step([&] {
        const int32_t unitsPerEm = read(head + 18, 2, true);
        if (unitsPerEm == 0)
            throw OstrelError(ostrel_err::DivisionByZero, "Division by zero");
        scale = 1000.0f / float(unitsPerEm);
    });
    step([&] { locFormat = read(head + 50, 2, false); });
    step([&] { avgWidthRaw = read(os2 + 2, 2, false); });
    step([&] { weight = read(os2 + 4, 2, true); });
    step([&] { winAscent = read(os2 + 74, 2, true); });
    step([&] { winDescent = read(os2 + 76, 2, true); });
    step([&] { maxWidthRaw = read(hhea + 10, 2, true); });
    step([&] { hMetrics = read(hhea + 34, 2, true); });
    step([&] { missingRaw = read(hmtx, 2, true); });
    step([&] { italicRaw = read(post + 4, 4, false); });
    step([&] { fixedPitch = read(post + 12, 4, true); });

    auto scaled = [&](double v) { return toInt16(roundHalfEven(v * double(scale))); };
    int16_t ascent = 0, descent = 0, avgWidth = 0, maxWidth = 0, missingWidth = 0;
    step([&] { ascent = scaled(winAscent); });
    step([&] { descent = scaled(-double(winDescent)); });
    step([&] { avgWidth = scaled(avgWidthRaw); });
    step([&] { maxWidth = scaled(maxWidthRaw); });
    step([&] { missingWidth = scaled(missingRaw); });
    // 16.16 fixed: signed high half, unsigned fraction; two decimals.
    const double angleExact = double(int16_t(uint32_t(italicRaw) >> 16)) + double(uint32_t(italicRaw) & 0xFFFF) / 65536.0;
    const float italicAngle = float(roundHalfEven(angleExact * 100.0) / 100.0);

    // Code-to-glyph table from the Windows format 4 subtable.
    std::array<int32_t, 256> glyphOf{};
    bool symbolic = false;
    int64_t unicodeTable = -1; // the decoded subtable, when it is a Unicode one
    int32_t unicodeSegments = 0;
    step([&] {
        const int32_t records = read(cmap + 2, 2, true);
        for (int32_t k = 0; k < records; ++k) {
            if (read(cmap + 4 + 8 * int64_t(k), 2, true) != 3)
                continue;
            symbolic = read(cmap + 6 + 8 * int64_t(k), 2, true) == 0;
            const int64_t sub = cmap + int64_t(read(cmap + 8 + 8 * int64_t(k), 4, true));
            if (read(sub, 2, true) != 4)
                continue;
            const int32_t segCount = read(sub + 6, 2, true) / 2;
            if (!symbolic) {
                unicodeTable = sub;
                unicodeSegments = segCount;
            }
            for (int32_t s = 1; s <= segCount; ++s) {
                const int32_t realEnd = read(sub + 14 + 2 * int64_t(s - 1), 2, true);
                const int32_t realStart = read(sub + 16 + 2 * int64_t(segCount + s - 1), 2, true);
                const int32_t delta = read(sub + 16 + 4 * int64_t(segCount) + 2 * int64_t(s - 1), 2, false);
                const int64_t rangeAt = sub + 16 + 6 * int64_t(segCount) + 2 * int64_t(s - 1);
                const int32_t rangeOffset = read(rangeAt, 2, false);
                // Symbol fonts put their codes at F020-F0FF; those fold onto
                // 20-FF. Any other code above FF lies past the 256 codes.
                auto fold = [](int32_t code) { return (code & 0xFF00) == 0xF000 ? code & 0xFF : code; };
                const int32_t start = fold(realStart);
                int32_t end = fold(realEnd);
                if (end > 254)
                    end = 255;
                for (int32_t c = start; c <= end; ++c) {
                    // The glyph of the real code of the font: delta and range
                    // offsets apply to it, not to the folded code.
                    const int32_t real = realStart + (c - start);
                    int32_t glyph;
                    if (rangeOffset != 0) {
                        glyph = read(rangeAt + 2 * int64_t(c - start) + rangeOffset, 2, true);
                        if (glyph != 0)
                            glyph = (glyph + delta) & 0xFFFF;
                    } else {
                        glyph = (delta + real) & 0xFFFF;
                    }
                    glyphOf[size_t(c)] = glyph;
                }
                if (end == 255)
                    break;
            }
            break;
        }
    });

    // WinAnsi puts characters such as the euro sign, the dashes and the
    // curly quotes at 128 to 159, where Unicode has controls; a reader draws
    // those codes with the glyphs of their WinAnsi characters, so widths and
    // box come from those glyphs too. The segments are sorted by their end.
    if (unicodeTable >= 0 && Encoding != 1) {
        auto glyphOfCharacter = [&](int32_t ch) -> int32_t {
            const int64_t sub = unicodeTable;
            const int32_t segCount = unicodeSegments;
            for (int32_t s = 0; s < segCount; ++s) {
                if (read(sub + 14 + 2 * int64_t(s), 2, true) < ch)
                    continue;
                const int32_t start = read(sub + 16 + 2 * int64_t(segCount + s), 2, true);
                if (start > ch)
                    return 0;
                const int32_t delta = read(sub + 16 + 4 * int64_t(segCount) + 2 * int64_t(s), 2, false);
                const int64_t rangeAt = sub + 16 + 6 * int64_t(segCount) + 2 * int64_t(s);
                const int32_t rangeOffset = read(rangeAt, 2, false);
                if (rangeOffset == 0)
                    return (delta + ch) & 0xFFFF;
                const int32_t glyph = read(rangeAt + 2 * int64_t(ch - start) + rangeOffset, 2, true);
                return glyph != 0 ? (glyph + delta) & 0xFFFF : 0;
            }
            return 0;
        };
        for (int c = 128; c < 160; ++c) {
            const auto ch = int32_t(cp1252::toUnicode(static_cast<unsigned char>(c)));
            step([&] { glyphOf[size_t(c)] = glyphOfCharacter(ch); });
        }
    }

    // Widths and the font box.
    std::array<int16_t, 256> widths{};
    int32_t boxXMin = 0, boxYMin = 0, boxXMax = 0, boxYMax = 0;
    for (int c = 0; c < 256; ++c) {
        const int64_t glyph = glyphOf[size_t(c)];
        step([&] {
            // Glyphs past the last full metric share its advance width.
            int64_t metric = glyph;
            if (hMetrics > 0 && metric >= hMetrics)
                metric = hMetrics - 1;
            widths[size_t(c)] = scaled(read(hmtx + 4 * metric, 2, true));
        });
        step([&] {
            auto offset = [&](int64_t g) {
                return locFormat == 0 ? int64_t(read(loca + 2 * g, 2, true)) * 2 : int64_t(read(loca + 4 * g, 4, true));
            };
            const int64_t o = offset(glyph);
            // An empty glyph (a blank) has no data of its own: what follows
            // its offset belongs to the next glyph or table.
            if (offset(glyph + 1) == o)
                return;
            if (read(glyf + o, 2, false) < 0)
                return; // a composite glyph adds nothing to the box
            const int32_t xMin = read(glyf + o + 2, 2, false);
            const int32_t yMin = read(glyf + o + 4, 2, false);
            const int32_t xMax = read(glyf + o + 6, 2, false);
            const int32_t yMax = read(glyf + o + 8, 2, false);
            boxXMin = std::min(boxXMin, xMin);
            boxYMin = std::min(boxYMin, yMin);
            boxXMax = std::max(boxXMax, xMax);
            boxYMax = std::max(boxYMax, yMax);
        });
    }
    int16_t bbox[4] = {0, 0, 0, 0};
    step([&] { bbox[0] = scaled(boxXMin); });
    step([&] { bbox[1] = scaled(boxYMin); });
    step([&] { bbox[2] = scaled(boxXMax); });
    step([&] { bbox[3] = scaled(boxYMax); });

    // Full name: Windows platform, name ID 4, US-English-like languages
    // preferred; the low byte of each UTF-16 unit, blanks dropped.
    std::string fullName;
    step([&] {
        const int32_t count = read(name + 2, 2, true);
        const int32_t storage = read(name + 4, 2, true);
        bool found = false;
        for (int32_t k = 0; k < count; ++k) {
            const int64_t rec = name + 6 + 12 * int64_t(k);
            if (read(rec, 2, true) != 3 || read(rec + 2, 2, true) != (symbolic ? 0 : 1) || read(rec + 6, 2, true) != 4)
                continue;
            const int32_t language = read(rec + 4, 2, true);
            const bool preferred = language == 1033 || language == 2057 || language == 3081 || language == 4105 ||
                                   language == 5129 || language == 6153;
            if (found && !preferred)
                continue;
            const int32_t length = read(rec + 8, 2, true);
            const int64_t at = name + storage + read(rec + 10, 2, true);
            std::string text;
            for (int32_t i = 0; i + 1 < length; i += 2) {
                const int32_t ch = read(at + i, 2, true) & 0xFF;
                if (ch != ' ')
                    text += char(ch);
            }
            fullName = text;
            found = true;
            if (preferred)
                break;
        }
    });

    // The entry. Names from the file go out as PDF name tokens.
    const std::string alias = FontAlias.empty() ? fullName : FontAlias;
    const std::string resource = (Encoding == 1 ? "MAC" : "") + PdfNameToken(alias);
    std::string styleWord;
    if (weight > 500)
        styleWord = "Bold";
    if (italicAngle != 0)
        styleWord += "Italic";
    int32_t flags = symbolic ? 4 : 32;
    if (fixedPitch != 0)
        flags += 1;
    if (italicAngle != 0)
        flags += 64;

    ++FontCount;
    GrowTable(Fonts, FontCount);
    FontRecord &f = Fonts[size_t(FontCount)];
    f = FontRecord{};
    f.Key = upper(resource);
    f.IsTrueType = true;
    f.BaseFont = PdfNameToken(fullName) + (styleWord.empty() ? "" : "," + styleWord);
    f.Widths = widths;
    f.Height = int16_t(std::clamp<int32_t>(int32_t(ascent) + std::abs(int32_t(descent)), -32768, 32767));
    f.Descent = descent;
    f.Encoding = Encoding;

    const std::string descriptor = "/Flags " + std::to_string(flags) + " /FontBBox [" + std::to_string(bbox[0]) + " " +
                                   std::to_string(bbox[1]) + " " + std::to_string(bbox[2]) + " " +
                                   std::to_string(bbox[3]) + "] /MissingWidth " + std::to_string(missingWidth) +
                                   " /StemV " + std::to_string(weight > 500 ? 120 : 70) + " /ItalicAngle " +
                                   NumberToText(italicAngle) + " /CapHeight " + std::to_string(ascent) +
                                   " /XHeight " + std::to_string(int32_t(std::floor(ascent / 2.0))) + " /Ascent " +
                                   std::to_string(ascent) + " /Descent " + std::to_string(descent) + " /MaxWidth " +
                                   std::to_string(maxWidth) + " /AvgWidth " + std::to_string(avgWidth);

    const int32_t length1 = Embedded ? int32_t(std::min<size_t>(file.size(), size_t(INT32_MAX))) : 0;
    int32_t fontObj = 0;
    step([&] { fontObj = WriteFont(resource, Embedded ? file : std::string(), length1, descriptor); });
    if (fontObj == 0)
        return alias;

    TrueTypeFileRecord record;
    record.Path = canonical;
    record.Encoding = Encoding;
    record.Embedded = Embedded;
    record.Alias = alias;
    record.ResourceEntry = "/" + resource + " " + std::to_string(fontObj) + " 0 R ";
    TrueTypeFiles.push_back(std::move(record));
    return alias;
}

} // namespace vel
