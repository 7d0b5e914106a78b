#pragma once
// CForm and CControl: the common behaviour of the text boxes of a
// data-entry window, without code of its own for each box.
//
//   * while a box has the focus its background is light yellow (255,255,192);
//   * when it loses the focus the background goes back to the system's
//     window background and the text is upper-cased and trimmed (blanks at
//     both ends);
//   * when the mouse moves over it, its tooltip becomes its tag.
//
// A window creates one CForm when it starts loading and hands itself over:
//
//     cform_ = std::make_unique<CForm>();
//     cform_->SetVbForm(this);
//
// Releasing the CForm ends the behaviour. SetVbForm also applies at once
// what the user may put into a box (common/digitazione.h) to every box of
// the window, wrapped or not: one line in a one-line box, Tab leaving a
// multi-line box; that stays after the release. Wrapped are the text boxes
// (QLineEdit, QPlainTextEdit, QTextEdit; not the line edit inside a combo
// box or a spin box) whose objectName does not begin with "VCDTIT": the
// beneficial-owner boxes of the customer windows are left alone. Combo
// boxes, check boxes and every other control keep their own colours.
//
// The tag of a control is the dynamic property "tag" (a text) of the
// widget:  box->setProperty("tag", "Codice fiscale del cliente");
// A box without a tag shows no tooltip, even one set in its layout.
//
// Working beside the window's own handlers. The wrappers are event filters
// on the boxes, so they see a focus change whether the window's own filter
// or handler for the same box runs before or after them (a window's own
// filter must let focus events through, not consume them):
//   * the colour on leaving is decided by where the focus is once the event
//     arrives: a box that got the focus back (a handler that reported an
//     error on it, see Funzioni::SegnalaErrore) stays light yellow;
//   * the focus leaving for another window (a message box, a dialog, another
//     program) is not a leave: the text is left as it is, as the box will
//     have the focus again when its window is active;
//   * while Funzioni::SegnalaErrore marks a box in red, the box's gaining
//     the focus does not paint it yellow (see SegnalazioneInCorso below).
#include "common/digitazione.h"

#include <QColor>
#include <QObject>
#include <QPointer>

#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace vel {

// ---- Colours and kinds of control, shared with Funzioni's form procedures --

// Background of a focused box, and of a box once an error message is closed.
QColor coloreFuoco();                 // red 255, green 255, blue 192
// The system's window background (the normal background of a text box).
QColor coloreSfondoFinestra();
// The system's window-text colour.
QColor coloreTestoFinestra();

// Background and text colour of a control (the palette roles Base and Text,
// which text boxes and editable combo boxes paint with).
void impostaSfondo(QWidget *controllo, const QColor &colore);
QColor sfondo(const QWidget *controllo);
void impostaColoreTesto(QWidget *controllo, const QColor &colore);
QColor coloreTesto(const QWidget *controllo);

// True for a text box: a QLineEdit of its own (not the editor inside a
// combo box or spin box), a QPlainTextEdit or a QTextEdit.
bool eCasellaDiTesto(const QWidget *controllo);

// The text of a control that has one (text box, combo box, label, button),
// and setting it. impostaTesto returns false, changing nothing, for a
// control without a text that code can set (a combo box that is not
// editable takes only the text of one of its entries, which it selects).
bool haTesto(const QWidget *controllo);
std::string leggiTesto(const QWidget *controllo);
bool impostaTesto(QWidget *controllo, const std::string &testo);

// Set on a control by Funzioni::SegnalaErrore while it marks the control
// in red: gaining the focus then does not turn it light yellow.
class SegnalazioneInCorso {
public:
    explicit SegnalazioneInCorso(QWidget *controllo);
    ~SegnalazioneInCorso();
    SegnalazioneInCorso(const SegnalazioneInCorso &) = delete;
    SegnalazioneInCorso &operator=(const SegnalazioneInCorso &) = delete;
    static bool attiva(const QWidget *controllo);

private:
    QPointer<QWidget> controllo_;
};

// ---- The two classes ------------------------------------------------------

// The wrapper of one text box.
class CControl : public QObject {
    Q_OBJECT
public:
    CControl();
    ~CControl() override;

    // Takes the control when it is a text box whose name does not begin
    // with "VCDTIT"; returns whether it did. A control not taken is left
    // alone.
    bool SetVbControl(QWidget *oCtr);
    // The control's tooltip becomes s.
    static void ShowToolTips(QWidget *ctl, const std::string &s);

    QWidget *controllo() const { return ctr_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void GotFocus();
    void LostFocus();
    void MouseMove();

    QPointer<QWidget> ctr_;
    // The box and its viewport as wrapped, compared as addresses.
    const QObject *osservato_ = nullptr;
    const QObject *vista_ = nullptr;
};

// The behaviour of one window: one CControl per wrapped text box.
class CForm {
public:
    CForm() = default;
    ~CForm();
    CForm(const CForm &) = delete;
    CForm &operator=(const CForm &) = delete;

    // Wraps every text box of the window (children at any depth) that a
    // CControl takes.
    void SetVbForm(QWidget *oFrm);

    // The wrapped controls, in the order they were wrapped.
    std::vector<QWidget *> controlli() const;

private:
    std::vector<std::unique_ptr<CControl>> collezione_;
};

} // namespace vel
