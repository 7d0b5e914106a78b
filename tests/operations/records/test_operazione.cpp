// The operation record: day numbers, keys, typed dates, load, save, delete
// or annul, parties and the registration mark.
#include "fixture.h"

#include "common/dichiarazioni.h"

#include <vector>

namespace veltest {
namespace {

namespace O = vel::Operazioni;

class OperazioneTest : public RecordTest {};
VEL_MOTORI(OperazioneTest);

// ---- Numbers ---------------------------------------------------------------------

TEST_P(OperazioneTest, NumbersFromTheDate)
{
    // Each case starts from an empty table, and its existing numbers are stored as operations. A
    // number is the two-digit year, the three-digit day of the year and a two-digit sequence:
    // 05/03/2021 is day 31+28+5 = 64, so the first number is "21" "064" "01". The existing rows
    // are all dated 01/01/2021, yet "2106403" still counts for 05/03/2021, so the day is matched
    // on the number's prefix and not on the row's date.
    struct Caso {
        const char *nome;
        std::vector<std::string> esistenti;
        const char *data;
        const char *atteso;
    };
    const Caso casi[] = {
        {"first of the day", {}, "05/03/2021", "2106401"},
        {"last day of the year", {}, "31/12/2021", "2136501"},
        {"after the highest of the day", {"2106401", "2106403", "2106501"}, "05/03/2021", "2106404"},
        {"leap day shares March 1st", {"2406001"}, "29/02/2024", "2406002"},
        {"years before 2010 keep their zero", {}, "01/01/2005", "0500101"},
        {"hand-typed numbers are skipped", {"21064AB", "2106402"}, "05/03/2021", "2106403"},
    };
    // Each case clears OPERAZIONI first, so numbers left by an earlier case cannot raise the
    // expected sequence.
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        db().execute("DELETE FROM OPERAZIONI");
        // The keys only need to be distinct. They start at 1 for every case because the table was
        // just emptied.
        int prog = 1;
        for (const auto &n : c.esistenti)
            operazione(prog++, n, "01/01/2021", "ESISTENTE");
        EXPECT_EQ(O::NuovoNumero(db(), AG, O::Numerazione::Operazioni, c.data), c.atteso);
    }
}

// The Operazioni series reads the operation numbers, so 2107701 gives 02. The Registro series
// reads the register rows, so 2107705 gives 06. The AG2 register row (2107709) is seen only when
// AG2 is asked, and AG's answer ignores it.
TEST_P(OperazioneTest, NumbersAreCountedPerAgencyAndSeries)
{
    operazione(1, "2107701", "18/03/2021", "A");
    riga(1, "2107705", "0");
    riga(2, "2107709", "0", 1, "X", "AG2");
    EXPECT_EQ(O::NuovoNumero(db(), AG, O::Numerazione::Operazioni, "18/03/2021"), "2107702");
    EXPECT_EQ(O::NuovoNumero(db(), AG, O::Numerazione::Registro, "18/03/2021"), "2107706");
    EXPECT_EQ(O::NuovoNumero(db(), "AG2", O::Numerazione::Registro, "18/03/2021"), "2107710");
}

// A malformed date raises error 5, and a day whose sequence has reached 99 raises error 6. The
// error message quotes the 99.
TEST_P(OperazioneTest, NumberingRefusesBadDatesAndAFullDay)
{
    // NuovoNumero wants exactly dd/mm/yyyy: an unpadded day or month is refused here, although
    // ControllaData accepts "8/03/2021".
    for (const char *data : {"", "5/3/2021", "32/01/2021", "01/13/2021", "ab/cd/efgh"}) {
        SCOPED_TRACE(data);
        try {
            O::NuovoNumero(db(), AG, O::Numerazione::Operazioni, data);
            ADD_FAILURE() << "no error";
        } catch (const vel::ErroreNumerato &e) {
            EXPECT_EQ(e.numero(), 5);
        }
    }
    // The sequence has two digits, so 2107799 takes the last slot of 18/03/2021.
    operazione(1, "2107799", "18/03/2021", "ULTIMA");
    try {
        O::NuovoNumero(db(), AG, O::Numerazione::Operazioni, "18/03/2021");
        ADD_FAILURE() << "no error";
    } catch (const vel::ErroreNumerato &e) {
        EXPECT_EQ(e.numero(), 6);
        EXPECT_NE(std::string(e.what()).find("99"), std::string::npos);
    }
}

// ---- Keys -------------------------------------------------------------------------

TEST_P(OperazioneTest, KeysFollowTheHighestAndNeverFallBelowTheNextCustomerCode)
{
    // Customers 000001..000003: no key below 4.
    EXPECT_EQ(O::NuovoProgressivo(db(), AG, O::Progressivo::Operazioni), 4);
    // Both series have the same floor. With three customers coded 000001..000003, the lowest key
    // offered is 4.
    EXPECT_EQ(O::NuovoProgressivo(db(), AG, O::Progressivo::Registro), 4);
    // Once the stored keys exceed the floor, the answer is the highest stored key plus one: 10
    // gives 11 for operations, and 7 gives 8 for the register.
    operazione(10, "2107701", "18/03/2021", "A");
    riga(7, "2107701", "0");
    EXPECT_EQ(O::NuovoProgressivo(db(), AG, O::Progressivo::Operazioni), 11);
    EXPECT_EQ(O::NuovoProgressivo(db(), AG, O::Progressivo::Registro), 8);
    // Another agency's rows do not count; codes with letters do not either.
    db().execute("INSERT INTO ANAGRAFE (OCOD, APROG, ACOD, ARAG) VALUES ('AG1', 9, '00009X', 'LETTERE')");
    // For AG2 the answer is 2: no operation of AG2 counts, and the floor comes from AG2's own
    // customer 000001.
    EXPECT_EQ(O::NuovoProgressivo(db(), "AG2", O::Progressivo::Operazioni), 2);
    EXPECT_EQ(O::NuovoProgressivo(db(), AG, O::Progressivo::Registro), 8);
}

// 32767 is the largest signed 16-bit value. Instead of returning 32768 or wrapping round, the next
// key raises error 6 and names the table.
TEST_P(OperazioneTest, TheLastKeyIsToldNotWrapped)
{
    operazione(32767, "2107701", "18/03/2021", "ULTIMA");
    try {
        O::NuovoProgressivo(db(), AG, O::Progressivo::Operazioni);
        ADD_FAILURE() << "no error";
    } catch (const vel::ErroreNumerato &e) {
        EXPECT_EQ(e.numero(), 6);
        EXPECT_NE(std::string(e.what()).find("OPERAZIONI"), std::string::npos);
    }
}

// ---- Typed dates ------------------------------------------------------------------

TEST_P(OperazioneTest, TypedDates)
{
    // ControllaData returns a validity flag and the dd/mm/yyyy form. The form is empty when the
    // date is invalid, and also for an empty date that is not required. Six digits are read as
    // ddmmyy: 180321 becomes 18/03/2021 and 010199 becomes 01/01/1999. A dash is accepted as
    // separator, a dot is not. Impossible days such as 29/02/2021 and 31/04/2021 fail, and so does
    // a wrong length.
    struct Caso {
        const char *testo;
        bool obbligatoria, valida;
        const char *normale;
    } casi[] = {
        {"18/03/2021", true, true, "18/03/2021"}, {"180321", true, true, "18/03/2021"},
        {"18.3.2021", true, false, ""},           {"8/03/2021", true, true, "08/03/2021"},
        {"18-03-2021", true, true, "18/03/2021"}, {"010199", true, true, "01/01/1999"},
        {"29/02/2024", true, true, "29/02/2024"}, {"29/02/2021", true, false, ""},
        {"31/04/2021", true, false, ""},          {"18/03/21", true, true, "18/03/2021"},
        {"", false, true, ""},                    {"", true, false, ""},
        {"1803202", true, false, ""},             {"18/03/20211", true, false, ""},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.testo);
        const O::DataControllata d = O::ControllaData(c.testo, c.obbligatoria);
        EXPECT_EQ(d.valida, c.valida);
        EXPECT_EQ(d.normale, c.normale);
    }
    // PrefissoGiorno gives the year and day part of a number. In 2024, March 1st yields 060, the
    // same day as February 29 in the numbering cases, and an unpadded date yields an empty prefix.
    EXPECT_EQ(O::PrefissoGiorno("01/03/2024"), "24060");
    EXPECT_EQ(O::PrefissoGiorno("1/3/2024"), "");
}

