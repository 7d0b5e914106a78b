#include "common/riga_lista.h"

#include <utility>

namespace vel {

QVariant RigaLista::data(int colonna, int ruolo) const
{
    if (propri_ && (ruolo == Qt::DisplayRole || ruolo == Qt::EditRole)) {
        if (colonna >= 0 && colonna < testi_.size())
            return testi_.at(colonna);
        return QVariant();
    }
    return QTreeWidgetItem::data(colonna, ruolo);
}

void RigaLista::setData(int colonna, int ruolo, const QVariant &valore)
{
    if (propri_ && (ruolo == Qt::DisplayRole || ruolo == Qt::EditRole)) {
        propri_ = false;
        const QStringList testi = std::exchange(testi_, {});
        for (int c = 0; c < testi.size(); ++c)
            QTreeWidgetItem::setData(c, Qt::DisplayRole, testi.at(c));
    }
    QTreeWidgetItem::setData(colonna, ruolo, valore);
}

} // namespace vel
