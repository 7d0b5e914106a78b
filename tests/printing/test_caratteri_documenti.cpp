// A document never prints a character its fonts cannot print as "?": a
// stored value holding one refuses the document, as a text too long does,
// naming the text and the character; the letters of the code page (accented
// capitals, the euro sign) print as they are.
#include "printing/fixture.h"

#include "printing/ffas2.h"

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
// blank, CR LF, a line separator or a paragraph separator as a blank in a
// room of one line; a character that shows nothing, or another control, a
// NUL too, refuses the declaration and is named by its code, never by an
// empty pair of guillemets, in a message that quotes the text whole, the
// control as the blank it reads as.
TEST_F(CaratteriDocumentiTest, StoredControlsPrintAsTheBoxesWouldHaveTakenThemOrAreNamedByTheirCode)
{
    const std::pair<std::string, std::string> stampabili[] = {{"ROSSI\tMARIO", "ROSSI MARIO"},
                                                              {"ROSSI\r\nMARIO", "ROSSI MARIO"},
                                                              {"ROSSI\u2028MARIO", "ROSSI MARIO"},
                                                              {"ROSSI\u2029MARIO", "ROSSI MARIO"}};
    for (const auto &[nome, stampato] : stampabili) {
        SCOPED_TRACE(nome);
        fs::remove_all(cartellaOperazione());
        stampaDichiarazione(nome);
        EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
        const fs::path pdf = cartellaOperazione() / "VENDITAAPPARTAMENTOVIAROMA-DPF ROSSIMARIO.PDF";
        ASSERT_TRUE(fs::exists(pdf));
        verificaVoci(pdf, {{1, 3.2f, 7.5f, stampato + ", Codice Fiscale: CF000001"}});
    }
    const struct {
        std::string nome, codice, citato;
    } invisibili[] = {{"ROSSI\u200b MARIO", "U+200B", "ROSSI\u200b MARIO"},
                      {"ROSSI\u2003MARIO", "U+2003", "ROSSI\u2003MARIO"},
                      {"ROSSI\x07MARIO", "U+0007", "ROSSI MARIO"},
                      {std::string("ROSSI\0MARIO", 11), "U+0000", "ROSSI MARIO"}};
    for (const auto &c : invisibili) {
        SCOPED_TRACE(c.codice);
        fs::remove_all(cartellaOperazione());
        stampaDichiarazione(c.nome);
        for (const std::string &f : file(cartellaOperazione()))
            EXPECT_EQ(f.find("-DPF "), std::string::npos) << f;
        EXPECT_TRUE(boxes.anyContains("Stampa PERSONA FISICA - Errore 6: Nel testo \"" + c.citato +
                                      ", Codice Fiscale: CF000001\" il carattere " + c.codice +
                                      " (invisibile) non si può stampare nei documenti: correggilo e stampa di nuovo."))
            << (boxes.count() ? boxes.lastText() : std::string("no box"));
    }
}

// A name an older version stored with a soft hyphen: the code page has a
// byte for it, which prints as a hyphen ("DELL'OR-TO"). Like a zero-width
// space, it refuses every document of the print dialog that prints the
// name, and the customer-file check list, naming the text and the
// character by its code; no document written holds it.
TEST_F(CaratteriDocumentiTest, AStoredSoftHyphenRefusesEveryDocumentThatPrintsTheName)
{
    const std::string nome = "DELL\u2019OR\u00adTO MARIO";
    const std::string perche = "\" il carattere U+00AD (invisibile) non si può stampare nei documenti";
    db().execute("UPDATE ANAGRAFE SET ARAG = ? WHERE ACOD = '000001'", {nome});
    const struct {
        int documento;
        bool tolve;
        std::string rifiuto;
    } casi[] = {
        {0, false, "Stampa fascicolo - Errore 6: Nel testo \"" + nome + perche},
        {0, true, "Stampa fascicolo - Errore 6: Nel testo \"" + nome + perche},
        {1, false, "Stampa PERSONA FISICA - Errore 6: Nel testo \"" + nome + ", Codice Fiscale: CF000001" + perche},
        {4, false, "Stampa SCHEDA ANALISI RISCHIO - Errore 6: Nel testo \"000001 " + nome + perche},
        {5, false, "Stampa INFORMATIVA PRIVACY - Errore 6: Nel testo \"" + nome + perche},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.rifiuto);
        vel::dich().EdizioneTolve = c.tolve;
        fs::remove_all(cartellaOperazione());
        boxes.clear();
        stampaSpuntati("000001", {c.documento});
        EXPECT_TRUE(boxes.anyContains(c.rifiuto)) << (boxes.count() ? boxes.lastText() : std::string("no box"));
        EXPECT_EQ(file(cartellaOperazione()), std::vector<std::string>{});
    }
    vel::dich().EdizioneTolve = false;

    vel::dich().CodSoggetto = "000001";
    vel::FFAS2 lista(nome, nullptr);
    lista.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&lista));
    boxes.clear();
    QTest::mouseClick(lista.cmdstampa, Qt::LeftButton);
    EXPECT_TRUE(boxes.anyContains("Stampa Lista Documenti Fascicolo - Errore 6: Nel testo \"" + nome + perche))
        << (boxes.count() ? boxes.lastText() : std::string("no box"));

    // Whatever was written: neither the hyphen nor the byte.
    for (const auto &voce : fs::recursive_directory_iterator(home.percorso())) {
        if (voce.path().extension() != ".PDF" && voce.path().extension() != ".pdf")
            continue;
        SCOPED_TRACE(voce.path().string());
        const std::string testo = pdftest::pdftotext(voce.path().string());
        EXPECT_EQ(testo.find("OR-TO"), std::string::npos) << testo;
        EXPECT_EQ(testo.find("OR\u00adTO"), std::string::npos) << testo;
        const std::string piano =
            pdftest::runTool({"qpdf", "--qdf", "--object-streams=disable", voce.path().string(), "-"}).out;
        EXPECT_EQ(piano.find("OR\xadTO"), std::string::npos);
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
