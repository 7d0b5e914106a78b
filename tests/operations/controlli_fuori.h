#pragma once
// Whether a window fits where it is shown: the window inside the area it
// lives in (the screen, or the main window's archive area), and every
// control that shows inside its parent and inside its window.
#include <QAbstractScrollArea>
#include <QRect>
#include <QWidget>

#include <string>
#include <vector>

namespace veltest {

namespace fuori_detail {

// The rectangle of a widget on the screen: a window with its frame.
inline QRect sulloSchermo(const QWidget *w)
{
    if (w->isWindow())
        return w->frameGeometry();
    return {w->mapToGlobal(QPoint(0, 0)), w->size()};
}

// The widget's name; a part without a name of its own (a list's header, a
// combo's editor) is named by its class under its nearest named ancestor.
inline std::string nome(const QWidget *w)
{
    if (!w->objectName().isEmpty())
        return w->objectName().toStdString();
    std::string n = w->metaObject()->className();
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        if (!p->objectName().isEmpty())
            return p->objectName().toStdString() + "/" + n;
    }
    return n;
}

// True for what a scroll area scrolls (the children of its viewport, at
// any depth below `finestra`): it may lie beyond the viewport by design.
inline bool scorre(const QWidget *w, const QWidget *finestra)
{
    for (const QWidget *p = w->parentWidget(); p && p != finestra; p = p->parentWidget()) {
        const auto *area = qobject_cast<const QAbstractScrollArea *>(p->parentWidget());
        if (area && area->viewport() == p)
            return true;
    }
    return false;
}

} // namespace fuori_detail

// The objectNames of what does not fit: the window itself when it does not
// lie inside `area` (screen coordinates), and every visible control that
// lies, even in part, outside its parent or outside the window, or that
// was squeezed to nothing. Empty when everything fits.
inline std::vector<std::string> controlliFuori(QWidget *finestra, QRect area)
{
    using namespace fuori_detail;
    std::vector<std::string> fuori;
    if (!area.contains(sulloSchermo(finestra)))
        fuori.push_back(nome(finestra));
    const QRect interno = finestra->rect();
    for (QWidget *w : finestra->findChildren<QWidget *>()) {
        if (!w->isVisible() || w->isWindow() || scorre(w, finestra))
            continue;
        const QRect r(w->mapTo(finestra, QPoint(0, 0)), w->size());
        if (w->width() <= 0 || w->height() <= 0 || !interno.contains(r)
            || !w->parentWidget()->rect().contains(w->geometry()))
            fuori.push_back(nome(w));
    }
    return fuori;
}

} // namespace veltest
