// The customer renumbering: every code in every table and folder moves by
// 136, in one transaction, or nothing moves.
#include "fixture.h"

#include <functional>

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
               nullptr, "sei cifre"},
          // As an import can leave them: both would become 000137.
          Caso{"TwoCodesOfOneNumber",
               "INSERT INTO ANAGRAFE (OCOD, APROG, ACOD) VALUES ('03', 1, '00001'), ('03', 2, '000001')", nullptr,
               "i codici 00001 e 000001 dell'agenzia 03 hanno lo stesso numero e diventerebbero entrambi 000137"}}) {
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

// ---- The journal of the folder renames ------------------------------------------------------
//
// The renumbering of the fixture renames, in this order: OP01A000259 to
// OP01A000395, OP01A000123 to OP01A000259 (onto the name the first rename
// frees), OP02A000200 to OP02A000336.

namespace {

struct Interrotta {};

// The contents of doc.pdf in each folder under the root, by folder name.
std::map<std::string, std::string> documenti(const std::filesystem::path &radice)
{
    std::map<std::string, std::string> m;
    for (const auto &voce : std::filesystem::directory_iterator(radice)) {
        const auto doc = voce.path() / "doc.pdf";
        m[voce.path().filename().string()] = std::filesystem::exists(doc) ? leggiTesto(doc) : "-";
    }
    return m;
}

const std::map<std::string, std::string> kPrima = {
    {"OP01A000123", "OP01A000123"}, {"OP01A000259", "OP01A000259"}, {"OP01AABC", "OP01AABC"},
    {"OP02A000200", "OP02A000200"}};
const std::map<std::string, std::string> kDopo = {
    {"OP01A000259", "OP01A000123"}, {"OP01A000395", "OP01A000259"}, {"OP01AABC", "OP01AABC"},
    {"OP02A000336", "OP02A000200"}};

} // namespace

class TestGiornaleRinumera : public TestRinumera {
protected:
    // A renumbering whose program stops at `passo` (as if it died there):
    // the codes are committed from step 3 on, the folders renamed up to it.
    void interrotta(long passo)
    {
        EXPECT_THROW(u::Rinumera(db(), allegati(),
                                 [passo](long n) {
                                     if (n == passo)
                                         throw Interrotta{};
                                 }),
                     Interrotta);
        ASSERT_TRUE(std::filesystem::exists(u::GiornaleRinumera()));
    }
    long marche() { return conta("SELECT COUNT(*) FROM TABELLE WHERE TIPO = 'RINU'"); }
    void prova(const struct CasoGiornale &k);
    // A journal in the first renumbering's form, with its mark.
    void giornaleScritto(const std::filesystem::path &radice, const std::string &da, const std::string &a)
    {
        std::ofstream(u::GiornaleRinumera()) << "VEL rinumerazione cartelle\nMARCA0000000000000001\n" << radice.string()
                                             << "\n" << da << "\t" << a << "\nFINE\n";
        db().execute("INSERT INTO TABELLE (TIPO, COD, DES) VALUES ('RINU', 'MARCA0000000000000001', NULL)");
    }
};

// A journal renames only inside this program folder's ALLEGATI: a program
// folder copied after a crash does not rename the old place's folders (nor
// its own: the user is told, the journal kept); a journal whose root is the
// program folder never renames stampe/. A root reached through a link is
// this folder's own.
TEST_P(TestGiornaleRinumera, AJournalActsOnlyInThisProgramFoldersAllegati)
{
    // The program folder copied after the commit, before any rename.
    interrotta(3);
    const CartellaTemporanea altrove("vel-copia");
    const auto copia = altrove.percorso() / "programma";
    std::filesystem::copy(home_, copia, std::filesystem::copy_options::recursive);
    vel::setProgramFolder(copia);
    vel::dich().DirAllegati = (copia / "ALLEGATI").string();
    const std::string avviso = u::CompletaRinumera(db());
    EXPECT_NE(avviso.find("non è stato applicato"), std::string::npos) << avviso;
    EXPECT_NE(avviso.find(allegati().string()), std::string::npos) << avviso;
    EXPECT_NE(avviso.find((copia / "ALLEGATI").string()), std::string::npos) << avviso;
    EXPECT_NE(avviso.find("OP01A000123 -> OP01A000259"), std::string::npos) << avviso;
    EXPECT_EQ(documenti(allegati()), kPrima) << "the old place";
    EXPECT_EQ(documenti(copia / "ALLEGATI"), kPrima) << "the copy";
    EXPECT_TRUE(std::filesystem::exists(copia / "RinumeraCartelle.txt"));
    EXPECT_EQ(marche(), 1);
    // Back in its own folder the journal is completed.
    vel::setProgramFolder(home_);
    vel::dich().DirAllegati = allegati().string();
    EXPECT_EQ(u::CompletaRinumera(db()), "");
    EXPECT_EQ(documenti(allegati()), kDopo);
    EXPECT_EQ(documenti(copia / "ALLEGATI"), kPrima);
    EXPECT_EQ(marche(), 0);

    // A journal whose root is the program folder.
    std::filesystem::create_directories(home_ / "stampe");
    std::ofstream(home_ / "stampe" / "AF.pdf") << "modello";
    giornaleScritto(home_, "stampe", "OP01A000999");
    const std::string rifiuto = u::CompletaRinumera(db());
    EXPECT_NE(rifiuto.find("non è stato applicato"), std::string::npos) << rifiuto;
    EXPECT_EQ(leggiTesto(home_ / "stampe" / "AF.pdf"), "modello");
    EXPECT_FALSE(std::filesystem::exists(home_ / "OP01A000999"));
    EXPECT_TRUE(std::filesystem::exists(u::GiornaleRinumera()));
    std::filesystem::remove(u::GiornaleRinumera());
    db().execute("DELETE FROM TABELLE WHERE TIPO = 'RINU'");

    // A root reached through a link to this ALLEGATI.
    std::filesystem::create_directory_symlink(allegati(), home_ / "COLLEGAMENTO");
    giornaleScritto(home_ / "COLLEGAMENTO", "OP01AABC", "OP01AABD");
    EXPECT_EQ(u::CompletaRinumera(db()), "");
    EXPECT_EQ(leggiTesto(allegati() / "OP01AABD" / "doc.pdf"), "OP01AABC");
    EXPECT_FALSE(std::filesystem::exists(u::GiornaleRinumera()));
    EXPECT_EQ(marche(), 0);
}

// A rename that cannot be done is never counted as done: the journal and
// its mark stay, the user is told which folders and where, the folders stay
// as they are, and the next start tries again. Another program that
// attached a file to a renumbered customer took a new name; ALLEGATI is
// away at the start. Renames done before the program stopped, a chain of
// them included, count as done.
struct CasoGiornale {
    long passo;                                   // where the renumbering stopped
    std::function<void(const std::filesystem::path &home)> prima;    // what happened before the start
    std::function<void(const std::filesystem::path &home)> rimedio;  // the user's mend
    std::vector<std::string> detti;               // in what the user is told (none: nothing told)
    std::map<std::string, std::string> intanto;   // the folders while the journal is kept
};

void TestGiornaleRinumera::prova(const CasoGiornale &k)
{
    const auto a = allegati();
    interrotta(k.passo);
    k.prima(home_);
    if (!k.detti.empty()) {
        for (int volta = 1; volta <= 2; ++volta) {
            SCOPED_TRACE(volta);
            const std::string avviso = u::CompletaRinumera(db());
            for (std::string d : k.detti) {
                for (std::size_t p; (p = d.find("$A")) != std::string::npos;)
                    d.replace(p, 2, a.string());
                EXPECT_NE(avviso.find(d), std::string::npos) << d << "\n" << avviso;
            }
            EXPECT_TRUE(std::filesystem::exists(u::GiornaleRinumera()));
            EXPECT_EQ(marche(), 1);
            EXPECT_EQ(documenti(a), k.intanto);
        }
        k.rimedio(home_);
    }
    EXPECT_EQ(u::CompletaRinumera(db()), "");
    EXPECT_FALSE(std::filesystem::exists(u::GiornaleRinumera()));
    EXPECT_EQ(marche(), 0);
    EXPECT_EQ(documenti(a), kDopo);
}

TEST_P(TestGiornaleRinumera, ANameTakenByAnotherProgramIsKeptToldAndTriedAgain)
{
    prova({3,
           [](const std::filesystem::path &home) {
               std::filesystem::create_directories(home / "ALLEGATI" / "OP01A000395");
               std::ofstream(home / "ALLEGATI" / "OP01A000395" / "altro.pdf") << "ALTRO";
           },
           [](const std::filesystem::path &home) {
               // The user brings the two folders together.
               const auto a = home / "ALLEGATI";
               std::filesystem::rename(a / "OP01A000395" / "altro.pdf", a / "OP01A000259" / "altro.pdf");
               std::filesystem::remove(a / "OP01A000395");
           },
           {"$A/OP01A000259 -> $A/OP01A000395: la cartella di destinazione esiste già",
            "$A/OP01A000123 -> $A/OP01A000259: la cartella di destinazione esiste già", "si riproverà"},
           {{"OP01A000123", "OP01A000123"}, {"OP01A000259", "OP01A000259"}, {"OP01A000395", "-"},
            {"OP01AABC", "OP01AABC"}, {"OP02A000336", "OP02A000200"}}});
    EXPECT_EQ(leggiTesto(allegati() / "OP01A000395" / "altro.pdf"), "ALTRO");
}

TEST_P(TestGiornaleRinumera, AllegatiAwayAtTheStartIsKeptToldAndTriedAgain)
{
    prova({3,
           [](const std::filesystem::path &home) {
               std::filesystem::rename(home / "ALLEGATI", home / "ALLEGATI.via");
               std::filesystem::create_directory(home / "ALLEGATI");  // the start makes it again
           },
           [](const std::filesystem::path &home) {
               std::filesystem::remove(home / "ALLEGATI");
               std::filesystem::rename(home / "ALLEGATI.via", home / "ALLEGATI");
           },
           {"la cartella degli allegati $A non è raggiungibile o è vuota", "si riproverà"},
           {}});
}

TEST_P(TestGiornaleRinumera, RenamesDoneBeforeTheStopCountAsDone)
{
    // Stopped after the second rename: OP01A000259 is already the old
    // OP01A000123 and OP01A000395 the old OP01A000259.
    prova({5, [](const std::filesystem::path &) {}, [](const std::filesystem::path &) {}, {}, {}});
}

INSTANTIATE_TEST_SUITE_P(Motori, TestGiornaleRinumera, ::testing::Values(Motore::SQLite, Motore::PostgreSQL),
                         [](const auto &info) { return nomeMotore(info.param); });

INSTANTIATE_TEST_SUITE_P(Motori, TestRinumera, ::testing::Values(Motore::SQLite, Motore::PostgreSQL),
                         [](const auto &info) { return nomeMotore(info.param); });