// ---- Load and save ----------------------------------------------------------------

O::Operazione nuovaOperazione(int prog)
{
    // The nature and purpose carry surrounding spaces so the tests can see that they are written
    // untrimmed. Party lists use the "|code" form that ListaParti builds.
    O::Operazione op;
    op.OPROG = prog;
    op.OPDATAV = "05/03/2021";
    op.OPNUM = "2106401";
    op.OPNATURA = " Incarico ";
    op.OPSCOPO = " Esigenze aziendali ";
    op.OPDES = "VENDITA APPARTAMENTO VIA ROMA";
    op.OPRB = "|1|2|4|0|0|0|0|-1";
    op.OPLOCAZ = true;
    op.OPCDV = "|000002";
    op.OPCDV1D = "BIANCHI SRL";
    op.OPCDC = "|000001";
    op.OPCDC1D = "ROSSI MARIO";
    return op;
}

// Passing true saves as a new operation. The concatenated row reads: OPANN 0, OPAUI 0, an empty
// OPAUIDATA between the brackets, OPNUM, then OPDATA 20210305 derived from OPDATAV, and finally
// OPLOCAZ as 1, with OPCOL adding no characters.
TEST_P(OperazioneTest, NewOperationIsAddedWithItsMarksClearedAndItsSearchText)
{
    const O::EsitoSalvataggio e = O::Salva(db(), AG, nuovaOperazione(4), true);
    ASSERT_TRUE(e.salvata) << e.errore;
    EXPECT_TRUE(e.aggiunta);
    EXPECT_FALSE(e.chiaveCambiata);
    EXPECT_EQ(e.OPROG, 4);
    EXPECT_EQ(valore("SELECT OPANN || OPAUI || '[' || OPAUIDATA || ']' || OPNUM || OPDATA || OPLOCAZ || OPCOL "
                     "FROM OPERAZIONI WHERE OCOD = 'AG1' AND OPROG = 4"),
              "00[]2106401202103051");
    EXPECT_EQ(valore("SELECT OPNATURA FROM OPERAZIONI"), " Incarico ");
    EXPECT_EQ(valore("SELECT OPRB FROM OPERAZIONI"), "|1|2|4|0|0|0|0|-1");
    // The search text joins the description, the seller's name immediately followed by its signer
    // (VERDI LUCA, see LeggiParte), and the buyer's name. AG2's customer 000001, ESTRANEO, must
    // not leak in.
    const std::string ricope = valore("SELECT RICOPE FROM OPERAZIONI");
    EXPECT_NE(ricope.find("VENDITA APPARTAMENTO VIA ROMA"), std::string::npos);
    EXPECT_NE(ricope.find("BIANCHI SRLVERDI LUCA"), std::string::npos);
    EXPECT_NE(ricope.find("ROSSI MARIO"), std::string::npos);
    EXPECT_EQ(ricope.find("ESTRANEO"), std::string::npos);

    // Read back as it was written.
    const auto letta = O::Carica(db(), AG, 4);
    // On reading, OPNATURA comes back trimmed although it was stored with spaces.
    ASSERT_TRUE(letta);
    EXPECT_EQ(letta->OPNUM, "2106401");
    EXPECT_EQ(letta->OPNATURA, "Incarico");
    EXPECT_TRUE(letta->OPLOCAZ);
    EXPECT_EQ(letta->OPCDV, "|000002");
    EXPECT_EQ(letta->OPANN, "0");
    // Loading is scoped by agency, so the same key under AG2 finds nothing.
    EXPECT_FALSE(O::Carica(db(), "AG2", 4));
}

