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
    std::string schema_;
};

// A property of a PDF file as pdfinfo reads it ("" when it has none).
std::string proprieta(const fs::path &pdf, const std::string &nome)
{
    const std::string out = "\n" + pdftest::pdfinfo(pdf.string()).out;
    const std::size_t i = out.find("\n" + nome + ":");
    if (i == std::string::npos)
        return {};
    const std::size_t inizio = out.find_first_not_of(' ', i + nome.size() + 2);
    return out.substr(inizio, out.find('\n', inizio) - inizio);
}

TEST_P(ProprietaDocumenti, AnAgencyNamedWithForeignLettersKeepsThemInTheDocumentsProperties)
{
    const std::string agenzia = "IMMOBILIARE ȘTEFĂNESCU ŁÓDŹ 张";
    db().execute("UPDATE AGENZIE SET ORAG = ? WHERE OCOD = '01'", {agenzia});
    auto d = dialogo("000001");
    for (auto *c : d->CK)
        c->setChecked(false);
    for (int i : {0, 1, 4, 5})
        d->CK[i]->setChecked(true);
    QTest::mouseClick(d->cmdApri, Qt::LeftButton);
    // The cover does not print the agency's name: it is written.
    const fs::path copertina = cartellaOperazione() / "VENDITAAPPARTAMENTOVIAROMA-FC ROSSIMARIO.PDF";
    ASSERT_TRUE(fs::exists(copertina)) << (boxes.count() ? boxes.lastText() : std::string("no box"));
    verificaPdf(copertina);
    for (const char *p : {"Author", "Creator", "Producer"})
        EXPECT_EQ(proprieta(copertina, p), agenzia) << p;
    const std::string meta = pdftest::runTool({"pdfinfo", "-meta", copertina.string()}).out;
    for (const char *p : {"pdf:Author", "pdf:Creator", "pdf:Producer", "xap:Author", "dc:creator"})
        EXPECT_NE(meta.find(std::string("<") + p + ">" + agenzia + "</" + p + ">"), std::string::npos) << p << meta;
    // The documents that print it refuse the letter, naming it.
    EXPECT_TRUE(boxes.anyContains("il carattere «Ș» non si può stampare nei documenti"))
        << (boxes.count() ? boxes.lastText() : std::string("no box"));
}

INSTANTIATE_TEST_SUITE_P(Motori, ProprietaDocumenti, ::testing::Values(Motore::SQLite, Motore::PostgreSQL),
                         [](const ::testing::TestParamInfo<Motore> &i) {
                             return i.param == Motore::SQLite ? "SQLite" : "PostgreSQL";
                         });

} // namespace
} // namespace veltest
