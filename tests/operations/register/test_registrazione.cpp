// The registration editor: how it shows a failed check, the trimming and
// the dates it shows, the 30-day warning box, the amount boxes, the tab's
// defaults and what its save tells. The rules are tested in records/.
#include "fixture.h"

#include "common/cform.h"

#include <QApplication>
#include <QFocusEvent>

namespace veltest {
namespace {

using vel::Registrazione;

// Editor tests that build a Registrazione directly, without the register window.
class EditorTest : public RegistroTest {
protected:
    // A registration that passes every check.
    void valida(Registrazione &r)
    {
        scrivi(r.VDT, "18/03/2021");
        scrivi(r.vdti, "10/03/2021");
        scrivi(r.vimp, "150.000,00");
        scrivi(r.vimpc, "0,00");
        r.vtipod->setCurrentIndex(0);
        r.VCAU->setEditText("8202 Contratto DEFINITIVO");
        scrivi(r.vtmp, "BONIFICO");
    }
};

TEST_F(EditorTest, AFailedCheckMarksItsFieldAndTellsItsMessage)
{
    // Each case starts from a valid registration and spoils exactly one field.
    struct {
        const char *campo;  // objectName of the field changed and marked
        const char *valore;
        std::string messaggio;
    } casi[] = {
        {"VDT", "31/02/2021", vel::RegistroAUI::MsgDataRegistrazione},
        {"vimpc", "mille", vel::RegistroAUI::MsgImporto},
        {"VCAU", "    ", vel::RegistroAUI::MsgCausale()},
        {"vtipod", "", vel::RegistroAUI::MsgTipo},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.campo);
        Registrazione r(Registrazione::Uso::Operazioni);
        valida(r);
        const std::string campo = c.campo;
        // The type combo is spoiled by clearing its selection, the causal by its edit text, and
        // the rest through their line edits.
        if (campo == "vtipod")
            r.vtipod->setCurrentIndex(-1);
        else if (campo == "VCAU")
            r.VCAU->setEditText(c.valore);
        else
            scrivi(r.findChild<QLineEdit *>(c.campo), c.valore);
        // Cleared, so exactly the one error box of this check is counted.
        boxes.clear();
        EXPECT_FALSE(r.ControllaAUI());
        // ControlloOK must agree with the result the check returns.
        EXPECT_FALSE(r.ControlloOK);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().title, "Errore");
        EXPECT_EQ(boxes.lastText(), c.messaggio);
        // The field is marked with the focus colour.
        EXPECT_EQ(vel::sfondo(r.findChild<QWidget *>(c.campo)), vel::coloreFuoco());
    }
}

TEST_F(EditorTest, ValidationTrimsTheBoxesAndShowsTheDatesNormalised)
{
    Registrazione r(Registrazione::Uso::Operazioni);
    valida(r);
    // A six-digit ddmmyy date with spaces around it passes and is shown in dd/mm/yyyy form.
    scrivi(r.VDT, " 180321 ");
    scrivi(r.vtmp, "  BONIFICO ");
    scrivi(r.vnote, " NOTA ");
    // A causal that is not in the list passes once its spaces are trimmed.
    r.VCAU->setEditText(" PERMUTA ");
    EXPECT_TRUE(r.ControllaAUI());
    EXPECT_TRUE(r.ControlloOK);
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
    EXPECT_EQ(testo(r.VDT), "18/03/2021");
    EXPECT_EQ(testo(r.vtmp), "BONIFICO");
    EXPECT_EQ(testo(r.vnote), "NOTA");
    EXPECT_EQ(r.VCAU->currentText().toStdString(), "PERMUTA");
}

TEST_F(EditorTest, WarnsOnlyBeyondThirtyDaysAndStillPasses)
{
    // The operation date from valida is the tenth of March. The first case is 30 days after it and
    // raises no box; the second is 31 days after and raises one.
    struct {
        const char *registrazione;
        int boxes;
    } casi[] = {{"09/04/2021", 0}, {"10/04/2021", 1}};
    for (const auto &c : casi) {
        SCOPED_TRACE(c.registrazione);
        Registrazione r(Registrazione::Uso::Operazioni);
        valida(r);
        scrivi(r.VDT, c.registrazione);
        boxes.clear();
        EXPECT_TRUE(r.ControllaAUI());
        ASSERT_EQ(boxes.count(), c.boxes);
    }
    // After the loop, the boxes hold the 31-day case's warning: a critical box, while the check
    // still passes.
    EXPECT_EQ(boxes.lastText(), vel::RegistroAUI::MsgDifferenza(31));
    EXPECT_EQ(boxes.last().icon, vel::vbCritical);
}

