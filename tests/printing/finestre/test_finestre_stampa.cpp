// The print dialog and the operations window as the user meets them, with
// real clicks and keys: a caption that turns bold moves nothing under the
// pointer; "Natura" and "Scopo" typed longer than their boxes show their
// beginning once the user leaves them; the print buttons of two parties
// whose long names differ only at the end are told apart, each carrying its
// whole name in its tooltip.
#include "printing/fixture.h"

#include "operations/f1opera.h"
#include "support/digita.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTreeWidget>

#include <map>

namespace veltest {
namespace {

// 120 characters: accents, apostrophes, the euro sign.
QString lungo(const std::string &inizio, const std::string &fine = "")
{
    QString s = QString::fromStdString(inizio + " DELL'ALTA VALLE DEL TEVERE È SOCIETÀ € ");
    const QString coda = QString::fromStdString(fine);
    while (s.size() < 120 - coda.size())
        s += u'X';
    return s + coda;
}

// Where each visible control of the window is, in the window's pixels.
std::map<std::string, QRect> posti(const QWidget *finestra)
{
    std::map<std::string, QRect> r;
    for (const QWidget *w : finestra->findChildren<QWidget *>())
        if (w->isVisibleTo(finestra) && !w->objectName().isEmpty())
            r[w->objectName().toStdString()] = QRect(w->mapTo(finestra, QPoint(0, 0)), w->size());
    return r;
}

// A click on a check box's square, as a user ticks it.
void spunta(QCheckBox *c)
{
    QStyleOptionButton o;
    o.initFrom(c);
    const QRect quadrato = c->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &o, c);
    QTest::mouseClick(c, Qt::LeftButton, Qt::NoModifier, quadrato.center());
    QCoreApplication::processEvents();   // the layout follows a new size at once
}

class FinestreStampa : public StampaTest {
protected:
    void TearDown() override
    {
        operazioni.reset();
        StampaTest::TearDown();
    }

    vel::F1OPERA &apriOperazioni()
    {
        vel::F1OPERA::RigaCorrente = 0;
        operazioni = std::make_unique<vel::F1OPERA>();
        operazioni->resize(1280, 760);
        operazioni->show();
        operazioni->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(operazioni.get()));
        return *operazioni;
    }

    // A click into the box (an editable combo box's editor) and `testo`
    // typed, then Tab: the editor the user typed into.
    static QLineEdit *digitaEEsci(QWidget *casella, const QString &testo)
    {
        auto *e = qobject_cast<QLineEdit *>(casella);
        if (auto *c = qobject_cast<QComboBox *>(casella))
            e = c->lineEdit();
        if (!e)
            return nullptr;
        QTest::mouseClick(e, Qt::LeftButton);
        e->selectAll();
        digita(QApplication::focusWidget(), testo);
        EXPECT_EQ(e->text(), testo);
        EXPECT_EQ(e->cursorPosition(), testo.size());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_FALSE(e->hasFocus());
        return e;
    }

    std::unique_ptr<vel::F1OPERA> operazioni;
};

// Ticking "Fascicolo Cliente (FC)" turns its caption bold; "Check List..."
// and "Tolve" stay where they were, so a click aimed at "Tolve" still ticks
// "Tolve". The same for every document box and the collaborator's box.
TEST_F(FinestreStampa, ACaptionTurningBoldMovesNothing)
{
    auto d = dialogo("000001");
    d->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
    const QPoint tolve = d->chkTolve->mapTo(d.get(), d->chkTolve->rect().center());
    const auto prima = posti(d.get());

    ASSERT_FALSE(d->CK[0]->isChecked());
    spunta(d->CK[0]);
    EXPECT_TRUE(d->CK[0]->isChecked());
    EXPECT_TRUE(d->CK[0]->font().bold());
    EXPECT_EQ(posti(d.get()), prima);
    EXPECT_EQ(d->childAt(tolve), d->chkTolve);

    for (int i : {4, 5, 6, 1, 0}) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(d->CK[i]->isEnabled());
        const bool era = d->CK[i]->isChecked();
        spunta(d->CK[i]);
        EXPECT_NE(d->CK[i]->isChecked(), era);
        EXPECT_EQ(d->CK[i]->font().bold(), d->CK[i]->isChecked());
        EXPECT_EQ(posti(d.get()), prima);
    }

    // The collaborator's box shows or hides its frame (what is below it
    // moves then), but keeps its own width.
    const int larghezza = d->StampaCollaboratore->width();
    spunta(d->StampaCollaboratore);
    EXPECT_EQ(d->StampaCollaboratore->font().bold(), d->StampaCollaboratore->isChecked());
    EXPECT_EQ(d->StampaCollaboratore->width(), larghezza);
}

