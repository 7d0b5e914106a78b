// The fitting of a text into its room: its own size when it fits, wrapped
// onto the lines the room has and smaller where it must, never below 6
// points and never cut; a text longer than any accepted value takes further
// lines, or is refused when the page ends first.
#include "printing/testo_adatto.h"

#include "common/errori.h"
#include "pdf/core/ostrel.h"
#include "platform/cp1252.h"
#include "printing/contesto_stampa.h"
#include "pdf/support/pdfcontrols.h"
#include "pdf/support/pdftools.h"
#include "support/cartella_temporanea.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace veltest {
namespace {

using namespace vel::stampa;

class TestoAdattoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        doc_.emplace(contesto_.Apri(cartella_.percorso() / "prova.pdf"));
        doc_->writer().BeginPage();
        pen_.emplace(doc_->writer());
        pen_->Carattere(Arial(10, 1));
    }
    // The width of a text (UTF-8) at the size p in Arial bold, centimetres.
    float larghezza(const std::string &testo, float p)
    {
        auto &w = doc_->writer();
        w.SetFont("Arial", p, 1);
        const float l = w.TextLength(vel::cp1252::fromUtf8(testo));
        w.SetFont("Arial", 10, 1);
        return l;
    }
    Impaginato adatta(float x, float y, const std::string &testo, const Spazio &spazio)
    {
        return pen_->Adatta(x, y, vel::cp1252::fromUtf8(testo), spazio);
    }

    CartellaTemporanea cartella_{"vel-testo-adatto"};
    vel::ContestoStampa contesto_;
    std::optional<vel::Documento> doc_;
    std::optional<Penna> pen_;
};

TEST_F(TestoAdattoTest, TextThatFitsKeepsItsSizeOnOneLine)
{
    const auto imp = adatta(1.2f, 10, "ROSSI MARIO", Spazio{});
    EXPECT_EQ(imp.righe, std::vector<std::string>{"ROSSI MARIO"});
    EXPECT_EQ(imp.punti, 10);
    EXPECT_FALSE(imp.oltre);
}

TEST_F(TestoAdattoTest, OneLineRoomShrinksTheTextButNeverBelowTheFloor)
{
    // Half as wide again as the room at 10 points: about 6.7 points.
    const std::string testo = "COMPRAVENDITA DELL'APPARTAMENTO AL SECONDO PIANO";
    const float l = larghezza(testo, 10);
    auto imp = adatta(1.0f, 10, testo, FinoA(1.0f + l / 1.5f));
    ASSERT_EQ(imp.righe.size(), 1u);
    EXPECT_LT(imp.punti, 10);
    EXPECT_GE(imp.punti, kCorpoMinimo);
    EXPECT_LE(larghezza(testo, imp.punti), l / 1.5f + 1e-4f);

    // Three times as wide: 3.3 points would be needed on one line. The text
    // keeps the floor and takes the lines it needs below, whole.
    imp = adatta(1.0f, 10, testo, FinoA(1.0f + l / 3));
    EXPECT_EQ(imp.punti, kCorpoMinimo);
    EXPECT_TRUE(imp.oltre);
    EXPECT_GT(imp.righe.size(), 1u);
    std::string unito;
    for (const auto &r : imp.righe) {
        EXPECT_LE(larghezza(vel::cp1252::toUtf8(r), kCorpoMinimo), l / 3 + 1e-4f) << r;
        unito += (unito.empty() ? "" : " ") + r;
    }
    EXPECT_EQ(vel::cp1252::toUtf8(unito), testo);
}

TEST_F(TestoAdattoTest, TextWrapsOntoTheLinesOfItsRoomAtTheLargestSizeThatHoldsIt)
{
    const std::string testo = "DELL'ACQUA SANTACROCE NICCOLÒ GIOVANNI BATTISTA MARIA DE' MEDICI € 250.000";
    const float l = larghezza(testo, 10);
    // Room for the text on two lines at its own size (1.2 times the size
    // apart, 0.42 cm at 10 points, plus the letters' descent).
    const auto imp = adatta(2.0f, 10, testo, FinoAlFondo(10.0f + 0.55f, 2.0f + l * 0.6f));
    EXPECT_EQ(imp.punti, 10);
    ASSERT_EQ(imp.righe.size(), 2u);
    EXPECT_NEAR(imp.interlinea, 1.2f * 10 * 2.54f / 72, 1e-4f);
    EXPECT_EQ(vel::cp1252::toUtf8(imp.righe[0] + " " + imp.righe[1]), testo);

    // A room a third as wide holds it on four lines only smaller.
    const auto stretto = adatta(2.0f, 10, testo, FinoAlFondo(10.0f + 1.2f, 2.0f + l / 3));
    EXPECT_LT(stretto.punti, 10);
    EXPECT_GE(stretto.punti, kCorpoMinimo);
    EXPECT_FALSE(stretto.oltre);
    EXPECT_LE(10.0f + (stretto.righe.size() - 1) * stretto.interlinea, 11.2f);
}

