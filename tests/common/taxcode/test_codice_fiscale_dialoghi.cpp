// The tax-code chooser and computation window over a new database's
// T_COMUNICF.
#include "common/codice_fiscale_f1.h"
#include "common/codice_fiscale_f2.h"

#include "common/codice_fiscale.h"
#include "common/dichiarazioni.h"
#include "common/ftab.h"
#include "fixture.h"
#include "platform/db/database.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using vel::dich;
using vel::codice_fiscale_F1;
using vel::codice_fiscale_F2;

std::string t(const QLineEdit *e)
{
    return e->text().toStdString();
}

std::string t(const QComboBox *c)
{
    return c->currentText().toStdString();
}

// A combo box counts as marked wrong when its line edit's Base palette colour is pure red (255, 0,
// 0); the tests use this to see whether the birthplace was recognised as a town.
bool rosso(const QComboBox *c)
{
    return c->lineEdit()->palette().color(QPalette::Base) == QColor(255, 0, 0);
}

// Each test starts with an open database and the shared tax-code record filled in for a woman born
// 05/12/1990 in Milano, whose full code is BNCNNA90T45F205W.
class CalcoloCF : public taxcode::Test {
protected:
    void SetUp() override
    {
        taxcode::Test::SetUp();
        // The window looks towns up in the database's T_COMUNICF, so it must be open before any
        // window is built.
        apriDatabase();
        auto &cf = dich().codice_fiscale;
        cf.Cognome = "Bianchi";
        cf.Nome = "Anna";
        cf.DataNascita = "05/12/1990";
        // The blanks and lower case are deliberate: CaricaIDatiPassati expects the window to store
        // this back trimmed and upper-cased as "MILANO (MI)".
        cf.LuogoNascita = " milano (mi) ";
        cf.Sesso = "F";
        cf.CodiceAttuale = "XXXYYY00A00A000A";
        // A stale value, so the tests can see that opening the window clears CodiceCalcolato.
        cf.CodiceCalcolato = "vecchio";
    }
    void TearDown() override
    {
        // The table-search hook is a static setting shared by all tests; clearing it here keeps
        // the lambda installed in RicercaDelComune, which captures a local variable, from
        // outliving its test.
        vel::Funzioni::setCercaTabellaHook(nullptr);
        taxcode::Test::TearDown();
    }
    std::unique_ptr<codice_fiscale_F2> apri()
    {
        // The window is shown because tests check its visibility after clicks and send key events
        // to its boxes; the unique_ptr destroys it when the test ends.
        auto f = std::make_unique<codice_fiscale_F2>();
        f->show();
        return f;
    }
    // Types text into the birthplace box as the user would, key by key.
    static void digita(codice_fiscale_F2 &f, const QString &testo)
    {
        for (QChar c : testo) {
            // The key code is the upper-case character's unicode value and the event text the
            // character itself; the release is sent too because the completion runs on key-up, as
            // the direct CmbCom_KeyUp call in TestoDigitatoQualsiasiNonRompeLaRicerca shows.
            const int tasto = c.toUpper().unicode();
            QKeyEvent premuto(QEvent::KeyPress, tasto, Qt::NoModifier, QString(c));
            QApplication::sendEvent(f.CmbCom, &premuto);
            QKeyEvent rilasciato(QEvent::KeyRelease, tasto, Qt::NoModifier, QString(c));
            QApplication::sendEvent(f.CmbCom, &rilasciato);
        }
    }
};

TEST_F(CalcoloCF, CaricaIDatiPassati)
{
    auto f = apri();
    EXPECT_EQ(t(f->Txtcognome), "BIANCHI");
    EXPECT_EQ(t(f->Txtnome), "ANNA");
    EXPECT_EQ(t(f->txtOld), "XXXYYY00A00A000A");
    EXPECT_EQ(dich().codice_fiscale.LuogoNascita, "MILANO (MI)");
    EXPECT_EQ(t(f->CmbCom), "MILANO");
    EXPECT_EQ(t(f->Txtprov), "MI");
    EXPECT_EQ(t(f->txtCod), "F205");
    EXPECT_FALSE(rosso(f->CmbCom));
    EXPECT_EQ(t(f->CmbGiorno), "05");
    EXPECT_EQ(t(f->CmbMese), "12");
    EXPECT_EQ(t(f->CmbAnno), "1990");
    // The year box holds 201 entries.
    EXPECT_EQ(f->CmbAnno->count(), 201);
    // Sesso "F" ticks the woman's option.
    EXPECT_TRUE(f->Optf->isChecked());
    EXPECT_EQ(dich().codice_fiscale.CodiceCalcolato, "");
    EXPECT_TRUE(f->Cmdcod->isHidden());
    EXPECT_TRUE(f->cmd_copia->isHidden());
}

