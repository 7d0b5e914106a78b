// A one-line box the user leaves shows the beginning of its text, and the
// boxes' own filters leave a box alone while it is being destroyed. Driven
// with real key presses and clicks in windows shown offscreen.
//
// The destruction cases are checked for their effect here; the undefined
// behaviour they once had (a filter casting or calling a half-destroyed
// box) is what scripts/sanitize.sh finds when it runs them.
#include "common/cform.h"
#include "common/digitazione.h"

#include "support/finestra_di_caselle.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "support/digita.h"

#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace {

using Finestra = veltest::FinestraDiCaselle;

// 120 characters as a user types a nature or a purpose: accents, an
// apostrophe, the euro sign; its end differs from its beginning.
QString lungo()
{
    QString s = QString::fromUtf8("COMPRAVENDITA DELL'IMMOBILE DI PROPRIETÀ DELLA SOCIETÀ PER L'ESERCIZIO € ");
    while (s.size() < 112)
        s += u'X';
    return s + QStringLiteral(" FINE 01");
}

// The editor a box types into: the box itself, or an editable combo box's.
QLineEdit *editor(QWidget *w)
{
    if (auto *c = qobject_cast<QComboBox *>(w))
        return c->lineEdit();
    return qobject_cast<QLineEdit *>(w);
}

// Where the box shows its cursor, in the box's pixels.
int xCursore(QLineEdit *e)
{
    return e->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
}

struct Caso {
    const char *nome;
    std::function<QWidget *(Finestra &)> crea;
};

void PrintTo(const Caso &c, std::ostream *os) { *os << c.nome; }

const Caso kCasi[] = {
    {"OneLineBox", [](Finestra &f) { return f.aggiungi<QLineEdit>("OPNatura"); }},
    {"EditableCombo",
     [](Finestra &f) {
         auto *c = f.aggiungi<QComboBox>("VOPNATURA");
         c->setEditable(true);
         c->addItems({"Incarico", "Mandato"});
         c->setCurrentIndex(-1);
         return c;
     }},
};

class UscitaCasella : public ::testing::TestWithParam<Caso> {
protected:
    void SetUp() override
    {
        casella = GetParam().crea(finestra);
        casella->setFixedWidth(160);
        dopo = finestra.aggiungi<QLineEdit>("OPScopo");
        finestra.mostra(QSize(400, 300));
        e = editor(casella);
        ASSERT_TRUE(e);
    }

    // A click into the box and 120 characters typed: the box shows their end.
    void digitaLungo()
    {
        QTest::mouseClick(e, Qt::LeftButton);
        ASSERT_TRUE(e->hasFocus());
        veltest::digita(QApplication::focusWidget(), lungo());
        ASSERT_EQ(e->text(), lungo());
        ASSERT_EQ(e->cursorPosition(), lungo().size());
        ASSERT_GT(xCursore(e), e->width() / 2);
    }

    Finestra finestra;
    QWidget *casella = nullptr;
    QLineEdit *e = nullptr;
    QLineEdit *dopo = nullptr;
};

// Tab, or a click on another box: the box shows the first characters of
// what the user typed, not its end.
TEST_P(UscitaCasella, ABoxTheUserLeavesShowsItsBeginning)
{
    digitaLungo();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(dopo->hasFocus());
    EXPECT_EQ(e->cursorPosition(), 0);
    EXPECT_LT(xCursore(e), e->width() / 4);
    EXPECT_EQ(e->text(), lungo());

    // Back with Shift+Tab the whole text is selected, as Qt does; a click
    // elsewhere then leaves it showing its beginning again.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_TRUE(e->hasFocus());
    EXPECT_EQ(e->selectedText(), lungo());
    QTest::mouseClick(dopo, Qt::LeftButton);
    EXPECT_TRUE(dopo->hasFocus());
    EXPECT_EQ(e->cursorPosition(), 0);
    EXPECT_LT(xCursore(e), e->width() / 4);
}

// Another window taking the focus for a while (a message box) is no leave:
// the user comes back to the box where the cursor was. A box the user left
// and that code then focuses (a field reported in error) puts the cursor
// back where the user left it.
TEST_P(UscitaCasella, OnlyLeavingTheBoxMovesItsCursor)
{
    digitaLungo();
    QWidget altra;
    altra.resize(200, 100);
    altra.show();
    altra.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&altra));
    EXPECT_EQ(e->cursorPosition(), lungo().size());
    finestra.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&finestra));
    EXPECT_TRUE(e->hasFocus());
    EXPECT_EQ(e->cursorPosition(), lungo().size());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(e->cursorPosition(), 0);
    casella->setFocus();
    EXPECT_EQ(e->cursorPosition(), lungo().size());
    QTest::keyClicks(QApplication::focusWidget(), "Z");
    EXPECT_EQ(e->text(), lungo() + "Z");
}

INSTANTIATE_TEST_SUITE_P(Caselle, UscitaCasella, ::testing::ValuesIn(kCasi),
                         [](const ::testing::TestParamInfo<Caso> &i) { return std::string(i.param.nome); });

// Boxes destroyed while they have the focus, one by one while their window
// stays and with their window: the filters of the boxes (the beginning
// shown on leaving, the colours and capitals of a wrapped box) see the
// box's last focus change while it is half destroyed, and leave it alone.
// The window goes on working.
TEST(FiltriInChiusura, ABoxDestroyedWithTheFocusIsLeftAlone)
{
    for (bool conCForm : {false, true}) {
        SCOPED_TRACE(conCForm ? "wrapped" : "not wrapped");
        auto finestra = std::make_unique<Finestra>();
        auto *riga = finestra->aggiungi<QLineEdit>("vOPDES");
        auto *combo = finestra->aggiungi<QComboBox>("vOPSCOPO");
        combo->setEditable(true);
        auto *note = finestra->aggiungi<QPlainTextEdit>("vNOTE");
        auto *resta = finestra->aggiungi<QLineEdit>("varag");
        auto *ultima = finestra->aggiungi<QLineEdit>("vacf");
        std::unique_ptr<vel::CForm> cform;
        if (conCForm) {
            cform = std::make_unique<vel::CForm>();
            cform->SetVbForm(finestra.get());
        }
        finestra->mostra(QSize(400, 300));
        for (QWidget *w : std::initializer_list<QWidget *>{riga, combo, note}) {
            QTest::mouseClick(w == combo ? combo->lineEdit() : w, Qt::LeftButton);
            ASSERT_TRUE(w->hasFocus());
            veltest::digita(QApplication::focusWidget(), lungo());
            delete w;
            QCoreApplication::processEvents();
        }
        QTest::mouseClick(resta, Qt::LeftButton);
        QTest::keyClicks(resta, "rossi mario");
        QTest::keyClick(resta, Qt::Key_Tab);
        EXPECT_TRUE(ultima->hasFocus());
        EXPECT_EQ(resta->text(), conCForm ? "ROSSI MARIO" : "rossi mario");
        EXPECT_EQ(resta->cursorPosition(), 0);
        // And the whole window, a box in it with the focus.
        QTest::mouseClick(resta, Qt::LeftButton);
        QTest::keyClicks(resta, " srl");
        finestra.reset();
        QCoreApplication::processEvents();
    }
}

} // namespace