// Passing false rewrites the loaded row in place. OPANN and OPAUI (the last two operazione
// arguments), together with OPAUIDATA, must survive the rewrite even though only OPDES changed.
TEST_P(OperazioneTest, SaveRewritesTheRowItLoadedAndKeepsItsMarks)
{
    operazione(1, "2106401", "05/03/2021", "ANNULLATA", "", "", "1", "1");
    db().execute("UPDATE OPERAZIONI SET OPAUIDATA = '20210310', OPAUIDATAV = '10/03/2021'");
    O::Operazione op = *O::Carica(db(), AG, 1);
    op.OPDES = "CAMBIATA";
    const O::EsitoSalvataggio e = O::Salva(db(), AG, op, false);
    ASSERT_TRUE(e.salvata) << e.errore;
    EXPECT_FALSE(e.aggiunta);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM OPERAZIONI"), 1);
    // An annulled operation saved again stays annulled; its registration mark stays.
    EXPECT_EQ(valore("SELECT OPDES || OPANN || OPAUI || OPAUIDATA FROM OPERAZIONI"), "CAMBIATA1120210310");
}

// When the proposed key 4 is taken, the save moves on to 5 and reports both keys. The row already
// holding 4 is never touched.
TEST_P(OperazioneTest, NewOperationNeverOverwritesARowThatTookItsKey)
{
    operazione(4, "2106499", "05/03/2021", "ALTRA FINESTRA");
    const O::EsitoSalvataggio e = O::Salva(db(), AG, nuovaOperazione(4), true);
    ASSERT_TRUE(e.salvata) << e.errore;
    EXPECT_TRUE(e.chiaveCambiata);
    EXPECT_EQ(e.chiaveProposta, 4);
    EXPECT_EQ(e.OPROG, 5);
    EXPECT_TRUE(e.aggiunta);
    EXPECT_EQ(valore("SELECT OPDES FROM OPERAZIONI WHERE OPROG = 4"), "ALTRA FINESTRA");
    EXPECT_EQ(valore("SELECT OPDES FROM OPERAZIONI WHERE OPROG = 5"), "VENDITA APPARTAMENTO VIA ROMA");
    EXPECT_EQ(O::MessaggioChiaveCambiata(4, 5),
              "Il progressivo 4 è già stato usato: l'operazione è salvata con il progressivo 5.");
}

