// The register window: list, search, grey rows, confirmation (rewrite or
// rectification), annulment, the hidden unlock and the operation's mark.
#include "fixture.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QTest>

namespace veltest {
namespace {

using vel::F4AUI;

// Adds window-level helpers on top of the shared register fixture.
class FinestraTest : public RegistroTest {
protected:
    // Each call builds a fresh window, which reads the database and ricerca as they are at that
    // moment.
    std::unique_ptr<F4AUI> apri() { return std::make_unique<F4AUI>(); }
    static vel::Registrazione &ed(F4AUI &f) { return *f.editor(); }
    // Selects the list row with that key.
    static void scegli(F4AUI &f, int rprog)
    {
        // Matches on the hidden key column. If no row matches, the selection stays as it was; if
        // several match, the last one wins.
        for (int i = 0; i < f.IGR->topLevelItemCount(); ++i)
            if (f.IGR->topLevelItem(i)->text(F4AUI::ColProg).toInt() == rprog)
                f.IGR->setCurrentItem(f.IGR->topLevelItem(i));
    }
    // Reads the stored state digit of one row by key.
    std::string stato(int rprog) { return valore("SELECT RCS FROM REGAUI WHERE RPROG = ?", {rprog}); }
};

TEST_F(FinestraTest, ListsActiveRowsNewestFirstAndShowsTheSelectedOne)
{
    // One row in each state from 0 to 3, plus an active row of the other agency that must never
    // appear.
    riga(1, "2107701", "0");
    riga(2, "2107801", "1");
    riga(3, "2107601", "2");
    riga(4, "2107501", "3");
    riga(5, "2107901", "0", 1, "", "AG2");
    auto f = apri();
    EXPECT_EQ(vel::dich().FormAttivo, "F4AUI");
    EXPECT_EQ(f->windowTitle().toStdString(),
              "Release 2.7.53 - 25 Novembre 2021 ARCHIVIO AUI COMPLETO Agenzia: AGENZIA UNO");
    // By default only states 0 and 1 of AG1 are listed, so keys 2 and 1 remain, and the first of
    // them fills the detail.
    EXPECT_EQ(colonna(f->IGR, F4AUI::ColNumero), (std::vector<std::string>{"2107801", "2107701"}));
    EXPECT_EQ(colonna(f->IGR, F4AUI::ColRegistrazione)[0], "18/03/2021");
    EXPECT_EQ(colonna(f->IGR, F4AUI::ColImporto)[0], "1.000,00");
    EXPECT_TRUE(f->IGR->isColumnHidden(F4AUI::ColProg));
    EXPECT_TRUE(f->IGR->isColumnHidden(F4AUI::ColCDS));
    EXPECT_EQ(testo(ed(*f).VRPROG), "2");
    EXPECT_EQ(testo(ed(*f).vOPNUM), "2107701");
    // The combo's text carries a trailing space that the stored causal lacks.
    EXPECT_EQ(ed(*f).VCAU->currentText().toStdString(), "8202 Contratto DEFINITIVO ");
    EXPECT_EQ(ed(*f).IGVEN1->topLevelItem(0)->text(0).toStdString(), "ROSSI MARIO");
    EXPECT_EQ(ed(*f).IGCOM1->headerItem()->text(0).toStdString(), "Compratori");
    EXPECT_EQ(vel::dich().UltimoNumero, "2107801");

    // Annulled and replaced rows only with the toggle, grey with an icon.
    f->BRegAnn();
    // The toggle adds the annulled and replaced rows, giving four; the AG2 row is still left out.
    ASSERT_EQ(f->IGR->topLevelItemCount(), 4);
    for (int i = 0; i < 4; ++i) {
        auto *it = f->IGR->topLevelItem(i);
        // A state of 2 or more (annulled or replaced) must carry both the grey background and the
        // icon; rows in states 0 and 1 must carry neither.
        const bool grigia = it->text(F4AUI::ColCDS).toInt() >= 2;
        EXPECT_EQ(it->background(5).color() == QColor(0x80, 0x80, 0x80), grigia) << i;
        EXPECT_EQ(!it->icon(F4AUI::ColNumero).isNull(), grigia) << i;
    }
    // A second call toggles back to active rows only.
    f->BRegAnn();
    EXPECT_EQ(f->IGR->topLevelItemCount(), 2);
}

// A click on a date column's header sorts by date whatever form the date
// was stored in (a missing one counts as the oldest): oldest first, then at
// the next click newest first, then oldest first again; a new list comes
// in the query's order and the next click sorts oldest first again.
TEST_F(FinestraTest, HeaderClickSortsTheDateColumnsByDate)
{
    // Each row stores its dates in a different form: yyyymmdd, dd/mm/yyyy, missing, and an
    // impossible month 13.
    const struct {
        int rprog;
        const char *rdt, *rdti;
    } righe[] = {
        {1, "20210318", "20210310"},
        {2, "20201231", "20211105"},
        {3, "15/01/2022", "20200101"},
        {4, nullptr, "20211399"},
    };
    for (const auto &r : righe) {
        // Amounts are key times 1000.5, so key 4 gives 4002, which is shown as 4.002,00.
        riga(r.rprog, "21077" + std::to_string(10 + r.rprog), "0", 1000.5 * r.rprog);
        db().execute("UPDATE REGAUI SET RDT = ?, RDTI = ? WHERE RPROG = ?",
                     {r.rdt ? vel::db::Value(r.rdt) : vel::db::Value(), r.rdti, r.rprog});
    }
    auto f = apri();
    f->resize(1200, 700);
    f->show();
    QHeaderView *testata = f->IGR->header();
    const auto clic = [&](int c) {
        QTest::mouseClick(testata->viewport(), Qt::LeftButton, {},
                          QPoint(testata->sectionViewportPosition(c) + 5, testata->height() / 2));
    };
    // Before any click, rows come in the query's order (keys 4, 3, 2, 1). The shown text turns a
    // yyyymmdd value into dd/mm/yyyy and the other way round, and a missing date shows empty.
    EXPECT_EQ(colonna(f->IGR, F4AUI::ColRegistrazione),
              (std::vector<std::string>{"", "20220115", "31/12/2020", "18/03/2021"}));
    EXPECT_EQ(colonna(f->IGR, F4AUI::ColImporto)[0], "4.002,00");
    EXPECT_EQ(f->IGR->topLevelItem(0)->textAlignment(F4AUI::ColImporto), int(Qt::AlignRight | Qt::AlignVCenter));

    // Ascending by date: 4 (missing, oldest), then 2 (end of 2020), 1 (March 2021) and 3 (January
    // 2022). Descending is the exact reverse.
    const std::vector<std::string> crescente{"4", "2", "1", "3"}, decrescente{"3", "1", "2", "4"};
    clic(F4AUI::ColRegistrazione);
    EXPECT_EQ(colonna(f->IGR, F4AUI::ColProg), crescente);
    clic(F4AUI::ColRegistrazione);
    EXPECT_EQ(colonna(f->IGR, F4AUI::ColProg), decrescente);
    clic(F4AUI::ColRegistrazione);
    EXPECT_EQ(colonna(f->IGR, F4AUI::ColProg), crescente);
    // A first click on another date column sorts it oldest first. The value with month 13 lands
    // after every valid date of the same year.
    clic(F4AUI::ColOperazione);
    EXPECT_EQ(colonna(f->IGR, F4AUI::ColOperazione),
              (std::vector<std::string>{"01/01/2020", "10/03/2021", "05/11/2021", "99/13/2021"}));
    clic(F4AUI::ColOperazione);
    // The second click on that column reverses it: keys 4, 2, 1, 3.
    EXPECT_EQ(colonna(f->IGR, F4AUI::ColProg), (std::vector<std::string>{"4", "2", "1", "3"}));

    // Reloading discards the sort and shows the query's order. The next click on the operation
    // column sorts ascending again, even though its last sort was descending.
    f->Lista();
    EXPECT_EQ(colonna(f->IGR, F4AUI::ColProg), (std::vector<std::string>{"4", "3", "2", "1"}));
    clic(F4AUI::ColOperazione);
    EXPECT_EQ(colonna(f->IGR, F4AUI::ColProg), (std::vector<std::string>{"3", "1", "2", "4"}));
}

TEST_F(FinestraTest, EmptyRegisterShowsEmptyList)
{
    auto f = apri();
    // An empty register raises no message box.
    EXPECT_EQ(f->IGR->topLevelItemCount(), 0);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(FinestraTest, ListShowsWholeHeadersAndValuesWhateverTheRowCount)
{
    // The width a text needs in a list: its advance and the margins around it.
    auto serve = [](const QTreeWidget *l, const QString &t, const QFont &font) {
        return QFontMetrics(font).horizontalAdvance(t) + 2 * l->style()->pixelMetric(QStyle::PM_HeaderMargin);
    };
    // Every visible column must be wide enough for its whole header text.
    auto titoliInteri = [&](const QTreeWidget *l) {
        for (int c = 0; c < l->columnCount(); ++c) {
            if (!l->isColumnHidden(c)) {
                EXPECT_GE(l->columnWidth(c), serve(l, l->headerItem()->text(c), l->header()->font()))
                    << l->headerItem()->text(c).toStdString();
            }
        }
    };
    {
        SCOPED_TRACE("empty");
        auto f = apri();
        f->resize(1200, 680);
        f->show();
        ASSERT_EQ(f->IGR->topLevelItemCount(), 0);
        EXPECT_TRUE(f->IGR->isColumnHidden(F4AUI::ColProg));
        EXPECT_TRUE(f->IGR->isColumnHidden(F4AUI::ColCDS));
        titoliInteri(f->IGR);
    }
    SCOPED_TRACE("with rows");
    // Very large amounts in states 3 and 1. The toggle is needed so the state-3 row is listed at
    // all.
    riga(1, "2107701", "3", 123456789.5);
    riga(2, "2107702", "1", 99999999.99);
    auto f = apri();
    f->BRegAnn();
    ASSERT_EQ(f->IGR->topLevelItemCount(), 2);
    titoliInteri(f->IGR);
    for (int r = 0; r < 2; ++r) {
        const QTreeWidgetItem *it = f->IGR->topLevelItem(r);
        for (int c : {F4AUI::ColImporto, F4AUI::ColStato, F4AUI::ColRegistrazione}) {
            EXPECT_GE(f->IGR->columnWidth(c), serve(f->IGR, it->text(c), it->font(c))) << it->text(c).toStdString();
        }
    }
    // Row 1 is key 1, so this checks the thousands separators and the two decimals of the widest
    // amount.
    EXPECT_EQ(f->IGR->topLevelItem(1)->text(F4AUI::ColImporto), "123.456.789,50");
    // The two calendar buttons beside the dates show their picture.
    for (QPushButton *b : {ed(*f).rdt, ed(*f).rdti})
        EXPECT_TRUE(!b->text().trimmed().isEmpty() || !b->icon().isNull()) << b->objectName().toStdString();
}

TEST_F(FinestraTest, SearchFiltersOnTheSearchTextAndTypedTextStaysAValue)
{
    riga(1, "2107701", "0", 1000, "2107701ROSSI MARIO");
    riga(2, "2107702", "0", 1000, "2107702VERDI 50%_OFF");
    riga(3, "2107703", "0", 1000);  // no search text
    // Each text opens a new window. Matching ignores case, and % and _ are only matched literally,
    // so they find only the row whose search text holds them.
    struct {
        const char *testo;
        std::vector<std::string> numeri;
    } casi[] = {
        {"Cerca...  ", {"2107703", "2107702", "2107701"}},
        {"rossi", {"2107701"}},
        {"50%_", {"2107702"}},
        {"%", {"2107702"}},
        {"_", {"2107702"}},
        {"' OR '1'='1", {}},
        {"", {"2107702", "2107701"}},
    };
    // The first text lists all three rows, including the one with no search text. The empty text
    // lists only rows that have one.
    for (const auto &c : casi) {
        SCOPED_TRACE(c.testo);
        ricerca = c.testo;
        auto f = apri();
        EXPECT_EQ(colonna(f->IGR, F4AUI::ColNumero), c.numeri);
    }
}

TEST_F(FinestraTest, NewlyConfirmedRegistrationIsFoundBySearch)
{
    // A registration saved from the operation's tab gets a search text that holds the buyer's
    // name, which the search then finds.
    vel::Registrazione tab(vel::Registrazione::Uso::Operazioni);
    tab.ImpostaPredefiniti("2107701", "18/03/2021", false);
    scrivi(tab.vimp, "1.000,00");
    scrivi(tab.vtmp, "BONIFICO");
    ASSERT_TRUE(tab.ControllaAUI());
    ASSERT_TRUE(tab.RegistraDaOperazione({"2107701", 3, "|000001", "|000002", "ROSSI MARIO", "VERDI ANNA"}));
    ricerca = "VERDI";
    auto f = apri();
    EXPECT_EQ(colonna(f->IGR, F4AUI::ColNumero), (std::vector<std::string>{"2107701"}));
}

TEST_F(FinestraTest, ChangedAmountRectifiesAndOtherChangesRewriteInPlace)
{
    riga(1, "2107701", "0");
    auto f = apri();
    auto &r = ed(*f);

    // Notes only: rewritten in place, still "0".
    scrivi(r.vnote, "NOTA");
    // A change that leaves the amount alone rewrites the row in place and keeps its state at 0.
    f->Conferma();
    EXPECT_EQ(conta("SELECT COUNT(*) FROM REGAUI"), 1);
    EXPECT_EQ(stato(1), "0");
    EXPECT_EQ(valore("SELECT RNOTE FROM REGAUI WHERE RPROG = 1"), "NOTA");
    EXPECT_EQ(boxes.lastText(), "Registrazione AUI confermata");

    // A changed amount rectifies: the list and the detail show the
    // substitute in place of the replaced row.
    scrivi(r.vimp, "2.000,00");
    // A new amount leaves the old row as state 3 and writes a substitute in state 1 under a new
    // key. The window then lists and shows only the substitute.
    f->Conferma();
    const int nuovo = static_cast<int>(db().open("SELECT RPROG FROM REGAUI WHERE RCS = '1'").field(0).toInt());
    EXPECT_NE(nuovo, 1);
    EXPECT_EQ(stato(1), "3");
    EXPECT_EQ(colonna(f->IGR, F4AUI::ColProg), (std::vector<std::string>{std::to_string(nuovo)}));
    EXPECT_EQ(testo(r.VRPROG), std::to_string(nuovo));
    EXPECT_EQ(testo(r.vcsd), "Sostitutiva");
    EXPECT_EQ(testo(r.vcsdt), "18/03/2021");
    EXPECT_EQ(colonna(f->IGR, F4AUI::ColStato), std::vector<std::string>{"Sostitutiva"});
}

TEST_F(FinestraTest, MaintenanceModeRewritesOnceThenRectifiesAgain)
{
    riga(1, "2107701", "0");
    auto f = apri();
    // Maintenance mode lets one amount change rewrite the row in place. The flag is then cleared,
    // so the next change rectifies and adds a second row.
    vel::dich().ModoManutenzione = true;
    scrivi(ed(*f).vimp, "5,00");
    f->Conferma();
    EXPECT_EQ(conta("SELECT COUNT(*) FROM REGAUI"), 1);
    // The typed 5,00 is stored as the number 5.
    EXPECT_EQ(valore("SELECT RIMP FROM REGAUI WHERE RPROG = 1"), "5");
    EXPECT_FALSE(vel::dich().ModoManutenzione);
    scrivi(ed(*f).vimp, "6,00");
    f->Conferma();
    EXPECT_EQ(conta("SELECT COUNT(*) FROM REGAUI"), 2);
}

TEST_F(FinestraTest, RowsSharingANumberAreKeptApart)
{
    // A replaced row and its substitute share the number; the window edits
    // and annuls only the row shown.
    riga(1, "2107701", "3", 1000);
    riga(2, "2107701", "1", 2000);
    auto f = apri();
    ASSERT_EQ(testo(ed(*f).VRPROG), "2");
    scrivi(ed(*f).vnote, "SOLO LA 2");
    f->Conferma();
    EXPECT_EQ(stato(1), "3");
    EXPECT_EQ(valore("SELECT RIMP FROM REGAUI WHERE RPROG = 1"), "1000");
    EXPECT_EQ(valore("SELECT COALESCE(RNOTE, '') FROM REGAUI WHERE RPROG = 1"), "");
    EXPECT_EQ(stato(2), "0");

    // The toggle lists the state-3 row, so scegli can select it and annul it alone.
    f->BRegAnn();
    scegli(*f, 1);
    ASSERT_EQ(testo(ed(*f).VRPROG), "1");
    boxes.answerNext(vel::vbYes);
    f->Elimina();
    EXPECT_EQ(stato(1), "2");
    EXPECT_EQ(stato(2), "0");
}

TEST_F(FinestraTest, AnnulmentAsksAndMarksTheRowAnnulled)
{
    riga(1, "2107701", "0");
    auto f = apri();
    const std::string prima = fotografia();
    // Answering No must leave every row exactly as the snapshot taken before.
    boxes.answerNext(vel::vbNo);
    f->Elimina();
    EXPECT_EQ(boxes.lastText(), "Confermi la eliminazione della registrazione \r\n \r\nNumero 2107701 del 18/03/2021?");
    EXPECT_EQ(boxes.lastTitle(), "Richiesta conferma");
    EXPECT_EQ(boxes.last().buttons, vel::vbYesNo);
    EXPECT_EQ(fotografia(), prima);

    boxes.answerNext(vel::vbYes);
    f->Elimina();
    // Annulment stores state 2, its text and the clock's date in the same row.
    EXPECT_EQ(valore("SELECT RCS || RCSD || RCSDT FROM REGAUI WHERE RPROG = 1"), "2Annullata18/03/2021");
    // The annulled row leaves the default list, which is now empty.
    EXPECT_EQ(f->IGR->topLevelItemCount(), 0);
    // The operation itself is not annulled.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM OPERAZIONI WHERE OPANN = '1'"), 0);
}

TEST_F(FinestraTest, HiddenUnlockAndTypedNumberStayValues)
{
    riga(1, "2107701", "0");
    riga(2, "2107702", "0");
    auto f = apri();
    scegli(*f, 1);
    auto &r = ed(*f);
    // Number, date and operation number start locked.
    EXPECT_FALSE(r.VDT->isEnabled());
    EXPECT_FALSE(r.VNUM->isEnabled());
    EXPECT_FALSE(r.vOPNUM->isEnabled());
    auto doppioClic = [](QWidget *w) {
        QMouseEvent ev(QEvent::MouseButtonDblClick, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                       Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &ev);
    };
    // A double click on this label leaves the fields locked. Only the next label's double click
    // unlocks all three.
    doppioClic(r.findChild<QLabel *>("ll(45)"));
    EXPECT_FALSE(r.VDT->isEnabled());
    doppioClic(r.findChild<QLabel *>("ll(46)"));
    EXPECT_TRUE(r.VDT->isEnabled());
    EXPECT_TRUE(r.VNUM->isEnabled());
    EXPECT_TRUE(r.vOPNUM->isEnabled());

    // A number typed with quotes changes only the row shown.
    scrivi(r.VNUM, "x' OR '1'='1");
    f->Conferma();
    // The quoted text is stored literally, and row 2 and the row count are untouched.
    EXPECT_EQ(valore("SELECT RNUM FROM REGAUI WHERE RPROG = 1"), "x' OR '1'='1");
    EXPECT_EQ(valore("SELECT RNUM FROM REGAUI WHERE RPROG = 2"), "2107702");
    EXPECT_EQ(conta("SELECT COUNT(*) FROM REGAUI"), 2);

    // Leaving the unlocked date renumbers it from the date.
    scrivi(r.VDT, "01/04/2021");
    QFocusEvent esce(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(r.VDT, &esce);
    // The expected number fits the other rows' pattern: two-digit year, then day of year (31 + 28
    // + 31 + 1 = 91), then 01.
    EXPECT_EQ(testo(r.VNUM), "2109101");
}

TEST_F(FinestraTest, ConfirmationMarksTheOperationByItsNumber)
{
    riga(1, "2107701", "0");
    db().execute("UPDATE REGAUI SET RDT = '20210320', RDTV = '20/03/2021' WHERE RPROG = 1");
    auto f = apri();
    f->Conferma();
    // The operation found by number 3's OPNUM gets the flag 1 followed by the registration's own
    // date in both forms, not the clock's date.
    EXPECT_EQ(valore("SELECT OPAUI || OPAUIDATA || OPAUIDATAV FROM OPERAZIONI WHERE OPROG = 3"), "12021032020/03/2021");
}

TEST_F(FinestraTest, FailedRectificationIsToldAndTheRowShownStays)
{
    riga(1, "2107701", "0");
    auto f = apri();
    bool fatto = false;
    // failAtStatement(n) makes the nth statement fail. n rises until a save gets through, so each
    // step of the rectification is made to fail once.
    for (int n = 1; n < 40 && !fatto; ++n) {
        SCOPED_TRACE(n);
        // The row read whole, then shown, as the list's choice does.
        const auto letta = ed(*f).LeggiRiga(1);
        // Each attempt rereads and reshows the stored row, so it starts from the database rather
        // than from what a failed try left on screen.
        ASSERT_TRUE(letta);
        ed(*f).MostraRiga(*letta);
        scrivi(ed(*f).vimp, "3.000,00");
        ASSERT_TRUE(ed(*f).ControllaAUI());
        boxes.clear();
        db().failAtStatement(n);
        const auto esito = ed(*f).RegistraDaRegistro();
        // Failure is switched off before the checks, so the test's own queries run normally.
        db().failAtStatement(0);
        // A failed attempt must show an error, never the confirmation, and keep key 1 on screen.
        if (esito == vel::Registrazione::Esito::Errore) {
            EXPECT_EQ(boxes.lastTitle(), "Errore");
            EXPECT_FALSE(boxes.anyContains("Registrazione AUI confermata"));
            EXPECT_EQ(testo(ed(*f).VRPROG), "1");
        } else {
            ASSERT_EQ(esito, vel::Registrazione::Esito::Rettificata);
            fatto = true;
        }
    }
    EXPECT_TRUE(fatto);
    // After all the failed attempts there is exactly one substitute, and the original row is
    // replaced once.
    EXPECT_EQ(stato(1), "3");
    EXPECT_EQ(conta("SELECT COUNT(*) FROM REGAUI WHERE RCS = '1'"), 1);
}

TEST_F(FinestraTest, RegisteredWithTheMainWindow)
{
    // Cleared before and after, so registrations from other tests neither help nor leak.
    vel::WindowRegistry::clear();
    vel::RegistraFinestreRegistro();
    EXPECT_TRUE(vel::WindowRegistry::hasArchive("F4AUI"));
    EXPECT_TRUE(vel::WindowRegistry::hasDialog("FANOMO"));
    std::unique_ptr<QWidget> w(vel::WindowRegistry::createArchive("F4AUI", nullptr));
    // The archive the registry creates for F4AUI is an ArchiveWindow.
    EXPECT_NE(dynamic_cast<vel::ArchiveWindow *>(w.get()), nullptr);
    vel::WindowRegistry::clear();
}

} // namespace
} // namespace veltest
