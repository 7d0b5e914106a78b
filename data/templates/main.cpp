// Writes the blank document templates into <folder>/stampe and the tick
// picture into <folder>. Fails, naming every fault, when a template's wording
// runs into a place where a document writes.
#include "forms.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

int main(int argc, char **argv)
{
    namespace fs = std::filesystem;
    using namespace vel::templates;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <program data folder>\n", argv[0]);
        return 2;
    }
    const fs::path root = argv[1];
    const fs::path stampe = root / "stampe";
    std::error_code ec;
    fs::create_directories(stampe, ec);
    if (ec) {
        std::fprintf(stderr, "%s: %s\n", stampe.string().c_str(), ec.message().c_str());
        return 1;
    }

    std::vector<std::string> faults;
    try {
        makeCovers(stampe, faults);
        makeDeclarations(stampe, faults);
        makeRiskSheet(stampe, faults);
        makePrivacyNotice(stampe, faults);
        makeMandate(stampe, faults);
    } catch (const std::exception &e) {
        faults.push_back(e.what());
    }
    if (!writeTick(root / "ok1.bmp"))
        faults.push_back("ok1.bmp could not be written");

    if (faults.empty())
        return 0;
    for (const std::string &f : faults)
        std::fprintf(stderr, "%s\n", f.c_str());
    // Nothing half made stays behind to look up to date.
    for (const TemplateFile &t : templateFiles())
        fs::remove(stampe / t.file, ec);
    fs::remove(root / "ok1.bmp", ec);
    return 1;
}
