// A document never prints a character its fonts cannot print as "?": a
// stored value holding one refuses the document, as a text too long does,
// naming the text and the character; the letters of the code page (accented
// capitals, the euro sign) print as they are.
#include "printing/fixture.h"

namespace veltest {
namespace {

class CaratteriDocumentiTest : public StampaTest {
protected:
    // The natural-person declaration of customer 000001 with that name.
    bool stampaDichiarazione(const std::string &nome)
    {
        db().execute("UPDATE ANAGRAFE SET ARAG = ? WHERE ACOD = '000001'", {nome});
        boxes.clear();
        return stampaSpuntati("000001", {1});
    }
};

TEST_F(CaratteriDocumentiTest, ALetterTheFontsCannotPrintRefusesTheDeclarationNamingIt)
{
    for (const std::string nome : {"POPESCU ȘTEFAN", "ŁUKASZ NOWAK", "ZHANG 张伟"}) {
        SCOPED_TRACE(nome);
        fs::remove_all(cartellaOperazione());
        stampaDichiarazione(nome);
        // No declaration with "?" in place of the letter: none at all.
        for (const std::string &f : file(cartellaOperazione()))
            EXPECT_EQ(f.find("-DPF "), std::string::npos) << f;
        const std::string carattere = nome == "POPESCU ȘTEFAN" ? "Ș" : nome == "ŁUKASZ NOWAK" ? "Ł" : "张";
        EXPECT_TRUE(boxes.anyContains("\"" + nome + ", Codice Fiscale: CF000001\""))
            << (boxes.count() ? boxes.lastText() : std::string("no box"));
        EXPECT_TRUE(boxes.anyContains("il carattere «" + carattere + "» non si può stampare nei documenti"))
            << (boxes.count() ? boxes.lastText() : std::string("no box"));
    }
}

// A value stored before as no box would take it now: a tab prints as a
// blank, CR LF as a blank in a room of one line; a character that shows
// nothing, or another control, refuses the declaration and is named by its
// code, never by an empty pair of guillemets.
TEST_F(CaratteriDocumentiTest, StoredControlsPrintAsTheBoxesWouldHaveTakenThemOrAreNamedByTheirCode)
{
    const std::pair<std::string, std::string> stampabili[] = {{"ROSSI\tMARIO", "ROSSI MARIO"},
                                                              {"ROSSI\r\nMARIO", "ROSSI MARIO"}};
    for (const auto &[nome, stampato] : stampabili) {
        SCOPED_TRACE(nome);
        fs::remove_all(cartellaOperazione());
        stampaDichiarazione(nome);
        EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
        const fs::path pdf = cartellaOperazione() / "VENDITAAPPARTAMENTOVIAROMA-DPF ROSSIMARIO.PDF";
        ASSERT_TRUE(fs::exists(pdf));
        verificaVoci(pdf, {{1, 3.2f, 7.5f, stampato + ", Codice Fiscale: CF000001"}});
    }
    const std::pair<std::string, std::string> invisibili[] = {{"ROSSI\u200b MARIO", "U+200B"},
                                                              {"ROSSI\u2003MARIO", "U+2003"},
                                                              {"ROSSI\x07MARIO", "U+0007"}};
    for (const auto &[nome, codice] : invisibili) {
        SCOPED_TRACE(codice);
        fs::remove_all(cartellaOperazione());
        stampaDichiarazione(nome);
        for (const std::string &f : file(cartellaOperazione()))
            EXPECT_EQ(f.find("-DPF "), std::string::npos) << f;
        EXPECT_TRUE(boxes.anyContains("il carattere " + codice + " (invisibile) non si può stampare nei documenti"))
            << (boxes.count() ? boxes.lastText() : std::string("no box"));
    }
}

TEST_F(CaratteriDocumentiTest, LettersOfTheCodePagePrintAsTheyAre)
{
    const std::string nome = "ROSSÀ NICOLÒ € ÆBLE";
    stampaDichiarazione(nome);
    const fs::path pdf = cartellaOperazione() / "VENDITAAPPARTAMENTOVIAROMA-DPF ROSSNICOLBLE.PDF";
    ASSERT_TRUE(fs::exists(pdf)) << (boxes.count() ? boxes.lastText() : std::string("no box"));
    verificaVoci(pdf, {{1, 3.2f, 7.5f, nome + ", Codice Fiscale: CF000001"}});
    EXPECT_FALSE(boxes.anyContains("non si può stampare"));
}

} // namespace
} // namespace veltest