TEST_F(EditorTest, AmountBoxesFormatOnLeavingAndEmptyZeroOnEntering)
{
    // Amount boxes are tested in the register use.
    Registrazione r(Registrazione::Uso::Registro);
    auto lascia = [](QLineEdit *e) {
        QFocusEvent ev(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(e, &ev);
    };
    struct {
        const char *scritto, *atteso;
    } casi[] = {{"1234,5", "1.234,50"}, {"", "0,00"}, {"   ", "0,00"}, {"abc", "abc"}, {"-7", "-7,00"},
                {"1.500.000", "1.500.000,00"}};
    // On leaving, a number gets thousands dots and two decimals. Empty or blank becomes 0,00, text
    // that is not a number stays as typed, and a minus sign is kept.
    for (QLineEdit *box : {r.vimp, r.vimpc}) {
        for (const auto &c : casi) {
            scrivi(box, c.scritto);
            lascia(box);
            EXPECT_EQ(testo(box), c.atteso) << c.scritto;
        }
    }
    // On entering, vimp empties a zero amount even with leading spaces, while vimpc keeps its
    // zero.
    scrivi(r.vimp, "  0,00");
    QFocusEvent entra(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(r.vimp, &entra);
    EXPECT_EQ(testo(r.vimp), "");
    scrivi(r.vimpc, "0,00");
    QApplication::sendEvent(r.vimpc, &entra);
    EXPECT_EQ(testo(r.vimpc), "0,00");
}

TEST_F(EditorTest, TabDefaultsThenConfirmAddsRowAndMarksOperation)
{
    Registrazione r(Registrazione::Uso::Operazioni);
    // Nothing is stored yet, so no active row is found and the defaults are shown.
    const Registrazione::Letta nessuna = r.LeggiAttiva("2107701", "18/03/2021");
    EXPECT_FALSE(nessuna.riga);
    r.MostraLetta(nessuna, "2107701", "18/03/2021", false);
    EXPECT_EQ(testo(r.VDT), "18/03/2021");
    EXPECT_EQ(testo(r.vdti), "18/03/2021");
    EXPECT_EQ(testo(r.VNUM), "2107701");
    EXPECT_EQ(testo(r.vdiv), "242");
    EXPECT_EQ(testo(r.vdivd), "EURO");
    EXPECT_EQ(r.vtipod->currentText().toStdString(), "0=Normale");
    EXPECT_EQ(r.VCAU->currentText().toStdString(), "8202 Contratto DEFINITIVO");
    // The default causal is set as edit text and is not selected from the list.
    EXPECT_EQ(r.VCAU->currentIndex(), -1);
    EXPECT_EQ(testo(r.vimp), "0,00");
    EXPECT_EQ(testo(r.Vcs), "0");
    // The last argument switches the default causal to the LOCAZIONE one, shown with two trailing
    // spaces.
    r.ImpostaPredefiniti("2107701", "18/03/2021", true);
    EXPECT_EQ(r.VCAU->currentText().toStdString(), "8299 Contratto di LOCAZIONE  ");

    scrivi(r.vimp, "250.000,00");
    scrivi(r.vtmp, "BONIFICO");
    ASSERT_TRUE(r.ControllaAUI());
    vel::OperazioneDaRegistrare op{"2107701", 3, "|000001", "|000002", "ROSSI MARIO", "VERDI ANNA"};
    ASSERT_TRUE(r.RegistraDaOperazione(op));
    EXPECT_EQ(boxes.lastText(), "Registrazione AUI confermata");
    EXPECT_EQ(boxes.lastTitle(), "Archivio Unico Informatico");

    auto rs = db().open("SELECT * FROM REGAUI WHERE OCOD = 'AG1'");
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.field("RNUM").toText(), "2107701");
    EXPECT_EQ(rs.field("RCS").toText(), "0");
    EXPECT_EQ(rs.field("RCSD").toText(), "Mai modificata");
    EXPECT_EQ(rs.field("RDT").toText(), "20210318");
    EXPECT_EQ(rs.field("RIMP").toDouble(), 250000.0);
    // The causal is stored without its trailing spaces.
    EXPECT_EQ(rs.field("RCAU").toText(), "8299 Contratto di LOCAZIONE");
    EXPECT_EQ(valore("SELECT OPAUI || OPAUIDATA || OPAUIDATAV FROM OPERAZIONI WHERE OPROG = 3"),
              "12021031818/03/2021");

    // Loading it again finds it as the operation's active registration;
    // confirming again rewrites the same row.
    Registrazione r2(Registrazione::Uso::Operazioni);
    // A second editor finds the row just saved as the operation's active one, so it is not new and
    // saving rewrites it rather than adding one.
    const Registrazione::Letta attiva = r2.LeggiAttiva("2107701", "18/03/2021");
    ASSERT_TRUE(attiva.riga);
    r2.MostraLetta(attiva, "2107701", "18/03/2021", false);
    EXPECT_FALSE(r2.nuova());
    scrivi(r2.vnote, "SECONDA");
    ASSERT_TRUE(r2.ControllaAUI());
    ASSERT_TRUE(r2.RegistraDaOperazione(op));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM REGAUI"), 1);
    EXPECT_EQ(valore("SELECT RNOTE FROM REGAUI"), "SECONDA");
}

TEST_F(EditorTest, TabSaveKeepsToItsOwnRowWhenNumbersAreShared)
{
    // An annulled registration under the operation's own number: the
    // defaults of a new one must not overwrite it.
    riga(1, "2107701", "2");
    Registrazione r(Registrazione::Uso::Operazioni);
    r.ImpostaPredefiniti("2107701", "18/03/2021", false);
    // The key the editor proposes is taken before saving, to force the save to another key.
    const int proposta = std::stoi(testo(r.VRPROG));
    // Meanwhile another registration takes the proposed key.
    riga(proposta, "2107702", "0");
    scrivi(r.vimp, "10,00");
    scrivi(r.vtmp, "CONTANTI");
    ASSERT_TRUE(r.ControllaAUI());
    // Blank customers are accepted by the tab's save.
    ASSERT_TRUE(r.RegistraDaOperazione({"2107701", 3, "", "", "", ""}));
    // The user is told the key the registration got, then the confirmation.
    ASSERT_EQ(boxes.count(), 2);
    // The proposed key was taken, so the next one is used, and this message comes before the
    // confirmation.
    EXPECT_EQ(boxes.boxes().at(0).text, vel::RegistroAUI::MsgChiaveCambiata(proposta, proposta + 1));
    EXPECT_EQ(boxes.lastText(), "Registrazione AUI confermata");
    // The editor now shows the key it really got and is no longer new.
    EXPECT_EQ(testo(r.VRPROG), std::to_string(proposta + 1));
    EXPECT_FALSE(r.nuova());
}

TEST_F(EditorTest, NumbersTakenMeanwhileAreToldAfterTheSaveInBothWindows)
{
    Registrazione r(Registrazione::Uso::Operazioni);
    r.ImpostaPredefiniti("2107701", "18/03/2021", false);
    valida(r);
    // Another user registers under the same number first.
    riga(40, "2107701", "0");
    ASSERT_TRUE(r.ControllaAUI());
    // Row 40 already holds the number as an active row, so the save moves to the next number and
    // reports the change before confirming.
    ASSERT_TRUE(r.RegistraDaOperazione({"2107701", 3, "", "", "", ""}));
    ASSERT_EQ(boxes.count(), 2);
    // Both the shown number and the original number follow the change.
    EXPECT_EQ(boxes.boxes().at(0).text, vel::RegistroAUI::MsgNumeroCambiato("2107701", "2107702"));
    EXPECT_EQ(boxes.lastText(), "Registrazione AUI confermata");
    EXPECT_EQ(testo(r.VNUM), "2107702");
    EXPECT_EQ(testo(r.oriNUM), "2107702");

    // The register window: a number typed after the unlock that an active
    // row holds.
    Registrazione f4(Registrazione::Uso::Registro);
    // The register use loads the row just saved by its key, the same way the window's list does.
    const auto letta = f4.LeggiRiga(std::stoi(testo(r.VRPROG)));
    ASSERT_TRUE(letta);
    f4.MostraRiga(*letta);
    // The typed number is held by row 40. The expected result also skips the edited row's own
    // number and ends with 03.
    scrivi(f4.VNUM, "2107701");
    boxes.clear();
    EXPECT_EQ(f4.RegistraDaRegistro(), Registrazione::Esito::Riscritta);
    ASSERT_EQ(boxes.count(), 2);
    // Only the number changes, so the row is rewritten in place rather than rectified.
    EXPECT_EQ(boxes.boxes().at(0).text, vel::RegistroAUI::MsgNumeroCambiato("2107701", "2107703"));
    EXPECT_EQ(testo(f4.VNUM), "2107703");
}

TEST_F(EditorTest, TabSaveFailureIsToldAndNeverConfirmed)
{
    Registrazione r(Registrazione::Uso::Operazioni);
    r.ImpostaPredefiniti("2107701", "18/03/2021", false);
    scrivi(r.vimp, "10,00");
    scrivi(r.vtmp, "CONTANTI");
    ASSERT_TRUE(r.ControllaAUI());
    bool salvato = false;
    // The check is done once, and every attempt reuses it. n rises until the save gets through, as
    // in the register window's failure test.
    for (int n = 1; n < 40 && !salvato; ++n) {
        SCOPED_TRACE(n);
        boxes.clear();
        // The nth statement of this attempt fails.
        db().failAtStatement(n);
        salvato = r.RegistraDaOperazione({"2107701", 3, "|000001", "|000002", "ROSSI MARIO", "VERDI ANNA"});
        db().failAtStatement(0);
        if (!salvato) {
            // A failed save leaves no row, keeps the editor new and shows an error without the
            // confirmation.
            EXPECT_EQ(conta("SELECT COUNT(*) FROM REGAUI"), 0);
            EXPECT_TRUE(r.nuova());
            EXPECT_FALSE(boxes.anyContains("Registrazione AUI confermata"));
            EXPECT_EQ(boxes.lastTitle(), "Errore");
        }
    }
    EXPECT_TRUE(salvato);
    // The save that finally gets through also marks the operation.
    EXPECT_EQ(valore("SELECT OPAUI FROM OPERAZIONI WHERE OPROG = 3"), "1");
}

} // namespace
} // namespace veltest
