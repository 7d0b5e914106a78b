// DrawImage on arbitrary files: the first byte picks the kind (metafile,
// EPS, BMP, GIF, TGA, JPEG), the rest is the file. Errors are recorded, never
// raised; the page's q/Q stay balanced; the document is finished.
#include "pdf/core/ostrel.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace vel {

struct OstrelImagesTestAccess {
    static std::string pageContent(Ostrel &w) { return Ostrel::BufText(w.PageContent); }
};

} // namespace vel

namespace {

std::string tempPath(const std::string &what)
{
    const char *dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/vel-fuzz-" + std::to_string(getpid()) + "-" +
           what;
}

// q and Q operators never close more than was opened and end balanced.
bool balanced(const std::string &content)
{
    long depth = 0;
    size_t i = 0;
    while (i < content.size()) {
        while (i < content.size() &&
               (content[i] == ' ' || content[i] == '\r' || content[i] == '\n'))
            ++i;
        size_t j = i;
        while (j < content.size() && content[j] != ' ' && content[j] != '\r' && content[j] != '\n')
            ++j;
        const std::string token = content.substr(i, j - i);
        if (token == "q")
            ++depth;
        else if (token == "Q" && --depth < 0)
            return false;
        i = j;
    }
    return depth == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    static const char *const kinds[] = {"wmf", "eps", "bmp", "gif", "tga", "jpg"};
    if (size < 1)
        return 0;
    const std::string picture = tempPath(std::string("picture.") + kinds[data[0] % 6]);
    static const std::string output = tempPath("output.pdf");
    if (std::FILE *f = std::fopen(picture.c_str(), "wb")) {
        std::fwrite(data + 1, 1, size - 1, f);
        std::fclose(f);
    }

    vel::Ostrel w;
    w.BeginDoc(output);
    w.BeginPage();
    w.DrawImage(picture, 10, 20);
    w.DrawImage(picture, 5, 5, 100, 0, 2, "#FFFFFF");
    if (!balanced(vel::OstrelImagesTestAccess::pageContent(w)))
        std::abort();
    w.EndDoc();
    std::remove(picture.c_str());
    return 0;
}