// A line break prints as a line break where the room has more lines and
// the text so broken fits, else as a blank between the words; a stored tab
// prints as a blank and a stored CR LF or CR as a line break. No line holds
// a control byte, and no word is lost or joined to another.
TEST_F(TestoAdattoTest, LineBreaksStartALineWhereTheRoomHasOneElseTheyAreBlanks)
{
    const Spazio dueRighe = FinoAlFondo(10.0f + 0.55f);   // two lines at 10 points
    const Spazio quattroRighe = FinoAlFondo(10.0f + 1.4f);
    struct Caso {
        const char *nome;
        std::string testo;
        Spazio spazio;
        std::vector<std::string> righe;
    };
    const Caso casi[] = {
        {"TypedWithEnter", "VENDITA APPARTAMENTO\nCON BOX", dueRighe, {"VENDITA APPARTAMENTO", "CON BOX"}},
        {"OneLineRoom", "VENDITA APPARTAMENTO\nCON BOX", Spazio{}, {"VENDITA APPARTAMENTO CON BOX"}},
        {"StoredCrLf", "VIA ROMA 12\r\nINT. 4", dueRighe, {"VIA ROMA 12", "INT. 4"}},
        {"StoredCr", "VIA ROMA 12\rINT. 4", dueRighe, {"VIA ROMA 12", "INT. 4"}},
        {"StoredCrLfOnOneLine", "VIA ROMA 12\r\nINT. 4", Spazio{}, {"VIA ROMA 12 INT. 4"}},
        {"StoredTab", "DE\tROSSI", dueRighe, {"DE ROSSI"}},
        {"PastedWithItsLineEnd", "VENDITA APPARTAMENTO\r\n", dueRighe, {"VENDITA APPARTAMENTO"}},
        {"BreaksAtBothEnds", "\n\nCASA\n", dueRighe, {"CASA"}},
        {"EmptyLineKept", "CASA\n\nBOX", quattroRighe, {"CASA", "", "BOX"}},
        // More lines than the room has: the breaks print as blanks.
        {"MoreBreaksThanLines", "CASA\nBOX\nGIARDINO", dueRighe, {"CASA BOX GIARDINO"}},
        {"AccentsAndEuro", "CITT\u00c0 \u20ac 250.000\nPERCH\u00c9 L'ACQUA", dueRighe,
         {"CITT\u00c0 \u20ac 250.000", "PERCH\u00c9 L'ACQUA"}},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        const auto imp = adatta(2.0f, 10, c.testo, c.spazio);
        EXPECT_FALSE(imp.oltre);
        EXPECT_EQ(imp.punti, 10);
        std::vector<std::string> righe;
        for (const std::string &r : imp.righe) {
            EXPECT_EQ(r.find_first_of("\t\r\n"), std::string::npos) << r;
            righe.push_back(vel::cp1252::toUtf8(r));
        }
        EXPECT_EQ(righe, c.righe);
    }

    // Printed: every word on the page, in order, none joined, no control
    // byte in the file.
    pen_->Testo(2.0f, 10.0f, "VENDITA APPARTAMENTO\nCON BOX", dueRighe);
    pen_->Testo(2.0f, 12.0f, "VIA ROMA 12\r\nINT.\t4", Spazio{});
    doc_->writer().EndPage();
    doc_->Conferma(false);
    const std::string pdf = (cartella_.percorso() / "prova.pdf").string();
    const std::string testo = pdftest::pdftotext(pdf);
    EXPECT_NE(testo.find("VENDITA APPARTAMENTO\nCON BOX"), std::string::npos) << testo;
    EXPECT_NE(testo.find("VIA ROMA 12 INT. 4"), std::string::npos) << testo;
    const std::string file = pdftest::readFile(pdf);
    for (const char *unito : {"APPARTAMENTOCON", "12INT"})
        EXPECT_EQ(file.find(unito), std::string::npos) << unito;
    EXPECT_EQ(pdftest::controlCharacters(pdf), std::vector<std::string>{});
}

TEST_F(TestoAdattoTest, AWordLongerThanALineIsBrokenNeverCut)
{
    const std::string parola(60, 'W');
    const auto imp = adatta(1.0f, 10, parola, FinoAlFondo(12.0f, 6.0f));
    EXPECT_FALSE(imp.oltre);
    ASSERT_GT(imp.righe.size(), 1u);
    std::string unito;
    for (const auto &r : imp.righe)
        unito += r;
    EXPECT_EQ(unito, parola);
}

