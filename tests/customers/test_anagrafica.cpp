// The customer record without any window: keys, save, loads, checks, tax
// code, the switch to a customer on file, deletions, risk answers. No
// QApplication exists in this program, and the shared state is never given
// a connection or an agency: everything travels as arguments. The database
// cases run on SQLite and on PostgreSQL.
#include "archivio/anagrafica.h"

#include "common/codice_fiscale.h"
#include "common/dichiarazioni.h"
#include "common/errori.h"
#include "platform/clock.h"
#include "platform/db/db_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using vel::Anagrafe::Anagrafica;
namespace A = vel::Anagrafe;

namespace veltest {

namespace {

// Appends the check character computed from the first 15 characters, so "RSSMRA80E52H501" becomes
// a 16-character code that passes its check.
std::string codiceFiscale(const std::string &primi15)
{
    return primi15 + vel::codice_fiscale::CarattereControllo(primi15);
}

// A valid Italian natural person, as the windows fill it in.
Anagrafica valida()
{
    // Progressive 1 gives code "000001", the code the tax-code question later records as accepted;
    // the date becomes the identification date AIDT.
    Anagrafica r = A::NuovaAnagrafica(1, "18/03/2021");
    r.ARAG = "ROSSI MARIA";
    // The birth data in this code (80, E, 52, H501) agree with ANASDT 12/05/1980, the female ASEX
    // and ANASLOCA "ROMA (RM)", the town that T_COMUNICF maps H501 to in the database cases.
    r.ACF = codiceFiscale("RSSMRA80E52H501");
    r.ARINDI = "VIA ROMA 1";
    r.ARLOCA = "MILANO";
    r.ARPR = "MI";
    r.ARCAP = "20100";
    r.ANASDT = "12/05/1980";
    r.ANASLOCA = "ROMA (RM)";
    r.ASEX = "F";
    r.ADOCNUM = "AB123";
    r.ADOCDT = "01/02/2015";
    r.ADOCAUT = "Comune di MILANO";
    return r;
}

// A tax code that fails its check.
std::string codiceErrato()
{
    const std::string buono = codiceFiscale("RSSMRA80E52H501");
    // Puts 'Z' in place of the 16th character, or 'Y' when the right one already is 'Z', so the
    // result always differs from the correct check character in that one place.
    return buono.substr(0, 15) + (buono[15] == 'Z' ? 'Y' : 'Z');
}

} // namespace

// ---- Database cases ------------------------------------------------------------

class AnagrafeTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // When the base set-up skipped or failed the test, the rest of the set-up is left out so
        // no statement runs without a usable connection.
        if (IsSkipped() || HasFatalFailure())
            return;
        vel::resetDichiarazioni();
        // A fixed 18/03/2021 keeps the new record's dates, and the century chosen for two-digit
        // birth years in tax codes, the same on every run.
        vel::Clock::setFixed(2021, 3, 18, 10, 0, 0);
        createSchema();
        // Two agencies, so cases can check that a save, search or delete in "01" leaves agency
        // "02" alone.
        for (const char *ocod : {"01", "02"})
            db->execute("INSERT INTO AGENZIE (OCOD, ORAG, OPWD) VALUES (?, 'AGENZIA', '')", {ocod});
        // PAESI 086 gives ITALIA, the country description a new record carries; the T_COMUNICF
        // rows below map the town codes inside tax codes to a place and province.
        db->execute("INSERT INTO TABELLE (TIPO, COD, DES) VALUES ('PAESI', '086', 'ITALIA')");
        db->execute("INSERT INTO TABELLE (TIPO, COD, DES) VALUES ('TPIDE', 'A', 'DI PERSONA')");
        for (const char *r : {"H501|ROMA|RM", "F205|MILANO|MI"}) {
            const std::string s = r;
            // "H501|ROMA|RM" splits into the first four characters, the text from index 5 up to
            // the last '|' ("ROMA", length 9 - 5 = 4) and the text after it ("RM"); this relies on
            // each town code having four characters.
            db->execute("INSERT INTO T_COMUNICF (KEY_TAB, DESCRIZION, CD_PROV) VALUES (?, ?, ?)",
                        {s.substr(0, 4), s.substr(5, s.rfind('|') - 5), s.substr(s.rfind('|') + 1)});
        }
    }
    void TearDown() override
    {
        // The clock goes back to real time before the base tear-down, so a fixed date never
        // reaches the next test in the process.
        vel::Clock::reset();
        DbTest::TearDown();
    }

    void cliente(const std::string &ocod, int prog, const std::string &acod, const std::string &arag,
                 const std::string &acf = "X")
    {
        // A bare customer row with key, name and tax code, a natural person ("PF") of country 086;
        // the load and delete cases build on rows like this.
        db->execute("INSERT INTO ANAGRAFE (OCOD, APROG, ACOD, ARAG, ACF, ATP, ASTATOE) VALUES (?, ?, ?, ?, ?, 'PF', '086')",
                    {ocod, prog, acod, arag, acf});
    }
    std::string valore(const std::string &sql, const vel::db::Params &p = {})
    {
        // First column of the first row as text; each query passed here selects a single value.
        return db->open(sql, p).field(0).toText();
    }
    // Every customer row of every agency, to see that nothing changed.
    std::vector<std::string> righe()
    {
        // Each row becomes "OCOD|APROG|ACOD|ARAG|ACF|ADOCAUT|ACS|", ordered by agency and
        // progressive, so two snapshots are equal only when no customer row of any agency changed.
        std::vector<std::string> v;
        auto rs = db->open("SELECT OCOD, APROG, ACOD, ARAG, ACF, ADOCAUT, ACS FROM ANAGRAFE ORDER BY OCOD, APROG");
        for (; !rs.eof(); rs.moveNext()) {
            std::string riga;
            for (int i = 0; i < rs.fieldCount(); ++i)
                riga += rs.field(i).toText() + "|";
            v.push_back(riga);
        }
        return v;
    }
};

