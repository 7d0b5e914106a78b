// Boxes whose values the documents print say under the box, while it has
// the focus, how the value stands in the documents (room left, or by how
// much it is too long and where), as the judgement the window gives them
// says; typing stops only at the box's own length, and a text set by code is
// never cut. Driven with real key presses, the clipboard, the box's own
// context menu and a drop, in a window shown offscreen.
#include "common/caratteri_disponibili.h"
#include "common/digitazione.h"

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

#include <functional>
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

// A document that holds `spazio` characters of the box's value: the
// judgement a window would give (the real one measures widths).
vel::GiudizioCasella documentoDa(const std::function<int()> &usati, int spazio)
{
    return [usati, spazio] {
        vel::stampa::Giudizio g;
        g.stampato = true;
        g.documento = "Dichiarazione Persona Fisica (DPF)";
        const int n = usati();
        g.entra = n <= spazio;
        g.ancora = g.entra ? spazio - n : 0;
        g.inEccesso = g.entra ? 0 : n - spazio;
        return g;
    };
}

TEST(CaratteriDisponibili, OneLineBoxSaysHowItsValueStandsInTheDocuments)
{
    Finestra f;
    auto *nome = new QLineEdit;
    auto *altra = new QLineEdit;
    f.aggiungi(nome, "varag");
    f.aggiungi(altra, "vacf");
    vel::limitaDigitazione(nome, 70);
    vel::SpazioNeiDocumenti(nome, documentoDa([nome] { return int(nome->text().size()); }, 60));
    f.mostra();

    // No line while another box has the focus.
    altra->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(riga(nome), "");
    nome->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(riga(nome), "Spazio nei documenti: ancora circa 60 caratteri");
    QTest::keyClicks(nome, "ROSSI");
    EXPECT_EQ(riga(nome), "Spazio nei documenti: ancora circa 55 caratteri");
    // Past what the documents hold: typing goes on (the save refuses it),
    // the line says by how much and where, in red.
    digita(nome, " " + kNome);
    EXPECT_EQ(nome->text(), ("ROSSI " + kNome).left(70));
    EXPECT_EQ(riga(nome), "Troppo lungo di 10 caratteri per il documento \"Dichiarazione Persona Fisica (DPF)\"");
    const QLabel *l = vel::EtichettaDisponibili(nome);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->palette().color(QPalette::ToolTipText), QColor(192, 0, 0));
    for (int i = 0; i < 9; ++i)
        QTest::keyClick(nome, Qt::Key_Backspace);
    EXPECT_EQ(riga(nome), "Troppo lungo di 1 carattere per il documento \"Dichiarazione Persona Fisica (DPF)\"");
    QTest::keyClick(nome, Qt::Key_Backspace);
    EXPECT_EQ(riga(nome), "Spazio nei documenti: ancora circa 0 caratteri");
    EXPECT_NE(l->palette().color(QPalette::ToolTipText), QColor(192, 0, 0));
    // Just under the box, over nothing of its own.
    EXPECT_EQ(l->geometry().top(), nome->mapTo(&f, QPoint(0, nome->height())).y());
    EXPECT_LE(l->geometry().right(), f.width());
    // One character left is "carattere", in the singular.
    QTest::keyClick(nome, Qt::Key_Backspace);
    EXPECT_EQ(riga(nome), "Spazio nei documenti: ancora circa 1 carattere");
    QTest::keyClick(nome, Qt::Key_Backspace);
    EXPECT_EQ(riga(nome), "Spazio nei documenti: ancora circa 2 caratteri");
    // Leaving the box takes the line away.
    QTest::keyClick(nome, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), altra);
    EXPECT_FALSE(l->isVisible());
}

TEST(CaratteriDisponibili, TheBoxsOwnLengthIsCountedWhereItLeavesLessThanTheDocuments)
{
    Finestra f;
    auto *citta = new QLineEdit;
    f.aggiungi(citta, "toloca");
    vel::limitaDigitazione(citta, 50);
    vel::SpazioNeiDocumenti(citta, documentoDa([citta] { return int(citta->text().size()); }, 200));
    f.mostra();
    citta->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(riga(citta), "Caratteri disponibili: 50");
    QTest::keyClicks(citta, "SAN GIOVANNI IN PERSICETO");
    EXPECT_EQ(riga(citta), "Caratteri disponibili: 25");
    // A box with a length of its own and no document: the count alone.
    auto *codice = new QLineEdit;
    f.aggiungi(codice, "vACOD");
    vel::limitaDigitazione(codice, 6);
    vel::SpazioNeiDocumenti(codice, [] { return vel::stampa::Giudizio{}; });
    codice->show();
    codice->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(riga(codice), "Caratteri disponibili: 6");
}

