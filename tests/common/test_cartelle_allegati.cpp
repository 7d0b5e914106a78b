// The attachment folders: their names, the codes that may name one, and the
// refusal of any code that would lead out of the attachments root.
#include "common/cartelle_allegati.h"
#include "common/dichiarazioni.h"

#include "fixture.h"

#include <filesystem>

using namespace vel;
using veltest::CommonTest;
namespace fs = std::filesystem;

namespace {

// Each test gets a fresh attachments root named ALLEGATI under the fixture's home. It is created
// on disk and set as DirAllegati, so every expected folder is built on radice.
class CartelleAllegati : public CommonTest {
protected:
    void SetUp() override
    {
        CommonTest::SetUp();
        radice = home.path() / "ALLEGATI";
        fs::create_directories(radice);
        dich().DirAllegati = radice.string();
    }
    fs::path radice;
};

} // namespace

// A customer folder is OP, the agency, A and the code. An operation folder is OP, the agency, OP
// and the number. For example, "01" and "000001" give radice / OP01A000001.
TEST_F(CartelleAllegati, NamesJoinAgencyAndCode)
{
    EXPECT_EQ(NomeCartellaCliente("01", "000001"), "OP01A000001");
    EXPECT_EQ(NomeCartellaOperazione("01", "2107701"), "OP01OP2107701");
    EXPECT_EQ(CartellaCliente("01", "000001"), radice / "OP01A000001");
    EXPECT_EQ(CartellaOperazione("01", "2107701"), radice / "OP01OP2107701");
}

TEST_F(CartelleAllegati, AnAgencyCodeThatLeavesTheRootIsRefused)
{
    // An agency code is refused for the same characters that make a customer or operation code
    // invalid. The last check shows that a quote and a percent sign pass unchanged into the name.
    for (const char *codice : {"..", "a/b", "", "x\ny"}) {
        EXPECT_FALSE(CartellaCliente(codice, "000001").has_value()) << codice;
        EXPECT_FALSE(CartellaOperazione(codice, "2107701").has_value()) << codice;
    }
    EXPECT_EQ(CartellaCliente("O'1%", "000001"), radice / "OPO'1%A000001");
}

TEST_F(CartelleAllegati, CodesThatCouldNameAnotherFolderAreRefused)
{
    struct Caso {
        const char *codice;
        bool valido;
    };
    // Only the exact dot names "." and ".." are refused, so "..." is valid. Separators of either
    // kind and control characters (newline, tab, DEL) are refused, and so is the empty code.
    const Caso casi[] = {
        {"000001", true}, {"O'1%", true}, {"A B", true}, {"...", true},
        {"", false},      {".", false},   {"..", false}, {"a/b", false},
        {"a\\b", false},  {"x\ny", false}, {"x\ty", false}, {"\x7f", false},
    };
    for (const Caso &c : casi) {
        EXPECT_EQ(CodiceCartellaValido(c.codice), c.valido) << '"' << c.codice << '"';
        EXPECT_EQ(CartellaCliente("01", c.codice).has_value(), c.valido) << '"' << c.codice << '"';
        EXPECT_EQ(CartellaOperazione("01", c.codice).has_value(), c.valido) << '"' << c.codice << '"';
    }
}

TEST_F(CartelleAllegati, NoRootNoFolder)
{
    // An empty root gives no folder at all, not a path relative to the working directory.
    dich().DirAllegati.clear();
    EXPECT_FALSE(CartellaCliente("01", "000001").has_value());
    EXPECT_FALSE(CartellaOperazione("01", "2107701").has_value());
}

TEST_F(CartelleAllegati, AFolderThatIsALinkLeadingElsewhereIsRefused)
{
    const fs::path altrove = home.path() / "altrove";
    fs::create_directories(altrove);
    // The link sits exactly where customer 000009's folder would be. Customer 000010, which has
    // nothing on disk yet, still gets its folder, so only the existing link is refused.
    fs::create_directory_symlink(altrove, radice / "OP01A000009");
    EXPECT_FALSE(CartellaCliente("01", "000009").has_value());
    EXPECT_TRUE(CartellaCliente("01", "000010").has_value());
}