TEST_P(AnagrafeTest, NewProgressiveIsHighestKeyOrDigitCodePlusOne)
{
    // Each case fills the table and gives the expected progressive, or 0 when NuovoProgressivo
    // must throw.
    struct Caso {
        const char *nome;
        std::function<void()> righe;
        int atteso; // 0: refused
    } casi[] = {
        {"AgenziaVuota", [] {}, 1},
        {"SoloCodiciDiCifre",
         [&] {
             // Code "ABC'%" is not made of digits and counts for nothing; the highest digit code
             // 000040 is above progressive 2, giving 41, and agency "02"'s 000900 is ignored.
             cliente("01", 1, "ABC'%", "A");
             cliente("01", 2, "000040", "B");
             cliente("02", 3, "000900", "ALTRA AGENZIA");
         },
         41},
        {"ProgressivoSopraICodici",
         [&] {
             // Here progressive 7 is above code 2, so the answer is 8; agency "02"'s 90 is again
             // ignored.
             cliente("01", 7, "000002", "A");
             cliente("02", 90, "000090", "ALTRA AGENZIA");
         },
         8},
        {"CodiceTroppoAlto", [&] { cliente("01", 1, "999999", "A"); }, 0},
        {"ProgressivoMassimo", [&] { cliente("01", 32767, "X", "A"); }, 0},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        // All cases share one database, so each empties the table before adding its own rows.
        db->execute("DELETE FROM ANAGRAFE");
        c.righe();
        if (c.atteso) {
            EXPECT_EQ(A::NuovoProgressivo(*db, "01"), c.atteso);
            continue;
        }
        // 999999 + 1 needs seven digits and 32767 + 1 passes the progressive's maximum; both are
        // refused with error number 6 and a message naming 32767.
        try {
            A::NuovoProgressivo(*db, "01");
            ADD_FAILURE() << "no refusal";
        } catch (const vel::ErroreNumerato &e) {
            EXPECT_EQ(e.numero(), 6);
            EXPECT_NE(std::string(e.what()).find("32767"), std::string::npos);
        }
    }
}

TEST_P(AnagrafeTest, NewCustomerHasCodeAndDefaultsAndWritesNothing)
{
    // In an empty agency a new record gets progressive 1 and code 000001, the six-digit
    // zero-padded form that CodiceDi also gives for 123.
    const Anagrafica r = A::NuovaAnagrafica(A::NuovoProgressivo(*db, "01"), "18/03/2021");
    EXPECT_EQ(r.APROG, 1);
    EXPECT_EQ(r.ACOD, "000001");
    EXPECT_EQ(A::CodiceDi(123), "000123");
    EXPECT_EQ(r.ATI, "A");
    EXPECT_EQ(r.AIDT, "18/03/2021");
    EXPECT_EQ(r.ASTATOE, "086");
    EXPECT_EQ(r.VASTATOE, "ITALIA");
    EXPECT_EQ(r.ATP, "PF");
    EXPECT_EQ(r.ADOCTP, "01");
    EXPECT_EQ(r.ASEX, "M");
    // Concatenating the fields checks in one step that all of them, the first risk answer ARA[1]
    // included, start empty.
    EXPECT_EQ(r.ARAG + r.ACF + r.AERR + r.ANASDT + r.ACDFIR + r.ARA[1], "");
    EXPECT_EQ(r.APEP, 0);
    // Building the record inserts nothing; only Registra writes.
    EXPECT_TRUE(righe().empty());
}

TEST_P(AnagrafeTest, SaveWritesNamedColumnsAndLoadReadsThemBack)
{
    Anagrafica r = valida();
    // A 50-character authority, longer than the dialog's 40, saved with default options, which
    // store it whole.
    r.ADOCAUT = std::string(50, 'X');
    r.APEP = 1;
    r.ARA[2] = "MEDIO";
    r.ARAV[2] = "3";
    A::OpzioniRegistrazione nuova;
    nuova.nuova = true;
    A::EsitoRegistrazione e = A::Registra(*db, "01", r, nuova);
    ASSERT_TRUE(e.ok) << e.errore;
    EXPECT_EQ(e.APROG, 1);
    EXPECT_EQ(e.ACOD, "000001");
    EXPECT_FALSE(e.chiaveCambiata);
    EXPECT_EQ(valore("SELECT OCOD FROM ANAGRAFE"), "01");
    EXPECT_EQ(valore("SELECT ADOCAUT FROM ANAGRAFE"), std::string(50, 'X'));
    // Dates reach the table as yyyymmdd: "12/05/1980" becomes 19800512, and the empty expiry
    // ADOCDTSC stays empty.
    EXPECT_EQ(valore("SELECT ANASDT || '|' || AIDT || '|' || ADOCDTSC FROM ANAGRAFE"), "19800512|20210318|");
    // Risk answer 2 goes to ARA02 with its points in ARA02V; answer 1, left empty, adds nothing,
    // so the concatenation is "MEDIO3".
    EXPECT_EQ(valore("SELECT ARA02 || ARA02V || ARA01 FROM ANAGRAFE"), "MEDIO3");
    // These status columns are not part of the record; the saves below must leave them as they
    // are, as the check near the end shows.
    db->execute("UPDATE ANAGRAFE SET ACS = 'S1', ACSD = 'stato', ACSDT = '20200101'");

    const auto letta = A::CaricaPerCodice(*db, "01", "000001");
    ASSERT_TRUE(letta);
    EXPECT_EQ(letta->ARAG, "ROSSI MARIA");
    EXPECT_EQ(letta->ANASDT, "12/05/1980");
    EXPECT_EQ(letta->ADOCDTSC, "");
    EXPECT_EQ(letta->APEP, 1);
    EXPECT_EQ(letta->ARA[2], "MEDIO");

    // the record dialog stores the first 40 characters of an authority
    // typed there, and the stored one whole when it is saved back unchanged
    A::OpzioniRegistrazione dialogo;
    dialogo.limiteAutorita = 40;
    // With limit 40, the loaded 50-character authority saved back unchanged is still kept whole.
    e = A::Registra(*db, "01", *letta, dialogo);
    ASSERT_TRUE(e.ok) << e.errore;
    EXPECT_EQ(valore("SELECT ADOCAUT FROM ANAGRAFE"), std::string(50, 'X'));
    Anagrafica scritta = *letta;
    scritta.ADOCAUT = std::string(45, 'Y');
    // A changed 45-character authority is cut to its first 40 characters.
    e = A::Registra(*db, "01", scritta, dialogo);
    ASSERT_TRUE(e.ok) << e.errore;
    EXPECT_EQ(valore("SELECT ADOCAUT FROM ANAGRAFE"), std::string(40, 'Y'));
    EXPECT_EQ(valore("SELECT ACS || ACSD || ACSDT FROM ANAGRAFE"), "S1stato20200101");
    // Each save here updated the one row; no second row appeared.
    EXPECT_EQ(righe().size(), 1u);
}

TEST_P(AnagrafeTest, BlankLinkCodesStoreEmptyNames)
{
    Anagrafica r = valida();
    // A link code of only blanks, or an empty one, stores an empty description whatever the record
    // held; title 1, which has a code, keeps "RESTA", so the expected text is "|RESTA|".
    r.ACDFIR = "  ";
    r.ACDFIRD = "VECCHIO";
    r.ACDTIT[1] = "000009";
    r.ACDTITD[1] = "RESTA";
    r.ACDTIT[2] = "";
    r.ACDTITD[2] = "VECCHIO";
    ASSERT_TRUE(A::Registra(*db, "01", r).ok);
    EXPECT_EQ(valore("SELECT ACDFIRD || '|' || ACDTIT1D || '|' || ACDTIT2D FROM ANAGRAFE"), "|RESTA|");
}

