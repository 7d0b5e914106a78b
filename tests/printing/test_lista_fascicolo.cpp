// The customer-file document list: the stored ticks, the window's boxes
// and buttons, and the printed landscape page in the customer's folder.
#include "printing/detentore.h"
#include "printing/fixture.h"
#include "printing/ffas2.h"
#include "printing/lista_fascicolo.h"

#include "mainwindow/finestre.h"
#include "platform/db/schema.h"
#include "support/database_motore.h"
#include "platform/vbstring.h"
#include "printing/registra_stampa.h"
#include "support/installati.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QApplication>
#include <QTest>
#include <QTimer>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <unistd.h>

namespace veltest {
namespace {

using Spunte = std::array<bool, vel::DocumentiFascicolo>;

// Builds a tick array with only the listed indices set. Every index must be below
// DocumentiFascicolo.
Spunte spunte(std::initializer_list<int> indici)
{
    // The braces value-initialise the array, so every box not listed stays false.
    Spunte s{};
    for (int i : indici)
        s[static_cast<size_t>(i)] = true;
    return s;
}

// ---- DOCFAS texts ------------------------------------------------------------------------

TEST(DocfasTesto, TicksBecomeThirteenValuesAndBack)
{
    // TestoDocfas always writes all thirteen boxes as 0 or 1 joined by '|', even when nothing is
    // ticked.
    EXPECT_EQ(vel::TestoDocfas(spunte({0, 1})), "1|1|0|0|0|0|0|0|0|0|0|0|0");
    EXPECT_EQ(vel::TestoDocfas(spunte({})), "0|0|0|0|0|0|0|0|0|0|0|0|0");
    EXPECT_EQ(vel::TestoDocfas(spunte({12})), "0|0|0|0|0|0|0|0|0|0|0|0|1");

    // The cases show how tolerant the reading is. A text with fewer than thirteen items ticks only
    // the items it has, and items past the thirteenth are dropped. Blanks around a 1 still tick
    // its box, so " 1 " counts. Any other value, such as "x", "2" or an empty item, leaves its box
    // unticked.
    const struct {
        const char *docfas;
        Spunte attese;
    } casi[] = {
        {"1|0|1", spunte({0, 2})},                               // fewer items tick what they have
        {"", spunte({})},                                        // an empty text ticks nothing
        {"1|1|0|0|0|0|0|0|0|0|0|0|0", spunte({0, 1})},
        {"0|0|0|0|0|0|0|0|0|0|0|0|1|1|1", spunte({12})},         // items past the thirteenth are ignored
        {"x|1| 1 |2||1", spunte({1, 2, 5})},                     // other values leave their box unticked
    };
    for (const auto &c : casi)
        EXPECT_EQ(vel::LeggiDocfas(c.docfas), c.attese) << c.docfas;
}

// The values come out upper-cased. The second argument is the highest index written, so 2 gives
// three fields and 4 gives five, with the two past the vector left empty. Any third argument of 1
// or more leaves field zero empty: 1 and 5 both give "|B|C".
TEST(DocfasTesto, JoinedValuesLeavePositionZeroEmptyFromOne)
{
    const std::vector<std::string> v = {"a", "b", "c"};
    EXPECT_EQ(vel::V2FV(v, 2, 0), "A|B|C");
    EXPECT_EQ(vel::V2FV(v, 2, 1), "|B|C");
    EXPECT_EQ(vel::V2FV(v, 2, 5), "|B|C");
    EXPECT_EQ(vel::V2FV(v, 4, 0), "A|B|C||"); // missing elements stay empty
}

// The customer's name becomes at most 20 upper-cased characters before "-DocFas.PDF". Slashes,
// backslashes, tabs and newlines turn into spaces, and both quote kinds turn into a backtick.
// "società immobiliare nord srl" keeps "SOCIETÀ IMMOBILIARE ", twenty characters with the trailing
// blank.
TEST(DocfasTesto, FileNamePartCannotLeaveTheFolder)
{
    const struct {
        const char *nome, *file;
    } casi[] = {
        {"d'Angelo/Rossi", "D`ANGELO ROSSI-DocFas.PDF"},
        {"Il \"Faro\" srl", "IL `FARO` SRL-DocFas.PDF"},
        {"..\\..\\etc", ".. .. ETC-DocFas.PDF"},
        {"riga\tdue\nfine", "RIGA DUE FINE-DocFas.PDF"},
        {"società immobiliare nord srl", "SOCIETÀ IMMOBILIARE -DocFas.PDF"}, // first 20 characters
        {"", "-DocFas.PDF"},
    };
    for (const auto &c : casi) {
        const std::string f = vel::NomeFileListaFascicolo(c.nome);
        EXPECT_EQ(f, c.file) << c.nome;
        // A result equal to its own filename has no directory part, so joining it to the customer
        // folder cannot point elsewhere.
        EXPECT_EQ(fs::path(f).filename().string(), f);
    }
}

// ---- The window ------------------------------------------------------------------------

// A 16 x 16 green 24-bit BMP.
void scriviSpunta(const fs::path &file)
{
    const int n = 16;
    // Each row is 16 pixels of 3 bytes, or 48 bytes. That is already a multiple of 4, so rows need
    // no padding bytes.
    const int riga = n * 3; // already a multiple of 4
    std::string b = "BM";
    // Appends v as `byte` bytes, lowest byte first, the little-endian order that BMP header fields
    // use.
    auto le = [&](uint32_t v, int byte) {
        for (int i = 0; i < byte; ++i)
            b += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    // The file size is the 54 header bytes plus 48 × 16 = 768 pixel bytes, 822 in all.
    le(54 + riga * n, 4);
    le(0, 4);
    le(54, 4);
    le(40, 4);
    le(n, 4);
    le(n, 4);
    le(1, 2);
    le(24, 2);
    le(0, 4);
    le(riga * n, 4);
    le(2835, 4);
    le(2835, 4);
    le(0, 4);
    le(0, 4);
    for (int i = 0; i < n * n; ++i)
        b += std::string("\x20\xC0\x20", 3);
    // Written in binary mode so no byte is translated on the way to the file.
    std::ofstream(file, std::ios::binary) << b;
}

// Fixture for the window and print tests. SetUp makes customer "000001" current, which the
// docfas() and cartellaCliente() defaults match. It also writes the tick picture into home, which
// every print needs; removing it is how a later test makes printing fail.
class ListaFascicoloTest : public StampaTest {
protected:
    void SetUp() override
    {
        StampaTest::SetUp();
        vel::dich().CodSoggetto = "000001";
        scriviSpunta(home.percorso() / "ok1.bmp");
    }
    // The window, shown as the user meets it.
    std::unique_ptr<vel::FFAS2> finestra(const std::string &nome = "ROSSI MARIO")
    {
        // The window is shown and waited on until exposed, so that mouse clicks reach its widgets.
        auto f = std::make_unique<vel::FFAS2>(nome, nullptr);
        f->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(f.get()));
        return f;
    }
    // Clicks at x = 8 and half the box's height, on the indicator rather than the caption text.
    static void clic(QCheckBox *c)
    {
        // On the box's indicator, where a user clicks.
        QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(8, c->height() / 2));
    }
    static std::string docfas(const std::string &acod = "000001")
    {
        // Reads only agency '01's row for the customer, so rows stored for other agencies never
        // show here.
        return valore("SELECT DOCFAS FROM VNDDOCFAS WHERE OCOD = '01' AND ACOD = ?", {acod});
    }
    fs::path cartellaCliente(const std::string &acod = "000001") const
    {
        // The customer's attachment folder is ALLEGATI/OP01A followed by the code, e.g.
        // OP01A000001.
        return home.percorso() / "ALLEGATI" / ("OP01A" + acod);
    }
    // Reads each box's checked state into the same array type spunte() builds, so the two compare
    // directly.
    static Spunte caselle(const vel::FFAS2 &f)
    {
        Spunte s{};
        for (int i = 0; i < vel::DocumentiFascicolo; ++i)
            s[static_cast<size_t>(i)] = f.DF[static_cast<size_t>(i)]->isChecked();
        return s;
    }
    // The tick state is shown by the box's Window background colour, which the tests compare with
    // the two constants below.
    static QColor colore(const QCheckBox *c) { return c->palette().color(QPalette::Window); }
};

// Ticked boxes are expected green and unticked ones grey.
const QColor kVerde(192, 255, 192);
const QColor kGrigio(224, 224, 224);

TEST_F(ListaFascicoloTest, NewCustomerStartsEmptyAndTicksAreStored)
{
    auto f = finestra();
    EXPECT_EQ(f->NomeCli->text(), "ROSSI MARIO");
    EXPECT_EQ(caselle(*f), spunte({}));
    for (auto *c : f->DF)
        EXPECT_EQ(colore(c), kGrigio);
    // A list not yet stored shows this update date.
    EXPECT_EQ(f->UFAGG->text(), "05/03/2021");
    EXPECT_EQ(f->DF[0]->toolTip().toStdString(), vel::SuggerimentoFascicolo(0));
    // The whole frame must fit a 1280 × 800 screen.
    EXPECT_LE(f->frameGeometry().width(), 1280);
    EXPECT_LE(f->frameGeometry().height(), 800);
    // A caption may be wrapped over lines; with newlines read as spaces it must equal
    // DocumentoFascicolo(i).
    for (int i = 0; i < vel::DocumentiFascicolo; ++i)
        EXPECT_EQ(f->DF[static_cast<size_t>(i)]->text().replace(u'\n', u' ').toStdString(),
                  vel::DocumentoFascicolo(i));

    // Box 5 is clicked twice and ends unticked, so only 0 and 1 stay ticked. Its colour goes back
    // to grey at once.
    clic(f->DF[0]);
    clic(f->DF[1]);
    clic(f->DF[5]);
    clic(f->DF[5]);
    EXPECT_EQ(caselle(*f), spunte({0, 1}));
    EXPECT_EQ(colore(f->DF[0]), kVerde);
    EXPECT_EQ(colore(f->DF[5]), kGrigio);

    // command3 saves: the dialog is accepted, the row is written and no message box appears.
    QTest::mouseClick(f->command3, Qt::LeftButton);
    EXPECT_EQ(f->result(), QDialog::Accepted);
    EXPECT_EQ(docfas(), "1|1|0|0|0|0|0|0|0|0|0|0|0");
    EXPECT_EQ(valore("SELECT DOCFUAGG FROM VNDDOCFAS WHERE ACOD = '000001'"), "05/03/2021");
    EXPECT_EQ(boxes.count(), 0);

    // A second save updates the one row.
    auto g = finestra();
    // A second window loads the stored ticks for the same customer.
    EXPECT_EQ(caselle(*g), spunte({0, 1}));
    clic(g->DF[0]);
    // The edited date is what the second save stores. The count of 1 below shows this save updated
    // the row rather than adding one.
    g->UFAGG->setText("06/03/2021");
    QTest::mouseClick(g->command3, Qt::LeftButton);
    EXPECT_EQ(docfas(), "0|1|0|0|0|0|0|0|0|0|0|0|0");
    EXPECT_EQ(conta("SELECT COUNT(*) FROM VNDDOCFAS"), 1);
}

// Only agency '01's row loads. The '02' row, with other ticks and another date, has no effect on
// the boxes or the date.
TEST_F(ListaFascicoloTest, StoredRowLoadsItsBoxesAndColours)
{
    db().execute("INSERT INTO VNDDOCFAS (OCOD, ACOD, DOCFAS, DOCFUAGG) VALUES ('01', '000001', '1|0|1', "
                 "'01/02/2021')");
    db().execute("INSERT INTO VNDDOCFAS (OCOD, ACOD, DOCFAS, DOCFUAGG) VALUES ('02', '000001', '1|1|1', "
                 "'01/01/2021')");
    auto f = finestra();
    EXPECT_EQ(caselle(*f), spunte({0, 2}));
    EXPECT_EQ(colore(f->DF[0]), kVerde);
    EXPECT_EQ(colore(f->DF[1]), kGrigio);
    EXPECT_EQ(colore(f->DF[2]), kVerde);
    EXPECT_EQ(f->UFAGG->text(), "01/02/2021");
}

TEST_F(ListaFascicoloTest, ClosingWithoutSavingStoresNothing)
{
    auto f = finestra();
    clic(f->DF[3]);
    f->close();
    EXPECT_EQ(conta("SELECT COUNT(*) FROM VNDDOCFAS"), 0);
}

TEST_F(ListaFascicoloTest, FailedSaveIsToldAndTheWindowStays)
{
    auto f = finestra();
    clic(f->DF[3]);
    // Makes a database statement fail during the save, then turns that off so the checks below can
    // query.
    db().failAtStatement(1);
    QTest::mouseClick(f->command3, Qt::LeftButton);
    db().failAtStatement(0);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastTitle(), "Errore");
    EXPECT_NE(boxes.lastText().find("salvataggio della lista documenti"), std::string::npos);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(conta("SELECT COUNT(*) FROM VNDDOCFAS"), 0);
}

