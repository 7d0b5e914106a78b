// The operations window as a user meets it, shown on the screen and driven
// with real key presses and clicks: Tab in the description, what the
// registration check trims, the buttons' pictures, the list's headers and
// order.
#include "fixture.h"

#include "common/cform.h"
#include "mainwindow/f0.h"
#include "operations/registrazione.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidgetItemIterator>

using namespace veltest;
using vel::dich;

namespace {

class OperazioniAVideoTest : public OperazioniTest {
protected:
    // The window shown and active, as the user has it.
    vel::F1OPERA &mostra()
    {
        auto &f = apri();
        f.resize(1200, 680);
        f.show();
        f.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
        return f;
    }
    static QWidget *fuoco() { return QApplication::focusWidget(); }
};

// The text a header needs to show whole: its text in the header's font and
// the style's margins on both sides.
int larghezzaTitolo(const QTreeWidget *lista, int c)
{
    const QHeaderView *h = lista->header();
    return QFontMetrics(h->font()).horizontalAdvance(lista->headerItem()->text(c))
        + 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
}

} // namespace

TEST_F(OperazioniAVideoTest, TabLeavesEveryMultiLineBoxAndTheSavedDescriptionHoldsNoTab)
{
    inserisci(1, "2106401", "05/03/2021", "");
    auto &f = mostra();
    const std::vector<QWidget *> multiriga = [&] {
        std::vector<QWidget *> v;
        for (QWidget *w : f.findChildren<QWidget *>())
            if (qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QTextEdit *>(w))
                v.push_back(w);
        return v;
    }();
    ASSERT_FALSE(multiriga.empty());

    // The description: typed, then Tab; Shift+Tab comes back to it.
    QTest::mouseClick(f.vOPDES->viewport(), Qt::LeftButton);
    ASSERT_EQ(fuoco(), f.vOPDES);
    QTest::keyClicks(fuoco(), "villa al mare");
    QTest::keyClick(fuoco(), Qt::Key_Tab);
    EXPECT_NE(fuoco(), f.vOPDES);
    EXPECT_EQ(f.vOPDES->toPlainText(), "VILLA AL MARE");
    QTest::keyClick(fuoco(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(fuoco(), f.vOPDES);
    QTest::keyClick(fuoco(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_NE(fuoco(), f.vOPDES);
    EXPECT_FALSE(f.vOPDES->toPlainText().contains('\t'));

    // Saved with the window's save button: no tab reaches OPDES.
    QTest::mouseClick(f.bRegistra1, Qt::LeftButton);
    EXPECT_EQ(valore("SELECT OPDES FROM OPERAZIONI WHERE OPROG = 1"), "VILLA AL MARE");

    // Every other multi-line box of the window takes no tab either.
    for (QWidget *w : multiriga) {
        SCOPED_TRACE(w->objectName().toStdString());
        if (!w->isVisible() || !w->isEnabled())
            continue;
        w->setFocus(Qt::MouseFocusReason);
        ASSERT_EQ(fuoco(), w);
        QTest::keyClick(w, Qt::Key_Tab);
        EXPECT_NE(fuoco(), w);
        EXPECT_FALSE(vel::leggiTesto(w).find('\t') != std::string::npos);
    }
}

// An operation whose stored texts are longer than anything typed into the
// window (a long description, nature and purpose, parties with names of 120
// characters) saves unchanged with the window's save button.
TEST_F(OperazioniAVideoTest, LongerStoredValuesSaveUnchanged)
{
    const std::string nome(120, 'R');
    db().execute("UPDATE ANAGRAFE SET ARAG = ? WHERE ACOD = '000001'", {nome});
    inserisci(1, "2106401", "05/03/2021", "", "|000001", "|000003");
    std::string descrizione = "COMPRAVENDITA DI VILLA CON GIARDINO";
    while (descrizione.size() < 400)
        descrizione += " E BOX AUTO IN VIA DEI MILLE";
    const std::string natura = "MANDATO CON RAPPRESENTANZA A VENDERE CONFERITO DA TUTTI I COMPROPRIETARI";
    const std::string scopo = "ESIGENZE DI FAMIGLIA PER ACQUISTO DELLA PRIMA CASA DI ABITAZIONE IN ITALIA";
    db().execute("UPDATE OPERAZIONI SET OPDES = ?, OPNATURA = ?, OPSCOPO = ? WHERE OPROG = 1",
                 {descrizione, natura, scopo});
    const char *colonne = "SELECT OPDES || '|' || TRIM(OPNATURA) || '|' || TRIM(OPSCOPO) || '|' || OPCDV || '|' || "
                          "OPCDC FROM OPERAZIONI WHERE OPROG = 1";
    const std::string prima = valore(colonne);

    auto &f = mostra();
    EXPECT_EQ(f.vOPDES->toPlainText().toStdString(), descrizione);
    EXPECT_EQ(f.VOPNATURA->currentText().trimmed().toStdString(), natura);
    QTest::mouseClick(f.vOPDES->viewport(), Qt::LeftButton);
    QTest::keyClick(fuoco(), Qt::Key_Tab);
    QTest::mouseClick(f.bRegistra1, Qt::LeftButton);
    EXPECT_EQ(valore(colonne), prima) << boxes.lastText();
    EXPECT_EQ(conta("SELECT COUNT(*) FROM OPERAZIONI"), 1);
}

TEST_F(OperazioniAVideoTest, RegistrationCheckTrimsEveryBoxOfTheWindowButNotTheMainWindows)
{
    inserisci(1, "2106401", "05/03/2021", "VENDITA", "|000001", "|000003");
    vel::F0 f0;
    vel::RegistraFinestreOperazioni();
    f0.resize(1280, 800);
    f0.show();
    f0.ComboCerca()->setEditText(vel::F0::TestoCerca);
    auto *f = qobject_cast<vel::F1OPERA *>(f0.ApriArchivio("F1OPERA"));
    ASSERT_TRUE(f);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f0));
    QTest::mouseClick(f->PB[3], Qt::LeftButton);
    ASSERT_EQ(f->TabCorrente(), 3);

    // Blanks around the operation's own boxes and the registration's; the
    // amount is left at zero, so the check stops and what it trimmed stays.
    f->VOPNATURA->setEditText("  Mandato  ");
    f->vOPSCOPO->setEditText(" Esigenze di famiglia ");
    f->vOPDES->setPlainText("  VENDITA  ");
    f->reg->vtmp->setText("  BONIFICO ");
    f->reg->vnote->setText(" NOTA ");
    f->reg->VCAU->setEditText(" 8299 Altro Contratto  ");
    f->reg->vimp->setText("0,00");
    boxes.clear();
    QTest::mouseClick(f->reg->bregistraAUI, Qt::LeftButton);
    EXPECT_EQ(boxes.lastText(), "Importo errato");
    EXPECT_EQ(conta("SELECT COUNT(*) FROM REGAUI"), 0);
    EXPECT_EQ(f->VOPNATURA->currentText(), "Mandato");
    EXPECT_EQ(f->vOPSCOPO->currentText(), "Esigenze di famiglia");
    EXPECT_EQ(f->vOPDES->toPlainText(), "VENDITA");
    EXPECT_EQ(f->reg->vtmp->text(), "BONIFICO");
    EXPECT_EQ(f->reg->vnote->text(), "NOTA");
    EXPECT_EQ(f->reg->VCAU->currentText(), "8299 Altro Contratto");
    // The main window's search box keeps its placeholder, blanks included.
    EXPECT_EQ(f0.ComboCerca()->currentText(), vel::F0::TestoCerca);
    f0.close();
}

TEST_F(OperazioniAVideoTest, EveryPictureButtonShowsItsPicture)
{
    inserisci(1, "2106401", "05/03/2021", "VENDITA", "|000001", "|000003");
    auto &f = mostra();
    for (int tab : {1, 2, 3}) {
        QTest::mouseClick(f.PB[tab], Qt::LeftButton);
        ASSERT_EQ(f.TabCorrente(), tab);
        for (QPushButton *b : f.findChildren<QPushButton *>()) {
            if (b->isVisible()) {
                EXPECT_TRUE(!b->text().trimmed().isEmpty() || !b->icon().isNull()) << b->objectName().toStdString();
            }
        }
    }
    // The currency look-up among them, and it still looks up.
    ASSERT_TRUE(f.reg->rdiv->isVisible());
    EXPECT_FALSE(f.reg->rdiv->icon().isNull());
    scelta = "978";
    QTest::mouseClick(f.reg->rdiv, Qt::LeftButton);
    EXPECT_EQ(tabelleChieste.back(), "DIV");
}

TEST_F(OperazioniAVideoTest, ListHeadersAreWholeWithAnEmptyListAndManyOperationsKeepTheirOrder)
{
    auto &f = mostra();
    ASSERT_EQ(f.IGOPE->topLevelItemCount(), 0);
    for (int c = 0; c < f.IGOPE->columnCount(); ++c) {
        if (!f.IGOPE->isColumnHidden(c)) {
            EXPECT_GE(f.IGOPE->columnWidth(c), larghezzaTitolo(f.IGOPE, c)) << f.IGOPE->headerItem()->text(c).toStdString();
        }
    }
    // Twelve operations: newest number first, and the newest is shown,
    // whatever the order of their keys as texts.
    f.close();
    for (int i = 1; i <= 12; ++i)
        inserisci(i, "21064" + std::string(i < 10 ? "0" : "") + std::to_string(i), "05/03/2021",
                  "OPERAZIONE " + std::to_string(i));
    vel::F1OPERA::RigaCorrente = 0;
    auto &g = mostra();
    ASSERT_EQ(g.IGOPE->topLevelItemCount(), 12);
    EXPECT_EQ(colonnaLista(g.IGOPE, 1).front(), "2106412");
    EXPECT_EQ(colonnaLista(g.IGOPE, 1).back(), "2106401");
    EXPECT_EQ(g.vOPDES->toPlainText(), "OPERAZIONE 12");
    // A click on another row shows that operation.
    QTreeWidgetItem *terza = g.IGOPE->topLevelItem(2);
    QTest::mouseClick(g.IGOPE->viewport(), Qt::LeftButton, {}, g.IGOPE->visualItemRect(terza).center());
    EXPECT_EQ(g.vOPDES->toPlainText(), "OPERAZIONE 10");
}

// Every row of the operations list and of the parties' grids is 270 twips
// high, 19 pixels, whatever it shows: a registered operation's mark, a
// company's signatory and owners under it.
TEST_F(OperazioniAVideoTest, EveryRowOfTheListAndOfThePartiesIsNineteenPixelsHigh)
{
    inserisci(1, "2106401", "05/03/2021", "VENDITA", "|000002", "|000001");
    inserisci(2, "2106402", "05/03/2021", "LOCAZIONE", "|000003", "|000001", "|0|0|0|0|0|0|0|0", "0", "1");
    auto &f = mostra();
    ASSERT_EQ(f.IGOPE->topLevelItemCount(), 2);
    for (QTreeWidget *griglia : {f.IGOPE, f.IGVEN, f.IGCOM}) {
        SCOPED_TRACE(griglia->objectName().toStdString());
        griglia->expandAll();
        int righe = 0;
        for (QTreeWidgetItemIterator it(griglia); *it; ++it, ++righe)
            EXPECT_EQ(griglia->visualItemRect(*it).height(), 19) << (*it)->text(0).toStdString();
        EXPECT_GT(righe, 0);
    }
    // The operation whose seller is a company: its signatory and owners
    // stand under it, each row as high as the others.
    QTest::mouseClick(f.IGOPE->viewport(), Qt::LeftButton, {}, f.IGOPE->visualItemRect(f.IGOPE->topLevelItem(1)).center());
    f.IGVEN->expandAll();
    int righe = 0;
    for (QTreeWidgetItemIterator it(f.IGVEN); *it; ++it, ++righe)
        EXPECT_EQ(f.IGVEN->visualItemRect(*it).height(), 19) << (*it)->text(0).toStdString();
    EXPECT_GT(righe, 1);
}
