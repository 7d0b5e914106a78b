/*
 * Serves the display and edit texts of a RigaLista from its own list, turning UTF-8 cells into
 * QStrings at the first read. The first write to either role moves every text into
 * QTreeWidgetItem's tables. From then on propri_ is false and every role goes to the base class.
 */
#include "common/riga_lista.h"

#include <utility>

namespace vel {

void RigaLista::converti() const
{
    // An empty end table means the texts are already in testi_, or that there were none.
    if (utf8_.fine_.isEmpty())
        return;
    testi_.clear();
    testi_.reserve(utf8_.celle());
    for (int c = 0; c < utf8_.celle(); ++c) {
        const std::string_view t = utf8_.cella(c);
        testi_ << QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
    }
    // Drops the UTF-8 bytes after conversion, so later reads find fine_ empty and convert nothing.
    utf8_ = Testi();
}

QVariant RigaLista::data(int colonna, int ruolo) const
{
    if (propri_ && (ruolo == Qt::DisplayRole || ruolo == Qt::EditRole)) {
        converti();
        if (colonna >= 0 && colonna < testi_.size())
            return testi_.at(colonna);
        return QVariant();
    }
    return QTreeWidgetItem::data(colonna, ruolo);
}

void RigaLista::setData(int colonna, int ruolo, const QVariant &valore)
{
    if (propri_ && (ruolo == Qt::DisplayRole || ruolo == Qt::EditRole)) {
        converti();
        propri_ = false;
        // Each old text is written into the base item before the new value, so the value written
        // last replaces its own column.
        const QStringList testi = std::exchange(testi_, {});
        for (int c = 0; c < testi.size(); ++c)
            QTreeWidgetItem::setData(c, Qt::DisplayRole, testi.at(c));
    }
    QTreeWidgetItem::setData(colonna, ruolo, valore);
}

} // namespace vel