// Without Help/VEL - Manuale.pdf the button says so and opens nothing. Once the file exists, its
// path goes to the launcher and no second box appears.
TEST_F(ListaFascicoloTest, HelpOpensTheGuideOrSaysItIsMissing)
{
    auto f = finestra();
    QTest::mouseClick(f->command2, Qt::LeftButton);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_NE(boxes.lastText().find("La guida non è installata"), std::string::npos);
    EXPECT_TRUE(launcher.aperti.empty());

    const fs::path guida = home.percorso() / "Help" / "VEL - Manuale.pdf";
    fs::create_directories(guida.parent_path());
    std::ofstream(guida) << "%PDF";
    QTest::mouseClick(f->command2, Qt::LeftButton);
    EXPECT_EQ(launcher.aperti, std::vector<std::string>{guida.string()});
    EXPECT_EQ(boxes.count(), 1);
}

TEST_F(ListaFascicoloTest, PrintDialogButtonOpensTheListForItsCustomer)
{
    // Clears any earlier registration so RegistraFinestreStampa registers FFAS2 afresh. The same
    // is done at the end so later tests start clean.
    vel::WindowRegistry::unregister("FFAS2");
    vel::RegistraFinestreStampa();
    auto d = dialogo("000003");
    vel::dich().CodSoggetto = "000003";
    std::string visto;
    // A zero-delay timer fires once the modal loop is running. It records the name the list window
    // shows and rejects the window so the click returns.
    QTimer::singleShot(0, [&] {
        if (auto *f = qobject_cast<vel::FFAS2 *>(QApplication::activeModalWidget())) {
            visto = f->NomeCli->text().toStdString();
            f->reject();
        }
    });
    QTest::mouseClick(d->Command2, Qt::LeftButton);
    EXPECT_EQ(visto, "VERDI ANNA");
    vel::WindowRegistry::unregister("FFAS2");
}

