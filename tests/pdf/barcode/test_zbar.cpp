// Printed bar codes read back: every symbology but POSTNET drawn on its own
// page, rendered at 300 dpi and read by zbarimg.
#include "barcode_access.h"

#include <filesystem>

using namespace vel;

namespace {

struct Symbol {
    int32_t type;
    std::string code;
    bool show;
    float zoom;
    bool check;
    std::string expected; // as zbarimg prints it: symbology ":" data
};

// zbarimg's lines for one image, without the trailing newline.
std::vector<std::string> scan(const std::string &png)
{
    const auto r = pdftest::runTool({"zbarimg", "--nodbus", "-q", "-Si25.min-length=0", png});
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < r.out.size()) {
        size_t nl = r.out.find('\n', pos);
        if (nl == std::string::npos)
            nl = r.out.size();
        if (nl > pos)
            out.push_back(r.out.substr(pos, nl - pos));
        pos = nl + 1;
    }
    return out;
}

} // namespace

TEST(BarcodeScan, ZbarReadsWhatIsDrawn)
{
    const Symbol symbols[] = {
        {0, "4006381333930", false, 1, false, "EAN-13:4006381333931"},
        {0, "4006381333930", true, 0.8f, false, "EAN-13:4006381333931"},
        {5, "9638507", true, 1, false, "EAN-8:96385074"},
        {5, "9638507", false, 2, false, "EAN-8:96385074"},
        {4, "1234", false, 1, false, "CODE-128:1234"},
        {4, "A12345", true, 1, false, "CODE-128:A12345"},
        {4, "AB12x", false, 0.8f, false, "CODE-128:AB12x"},
        {1, "CODE39", true, 1, false, "CODE-39:CODE39"},
        {1, "CODE39", false, 1, true, "CODE-39:CODE39W"}, // check character W (75 mod 43)
        {2, "12345", false, 1, false, "I2/5:012345"},
        {2, "12345", true, 1, true, "I2/5:123457"},
    };
    Ostrel::setDefaults("Agenzia Prova", "05/03/2021");
    pdftest::TempDir dir;
    const std::string path = dir.file("scan.pdf");
    Ostrel w;
    w.BeginDoc(path);
    // Small pages keep the rendering quick.
    w.SetPaperSize(255, 260, 130);
    w.SetFont("Arial", 10);
    for (const auto &s : symbols) {
        w.BeginPage();
        w.DrawBarCode(s.type, s.code, 10, 20, s.show, s.zoom, 0, s.check);
    }
    w.EndDoc();
    const auto check = pdftest::qpdfCheck(path);
    ASSERT_EQ(check.exitCode, 0) << check.out << check.err;

    const std::string prefix = dir.file("page");
    const auto r = pdftest::runTool({"pdftoppm", "-r", "300", "-gray", "-png", path, prefix});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    int page = 0;
    for (const auto &s : symbols) {
        ++page;
        SCOPED_TRACE(s.expected);
        // pdftoppm numbers the files with as many digits as the last page.
        std::string png = prefix + "-" + std::to_string(page) + ".png";
        if (!std::filesystem::exists(png))
            png = prefix + "-" + (page < 10 ? "0" : "") + std::to_string(page) + ".png";
        EXPECT_EQ(scan(png), std::vector<std::string>{s.expected});
    }
}
