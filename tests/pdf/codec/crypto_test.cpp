// MD5 and RC4 against the published vectors and against OpenSSL.
#include "pdf/core/codec/crypto.h"

#include "corpus.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <stdexcept>

using namespace vel::pdf;

namespace {

// Lowercase, two digits per byte, high nibble first, to match the digests as they are written in
// the cases.
std::string hex(std::string_view s)
{
    static const char *d = "0123456789abcdef";
    std::string out;
    for (unsigned char c : s) {
        out.push_back(d[c >> 4]);
        out.push_back(d[c & 15]);
    }
    return out;
}

// Reads two characters at a time; an odd trailing character is ignored and a non-hex pair makes
// std::stoi throw.
std::string unhex(std::string_view h)
{
    std::string out;
    for (size_t i = 0; i + 1 < h.size(); i += 2)
        out.push_back(char(std::stoi(std::string(h.substr(i, 2)), nullptr, 16)));
    return out;
}

// One-shot digest; for MD5, len comes back as 16.
std::string opensslMd5(std::string_view data)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(data.data(), data.size(), out, &len, EVP_md5(), nullptr);
    return std::string(reinterpret_cast<char *>(out), len);
}

// Reference RC4 from OpenSSL, the oracle for the library's own rc4.
std::string opensslRc4(std::string_view key, std::string_view data)
{
    // RC4 lives in OpenSSL 3's legacy provider.
    static OSSL_PROVIDER *legacy = OSSL_PROVIDER_load(nullptr, "legacy");
    // Loading "legacy" by hand stops OpenSSL from loading "default" on its own, so both are loaded
    // once, in function-local statics.
    static OSSL_PROVIDER *deflt = OSSL_PROVIDER_load(nullptr, "default");
    if (!legacy || !deflt)
        throw std::runtime_error("OpenSSL legacy provider not available");
    EVP_CIPHER *cipher = EVP_CIPHER_fetch(nullptr, "RC4", nullptr);
    if (!cipher)
        throw std::runtime_error("RC4 not available");
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    // The cipher is set without a key first, because RC4's key length is variable and must be
    // changed before the key is supplied in the second init.
    EVP_EncryptInit_ex2(ctx, cipher, nullptr, nullptr, nullptr);
    EVP_CIPHER_CTX_set_key_length(ctx, int(key.size()));
    EVP_EncryptInit_ex2(ctx, nullptr, reinterpret_cast<const unsigned char *>(key.data()), nullptr, nullptr);
    // The 16 spare bytes are only headroom; a stream cipher writes exactly data.size() bytes, and
    // len trims the rest.
    std::string out(data.size() + 16, '\0');
    int len = 0;
    EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char *>(out.data()), &len,
                      reinterpret_cast<const unsigned char *>(data.data()), int(data.size()));
    out.resize(size_t(len));
    EVP_CIPHER_CTX_free(ctx);
    EVP_CIPHER_free(cipher);
    return out;
}

} // namespace

TEST(Md5, PublishedVectors)
{
    // RFC 1321, appendix A.5.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto &[in, digest] : cases)
        EXPECT_EQ(hex(md5String(in)), digest) << in;
}

TEST(Md5, AgreesWithOpenSslAcrossBlockBoundaries)
{
    // 55, 56 and 63 bytes cross the one- and two-block cases of the final
    // block; the others exercise whole blocks and high byte values.
    const std::string data = codeccorpus::randomBytes(5000, 77);
    for (size_t len : {0, 1, 55, 56, 57, 63, 64, 65, 119, 120, 127, 128, 129, 1000, 5000}) {
        const std::string s = data.substr(0, len);
        EXPECT_EQ(md5String(s), opensslMd5(s)) << len;
        // The array form must give the same 16 bytes as the string form.
        const auto arr = md5(s);
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(arr.data()), 16), opensslMd5(s));
    }
}

TEST(Rc4, PublishedKeystreams)
{
    // RFC 6229: the first 16 keystream bytes for the 40-bit and the 128-bit
    // test keys (encrypting zeros gives the keystream).
    const std::string zeros(16, '\0');
    EXPECT_EQ(hex(rc4(unhex("0102030405"), zeros)), "b2396305f03dc027ccc3524a0a1118a8");
    EXPECT_EQ(hex(rc4(unhex("0102030405060708090a0b0c0d0e0f10"), zeros)), "9ac7cc9a609d1ef7b2932899cde41b97");
    // The classic "Key" / "Plaintext" example.
    EXPECT_EQ(hex(rc4("Key", "Plaintext")), "bbf316e8d940af0ad3");
}

TEST(Rc4, AgreesWithOpenSsl)
{
    const std::string data = codeccorpus::randomBytes(3000, 5);
    for (size_t keyLen : {1, 5, 10, 16, 32}) {
        const std::string key = codeccorpus::randomBytes(keyLen, uint32_t(keyLen));
        for (size_t len : {0, 1, 17, 256, 3000})
            EXPECT_EQ(rc4(key, data.substr(0, len)), opensslRc4(key, data.substr(0, len))) << keyLen << "/" << len;
    }
}

// rc4Apply takes a finished key schedule by const and leaves it unchanged. Using it again gives
// the same keystream, even after other schedules have run in between, and applying it twice
// restores the text.
TEST(Rc4, EveryCallStartsTheKeystreamAfresh)
{
    const Rc4State st = rc4Schedule("0123456789");
    const std::string a = rc4Apply(st, "same text");
    rc4Apply(rc4Schedule("other key"), "in between");
    EXPECT_EQ(rc4Apply(st, "same text"), a);
    EXPECT_EQ(rc4Apply(st, a), "same text");
    EXPECT_EQ(rc4("0123456789", ""), "");
    // An empty key is refused with std::invalid_argument, while empty data with a valid key simply
    // gives empty output.
    EXPECT_THROW(rc4("", "data"), std::invalid_argument);
}