// ---- The printed list ---------------------------------------------------------------------

// The text items of a page with their font, from pdftohtml -xml.
struct TestoPagina {
    double top = 0, left = 0;
    std::string font, testo;
};

std::vector<TestoPagina> testi(const fs::path &pdf)
{
    // -xml -stdout puts the page's text items on standard output, -i leaves images out and -q
    // silences messages.
    const auto r = pdftest::runTool({"pdftohtml", "-xml", "-stdout", "-i", "-q", "-zoom", "1", pdf.string()});
    std::map<std::string, std::string> fonts;
    // Maps each fontspec id to its family, so a text item can be checked for a "Bold" font.
    static const std::regex reFont(R"re(<fontspec id="(\d+)" size="[^"]*" family="([^"]*)")re");
    for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), reFont); it != std::sregex_iterator(); ++it)
        fonts[(*it)[1]] = (*it)[2];
    std::vector<TestoPagina> v;
    static const std::regex reTesto(
        R"re(<text top="([0-9.]+)" left="([0-9.]+)" width="[^"]*" height="[^"]*" font="(\d+)">(.*)</text>)re");
    for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), reTesto); it != std::sregex_iterator(); ++it) {
        // Inner markup such as bold tags is stripped and entities are decoded, so the text
        // compares with plain captions.
        std::string t = std::regex_replace(std::string((*it)[4]), std::regex("<[^>]*>"), "");
        v.push_back({std::stod((*it)[1]), std::stod((*it)[2]), fonts[(*it)[3]], senzaEntita(t)});
    }
    return v;
}