// Keys outside 1..32767 are refused with ChiaveMancante, and nothing is written.
TEST_P(OperazioneTest, SaveWithoutKeyIsRefused)
{
    for (int chiave : {0, -1, 32768}) {
        const O::EsitoSalvataggio e = O::Salva(db(), AG, nuovaOperazione(chiave), false);
        EXPECT_FALSE(e.salvata);
        EXPECT_TRUE(e.rifiutata);
        EXPECT_EQ(e.errore, O::ChiaveMancante);
    }
    EXPECT_EQ(conta("SELECT COUNT(*) FROM OPERAZIONI"), 0);
}

// Taking key 4 first forces the renumbering path. Each pass fails the n-th statement. Every failed
// save must report an error, must not claim a changed key, and must leave the snapshot identical.
// The loop stops at the first n that lets the save finish.
TEST_P(OperazioneTest, FailedSaveLeavesTheDatabaseUnchanged)
{
    operazione(4, "2106499", "05/03/2021", "ALTRA FINESTRA"); // the key is taken: the longest road
    const std::string prima = fotografia();
    bool salvata = false;
    for (int n = 1; n < 40 && !salvata; ++n) {
        SCOPED_TRACE(n);
        // Failure injection is switched off with 0 right after the call, before the snapshot and
        // counts are read.
        db().failAtStatement(n);
        const O::EsitoSalvataggio e = O::Salva(db(), AG, nuovaOperazione(4), true);
        db().failAtStatement(0);
        salvata = e.salvata;
        if (!salvata) {
            EXPECT_FALSE(e.errore.empty());
            EXPECT_FALSE(e.chiaveCambiata);
            EXPECT_EQ(fotografia(), prima);
        }
    }
    // If 39 injected failures still blocked the save, this check reports it.
    EXPECT_TRUE(salvata);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM OPERAZIONI"), 2);
}

// A row with only its keys and number loads with every text field empty and OPLOCAZ false.
TEST_P(OperazioneTest, LoadingReadsNullsAsEmpty)
{
    db().execute("INSERT INTO OPERAZIONI (OCOD, OPROG, OPNUM) VALUES ('AG1', 2, '2106402')");
    const auto op = O::Carica(db(), AG, 2);
    ASSERT_TRUE(op);
    EXPECT_EQ(op->OPNUM, "2106402");
    for (const std::string *t : {&op->OPDATAV, &op->OPNATURA, &op->OPSCOPO, &op->OPDES, &op->OPRB, &op->OPCDV,
                                 &op->OPCDC, &op->OPCDV1D, &op->OPAUIDATAV, &op->OPANN})
        EXPECT_EQ(*t, "");
    EXPECT_FALSE(op->OPLOCAZ);
}

// ---- Delete or annul ----------------------------------------------------------------

