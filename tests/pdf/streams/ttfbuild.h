/*
 * Assembles a TrueType file in memory from a Spec, with each field defaulting to a one-glyph font.
 * build writes every table into its own string, then puts them behind a table directory. The put
 * helpers append big-endian values. The set helpers patch values into tables that were first sized
 * with zeros, so each offset they write must lie inside that fixed size.
 */
#pragma once
// Builds small TrueType files for the tests: just the tables and fields
// that AddFont reads, with the values a test chooses.
#include <cstdint>
#include <string>
#include <vector>

namespace ttfbuild {

struct Glyph {
    // Written through a uint16_t cast, so a negative count keeps its two's-complement bits.
    int16_t contours = 1; // negative: composite
    int16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    // An empty glyph writes no bytes, so its loca offset equals the next glyph's offset.
    bool empty = false;   // no data (a blank)
};

struct Segment {
    uint16_t start = 0, end = 0;
    int16_t delta = 0;
    // A segment with ids gets a nonzero idRangeOffset into the shared glyph id array, which build
    // lays out after all the offsets.
    std::vector<uint16_t> glyphIds; // when not empty: looked up through the range offset
};

struct Spec {
    uint16_t unitsPerEm = 1000;
    // With 0, loca holds offsets halved as 16-bit values; any other value writes full 32-bit
    // offsets.
    int16_t locFormat = 0;
    int16_t avgWidth = 500;
    uint16_t weight = 400;
    uint16_t winAscent = 800, winDescent = 200;
    uint16_t maxAdvance = 1000;
    // The count becomes hhea's numberOfHMetrics; each glyph past it gets only a zero left side
    // bearing in hmtx.
    std::vector<uint16_t> advances = {500}; // one per full metric
    int32_t italicAngle = 0;                // 16.16
    uint32_t fixedPitch = 0;
    uint16_t cmapEncoding = 1;              // 0 symbol, 1 Unicode
    std::vector<Segment> segments;
    std::vector<Glyph> glyphs = {Glyph{}};
    std::string fullName = "Prova Font";
    uint16_t nameLanguage = 1033;
};

inline void put16(std::string &s, uint32_t v)
{
    s += char((v >> 8) & 255);
    s += char(v & 255);
}
inline void put32(std::string &s, uint32_t v)
{
    put16(s, v >> 16);
    put16(s, v & 0xFFFF);
}
inline void set16(std::string &s, size_t at, uint32_t v)
{
    s[at] = char((v >> 8) & 255);
    s[at + 1] = char(v & 255);
}
inline void set32(std::string &s, size_t at, uint32_t v)
{
    set16(s, at, v >> 16);
    set16(s, at + 2, v & 0xFFFF);
}

inline std::string build(const Spec &f)
{
    std::vector<std::pair<std::string, std::string>> tables;

    std::string cmap;
    put16(cmap, 0);
    put16(cmap, 1);
    put16(cmap, 3);
    put16(cmap, f.cmapEncoding);
    // The subtable starts at 12: a 4-byte cmap header plus one 8-byte encoding record.
    put32(cmap, 12);
    {
        std::vector<Segment> segs = f.segments;
        // The closing 0xFFFF segment with delta 1 sends 0xFFFF to glyph 0.
        segs.push_back(Segment{0xFFFF, 0xFFFF, 1, {}});
        const size_t n = segs.size();
        std::string sub;
        put16(sub, 4);
        put16(sub, 0); // length, set below
        put16(sub, 0);
        // segCountX2; searchRange, entrySelector and rangeShift stay zero.
        put16(sub, uint32_t(n * 2));
        put16(sub, 0);
        put16(sub, 0);
        put16(sub, 0);
        for (const auto &s : segs)
            put16(sub, s.end);
        put16(sub, 0);
        for (const auto &s : segs)
            put16(sub, s.start);
        for (const auto &s : segs)
            put16(sub, uint16_t(s.delta));
        size_t arrayIndex = 0;
        for (size_t i = 0; i < n; ++i) {
            if (segs[i].glyphIds.empty()) {
                put16(sub, 0);
            } else {
                // Bytes from this entry to the segment's first id. With n=2 and i=0, this gives 4:
                // past this entry and the next one, to array slot 0.
                put16(sub, uint32_t(2 * (n - i) + 2 * arrayIndex));
                arrayIndex += segs[i].glyphIds.size();
            }
        }
        for (const auto &s : segs)
            for (uint16_t g : s.glyphIds)
                put16(sub, g);
        // The length is patched once every array has been appended.
        set16(sub, 2, uint32_t(sub.size()));
        cmap += sub;
    }
    tables.push_back({"cmap", cmap});

    std::string glyf, loca;
    std::vector<uint32_t> offsets;
    for (const auto &g : f.glyphs) {
        offsets.push_back(uint32_t(glyf.size()));
        if (g.empty)
            continue;
        put16(glyf, uint16_t(g.contours));
        put16(glyf, uint16_t(g.xMin));
        put16(glyf, uint16_t(g.yMin));
        put16(glyf, uint16_t(g.xMax));
        put16(glyf, uint16_t(g.yMax));
    }
    // The final offset marks where the last glyph ends, so loca holds one entry more than there
    // are glyphs.
    offsets.push_back(uint32_t(glyf.size()));
    for (uint32_t o : offsets) {
        if (f.locFormat == 0)
            put16(loca, o / 2);
        else
            put32(loca, o);
    }
    tables.push_back({"glyf", glyf});

    // unitsPerEm sits at byte 18 and indexToLocFormat at byte 50.
    std::string head(54, '\0');
    set16(head, 18, f.unitsPerEm);
    set16(head, 50, uint16_t(f.locFormat));
    tables.push_back({"head", head});

    std::string hhea(36, '\0');
    set16(hhea, 10, f.maxAdvance);
    set16(hhea, 34, uint32_t(f.advances.size()));
    tables.push_back({"hhea", hhea});

    std::string hmtx;
    for (uint16_t a : f.advances) {
        put16(hmtx, a);
        put16(hmtx, 0);
    }
    for (size_t g = f.advances.size(); g < f.glyphs.size(); ++g)
        put16(hmtx, 0);
    tables.push_back({"hmtx", hmtx});
    tables.push_back({"loca", loca});

    std::string name;
    std::string utf16;
    // Each byte gets a zero high byte, so ASCII names come out as UTF-16BE.
    for (char c : f.fullName) {
        utf16 += '\0';
        utf16 += c;
    }
    put16(name, 0);
    put16(name, 1);
    // 6-byte header plus one 12-byte record.
    put16(name, 6 + 12);
    put16(name, 3);
    put16(name, f.cmapEncoding);
    put16(name, f.nameLanguage);
    put16(name, 4);
    put16(name, uint32_t(utf16.size()));
    put16(name, 0);
    name += utf16;
    tables.push_back({"name", name});

    // 78 bytes reach usWinDescent at 76.
    std::string os2(78, '\0');
    set16(os2, 2, uint16_t(f.avgWidth));
    set16(os2, 4, f.weight);
    set16(os2, 74, f.winAscent);
    set16(os2, 76, f.winDescent);
    tables.push_back({"OS/2", os2});

    std::string post(32, '\0');
    set32(post, 4, uint32_t(f.italicAngle));
    set32(post, 12, f.fixedPitch);
    tables.push_back({"post", post});

    std::string out;
    put32(out, 0x00010000);
    put16(out, uint32_t(tables.size()));
    put16(out, 0);
    put16(out, 0);
    put16(out, 0);
    // A 12-byte header plus 16 bytes per directory entry; checksums stay zero.
    size_t offset = 12 + 16 * tables.size();
    std::string body;
    for (const auto &[tag, data] : tables) {
        out += tag;
        put32(out, 0);
        put32(out, uint32_t(offset + body.size()));
        put32(out, uint32_t(data.size()));
        body += data;
        // Each table is padded to 4 bytes, so the next table's offset stays aligned.
        while (body.size() % 4)
            body += '\0';
    }
    return out + body;
}

} // namespace ttfbuild
