// CellTable: the compact storage of a snapshot's rows.
#include "platform/db/backend.h"

#include <limits>

namespace vel::db::detail {

// Puts the text's bytes at the end of arena_ and returns a Text cell that holds only their offset
// and length there; the check keeps both within unsigned.
CellTable::Cell CellTable::makeText(std::string_view v)
{
    if (arena_.size() + v.size() > std::numeric_limits<unsigned>::max())
        throw DbError("Dati troppo grandi per un solo recordset.");
    Cell c;
    c.kind = Text;
    c.text.offset = static_cast<unsigned>(arena_.size());
    c.text.length = static_cast<unsigned>(v.size());
    arena_.append(v);
    return c;
}

void CellTable::pushInt(long long v)
{
    Cell c;
    c.kind = Integer;
    c.integer = v;
    cells_.push_back(c);
}

void CellTable::pushReal(double v)
{
    Cell c;
    c.kind = Real;
    c.real = v;
    cells_.push_back(c);
}

void CellTable::pushText(std::string_view v) { cells_.push_back(makeText(v)); }

void CellTable::push(const Value &v)
{
    // The integer test comes before the number test, so an integer value is stored as an Integer
    // cell, not a Real one.
    if (v.isNull())
        pushNull();
    else if (v.isInteger())
        pushInt(v.toInt());
    else if (v.isNumber())
        pushReal(v.toDouble());
    else
        pushText(v.toText());
}

void CellTable::appendRow(const std::vector<Value> &row)
{
    // Checked before anything is pushed, so a wrong row leaves no partial row behind.
    if (row.size() != columns_)
        throw DbError("Riga con un numero di campi diverso da quello delle colonne.");
    for (const Value &v : row)
        push(v);
}

void CellTable::appendRowFrom(const CellTable &other, size_t row)
{
    // A text cell's offset points into the other table's arena, so its bytes are copied into this
    // arena; other cells are copied as they are.
    for (size_t c = 0; c < columns_; ++c) {
        const Cell &src = other.cell(row, c);
        if (src.kind == Text)
            pushText(std::string_view(other.arena_).substr(src.text.offset, src.text.length));
        else
            cells_.push_back(src);
    }
}

Value CellTable::get(size_t row, size_t col) const
{
    const Cell &c = cell(row, col);
    switch (c.kind) {
    case Integer:
        return Value(c.integer);
    case Real:
        return Value(c.real);
    case Text:
        return Value(std::string_view(arena_).substr(c.text.offset, c.text.length));
    case Null:
        break;
    }
    return Value();
}

void CellTable::set(size_t row, size_t col, const Value &v)
{
    // Cells are stored row by row: with 3 columns, row 2 column 1 is cell 2*3+1 = 7.
    Cell &c = cells_[row * columns_ + col];
    if (v.isNull()) {
        c = Cell{};
    } else if (v.isInteger()) {
        c.kind = Integer;
        c.integer = v.toInt();
    } else if (v.isNumber()) {
        c.kind = Real;
        c.real = v.toDouble();
    } else {
        c = makeText(v.toText());  // the old text stays in the arena, unused
    }
}

void CellTable::eraseRow(size_t row)
{
    // Removes the row's columns_ cells; text bytes stay in the arena.
    auto first = cells_.begin() + static_cast<std::ptrdiff_t>(row * columns_);
    cells_.erase(first, first + static_cast<std::ptrdiff_t>(columns_));
}

}  // namespace vel::db::detail
