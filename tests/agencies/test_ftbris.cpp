// The risk value tables and the risk-class bounds of the current agency.
#include "common/caricatbris.h"
#include "agencies/ftbris.h"
#include "agencies/ftbris2.h"
#include "fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

using namespace vel;
using veltest::AgenzieTest;

namespace {

// Exercises FTBRIS, which edits one risk value table at a time chosen in Combo1, and FTBRIS2,
// which edits the six class bounds stored as TBRIS rows of type CR, both for agency 01. righe
// inserts rows with description X and value 1, righeTabella counts one table's rows, and soglie
// reads the CR values in code order. The tests call handlers and Aggiorna directly and check both
// the archive and dich().SoglieClassi, the bounds in use.
class FTBRISTest : public AgenzieTest {
protected:
    void SetUp() override
    {
        AgenzieTest::SetUp();
        apriDatabase();
        aggiungiAgenzia("01", "ALFA");
        dich().CodAgenzia = "01";
        dich().RagAgenzia = "ALFA";
    }
    void righe(const std::string &tipo, std::initializer_list<const char *> codici)
    {
        for (const char *c : codici)
            db().execute("INSERT INTO TBRIS VALUES ('01', ?, ?, 'X', '1', '')", {tipo, std::string(c)});
    }
    long righeTabella(const std::string &tipo)
    {
        return conta("SELECT COUNT(*) FROM TBRIS WHERE OCOD = '01' AND TRTIPO = ?", {tipo});
    }
};

TEST_F(FTBRISTest, OpensOnTableA1InCodeOrder)
{
    // Loads the standard tables, so A1 opens with five rows.
    CaricaTBRIS(db(), "01");
    FTBRIS f;
    EXPECT_EQ(f.vsocod->text(), "01");
    EXPECT_EQ(f.vrag->text(), "ALFA");
    EXPECT_EQ(f.Combo1->count(), 13);
    EXPECT_EQ(f.CdTAB, "A1");
    EXPECT_EQ(colonna(f.ListV, "Codice"), (std::vector<std::string>{"01", "02", "03", "04", "05"}));
    EXPECT_EQ(f.vPCOD->text(), "01");
    EXPECT_EQ(f.vPDES->text(), "Persona fisica");
    EXPECT_TRUE(f.ChDef->isChecked());

    // Changing the combo index switches CdTAB and reloads the list: index 7 is B3.
    f.Combo1->setCurrentIndex(7);
    EXPECT_EQ(f.CdTAB, "B3");
    EXPECT_EQ(f.ListV->topLevelItemCount(), 5);
}

struct CasoCodice {
    std::vector<const char *> esistenti;
    const char *atteso;
};

class FTBRISCodici : public FTBRISTest, public ::testing::WithParamInterface<CasoCodice> {};

// Index 2 is A3, the table the rows were put in.
TEST_P(FTBRISCodici, NextCodeIsTheHighestPlusOne)
{
    for (const char *c : GetParam().esistenti)
        righe("A3", {c});
    FTBRIS f;
    f.Combo1->setCurrentIndex(2);
    EXPECT_EQ(f.NuovoCodice(), GetParam().atteso);
}

// Codes compared as numbers and written with two digits: {"10","2"} gives 11, though "2" sorts
// after "10" as text; "AB" is not a number and is ignored.
INSTANTIATE_TEST_SUITE_P(Tabelle, FTBRISCodici,
                         ::testing::Values(CasoCodice{{}, "01"}, CasoCodice{{"01", "07"}, "08"},
                                           CasoCodice{{"09"}, "10"}, CasoCodice{{"10", "2"}, "11"},
                                           CasoCodice{{"98", "AB"}, "99"}));

// After "99" no code can be made: the add is refused and nothing is
// overwritten.
TEST_F(FTBRISTest, AFullTableTakesNoMoreRows)
{
    // Code 99 present, so no next code is possible.
    righe("A1", {"01", "99"});
    FTBRIS f;
    f.vPDES->setText("PRIMA");
    f.Aggiungi();
    EXPECT_EQ(boxes.lastText(), "La tabella ha già l'elemento 99: non è possibile aggiungere altri elementi.");
    // The window stays out of entry mode, still on code 01.
    EXPECT_FALSE(f.Immissione);
    EXPECT_EQ(f.vPCOD->text(), "01");
    EXPECT_EQ(righeTabella("A1"), 2);
}

TEST_F(FTBRISTest, AnAddedRowIsSavedAndShownAgain)
{
    righe("B2", {"01", "02"});
    FTBRIS f;
    // Index 6 is B2.
    f.Combo1->setCurrentIndex(6);
    f.Baggiungi_Click();
    // 02 is the highest code, so the new row gets 03 and an empty description.
    EXPECT_EQ(f.vPCOD->text(), "03");
    EXPECT_TRUE(f.vPDES->text().isEmpty());
    f.vPDES->setText(" Contanti ");
    f.vPVAL->setText("4");
    f.ChDef->setChecked(true);
    f.Bconferma_Click();
    EXPECT_EQ(valore("SELECT TRDES || '|' || TRVAL || '|' || TRDEF FROM TBRIS WHERE OCOD = '01' AND "
                     "TRTIPO = 'B2' AND TRCOD = '03'"),
              "Contanti|4|Default");
    EXPECT_EQ(f.vPCOD->text(), "03");
    EXPECT_EQ(f.vPDES->text(), "Contanti");
    // Another default row keeps its mark: nothing but the saved row changes.
    EXPECT_EQ(f.ListV->topLevelItemCount(), 3);
}

TEST_F(FTBRISTest, SavingAnEmptyTableWithoutAddStoresNothing)
{
    FTBRIS f;
    ASSERT_EQ(f.ListV->topLevelItemCount(), 0);
    f.vPDES->setText("ORFANA");
    f.Bconferma_Click();
    // A description typed with no add and no row shown writes nothing.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TBRIS WHERE OCOD = '01'"), 0);
    // Space in the list is a save as well: still nothing.
    QTest::keyClick(f.ListV, Qt::Key_Space);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TBRIS WHERE OCOD = '01'"), 0);
}

// A code taken between the add and the save: the new row gets the next
// free code and the user is told; the existing row stays.
TEST_F(FTBRISTest, ANewRowNeverReplacesARowOfTheSameCode)
{
    righe("A1", {"01"});
    FTBRIS f;
    f.Aggiungi();
    ASSERT_EQ(f.vPCOD->text(), "02");
    // Code 02 is taken after the add proposed it but before the save.
    db().execute("INSERT INTO TBRIS VALUES ('01', 'A1', '02', 'ALTRUI', '2', '')");
    f.vPDES->setText("MIA");
    f.vPVAL->setText("3");
    f.Bconferma_Click();
    EXPECT_EQ(boxes.lastText(),
              "Il codice 02 è già presente nella tabella: l'elemento viene registrato con il codice 03.");
    // The existing 02 keeps its description.
    EXPECT_EQ(valore("SELECT TRDES FROM TBRIS WHERE OCOD = '01' AND TRTIPO = 'A1' AND TRCOD = '02'"), "ALTRUI");
    EXPECT_EQ(valore("SELECT TRDES FROM TBRIS WHERE OCOD = '01' AND TRTIPO = 'A1' AND TRCOD = '03'"), "MIA");
    // The window shows the code actually used.
    EXPECT_EQ(f.vPCOD->text(), "03");
}

TEST_F(FTBRISTest, DeletingAsksAndRemovesOnlyThatRow)
{
    righe("A1", {"01", "02"});
    // Agency 02 has the same table and code; it must not be deleted with 01's row.
    db().execute("INSERT INTO TBRIS VALUES ('02', 'A1', '01', 'ALTRA AGENZIA', '1', '')");
    FTBRIS f;
    boxes.answerNext(vbNo);
    f.BEliminaProf_Click();
    EXPECT_EQ(righeTabella("A1"), 2);
    // The question names the element's description, X from righe.
    EXPECT_EQ(boxes.lastText(), "Confermi l'Eliminazione dalla tabelle dell'elemento: X");
    boxes.answerNext(vbYes);
    f.BEliminaProf_Click();
    EXPECT_EQ(righeTabella("A1"), 1);
    // The window moves on to the remaining row.
    EXPECT_EQ(f.vPCOD->text(), "02");
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TBRIS WHERE OCOD = '02'"), 1);
}

// ---- Class bounds ---------------------------------------------------------------------------

class FTBRIS2Test : public FTBRISTest {
protected:
    std::vector<std::string> soglie()
    {
        std::vector<std::string> v;
        // Ordered by code, so index i matches bound Ci.
        db::Recordset rs = db().open("SELECT TRVAL FROM TBRIS WHERE OCOD = '01' AND TRTIPO = 'CR' ORDER BY TRCOD");
        for (; !rs.eof(); rs.moveNext())
            v.push_back(rs.field(0).toText());
        return v;
    }
};

TEST_F(FTBRIS2Test, WithoutRowsTheDefaultsAreShownAndSaved)
{
    FTBRIS2 f;
    EXPECT_EQ(f.vrag->text(), "ALFA");
    EXPECT_EQ(f.vcr[0]->objectName(), "vcr(0)");
    f.Bconferma_Click();
    EXPECT_EQ(boxes.lastText(), "Tabella Classi di rischio aggiornata");
    EXPECT_EQ(boxes.lastTitle(), "Aggiornamento");
    // With no CR rows the window shows the defaults, and the save writes all six.
    EXPECT_EQ(soglie(), (std::vector<std::string>{"0", "30", "31", "40", "41", "99"}));
}

TEST_F(FTBRIS2Test, SavedBoundsAreInUseAtOnce)
{
    db().execute("INSERT INTO TBRIS VALUES ('01', 'CR', 'C1', '', '20', '')");
    dich().SoglieClassi = {0, 30, 31, 40, 41, 99};
    FTBRIS2 f;
    EXPECT_EQ(f.vcr[1]->text(), "20");
    // Spaces around the number are accepted and trimmed.
    f.vcr[3]->setText(" 35 ");
    f.Bconferma_Click();
    EXPECT_EQ(soglie(), (std::vector<std::string>{"0", "20", "31", "35", "41", "99"}));
    // The bounds in use change as soon as the save succeeds.
    EXPECT_EQ(dich().SoglieClassi, (std::array<int, 6>{0, 20, 31, 35, 41, 99}));
}

class FTBRIS2Valori : public FTBRIS2Test, public ::testing::WithParamInterface<const char *> {};

TEST_P(FTBRIS2Valori, ABoundThatIsNoWholeNumberIsRefused)
{
    dich().SoglieClassi = {0, 30, 31, 40, 41, 99};
    FTBRIS2 f;
    f.vcr[4]->setText(GetParam());
    f.Bconferma_Click();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), "Indicare un numero intero.");
    EXPECT_EQ(boxes.lastTitle(), "Errore");
    // One bad bound stops the whole save: no CR row is written.
    EXPECT_TRUE(soglie().empty());
    // The bounds in use keep their previous value.
    EXPECT_EQ(dich().SoglieClassi[4], 41);
}

