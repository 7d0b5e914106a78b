// SetProtection: documents that the outside tools open with the user and
// with the owner password, the permission word, the key derivation rules and
// the refusal once objects have been written.
#include "streams_access.h"

#include "pdf/core/codec/crypto.h"

using namespace vel;
using streamstest::DocFixture;

namespace {

// The mode bit that asks SetProtection for a 128-bit key instead of 40 bits.
constexpr int kBits128 = 4096;

struct ProtectedCase {
    const char *name;
    int mode;
    const char *owner;
    const char *user;
    int expectedP;
    // The expected end of the encryption dictionary, matched right after the /P value and a
    // carriage return.
    const char *dictionaryTail;
    const char *header;
};

// expectedP is a base plus the permission bits in mode: -64 + (4 | 8 | 16 | 32) = -4 for 40 bits,
// and -3904 + 3900 = -4 for 128 bits; the last case sets a blank user password so it opens with
// none.
const ProtectedCase kProtectedCases[] = {
    {"rc4_40_all", 4 | 8 | 16 | 32, "proprietario", "utente", -4, "/V 1 /R 2 >>", "%PDF-1.3"},
    {"rc4_40_none", 0, "proprietario", "utente", -64, "/V 1 /R 2 >>", "%PDF-1.3"},
    {"rc4_128_all", kBits128 + 3900, "proprietario", "utente", -4, "/V 2 /R 3 /Length 128 >>", "%PDF-1.4"},
    {"rc4_128_none", kBits128, "proprietario", "utente", -3904, "/V 2 /R 3 /Length 128 >>", "%PDF-1.4"},
    {"rc4_128_print", kBits128 + 4 + 2048, "owner", "", -3904 + 4 + 2048, "/V 2 /R 3 /Length 128 >>", "%PDF-1.4"},
};

class ProtectedDocument : public DocFixture, public ::testing::WithParamInterface<ProtectedCase> {};

} // namespace