// The y of every image drawn on the page (points, top of the picture from
// the top of the page), read from the page's content.
std::vector<double> immagini(const fs::path &pdf)
{
    // qpdf --qdf writes streams uncompressed, so the drawing operators can be matched as text.
    const auto r = pdftest::runTool({"qpdf", "--qdf", "--object-streams=disable", pdf.string(), "-"});
    std::vector<double> v;
    // Matches each drawing of the XObject named _IMG_1 and keeps the fourth number of its cm
    // matrix.
    static const std::regex re(R"(q ([0-9.]+) 0 0 ([0-9.]+) ([0-9.]+) ([0-9.]+) cm /_IMG_1 Do Q)");
    for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), re); it != std::sregex_iterator(); ++it)
        v.push_back(std::stod((*it)[4]));
    return v;
}

TEST_F(ListaFascicoloTest, PrintWritesTheLandscapeListInTheCustomerFolderThenSavesAndCloses)
{
    // The working directory is kept to check that no copy of the PDF is written there.
    const fs::path lavoro = fs::current_path();
    auto f = finestra("d'Angelo/Rossi");
    clic(f->DF[0]);
    clic(f->DF[12]);
    QTest::mouseClick(f->cmdstampa, Qt::LeftButton);
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
    EXPECT_EQ(f->result(), QDialog::Accepted);
    EXPECT_EQ(docfas(), "1|0|0|0|0|0|0|0|0|0|0|0|1");

    // The quote becomes a backtick and the slash a space, by the file-name rules tested above.
    const fs::path pdf = cartellaCliente() / "D`ANGELO ROSSI-DocFas.PDF";
    ASSERT_TRUE(fs::exists(pdf));
    EXPECT_FALSE(fs::exists(lavoro / pdf.filename()));
    EXPECT_EQ(file(cartellaCliente()), std::vector<std::string>{pdf.filename().string()});
    EXPECT_EQ(launcher.aperti, std::vector<std::string>{pdf.string()});
    verificaPdf(pdf);
    // A width of 842 points over a height of 596 means a landscape page.
    EXPECT_NE(pdftest::pdfinfo(pdf.string()).out.find("Page size:       842 x 596 pts"), std::string::npos)
        << pdftest::pdfinfo(pdf.string()).out;

    // The tick 0.4 cm above rows 4.8 and 14.4, written once.
    const double cm = 72.0 / 2.54;
    // Row i sits at 4.0 + 0.8 × (i + 1) cm, so boxes 0 and 12 are at 4.8 and 14.4 cm. Their ticks
    // are at 4.4 and 14.0 cm, about 124.7 and 396.9 points.
    const auto y = immagini(pdf);
    ASSERT_EQ(y.size(), 2u);
    EXPECT_NEAR(y[0], 4.4 * cm, 0.01);
    EXPECT_NEAR(y[1], 14.0 * cm, 0.01);
    const std::string qdf = pdftest::runTool({"qpdf", "--qdf", "--object-streams=disable", pdf.string(), "-"}).out;
    // Only one image object is in the file, though it is drawn twice: no second "/Subtype /Image"
    // follows the first.
    const size_t primo = qdf.find("/Subtype /Image");
    EXPECT_NE(primo, std::string::npos);
    EXPECT_EQ(qdf.find("/Subtype /Image", primo + 1), std::string::npos);

    // Bold captions on the ticked rows only.
    int righe = 0;
    // A caption is counted only when its text matches a document name and it starts within 1 point
    // of 1 cm from the left. Adding 8 to its top lands within 3 points of its row's line.
    for (const auto &t : testi(pdf)) {
        for (int i = 0; i < vel::DocumentiFascicolo; ++i) {
            if (vel::vb::RTrim(t.testo) != vel::vb::RTrim(vel::DocumentoFascicolo(i)) || std::fabs(t.left - cm) > 1)
                continue;
            ++righe;
            const bool grassetto = t.font.find("Bold") != std::string::npos;
            EXPECT_EQ(grassetto, i == 0 || i == 12) << i << " " << t.font;
            EXPECT_NEAR(t.top + 8, (4.0 + 0.8 * (i + 1)) * cm, 3) << i;
        }
    }
    // Each of the thirteen captions must be found exactly once.
    EXPECT_EQ(righe, vel::DocumentiFascicolo);
    verificaVoci(pdf, {{1, 1, 1.5f, "LISTA DOCUMENTI per FASCIOLO CLIENTE (Linee guida CNDCEC)"},
                       {1, 1, 3, "Cliente:"},
                       {1, 3, 3, "d'Angelo/Rossi"},
                       {1, 1, 19, "AGENZIA:"},
                       {1, 2.5f, 19, "IMMOBILIARE CENTRO STORICO"},
                       {1, 2.5f, 19.5f, "09876543210"},
                       {1, 23, 19.5f, "Ultimo Aggiornamento:"},
                       {1, 26, 19.5f, "05/03/2021"}});
}

