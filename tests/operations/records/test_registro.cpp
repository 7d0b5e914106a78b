// The register row: validation with every message in order, the
// rectification test, loading, the operations window's save, the register
// window's confirmation in place or by rectification, and the annulment,
// each with failures injected at every statement.
#include "fixture.h"

#include <functional>

namespace veltest {
namespace {

namespace R = vel::RegistroAUI;
namespace O = vel::Operazioni;

// Fixture for the register-row tests, built on RecordTest. The RCS status values seen in these
// tests pair with the RCSD texts they check: "0" Mai modificata, "1" Sostitutiva, "2" Annullata
// and "3" Sostituita per rettifica.
class RegistroTest : public RecordTest {
protected:
    // A registration that passes every check.
    static R::DatiRegistrazione valida()
    {
        // Baseline that passes every check. The registration date 18/03/2021 is eight days after
        // the operation date 10/03/2021, so the date order holds and no thirty-day warning is
        // raised. Each case changes only the fields it tests.
        R::DatiRegistrazione d;
        d.VDT = "18/03/2021";
        d.vdti = "10/03/2021";
        d.VNUM = "2107701";
        d.vOPNUM = "2107701";
        d.vdiv = "242";
        d.vtipod = "0=Normale";
        d.VCAU = "8202 Contratto DEFINITIVO";
        d.vimp = "150.000,00";
        d.vimpc = "0,00";
        d.vtmp = "BONIFICO";
        d.RCDV = "|000001";
        d.RCDC = "|000002";
        d.RCDV1D = "ROSSI MARIO";
        d.RCDC1D = "BIANCHI SRL";
        return d;
    }
    // Reads the RCS status of the row with the given key, as text.
    std::string stato(int rprog) { return valore("SELECT RCS FROM REGAUI WHERE RPROG = ?", {rprog}); }
};
VEL_MOTORI(RegistroTest);

// ---- Validation ---------------------------------------------------------------------

TEST_P(RegistroTest, ValidationReportsTheFirstFailingCheckOnItsField)
{
    using C = R::Campo;
    // One validation case: a label, a change applied to a fresh copy of valida(), and the field
    // and message expected back. A passing case pairs C::Nessuno with an empty message.
    struct Caso {
        const char *nome;
        std::function<void(R::DatiRegistrazione &)> cambia;
        C campo;             // C::Nessuno when it passes
        std::string messaggio;
    };
    // The cases with two bad fields fix the order of the checks: registration date before
    // operation date, amount before cash, type before causal, causal before means, and means
    // before the date order. A zero, blank or non-numeric amount fails. A negative amount, a blank
    // cash part or cash above the amount all pass. A causal or means of only blanks fails.
    const Caso casi[] = {
        {"empty registration date", [](auto &d) { d.VDT = ""; }, C::VDT, R::MsgDataRegistrazione},
        {"impossible registration date", [](auto &d) { d.VDT = "31/02/2021"; }, C::VDT, R::MsgDataRegistrazione},
        {"empty operation date", [](auto &d) { d.vdti = ""; }, C::vdti, R::MsgDataOperazione},
        {"bad operation date", [](auto &d) { d.vdti = "45/13/2021"; }, C::vdti, R::MsgDataOperazione},
        {"both dates bad: the registration's first", [](auto &d) { d.VDT = "x"; d.vdti = "y"; }, C::VDT,
         R::MsgDataRegistrazione},
        {"zero amount", [](auto &d) { d.vimp = "0,00"; }, C::vimp, R::MsgImporto},
        {"blank amount", [](auto &d) { d.vimp = ""; }, C::vimp, R::MsgImporto},
        {"amount with letters", [](auto &d) { d.vimp = "12a"; }, C::vimp, R::MsgImporto},
        {"zero amount before a bad cash part", [](auto &d) { d.vimp = "0"; d.vimpc = "mille"; }, C::vimp,
         R::MsgImporto},
        {"cash with letters", [](auto &d) { d.vimpc = "mille"; }, C::vimpc, R::MsgImporto},
        {"no type", [](auto &d) { d.vtipod = ""; }, C::vtipod, R::MsgTipo},
        {"no type before no causal", [](auto &d) { d.vtipod = ""; d.VCAU = ""; }, C::vtipod, R::MsgTipo},
        {"blank causal", [](auto &d) { d.VCAU = "    "; }, C::VCAU, R::MsgCausale()},
        {"blank causal before no means", [](auto &d) { d.VCAU = ""; d.vtmp = ""; }, C::VCAU, R::MsgCausale()},
        {"no means of payment", [](auto &d) { d.vtmp = " "; }, C::vtmp, R::MsgMezziPagamento},
        {"no means before the date order", [](auto &d) { d.vtmp = ""; d.VDT = "09/03/2021"; }, C::vtmp,
         R::MsgMezziPagamento},
        {"registration before operation", [](auto &d) { d.VDT = "09/03/2021"; }, C::VDT, R::MsgOrdineDate},
        {"negative amount passes", [](auto &d) { d.vimp = "-500"; }, C::Nessuno, ""},
        {"blank cash passes", [](auto &d) { d.vimpc = ""; }, C::Nessuno, ""},
        {"cash above the amount passes", [](auto &d) { d.vimpc = "999.999,00"; }, C::Nessuno, ""},
        {"typed causal passes", [](auto &d) { d.VCAU = "PERMUTA"; }, C::Nessuno, ""},
        {"equal dates pass", [](auto &d) { d.VDT = "10/03/2021"; }, C::Nessuno, ""},
    };
    // Each case starts from its own valida() copy, so no change leaks into the next case. ok must
    // be true exactly when no field is expected back, and none of these cases may raise the
    // warning.
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        R::DatiRegistrazione d = valida();
        c.cambia(d);
        const R::EsitoControllo e = R::ControllaAUI(d);
        EXPECT_EQ(e.ok, c.campo == C::Nessuno);
        EXPECT_EQ(e.campo, c.campo);
        EXPECT_EQ(e.messaggio, c.messaggio);
        EXPECT_FALSE(e.avviso);
    }
}

// ControllaAUI takes the data by reference and rewrites each accepted date as dd/mm/yyyy. Both
// "180321" and "10-03-21" are turned into full dates.
TEST_P(RegistroTest, ValidationNormalisesTheDatesThatPassed)
{
    R::DatiRegistrazione d = valida();
    d.VDT = "180321";
    d.vdti = "10-03-21";
    ASSERT_TRUE(R::ControllaAUI(d).ok);
    EXPECT_EQ(d.VDT, "18/03/2021");
    EXPECT_EQ(d.vdti, "10/03/2021");
    // The registration date passed and stays normalised when the next fails.
    d = valida();
    // The registration date is checked first, so it is already rewritten when the empty operation
    // date makes the whole check fail.
    d.VDT = "180321";
    d.vdti = "";
    EXPECT_FALSE(R::ControllaAUI(d).ok);
    EXPECT_EQ(d.VDT, "18/03/2021");
}

// The warning carries the day count only when the registration date is more than 30 days after the
// operation date, and ok stays true. From 10/03/2021, 09/04/2021 is 30 days later and gives no
// warning, while 10/04/2021 is 31 days later and gives 31.
TEST_P(RegistroTest, WarnsOnlyBeyondThirtyDaysAndStillPasses)
{
    struct {
        const char *registrazione;
        std::optional<long long> avviso;
    } casi[] = {{"10/03/2021", std::nullopt}, {"09/04/2021", std::nullopt}, {"10/04/2021", 31}};
    for (const auto &c : casi) {
        SCOPED_TRACE(c.registrazione);
        R::DatiRegistrazione d = valida();
        d.VDT = c.registrazione;
        const R::EsitoControllo e = R::ControllaAUI(d);
        EXPECT_TRUE(e.ok);
        EXPECT_EQ(e.avviso, c.avviso);
    }
    // The message texts are compared verbatim. MsgDifferenza embeds the count, and the causal
    // message breaks its lines with \r\n.
    EXPECT_EQ(R::MsgDifferenza(31), "La differenza tra la data di REGISTRAZIONE e la data Operazione è maggiore di "
                                    "30 giorni. Differenza: 31 giorni.");
    EXPECT_EQ(R::MsgCausale(), "Causale non valida. \r\nScegliere tra Contratto \r\nDEFINITIVO (Rogito) o "
                               "PRELIMINARE (Compromesso) o ALTRO\r\nE' possibile modificare la descrizione della "
                               "causale");
}

// ---- Rectification test -------------------------------------------------------------

TEST_P(RegistroTest, RecordDiversoLooksOnlyAtTheFieldsThatRectify)
{
    // Row 1 has amount 1000 and status "0". Its RPRA is set to Null so the loaded connection code
    // comes from a Null column.
    riga(1, "2107701", "0", 1000);
    db().execute("UPDATE REGAUI SET RPRA = NULL WHERE RPROG = 1");
    const auto salvata = R::Carica(db(), AG, 1);
    ASSERT_TRUE(salvata);
    R::DatiRegistrazione mostrata = salvata->dati;
    // A trailing blank on the causal must not count as a change, or every confirmation from the
    // register window would rectify.
    mostrata.VCAU += " "; // the register window shows the causal with a trailing blank
    EXPECT_FALSE(R::RecordDiverso(mostrata, *salvata));

    // Only amount, cash, currency, means of payment and causal decide a rectification. Notes,
    // connection code, dates, number, type and parties do not. An amount of "1.000,01" against
    // 1000 differs by one cent and counts. An amount that does not parse, such as "mille", also
    // counts.
    struct {
        const char *nome;
        std::function<void(R::DatiRegistrazione &)> cambia;
        bool diverso;
    } casi[] = {
        {"notes", [](auto &d) { d.vnote = "ALTRO"; }, false},
        {"connection code", [](auto &d) { d.vpra = "X1"; }, false},
        {"dates", [](auto &d) { d.VDT = "19/03/2021"; d.vdti = "11/03/2021"; }, false},
        {"number", [](auto &d) { d.VNUM = "2107799"; }, false},
        {"type", [](auto &d) { d.vtipod = "2=Multipla"; }, false},
        {"parties", [](auto &d) { d.RCDV = "|000003"; }, false},
        {"amount", [](auto &d) { d.vimp = "1.000,01"; }, true},
        {"amount that is no number", [](auto &d) { d.vimp = "mille"; }, true},
        {"cash", [](auto &d) { d.vimpc = "1"; }, true},
        {"currency", [](auto &d) { d.vdiv = "001"; }, true},
        {"means of payment", [](auto &d) { d.vtmp = "ASSEGNI"; }, true},
        {"causal", [](auto &d) { d.VCAU = "8201 Contratto PRELIMINARE"; }, true},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        R::DatiRegistrazione d = mostrata;
        c.cambia(d);
        EXPECT_EQ(R::RecordDiverso(d, *salvata), c.diverso);
    }
    // A Null column never counts as different.
    db().execute("UPDATE REGAUI SET RIMP = NULL, RIMPC = NULL, RDIV = NULL, RTMP = NULL, RCAU = NULL");
    const auto nulli = R::Carica(db(), AG, 1);
    R::DatiRegistrazione d = valida();
    d.vimp = "5,00";
    d.vimpc = "3";
    d.vdiv = "001";
    d.vtmp = "CONTANTI";
    d.VCAU = "ALTRA";
    EXPECT_FALSE(R::RecordDiverso(d, *nulli));
}

// ---- Reading ------------------------------------------------------------------------

TEST_P(RegistroTest, LoadsTheRowByItsKeyAndTheActiveOneOfAnOperation)
{
    // Three rows share the number 2107701. Row 1 is replaced ("3"), row 2 is its substitute ("1"),
    // and row 3 is a "0" row under agency AG2. Row 2 gets Null notes and a status date.
    riga(1, "2107701", "3", 1000);
    riga(2, "2107701", "1", 2000);
    riga(3, "2107701", "0", 3000, "2107701", "AG2");
    db().execute("UPDATE REGAUI SET RNOTE = NULL, RCSDT = '18/03/2021' WHERE RPROG = 2");
    // Carica formats stored values for display: 2000 becomes "2.000,00", zero cash becomes "0,00"
    // and Null notes become "". It returns the status columns next to the data, and returns
    // nothing for a key with no row.
    const auto r = R::Carica(db(), AG, 2);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->dati.RPROG, 2);
    EXPECT_EQ(r->dati.VDT, "18/03/2021");
    EXPECT_EQ(r->dati.vdti, "10/03/2021");
    EXPECT_EQ(r->dati.vimp, "2.000,00");
    EXPECT_EQ(r->dati.vimpc, "0,00");
    EXPECT_EQ(r->dati.vnote, "");
    EXPECT_EQ(r->dati.RCDV, "|000001");
    EXPECT_EQ(r->RCS + r->RCSD + r->RCSDT, "1Sostitutiva18/03/2021");
    EXPECT_FALSE(R::Carica(db(), AG, 9));

