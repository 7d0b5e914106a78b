// The password dialog FPass and its four modes.
#include "common/fpass.h"

#include "common/controlli.h"
#include "common/dichiarazioni.h"
#include "common/digitazione.h"
#include "common/errori.h"
#include "common/fpass_password.h"
#include "common/osserva.h"
#include "platform/messagebox.h"
#include "platform/settings.h"
#include "platform/vbstring.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <exception>

namespace vel {

using controlli::q;
using controlli::testo;

namespace {

// The minimum is checked when leaving either box and when a new administrator password is set; the
// maximum is the typing limit of both boxes.
constexpr int kLunghezzaMinima = 8;
constexpr int kLunghezzaMassima = 16;
const char *kTitoloLunghezza = "Immissione Password";
const char *kMessaggioLunghezza = "La lunghezza minima della password è di 8 caratteri";

QLineEdit *casellaPassword(QWidget *parent, const char *nome)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(nome);
    e->setEchoMode(QLineEdit::Password);
    e->setStyleSheet("lineedit-password-character: 42");  // "*"
    limitaDigitazione(e, kLunghezzaMassima);
    return e;
}

// The value accepted in mode "ADM" in place of the administrator password.
std::string valoreMaster()
{
    // Upper-cased so it compares with the typed text, which is upper-cased as well.
    return vb::UCase(setting(Setting::PasswordMaster));
}

} // namespace

FPass::FPass(const std::string &modo, QWidget *parent) : QDialog(parent), modo_(modo)
{
    setObjectName("FPass");
    setWindowTitle("Richiesta Password");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    setModal(true);

    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(48, 48));
    Label2 = new QLabel(this);
    Label2->setObjectName("Label2");
    Label2->setWordWrap(true);
    Label3 = new QLabel(this);
    Label3->setObjectName("Label3");
    Label3->setWordWrap(true);
    Label1_0 = new QLabel("Password ", this);
    Label1_0->setObjectName("Label1(0)");
    Password = casellaPassword(this, "Password");
    LConPwd = new QLabel("Ripeti Password", this);
    LConPwd->setObjectName("LConPwd");
    ConPwd = casellaPassword(this, "ConPwd");
    Command1 = new QPushButton("CONFERMA", this);
    Command1->setObjectName("Command1");
    Command1->setAutoDefault(false);

    auto *grid = new QGridLayout(this);
    grid->addWidget(Image1, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(Label2, 0, 1, 1, 2);
    grid->addWidget(Label3, 1, 1, 1, 2);
    grid->addWidget(Label1_0, 2, 1);
    grid->addWidget(Password, 2, 2);
    grid->addWidget(LConPwd, 3, 1);
    grid->addWidget(ConPwd, 3, 2);
    grid->addWidget(Command1, 4, 1, 1, 2, Qt::AlignCenter);
    setFixedSize(400, 200);

    osserva(Password, this);
    osserva(ConPwd, this);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });

    // When the dialog loads.
    mostraRipetizione(false);
    // In mode "OPG" Password is disabled, so only ConPwd is typed; Password's text comes from
    // chiediPassword's digitata. An unknown mode leaves the labels empty, and Command1 then does
    // nothing.
    if (modo_ == "OPG") {
        Label2->setText("Confermare la password di gestione dell'operatore");
        Label3->setText("");
        mostraRipetizione(true);
        Password->setEnabled(false);
        setWindowTitle("Conferma Password");
    } else if (modo_ == "ADM") {
        Label2->setText("Inserire la password di amministratore");
        Label3->setText("per accedere alla funzione richiesta");
    } else if (modo_ == "ADG") {
        Label2->setText("Inserire la password di amministratore attuale");
        Label3->setText("per poterla cambiare");
        setWindowTitle("Cambio Password Amministratore");
    } else if (modo_ == "OPE") {
        Label2->setText("Inserire la password di gestione dell'operatore");
        Label3->setText("oppure la password di amministratore");
    }
}

void FPass::mostraRipetizione(bool visibile)
{
    LConPwd->setVisible(visibile);
    ConPwd->setVisible(visibile);
}

