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

namespace {

// The same row given its texts as UTF-8 bytes, as a list reads them from the
// database: the texts come back whole, accents included, whether first
// asked for by a sort, a search, the view or a change of another text.
vel::RigaLista *rigaUtf8(std::initializer_list<std::string_view> celle)
{
    vel::RigaLista::Testi t;
    for (std::string_view c : celle)
        t.aggiungi(c);
    return new vel::RigaLista(std::move(t));
}

TEST(RigaListaUtf8, AnswersItsTextsAsTheRowOfAListWould)
{
    QTreeWidget lista;
    lista.setColumnCount(3);
    lista.addTopLevelItems({rigaUtf8({"2", "NICOLÒ D'ANGELO", "CANTÙ"}), rigaUtf8({"1", "", "FORLI'"}),
                            rigaUtf8({"3", "ÉTOILE & C. €", ""})});
    EXPECT_EQ(lista.topLevelItem(0)->text(1), QString::fromUtf8("NICOLÒ D'ANGELO"));
    EXPECT_EQ(lista.model()->data(lista.model()->index(2, 1)).toString(), QString::fromUtf8("ÉTOILE & C. €"));
    EXPECT_EQ(lista.topLevelItem(1)->text(1), "");
    EXPECT_FALSE(lista.topLevelItem(1)->data(3, Qt::DisplayRole).isValid());

    lista.sortItems(2, Qt::AscendingOrder);
    std::vector<QString> codici;
    for (int r = 0; r < 3; ++r)
        codici.push_back(lista.topLevelItem(r)->text(0));
    EXPECT_EQ(codici, (std::vector<QString>{"3", "2", "1"}));
    EXPECT_EQ(lista.findItems(QString::fromUtf8("CANTÙ"), Qt::MatchExactly, 2).size(), 1);

    // A text changed before any was asked for keeps the others.
    vel::RigaLista *r = rigaUtf8({"4", "SANTAMARÌA", "PERÙ"});
    lista.addTopLevelItem(r);
    r->setText(0, "5");
    EXPECT_EQ(r->text(0), "5");
    EXPECT_EQ(r->text(1), QString::fromUtf8("SANTAMARÌA"));
    EXPECT_EQ(r->text(2), QString::fromUtf8("PERÙ"));

    // Cells added in pieces, and a last cell emptied.
    vel::RigaLista::Testi t;
    t.aggiungi("ROSSI");
    t.continua(" ");
    t.continua("BIANCHI");
    t.aggiungi("1");
    t.svuotaUltima();
    t.aggiungi("FINE");
    EXPECT_EQ(t.celle(), 3);
    EXPECT_EQ(t.cella(0), "ROSSI BIANCHI");
    EXPECT_EQ(t.cella(1), "");
    EXPECT_EQ(t.cella(2), "FINE");
}

} // namespace
