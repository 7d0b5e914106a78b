// Every window the program registers, opened as a user opens it on a
// 1280 x 800 screen with an agency's long data (names of 120 characters,
// long descriptions and notes): the main window whole inside the screen,
// each archive window inside the main window's area, each dialog inside the
// screen, and every control that shows (on every tab) inside its window.
#include "operations/fixture.h"
#include "support/finestra_in_misura.h"
#include "support/principale_in_prova.h"

#include "agencies/backup.h"
#include "agencies/fsalva.h"
#include "common/fcale.h"
#include "common/fpass.h"
#include "common/ftab.h"
#include "mainwindow/f0.h"
#include "mainwindow/finestre.h"
#include "startup/registro_finestre.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace veltest {

namespace {

// What does not fit in `finestra`, on every page of each of its tab
// widgets; the page is named before the control.
std::vector<std::string> controlla(QWidget *finestra, const QRect &area)
{
    // Pending events are handled first, so the layout of a just-shown window is settled before it
    // is measured.
    QCoreApplication::processEvents();
    std::vector<std::string> fuori = fuoriMisura(finestra, area);
    // A control outside on the page shown first is usually outside on every page, so `visti`
    // records each name once and only new ones get the page prefix: a control first found outside
    // on page 2 is listed as "<tab 2 text>: <control>".
    std::set<std::string> visti(fuori.begin(), fuori.end());
    for (QTabWidget *schede : finestra->findChildren<QTabWidget *>()) {
        // A tab widget hidden inside the window cannot be reached by the user, so its pages are
        // not visited.
        if (!schede->isVisibleTo(finestra))
            continue;
        // The page shown on arrival was measured by the first call, so the loop skips it and the
        // last step restores it; each tab widget is then measured with the others on their
        // starting pages.
        const int prima = schede->currentIndex();
        for (int i = 0; i < schede->count(); ++i) {
            // Disabled pages are skipped because the user cannot open them.
            if (!schede->isTabEnabled(i) || i == prima)
                continue;
            schede->setCurrentIndex(i);
            // After switching pages, events are handled so the new page is laid out before it is
            // measured.
            QCoreApplication::processEvents();
            for (const std::string &n : fuoriMisura(finestra, area))
                if (visti.insert(n).second)
                    fuori.push_back(schede->tabText(i).toStdString() + ": " + n);
        }
        schede->setCurrentIndex(prima);
    }
    return fuori;
}

// A modal window as it was met: its name and what did not fit.
struct Incontro {
    // The window's object name.
    std::string nome;
    // Names of controls outside the area, plus any truncated titles and the frame if it leaves the
    // screen.
    std::vector<std::string> fuori;
};

} // namespace

