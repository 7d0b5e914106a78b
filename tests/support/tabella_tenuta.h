#pragma once
// Another workstation keeping what this one reads past the usual wait: on
// PostgreSQL one table locked (LOCK TABLE ... IN ACCESS EXCLUSIVE MODE), so
// that neither a read nor a write of it gets through; on SQLite the whole
// file (BEGIN EXCLUSIVE), the engine's only lock. The hold lasts until
// lascia() or the end of the object, whatever the test meets meanwhile.
//
//   TabellaTenuta tenuta(altra(), postgres);
//   tenuta.tieni("TBRIS");
//   ... what the user meets while it is held ...
//   tenuta.lascia();
//
// clicNelCiclo sends a real click while the event loop runs, as a user's
// click arrives: what a handler lets escape reaches the application's
// notify, never the test.
#include "platform/db/database.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPoint>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <string>

namespace veltest {

class TabellaTenuta {
public:
    TabellaTenuta(vel::db::Connection &altra, bool postgres) : altra_(altra), postgres_(postgres) {}
    ~TabellaTenuta()
    {
        try {
            lascia();
        } catch (...) {
        }
    }
    TabellaTenuta(const TabellaTenuta &) = delete;
    TabellaTenuta &operator=(const TabellaTenuta &) = delete;

    // Holds `tabella` (on SQLite the whole file) until lascia().
    void tieni(const std::string &tabella)
    {
        lascia();
        if (postgres_) {
            altra_.begin();
            altra_.execute("LOCK TABLE " + tabella + " IN ACCESS EXCLUSIVE MODE");
        } else {
            altra_.execute("BEGIN EXCLUSIVE");
        }
        tenuta_ = true;
    }
    // Lets it go; nothing when nothing is held.
    void lascia()
    {
        if (!tenuta_)
            return;
        tenuta_ = false;
        if (postgres_)
            altra_.rollback();
        else
            altra_.execute("ROLLBACK");
    }
    bool tenuta() const { return tenuta_; }

private:
    vel::db::Connection &altra_;
    bool postgres_;
    bool tenuta_ = false;
};

// A click of the left button at `punto` of `widget`, sent while the event
// loop runs; the events it posts are handled before this returns.
inline void clicNelCiclo(QWidget *widget, QPoint punto, Qt::KeyboardModifiers tasti = {})
{
    QEventLoop ciclo;
    QTimer::singleShot(0, widget, [&] {
        QTest::mouseClick(widget, Qt::LeftButton, tasti, punto);
        ciclo.quit();
    });
    ciclo.exec();
    QCoreApplication::processEvents();
}

} // namespace veltest
