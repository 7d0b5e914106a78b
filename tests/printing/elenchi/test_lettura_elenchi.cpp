// Every text a list writes is read the one way the documents' layout reads
// a text: a tab or another control character stored by an older version, by
// SQL or in a restored backup prints as a blank, a line break (a line or
// paragraph separator too) as a blank where the text has one line (the
// caption, the file's properties), and no control byte reaches the file,
// whichever painter writes it.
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

// An agency name stored with a tab or a line break (CR LF, a line or
// paragraph separator) heads every list on one line, a blank between its
// words, painted by our writer or by Qt's (a customer named with a letter
// outside Windows-1252), and names the file on one line too.
TEST_P(LetturaElenchi, AnAgencyStoredWithATabOrALineBreakHeadsEveryListOnOneLine)
{
    const std::string letta = "L'AGENZIA DI NICCOLÒ";
    const std::pair<std::string, const char *> agenzie[] = {{"L'AGENZIA\tDI NICCOLÒ", "tab"},
                                                            {"L'AGENZIA\r\nDI NICCOLÒ", "CR LF"},
                                                            {"L'AGENZIA\u2028DI NICCOLÒ", "U+2028"},
                                                            {"L'AGENZIA\u2029DI NICCOLÒ", "U+2029"}};
    for (const bool qt : {false, true}) {
        if (qt)
            db().execute("UPDATE ANAGRAFE SET ARAG = 'ŁUKASZ ROSSI' WHERE OCOD = 'AG1' AND ACOD = '000001'");
        for (const auto &[agenzia, come] : agenzie) {
            db().execute("UPDATE AGENZIE SET ORAG = ? WHERE OCOD = 'AG1'", {agenzia});
            for (const auto &[finestra, titolo] :
                 {std::pair<std::string, std::string>{"F1OPERA", "STAMPA ELENCO OPERAZIONI Agenzia "},
                  {"F2ANALISTA", "STAMPA ELENCO ANAGRAFICHE Agenzia "},
                  {"F4AUI", "STAMPA REGISTRAZIONI AUI  Agenzia "}}) {
                SCOPED_TRACE(finestra + (qt ? " Qt " : " ") + come);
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

// A line or paragraph separator stored in a cell (a customer's name or tax
// code, an operation's description, a registration's causal) prints as the
// line break it stands for, exactly as a stored LF: the two words on their
// lines, never joined, by our writer like any other list whose letters are
// all in Windows-1252.
TEST_P(LetturaElenchi, ALineOrParagraphSeparatorInACellPrintsAsALineBreak)
{
    const std::pair<std::string, std::string> celle[] = {
        {"F2ANALISTA", "UPDATE ANAGRAFE SET ARAG = ? WHERE OCOD = 'AG1' AND ACOD = '000001'"},
        {"F2ANALISTA", "UPDATE ANAGRAFE SET ACF = ? WHERE OCOD = 'AG1' AND ACOD = '000002'"},
        {"F1OPERA", "UPDATE OPERAZIONI SET OPDES = ? WHERE OCOD = 'AG1' AND OPROG = 1"},
        {"F4AUI", "UPDATE REGAUI SET RCAU = ? WHERE OCOD = 'AG1' AND RPROG = 1"},
    };
    for (const auto &[finestra, sql] : celle) {
        std::string conLf;
        for (const std::string aCapo : {"\n", "\u2028", "\u2029"}) {
            SCOPED_TRACE(sql + (aCapo == "\n" ? " LF" : aCapo == "\u2028" ? " U+2028" : " U+2029"));
            db().execute(sql, {"QZUNO" + aCapo + "XK"});
            stampaElenco(finestra);
            EXPECT_FALSE(dipintoDaQt());
            EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
            const std::string t = testo();
            EXPECT_NE(t.find("QZUNO"), std::string::npos) << t;
            EXPECT_EQ(t.find("QZUNOXK"), std::string::npos) << t;
            if (aCapo == "\n")
                conLf = t;
            else
                EXPECT_EQ(t, conLf);
        }
        db().execute(sql, {std::string("QZUNO\nXK")});
    }
}

INSTANTIATE_TEST_SUITE_P(Motori, LetturaElenchi, ::testing::Values(Motore::SQLite, Motore::PostgreSQL), nomeMotore);

} // namespace
