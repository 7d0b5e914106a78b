// The guides that ship in Help/, the user's guide and the guide to
// politically exposed persons: each a sound PDF whose pages carry the
// chapters its index lists, every word of its text read back whole (accents,
// guillemets and the euro sign included) and drawn inside the margins; and
// the help command of the main window opens the user's guide without waiting
// on the viewer, or says plainly why it cannot, however late its opener
// gives up.
#include "mainwindow/fixture.h"
#include "pdf/support/pdftools.h"
#include "support/apritore_finto.h"

#include <QAction>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A guide: its PDF, its text, the chapters a reader looks for in the order
// it gives them, the title of its first page, and some words it must read
// back whole.
struct Guida {
    // Becomes the suffix of each test's name through the name generator given to
    // INSTANTIATE_TEST_SUITE_P, so it must be a valid test-name identifier.
    const char *nome;
    fs::path pdf;
    fs::path testo;
    std::vector<std::string> capitoli;
    std::string titolo;
    // A lower bound that both the text's word count and the PDF's word-box count must strictly
    // exceed, so an empty or truncated guide cannot pass vacuously.
    std::size_t almenoParole;
    // Looked for as substrings of the joined page text, not as single words, so an entry may hold
    // spaces, as " è " and "250.000,00 €" do.
    std::vector<std::string> paroleIntere;
};

// The PDF path and source path come from build-time macros; the chapters are listed in index
// order, because the test prefixes entry i with "i+1. ".
const Guida kManuale{"Manuale",
                     VEL_HELP_OUTPUT,
                     VEL_HELP_SOURCE,
                     {
                         "Che cosa fa VEL",
                         "Primi passi",
                         "Le agenzie",
                         "Le anagrafiche dei clienti",
                         "Le operazioni",
                         "I dati da conservare",
                         "La stampa dei documenti",
                         "Gli allegati",
                         "La stampa delle liste",
                         "Salvataggio e ripristino",
                         "Funzioni di utilità e importazioni",
                         "Le edizioni condivise",
                         "Aiuto e assistenza",
                     },
                     "Manuale d'uso",
                     1500,
                     {"250.000,00 €", "utilità", "più", "perché", " è ", "l'agenzia", "«Documentazione»"}};

const Guida kPep{"Pep",
                 VEL_PEP_OUTPUT,
                 VEL_PEP_SOURCE,
                 {
                     "A che cosa serve questa guida",
                     "Le cariche pubbliche importanti",
                     "Familiari e persone vicine",
                     "Per quanto tempo",
                     "Come si accerta",
                     "Che cosa deve fare l'agenzia",
                     "In VEL",
                 },
                 "Persone politicamente esposte",
                 1200,
                 {"D.Lgs.", "231/2007", "15.000", "«SI»", "è", "più", "un'organizzazione"}};

// Splits on any whitespace by stream extraction, keeping punctuation attached: "«SI», poi" gives
// {"«SI»,", "poi"}; an empty or blank string gives an empty vector.
std::vector<std::string> parole(const std::string &testo)
{
    std::vector<std::string> out;
    std::istringstream in(testo);
    std::string p;
    while (in >> p)
        out.push_back(p);
    return out;
}

// The text of each page, as pdftotext reads it.
std::vector<std::string> pagine(const fs::path &pdf)
{
    // pdftotext ends each page with a form feed, so "a\fb\f" yields {"a", "b"}; text after the
    // last form feed is not kept.
    const std::string tutto = pdftest::pdftotext(pdf.string());
    std::vector<std::string> out;
    std::size_t da = 0;
    for (std::size_t ff; (ff = tutto.find('\f', da)) != std::string::npos; da = ff + 1)
        out.push_back(tutto.substr(da, ff - da));
    return out;
}

