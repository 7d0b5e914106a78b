// The tax-code chooser codice_fiscale_F1.
#include "common/codice_fiscale_f1.h"

#include "common/codice_fiscale_f2.h"
#include "common/dichiarazioni.h"

#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace vel {

// The controls are built, laid out and connected first, then loaded with
// dich().codice_fiscale.CodiceAttuale. Option1 is pre-checked, so one of the two radio buttons is
// always selected.
codice_fiscale_F1::codice_fiscale_F1(QWidget *parent) : QDialog(parent)
{
    setObjectName("codice_fiscale_F1");
    setWindowTitle("Controllo / Calcolo Codice Fiscale");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    setModal(true);

    auto *etichetta = new QLabel("Codice fiscale", this);
    txtOld = new QLineEdit(this);
    txtOld->setObjectName("txtOld");
    txtOld->setReadOnly(true);
    QFont grassetto = txtOld->font();
    grassetto.setBold(true);
    txtOld->setFont(grassetto);
    QPalette p = txtOld->palette();
    // These are the same light-orange values that codice_fiscale_F2 gives to its starting code.
    p.setColor(QPalette::Base, QColor(0xFF, 0xE0, 0xC0));  // light orange
    txtOld->setPalette(p);
    Option1 = new QRadioButton("CALCOLA IL CODICE FISCALE dai dati anagrafici", this);
    Option1->setObjectName("Option1");
    Option2 = new QRadioButton("ESTRAI I DATI ANAGRAFICI dal codice fiscale", this);
    Option2->setObjectName("Option2");
    Bconferma = new QPushButton("Conferma", this);
    Bconferma->setObjectName("Bconferma");
    // With auto-default off, neither button becomes the dialog's default by gaining the focus, so
    // Enter does not click it by itself.
    Bconferma->setAutoDefault(false);
    bannulla = new QPushButton(this);
    bannulla->setObjectName("bannulla");
    bannulla->setAutoDefault(false);
    bannulla->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    bannulla->setToolTip("Chiudi");

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(etichetta);
    layout->addWidget(txtOld);
    layout->addWidget(Option1);
    layout->addWidget(Option2);
    auto *bottoni = new QHBoxLayout;
    bottoni->addWidget(Bconferma);
    bottoni->addStretch();
    bottoni->addWidget(bannulla);
    layout->addLayout(bottoni);
    setFixedSize(420, 190);

    connect(Bconferma, &QPushButton::clicked, this, [this] { Bconferma_Click(); });
    connect(bannulla, &QPushButton::clicked, this, [this] { bannulla_Click(); });

    // When it loads.
    txtOld->setText(QString::fromStdString(dich().codice_fiscale.CodiceAttuale));
    Option1->setChecked(true);
}

void codice_fiscale_F1::showEvent(QShowEvent *event)
{
    // The dialog is centred on the available area of its screen before it is shown.
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

void codice_fiscale_F1::Bconferma_Click()
{
    // Extracting only raises the flag and closes accepted. Computing runs codice_fiscale_F2
    // modally and accepts whatever it returns, so the caller learns the outcome from what F2 left
    // in CodiceCalcolato.
    if (Option2->isChecked()) {
        dich().codice_fiscale.EstraiDati = true;
        accept();
        return;
    }
    if (Option1->isChecked()) {
        codice_fiscale_F2 calcolo(this);
        calcolo.exec();
        accept();
    }
}

void codice_fiscale_F1::bannulla_Click()
{
    reject();
}

namespace {

// This is a function-local static pointer returned by reference: one slot, shared by
// ScegliCodiceFiscale and the scripted answers, that starts null.
SceltaCodiceFiscaleScriptata *&sceltaScriptata()
{
    static SceltaCodiceFiscaleScriptata *s = nullptr;
    return s;
}

} // namespace

void ScegliCodiceFiscale(QWidget *parent)
{
    // While a scripted answer is installed, the dialog never opens; an empty answer simply does
    // nothing.
    if (SceltaCodiceFiscaleScriptata *s = sceltaScriptata()) {
        if (s->risposta_)
            s->risposta_();
        return;
    }
    codice_fiscale_F1 f(parent);
    f.exec();
}

// The constructor remembers the answer it replaces, so nested answers form a stack.
SceltaCodiceFiscaleScriptata::SceltaCodiceFiscaleScriptata(std::function<void()> risposta)
    : risposta_(std::move(risposta)), precedente_(sceltaScriptata())
{
    sceltaScriptata() = this;
}

SceltaCodiceFiscaleScriptata::~SceltaCodiceFiscaleScriptata()
{
    // The slot is restored only when this object is the current answer, so destroying objects out
    // of order leaves a newer answer in place.
    if (sceltaScriptata() == this)
        sceltaScriptata() = precedente_;
}

} // namespace vel
