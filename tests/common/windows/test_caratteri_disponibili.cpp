// Boxes whose values the documents print: they take no more characters
// than print whole, say how many are left under the box while it has the
// focus, and never cut a text set by code. Driven with real key presses,
// the clipboard, the box's own context menu and a drop, in a window shown
// offscreen.
#include "common/caratteri_disponibili.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class Finestra : public QWidget {
public:
    Finestra()
    {
        setObjectName("FPROVA");
        resize(640, 320);
        new QVBoxLayout(this);
    }
    void aggiungi(QWidget *w, const char *nome)
    {
        w->setObjectName(nome);
        w->setParent(this);
        layout()->addWidget(w);
    }
    void mostra()
    {
        show();
        activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(this));
    }
};

// Types the text key by key into the focused widget, accented letters and
// "€" included (as a keyboard that has them sends them).
void digita(QWidget *w, const QString &testo)
{
    for (const QChar c : testo) {
        if (c.unicode() < 128) {
            QTest::keyClick(w, c.toLatin1());
        } else {
            QKeyEvent giu(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &giu);
            QKeyEvent su(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &su);
        }
    }
}

// The line under the box as the user sees it ("" when none shows).
std::string riga(const QWidget *casella)
{
    const QLabel *l = vel::EtichettaDisponibili(casella);
    return l && l->isVisible() ? l->text().toStdString() : std::string();
}

const QString kNome = QString::fromUtf8("DELL'ACQUA SANTACROCE NICCOLÒ GIOVANNI BATTISTA MARIA € DE' MEDICI");

TEST(CaratteriDisponibili, OneLineBoxSaysWhatIsLeftAndStopsAtItsLimit)
{
    Finestra f;
    auto *nome = new QLineEdit;
    auto *altra = new QLineEdit;
    f.aggiungi(nome, "varag");
    f.aggiungi(altra, "vacf");
    vel::CaratteriDisponibili(nome, 55);
    f.mostra();

    // No line while another box has the focus.
    altra->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(riga(nome), "");
    nome->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(riga(nome), "Caratteri disponibili: 55");
    QTest::keyClicks(nome, "ROSSI");
    EXPECT_EQ(riga(nome), "Caratteri disponibili: 50");
    // Typing stops at the limit, the line says there is no room left.
    digita(nome, " " + kNome);
    EXPECT_EQ(nome->text(), ("ROSSI " + kNome).left(55));
    EXPECT_EQ(riga(nome), "Caratteri disponibili: 0");
    QTest::keyClick(nome, Qt::Key_Backspace);
    EXPECT_EQ(riga(nome), "Caratteri disponibili: 1");
    // Just under the box, over nothing of its own.
    const QLabel *l = vel::EtichettaDisponibili(nome);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->geometry().top(), nome->mapTo(&f, QPoint(0, nome->height())).y());
    EXPECT_LE(l->geometry().right(), f.width());
    // Leaving the box takes the line away.
    QTest::keyClick(nome, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), altra);
    EXPECT_FALSE(l->isVisible());
}

TEST(CaratteriDisponibili, TextSetByCodeIsNeverCutAndALongerOneSaysByHowMuch)
{
    Finestra f;
    auto *nome = new QLineEdit;
    f.aggiungi(nome, "varag");
    vel::CaratteriDisponibili(nome, 55);
    f.mostra();
    const QString lungo = kNome + " " + kNome; // 133 characters, stored before the limit
    nome->setText(lungo);
    EXPECT_EQ(nome->text(), lungo);
    nome->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(riga(nome), "Caratteri in eccesso: " + std::to_string(lungo.size() - 55));
    // The user can shorten it, not lengthen it.
    nome->end(false);
    QTest::keyClicks(nome, "X");
    EXPECT_EQ(nome->text(), lungo);
    QTest::keyClick(nome, Qt::Key_Backspace);
    EXPECT_EQ(riga(nome), "Caratteri in eccesso: " + std::to_string(lungo.size() - 56));
}

