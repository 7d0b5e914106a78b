// The selected customer, the code tables and the joined values of controls.
#include "common/funzioni.h"

#include "fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

using namespace vel;
using veltest::CommonTest;

namespace {

// Customer 000001 of agency 01 has names with blanks around them and NULLs for the second owner.
// The same code also exists in agency 02, to test the agency filter. TPDOC reuses code 086, to
// show the kind is part of the lookup.
class CustomerTest : public CommonTest {
protected:
    void SetUp() override
    {
        CommonTest::SetUp();
        auto &c = openDatabase();
        dich().CodAgenzia = "01";
        c.execute("INSERT INTO ANAGRAFE (OCOD, APROG, ACOD, ATIPO, ARAG, ACDFIR, ACDFIRD, ACDTIT1, ACDTIT1D, "
                  "ACDTIT2, ACDTIT2D, ACDTIT3, ACDTIT3D) VALUES ('01', 1, '000001', 'G', ' ALFA SRL ', "
                  "'000002', 'ROSSI MARIO', '000003', 'BIANCHI ANNA', NULL, NULL, '000004', ' VERDI LUCA ')");
        addCustomer("01", 2, "000002", "ROSSI MARIO");
        addCustomer("02", 1, "000001", "ALTRA AGENZIA");
        c.execute("INSERT INTO TABELLE (TIPO, COD, DES) VALUES ('PAESI', '086', 'ITALIA'), "
                  "('PAESI', '087', 'JUGOSLAVIA'), ('DIV', '242', 'EURO'), ('TPDOC', '086', ' CARTA ')");
        c.execute("INSERT INTO TBTPI (COD, DES, TIPO) VALUES ('01', 'PERSONA FISICA', 'F')");
    }

    // The ten selected-customer fields in a fixed order: code and name, then code and description
    // of the signatory and of each of the three owners.
    std::vector<std::string> selected() const
    {
        const Dichiarazioni &d = dich();
        return {d.AnaCod, d.AnaRag, d.AnaFirCod, d.AnaFirDes, d.AnaTit1Cod, d.AnaTit1Des,
                d.AnaTit2Cod, d.AnaTit2Des, d.AnaTit3Cod, d.AnaTit3Des};
    }
};

} // namespace

TEST_F(CustomerTest, LeggiAnagrafeFillsTheSelectedCustomer)
{
    // Names come back trimmed, and the second owner's NULL columns become empty strings.
    Funzioni::LeggiAnagrafe("000001");
    EXPECT_EQ(selected(), (std::vector<std::string>{"000001", "ALFA SRL", "000002", "ROSSI MARIO", "000003",
                                                    "BIANCHI ANNA", "", "", "000004", "VERDI LUCA"}));

    // a customer without signatory and owners leaves the other eight empty
    Funzioni::LeggiAnagrafe("000002");
    // Reading another customer overwrites all ten fields, so nothing of the previous customer
    // remains.
    EXPECT_EQ(selected(), (std::vector<std::string>{"000002", "ROSSI MARIO", "", "", "", "", "", "", "", ""}));
}

TEST_F(CustomerTest, LeggiAnagrafeEmptiesForUnknownCodes)
{
    // Each round first selects a known customer, so ten empty fields prove that the unknown code
    // cleared them. The quoted text is looked up as a code and matches nothing.
    for (const char *code : {"", "000099", "' OR '1'='1"}) {
        Funzioni::LeggiAnagrafe("000001");
        Funzioni::LeggiAnagrafe(code);
        EXPECT_EQ(selected(), std::vector<std::string>(10)) << code;
    }
    // another agency's customer is not read
    dich().CodAgenzia = "03";
    Funzioni::LeggiAnagrafe("000001");
    EXPECT_EQ(dich().AnaCod, "");
    // "" runs no query: it works without a database
    dich().Conn.reset();
    dich().AnaRag = "x";
    Funzioni::LeggiAnagrafe("");
    EXPECT_EQ(dich().AnaRag, "");
    EXPECT_THROW(Funzioni::LeggiAnagrafe("000001"), ErroreNumerato);
}

