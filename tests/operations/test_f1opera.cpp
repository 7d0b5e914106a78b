// The operations window: the typical road from a new operation to its
// registration, the date box, list, what a save tells, loading and risk
// factors. The rules of the record are tested in records/.
#include "fixture.h"

#include "mainwindow/f0.h"
#include "archivio/operazione.h"
#include "operations/registrazione.h"
#include "platform/vbstring.h"
#include "common/caratteri_disponibili.h"
#include "support/digita.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace veltest;
using vel::dich;

namespace {

std::string t(const QLineEdit *e) { return e->text().toStdString(); }

} // namespace

TEST_F(OperazioniTest, TypicalRoadFromNewOperationToRegistration)
{
    auto &f = apri();
    // An empty archive: a new operation numbered from today, nothing written.
    EXPECT_EQ(t(f.vOPNUM), "2106401");
    EXPECT_EQ(t(f.vOPDATA), "05/03/2021");
    EXPECT_EQ(f.VOPNATURA->currentText().toStdString(), " Incarico ");
    EXPECT_EQ(conta("SELECT COUNT(*) FROM OPERAZIONI"), 0);
    EXPECT_EQ(dich().FormAttivo, "F1OPERA");

    // The description as a user types it, on two lines, with an apostrophe,
    // an accent and the euro sign: no letter the documents cannot print.
    f.resize(1280, 700);
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    QTest::mouseClick(f.vOPDES->viewport(), Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), f.vOPDES);
    digita(f.vOPDES, QString::fromUtf8("VENDITA DELL'APPARTAMENTO IN VIA ROMA"));
    QTest::keyClick(f.vOPDES, Qt::Key_Return);
    digita(f.vOPDES, QString::fromUtf8("CITT\u00c0 DI CASTELLO \u20ac 250.000"));
    const std::string descrizione = "VENDITA DELL'APPARTAMENTO IN VIA ROMA\nCITT\u00c0 DI CASTELLO \u20ac 250.000";
    EXPECT_EQ(f.vOPDES->toPlainText().toStdString(), descrizione);
    const QLabel *linea = vel::EtichettaDisponibili(f.vOPDES);
    ASSERT_TRUE(linea && linea->isVisible());
    EXPECT_EQ(linea->text().toStdString().rfind("Spazio nei documenti: ancora circa ", 0), 0u)
        << linea->text().toStdString();
    aggiungi(f, 1, "000002");
    ASSERT_EQ(tabelleChieste, std::vector<std::string>{"ANAOPE"});
    aggiungi(f, 4, "000001");

    EXPECT_EQ(conta("SELECT COUNT(*) FROM OPERAZIONI WHERE OCOD='01'"), 1);
    EXPECT_EQ(valore("SELECT OPCDV FROM OPERAZIONI"), "|000002");
    EXPECT_EQ(valore("SELECT OPCDC FROM OPERAZIONI"), "|000001");
    EXPECT_EQ(valore("SELECT OPCDV1D FROM OPERAZIONI"), "BIANCHI SRL");
    EXPECT_EQ(valore("SELECT OPANN || OPAUI || OPNUM || OPDATA FROM OPERAZIONI"), "002106401" "20210305");
    EXPECT_EQ(valore("SELECT OPDES FROM OPERAZIONI"), descrizione);
    // The search text is computed at the save, with the parties' names.
    const std::string ricope = valore("SELECT RICOPE FROM OPERAZIONI");
    EXPECT_NE(ricope.find(descrizione), std::string::npos);
    EXPECT_NE(ricope.find("BIANCHI SRLVERDI LUCA"), std::string::npos);
    EXPECT_NE(ricope.find("ROSSI MARIO"), std::string::npos);
    // The seller tree: the customer with its signatory and owner under it.
    ASSERT_EQ(f.IGVEN->topLevelItemCount(), 1);
    EXPECT_EQ(f.IGVEN->topLevelItem(0)->childCount(), 2);
    EXPECT_EQ(f.IGVEN->topLevelItem(0)->child(0)->text(1), "Firmatario");
    EXPECT_EQ(f.cmdax[7]->text(), " Stampa Documenti di BIANCHI SRL");

    // The registration tab proposes the operation's data.
    f.ImpostaBottoni(3);
    EXPECT_EQ(f.TabCorrente(), 3);
    EXPECT_EQ(t(f.reg->VNUM), "2106401");
    EXPECT_EQ(t(f.reg->VDT), "05/03/2021");
    EXPECT_EQ(t(f.reg->vdti), "05/03/2021");
    EXPECT_EQ(t(f.reg->vdiv), "242");
    EXPECT_EQ(f.reg->VCAU->currentText().toStdString(), "8202 Contratto DEFINITIVO");
    EXPECT_EQ(f.reg->IGVEN1->topLevelItemCount(), 1);
    f.reg->vimp->setText("150.000,00");
    f.reg->vtmp->setText("BONIFICO");
    boxes.clear();
    f.ConfermaAUI();

    EXPECT_EQ(boxes.lastText(), "Registrazione AUI confermata");
    EXPECT_EQ(conta("SELECT COUNT(*) FROM REGAUI"), 1);
    EXPECT_EQ(valore("SELECT RNUM || '/' || OPNUM || '/' || RCS || '/' || RCDV || '/' || RCDC FROM REGAUI"),
              "2106401/2106401/0/|000002/|000001");
    EXPECT_DOUBLE_EQ(db().open("SELECT RIMP FROM REGAUI").field(0).toDouble(), 150000.0);
    EXPECT_EQ(valore("SELECT OPAUI || OPAUIDATA || OPAUIDATAV FROM OPERAZIONI"), "12021030505/03/2021");
    // The list shows the registered mark instead of the text.
    ASSERT_EQ(f.IGOPE->topLevelItemCount(), 1);
    EXPECT_EQ(f.IGOPE->topLevelItem(0)->data(6, Qt::UserRole).toString(), "1");
    EXPECT_EQ(f.IGOPE->topLevelItem(0)->text(6), "");

    // "+" for the next operation: its print buttons name none of the
    // customers of the one shown before.
    ASSERT_EQ(f.cmdax[8]->text(), " Stampa Documenti di ROSSI MARIO");
    f.NuovoRec();
    EXPECT_EQ(f.IGVEN->topLevelItemCount() + f.IGCOM->topLevelItemCount(), 0);
    for (int i : {7, 8})
        EXPECT_EQ(f.cmdax[i]->text(), " Stampa Documenti Adeguata Verifica  ") << i;
}

