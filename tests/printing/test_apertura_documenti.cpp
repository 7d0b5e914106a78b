// A print run opens its documents without ever waiting on the viewer: a
// viewer that stays in the foreground holds neither the run nor the window
// and is never told as a failure, an opener that fails is still told once
// the run ends, or when it gives up if that is later (the window given back
// meanwhile) in one box for the run however their ends are spread, with no
// program for PDF files nothing is started and the run says so at once (the
// desktop asked once for the run, the window going on meanwhile), every
// opener is reaped; and opening the folder is offered only where a program
// is registered for folders.
#include "printing/fixture.h"
#include "printing/ffas2.h"
#include "support/apritore_finto.h"

#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <fstream>

namespace veltest {
namespace {

using namespace std::chrono_literals;

class AperturaDocumentiTest : public StampaTest {
protected:
    void TearDown() override
    {
        vel::Launcher::setInstance(nullptr);
        StampaTest::TearDown();
    }
    // Prints the ticked boxes for the party through the dialog's button;
    // true when the dialog closed.
    bool stampa(const std::string &codice, std::initializer_list<int> spunte)
    {
        return stampaSpuntati(codice, spunte, true);
    }
    // The three documents of a run, in the order they are written.
    std::vector<std::string> documenti() const
    {
        return {(cartellaOperazione() / dpf).string(), (cartellaOperazione() / sar).string(),
                (cartellaOperazione() / ip).string()};
    }
    // What the openers were given, in the order of the documents (openers
    // that run side by side note themselves in any order).
    std::vector<std::string> bersagli(const std::vector<ApritoreFinto::Avvio> &avvii) const
    {
        std::vector<std::string> out;
        for (const std::string &d : documenti())
            for (const auto &a : avvii)
                if (a.bersaglio == d)
                    out.push_back(d);
        if (out.size() != avvii.size())
            out.push_back("? " + std::to_string(avvii.size()) + " avvii");
        return out;
    }

    const std::string dpf = "VENDITAAPPARTAMENTOVIAROMA-DPF ROSSIMARIO.PDF";
    const std::string sar = "VENDITAAPPARTAMENTOVIAROMA-SAR ROSSIMARIO.PDF";
    const std::string ip = "VENDITAAPPARTAMENTOVIAROMA-IP ROSSIMARIO.PDF";
    // What the run says of its three documents that did not open, and why.
    std::string nonAperti(const std::string &motivo)
    {
        return "I documenti\n" + dpf + "\n" + sar + "\n" + ip + "\nsono stati scritti nella cartella\n" +
               cartellaOperazione().string() + "\nma non è stato possibile aprirli: " + motivo;
    }
    static constexpr const char *kNessunProgramma = "sul computer non è installato un programma per questo tipo di file.";
    static constexpr const char *kNonRiuscito = "il programma di apertura non è riuscito a completare l'operazione.";
};

TEST_F(AperturaDocumentiTest, AViewerInTheForegroundHoldsNeitherTheRunNorTheWindow)
{
    ApritoreFinto viewer(ApritoreFinto::Resta);
    vel::Launcher reale({viewer.programma(), "/nonexistent/xdg-mime", 1500ms});
    vel::Launcher::setInstance(&reale);
    // The window's own timers go on while the run ends.
    QTimer timer;
    int giri = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++giri; });
    timer.start(20);

    EXPECT_TRUE(stampa("000001", {1, 4, 5}));
    timer.stop();

    // Every document was written and handed to its own opener, and every
    // opener is still showing its document: the run waited on none.
    const auto avvii = viewer.attendiAvvii(3);
    EXPECT_EQ(bersagli(avvii), documenti());
    for (const auto &a : avvii) {
        SCOPED_TRACE(a.bersaglio);
        EXPECT_TRUE(fs::exists(a.bersaglio));
        EXPECT_TRUE(ApritoreFinto::inCorso(a.pid));
    }
    EXPECT_GT(giri, 5);
    // A viewer still open counts as opened: nothing to say.
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText();

