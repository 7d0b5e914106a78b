// The calendar FCale and Funzioni::ScegliData: the grid of a month, moving
// between months and years within 1500-2500, and how a date is handed back.
#include "finestre.h"
#include "platform/messagebox.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <vector>

namespace {

using namespace veltest;
using vel::FCale;

// The texts of the 37 day cells.
std::vector<std::string> celle(const FCale &c)
{
    // Reads the cells in the order of G, so index i of the result is cell i and can be compared
    // one for one with griglia.
    std::vector<std::string> r;
    for (QLabel *g : c.G)
        r.push_back(g->text().toStdString());
    return r;
}

// Cells "first" to "first + days - 1" hold 1 to days, every other is blank.
std::vector<std::string> griglia(int primo, int giorni)
{
    // Sized to 37 so that a different number of cells fails the comparison; unset cells stay empty
    // strings. Example: griglia(3, 29) puts "1" in cell 3 and "29" in cell 31, leaving 0-2 and
    // 32-36 blank.
    std::vector<std::string> r(37);
    for (int g = 1; g <= giorni; ++g)
        r[primo + g - 1] = std::to_string(g);
    return r;
}

// Shows a month through the window's own controls.
void mostra(FCale &c, int anno, int mese)
{
    // The year is set before the month row, in the order a user would pick them; the tests read
    // the grid straight after this, so changing the row alone has to redraw the cells.
    c.ImpostaAnno(anno);
    c.lstMESI->setCurrentRow(mese - 1);
}

TEST_F(FinestreTest, OpensOnTodaysMonthMondayFirst)
{
    FCale c;   // 18 March 2021
    EXPECT_EQ(c.windowTitle(), "Seleziona una data");
    // Wide enough for its whole title, the calendar inside.
    EXPECT_GE(c.width(), vel::larghezzaTitolo("Seleziona una data"));
    // The whole calendar area lies inside the window.
    EXPECT_TRUE(c.rect().contains(c.pctCAL->geometry()));
    EXPECT_EQ(c.lblMESE->text(), "Marzo");
    EXPECT_EQ(c.lblANNO->text(), "2021");
    EXPECT_FALSE(c.lstMESI->isVisible());
    EXPECT_FALSE(c.NoPass);
    // Giorno holds today's day of the month.
    EXPECT_EQ(c.Giorno, 18);
    std::vector<std::string> iniziali;
    for (QLabel *l : c.GL)
        iniziali.push_back(l->text().toStdString());
    EXPECT_EQ(iniziali, (std::vector<std::string>{"L", "M", "M", "G", "V", "S", "D"}));
    // 1 March 2021 was a Monday: "1" stands in Monday's column.
    EXPECT_EQ(celle(c), griglia(0, 31));
    // The first cell sits straight under the first initial, so cell 0 is Monday's column.
    EXPECT_EQ(c.G[0]->x(), c.GL[0]->x());
    // The frame sits on today: day 18 with the first in cell 0 is cell 0 + 18 - 1 = 17.
    EXPECT_EQ(c.CellaCornice(), 17);
    // MyDate stays empty until a day is clicked.
    EXPECT_EQ(c.MyDate->text(), "");
    std::vector<std::string> mesi;
    for (int i = 0; i < c.lstMESI->count(); ++i)
        mesi.push_back(c.lstMESI->item(i)->text().toStdString());
    EXPECT_EQ(mesi.front(), "Gennaio");
    EXPECT_EQ(mesi.back(), "Dicembre");
}

// primo is the cell holding day 1, which is the weekday of the first counted from Monday as 0;
// giorni is the month's length.
struct Mese {
    int anno, mese, primo, giorni;
};
// Names each case in test output as year-month.
void PrintTo(const Mese &c, std::ostream *os)
{
    *os << c.anno << "-" << c.mese;
}


class MeseTest : public FinestreTest, public ::testing::WithParamInterface<Mese> {};

TEST_P(MeseTest, DrawsTheDaysFromTheWeekdayOfTheFirst)
{
    FCale c;
    mostra(c, GetParam().anno, GetParam().mese);
    EXPECT_EQ(celle(c), griglia(GetParam().primo, GetParam().giorni));
}

// Cells used run from primo to primo + giorni - 1: leap February 2024 ends in cell 3 + 29 - 1 =
// 31, and August 2021 in cell 6 + 31 - 1 = 36. The years 1500 and 2500 are the ends of the range.
INSTANTIATE_TEST_SUITE_P(Mesi, MeseTest,
                         ::testing::Values(Mese{2024, 2, 3, 29},    // leap February from a Thursday
                                           Mese{2023, 2, 2, 28},
                                           Mese{2021, 8, 6, 31},    // Sunday start fills the last cell
                                           Mese{2021, 12, 2, 31},
                                           Mese{1500, 1, 0, 31},
                                           Mese{2500, 12, 2, 31}),
                         [](const auto &info) {
                             // Gives test names such as 2024_2.
                             return std::to_string(info.param.anno) + "_" + std::to_string(info.param.mese);
                         });

// A start month, the arrow to press (forward when avanti is true), and the year and month expected
// afterwards.
struct Passo {
    const char *nome;
    int anno, mese;
    bool avanti;
    int annoDopo, meseDopo;
};
void PrintTo(const Passo &c, std::ostream *os)
{
    *os << c.nome;
}


class PassoTest : public FinestreTest, public ::testing::WithParamInterface<Passo> {};

TEST_P(PassoTest, ArrowsMoveByOneMonthWithinTheYears)
{
    const Passo &p = GetParam();
    FCale c;
    mostra(c, p.anno, p.mese);
    // Command3 steps forward and Command2 back.
    QTest::mouseClick(p.avanti ? c.Command3 : c.Command2, Qt::LeftButton);
    EXPECT_EQ(c.Anno(), p.annoDopo);
    EXPECT_EQ(c.Mese(), p.meseDopo);
    EXPECT_EQ(c.lblANNO->text().toInt(), p.annoDopo);
    // The month label must show the same text as the list's row for the new month.
    EXPECT_EQ(c.lblMESE->text(), c.lstMESI->item(p.meseDopo - 1)->text());
}

// At January 1500 the back arrow and at December 2500 the forward arrow leave the month as it was;
// January and December cross into the next or previous year.
INSTANTIATE_TEST_SUITE_P(Frecce, PassoTest,
                         ::testing::Values(Passo{"BackFromJanuary", 2021, 1, false, 2020, 12},
                                           Passo{"BackFromFebruary", 2021, 2, false, 2021, 1},
                                           Passo{"BackStopsAt1500", 1500, 1, false, 1500, 1},
                                           Passo{"OnFromDecember", 2021, 12, true, 2022, 1},
                                           Passo{"OnStopsAt2500", 2500, 12, true, 2500, 12},
                                           Passo{"OnWithinTheYear", 2021, 3, true, 2021, 4}),
                         [](const auto &info) { return std::string(info.param.nome); });

TEST_F(FinestreTest, TheScrollBarsUpperArrowRaisesTheYear)
{
    FCale c;
    // A single step towards the minimum raises the year, 2021 to 2022, so the bar runs upside
    // down: its minimum end is 2500 and its maximum end 1500, as the next two steps check.
    c.VScroll1->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(c.Anno(), 2022);
    EXPECT_EQ(c.lblANNO->text(), "2022");
    // The month stays March while the year changes, and the grid is redrawn for it.
    EXPECT_EQ(celle(c), griglia(1, 31));   // March 2022 began on a Tuesday
    c.VScroll1->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(c.Anno(), 2500);
    c.VScroll1->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(c.Anno(), 1500);
    // A click on the year goes back to the current one.
    QTest::mouseClick(c.lblANNO, Qt::LeftButton);
    EXPECT_EQ(c.Anno(), 2021);
}

TEST_F(FinestreTest, TheMonthListPicksAMonth)
{
    FCale c;
    // Shown first, because a child reports itself visible only while its window is shown.
    c.show();
    QTest::mouseClick(c.cmdMESI, Qt::LeftButton);
    EXPECT_TRUE(c.lstMESI->isVisible());
    // A click on the month label closes the open list, and the next click opens it again.
    QTest::mouseClick(c.lblMESE, Qt::LeftButton);
    EXPECT_FALSE(c.lstMESI->isVisible());
    QTest::mouseClick(c.lblMESE, Qt::LeftButton);
    QListWidgetItem *giugno = c.lstMESI->item(5);
    // Clicks the centre of June's row in viewport coordinates; rows are 0-based, so row 5 is June.
    QTest::mouseClick(c.lstMESI->viewport(), Qt::LeftButton, {}, c.lstMESI->visualItemRect(giugno).center());
    EXPECT_EQ(c.lblMESE->text(), "Giugno");
    EXPECT_FALSE(c.lstMESI->isVisible());
    // June 2021 starts on a Tuesday: 30 days from cell 1 to cell 30.
    EXPECT_EQ(celle(c), griglia(1, 30));
}

TEST_F(FinestreTest, TheFrameKeepsItsDayAndMayStandOnABlankCell)
{
    // Today becomes 31 March 2021, so the frame starts on cell 0 + 31 - 1 = 30.
    vel::Clock::setFixed(2021, 3, 31);
    FCale c;
    EXPECT_EQ(c.CellaCornice(), 30);
    // 7 pixels left of the 18 a day's number is drawn in (the cell's right
    // edge), 3 above.
    EXPECT_EQ(c.Shape1->pos(), QPoint(c.G[30]->geometry().right() + 1 - 18 - 7, c.G[30]->y() - 3));
    // Moving to April keeps day 31 rather than clamping it to 30.
    QTest::mouseClick(c.Command3, Qt::LeftButton);
    // April 2021 runs from cell 3 to 32; day 31 would be cell 33.
    EXPECT_EQ(c.CellaCornice(), 33);
    EXPECT_EQ(c.G[33]->text(), "");
}

TEST_F(FinestreTest, ClickingABlankCellDoesNothing)
{
    FCale c;
    // In March 2021 cells 31-36 are blank, so cell 36 holds no day.
    QTest::mouseClick(c.G[36], Qt::LeftButton);
    EXPECT_EQ(c.MyDate->text(), "");
    EXPECT_EQ(c.CellaCornice(), 17);
    QTest::mouseDClick(c.G[36], Qt::LeftButton);
    // Even a double click on a blank cell does not accept the dialog.
    EXPECT_EQ(c.result(), QDialog::Rejected);
    EXPECT_EQ(c.dataScelta(), "");
}

// ---- Handing a date back through ScegliData ----------------------------------------------

class ScegliDataTest : public FinestreTest {
protected:
    void SetUp() override
    {
        FinestreTest::SetUp();
        // Pre-filled so that each test can tell whether ScegliData wrote into the box.
        casella.setText("01/01/2000");
    }
    void scegli(std::function<void(FCale *)> azione)
    {
        // The action runs once the calendar opens; ScegliData returns after the dialog is over, so
        // the box can be read straight after.
        quandoAperto<FCale>(std::move(azione));
        vel::Funzioni::ScegliData(&casella);
    }
    QLineEdit casella;
};

TEST_F(ScegliDataTest, ADoubleClickOnFiveGivesTheFifth)
{
    std::string scelta;
    scegli([&scelta](FCale *c) {
        // With March 2021 starting in cell 0, cell 4 is day 5; the date comes back as dd/mm/yyyy.
        QTest::mouseDClick(c->G[4], Qt::LeftButton);
        scelta = c->dataScelta();
    });
    EXPECT_EQ(scelta, "05/03/2021");
    EXPECT_EQ(casella.text(), "05/03/2021");
}

TEST_F(ScegliDataTest, EnterGivesTheDayLastClickedEvenInAnotherMonth)
{
    scegli([](FCale *c) {
        QTest::mouseClick(c->G[4], Qt::LeftButton);
        // The forward arrow moves to April after the click, yet Return still gives 5 March: the
        // clicked date is kept, not rebuilt from the month on show.
        QTest::mouseClick(c->Command3, Qt::LeftButton);
        QTest::keyClick(c->pctCAL, Qt::Key_Return);
    });
    EXPECT_EQ(casella.text(), "05/03/2021");
}

// A named way of ending the calendar that must write nothing.
struct SenzaData {
    const char *nome;
    std::function<void(FCale *)> azione;
};
void PrintTo(const SenzaData &c, std::ostream *os)
{
    *os << c.nome;
}


class SenzaDataTest : public ScegliDataTest, public ::testing::WithParamInterface<SenzaData> {};

TEST_P(SenzaDataTest, LeavesTheBoxAsItWas)
{
    // A date chosen for another box before does not leak into this one.
    QLineEdit altra;
    // Cell 6 is 7 March 2021.
    quandoAperto<FCale>([](FCale *c) { QTest::mouseDClick(c->G[6], Qt::LeftButton); });
    vel::Funzioni::ScegliData(&altra);
    EXPECT_EQ(altra.text(), "07/03/2021");
    scegli(GetParam().azione);
    EXPECT_EQ(casella.text(), "01/01/2000");
}

INSTANTIATE_TEST_SUITE_P(
    Uscite, SenzaDataTest,
    ::testing::Values(SenzaData{"EnterRightAfterOpening", [](FCale *c) { QTest::keyClick(c->pctCAL, Qt::Key_Return); }},
                      SenzaData{"SpaceRightAfterOpening", [](FCale *c) { QTest::keyClick(c->pctCAL, Qt::Key_Space); }},
                      SenzaData{"EscAfterAClick",
                                [](FCale *c) {
                                    QTest::mouseClick(c->G[9], Qt::LeftButton);
                                    QTest::keyClick(c->pctCAL, Qt::Key_Escape);
                                }},
                      SenzaData{"CloseBoxAfterAClick",
                                [](FCale *c) {
                                    QTest::mouseClick(c->G[9], Qt::LeftButton);
                                    c->close();
                                }}),
    [](const auto &info) { return std::string(info.param.nome); });

TEST_F(FinestreTest, TheCallersWindowClosingDuringTheCalendarEndsIt)
{
    // The box is a child of chiamante, so deleting chiamante deletes the box too.
    auto *chiamante = new QWidget;
    auto *casella = new QLineEdit(chiamante);
    // Both QPointers turn null when their object is destroyed, which is how the test sees that the
    // two windows are gone.
    QPointer<QWidget> finestra(chiamante);
    QPointer<FCale> calendario;
    bool aperto = false;
    quandoAperto<FCale>([&](FCale *c) {
        aperto = true;
        calendario = c;
        // A date is clicked, then the window goes before it is handed back.
        QTest::mouseClick(c->G[9], Qt::LeftButton);
        // Deleted while the calendar is still running modally.
        delete chiamante;
    });
    vel::Funzioni::ScegliData(casella); // returns, with nothing to write into
    ASSERT_TRUE(aperto);
    EXPECT_TRUE(finestra.isNull());
    EXPECT_TRUE(calendario.isNull()) << "the calendar outlived its caller's window";
    // No modal window is left running afterwards.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(ScegliDataTest, TheHookAnswersInPlaceOfTheWindow)
{
    QWidget *chiesta = nullptr;
    // While a hook is set no window opens: the hook gets the box and its string is written into
    // it.
    vel::Funzioni::setScegliDataHook([&](QWidget *w) {
        chiesta = w;
        return std::string("29/02/2024");
    });
    vel::Funzioni::ScegliData(&casella);
    EXPECT_EQ(chiesta, &casella);
    EXPECT_EQ(casella.text(), "29/02/2024");

    // An empty answer from the hook leaves the box holding the previous date.
    vel::Funzioni::setScegliDataHook([](QWidget *) { return std::string(); });
    vel::Funzioni::ScegliData(&casella);
    EXPECT_EQ(casella.text(), "29/02/2024");
}

} // namespace