// Runs only when the shipped picture exists and copies it over the fixture's own. Box 4's row is
// at 8.0 cm, so its tick is at 7.6 cm, about 215.4 points.
TEST_F(ListaFascicoloTest, ShippedTickPictureIsDrawn)
{
    const fs::path spedita = fs::path(VEL_PROGRAM_DATA_DIR) / "ok1.bmp";
    if (!fs::exists(spedita))
        VEL_MANCA("the generated tick picture " << spedita);
    fs::copy_file(spedita, home.percorso() / "ok1.bmp", fs::copy_options::overwrite_existing);
    auto f = finestra();
    clic(f->DF[4]);
    QTest::mouseClick(f->cmdstampa, Qt::LeftButton);
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
    const fs::path pdf = cartellaCliente() / "ROSSI MARIO-DocFas.PDF";
    ASSERT_TRUE(fs::exists(pdf));
    verificaPdf(pdf);
    const auto y = immagini(pdf);
    ASSERT_EQ(y.size(), 1u);
    EXPECT_NEAR(y[0], (4.0 + 0.8 * 5 - 0.4) * 72.0 / 2.54, 0.01);
}

TEST_F(ListaFascicoloTest, ListHeldOpenSavesNothingAndKeepsTheWindow)
{
    const fs::path pdf = cartellaCliente() / "ROSSI MARIO-DocFas.PDF";
    fs::create_directories(pdf.parent_path());
    std::ofstream(pdf) << "vecchia";
    // The old PDF is held while printing. The error names its path, its content stays "vecchia",
    // no row is saved and nothing is opened.
    Detentore tenuto(pdf);
    ASSERT_TRUE(tenuto.attivo());
    auto f = finestra();
    clic(f->DF[2]);
    QTest::mouseClick(f->cmdstampa, Qt::LeftButton);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastTitle(), "Errore stampa documento");
    EXPECT_NE(boxes.lastText().find(pdf.string()), std::string::npos);
    EXPECT_TRUE(f->isVisible());
    EXPECT_NE(f->result(), QDialog::Accepted);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM VNDDOCFAS"), 0);
    EXPECT_EQ(pdftest::readFile(pdf.string()), "vecchia");
    EXPECT_TRUE(launcher.aperti.empty());
}

