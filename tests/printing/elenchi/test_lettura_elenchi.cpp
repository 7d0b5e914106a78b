// Every text a list writes is read the one way the documents' layout reads
// a text: a tab or another control character stored by an older version, by
// SQL or in a restored backup prints as a blank, a line break as a blank
// where the text has one line (the caption, the file's properties), and no
// control byte reaches the file, whichever painter writes it.
#include "fixture.h"

using namespace veltest;

namespace {

class LetturaElenchi : public ElencoMotori {
protected:
    // The text of the list, with runs of blanks as one.
    std::string testo() const
    {
        std::string r;
        for (const char c : pdftest::pdftotext(pdf_, {"-layout"}))
            if (c != ' ' || r.empty() || r.back() != ' ')
                r += c;
        return r;
    }
};

// An agency name stored with a tab or a line break heads every list on one
// line, a blank between its words, painted by our writer or by Qt's (a
// customer named with a letter outside Windows-1252), and names the file on
// one line too.
TEST_P(LetturaElenchi, AnAgencyStoredWithATabOrALineBreakHeadsEveryListOnOneLine)
{
    const std::string letta = "L'AGENZIA DI NICCOLÒ";
    for (const bool qt : {false, true}) {
        if (qt)
            db().execute("UPDATE ANAGRAFE SET ARAG = 'ŁUKASZ ROSSI' WHERE OCOD = 'AG1' AND ACOD = '000001'");
        for (const std::string agenzia : {"L'AGENZIA\tDI NICCOLÒ", "L'AGENZIA\r\nDI NICCOLÒ"}) {
            db().execute("UPDATE AGENZIE SET ORAG = ? WHERE OCOD = 'AG1'", {agenzia});
            for (const auto &[finestra, titolo] :
                 {std::pair<std::string, std::string>{"F1OPERA", "STAMPA ELENCO OPERAZIONI Agenzia "},
                  {"F2ANALISTA", "STAMPA ELENCO ANAGRAFICHE Agenzia "},
                  {"F4AUI", "STAMPA REGISTRAZIONI AUI  Agenzia "}}) {
                SCOPED_TRACE(finestra + (qt ? " Qt " : " ") +
                             (agenzia.find('\t') != std::string::npos ? "tab" : "CR LF"));
                const std::string info = stampaElenco(finestra);
                EXPECT_EQ(dipintoDaQt(), qt);
                EXPECT_NE(testo().find("Agenzia " + letta), std::string::npos) << testo();
                EXPECT_EQ(pdftest::infoEntry(info, "Title"), titolo + letta) << info;
                for (const char *p : {"Author", "Creator", "Producer"})
                    EXPECT_EQ(pdftest::infoEntry(info, p), letta) << p << "\n" << info;
                const std::string meta = pdftest::runTool({"pdfinfo", "-meta", pdf_}).out;
                for (const char *p : {"pdf:Author", "xap:Author", "dc:creator"})
                    EXPECT_NE(meta.find(std::string("<") + p + ">" + letta + "</" + p + ">"), std::string::npos)
                        << p << "\n" << meta;
            }
        }
    }
}

// A customer's name stored with a control character other than a tab or a
// line break prints with a blank in its place, by our writer like any
// other list whose letters are all in Windows-1252.
TEST_P(LetturaElenchi, AControlCharacterInACellPrintsAsABlankWithTheUsualWriter)
{
    const std::pair<const char *, const char *> nomi[] = {
        {"000001", "ROSSI\vMARIO"},         // vertical tab
        {"000002", "VERDI\aANNA"},          // bell
        {"000003", "BRUNI\u0085CARLO"},     // next line, a C1 control
        {"000004", "D'AMICO\x7FPIÙ €"},     // delete
    };
    for (const auto &[codice, nome] : nomi)
        db().execute("UPDATE ANAGRAFE SET ARAG = ? WHERE OCOD = 'AG1' AND ACOD = ?", {std::string(nome), codice});
    stampaElenco("F2ANALISTA");
    EXPECT_FALSE(dipintoDaQt());
    const std::string t = testo();
    for (const char *letto : {"ROSSI MARIO", "VERDI ANNA", "BRUNI CARLO", "D'AMICO PIÙ €"})
        EXPECT_NE(t.find(letto), std::string::npos) << letto << "\n" << t;
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
}

INSTANTIATE_TEST_SUITE_P(Motori, LetturaElenchi, ::testing::Values(Motore::SQLite, Motore::PostgreSQL), nomeMotore);

} // namespace
