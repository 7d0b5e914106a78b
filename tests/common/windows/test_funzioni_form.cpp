// Funzioni::SegnalaErrore, TrimCampi and PulisciCampi on real widgets.
#include "finestre.h"

#include "common/cform.h"
#include "common/funzioni_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

using namespace veltest;

// The exact colours SegnalaErrore is expected to give a field while its message shows: a red
// background with white text, compared as plain RGB values.
const QColor kRosso(255, 0, 0);
const QColor kBianco(255, 255, 255);

// Records how the field looked when each message box appeared.
class MessaggiOsservati : public vel::ScriptedMessages {
public:
    explicit MessaggiOsservati(QWidget *campo) : campo_(campo) {}
    // Takes a snapshot of the watched field's background, text colour and focus at the moment a
    // box is asked for, then hands the request to the scripted base so count() and last() still
    // record it. The snapshot is needed because by the time SegnalaErrore returns the field has
    // already changed colour.
    int show(const vel::MessageBoxRequest &richiesta) override
    {
        sfondoAllaComparsa = vel::sfondo(campo_);
        testoAllaComparsa = vel::coloreTesto(campo_);
        fuocoAllaComparsa = campo_->hasFocus();
        return ScriptedMessages::show(richiesta);
    }
    // Hold the snapshot of the latest box only; each box overwrites them, and the colours stay
    // invalid QColor values if no box appears.
    QColor sfondoAllaComparsa, testoAllaComparsa;
    bool fuocoAllaComparsa = false;

private:
    // Not owned: the watched widget must outlive this observer.
    QWidget *campo_;
};

// A data-entry window with the text-box behaviour, and the focus on
// another box than the one the check reports on.
class FinestraDati : public QWidget {
public:
    // Both boxes are given to the layout and so to the window; SetVbForm is called last, once both
    // exist.
    FinestraDati()
    {
        setObjectName("FPROVA");
        auto *l = new QVBoxLayout(this);
        altro = new QLineEdit(this);
        altro->setObjectName("vALTRO");
        campo = new QLineEdit(this);
        campo->setObjectName("vACF");
        l->addWidget(altro);
        l->addWidget(campo);
        cform.SetVbForm(this);
    }
    QLineEdit *altro;
    QLineEdit *campo;
    vel::CForm cform;
};

// The window is shown and waited on until active, since the focus assertions need an active
// window. The focus then goes to the other box, so that SegnalaErrore moving it to the checked
// field shows up as a change.
class SegnalaErroreTest : public FinestreTest {
protected:
    void SetUp() override
    {
        FinestreTest::SetUp();
        finestra.show();
        finestra.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&finestra));
        finestra.altro->setFocus();
        ASSERT_TRUE(finestra.altro->hasFocus());
    }
    FinestraDati finestra;
};

TEST_F(SegnalaErroreTest, RedWhileTheBoxShowsThenLightYellowAndFocused)
{
    // Built before the call so that the box SegnalaErrore raises is recorded here along with the
    // field's look at that moment.
    MessaggiOsservati osservati(finestra.campo);
    vel::Funzioni::SegnalaErrore(finestra.campo, "Codice fiscale errato");

    ASSERT_EQ(osservati.count(), 1);
    EXPECT_EQ(osservati.last().text, "Codice fiscale errato");
    EXPECT_EQ(osservati.last().title, "Errore");
    EXPECT_EQ(osservati.last().buttons, vel::vbOKOnly);
    EXPECT_EQ(osservati.last().icon, vel::vbInformation);
    // Colour first, then the focus, then the box: the focus arriving does
    // not paint the red field yellow.
    EXPECT_EQ(osservati.sfondoAllaComparsa, kRosso);
    EXPECT_EQ(osservati.testoAllaComparsa, kBianco);
    EXPECT_TRUE(osservati.fuocoAllaComparsa);

    // After the box, the field has the focus colour, not the red one, and window text colour.
    EXPECT_EQ(vel::sfondo(finestra.campo), vel::coloreFuoco());
    EXPECT_EQ(vel::coloreTesto(finestra.campo), vel::coloreTestoFinestra());
    EXPECT_TRUE(finestra.campo->hasFocus());
}

TEST_F(SegnalaErroreTest, AThirdArgumentShowsNothingAndLeavesTheFieldRed)
{
    MessaggiOsservati osservati(finestra.campo);
    // With any third argument no box is shown; the field keeps the red background but not the
    // white text.
    vel::Funzioni::SegnalaErrore(finestra.campo, " ", "1");

    EXPECT_EQ(osservati.count(), 0);
    EXPECT_EQ(vel::sfondo(finestra.campo), kRosso);
    EXPECT_EQ(vel::coloreTesto(finestra.campo), vel::coloreTestoFinestra());
    EXPECT_TRUE(finestra.campo->hasFocus());

    // Left and entered again, the field behaves as any wrapped box.
    finestra.altro->setFocus();
    EXPECT_EQ(vel::sfondo(finestra.campo), vel::coloreSfondoFinestra());
    finestra.campo->setFocus();
    EXPECT_EQ(vel::sfondo(finestra.campo), vel::coloreFuoco());
}

