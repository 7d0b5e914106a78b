// The collaborators of the current agency.
#include "agencies/ftabcol.h"
#include "fixture.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QFrame>
#include <QLineEdit>

using namespace vel;
using veltest::AgenzieTest;

namespace {

// Exercises FTABCOL, the collaborator window, for agency 01 by calling its handlers directly
// instead of clicking. Rows go into PCOL through collaboratore, for any agency code, with an empty
// tax code, date and revocation date and CREV 'N'. nuovo starts an add and fills in code and name,
// and riga reads a collaborator of agency 01 back as its fields joined with '|', so one string
// compares the whole row. The tests check the empty window, how CREV follows the revocation date,
// refused saves, normalisation when a box is left, and deletion kept within one agency.
class FTABCOLTest : public AgenzieTest {
protected:
    void SetUp() override
    {
        AgenzieTest::SetUp();
        apriDatabase();
        aggiungiAgenzia("01", "ALFA");
        dich().CodAgenzia = "01";
        dich().RagAgenzia = "ALFA";
    }
    void collaboratore(const std::string &ocod, const std::string &ccod, const std::string &nome)
    {
        db().execute("INSERT INTO PCOL (OCOD, CCOD, CNOME, CCF, CDATA, CREV, CREVD) VALUES (?, ?, ?, '', '', 'N', '')",
                     {ocod, ccod, nome});
    }
    static void nuovo(FTABCOL &f, const std::string &codice, const std::string &nome)
    {
        f.Baggiungi_Click();
        f.vCCOD->setText(QString::fromStdString(codice));
        f.vCNOME->setText(QString::fromStdString(nome));
    }
    std::string riga(const std::string &ccod)
    {
        return valore("SELECT CNOME || '|' || CCF || '|' || CDATA || '|' || CREV || '|' || CREVD FROM PCOL "
                      "WHERE OCOD = '01' AND CCOD = ?",
                      {ccod});
    }
};

TEST_F(FTABCOLTest, WithoutCollaboratorsTheDetailIsHiddenAndASaveWritesNothing)
{
    FTABCOL f;
    EXPECT_EQ(f.vsocod->text(), "01");
    EXPECT_EQ(f.ListV->topLevelItemCount(), 0);
    EXPECT_FALSE(f.Frame1->isVisibleTo(&f));
    // Code typed without an add: the save has no row to write to.
    f.vCCOD->setText("X");
    f.Bconferma_Click();
    EXPECT_EQ(conta("SELECT COUNT(*) FROM PCOL"), 0);
    f.Baggiungi_Click();
    // The add reveals the detail and unlocks the code.
    EXPECT_TRUE(f.Frame1->isVisibleTo(&f));
    EXPECT_TRUE(f.vCCOD->isEnabled());
}

TEST_F(FTABCOLTest, TheRevocationDateDecidesCREV)
{
    FTABCOL f;
    nuovo(f, "7", "VERDI LUCA");
    f.VCCF->setText("01234567890");
    f.vCDATA->setText("02/01/2021");
    f.REV->setChecked(true);   // shown only, never read back
    f.Bconferma_Click();
    // CREV is 'N' despite the checked box, because no revocation date was given.
    EXPECT_EQ(riga("7"), "VERDI LUCA|01234567890|02/01/2021|N|");
    EXPECT_EQ(f.SCOL, "7");
    // Once saved, SCOL holds the code and the code box is locked.
    EXPECT_FALSE(f.vCCOD->isEnabled());

    f.vCREVD->setText("31/12/2021");
    f.Bconferma_Click();
    // Same row updated: the date alone turns CREV to 'S'.
    EXPECT_EQ(riga("7"), "VERDI LUCA|01234567890|02/01/2021|S|31/12/2021");
    EXPECT_TRUE(f.REV->isChecked());
    // The second save was an update, not a second insert.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM PCOL"), 1);
}

// One refused case: the code and tax code typed, and the error expected.
struct Rifiuto {
    const char *codice;
    const char *cf;
    const char *messaggio;
};

class FTABCOLRifiuti : public FTABCOLTest, public ::testing::WithParamInterface<Rifiuto> {};

// A new collaborator needs a code of its own and a valid tax code (or none).
TEST_P(FTABCOLRifiuti, TheSaveIsRefusedAndNothingChanges)
{
    collaboratore("01", "1", "ROSSI");
    FTABCOL f;
    nuovo(f, GetParam().codice, "BIANCHI");
    f.VCCF->setText(GetParam().cf);
    f.Bconferma_Click();
    EXPECT_EQ(boxes.lastText(), GetParam().messaggio);
    EXPECT_EQ(boxes.lastTitle(), "Errore");
    EXPECT_EQ(conta("SELECT COUNT(*) FROM PCOL"), 1);
    // The existing collaborator is untouched.
    EXPECT_EQ(riga("1"), "ROSSI|||N|");
    // The code box stays open so the user can correct it.
    EXPECT_TRUE(f.vCCOD->isEnabled());
}

// A code in use, a code of spaces only, and two tax codes the window rejects.
INSTANTIATE_TEST_SUITE_P(Casi, FTABCOLRifiuti,
                         ::testing::Values(Rifiuto{"1", "", "Codice Collaboratore già presente."},
                                           Rifiuto{"  ", "", "Codice Collaboratore non valido."},
                                           Rifiuto{"2", "0123456789A", "Codice Fiscale Errato"},
                                           Rifiuto{"2", "RSSMRA80A01H501X", "Codice Fiscale Errato"}));

TEST_F(FTABCOLTest, DatesAreNormalisedOrMarkedWhenLeft)
{
    FTABCOL f;
    f.Baggiungi_Click();
    f.vCDATA->setText(" 02-01-21 ");
    // Sent straight to each box, so no real focus change is needed; the same event serves all
    // three.
    QFocusEvent uscita(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(f.vCDATA, &uscita);
    // Spaces trimmed, dashes turned into slashes and the two-digit year expanded: " 02-01-21 "
    // becomes "02/01/2021".
    EXPECT_EQ(f.vCDATA->text(), "02/01/2021");
    EXPECT_EQ(boxes.count(), 0);

    f.vCREVD->setText("31/02/2021");
    QApplication::sendEvent(f.vCREVD, &uscita);
    // 31 February does not exist, so the date is marked as wrong.
    EXPECT_EQ(boxes.lastText(), "Data errata");

    f.vCNOME->setText("verdi");
    QApplication::sendEvent(f.vCNOME, &uscita);
    EXPECT_EQ(f.vCNOME->text(), "VERDI");
}

TEST_F(FTABCOLTest, DeletingRemovesOnlyThatCollaboratorOfThisAgency)
{
    // A code with a quote and a percent sign, also used by agency 02: the deletion must match it
    // literally and only within 01.
    collaboratore("01", "A'1%", "ROSSI");
    collaboratore("01", "B", "NERI");
    collaboratore("02", "A'1%", "ALTRA AGENZIA");
    FTABCOL f;
    ASSERT_EQ(f.vCCOD->text(), "A'1%");
    // Answering No leaves all three rows.
    boxes.answerNext(vbNo);
    f.BEliminaProf_Click();
    EXPECT_EQ(boxes.lastText(), "Confermi l'Eliminazione del collaboratore: A'1% - ROSSI");
    EXPECT_EQ(conta("SELECT COUNT(*) FROM PCOL"), 3);
    boxes.answerNext(vbYes);
    f.BEliminaProf_Click();
    EXPECT_EQ(conta("SELECT COUNT(*) FROM PCOL WHERE OCOD = '01'"), 1);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM PCOL WHERE OCOD = '02'"), 1);
    // After the deletion the window moves to the next code.
    EXPECT_EQ(f.vCCOD->text(), "B");

    // A collaborator being typed in names nobody: no question, no deletion.
    nuovo(f, "B", "");
    boxes.clear();
    f.BEliminaProf_Click();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM PCOL WHERE OCOD = '01'"), 1);

    // Deleting the last one hides the detail.
    f.Lista();
    boxes.answerNext(vbYes);
    f.BEliminaProf_Click();
    EXPECT_EQ(f.ListV->topLevelItemCount(), 0);
    EXPECT_FALSE(f.Frame1->isVisibleTo(&f));
}

} // namespace
