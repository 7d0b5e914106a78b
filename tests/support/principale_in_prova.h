#pragma once
// The real main window in a test, as a user meets it: an archive chosen
// the way the dispatcher switches to it, a modal window opened, looked at
// and closed, and everything closed at the end.
#include "mainwindow/f0.h"
#include "mainwindow/finestre.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

namespace veltest {

// The archive window `nome` after the command `id`.
inline QWidget *archivioScelto(vel::F0 &f0, int id, const char *nome)
{
    f0.EseguiComando(id);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    return f0.archivio(nome);
}

// Runs `apri`, which opens a modal window; once that window shows (and the
// event loop has turned a few times), `poi` works on it, then it is
// closed. The window's name, "" when none showed.
inline std::string conModale(const std::function<void()> &apri, const std::function<void(QWidget *)> &poi)
{
    std::string nome;
    QTimer attesa;
    attesa.setInterval(20);
    int giri = 0;
    QObject::connect(&attesa, &QTimer::timeout, [&] {
        QWidget *m = QApplication::activeModalWidget();
        if (!m || !m->isVisible() || ++giri < 3)
            return;
        attesa.stop();
        nome = m->objectName().toStdString();
        if (poi)
            poi(m);
        m->close();
        if (m->isVisible())
            m->hide();
    });
    attesa.start();
    apri();
    attesa.stop();
    return nome;
}

// Closes every window the test left open and the main window, deletes
// what was left for deletion, and empties the window registry.
inline void chiudiTutto(std::unique_ptr<vel::F0> &f0)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w != f0.get())
            w->close();
    if (f0)
        f0->close();
    f0.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    vel::WindowRegistry::clear();
}

} // namespace veltest
