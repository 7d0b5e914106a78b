#pragma once
// Small pieces the windows of every area share: building their controls,
// centring a dialog, the focus colours of boxes that are not wrapped by
// CForm, the keys of a table window's list, and the check that keeps a code
// from changing where a path leads.
#include <QString>

#include <functional>
#include <string>
#include <string_view>

class QCheckBox;
class QComboBox;
class QDialog;
class QEvent;
class QFont;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QObject;
class QPushButton;
class QTreeWidget;
class QWidget;

namespace vel::controlli {

inline QString q(const std::string &s)
{
    return QString::fromStdString(s);
}

// Controls, named as their objectName. Push buttons never react to Enter as
// default buttons: the windows decide what Enter does.
QPushButton *pulsante(QWidget *parent, const char *nome, const QString &testo,
                      const QString &suggerimento = {});
// lunghezzaMassima (0: none) limits typing and pasting only: text set by
// code is never cut.
QLineEdit *casella(QWidget *parent, const char *nome, int lunghezzaMassima = 0);
QLabel *etichetta(QWidget *parent, const char *nome, const QString &testo);
// The list of a window: report view, one row selected at a time.
QTreeWidget *lista(QWidget *parent, const char *nome);
// A read-only box on a yellow ground (agency code and name at the top of
// the table windows).
QLineEdit *casellaGialla(QWidget *parent, const char *nome);

// Centres a dialog on the screen (once, when it is first shown).
void centra(QDialog *finestra);
// Centres a dialog on its own screen the first time it is shown; `centrata`
// records that it is done, so that a later move by the user is kept.
void centraAllaPrimaApertura(QDialog *finestra, bool &centrata);

// Tahoma of that size in points, bold or not; a sans-serif stand-in where
// Tahoma is not installed.
QFont tahoma(double punti, bool grassetto);

// Light yellow while a box has the focus, the window background when it
// loses it; for boxes that a window colours itself. Returns true when the
// event was a focus change of the box.
bool coloraFuoco(QObject *casella, QEvent *evento);

// A key pressed on a table window's list: Return, Enter and Space run
// `conferma` (saving the detail below the list), Esc closes the window.
// True when the event was one of those keys and has been handled.
bool tastoLista(QDialog *finestra, QEvent *evento, const std::function<void()> &conferma);

// Esc closes these windows only from their list, never through QDialog's
// own handling: true when the key was Esc and has been taken.
bool trattieniEsc(QKeyEvent *evento);

// True for a focus-out event that means leaving the box within its window
// (not the window losing its activation to a message box or a pop-up).
bool eUscita(QEvent *evento);

// True when the text can stand as one part of a path: not empty, not "."
// or "..", no "/" or "\", no control character.
bool partePercorsoValida(std::string_view testo);

// The window's text of a line edit, and of a combo box; a window that has
// not the box (nullptr) reads "" and writes nothing.
std::string testo(const QLineEdit *casella);
std::string testo(const QComboBox *casella);
void imposta(QLineEdit *casella, const std::string &testo);

} // namespace vel::controlli