    // Attiva returns the key of the active row for an agency, number and date. For AG that is the
    // substitute, key 2, not the replaced key 1. A different date or a different number finds
    // nothing.
    EXPECT_EQ(R::Attiva(db(), AG, "2107701", "18/03/2021"), 2);
    EXPECT_EQ(R::Attiva(db(), "AG2", "2107701", "18/03/2021"), 3);
    EXPECT_FALSE(R::Attiva(db(), AG, "2107701", "19/03/2021"));
    EXPECT_FALSE(R::Attiva(db(), AG, "2107702", "18/03/2021"));
    // An unknown currency code gives an empty description, not a failure.
    EXPECT_EQ(R::DescrizioneDivisa(db(), "242"), "EURO");
    EXPECT_EQ(R::DescrizioneDivisa(db(), "999"), "");
}

// ---- The operations window's save ---------------------------------------------------

TEST_P(RegistroTest, NewRegistrationIsAddedWithItsSearchTextAndMarksTheOperation)
{
    // Operation 3 carries the parties |000001 and |000002. The registration proposes key 4, and
    // its causal has trailing blanks that the save must trim.
    operazione(3, "2107701", "10/03/2021", "OPERAZIONE", "|000001", "|000002");
    R::DatiRegistrazione d = valida();
    d.RPROG = 4;
    d.VCAU = "8299 Contratto di LOCAZIONE  ";
    d.vimp = "250.000,00";
    // With the flag true the first save adds a new row (Aggiunta). The same call with the flag
    // false rewrites that row (Riscritta).
    const R::EsitoSalvataggio e = R::RegistraDaOperazione(db(), AG, d, true, O::ChiaveOperazione::Progressivo(3));
    ASSERT_TRUE(e.salvata()) << e.errore;
    EXPECT_EQ(e.tipo, R::EsitoSalvataggio::Tipo::Aggiunta);
    EXPECT_EQ(e.RPROG, 4);
    auto rs = db().open("SELECT * FROM REGAUI WHERE OCOD = 'AG1'");
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.field("RNUM").toText(), "2107701");
    EXPECT_EQ(rs.field("RCS").toText() + rs.field("RCSD").toText() + "[" + rs.field("RCSDT").toText() + "]",
              "0Mai modificata[]");
    // Both dates are stored as yyyymmdd: RDT is 20210318 and RDTI is 20210310.
    EXPECT_EQ(rs.field("RDT").toText() + rs.field("RDTI").toText(), "2021031820210310");
    EXPECT_EQ(rs.field("RIMP").toDouble(), 250000.0);
    EXPECT_EQ(rs.field("RCAU").toText(), "8299 Contratto di LOCAZIONE");
    // The search text joins, with no separators, the number, the registration date as yyyymmdd,
    // the trimmed causal, the amount with no decimals, the means of payment and the party names.
    EXPECT_EQ(rs.field("RICAUI").toText(), "210770120210318" "8299 Contratto di LOCAZIONE" "250000" "BONIFICO"
                                           "ROSSI MARIO" "BIANCHI SRLVERDI LUCANERI ANNA");
    // The save also marks the operation: OPAUI is set to "1", OPAUIDATA to 20210318 and OPAUIDATAV
    // to 18/03/2021.
    EXPECT_EQ(valore("SELECT OPAUI || OPAUIDATA || OPAUIDATAV FROM OPERAZIONI WHERE OPROG = 3"),
              "12021031818/03/2021");

    // Confirmed again: the same row is rewritten.
    d.vnote = "SECONDA";
    const R::EsitoSalvataggio e2 = R::RegistraDaOperazione(db(), AG, d, false, O::ChiaveOperazione::Progressivo(3));
    EXPECT_EQ(e2.tipo, R::EsitoSalvataggio::Tipo::Riscritta);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM REGAUI"), 1);
    EXPECT_EQ(valore("SELECT RNOTE FROM REGAUI"), "SECONDA");
}

