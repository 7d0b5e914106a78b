// Ostrel members for raster pictures: DrawImage with its cache of image
// objects, WriteImage, and the BMP, GIF, JPEG and TGA loaders that hand the
// decoders' results to it. The decoders themselves live in resources/images.
//
// A picture is written once per writer and file + frame, as an image XObject
// named "/_IMG_" and its cache index, at the moment it is first drawn; every
// draw adds one line "q w 0 0 h x y cm /_IMG_k Do Q" to the content. Reader
// errors are recorded under "Ostrel.DrawImage" with the upper-case path and
// never reach the caller; an entry whose file could not be used keeps its
// error, writes no object and draws nothing, so the document stays valid.
#include "pdf/core/ostrel.h"

#include "pdf/resources/images/bmp.h"
#include "pdf/resources/images/gif.h"
#include "pdf/resources/images/jpeg.h"
#include "pdf/resources/images/tga.h"

#include <filesystem>
#include <fstream>
#include <optional>

namespace vel {
namespace {

// The largest picture file read into memory (a JPEG is embedded whole).
constexpr std::uintmax_t kMaxPictureFileBytes = std::uintmax_t(256) << 20;

// The format error used when no reader matches the extension, and when a reader left no pixels
// without recording why.
constexpr int32_t kInvalidFileFormat = pdf::kImageErrBadFormat;

// Only ASCII letters change. The cache key and the extension tests both use this form, so
// "photo.jpg" and "PHOTO.JPG" with the same frame share one entry.
std::string upperAscii(std::string s)
{
    for (char &c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

bool endsWith(std::string_view s, std::string_view tail)
{
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// Returns the value of one hex digit in either case, or -1 for any other character so the caller
// can reject the whole colour.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

// Besides SetError, while DrawImage is loading an entry (LoadingImage above 0), the number and
// text are copied onto that entry. Later draws of the same file can then report them again. Each
// later error overwrites the earlier one.
void Ostrel::RecordImageError(const std::exception &Err, const std::string &ErrorPath)
{
    SetError("DrawImage", ErrorPath, Err);
    if (LoadingImage > 0) {
        ImageRecord &entry = Images[static_cast<size_t>(LoadingImage)];
        entry.LoadErrNumber = LastErrNumber;
        entry.LoadErrDescription = Err.what();
    }
}

// Reads the whole file into Bytes, or records one error and returns false. A missing or empty path
// gives FileNotFound, and a non-regular file or failed size query gives PathFileAccessError. A
// file over 256 MiB gives OutOfMemory, and a failed open or short read gives PathFileAccessError
// with Bytes emptied.
bool Ostrel::ReadPictureFile(const std::string &Path, const std::string &ErrorPath,
                             std::string &Bytes)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path path(Path);
    // The error_code overload keeps status from throwing; a failed query leaves a status for which
    // exists is false.
    const fs::file_status status = fs::status(path, ec);
    if (Path.empty() || !fs::exists(status)) {
        RecordImageError(OstrelError(ostrel_err::FileNotFound, "File not found"), ErrorPath);
        return false;
    }
    // The size is asked only for a regular file and is 0 otherwise; an error from file_size sets
    // ec, which the next test catches.
    const std::uintmax_t size = fs::is_regular_file(status) ? fs::file_size(path, ec) : 0;
    if (ec || !fs::is_regular_file(status)) {
        RecordImageError(OstrelError(ostrel_err::PathFileAccessError, "Path/File access error"),
                         ErrorPath);
        return false;
    }
    if (size > kMaxPictureFileBytes) {
        RecordImageError(OstrelError(ostrel_err::OutOfMemory, "Out of memory"), ErrorPath);
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    // The buffer is sized first so read fills it in place. A zero-byte file reads nothing and
    // still succeeds, leaving the decoder to reject it.
    Bytes.assign(static_cast<size_t>(size), '\0');
    if (!in || !in.read(Bytes.data(), static_cast<std::streamsize>(size))) {
        Bytes.clear();
        RecordImageError(OstrelError(ostrel_err::PathFileAccessError, "Path/File access error"),
                         ErrorPath);
        return false;
    }
    return true;
}

// All four loaders end here. Every decoder error is recorded, even when decoding succeeded. The
// object name uses ImageCount, which DrawImage has just raised to this entry's index, so it
// matches the "/_IMG_k" that DrawImage draws.
template <class Picture>
void Ostrel::StoreImage(ImageRecord &Entry, const std::string &Kind, Picture &Decoded)
{
    for (const pdf::ImageError &e : Decoded.errors)
        RecordImageError(OstrelError(e.number, e.description), Entry.Path);
    if (!Decoded.ok)
        return;
    const std::string name = "/_IMG_" + std::to_string(ImageCount);
    const int32_t n =
        WriteImage(Kind, Decoded.pixels, Decoded.palette, Decoded.width, Decoded.height,
                   static_cast<uint8_t>(Decoded.bitsPerPixel), name, Decoded.colorSpace,
                   Kind == "JPG" ? "/DCTDecode " : "", Decoded.mask, Decoded.decode);
    // A nonzero pixel size is what marks the entry drawable. It is set only after WriteImage
    // returns, so a throw there leaves the entry as a failed load.
    Entry.PixelWidth = Decoded.width;
    Entry.PixelHeight = Decoded.height;
    ImageResources += name + " " + std::to_string(n) + " 0 R ";
}

// Returns the image object's number. 24-bit, TGA and JPEG data are written at 8 bits per
// component. Other depths from 1 to 8 are indexed, and the palette stream is referenced as object
// n + 1 before it is written. Any other depth raises InvalidCall before anything is output.
int32_t Ostrel::WriteImage(const std::string &Kind, std::string &Pixels, std::string &Palette,
                           int32_t Width, int32_t Height, uint8_t Bits, const std::string &Name,
                           const std::string &ColorSpace, const std::string &Filter,
                           const std::string &Mask, const std::string &Decode)
{
    const bool direct = Bits == 24 || Kind == "TGA" || Kind == "JPG";
    if (!direct && (Bits < 1 || Bits > 8))
        Raise(ostrel_err::InvalidCall);
    // Only JPEG keeps the decoder's colour space; every other kind is declared as DeviceRGB.
    const std::string space = Kind == "JPG" ? ColorSpace : std::string("DeviceRGB");
    const int32_t n = WriteObjBegin(0);
    WriteLine("<< /Type /XObject /Subtype /Image /Name " + Name + " /Width " +
              std::to_string(Width) + " /Height " + std::to_string(Height));
    if (!Mask.empty())
        WriteLine("/Mask [" + Mask + "]");
    if (direct)
        WriteLine("/BitsPerComponent 8 /ColorSpace /" + space);
    else
        WriteLine("/BitsPerComponent " + std::to_string(Bits) + " /ColorSpace [/Indexed /" + space +
                  " " + std::to_string(Pow2[Bits] - 1) + " " + std::to_string(n + 1) + " 0 R]");
    if (!Decode.empty())
        WriteLine("/Decode [" + Decode + "]");
    WriteStream(Pixels, 0, Filter, 0);
    WriteObjEnd();
    // The palette object is begun straight after the image object ends, as the reference n + 1
    // above requires.
    if (!direct) {
        WriteObjBegin(0);
        WriteLine("<<");
        WriteStream(Palette, 0, Filter, 0);
        WriteObjEnd();
    }
    return n;
}

// Only the form "#RRGGBB" becomes a mask colour. Any other text records InvalidCall, and the
// picture is still decoded without a mask.
void Ostrel::LoadBMP(ImageRecord &Entry, std::string &TransparentColor)
{
    try {
        std::string bytes;
        if (!ReadPictureFile(Entry.FilePath, Entry.Path, bytes))
            return;
        std::optional<pdf::Rgb> colour;
        if (!TransparentColor.empty()) {
            std::string base;
            ParseColor(TransparentColor, base);
            // The plain form "#RRGGBB"; a pattern name has no colour to mask.
            const std::string &c = TransparentColor;
            pdf::Rgb rgb{};
            bool plain = c.size() == 7 && c[0] == '#';
            // A bad digit ends the loop with plain false, so a partly filled rgb is never used.
            for (int i = 0; plain && i < 3; ++i) {
                const int hi = hexDigit(c[1 + 2 * i]), lo = hexDigit(c[2 + 2 * i]);
                plain = hi >= 0 && lo >= 0;
                // Two digits make one byte, e.g. "A3" gives 10 * 16 + 3 = 163.
                rgb[i] = static_cast<uint8_t>(hi * 16 + lo);
            }
            if (plain)
                colour = rgb;
            else
                RecordImageError(
                    OstrelError(ostrel_err::InvalidCall, "Invalid procedure call or argument"),
                    Entry.Path);
        }
        // colour stays empty when no mask was asked for or its text was rejected.
        pdf::DecodedImage img = pdf::decodeBmp(bytes, colour);
        StoreImage(Entry, "BMP", img);
    } catch (const std::exception &e) {
        RecordImageError(e, Entry.Path);
    }
}

void Ostrel::LoadGIF(ImageRecord &Entry, int16_t FrameNumber)
{
    try {
        std::string bytes;
        if (!ReadPictureFile(Entry.FilePath, Entry.Path, bytes))
            return;
        pdf::DecodedImage img = pdf::decodeGif(bytes, FrameNumber);
        StoreImage(Entry, "GIF", img);
    } catch (const std::exception &e) {
        RecordImageError(e, Entry.Path);
    }
}

void Ostrel::LoadJPG(ImageRecord &Entry)
{
    try {
        std::string bytes;
        if (!ReadPictureFile(Entry.FilePath, Entry.Path, bytes))
            return;
        pdf::DecodedImage img = pdf::decodeJpeg(bytes);
        bytes.clear();
        StoreImage(Entry, "JPG", img);
    } catch (const std::exception &e) {
        RecordImageError(e, Entry.Path);
    }
}

void Ostrel::LoadTGA(ImageRecord &Entry)
{
    try {
        std::string bytes;
        if (!ReadPictureFile(Entry.FilePath, Entry.Path, bytes))
            return;
        pdf::DecodedImage img = pdf::decodeTga(bytes);
        StoreImage(Entry, "TGA", img);
    } catch (const std::exception &e) {
        RecordImageError(e, Entry.Path);
    }
}

// EPS, AI and WMF files go to their players and never enter the cache. Other files are looked up
// by upper-case path and frame, loaded on first use, then drawn.
void Ostrel::DrawImage(const std::string &filename, float DestX, float DestY, float ImgWidth,
                       float ImgHeight, int16_t FrameNumber, const std::string &ColorMask)
{
    const std::string key = upperAscii(filename);
    if (endsWith(key, ".EPS") || endsWith(key, ".AI")) {
        PlayEPS(filename, DestX, DestY, ImgWidth, ImgHeight);
        return;
    }
    if (endsWith(key, ".WMF")) {
        PlayWMF(filename, DestX, DestY, ImgWidth, ImgHeight);
        return;
    }

    int32_t k = 0;
    for (int32_t i = 1; i <= ImageCount; ++i) {
        const ImageRecord &e = Images[static_cast<size_t>(i)];
        // The search is linear and also finds failed entries, so a broken file is read once and
        // later draws only repeat its error.
        if (e.Path == key && e.FrameNumber == FrameNumber) {
            k = i;
            break;
        }
    }
    if (k == 0) {
        // The entry index is drawn as a 16-bit value.
        if (ImageCount >= 32767)
            Raise(ostrel_err::Overflow);
        ++ImageCount;
        GrowTable(Images, ImageCount);
        k = ImageCount;
        ImageRecord &entry = Images[static_cast<size_t>(k)];
        entry = ImageRecord{};
        entry.Path = key;
        entry.FrameNumber = FrameNumber;
        entry.FilePath = filename;
        // This tells RecordImageError which entry collects load errors. It is reset to 0
        // afterwards so that errors from later calls do not land on this entry.
        LoadingImage = k;
        if (endsWith(key, ".GIF")) {
            LoadGIF(entry, FrameNumber);
        } else if (endsWith(key, ".BMP")) {
            // A copy, because LoadBMP takes the colour by non-const reference.
            std::string colour = ColorMask;
            LoadBMP(entry, colour);
        } else if (endsWith(key, ".TGA")) {
            LoadTGA(entry);
        } else if (endsWith(key, ".JPG")) {
            LoadJPG(entry);
        } else {
            RecordImageError(
                OstrelError(kInvalidFileFormat, pdf::imageErrorText(kInvalidFileFormat)), key);
        }
        // A reader that wrote nothing without saying why still leaves a reason.
        if (entry.PixelWidth <= 0 && entry.LoadErrNumber == 0)
            RecordImageError(
                OstrelError(kInvalidFileFormat, pdf::imageErrorText(kInvalidFileFormat)), key);
        LoadingImage = 0;
        // On a first failed load the error was already recorded during loading, so this returns
        // without repeating it.
        if (entry.PixelWidth <= 0 || entry.PixelHeight <= 0)
            return;
    }

    const ImageRecord &entry = Images[static_cast<size_t>(k)];
    if (entry.PixelWidth <= 0 || entry.PixelHeight <= 0) {
        // No image object: repeat why, draw nothing.
        SetError("DrawImage", entry.Path,
                 OstrelError(entry.LoadErrNumber, entry.LoadErrDescription));
        return;
    }

    SetXY(DestX, DestY);
    const float pw = static_cast<float>(entry.PixelWidth);
    const float ph = static_cast<float>(entry.PixelHeight);
    float width = ImgWidth;
    float height = ImgHeight;
    // With both sizes 0, the pixel size is divided by ScaleFactor. With one size 0, the aspect
    // ratio is kept: ImgWidth 50 with a 400 x 300 picture gives height 50 * 300 / 400 = 37.5.
    if (ImgWidth == 0 && ImgHeight == 0) {
        if (ScaleFactor == 0)
            Raise(ostrel_err::DivisionByZero);
        width = pw / ScaleFactor;
        height = ph / ScaleFactor;
    } else if (ImgWidth == 0) {
        width = ImgHeight * pw / ph;
    } else if (ImgHeight == 0) {
        height = ImgWidth * ph / pw;
    }

    // The rectangle is in the upward page space. Its top is PaperHeight - PosY and its bottom lies
    // height * ScaleFactor lower.
    SetLastRect(PosX, PaperHeight - PosY, PosX + width * ScaleFactor,
                PaperHeight - PosY - height * ScaleFactor);

    const std::string index = std::to_string(k);
    // A JPEG is placed with a negative height and its origin at DestY + height, which flips its
    // rows within the same box. Other kinds use the positive height from DestY.
    if (endsWith(key, ".JPG"))
        PutContent("q " + UnitsToText(width) + " 0 0 " + UnitsToText(-height) + " " +
                   UnitsToText(DestX) + " " + UnitsToText(DestY + height) + " cm /_IMG_" + index +
                   " Do Q");
    else
        PutContent("q " + UnitsToText(width) + " 0 0 " + UnitsToText(height) + " " +
                   UnitsToText(DestX) + " " + UnitsToText(DestY) + " cm /_IMG_" + index + " Do Q");
}

} // namespace vel
