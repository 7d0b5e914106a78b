// RunLength, LZW, ASCII85 and ASCIIHex encoders and the filter chain.
#include "pdf/core/codec/encoders.h"

#include "pdf/core/codec/flate.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace vel::pdf {

std::string runLengthEncode(std::string_view in)
{
    std::string out;
    // The reserve allows for the worst case, where literal runs add one count byte per 128 data
    // bytes, plus the end byte.
    out.reserve(in.size() + in.size() / 3 + 2);
    const auto *b = reinterpret_cast<const uint8_t *>(in.data());
    const int64_t count = int64_t(in.size());
    // For empty input n is -1, so the loop never runs and the output is the single end byte 128.
    const int64_t n = count - 1; // index of the last byte
    int64_t i = 0;
    while (i <= n) {
        // A lone final byte becomes a literal run of one, with count 0.
        if (i == n) {
            out.push_back(char(0));
            out.push_back(char(b[n]));
            i = n + 1;
        } else if (b[i] == b[i + 1]) {
            int m = 1;
            while (m < 128 && i + m <= n && b[i + m] == b[i])
                ++m;
            // m is 2 to 128, so the count byte is 129 to 255. Five equal 'a' bytes give 252
            // followed by 'a'.
            out.push_back(char(257 - m));
            out.push_back(char(b[i]));
            i += m;
        } else {
            // A literal run grows until the next two bytes are equal, leaving that pair for the
            // repeat branch, or until it holds 128 bytes. Its count byte j - i - 1 is therefore 0
            // to 127.
            int64_t j = i;
            while (j - i < 128) {
                if (j == n) {
                    ++j; // the last byte joins the literal run
                    break;
                }
                if (b[j] == b[j + 1])
                    break;
                ++j;
            }
            out.push_back(char(j - i - 1));
            out.append(in.substr(size_t(i), size_t(j - i)));
            i = j;
        }
    }
    out.push_back(char(128));
    return out;
}

namespace {

class BitWriter {
public:
    explicit BitWriter(std::string &out) : out_(out) {}
    // Most significant bit first.
    void put(uint32_t code, int width)
    {
        // Fewer than 8 bits remain in acc_ before the shift and width is at most 12, so acc_ never
        // needs more than 20 bits.
        acc_ = (acc_ << width) | code;
        bits_ += width;
        while (bits_ >= 8) {
            bits_ -= 8;
            out_.push_back(char((acc_ >> bits_) & 0xFF));
        }
        // Only the bits not yet written are kept.
        acc_ &= (uint32_t(1) << bits_) - 1;
    }
    void finish()
    {
        // The last partial byte is padded with zero bits at its low end.
        if (bits_ > 0)
            out_.push_back(char((acc_ << (8 - bits_)) & 0xFF));
        bits_ = 0;
        acc_ = 0;
    }

private:
    std::string &out_;
    uint32_t acc_ = 0;
    int bits_ = 0;
};

} // namespace

