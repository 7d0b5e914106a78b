// The agencies window as the user types: the agency's name, street and
// town print on every document, so their boxes take no more than the
// documents print whole and say how many characters are left.
#include "agencies/fagenzia.h"
#include "common/caratteri_disponibili.h"
#include "common/limiti_stampa.h"
#include "fixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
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
    static std::string riga(const QWidget *casella)
    {
        const QLabel *l = EtichettaDisponibili(casella);
        return l && l->isVisible() ? l->text().toStdString() : std::string();
    }
};

} // namespace

TEST_F(FAGENZIACaratteriTest, NameStreetAndTownStopAtWhatTheDocumentsPrint)
{
    FAGENZIA f;
    f.resize(1280, 700);
    f.show();
    QApplication::setActiveWindow(&f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    f.NuovoRec();
    struct Caso {
        QLineEdit *casella;
        const char *testo;
        int limite;
    } casi[] = {
        {f.torag, "IMMOBILIARE DELL'ANTICO PORTO DI SANT'ELPIDIO A MARE S.R.L. UNIPERSONALE", std::min(50, limiti::ORAG)},
        {f.toindi, "VIA DEL SANTUARIO DELLA MADONNA DI SAN LUCA 112/B", limiti::OINDI},
        {f.toloca, "SAN GIOVANNI IN PERSICETO DI SOTTO", limiti::OLOCA},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.casella->objectName().toStdString());
        c.casella->setFocus(Qt::MouseFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), c.casella);
        EXPECT_EQ(riga(c.casella), "Caratteri disponibili: " + std::to_string(c.limite));
        QTest::keyClicks(c.casella, c.testo);
        EXPECT_EQ(c.casella->text().toStdString(), std::string(c.testo).substr(0, static_cast<size_t>(c.limite)));
        EXPECT_EQ(riga(c.casella), "Caratteri disponibili: 0");
    }
}