// Key 4 is proposed but is already held by a registration with another number. The save must take
// the next free key, 5, and report the change together with the proposed key. It must also leave
// the annulled row 1, which has the operation's own number, untouched.
TEST_P(RegistroTest, TabSaveKeepsToItsOwnRowWhenNumbersAreShared)
{
    operazione(3, "2107701", "10/03/2021", "OPERAZIONE");
    // An annulled registration under the operation's own number, and another
    // registration that took the key proposed for the new one.
    riga(1, "2107701", "2");
    riga(4, "2107702", "0");
    R::DatiRegistrazione d = valida();
    d.RPROG = 4;
    const R::EsitoSalvataggio e = R::RegistraDaOperazione(db(), AG, d, true, O::ChiaveOperazione::Progressivo(3));
    ASSERT_TRUE(e.salvata()) << e.errore;
    EXPECT_TRUE(e.chiaveCambiata);
    EXPECT_EQ(e.chiaveProposta, 4);
    EXPECT_EQ(e.RPROG, 5);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM REGAUI"), 3);
    EXPECT_EQ(stato(1), "2");
    EXPECT_EQ(valore("SELECT RNUM FROM REGAUI WHERE RPROG = 4"), "2107702");
    EXPECT_EQ(valore("SELECT RNUM FROM REGAUI WHERE RPROG = 5"), "2107701");
    EXPECT_NE(R::MsgChiaveCambiata(4, 5).find("assegnata nel frattempo"), std::string::npos);

    // A registration without a key never lands on key 0.
    d.RPROG = 0;
    const R::EsitoSalvataggio e0 = R::RegistraDaOperazione(db(), AG, d, false, O::ChiaveOperazione::Progressivo(3));
    ASSERT_TRUE(e0.salvata()) << e0.errore;
    EXPECT_EQ(e0.RPROG, 6);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM REGAUI WHERE RPROG = 0"), 0);
}