// Which key a save uses: the record's own, or a fresh one when a record
// begun as new (or without a progressive, or not loaded from its row) finds
// its key taken.
TEST_P(AnagrafeTest, SaveAllocatesKeysAndNeverOverwritesAnotherCustomer)
{
    // Each case gives the record's progressive and code, whether it is begun as new, whether it
    // carries the marker of a load of row 2, and the key the save must report, 0 for a refusal.
    struct Caso {
        const char *nome;
        std::optional<int> prog;
        const char *codice;
        bool nuova;
        int progAtteso; // 0: refused
        const char *codiceAtteso;
        bool cambiata;
        bool caricata = false; // loaded from row 2 ("SECONDO")
    } casi[] = {
        {"NuovaConChiaveLibera", 3, "000003", true, 3, "000003", false},
        {"NuovaConChiavePresaNelFrattempo", 1, "000001", true, 3, "000003", true},
        {"NuovaConProgressivoLiberoECodicePreso", 5, "000001", true, 5, "000005", true},
        {"SenzaProgressivoTieneIlCodiceLibero", std::nullopt, "000050", false, 3, "000050", false},
        {"SenzaProgressivoConCodicePreso", std::nullopt, "000002", false, 3, "000003", true},
        {"EsistenteSalvaSulSuoProgressivo", 2, "000002", false, 2, "000002", false, true},
        {"EsistenteNonPrendeIlCodiceDiUnAltro", 2, "000001", false, 0, "", false, true},
        {"NonCaricataNonScriveSullaRigaDiUnAltro", 2, "000002", false, 3, "000003", true},
    };
    // The table holds 01/1/000001, 01/2/000002 and 02/3/000003; when progressive 1 and code 000001
    // are both taken the save uses agency "01"'s next progressive, 3, with code 000003 and reports
    // the key changed, while a free progressive 5 with a taken code gets the code 000005.
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        db->execute("DELETE FROM ANAGRAFE");
        cliente("01", 1, "000001", "PRIMO");
        cliente("01", 2, "000002", "SECONDO");
        cliente("02", 3, "000003", "ALTRA AGENZIA");
        const auto prima = righe();
        Anagrafica r = valida();
        r.APROG = c.prog;
        r.ACOD = c.codice;
        if (c.caricata)
            r.riga = A::CaricaPerProgressivo(*db, "01", 2)->riga;
        A::OpzioniRegistrazione o;
        o.nuova = c.nuova;
        const A::EsitoRegistrazione e = A::Registra(*db, "01", r, o);
        // Only a loaded customer switched to another's code is refused, and the refusal must leave
        // every row as it was.
        if (!c.progAtteso) {
            EXPECT_FALSE(e.ok);
            EXPECT_EQ(e.errore, "Il codice 000001 è già assegnato a un'altra anagrafica.");
            EXPECT_EQ(righe(), prima);
            continue;
        }
        ASSERT_TRUE(e.ok) << e.errore;
        EXPECT_EQ(e.APROG, c.progAtteso);
        EXPECT_EQ(e.ACOD, c.codiceAtteso);
        EXPECT_EQ(e.chiaveCambiata, c.cambiata);
        EXPECT_EQ(valore("SELECT ARAG FROM ANAGRAFE WHERE OCOD = '01' AND APROG = ?", {e.APROG}), "ROSSI MARIA");
        EXPECT_EQ(valore("SELECT ACOD FROM ANAGRAFE WHERE OCOD = '01' AND APROG = ?", {e.APROG}), c.codiceAtteso);
        // No case expects progressive 1, so PRIMO must survive each save; agency "02"'s row, whose
        // progressive 3 equals several results, must survive too.
        if (c.progAtteso != 1) {
            EXPECT_EQ(valore("SELECT ARAG FROM ANAGRAFE WHERE OCOD = '01' AND APROG = 1"), "PRIMO");
        }
        EXPECT_EQ(valore("SELECT ARAG FROM ANAGRAFE WHERE OCOD = '02'"), "ALTRA AGENZIA");
    }
}

TEST_P(AnagrafeTest, ChangedKeyMessageNamesBothCodes)
{
    // The record from valida() has key 1 and code 000001, taken here, so it is saved as 000002 and
    // codicePrima keeps the code it came with.
    cliente("01", 1, "000001", "CREATO NEL FRATTEMPO");
    Anagrafica r = valida();
    A::OpzioniRegistrazione o;
    o.nuova = true;
    const A::EsitoRegistrazione e = A::Registra(*db, "01", r, o);
    ASSERT_TRUE(e.ok);
    EXPECT_EQ(e.codicePrima, "000001");
    EXPECT_EQ(A::MessaggioChiaveCambiata(e), "Il codice 000001 è stato assegnato nel frattempo a un'altra anagrafica: "
                                             "questa anagrafica viene registrata con il codice 000002.");
}

// A statement that fails, at every step of the save, leaves the table as
// it was and says why; then the save goes through.
TEST_P(AnagrafeTest, FailureAtEachStatementOfTheSaveChangesNothing)
{
    // failAtStatement(n) makes the n-th statement fail with a simulated error; raising n one step
    // at a time fails the save at each of its statements in turn until n lies past the last one,
    // and every failure must leave the table untouched.
    for (const bool nuova : {true, false}) {
        SCOPED_TRACE(nuova ? "nuova" : "esistente");
        db->execute("DELETE FROM ANAGRAFE");
        cliente("01", 1, "000001", "PRIMO");
        cliente("01", 2, "000002", "SECONDO");
        const auto prima = righe();
        Anagrafica r = valida();
        // As new, key 1/000001 is taken, so the save moves to progressive 3; as existing, it
        // writes over row 2.
        r.APROG = nuova ? std::optional<int>(1) : std::optional<int>(2); // a new one finds its key taken
        r.ACOD = nuova ? "000001" : "000002";
        if (!nuova)
            r.riga = A::RigaCaricata{2, "SECONDO", "X", {}};
        A::OpzioniRegistrazione o;
        o.nuova = nuova;
        int n = 1;
        for (;; ++n) {
            // Bounds the loop when the save keeps failing.
            ASSERT_LT(n, 30) << "the save never went through";
            db->failAtStatement(n);
            const A::EsitoRegistrazione e = A::Registra(*db, "01", r, o);
            // Switched off before the checks, so their own queries are not made to fail.
            db->failAtStatement(0);
            if (e.ok)
                break;
            // The message is the database phrase, a CRLF, then the simulated error's text; no key
            // change is reported for a save that did not happen.
            EXPECT_EQ(e.errore, std::string(vel::errori::FraseDatabase) + "\r\nErrore simulato del database (prova).")
                << n;
            EXPECT_FALSE(e.chiaveCambiata);
            EXPECT_EQ(righe(), prima) << n;
        }
        // Statements 1 to 3 each made the save fail before it went through.
        EXPECT_GT(n, 3);
        // A new record lands on progressive 3, an existing one on its own row 2.
        EXPECT_EQ(valore("SELECT ARAG FROM ANAGRAFE WHERE APROG = ?", {nuova ? 3 : 2}), "ROSSI MARIA");
    }
}

