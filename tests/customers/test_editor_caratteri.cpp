// The customer record dialog as the user types into it: the boxes whose
// values the documents print take no more than they print whole and say
// how many characters are left; a name stored longer before says by how
// much, and saves unchanged.
#include "fixture.h"

#include "common/caratteri_disponibili.h"
#include "common/limiti_stampa.h"
#include "customers/f9ana.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace veltest;

namespace {

class EditorCaratteriTest : public ClientiTest {
protected:
    static std::string riga(const QWidget *casella)
    {
        const QLabel *l = vel::EtichettaDisponibili(casella);
        return l && l->isVisible() ? l->text().toStdString() : std::string();
    }
    static void mostra(QWidget *f)
    {
        f->resize(1100, 700);
        f->show();
        QApplication::setActiveWindow(f);
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    }
};

} // namespace

TEST_F(EditorCaratteriTest, PrintedBoxesSayWhatIsLeftAndStopAtWhatPrints)
{
    namespace L = vel::limiti;
    const std::string lungo = "DE LA CRUZ RODRIGUEZ MARIA DEL CARMEN DE LOS ANGELES Y SANT'ANNA DEI MONTI DI PIETÀ";
    cliente("01", 1, "000001", lungo);
    vel::dich().AnaCod = "000001";
    vel::F9ANA f;
    mostra(&f);
    vel::EditorAnagrafica &e = *f.editor();

    // The stored name, longer than the documents print: shown whole, and
    // the line under the box says by how much.
    EXPECT_EQ(e.varag->text().toStdString(), lungo);
    QTest::mouseClick(e.varag, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), e.varag);
    const int caratteri = static_cast<int>(QString::fromStdString(lungo).size());
    EXPECT_EQ(riga(e.varag), "Caratteri in eccesso: " + std::to_string(caratteri - L::ARAG));
    // Saved untouched, it stays whole.
    QTest::mouseClick(e.bRegistra1[0], Qt::LeftButton);
    EXPECT_EQ(valore("SELECT ARAG FROM ANAGRAFE WHERE ACOD = '000001'"), lungo) << boxes.lastText();

    // Typed anew, it stops where the documents stop.
    e.varag->setFocus(Qt::MouseFocusReason);
    e.varag->selectAll();
    QTest::keyClicks(e.varag, "ROSSI BIANCHI DELL'ACQUA SANTACROCE NICCOLO GIOVANNI BATTISTA MARIA");
    EXPECT_EQ(e.varag->text().size(), L::ARAG);
    EXPECT_EQ(riga(e.varag), "Caratteri disponibili: 0");

    // A town typed by hand (no municipality's name begins so, nothing is
    // proposed) stops at the mandate's field.
    const std::string citta = "XQUAGLIA DI SOTTO SULLE RIVE DEL FIUME GRANDE";
    e.varloca->setFocus(Qt::MouseFocusReason);
    e.varloca->selectAll();
    QTest::keyClicks(e.varloca, QString::fromStdString(citta));
    EXPECT_EQ(e.varloca->text().toStdString(), citta.substr(0, L::ARLOCA));
    EXPECT_EQ(riga(e.varloca), "Caratteri disponibili: 0");
    EXPECT_TRUE(riga(e.varag).empty());

    // The issuing authority, on its tab.
    e.AnaTab->setCurrentIndex(1);
    e.vadocaut->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(e.vadocaut, "COMUNE DI ROMA");
    EXPECT_EQ(riga(e.vadocaut), "Caratteri disponibili: " + std::to_string(L::ADOCAUT - 14));
}
