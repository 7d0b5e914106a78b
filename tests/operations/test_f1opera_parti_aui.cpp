// The operations window: the delete's question, the registration tab (the
// row shown, the parties of the operation registered, what a confirmation
// tells), and the party trees with their buttons and pop-up.
#include "fixture.h"
#include "support/digita.h"

#include "agencies/fallegati.h"
#include "operations/registrazione.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace veltest;
using vel::dich;

namespace {

std::string t(const QLineEdit *e) { return e->text().toStdString(); }

void registrazione(vel::db::Connection &c, int rprog, const std::string &rnum, const std::string &opnum,
                   const std::string &rcs = "0", const std::string &rdtv = "05/03/2021")
{
    c.execute("INSERT INTO REGAUI (OCOD, RPROG, RNUM, OPNUM, RCS, RCSD, RDT, RDTV, RDTI, RDTIV, RIMP, RIMPC, RDIV, "
              "RTIPOD, RCAU, RTMP) VALUES ('01', ?, ?, ?, ?, 'Mai modificata', '20210305', ?, '20210305', "
              "'05/03/2021', 1000, 0, '242', '0=Normale', '8202 Contratto DEFINITIVO', 'BONIFICO')",
              {rprog, rnum, opnum, rcs, rdtv});
}

} // namespace

constexpr const char *kAnnulla = "Per questa operazione è stato registrato l'Archivio Unico. Confermi l'annullamento?";
constexpr const char *kElimina = "Confermi l'Eliminazione di questa operazione?";

TEST_F(OperazioniTest, DeleteAsksTheRightQuestionAndShowsTheListAfterwards)
{
    struct {
        const char *nome;
        bool registrata;
        int risposta;
        const char *domanda;
        int righe;   // list rows afterwards
    } casi[] = {
        {"not registered, yes", false, vel::vbYes, kElimina, 1},
        {"registered, no", true, vel::vbNo, kAnnulla, 2},
        {"registered, yes", true, vel::vbYes, kAnnulla, 1},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        db().execute("DELETE FROM OPERAZIONI");
        db().execute("DELETE FROM REGAUI");
        inserisci(1, "2106401", "05/03/2021", "ALTRA");
        inserisci(2, "2106402", "05/03/2021", "DA ELIMINARE");
        if (c.registrata)
            registrazione(db(), 1, "2106402", "2106402");
        dich().ModoManutenzione = c.registrata;
        // A fresh run: nothing to select again from the case before.
        vel::F1OPERA::RigaCorrente = 0;
        dich().UltimoNumero.clear();
        dich().ProgOperazione = 0;
        auto &f = apri();
        ASSERT_EQ(f.vOPDES->toPlainText(), "DA ELIMINARE");
        boxes.clear();
        boxes.answerNext(c.risposta);
        f.Elimina();
        ASSERT_GE(boxes.count(), 1);
        EXPECT_EQ(boxes.boxes().at(0).text, c.domanda);
        EXPECT_EQ(boxes.boxes().at(0).title, "Richiesta conferma");
        EXPECT_EQ(boxes.boxes().at(0).buttons, vel::vbYesNo);
        EXPECT_EQ(boxes.count(), 1);
        // Annulled operations are hidden: the list shows what is left.
        EXPECT_EQ(f.IGOPE->topLevelItemCount(), c.righe);
        if (c.risposta == vel::vbNo) {
            EXPECT_EQ(valore("SELECT RCS FROM REGAUI") + valore("SELECT OPANN FROM OPERAZIONI WHERE OPROG = 2"), "00");
        }
        // The maintenance switch is for the register's next save: the delete leaves it.
        EXPECT_EQ(dich().ModoManutenzione, c.registrata);
    }
}