// Texts longer than the boxes that show them (imported names of 120
// characters, addresses and towns over 35, an authority over the dialog's
// 40) go back unchanged when a loaded record is saved by either window.
TEST_P(AnagrafeTest, LoadedLongValuesAreSavedBackWhole)
{
    // n - 1 copies of c and then "è" as two UTF-8 bytes, so n characters in n + 1 bytes:
    // lungo('I', 5) is "IIIIè", 5 characters and 6 bytes.
    const auto lungo = [](char c, std::size_t n) { return std::string(n - 1, c) + "\xC3\xA8"; };
    // Twenty values for the twenty placeholders, among them the 120-character name ARAG, the
    // 40-character town ARLOCA and the 60-character authority ADOCAUT.
    db->execute("INSERT INTO ANAGRAFE (OCOD, APROG, ACOD, ATI, AIDT, ATP, ACF, ARAG, ASTATOE, VASTATOE, ARLOCA, ARPR, "
                "ARINDI, ARCAP, ANASDT, ANASLOCA, ASEX, ADOCTP, ADOCNUM, ADOCAUT, ADOCDT, ADOCDTSC, AATT, AERR, APEP, "
                "APEPOF, APEPRIS, ACDFIR, ACDFIRD, AFIRLEGAME, ACDTIT1, ACDTIT1D, ARA01, ARA01V) "
                "VALUES ('01', 7, '000007', ?, '20210318', 'PF', ?, ?, ?, ?, ?, ?, ?, ?, '19800512', ?, 'F', ?, ?, ?, "
                "'20150201', '', ?, 'N', 1, ?, ?, '000001', ?, ?, '000002', ?, ?, '3')",
                {lungo('I', 5), lungo('C', 20), lungo('R', 120), lungo('S', 40), lungo('V', 45), lungo('L', 40),
                 lungo('P', 4), lungo('N', 40), lungo('K', 8), lungo('B', 60), lungo('T', 8), lungo('D', 20),
                 lungo('A', 60), lungo('W', 70), lungo('O', 90), lungo('Q', 90), lungo('F', 80), lungo('G', 90),
                 lungo('H', 80), lungo('X', 90)});
    const auto riga = [&] {
        std::string v;
        // Every column of row 7, so a change by the save in any column shows.
        auto rs = db->open("SELECT * FROM ANAGRAFE WHERE OCOD = '01' AND APROG = 7");
        for (int i = 0; i < rs.fieldCount(); ++i)
            v += rs.field(i).toText() + "|";
        return v;
    };
    const std::string prima = riga();
    for (const bool dialogo : {true, false}) {
        SCOPED_TRACE(dialogo ? "dialogo" : "pannello");
        const auto r = dialogo ? A::CaricaPerCodice(*db, "01", "000007") : A::CaricaPerProgressivo(*db, "01", 7);
        ASSERT_TRUE(r);
        A::OpzioniRegistrazione o;
        // The dialog loads by code and saves with limit 40, the panel loads by progressive and
        // passes 0; either way the unchanged 60-character authority must come back whole.
        o.limiteAutorita = dialogo ? 40 : 0;
        const A::EsitoRegistrazione e = A::Registra(*db, "01", *r, o);
        ASSERT_TRUE(e.ok) << e.errore;
        EXPECT_EQ(e.APROG, 7);
        EXPECT_EQ(riga(), prima);
    }
}

TEST_P(AnagrafeTest, LoadsAreNullSafeAndTrimAsTheirWindowDoes)
{
    // Blanks around the stored texts show which load trims which field.
    db->execute("INSERT INTO ANAGRAFE (OCOD, APROG, ACOD, ATI, AIDT, ARAG, ADOCTP, ADOCDTSC, ACDFIR, ASTATOE, VASTATOE) "
                "VALUES ('01', 4, '000004', ' A', ' 20210318', ' ROSSI ', ' 01 ', ' 20300101 ', ' 000009 ', '086', "
                "'ALTRO')");
    db->execute("INSERT INTO ANAGRAFE (OCOD, APROG, ACOD) VALUES ('01', 5, '000005')");
    db->execute("INSERT INTO ANAGRAFE (OCOD, APROG, ACOD, ARAG) VALUES ('02', 4, '000004', 'ALTRA')");

    // Loading by code keeps the blanks of ATI and ARAG, trims ADOCTP and ACDFIR, turns the stored
    // " 20300101 " into 01/01/2030, and takes VASTATOE from its column rather than from the PAESI
    // table.
    const auto dialogo = A::CaricaPerCodice(*db, "01", "000004");
    ASSERT_TRUE(dialogo);
    EXPECT_EQ(dialogo->APROG, 4);
    EXPECT_EQ(dialogo->ATI, " A");
    EXPECT_EQ(dialogo->ARAG, " ROSSI ");
    EXPECT_EQ(dialogo->ADOCTP, "01");
    EXPECT_EQ(dialogo->ADOCDTSC, "01/01/2030");
    EXPECT_EQ(dialogo->ACDFIR, "000009");
    EXPECT_EQ(dialogo->VASTATOE, "ALTRO");

    // Loading by progressive trims ATI and the date AIDT (" 20210318" becomes 18/03/2021) but
    // still keeps the name's blanks.
    const auto pannello = A::CaricaPerProgressivo(*db, "01", 4);
    ASSERT_TRUE(pannello);
    EXPECT_EQ(pannello->ATI, "A");
    EXPECT_EQ(pannello->AIDT, "18/03/2021");
    EXPECT_EQ(pannello->ARAG, " ROSSI ");

    // Null columns read as empty texts and 0
    const auto vuota = A::CaricaPerProgressivo(*db, "01", 5);
    ASSERT_TRUE(vuota);
    EXPECT_EQ(vuota->ARAG + vuota->AIDT + vuota->ATI + vuota->ACDFIR + vuota->ARA[1] + vuota->AERR, "");
    EXPECT_EQ(vuota->APEP, 0);

    // A missing code finds nothing, and so does progressive 4 in agency "03", though agencies "01"
    // and "02" each have one.
    EXPECT_FALSE(A::CaricaPerCodice(*db, "01", "000099"));
    EXPECT_FALSE(A::CaricaPerProgressivo(*db, "03", 4));
}

