#include "common/altezza_righe.h"

#include <QStyledItemDelegate>
#include <QTreeView>

namespace vel {

namespace {

// Draws as the view's own delegate does; only the height is the grid's.
class RigaAltezzaFissa : public QStyledItemDelegate {
public:
    RigaAltezzaFissa(int altezza, QObject *parent) : QStyledItemDelegate(parent), altezza_(altezza) {}

    QSize sizeHint(const QStyleOptionViewItem &opzioni, const QModelIndex &indice) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(opzioni, indice);
        s.setHeight(altezza_);
        return s;
    }

private:
    int altezza_;
};

} // namespace

void ImpostaAltezzaRighe(QTreeView *griglia, int twip)
{
    griglia->setItemDelegate(new RigaAltezzaFissa(AltezzaRigaGriglia(twip), griglia));
    griglia->setUniformRowHeights(true);
}

} // namespace vel