TEST_F(CalcoloCF, DateEnomiPassatiInAltreForme)
{
    const struct {
        const char *data;
        const char *giorno, *mese, *anno;
    } casi[] = {
        {"5/3/1990", "05", "03", "1990"},
        {"31/02/1990", "01", "01", "1900"},   // no date: the boxes keep their first texts
        {"", "01", "01", "1900"},
        {"ieri", "01", "01", "1900"},
        {"05121990", "01", "01", "1900"},
    };
    // A new window for each case, since the date is read from the record when the window opens.
    for (const auto &c : casi) {
        dich().codice_fiscale.DataNascita = c.data;
        auto f = apri();
        EXPECT_EQ(t(f->CmbGiorno), c.giorno) << c.data;
        EXPECT_EQ(t(f->CmbMese), c.mese) << c.data;
        EXPECT_EQ(t(f->CmbAnno), c.anno) << c.data;
    }

    // The whole name handed over as the surname is split at its blanks.
    dich().codice_fiscale.Cognome = "rossi  mario luigi";
    dich().codice_fiscale.Nome = "";
    dich().codice_fiscale.Sesso = "M";
    auto f = apri();
    EXPECT_EQ(t(f->Txtcognome), "ROSSI");
    EXPECT_EQ(t(f->Txtnome), "MARIO LUIGI");
    // Sesso "M" ticks the man's option.
    EXPECT_TRUE(f->Optm->isChecked());
}

TEST_F(CalcoloCF, CalcolaECopia)
{
    auto f = apri();
    // The queued answer goes to the next message box; Yes to copying closes the window as Accepted
    // and stores the code in the record.
    boxes.answerNext(vel::vbYes);
    f->controlla_Click();
    // Traced: BNC from BIANCHI, NNA from ANNA, 90 for the year, T for December, 45 for day 5 plus
    // 40 for a woman, F205 for Milano, then the check letter W.
    EXPECT_EQ(t(f->Txtcodice), "BNCNNA90T45F205W");
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), "Nuovo Codice Fiscale creato e controllato. Vuoi copiarlo nell'anagrafica?");
    EXPECT_EQ(dich().codice_fiscale.CodiceCalcolato, "BNCNNA90T45F205W");
    EXPECT_FALSE(dich().codice_fiscale.EstraiDati);
    EXPECT_EQ(f->result(), QDialog::Accepted);
    // The computation leaves the names in lower case.
    EXPECT_EQ(t(f->Txtcognome), "bianchi");
}

TEST_F(CalcoloCF, RispostaNoLasciaApertaLaFinestra)
{
    auto f = apri();
    // As a man the day part becomes 05 instead of 45, so the expected check character is computed
    // rather than written out.
    f->Optm->setChecked(true);
    // With No the window stays open and CodiceCalcolato keeps the empty value that opening gave
    // it.
    boxes.answerNext(vel::vbNo);
    f->controlla_Click();
    EXPECT_EQ(t(f->Txtcodice), "BNCNNA90T05F205" + std::string(1, vel::codice_fiscale::CarattereControllo("BNCNNA90T05F205")));
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(dich().codice_fiscale.CodiceCalcolato, "");
}

TEST_F(CalcoloCF, CasellaVerde)
{
    auto f = apri();
    // Fifteen characters: only the check character is added.
    f->Txtcodice->setText("RSSMRA80A01H501");
    // No keeps the window open, so the second check runs in the same window.
    boxes.answerNext(vel::vbNo);
    f->controlla_Click();
    EXPECT_EQ(t(f->Txtcodice), "RSSMRA80A01H501U");
    EXPECT_EQ(boxes.count(), 1);

    // Sixteen: the message about the green box, nothing changes.
    boxes.clear();
    f->Txtcodice->setText("RSSMRA80A01H501X");
    f->controlla_Click();
    EXPECT_EQ(t(f->Txtcodice), "RSSMRA80A01H501X");
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), "Per calcolare il nuovo codice fiscale la casella verde deve essere vuota, oppure "
                                "non avere l'ultimo carattere di controllo");
}

