// The settings-file reader on arbitrary bytes: no crash, and whatever it
// finds keeps the reader's own limits (a value of at most 127 characters,
// names found again whatever their case).
#include "platform/cp1252.h"
#include "platform/settings.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

std::string upper(std::string_view s)
{
    std::string out(s);
    for (char &ch : out)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return out;
}

// The number of characters of UTF-8 text.
std::size_t characters(std::string_view utf8)
{
    std::size_t n = 0;
    for (unsigned char b : utf8)
        n += (b & 0xC0) != 0x80;
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    const std::string_view in(reinterpret_cast<const char *>(data), size);
    const vel::IniFile ini = vel::IniFile::parse(in);

    // Probe with the section and key names the input itself spells, taken
    // from its first lines: "[name]" and "name=".
    std::string section = "opzioni";
    std::size_t start = 0;
    for (int line = 0; line < 64 && start < in.size(); ++line) {
        std::size_t end = in.find('\n', start);
        if (end == std::string_view::npos)
            end = in.size();
        const std::string_view text = in.substr(start, end - start);
        start = end + 1;
        if (!text.empty() && text.front() == '[') {
            const std::size_t close = text.find(']');
            if (close != std::string_view::npos)
                section = vel::cp1252::toUtf8(text.substr(1, close - 1));
            continue;
        }
        const std::size_t eq = text.find('=');
        if (eq == std::string_view::npos)
            continue;
        const std::string key = vel::cp1252::toUtf8(text.substr(0, eq));
        const std::string value = ini.value(section, key, "\x01");
        if (characters(value) > vel::IniFile::MaxValueLength)
            std::abort();
        if (ini.has(section, key) != ini.has(upper(section), upper(key)))
            std::abort();
        if (ini.value(upper(section), upper(key), "\x01") != value)
            std::abort();
    }
    return 0;
}
