#pragma once
// What a user may put into a text box, the same in every window.
//
//   * A one-line box (a QLineEdit of its own, the editor of an editable
//     combo box, the beneficial-owner boxes included) never takes a tab or
//     a line break from the user: in text typed, pasted or dropped into it,
//     each tab and each line break becomes one blank (CR LF counts as one
//     line break), and the line breaks that end the inserted text (what
//     copying a line or a spreadsheet cell adds) are dropped.
//   * What the user puts into any box (one-line or multi-line: typed,
//     pasted, dropped, from the input method) is normalised as the user
//     meant it (platform/testo_normale.h): composed, an accent typed or
//     pasted right after its letter composed with it ("E" and a combining
//     acute accent give "É"), every other control character a blank, every
//     character that shows nothing removed; a multi-line box keeps its line
//     breaks. Text set by code is left as it is, so a stored value left
//     unchanged stays as it was.
//   * A no-break space stays, in a multi-line box too: its value is read
//     with TestoRighe (QPlainTextEdit::toPlainText turns it into a plain
//     blank).
//   * A box's maximum length limits typing only: text typed, pasted or
//     dropped is cut, once normalised, so that the box holds no more than
//     the limit (typing into a full box is refused, as with Qt's own
//     maximum length), while text set by code (setText, a record being
//     loaded) is never cut. A box
//     that already holds more than its limit keeps it: the user can delete
//     from it but add nothing.
//   * A one-line box (an editable combo box's included) shows the beginning
//     of its text whenever the user is not in it: a text set by code while
//     the user is elsewhere, and the text the user typed once the user
//     leaves the box (a long name or description is read from its first
//     letter, not from its end where typing left the cursor).
//   * Tab and Shift+Tab move the focus out of every multi-line box
//     (QPlainTextEdit, QTextEdit) instead of inserting a tab.
//
// Use limitaDigitazione instead of QLineEdit::setMaxLength, which cuts the
// text set by code as well. The rest needs nothing from a window: every
// application with widgets applies it to each box as it is first shown
// (and CForm::SetVbForm to the boxes of the window it wraps at once).
//
// How it works: a one-line box gets a validator that tells the user's
// changes (those the box records for undo) from the text set by code (which
// clears the box's undo history) and compares each of the user's changes
// with the text before it. A validator the box already has keeps working
// behind it; a window that sets a validator of its own afterwards replaces
// the guard, so it calls proteggiCasella again.
#include <QString>

class QLineEdit;
class QWidget;

namespace vel {

// The box accepts no more than massimo characters from the user; text set
// by code is never cut. massimo <= 0 removes the limit. Also takes over a
// limit set with QLineEdit::setMaxLength.
void limitaDigitazione(QLineEdit *casella, int massimo);

// The limit on typing into the box (limitaDigitazione or Qt's own maximum
// length), 0 when it has none.
int limiteDigitazione(const QLineEdit *casella);

// Keeps tabs and line breaks out of what the user puts into the box (no
// limit on its length beyond any it already has). Does nothing to the
// editor of a spin box, which validates its text itself.
void proteggiCasella(QLineEdit *casella);

// proteggiCasella for every one-line box of the window and Tab moving the
// focus out of every multi-line box of it (children at any depth).
void proteggiCaselle(QWidget *finestra);

// The value of a multi-line box (QPlainTextEdit, QTextEdit) as it holds it:
// its line breaks as "\n", its no-break spaces kept. "" for any other
// widget.
QString TestoRighe(const QWidget *casella);

} // namespace vel