TEST(CaratteriDisponibili, EditableComboBoxTakesNoMoreThanItsLimit)
{
    Finestra f;
    auto *natura = new QComboBox;
    natura->setEditable(true);
    natura->addItems({"Incarico", "Mandato"});
    natura->setCurrentIndex(-1);
    f.aggiungi(natura, "VOPNATURA");
    vel::CaratteriDisponibili(natura, 20);
    f.mostra();
    natura->lineEdit()->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(riga(natura), "Caratteri disponibili: 20");
    QTest::keyClicks(natura->lineEdit(), "MANDATO IN ESCLUSIVA PER LA VENDITA");
    EXPECT_EQ(natura->currentText(), "MANDATO IN ESCLUSIVA");
    EXPECT_EQ(riga(natura), "Caratteri disponibili: 0");
}

TEST(CaratteriDisponibili, MultiLineBoxCutsWhatIsTypedPastedOrDroppedButNotWhatCodeSets)
{
    Finestra f;
    auto *descrizione = new vel::TestoLimitato(30);
    f.aggiungi(descrizione, "vOPDES");
    f.mostra();
    descrizione->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(riga(descrizione), "Caratteri disponibili: 30");

    QTest::keyClicks(descrizione, "COMPRAVENDITA DELL'APPARTAMENTO AL SECONDO PIANO");
    EXPECT_EQ(descrizione->toPlainText(), "COMPRAVENDITA DELL'APPARTAMENT");
    EXPECT_EQ(riga(descrizione), "Caratteri disponibili: 0");

    // Pasted with the keys, over a selection: cut to the room left.
    descrizione->selectAll();
    QApplication::clipboard()->setText(QString::fromUtf8("VILLA CON GIARDINO E PISCINA A SANT'ELPIDIO € 950.000"));
    QTest::keyClick(descrizione, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(descrizione->toPlainText(), "VILLA CON GIARDINO E PISCINA A");

    // Pasted from the box's own menu, into a box with room for three.
    descrizione->setPlainText("VILLA CON GIARDINO E PISCINA");
    descrizione->moveCursor(QTextCursor::End);
    QApplication::clipboard()->setText("ABCDEF");
    std::unique_ptr<QMenu> menu(descrizione->createStandardContextMenu());
    bool incollato = false;
    for (QAction *a : menu->actions())
        if (a->text().remove('&').contains("Paste") || a->text().remove('&').contains("Incolla")) {
            a->trigger();
            incollato = true;
        }
    ASSERT_TRUE(incollato);
    EXPECT_EQ(descrizione->toPlainText(), "VILLA CON GIARDINO E PISCINAAB");

    // Dropped: the same.
    descrizione->setPlainText("VILLA");
    descrizione->moveCursor(QTextCursor::End);
    QMimeData dati;
    dati.setText(QString(40, 'W'));
    const QPoint dove = descrizione->cursorRect().center();
    QDragEnterEvent entra(dove, Qt::CopyAction, &dati, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(descrizione->viewport(), &entra);
    QDragMoveEvent muove(dove, Qt::CopyAction, &dati, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(descrizione->viewport(), &muove);
    QDropEvent rilascio(QPointF(dove), Qt::CopyAction, &dati, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(descrizione->viewport(), &rilascio);
    EXPECT_EQ(descrizione->toPlainText().size(), 30);

    // Set by code (a record loaded): whole, and the line says by how much.
    const QString lunga(77, 'M');
    descrizione->setPlainText(lunga);
    EXPECT_EQ(descrizione->toPlainText(), lunga);
    descrizione->clearFocus();
    descrizione->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(riga(descrizione), "Caratteri in eccesso: 47");
}

TEST(CaratteriDisponibili, ABoxGoneWithItsFocusLeavesNothingBehind)
{
    Finestra f;
    auto *nome = new QLineEdit;
    f.aggiungi(nome, "varag");
    auto *altra = new QLineEdit;
    f.aggiungi(altra, "vacf");
    vel::CaratteriDisponibili(nome, 10);
    f.mostra();
    nome->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(vel::EtichettaDisponibili(nome)->isVisible());
    QLabel *l = vel::EtichettaDisponibili(nome);
    delete nome;
    EXPECT_FALSE(l->isVisible());
}

} // namespace