// Each test starts from an agency 01 whose names, addresses, collaborators, risk description,
// companies, operations and registrations are all at full length, with the main window shown and
// its toolbars on.
class TutteLeFinestre : public OperazioniTest {
protected:
    void SetUp() override
    {
        OperazioniTest::SetUp();
        // The screen must be exactly 1280 x 800 or the test stops here, since every check below
        // measures against it; schermo() then uses the available part, which a taskbar can make
        // smaller.
        ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1280, 800));
        auto &d = vel::dich();
        // The name goes into the declarations as well as the agency's row, so the captions built
        // from dich() carry the 120-character name too.
        d.RagAgenzia = veltest::testoLungo("AGENZIA IMMOBILIARE UNO", 120);
        db().execute("UPDATE AGENZIE SET ORAG = ?, OINDI = ?, OLOCA = ?, OCAP = '00100', OPR = 'RM' WHERE OCOD = '01'",
                     {d.RagAgenzia, veltest::testoLungo("VIA DEI MILLE CENTOVENTICINQUE", 120), veltest::testoLungo("SAN GIOVANNI IN PERSICETO", 60)});
        // Agencies 02 to 09 make the agency list nine rows of long names and long towns.
        for (int i = 2; i <= 9; ++i)
            db().execute("INSERT INTO AGENZIE (OCOD, ORAG, OCF, OPIVA, OLOCA, OPWD) VALUES (?, ?, ?, ?, ?, '')",
                         {"0" + std::to_string(i), veltest::testoLungo("AGENZIA " + std::to_string(i), 120), "01234567890",
                          "01234567890", veltest::testoLungo("CASTELNUOVO DI GARFAGNANA", 60)});
        for (int i = 1; i <= 8; ++i)
            db().execute("INSERT INTO PCOL (OCOD, CCOD, CNOME, CCF, CDATA, CREV, CREVD) VALUES ('01', ?, ?, "
                         "'DLCMRA80E52H501X', '20210305', '0', '')",
                         {std::to_string(i), veltest::testoLungo("COLLABORATORE " + std::to_string(i), 120)});
        db().execute("UPDATE TBRIS SET TRDES = ? WHERE OCOD = '01'", {veltest::testoLungo("DESCRIZIONE DEL VALORE DI RISCHIO", 120)});
        // Only nomi[0] and nomi[2] are used below, as the parties of every operation and
        // registration.
        nomi = veltest::inserisciSocietaLunghe(db(), 120);
        for (int i = 1; i <= 12; ++i) {
            char num[8];
            // The buffer holds the seven digits and the terminating zero: i = 1 gives "2106401", i
            // = 12 gives "2106412".
            std::snprintf(num, sizeof num, "21064%02d", i);
            inserisci(i, num, "05/03/2021", veltest::testoLungo("VENDITA DI UN COMPLESSO", 250), "|000011|000012", "|000013|000014");
            db().execute("UPDATE OPERAZIONI SET OPCDV1D = ?, OPCDC1D = ?, OPLOCAZ = ? WHERE OPROG = ?",
                         {nomi[0], nomi[2], i == 12 ? "1" : "0", i});
            db().execute("INSERT INTO REGAUI (OCOD, RPROG, RNUM, OPNUM, RCS, RCSD, RDT, RDTV, RDTI, RDTIV, RIMP, "
                         "RIMPC, RDIV, RTIPOD, RCAU, RTMP, RNOTE, RPRA, RCDV, RCDC, RCDV1D, RCDC1D) VALUES ('01', ?, "
                         "?, ?, '0', 'Mai modificata', '20210305', '05/03/2021', '20210305', '05/03/2021', "
                         "123456789.5, 99999999.99, '242', '0=Normale', '8299 Contratto di LOCAZIONE', ?, ?, "
                         "'ABCDEFGHIJKLMNO', '|000011|000012', '|000013|000014', ?, ?)",
                         {i, num, num, veltest::testoLungo("ASSEGNI CIRCOLARI", 30), veltest::testoLungo("NOTE DELLA REGISTRAZIONE", 200),
                          nomi[0], nomi[2]});
        }
        // The registry is emptied and filled again, so every test opens windows from the same
        // registrations.
        vel::WindowRegistry::clear();
        vel::RegistraFinestre();
        // The toolbars are turned on before the window is shown, so the measured layout includes
        // them.
        f0 = std::make_unique<vel::F0>();
        f0->MostraBarre(true);
        f0->show();
        // The window must be exposed before anything is measured, so that frameGeometry includes
        // the frame around it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f0.get()));
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        veltest::chiudiTutto(f0);
        OperazioniTest::TearDown();
    }

    // The available geometry leaves out what the desktop reserves, so a window may fit the whole
    // screen and still fail here.
    QRect schermo() const { return QGuiApplication::primaryScreen()->availableGeometry(); }
    // Where an archive window lives: the main window's archive area.
    QRect areaArchivi() const
    {
        const QWidget *v = f0->mdiArea()->viewport();
        // The rectangle is in screen coordinates, at the viewport's top-left corner and with its
        // size: a viewport mapped to (10,90), 1260x680 in size, gives QRect(10,90,1260,680).
        return {v->mapToGlobal(QPoint(0, 0)), v->size()};
    }

    // The archive chosen the way the dispatcher switches to it.
    QWidget *archivio(int id, const char *nome) { return veltest::archivioScelto(*f0, id, nome); }

    // Runs `apri`, which opens a modal window; checks that window once it
    // shows, runs `poi` on it (further checks may be added to the result),
    // and closes it.
    Incontro modale(const std::function<void()> &apri,
                    const std::function<void(QWidget *, Incontro &)> &poi = {})
    {
        Incontro incontro;
        veltest::conModale(apri, [&](QWidget *m) {
            // The name stays empty unless the callback runs, so a window that never opened fails
            // the callers' name check.
            incontro.nome = m->objectName().toStdString();
            incontro.fuori = controlla(m, schermo());
            for (const std::string &t : titoliTagliati(m))
                incontro.fuori.push_back(t);
            // The frame is checked apart from the controls: a frame at -8,-30 sized 1296x860 is
            // reported as "cornice -8,-30 1296x860".
            if (!schermo().contains(m->frameGeometry())) {
                const QRect r = m->frameGeometry();
                incontro.fuori.push_back("cornice " + std::to_string(r.x()) + "," + std::to_string(r.y()) + " "
                                         + std::to_string(r.width()) + "x" + std::to_string(r.height()));
            }
            // `poi` runs after the standard checks, while the window is still open, and may add
            // its own entries.
            if (poi)
                poi(m, incontro);
        });
        return incontro;
    }
    Incontro dialogo(const std::string &nome, QWidget *padre = nullptr,
                     const std::function<void(QWidget *, Incontro &)> &poi = {})
    {
        // Without a parent the dialog opens over the main window.
        return modale([&] { vel::WindowRegistry::openDialog(nome, padre ? padre : f0.get()); }, poi);
    }

    std::vector<std::string> nomi;
    std::unique_ptr<vel::F0> f0;
};

