// The operations window (each of its three tabs), the register window and
// the operation check list, opened as a user meets them on a 1280 x 800
// screen with an agency's long data (company names of 120 characters, long
// descriptions, notes and causals): every window lies inside the area it
// lives in, and every control that shows lies inside its window.
#include "operations/fixture.h"
#include "support/finestra_in_misura.h"

#include "mainwindow/f0.h"
#include "operations/f4aui.h"
#include "operations/fanomo.h"
#include "operations/registrazione.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <string>

using namespace veltest;

namespace {

const QRect kSchermo(0, 0, 1280, 800);

class FinestreAdatteTest : public OperazioniTest {
protected:
    void SetUp() override
    {
        OperazioniTest::SetUp();
        ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), kSchermo) << "the suite's screen is not set";
        // Customers 11..16 with names of 120 characters, their signatory and
        // owners with long names too.
        nomi = veltest::inserisciSocietaLunghe(db(), 60);
        // Thirty operations with long descriptions, two parties a side; the
        // newest (shown first) is a lease.
        for (int i = 1; i <= 30; ++i) {
            char num[8];
            std::snprintf(num, sizeof num, "21064%02d", i);
            inserisci(i, num, "05/03/2021", veltest::testoLungo("VENDITA DI UN COMPLESSO", 250), "|000011|000012",
                      "|000013|000014");
            db().execute("UPDATE OPERAZIONI SET OPCDV1D = ?, OPCDC1D = ?, OPNATURA = 'Mandato', "
                         "OPSCOPO = 'Esigenze di famiglia', OPLOCAZ = ? WHERE OPROG = ?",
                         {nomi[0], nomi[2], i == 30 ? "1" : "0", i});
            db().execute("INSERT INTO REGAUI (OCOD, RPROG, RNUM, OPNUM, RCS, RCSD, RDT, RDTV, RDTI, RDTIV, RIMP, "
                         "RIMPC, RDIV, RTIPOD, RCAU, RTMP, RNOTE, RPRA, RCDV, RCDC, RCDV1D, RCDC1D) VALUES ('01', ?, "
                         "?, ?, ?, ?, '20210305', '05/03/2021', '20210305', '05/03/2021', "
                         "123456789.5, 99999999.99, '242', '0=Normale', '8299 Contratto di LOCAZIONE', ?, ?, "
                         "'ABCDEFGHIJKLMNO', '|000011|000012', '|000013|000014', ?, ?)",
                         {i, num, num, i % 2 ? "0" : "3", i % 2 ? "Mai modificata" : "Sostituita per rettifica", veltest::testoLungo("ASSEGNI CIRCOLARI", 30),
                          veltest::testoLungo("NOTE DELLA REGISTRAZIONE", 200), nomi[0], nomi[2]});
        }
        vel::RegistraFinestreOperazioni();
        vel::RegistraFinestreRegistro();
    }
    void TearDown() override
    {
        if (f0)
            f0->close();
        f0.reset();
        OperazioniTest::TearDown();
    }

    // The main window on the screen with its bars, the archive shown in it.
    QWidget *apriArchivio(const std::string &nome)
    {
        f0 = std::make_unique<vel::F0>();
        f0->MostraBarre(true);
        f0->show();
        QWidget *w = f0->ApriArchivio(nome);
        if (w) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(f0.get()));
        }
        QCoreApplication::processEvents();
        return w;
    }
    // Where an archive window lives: the main window's archive area.
    QRect areaArchivi() const
    {
        const QWidget *v = f0->mdiArea()->viewport();
        return {v->mapToGlobal(QPoint(0, 0)), v->size()};
    }

    std::vector<std::string> nomi;
    std::unique_ptr<vel::F0> f0;
};

} // namespace

TEST_F(FinestreAdatteTest, OperationsWindowFitsOnEveryTab)
{
    auto *f = qobject_cast<vel::F1OPERA *>(apriArchivio("F1OPERA"));
    ASSERT_TRUE(f);
    // The operation shown carries its parties' long names on the print buttons.
    ASSERT_EQ(f->IGVEN->topLevelItemCount(), 2);
    ASSERT_TRUE(f->vOPLOCAZ->isChecked());
    EXPECT_EQ(f->cmdax[7]->text().toStdString(), " Stampa Documenti di " + nomi[0]);

    for (int tab : {1, 2, 3, 1}) {
        SCOPED_TRACE("tab " + std::to_string(tab));
        QTest::mouseClick(f->PB[tab], Qt::LeftButton);
        QCoreApplication::processEvents();
        ASSERT_EQ(f->TabCorrente(), tab) << boxes.lastText();
        const std::vector<std::string> fuori = fuoriMisura(f, areaArchivi());
        EXPECT_TRUE(fuori.empty()) << veltest::elenca(fuori);
        // The controls the issue found out of reach.
        for (QWidget *w : {static_cast<QWidget *>(f->vOPLOCAZ), static_cast<QWidget *>(f->cmdax[10]),
                           static_cast<QWidget *>(f->IGCOM)}) {
            if (w->isVisible()) {
                const QRect r(w->mapTo(f, QPoint(0, 0)), w->size());
                EXPECT_TRUE(f->rect().contains(r)) << w->objectName().toStdString();
            }
        }
    }
}

TEST_F(FinestreAdatteTest, RegisterWindowFitsWithAnnulledRowsShown)
{
    auto *f = qobject_cast<vel::F4AUI *>(apriArchivio("F4AUI"));
    ASSERT_TRUE(f);
    ASSERT_EQ(f->IGR->topLevelItemCount(), 15);
    const std::vector<std::string> fuori = fuoriMisura(f, areaArchivi());
    EXPECT_TRUE(fuori.empty()) << veltest::elenca(fuori);
    f->BRegAnn();
    QCoreApplication::processEvents();
    ASSERT_EQ(f->IGR->topLevelItemCount(), 30);
    const std::vector<std::string> ancora = fuoriMisura(f, areaArchivi());
    EXPECT_TRUE(ancora.empty()) << veltest::elenca(ancora);
}

TEST_F(FinestreAdatteTest, CheckListFitsTheScreenOnEveryTab)
{
    auto *f = qobject_cast<vel::F1OPERA *>(apriArchivio("F1OPERA"));
    ASSERT_TRUE(f);
    QTest::mouseClick(f->PB[2], Qt::LeftButton);
    ASSERT_EQ(f->TabCorrente(), 2);
    vel::WindowRegistry::registerDialog("FANOMO", [](QWidget *padre) { vel::FANOMO::Mostra(padre); });
    QTest::mouseClick(f->cOMMAND6, Qt::LeftButton);
    vel::FANOMO *lista = vel::FANOMO::aperta();
    ASSERT_TRUE(lista);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(lista));
    QTabBar *schede = lista->SSTab1->tabBar();
    for (int i = 0; i < schede->count(); ++i) {
        SCOPED_TRACE("tab " + std::to_string(i + 1));
        QTest::mouseClick(schede, Qt::LeftButton, {}, schede->tabRect(i).center());
        QCoreApplication::processEvents();
        ASSERT_EQ(lista->SSTab1->currentIndex(), i);
        const std::vector<std::string> fuori = fuoriMisura(lista, kSchermo);
        EXPECT_TRUE(fuori.empty()) << veltest::elenca(fuori);
    }
    lista->close();
}
