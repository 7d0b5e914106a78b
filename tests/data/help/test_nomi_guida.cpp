// The guides against the program: every name the guides give between
// guillemets («Documentazione») is the caption of a menu, command, button,
// tab, frame, label or window the program builds, found by opening every
// window as a user does (tabs switched, the operation's three parts shown,
// the politically exposed person box ticked); and the "?" of the customer's
// politically-exposed-person frame opens its guide, or says where the guide
// is expected.
#include "operations/fixture.h"
#include "support/launcher_registratore.h"
#include "support/principale_in_prova.h"

#include "agencies/backup.h"
#include "agencies/fsalva.h"
#include "customers/editor_anagrafica.h"
#include "customers/f9ana.h"
#include "mainwindow/f0.h"
#include "mainwindow/finestre.h"
#include "startup/registro_finestre.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace veltest {
namespace {

namespace fs = std::filesystem;

// A caption as a user reads it: the blanks around it and doubled inside it
// do not count.
std::string normale(const QString &s)
{
    return s.simplified().toStdString();
}

// The names a guide's text gives: what stands between « and ».
std::vector<std::string> nomiDellaGuida(const fs::path &testo)
{
    std::ifstream in(testo, std::ios::binary);
    std::ostringstream tutto;
    tutto << in.rdbuf();
    const std::string s = tutto.str();
    std::vector<std::string> nomi;
    static const std::regex nome("«([^»]*)»");
    for (std::sregex_iterator i(s.begin(), s.end(), nome), fine; i != fine; ++i)
        nomi.push_back(normale(QString::fromStdString((*i)[1])));
    return nomi;
}

void raccogliAzioni(const QList<QAction *> &azioni, std::set<std::string> &testi)
{
    for (QAction *a : azioni) {
        if (!a->isVisible() || a->isSeparator())
            continue;
        testi.insert(normale(a->text()));
        if (QMenu *m = a->menu())
            raccogliAzioni(m->actions(), testi);
    }
}

// What a window shows now: its title, the captions of its visible
// controls, the texts of its menus and tool bars, its tabs, the items of
// its lists to choose from.
void raccogli(QWidget *finestra, std::set<std::string> &testi)
{
    QCoreApplication::processEvents();
    testi.insert(normale(finestra->windowTitle()));
    for (QWidget *w : finestra->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(finestra))
            continue;
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            testi.insert(normale(b->text()));
        else if (auto *l = qobject_cast<QLabel *>(w))
            testi.insert(normale(l->text()));
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            testi.insert(normale(g->title()));
        else if (auto *c = qobject_cast<QComboBox *>(w)) {
            testi.insert(normale(c->currentText()));
            for (int i = 0; i < c->count(); ++i)
                testi.insert(normale(c->itemText(i)));
        }
        if (auto *t = qobject_cast<QTabWidget *>(w))
            for (int i = 0; i < t->count(); ++i)
                testi.insert(normale(t->tabText(i)));
        if (qobject_cast<QMenuBar *>(w) || qobject_cast<QToolBar *>(w))
            raccogliAzioni(w->actions(), testi);
    }
}

// The same on every page of each of its tab widgets, each page shown as a
// user shows it.
void raccogliOgniScheda(QWidget *finestra, std::set<std::string> &testi)
{
    raccogli(finestra, testi);
    for (QTabWidget *schede : finestra->findChildren<QTabWidget *>()) {
        if (!schede->isVisibleTo(finestra))
            continue;
        const int prima = schede->currentIndex();
        for (int i = 0; i < schede->count(); ++i) {
            if (!schede->isTabEnabled(i) || i == prima)
                continue;
            QTest::mouseClick(schede->tabBar(), Qt::LeftButton, {}, schede->tabBar()->tabRect(i).center());
            raccogli(finestra, testi);
        }
        schede->setCurrentIndex(prima);
    }
}

