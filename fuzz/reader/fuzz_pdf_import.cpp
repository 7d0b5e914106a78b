// GetInfo and ImportPage on arbitrary files: no crash, no hang, no read
// outside the file; errors are recorded or raised as OstrelError, and the
// output document is still finished.
#include "pdf/core/ostrel.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

std::string tempPath(const char *what)
{
    const char *dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/vel-fuzz-" + std::to_string(getpid()) + "-" +
           what;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    static const std::string source = tempPath("source.pdf");
    static const std::string output = tempPath("output.pdf");
    if (std::FILE *f = std::fopen(source.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }

    vel::Ostrel w;
    w.BeginDoc(output);
    w.SetScale(3, 1);
    w.BeginPage();
    const int32_t pages = w.GetInfo(source);
    for (int32_t p = 1; p <= pages && p <= 4; ++p) {
        try {
            w.ImportPage(source, p, 0, 0);
            w.ImportPage(source, p, 1, 1, 5);
        } catch (const vel::OstrelError &) {
        }
    }
    w.EndDoc();
    return 0;
}
