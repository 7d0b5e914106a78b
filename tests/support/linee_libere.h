#pragma once
// The line under a box hides nothing of its window: every box of the window
// that has a line is given the focus in turn (on every page of its tabs),
// and its line must lie inside the window over no visible control or label
// other than the box itself (the frames that only hold others are no
// obstacle).
#include "common/caratteri_disponibili.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <string>

namespace veltest {

namespace linee_libere {

inline QRect rettangolo(const QWidget *finestra, const QWidget *w)
{
    return QRect(w->mapTo(finestra, QPoint(0, 0)), w->size());
}

// A control or a label: a visible widget that holds no visible widget.
inline bool foglia(const QWidget *w)
{
    for (const QWidget *f : w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (f->isVisible() && !f->isWindow() && !f->objectName().endsWith("_disponibili"))
            return false;
    return true;
}

inline int provaLinee(QWidget *finestra)
{
    int viste = 0;
    for (QObject *i : finestra->findChildren<QObject *>("indicatoreCaratteri")) {
        auto *casella = qobject_cast<QWidget *>(i->parent());
        if (!casella || !casella->isVisible() || !casella->isEnabled())
            continue;
        casella->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        const QLabel *l = vel::EtichettaDisponibili(casella);
        if (!l || !l->isVisible())
            continue;
        ++viste;
        const QRect r = rettangolo(finestra, l);
        const std::string chi = casella->objectName().toStdString() + ": " + l->text().toStdString();
        EXPECT_TRUE(finestra->rect().contains(r)) << chi;
        for (const QWidget *w : finestra->findChildren<QWidget *>()) {
            if (w == l || !w->isVisible() || w->isWindow() || w->objectName().endsWith("_disponibili") ||
                w == casella || casella->isAncestorOf(w) || w->isAncestorOf(casella) || !foglia(w))
                continue;
            EXPECT_FALSE(r.intersects(rettangolo(finestra, w)))
                << chi << " copre " << w->metaObject()->className() << " " << w->objectName().toStdString();
        }
    }
    return viste;
}

} // namespace linee_libere

// Returns how many lines were seen.
inline int LineeNonCopronoNulla(QWidget *finestra)
{
    int viste = linee_libere::provaLinee(finestra);
    for (QTabWidget *t : finestra->findChildren<QTabWidget *>()) {
        if (!t->isVisible())
            continue;
        for (int p = 0; p < t->count(); ++p) {
            t->setCurrentIndex(p);
            QCoreApplication::processEvents();
            viste += linee_libere::provaLinee(finestra);
        }
        t->setCurrentIndex(0);
    }
    return viste;
}

} // namespace veltest
