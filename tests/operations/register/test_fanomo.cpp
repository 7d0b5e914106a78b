// The operation check list: its fixed texts, one window at a time, ticks
// lost on closing.
#include "fixture.h"
#include "operations/fanomo.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QPushButton>
#include <QTabWidget>

namespace veltest {
namespace {

using vel::FANOMO;

// Plain TEST without the register fixture: there is no database, clock or fake main window here.
TEST(Fanomo, ShowsEveryIndicatorOnItsTab)
{
    FANOMO f;
    EXPECT_EQ(f.windowTitle().toStdString(), "Check List INDICATORI DI ANOMALIA (Operazione)");
    ASSERT_EQ(f.SSTab1->count(), 3);
    EXPECT_EQ(f.SSTab1->tabText(0).toStdString(), "Esecuzione delle operazioni");
    EXPECT_EQ(f.SSTab1->tabText(1).toStdString(), "Mezzi di pagamento utilizzati");
    EXPECT_EQ(f.SSTab1->tabText(2).toStdString(), "Specifici x Affari in mediazione immobiliare");
    // 34 check boxes in all. The cases below check names, tabs and texts, and trailing spaces in
    // the texts must match exactly.
    EXPECT_EQ(f.findChildren<QCheckBox *>().size(), 34);
    struct {
        const char *nome;
        int scheda;
        const char *testo;
    } casi[] = {
        {"Check1", 0, "8. Richiesta di prestazioni o effettuazione di operazioni aventi oggetto ovvero scopo non "
                      "compatibile con il profilo economico-patrimoniale"},
        {"Check2", 0, "8.1. Operazioni che comportano l'impiego di disponibilità che appaiono del tutto sproporzionate "},
        {"Check16", 0, "10.4. Richiesta di concludere l'operazione in fretta e a prescindere da qualsiasi valutazione "
                       "attinente al prezzo."},
        {"Check25", 1, "12.1. Richiesta di accredito delle vincite su conti sempre diversi. "},
        {"Check23", 1, "13. Proposta di regolare  i pagamenti con modalità tali da suscitare il dubbio che si intenda "
                       "frazionare il valore economico dell'operazione"},
        {"Check34", 2, "37. Acquisto e successiva vendita di uno o più immobili in un ristretto arco di tempo, ovvero "
                       "vendita e successivo acquisto, soprattutto se la seconda transazione è effettuata per importi "
                       "molto differenti rispetto alla transazione iniziale."},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        auto *box = f.findChild<QCheckBox *>(c.nome);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text().toStdString(), c.testo);
        // Each box must sit inside the page of its expected tab.
        EXPECT_TRUE(f.SSTab1->widget(c.scheda)->isAncestorOf(box));
    }
    // Tab 2 lists 12.1 (Check25) before 12.2 (Check24) and 13 (Check23).
    auto y = [&](const char *n) { return f.findChild<QCheckBox *>(n)->mapTo(&f, QPoint(0, 0)).y(); };
    // Showing the window and selecting the second tab lays out the boxes, so their positions can
    // be compared. The numbering does not follow the box names.
    f.show();
    f.SSTab1->setCurrentIndex(1);
    EXPECT_LT(y("Check25"), y("Check24"));
    EXPECT_LT(y("Check24"), y("Check23"));
    // The help button stays hidden while the close button shows.
    EXPECT_FALSE(f.CmdHelp->isVisible());
    EXPECT_TRUE(f.CmdChiudi->isVisible());
}

TEST(Fanomo, OneWindowAtATimeAndTicksAreLostOnClosing)
{
    // While a window is open, Mostra returns that same window instead of a new one.
    FANOMO *a = FANOMO::Mostra();
    EXPECT_EQ(FANOMO::Mostra(), a);
    EXPECT_FALSE(a->isModal());
    a->findChild<QCheckBox *>("Check5")->setChecked(true);
    a->CmdChiudi->click();
    // Closing only schedules deletion. Posted deletions are flushed here so that aperta can report
    // no window.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FANOMO::aperta(), nullptr);
    FANOMO *b = FANOMO::Mostra();
    // The new window starts with no ticks and on the first tab.
    EXPECT_FALSE(b->findChild<QCheckBox *>("Check5")->isChecked());
    EXPECT_EQ(b->SSTab1->currentIndex(), 0);
    b->close();
    // Flushed again, so no window outlives this test.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
} // namespace veltest