// Injects a failure at statement n, from 1 upward, until a save gets through. Every failed attempt
// must return Errore with a message and leave the database snapshot exactly as before, so a
// partial save never remains. failAtStatement(0) is called before the checks so they run with no
// injected failure.
TEST_P(RegistroTest, TabSaveFailureLeavesTheDatabaseUnchanged)
{
    operazione(3, "2107701", "10/03/2021", "OPERAZIONE", "|000001", "|000002");
    // The taken key pushes the save through the key-change path, so the loop reaches the
    // statements of that path as well.
    riga(4, "2107702", "0"); // the proposed key is taken: the longest road
    const std::string prima = fotografia();
    R::DatiRegistrazione d = valida();
    d.RPROG = 4;
    bool salvata = false;
    for (int n = 1; n < 40 && !salvata; ++n) {
        SCOPED_TRACE(n);
        db().failAtStatement(n);
        const R::EsitoSalvataggio e = R::RegistraDaOperazione(db(), AG, d, true, O::ChiaveOperazione::Progressivo(3));
        db().failAtStatement(0);
        salvata = e.salvata();
        if (!salvata) {
            EXPECT_EQ(e.tipo, R::EsitoSalvataggio::Tipo::Errore);
            EXPECT_FALSE(e.errore.empty());
            EXPECT_EQ(fotografia(), prima);
        }
    }
    EXPECT_TRUE(salvata);
    // Once a save gets through, the operation is marked with OPAUI "1".
    EXPECT_EQ(valore("SELECT OPAUI FROM OPERAZIONI WHERE OPROG = 3"), "1");
}