TEST_F(OperazioniTest, LeavingAnUnchangedDateKeepsTheNumber)
{
    inserisci(1, "2106401", "05/03/2021", "PRIMA");
    auto &f = apri();
    ASSERT_EQ(t(f.vOPNUM), "2106401");
    f.vOPDATA_LostFocus();
    EXPECT_EQ(t(f.vOPNUM), "2106401");
    // A typed date is shown normalised and numbered from its day.
    f.vOPDATA->setText("6/03/2021");
    f.vOPDATA_LostFocus();
    EXPECT_EQ(t(f.vOPDATA), "06/03/2021");
    EXPECT_EQ(t(f.vOPNUM), "2106501");
    f.vOPDATA->setText("31/02/2021");
    f.vOPDATA_LostFocus();
    EXPECT_EQ(boxes.lastText(), "Data non valida");
    EXPECT_EQ(t(f.vOPNUM), "2106501");
}

TEST_F(OperazioniTest, ListFiltersOnTheSearchTextAndHidesAnnulled)
{
    inserisci(1, "2106401", "05/03/2021", "VILLA L'ALBA");
    inserisci(2, "2106402", "05/03/2021", "BOX 100% AUTO");
    inserisci(3, "2106403", "05/03/2021", "CASA ANNULLATA", "", "", "|0|0|0|0|0|0|0|0", "1");
    vel::F0 f0;
    auto cerca = [&](const QString &testo) {
        f0.ComboCerca()->setEditText(testo);
        return colonnaLista(apri().IGOPE, 3);
    };
    EXPECT_EQ(cerca(vel::F0::TestoCerca), (std::vector<std::string>{"BOX 100% AUTO", "VILLA L'ALBA"}));
    // Quotes and wildcards typed by the user are plain text.
    EXPECT_EQ(cerca("l'a"), std::vector<std::string>{"VILLA L'ALBA"});
    EXPECT_EQ(cerca("0%"), std::vector<std::string>{"BOX 100% AUTO"});
    EXPECT_EQ(cerca("%"), std::vector<std::string>{"BOX 100% AUTO"});
    EXPECT_EQ(cerca("' OR 1=1 --"), std::vector<std::string>{});
    // No match: an empty list and a new operation, nothing written.
    EXPECT_EQ(t(finestra->vOPNUM), "2106404");
    EXPECT_EQ(conta("SELECT COUNT(*) FROM OPERAZIONI"), 3);

    auto &f = *finestra;
    f0.ComboCerca()->setEditText(vel::F0::TestoCerca);
    f.BRegAnn();
    EXPECT_EQ(f.IGOPE->topLevelItemCount(), 3);
    f.BRegAnn();
    EXPECT_EQ(f.IGOPE->topLevelItemCount(), 2);
}

