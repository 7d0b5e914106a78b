// The lines under the boxes of the print dialog and of the check list it
// opens, as the user types into them on a 1280 x 800 screen: a line never
// lies over its own box, a group's title or any other control, whichever of
// its texts it shows, the red ones included.
#include "printing/fixture.h"

#include "mainwindow/finestre.h"
#include "platform/testo_normale.h"
#include "printing/ffas2.h"
#include "printing/registra_stampa.h"
#include "support/finestra_in_misura.h"
#include "support/linee_libere.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <set>
#include <string>

namespace veltest {
namespace {

class LineeStampa : public StampaTest {
protected:
    void SetUp() override
    {
        StampaTest::SetUp();
        vel::WindowRegistry::unregister("FFAS2");
        vel::RegistraFinestreStampa();
    }
    void TearDown() override
    {
        vel::WindowRegistry::unregister("FFAS2");
        StampaTest::TearDown();
    }
};

// The check list opened from the print dialog's button for a customer of
// 120 characters: the line of the name box, in the list's large type, lies
// under the box while the user types, never over the name (nor over the
// heading below it), with its widest texts too: a name longer than the list
// prints, and a letter it cannot print. The date box's line does not cover
// the date or its caption. The list still fits the screen.
TEST_F(LineeStampa, TheCheckListsNameBoxKeepsItsTextInSight)
{
    const QString nome = linee_libere::valoreLungo();
    db().execute("UPDATE ANAGRAFE SET ARAG = ? WHERE ACOD = '000001'", {nome.toStdString()});
    auto d = dialogo("000001");
    d->show();
    d->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
    ASSERT_EQ(d->NomeCli->text(), nome);

    bool vista = false;
    QTimer::singleShot(0, [&] {
        auto *f = qobject_cast<vel::FFAS2 *>(QApplication::activeModalWidget());
        if (!f) {
            ADD_FAILURE() << "la lista non si è aperta";
            return;
        }
        vista = true;
        f->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(f));
        EXPECT_EQ(f->NomeCli->text(), nome);
        const auto fuori = fuoriMisura(f, QRect(0, 0, 1280, 800));
        EXPECT_TRUE(fuori.empty()) << elenca(fuori);

        std::set<std::string> testi;
        EXPECT_GE(LineeNonCopronoNulla(f, &testi), 2);
        EXPECT_TRUE(testi.count(vel::testo::MessaggioCarattere("\u0218"))) << testi.size();

        // A name longer than the list prints whole.
        f->NomeCli->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        QWidget *fuoco = QApplication::focusWidget();
        ASSERT_EQ(fuoco, f->NomeCli);
        QTest::keyClick(fuoco, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(fuoco, QString(900, u'W'));
        const QLabel *l = vel::EtichettaDisponibili(f->NomeCli);
        ASSERT_TRUE(l && l->isVisible());
        EXPECT_EQ(l->text().toStdString().rfind("Troppo lungo di ", 0), 0u) << l->text().toStdString();
        linee_libere::controlla(f, f->NomeCli, l);
        f->reject();
    });
    QTest::mouseClick(d->Command2, Qt::LeftButton);
    EXPECT_TRUE(vista);
}

// The print dialog of a company with a collaborator to choose: the lines of
// the boxes inside the frames " Imposta solo per questa stampa: " and
// "Scegli collaboratore da stampare.. " leave the frames' titles in sight.
TEST_F(LineeStampa, ThePrintDialogsLinesLeaveTheFramesTitlesInSight)
{
    auto d = dialogo("000010");
    d->show();
    d->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
    ASSERT_TRUE(d->FCollaboratore->isVisible());
    EXPECT_GE(LineeNonCopronoNulla(d.get()), 7);
}

// The customer's name in the print dialog: its line lies just under the
// box, whichever of its texts it shows, covering nothing, and the dialog
// still fits the screen.
TEST_F(LineeStampa, TheNameBoxsLineLiesJustUnderIt)
{
    auto d = dialogo("000003");
    d->show();
    d->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
    const auto fuori = fuoriMisura(d.get(), QRect(0, 0, 1280, 800));
    EXPECT_TRUE(fuori.empty()) << elenca(fuori);
    for (const QString &v : {linee_libere::valoreLungo(), linee_libere::valoreLargo(), linee_libere::valoreStraniero()}) {
        SCOPED_TRACE(v.toStdString());
        QTest::mouseClick(d->NomeCli, Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), d->NomeCli);
        QTest::keyClick(d->NomeCli, Qt::Key_A, Qt::ControlModifier);
        digita(d->NomeCli, v);
        const QLabel *l = vel::EtichettaDisponibili(d->NomeCli);
        ASSERT_TRUE(l && l->isVisible());
        const QRect casella = linee_libere::rettangolo(d.get(), d->NomeCli);
        const QRect linea = linee_libere::rettangolo(d.get(), l);
        EXPECT_EQ(linea.top(), casella.bottom() + 1) << l->text().toStdString();
        EXPECT_LT(linea.left(), casella.right());
        linee_libere::controlla(d.get(), d->NomeCli, l);
    }
}

// The customer's name box goes into the file names, the list check and the
// document list: its line judges it there only, for a natural person, a
// company and a customer who signs through a proxy alike. Every document,
// the proxy's signature lines "BIANCHI LUCA (per VERDI ANNA)" included,
// prints the customer's name from the record. With the list check ticked,
// the name of its result file, "ANTITERRORISMO_" & the name & ".PDF", binds
// first: 255 bytes at most. A name too long for it is said to be so, by
// how much, under the box and by the list check, which runs nothing; the
// documents are written all the same.
TEST_F(LineeStampa, TheNameBoxIsJudgedOnlyWhereItGoes)
{
    const struct {
        const char *codice;
        int lettere;         // after "MARIO ROSSI "
        bool controllo;      // the list check ticked
        const char *linea;   // what it says
    } casi[] = {
        {"000001", 140, true, "Spazio nei documenti: ancora circa 84 caratteri"},
        {"000010", 140, true, "Spazio nei documenti: ancora circa 84 caratteri"},
        {"000003", 140, true, "Spazio nei documenti: ancora circa 84 caratteri"},
        {"000001", 140, false, "Spazio nei documenti: ancora circa 760 caratteri"},
        {"000001", 288, true, "Troppo lungo di 64 caratteri per il documento \"Controllo liste ANTITERRORISMO\""},
        {"000001", 288, false, "Spazio nei documenti: ancora circa 600 caratteri"},
    };
    const fs::path programma = programmaLista();
    for (const auto &c : casi) {
        SCOPED_TRACE(std::string(c.codice) + " " + std::to_string(c.lettere) + (c.controllo ? " checked" : ""));
        auto d = dialogo(c.codice);
        d->show();
        d->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
        if (!c.controllo)
            QTest::mouseClick(d->CK[6], Qt::LeftButton, {}, QPoint(8, d->CK[6]->height() / 2));
        ASSERT_EQ(d->CK[6]->isChecked(), c.controllo);
        QTest::mouseClick(d->NomeCli, Qt::LeftButton);
        QTest::keyClick(d->NomeCli, Qt::Key_A, Qt::ControlModifier);
        digita(d->NomeCli, QString::fromUtf8("MARIO ROSSI ") + QString(c.lettere, u'M'));
        const QLabel *l = vel::EtichettaDisponibili(d->NomeCli);
        ASSERT_TRUE(l && l->isVisible());
        EXPECT_EQ(l->text().toStdString(), c.linea);
    }

    // The 300 characters printed with the list check ticked.
    auto d = dialogo("000001");
    for (auto *c : d->CK)
        c->setChecked(false);
    for (int i : {1, 6})
        d->CK[i]->setChecked(true);
    d->show();
    d->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
    QTest::mouseClick(d->NomeCli, Qt::LeftButton);
    QTest::keyClick(d->NomeCli, Qt::Key_A, Qt::ControlModifier);
    digita(d->NomeCli, QString::fromUtf8("MARIO ROSSI ") + QString(288, u'M'));
    boxes.clear();
    QTest::mouseClick(d->cmdApri, Qt::LeftButton);
    ASSERT_EQ(boxes.count(), 1) << boxes.lastText();
    EXPECT_EQ(boxes.lastTitle(), "Controllo ANTITERRORISMO");
    EXPECT_EQ(boxes.lastText(), "Nome dell'anagrafica non utilizzabile per il file di verifica: è troppo lungo di 64 "
                                "caratteri per il nome di un file. Controllo non eseguito.");
    EXPECT_EQ(file(cartellaOperazione()),
              std::vector<std::string>{"VENDITAAPPARTAMENTOVIAROMA-DPF MARIOROSSIMMMMMMMMMM.PDF"});
    EXPECT_TRUE(launcher.eseguiti.empty());
    EXPECT_TRUE(fs::is_regular_file(programma));
}

} // namespace
} // namespace veltest
