// What a user may put into a text box: one line in a one-line box, a
// maximum length that limits typing but never text set by code, Tab
// leaving a multi-line box. Driven with real key presses, the clipboard and
// the box's own context menu, in windows shown offscreen.
#include "common/cform.h"
#include "common/digitazione.h"

#include "support/finestra_di_caselle.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QIntValidator>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace {

using Finestra = veltest::FinestraDiCaselle;

QString testo(const char *s) { return QString::fromUtf8(s); }

void incolla(QLineEdit *e, const QString &t)
{
    QApplication::clipboard()->setText(t);
    QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
}

// Pasting with the box's own context menu, as a right-click offers it.
void incollaDalMenu(QLineEdit *e, const QString &t)
{
    QApplication::clipboard()->setText(t);
    std::unique_ptr<QMenu> menu(e->createStandardContextMenu());
    // The entry that shows the paste shortcut, whatever the language.
    const QString scorciatoia = QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
    QAction *incolla = nullptr;
    for (QAction *a : menu->actions())
        if (a->text().endsWith(u'\t' + scorciatoia))
            incolla = a;
    ASSERT_TRUE(incolla);
    incolla->trigger();
}

class DigitazioneTest : public ::testing::Test {
protected:
    void TearDown() override { QApplication::clipboard()->clear(); }
    // A plain and a rich multi-line box in the window shown, each given the
    // focus with a click in turn, then handed to `prova`.
    void inOgniCasellaMultiRiga(const std::function<void(QWidget *)> &prova)
    {
        auto *piana = finestra.aggiungi<QPlainTextEdit>("vANOTE");
        auto *ricca = finestra.aggiungi<QTextEdit>("vDESCR");
        finestra.mostra();
        for (QWidget *w : {static_cast<QWidget *>(piana), static_cast<QWidget *>(ricca)}) {
            SCOPED_TRACE(w->objectName().toStdString());
            QTest::mouseClick(qobject_cast<QAbstractScrollArea *>(w)->viewport(), Qt::LeftButton);
            ASSERT_EQ(QApplication::focusWidget(), w);
            prova(w);
        }
    }
    Finestra finestra;
};

// ---- A maximum length limits typing only ----------------------------------------------------------

struct CasoLimite {
    const char *nome;
    int limite;
    const char *iniziale;   // set by code
    int cursore;            // -1: at the end; -2: everything selected
    enum { Digita, Incolla, IncollaDalMenu, MetodoDiImmissione } azione;
    const char *inserito;
    const char *atteso;
};

const CasoLimite kCasiLimite[] = {
    {"TypingStopsAtTheLimit", 5, "", -1, CasoLimite::Digita, "ABCDEFG", "ABCDE"},
    {"TypingIntoAFullBoxIsRefused", 5, "ABCDE", 2, CasoLimite::Digita, "X", "ABCDE"},
    {"TypingIntoALongerLoadedTextIsRefused", 5, "0123456789", -1, CasoLimite::Digita, "X", "0123456789"},
    {"PastingIsCutToTheRoomLeft", 5, "AB", -1, CasoLimite::Incolla, "123456789", "AB123"},
    {"PastingInTheMiddleKeepsWhatFollows", 6, "ABCD", 2, CasoLimite::Incolla, "WXYZ", "ABWXCD"},
    {"PastingOverEverythingIsCutToTheLimit", 5, "0123456789", -2, CasoLimite::Incolla, "ABCDEFGHIJ", "ABCDE"},
    {"PastingIntoAFullBoxChangesNothing", 3, "ABC", -1, CasoLimite::Incolla, "DEF", "ABC"},
    {"PastingFromTheContextMenuIsCutToo", 4, "A", -1, CasoLimite::IncollaDalMenu, "BCDEFG", "ABCD"},
    {"WithinTheLimitEverythingIsTaken", 10, "AB", -1, CasoLimite::Incolla, "CDE", "ABCDE"},
    {"AccentsCountAsOneCharacter", 4, "", -1, CasoLimite::Digita, "CITTÀ", "CITT"},
    {"AnInputMethodsTextIsCutToo", 3, "A", -1, CasoLimite::MetodoDiImmissione, "BC\tDE", "ABC"},
    {"AnInputMethodsTabBecomesABlank", 9, "A", -1, CasoLimite::MetodoDiImmissione, "B\tC\n", "AB C"},
};

