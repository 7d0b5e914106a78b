// Gestione_ListView: columns from the query, hidden and aligned columns,
// Italian amounts, the search filter, date sorting with the AZ/ZA marks,
// reading the selection back and selecting by value, and the error box.
#include "finestre.h"

#include <QHeaderView>
#include <QTreeWidget>

#include <vector>

namespace {

using namespace veltest;
namespace LV = vel::Gestione_ListView;

// Six aliased columns, in PROG order so that rows come back as inserted. Among these aliases only
// "Data  Incarico" becomes a date column. STR and ERR are not selected.
const char *kQuery =
    "SELECT COD AS \"Codice\", DES AS \"Descrizione\", IMP AS \"Valore\", IMPT AS \"Importo\", "
    "DATINC AS \"Data  Incarico\", PROG AS \"Prog\" FROM LISTA ORDER BY PROG";

class ListViewTest : public FinestreTest {
protected:
    // Four rows chosen for the cases below: codes "01" twice and "001" for exact matching, an
    // apostrophe and a percent sign for the filter, a lower-case name for case, a null IMP in row
    // 3, and a null IMPT, null date, null STR and ERR "S" in row 4.
    void SetUp() override
    {
        FinestreTest::SetUp();
        auto &c = apriDatabase();
        c.execute("CREATE TABLE LISTA (COD TEXT, DES TEXT, IMP REAL, IMPT TEXT, DATINC TEXT, PROG INTEGER, "
                  "STR TEXT, ERR TEXT)");
        const char *ins = "INSERT INTO LISTA VALUES (?, ?, ?, ?, ?, ?, ?, ?)";
        c.execute(ins, {"01", "ROSSI MARIO", 1234.5, "10", "02/01/2021", 1, "0", "N"});
        c.execute(ins, {"001", "D'ANGELO LUCA", 0.5, "20", "15/12/2020", 2, "2", "N"});
        c.execute(ins, {"01", "SCONTO 100%", nullptr, "5", "01/06/2020", 3, "1", "N"});
        c.execute(ins, {"02", "bianchi anna", 2.0, nullptr, nullptr, 4, nullptr, "S"});
        lista.setObjectName("ListV");
    }

    // Header texts of every column, hidden ones included.
    std::vector<std::string> intestazioni() const
    {
        std::vector<std::string> r;
        for (int c = 0; c < lista.columnCount(); ++c)
            r.push_back(lista.headerItem()->text(c).toStdString());
        return r;
    }
    std::vector<int> nascoste() const
    {
        std::vector<int> r;
        for (int c = 0; c < lista.columnCount(); ++c) {
            if (lista.isColumnHidden(c))
                r.push_back(c);
        }
        return r;
    }
    // The texts of one column, top to bottom.
    std::vector<std::string> colonna(int c) const
    {
        std::vector<std::string> r;
        for (int i = 0; i < lista.topLevelItemCount(); ++i)
            r.push_back(lista.topLevelItem(i)->text(c).toStdString());
        return r;
    }
    // Emits the header's signal directly, so the sort handler runs as on a click without the list
    // being shown.
    void clic(int c) { emit lista.header()->sectionClicked(c); }