TEST_P(OperazioneTest, DeletesOrAnnuls)
{
    // Each case sets up one register row, or none, and compares the Registrazione answer with what
    // Elimina then does. An unregistered operation is deleted. A registered one is annulled: OPANN
    // becomes 1 and its register row gets RCS 2. In maintenance mode the register row is removed
    // instead.
    struct Caso {
        const char *nome;
        const char *rnum;      // register row (RCS "0") or "" for none
        const char *opnum;     // its OPNUM
        bool manutenzione;
        bool registrata;       // the question asks for an annulment
        long operazioniRimaste;
        const char *opann;     // OPANN afterwards ("" when deleted)
        const char *rcs;       // RCS of the register row afterwards ("" when none or removed)
    };
    const Caso casi[] = {
        {"without registration deletes", "", "", false, false, 0, "", ""},
        {"registered under its number annuls", "2106401", "2106401", false, true, 1, "1", "2"},
        {"older row without operation column", "2106401", "", false, true, 1, "1", "2"},
        {"registered under another number annuls", "2106405", "2106401", false, true, 1, "1", "2"},
        {"another operation's row is left alone", "2106401", "2106499", false, false, 0, "", "0"},
        {"maintenance removes the registration", "2106401", "2106401", true, true, 1, "1", ""},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        // Both tables are emptied so that each case sees only its own rows.
        db().execute("DELETE FROM OPERAZIONI");
        db().execute("DELETE FROM REGAUI");
        operazione(1, "2106401", "05/03/2021", "DA ELIMINARE");
        if (*c.rnum)
            riga(1, c.rnum, "0", 1000, c.opnum);
        EXPECT_EQ(O::Registrazione(db(), AG, 1, "2106401").registrata, c.registrata);
        const O::EsitoEliminazione e = O::Elimina(db(), AG, 1, "2106401", c.manutenzione, "18/03/2021");
        ASSERT_TRUE(e.fatta) << e.errore;
        EXPECT_EQ(e.annullata, c.registrata);
        EXPECT_EQ(conta("SELECT COUNT(*) FROM OPERAZIONI"), c.operazioniRimaste);
        if (c.operazioniRimaste) {
            EXPECT_EQ(valore("SELECT OPANN FROM OPERAZIONI"), c.opann);
        }
        EXPECT_EQ(valore("SELECT RCS FROM REGAUI"), c.rcs);
        // An annulled register row is stamped with the word "Annullata" and the date passed to
        // Elimina.
        if (*c.rcs == '2') {
            EXPECT_EQ(valore("SELECT RCSD || RCSDT FROM REGAUI"), "Annullata18/03/2021");
        }
    }
}

// OPAUI alone is enough to make the operation count as registered and be annulled. The register
// row already had RCS 2, so it is not stamped again and RCSDT stays empty.
TEST_P(OperazioneTest, MarkedOperationIsAnnulledEvenWithoutActiveRow)
{
    operazione(1, "2106401", "05/03/2021", "MARCATA", "", "", "0", "1");
    riga(1, "2106401", "2", 1000, "2106401"); // its registration was annulled already
    EXPECT_TRUE(O::Registrazione(db(), AG, 1, "2106401").registrata);
    ASSERT_TRUE(O::Elimina(db(), AG, 1, "2106401", false, "18/03/2021").annullata);
    EXPECT_EQ(valore("SELECT OPANN FROM OPERAZIONI"), "1");
    EXPECT_EQ(valore("SELECT RCSDT FROM REGAUI"), "");
}

// Both register rows point at the operation, so both must turn to RCS 2 together with OPANN. The
// same failure loop as for saving proves that a partial annulment never remains.
TEST_P(OperazioneTest, AnnulmentIsAllOrNothing)
{
    operazione(1, "2106401", "05/03/2021", "DA ANNULLARE");
    riga(1, "2106401", "0", 1000, "2106401");
    riga(2, "2106402", "1", 2000, "2106401"); // a second registration of the operation
    const std::string prima = fotografia();
    bool fatto = false;
    for (int n = 1; n < 30 && !fatto; ++n) {
        SCOPED_TRACE(n);
        db().failAtStatement(n);
        const O::EsitoEliminazione e = O::Elimina(db(), AG, 1, "2106401", false, "18/03/2021");
        db().failAtStatement(0);
        fatto = e.fatta;
        if (!fatto) {
            EXPECT_FALSE(e.errore.empty());
            EXPECT_EQ(fotografia(), prima);
        }
    }
    ASSERT_TRUE(fatto);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM REGAUI WHERE RCS = '2'"), 2);
    EXPECT_EQ(valore("SELECT OPANN FROM OPERAZIONI"), "1");
}