TEST_P(AnagrafeTest, TaxCodeGivesBirthDataAndTown)
{
    struct {
        // Each case gives the customer type, the tax code, and the expected date, sex and place,
        // or a null date when nothing must be extracted.
        const char *tipo, *codice, *data, *sesso, *luogo; // data nullptr: nothing
    } casi[] = {
        {"PF", "rssmra80e52h501m", "12/05/1980", "F", "ROMA (RM)"}, // read in upper case
        {"PF ", "RSSMRA99A09F205X", "09/01/1999", "M", "MILANO (MI)"},
        {"PF", "RSSMRA03T41F205X", "01/12/2003", "F", "MILANO (MI)"},
        {"PF", "RSSMRA21A01F205X", "01/01/2021", "M", "MILANO (MI)"}, // the current year is still 20yy
        {"PF", "RSSMRA22A01F205X", "01/01/1922", "M", "MILANO (MI)"}, // a later year is 19yy
        {"PF", "RSSMRA80Z01ZZZZX", "01/00/1980", "M", nullptr},       // unknown month and town
        {"PF", "RSSMRA80AX1F205X", nullptr, "", nullptr},             // no day
        {"PNF", "RSSMRA80E52H501M", nullptr, "", nullptr},            // not a natural person
        {"PF", "RSSMRA80E52H501", nullptr, "", nullptr},              // 15 characters
        {"PF", "12345678901", nullptr, "", nullptr},
    };
    // For "RSSMRA03T41F205X": year 03 is not later than the clock's 21, so 2003; T is December;
    // day 41 is above 40, so female and day 01; F205 maps to MILANO (MI). With year 22, later than
    // 21, the year is 1922.
    for (const auto &c : casi) {
        SCOPED_TRACE(c.codice);
        const auto d = A::EstraiDatiCF(*db, c.tipo, c.codice);
        if (!c.data) {
            EXPECT_FALSE(d);
            continue;
        }
        ASSERT_TRUE(d);
        EXPECT_EQ(d->data, c.data);
        EXPECT_EQ(d->sesso, c.sesso);
        // An absent place shows as "<nessuno>" on both sides, so presence and text compare in one
        // check.
        EXPECT_EQ(d->luogo.value_or("<nessuno>"), c.luogo ? c.luogo : "<nessuno>");
    }
}

TEST_P(AnagrafeTest, CustomerOnFileIsFoundInTheAgencyButNotTheOneShown)
{
    // Customers 2 and 3 share a tax code, and agency "02" has a row of its own.
    cliente("01", 1, "000001", "ROSSI", "RSSMRA80E52H501M");
    cliente("01", 2, "000002", "BIANCHI", "BNCLRA80A41F205X");
    cliente("01", 3, "000003", "BIANCHI BIS", "BNCLRA80A41F205X");
    cliente("02", 4, "000004", "ALTRA AGENZIA", "ZZZ");
    using C = A::Colonna;
    // Seen from customer 1, the shared tax code finds another customer, 000002.
    EXPECT_EQ(A::CercaEsistente(*db, "01", C::ACF, "BNCLRA80A41F205X", 1), "000002");
    // With no customer shown, a search by code finds 000002 itself.
    EXPECT_EQ(A::CercaEsistente(*db, "01", C::ACOD, "000002", std::nullopt), "000002");
    EXPECT_FALSE(A::CercaEsistente(*db, "01", C::ACF, "RSSMRA80E52H501M", 1));  // its own tax code
    EXPECT_FALSE(A::CercaEsistente(*db, "01", C::ACF, "BNCLRA80A41F205X", 3));  // one of its own
    // Agency "02"'s code and tax code, quotes, a query fragment and a '%' wildcard must all find
    // nothing: values are looked up in agency "01" only, as plain text and not as patterns.
    for (const char *male : {"000004", "ZZZ", "') OR (ARAG LIKE '", "%", "'"}) {
        EXPECT_FALSE(A::CercaEsistente(*db, "01", C::ACOD, male, 1)) << male;
        EXPECT_FALSE(A::CercaEsistente(*db, "01", C::ACF, male, 1)) << male;
    }
}

TEST_P(AnagrafeTest, CustomerNamedByOperationOrRegisterIsNotDeleted)
{
    // Codes in OPERAZIONI and REGAUI carry a leading '|'; the first operation names 000001, the
    // register row 000002, and agency "02"'s operation names 000003.
    cliente("01", 1, "000001", "IN OPERAZIONE");
    cliente("01", 2, "000002", "IN REGISTRO");
    cliente("01", 3, "000003", "LIBERO");
    cliente("02", 9, "000009", "ALTRA");
    db->execute("INSERT INTO OPERAZIONI (OCOD, OPROG, OPNUM, OPCDV, OPCDC, OPANN) VALUES ('01', 1, '2107701', '|000009', '|000001', '1')");
    db->execute("INSERT INTO REGAUI (OCOD, RPROG, RNUM, RCS, RCDV, RCDC) VALUES ('01', 1, '2107701', '2', '|000002', '')");
    db->execute("INSERT INTO OPERAZIONI (OCOD, OPROG, OPNUM, OPCDV, OPCDC) VALUES ('02', 1, '2107701', '|000003', '')");
    EXPECT_EQ(A::MotivoNonEliminabile(*db, "01", "000001"),
              "L'anagrafica selezionata è collegata a OPERAZIONI. Cancellazione impossibile");
    EXPECT_EQ(A::MotivoNonEliminabile(*db, "01", "000002"),
              "L'anagrafica selezionata è collegata a registrazioni AUI. Cancellazione impossibile");
    EXPECT_FALSE(A::MotivoNonEliminabile(*db, "01", "000003")); // named by another agency only
    // The delete refuses them itself, and deletes the free one.
    for (const char *codice : {"000001", "000002"}) {
        // Elimina refuses a linked customer itself, with the Collegata outcome and the same
        // message that MotivoNonEliminabile gives.
        const A::EsitoEliminazione e = A::Elimina(*db, "01", A::CaricaPerCodice(*db, "01", codice)->riga);
        EXPECT_EQ(e.tipo, A::EsitoEliminazione::Tipo::Collegata) << codice;
        EXPECT_EQ(e.messaggio, *A::MotivoNonEliminabile(*db, "01", codice));
    }
    // Another agency's customer with the same code and key is not touched.
    cliente("02", 3, "000003", "OMONIMO");
    // The delete works on agency "01"'s loaded row: the count goes from 5 to 4, and agency "02"'s
    // row with the same progressive and code keeps its name.
    EXPECT_TRUE(A::Elimina(*db, "01", A::CaricaPerCodice(*db, "01", "000003")->riga).eliminata());
    EXPECT_EQ(righe().size(), 4u);
    EXPECT_EQ(valore("SELECT COUNT(*) FROM ANAGRAFE WHERE OCOD = '01' AND ACOD = '000003'"), "0");
    EXPECT_EQ(valore("SELECT ARAG FROM ANAGRAFE WHERE OCOD = '02' AND ACOD = '000003'"), "OMONIMO");
}

