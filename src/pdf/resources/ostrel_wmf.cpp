// Ostrel member PlayWMF: plays a Windows metafile on the page as vector
// graphics.
//
// File layout (little-endian):
//   placeable header (22 bytes, only when the file starts D7 CD C6 9A)
//   metafile header (18 bytes)
//   records: size in 16-bit words (4 bytes, the record itself included),
//            function (2 bytes), (size - 3) x 2 parameter bytes
//
// The player keeps the little state a metafile needs: its table of graphics
// objects (pens, brushes and placeholders for the other kinds, so that the
// indices stay right), the selected pen and brush, the polygon fill mode and
// the window origin and extent, which place the drawing once the first select
// or drawing record arrives. Only polygons, polylines and polypolygons are
// drawn. Every read stays inside its record; the loop ends at the EOF record,
// at a record shorter than 3 words or one that runs past the end of the file.
#include "pdf/core/ostrel.h"

#include "pdf/resources/images/image.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace vel {
namespace {

enum : uint16_t {
    kEof = 0x0000,
    kSetWindowOrg = 0x020B,
    kSetWindowExt = 0x020C,
    kSetPolyFillMode = 0x0106,
    kCreatePenIndirect = 0x02FA,
    kCreateBrushIndirect = 0x02FC,
    kDeleteObject = 0x01F0,
    kSelectObject = 0x012D,
    kPolygon = 0x0324,
    kPolyline = 0x0325,
    kPolyPolygon = 0x0538,
};

// Object-creating functions whose objects are never drawn with.
bool createsOtherObject(uint16_t f)
{
    switch (f) {
    case 0x00F7: // CREATEPALETTE
    case 0x0142: // DIBCREATEPATTERNBRUSH
    case 0x01F9: // CREATEPATTERNBRUSH
    case 0x02FB: // CREATEFONTINDIRECT
    case 0x06FF: // CREATEREGION
    case 0x00F8:
    case 0x02FD:
    case 0x06FE:
        return true;
    default:
        return false;
    }
}

struct WmfObject {
    bool free = false;
    int16_t style = 0;
    char kind = 'D'; // 'P' pen, 'B' brush, 'D' any other
    float width = 0;
    uint8_t red = 0, green = 0, blue = 0;
};

// The parameter bytes of one record; reads outside them fail.
struct Params {
    std::string_view bytes;

    bool has(size_t byteCount) const { return byteCount <= bytes.size(); }
    uint8_t byte(size_t i) const { return static_cast<uint8_t>(bytes[i]); }
    uint16_t u16(size_t word) const
    {
        return static_cast<uint16_t>(byte(2 * word) | byte(2 * word + 1) << 8);
    }
    int16_t s16(size_t word) const { return static_cast<int16_t>(u16(word)); }
};

[[noreturn]] void outOfRange()
{
    throw OstrelError(ostrel_err::SubscriptOutOfRange, "Subscript out of range");
}

} // namespace