TEST_F(TutteLeFinestre, TheMainWindowLiesWholeInsideTheScreenFrameIncluded)
{
    EXPECT_TRUE(schermo().contains(f0->frameGeometry()))
        << f0->frameGeometry().x() << "," << f0->frameGeometry().y() << " " << f0->frameGeometry().width() << "x"
        << f0->frameGeometry().height();
    // A frame taller than the client area shows the window manager's decorations were measured;
    // without them the containment check above proves little.
    EXPECT_GT(f0->frameGeometry().height(), f0->geometry().height()); // the frame was counted
    // fuoriMisura is called again only to build the failure message.
    EXPECT_TRUE(fuoriMisura(f0.get(), schermo()).empty()) << veltest::elenca(fuoriMisura(f0.get(), schermo()));
}

TEST_F(TutteLeFinestre, TheArchivesCloseBoxClosesTheArchiveOnly)
{
    QWidget *w = archivio(802, "F1OPERA");
    ASSERT_TRUE(w);
    // An archive is shown inside a sub-window of the main window's MDI area, so its parent is that
    // sub-window.
    auto *sotto = qobject_cast<QMdiSubWindow *>(w->parentWidget());
    ASSERT_TRUE(sotto);
    sotto->close(); // its close box
    // Closing deletes the archive later; the deferred deletions are run now, so the lookup that
    // follows finds it gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(f0->archivio("F1OPERA"));
    EXPECT_TRUE(f0->isVisible());
    // The main window's close box closes the archives with it.
    ASSERT_TRUE(archivio(803, "F2ANALISTA"));
    // The main window's close must succeed even with an archive open.
    EXPECT_TRUE(f0->close());
    EXPECT_FALSE(f0->isVisible());
    // After the main window closes, its sub-window list must be empty or its first sub-window
    // hidden.
    EXPECT_TRUE(f0->mdiArea()->subWindowList().isEmpty() || f0->mdiArea()->subWindowList().front()->isHidden());
}

TEST_F(TutteLeFinestre, EveryArchiveWindowFitsTheMainWindowsArea)
{
    // Each archive's dispatcher id with the object name it is looked up by.
    const std::pair<int, const char *> archivi[] = {
        {801, "FAGENZIA"}, {802, "F1OPERA"}, {803, "F2ANALISTA"}, {804, "F4AUI"}};
    for (const auto &[id, nome] : archivi) {
        SCOPED_TRACE(nome);
        QWidget *w = archivio(id, nome);
        ASSERT_TRUE(w) << boxes.lastText();
        // Archives are measured against the MDI viewport, not the screen, because they cannot
        // leave the main window's area.
        const std::vector<std::string> fuori = controlla(w, areaArchivi());
        EXPECT_TRUE(fuori.empty()) << veltest::elenca(fuori);
        EXPECT_TRUE(titoliTagliati(w).empty()) << veltest::elenca(titoliTagliati(w));
    }
}

TEST_F(TutteLeFinestre, EmptyListsShowTheirWholeHeaders)
{
    // A new agency: no collaborators, no risk tables, no customers or
    // operations.
    auto &d = vel::dich();
    // Agency 09 was inserted in SetUp with only its own row, so every list of it is empty and only
    // headers are left to measure.
    d.CodAgenzia = "09";
    d.RagAgenzia = veltest::testoLungo("AGENZIA 9", 120);
    for (const auto &[id, nome] : {std::pair<int, const char *>{801, "FAGENZIA"}, {802, "F1OPERA"},
                                   {803, "F2ANALISTA"}, {804, "F4AUI"}}) {
        SCOPED_TRACE(nome);
        QWidget *w = archivio(id, nome);
        ASSERT_TRUE(w) << boxes.lastText();
        EXPECT_TRUE(titoliTagliati(w).empty()) << veltest::elenca(titoliTagliati(w));
    }
    for (const char *nome : {"FTABCOL", "FTBRIS", "FTBRIS2"}) {
        SCOPED_TRACE(nome);
        const Incontro i = dialogo(nome);
        EXPECT_EQ(i.nome, nome) << boxes.lastText();
        EXPECT_TRUE(i.fuori.empty()) << veltest::elenca(i.fuori);
    }
}