std::string lzwEncode(std::string_view in, int quality)
{
    // Each entry is keyed by a prefix code and a next byte. A collision moves the probe down by a
    // fixed step, wrapping around at kSlots.
    constexpr int kSlots = 5021; // a prime: the probe walk visits every slot
    constexpr int kClear = 256;
    constexpr int kEnd = 257;
    if (quality < 0)
        quality = 0;
    if (quality > 3)
        quality = 3;
    // With quality 3 the table restarts after code 4095; with quality 0 it restarts after 511.
    const int resetCode = (1 << (quality + 9)) - 1;
    const int hashFactor = 1 << (quality + 1);

    struct Slot {
        int codePlus1 = 0; // 0 = free
        int prefix = 0;
        int byte = 0;
    };
    std::array<Slot, kSlots> table{};

    std::string out;
    out.reserve(in.size() * 3 / 2 + 8);
    BitWriter bits(out);
    const auto *b = reinterpret_cast<const uint8_t *>(in.data());
    const int64_t n = int64_t(in.size()) - 1;

    int width = 9;
    // Starting at resetCode makes the first pass write the clear code and empty the table.
    int lastAssigned = resetCode;
    if (n < 0) {
        // Nothing to code: the clear code and the end code alone make an
        // empty stream that every LZW decoder accepts.
        bits.put(kClear, width);
        bits.put(kEnd, width);
        bits.finish();
        return out;
    }

    int s = b[0];
    for (int64_t i = 0; i <= n; ++i) {
        if (lastAssigned == resetCode) {
            bits.put(kClear, width);
            table.fill(Slot{});
            lastAssigned = kEnd;
            width = 9;
        }
        int c = 0;
        int slot = 0;
        if (i < n) {
            c = b[i + 1];
            // With quality 3 (hashFactor 16), c = 1 and s = 65 give slot 16 ^ 65 = 81 and step
            // 5021 - 81 = 4940.
            slot = (c * hashFactor) ^ s;
            const int step = slot == 0 ? 1 : kSlots - slot;
            bool found = false;
            while (table[slot].codePlus1 != 0) {
                if (table[slot].prefix == s && table[slot].byte == c) {
                    found = true;
                    break;
                }
                slot -= step;
                if (slot < 0)
                    slot += kSlots;
            }
            // The string s followed by c already has a code, so it becomes the current string and
            // nothing is written.
            if (found) {
                s = table[slot].codePlus1 - 1;
                continue;
            }
        }
        // Writes the code of the longest known string, then records that string plus c under the
        // next code.
        bits.put(uint32_t(s), width);
        ++lastAssigned;
        if (i < n)
            table[slot] = Slot{lastAssigned + 1, s, c};
        // Width grows as soon as code 511, 1023 or 2047 has been assigned, one code earlier than
        // strictly necessary.
        if (lastAssigned == 511 || lastAssigned == 1023 || lastAssigned == 2047)
            ++width;
        s = c;
    }
    // The final pass (i == n) writes s without adding an entry, and the end code follows it.
    bits.put(kEnd, width);
    bits.finish();
    return out;
}

std::string ascii85Encode(std::string_view in)
{
    std::string out;
    out.reserve(in.size() * 13 / 10 + 8);
    const auto *b = reinterpret_cast<const uint8_t *>(in.data());
    const size_t count = in.size();
    for (size_t i = 0; i < count; i += 4) {
        // The last group may hold fewer than four bytes and is padded with zeros.
        const size_t r = std::min<size_t>(4, count - i);
        uint32_t v = 0;
        for (size_t k = 0; k < 4; ++k)
            v = (v << 8) | (k < r ? b[i + k] : 0);
        // "z" stands only for a full group; a short group of zeros still writes its digits.
        if (r == 4 && v == 0) {
            out.push_back('z');
            continue;
        }
        char digits[5];
        for (int k = 4; k >= 0; --k) {
            digits[k] = char(v % 85 + 33);
            v /= 85;
        }
        // A group of r bytes writes r + 1 digits, so a single trailing byte becomes two
        // characters.
        out.append(digits, r + 1);
    }
    out += "~>";
    return out;
}

std::string asciiHexEncode(std::string_view in)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.resize(in.size() * 2);
    for (size_t i = 0; i < in.size(); ++i) {
        const auto v = uint8_t(in[i]);
        out[2 * i] = kDigits[v >> 4];
        out[2 * i + 1] = kDigits[v & 15];
    }
    return out;
}

void applyStreamFilters(std::string &data, int compressionMode, std::string &filterNames, int quality)
{
    if (filterNames.empty()) {
        if (compressionMode & FilterRunLength) {
            data = runLengthEncode(data);
            // Inserting at the front makes the filter applied last appear first. With RunLength
            // and Flate both set, the names read "/FlateDecode /RunLengthDecode ".
            filterNames.insert(0, "/RunLengthDecode ");
        }
        if (compressionMode & FilterFlate) {
            data = deflateCompress(data, quality);
            filterNames.insert(0, "/FlateDecode ");
        }
        if (compressionMode & FilterLzw) {
            data = lzwEncode(data, quality);
            filterNames.insert(0, "/LZWDecode ");
        }
    }
    // The ASCII stages run after compression. With both ASCII bits set, the hex digits encode the
    // ASCII85 text.
    if (compressionMode & FilterAscii85) {
        data = ascii85Encode(data);
        filterNames.insert(0, "/ASCII85Decode ");
    }
    if (compressionMode & FilterAsciiHex) {
        // In a stream the digits end with the end-of-data mark ">"; the
        // encoder leaves it out because the file identifier puts its digits
        // between "<" and ">" itself.
        data = asciiHexEncode(data);
        data += '>';
        filterNames.insert(0, "/ASCIIHexDecode ");
    }
}

} // namespace vel::pdf