void PrintTo(const CasoLimite &c, std::ostream *os) { *os << c.nome; }

class LimiteTest : public DigitazioneTest, public ::testing::WithParamInterface<CasoLimite> {};

TEST_P(LimiteTest, OnlyWhatTheUserInsertsIsLimited)
{
    const CasoLimite &c = GetParam();
    auto *e = finestra.aggiungi<QLineEdit>("varag");
    vel::limitaDigitazione(e, c.limite);
    finestra.mostra();
    e->setText(testo(c.iniziale));
    ASSERT_EQ(e->text(), testo(c.iniziale));
    e->setFocus();
    if (c.cursore == -2)
        e->selectAll();
    else
        e->setCursorPosition(c.cursore < 0 ? static_cast<int>(e->text().size()) : c.cursore);
    switch (c.azione) {
    case CasoLimite::Digita: QTest::keyClicks(e, testo(c.inserito)); break;
    case CasoLimite::Incolla: incolla(e, testo(c.inserito)); break;
    case CasoLimite::IncollaDalMenu: incollaDalMenu(e, testo(c.inserito)); break;
    case CasoLimite::MetodoDiImmissione: {
        QInputMethodEvent composto;
        composto.setCommitString(testo(c.inserito));
        QApplication::sendEvent(e, &composto);
        break;
    }
    }
    EXPECT_EQ(e->text(), testo(c.atteso));
    EXPECT_EQ(vel::limiteDigitazione(e), c.limite);
}

INSTANTIATE_TEST_SUITE_P(Casi, LimiteTest, ::testing::ValuesIn(kCasiLimite),
                         [](const auto &info) { return std::string(info.param.nome); });