// The documents' labels print at their own size before their values: the
// blanks at a label's end take no room ("In qualità di:  " before the value
// 1.6 cm further on prints at 8 points, not smaller).
TEST_F(TestoAdattoTest, LabelsPrintAtTheirOwnSizeBeforeTheirValues)
{
    struct Caso {
        const char *testo;
        int punti;
        float x, valore;
    };
    const Caso casi[] = {
        {"In qualità di:  ", 8, 1.2f, 2.8f},
        {"Io sottoscritta", 8, 1.2f, 3.2f},
        {"Nata a ", 8, 1.2f, 2.2f},
        {"Residente in ", 8, 1.2f, 2.9f},
        {"Documento: ", 8, 1.2f, 2.9f},
        {"Codice Fiscale: ", 8, 1.2f, 3.2f},
        {"Come attestato dai seguenti documenti: ", 8, 1.2f, 6.3f},
        {"Dichiaro inoltre  che l'ORIGINE DEI FONDI è ", 8, 1.2f, 7.0f},
        {"Che l'operazione  ", 8, 1.2f, 3.5f},
        {"la cui NATURA è:   ", 8, 1.2f, 3.5f},
        {"e il cui SCOPO è:   ", 8, 1.2f, 3.5f},
        {"è di NATURA:   ", 8, 1.2f, 3.5f},
        {"NATURA dell'operazione:  ", 8, 1.2f, 5.0f},
        {"SCOPO dell'operazione:  ", 8, 1.2f, 5.0f},
        {"Luogo di nascita e data di nascita:", 8, 1.2f, 5.7f},
        {"ORIGINE DEI FONDI:  ", 8, 1.2f, 4.2f},
        {"Titolare Effettivo: ", 8, 1.0f, 3.5f},
        {"OPERAZIONE: ", 8, 1.0f, 3.5f},
        {"GARI DI RISCHIO: ", 8, 1.0f, 4.0f},
        {"COMPORTAMENTO CORRETTO: ", 8, 1.0f, 5.5f},
        {"COLLABORATORE:  ", 8, 1.0f, 3.8f},
        {"Partita Iva: ", 8, 1.0f, 2.5f},
        {"Cliente: ", 10, 1.0f, 3.0f},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.testo);
        const Impaginato imp =
            Impagina(c.testo, Carattere{Famiglia::Arial, float(c.punti), 0}, c.x, 10.0f, Etichetta(c.valore));
        EXPECT_EQ(imp.punti, float(c.punti));
        EXPECT_EQ(imp.righe.size(), 1u);
    }
}

// A text its room cannot hold even at the floor (a value stored before the
// limits) is neither cut nor printed over what follows its room, down to
// the page's end or not: the document is refused, naming the text.
TEST_F(TestoAdattoTest, ATextItsRoomCannotHoldIsRefusedNotCutNorPrintedBelowIt)
{
    for (const auto &[quanti, spazio] : {std::pair{2000, FinoAlFondo(27.8f)}, std::pair{200, FinoAlFondo(27.8f)},
                                         std::pair{120, Righe(2, 0.5f)}}) {
        const std::string testo(static_cast<size_t>(quanti), 'M');
        SCOPED_TRACE(quanti);
        try {
            pen_->Testo(14.0f, 27.0f, testo, spazio);
            FAIL() << "a text longer than its room was printed";
        } catch (const vel::ErroreNumerato &e) {
            EXPECT_EQ(e.numero(), 6);
            // By as many characters as must go: that many fewer fit, one
            // fewer still does not.
            const std::string w = e.what();
            std::smatch m;
            ASSERT_TRUE(std::regex_search(w, m, std::regex(R"(è troppo lungo di (\d+) caratter)"))) << w;
            const int n = std::stoi(m[1]);
            EXPECT_FALSE(adatta(14.0f, 27.0f, testo.substr(0, testo.size() - n), spazio).oltre);
            EXPECT_TRUE(adatta(14.0f, 27.0f, testo.substr(0, testo.size() - n + 1), spazio).oltre);
            EXPECT_NE(std::string(e.what()).find("\"" + testo + "\" è troppo lungo di " + std::to_string(n)),
                      std::string::npos);
        }
    }
}

// A property of a file has one line, read as the pages read a text there: a
// tab, a line break (CR LF as one, a line or paragraph separator too) or
// another control character stored in the agency's name (by an older
// version, SQL, a restored backup) is a blank, and none is left at its end,
// in either of the property's encodings.
TEST(Proprieta, APropertyReadsOnOneLine)
{
    struct Caso {
        const char *utf8, *letto;
    };
    const Caso casi[] = {
        {"L'AGENZIA\tDI NICCOLÒ", "L'AGENZIA DI NICCOLÒ"},
        {"L'AGENZIA\r\nDI NICCOLÒ", "L'AGENZIA DI NICCOLÒ"},
        {"CASA\rBOX\nGIARDINO", "CASA BOX GIARDINO"},
        {"AGENZIA € 1\r\n", "AGENZIA € 1"},
        {" \r\nAGENZIA  UNO", "AGENZIA  UNO"},
        {"ROSSI\vMARIO\aSRL\x7F\u0085SPA", "ROSSI MARIO SRL  SPA"},
        {"ȘTEFĂNESCU\r\nSRL", "ȘTEFĂNESCU SRL"},
        {"L'AGENZIA\u2028DI NICCOLÒ\u2029", "L'AGENZIA DI NICCOLÒ"},
        {"CASA\u2029BOX\u2028\u2028GIARDINO", "CASA BOX  GIARDINO"},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(vel::stampa::Proprieta(c.utf8), vel::Ostrel::PropertyText(c.letto)) << c.utf8;
}

} // namespace
} // namespace veltest