TEST_F(SegnalaErroreTest, WithoutAControlTheMessageStillShows)
{
    // A null control only skips the colouring and focusing; the box is still recorded in the
    // fixture's own scripted messages.
    vel::Funzioni::SegnalaErrore(nullptr, "Data non valida");
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, "Errore");
}

TEST_F(SegnalaErroreTest, AnEditableComboShowsTheColours)
{
    // Owned by the window, added to its layout and shown, so that it can take the focus that
    // SegnalaErrore gives it.
    auto *combo = new QComboBox(&finestra);
    combo->setEditable(true);
    finestra.layout()->addWidget(combo);
    combo->show();
    MessaggiOsservati osservati(combo);
    vel::Funzioni::SegnalaErrore(combo, "Comune obbligatorio");
    EXPECT_EQ(osservati.sfondoAllaComparsa, kRosso);
    EXPECT_EQ(vel::sfondo(combo), vel::coloreFuoco());
    EXPECT_TRUE(combo->hasFocus());
}

// ---- TrimCampi and PulisciCampi ---------------------------------------------------------

struct Campi {
    // One widget of each kind, owned by w through parent and layout. Texts are padded with spaces
    // so that trimming shows, and the check box, option button and list start set so that clearing
    // shows.
    explicit Campi(QWidget *w)
    {
        auto *l = new QVBoxLayout(w);
        riga = new QLineEdit("  ROSSI  ", w);
        note = new QPlainTextEdit("  due\nrighe  ", w);
        comboEditabile = new QComboBox(w);
        comboEditabile->setEditable(true);
        comboEditabile->addItems({"MILANO", "ROMA"});
        // An edit text that is not one of the items, with spaces on both sides.
        comboEditabile->setEditText("  MILANO ");
        comboLista = new QComboBox(w);
        // Not editable, so its current text is the first item, " PF ", spaces included.
        comboLista->addItems({" PF ", "PG"});
        etichetta = new QLabel("  Etichetta  ", w);
        pulsante = new QPushButton("  Salva  ", w);
        spunta = new QCheckBox("Pep", w);
        spunta->setChecked(true);
        opzione = new QRadioButton("Persona fisica", w);
        opzione->setChecked(true);
        elenco = new QListWidget(w);
        elenco->addItems({"A", "B"});
        elenco->setCurrentRow(1);
        for (QWidget *c : std::initializer_list<QWidget *>{riga, note, comboEditabile, comboLista, etichetta,
                                                           pulsante, spunta, opzione, elenco})
            l->addWidget(c);
    }
    QLineEdit *riga;
    QPlainTextEdit *note;
    QComboBox *comboEditabile;
    QComboBox *comboLista;
    QLabel *etichetta;
    QPushButton *pulsante;
    QCheckBox *spunta;
    QRadioButton *opzione;
    QListWidget *elenco;
};

TEST_F(FinestreTest, TrimCampiTrimsTextBoxesAndCombosOnly)
{
    QWidget finestra;
    Campi c(&finestra);
    // Works on the widgets below the given window; labels and buttons are left as they are.
    vel::Funzioni::TrimCampi(&finestra);

    EXPECT_EQ(c.riga->text(), "ROSSI");
    EXPECT_EQ(c.note->toPlainText(), "due\nrighe");
    EXPECT_EQ(c.comboEditabile->currentText(), "MILANO");
    // A list-only combo cannot take a text that is not one of its entries.
    EXPECT_EQ(c.comboLista->currentText(), " PF ");
    EXPECT_EQ(c.etichetta->text(), "  Etichetta  ");
    EXPECT_EQ(c.pulsante->text(), "  Salva  ");
}

TEST_F(FinestreTest, PulisciCampiEmptiesTextBoxesAndUnticksCheckBoxes)
{
    QWidget finestra;
    Campi c(&finestra);
    // Only text boxes and check boxes are reset; the original values of the other widgets show
    // that nothing else is touched.
    vel::Funzioni::PulisciCampi(&finestra);

    EXPECT_EQ(c.riga->text(), "");
    EXPECT_EQ(c.note->toPlainText(), "");
    EXPECT_FALSE(c.spunta->isChecked());
    // Option buttons, combo boxes and lists stay as they were.
    EXPECT_TRUE(c.opzione->isChecked());
    EXPECT_EQ(c.comboEditabile->currentText(), "  MILANO ");
    EXPECT_EQ(c.comboLista->currentIndex(), 0);
    EXPECT_EQ(c.elenco->currentRow(), 1);
    EXPECT_EQ(c.etichetta->text(), "  Etichetta  ");
}

} // namespace
