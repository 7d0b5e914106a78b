// The agencies window as the user types: the agency's name, street and
// town print on every document; their boxes take what the agencies window
// takes, say how the value stands in the documents, and a save refuses a
// value typed that would not print whole.
#include "agencies/fagenzia.h"
#include "common/caratteri_disponibili.h"
#include "fixture.h"
#include "platform/testo_normale.h"
#include "support/linee_libere.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace vel;
using veltest::AgenzieTest;

namespace {

class FAGENZIACaratteriTest : public AgenzieTest {
protected:
    void SetUp() override
    {
        AgenzieTest::SetUp();
        apriDatabase();
    }
    // The window on a 1280 x 800 screen, a new agency begun.
    static void nuova(FAGENZIA &f)
    {
        f.resize(1280, 800);
        f.show();
        QApplication::setActiveWindow(&f);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        f.NuovoRec();
    }
    static std::string riga(const QWidget *casella)
    {
        const QLabel *l = EtichettaDisponibili(casella);
        return l && l->isVisible() ? l->text().toStdString() : std::string();
    }
};

} // namespace

// Names, streets and towns as agencies have them, typed key by key into a
// new agency: taken whole (the boxes take 50 characters), said to fit, and
// saved.
TEST_F(FAGENZIACaratteriTest, RealNamesStreetsAndTownsAreTakenWholeAndSaved)
{
    FAGENZIA f;
    nuova(f);
    struct Caso {
        QLineEdit *casella;
        const char *testo;
    } casi[] = {
        {f.tocod, "07"},
        {f.torag, "IMMOBILIARE SAN GIORGIO DI BIANCHI E ROSSI S.N.C."},
        {f.tocf, "01234567890"},
        {f.topiva, "01234567890"},
        {f.toindi, "VIA GENERALE CARLO ALBERTO DALLA CHIESA 114"},
        {f.toloca, "CASTELNUOVO DI VAL DI CECINA"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.casella->objectName().toStdString());
        QTest::mouseClick(c.casella, Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), c.casella);
        QTest::keyClicks(c.casella, c.testo);
        EXPECT_EQ(c.casella->text().toStdString(), c.testo);
        const std::string linea = riga(c.casella);
        EXPECT_EQ(linea.find("Troppo lungo"), std::string::npos) << linea;
    }
    EXPECT_EQ(riga(f.toloca).rfind("Caratteri disponibili: ", 0), 0u) << riga(f.toloca);
    boxes.clear();
    QTest::mouseClick(f.bRegistra1, Qt::LeftButton);
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
    EXPECT_EQ(valore("SELECT ORAG FROM AGENZIE WHERE OCOD = '07'"), casi[1].testo);
    EXPECT_EQ(valore("SELECT OINDI FROM AGENZIE WHERE OCOD = '07'"), casi[4].testo);
}

// A street of the widest glyphs, within the box's 50 characters, does not
// fit the declarations' addressee block: refused on saving, saying by how
// much, and nothing written; a town as wide is refused the same way.
TEST_F(FAGENZIACaratteriTest, WidestGlyphsAreRefusedOnSavingSayingByHowMuch)
{
    FAGENZIA f;
    nuova(f);
    for (auto [c, t] : {std::pair{f.tocod, "07"}, std::pair{f.torag, "AGENZIA"}, std::pair{f.tocf, "01234567890"},
                        std::pair{f.topiva, "01234567890"}, std::pair{f.toloca, "ROMA"}}) {
        QTest::mouseClick(c, Qt::LeftButton);
        QTest::keyClicks(c, t);
    }
    QTest::mouseClick(f.toindi, Qt::LeftButton);
    QTest::keyClicks(f.toindi, QString(60, 'W'));
    EXPECT_EQ(f.toindi->text(), QString(50, 'W'));
    EXPECT_EQ(riga(f.toindi).rfind("Troppo lungo di ", 0), 0u) << riga(f.toindi);
    boxes.clear();
    QTest::mouseClick(f.bRegistra1, Qt::LeftButton);
    ASSERT_GE(boxes.count(), 1);
    EXPECT_EQ(boxes.lastTitle(), "Errore");
    EXPECT_NE(boxes.lastText().find("accorciarlo di "), std::string::npos) << boxes.lastText();
    EXPECT_EQ(valore("SELECT COUNT(*) FROM AGENZIE WHERE OCOD = '07'"), "0");
}

// At 1280 x 800 the line of every box of the agencies window hides no control
// or label; a name pasted with a tab, a soft hyphen and a decomposed accent
// arrives as the user meant it, and one with a letter the documents cannot
// print is named under the box.
TEST_F(FAGENZIACaratteriTest, TheLineHidesNothingAndPastedNamesArriveNormalised)
{
    FAGENZIA f;
    nuova(f);
    EXPECT_GE(veltest::LineeNonCopronoNulla(&f), 3);
    QTest::mouseClick(f.torag, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), f.torag);
    QApplication::clipboard()->setText(QString::fromUtf8("IMMOBILIARE\tROS\u00adSI E\u0301 C. S.N.C."));
    QTest::keyClick(f.torag, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f.torag->text().toStdString(), "IMMOBILIARE ROSSI \u00c9 C. S.N.C.");
    f.torag->selectAll();
    QApplication::clipboard()->setText(QString::fromUtf8("\u0141UKASZ \u015aLIWI\u0143SKI NIERUCHOMO\u015aCI"));
    QTest::keyClick(f.torag, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(riga(f.torag), vel::testo::MessaggioCarattere("\u0141"));
}
