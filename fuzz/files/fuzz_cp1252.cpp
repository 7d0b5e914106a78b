// The cp1252 codec on arbitrary bytes: every byte string survives a round
// trip through UTF-8, and any text turns into at most one byte a character.
#include "platform/cp1252.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    const std::string_view in(reinterpret_cast<const char *>(data), size);

    // As cp1252 bytes: back and forth gives the same bytes.
    const std::string utf8 = vel::cp1252::toUtf8(in);
    if (vel::cp1252::fromUtf8(utf8) != in)
        std::abort();

    // As (possibly broken) UTF-8: never longer than the input, and every
    // byte written reads back as a character the code page has.
    const std::string bytes = vel::cp1252::fromUtf8(in);
    if (bytes.size() > size)
        std::abort();
    for (unsigned char b : bytes) {
        if (vel::cp1252::fromUnicode(vel::cp1252::toUnicode(b)) != b)
            std::abort();
    }
    return 0;
}
