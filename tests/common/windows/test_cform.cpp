// CForm and CControl: focus colour, upper-casing and trimming on leaving,
// tooltips from the tag, and the window's own focus handlers in either order.
#include "finestre.h"

#include "common/cform.h"
#include "common/funzioni_form.h"
#include "platform/vbstring.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

using namespace veltest;

// A data-entry window: a name box, a multi-line box, the beneficial-owner
// boxes, a combo box, a check box and a last box to move the focus to.
class FinestraAnagrafica : public QWidget {
public:
    // The object names decide what the wrapper takes: the tests expect CForm to take varag, vANOTE
    // and vACF only, and to leave VCDTIT, VCDTITD, the combo box and the check box alone.
    FinestraAnagrafica()
    {
        setObjectName("FPROVA");
        auto *l = new QVBoxLayout(this);
        // Each box is parented to the window, so the window deletes it, and is added to the layout
        // in creation order, which is also the Tab order.
        auto casella = [&](const char *nome) {
            auto *e = new QLineEdit(this);
            e->setObjectName(nome);
            l->addWidget(e);
            return e;
        };
        varag = casella("varag");
        titolare = casella("VCDTIT");
        titolareNome = casella("VCDTITD");
        note = new QPlainTextEdit(this);
        note->setObjectName("vANOTE");
        l->addWidget(note);
        combo = new QComboBox(this);
        combo->setObjectName("vATP");
        combo->setEditable(true);
        l->addWidget(combo);
        spunta = new QCheckBox("PEP", this);
        spunta->setObjectName("vApep");
        l->addWidget(spunta);
        altro = casella("vACF");
    }
    // Tests call this at different moments, after setting a tag or before installing a filter,
    // because what the wrapper sees at that moment decides the outcome.
    void avvolgi()
    {
        cform = std::make_unique<vel::CForm>();
        cform->SetVbForm(this);
    }
    QLineEdit *varag, *titolare, *titolareNome, *altro;
    QPlainTextEdit *note;
    QComboBox *combo;
    QCheckBox *spunta;
    // Members are destroyed before the QWidget base deletes the children, so the CForm goes while
    // its boxes still exist.
    std::unique_ptr<vel::CForm> cform;
};

class CFormTest : public FinestreTest {
protected:
    // Focus changes and their reasons need a shown, active window; if activation never comes,
    // every test of the suite stops here.
    void SetUp() override
    {
        FinestreTest::SetUp();
        finestra.show();
        finestra.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&finestra));
    }
    // Focus moves in, text is put in by the widget's own means, and focus moves out to altro, so
    // the wrapper's leave handling runs. Line edits get real key presses after clear(); other
    // widgets get their text set directly.
    void entraEdEsci(QWidget *w, const QString &testo)
    {
        w->setFocus();
        if (auto *e = qobject_cast<QLineEdit *>(w)) {
            e->clear();
            QTest::keyClicks(e, testo);
        }
        else if (auto *p = qobject_cast<QPlainTextEdit *>(w))
            p->setPlainText(testo);
        else if (auto *c = qobject_cast<QComboBox *>(w))
            c->setEditText(testo);
        finestra.altro->setFocus();
    }
    FinestraAnagrafica finestra;
};

TEST_F(CFormTest, FocusedBoxIsLightYellowAndLeavingUpperCasesAndTrims)
{
    finestra.avvolgi();
    finestra.varag->setFocus();
    // Light yellow is (255, 255, 192), the same value coloreFuoco() is expected to give further
    // down.
    EXPECT_EQ(vel::sfondo(finestra.varag), QColor(255, 255, 192));

    QTest::keyClicks(finestra.varag, " mario rossi ");
    finestra.altro->setFocus();
    // " mario rossi " loses both outer blanks and is upper-cased, and the inner blank stays.
    EXPECT_EQ(finestra.varag->text(), "MARIO ROSSI");
    EXPECT_EQ(vel::sfondo(finestra.varag), vel::coloreSfondoFinestra());
    EXPECT_EQ(vel::sfondo(finestra.altro), vel::coloreFuoco());
}

