// The settings-file reader on arbitrary bytes: no crash, and what it reads
// is what the file holds. Each "name=value" line of a section gives its
// value whole, however long, as the line holds it (the blanks around it and
// one pair of enclosing quotes dropped; cp1252, or UTF-8 after a byte-order
// mark), unless an earlier line of the same section and name (without
// regard to case) has given one; and it is found again whatever the case of
// the names.
#include "platform/cp1252.h"
#include "platform/settings.h"

#include <QString>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace {

std::string_view trimBlanks(std::string_view s)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// A name as names compare: without the blanks around it, case folded.
std::string folded(std::string_view utf8)
{
    return QString::fromStdString(std::string(trimBlanks(utf8))).toCaseFolded().toStdString();
}

std::string ascii(std::string_view s, int (*change)(int))
{
    std::string out(s);
    for (char &ch : out)
        ch = static_cast<char>(change(static_cast<unsigned char>(ch)));
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    std::string_view in(reinterpret_cast<const char *>(data), size);
    const vel::IniFile ini = vel::IniFile::parse(in);

    const bool utf8 = in.substr(0, 3) == "\xEF\xBB\xBF";
    if (utf8)
        in.remove_prefix(3);
    const auto text = [utf8](std::string_view bytes) {
        return utf8 ? std::string(bytes) : vel::cp1252::toUtf8(bytes);
    };

    std::optional<std::string> section; // none before the first "[name]"
    std::set<std::string> found;        // section and name of the values given so far
    std::size_t start = 0;
    for (int line = 0; line < 256 && start <= in.size(); ++line) {
        std::size_t end = in.find('\n', start);
        if (end == std::string_view::npos)
            end = in.size();
        const std::string_view t = trimBlanks(in.substr(start, end - start));
        start = end + 1;
        if (t.empty() || t.front() == ';')
            continue;
        if (t.front() == '[') {
            const std::size_t close = t.find(']');
            section = text(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
            continue;
        }
        if (!section)
            continue;
        const std::size_t eq = t.find('=');
        const std::string key = text(eq == std::string_view::npos ? t : t.substr(0, eq));
        std::string_view held = eq == std::string_view::npos ? std::string_view{} : trimBlanks(t.substr(eq + 1));
        if (held.size() >= 2 && (held.front() == '"' || held.front() == '\'') && held.back() == held.front())
            held = held.substr(1, held.size() - 2);
        if (!found.insert(folded(*section) + '\n' + folded(key)).second)
            continue; // the first line of a section and name gives the value

        const std::string value = ini.value(*section, key, "\x01");
        if (value != text(held) || !ini.has(*section, key))
            std::abort();
        int (*const changes[])(int) = {[](int c) { return std::toupper(c); }, [](int c) { return std::tolower(c); }};
        for (auto change : changes) {
            const std::string s = ascii(*section, change), k = ascii(key, change);
            if (!ini.has(s, k) || ini.value(s, k, "\x01") != value)
                std::abort();
        }
    }
    return 0;
}