TEST_P(ProtectedDocument, OpensWithEitherPasswordAndKeepsItsStrings)
{
    const ProtectedCase &c = GetParam();
    // The title has parentheses so string escaping is exercised inside the encrypted string.
    w.SetDocProperty("Titolo riservato (prova)", "Oggetto");
    w.SetProtection(c.mode, c.owner, c.user);
    // Flate is switched on too, so streams are compressed first and then encrypted.
    w.SetCompression(2);
    begin();
    for (int page = 1; page <= 2; ++page) {
        w.BeginPage();
        w.SetFont("Arial", 12);
        w.DrawText(72, 72, "Pagina protetta " + std::to_string(page));
    }
    w.BeginObject("LOGO", 7);
    // A stream with no bytes still has to pass the checks as encrypted.
    w.EndObject(); // an empty stream: no bytes to encrypt
    // qpdf needs the user password to check an encrypted file.
    const std::string pdf = finish({"--password=" + std::string(c.user)});

    // Eight characters cover "%PDF-1.x"; the 128-bit cases need a later header than the 40-bit
    // ones.
    EXPECT_EQ(pdf.substr(0, 8), c.header);
    EXPECT_NE(pdf.find("/P " + std::to_string(c.expectedP) + "\r" + c.dictionaryTail), std::string::npos);
    EXPECT_NE(pdf.find("/Encrypt "), std::string::npos);
    // Strings are not in the clear.
    EXPECT_EQ(pdf.find("Titolo riservato"), std::string::npos);

    // qpdf is run with the user password and then with the owner password, and both must pass.
    for (const std::string &pwd : {std::string(c.user), std::string(c.owner)}) {
        const auto check = pdftest::runTool({"qpdf", "--password=" + pwd, "--check", path});
        EXPECT_EQ(check.exitCode, 0) << pwd << "\n" << check.out << check.err;
    }
    const auto ownerShow = pdftest::runTool({"qpdf", "--password=" + std::string(c.owner), "--show-encryption", path});
    EXPECT_NE(ownerShow.out.find("P = " + std::to_string(c.expectedP)), std::string::npos) << ownerShow.out;
    // The owner password is recognised as such and gives back the user
    // password, so /O was derived as the standard says.
    EXPECT_NE(ownerShow.out.find("Supplied password is owner password"), std::string::npos) << ownerShow.out;
    // The trailing newline makes sure the recovered user password matches exactly, not just as a
    // prefix.
    EXPECT_NE(ownerShow.out.find("User password = " + std::string(c.user) + "\n"), std::string::npos) << ownerShow.out;

    const std::string viaUser = pdftest::pdftotext(path, {"-upw", c.user});
    EXPECT_NE(viaUser.find("Pagina protetta 2"), std::string::npos) << viaUser;
    const std::string viaOwner = pdftest::pdftotext(path, {"-opw", c.owner});
    EXPECT_NE(viaOwner.find("Pagina protetta 1"), std::string::npos) << viaOwner;

    const auto info = pdftest::runTool({"pdfinfo", "-upw", c.user, path});
    EXPECT_NE(info.out.find("Titolo riservato (prova)"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Encrypted:       yes"), std::string::npos) << info.out;

    // A wrong password is refused (an empty user password opens anyway).
    if (std::string(c.user).size() > 0) {
        const auto wrong = pdftest::runTool({"qpdf", "--password=sbagliata", "--check", path});
        EXPECT_NE(wrong.exitCode, 0);
    }

    // --decrypt gives a plain document with the same text.
    const std::string plain = dir.file("plain.pdf");
    const auto dec = pdftest::runTool({"qpdf", "--password=" + std::string(c.user), "--decrypt", path, plain});
    EXPECT_EQ(dec.exitCode, 0) << dec.err;
    EXPECT_NE(pdftest::pdftotext(plain).find("Pagina protetta 1"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Modes, ProtectedDocument, ::testing::ValuesIn(kProtectedCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Protection, BlankOwnerPasswordFallsBackToTheUserPassword)
{
    for (int mode : {0, kBits128}) {
        Ostrel a, b, c;
        OstrelStreamsTestAccess aa(a), ab(b), ac(c);
        // A blank owner password, empty or only spaces, gives the same /O value as using the user
        // password as owner.
        a.SetProtection(mode, "", "segreto");
        b.SetProtection(mode, "   ", "segreto");
        c.SetProtection(mode, "segreto", "segreto");
        EXPECT_EQ(aa.oValue(), ac.oValue()) << mode;
        EXPECT_EQ(ab.oValue(), ac.oValue()) << mode;
        // A non-blank owner password is used as it stands, blanks included.
        Ostrel d;
        OstrelStreamsTestAccess ad(d);
        // Leading and trailing spaces are kept, so " segreto " yields a different /O value than
        // "segreto".
        d.SetProtection(mode, " segreto ", "segreto");
        EXPECT_NE(ad.oValue(), ac.oValue()) << mode;
    }
}

TEST(Protection, PasswordsCountWithTheirFirst32Characters)
{
    const std::string longPwd(32, 'x');
    for (int mode : {0, kBits128}) {
        Ostrel a, b;
        OstrelStreamsTestAccess aa(a), ab(b);
        // Characters past the 32nd are dropped, so both writers end with the same file key and /O
        // and /U values.
        a.SetProtection(mode, longPwd + "abc", longPwd + "def");
        b.SetProtection(mode, longPwd, longPwd);
        EXPECT_EQ(aa.fileKey(), ab.fileKey());
        EXPECT_EQ(aa.oValue(), ab.oValue());
        EXPECT_EQ(aa.uValue(), ab.uValue());
    }
}

TEST(Protection, KeyLengthsAndEmptyPasswords)
{
    Ostrel w;
    OstrelStreamsTestAccess a(w);
    w.SetProtection(0);
    // The 40-bit file key has 5 bytes and its object key 10; the 128-bit file key and object key
    // both have 16.
    EXPECT_EQ(a.fileKey().size(), 5u);
    EXPECT_EQ(a.objectKey(7).size(), 10u);
    EXPECT_EQ(a.oValue().size(), 32u);
    EXPECT_EQ(a.uValue().size(), 32u);
    w.SetProtection(kBits128);
    EXPECT_EQ(a.fileKey().size(), 16u);
    EXPECT_EQ(a.objectKey(7).size(), 16u);
    EXPECT_EQ(a.uValue().size(), 32u);
    // With the 128-bit key, the last 16 bytes of /U are spaces in this writer.
    EXPECT_EQ(a.uValue().substr(16), std::string(16, ' '));
}

TEST(Protection, ObjectKeyFollowsTheStandardDerivation)
{
    Ostrel w;
    OstrelStreamsTestAccess a(w);
    w.SetProtection(kBits128, "o", "u");
    const std::string fk = a.fileKey();
    // MD5 of the file key, the low three bytes of the number, two zeros.
    const std::string expected = pdf::md5String(fk + std::string("\x05\x01\x00\x00\x00", 5));
    EXPECT_EQ(a.objectKey(0x105), expected);
    // Only the low 24 bits of the number count.
    EXPECT_EQ(a.objectKey(0x1000105), a.objectKey(0x105));
    EXPECT_NE(a.objectKey(0x106), a.objectKey(0x105));
}

TEST(Protection, FileIdentifierIsFixedWhenProtectionIsSet)
{
    Ostrel w;
    OstrelStreamsTestAccess a(w);
    a.setProducer("Produttore");
    w.SetProtection(0, "a", "b");
    // The identifier is the producer text with a fixed suffix, taken when SetProtection runs; a
    // later producer change leaves it as it was.
    EXPECT_EQ(a.fileID(), "Produttore2.4.8");
    a.setProducer("Altro");
    EXPECT_EQ(a.fileID(), "Produttore2.4.8");
}

TEST(Protection, VersionRequirementsOnlyRise)
{
    Ostrel w;
    OstrelStreamsTestAccess a(w);
    w.SetProtection(kBits128);
    EXPECT_EQ(a.requiredVersion(), 1);
    // After the 128-bit call the stored requirement reads 1, and a later 40-bit call leaves it at
    // 1.
    w.SetProtection(0);
    EXPECT_EQ(a.requiredVersion(), 1);
}

TEST(Protection, Rc4CacheKeepsEveryKeystreamFromItsStart)
{
    Ostrel w;
    OstrelStreamsTestAccess a(w);
    const std::string k1 = "chiave-uno", k2 = "chiave-due";
    const std::string first = a.rc4(k1, "stesso testo");
    EXPECT_EQ(a.rc4(k1, "stesso testo"), first);
    EXPECT_NE(a.rc4(k2, "stesso testo"), first);
    // Another key in between must not disturb the result for k1: each key gives the same output
    // every time, equal to the reference rc4.
    EXPECT_EQ(a.rc4(k1, "stesso testo"), first);
    EXPECT_EQ(first, pdf::rc4(k1, "stesso testo"));
    // Empty data gives empty output.
    EXPECT_EQ(a.rc4(k1, ""), "");
}

class LateProtection : public DocFixture {};

TEST_F(LateProtection, IsRefusedOnceObjectsAreWritten)
{
    begin();
    w.BeginPage();
    w.SetFont("Arial", 12);
    w.DrawText(72, 72, "Prima pagina");
    w.EndPage();
    // Objects have already been written, so the call fails with error 5, names its source and
    // leaves protection off.
    w.SetProtection(0, "o", "u");
    EXPECT_EQ(w.ErrNumber(), 5);
    EXPECT_EQ(w.ErrSource(), "Ostrel.SetProtection");
    EXPECT_FALSE(a.protectionOn());
    // The writer keeps working after the refusal, and the finished file has no /Encrypt entry.
    w.BeginPage();
    w.DrawText(72, 72, "Seconda pagina");
    const std::string pdf = finish();
    EXPECT_EQ(pdf.find("/Encrypt"), std::string::npos);
    EXPECT_NE(pdftest::pdftotext(path).find("Seconda pagina"), std::string::npos);
}

TEST_F(LateProtection, IsAcceptedAfterBeginDocAndBeforeAnyObject)
{
    begin();
    // BeginDoc has run but no object has been written yet, so the call succeeds with error 0.
    w.SetProtection(kBits128, "o", "u");
    EXPECT_EQ(w.ErrNumber(), 0);
    w.BeginPage();
    w.SetFont("Arial", 12);
    w.DrawText(72, 72, "Protetta");
    finish({"--password=u"});
    EXPECT_NE(pdftest::pdftotext(path, {"-upw", "u"}).find("Protetta"), std::string::npos);
}
