// Ostrel members of encryption with the standard security handler: the keys
// and the /O, /U and /P values (SetProtection), the key of each object
// (GetObjectKey), the RC4 cipher with its cached key schedule, and the
// Encrypt dictionary and trailer entries that EndDoc writes.
//
// Two strengths:
//   40-bit   /V 1 /R 2   file key 5 bytes, object keys 10 bytes
//   128-bit  /V 2 /R 3   file key 16 bytes, object keys 16 bytes, PDF 1.4
// The file identifier is the producer text followed by the writer version,
// fixed when SetProtection runs; both elements of /ID hold it.
#include "pdf/core/ostrel.h"

#include "pdf/core/codec/crypto.h"
#include "pdf/core/codec/encoders.h"

#include <algorithm>

namespace vel {

namespace {

// The padding string of the standard security handler.
const std::string &pad()
{
    static const std::string p("\x28\xBF\x4E\x5E\x4E\x75\x8A\x41\x64\x00\x4E\x56\xFF\xFA\x01\x08"
                               "\x2E\x2E\x00\xB6\xD0\x68\x3E\x80\x2F\x0C\xA9\xFE\x64\x53\x69\x7A",
                               32);
    return p;
}

// A password cut or padded to 32 bytes.
std::string padded(const std::string &password)
{
    std::string p = password.substr(0, std::min<size_t>(32, password.size()));
    p += pad().substr(0, 32 - p.size());
    return p;
}

std::string trimBlanks(const std::string &s)
{
    size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

std::string xorKey(const std::string &key, int j)
{
    std::string k = key;
    for (char &c : k)
        c = char(uint8_t(c) ^ uint8_t(j));
    return k;
}

// Permission bits that the 128-bit permission word can take: print, modify,
// copy, annotate, fill in, accessibility, assemble, high-quality print.
constexpr int32_t kPermissionBits128 = 4 | 8 | 16 | 32 | 256 | 512 | 1024 | 2048;

} // namespace

std::string Ostrel::MD5Digest(const std::string &Text)
{
    return pdf::md5String(Text);
}

void Ostrel::SetProtection(int32_t Mode, const std::string &OwnerPwd, const std::string &UserPwd)
{
    // Objects written so far are plain: switching encryption on now would
    // leave a document in which some strings and streams are encrypted and
    // others not, which no reader can open. Refused instead.
    if (LastObject > 3) {
        SetError("SetProtection", "",
                 OstrelError(ostrel_err::InvalidCall,
                             "Protection must be set before the first object is written"));
        return;
    }

    FileID = DocProducer + Version();
    const std::string owner = trimBlanks(OwnerPwd).empty() ? UserPwd : OwnerPwd;
    ProtectionOn = true;
    const std::string u32 = padded(UserPwd);
    const std::string o32 = padded(owner);

    int32_t p;
    if (Mode & 4096) {
        // Only permission bits: a reserved bit would carry into the high
        // bytes and make /P disagree with the bytes hashed into the key.
        p = int32_t(int16_t((Mode & kPermissionBits128) - 3904));
    } else {
        p = ((Mode + 192) & 255) - 256;
    }
    PValue = int16_t(p);
    std::string pBytes;
    pBytes += char(p & 255);
    pBytes += char((p >> 8) & 255);
    pBytes += '\xFF';
    pBytes += '\xFF';

    if (Mode & 4096) {
        ObjectKeyLength = 16;
        RequireVersion(1);
        std::string h = MD5Digest(o32);
        for (int i = 0; i < 50; ++i)
            h = MD5Digest(h);
        const std::string k = h.substr(0, 16);
        std::string x = RC4(k, u32);
        for (int j = 1; j <= 19; ++j)
            x = RC4(xorKey(k, j), x);
        OValue = x;

        h = MD5Digest(u32 + OValue + pBytes + FileID);
        for (int i = 0; i < 50; ++i)
            h = MD5Digest(h);
        FileKey = h.substr(0, 16);

        x = RC4(FileKey, MD5Digest(pad() + FileID).substr(0, 16));
        for (int j = 1; j <= 19; ++j)
            x = RC4(xorKey(FileKey, j), x);
        UValue = x + std::string(16, ' ');
    } else {
        ObjectKeyLength = 10;
        OValue = RC4(MD5Digest(o32).substr(0, 5), u32);
        FileKey = MD5Digest(u32 + OValue + pBytes + FileID).substr(0, 5);
        UValue = RC4(FileKey, pad());
    }
}

std::string Ostrel::GetObjectKey(int32_t ObjNum)
{
    if (ObjNum == 0)
        ObjNum = CurrentObject;
    std::string data = FileKey;
    data += char(ObjNum & 255);
    data += char((ObjNum >> 8) & 255);
    data += char((ObjNum >> 16) & 255);
    data += '\0';
    data += '\0';
    return MD5Digest(data).substr(0, ObjectKeyLength);
}

std::string Ostrel::RC4(const std::string &Key, const std::string &Data)
{
    if (Data.empty())
        return {};
    if (Key != RC4LastKey || RC4LastKey.empty()) {
        RC4State = pdf::rc4Schedule(Key).s;
        RC4LastKey = Key;
    }
    pdf::Rc4State st;
    st.s = RC4State;
    return pdf::rc4Apply(st, Data);
}

int32_t Ostrel::WriteEncryptObject()
{
    const int32_t n = WriteObjBegin(0);
    std::string text = "<< /Filter /Standard \r/O (" + EscapeString(OValue) + ")\r/U (" +
                       EscapeString(UValue) + ")\r/P " + std::to_string(PValue) + "\r";
    text += ObjectKeyLength == 10 ? "/V 1 /R 2 >>" : "/V 2 /R 3 /Length 128 >>";
    WriteLine(text);
    WriteObjEnd();
    return n;
}

std::string Ostrel::EncryptTrailerLine(int32_t EncryptObj)
{
    const std::string hex = pdf::asciiHexEncode(FileID);
    return "/Encrypt " + std::to_string(EncryptObj) + " 0 R /ID [<" + hex + "><" + hex + ">]";
}

} // namespace vel