// Empty, letters, a comma, a dot, a large value and an inner space are all refused.
INSTANTIATE_TEST_SUITE_P(Soglie, FTBRIS2Valori, ::testing::Values("", "abc", "4,5", "1.5", "40000", "4 1"));

TEST_F(FTBRIS2Test, AFailedSaveWritesNoBoundAndSaysSo)
{
    dich().SoglieClassi = {0, 30, 31, 40, 41, 99};
    FTBRIS2 f;
    f.vcr[5]->setText("90");
    int n = 1;
    // Makes each statement of the save fail in turn, from the first, until one run gets through.
    for (;; ++n) {
        boxes.clear();
        db().failAtStatement(n);
        const bool salvato = f.Aggiorna();
        // Reset to 0 before the checks, so their own queries run normally.
        db().failAtStatement(0);
        if (salvato)
            break;
        EXPECT_EQ(boxes.lastTitle(), "Errore") << n;
        EXPECT_FALSE(boxes.anyContains("aggiornata")) << n;
        // Each failure leaves no bound written and the bounds in use unchanged.
        EXPECT_TRUE(soglie().empty()) << n;
        EXPECT_EQ(dich().SoglieClassi[5], 99) << n;
    }
    // At least six failure points were tried before the save succeeded.
    EXPECT_GT(n, 6);
    EXPECT_EQ(dich().SoglieClassi[5], 90);
}

} // namespace
