// The properties of a list's PDF file: its caption as title, the agency as
// author, creator and producer, in the document information and in the
// metadata packet alike, every letter as the archive holds it, whichever
// way the list is written (our writer, or Qt's painter for letters outside
// Windows-1252).
#include "fixture.h"

#include <regex>

using namespace veltest;

namespace {

// A property as pdfinfo reads it ("" when the file has none).
std::string proprieta(const std::string &info, const std::string &nome)
{
    const std::size_t i = info.find(nome + ":");
    if (i != 0 && (i == std::string::npos || info[i - 1] != '\n'))
        return {};
    const std::size_t inizio = info.find_first_not_of(' ', i + nome.size() + 1);
    return info.substr(inizio, info.find('\n', inizio) - inizio);
}

const char *const Proprieta[] = {"Title", "Subject", "Keywords", "Author", "Creator", "Producer", "Metadata Stream"};

class ProprietaElenchi : public ElencoMotori {
protected:
    // Prints the list of the archive window and gives what pdfinfo reads.
    std::string stampa(const std::string &finestra)
    {
        vel::dich().FormAttivo = finestra;
        vel::FStampa f;
        premi(f, 303);
        verificaPdf();
        return pdftest::pdfinfo(pdf_).out;
    }
    std::string metadati() { return pdftest::runTool({"pdfinfo", "-meta", pdf_}).out; }
    // True when the file's text is in fonts of the system that Qt's painter
    // embeds, not in the writer's standard ones.
    bool dipintoDaQt() { return pdftest::pdffonts(pdf_).out.find("CID TrueType") != std::string::npos; }
};

// A list painted by Qt says what a list of our writer says, and nothing of Qt.
TEST_P(ProprietaElenchi, AListPaintedByQtHasTheSamePropertiesAsTheOthers)
{
    const std::string nostro = stampa("F2ANALISTA");
    ASSERT_FALSE(dipintoDaQt());
    const std::string metaNostro = metadati();
    cliente("AG1", 20, "000020",
            {"ŁUKASZ ŚLIWIŃSKI", "PF", "X", "VIA ROMA 1", "", "ROMA", "RM", "", "", "", "", "", ""});
    const std::string qt = stampa("F2ANALISTA");
    ASSERT_TRUE(dipintoDaQt());
    for (const char *p : Proprieta)
        EXPECT_EQ(proprieta(qt, p), proprieta(nostro, p)) << p << "\n" << qt;
    EXPECT_EQ(proprieta(qt, "Title"), "STAMPA ELENCO ANAGRAFICHE Agenzia AGENZIA UNO");
    EXPECT_EQ(proprieta(qt, "Author"), "AGENZIA UNO");
    EXPECT_FALSE(proprieta(qt, "CreationDate").empty()) << qt;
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
        const std::string info = stampa(finestra);
        EXPECT_TRUE(dipintoDaQt());
        EXPECT_EQ(proprieta(info, "Title"), titolo + agenzia) << info;
        for (const char *p : {"Author", "Creator", "Producer"})
            EXPECT_EQ(proprieta(info, p), agenzia) << p << "\n" << info;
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