// A loaded value longer than its box: the user can delete from it and undo
// the deletion, and the box still reports its text as finished (Enter,
// leaving it), which windows save on.
TEST_F(DigitazioneTest, ALongerLoadedTextCanBeEditedDownAndUndone)
{
    auto *e = finestra.aggiungi<QLineEdit>("varindi");
    auto *altro = finestra.aggiungi<QLineEdit>("varloca");
    vel::limitaDigitazione(e, 5);
    finestra.mostra();
    const QString caricato = "VIA DEI MILLE CENTOVENTICINQUE";
    e->setText(caricato);
    e->setFocus();
    QSignalSpy finito(e, &QLineEdit::editingFinished);

    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClick(e, Qt::Key_Backspace);
    EXPECT_EQ(e->text(), caricato.chopped(2));
    QTest::keyClick(e, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(e->text(), caricato);
    QTest::keyClick(e, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(e->text(), caricato.chopped(2));
    QTest::keyClick(e, Qt::Key_A);
    EXPECT_EQ(e->text(), caricato.chopped(2));

    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_EQ(finito.count(), 1);
    EXPECT_TRUE(e->hasAcceptableInput());
    QTest::keyClick(e, Qt::Key_Backspace);
    altro->setFocus();
    EXPECT_EQ(finito.count(), 2);
    EXPECT_EQ(e->text(), caricato.chopped(3));
}

// A limit of Qt's own, set before the window was shown: taken over when the
// box is first shown, and by impostaTesto before that, so that neither cuts
// the text set by code.
TEST_F(DigitazioneTest, AQtLimitNoLongerCutsTextSetByCode)
{
    auto *mostrata = finestra.aggiungi<QLineEdit>("vacf");
    mostrata->setMaxLength(4);
    auto *nascosta = new QLineEdit;
    nascosta->setMaxLength(3);
    std::unique_ptr<QLineEdit> tieni(nascosta);

    ASSERT_TRUE(vel::impostaTesto(nascosta, "ABCDEF"));
    EXPECT_EQ(nascosta->text(), "ABCDEF");
    EXPECT_EQ(vel::limiteDigitazione(nascosta), 3);

    finestra.mostra();
    EXPECT_EQ(vel::limiteDigitazione(mostrata), 4);
    mostrata->setText("DLCMRA80E52H501X");
    EXPECT_EQ(mostrata->text(), "DLCMRA80E52H501X");
    mostrata->clear();
    mostrata->setFocus();
    QTest::keyClicks(mostrata, "ABCDEFG");
    EXPECT_EQ(mostrata->text(), "ABCD");
}

// A box's own validator keeps working behind the limit; a password box is
// limited like any other.
TEST_F(DigitazioneTest, AValidatorOfTheBoxAndPasswordBoxesKeepTheirRules)
{
    auto *numero = finestra.aggiungi<QLineEdit>("vimp");
    numero->setValidator(new QIntValidator(0, 9999999, numero));
    vel::limitaDigitazione(numero, 4);
    auto *password = finestra.aggiungi<QLineEdit>("Password");
    password->setEchoMode(QLineEdit::Password);
    vel::limitaDigitazione(password, 6);
    finestra.mostra();

    numero->setFocus();
    QTest::keyClicks(numero, "12a345");
    EXPECT_EQ(numero->text(), "1234");
    password->setFocus();
    QTest::keyClicks(password, "segretissima");
    EXPECT_EQ(password->text(), "segret");
    incolla(password, "xyz");
    EXPECT_EQ(password->text(), "segret");
}

// ---- One line in a one-line box ------------------------------------------------------------------

// Every one-line box of a window shown without CForm, the editor of an
// editable combo box included: tabs and line breaks pasted become blanks,
// those ending the text go; text set by code is left as it is.
TEST_F(DigitazioneTest, PastedTabsAndLineBreaksBecomeBlanksInEveryOneLineBox)
{
    auto *nome = finestra.aggiungi<QLineEdit>("varag");
    auto *titolare = finestra.aggiungi<QLineEdit>("VCDTIT(1)");
    auto *combo = finestra.aggiungi<QComboBox>("VOPNATURA");
    combo->setEditable(true);
    auto *limitata = finestra.aggiungi<QLineEdit>("varcap");
    vel::limitaDigitazione(limitata, 5);
    finestra.mostra();

    const struct {
        const char *incollato;
        const char *atteso;
    } casi[] = {
        {"AB\tCD\r\nEF\nG", "AB CD EF G"},
        {"ROSSI\r\n", "ROSSI"},
        {"VIA ROMA 1\r40100 BOLOGNA\n\n", "VIA ROMA 1 40100 BOLOGNA"},
        {"A\u2028B\u2029C", "A B C"},
        {"\t\tX", "  X"},
        // As the user meant it: a soft hyphen gone, a decomposed accent
        // composed; letters of any script kept.
        {"ROS\u00adSI", "ROSSI"},
        {"E\u0301", "\u00c9"},
        {"NICCOLO\u0300 BE\u0301RENGER\u00ad", "NICCOL\u00d2 B\u00c9RENGER"},
        {"\u0218TEF\u0102NESCU \U0001F3E0", "\u0218TEF\u0102NESCU \U0001F3E0"},
    };
    for (QLineEdit *e : {nome, titolare, combo->lineEdit()}) {
        for (const auto &c : casi) {
            e->setFocus();
            e->selectAll();
            incolla(e, testo(c.incollato));
            EXPECT_EQ(e->text(), testo(c.atteso)) << e->objectName().toStdString() << " <- " << c.incollato;
        }
    }
    limitata->setFocus();
    incolla(limitata, "40\n100 BOLOGNA");
    EXPECT_EQ(limitata->text(), "40 10");

    nome->setText("DA\tCODICE\n");
    EXPECT_EQ(nome->text(), "DA\tCODICE\n");
    combo->setEditText("  MANDATO\t");
    EXPECT_EQ(combo->currentText(), "  MANDATO\t");
}

// ---- What the user puts in, as the user meant it ---------------------------------------------------

// A key that sends the text at once (a letter, a dead key's accent, an emoji
// written with two UTF-16 units), as a keyboard does.
void tasto(QWidget *w, const QString &t)
{
    QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, t, Qt::NoModifier);
}

// What the user types into a one-line box (its own, a combo box's editor,
// one with a limit) is normalised as what is pasted is (above): an accent
// typed after its letter composed with it, the cursor after the letter; a
// limit counts the text normalised. Text set by code is left as it is.
TEST_F(DigitazioneTest, WhatTheUserPutsIntoAOneLineBoxIsNormalised)
{
    auto *nome = finestra.aggiungi<QLineEdit>("varag");
    auto *combo = finestra.aggiungi<QComboBox>("VOPNATURA");
    combo->setEditable(true);
    auto *limitata = finestra.aggiungi<QLineEdit>("varpr");
    vel::limitaDigitazione(limitata, 5);
    finestra.mostra();

    for (QLineEdit *e : {nome, combo->lineEdit()}) {
        // An accent typed after its letter, and one pasted after it.
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, "PERCHE");
        tasto(e, QString(QChar(0x0300)));
        QTest::keyClicks(e, " CAFE");
        incolla(e, QString(QChar(0x0301)));
        EXPECT_EQ(e->text(), testo("PERCH\u00c8 CAF\u00c9"));
        EXPECT_EQ(e->cursorPosition(), e->text().size());
        // Within the text: the cursor stays after the letter it composed.
        e->selectAll();
        QTest::keyClicks(e, "CAFE ROMA");
        e->setCursorPosition(4);
        tasto(e, QString(QChar(0x0301)));
        EXPECT_EQ(e->text(), testo("CAFÉ ROMA"));
        EXPECT_EQ(e->cursorPosition(), 4);
    }
    // A limit of 5: "ROSSI" fits once the soft hyphen is gone, and an accent
    // after the last letter of a full box still composes with it.
    limitata->setFocus();
    incolla(limitata, testo("ROS\u00adSI"));
    EXPECT_EQ(limitata->text(), "ROSSI");
    limitata->clear();
    QTest::keyClicks(limitata, "PERCHE");
    EXPECT_EQ(limitata->text(), "PERCH");
    limitata->setText("CAFFE");
    limitata->setFocus();
    limitata->end(false);
    tasto(limitata, QString(QChar(0x0301)));
    EXPECT_EQ(limitata->text(), testo("CAFF\u00c9"));

    // An emoji typed after another one (both begin with the same UTF-16
    // unit) arrives whole.
    nome->selectAll();
    tasto(nome, testo("\U0001F3E0"));
    tasto(nome, testo("\U0001F3E1"));
    EXPECT_EQ(nome->text(), testo("\U0001F3E0\U0001F3E1"));

    nome->setText(testo("DE\tROS\u00adSI E\u0301"));
    EXPECT_EQ(nome->text(), testo("DE\tROS\u00adSI E\u0301"));
}

