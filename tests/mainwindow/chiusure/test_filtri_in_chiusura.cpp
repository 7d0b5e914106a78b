// Lists and archive windows destroyed while the user is in them: the mouse
// over a list's rows (the list loads one row per click through SceltaRiga),
// the focus in a box. The filters watching them see their last events while
// they are half destroyed and must neither call into them nor cast them;
// here the windows are closed as a user closes them, and what runs after is
// checked. The undefined behaviour such a filter had is what
// scripts/sanitize.sh reports when it runs these cases.
#include "common/caricatbris.h"
#include "common/dichiarazioni.h"
#include "customers/editor_anagrafica.h"
#include "customers/f2analista.h"
#include "mainwindow/scelta_riga.h"
#include "operations/f1opera.h"
#include "operations/f4aui.h"
#include "operations/fixture.h"
#include "operations/registrazione.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace veltest {
namespace {

// A click on a row, the mouse left over the list.
void clicSullaRiga(QTreeWidget *lista, int r)
{
    QTreeWidgetItem *riga = lista->topLevelItem(r);
    ASSERT_TRUE(riga);
    QTest::mouseMove(lista->viewport(), lista->visualItemRect(riga).center());
    QTest::mouseClick(lista->viewport(), Qt::LeftButton, Qt::NoModifier, lista->visualItemRect(riga).center());
}

// A list that loads a row per click, destroyed with the mouse over it and
// the focus in it: alone while its window stays, then with its window.
TEST(FiltriInChiusura, AListLoadingItsRowsIsDestroyedUnderTheMouse)
{
    for (bool conFinestra : {false, true}) {
        SCOPED_TRACE(conFinestra ? "with its window" : "alone");
        auto finestra = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(finestra.get());
        auto *lista = new QTreeWidget(finestra.get());
        auto *dopo = new QLineEdit(finestra.get());
        layout->addWidget(lista);
        layout->addWidget(dopo);
        for (int i = 0; i < 3; ++i)
            new QTreeWidgetItem(lista, {QStringLiteral("RIGA %1").arg(i)});
        std::vector<QString> caricate;
        new vel::SceltaRiga(lista, [&](QTreeWidgetItem *r) {
            caricate.push_back(r->text(0));
            return true;
        });
        finestra->resize(400, 300);
        finestra->show();
        finestra->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(finestra.get()));
        clicSullaRiga(lista, 1);
        clicSullaRiga(lista, 2);
        ASSERT_GE(caricate.size(), 2u);
        EXPECT_EQ(caricate[caricate.size() - 2], "RIGA 1");
        EXPECT_EQ(caricate.back(), "RIGA 2");
        lista->setFocus();
        if (conFinestra) {
            finestra.reset();
        } else {
            delete lista;
            QCoreApplication::processEvents();
            QTest::mouseClick(dopo, Qt::LeftButton);
            QTest::keyClicks(dopo, "ancora qui");
            EXPECT_EQ(dopo->text(), "ancora qui");
        }
        QCoreApplication::processEvents();
    }
}

class ArchiviInChiusura : public OperazioniTest {};

// The archive windows with lists and boxes, each closed (destroyed) while
// the mouse rests on its list and the focus is in one of its boxes.
TEST_F(ArchiviInChiusura, ArchiveWindowsClosedWhileInUse)
{
    db().execute("INSERT INTO OPERAZIONI (OCOD, OPROG, OPNUM, OPDATA, OPDATAV, OPDES, OPNATURA, OPSCOPO, OPRB, "
                 "OPANN, OPLOCAZ, OPCDV, OPCDC, OPCDV1D, OPCDC1D, OPAUI, OPAUIDATA) VALUES ('01', 1, '2106401', "
                 "'20210305', '05/03/2021', 'VENDITA APPARTAMENTO', 'Mandato', 'Esigenze di famiglia', "
                 "'|0|0|0|0|0|0|0|0', '0', '0', '|000001', '|000002', '', '', '0', '')");
    struct Caso {
        const char *nome;
        std::function<QWidget *()> apri;
        std::function<QTreeWidget *(QWidget *)> lista;
        std::function<QWidget *(QWidget *)> casella;
    } casi[] = {
        {"F1OPERA", [] { return new vel::F1OPERA; },
         [](QWidget *w) { return static_cast<vel::F1OPERA *>(w)->IGOPE; },
         [](QWidget *w) { return static_cast<QWidget *>(static_cast<vel::F1OPERA *>(w)->vOPDATA); }},
        {"F2ANALISTA", [] { return new vel::F2ANALISTA; },
         [](QWidget *w) { return static_cast<vel::F2ANALISTA *>(w)->findChild<QTreeWidget *>("IGANA"); },
         [](QWidget *w) { return static_cast<QWidget *>(static_cast<vel::F2ANALISTA *>(w)->editor()->varag); }},
        {"F4AUI", [] { return new vel::F4AUI; },
         [](QWidget *w) { return static_cast<vel::F4AUI *>(w)->findChild<QTreeWidget *>("IGR"); },
         [](QWidget *w) { return static_cast<QWidget *>(static_cast<vel::F4AUI *>(w)->editor()->vtmp); }},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        std::unique_ptr<QWidget> w(c.apri());
        w->resize(1280, 760);
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        QTreeWidget *lista = c.lista(w.get());
        ASSERT_TRUE(lista);
        if (lista->topLevelItemCount() > 0)
            clicSullaRiga(lista, 0);
        QWidget *casella = c.casella(w.get());
        ASSERT_TRUE(casella);
        casella->setFocus();
        QTest::keyClicks(casella, "ABC");
        QTest::mouseMove(lista->viewport(), lista->viewport()->rect().center());
        QPointer<QWidget> guardia(casella);
        w.reset();
        QCoreApplication::processEvents();
        EXPECT_TRUE(guardia.isNull());
    }
}

} // namespace
} // namespace veltest
