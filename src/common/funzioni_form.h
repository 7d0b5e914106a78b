#pragma once
// The procedures of the module Funzioni that work on the controls of a
// window: marking an invalid field, trimming and clearing the fields of a
// window. (The calendar and the look-up list a field can open are
// Funzioni::ScegliData in common/fcale.h and Funzioni::CercaTabella in
// common/ftab.h.)
//
// What counts as a text box is eCasellaDiTesto (common/cform.h): a
// QLineEdit of its own, a QPlainTextEdit or a QTextEdit.
#include <string>

class QWidget;

namespace vel::Funzioni {

// ---- Marking an invalid field --------------------------------------------------

// Marks the control as invalid and puts the focus on it, in this order:
//   1. background red, text white;
//   2. focus on the control;
//   3. when terzo is "" (or left out): a message box with the message, the
//      information icon, OK alone and the title "Errore"; once it is closed,
//      background light yellow;
//   4. text colour back to the system's window-text colour;
//   5. focus on the control again.
// Any other terzo (the operations window passes "1") shows no message and
// leaves the field red, with normal text, and focused. A step that cannot
// be done (no control, a control that cannot take the focus) is skipped.
// Works on any control; text boxes and editable combo boxes show the
// colours.
void SegnalaErrore(QWidget *controllo, const std::string &messaggio, const std::string &terzo = {});

// Every text box and every combo box of the window (at any depth) gets its
// text trimmed of blanks. A combo box that is not editable keeps its text
// (code cannot set it); the editor inside a combo box is handled as part of
// its combo. A dialog open over the window is left alone.
void TrimCampi(QWidget *finestra);

// Every text box of the window (at any depth) is emptied and every check box
// unticked. Option buttons, combo boxes (editable or not) and lists are left
// as they are, and so is a dialog open over the window.
void PulisciCampi(QWidget *finestra);

} // namespace vel::Funzioni