TEST(CaratteriDisponibili, TextSetByCodeIsNeverCutAndALongerOneSaysByHowMuch)
{
    Finestra f;
    auto *nome = new QLineEdit;
    f.aggiungi(nome, "varag");
    vel::limitaDigitazione(nome, 70);
    vel::SpazioNeiDocumenti(nome, documentoDa([nome] { return int(nome->text().size()); }, 60));
    f.mostra();
    const QString lungo = kNome + " " + kNome; // 133 characters, stored by an import
    nome->setText(lungo);
    EXPECT_EQ(nome->text(), lungo);
    nome->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(riga(nome), "Troppo lungo di " + std::to_string(lungo.size() - 60)
                              + " caratteri per il documento \"Dichiarazione Persona Fisica (DPF)\"");
    // The user can shorten it, not lengthen it.
    nome->end(false);
    QTest::keyClicks(nome, "X");
    EXPECT_EQ(nome->text(), lungo);
    QTest::keyClick(nome, Qt::Key_Backspace);
    EXPECT_EQ(nome->text(), lungo.left(lungo.size() - 1));
}

TEST(CaratteriDisponibili, EditableComboBoxSaysHowItsTextStands)
{
    Finestra f;
    auto *natura = new QComboBox;
    natura->setEditable(true);
    natura->addItems({"Incarico", "Mandato"});
    natura->setCurrentIndex(-1);
    f.aggiungi(natura, "VOPNATURA");
    vel::SpazioNeiDocumenti(natura, documentoDa([natura] { return int(natura->currentText().size()); }, 20));
    f.mostra();
    natura->lineEdit()->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(riga(natura), "Spazio nei documenti: ancora circa 20 caratteri");
    QTest::keyClicks(natura->lineEdit(), "MANDATO IN ESCLUSIVA PER LA VENDITA");
    EXPECT_EQ(natura->currentText(), "MANDATO IN ESCLUSIVA PER LA VENDITA");
    EXPECT_EQ(riga(natura), "Troppo lungo di 15 caratteri per il documento \"Dichiarazione Persona Fisica (DPF)\"");
}

TEST(CaratteriDisponibili, MultiLineBoxCutsWhatIsTypedPastedOrDroppedButNotWhatCodeSets)
{
    Finestra f;
    auto *descrizione = new vel::TestoLimitato(30);
    f.aggiungi(descrizione, "vOPDES");
    vel::SpazioNeiDocumenti(descrizione,
                            documentoDa([descrizione] { return int(descrizione->toPlainText().size()); }, 100));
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
    const QString lunga(177, 'M');
    descrizione->setPlainText(lunga);
    EXPECT_EQ(descrizione->toPlainText(), lunga);
    descrizione->clearFocus();
    descrizione->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(riga(descrizione), "Troppo lungo di 77 caratteri per il documento \"Dichiarazione Persona Fisica (DPF)\"");
}

TEST(CaratteriDisponibili, AMultiLineBoxWithoutALengthTakesWhateverIsTyped)
{
    Finestra f;
    auto *descrizione = new vel::TestoLimitato(0);
    f.aggiungi(descrizione, "vOPDES");
    f.mostra();
    descrizione->setFocus(Qt::MouseFocusReason);
    const QString testo = QString::fromUtf8("VENDITA DI UN APPARTAMENTO CON CANTINA E BOX AUTO IN VIA GENERALE CARLO "
                                            "ALBERTO DALLA CHIESA 14, FOGLIO 12 MAPPALE 345 SUB 7, PREZZO € 250.000");
    digita(descrizione, testo);
    EXPECT_EQ(descrizione->toPlainText(), testo);
}

TEST(CaratteriDisponibili, ABoxGoneWithItsFocusLeavesNothingBehind)
{
    Finestra f;
    auto *nome = new QLineEdit;
    f.aggiungi(nome, "varag");
    auto *altra = new QLineEdit;
    f.aggiungi(altra, "vacf");
    vel::limitaDigitazione(nome, 10);
    vel::SpazioNeiDocumenti(nome, [] { return vel::stampa::Giudizio{}; });
    f.mostra();
    nome->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(vel::EtichettaDisponibili(nome)->isVisible());
    QLabel *l = vel::EtichettaDisponibili(nome);
    delete nome;
    EXPECT_FALSE(l->isVisible());
}

} // namespace
