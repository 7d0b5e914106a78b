// The properties of a list's PDF file: its caption as title, the agency as
// author, creator and producer, in the document information and in the
// metadata packet alike, every letter as the archive holds it, whichever
// way the list is written (our writer, or Qt's painter for letters outside
// Windows-1252).
#include "fixture.h"

#include <regex>

using namespace veltest;

namespace {

const char *const Proprieta[] = {"Title", "Subject", "Keywords", "Author", "Creator", "Producer", "Metadata Stream"};

class ProprietaElenchi : public ElencoMotori {
protected:
    std::string metadati() { return pdftest::runTool({"pdfinfo", "-meta", pdf_}).out; }
};

// A list painted by Qt says what a list of our writer says, and nothing of Qt.
TEST_P(ProprietaElenchi, AListPaintedByQtHasTheSamePropertiesAsTheOthers)
{
    const std::string nostro = stampaElenco("F2ANALISTA");
    ASSERT_FALSE(dipintoDaQt());
    const std::string metaNostro = metadati();
    cliente("AG1", 20, "000020",
            {"ŁUKASZ ŚLIWIŃSKI", "PF", "X", "VIA ROMA 1", "", "ROMA", "RM", "", "", "", "", "", ""});
    const std::string qt = stampaElenco("F2ANALISTA");
    ASSERT_TRUE(dipintoDaQt());
    for (const char *p : Proprieta)
        EXPECT_EQ(pdftest::infoEntry(qt, p), pdftest::infoEntry(nostro, p)) << p << "\n" << qt;
    EXPECT_EQ(pdftest::infoEntry(qt, "Title"), "STAMPA ELENCO ANAGRAFICHE Agenzia AGENZIA UNO");
    EXPECT_EQ(pdftest::infoEntry(qt, "Author"), "AGENZIA UNO");
    EXPECT_FALSE(pdftest::infoEntry(qt, "CreationDate").empty()) << qt;
    EXPECT_EQ(qt.find("Qt"), std::string::npos) << qt;
    // The same metadata packet, but for its dates.
    const std::string meta = metadati();
    EXPECT_EQ(meta.find("Qt"), std::string::npos) << meta;
    const auto senzaDate = [](std::string m) {
        static const std::regex data("D:[0-9]{14}Z\\+01'00'");
        return std::regex_replace(m, data, "D:");
    };
    EXPECT_EQ(senzaDate(meta), senzaDate(metaNostro));
}

// An agency named with letters outside Windows-1252: every list (painted by
// Qt, since its caption holds them) keeps them in its properties.
TEST_P(ProprietaElenchi, AnAgencyNamedWithForeignLettersKeepsThemInEveryList)
{
    const std::string agenzia = "AGENZIA ȘTEFĂNESCU & ŁÓDŹ (NORD)";
    db().execute("UPDATE AGENZIE SET ORAG = ? WHERE OCOD = 'AG1'", {agenzia});
    for (const auto &[finestra, titolo] :
         {std::pair<std::string, std::string>{"F1OPERA", "STAMPA ELENCO OPERAZIONI Agenzia "},
          {"F2ANALISTA", "STAMPA ELENCO ANAGRAFICHE Agenzia "},
          {"F4AUI", "STAMPA REGISTRAZIONI AUI  Agenzia "}}) {
        SCOPED_TRACE(finestra);
        const std::string info = stampaElenco(finestra);
        EXPECT_TRUE(dipintoDaQt());
        EXPECT_EQ(pdftest::infoEntry(info, "Title"), titolo + agenzia) << info;
        for (const char *p : {"Author", "Creator", "Producer"})
            EXPECT_EQ(pdftest::infoEntry(info, p), agenzia) << p << "\n" << info;
        const std::string meta = metadati();
        for (const char *p : {"pdf:Author", "pdf:Creator", "pdf:Producer", "xap:Author", "dc:creator"})
            EXPECT_NE(meta.find(std::string("<") + p + ">AGENZIA ȘTEFĂNESCU &amp; ŁÓDŹ (NORD)</" + p + ">"),
                      std::string::npos)
                << p << "\n" << meta;
        EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
    }
}

INSTANTIATE_TEST_SUITE_P(Motori, ProprietaElenchi, ::testing::Values(Motore::SQLite, Motore::PostgreSQL), nomeMotore);

} // namespace