void FPass::showEvent(QShowEvent *event)
{
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

bool FPass::eventFilter(QObject *watched, QEvent *event)
{
    if (!intero(watched))   // an object being destroyed: nothing of it is called
        return QDialog::eventFilter(watched, event);
    // The length is judged when the user leaves the box within the dialog,
    // not when another window takes the focus.
    if (controlli::eUscita(event)) {
        if (watched == Password)
            Password_LostFocus();
        else if (watched == ConPwd)
            ConPwd_LostFocus();
    }
    return QDialog::eventFilter(watched, event);
}

// The box is rewritten upper-cased with leading spaces removed. For example, " abc" becomes "ABC",
// length 3, and the warning appears; it is only a message, and the text stays.
void FPass::Password_LostFocus()
{
    const std::string t = vb::LTrim(vb::UCase(testo(Password)));
    Password->setText(q(t));
    if (t != valoreMaster() && static_cast<int>(vb::Len(t)) < kLunghezzaMinima)
        MsgBox(kMessaggioLunghezza, vbOKOnly, kTitoloLunghezza);
}

// The same as Password_LostFocus, with no exception for the master value.
void FPass::ConPwd_LostFocus()
{
    const std::string t = vb::LTrim(vb::UCase(testo(ConPwd)));
    ConPwd->setText(q(t));
    if (static_cast<int>(vb::Len(t)) < kLunghezzaMinima)
        MsgBox(kMessaggioLunghezza, vbOKOnly, kTitoloLunghezza);
}

// Maps the three outcomes to yes or no. An old-form match is registered again; if that fails, the
// error is shown and the password is still accepted.
bool FPass::amministratoreValido(const std::string &digitata)
{
    switch (PasswordProgramma::VerificaAmministratore(digitata)) {
    case PasswordProgramma::Verifica::NonValida:
        return false;
    case PasswordProgramma::Verifica::Valida:
        return true;
    case PasswordProgramma::Verifica::ValidaVecchiaForma:
        // Accepted this once: from now on the row holds a hash.
        try {
            PasswordProgramma::Registra(digitata);
        } catch (const std::exception &e) {
            errori::mostra(e);
        }
        return true;
    }
    // Reached only if the result holds a value outside the three cases.
    return false;
}

// In mode "OPG", passwords that differ do nothing and show no message; the comparison ignores
// case.
void FPass::Command1_Click()
{
    try {
        if (modo_ == "OPG") {
            if (vb::UCase(testo(ConPwd)) == vb::UCase(testo(Password))) {
                passOK_ = true;
                accept();
            }
        } else if (modo_ == "ADM") {
            clickADM();
        } else if (modo_ == "ADG") {
            clickADG();
        } else if (modo_ == "OPE") {
            clickOPE();
        }
    } catch (const std::exception &e) {
        // An exception from any mode, such as Registra in "ADG", is shown and the dialog stays
        // open.
        errori::mostra(e);
    }
}

// The master value is compared after LTrim, while the stored password is checked with the text
// untrimmed.
void FPass::clickADM()
{
    const std::string digitata = vb::UCase(testo(Password));
    if (vb::LTrim(digitata) == valoreMaster() || amministratoreValido(digitata)) {
        passOK_ = true;
        accept();
        return;
    }
    MsgBox("Password di amministratore non valida", vbOKOnly);
}

// The same button serves two steps: first the current password, then, once nuovaPassword_ is set,
// the new one and its repeat.
void FPass::clickADG()
{
    if (!nuovaPassword_) {
        if (!amministratoreValido(vb::UCase(testo(Password)))) {
            MsgBox("Password di amministratore non valida", vbOKOnly);
            return;
        }
        nuovaPassword_ = true;
        Label2->setText("Inserire la NUOVA password di amministratore");
        Label3->setText("e ripeterla nella casella \"Ripeti Password\"");
        Password->clear();
        ConPwd->clear();
        mostraRipetizione(true);
        Password->setFocus();
        return;
    }
    const std::string nuova = vb::UCase(testo(Password));
    if (nuova != vb::UCase(testo(ConPwd))) {
        MsgBox("Le due password inserite sono diverse", vbOKOnly);
        return;
    }
    // A short (or empty) administrator password would let anyone in.
    if (static_cast<int>(vb::Len(vb::Trim(nuova))) < kLunghezzaMinima) {
        MsgBox(kMessaggioLunghezza, vbOKOnly, kTitoloLunghezza);
        return;
    }
    // If Registra throws, Command1_Click shows the error and the dialog stays in the second step.
    PasswordProgramma::Registra(nuova);
    MsgBox("Nuova password di amministratore registrata", vbOKOnly);
    reject();  // passOK() stays false
}

// An empty operator password never matches, so with none set only the administrator password is
// accepted.
void FPass::clickOPE()
{
    const std::string digitata = vb::UCase(testo(Password));
    const std::string operatore = vb::UCase(dich().PasswordOperatore);
    if (amministratoreValido(digitata) || (!operatore.empty() && digitata == operatore)) {
        passOK_ = true;
        accept();
        return;
    }
    MsgBox("Password operatore non valida", vbOKOnly);
}

namespace {

// Points to the innermost PasswordScriptata, or is null when the real dialog should run.
PasswordScriptata *&passwordScriptata()
{
    static PasswordScriptata *p = nullptr;
    return p;
}

} // namespace

bool chiediPassword(const std::string &modo, QWidget *parent, const std::string &digitata)
{
    // A scripted answer records the mode in richieste_ and returns its reply; no dialog opens.
    if (PasswordScriptata *p = passwordScriptata()) {
        p->richieste_.push_back(modo);
        return p->rispondi(modo);
    }
    FPass dialogo(modo, parent);
    // In mode "OPG", where Password is disabled, this prefilled text is what ConPwd must match.
    if (!digitata.empty())
        dialogo.Password->setText(QString::fromStdString(digitata));
    dialogo.exec();
    // The result is passOK(), which the mode handlers set before accept.
    return dialogo.passOK();
}

// Instances nest: each one remembers the previous current instance and then becomes the current
// one.
PasswordScriptata::PasswordScriptata(Risposta risposta)
    : risposta_(std::move(risposta)), precedente_(passwordScriptata())
{
    passwordScriptata() = this;
}

// The previous instance is restored only if this one is still current, so destroying out of order
// leaves a newer instance in place.
PasswordScriptata::~PasswordScriptata()
{
    if (passwordScriptata() == this)
        passwordScriptata() = precedente_;
}

} // namespace vel