// ---- Parties ------------------------------------------------------------------------

TEST_P(OperazioneTest, PartiesAreStoredOnceInOrderAndReadWithTheirLinks)
{
    // ListaParti drops empty codes, trims spaces and keeps only the first occurrence of each code,
    // prefixing each with "|". An empty list gives "". CodiciParti splits that form back, and a
    // lone "|" yields one empty code.
    EXPECT_EQ(O::ListaParti({"000002", "", "000001", " 000002 ", "000003"}), "|000002|000001|000003");
    EXPECT_EQ(O::ListaParti({}), "");
    EXPECT_EQ(O::CodiciParti("|000002|000001"), (std::vector<std::string>{"000002", "000001"}));
    EXPECT_EQ(O::CodiciParti(""), std::vector<std::string>{});
    EXPECT_EQ(O::CodiciParti("|"), std::vector<std::string>{""});

    // LeggiParte returns the customer's name together with the names of its linked signer and
    // holders; a missing link gives an empty name. The lookup is per agency, and an unknown or
    // empty code gives nothing.
    const auto p = O::LeggiParte(db(), AG, "000002");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->ARAG, "BIANCHI SRL");
    EXPECT_EQ(p->FirDes, "VERDI LUCA");
    EXPECT_EQ(p->Tit1Des, "NERI ANNA");
    EXPECT_EQ(p->Tit2Des, "");
    EXPECT_EQ(O::LeggiParte(db(), "AG2", "000001")->ARAG, "ESTRANEO");
    EXPECT_FALSE(O::LeggiParte(db(), AG, "999999"));
    EXPECT_FALSE(O::LeggiParte(db(), AG, ""));

    // PartiSalvate returns the lists and the name as stored in the operation, here the edited
    // GIALLI PAOLO, and not as read again from the customers.
    operazione(1, "2106401", "05/03/2021", "PARTI", "|000003", "|000001");
    db().execute("UPDATE OPERAZIONI SET OPCDV1D = 'GIALLI PAOLO'");
    const auto salvate = O::PartiSalvate(db(), AG, 1);
    ASSERT_TRUE(salvate);
    EXPECT_EQ(salvate->OPCDV + "/" + salvate->OPCDC + "/" + salvate->OPCDV1D, "|000003/|000001/GIALLI PAOLO");
    EXPECT_FALSE(O::PartiSalvate(db(), AG, 2));
}

// ---- The registration mark --------------------------------------------------------

TEST_P(OperazioneTest, TheMarkFindsItsOperationByTheKeyItIsGiven)
{
    // Operation 3 shares number 2106402 with operation 2.
    operazione(1, "2106401", "05/03/2021", "PRIMA");
    operazione(2, "2106402", "05/03/2021", "SECONDA");
    operazione(3, "2106402", "05/03/2021", "STESSO NUMERO", "", "", "1"); // annulled: keeps its number
    // Marking by key sets OPAUI to 1 and writes the date twice: as yyyymmdd in OPAUIDATA and as
    // typed in OPAUIDATAV.
    EXPECT_TRUE(O::MarcaRegistrata(db(), AG, O::ChiaveOperazione::Progressivo(1), "18/03/2021"));
    EXPECT_EQ(valore("SELECT OPAUI || OPAUIDATA || OPAUIDATAV FROM OPERAZIONI WHERE OPROG = 1"),
              "12021031818/03/2021");
    // By number: the first operation of that number, by key.
    EXPECT_TRUE(O::MarcaRegistrata(db(), AG, O::ChiaveOperazione::Numero("2106402"), "20/03/2021"));
    EXPECT_EQ(valore("SELECT OPAUI || OPAUIDATAV FROM OPERAZIONI WHERE OPROG = 2"), "120/03/2021");
    // Marking by number touched only key 2, so the other row with that number keeps OPAUI 0.
    EXPECT_EQ(valore("SELECT OPAUI FROM OPERAZIONI WHERE OPROG = 3"), "0");
    // When no operation of that agency matches, the mark reports false.
    EXPECT_FALSE(O::MarcaRegistrata(db(), AG, O::ChiaveOperazione::Progressivo(9), "18/03/2021"));
    EXPECT_FALSE(O::MarcaRegistrata(db(), "AG2", O::ChiaveOperazione::Numero("2106401"), "18/03/2021"));
}

} // namespace
} // namespace veltest