// The same in a multi-line box: typed, pasted (keys or menu), from the input
// method; line breaks kept; text set by code left as it is.
TEST_F(DigitazioneTest, WhatTheUserPutsIntoAMultiLineBoxIsNormalised)
{
    inOgniCasellaMultiRiga([](QWidget *w) {
        QApplication::clipboard()->setText(testo("DE\tROS\u00adSI\r\nVIA E\u0301MILIA"));
        QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClicks(w, " PERCHE");
        tasto(w, QString(QChar(0x0300)));
        QInputMethodEvent im;
        im.setCommitString(testo(" CAFE\u0301\u00ad"));
        QApplication::sendEvent(w, &im);
        EXPECT_EQ(vel::leggiTesto(w), "DE ROSSI\nVIA \u00c9MILIA PERCH\u00c8 CAF\u00c9");
        vel::impostaTesto(w, "DA\tCODICE\u00ad E\u0301");
        EXPECT_EQ(vel::leggiTesto(w), "DA\tCODICE\u00ad E\u0301");
    });
}

// A no-break space is a blank the documents print: a multi-line box keeps
// it, typed, pasted or set by code, and its value is read with it, as a
// one-line box's is; the characters that show nothing go.
TEST_F(DigitazioneTest, AMultiLineBoxKeepsItsNoBreakSpaces)
{
    inOgniCasellaMultiRiga([](QWidget *w) {
        QApplication::clipboard()->setText(testo("BOX DI 18\u00a0MQ\ufe0f\r\nN.\u00a012"));
        QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
        tasto(w, testo("\u00a0\u20ac"));
        EXPECT_EQ(vel::leggiTesto(w), "BOX DI 18\u00a0MQ\nN.\u00a012\u00a0\u20ac");
        vel::impostaTesto(w, "VIA ROMA\u00a012\nSCALA\u00a0B");
        EXPECT_EQ(vel::leggiTesto(w), "VIA ROMA\u00a012\nSCALA\u00a0B");
    });
}