TEST_F(OperazioniTest, ListReselectsTheOperationLastShownAndSortsDatesByCalendar)
{
    inserisci(1, "2103101", "31/01/2021", "GENNAIO");
    inserisci(2, "2103201", "01/02/2021", "FEBBRAIO");
    inserisci(3, "2106401", "05/03/2021", "MARZO");
    auto &f = apri();
    f.IGOPE_Click(2);
    EXPECT_EQ(f.vOPDES->toPlainText(), "FEBBRAIO");
    f.Lista();
    EXPECT_EQ(f.vOPDES->toPlainText(), "FEBBRAIO");
    EXPECT_EQ(f.RigaCorrente, 2);

    f.IGOPE->sortItems(2, Qt::AscendingOrder);
    EXPECT_EQ(colonnaLista(f.IGOPE, 2), (std::vector<std::string>{"31/01/2021", "01/02/2021", "05/03/2021"}));
    EXPECT_GT(vel::F1OPERA::ConfrontaDate("01/02/2021", "31/01/2021"), 0);
    EXPECT_LT(vel::F1OPERA::ConfrontaDate("", "01/01/2000"), 0);
    EXPECT_EQ(vel::F1OPERA::ConfrontaDate("", ""), 0);

    // The list's pop-up carries the three search items, which do nothing.
    std::unique_ptr<QMenu> m(f.MenuLista(1, 3));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->actions().back()->text().toStdString(), "ESCLUDI GENNAIO");
    f.AzioniPopMnu(925);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM OPERAZIONI"), 3);
}

TEST_F(OperazioniTest, ListKeepsTheQueryOrderAndSelectsTheOperationItCounts)
{
    // Twelve operations: as text, the keys 1 to 12 would sort otherwise.
    std::vector<std::string> numeri;
    for (int i = 1; i <= 12; ++i) {
        const std::string numero = "21064" + std::string(i < 10 ? "0" : "") + std::to_string(i);
        inserisci(i, numero, "05/03/2021", "OPERAZIONE " + std::to_string(i));
        numeri.insert(numeri.begin(), numero);
    }
    auto &f = apri();
    EXPECT_EQ(colonnaLista(f.IGOPE, 1), numeri);
    EXPECT_EQ(f.vOPDES->toPlainText(), "OPERAZIONE 12");
    f.IGOPE_Click(5);
    EXPECT_EQ(f.vOPDES->toPlainText(), "OPERAZIONE 8");

    // A header click sorts; the next fill is in the query's order again and
    // shows the same operation.
    f.IGOPE->sortItems(3, Qt::DescendingOrder);
    EXPECT_EQ(f.IGOPE->topLevelItem(0)->text(3).toStdString(), "OPERAZIONE 9");
    f.Lista();
    EXPECT_EQ(colonnaLista(f.IGOPE, 1), numeri);
    ASSERT_TRUE(f.IGOPE->currentItem());
    EXPECT_EQ(f.IGOPE->currentItem()->text(1).toStdString(), "2106408");
    EXPECT_EQ(f.vOPDES->toPlainText(), "OPERAZIONE 8");
}