    // The user closes the viewers: each is reaped, and nothing is said then
    // either.
    viewer.terminaTutti();
    EXPECT_TRUE(nessunoZombie());
    QTest::qWait(200);
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
}

TEST_F(AperturaDocumentiTest, OpenersThatGiveUpLateAreToldInOneBoxOnceTheWindowIsBack)
{
    ApritoreFinto tardi(ApritoreFinto::FallisceDopo, 3);
    vel::Launcher reale({tardi.programma(), "/nonexistent/xdg-mime", 1500ms});
    vel::Launcher::setInstance(&reale);

    // The run ends and the dialog closes while every opener still tries.
    EXPECT_TRUE(stampa("000001", {1, 4, 5}));
    const auto avvii = tardi.attendiAvvii(3);
    EXPECT_EQ(bersagli(avvii), documenti());
    for (const auto &a : avvii)
        EXPECT_TRUE(ApritoreFinto::inCorso(a.pid)) << a.bersaglio;
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText();

    // They give up: one box names the documents and their folder, in the
    // words said of an opener that fails at once.
    tardi.concludi();
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.count() > 0; }, 60000));
    EXPECT_TRUE(nessunoZombie());
    QTest::qWait(200);
    ASSERT_EQ(boxes.count(), 1) << boxes.lastText();
    EXPECT_EQ(boxes.last().title, "Stampa Documenti");
    EXPECT_EQ(boxes.last().buttons, vel::vbOKOnly);
    EXPECT_EQ(boxes.lastText(), nonAperti(kNessunProgramma));
}

TEST_F(AperturaDocumentiTest, WithNoProgramForPdfFilesNothingIsStartedAndTheRunSaysSoAtOnce)
{
    ApritoreFinto viewer(ApritoreFinto::Resta);
    QueryMimeFinta query; // names no program, for PDF files or folders
    vel::Launcher reale({viewer.programma(), query.programma(), 1500ms});
    vel::Launcher::setInstance(&reale);

    EXPECT_TRUE(stampa("000001", {1, 4, 5}));
    ASSERT_EQ(boxes.count(), 1) << boxes.lastText();
    EXPECT_EQ(boxes.last().buttons, vel::vbOKOnly);
    EXPECT_EQ(boxes.lastText(), nonAperti(kNessunProgramma));
    for (const auto &d : documenti())
        EXPECT_TRUE(fs::exists(d)) << d;
    EXPECT_TRUE(viewer.avvii().empty());
    const auto domande = query.domande();
    EXPECT_NE(std::find(domande.begin(), domande.end(), "query default application/pdf"), domande.end());
}

TEST_F(AperturaDocumentiTest, ARunAsksTheDesktopOnceWhileTheWindowGoesOn)
{
    ApritoreFinto viewer(ApritoreFinto::Resta);
    QueryMimeFinta query; // names no program, for PDF files or folders
    vel::Launcher reale({viewer.programma(), query.programma(), 1500ms});
    vel::Launcher::setInstance(&reale);
    // The desktop keeps its answers waiting; the window's timers go on
    // meanwhile, and the third lets it answer.
    query.trattieni();
    QTimer timer;
    int giri = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (++giri == 3)
            query.rilascia();
    });
    timer.start(20);

    EXPECT_TRUE(stampa("000001", {1, 4, 5}));
    timer.stop();
    EXPECT_GE(giri, 3);
    ASSERT_EQ(boxes.count(), 1) << boxes.lastText();
    EXPECT_EQ(boxes.lastText(), nonAperti(kNessunProgramma));
    EXPECT_TRUE(viewer.avvii().empty());
    // Asked once for the run's three documents.
    const auto domande = query.domande();
    EXPECT_EQ(std::count(domande.begin(), domande.end(), "query default application/pdf"), 1);
    EXPECT_EQ(std::count_if(domande.begin(), domande.end(),
                            [](const std::string &d) { return d.rfind("query filetype ", 0) == 0; }),
              1)
        << ::testing::PrintToString(domande);
}

