#pragma once
// RigaLista: a row of a long archive list that keeps its texts in one list.
//
// A QTreeWidgetItem built from a list of texts sets them one column at a
// time, each growing the item's tables and wrapping the text in a variant;
// on lists of tens of thousands of rows that is a good part of opening the
// window. This row hands the list of texts over whole and answers the
// texts from it. The first time a text is changed afterwards (setText,
// setData for the display or edit role) the texts move into the item's own
// tables and from then on it behaves as any other item; every other role
// (icons, colours, alignment, user data) is the item's own from the start.
#include <QStringList>
#include <QTreeWidgetItem>

namespace vel {

class RigaLista : public QTreeWidgetItem {
public:
    explicit RigaLista(QStringList testi, int tipo = Type) : QTreeWidgetItem(tipo), testi_(std::move(testi)) {}

    QVariant data(int colonna, int ruolo) const override;
    void setData(int colonna, int ruolo, const QVariant &valore) override;

private:
    QStringList testi_;
    bool propri_ = true; // the texts are still in testi_
};

} // namespace vel
