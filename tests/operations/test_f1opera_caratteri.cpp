// The operations window's description, nature and purpose, as the user
// types them: taken whole, the line under the box saying how they stand in
// the documents, and a save refusing one no document prints whole.
#include "platform/testo_normale.h"
#include "platform/vbstring.h"
#include "support/linee_libere.h"
#include <QClipboard>
#include "fixture.h"

#include "common/caratteri_disponibili.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace veltest;

namespace {

class OperazioniCaratteriTest : public OperazioniTest {
protected:
    vel::F1OPERA &mostra()
    {
        auto &f = apri();
        f.resize(1280, 700);
        f.show();
        f.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
        return f;
    }
    // Typed key by key into the focused box, accents and "€" included.
    static void digita(const QString &testo)
    {
        for (const QChar c : testo) {
            QWidget *w = QApplication::focusWidget();
            if (c.unicode() < 128) {
                QTest::keyClick(w, c.toLatin1());
                continue;
            }
            QKeyEvent giu(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &giu);
            QKeyEvent su(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &su);
        }
    }
    static std::string riga(const QWidget *casella)
    {
        const QLabel *l = vel::EtichettaDisponibili(casella);
        return l && l->isVisible() ? l->text().toStdString() : std::string();
    }
};

} // namespace

// A sale's description, a nature and a purpose as agencies write them,
// typed key by key and pasted: taken whole (the boxes have no length of
// their own), said to fit, and saved.
TEST_F(OperazioniCaratteriTest, RealDescriptionNatureAndPurposeAreTakenWholeAndSaved)
{
    inserisci(1, "2106401", "05/03/2021", "");
    auto &f = mostra();
    const QString descrizione = QString::fromUtf8(
        "VENDITA APPARTAMENTO CON CANTINA E BOX IN VIA ROMA 12 CATASTO FABBRICATI FOGLIO 12 MAPPALE 345 SUB 7 € 250.000");
    QTest::mouseClick(f.vOPDES->viewport(), Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), f.vOPDES);
    f.vOPDES->selectAll();
    digita(descrizione);
    EXPECT_EQ(f.vOPDES->toPlainText(), descrizione);
    EXPECT_EQ(riga(f.vOPDES).rfind("Spazio nei documenti: ancora circa ", 0), 0u) << riga(f.vOPDES);

    // The nature, typed; the purpose, pasted.
    QTest::mouseClick(f.VOPNATURA->lineEdit(), Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), f.VOPNATURA);
    EXPECT_TRUE(riga(f.vOPDES).empty());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    const QString natura = QString::fromUtf8("INCARICO DI MEDIAZIONE PER LA VENDITA IN ESCLUSIVA DI IMMOBILE RESIDENZIALE");
    digita(natura);
    EXPECT_EQ(f.VOPNATURA->currentText(), natura);
    EXPECT_EQ(riga(f.VOPNATURA).rfind("Spazio nei documenti: ancora circa ", 0), 0u) << riga(f.VOPNATURA);
    QTest::mouseClick(f.vOPSCOPO->lineEdit(), Qt::LeftButton);
    const QString scopo = QString::fromUtf8(
        "ACQUISTO DELLA PRIMA CASA DI ABITAZIONE DELLA FAMIGLIA E TRASFERIMENTO DELLA RESIDENZA DA MILANO");
    QApplication::clipboard()->setText(scopo);
    QTest::keyClick(f.vOPSCOPO->lineEdit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(f.vOPSCOPO->lineEdit(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f.vOPSCOPO->currentText(), scopo);

    boxes.clear();
    QTest::mouseClick(f.bRegistra1, Qt::LeftButton);
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
    EXPECT_EQ(valore("SELECT OPDES FROM OPERAZIONI WHERE OPROG = 1"), descrizione.toStdString());
    EXPECT_EQ(valore("SELECT OPNATURA FROM OPERAZIONI WHERE OPROG = 1"), natura.toStdString());
}

// A description no document prints whole: its line says by how much, and
// the save refuses it, saying so, writing nothing.
TEST_F(OperazioniCaratteriTest, ADescriptionTooLongForTheDocumentsIsRefusedOnSaving)
{
    inserisci(1, "2106401", "05/03/2021", "VENDITA");
    auto &f = mostra();
    QTest::mouseClick(f.vOPDES->viewport(), Qt::LeftButton);
    f.vOPDES->selectAll();
    digita(QString(150, 'W'));
    EXPECT_EQ(riga(f.vOPDES).rfind("Troppo lungo di ", 0), 0u) << riga(f.vOPDES);
    boxes.clear();
    QTest::mouseClick(f.bRegistra1, Qt::LeftButton);
    ASSERT_GE(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, "Errore");
    EXPECT_NE(boxes.boxes().front().text.find("accorciarlo di "), std::string::npos) << boxes.boxes().front().text;
    EXPECT_EQ(valore("SELECT OPDES FROM OPERAZIONI WHERE OPROG = 1"), "VENDITA");
}

// The description box: pasted text arrives as the user meant it (line breaks
// kept), a letter the documents cannot print is named under it; the line of
// every box hides no control or label of the window.
TEST_F(OperazioniCaratteriTest, DescriptionPastedArrivesNormalisedAndTheLineHidesNothing)
{
    inserisci(1, "2106401", "05/03/2021", "");
    auto &f = mostra();
    f.resize(1280, 800);
    EXPECT_GE(veltest::LineeNonCopronoNulla(&f), 1);
    QTest::mouseClick(f.vOPDES->viewport(), Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), f.vOPDES);
    f.vOPDES->selectAll();
    QApplication::clipboard()->setText(QString::fromUtf8("VENDITA\tAPPARTA\u00adMENTO\r\nCITTA\u0300 DI ROMA"));
    QTest::keyClick(f.vOPDES, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f.vOPDES->toPlainText().toStdString(), "VENDITA APPARTAMENTO\nCITT\u00c0 DI ROMA");
    f.vOPDES->selectAll();
    digita(QString::fromUtf8("VENDITA A \u0218TEF\u0102NESCU"));
    EXPECT_EQ(riga(f.vOPDES), vel::testo::MessaggioCarattere("\u0218"));
}

