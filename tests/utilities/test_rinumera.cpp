// The customer renumbering: every code in every table and folder moves by
// 136, in one transaction, or nothing moves.
#include "fixture.h"

using namespace veltest;
namespace u = vel::utilita;

TEST(RinumeraPezzi, CodesAndLists)
{
    struct Caso {
        const char *prima, *dopo;
    };
    for (const Caso &k : {Caso{"000123", "000259"}, Caso{"123", "000259"}, Caso{"", ""}, Caso{"ABC", "ABC"},
                          Caso{"12A", "12A"}, Caso{"999863", "999999"}}) {
        SCOPED_TRACE(k.prima);
        EXPECT_EQ(u::RinumeraCodice(k.prima), k.dopo);
    }
    for (const Caso &k : {Caso{"|000123|000200", "|000259|000336"}, Caso{"", ""}, Caso{"|", "|"},
                          Caso{"||000001|X", "||000137|X"}}) {
        SCOPED_TRACE(k.prima);
        EXPECT_EQ(u::RinumeraLista(k.prima), k.dopo);
    }
}

class TestRinumera : public TestUtilita {
protected:
    void SetUp() override
    {
        TestUtilita::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        auto &c = db();
        c.execute("DELETE FROM ANAGRAFE");
        c.execute("DELETE FROM OPERAZIONI");
        c.execute("DELETE FROM REGAUI");
        // 000123 and 000259 side by side: 000123 moves onto 000259's old code.
        for (const char *o : {"01", "02"}) {
            c.execute("INSERT INTO ANAGRAFE (OCOD, APROG, ACOD, ARAG, ACDFIR, ACDTIT1, ACDTIT2) "
                      "VALUES (?, 123, '000123', 'UNO', '000200', '000259', 'ESTERNO')",
                      {o});
            c.execute("INSERT INTO ANAGRAFE (OCOD, APROG, ACOD, ARAG) VALUES (?, 259, '000259', 'DUE')", {o});
            c.execute("INSERT INTO ANAGRAFE (OCOD, APROG, ACOD, ARAG) VALUES (?, 200, '000200', 'TRE')", {o});
            c.execute("INSERT INTO ANAGRAFE (OCOD, APROG, ACOD, ARAG) VALUES (?, 5, 'ABC', 'LETTERE')", {o});
            c.execute("INSERT INTO VNDDOCFAS (OCOD, ACOD, DOCFAS) VALUES (?, '000123', '|1|')", {o});
            c.execute("INSERT INTO VNDDOCFAS (OCOD, ACOD, DOCFAS) VALUES (?, '000259', '|2|')", {o});
            c.execute("INSERT INTO OPERAZIONI (OCOD, OPROG, OPCDV, OPCDC, OPCDV1D) "
                      "VALUES (?, 1, '|000123|000200', '|', 'UNO')",
                      {o});
            c.execute("INSERT INTO OPERAZIONI (OCOD, OPROG, OPCDV, OPCDC) VALUES (?, 2, NULL, '')", {o});
            c.execute("INSERT INTO REGAUI (OCOD, RPROG, RCDV, RCDC, RCDV1D) VALUES (?, 1, '|000259|ABC|', "
                      "'|000200', 'DUE')",
                      {o});
        }
        for (const char *nome : {"OP01A000123", "OP01A000259", "OP02A000200", "OP01AABC"}) {
            std::filesystem::create_directories(allegati() / nome);
            std::ofstream(allegati() / nome / "doc.pdf") << nome;
        }
    }
    std::filesystem::path allegati() const { return home_ / "ALLEGATI"; }
};

