// Ostrel members of stream compression: SetCompression, which chooses the
// filters that WriteStream applies, and zzToFlateDecode, the public door to
// the writer's Deflate compressor. The encoders themselves live in the codec
// library (pdf/core/codec).
#include "pdf/core/ostrel.h"

#include "pdf/core/codec/flate.h"

namespace vel {

void Ostrel::SetCompression(int32_t CompressionMode, uint8_t Quality)
{
    this->CompressionMode = CompressionMode;
    CompressionQuality = Quality > 3 ? 3 : Quality;
}

void Ostrel::zzToFlateDecode(std::string &ByteArray, int32_t &BufCount, uint8_t &CompressionQuality)
{
    if (CompressionQuality > 5)
        Raise(ostrel_err::SubscriptOutOfRange);
    std::string out = pdf::deflateCompress(ByteArray, CompressionQuality);
    if (out.size() > size_t(INT32_MAX))
        Raise(ostrel_err::Overflow);
    BufCount = int32_t(out.size());
    ByteArray = std::move(out);
}

} // namespace vel