TEST_F(CFormTest, MultiLineBoxesAreWrappedAccentsIncluded)
{
    finestra.avvolgi();
    // "città" becomes "CITTÀ": upper-casing reaches accented letters.
    entraEdEsci(finestra.note, "  via dei mille, città  ");
    EXPECT_EQ(finestra.note->toPlainText(), "VIA DEI MILLE, CITTÀ");
}

TEST_F(CFormTest, OwnerBoxesCombosAndCheckBoxesAreLeftAlone)
{
    finestra.avvolgi();
    const QColor prima = vel::sfondo(finestra.titolare);
    // Neither owner box changes colour on focus, and both keep " bianchi " with its blanks after
    // the focus leaves.
    for (QLineEdit *e : {finestra.titolare, finestra.titolareNome}) {
        e->setFocus();
        EXPECT_EQ(vel::sfondo(e), prima);
        entraEdEsci(e, " bianchi ");
        EXPECT_EQ(e->text(), " bianchi ");
    }
    const QColor comboPrima = vel::sfondo(finestra.combo);
    finestra.combo->setFocus();
    EXPECT_EQ(vel::sfondo(finestra.combo), comboPrima);
    entraEdEsci(finestra.combo, " milano ");
    EXPECT_EQ(finestra.combo->currentText(), " milano ");

    const auto presi = finestra.cform->controlli();
    // Only the three boxes the wrapper acts on are listed.
    EXPECT_EQ(presi.size(), 3u);   // varag, vANOTE, vACF
}

TEST_F(CFormTest, FocusGoingToAnotherWindowIsNoLeave)
{
    finestra.avvolgi();
    finestra.varag->setFocus();
    finestra.varag->setText(" rossi ");
    // What a message box or another program taking the focus sends.
    QFocusEvent uscita(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(finestra.varag, &uscita);
    EXPECT_EQ(finestra.varag->text(), " rossi ");
    EXPECT_EQ(vel::sfondo(finestra.varag), vel::coloreFuoco());
}

TEST_F(CFormTest, TooltipIsTheTagEvenOverTheLayoutsOwn)
{
    // The tag is set before avvolgi. altro has no tag, so its own tooltip is replaced with an
    // empty one once the mouse enters.
    finestra.varag->setProperty("tag", "Cognome e Nome o Ragione Sociale");
    finestra.altro->setToolTip("suggerimento del layout");
    finestra.avvolgi();
    for (QWidget *w : {static_cast<QWidget *>(finestra.varag), static_cast<QWidget *>(finestra.altro)}) {
        QEvent entra(QEvent::Enter);
        QApplication::sendEvent(w, &entra);
    }
    EXPECT_EQ(finestra.varag->toolTip(), "Cognome e Nome o Ragione Sociale");
    EXPECT_EQ(finestra.altro->toolTip(), "");
}

TEST_F(CFormTest, ReleasingTheFormEndsTheBehaviour)
{
    finestra.avvolgi();
    // Destroying the CForm stops the trimming, so " rossi " keeps its blanks.
    finestra.cform.reset();
    entraEdEsci(finestra.varag, " rossi ");
    EXPECT_EQ(finestra.varag->text(), " rossi ");
}

// ---- The window's own leave handler, before or after the wrapper --------------------

// FiltroPrima: the window's event filter runs before the wrapper's;
// FiltroDopo: after it; SegnaleEditingFinished: the window checks on the
// box's editingFinished signal, which comes after every filter.
enum class Ordine { FiltroPrima, FiltroDopo, SegnaleEditingFinished };

// The window's own check on leaving the box: the name may not be ERRORE.
// It reads the text as it finds it, so it trims and upper-cases itself.
class ControlloNome : public QObject {
public:
    explicit ControlloNome(QLineEdit *casella) : casella_(casella) {}
    void controlla()
    {
        // When this check runs before the wrapper, the text is still raw, so " errore " must be
        // matched by trimming and upper-casing here.
        if (vel::vb::Trim(vel::vb::UCase(casella_->text().toStdString())) == "ERRORE")
            vel::Funzioni::SegnalaErrore(casella_, "Nome non valido");
    }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // It skips the same focus-out the wrapper treats as no leave.
        if (o == casella_ && e->type() == QEvent::FocusOut
            && static_cast<QFocusEvent *>(e)->reason() != Qt::ActiveWindowFocusReason)
            controlla();
        // Returning false passes the event on to the wrapper and the box.
        return false;
    }

private:
    QLineEdit *casella_;
};

