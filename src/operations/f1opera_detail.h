#pragma once
// Small helpers shared by the source files of the operations and register
// windows, in their own namespace (the operation record's rules are in
// archivio/operazione.h, namespace Operazioni).
#include "common/riga_lista.h"
#include "platform/db/database.h"

#include <QString>

#include <string>
#include <string_view>

class QLineEdit;
class QTreeWidget;


namespace vel::finestreOperazioni {

// Today as "dd/mm/yyyy": the launch date of the shared state, else the clock.
std::string oggi();
// The text of a box trimmed (as it is, and writing one: common/controlli.h).
std::string testoPulito(const QLineEdit *c);
// The next register number of the date ("dd/mm/yyyy"); "" on any failure,
// after a message when the day already has its 99 numbers.
std::string numeroRegistro(const std::string &data);
// Widens each visible column of a list, never narrows it, so that it shows
// its whole header and the texts of its first rows up to a bound (dates,
// numbers, amounts and states whole; long names keep the column's width
// and are elided). Only a sample of rows is measured.
void adattaColonne(QTreeWidget *lista);
// Adds field k of the current row to a list row's texts as the list shows
// it: Null as "", a text trimmed of its blanks (read in place), an integer
// as its digits, another number as written by TogliNull.
void aggiungiAltroTesto(RigaLista::Testi &testi, const db::Recordset &rs, int k);
inline void aggiungiTesto(RigaLista::Testi &testi, const db::Recordset &rs, int k)
{
    std::string_view t;
    if (!rs.textView(k, t)) {
        aggiungiAltroTesto(testi, rs, k);
        return;
    }
    std::size_t a = 0, b = t.size();
    while (a < b && t[a] == ' ')
        ++a;
    while (b > a && t[b - 1] == ' ')
        --b;
    testi.aggiungi(t.substr(a, b - a));
}

} // namespace vel::finestreOperazioni
