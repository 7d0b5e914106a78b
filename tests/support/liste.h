#pragma once
// Reading what a list shows, and choosing a row as the user does.
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veltest {

// The texts of column `c` of a list's rows, top to bottom.
inline std::vector<std::string> testiColonna(const QTreeWidget *lista, int c)
{
    std::vector<std::string> v;
    for (int r = 0; r < lista->topLevelItemCount(); ++r)
        v.push_back(lista->topLevelItem(r)->text(c).toStdString());
    return v;
}

// A click on the first row whose column `c` reads `testo`, scrolled into
// view first; a failure when no row does.
inline void clicSullaRiga(QTreeWidget *lista, int c, const std::string &testo)
{
    for (int r = 0; r < lista->topLevelItemCount(); ++r) {
        QTreeWidgetItem *riga = lista->topLevelItem(r);
        if (riga->text(c).toStdString() != testo)
            continue;
        lista->scrollToItem(riga);
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, lista->visualItemRect(riga).center());
        return;
    }
    ADD_FAILURE() << testo << " not listed";
}

} // namespace veltest
