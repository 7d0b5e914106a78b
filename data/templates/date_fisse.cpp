/*
 * Rewrites a finished PDF in place, setting the time of day of every "D:" date followed by
 * fourteen digits to kTime; the date part and the file length stay the same.
 */
#include "date_fisse.h"

#include <fstream>
#include <iterator>
#include <string>

namespace vel::templates {

namespace {
constexpr const char *kTime = "090000";
}

bool fixDates(const std::filesystem::path &file)
{
    std::string bytes;
    {
        std::ifstream in(file, std::ios::binary);
        if (!in)
            return false;
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    auto digits = [&](size_t at, size_t n) {
        if (at + n > bytes.size())
            return false;
        for (size_t i = at; i < at + n; ++i)
            if (bytes[i] < '0' || bytes[i] > '9')
                return false;
        return true;
    };
    bool found = false;
    for (size_t at = bytes.find("D:"); at != std::string::npos; at = bytes.find("D:", at + 2)) {
        if (digits(at + 2, 14)) {
            // at+2 starts yyyymmdd, so the hour starts at at+10: "D:20260201143512" becomes
            // "D:20260201090000".
            bytes.replace(at + 10, 6, kTime);
            found = true;
        }
    }
    if (!found)
        return false;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
}

} // namespace vel::templates