TEST_P(AnagrafeTest, BlankRecordsArePurgedPerAgency)
{
    // Agency "01" has a named row (1), two rows with empty name and tax code (2, 3), one with only
    // its key (4) and one with a tax code but no name (5).
    cliente("01", 1, "000001", "ROSSI", "");
    cliente("01", 2, "000002", "", "");
    cliente("01", 3, "000003", "", "");
    db->execute("INSERT INTO ANAGRAFE (OCOD, APROG, ACOD) VALUES ('01', 4, '000004')");
    cliente("01", 5, "000005", "", "RSSMRA80E52H501M");
    cliente("02", 6, "000006", "", "");
    // EliminaVuota deletes only the blank row it is given: 5 rows become 4.
    A::EliminaVuota(*db, "01", *A::CaricaPerCodice(*db, "01", "000002")->riga);
    EXPECT_EQ(valore("SELECT COUNT(*) FROM ANAGRAFE WHERE OCOD = '01'"), "4");
    A::EliminaVuota(*db, "01", *A::CaricaPerCodice(*db, "01", "000001")->riga); // has a name: stays
    EXPECT_EQ(valore("SELECT COUNT(*) FROM ANAGRAFE WHERE OCOD = '01'"), "4");
    // EliminaVuote removes the remaining blank rows 3 and 4 of agency "01", leaving 1 and 5, since
    // a tax code alone keeps a row; agency "02"'s blank row stays.
    A::EliminaVuote(*db, "01");
    EXPECT_EQ(valore("SELECT COUNT(*) FROM ANAGRAFE WHERE OCOD = '01'"), "2");
    EXPECT_EQ(valore("SELECT COUNT(*) FROM ANAGRAFE WHERE OCOD = '02'"), "1");
}

TEST_P(AnagrafeTest, RiskAnswersAndCodeDescriptions)
{
    // "02|SECONDA|2|Default" splits into code "02", the description up to the next '|', the single
    // character after it as points, and the text after the last '|' as the default mark, empty for
    // the other two rows.
    for (const char *r : {"02|SECONDA|2|Default", "01|PRIMA|1|", "03|TERZA|3|"}) {
        const std::string s = r;
        db->execute("INSERT INTO TBRIS (OCOD, TRTIPO, TRCOD, TRDES, TRVAL, TRDEF) VALUES ('01', 'A2', ?, ?, ?, ?)",
                    {s.substr(0, 2), s.substr(3, s.find('|', 3) - 3), s.substr(s.find('|', 3) + 1, 1),
                     s.substr(s.rfind('|') + 1)});
    }
    db->execute("INSERT INTO TBRIS (OCOD, TRTIPO, TRCOD, TRDES, TRVAL) VALUES ('02', 'A2', '00', 'ALTRA', '9')");
    // Question 2 reads these type-A2 rows of agency "01" only, sorted by code though inserted out
    // of order; v[1], marked "Default", is the default answer and v[0], unmarked, is not.
    const auto v = A::RisposteRischio(*db, "01", 2);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[0].descrizione + v[1].descrizione + v[2].descrizione, "PRIMASECONDATERZA");
    EXPECT_EQ(v[1].punti, "2");
    EXPECT_TRUE(v[1].predefinita);
    EXPECT_FALSE(v[0].predefinita);
    // No rows exist for question 1, so it has no answers.
    EXPECT_TRUE(A::RisposteRischio(*db, "01", 1).empty());

    EXPECT_EQ(A::Descrizione(*db, "PAESI", "086"), "ITALIA");
    EXPECT_EQ(A::Descrizione(*db, "TPIDE", "A"), "DI PERSONA");
    // An unknown or empty code has an empty description.
    EXPECT_EQ(A::Descrizione(*db, "PAESI", "999"), "");
    EXPECT_EQ(A::Descrizione(*db, "PAESI", ""), "");
}

// The municipalities of the table longer than 30 characters are a town or
// a birth place (this one also with its province); nothing else beyond 30
// is, and a town on its way to such a municipality may still grow to it.
TEST_P(AnagrafeTest, MunicipalitiesOfTheTableLongerThan30AreTownsAndBirthPlaces)
{
    // Each row fills COMUNE, CAP and PRO, with CAB given the CAP value too; the first three names
    // are over 30 characters (33, 32 and 34), the other two are not.
    for (const char *r : {"CASTROCARO TERME E TERRA DEL SOLE|47011|FC", "SANT'ANDREA APOSTOLO DELLO IONIO|88060|CZ",
                          "SAN VALENTINO IN ABRUZZO CITERIORE|65020|PE", "SAN GIOVANNI IN PERSICETO|40017|BO",
                          "MILANO|20121|MI"}) {
        const std::string s = r;
        const auto a = s.find('|'), b = s.rfind('|');
        db->execute("INSERT INTO T_COMUNI (COMUNE, CAP, PRO, CAB) VALUES (?, ?, ?, ?)",
                    {s.substr(0, a), s.substr(a + 1, b - a - 1), s.substr(b + 1), s.substr(a + 1, b - a - 1)});
    }
    const A::ComuniLunghi c = A::LeggiComuniLunghi(*db);
    // The town list holds just the three long names, in alphabetical order: "SAN " sorts before
    // "SANT" because a blank comes before 'T'.
    EXPECT_EQ(c.localita, (std::vector<std::string>{"CASTROCARO TERME E TERRA DEL SOLE",
                                                     "SAN VALENTINO IN ABRUZZO CITERIORE",
                                                     "SANT'ANDREA APOSTOLO DELLO IONIO"}));
    // The birth list has six entries, and accepts a long name followed by its province, as in
    // "(FC)".
    EXPECT_EQ(c.nascita.size(), 6u);
    // A backquote in place of the apostrophe is still accepted.
    EXPECT_TRUE(A::LocalitaAmmessa("SANT`ANDREA APOSTOLO DELLO IONIO", c.localita));
    EXPECT_TRUE(A::LocalitaAmmessa("CASTROCARO TERME E TERRA DEL SOLE (FC)", c.nascita));
    EXPECT_FALSE(A::LocalitaAmmessa("CASTROCARO TERME E TERRA DEL SOLE (FC)", c.localita));
    // The province must be the one in the table.
    EXPECT_FALSE(A::LocalitaAmmessa("CASTROCARO TERME E TERRA DEL SOLE (RM)", c.nascita));
    // A long name cut to 31 characters is not a listed name.
    EXPECT_FALSE(A::LocalitaAmmessa("CASTROCARO TERME E TERRA DEL SO", c.localita));
    // A town that starts no long name keeps the limit of 30; "SAN" may still grow into "SAN
    // VALENTINO IN ABRUZZO CITERIORE", 34; "CASTROCARO" into the birth entry with " (FC)", 33 + 5
    // = 38.
    EXPECT_EQ(A::LunghezzaLocalita("MILANO", c.localita), 30);
    EXPECT_EQ(A::LunghezzaLocalita("SAN", c.localita), 34);
    EXPECT_EQ(A::LunghezzaLocalita("CASTROCARO", c.nascita), 38);

    // The whole check, before a save.
    Anagrafica r = valida();
    r.ARLOCA = "SAN VALENTINO IN ABRUZZO CITERIORE";
    r.ANASLOCA = "CASTROCARO TERME E TERRA DEL SOLE (FC)";
    std::string accettato;
    // With the long municipalities passed in, a 34-character town and a 38-character birth place
    // pass; without them the town is the first field refused.
    EXPECT_TRUE(A::Controlla(r, accettato, {}, c).ok);
    EXPECT_EQ(A::Controlla(r, accettato).campo, "ARLOCA");
}

