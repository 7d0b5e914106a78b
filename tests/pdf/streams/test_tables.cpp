// Table bands: the content lines of rows-first and columns-first tables,
// the cursor, and End members without their Begin.
#include "streams_access.h"

#include <algorithm>
#include <sstream>

using namespace vel;
using streamstest::DocFixture;

namespace {

// The content lines written since `from` characters of the page content.
std::vector<std::string> linesSince(const std::string &content, size_t from)
{
    // Each line is the text after a carriage return, up to the next one. pos stops on the carriage
    // return itself, and the next pass skips it. For "\rq\rQ" the result is {"q", "Q"}, and an
    // empty rest gives no lines.
    std::vector<std::string> lines;
    std::string rest = content.substr(from);
    size_t pos = 0;
    while (pos < rest.size()) {
        if (rest[pos] == '\r')
            ++pos;
        const size_t next = rest.find('\r', pos);
        lines.push_back(rest.substr(pos, next == std::string::npos ? std::string::npos : next - pos));
        if (next == std::string::npos)
            break;
        pos = next;
    }
    return lines;
}

class TableBands : public DocFixture {
protected:
    // Every test starts on an open page with a font already set, so the marks taken below count
    // only what the table writes.
    void SetUp() override
    {
        DocFixture::SetUp();
        begin();
        w.BeginPage();
        w.SetFont("Arial", 10);
    }
    // The current length of the page content, used as the starting point for since().
    size_t mark() const { return a.pageContent().size(); }
    std::vector<std::string> since(size_t m) const { return linesSince(a.pageContent(), m); }
};

using Lines = std::vector<std::string>;

} // namespace

TEST_F(TableBands, RowsFirstTableWritesCellsAndRestoresTheState)
{
    w.SetLineWidth(1);
    w.SetColorFill("White");
    const size_t m = mark();
    w.BeginTable(50, 100);
    w.BeginRow(20);
    w.BeginColumn(100);
    w.EndColumn();
    w.BeginColumn(80);
    w.EndColumn();
    w.EndRow();
    // A row advances y by its height, 100 + 20 = 120, and puts x back at the table's left. The
    // writer's cursor follows.
    EXPECT_FLOAT_EQ(a.tableX(), 50);
    EXPECT_FLOAT_EQ(a.tableY(), 120);
    EXPECT_FLOAT_EQ(w.GetX(), 50);
    EXPECT_FLOAT_EQ(w.GetY(), 120);
    w.EndTable();
    // Each cell is drawn inside q/Q and moved to its corner: 50,100, then 50 + 100 = 150,100. With
    // line width 1, the fill is inset by half the width on each side (100 − 1 = 99, 20 − 1 = 19),
    // and the border covers the whole cell. After the closing Q, the stroke colour, fill colour
    // and width are written again.
    const Lines expected = {"q",
                            "q", "1 0 0 1 50 100 cm", "0.5 0.5 99 19 re f*", "0 0 100 20 re S", "Q",
                            "q", "1 0 0 1 150 100 cm", "0.5 0.5 79 19 re f*", "0 0 80 20 re S", "Q",
                            "0 0 0 RG", "1 1 1 rg", "1 w",
                            "Q", "0 0 0 RG", "1 1 1 rg", "1 w"};
    EXPECT_EQ(since(m), expected);
    // Every q level the table opened has been closed.
    EXPECT_EQ(a.stateDepth(), 0);
    finish();
}

TEST_F(TableBands, ColumnsFirstTableAdvancesDownThenAcross)
{
    w.SetLineWidth(0);
    const size_t m = mark();
    w.BeginTable(0, 0);
    w.BeginColumn(30);
    // Within a column, rows stack downward: 10, then 10 + 15 = 25.
    w.BeginRow(10);
    w.EndRow();
    EXPECT_FLOAT_EQ(a.tableY(), 10);
    w.BeginRow(15);
    w.EndRow();
    EXPECT_FLOAT_EQ(a.tableY(), 25);
    w.EndColumn();
    // EndColumn moves x by the column width, 30, and sends y back to the band's top.
    EXPECT_FLOAT_EQ(a.tableX(), 30);
    EXPECT_FLOAT_EQ(a.tableY(), 0) << "back to the top of the band";
    w.BeginColumn(40);
    w.BeginRow(5);
    w.EndRow();
    w.EndColumn();
    w.EndTable();
    const Lines lines = since(m);
    // No line width: whole-cell backgrounds and no borders; the first cell
    // at 0,0 moves nothing.
    const Lines firstCells = {"q", "q", "0 0 30 10 re f*", "Q", "q", "1 0 0 1 0 10 cm", "0 0 30 15 re f*", "Q"};
    ASSERT_GE(lines.size(), firstCells.size());
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + long(firstCells.size())), firstCells);
    // The second column's cell is moved to x 30.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "1 0 0 1 30 0 cm"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "0 0 40 5 re f*"), lines.end());
    for (const auto &l : lines)
        EXPECT_EQ(l.find("re S"), std::string::npos) << l;
    finish();
}