TEST_F(OperazioniTest, FailedDeleteIsToldAndTheOperationStays)
{
    inserisci(1, "2106401", "05/03/2021", "DA ELIMINARE");
    auto &f = apri();
    boxes.answerNext(vel::vbYes);
    db().failAtStatement(3); // the question's reads pass, the delete fails
    f.Elimina();
    db().failAtStatement(0);
    EXPECT_EQ(boxes.lastTitle(), "Errore");
    EXPECT_EQ(conta("SELECT COUNT(*) FROM OPERAZIONI"), 1);
}

TEST_F(OperazioniTest, RegistrationOverwritesTheRowShownFoundByItsKey)
{
    inserisci(1, "2106401", "05/03/2021", "REGISTRATA", "|000001");
    db().execute("UPDATE OPERAZIONI SET OPAUI = '1', OPAUIDATA = '20210305', OPAUIDATAV = '05/03/2021'");
    registrazione(db(), 1, "2106401", "2106401", "3");   // replaced by rectification
    registrazione(db(), 2, "2106401", "2106401", "1");   // its substitute: the active one
    auto &f = apri();
    ASSERT_EQ(t(f.reg->VRPROG), "2");
    f.reg->vimp->setText("2.000,00");
    f.ConfermaAUI();
    EXPECT_EQ(valore("SELECT RCS FROM REGAUI WHERE RPROG = 1"), "3");
    EXPECT_DOUBLE_EQ(db().open("SELECT RIMP FROM REGAUI WHERE RPROG = 1").field(0).toDouble(), 1000.0);
    EXPECT_EQ(valore("SELECT RCS FROM REGAUI WHERE RPROG = 2"), "0");
    EXPECT_DOUBLE_EQ(db().open("SELECT RIMP FROM REGAUI WHERE RPROG = 2").field(0).toDouble(), 2000.0);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM REGAUI"), 2);
    // RICAUI is written with the row.
    EXPECT_NE(valore("SELECT RICAUI FROM REGAUI WHERE RPROG = 2").find("ROSSI MARIO"), std::string::npos);
}

TEST_F(OperazioniTest, RegistrationCopiesThePartiesOfTheOperationRegistered)
{
    inserisci(1, "2106401", "05/03/2021", "PRIMA", "|000001", "|000002");
    inserisci(2, "2106402", "05/03/2021", "SECONDA", "|000003", "");
    db().execute("UPDATE OPERAZIONI SET OPCDV1D = 'GIALLI PAOLO' WHERE OPROG = 2");
    auto &f = apri();            // row 1: the second operation (number descending)
    f.IGOPE_Click(2);
    ASSERT_TRUE(f.SalvaOperazione()); // the first one is the last saved
    f.IGOPE_Click(1);
    ASSERT_EQ(f.vOPDES->toPlainText(), "SECONDA");
    f.reg->vimp->setText("1,00");
    f.reg->vtmp->setText("CONTANTI");
    f.ConfermaAUI();
    EXPECT_EQ(valore("SELECT RCDV || '/' || RCDC || '/' || RCDV1D FROM REGAUI"), "|000003//GIALLI PAOLO");
    EXPECT_EQ(valore("SELECT OPAUI FROM OPERAZIONI WHERE OPROG = 2"), "1");
    EXPECT_EQ(valore("SELECT OPAUI FROM OPERAZIONI WHERE OPROG = 1"), "0");
}

TEST_F(OperazioniTest, ConfirmationIsToldOnlyWhenSaved)
{
    inserisci(1, "2106401", "05/03/2021", "OPERAZIONE", "|000001");
    for (int n = 1; n <= 10; ++n) {
        db().execute("DELETE FROM REGAUI");
        db().execute("UPDATE OPERAZIONI SET OPAUI = '0', OPAUIDATA = '', OPAUIDATAV = ''");
        auto &f = apri();
        f.reg->vimp->setText("10,00");
        f.reg->vtmp->setText("ASSEGNO");
        boxes.clear();
        db().failAtStatement(n);
        f.ConfermaAUI();
        db().failAtStatement(0);
        const bool riga = conta("SELECT COUNT(*) FROM REGAUI") == 1;
        EXPECT_EQ(boxes.anyContains("Registrazione AUI confermata"), riga) << "failing statement " << n;
        if (!riga) {
            EXPECT_EQ(boxes.lastTitle(), "Errore") << "failing statement " << n;
        }
    }
}

