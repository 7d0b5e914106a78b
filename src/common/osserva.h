#pragma once
// What an event filter may do with the objects it watches.
//
// A filter keeps seeing the events of a watched object while the object is
// being destroyed: QWidget's destructor takes the focus away from the
// widget it destroys (a FocusOut), hides it, and destroys its children (a
// list's viewport). By then the parts of the object's own class are gone
// (a QLineEdit is no longer a QLineEdit, a list no longer a scroll area):
// calling one of their members, or casting the object to their class, is
// undefined behaviour, even through a QPointer of that class, whose
// comparison casts.
//
// So a filter
//   * is installed with osserva(), which notes the class the object has then;
//   * compares the receiver of an event only with plain QObject addresses
//     (kept when it was installed, or of objects it knows to be whole, such
//     as the children of the window that is itself the filter, which die
//     only after the window's own filter has stopped working);
//   * calls into the receiver, or casts it, only while intero() says it is
//     whole: its class still the one noted at installation.
#include <QObject>

namespace vel {

// Installs filtro on oggetto, noting oggetto's class as it is now.
void osserva(QObject *oggetto, QObject *filtro);

// True while ricevente is whole: it was given to osserva() and its class is
// still the one noted then (false while it is being destroyed, and for an
// object never given to osserva()). Reads only the QObject part, which
// lives until the very end.
bool intero(const QObject *ricevente);

} // namespace vel