// ---- The register window's save -------------------------------------------------------

TEST_P(RegistroTest, ChangedFieldsRectifyAndOtherChangesRewriteInPlace)
{
    operazione(3, "2107701", "10/03/2021", "OPERAZIONE");
    riga(1, "2107701", "0");
    // Carica's result is used without a check, so row 1 must exist here.
    R::DatiRegistrazione d = R::Carica(db(), AG, 1)->dati;

    // Notes only: rewritten in place, still "0".
    d.vnote = "NOTA";
    // The flag is false, outside maintenance mode. A change to the notes alone does not rectify,
    // so the row is rewritten in place and keeps status "0".
    R::EsitoSalvataggio e = R::RegistraDaRegistro(db(), AG, d, false, "18/03/2021");
    EXPECT_EQ(e.tipo, R::EsitoSalvataggio::Tipo::Riscritta);
    EXPECT_EQ(e.RPROG, 1);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM REGAUI"), 1);
    EXPECT_EQ(valore("SELECT RCS || RNOTE FROM REGAUI"), "0NOTA");

    // A changed amount: the old row "3" keeps its data, the substitute "1"
    // carries the data shown under a new key and the same number. (The
    // registration goes on from the row as saved, as the window's does.)
    d.caricata = e.riga;
    // d.caricata takes the row as just saved, so the next comparison is made against it. An amount
    // going from 1000 to 2000 counts as a change.
    d.vimp = "2.000,00";
    e = R::RegistraDaRegistro(db(), AG, d, false, "18/03/2021");
    // A rectification keeps the old row as "3" with its date and its old amount of 1000. A new key
    // carries the shown data as "1", with the same number, notes and parties and a rebuilt search
    // text. The operation's OPAUIDATAV moves to the rectification date.
    EXPECT_EQ(e.tipo, R::EsitoSalvataggio::Tipo::Rettificata);
    const int nuovo = e.RPROG;
    EXPECT_NE(nuovo, 1);
    EXPECT_EQ(valore("SELECT RCS || RCSD || RCSDT FROM REGAUI WHERE RPROG = 1"), "3Sostituita per rettifica18/03/2021");
    EXPECT_DOUBLE_EQ(numero("SELECT RIMP FROM REGAUI WHERE RPROG = 1"), 1000.0);
    auto sost = db().open("SELECT * FROM REGAUI WHERE RPROG = ?", {nuovo});
    EXPECT_EQ(sost.field("RCS").toText() + sost.field("RCSD").toText() + sost.field("RCSDT").toText(),
              "1Sostitutiva18/03/2021");
    EXPECT_EQ(sost.field("RNUM").toText(), "2107701");
    EXPECT_EQ(sost.field("RIMP").toDouble(), 2000.0);
    EXPECT_EQ(sost.field("RNOTE").toText(), "NOTA");
    EXPECT_EQ(sost.field("RCDV").toText(), "|000001");
    EXPECT_FALSE(sost.field("RICAUI").toText().empty());
    EXPECT_EQ(valore("SELECT OPAUI || OPAUIDATAV FROM OPERAZIONI WHERE OPROG = 3"), "118/03/2021");

    // The substitute confirmed without changes becomes "0" with no date.
    d = R::Carica(db(), AG, nuovo)->dati;
    // Confirming the substitute without changes rewrites it as "0", with RCSD "Mai modificata" and
    // an empty RCSDT, and adds no row.
    e = R::RegistraDaRegistro(db(), AG, d, false, "19/03/2021");
    EXPECT_EQ(e.tipo, R::EsitoSalvataggio::Tipo::Riscritta);
    EXPECT_EQ(valore("SELECT RCS || RCSD || '[' || RCSDT || ']' FROM REGAUI WHERE RPROG = ?", {nuovo}),
              "0Mai modificata[]");
    EXPECT_EQ(conta("SELECT COUNT(*) FROM REGAUI"), 2);
}