class NomiGuida : public OperazioniTest {
protected:
    void SetUp() override
    {
        OperazioniTest::SetUp();
        vel::Launcher::setInstance(&launcher);
        inserisci(1, "2106401", "05/03/2021", "VENDITA APPARTAMENTO VIA ROMA 12", "|000001", "|000003");
        vel::WindowRegistry::clear();
        vel::RegistraFinestre();
        f0 = std::make_unique<vel::F0>();
        f0->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f0.get()));
    }
    void TearDown() override
    {
        veltest::chiudiTutto(f0);
        vel::Launcher::setInstance(nullptr);
        OperazioniTest::TearDown();
    }

    // The archive chosen the way the dispatcher switches to it.
    QWidget *archivio(int id, const char *nome) { return veltest::archivioScelto(*f0, id, nome); }

    // Runs `apri`, which opens a modal window; once it shows, `poi` works
    // on it, then it is closed. The window's name, "" when none showed.
    std::string modale(const std::function<void()> &apri, const std::function<void(QWidget *)> &poi)
    {
        return veltest::conModale(apri, poi);
    }
    // What a dialog of the registry shows, opened over `padre`.
    void raccogliDialogo(const std::string &nome, QWidget *padre, std::set<std::string> &testi,
                         const std::function<void(QWidget *)> &prima = {})
    {
        SCOPED_TRACE(nome);
        const std::string aperto = modale([&] { vel::WindowRegistry::openDialog(nome, padre); },
                                          [&](QWidget *m) {
                                              if (prima)
                                                  prima(m);
                                              raccogliOgniScheda(m, testi);
                                          });
        EXPECT_EQ(aperto, nome) << boxes.lastText();
    }

    // Everything the program shows, window by window.
    std::set<std::string> testiDelProgramma()
    {
        std::set<std::string> testi;
        // The start page, then the main window with its bars.
        raccogli(f0.get(), testi);
        f0->MostraBarre(true);
        raccogli(f0.get(), testi);

        for (const auto &[id, nome] : {std::pair<int, const char *>{801, "FAGENZIA"}, {803, "F2ANALISTA"},
                                       {804, "F4AUI"}, {802, "F1OPERA"}}) {
            SCOPED_TRACE(nome);
            QWidget *w = archivio(id, nome);
            EXPECT_TRUE(w) << boxes.lastText();
            if (!w)
                continue;
            raccogliOgniScheda(w, testi);
            // The operation's three parts, each shown by its button.
            for (int i = 1; i <= 3; ++i)
                if (auto *pb = w->findChild<QPushButton *>(QString("PB(%1)").arg(i))) {
                    QTest::mouseClick(pb, Qt::LeftButton);
                    raccogliOgniScheda(w, testi);
                }
        }
        QWidget *operazioni = f0->archivio("F1OPERA");
        for (const char *nome : {"FTBRIS", "FTBRIS2", "FTABCOL", "FVer", "FStampa", "FUTILE", "FANOMC", "FANOMO",
                                 "FFAS2"})
            raccogliDialogo(nome, f0.get(), testi);
        // The customer record, with its politically exposed person data.
        raccogliDialogo("F9ANA", f0.get(), testi, [](QWidget *m) {
            auto *f = qobject_cast<vel::F9ANA *>(m);
            ASSERT_TRUE(f);
            vel::EditorAnagrafica *e = f->editor();
            QTest::mouseClick(e->AnaTab->tabBar(), Qt::LeftButton, {}, e->AnaTab->tabBar()->tabRect(1).center());
            QTest::mouseClick(e->vApep, Qt::LeftButton, {}, QPoint(6, e->vApep->height() / 2));
            EXPECT_TRUE(e->vApep->isChecked());
        });
        for (const char *nome : {"F3STAMPA", "FAllegati"}) {
            vel::dich().AllegatiCod.clear();
            raccogliDialogo(nome, operazioni, testi);
        }
        for (const char *modo : {"S", "R"}) {
            vel::dich().ModoSalva = modo;
            raccogliDialogo("FSalva", f0.get(), testi);
        }
        testi.erase("");
        return testi;
    }

    LauncherRegistratore launcher;
    std::unique_ptr<vel::F0> f0;
};

TEST_F(NomiGuida, EveryNameTheGuidesGiveIsACaptionOfTheProgram)
{
    const std::set<std::string> testi = testiDelProgramma();
    ASSERT_GT(testi.size(), 200u);
    const struct {
        const char *guida;
        fs::path testo;
        std::size_t almeno;
    } guide[] = {{"manuale", VEL_HELP_SOURCE, 90}, {"PEP", VEL_PEP_SOURCE, 6}};
    for (const auto &g : guide) {
        SCOPED_TRACE(g.guida);
        const std::vector<std::string> nomi = nomiDellaGuida(g.testo);
        // The guide names the controls it speaks of (a guide without its
        // marks would check nothing).
        EXPECT_GE(nomi.size(), g.almeno);
        std::string mancanti;
        for (const std::string &n : nomi)
            if (!testi.count(n))
                mancanti += "  «" + n + "»\n";
        EXPECT_TRUE(mancanti.empty()) << "names the program does not show:\n" << mancanti;
    }
}

// ---- The "?" of the politically exposed person frame --------------------------------------

class GuidaPep : public NomiGuida {
protected:
    // The customer record dialog of a new customer, on its "Dati PERSONA
    // FISICA" tab as the user reaches it; a click on the "?".
    void premiPuntoInterrogativo()
    {
        vel::F9ANA f(f0.get());
        f.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
        vel::EditorAnagrafica *e = f.editor();
        QTest::mouseClick(e->AnaTab->tabBar(), Qt::LeftButton, {}, e->AnaTab->tabBar()->tabRect(1).center());
        ASSERT_EQ(e->AnaTab->tabText(e->AnaTab->currentIndex()).toStdString(), "Dati PERSONA FISICA");
        ASSERT_TRUE(e->CmdHpep->isVisible());
        EXPECT_FALSE(e->CmdHpep->toolTip().isEmpty());
        QTest::mouseClick(e->CmdHpep, Qt::LeftButton);
    }
};

TEST_F(GuidaPep, TheQuestionMarkOpensTheShippedGuide)
{
    const fs::path guida = home.percorso() / "Help" / "PEP.pdf";
    fs::create_directories(guida.parent_path());
    fs::copy_file(VEL_PEP_OUTPUT, guida);
    premiPuntoInterrogativo();
    EXPECT_EQ(launcher.aperti, std::vector<std::string>{guida.string()});
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText();

    // No viewer: the user is told where the guide is.
    launcher.esito = {true, 3, {}};
    premiPuntoInterrogativo();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_NE(boxes.lastText().find("Impossibile aprire la guida"), std::string::npos) << boxes.lastText();
    EXPECT_NE(boxes.lastText().find(guida.string()), std::string::npos) << boxes.lastText();
}

TEST_F(GuidaPep, WithoutTheGuideTheButtonSaysWhereItIsExpected)
{
    premiPuntoInterrogativo();
    EXPECT_TRUE(launcher.aperti.empty());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(),
              "La guida non è installata: manca il file " + (home.percorso() / "Help" / "PEP.pdf").string() + ".");
}

} // namespace
} // namespace veltest
