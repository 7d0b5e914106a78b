#pragma once
// The program's application object. Every handler of the windows catches
// its own errors; what one still lets escape is caught here, where events
// are dispatched: it is shown in the usual "Errore" box and the program goes
// on, its windows as they were. An error left to escape would end the
// program with every unsaved edit of every window.
#include <QApplication>

namespace vel {

class Applicazione : public QApplication {
public:
    Applicazione(int &argc, char **argv);
    bool notify(QObject *destinatario, QEvent *evento) override;
};

} // namespace vel
