// A list holding a letter that no installed font carries is still printed,
// and the user is told which records hold which letter that will not show;
// a list whose letters all show says nothing.
#include "fixture.h"

using namespace veltest;

namespace {

// A letter no font carries by construction: the last private-use code
// point of the last plane, which no font gives a glyph.
const std::string kLettera = "\U0010FFFD";
const std::string kCarattere = "carattere «" + kLettera + "» (U+10FFFD)";

class LettereSenzaFont : public ElencoMotori {
protected:
    void stampa(const std::string &finestra)
    {
        vel::dich().FormAttivo = finestra;
        vel::FStampa f;
        premi(f, 303);
        ASSERT_TRUE(std::filesystem::exists(pdf_));
        verificaPdf();
        EXPECT_GT(f.pagineStampate(), 0);
    }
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
    cliente("AG1", 20, "000020", {"KIM " + kLettera + "AN", "PF", "X", "VIA ROMA 1", "", "ROMA", "RM", "", "",
                                  "PARK " + kLettera, "", "", ""});
    db().execute("UPDATE OPERAZIONI SET OPCDC = '|000020' WHERE OCOD = 'AG1' AND OPROG = 20");
    db().execute("UPDATE REGAUI SET RCDC = '|000020' WHERE OCOD = 'AG1' AND RPROG = 20");
    const std::string inizio =
        "L'elenco è stato stampato, ma alcuni caratteri non compaiono perché nessun font installato li contiene: ";
    struct Caso {
        const char *finestra;
        std::string messaggio;
    };
    const Caso casi[] = {
        {"F1OPERA", inizio + "operazione 2107801 (Compratore: " + kCarattere + ")."},
        {"F2ANALISTA",
         inizio + "anagrafica 000020 (Nome Anagrafica: " + kCarattere + ", Firmatario: " + kCarattere + ")."},
        {"F4AUI", inizio + "registrazione 2107801 (Compratore: " + kCarattere + ")."},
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

// Characters an older version stored that show nothing (a soft hyphen,
// which the code page has, a zero-width space) are no letters without a
// font: the list prints without them, the soft hyphen never drawn as a
// hyphen ("DELL'OR-TO"), and nothing is said.
TEST_P(LettereSenzaFont, CharactersThatShowNothingAreNeitherDrawnNorNamed)
{
    cliente("AG1", 20, "000020",
            {"DELL\u2019OR\u00adTO MARIO", "PF", "X", "VIA ROMA 1", "", "ROMA", "RM", "", "", "", "", "", ""});
    cliente("AG1", 21, "000021",
            {"NICOL\u00d2\u200b BRUNI", "PF", "X", "VIA ROMA 2", "", "ROMA", "RM", "", "", "", "", "", ""});
    stampa("F2ANALISTA");
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
    const std::string t = pdftest::pdftotext(pdf_);
    EXPECT_NE(t.find("DELL\u2019ORTO MARIO"), std::string::npos) << t;
    EXPECT_NE(t.find("NICOL\u00d2 BRUNI"), std::string::npos) << t;
    EXPECT_EQ(t.find("OR-TO"), std::string::npos) << t;
}

// Many records: the first twenty are named, the others counted.
TEST_P(LettereSenzaFont, ALongListOfRecordsIsCut)
{
    for (int i = 0; i < 23; ++i)
        cliente("AG1", 30 + i, "0000" + std::to_string(30 + i),
                {"CLIENTE " + kLettera + " " + std::to_string(10 + i), "PF", "X", "", "", "", "", "", "", "", "", "",
                 ""});
    stampa("F2ANALISTA");
    ASSERT_EQ(boxes.count(), 1);
    const std::string t = boxes.lastText();
    EXPECT_NE(t.find("anagrafica 000030 (Nome Anagrafica: " + kCarattere + "); anagrafica 000031"), std::string::npos)
        << t;
    EXPECT_NE(t.find("anagrafica 000049 (Nome Anagrafica: " + kCarattere + "); e altri 3."), std::string::npos) << t;
}

INSTANTIATE_TEST_SUITE_P(Motori, LettereSenzaFont, ::testing::Values(Motore::SQLite, Motore::PostgreSQL), nomeMotore);

} // namespace
