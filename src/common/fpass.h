#pragma once
// FPass, "Richiesta Password": a small modal dialog that asks for a
// password and reports through passOK() whether it was accepted.
//
// The caller builds the dialog with its mode, fills Password when the mode
// needs a preset value, runs it modally and reads passOK(). Modes:
//   "OPG"  confirm a new operator password: the preset Password is typed
//          again in ConPwd (compared without regard to case);
//   "ADM"  the administrator password, or the master value (a setting);
//   "ADG"  change the administrator password: the present one first, then
//          the new one twice;
//   "OPE"  the administrator password or dich().PasswordOperatore.
// The administrator password lives in TABELLE "SEC" (common/fpass_password.h).
#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vel {

class FPass : public QDialog {
    Q_OBJECT
public:
    explicit FPass(const std::string &modo, QWidget *parent = nullptr);

    // True once the password was accepted; false while it is not, and after
    // the dialog was closed without an accepted password.
    bool passOK() const { return passOK_; }

    // Controls, named as the dialog's objectNames.
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label1_0 = nullptr;   // "Label1(0)"
    QLineEdit *Password = nullptr;
    QLabel *LConPwd = nullptr;
    QLineEdit *ConPwd = nullptr;
    QPushButton *Command1 = nullptr;
    QLabel *Image1 = nullptr;

    // The events, callable as the controls raise them.
    void Command1_Click();
    void Password_LostFocus();
    void ConPwd_LostFocus();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void mostraRipetizione(bool visibile);
    void clickADM();
    void clickADG();
    void clickOPE();
    // The administrator check of the typed text; rewrites an old-form row.
    bool amministratoreValido(const std::string &digitata);

    std::string modo_;
    bool passOK_ = false;
    bool nuovaPassword_ = false;  // "ADG": the present password was accepted
};

// Asks for a password in the dialog's mode ("ADM", "OPG", ...) over parent,
// the box filled with `digitata`; true when the password was accepted.
// Every password question of the windows goes through here.
bool chiediPassword(const std::string &modo, QWidget *parent, const std::string &digitata = {});

// A test answer to the password questions in place of the dialog: gets the
// mode and tells whether the password is accepted. Installs itself on
// construction and restores the previous answer (or the dialog) when
// destroyed.
class PasswordScriptata {
public:
    using Risposta = std::function<bool(const std::string &modo)>;
    explicit PasswordScriptata(Risposta risposta);
    ~PasswordScriptata();
    PasswordScriptata(const PasswordScriptata &) = delete;
    PasswordScriptata &operator=(const PasswordScriptata &) = delete;

    bool rispondi(const std::string &modo) const { return risposta_(modo); }
    // The modes asked, in order.
    const std::vector<std::string> &richieste() const { return richieste_; }

private:
    friend bool chiediPassword(const std::string &, QWidget *, const std::string &);
    Risposta risposta_;
    std::vector<std::string> richieste_;
    PasswordScriptata *precedente_ = nullptr;
};

} // namespace vel