// Three failures, each told in one box with its own message prefix, while the window stays open
// and saves nothing.
TEST_F(ListaFascicoloTest, PrintErrorsAreToldAndNothingIsSaved)
{
    // The tick picture is missing.
    fs::remove(home.percorso() / "ok1.bmp");
    auto f = finestra();
    clic(f->DF[1]);
    ASSERT_TRUE(f->DF[1]->isChecked());
    QTest::mouseClick(f->cmdstampa, Qt::LeftButton);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText().rfind("Stampa Lista Documenti Fascicolo - Errore 53: ", 0), 0u) << boxes.lastText();
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(conta("SELECT COUNT(*) FROM VNDDOCFAS"), 0);
    EXPECT_TRUE(file(cartellaCliente()).empty());

    // The customer folder cannot be made (a file stands in its place).
    boxes.clear();
    scriviSpunta(home.percorso() / "ok1.bmp");
    fs::remove_all(cartellaCliente());
    // A plain file at the folder's path stops the folder from being made.
    std::ofstream(cartellaCliente()) << "x";
    QTest::mouseClick(f->cmdstampa, Qt::LeftButton);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText().rfind("Stampa Lista Documenti Fascicolo - Errore 75: ", 0), 0u) << boxes.lastText();
    EXPECT_EQ(conta("SELECT COUNT(*) FROM VNDDOCFAS"), 0);

    // A customer code that cannot name a folder.
    boxes.clear();
    fs::remove(cartellaCliente());
    // A code that climbs out of the attachment folder is refused, and no folder appears under
    // home.
    vel::dich().CodSoggetto = "../000001";
    QTest::mouseClick(f->cmdstampa, Qt::LeftButton);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText().rfind("Stampa Lista Documenti Fascicolo - Errore 52: ", 0), 0u) << boxes.lastText();
    EXPECT_FALSE(fs::exists(home.percorso() / "000001"));
    EXPECT_TRUE(launcher.aperti.empty());
}

