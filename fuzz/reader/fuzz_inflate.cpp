// Inflate on arbitrary bytes: never a crash, a hang or a read outside the
// input; and whenever zlib decodes the input completely, ours must decode it
// to the same bytes.
#include "pdf/resources/reader/inflate.h"

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

constexpr std::size_t kLimit = std::size_t(1) << 22;

// zlib's own result, or false when it refuses the input or the output
// passes the limit.
bool zlibInflate(const uint8_t *data, std::size_t size, std::string &out)
{
    z_stream s{};
    if (inflateInit(&s) != Z_OK)
        return false;
    s.next_in = const_cast<Bytef *>(data);
    s.avail_in = static_cast<uInt>(size);
    out.clear();
    char buf[65536];
    int rc;
    do {
        s.next_out = reinterpret_cast<Bytef *>(buf);
        s.avail_out = sizeof buf;
        rc = inflate(&s, Z_NO_FLUSH);
        out.append(buf, sizeof buf - s.avail_out);
        if (out.size() > kLimit)
            rc = Z_MEM_ERROR;
    } while (rc == Z_OK && (s.avail_in > 0 || s.avail_out == 0));
    inflateEnd(&s);
    return rc == Z_STREAM_END;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    const std::string_view in(reinterpret_cast<const char *>(data), size);
    std::string ours, error;
    const bool ok = vel::pdf::inflateStream(in, ours, &error);
    if (!ok && !ours.empty())
        std::abort(); // a failure must not leave output behind

    std::string theirs;
    if (size > 0 && zlibInflate(data, size, theirs) && theirs.size() <= kLimit) {
        if (!ok || ours != theirs)
            std::abort();
    }

    std::string raw;
    std::size_t used = 0;
    if (vel::pdf::inflateRaw(in, raw, &error, &used, kLimit) && used > size)
        std::abort();
    return 0;
}