TEST_F(OperazioniTest, ListOpensOnTheHighestNumberAndShowsTheOperationJustSaved)
{
    inserisci(1, "2106401", "05/03/2021", "CINQUE MARZO");
    inserisci(2, "2106001", "01/03/2021", "PRIMO MARZO"); // entered later, dated earlier
    auto &f = apri();
    EXPECT_EQ(colonnaLista(f.IGOPE, 1), (std::vector<std::string>{"2106401", "2106001"}));
    EXPECT_EQ(f.IGOPE->header()->sortIndicatorSection(), 1);
    EXPECT_EQ(f.IGOPE->header()->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(f.vOPDES->toPlainText(), "CINQUE MARZO");

    // A new operation dated 02/03 lands between the two: the window shows it.
    f.NuovoRec();
    f.vOPDATA->setText("02/03/2021");
    f.vOPDATA_LostFocus();
    ASSERT_EQ(t(f.vOPNUM), "2106101");
    f.vOPDES->setPlainText("DUE MARZO");
    const std::string chiave = t(f.vOPROG);
    ASSERT_TRUE(f.SalvaOperazione()) << boxes.lastText();
    EXPECT_EQ(colonnaLista(f.IGOPE, 1), (std::vector<std::string>{"2106401", "2106101", "2106001"}));
    EXPECT_EQ(t(f.vOPROG), chiave);
    EXPECT_EQ(f.IGOPE->currentItem()->text(0).toStdString(), chiave);
    EXPECT_EQ(f.vOPDES->toPlainText(), "DUE MARZO");

    // Saving the one on the last row keeps that one shown.
    f.IGOPE_Click(3);
    f.vOPDES->setPlainText("PRIMO MARZO RIVISTA");
    ASSERT_TRUE(f.SalvaOperazione()) << boxes.lastText();
    EXPECT_EQ(t(f.vOPROG), "2");
    EXPECT_EQ(f.IGOPE->currentItem()->text(0).toStdString(), "2");
    EXPECT_EQ(f.vOPDES->toPlainText(), "PRIMO MARZO RIVISTA");
}

TEST_F(OperazioniTest, NumberTakenMeanwhileIsToldAfterTheSave)
{
    auto &f = apri();
    ASSERT_EQ(t(f.vOPNUM), "2106401");
    inserisci(50, "2106401", "05/03/2021", "ALTRA FINESTRA"); // another user saved first
    f.vOPDES->setPlainText("MIA");
    boxes.clear();
    ASSERT_TRUE(f.SalvaOperazione()) << boxes.lastText();
    EXPECT_EQ(boxes.lastText(), "Il numero 2106401 è già stato usato da un'altra operazione: l'operazione è "
                                "salvata con il numero 2106402.");
    EXPECT_EQ(boxes.lastTitle(), "Registra Operazione");
    EXPECT_EQ(t(f.vOPNUM), "2106402");
    EXPECT_EQ(f.vOPDES->toPlainText(), "MIA");
    EXPECT_EQ(conta("SELECT COUNT(*) FROM OPERAZIONI WHERE OPNUM = '2106402' AND OPDES = 'MIA'"), 1);
}

TEST_F(OperazioniTest, SaveWithoutKeyIsRefusedAndFailedSaveIsTold)
{
    auto &f = apri();
    f.vOPDES->setPlainText("SENZA CHIAVE");
    f.vOPROG->clear();
    EXPECT_FALSE(f.SalvaOperazione());
    EXPECT_TRUE(boxes.anyContains("manca il suo progressivo"));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM OPERAZIONI"), 0);

    f.NuovoRec();
    f.vOPDES->setPlainText("GUASTO");
    boxes.clear();
    db().failAtStatement(2);
    EXPECT_FALSE(f.SalvaOperazione());
    db().failAtStatement(0);
    EXPECT_EQ(boxes.lastTitle(), "Errore");
    EXPECT_EQ(conta("SELECT COUNT(*) FROM OPERAZIONI"), 0);
    // Once the fault is gone the same operation saves.
    EXPECT_TRUE(f.SalvaOperazione());
    EXPECT_EQ(conta("SELECT COUNT(*) FROM OPERAZIONI"), 1);
}

TEST_F(OperazioniTest, NewOperationWhoseKeyWasTakenTellsTheKeyItGot)
{
    auto &f = apri();
    const int chiave = std::stoi(t(f.vOPROG));
    inserisci(chiave, "2106400", "05/03/2021", "ALTRA FINESTRA");
    f.vOPDES->setPlainText("NUOVA");
    ASSERT_TRUE(f.SalvaOperazione()) << boxes.lastText();
    EXPECT_EQ(boxes.lastText(), vel::Operazioni::MessaggioChiaveCambiata(chiave, chiave + 1));
    EXPECT_EQ(boxes.lastTitle(), "Registra Operazione");
    // The list is rebuilt and shows the operation under its new key.
    EXPECT_EQ(t(f.vOPROG), std::to_string(chiave + 1));
    EXPECT_EQ(f.vOPDES->toPlainText(), "NUOVA");
}

TEST_F(OperazioniTest, LoadingNeverCarriesValuesOfThePreviousOperation)
{
    inserisci(1, "2106401", "05/03/2021", "COMPLETA", "|000001", "", "|4|2|3|2|2|2|2|2");
    db().execute("UPDATE OPERAZIONI SET OPLOCAZ = '1' WHERE OPROG = 1");
    db().execute("INSERT INTO OPERAZIONI (OCOD, OPROG, OPNUM, OPANN, OPRB) VALUES ('01', 2, '2106402', '0', '|1|x|99')");
    auto &f = apri();
    f.IGOPE_Click(2); // ordered by number, descending: row 2 is the complete one
    ASSERT_EQ(f.vOPDES->toPlainText(), "COMPLETA");
    ASSERT_TRUE(f.vOPLOCAZ->isChecked());
    EXPECT_EQ(f.cmdax[1]->text(), "LOCATORI");
    ASSERT_EQ(f.rb[1]->currentIndex(), 4);

    f.IGOPE_Click(1);
    EXPECT_EQ(t(f.vOPNUM), "2106402");
    EXPECT_EQ(f.vOPDES->toPlainText(), "");
    EXPECT_EQ(vel::vb::Trim(f.VOPNATURA->currentText().toStdString()), "");
    EXPECT_FALSE(f.vOPLOCAZ->isChecked());
    EXPECT_EQ(f.cmdax[1]->text(), "VENDITORI");
    EXPECT_EQ(f.IGVEN->topLevelItemCount(), 0);
    EXPECT_EQ(f.rb[1]->currentIndex(), 1);
    // "x", 99 and the missing items take each factor's default row.
    for (int i = 2; i <= 8; ++i)
        EXPECT_EQ(f.rb[i]->currentIndex(), f.DefaultRischio[i]) << "factor " << i;
    EXPECT_EQ(f.PuntiMostrati(1), f.PuntiRischio[1][1]);
}

TEST_F(OperazioniTest, RiskFactorsStartOnTheDefaultRowAndAreStored)
{
    db().execute("UPDATE TBRIS SET TRDEF = '' WHERE OCOD = '01' AND TRTIPO = 'B2'");
    db().execute("UPDATE TBRIS SET TRDEF = 'Default' WHERE OCOD = '01' AND TRTIPO = 'B2' AND TRCOD IN ('02', '03')");
    db().execute("DELETE FROM TBRIS WHERE OCOD = '01' AND TRTIPO = 'B8'");
    auto &f = apri();
    EXPECT_EQ(f.rb[1]->currentIndex(), 1); // the template marks its second row of B1
    EXPECT_EQ(f.TestoRischio(1), "Compravendita abitazione");
    EXPECT_EQ(f.PuntiMostrati(1), "2");
    EXPECT_EQ(f.rb[2]->currentIndex(), 2); // two marked rows: the later wins
    EXPECT_EQ(f.rb[8]->count(), 0);
    EXPECT_EQ(f.PuntiMostrati(8), "");

    f.rb[3]->setCurrentIndex(4);
    EXPECT_EQ(f.PuntiMostrati(3), "5");
    f.vOPDES->setPlainText("RISCHI");
    ASSERT_TRUE(f.SalvaOperazione());
    const std::string oprb = valore("SELECT OPRB FROM OPERAZIONI");
    EXPECT_EQ(oprb.substr(0, 7), "|1|2|4|");
    EXPECT_EQ(oprb.substr(oprb.size() - 3), "|-1");
}