struct CasoControllo {
    const char *nome;
    const char *vdt;
    const char *vimp;
    const char *messaggio;
};

class ControlloTabTest : public OperazioniTest, public ::testing::WithParamInterface<CasoControllo> {};

TEST_P(ControlloTabTest, BadInputIsToldAndNothingIsWritten)
{
    const CasoControllo &c = GetParam();
    inserisci(1, "2106401", "05/03/2021", "OPERAZIONE", "|000001");
    auto &f = apri();
    f.reg->VDT->setText(c.vdt);
    f.reg->vimp->setText(c.vimp);
    f.reg->vtmp->setText("BONIFICO");
    f.ConfermaAUI();
    EXPECT_FALSE(f.ControlloOK);
    EXPECT_EQ(boxes.lastText(), c.messaggio);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM REGAUI"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Casi, ControlloTabTest,
    ::testing::Values(CasoControllo{"EmptyRegistrationDate", "", "10,00", "Data Registrazione non valida"},
                      CasoControllo{"AmountThatIsNoNumber", "05/03/2021", "DIECI", "Importo errato"},
                      CasoControllo{"ZeroAmount", "05/03/2021", "0,00", "Importo errato"}),
    [](const auto &info) { return std::string(info.param.nome); });

// What the user typed in the registration tab and has not confirmed stays
// when the operation is saved (choosing another tab, or its save button) and
// the tab loaded again, while the tab shows the same registration; when
// another workstation annulled it meanwhile, the tab shows the archive and
// the user is told what was lost.
TEST_F(OperazioniTest, TheRegistrationTypedStaysWhileTheTabShowsTheSameOne)
{
    const struct {
        const char *nome;
        bool salva;                // the save button on the parties tab
        std::vector<int> schede;   // then the tab buttons clicked, in order
        bool annullata;
    } casi[] = {
        {"risk tab and back", false, {2, 3}, false},
        {"parties tab, saved, and back", true, {3}, false},
        {"annulled meanwhile", false, {2, 3}, true},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        db().execute("DELETE FROM OPERAZIONI");
        db().execute("DELETE FROM REGAUI");
        inserisci(1, "2106401", "05/03/2021", "REGISTRATA", "|000001");
        db().execute("UPDATE OPERAZIONI SET OPAUI = '1', OPAUIDATA = '20210305', OPAUIDATAV = '05/03/2021'");
        registrazione(db(), 1, "2106401", "2106401");
        auto &f = apri();
        f.resize(1280, 800);
        f.show();
        f.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        QTest::mouseClick(f.PB[3], Qt::LeftButton);
        ASSERT_EQ(f.TabCorrente(), 3);
        ASSERT_EQ(t(f.reg->vimp), "1.000,00");
        riscrivi(f.reg->vimp, "250000");
        riscrivi(f.reg->vtmp, "ASSEGNO CIRCOLARE");
        riscrivi(f.reg->vnote, "SALDO");
        QTest::mouseClick(f.PB[1], Qt::LeftButton);
        if (c.salva)
            QTest::mouseClick(f.bRegistra1, Qt::LeftButton);
        if (c.annullata)
            db().execute("UPDATE REGAUI SET RCS = '2', RCSD = 'Annullata' WHERE RPROG = 1");
        boxes.clear();
        for (int scheda : c.schede)
            QTest::mouseClick(f.PB[scheda], Qt::LeftButton);
        ASSERT_EQ(f.TabCorrente(), 3);
        const std::vector<std::string> mostrati = {t(f.reg->vimp), t(f.reg->vtmp), t(f.reg->vnote)};
        if (c.annullata) {
            // A new registration proposed, its amount emptied for typing.
            EXPECT_EQ(mostrati, (std::vector<std::string>{"", "", ""}));
            EXPECT_TRUE(f.reg->nuova());
            EXPECT_EQ(boxes.count(), 1) << boxes.lastText();
            EXPECT_EQ(boxes.lastText(), "La registrazione AUI dell'operazione 2106401 è cambiata nell'archivio: i "
                                        "dati da conservare scritti e non registrati sono andati persi.");
        } else {
            EXPECT_EQ(mostrati, (std::vector<std::string>{"250.000,00", "ASSEGNO CIRCOLARE", "SALDO"}));
            EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
        }
        // Nothing of the registration was written.
        EXPECT_EQ(conta("SELECT COUNT(*) FROM REGAUI WHERE RIMP = 1000 AND RTMP = 'BONIFICO'"), 1);
    }
}