TEST_F(AperturaDocumentiTest, ARunsFailuresComeInOneBoxHoweverTheirEndsAreSpread)
{
    ApritoreFinto tardi(ApritoreFinto::FallisceDopo, 3);
    // Nothing is taken for a viewer that stays while the test lasts.
    vel::Launcher reale({tardi.programma(), "/nonexistent/xdg-mime", 300ms, std::chrono::milliseconds(600000)});
    vel::Launcher::setInstance(&reale);

    // The first document's opener fails within its grace period; the run
    // ends and the dialog closes while the others still try.
    tardi.concludi(dpf);
    EXPECT_TRUE(stampa("000001", {1, 4, 5}));
    const auto avvii = tardi.attendiAvvii(3);
    EXPECT_EQ(bersagli(avvii), documenti());
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText();

    // They give up one at a time: nothing is said until the last has.
    tardi.concludi(sar);
    for (const auto &a : avvii)
        if (fs::path(a.bersaglio).filename() == sar) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !ApritoreFinto::inCorso(a.pid); }, 60000));
        }
    QTest::qWait(300);
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
    tardi.concludi(ip);
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.count() > 0; }, 60000));
    EXPECT_TRUE(nessunoZombie());
    QTest::qWait(200);
    ASSERT_EQ(boxes.count(), 1) << boxes.lastText();
    EXPECT_EQ(boxes.last().title, "Stampa Documenti");
    EXPECT_EQ(boxes.lastText(), nonAperti(kNessunProgramma));
}

TEST_F(AperturaDocumentiTest, TheListCheckResultThatDoesNotOpenIsNamedWhenItsOpenerGivesUp)
{
    // The list-check program writes its result file.
    const fs::path stub = programmaLista();
    std::ofstream(stub) << "#!/bin/sh\necho risultato > \"$3\"\nexit 0\n";
    ApritoreFinto tardi(ApritoreFinto::FallisceDopo, 4);
    vel::Launcher reale({tardi.programma(), "/nonexistent/xdg-mime", 1500ms});
    vel::Launcher::setInstance(&reale);

    EXPECT_TRUE(stampa("000001", {6}));
    const fs::path risultato = home.percorso() / "ALLEGATI" / "OP01A000001" / "ANTITERRORISMO_ROSSI MARIO.PDF";
    const auto avvii = tardi.attendiAvvii(1);
    ASSERT_EQ(avvii.size(), 1u);
    EXPECT_EQ(avvii[0].bersaglio, risultato.string());
    EXPECT_TRUE(ApritoreFinto::inCorso(avvii[0].pid));
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText();

    tardi.concludi();
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.count() > 0; }, 60000));
    EXPECT_EQ(boxes.last().title, "Controllo ANTITERRORISMO");
    EXPECT_EQ(boxes.lastText(), "Il documento\nANTITERRORISMO_ROSSI MARIO.PDF\nè stato scritto nella cartella\n" +
                                    risultato.parent_path().string() +
                                    "\nma non è stato possibile aprirlo: il programma di apertura non è riuscito a "
                                    "completare l'operazione.");
    EXPECT_TRUE(nessunoZombie());
}