// With the maintenance flag true, even a changed amount is rewritten in place. The annulled row
// "2" goes back to "0" with an empty status date and the new amount of 5.
TEST_P(RegistroTest, MaintenanceModeRewritesInPlace)
{
    riga(1, "2107701", "2");
    R::DatiRegistrazione d = R::Carica(db(), AG, 1)->dati;
    d.vimp = "5,00";
    EXPECT_EQ(R::RegistraDaRegistro(db(), AG, d, true, "18/03/2021").tipo, R::EsitoSalvataggio::Tipo::Riscritta);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM REGAUI"), 1);
    EXPECT_EQ(valore("SELECT RCS || '[' || RCSDT || ']' FROM REGAUI"), "0[]");
    EXPECT_DOUBLE_EQ(numero("SELECT RIMP FROM REGAUI"), 5.0);
}

// Rows 1 and 2 share a number, so the save must select by key alone. Row 1 keeps its status, its
// Null notes and its number.
TEST_P(RegistroTest, RegisterSaveKeepsToTheRowShown)
{
    // A replaced row and its substitute share the number.
    operazione(3, "2107701", "10/03/2021", "OPERAZIONE");
    riga(1, "2107701", "3", 1000);
    riga(2, "2107701", "1", 2000);
    R::DatiRegistrazione d = R::Carica(db(), AG, 2)->dati;
    d.vnote = "SOLO LA 2";
    // The quote in the typed number is stored as it stands, so the number reaches the database as
    // a bound value.
    d.VNUM = "x' OR 1"; // a number typed after the unlock is a value
    ASSERT_EQ(R::RegistraDaRegistro(db(), AG, d, false, "18/03/2021").tipo, R::EsitoSalvataggio::Tipo::Riscritta);
    EXPECT_EQ(stato(1), "3");
    EXPECT_EQ(valore("SELECT COALESCE(RNOTE, '') || RNUM FROM REGAUI WHERE RPROG = 1"), "2107701");
    EXPECT_EQ(valore("SELECT RCS || RNUM FROM REGAUI WHERE RPROG = 2"), "0x' OR 1");

    // A key with no row: nothing written; for a registration loaded from a
    // row, that row is gone and the user is told.
    d.RPROG = 9;
    R::EsitoSalvataggio e = R::RegistraDaRegistro(db(), AG, d, false, "18/03/2021");
    EXPECT_EQ(e.tipo, R::EsitoSalvataggio::Tipo::Sostituita);
    EXPECT_FALSE(e.salvata());
    d.caricata.reset();
    e = R::RegistraDaRegistro(db(), AG, d, false, "18/03/2021");
    EXPECT_EQ(e.tipo, R::EsitoSalvataggio::Tipo::NessunaRiga);
    EXPECT_FALSE(e.salvata());
    EXPECT_EQ(conta("SELECT COUNT(*) FROM REGAUI"), 2);
}