TEST_F(TableBands, RowAtCentimetreScaleMovesThePositionByItsHeight)
{
    w.SetScale(3);
    w.BeginTable(1, 2);
    w.BeginRow(1);
    w.BeginColumn(3);
    w.EndColumn();
    w.EndRow();
    // With scale 3, which the test name calls centimetres, one unit is 72 / 2.54 ≈ 28.35 points.
    // The table top at 2 plus the row height 1 gives about 85.04.
    EXPECT_NEAR(a.posY(), 2 * 72 / 2.54f + 72 / 2.54f, 0.001);
    EXPECT_NEAR(w.GetY(), a.tableY(), 0.0001);
    w.EndTable();
    finish();
}

TEST_F(TableBands, EndMembersWithoutTheirBeginWriteNothing)
{
    const size_t m = mark();
    // With no table, row or column open, each End writes nothing.
    w.EndColumn();
    w.EndRow();
    w.EndTable();
    EXPECT_TRUE(since(m).empty());

    w.BeginTable(10, 10);
    w.BeginRow(10);
    w.BeginColumn(10);
    w.EndColumn();
    const size_t before = mark();
    w.EndColumn(); // the cell is closed already and no column band is open
    EXPECT_TRUE(since(before).empty());
    w.EndRow();
    const size_t afterRow = mark();
    // After EndRow, a second EndRow and an EndColumn find nothing open.
    w.EndRow();
    w.EndColumn();
    EXPECT_TRUE(since(afterRow).empty());
    w.EndTable();
    const size_t afterTable = mark();
    w.EndTable();
    EXPECT_TRUE(since(afterTable).empty());
    EXPECT_EQ(a.stateDepth(), 0);

    // q and Q stay paired in the page.
    const std::string content = a.pageContent();
    const Lines all = linesSince(content, 0);
    EXPECT_EQ(std::count(all.begin(), all.end(), "q"), std::count(all.begin(), all.end(), "Q"));
    finish();
}

TEST_F(TableBands, EndTableClosesBandsAndCellsLeftOpen)
{
    w.BeginTable(10, 10);
    w.BeginRow(10);
    w.BeginColumn(10); // cell left open, row left open
    // EndTable also closes the open cell and row. This balances the q/Q levels, so later drawing
    // is not nested inside the table.
    w.EndTable();
    const Lines all = linesSince(a.pageContent(), 0);
    EXPECT_EQ(std::count(all.begin(), all.end(), "q"), std::count(all.begin(), all.end(), "Q"));
    EXPECT_EQ(a.stateDepth(), 0);
    w.DrawText(10, 50, "Dopo la tabella");
    finish();
    // The text drawn after the table still reaches the output.
    EXPECT_NE(pdftest::pdftotext(path).find("Dopo la tabella"), std::string::npos);
}

TEST_F(TableBands, TableWithTextRendersItsCells)
{
    w.SetLineWidth(1);
    w.SetColorFill("LightYellow");
    w.BeginTable(40, 40);
    // Nine cells of 120 × 20 in three rows, each drawing its own label.
    for (int row = 0; row < 3; ++row) {
        w.BeginRow(20);
        for (int col = 0; col < 3; ++col) {
            w.BeginColumn(120);
            w.SetColorText("Black");
            w.DrawText(4, 14, "R" + std::to_string(row) + "C" + std::to_string(col));
            w.EndColumn();
        }
        w.EndRow();
    }
    w.EndTable();
    finish();
    const std::string text = pdftest::pdftotext(path);
    for (const char *cell : {"R0C0", "R1C2", "R2C1"})
        EXPECT_NE(text.find(cell), std::string::npos) << cell << "\n" << text;
    // The render is checked only to finish with no errors on stderr.
    const auto render = pdftest::runTool({"pdftoppm", "-r", "10", "-png", path, dir.file("table")});
    EXPECT_EQ(render.exitCode, 0) << render.err;
    EXPECT_TRUE(render.err.empty()) << render.err;
}