// Every AnagrafeTest case runs once per engine, named by dbKindName.
INSTANTIATE_TEST_SUITE_P(Motori, AnagrafeTest, ::testing::Values(DbKind::SQLite, DbKind::PostgreSQL), dbKindName);

// ---- Checks (no database) ---------------------------------------------------------

struct CasoControllo {
    const char *nome;
    std::function<void(Anagrafica &)> modifica;
    // A null field means the record must pass, and the message is then not compared.
    const char *campo;          // nullptr: passes
    std::string_view messaggio;
    // True when the natural person's checks were reached, including a record that passes them all;
    // a failure before them, or a non-natural-person type, gives false.
    bool personaFisica;         // the natural person's checks were reached
};

// Lets gtest print a case by its name, since a std::function member has no printable form.
inline void PrintTo(const CasoControllo &c, std::ostream *os) { *os << c.nome; }

class ControlloTest : public ::testing::TestWithParam<CasoControllo> {
protected:
    // Date checks compare with today, fixed at 18/03/2021.
    void SetUp() override { vel::Clock::setFixed(2021, 3, 18, 10, 0, 0); }
    void TearDown() override { vel::Clock::reset(); }
};

TEST_P(ControlloTest, FirstFailingCheckGivesItsFieldAndMessage)
{
    Anagrafica r = valida();
    // Each case changes one or more fields of a valid record; the expected field is that of the
    // first failing check, so cases with several blank fields pin down the order of the checks.
    GetParam().modifica(r);
    std::string accettato;
    const A::Verifica v = A::Controlla(r, accettato);
    EXPECT_EQ(v.personaFisica, GetParam().personaFisica);
    if (!GetParam().campo) {
        EXPECT_TRUE(v.ok) << v.messaggio;
        EXPECT_EQ(v.campo, "");
        return;
    }
    EXPECT_FALSE(v.ok);
    EXPECT_EQ(v.campo, GetParam().campo);
    EXPECT_EQ(v.messaggio, GetParam().messaggio);
}

namespace M = vel::Anagrafe::Messaggi;

// Rules the cases fix: a town of 30 characters passes and 31 fails, and 30 "À" (60 bytes) pass, so
// length counts characters; a foreign country (032) drops the tax code and province checks; an
// expiry before the issue date passes; a lower-case sex fails; type PNF skips birth and document
// data.
INSTANTIATE_TEST_SUITE_P(
    Ordine, ControlloTest,
    ::testing::Values(
        CasoControllo{"Valido", [](Anagrafica &) {}, nullptr, {}, true},
        CasoControllo{"CodiceVuoto", [](Anagrafica &r) { r.ACOD = " "; }, "ACOD", M::Codice, false},
        CasoControllo{"CodicePrimaDiTutto",
                      [](Anagrafica &r) {
                          r.ACOD = "";
                          r.ARAG = "";
                          r.ANASDT = "";
                      },
                      "ACOD", M::Codice, false},
        CasoControllo{"TipoIdentificazione", [](Anagrafica &r) { r.ATI = ""; }, "ATI", M::TipoIdentificazione, false},
        CasoControllo{"DataIdentificazione", [](Anagrafica &r) { r.AIDT = "31/02/2021"; }, "AIDT",
                      M::DataIdentificazione, false},
        CasoControllo{"DataIdentificazioneVuota", [](Anagrafica &r) { r.AIDT = ""; }, "AIDT", M::DataIdentificazione,
                      false},
        CasoControllo{"Tipo", [](Anagrafica &r) { r.ATP = ""; }, "ATP", M::Tipo, false},
        CasoControllo{"NomeDiSoliBlank", [](Anagrafica &r) { r.ARAG = "   "; }, "ARAG", M::Nome, false},
        CasoControllo{"CodiceFiscalePrimaDellIndirizzo",
                      [](Anagrafica &r) {
                          r.ACF = "";
                          r.ARINDI = "";
                      },
                      "ACF", M::CodiceFiscale, false},
        CasoControllo{"Indirizzo", [](Anagrafica &r) { r.ARINDI = ""; }, "ARINDI", M::Indirizzo, false},
        CasoControllo{"Localita", [](Anagrafica &r) { r.ARLOCA = ""; }, "ARLOCA", M::Localita, false},
        CasoControllo{"Localita30", [](Anagrafica &r) { r.ARLOCA = std::string(30, 'A'); }, nullptr, {}, true},
        CasoControllo{"Localita30Accentate", [](Anagrafica &r) {
                          // Each "À" is two bytes in UTF-8.
                          r.ARLOCA = "";
                          for (int i = 0; i < 30; ++i)
                              r.ARLOCA += "À";
                      },
                      nullptr, {}, true},
        CasoControllo{"Localita31", [](Anagrafica &r) { r.ARLOCA = std::string(31, 'A'); }, "ARLOCA",
                      M::LocalitaLunga, false},
        CasoControllo{"Provincia", [](Anagrafica &r) { r.ARPR = ""; }, "ARPR", M::Provincia, false},
        CasoControllo{"EsteroSenzaCodiceNeProvincia",
                      [](Anagrafica &r) {
                          r.ASTATOE = "032";
                          r.ACF = "";
                          r.ARPR = "";
                      },
                      nullptr, {}, true},
        CasoControllo{"NascitaNonValida", [](Anagrafica &r) { r.ANASDT = "12/13/1980"; }, "ANASDT", M::DataNascita,
                      true},
        CasoControllo{"LuogoNascita", [](Anagrafica &r) { r.ANASLOCA = " "; }, "ANASLOCA", M::LuogoNascita, true},
        CasoControllo{"LuogoNascita31", [](Anagrafica &r) { r.ANASLOCA = std::string(31, 'B'); }, "ANASLOCA",
                      M::LuogoNascitaLungo, true},
        CasoControllo{"SessoMinuscolo", [](Anagrafica &r) { r.ASEX = "m"; }, "ASEX", M::Sesso, true},
        CasoControllo{"TipoDocumento", [](Anagrafica &r) { r.ADOCTP = ""; }, "ADOCTP", M::TipoDocumento, true},
        CasoControllo{"NumeroDocumento", [](Anagrafica &r) { r.ADOCNUM = ""; }, "ADOCNUM", M::NumeroDocumento, true},
        CasoControllo{"RilascioVuoto", [](Anagrafica &r) { r.ADOCDT = ""; }, "ADOCDT", M::DataRilascio, true},
        CasoControllo{"ScadenzaImpossibile", [](Anagrafica &r) { r.ADOCDTSC = "31/02/2030"; }, "ADOCDTSC",
                      M::DataScadenza, true},
        CasoControllo{"ScadenzaPrimaDelRilascio", [](Anagrafica &r) { r.ADOCDTSC = "01/01/2000"; }, nullptr, {},
                      true},
        CasoControllo{"Autorita", [](Anagrafica &r) { r.ADOCAUT = ""; }, "ADOCAUT", M::Autorita, true},
        CasoControllo{"PersonaGiuridicaSenzaDatiDiNascita",
                      [](Anagrafica &r) {
                          // A non-natural person without birth date, document number or sex still
                          // passes.
                          r.ATP = "PNF";
                          r.ANASDT = "";
                          r.ADOCNUM = "";
                          r.ASEX = "";
                      },
                      nullptr, {}, false}),
    [](const auto &info) { return std::string(info.param.nome); });