TEST_P(TestRinumera, ShiftsEveryCodeInEveryTableAndFolder)
{
    const u::EsitoRinumera e = u::Rinumera(db(), allegati());
    EXPECT_EQ(e.anagrafiche, 8);
    EXPECT_EQ(e.operazioni, 2);
    EXPECT_EQ(e.registrazioni, 2);
    EXPECT_EQ(e.cartelle, 3);
    for (const char *o : {"01", "02"}) {
        SCOPED_TRACE(o);
        auto a = db().open("SELECT APROG, ACOD, ACDFIR, ACDTIT1, ACDTIT2 FROM ANAGRAFE WHERE OCOD = ? ORDER BY ARAG",
                           {o});
        // DUE, LETTERE, TRE, UNO
        std::vector<std::string> righe;
        for (; !a.eof(); a.moveNext())
            righe.push_back(a.field(0).toText() + " " + a.field(1).toText() + " " + a.field(2).toText() + " "
                            + a.field(3).toText() + " " + a.field(4).toText());
        EXPECT_EQ(righe, (std::vector<std::string>{"395 000395   ", "141 ABC   ", "336 000336   ",
                                                   "259 000259 000336 000395 ESTERNO"}));
        EXPECT_EQ(valore("SELECT DOCFAS FROM VNDDOCFAS WHERE OCOD = ? AND ACOD = '000259'", {o}), "|1|");
        EXPECT_EQ(valore("SELECT DOCFAS FROM VNDDOCFAS WHERE OCOD = ? AND ACOD = '000395'", {o}), "|2|");
        EXPECT_EQ(valore("SELECT OPCDV FROM OPERAZIONI WHERE OCOD = ? AND OPROG = 1", {o}), "|000259|000336");
        EXPECT_EQ(valore("SELECT OPCDC FROM OPERAZIONI WHERE OCOD = ? AND OPROG = 1", {o}), "|");
        EXPECT_EQ(valore("SELECT OPCDV1D FROM OPERAZIONI WHERE OCOD = ? AND OPROG = 1", {o}), "UNO");
        EXPECT_EQ(valore("SELECT OPCDV FROM OPERAZIONI WHERE OCOD = ? AND OPROG = 2", {o}), "");
        EXPECT_EQ(valore("SELECT RCDV FROM REGAUI WHERE OCOD = ? AND RPROG = 1", {o}), "|000395|ABC|");
        EXPECT_EQ(valore("SELECT RCDC FROM REGAUI WHERE OCOD = ? AND RPROG = 1", {o}), "|000336");
    }
    for (const char *nome : {"OP01A000259", "OP01A000395", "OP02A000336", "OP01AABC"})
        EXPECT_TRUE(std::filesystem::exists(allegati() / nome / "doc.pdf")) << nome;
    EXPECT_EQ(leggiTesto(allegati() / "OP01A000259" / "doc.pdf"), "OP01A000123");
    EXPECT_FALSE(std::filesystem::exists(allegati() / "OP01A000123"));
    EXPECT_FALSE(std::filesystem::exists(allegati() / "OP02A000200"));

    // A second run shifts everything again.
    u::Rinumera(db(), allegati());
    EXPECT_EQ(valore("SELECT ACOD FROM ANAGRAFE WHERE OCOD = '01' AND ARAG = 'UNO'"), "000395");
    EXPECT_TRUE(std::filesystem::exists(allegati() / "OP01A000395" / "doc.pdf"));
}

// A failure at any statement, a folder in the way or a code that would not
// fit leaves every row and every folder as it was.
TEST_P(TestRinumera, AnyFailureLeavesEverythingAsItWas)
{
    auto cartelle = [&] {
        std::vector<std::string> v;
        for (const auto &x : std::filesystem::directory_iterator(allegati()))
            v.push_back(x.path().filename().string());
        std::sort(v.begin(), v.end());
        return v;
    };
    const Istantanea prima = istantanea();
    const auto cartellePrima = cartelle();
    int n = 1;
    for (; n < 100; ++n) {
        db().failAtStatement(n);
        bool ok = true;
        try {
            u::Rinumera(db(), allegati());
        } catch (const vel::db::DbError &) {
            ok = false;
        }
        db().failAtStatement(0);
        if (ok)
            break;
        SCOPED_TRACE(n);
        EXPECT_EQ(istantanea(), prima);
        EXPECT_EQ(cartelle(), cartellePrima);
        EXPECT_FALSE(db().inTransaction());
    }
    EXPECT_GT(n, 8 + 8);
    EXPECT_LT(n, 100);
}

TEST_P(TestRinumera, RefusesWhatWouldNotFit)
{
    struct Caso {
        const char *nome, *sql, *cartella, *motivo;
    };
    for (const Caso &k :
         {Caso{"FolderInTheWay", nullptr, "OP01A000395", "esiste già"},
          Caso{"KeyBeyond16Bits", "INSERT INTO ANAGRAFE (OCOD, APROG, ACOD) VALUES ('03', 32700, '000001')", nullptr,
               "32767"},
          Caso{"CodeBeyondSixDigits", "INSERT INTO ANAGRAFE (OCOD, APROG, ACOD) VALUES ('03', 1, '999900')", nullptr,
               "sei cifre"},
          Caso{"ListCodeBeyondSixDigits", "INSERT INTO REGAUI (OCOD, RPROG, RCDV) VALUES ('03', 1, '|999990')",
               nullptr, "sei cifre"}}) {
        SCOPED_TRACE(k.nome);
        if (k.sql)
            db().execute(k.sql);
        if (k.cartella)
            std::filesystem::create_directories(allegati() / k.cartella);
        const Istantanea prima = istantanea();
        try {
            u::Rinumera(db(), allegati());
            ADD_FAILURE() << "no error";
        } catch (const vel::db::DbError &e) {
            EXPECT_NE(std::string(e.what()).find(k.motivo), std::string::npos) << e.what();
        }
        EXPECT_EQ(istantanea(), prima);
        EXPECT_TRUE(std::filesystem::exists(allegati() / "OP01A000123"));
        EXPECT_TRUE(std::filesystem::exists(allegati() / "OP01A000259"));
        if (k.sql)
            db().execute("DELETE FROM " + std::string(k.sql).substr(12, std::string(k.sql).find(' ', 12) - 12)
                         + " WHERE OCOD = '03'");
        if (k.cartella)
            std::filesystem::remove_all(allegati() / k.cartella);
    }
}

INSTANTIATE_TEST_SUITE_P(Motori, TestRinumera, ::testing::Values(Motore::SQLite, Motore::PostgreSQL),
                         [](const auto &info) { return nomeMotore(info.param); });