// A spin box's editor keeps its own validation.
TEST_F(DigitazioneTest, SpinBoxesAreLeftAlone)
{
    auto *spin = finestra.aggiungi<QSpinBox>("vANNI");
    spin->setRange(0, 99);
    finestra.mostra();
    auto *e = spin->findChild<QLineEdit *>();
    ASSERT_TRUE(e);
    spin->setFocus();
    e->selectAll();
    QTest::keyClicks(e, "42");
    EXPECT_EQ(spin->value(), 42);
    EXPECT_EQ(vel::limiteDigitazione(e), 0);
}

// ---- Tab in a multi-line box ----------------------------------------------------------------------

// Tab and Shift+Tab leave every multi-line box of any window, wrapped by
// CForm or not, and type no tab; a wrapped one takes the focus colour.
TEST_F(DigitazioneTest, TabAndShiftTabLeaveEveryMultiLineBox)
{
    finestra.aggiungi<QLineEdit>("vOPNUM");
    auto *piana = finestra.aggiungi<QPlainTextEdit>("vOPDES");
    auto *ricca = finestra.aggiungi<QTextEdit>("vANOTE");
    finestra.aggiungi<QLineEdit>("vUTENTE");
    std::unique_ptr<vel::CForm> cform;
    // Not wrapped at first: shown, then wrapped.
    for (bool avvolta : {false, true}) {
        SCOPED_TRACE(avvolta ? "CForm" : "senza CForm");
        if (avvolta) {
            cform = std::make_unique<vel::CForm>();
            cform->SetVbForm(&finestra);
        }
        if (!avvolta)
            finestra.mostra();
        for (QWidget *w : {static_cast<QWidget *>(piana), static_cast<QWidget *>(ricca)}) {
            QTest::mouseClick(qobject_cast<QAbstractScrollArea *>(w)->viewport(), Qt::LeftButton);
            ASSERT_EQ(QApplication::focusWidget(), w);
            QTest::keyClicks(w, "riga");
            QTest::keyClick(w, Qt::Key_Tab);
            EXPECT_NE(QApplication::focusWidget(), w) << w->objectName().toStdString();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            EXPECT_EQ(QApplication::focusWidget(), w) << w->objectName().toStdString();
            if (avvolta) {
                EXPECT_EQ(vel::sfondo(qobject_cast<QAbstractScrollArea *>(w)->viewport()), vel::coloreFuoco());
            }
            QTest::keyClick(w, Qt::Key_Backtab, Qt::ShiftModifier);
            EXPECT_NE(QApplication::focusWidget(), w) << w->objectName().toStdString();
            EXPECT_EQ(vel::leggiTesto(w).find('\t'), std::string::npos) << w->objectName().toStdString();
        }
        vel::impostaTesto(piana, "");
        vel::impostaTesto(ricca, "");
    }
}

} // namespace

// A long text set by code into a box the user is not in is read from its
// beginning; typing, and a box focused by code, keep the cursor where the
// user expects it (at the end of the text).
TEST_F(DigitazioneTest, ALongTextSetByCodeShowsItsBeginning)
{
    auto *e = finestra.aggiungi<QLineEdit>("NomeCli");
    auto *altro = finestra.aggiungi<QLineEdit>("DesOpe");
    e->setFixedWidth(120);
    const QString lungo = testo("SOCIETÀ IMMOBILIARE E FINANZIARIA DELL'ALTA VALLE DEL TEVERE A RESPONSABILITÀ "
                                "LIMITATA €");
    e->setText(lungo);   // before the window is first shown
    finestra.mostra();
    altro->setFocus();
    EXPECT_EQ(e->cursorPosition(), 0);
    EXPECT_LT(e->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x(), e->width() / 4);

    e->setText(lungo + " SRL");   // a record loaded while the window is open
    EXPECT_EQ(e->cursorPosition(), 0);

    e->setFocus();   // focused by code: the cursor goes to the end, as before
    EXPECT_EQ(e->cursorPosition(), e->text().size());
    QTest::keyClicks(e, "X");
    EXPECT_TRUE(e->text().endsWith("SRLX"));
    EXPECT_EQ(e->cursorPosition(), e->text().size());
}
