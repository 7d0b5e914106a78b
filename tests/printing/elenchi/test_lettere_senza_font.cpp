// A list holding a letter that no installed font carries is still printed,
// and the user is told which records hold which letter that will not show;
// a list whose letters all show says nothing.
#include "fixture.h"

using namespace veltest;

namespace {

// A letter of a living script that no font of this machine carries, asked
// of fontconfig; "" when every candidate has a font.
std::string letteraSenzaFont()
{
    const std::pair<const char *, const char *> candidate[] = {
        {"d55c", "한"}, {"5f20", "张"}, {"0e01", "ก"}, {"1200", "ሀ"}, {"0f40", "ཀ"}, {"13a0", "Ꭰ"}, {"a188", "ꆈ"}};
    for (const auto &[codice, lettera] : candidate) {
        const auto r = pdftest::runTool({"fc-list", std::string(":charset=") + codice, "family"});
        if (r.exitCode == 0 && r.out.find_first_not_of(" \n") == std::string::npos)
            return lettera;
    }
    return {};
}

class LettereSenzaFont : public ElencoMotori {
protected:
    void SetUp() override
    {
        ElencoMotori::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (pdftest::runTool({"fc-list", "--version"}).exitCode != 0)
            VEL_MANCA("fc-list (fontconfig)");
        lettera = letteraSenzaFont();
        if (lettera.empty())
            GTEST_SKIP() << "every candidate letter has a font on this machine";
    }

    void stampa(const std::string &finestra)
    {
        vel::dich().FormAttivo = finestra;
        vel::FStampa f;
        premi(f, 303);
        ASSERT_TRUE(std::filesystem::exists(pdf_));
        verificaPdf();
        EXPECT_GT(f.pagineStampate(), 0);
    }

    std::string lettera;
};

TEST_P(LettereSenzaFont, TheListPrintsAndNamesTheRecordsAndLettersThatWillNotShow)
{
    // Letters outside Windows-1252 that have a font, painted by Qt: nothing
    // more is said than for any list.
    cliente("AG1", 21, "000021",
            {"ΠΑΠΑΔΟΠΟΥΛΟΣ ΓΙΩΡΓΟΣ", "PF", "X", "", "", "", "", "", "", "ИВАНОВ ПЁТР", "", "", ""});
    operazione("AG1", 20, "2107801", "VENDITA BOX", "|000021", "|000002");
    registrazione("AG1", 20, "2107801", "0", "CAUSALE QUATTRO", 10, "|000021", "|000002");
    for (const char *finestra : {"F1OPERA", "F2ANALISTA", "F4AUI"}) {
        SCOPED_TRACE(finestra);
        stampa(finestra);
        EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
        EXPECT_NE(pdftest::pdftotext(pdf_).find("ИВАНОВ ПЁТР"), std::string::npos);
    }

    // A customer whose name and signatory hold a letter no font carries,
    // the buyer of that operation and registration.
    cliente("AG1", 20, "000020", {"KIM " + lettera + "AN", "PF", "X", "VIA ROMA 1", "", "ROMA", "RM", "", "",
                                  "PARK " + lettera, "", "", ""});
    db().execute("UPDATE OPERAZIONI SET OPCDC = '|000020' WHERE OCOD = 'AG1' AND OPROG = 20");
    db().execute("UPDATE REGAUI SET RCDC = '|000020' WHERE OCOD = 'AG1' AND RPROG = 20");
    const std::string inizio =
        "L'elenco è stato stampato, ma alcuni caratteri non compaiono perché nessun font installato li contiene: ";
    const std::string carattere = "carattere «" + lettera + "»";
    struct Caso {
        const char *finestra;
        std::string messaggio;
    };
    const Caso casi[] = {
        {"F1OPERA", inizio + "operazione 2107801 (Compratore: " + carattere + ")."},
        {"F2ANALISTA",
         inizio + "anagrafica 000020 (Nome Anagrafica: " + carattere + ", Firmatario: " + carattere + ")."},
        {"F4AUI", inizio + "registrazione 2107801 (Compratore: " + carattere + ")."},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.finestra);
        boxes.clear();
        stampa(c.finestra);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.lastText(), c.messaggio);
        EXPECT_EQ(boxes.last().icon, vel::vbExclamation);
        // Everything else prints.
        const std::string t = pdftest::pdftotext(pdf_);
        EXPECT_NE(t.find("ΠΑΠΑΔΟΠΟΥΛΟΣ"), std::string::npos) << t;
        EXPECT_NE(t.find("KIM"), std::string::npos) << t;
    }
}

// Many records: the first twenty are named, the others counted.
TEST_P(LettereSenzaFont, ALongListOfRecordsIsCut)
{
    for (int i = 0; i < 23; ++i)
        cliente("AG1", 30 + i, "0000" + std::to_string(30 + i),
                {"CLIENTE " + lettera + " " + std::to_string(10 + i), "PF", "X", "", "", "", "", "", "", "", "", "",
                 ""});
    stampa("F2ANALISTA");
    ASSERT_EQ(boxes.count(), 1);
    const std::string t = boxes.lastText();
    EXPECT_NE(t.find("anagrafica 000030 (Nome Anagrafica: carattere «" + lettera + "»); anagrafica 000031"),
              std::string::npos)
        << t;
    EXPECT_NE(t.find("anagrafica 000049 (Nome Anagrafica: carattere «" + lettera + "»); e altri 3."), std::string::npos)
        << t;
}

INSTANTIATE_TEST_SUITE_P(Motori, LettereSenzaFont, ::testing::Values(Motore::SQLite, Motore::PostgreSQL), nomeMotore);

} // namespace