TEST_F(TutteLeFinestre, EveryDialogOfTheMainWindowFitsTheScreen)
{
    // The dialogs are opened while the operations archive is open in the main window.
    ASSERT_TRUE(archivio(802, "F1OPERA"));
    const char *dialoghi[] = {"FTBRIS", "FTBRIS2", "FTABCOL", "FVer", "FStampa", "FUTILE", "F9ANA", "FANOMC",
                              "FANOMO", "FFAS2"};
    for (const char *nome : dialoghi) {
        SCOPED_TRACE(nome);
        const Incontro i = dialogo(nome);
        EXPECT_EQ(i.nome, nome) << boxes.lastText();
        EXPECT_TRUE(i.fuori.empty()) << veltest::elenca(i.fuori);
    }
}

TEST_F(TutteLeFinestre, TheOperationsDialogsFitTheScreen)
{
    QWidget *operazioni = archivio(802, "F1OPERA");
    ASSERT_TRUE(operazioni);
    for (const char *nome : {"F3STAMPA", "FAllegati"}) {
        SCOPED_TRACE(nome);
        // The codes are cleared before each dialog, so neither opens on codes left by the previous
        // one.
        vel::dich().AllegatiCod.clear();
        const Incontro i = dialogo(nome, operazioni);
        EXPECT_EQ(i.nome, nome) << boxes.lastText();
        EXPECT_TRUE(i.fuori.empty()) << veltest::elenca(i.fuori);
    }
}

TEST_F(TutteLeFinestre, BackupAndRestoreFitWithTheRestoreQuestionWhole)
{
    // "S" opens FSalva to save a backup; "R" below opens it to restore one.
    vel::dich().ModoSalva = "S";
    Incontro salva = dialogo("FSalva");
    EXPECT_EQ(salva.nome, "FSalva");
    EXPECT_TRUE(salva.fuori.empty()) << veltest::elenca(salva.fuori);

    // A restore with the file chosen: the agency and the question show.
    const std::filesystem::path file = home.percorso() / "prova.VEL";
    // A real backup of agency 01 is written, so the restore dialog has a file to read and can show
    // the agency in it.
    vel::Salvataggio::ScriviBackup(db(), "01", file, vel::Salvataggio::SeparatoreNormale, false);
    vel::dich().ModoSalva = "R";
    Incontro ripristina = dialogo("FSalva", nullptr, [&](QWidget *m, Incontro &i) {
        auto *f = qobject_cast<vel::FSalva *>(m);
        ASSERT_TRUE(f);
        // The file is set directly instead of through the file picker; ControllaFile must accept
        // it before Label3, the question, is shown.
        f->FileSalva = file.string();
        ASSERT_TRUE(f->ControllaFile()) << boxes.lastText();
        ASSERT_TRUE(f->Label3->isVisible());
        // The dialog is measured again once its layout has grown, and these entries are marked
        // "dopo la scelta".
        for (const std::string &n : controlla(f, schermo()))
            i.fuori.push_back("dopo la scelta: " + n);
    });
    EXPECT_EQ(ripristina.nome, "FSalva");
    EXPECT_TRUE(ripristina.fuori.empty()) << veltest::elenca(ripristina.fuori);
}

TEST_F(TutteLeFinestre, TheSharedDialogsFitTheScreen)
{
    {
        SCOPED_TRACE("FCale");
        const Incontro i = modale([&] {
            // The dialog lives on the stack, and exec() blocks until conModale closes it.
            vel::FCale c(f0.get());
            c.exec();
        });
        EXPECT_EQ(i.nome, "FCale");
        EXPECT_TRUE(i.fuori.empty()) << veltest::elenca(i.fuori);
    }
    {
        SCOPED_TRACE("FPass");
        const Incontro i = modale([&] {
            // The dialog lives on the stack and blocks until conModale closes it.
            vel::FPass p("", f0.get());
            p.exec();
        });
        EXPECT_EQ(i.nome, "FPass");
        EXPECT_TRUE(i.fuori.empty()) << veltest::elenca(i.fuori);
    }
    for (const char *codice : {"ANAOPE", "DIV", "PAESI"}) {
        SCOPED_TRACE(codice);
        // Each of the three codes must give a table, or the case stops before opening anything.
        const std::optional<vel::TabellaRicerca> tabella = vel::Funzioni::ImpostaTabella(codice);
        ASSERT_TRUE(tabella);
        const Incontro i = modale([&] {
            vel::FTAB t(*tabella, f0.get());
            t.exec();
        });
        EXPECT_EQ(i.nome, "FTAB");
        EXPECT_TRUE(i.fuori.empty()) << veltest::elenca(i.fuori);
    }
}

} // namespace veltest