// The same failure loop as the tab save, applied to a rectification of row 1 from 1000 to 3000.
// Once the rectification succeeds, row 1 is "3", exactly one "1" row exists and the operation's
// OPAUI is "1".
TEST_P(RegistroTest, FailedRectificationLeavesTheDatabaseUnchanged)
{
    operazione(3, "2107701", "10/03/2021", "OPERAZIONE", "|000001", "|000002");
    riga(1, "2107701", "0");
    R::DatiRegistrazione d = R::Carica(db(), AG, 1)->dati;
    d.vimp = "3.000,00";
    const std::string prima = fotografia();
    bool fatto = false;
    for (int n = 1; n < 40 && !fatto; ++n) {
        SCOPED_TRACE(n);
        db().failAtStatement(n);
        const R::EsitoSalvataggio e = R::RegistraDaRegistro(db(), AG, d, false, "18/03/2021");
        db().failAtStatement(0);
        if (e.tipo == R::EsitoSalvataggio::Tipo::Errore) {
            EXPECT_FALSE(e.errore.empty());
            EXPECT_EQ(fotografia(), prima);
        } else {
            ASSERT_EQ(e.tipo, R::EsitoSalvataggio::Tipo::Rettificata);
            fatto = true;
        }
    }
    EXPECT_TRUE(fatto);
    EXPECT_EQ(stato(1), "3");
    EXPECT_EQ(conta("SELECT COUNT(*) FROM REGAUI WHERE RCS = '1'"), 1);
    EXPECT_EQ(valore("SELECT OPAUI FROM OPERAZIONI"), "1");
}