TEST_F(OperazioniTest, TabThreeNeedsADescriptionAndAParty)
{
    auto &f = apri();
    f.ImpostaBottoni(2);
    EXPECT_EQ(boxes.lastText(), "Indicare la descrizione dell'operazione");
    EXPECT_EQ(f.TabCorrente(), 1);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM OPERAZIONI"), 0);
    f.vOPDES->setPlainText("SENZA PARTI");
    f.ImpostaBottoni(3);
    EXPECT_EQ(boxes.lastTitle(), "Registrazione AUI");
    EXPECT_EQ(f.TabCorrente(), 1);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM OPERAZIONI"), 1); // saved before the check
}

TEST_F(OperazioniTest, PartiesAreStoredOnceAndEveryChangeSaves)
{
    auto &f = apri();
    f.vOPDES->setPlainText("PARTI");
    aggiungi(f, 2, "000001");
    aggiungi(f, 2, "000001");
    aggiungi(f, 5, "000003");
    // The save after each addition reloads the operation: the customer
    // added twice is stored, and then shown, once.
    EXPECT_EQ(valore("SELECT OPCDV FROM OPERAZIONI"), "|000001");
    EXPECT_EQ(f.IGVEN->topLevelItemCount(), 1);
    // No customer chosen: nothing added.
    aggiungi(f, 2, "");
    EXPECT_EQ(valore("SELECT OPCDV FROM OPERAZIONI"), "|000001");

    // Swap, then save: the sides are exchanged.
    f.PBInverti_Click();
    f.bRegistra1_Click();
    EXPECT_EQ(valore("SELECT OPCDV || '/' || OPCDC FROM OPERAZIONI"), "|000003/|000001");

    // Removing the only seller stores an empty side at once.
    f.IGVEN->setCurrentItem(f.IGVEN->topLevelItem(0));
    boxes.answerNext(vel::vbYes);
    f.cmdax_Click(3);
    EXPECT_EQ(valore("SELECT OPCDV || '/' || OPCDV1D FROM OPERAZIONI"), "/");
    f.IGVEN->setCurrentItem(nullptr);
    f.cmdax_Click(3);
    EXPECT_EQ(boxes.lastText(), "Selezionare una anagrafica");
    EXPECT_EQ(boxes.lastTitle(), "Elimina Anagrafiche");
}