// A line copied from a word processor or a spreadsheet cell comes with its
// line end, and text copied from a web page with characters that show
// nothing: the description keeps the line break, the one-line boxes take a
// blank, what shows nothing goes; the line under each box says the value
// fits, and the save writes it.
TEST_F(OperazioniCaratteriTest, ALinePastedWithItsLineEndOrInvisibleCharactersIsSaved)
{
    inserisci(1, "2106401", "05/03/2021", "");
    auto &f = mostra();
    QTest::mouseClick(f.vOPDES->viewport(), Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), f.vOPDES);
    f.vOPDES->selectAll();
    QApplication::clipboard()->setText(QString::fromUtf8("VENDITA APPARTAMENTO CON BOX\r\n"));
    QTest::keyClick(f.vOPDES, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f.vOPDES->toPlainText().toStdString(), "VENDITA APPARTAMENTO CON BOX\n");
    EXPECT_EQ(riga(f.vOPDES).rfind("Spazio nei documenti: ancora circa ", 0), 0u) << riga(f.vOPDES);

    QTest::mouseClick(f.VOPNATURA->lineEdit(), Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), f.VOPNATURA);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QApplication::clipboard()->setText(QString::fromUtf8("\u200eINCARICO\u200b DI\u2003MEDIAZIONE\u2060\r\n"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f.VOPNATURA->currentText().trimmed().toStdString(), "INCARICO DI MEDIAZIONE");
    EXPECT_EQ(riga(f.VOPNATURA).rfind("Spazio nei documenti: ancora circa ", 0), 0u) << riga(f.VOPNATURA);

    boxes.clear();
    QTest::mouseClick(f.bRegistra1, Qt::LeftButton);
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
    EXPECT_EQ(valore("SELECT OPDES FROM OPERAZIONI WHERE OPROG = 1"), "VENDITA APPARTAMENTO CON BOX\n");
    EXPECT_EQ(vel::vb::Trim(valore("SELECT OPNATURA FROM OPERAZIONI WHERE OPROG = 1")), "INCARICO DI MEDIAZIONE");
}

// A description stored before with a character that shows nothing (an
// older version, SQL): the line under the box names it by its code, and a
// save of the unchanged description is not refused for it.
TEST_F(OperazioniCaratteriTest, AStoredCharacterThatShowsNothingIsNamedByItsCode)
{
    inserisci(1, "2106401", "05/03/2021", "VENDITA\u200b VILLA");
    auto &f = mostra();
    QTest::mouseClick(f.vOPDES->viewport(), Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), f.vOPDES);
    EXPECT_EQ(riga(f.vOPDES), "Il carattere U+200B (invisibile) non si pu\u00f2 stampare nei documenti");

    // The purpose typed anew and saved: the save goes through, the
    // description kept as stored.
    QTest::mouseClick(f.vOPSCOPO->lineEdit(), Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), f.vOPSCOPO);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    digita("INVESTIMENTO");
    boxes.clear();
    QTest::mouseClick(f.bRegistra1, Qt::LeftButton);
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
    EXPECT_EQ(valore("SELECT OPDES FROM OPERAZIONI WHERE OPROG = 1"), "VENDITA\u200b VILLA");
    EXPECT_EQ(vel::vb::Trim(valore("SELECT OPSCOPO FROM OPERAZIONI WHERE OPROG = 1")), "INVESTIMENTO");
}

// A no-break space typed or pasted into the description between two words
// ("18 MQ" kept on one line) is a blank the documents print: the
// description keeps it, its line says nothing of it, and the save stores
// it as it is.
TEST_F(OperazioniCaratteriTest, ANoBreakSpaceInTheDescriptionIsSavedAsItIs)
{
    inserisci(1, "2106401", "05/03/2021", "");
    auto &f = mostra();
    QTest::mouseClick(f.vOPDES->viewport(), Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), f.vOPDES);
    f.vOPDES->selectAll();
    QApplication::clipboard()->setText(QString::fromUtf8("VENDITA BOX DI 18\u00a0MQ\r\n"));
    QTest::keyClick(f.vOPDES, Qt::Key_V, Qt::ControlModifier);
    digita(QString::fromUtf8("PREZZO\u00a0\u20ac 25.000 DELL\u2019ACQUIRENTE"));
    EXPECT_EQ(riga(f.vOPDES).rfind("Spazio nei documenti: ancora circa ", 0), 0u) << riga(f.vOPDES);
    boxes.clear();
    QTest::mouseClick(f.bRegistra1, Qt::LeftButton);
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
    EXPECT_EQ(valore("SELECT OPDES FROM OPERAZIONI WHERE OPROG = 1"),
              "VENDITA BOX DI 18\u00a0MQ\nPREZZO\u00a0\u20ac 25.000 DELL\u2019ACQUIRENTE");
}