TEST_F(AperturaDocumentiTest, AnOpenerThatFailsIsToldOnceTheRunEnds)
{
    ApritoreFinto fallisce(ApritoreFinto::Fallisce, 4);
    // No program for folders on this desktop: the stand-in query names none.
    vel::Launcher reale({fallisce.programma(), "/nonexistent/xdg-mime", 1500ms});
    vel::Launcher::setInstance(&reale);

    EXPECT_TRUE(stampa("000001", {1, 4, 5}));
    ASSERT_EQ(boxes.count(), 1) << boxes.lastText();
    EXPECT_EQ(boxes.last().buttons, vel::vbOKOnly);
    EXPECT_EQ(boxes.lastText(), nonAperti(kNonRiuscito));
    EXPECT_EQ(bersagli(fallisce.attendiAvvii(3)), documenti());
    EXPECT_TRUE(nessunoZombie());

    // Without an opener at all, the same.
    boxes.clear();
    vel::Launcher senza({"/nonexistent/xdg-open", "/nonexistent/xdg-mime"});
    vel::Launcher::setInstance(&senza);
    EXPECT_TRUE(stampa("000001", {4}));
    ASSERT_EQ(boxes.count(), 1) << boxes.lastText();
    EXPECT_NE(boxes.lastText().find("manca il programma di apertura dei file"), std::string::npos)
        << boxes.lastText();
}

TEST_F(AperturaDocumentiTest, TheFolderIsOfferedOnlyWhereAProgramOpensFolders)
{
    launcher.esito = {true, 3, {}};
    for (const bool apreCartelle : {false, true}) {
        SCOPED_TRACE(apreCartelle);
        boxes.clear();
        launcher.aperti.clear();
        launcher.apreCartelle = apreCartelle;
        if (apreCartelle)
            boxes.answerNext(vel::vbYes);
        EXPECT_TRUE(stampa("000001", {1, 4, 5}));
        ASSERT_EQ(boxes.count(), apreCartelle ? 2 : 1) << boxes.lastText();
        const auto &b = boxes.boxes().front();
        const std::string frase = "\nsono stati scritti nella cartella\n" + cartellaOperazione().string() +
                                  "\nma non è stato possibile aprirli: sul computer non è installato un programma "
                                  "per questo tipo di file.";
        EXPECT_NE(b.text.find(frase), std::string::npos) << b.text;
        if (apreCartelle) {
            EXPECT_EQ(b.buttons, vel::vbYesNo);
            EXPECT_TRUE(b.text.size() > frase.size()
                        && b.text.compare(b.text.size() - 21, 21, "\n\nAprire la cartella?") == 0)
                << b.text;
            ASSERT_EQ(launcher.aperti.size(), 4u);
            EXPECT_EQ(launcher.aperti.back(), cartellaOperazione().string());
        } else {
            EXPECT_EQ(b.buttons, vel::vbOKOnly);
            EXPECT_EQ(b.text.find("Aprire la cartella"), std::string::npos) << b.text;
            EXPECT_EQ(launcher.aperti, documenti());
        }
    }

    // The customer-file list says the same.
    boxes.clear();
    launcher.apreCartelle = false;
    vel::dich().CodSoggetto = "000001";
    std::ofstream(home.percorso() / "ok1.bmp", std::ios::binary)
        << std::string("BM\x3a\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x01\0\0\0\x01\0\0\0\x01\0\x18\0\0\0\0\0\x04\0\0\0"
                       "\x13\x0b\0\0\x13\x0b\0\0\0\0\0\0\0\0\0\0\x20\xc0\x20\0",
                       58);
    vel::FFAS2 f("ROSSI MARIO", nullptr);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    QTest::mouseClick(f.DF[0], Qt::LeftButton, {}, QPoint(8, f.DF[0]->height() / 2));
    QTest::mouseClick(f.cmdstampa, Qt::LeftButton);
    ASSERT_EQ(boxes.count(), 1) << boxes.lastText();
    EXPECT_EQ(boxes.last().buttons, vel::vbOKOnly);
    EXPECT_EQ(boxes.lastText(), "Il documento\nROSSI MARIO-DocFas.PDF\nè stato scritto nella cartella\n" +
                                    (home.percorso() / "ALLEGATI" / "OP01A000001").string() +
                                    "\nma non è stato possibile aprirlo: sul computer non è installato un programma "
                                    "per questo tipo di file.");
}

} // namespace
} // namespace veltest