    QTreeWidget lista;
};

TEST_F(ListViewTest, ColumnsComeFromTheAliasesWithHiddenAndAlignedOnes)
{
    // Set to values other than the defaults so that their reset by CaricaLista can be seen.
    vel::dich().ColonnaOrdinata = 3;
    vel::dich().ValoriRitorno = {"x", "y"};
    LV::CaricaLista(&lista, kQuery);

    EXPECT_EQ(boxes.count(), 0);
    // A " " icon column comes first and one "XX" column per date column is added after the
    // aliases.
    EXPECT_EQ(intestazioni(), (std::vector<std::string>{" ", "Codice", "Descrizione", "Valore", "Importo",
                                                        "Data  Incarico", "Prog", "XXData  Incarico"}));
    // The icon column (no icons yet), "Prog" and the date sort column.
    EXPECT_EQ(nascoste(), (std::vector<int>{0, 6, 7}));
    EXPECT_FALSE(lista.isHidden());
    ASSERT_EQ(lista.topLevelItemCount(), 4);

    // Floating-point values in the Italian form, right-aligned; "Importo"
    // right-aligned though it is text; the rest left-aligned.
    EXPECT_EQ(colonna(3), (std::vector<std::string>{"1.234,50", "0,50", "", "2,00"}));
    EXPECT_TRUE(lista.topLevelItem(0)->textAlignment(3) & Qt::AlignRight);
    EXPECT_TRUE(lista.headerItem()->textAlignment(3) & Qt::AlignRight);
    EXPECT_TRUE(lista.topLevelItem(0)->textAlignment(4) & Qt::AlignRight);
    EXPECT_FALSE(lista.topLevelItem(0)->textAlignment(1) & Qt::AlignRight);
    EXPECT_EQ(colonna(6), (std::vector<std::string>{"1", "2", "3", "4"}));
    // The hidden key column holds the date as yyyymmdd: "02/01/2021" gives "20210102". The null
    // date gives "".
    EXPECT_EQ(colonna(7), (std::vector<std::string>{"20210102", "20201215", "20200601", ""}));

    // The first row is selected; the shared hand-over starts afresh.
    EXPECT_EQ(lista.currentItem(), lista.topLevelItem(0));
    EXPECT_TRUE(lista.topLevelItem(0)->isSelected());
    EXPECT_EQ(vel::dich().ColonnaOrdinata, 0);
    EXPECT_EQ(vel::dich().ValoriRitorno, std::vector<std::string>{""});
    EXPECT_EQ(LV::stato().NumColonneData, 1);
    // A date column's title gives the index of its key column; any other title gives 0.
    EXPECT_EQ(LV::ColonnaOrdinamento("Data  Incarico"), 7);
    EXPECT_EQ(LV::ColonnaOrdinamento("Descrizione"), 0);
}

TEST_F(ListViewTest, AnEmptyQueryGivesWideLeftAlignedColumnsAndClearsTheSearch)
{
    vel::dich().FiltroLista = "ROSSI";
    LV::CaricaLista(&lista, "SELECT COD AS \"Codice\", IMP AS \"Importo\", DATINC AS \"Data\" FROM LISTA "
                            "WHERE COD = ? ORDER BY COD",
                    {"nessuno"});
    EXPECT_EQ(lista.topLevelItemCount(), 0);
    EXPECT_EQ(intestazioni(), (std::vector<std::string>{" ", "Codice", "Importo", "Data", "XXData"}));
    EXPECT_EQ(nascoste(), std::vector<int>{4});
    for (int c = 1; c <= 3; ++c) {
        // With no rows each visible column gets 1000/15, which integer division makes 66, and a
        // left-aligned title.
        EXPECT_EQ(lista.columnWidth(c), 1000 / 15);
        EXPECT_FALSE(lista.headerItem()->textAlignment(c) & Qt::AlignRight);
    }
    EXPECT_EQ(vel::dich().FiltroLista, "");
}

TEST_F(ListViewTest, OnlyDataWithThatCaseMakesADateColumn)
{
    LV::CaricaLista(&lista, "SELECT DATINC AS \"data inizio\", DATINC AS \"DATA\" FROM LISTA ORDER BY PROG");
    // Three columns are the icon column and the two aliases, with no key column, since neither
    // title counts as a date.
    EXPECT_EQ(lista.columnCount(), 3);
    EXPECT_EQ(LV::stato().NumColonneData, 0);
}

struct CasoFiltro {
    const char *nome;
    std::string filtro;
    std::vector<std::string> descrizioni;
};
// Gives gtest the case name to print instead of the struct's bytes.
void PrintTo(const CasoFiltro &c, std::ostream *os)
{
    *os << c.nome;
}


class FiltroTest : public ListViewTest, public ::testing::WithParamInterface<CasoFiltro> {};

TEST_P(FiltroTest, KeepsTheRowsWithTheTextInAnyFieldIgnoringCase)
{
    // Set before the fill and read by it; the fill clears it afterwards, as checked below.
    vel::dich().FiltroLista = GetParam().filtro;
    LV::CaricaLista(&lista, kQuery);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(colonna(2), GetParam().descrizioni);
    EXPECT_EQ(vel::dich().FiltroLista, "");
    // Columns are there even when no row is left.
    EXPECT_EQ(lista.columnCount(), 8);
    EXPECT_FALSE(lista.isColumnHidden(2));
}

// "%" and "_" match only literally. "1234,5" finds the raw value in Italian form, not the
// "1.234,50" shown. "4" finds row 4 through the hidden PROG and row 1 through 1234.5. "20" finds
// rows 1 to 3 by their dates, while row 4 has none. Texts that match nothing still raise no box.
INSTANTIATE_TEST_SUITE_P(
    Ricerche, FiltroTest,
    ::testing::Values(
        CasoFiltro{"Name", "rossi", {"ROSSI MARIO"}},
        CasoFiltro{"LowerCaseRowFromCapitals", "BIANCHI", {"bianchi anna"}},
        CasoFiltro{"Apostrophe", "'", {"D'ANGELO LUCA"}},
        CasoFiltro{"PercentIsNoWildcard", "%", {"SCONTO 100%"}},
        CasoFiltro{"UnderscoreIsNoWildcard", "_", {}},
        CasoFiltro{"RawNumberInItalianForm", "1234,5", {"ROSSI MARIO"}},
        CasoFiltro{"DateText", "20", {"ROSSI MARIO", "D'ANGELO LUCA", "SCONTO 100%"}},
        CasoFiltro{"HiddenColumnCounts", "4", {"ROSSI MARIO", "bianchi anna"}},
        CasoFiltro{"NonLatinText", "Ωμέγα", {}},
        CasoFiltro{"VeryLongText", std::string(5000, 'x'), {}}),
    [](const auto &info) { return std::string(info.param.nome); });

TEST_F(ListViewTest, DateColumnsSortByDateAndTheMarksToggle)
{
    LV::CaricaLista(&lista, kQuery);
    const int data = 5;

    // The first click on a date column sorts descending by its key, so the newest date comes first
    // and the empty one last. ColonnaOrdinata is the clicked index plus one, so column 5 gives 6.
    clic(data);
    EXPECT_EQ(LV::IconaColonna(&lista, data), "ZA");
    EXPECT_EQ(colonna(data), (std::vector<std::string>{"02/01/2021", "15/12/2020", "01/06/2020", ""}));
    EXPECT_EQ(vel::dich().ColonnaOrdinata, data + 1);

    clic(data);
    EXPECT_EQ(LV::IconaColonna(&lista, data), "AZ");
    EXPECT_EQ(colonna(data), (std::vector<std::string>{"", "01/06/2020", "15/12/2020", "02/01/2021"}));

    clic(data);
    EXPECT_EQ(LV::IconaColonna(&lista, data), "ZA");

    // Another column: the first loses its mark; text sorts ignoring case.
    clic(2);
    EXPECT_EQ(LV::IconaColonna(&lista, data), "");
    EXPECT_EQ(LV::IconaColonna(&lista, 2), "ZA");
    EXPECT_EQ(vel::dich().ColonnaOrdinata, 3);
    EXPECT_EQ(colonna(2), (std::vector<std::string>{"SCONTO 100%", "ROSSI MARIO", "D'ANGELO LUCA", "bianchi anna"}));
}

TEST_F(ListViewTest, ANewFillForgetsTheSortedColumn)
{
    LV::CaricaLista(&lista, kQuery);
    clic(2);
    // The refill clears both ColonnaOrdinata and the mark, so the next click on the same column
    // starts again from "ZA".
    LV::CaricaLista(&lista, kQuery);
    EXPECT_EQ(vel::dich().ColonnaOrdinata, 0);
    EXPECT_EQ(LV::IconaColonna(&lista, 2), "");
    clic(2);
    EXPECT_EQ(LV::IconaColonna(&lista, 2), "ZA");
}

TEST_F(ListViewTest, LeggiSelezioneReadsTheSelectedRowUnderTheTitles)
{
    LV::CaricaLista(&lista, kQuery);
    // One value per title, in this order. "Manca" heads no column and " " is the icon column, so
    // both give "".
    vel::dich().ColonneRitorno = {"Codice", "Descrizione", "Manca", " "};
    LV::LeggiSelezione(&lista);
    EXPECT_EQ(vel::dich().ValoriRitorno, (std::vector<std::string>{"01", "ROSSI MARIO", "", ""}));

    lista.setCurrentItem(lista.topLevelItem(1));
    LV::LeggiSelezione(&lista);
    EXPECT_EQ(vel::dich().ValoriRitorno[1], "D'ANGELO LUCA");

    // With no row selected every title gives "".
    lista.clearSelection();
    LV::LeggiSelezione(&lista);
    EXPECT_EQ(vel::dich().ValoriRitorno, (std::vector<std::string>{"", "", "", ""}));
}

TEST_F(ListViewTest, PosizionaSelectsExactValuesOnly)
{
    LV::CaricaLista(&lista, kQuery);
    vel::dich().ColonneRitorno = {"Descrizione"};

    // The match is on the exact text, so "001" selects row 1 only and row 0's "01" is left
    // unselected.
    LV::Posiziona(&lista, "001", "Codice");
    LV::LeggiSelezione(&lista);
    EXPECT_EQ(vel::dich().ValoriRitorno[0], "D'ANGELO LUCA");
    EXPECT_FALSE(lista.topLevelItem(0)->isSelected());

    // "01" is not "001"; in a single-selection list the last match stays.
    LV::Posiziona(&lista, "01", "Codice");
    LV::LeggiSelezione(&lista);
    EXPECT_EQ(vel::dich().ValoriRitorno[0], "SCONTO 100%");
    EXPECT_FALSE(lista.topLevelItem(1)->isSelected());

    // A title that heads no column changes nothing.
    LV::Posiziona(&lista, "02", "Code");
    EXPECT_TRUE(lista.topLevelItem(2)->isSelected());
}

// In multi selection every exact "01" row is selected; "001" in row 1 is not.
TEST_F(ListViewTest, PosizionaInAMultipleSelectionListSelectsEveryMatch)
{
    lista.setSelectionMode(QAbstractItemView::MultiSelection);
    LV::CaricaLista(&lista, kQuery);
    LV::Posiziona(&lista, "01", "Codice");
    std::vector<bool> scelte;
    for (int i = 0; i < lista.topLevelItemCount(); ++i)
        scelte.push_back(lista.topLevelItem(i)->isSelected());
    EXPECT_EQ(scelte, (std::vector<bool>{true, false, true, false}));
}

TEST_F(ListViewTest, StrAndErrFieldsGiveRowIconsAndStayHidden)
{
    // The columns titled "STR" and "ERR" give the row icons and are hidden, while "ERRORE" shows,
    // though it reads the same field.
    LV::CaricaLista(&lista, "SELECT COD AS \"Codice\", STR AS \"STR\", ERR AS \"ERRORE\", ERR AS \"ERR\" "
                            "FROM LISTA ORDER BY PROG");
    std::vector<std::string> icone;
    for (int i = 0; i < lista.topLevelItemCount(); ++i)
        icone.push_back(LV::IconaRiga(lista.topLevelItem(i)));
    // Row 2 has STR "2" and gets "NO"; row 4 has ERR "S" and gets "ER". The other rows, with STR
    // "0" or "1" and ERR "N", get none.
    EXPECT_EQ(icone, (std::vector<std::string>{"", "NO", "", "ER"}));
    EXPECT_TRUE(LV::stato().IconePresenti);
    EXPECT_EQ(nascoste(), (std::vector<int>{2, 4}));
    // Once there are icons the icon column is 300/15 = 20 wide.
    EXPECT_EQ(lista.columnWidth(0), 300 / 15);

    // The icon column stays for the rest of the run.
    LV::CaricaLista(&lista, kQuery);
    EXPECT_FALSE(lista.isColumnHidden(0));
}

struct CasoErrore {
    const char *nome;
    std::string sql;
    // An empty fragment is found at position 0 of any text, so it accepts any description.
    const char *descrizione;   // a fragment of the description, "" for any
};
void PrintTo(const CasoErrore &c, std::ostream *os)
{
    *os << c.nome;
}


class ErroreTest : public ListViewTest, public ::testing::WithParamInterface<CasoErrore> {};

TEST_P(ErroreTest, EndsTheFillWithTheLvBox)
{
    // Set so the test can show the filter is cleared even when the fill ends in error.
    vel::dich().FiltroLista = "ROSSI";
    LV::CaricaLista(&lista, GetParam().sql);
    ASSERT_EQ(boxes.count(), 1);
    const auto &box = boxes.last();
    EXPECT_EQ(box.text.rfind("Errore LV: ", 0), 0u) << box.text;
    EXPECT_NE(box.text.find(GetParam().descrizione), std::string::npos) << box.text;
    // The box text holds the SQL that failed, after a CR-LF and "Lric: ".
    EXPECT_NE(box.text.find("\r\nLric: " + GetParam().sql), std::string::npos) << box.text;
    EXPECT_EQ(box.buttons, vel::vbOKOnly);
    EXPECT_EQ(box.title, "VEL");
    EXPECT_EQ(vel::dich().FiltroLista, "");
}

// Builds a query with the code and n date columns, "Data1" to "Datan", each of which gets its own
// key column.
std::string dateColumns(int n)
{
    std::string sql = "SELECT COD AS \"Codice\"";
    for (int i = 1; i <= n; ++i)
        sql += ", DATINC AS \"Data" + std::to_string(i) + "\"";
    return sql + " FROM LISTA ORDER BY PROG";
}

INSTANTIATE_TEST_SUITE_P(Errori, ErroreTest,
                         ::testing::Values(CasoErrore{"EleventhDateColumn", dateColumns(11), "intervallo"},
                                           CasoErrore{"NoSuchTable", "SELECT * FROM NONESISTE ORDER BY 1", ""}),
                         [](const auto &info) { return std::string(info.param.nome); });

TEST_F(ListViewTest, TenDateColumnsAreAcceptedAndAnEleventhHidesTheList)
{
    LV::CaricaLista(&lista, dateColumns(10));
    EXPECT_EQ(boxes.count(), 0);
    // One icon column, the code and ten dates, and ten key columns: 22, so the key of "Data10" is
    // the last, at index 21.
    EXPECT_EQ(lista.columnCount(), 1 + 11 + 10);
    EXPECT_EQ(LV::ColonnaOrdinamento("Data10"), 21);

    LV::CaricaLista(&lista, dateColumns(11));
    EXPECT_EQ(boxes.count(), 1);
    // An eleventh date column ends the fill with the list hidden and empty.
    EXPECT_TRUE(lista.isHidden());
    EXPECT_EQ(lista.topLevelItemCount(), 0);
    // Its own column was added before the error.
    EXPECT_EQ(lista.columnCount(), 1 + 12 + 11);
}

TEST_F(ListViewTest, WithoutAConnectionTheBoxSaysSo)
{
    // Drops the shared connection, so the fill has nothing to run the query on.
    vel::dich().Conn.reset();
    LV::CaricaLista(&lista, kQuery);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text.rfind("Errore LV: ", 0), 0u);
}

TEST(ChiaveDataTest, DatesBecomeYearMonthDay)
{
    struct Caso {
        vel::db::Value valore;
        std::string chiave;
    };
    // Day, month and year with "/" or "-", or one-digit parts, give yyyymmdd. Two-digit years go
    // to 2020 for "20" and to 1945 for "45". yyyymmdd text is kept, spaces trimmed. Null and
    // blanks give "". An impossible date such as 31/02/2021, or text that is no date, comes back
    // unchanged.
    const Caso casi[] = {
        {"02/01/2021", "20210102"}, {"2/1/2021", "20210102"},  {"15-12-20", "20201215"},
        {"01/06/45", "19450601"},   {"20210102", "20210102"},  {nullptr, ""},
        {"  ", ""},                 {"31/02/2021", "31/02/2021"}, {"non una data", "non una data"},
        {"19991231", "19991231"},   {"20210230", "20210230"},  {" 20210102 ", "20210102"},
    };
    for (const auto &c : casi)
        EXPECT_EQ(vel::Gestione_ListView::ChiaveData(c.valore), c.chiave) << c.valore.toText();
}

} // namespace