// ---- Annulment ----------------------------------------------------------------------

TEST_P(RegistroTest, AnnulmentMarksOnlyTheRowShown)
{
    // The operation's OPAUI and OPANN, read together as "10", must stay as they are through the
    // annulment.
    operazione(3, "2107701", "10/03/2021", "OPERAZIONE", "", "", "0", "1");
    riga(1, "2107701", "3");
    riga(2, "2107701", "1");
    // Returns the snapshot Carica records for a row, or nullopt when the agency and key find no
    // row.
    const auto caricata = [&](const std::string &agenzia, int rprog) {
        const auto r = R::Carica(db(), agenzia, rprog);
        return r ? r->dati.caricata : std::nullopt;
    };
    // Annulla sets only the given row to "2" with the RCSD "Annullata" and the given date. Row 1
    // is annulled even though its status was "3", and row 2 keeps its "1".
    EXPECT_TRUE(R::Annulla(db(), AG, 1, "18/03/2021", caricata(AG, 1)).eliminata());
    EXPECT_EQ(valore("SELECT RCS || RCSD || RCSDT FROM REGAUI WHERE RPROG = 1"), "2Annullata18/03/2021");
    EXPECT_EQ(stato(2), "1");
    // The operation's marks stay; a missing row changes nothing.
    EXPECT_EQ(valore("SELECT OPAUI || OPANN FROM OPERAZIONI"), "10");
    const std::string prima = fotografia();
    // A key with no row, or a key under another agency, annuls nothing and leaves the snapshot
    // unchanged.
    EXPECT_FALSE(R::Annulla(db(), AG, 9, "18/03/2021", caricata(AG, 9)).eliminata());
    EXPECT_FALSE(R::Annulla(db(), "AG2", 2, "18/03/2021", caricata("AG2", 2)).eliminata());
    EXPECT_EQ(fotografia(), prima);

    const auto seconda = caricata(AG, 2);
    // A failure injected at statement 1 or 2 makes Annulla throw rather than return an error
    // result, and the database must still match the snapshot.
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        db().failAtStatement(n);
        EXPECT_THROW(R::Annulla(db(), AG, 2, "19/03/2021", seconda), std::exception);
        db().failAtStatement(0);
        EXPECT_EQ(fotografia(), prima);
    }
}

} // namespace
} // namespace veltest