// The operations window's tab buttons: the one in use is bold, and the
// buttons stay where they are as the user moves from tab to tab.
TEST_F(FinestreStampa, TheTabButtonsStayWhereTheyAre)
{
    auto &f = apriOperazioni();
    auto dove = [&] {
        std::vector<QRect> r;
        for (int i = 1; i <= 3; ++i)
            r.push_back(QRect(f.PB[i]->mapTo(&f, QPoint(0, 0)), f.PB[i]->size()));
        return r;
    };
    const auto prima = dove();
    for (int i : {2, 3, 1, 2}) {
        SCOPED_TRACE(i);
        QTest::mouseClick(f.PB[i], Qt::LeftButton);
        QCoreApplication::processEvents();
        for (int k = 1; k <= 3; ++k)
            EXPECT_EQ(f.PB[k]->font().bold(), k == f.TabCorrente());
        EXPECT_EQ(dove(), prima);
    }
    EXPECT_EQ(f.TabCorrente(), 2);
}

// "Natura" and "Scopo" typed longer than their boxes show their beginning
// once the user leaves them: in the operations window (editable combo
// boxes) and in the print dialog (one-line boxes).
TEST_F(FinestreStampa, NatureAndPurposeShowTheirBeginningOnceLeft)
{
    auto &f = apriOperazioni();
    // Longer than the boxes show.
    const QString natura = lungo("INCARICO DI MEDIAZIONE PER LA VENDITA", " N. 1").left(70);
    const QString scopo = lungo("ESIGENZE DI FAMIGLIA E TRASFERIMENTO", " N. 2").left(70);
    for (auto [casella, testo] : {std::pair{static_cast<QWidget *>(f.VOPNATURA), natura},
                                  std::pair{static_cast<QWidget *>(f.vOPSCOPO), scopo}}) {
        SCOPED_TRACE(casella->objectName().toStdString());
        QLineEdit *e = digitaEEsci(casella, testo);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->cursorPosition(), 0);
        EXPECT_LT(e->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x(), e->width() / 4);
    }

    auto d = dialogo("000001");
    d->show();
    d->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
    for (QLineEdit *casella : {d->OPNatura, d->OPScopo}) {
        SCOPED_TRACE(casella->objectName().toStdString());
        QLineEdit *e = digitaEEsci(casella, casella == d->OPNatura ? natura : scopo);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->cursorPosition(), 0);
        EXPECT_LT(e->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x(), e->width() / 4);
    }
}

// Two sellers whose 120-character names differ only in their last words:
// the print button of each shows something the other's does not, and its
// tooltip carries the whole name.
TEST_F(FinestreStampa, ThePrintButtonsOfTwoPartiesAreToldApart)
{
    const QString nord = lungo("IMMOBILIARE TIRRENICA", " SEDE DI NAPOLI");
    const QString sud = lungo("IMMOBILIARE TIRRENICA", " SEDE DI ANCONA");
    db().execute("INSERT INTO ANAGRAFE (OCOD, APROG, ACOD, ATP, ARAG) VALUES ('01', 30, '000030', 'PNF', ?)",
                 {nord.toStdString()});
    db().execute("INSERT INTO ANAGRAFE (OCOD, APROG, ACOD, ATP, ARAG) VALUES ('01', 31, '000031', 'PNF', ?)",
                 {sud.toStdString()});
    db().execute("UPDATE OPERAZIONI SET OPCDV = '|000030|000031'");
    auto &f = apriOperazioni();
    ASSERT_EQ(f.IGVEN->topLevelItemCount(), 2);

    std::vector<QImage> bottoni;
    for (int r = 0; r < 2; ++r) {
        QTreeWidgetItem *riga = f.IGVEN->topLevelItem(r);
        QTest::mouseClick(f.IGVEN->viewport(), Qt::LeftButton, Qt::NoModifier,
                          f.IGVEN->visualItemRect(riga).center());
        QCoreApplication::processEvents();
        const QString nome = r == 0 ? nord : sud;
        ASSERT_EQ(riga->text(1), nome);
        EXPECT_TRUE(f.cmdax[7]->toolTip().contains(nome)) << f.cmdax[7]->toolTip().toStdString();
        bottoni.push_back(f.cmdax[7]->grab().toImage());
    }
    ASSERT_EQ(bottoni[0].size(), bottoni[1].size());
    EXPECT_NE(bottoni[0], bottoni[1]) << "the two sellers' print buttons look the same";
}

} // namespace
} // namespace veltest
