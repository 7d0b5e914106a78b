// RigaLista: a list row that keeps its texts in one list answers them as an
// item would, sorts and is found by them, and takes later changes of a text
// as any other item, the view being told.
#include "common/riga_lista.h"

#include <QAbstractItemModel>
#include <QSignalSpy>
#include <QStyle>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using vel::RigaLista;

class RigaListaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        lista.setColumnCount(3);
        lista.addTopLevelItems({new RigaLista({"2", "VERDI ANNA", "MILANO"}), new RigaLista({"1", "ROSSI MARIO"}),
                                new RigaLista({"3", "BIANCHI LUCA", "ROMA"})});
        lista.resize(600, 300);
        lista.show();
    }
    std::vector<QString> colonna(int c) const
    {
        std::vector<QString> v;
        for (int r = 0; r < lista.topLevelItemCount(); ++r)
            v.push_back(lista.topLevelItem(r)->text(c));
        return v;
    }
    QTreeWidget lista;
};

TEST_F(RigaListaTest, AnswersItsTextsAsAnItemWould)
{
    QTreeWidgetItem *r = lista.topLevelItem(1);
    EXPECT_EQ(r->text(1), "ROSSI MARIO");
    EXPECT_EQ(r->data(1, Qt::EditRole).toString(), "ROSSI MARIO");
    EXPECT_EQ(lista.model()->data(lista.model()->index(1, 1)).toString(), "ROSSI MARIO");
    // A column past the texts given is empty, as on an item.
    EXPECT_FALSE(r->data(2, Qt::DisplayRole).isValid());
    EXPECT_FALSE(r->data(-1, Qt::DisplayRole).isValid());
    EXPECT_EQ(r->text(2), "");

    // Other roles are the item's own.
    r->setIcon(0, lista.style()->standardIcon(QStyle::SP_DialogApplyButton));
    r->setData(0, Qt::UserRole, QStringLiteral("1"));
    r->setTextAlignment(1, Qt::AlignRight);
    EXPECT_FALSE(r->icon(0).isNull());
    EXPECT_EQ(r->data(0, Qt::UserRole).toString(), "1");
    EXPECT_EQ(r->textAlignment(1), int(Qt::AlignRight));
    EXPECT_EQ(r->text(1), "ROSSI MARIO");

    lista.sortItems(1, Qt::AscendingOrder);
    EXPECT_EQ(colonna(0), (std::vector<QString>{"3", "1", "2"}));
    const QList<QTreeWidgetItem *> trovate = lista.findItems("ROMA", Qt::MatchExactly, 2);
    ASSERT_EQ(trovate.size(), 1);
    EXPECT_EQ(trovate[0]->text(1), "BIANCHI LUCA");
}

TEST_F(RigaListaTest, ALaterTextChangeIsShownAndKeepsTheOtherTexts)
{
    QSignalSpy cambi(lista.model(), &QAbstractItemModel::dataChanged);
    QTreeWidgetItem *r = lista.topLevelItem(1);
    r->setText(2, "TORINO");
    EXPECT_GE(cambi.count(), 1);
    EXPECT_EQ(r->text(0), "1");
    EXPECT_EQ(r->text(1), "ROSSI MARIO");
    EXPECT_EQ(r->text(2), "TORINO");
    EXPECT_EQ(r->columnCount(), 3);
    EXPECT_EQ(lista.model()->data(lista.model()->index(1, 2)).toString(), "TORINO");

    // A value that is not a text keeps its type, as on an item.
    r->setData(0, Qt::DisplayRole, 10);
    EXPECT_EQ(r->data(0, Qt::DisplayRole).typeId(), QMetaType::Int);
    lista.topLevelItem(0)->setText(1, "ZANI PIO");
    lista.sortItems(1, Qt::DescendingOrder);
    EXPECT_EQ(colonna(1), (std::vector<QString>{"ZANI PIO", "ROSSI MARIO", "BIANCHI LUCA"}));
}

} // namespace
