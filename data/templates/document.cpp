/*
 * Writes the blank print templates as PDFs, and a small check-mark bitmap. A Document opens its
 * PDF when constructed. Each nextPage call ends the page before, begins a new one and stamps the
 * retention notice and the page counter on it. finish ends the document and adds to the shared
 * faults list any PDF error, a page count that differs from the template's listed count, or a
 * failed date fix; it must be called once, after the last page.
 */
#include "document.h"
#include "date_fisse.h"

#include "platform/cp1252.h"

#include <cstdint>
#include <fstream>
#include <iterator>

namespace vel::templates {

namespace {

constexpr const char *kPrintDate = "01/02/2026";   // the date every template carries

// The page count from the template list, or 0 for an unlisted file, which finish then flags as
// soon as one page is written.
int pagesOf(const std::string &file)
{
    for (const TemplateFile &t : templateFiles())
        if (t.file == file)
            return t.pages;
    return 0;
}

} // namespace

Document::Document(const std::filesystem::path &folder, const std::string &file,
                   const std::string &title, std::vector<std::string> &faults)
    : path_(folder / file), file_(file), faults_(faults), pageCount_(pagesOf(file))
{
    Ostrel::setDefaults("VEL", kPrintDate);
    pdf_.Abort();
    pdf_.SetScale(3, 1);
    pdf_.SetPaperSize(0);
    pdf_.SetDocProperty(cp1252::fromUtf8(title), "Modulo in bianco per la stampa dei documenti",
                        "VEL", "VEL", "VEL", "antiriciclaggio");
    pdf_.BeginDoc(path_.string());
}

Document::~Document() = default;

Page &Document::nextPage()
{
    // page_ is null before the first call, so only later calls end an open page.
    if (page_)
        pdf_.EndPage();
    pdf_.BeginPage();
    ++pageNo_;
    // Replacing page_ destroys the previous Page, so a reference returned by an earlier call must
    // not be used after this one.
    page_ = std::make_unique<Page>(pdf_, file_, pageNo_, faults_);
    Page &p = *page_;
    p.font("Arial", 6.5f);
    p.color(kRule);
    p.text(kLeft, 29.3f,
           "Documento da conservare nel fascicolo del cliente per dieci anni (art. 31, comma 3, "
           "D.Lgs. 231/2007)");
    p.right(kRightEdge, 29.3f,
            "Pagina " + std::to_string(pageNo_) + " di " + std::to_string(pageCount_));
    // Callers receive the page set to ink colour and 9-point Arial.
    p.color(kInk);
    p.font("Arial", 9);
    return p;
}

void Document::finish()
{
    if (page_)
        pdf_.EndPage();
    pdf_.EndDoc();
    if (pdf_.ErrNumber() != 0)
        faults_.push_back(file_ + ": " + pdf_.ErrDescription());
    if (pageNo_ != pageCount_)
        faults_.push_back(file_ + ": " + std::to_string(pageNo_) + " pages written, "
                          + std::to_string(pageCount_) + " expected");
    // This runs after EndDoc, once the whole file is on disk, because it rewrites that file.
    if (!fixDates(path_))
        faults_.push_back(file_ + ": the creation date could not be fixed");
}

bool writeTick(const std::filesystem::path &file)
{
    // 12 x 12 pixels, 24 bits, rows bottom first, each 36 bytes (already a
    // multiple of 4): a green check mark on white.
    constexpr int n = 12;
    auto le = [](std::string &s, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            s += char((v >> (8 * i)) & 0xFF);
    };
    const uint32_t pixelBytes = n * n * 3;
    std::string bmp = "BM";
    // The file size is the 54 header bytes (14 for the file header plus 40 for the info header)
    // plus 12 x 12 x 3 = 432 pixel bytes, 486 in all.
    le(bmp, 54 + pixelBytes, 4);
    le(bmp, 0, 4);
    le(bmp, 54, 4);
    le(bmp, 40, 4);
    le(bmp, n, 4);
    le(bmp, n, 4);
    le(bmp, 1, 2);
    le(bmp, 24, 2);
    le(bmp, 0, 4);
    le(bmp, pixelBytes, 4);
    le(bmp, 2835, 4);
    le(bmp, 2835, 4);
    le(bmp, 0, 4);
    le(bmp, 0, 4);

    // The stroke: two segments in pixel space, y downward.
    struct Seg { float x1, y1, x2, y2; };
    const Seg strokes[] = {{1.5f, 6.5f, 4.5f, 9.5f}, {4.5f, 9.5f, 10.5f, 2.0f}};
    auto onStroke = [&](float px, float py) {
        for (const Seg &s : strokes) {
            const float dx = s.x2 - s.x1, dy = s.y2 - s.y1;
            // t is the pixel centre's projection onto the segment, clamped to its ends; a centre
            // within 1.1 pixels of that nearest point is inked.
            float t = ((px - s.x1) * dx + (py - s.y1) * dy) / (dx * dx + dy * dy);
            t = t < 0 ? 0 : (t > 1 ? 1 : t);
            const float ex = s.x1 + t * dx - px, ey = s.y1 + t * dy - py;
            if (ex * ex + ey * ey <= 1.1f * 1.1f)
                return true;
        }
        return false;
    };
    // A positive height means the rows run bottom-up, so row 11 of the y-downward stroke space is
    // written first.
    for (int row = n - 1; row >= 0; --row) {         // bottom row first
        for (int col = 0; col < n; ++col) {
            const bool ink = onStroke(float(col) + 0.5f, float(row) + 0.5f);
            // blue, green, red
            bmp += char(ink ? 0x20 : 0xFF);
            bmp += char(ink ? 0x9A : 0xFF);
            bmp += char(ink ? 0x20 : 0xFF);
        }
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bmp.data(), std::streamsize(bmp.size()));
    return bool(out);
}

} // namespace vel::templates