TEST_F(CustomerTest, DecodificaTurnsCodesIntoDescriptions)
{
    struct Case {
        const char *kind, *value, *mode, *expected;
    } cases[] = {
        {"PAESI", "086", "", "ITALIA"},
        {"PAESI", "086", "C", "ITALIA"},
        {"DIV", "242", "", "EURO"},
        {"TPDOC", "086", "", "CARTA"},        // trimmed, and the kind matters
        {"PAESI", "999", "", ""},
        {"PAESI", "", "", ""},
        {"PAESI", "ITALIA", "D", "086"},      // description back to code
        {"TIPO", "01", "", "PERSONA FISICA"}, // TBTPI
        {"TIPO", "PERSONA FISICA", "D", "01"},
        {"PAESI", "086' OR '1'='1", "", ""},
    };
    // Modes "" and "C" go from code to description, and "D" goes back from description to code.
    // Kind TIPO reads TBTPI instead of TABELLE.
    for (const auto &c : cases)
        EXPECT_EQ(Funzioni::Decodifica(c.kind, c.value, c.mode), c.expected) << c.kind << " " << c.value;
}

TEST_F(CustomerTest, EsisteAnagraficaLooksInTheAgency)
{
    // In agency 01, customer 000001 is found with "P" and "G" but not with "F". After switching to
    // agency 02, the row added there is found with "F".
    EXPECT_TRUE(Funzioni::EsisteAnagrafica("ANAGRAFE", "000001", "P"));
    EXPECT_TRUE(Funzioni::EsisteAnagrafica("ANAGRAFE", "000001", "G"));
    EXPECT_FALSE(Funzioni::EsisteAnagrafica("ANAGRAFE", "000001", "F"));
    EXPECT_FALSE(Funzioni::EsisteAnagrafica("ANAGRAFE", "000009", "P"));
    dich().CodAgenzia = "02";
    EXPECT_TRUE(Funzioni::EsisteAnagrafica("ANAGRAFE", "000001", "F"));

    // The form with the connection and the agency ignores the current one.
    db::Connection &c = *dich().Conn;
    // Passing the connection and the agency gives the per-agency answers and leaves CodAgenzia at
    // "02".
    EXPECT_TRUE(Funzioni::EsisteAnagrafica(c, "01", "ANAGRAFE", "000001", "G"));
    EXPECT_FALSE(Funzioni::EsisteAnagrafica(c, "01", "ANAGRAFE", "000001", "F"));
    EXPECT_TRUE(Funzioni::EsisteAnagrafica(c, "02", "ANAGRAFE", "000001", "P"));
    EXPECT_FALSE(Funzioni::EsisteAnagrafica(c, "03", "ANAGRAFE", "000001", "P"));
    EXPECT_EQ(dich().CodAgenzia, "02");
}

TEST_F(CustomerTest, UnisciValoriJoinsARowOfControls)
{
    // controls starts with a null entry, so the combos sit at indexes 1 to 8. lists owns the
    // combos, which keeps the raw pointers valid.
    std::vector<std::unique_ptr<QComboBox>> lists;
    std::vector<QWidget *> controls{nullptr};
    for (int chosen : {0, 2, 1, 0, 0, 3, 1, 0}) {
        auto combo = std::make_unique<QComboBox>();
        combo->addItems({"a", "b", "c", "d"});
        combo->setCurrentIndex(chosen);
        controls.push_back(combo.get());
        lists.push_back(std::move(combo));
    }
    std::string mode = "L";
    // In mode "L" each combo adds a bar and its current index, and a combo with no selection gives
    // -1.
    EXPECT_EQ(Funzioni::UnisciValori(controls, 8, mode), "|0|2|1|0|0|3|1|0");
    lists[7]->setCurrentIndex(-1);
    EXPECT_EQ(Funzioni::UnisciValori(controls, 8, mode), "|0|2|1|0|0|3|1|-1");
    EXPECT_EQ(Funzioni::UnisciValori(controls, 0, mode), "");
    // Asking for 10 controls when only 8 exist adds an empty field for each missing one.
    EXPECT_EQ(Funzioni::UnisciValori(controls, 10, mode), "|0|2|1|0|0|3|1|-1||");   // missing controls

    QLineEdit edit("rossi");
    QCheckBox box;
    box.setChecked(true);
    QLabel label("x");
    std::vector<QWidget *> mixed{nullptr, &edit, &box, &label};
    std::string empty;
    // Mode "T" takes the line edit's text in upper case and nothing from the check box or the
    // label. Mode "V" takes the checked box as 1. Any other mode gives only empty fields.
    EXPECT_EQ(Funzioni::UnisciValori(mixed, 3, empty), "|ROSSI||");
    EXPECT_EQ(empty, "T");   // an empty mode becomes "T"
    std::string value = "V";
    EXPECT_EQ(Funzioni::UnisciValori(mixed, 3, value), "|ROSSI|1|");
    std::string other = "Z";
    EXPECT_EQ(Funzioni::UnisciValori(mixed, 3, other), "|||");
}
