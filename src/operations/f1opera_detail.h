#pragma once
// Small helpers shared by the source files of the operations and register
// windows, in their own namespace (the operation record's rules are in
// archivio/operazione.h, namespace Operazioni).
#include <QString>

#include <string>

class QLineEdit;
class QTreeWidget;

namespace vel::db {
class Recordset;
}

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
// Field k of the current row as a list shows it: Null as "", a text
// trimmed of its blanks (read in place), a number as written by TogliNull.
QString testoLista(const db::Recordset &rs, int k);

} // namespace vel::finestreOperazioni
