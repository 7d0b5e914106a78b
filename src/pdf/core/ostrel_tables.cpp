// Ostrel members of table bands: a table is a sequence of outer bands (rows
// or columns), each cut into cells of the other kind. A cell moves the
// origin to its top left corner inside "q" ... "Q", paints its background in
// the fill colour and strokes its border when a line width is set.
//
// Levels and what they keep:
//   table       writer state saved (SaveState) and "q"; EndTable "Q" + restore
//   outer band  writer state saved; its End restores it and moves the cursor
//   cell        "q" + "cm" through BeginSpace; its End writes "Q"
// TableLevels records the open levels, so that an End member without its
// Begin writes nothing and EndTable closes what is still open inside it.
#include "pdf/core/ostrel.h"

namespace vel {

void Ostrel::BeginTable(float x, float Y)
{
    TableX = x;
    TableY = Y;
    SetXY(x, Y);
    SaveState();
    RowsFirst = false;
    ColumnsFirst = false;
    PutContent("q");
    TableLevels += 'T';
}

void Ostrel::TableCell(float W, float H)
{
    BeginSpace(TableX, TableY, 1, 1, 0);
    const float w = LineWidth;
    if (!FillColor.empty())
        PutContent(NumberToText(w / 2) + " " + NumberToText(w / 2) + " " + UnitsToText(W - w / ScaleFactor) + " " +
                   UnitsToText(H - w / ScaleFactor) + " re f*");
    if (w > 0)
        PutContent("0 0 " + UnitsToText(W) + " " + UnitsToText(H) + " re S");
}

void Ostrel::BeginRow(float Height)
{
    if (!ColumnsFirst) {
        RowHeight = Height;
        SaveState();
        RowsFirst = true;
        TableLevels += 'R';
        return;
    }
    TableCell(ColumnWidth, Height);
    TableY += Height;
    TableLevels += 'r';
}

void Ostrel::BeginColumn(float Width)
{
    if (!RowsFirst) {
        ColumnWidth = Width;
        SaveState();
        ColumnsFirst = true;
        TableLevels += 'C';
        return;
    }
    TableCell(Width, RowHeight);
    TableX += Width;
    TableLevels += 'c';
}

void Ostrel::EndColumn()
{
    const char open = TableLevels.empty() ? '\0' : TableLevels.back();
    if (open == 'c') {
        EndSpace();
    } else if (open == 'C') {
        RestoreState();
        TableX += ColumnWidth;
        TableY = PosY / ScaleFactor;
    } else {
        return; // no column open: nothing to close
    }
    TableLevels.pop_back();
    ColumnsFirst = false;
}

void Ostrel::EndRow()
{
    const char open = TableLevels.empty() ? '\0' : TableLevels.back();
    if (open == 'r') {
        EndSpace();
    } else if (open == 'R') {
        RestoreState();
        PosY += RowHeight * ScaleFactor;
        TableX = PosX / ScaleFactor;
        TableY += RowHeight;
    } else {
        return; // no row open: nothing to close
    }
    TableLevels.pop_back();
    RowsFirst = false;
}

void Ostrel::EndTable()
{
    if (TableLevels.find('T') == std::string::npos)
        return;
    // Cells and bands left open are closed first, innermost first, so that
    // the "q"/"Q" nesting and the saved states stay paired.
    while (!TableLevels.empty() && TableLevels.back() != 'T') {
        const char open = TableLevels.back();
        if (open == 'c' || open == 'C')
            EndColumn();
        else
            EndRow();
    }
    PutContent("Q");
    RestoreState();
    TableLevels.pop_back();
}

} // namespace vel