TEST(ControlloAnagrafica, TrimsEveryTextAndNormalisesTheDates)
{
    // The clock is reset right after Controlla, before any ASSERT can return early and leave it
    // fixed.
    vel::Clock::setFixed(2021, 3, 18, 10, 0, 0);
    Anagrafica r = valida();
    r.ARAG = "  ROSSI MARIA ";
    // "010220" reads as day, month and two-digit year, giving 01/02/2020 under the 2021 clock;
    // "12051980" gives 12/05/1980, and dots are accepted as separators.
    r.AIDT = "010220";
    r.ANASDT = "12051980";
    r.ADOCDT = " 01.02.2015 ";
    r.ADOCDTSC = "";
    // Thirty letters between blanks pass the limit of 30 only because the blanks are trimmed
    // first.
    r.ARLOCA = " " + std::string(30, 'A') + " ";
    std::string accettato;
    const A::Verifica v = A::Controlla(r, accettato);
    vel::Clock::reset();
    ASSERT_TRUE(v.ok) << v.messaggio;
    // AERR "N" marks a tax code that passed its check.
    EXPECT_EQ(v.AERR, "N");
    EXPECT_EQ(r.ARAG, "ROSSI MARIA");
    EXPECT_EQ(r.AIDT, "01/02/2020");
    EXPECT_EQ(r.ANASDT, "12/05/1980");
    EXPECT_EQ(r.ADOCDT, "01/02/2015");
    EXPECT_EQ(r.ADOCDTSC, "");
    EXPECT_EQ(r.ARLOCA, std::string(30, 'A'));
    // The second argument says whether the date is required: empty gives "" when optional and
    // nothing when required; 29/02 is valid only in a leap year.
    EXPECT_EQ(A::DataNormalizzata("", false), "");
    EXPECT_FALSE(A::DataNormalizzata("", true));
    EXPECT_FALSE(A::DataNormalizzata("29/02/2021", false));
    EXPECT_EQ(A::DataNormalizzata("29/02/2020", true), "29/02/2020");
}

// A failing tax code: the question, the correction, the code kept.
TEST(ControlloAnagrafica, FailingTaxCodeIsAskedUntilCorrectedOrKept)
{
    const std::string errato = codiceErrato();
    // The wrong code must really fail ControllaCF, or the cases below would never be asked
    // anything.
    ASSERT_NE(vel::Funzioni::ControllaCF(errato), 0);

    // No: kept, marked, and not asked again for this customer code
    Anagrafica r = valida();
    r.ACF = errato;
    std::string accettato;
    int domande = 0;
    // Answering no keeps the wrong code: the record passes with AERR "S" and its code 000001 goes
    // into accettato.
    const auto no = [&](Anagrafica &) {
        ++domande;
        return false;
    };
    A::Verifica v = A::Controlla(r, accettato, no);
    EXPECT_TRUE(v.ok);
    EXPECT_EQ(v.AERR, "S");
    EXPECT_EQ(domande, 1);
    EXPECT_EQ(accettato, "000001");
    // With that customer code already in accettato there is no second question, and the mark
    // stays.
    v = A::Controlla(r, accettato, no);
    EXPECT_EQ(domande, 1);
    EXPECT_EQ(v.AERR, "S");
    // a later failure keeps the mark
    r.ARINDI = "";
    // The tax-code check comes before the address, so the failure on ARINDI still carries AERR
    // "S".
    v = A::Controlla(r, accettato, no);
    EXPECT_FALSE(v.ok);
    EXPECT_EQ(v.AERR, "S");
    // another customer code is asked again; no function keeps the code
    r = valida();
    r.ACF = errato;
    r.ACOD = "000002";
    // Without a question function the code is kept without asking, and accettato moves to 000002.
    v = A::Controlla(r, accettato);
    EXPECT_EQ(v.AERR, "S");
    EXPECT_EQ(accettato, "000002");

    // Yes without a correction asks again; a correction that passes ends it
    r = valida();
    r.ACF = errato;
    accettato.clear();
    domande = 0;
    // The function may change the record: a yes without a correction asks again, and the corrected
    // code given on the second answer passes with AERR "N", leaving accettato empty.
    v = A::Controlla(r, accettato, [&](Anagrafica &attuale) {
        if (++domande == 2)
            attuale.ACF = codiceFiscale("RSSMRA80E52H501");
        return true;
    });
    EXPECT_TRUE(v.ok);
    EXPECT_EQ(v.AERR, "N");
    EXPECT_EQ(domande, 2);
    EXPECT_EQ(accettato, "");

    // a foreign customer is not asked
    r = valida();
    r.ACF = errato;
    // A foreign country skips the tax-code check, so nothing is asked and AERR stays "N".
    r.ASTATOE = "032";
    domande = 0;
    v = A::Controlla(r, accettato, no);
    EXPECT_EQ(domande, 0);
    EXPECT_EQ(v.AERR, "N");
}

} // namespace veltest