void Ostrel::PlayWMF(const std::string &filename, float DestX, float DestY, float ImgWidth,
                     float ImgHeight)
{
    std::string file;
    if (!ReadPictureFile(filename, filename, file))
        return;
    const std::string_view data(file);

    std::vector<WmfObject> objects;
    bool originSet = false, extentSet = false;
    float originX = 0, originY = 0, extentW = 0, extentH = 0;
    std::string placement;
    bool drawingStarted = false;
    bool noPen = false, noBrush = false;
    int16_t fillMode = 0;

    auto recordError = [&](const std::exception &e) { RecordImageError(e, filename); };
    auto newObject = [&]() -> WmfObject & {
        for (WmfObject &o : objects)
            if (o.free) {
                o = WmfObject{};
                return o;
            }
        objects.emplace_back();
        return objects.back();
    };
    auto object = [&](uint16_t index) -> WmfObject & {
        if (index >= objects.size())
            outOfRange();
        return objects[index];
    };
    auto num = [](float v) { return NumberToText(v); };
    // The points of one polygon, written from the last to the first.
    auto writePoints = [&](const Params &p, size_t firstWord, size_t count) {
        for (size_t i = count; i-- > 0;) {
            const size_t w = firstWord + 2 * i;
            PutContent(num(p.s16(w)) + " " + num(p.s16(w + 1)) + (i + 1 == count ? " m" : " l"));
        }
    };
    auto polygonOperator = [&]() -> std::string {
        std::string op = noPen ? (noBrush ? "n" : "f") : (noBrush ? "s" : "b");
        if ((op == "f" || op == "b") && fillMode == 1)
            op += "*";
        return op;
    };

    PutContent("q");
    const size_t headerSize =
        data.substr(0, 4) == std::string_view("\xD7\xCD\xC6\x9A", 4) ? 40 : 18;
    size_t pos = headerSize;
    bool goOn = true;
    while (goOn && pos < data.size()) {
        // A record header cut by the end of the file, a record shorter than
        // its own size and function, or one that runs past the end of the
        // file ends the playback, and is recorded like any refused input.
        if (data.size() - pos < 6) {
            recordError(OstrelError(ostrel_err::InputPastEndOfFile, "Input past end of file"));
            break;
        }
        const uint32_t words = static_cast<uint32_t>(static_cast<uint8_t>(data[pos])) |
                               static_cast<uint32_t>(static_cast<uint8_t>(data[pos + 1])) << 8 |
                               static_cast<uint32_t>(static_cast<uint8_t>(data[pos + 2])) << 16 |
                               static_cast<uint32_t>(static_cast<uint8_t>(data[pos + 3])) << 24;
        const uint16_t function = static_cast<uint16_t>(static_cast<uint8_t>(data[pos + 4]) |
                                                        static_cast<uint8_t>(data[pos + 5]) << 8);
        if (words < 3) {
            recordError(OstrelError(ostrel_err::BadRecordLength, "Bad record length"));
            break;
        }
        if (uint64_t(words) * 2 > data.size() - pos) {
            recordError(OstrelError(ostrel_err::InputPastEndOfFile, "Input past end of file"));
            break;
        }
        const Params p{data.substr(pos + 6, (size_t(words) - 3) * 2)};
        pos += size_t(words) * 2;

        // Placement, once origin and extent are both known before drawing.
        if (!drawingStarted && originSet && extentSet) {
            originSet = extentSet = false;
            try {
                if (extentW == 0 || extentH == 0 || ScaleFactor == 0)
                    Raise(ostrel_err::DivisionByZero);
                float width = ImgWidth, height = ImgHeight;
                if (ImgWidth == 0 && ImgHeight == 0) {
                    width = extentW * 20 / (ScaleFactor * 72);
                    height = extentH * 20 / (ScaleFactor * 72);
                } else if (ImgWidth == 0) {
                    width = ImgHeight * extentW / extentH;
                } else if (ImgHeight == 0) {
                    height = ImgWidth * extentH / extentW;
                }
                const float sx = width * ScaleFactor / extentW;
                const float sy = height * ScaleFactor / extentH;
                placement = num(sx) + " 0 0 " + num(sy) + " " + UnitsToText(DestX) + " " +
                            UnitsToText(DestY) + " cm" + '\r' + "1 0 0 1 " + num(-originX) + " " +
                            num(-originY) + " cm";
            } catch (const std::exception &e) {
                recordError(e);
            }
        }

        try {
            const bool draws = function == kSelectObject || function == kPolygon ||
                               function == kPolyline || function == kPolyPolygon;
            if (draws && !drawingStarted) {
                if (!placement.empty())
                    PutContent(placement);
                drawingStarted = true;
            }

            switch (function) {
            case kEof:
                goOn = false;
                break;
            case kSetWindowOrg:
            case kSetWindowExt:
                if (drawingStarted)
                    break;
                if (!p.has(4))
                    outOfRange();
                if (function == kSetWindowOrg) {
                    originY = p.s16(0);
                    originX = p.s16(1);
                    originSet = true;
                } else {
                    extentH = p.s16(0);
                    extentW = p.s16(1);
                    extentSet = true;
                }
                break;
            case kSetPolyFillMode:
                if (!p.has(2))
                    outOfRange();
                fillMode = p.s16(0);
                break;
            case kCreatePenIndirect: {
                if (!p.has(9))
                    outOfRange();
                if (ScaleFactor == 0)
                    Raise(ostrel_err::DivisionByZero);
                WmfObject &o = newObject();
                o.kind = 'P';
                o.style = p.s16(0);
                o.width = static_cast<float>(p.s16(1)) * 72 / (20 * ScaleFactor);
                o.red = p.byte(6);
                o.green = p.byte(7);
                o.blue = p.byte(8);
                break;
            }
            case kCreateBrushIndirect: {
                if (!p.has(5))
                    outOfRange();
                WmfObject &o = newObject();
                o.kind = 'B';
                o.style = p.s16(0);
                o.red = p.byte(2);
                o.green = p.byte(3);
                o.blue = p.byte(4);
                break;
            }
            case kDeleteObject:
                if (!p.has(2))
                    outOfRange();
                object(p.u16(0)).free = true;
                break;
            case kSelectObject: {
                if (!p.has(2))
                    outOfRange();
                const WmfObject &o = object(p.u16(0));
                std::string r, g, b;
                ColorComponent(o.red, r);
                ColorComponent(o.green, g);
                ColorComponent(o.blue, b);
                if (o.kind == 'B') {
                    noBrush = o.style == 1;
                    if (!noBrush)
                        PutContent(r + " " + g + " " + b + " rg");
                } else if (o.kind == 'P') {
                    noPen = false;
                    static const char *const dashes[] = {"[ ] 0 d", "[3 1] 0 d", "[0.5 0.5] 0 d",
                                                         "[2 1 0.5 1] 0 d",
                                                         "[2 1 0.5 1 0.5 1] 0 d"};
                    if (o.style >= 0 && o.style <= 4)
                        PutContent(dashes[o.style]);
                    else if (o.style == 5)
                        noPen = true;
                    if (!noPen) {
                        PutContent(r + " " + g + " " + b + " RG");
                        PutContent(num(o.width) + " w");
                    }
                }
                break;
            }
            case kPolygon:
            case kPolyline: {
                if (!p.has(2))
                    outOfRange();
                const size_t count = p.u16(0);
                if (!p.has(2 + 4 * count))
                    outOfRange();
                if (count == 0)
                    break;
                writePoints(p, 1, count);
                PutContent(function == kPolyline ? std::string("S") : polygonOperator());
                break;
            }
            case kPolyPolygon: {
                if (!p.has(2))
                    outOfRange();
                const size_t polygons = p.u16(0);
                if (!p.has(2 + 2 * polygons))
                    outOfRange();
                size_t total = 0;
                for (size_t i = 0; i < polygons; ++i)
                    total += p.u16(1 + i);
                if (!p.has(2 + 2 * polygons + 4 * total))
                    outOfRange();
                if (total == 0)
                    break;
                size_t word = 1 + polygons;
                for (size_t i = 0; i < polygons; ++i) {
                    const size_t count = p.u16(1 + i);
                    writePoints(p, word, count);
                    word += 2 * count;
                }
                PutContent(polygonOperator());
                break;
            }
            default:
                if (createsOtherObject(function)) {
                    WmfObject &o = newObject();
                    o.kind = 'D';
                    o.style = p.has(2) ? p.s16(0) : 0;
                }
                break;
            }
        } catch (const std::exception &e) {
            recordError(e);
        }
    }
    PutContent("Q");
}

} // namespace vel
