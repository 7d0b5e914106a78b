#pragma once
// The agencies' lists show every column title whole, an empty list too:
// after the filler has set the widths, a visible column narrower than its
// title is widened to it.
#include <QHeaderView>
#include <QTreeWidget>

#include <algorithm>

namespace vel {

inline void TitoliInteri(QTreeWidget *lista)
{
    const QTreeWidgetItem *testata = lista->headerItem();
    const QFontMetrics fm = lista->header()->fontMetrics();
    for (int c = 0; c < lista->columnCount(); ++c) {
        if (lista->isColumnHidden(c) || lista->columnWidth(c) == 0)
            continue;
        const QString titolo = testata->text(c).trimmed();
        if (titolo.isEmpty())
            continue;
        // The title, the section's margins and the room of a sort mark.
        const int serve = fm.horizontalAdvance(titolo) + 24;
        lista->setColumnWidth(c, std::max(lista->columnWidth(c), serve));
    }
}

} // namespace vel