// ---- The stored row on each engine ----------------------------------------------------

enum class Motore { SQLite, PostgreSQL };

// Runs the load and save functions against each engine, with no window. SetUp resets the
// declarations, fixes the clock and inserts agencies 01 and 02 before any list row refers to them.
class ListaFascicoloMotori : public ::testing::TestWithParam<Motore> {
protected:
    void SetUp() override
    {
        vel::resetDichiarazioni();
        vel::Clock::setFixed(2021, 3, 5, 10, 0, 0);
        // The PostgreSQL run depends on VEL_RICHIEDI_POSTGRES.
        if (GetParam() == Motore::PostgreSQL)
            VEL_RICHIEDI_POSTGRES();
        vel::dich().Conn = nuovoDatabase(GetParam() == Motore::PostgreSQL, "lf",
                                         (cartella_.percorso() / "VEL.db").string(), schema_);
        for (const char *ocod : {"01", "02"})
            vel::dich().Conn->execute("INSERT INTO AGENZIE (OCOD, ORAG, OPWD) VALUES (?, 'AGENZIA', '')", {ocod});
    }
    // Drops the schema and resets the clock and declarations so later tests start from defaults.
    void TearDown() override
    {
        eliminaSchema(vel::dich().Conn.get(), schema_);
        vel::Clock::reset();
        vel::resetDichiarazioni();
    }
    std::string schema_;
    CartellaTemporanea cartella_{"vel-lista"};
};

// The row is keyed by agency and customer. Agency 02's save leaves agency 01's row alone, and the
// third save updates agency 01's row, leaving two rows.
TEST_P(ListaFascicoloMotori, RowIsAddedThenUpdatedPerAgencyAndCustomer)
{
    // Each save over the row as it was just loaded.
    vel::ListaFascicolo l = vel::CaricaListaFascicolo("01", "000001");
    l.spunte = spunte({0, 1});
    l.aggiornamento = "04/03/2021";
    EXPECT_EQ(vel::SalvaListaFascicolo("01", "000001", l), vel::EsitoListaFascicolo::Salvata);
    l = vel::CaricaListaFascicolo("02", "000001");
    l.spunte = spunte({12});
    l.aggiornamento = "04/03/2021";
    EXPECT_EQ(vel::SalvaListaFascicolo("02", "000001", l), vel::EsitoListaFascicolo::Salvata);
    l = vel::CaricaListaFascicolo("01", "000001");
    l.spunte = spunte({0, 2});
    l.aggiornamento = "05/03/2021";
    EXPECT_EQ(vel::SalvaListaFascicolo("01", "000001", l), vel::EsitoListaFascicolo::Salvata);

    const auto primo = vel::CaricaListaFascicolo("01", "000001");
    EXPECT_TRUE(primo.trovata);
    EXPECT_EQ(primo.spunte, spunte({0, 2}));
    EXPECT_EQ(primo.aggiornamento, "05/03/2021");
    EXPECT_EQ(vel::CaricaListaFascicolo("02", "000001").spunte, spunte({12}));
    // For an unknown customer trovata is false, no box is ticked and the update date is the fixed
    // clock's day.
    const auto nuovo = vel::CaricaListaFascicolo("01", "000002");
    EXPECT_FALSE(nuovo.trovata);
    EXPECT_EQ(nuovo.spunte, spunte({}));
    EXPECT_EQ(nuovo.aggiornamento, "05/03/2021");
    EXPECT_EQ(vel::dich()
                  .Conn->open("SELECT DOCFAS FROM VNDDOCFAS WHERE OCOD = ? AND ACOD = ?", {"01", "000001"})
                  .field(0)
                  .toText(),
              "1|0|1|0|0|0|0|0|0|0|0|0|0");
    EXPECT_EQ(vel::dich().Conn->open("SELECT COUNT(*) FROM VNDDOCFAS").field(0).toInt(), 2);
}

// Names the instances SQLite and PostgreSQL instead of numbers.
INSTANTIATE_TEST_SUITE_P(Motori, ListaFascicoloMotori, ::testing::Values(Motore::SQLite, Motore::PostgreSQL),
                         [](const ::testing::TestParamInfo<Motore> &i) {
                             return i.param == Motore::SQLite ? "SQLite" : "PostgreSQL";
                         });

} // namespace
} // namespace veltest