TEST_F(CalcoloCF, DatiMancantiOErrati)
{
    const char *impossibile =
        "Impossibile creare un Nuovo Codice Fiscale non corretto. Verificare il doppio nome e/o la località di nascita";
    {
        auto f = apri();
        // A blank first name gives at least two boxes: first the critical "Indicare il nome", last
        // the general refusal; ASSERT_GE guards the read of boxes()[0].
        f->Txtnome->setText("  ");
        f->controlla_Click();
        ASSERT_GE(boxes.count(), 1);
        EXPECT_EQ(boxes.boxes()[0].text, "Indicare il nome");
        EXPECT_EQ(boxes.boxes()[0].icon, vel::vbCritical);
        EXPECT_EQ(boxes.lastText(), impossibile);
        EXPECT_EQ(t(f->Txtcodice), "");
    }
    boxes.clear();
    {
        auto f = apri();
        f->CmbCom->setEditText("ATLANTIDE");
        // Leaving the box with an unknown town clears the province and the code and paints the box
        // red; the later computation then complains about the birthplace.
        f->CmbCom_LostFocus();
        EXPECT_TRUE(rosso(f->CmbCom));
        EXPECT_EQ(t(f->Txtprov), "");
        EXPECT_EQ(t(f->txtCod), "");
        f->controlla_Click();
        EXPECT_EQ(boxes.boxes()[0].text, "Errore nella località di nascita");
    }
    boxes.clear();
    {
        // A man's day typed with one digit gives a code one character short:
        // it is refused, not completed with a check character.
        auto f = apri();
        f->Optm->setChecked(true);
        f->CmbGiorno->setEditText("5");
        f->controlla_Click();
        EXPECT_EQ(boxes.lastText(), impossibile);
        EXPECT_EQ(dich().codice_fiscale.CodiceCalcolato, "");
        // Traced: BNC + NNA + 90 + T + 5 + F205 is 14 characters, so whatever is left in the box
        // does not pass ControllaCF.
        EXPECT_NE(vel::Funzioni::ControllaCF(t(f->Txtcodice)), 0);
    }
}

TEST_F(CalcoloCF, TipoAvantiDelComune)
{
    dich().codice_fiscale.LuogoNascita = "";
    auto f = apri();
    EXPECT_TRUE(rosso(f->CmbCom));   // an empty birthplace is not a town
    f->CmbCom->setFocus();
    // Typing "mil" completes to MILANO with the untyped tail "ANO" selected, and fills province MI
    // and code F205.
    digita(*f, "mil");
    EXPECT_EQ(t(f->CmbCom), "MILANO");
    EXPECT_EQ(f->CmbCom->lineEdit()->selectedText(), "ANO");
    EXPECT_EQ(t(f->Txtprov), "MI");
    EXPECT_EQ(t(f->txtCod), "F205");
    EXPECT_FALSE(rosso(f->CmbCom));
    digita(*f, "a");   // replaces the selection: MILA -> MILANO again
    EXPECT_EQ(t(f->CmbCom), "MILANO");
    // After "a" the selection is "NO"; "z" replaces it, giving MILAZ, which completes to MILAZZO
    // with code F206.
    digita(*f, "z");
    EXPECT_EQ(t(f->CmbCom), "MILAZZO");
    EXPECT_EQ(t(f->txtCod), "F206");
}

TEST_F(CalcoloCF, TestoDigitatoQualsiasiNonRompeLaRicerca)
{
    // Texts with an apostrophe, SQL wildcards, quotes with SQL keywords, Cyrillic letters and 2000
    // characters: each must be searched as plain text.
    const QString testi[] = {
        "SANT'AGATA B",        // the apostrophe is stored as a back-quote
        "50%",
        "_ILANO",
        "O'; DROP TABLE T_COMUNICF; --",
        "МОСКВА",
        QString(2000, 'A'),
    };
    for (const QString &testo : testi) {
        dich().codice_fiscale.LuogoNascita = "";
        auto f = apri();
        f->CmbCom->setEditText(testo);
        // The cursor goes to the end so the key-up handler sees the whole text as typed.
        f->CmbCom->lineEdit()->setCursorPosition(static_cast<int>(testo.size()));
        f->CmbCom_KeyUp(Qt::Key_A);
        f->CmbCom_LostFocus();
        if (testo.startsWith("SANT")) {
            EXPECT_EQ(t(f->CmbCom), "SANT`AGATA BOLOGNESE");
            EXPECT_EQ(t(f->txtCod), "I191");
        } else {
            EXPECT_TRUE(rosso(f->CmbCom)) << testo.left(20).toStdString();
            EXPECT_EQ(t(f->txtCod), "");
        }
    }
    // No text raised a message box, and T_COMUNICF still holds over 8000 rows after all the
    // searches.
    EXPECT_EQ(boxes.count(), 0);
    auto rs = dich().Conn->open("SELECT COUNT(*) AS N FROM T_COMUNICF");
    EXPECT_GT(rs.field("N").toInt(), 8000);
}