// The words of the guide's text, without its mark-up.
std::vector<std::string> paroleDelTesto(const fs::path &testo)
{
    // Read in binary so the UTF-8 bytes of accents, guillemets and the euro sign reach the
    // comparison unchanged; a trailing carriage return is dropped later as whitespace.
    std::ifstream in(testo, std::ios::binary);
    std::vector<std::string> out;
    std::string riga;
    while (std::getline(in, riga)) {
        std::vector<std::string> p = parole(riga);
        // Only a first token that is exactly one of these markers is dropped: "## Primi passi"
        // gives {"Primi", "passi"}, but "#Titolo" stays whole.
        if (!p.empty() && (p[0] == "%" || p[0] == "%%" || p[0] == "%%%" || p[0] == "#" || p[0] == "##"
                           || p[0] == "-"))
            p.erase(p.begin());
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

class GuidaPdf : public ::testing::TestWithParam<Guida> {
protected:
    // A fatal assertion in SetUp skips the test body, so a missing PDF reports one clear failure
    // instead of failures from pdftotext.
    void SetUp() override { ASSERT_TRUE(fs::is_regular_file(GetParam().pdf)) << GetParam().pdf; }
};

TEST_P(GuidaPdf, PassesQpdfAndEveryChapterIsOnThePageItsIndexGives)
{
    const Guida &g = GetParam();
    // qpdf must find no structural error; its output is printed only when the exit code is not 0.
    const auto check = pdftest::qpdfCheck(g.pdf.string());
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;

    const std::vector<std::string> p = pagine(g.pdf);
    ASSERT_GE(p.size(), 4u);
    const std::string totale = std::to_string(p.size());
    for (std::size_t n = 0; n < p.size(); ++n)
        EXPECT_NE(p[n].find("Pagina " + std::to_string(n + 1) + " di " + totale), std::string::npos) << n + 1;

    EXPECT_NE(p[0].find(g.titolo), std::string::npos);
    EXPECT_NE(p[0].find("Indice"), std::string::npos);
    for (std::size_t i = 0; i < g.capitoli.size(); ++i) {
        const std::string titolo = std::to_string(i + 1) + ". " + g.capitoli[i];
        SCOPED_TRACE(titolo);
        std::smatch m;
        // Escapes '.', '(' and ')' so the title matches literally, then captures the page number
        // after any whitespace: "2. Primi passi" becomes "2\. Primi passi\s+(\d+)".
        const std::regex voce(std::regex_replace(titolo, std::regex(R"([.()])"), R"(\$&)")
                              + R"(\s+(\d+))");
        ASSERT_TRUE(std::regex_search(p[0], m, voce)) << p[0];
        const std::size_t pagina = std::stoul(m[1]);
        // Page 1 holds the index, so a chapter cannot start there; the upper bound keeps p[pagina
        // - 1] in range.
        ASSERT_GE(pagina, 2u);
        ASSERT_LE(pagina, p.size());
        // The title must end its line, so a mention inside a sentence does not count as the
        // chapter's heading.
        EXPECT_NE(p[pagina - 1].find(titolo + "\n"), std::string::npos) << p[pagina - 1];
    }
}

TEST_P(GuidaPdf, EveryWordOfTheTextIsReadBackWholeAndInOrder)
{
    const Guida &g = GetParam();
    const std::vector<std::string> attese = paroleDelTesto(g.testo);
    std::string letto;
    for (const std::string &pagina : pagine(g.pdf))
        letto += pagina + "\n";
    const std::vector<std::string> lette = parole(letto);
    ASSERT_GT(attese.size(), g.almenoParole);

    // The text's words come back in their order; the index, the chapter
    // numbers and the page footers are the only words in between.
    std::size_t j = 0;
    // Greedy subsequence match: each expected word takes its first occurrence after the previous
    // one. With expected {"a", "b"} and read {"1.", "a", "Pagina", "b"}, j stops at 1, then at 3,
    // and the test passes.
    for (std::size_t i = 0; i < attese.size(); ++i) {
        while (j < lette.size() && lette[j] != attese[i])
            ++j;
        ASSERT_LT(j, lette.size()) << "word " << i << " \"" << attese[i] << "\" not read back";
        ++j;
    }
    // Searching the whole text checks that these strings come back with their characters and
    // spacing intact, for example the euro sign after the amount.
    for (const std::string &parola : g.paroleIntere)
        EXPECT_NE(letto.find(parola), std::string::npos) << parola;
}

TEST_P(GuidaPdf, EveryWordLiesInsideTheMarginsOfItsPage)
{
    const Guida &g = GetParam();
    const std::string xml = pdftest::pdftotext(g.pdf.string(), {"-bbox"});
    // Static, so each regex is compiled once for both parameters.
    static const std::regex pagina(R"re(<page width="([0-9.]+)" height="([0-9.]+)">)re");
    static const std::regex parola(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    // Points per centimetre, about 28.35. The left margin is 2.2 cm, about 62.4 pt, less 0.5 pt of
    // tolerance; the right edge is 18.8 cm, about 532.9 pt, plus 0.5 pt.
    const double cm = 72.0 / 2.54;
    const double sinistra = 2.2 * cm - 0.5, destra = 18.8 * cm + 0.5;
    int parole = 0, pagine = 0;
    for (std::sregex_iterator pg(xml.begin(), xml.end(), pagina), fine; pg != fine; ++pg) {
        ++pagine;
        const double larghezza = std::stod((*pg)[1]), altezza = std::stod((*pg)[2]);
        // 595.3 by 841.9 points is A4, 21 by 29.7 cm.
        EXPECT_NEAR(larghezza, 595.3, 1.0);
        EXPECT_NEAR(altezza, 841.9, 1.0);
        // Words are matched only between the end of this page's tag and its closing tag, so each
        // word is checked against its own page's height.
        const auto da = xml.begin() + (pg->position() + pg->length());
        const std::size_t chiusa = xml.find("</page>", std::size_t(pg->position()));
        const auto a = xml.begin() + std::ptrdiff_t(chiusa);
        for (std::sregex_iterator w(da, a, parola), stop; w != stop; ++w) {
            ++parole;
            const std::smatch &m = *w;
            const double x0 = std::stod(m[1]), y0 = std::stod(m[2]), x1 = std::stod(m[3]), y1 = std::stod(m[4]);
            EXPECT_GE(x0, sinistra) << m[5] << " page " << pagine;
            EXPECT_LE(x1, destra) << m[5] << " page " << pagine;
            // In -bbox output y grows downward: the top margin is 1.5 cm, about 42.5 pt, and the
            // bottom margin is 1 cm from the page's height.
            EXPECT_GE(y0, 1.5 * cm) << m[5] << " page " << pagine;
            EXPECT_LE(y1, altezza - 1.0 * cm) << m[5] << " page " << pagine;
        }
    }
    EXPECT_GE(pagine, 4);
    EXPECT_GT(std::size_t(parole), g.almenoParole);
}

// The name generator gives test names such as
// Guide/GuidaPdf.EveryWordLiesInsideTheMarginsOfItsPage/Manuale.
INSTANTIATE_TEST_SUITE_P(Guide, GuidaPdf, ::testing::Values(kManuale, kPep),
                         [](const ::testing::TestParamInfo<Guida> &i) { return std::string(i.param.nome); });

// ---- The help command ----------------------------------------------------------------

class ComandoGuida : public veltest::MainWinTest {
protected:
    // The guide installed as ./run.sh installs it, and the main window with
    // its bars shown, as after ENTRA.
    fs::path installa()
    {
        const fs::path guida = home.percorso() / "Help" / "VEL - Manuale.pdf";
        fs::create_directories(guida.parent_path());
        // Overwriting lets the copy succeed even when the file is already there.
        fs::copy_file(kManuale.pdf, guida, fs::copy_options::overwrite_existing);
        apriF0();
        f0->show();
        f0->MostraBarre(true);
        return guida;
    }
    void premiDocumentazione()
    {
        // Finds the toolbar by its object name; if several actions carry data 706, the last one in
        // the list is clicked.
        auto *barra = f0->findChild<QToolBar *>("Base");
        ASSERT_NE(barra, nullptr);
        QAction *azione = nullptr;
        for (QAction *a : barra->actions())
            if (a->data().toInt() == 706)
                azione = a;
        ASSERT_NE(azione, nullptr);
        QWidget *pulsante = barra->widgetForAction(azione);
        ASSERT_NE(pulsante, nullptr);
        // The click must land on a visible button, as a user's would, so a hidden toolbar fails
        // here rather than passing silently.
        ASSERT_TRUE(pulsante->isVisible());
        QTest::mouseClick(pulsante, Qt::LeftButton);
        eliminaRinviati();
    }
};

TEST_F(ComandoGuida, DocumentazioneOpensTheShippedGuide)
{
    const fs::path guida = installa();
    premiDocumentazione();
    // The fixture's launcher records every target it is asked to open; exactly one call, with the
    // installed path, is expected.
    EXPECT_EQ(launcher.aperti, std::vector<std::string>{guida.string()});
    EXPECT_EQ(msg.count(), 0);
}

TEST_F(ComandoGuida, WithoutAViewerTheUserIsToldWhereTheGuideIs)
{
    const fs::path guida = installa();
    // Two kinds of failure: the opener could not be started, or it ran and exited with 3. Both
    // must give the same message.
    for (const vel::LaunchResult &esito : {vel::LaunchResult{false, -1, "xdg-open: not found"},
                                          vel::LaunchResult{true, 3, {}}}) {
        launcher.esito = esito;
        const int prima = msg.count();
        premiDocumentazione();
        ASSERT_EQ(msg.count(), prima + 1);
        const std::string testo = msg.lastText();
        EXPECT_NE(testo.find("Impossibile aprire la guida"), std::string::npos) << testo;
        EXPECT_NE(testo.find(guida.string()), std::string::npos) << testo;
        EXPECT_NE(testo.find("visualizzatore di PDF"), std::string::npos) << testo;
        // The message must name neither the tool nor an exit code; it must say only where the
        // guide is and what is missing.
        EXPECT_EQ(testo.find("xdg-open"), std::string::npos) << testo;
        EXPECT_EQ(testo.find("codice"), std::string::npos) << testo;
    }
    // Each press still reaches the launcher, so both attempts are counted.
    EXPECT_EQ(launcher.aperti.size(), 2u);
}

TEST_F(ComandoGuida, TheWindowGoesOnWhileTheViewerShowsTheGuide)
{
    using namespace std::chrono_literals;
    const fs::path guida = installa();
    veltest::ApritoreFinto viewer(veltest::ApritoreFinto::Resta);
    // A query program that cannot be run does not keep the guide from reaching the opener, as this
    // test expects.
    vel::Launcher reale({viewer.programma(), "/nonexistent/xdg-mime", 1500ms});
    vel::Launcher::setInstance(&reale);
    QTimer timer;
    int giri = 0;
    // The timer ticks only while the event loop runs, so more than 5 ticks at 20 ms intervals
    // shows the window kept processing events during the command.
    QObject::connect(&timer, &QTimer::timeout, [&] { ++giri; });
    timer.start(20);
    premiDocumentazione();
    timer.stop();
    const auto avvii = viewer.attendiAvvii(1);
    ASSERT_EQ(avvii.size(), 1u);
    EXPECT_EQ(avvii[0].bersaglio, guida.string());
    // The command came back while the viewer still shows the guide.
    EXPECT_TRUE(veltest::ApritoreFinto::inCorso(avvii[0].pid));
    EXPECT_GT(giri, 5);
    EXPECT_EQ(msg.count(), 0) << msg.lastText();
    // Closing the viewer is no failure.
    viewer.terminaTutti();
    // Once the viewer has ended, no child process may be left unreaped.
    EXPECT_TRUE(veltest::nessunoZombie());
    // Waiting lets any late report of the viewer's exit arrive; none may turn into a message.
    QTest::qWait(200);
    EXPECT_EQ(msg.count(), 0) << msg.lastText();
    // The local launcher dies at the end of this scope, so the fixture's launcher is put back
    // first.
    vel::Launcher::setInstance(&launcher);
}

TEST_F(ComandoGuida, AnOpenerThatGivesUpLateIsToldWhereTheGuideIs)
{
    using namespace std::chrono_literals;
    const fs::path guida = installa();
    veltest::ApritoreFinto tardi(veltest::ApritoreFinto::FallisceDopo, 3);
    vel::Launcher reale({tardi.programma(), "/nonexistent/xdg-mime", 500ms});
    vel::Launcher::setInstance(&reale);
    premiDocumentazione();
    // The command came back while the opener still tries.
    const auto avvii = tardi.attendiAvvii(1);
    ASSERT_EQ(avvii.size(), 1u);
    EXPECT_EQ(avvii[0].bersaglio, guida.string());
    EXPECT_TRUE(veltest::ApritoreFinto::inCorso(avvii[0].pid));
    EXPECT_EQ(msg.count(), 0) << msg.lastText();

    // Only now does the opener give up; the message may arrive long after the command has
    // returned, hence the 60 s wait.
    tardi.concludi();
    ASSERT_TRUE(QTest::qWaitFor([&] { return msg.count() > 0; }, 60000));
    EXPECT_TRUE(veltest::nessunoZombie());
    QTest::qWait(200);
    // After a further wait there is still exactly one message, so the late failure is reported
    // once.
    ASSERT_EQ(msg.count(), 1);
    const std::string testo = msg.lastText();
    EXPECT_NE(testo.find("Impossibile aprire la guida"), std::string::npos) << testo;
    EXPECT_NE(testo.find(guida.string()), std::string::npos) << testo;
    EXPECT_NE(testo.find("visualizzatore di PDF"), std::string::npos) << testo;
    vel::Launcher::setInstance(&launcher);
}

TEST_F(ComandoGuida, WithNoProgramForPdfFilesTheGuideIsNotHandedToTheOpener)
{
    using namespace std::chrono_literals;
    const fs::path guida = installa();
    veltest::ApritoreFinto viewer(veltest::ApritoreFinto::Resta);
    veltest::QueryMimeFinta query; // names no program
    vel::Launcher reale({viewer.programma(), query.programma(), 1500ms});
    vel::Launcher::setInstance(&reale);
    premiDocumentazione();
    // The message comes back synchronously, before any viewer start.
    ASSERT_EQ(msg.count(), 1);
    EXPECT_NE(msg.lastText().find("Impossibile aprire la guida"), std::string::npos) << msg.lastText();
    EXPECT_NE(msg.lastText().find(guida.string()), std::string::npos) << msg.lastText();
    EXPECT_TRUE(viewer.avvii().empty());
    // Two queries, in this order: the file's type, then the default program for application/pdf.
    EXPECT_EQ(query.domande(),
              (std::vector<std::string>{"query filetype " + guida.string(), "query default application/pdf"}));
    vel::Launcher::setInstance(&launcher);
}

} // namespace