TEST_F(OperazioniTest, PartyButtonsHandTheCustomerToOtherWindows)
{
    inserisci(1, "2106401", "05/03/2021", "", "|000002", "|000001");
    std::vector<std::string> aperte;
    for (const char *n : {"F9ANA", "F3STAMPA", "FAllegati"})
        vel::WindowRegistry::registerDialog(n, [&aperte, n](QWidget *) {
            aperte.push_back(std::string(n) + ":" + dich().AnaCod + ":" + dich().AllegatiCod);
            dich().FormAttivo = "F9ANA";
        });
    auto &f = apri();
    // Sellers' print needs a description; the buyers' does not.
    f.cmdax_Click(7);
    EXPECT_EQ(boxes.lastText(), "Indicare la descrizione dell'operazione");
    f.cmdax_Click(8);
    f.cmdax_Click(10);
    EXPECT_EQ(aperte, (std::vector<std::string>{"F3STAMPA:000001:", "FAllegati:000001:000001"}));
    EXPECT_EQ(dich().AllegatiCod, "");
    EXPECT_EQ(dich().DataOperazione, "05/03/2021");

    // Double-click on a main row: the customer record, then save and reload.
    aperte.clear();
    f.Parti_DblClick(f.IGVEN, 2); // a signatory row: nothing
    f.Parti_DblClick(f.IGVEN, 1);
    EXPECT_EQ(aperte, std::vector<std::string>{"F9ANA:000002:"});
    EXPECT_EQ(dich().FormAttivo, "F1OPERA");

    // The party pop-up and its commands.
    std::unique_ptr<QMenu> m(f.MenuParti(f.IGVEN, 1));
    ASSERT_TRUE(m);
    EXPECT_EQ(f.GrigliaMenu, "V");
    EXPECT_EQ(m->actions().at(1)->text(), "Elimina BIANCHI SRL");
    EXPECT_EQ(f.MenuParti(f.IGVEN, 2), nullptr);
    f.AzioniPopMnu(916);
    EXPECT_FALSE(f.IGVEN->topLevelItem(0)->isExpanded());
    f.AzioniPopMnu(915);
    EXPECT_TRUE(f.IGVEN->topLevelItem(0)->isExpanded());

    // A control of the pop-up goes to the main window's dispatcher while
    // there is one, and straight to AzioniPopMnu without it.
    auto comando = [](QMenu *menu, int id) {
        for (QAction *a : menu->actions())
            if (a->data().toInt() == id)
                return a;
        return static_cast<QAction *>(nullptr);
    };
    struct Principale : vel::FinestraPrincipale {
        std::vector<int> comandi;
        std::string testoRicerca() const override { return vel::ArchiveWindow::NessunFiltro; }
        void ComandoScelto(QAction *a) override { comandi.push_back(a->data().toInt()); }
        void passaAdArchivio(const std::string &) override {}
        void ArchivioCambiato() override {}
    };
    {
        Principale principale;
        ASSERT_TRUE(comando(m.get(), 916));
        comando(m.get(), 916)->trigger();
        EXPECT_EQ(principale.comandi, std::vector<int>{916});
        EXPECT_TRUE(f.IGVEN->topLevelItem(0)->isExpanded());
        std::unique_ptr<QMenu> lista(f.MenuLista(1, 3));
        ASSERT_TRUE(lista && comando(lista.get(), 925));
        comando(lista.get(), 925)->trigger();
        EXPECT_EQ(principale.comandi, (std::vector<int>{916, 925}));
    }
    ASSERT_EQ(vel::FinestraPrincipale::istanza(), nullptr);
    comando(m.get(), 916)->trigger();
    EXPECT_FALSE(f.IGVEN->topLevelItem(0)->isExpanded());
}

TEST_F(OperazioniTest, APartyCodeNeverLeadsOutsideTheAttachmentsRoot)
{
    db().execute("INSERT INTO ANAGRAFE (OCOD, APROG, ACOD, ARAG) VALUES ('01', 9, '../../x', 'INTRUSO')");
    inserisci(1, "2106401", "05/03/2021", "ALLEGATI", "|../../x");
    vel::WindowRegistry::registerDialog("FAllegati", [](QWidget *padre) { vel::FAllegati::Apri(padre); });
    auto &f = apri();
    ASSERT_EQ(f.IGVEN->topLevelItemCount(), 1);
    f.cmdax_Click(9); // the real attachments window: it refuses the code
    vel::WindowRegistry::unregister("FAllegati");
    EXPECT_GE(boxes.count(), 1);
    EXPECT_FALSE(std::filesystem::exists(home.percorso() / "x"));
    EXPECT_FALSE(std::filesystem::exists(home.percorso() / "ALLEGATI" / "x"));
    EXPECT_EQ(dich().AllegatiCod, "");
}