TEST_F(CalcoloCF, InvertiEChiudi)
{
    auto f = apri();
    // A code is put in the box so the test can see that swapping the names empties it.
    f->Txtcodice->setText("QUALCOSA");
    f->CMD_INVERTI_Click();
    EXPECT_EQ(t(f->Txtcognome), "ANNA");
    EXPECT_EQ(t(f->Txtnome), "BIANCHI");
    EXPECT_EQ(t(f->Txtcodice), "");

    // Set beforehand so the test can see that cancelling resets it.
    dich().codice_fiscale.EstraiDati = true;
    f->bannulla_Click();
    EXPECT_EQ(dich().codice_fiscale.CodiceCalcolato, "");
    EXPECT_FALSE(dich().codice_fiscale.EstraiDati);
    EXPECT_EQ(f->result(), QDialog::Rejected);
}

TEST_F(CalcoloCF, RicercaDelComune)
{
    auto f = apri();
    std::string chiesto;
    // The hook stands in for the table chooser: it records the table asked for and returns one row
    // of name, province and code.
    vel::Funzioni::setCercaTabellaHook([&](const std::string &tabella) {
        chiesto = tabella;
        return std::vector<std::string>{"ROMA", "RM", "H501"};
    });
    f->CmbCom->setEditText("NIENTE");
    f->CercaComune();
    // rarloca_Click asks for table COMUNCF and copies the three values into town, province and
    // code, lifting the red mark left by NIENTE.
    f->rarloca_Click();
    EXPECT_EQ(chiesto, "COMUNCF");
    EXPECT_EQ(t(f->CmbCom), "ROMA");
    EXPECT_EQ(t(f->Txtprov), "RM");
    EXPECT_EQ(t(f->txtCod), "H501");
    EXPECT_FALSE(rosso(f->CmbCom));

    // Nothing chosen: the boxes stay as they are.
    vel::Funzioni::setCercaTabellaHook([](const std::string &) { return std::vector<std::string>{}; });
    f->rarloca_Click();
    EXPECT_EQ(t(f->CmbCom), "ROMA");
    EXPECT_EQ(t(f->Txtprov), "RM");
    EXPECT_EQ(t(f->txtCod), "H501");
}

TEST_F(CalcoloCF, RicercaDelComuneNellaLista)
{
    auto f = apri();
    bool aperta = false;
    // quandoModale runs the action when an FTAB list opens modally; Scelta picks its current row,
    // which the test expects to be the first town by name.
    taxcode::quandoModale<vel::FTAB>([&](vel::FTAB *lista) {
        aperta = true;
        lista->Scelta();   // the first row: towns are listed by name
    });
    f->rarloca_Click();
    EXPECT_TRUE(aperta);
    EXPECT_EQ(t(f->CmbCom), "ABANO TERME");
    EXPECT_EQ(t(f->Txtprov), "PD");
    EXPECT_EQ(t(f->txtCod), "A001");
}

// The chooser tests reuse the same database and record setup.
class SceltaCF : public CalcoloCF {};

TEST_F(SceltaCF, EstraiDati)
{
    codice_fiscale_F1 f;
    EXPECT_EQ(f.windowTitle(), "Controllo / Calcolo Codice Fiscale");
    EXPECT_EQ(t(f.txtOld), "XXXYYY00A00A000A");
    // The first option is ticked on opening; ticking the second and confirming sets EstraiDati and
    // accepts.
    EXPECT_TRUE(f.Option1->isChecked());
    f.Option2->setChecked(true);
    f.Bconferma_Click();
    EXPECT_TRUE(dich().codice_fiscale.EstraiDati);
    EXPECT_EQ(f.result(), QDialog::Accepted);
}

TEST_F(SceltaCF, ChiusaSenzaScelta)
{
    dich().codice_fiscale.CodiceCalcolato = "";
    codice_fiscale_F1 f;
    f.show();
    f.bannulla_Click();
    EXPECT_FALSE(dich().codice_fiscale.EstraiDati);
    EXPECT_EQ(dich().codice_fiscale.CodiceCalcolato, "");
    EXPECT_FALSE(f.isVisible());
}

TEST_F(SceltaCF, CalcolaApreLaFinestraDiCalcolo)
{
    codice_fiscale_F1 f;
    f.show();
    bool aperta = false;
    // Confirming with the default first option opens the computation window modally; answering Yes
    // inside it stores the code, and the chooser closes with EstraiDati still false.
    taxcode::quandoModale<codice_fiscale_F2>([&](codice_fiscale_F2 *calcolo) {
        aperta = true;
        EXPECT_EQ(t(calcolo->Txtcognome), "BIANCHI");
        boxes.answerNext(vel::vbYes);
        calcolo->controlla_Click();
    });
    f.Bconferma_Click();
    EXPECT_TRUE(aperta);
    EXPECT_EQ(dich().codice_fiscale.CodiceCalcolato, "BNCNNA90T45F205W");
    EXPECT_FALSE(dich().codice_fiscale.EstraiDati);
    EXPECT_FALSE(f.isVisible());
}

} // namespace
