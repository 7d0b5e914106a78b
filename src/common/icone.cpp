#include "common/icone.h"

#include <QHash>
#include <QPair>
#include <QString>
#include <QWidget>

namespace vel {

QIcon iconaStandard(const QWidget *widget, QStyle::StandardPixmap icona)
{
    // Kept until the program ends and never destroyed: an icon must not
    // outlive the application object.
    static auto *cache = new QHash<QPair<QString, int>, QIcon>();
    QStyle *stile = widget->style();
    const QPair<QString, int> chiave(stile->name(), int(icona));
    auto it = cache->constFind(chiave);
    if (it == cache->constEnd())
        it = cache->insert(chiave, stile->standardIcon(icona, nullptr, widget));
    return *it;
}

} // namespace vel