class OrdineGestoriTest : public CFormTest, public ::testing::WithParamInterface<Ordine> {
protected:
    void SetUp() override
    {
        CFormTest::SetUp();
        // The check is created after the window is shown and attached to the name box.
        controllo = std::make_unique<ControlloNome>(finestra.varag);
        // Event filters run last-installed first.
        switch (GetParam()) {
        case Ordine::FiltroPrima:
            // Installed after avvolgi, so this filter runs ahead of the wrapper.
            finestra.avvolgi();
            finestra.varag->installEventFilter(controllo.get());
            break;
        case Ordine::FiltroDopo:
            // Installed before avvolgi, so this filter runs after the wrapper.
            finestra.varag->installEventFilter(controllo.get());
            finestra.avvolgi();
            break;
        case Ordine::SegnaleEditingFinished:
            finestra.avvolgi();
            // Using controllo as the context object drops the connection when ControlloNome is
            // destroyed.
            QObject::connect(finestra.varag, &QLineEdit::editingFinished, controllo.get(),
                             [this] { controllo->controlla(); });
            break;
        }
    }
    // It is destroyed before the base's window, so the box still exists when the filter is
    // released.
    std::unique_ptr<ControlloNome> controllo;
};

TEST_P(OrdineGestoriTest, AValidNameIsUpperCasedAndTheFocusMovesOn)
{
    // "  verdi  " becomes "VERDI", no message box is shown, and the focus reaches altro in all
    // three orders.
    entraEdEsci(finestra.varag, "  verdi  ");
    EXPECT_EQ(finestra.varag->text(), "VERDI");
    EXPECT_EQ(vel::sfondo(finestra.varag), vel::coloreSfondoFinestra());
    EXPECT_TRUE(finestra.altro->hasFocus());
    EXPECT_EQ(boxes.count(), 0);
}

TEST_P(OrdineGestoriTest, AnErrorKeepsTheBoxFocusedAndLightYellow)
{
    // In every order the error shows one message box titled "Errore". The wrapper still trims and
    // upper-cases the text, keeps the focus in the box and keeps its focus colour, and the text
    // colour stays normal.
    entraEdEsci(finestra.varag, " errore ");
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, "Errore");
    EXPECT_EQ(finestra.varag->text(), "ERRORE");
    EXPECT_TRUE(finestra.varag->hasFocus());
    EXPECT_EQ(vel::sfondo(finestra.varag), vel::coloreFuoco());
    EXPECT_EQ(vel::coloreTesto(finestra.varag), vel::coloreTestoFinestra());
}

INSTANTIATE_TEST_SUITE_P(Ordini, OrdineGestoriTest,
                         ::testing::Values(Ordine::FiltroPrima, Ordine::FiltroDopo, Ordine::SegnaleEditingFinished),
                         [](const auto &info) {
                             // The names label the three instances; default stands for
                             // SegnaleEditingFinished.
                             switch (info.param) {
                             case Ordine::FiltroPrima: return std::string("WindowFilterRunsFirst");
                             case Ordine::FiltroDopo: return std::string("WindowFilterRunsLast");
                             default: return std::string("EditingFinishedSignal");
                             }
                         });

} // namespace
