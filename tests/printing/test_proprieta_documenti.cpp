// The properties of the documents a print run writes name the agency as the
// archive holds it, every letter kept, also one outside Windows-1252 (which
// the documents that print the agency's name refuse, naming it).
#include "printing/fixture.h"
#include "support/database_motore.h"
#include "support/installati.h"

#include <QTest>

namespace veltest {
namespace {

enum class Motore { SQLite, PostgreSQL };

class ProprietaDocumenti : public StampaTest, public ::testing::WithParamInterface<Motore> {
protected:
    void SetUp() override
    {
        StampaTest::SetUp();
        if (GetParam() == Motore::PostgreSQL) {
            VEL_RICHIEDI_POSTGRES();
            vel::dich().Conn = nuovoDatabase(true, "spd", {}, schema_);
            seminaStampa(*vel::dich().Conn);
        }
    }
    void TearDown() override
    {
        eliminaSchema(vel::dich().Conn.get(), schema_);
        StampaTest::TearDown();
    }
    // The author, creator and producer of the file, in the document
    // information and in its metadata packet, are `agenzia`.
    static void proprietaDi(const fs::path &pdf, const std::string &agenzia)
    {
        for (const char *p : {"Author", "Creator", "Producer"})
            EXPECT_EQ(pdftest::pdfinfoEntry(pdf.string(), p), agenzia) << p;
        const std::string meta = pdftest::runTool({"pdfinfo", "-meta", pdf.string()}).out;
        for (const char *p : {"pdf:Author", "pdf:Creator", "pdf:Producer", "xap:Author", "dc:creator"})
            EXPECT_NE(meta.find(std::string("<") + p + ">" + agenzia + "</" + p + ">"), std::string::npos)
                << p << meta;
    }
    std::string schema_;
};

TEST_P(ProprietaDocumenti, AnAgencyNamedWithForeignLettersKeepsThemInTheDocumentsProperties)
{
    const std::string agenzia = "IMMOBILIARE ȘTEFĂNESCU ŁÓDŹ 张";
    db().execute("UPDATE AGENZIE SET ORAG = ? WHERE OCOD = '01'", {agenzia});
    stampaSpuntati("000001", {0, 1, 4, 5});
    // The cover does not print the agency's name: it is written.
    const fs::path copertina = cartellaOperazione() / "VENDITAAPPARTAMENTOVIAROMA-FC ROSSIMARIO.PDF";
    ASSERT_TRUE(fs::exists(copertina)) << (boxes.count() ? boxes.lastText() : std::string("no box"));
    verificaPdf(copertina);
    proprietaDi(copertina, agenzia);
    // The documents that print it refuse the letter, naming it.
    EXPECT_TRUE(boxes.anyContains("il carattere «Ș» non si può stampare nei documenti"))
        << (boxes.count() ? boxes.lastText() : std::string("no box"));
}

// An agency name stored with a tab or a line break (CR LF, a line or
// paragraph separator) names every document on one line, a blank between
// its words: no control character reaches a file's properties.
TEST_P(ProprietaDocumenti, AnAgencyStoredWithATabOrALineBreakNamesTheDocumentsOnOneLine)
{
    const std::string letta = "L'AGENZIA DI NICCOLÒ";
    for (const std::string agenzia : {"L'AGENZIA\tDI NICCOLÒ", "L'AGENZIA\r\nDI NICCOLÒ", "L'AGENZIA\u2028DI NICCOLÒ",
                                      "L'AGENZIA\u2029DI NICCOLÒ"}) {
        SCOPED_TRACE(agenzia);
        db().execute("UPDATE AGENZIE SET ORAG = ? WHERE OCOD = '01'", {agenzia});
        fs::remove_all(cartellaOperazione());
        EXPECT_TRUE(stampaSpuntati("000001", {0, 1, 4, 5}));
        EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
        const std::vector<std::string> scritti = file(cartellaOperazione());
        EXPECT_EQ(scritti.size(), 4u);
        for (const std::string &nome : scritti) {
            SCOPED_TRACE(nome);
            const fs::path pdf = cartellaOperazione() / nome;
            verificaPdf(pdf);
            proprietaDi(pdf, letta);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Motori, ProprietaDocumenti, ::testing::Values(Motore::SQLite, Motore::PostgreSQL),
                         [](const ::testing::TestParamInfo<Motore> &i) {
                             return i.param == Motore::SQLite ? "SQLite" : "PostgreSQL";
                         });

} // namespace
} // namespace veltest
