#pragma once
// Reading what a list shows.
#include <QTreeWidget>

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

} // namespace veltest
