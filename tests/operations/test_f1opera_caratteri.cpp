// The operations window's description, nature and purpose, as the user
// types them: no more than the documents print whole, and the characters
// left said under the box.
#include "fixture.h"

#include "common/caratteri_disponibili.h"
#include "common/limiti_stampa.h"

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

TEST_F(OperazioniCaratteriTest, DescriptionNatureAndPurposeTakeNoMoreThanTheDocumentsPrint)
{
    namespace L = vel::limiti;
    inserisci(1, "2106401", "05/03/2021", "");
    auto &f = mostra();
    const QString descrizione = QString::fromUtf8(
        "COMPRAVENDITA DELL'APPARTAMENTO AL SECONDO PIANO CON CANTINA E BOX IN VIA DELL'INDIPENDENZA € 250.000");
    ASSERT_GT(descrizione.size(), L::OPDES);

    QTest::mouseClick(f.vOPDES->viewport(), Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), f.vOPDES);
    EXPECT_EQ(riga(f.vOPDES), "Caratteri disponibili: " + std::to_string(L::OPDES));
    digita(descrizione.left(30));
    EXPECT_EQ(riga(f.vOPDES), "Caratteri disponibili: " + std::to_string(L::OPDES - 30));
    digita(descrizione.mid(30));
    EXPECT_EQ(f.vOPDES->toPlainText(), descrizione.left(L::OPDES));
    EXPECT_EQ(riga(f.vOPDES), "Caratteri disponibili: 0");

    // The nature, typed; the purpose, pasted: each at its own limit.
    QTest::mouseClick(f.VOPNATURA->lineEdit(), Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), f.VOPNATURA);
    EXPECT_TRUE(riga(f.vOPDES).empty());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    const QString natura = QString::fromUtf8(
        "MANDATO DI MEDIAZIONE IN ESCLUSIVA PER LA VENDITA DELL'IMMOBILE CON RAPPRESENTANZA");
    digita(natura);
    EXPECT_EQ(f.VOPNATURA->currentText(), natura.left(L::OPNATURA));
    EXPECT_EQ(riga(f.VOPNATURA), "Caratteri disponibili: 0");
    QTest::mouseClick(f.vOPSCOPO->lineEdit(), Qt::LeftButton);
    QString scopo;
    while (scopo.size() < L::OPSCOPO + 20)
        scopo += QString::fromUtf8("ESIGENZE DI FAMIGLIA E TRASFERIMENTO ALL'ESTERO ");
    QApplication::clipboard()->setText(scopo);
    QTest::keyClick(f.vOPSCOPO->lineEdit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(f.vOPSCOPO->lineEdit(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f.vOPSCOPO->currentText(), scopo.left(L::OPSCOPO));

    // Saved as typed: what the documents print whole.
    QTest::mouseClick(f.bRegistra1, Qt::LeftButton);
    EXPECT_EQ(valore("SELECT OPDES FROM OPERAZIONI WHERE OPROG = 1"), descrizione.left(L::OPDES).toStdString())
        << boxes.lastText();
}
