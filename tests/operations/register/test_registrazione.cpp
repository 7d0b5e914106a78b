// The registration editor: its validation with every message in order, the
// amount boxes, the rectification test and the save of the operations tab.
#include "fixture.h"

#include <QApplication>
#include <QFocusEvent>

namespace veltest {
namespace {

using vel::Registrazione;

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

struct CasoValidazione {
    const char *nome;
    const char *campo;  // the field changed from a valid registration
    const char *valore;
    const char *messaggio;  // "" when the validation passes
    const char *segnato;    // objectName of the field marked
};

TEST_F(EditorTest, ValidationReportsTheFirstFailingCheckOnItsField)
{
    const CasoValidazione casi[] = {
        {"empty registration date", "VDT", "", "Data Registrazione non valida", "VDT"},
        {"blank registration date", "VDT", "   ", "Data Registrazione non valida", "VDT"},
        {"impossible registration date", "VDT", "31/02/2021", "Data Registrazione non valida", "VDT"},
        {"empty operation date", "vdti", "", "Data Operazione", "vdti"},
        {"bad operation date", "vdti", "45/13/2021", "Data Operazione", "vdti"},
        {"zero amount", "vimp", "0,00", "Importo errato", "vimp"},
        {"blank amount", "vimp", "  ", "Importo errato", "vimp"},
        {"amount with letters", "vimp", "12a", "Importo errato", "vimp"},
        {"cash with letters", "vimpc", "mille", "Importo errato", "vimpc"},
        {"no type", "vtipod", "", "Tipo Registrazione non valido", "vtipod"},
        {"blank causal", "VCAU", "    ", "", "VCAU"},
        {"no means of payment", "vtmp", " ", "Tipologia Mezzi di Pagamento non valida. Indicare ad esempio "
                                             "ASSEGNI, BONIFICO Etc..", "vtmp"},
        {"registration before operation", "VDT", "09/03/2021",
         "La data REGISTRAZIONE non può essere inferiore alla data dell'operazione", "VDT"},
        {"negative amount passes", "vimp", "-500", "", nullptr},
        {"cash above the amount passes", "vimpc", "999.999,00", "", nullptr},
        {"typed causal passes", "VCAU", "PERMUTA", "", nullptr},
        {"short date is normalised", "VDT", "180321", "", nullptr},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        Registrazione r(Registrazione::Uso::Operazioni);
        valida(r);
        const std::string campo = c.campo;
        if (campo == "vtipod")
            r.vtipod->setCurrentIndex(-1);
        else if (campo == "VCAU")
            r.VCAU->setEditText(c.valore);
        else
            scrivi(r.findChild<QLineEdit *>(c.campo), c.valore);
        boxes.clear();
        const bool ok = r.ControllaAUI();
        EXPECT_EQ(ok, r.ControlloOK);
        const bool attesoOk = c.segnato == nullptr;
        EXPECT_EQ(ok, attesoOk);
        if (!attesoOk) {
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_EQ(boxes.last().title, "Errore");
            if (std::string(c.messaggio).empty())
                EXPECT_EQ(boxes.lastText(), vel::MessaggiAUI::Causale());
            else
                EXPECT_EQ(boxes.lastText(), c.messaggio);
        } else {
            EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
        }
    }
}

TEST_F(EditorTest, CausalMessageHasItsFourLines)
{
    EXPECT_EQ(vel::MessaggiAUI::Causale(),
              "Causale non valida. \r\nScegliere tra Contratto \r\nDEFINITIVO (Rogito) o PRELIMINARE (Compromesso) "
              "o ALTRO\r\nE' possibile modificare la descrizione della causale");
}

TEST_F(EditorTest, WarnsOnlyBeyondThirtyDaysAndStillPasses)
{
    struct {
        const char *registrazione;
        int boxes;
    } casi[] = {{"10/03/2021", 0}, {"09/04/2021", 0}, {"10/04/2021", 1}};
    for (const auto &c : casi) {
        SCOPED_TRACE(c.registrazione);
        Registrazione r(Registrazione::Uso::Operazioni);
        valida(r);
        scrivi(r.VDT, c.registrazione);
        boxes.clear();
        EXPECT_TRUE(r.ControllaAUI());
        ASSERT_EQ(boxes.count(), c.boxes);
    }
    EXPECT_EQ(boxes.lastText(), "La differenza tra la data di REGISTRAZIONE e la data Operazione è maggiore di 30 "
                                "giorni. Differenza: 31 giorni.");
    EXPECT_EQ(boxes.last().icon, vel::vbCritical);
}

TEST_F(EditorTest, AmountBoxesFormatOnLeavingAndEmptyZeroOnEntering)
{
    Registrazione r(Registrazione::Uso::Registro);
    auto lascia = [](QLineEdit *e) {
        QFocusEvent ev(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(e, &ev);
    };
    struct {
        const char *scritto, *atteso;
    } casi[] = {{"1234,5", "1.234,50"}, {"", "0,00"}, {"   ", "0,00"}, {"abc", "abc"}, {"-7", "-7,00"},
                {"1.500.000", "1.500.000,00"}};
    for (QLineEdit *box : {r.vimp, r.vimpc}) {
        for (const auto &c : casi) {
            scrivi(box, c.scritto);
            lascia(box);
            EXPECT_EQ(testo(box), c.atteso) << c.scritto;
        }
    }
    scrivi(r.vimp, "  0,00");
    QFocusEvent entra(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(r.vimp, &entra);
    EXPECT_EQ(testo(r.vimp), "");
    scrivi(r.vimpc, "0,00");
    QApplication::sendEvent(r.vimpc, &entra);
    EXPECT_EQ(testo(r.vimpc), "0,00");
}

TEST_F(EditorTest, RecordDiversoLooksOnlyAtTheFieldsThatRectify)
{
    riga(1, "2107701", "0", 1000);
    db().execute("UPDATE REGAUI SET RPRA = NULL WHERE RPROG = 1");
    Registrazione r(Registrazione::Uso::Registro);
    ASSERT_TRUE(r.CaricaRiga(1));
    auto rs = db().open("SELECT * FROM REGAUI WHERE RPROG = 1");
    EXPECT_FALSE(r.RecordDiverso(rs)) << "the causal is shown with a trailing blank";

    struct {
        const char *nome;
        std::function<void()> cambia;
        bool diverso;
    } casi[] = {
        {"notes", [&] { scrivi(r.vnote, "ALTRO"); }, false},
        {"connection code", [&] { scrivi(r.vpra, "X1"); }, false},
        {"dates", [&] { scrivi(r.VDT, "19/03/2021"); scrivi(r.vdti, "11/03/2021"); }, false},
        {"type", [&] { r.vtipod->setCurrentIndex(2); }, false},
        {"amount", [&] { scrivi(r.vimp, "1.000,01"); }, true},
        {"cash", [&] { scrivi(r.vimpc, "1"); }, true},
        {"currency", [&] { scrivi(r.vdiv, "001"); }, true},
        {"means of payment", [&] { scrivi(r.vtmp, "ASSEGNI"); }, true},
        {"causal", [&] { r.VCAU->setEditText("8201 Contratto PRELIMINARE"); }, true},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        ASSERT_TRUE(r.CaricaRiga(1));
        c.cambia();
        EXPECT_EQ(r.RecordDiverso(rs), c.diverso);
    }
    // A Null column never counts as different.
    db().execute("UPDATE REGAUI SET RIMP = NULL, RTMP = NULL WHERE RPROG = 1");
    auto nulli = db().open("SELECT * FROM REGAUI WHERE RPROG = 1");
    ASSERT_TRUE(r.CaricaRiga(1));
    scrivi(r.vimp, "5,00");
    scrivi(r.vtmp, "CONTANTI");
    EXPECT_FALSE(r.RecordDiverso(nulli));
}

TEST_F(EditorTest, TabDefaultsThenConfirmAddsRowWithSearchTextAndMarksOperation)
{
    Registrazione r(Registrazione::Uso::Operazioni);
    EXPECT_FALSE(r.CaricaAttiva("2107701", "18/03/2021"));
    r.ImpostaPredefiniti("2107701", "18/03/2021", false);
    EXPECT_EQ(testo(r.VDT), "18/03/2021");
    EXPECT_EQ(testo(r.vdti), "18/03/2021");
    EXPECT_EQ(testo(r.VNUM), "2107701");
    EXPECT_EQ(testo(r.vdiv), "242");
    EXPECT_EQ(testo(r.vdivd), "EURO");
    EXPECT_EQ(r.vtipod->currentText().toStdString(), "0=Normale");
    EXPECT_EQ(r.VCAU->currentText().toStdString(), "8202 Contratto DEFINITIVO");
    EXPECT_EQ(r.VCAU->currentIndex(), -1);
    EXPECT_EQ(testo(r.vimp), "0,00");
    EXPECT_EQ(testo(r.Vcs), "0");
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
    EXPECT_EQ(rs.field("RCAU").toText(), "8299 Contratto di LOCAZIONE");
    EXPECT_EQ(rs.field("RICAUI").toText(),
              "210770120210318" "8299 Contratto di LOCAZIONE" "250000" "BONIFICO" "ROSSI MARIO" "VERDI ANNA");
    EXPECT_EQ(valore("SELECT OPAUI || OPAUIDATA || OPAUIDATAV FROM OPERAZIONI WHERE OPROG = 3"),
              "12021031818/03/2021");

    // Loading it again finds it as the operation's active registration;
    // confirming again rewrites the same row.
    Registrazione r2(Registrazione::Uso::Operazioni);
    ASSERT_TRUE(r2.CaricaAttiva("2107701", "18/03/2021"));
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
    const int proposta = std::stoi(testo(r.VRPROG));
    // Meanwhile another registration takes the proposed key.
    riga(proposta, "2107702", "0");
    scrivi(r.vimp, "10,00");
    scrivi(r.vtmp, "CONTANTI");
    ASSERT_TRUE(r.ControllaAUI());
    ASSERT_TRUE(r.RegistraDaOperazione({"2107701", 3, "", "", "", ""}));
    EXPECT_TRUE(boxes.anyContains("assegnata nel frattempo"));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM REGAUI"), 3);
    EXPECT_EQ(valore("SELECT RCS FROM REGAUI WHERE RPROG = 1"), "2");
    EXPECT_EQ(valore("SELECT RNUM FROM REGAUI WHERE RPROG = ?", {proposta}), "2107702");
    EXPECT_NE(testo(r.VRPROG), std::to_string(proposta));
}

TEST_F(EditorTest, TabSaveFailureRollsBackRowAndMark)
{
    Registrazione r(Registrazione::Uso::Operazioni);
    r.ImpostaPredefiniti("2107701", "18/03/2021", false);
    scrivi(r.vimp, "10,00");
    scrivi(r.vtmp, "CONTANTI");
    ASSERT_TRUE(r.ControllaAUI());
    const std::string prima = fotografia();
    bool salvato = false;
    for (int n = 1; n < 40 && !salvato; ++n) {
        SCOPED_TRACE(n);
        boxes.clear();
        db().failAtStatement(n);
        salvato = r.RegistraDaOperazione({"2107701", 3, "|000001", "|000002", "ROSSI MARIO", "VERDI ANNA"});
        db().failAtStatement(0);
        if (!salvato) {
            EXPECT_EQ(fotografia(), prima);
            EXPECT_FALSE(boxes.anyContains("Registrazione AUI confermata"));
            EXPECT_EQ(boxes.lastTitle(), "Errore");
        }
    }
    EXPECT_TRUE(salvato);
    EXPECT_EQ(valore("SELECT OPAUI FROM OPERAZIONI WHERE OPROG = 3"), "1");
}

} // namespace
} // namespace veltest
