// The list-printing window: what it shows, and the lists it prints, read
// back from the PDF files with poppler's tools.
#include "fixture.h"

#include "mainwindow/finestre.h"
#include "printing/impaginatore_elenco.h"
#include "printing/registra_stampa.h"
#include "platform/formats.h"
#include "platform/vbstring.h"
#include "startup/ambiente.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPrintDialog>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <regex>
#include <set>

using namespace veltest;

namespace {

// A word of `pdftotext -bbox` with its box.
struct Parola {
    std::string testo;
    double xMin, yMin, xMax, yMax;
    int pagina;
};

std::vector<Parola> parole(const std::string &pdf)
{
    const std::string xml = pdftest::pdftotext(pdf, {"-bbox"});
    std::vector<Parola> r;
    int pagina = 0;
    static const std::regex parola(
        R"re(<page |<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), parola); it != std::sregex_iterator(); ++it) {
        const std::smatch &m = *it;
        if (m.str(0) == "<page ") {
            ++pagina;
            continue;
        }
        // (The numbers are classic whatever the locale says.)
        const auto n = [&](int i) { return vel::fmt::leggiClassico(m.str(i)).value_or(-1); };
        r.push_back({m.str(5), n(1), n(2), n(3), n(4), pagina});
    }
    return r;
}

int pagine(const std::string &pdf)
{
    const auto info = pdftest::pdfinfo(pdf);
    std::smatch m;
    static const std::regex righe(R"(Pages:\s+([0-9]+))");
    return std::regex_search(info.out, m, righe) ? std::stoi(m.str(1)) : -1;
}

// Runs of blanks as one blank.
std::string compatta(const std::string &t)
{
    std::string r;
    for (char c : t)
        if (c != ' ' || r.empty() || r.back() != ' ')
            r += c;
    return r;
}

// The text of a PDF, line by line as laid out, with runs of blanks as one
// blank (the tool does not keep the count of blanks; gapRatio checks it).
std::string testo(const std::string &pdf)
{
    return compatta(pdftest::pdftotext(pdf, {"-layout"}));
}

// The gap between words a and a+1 over the gap between a+1 and a+2, for
// the first run of three words that reads `parole` on one line: 2 where the
// first gap is two blanks and the second one.
double rapportoSpazi(const std::vector<Parola> &w, const std::vector<std::string> &tre, int pagina = 1)
{
    for (std::size_t i = 0; i + 2 < w.size(); ++i) {
        if (w[i].pagina != pagina || w[i].testo != tre[0] || w[i + 1].testo != tre[1] || w[i + 2].testo != tre[2])
            continue;
        return (w[i + 1].xMin - w[i].xMax) / (w[i + 2].xMin - w[i + 1].xMax);
    }
    return -1;
}

class FinestraElenco : public ElencoMotori {
protected:
    // Presses a toolbar button of the window with the mouse.
    static void premi(vel::FStampa &f, int id)
    {
        for (QAction *a : f.CB->actions()) {
            if (a->data().toInt() == id) {
                QWidget *pulsante = f.CB->widgetForAction(a);
                ASSERT_NE(pulsante, nullptr);
                QTest::mouseClick(pulsante, Qt::LeftButton);
                return;
            }
        }
        FAIL() << "no button " << id;
    }

    // Opens the window for the archive, prints with the toolbar and checks
    // the PDF written.
    void stampa(const std::string &finestra)
    {
        vel::dich().FormAttivo = finestra;
        vel::FStampa f;
        f.show();
        premi(f, 303);
        ASSERT_TRUE(std::filesystem::exists(pdf_));
        const auto controllo = pdftest::qpdfCheck(pdf_);
        EXPECT_EQ(controllo.exitCode, 0) << controllo.out << controllo.err;
        EXPECT_EQ(f.pagineStampate(), pagine(pdf_));
    }
};

struct Lista {
    const char *finestra;
    const char *titolo;
    std::vector<std::string> colonne;
    std::vector<std::string> presenti;
    std::vector<std::string> assenti;
};

const std::vector<Lista> &liste()
{
    static const std::vector<Lista> l = {
        {"F1OPERA",
         "STAMPA ELENCO OPERAZIONI Agenzia AGENZIA UNO",
         {"Numero", "Data", "Descrizione", "Venditore", "Compratore", "AUI Data Reg."},
         {"2107701", "VENDITA APPARTAMENTO", "19/03/2021", "(F) BIANCHI LUCA", "(T) NERI PAOLO", "(T) GIALLI SARA",
          "BRUNI CARLO", "CLIENTE SCONOSCIUTO"},
         {"OPERAZIONE ANNULLATA", "2107702", "ALTRA AGENZIA", "ESTRANEO"}},
        {"F2ANALISTA",
         "STAMPA ELENCO ANAGRAFICHE Agenzia AGENZIA UNO",
         {"Codice", "Tipo", "Nome Anagrafica", "Codice Fiscale", "Località", "Documento", "Firmatario",
          "Titolari Effettivi"},
         {"RSSMRA80A01H501U", "VIA ROMA 1 00100 ROMA (RM)", "CI AB123", "BIANCHI LUCA", "VIA MILANO 3  MILANO (MI)",
          "000004"},
         {"ESTRANEO"}},
        {"F4AUI",
         "STAMPA REGISTRAZIONI AUI  Agenzia AGENZIA UNO",
         {"Numero", "Registrazione", "Operazione", "Causale", "Importo", "Venditore", "Compratore", "Mezzi Pag.",
          "Stato"},
         {"CAUSALE UNO", "1.234,50", "CAUSALE DUE", "987.654.321,99", "(F) BIANCHI LUCA", "BRUNI CARLO", "BONIFICO"},
         {"CAUSALE ANN", "CAUSALE SOST", "CAUSALE AG2", "Annullata", "Sostituita"}},
    };
    return l;
}

TEST_P(FinestraElenco, EachListPrintsItsCaptionColumnsAndRows)
{
    for (const Lista &l : liste()) {
        SCOPED_TRACE(l.finestra);
        stampa(l.finestra);
        const std::string t = testo(pdf_);
        EXPECT_NE(t.find(compatta(l.titolo)), std::string::npos) << t;
        for (const std::string &c : l.colonne)
            EXPECT_NE(t.find(c), std::string::npos) << c << "\n" << t;
        for (const std::string &p : l.presenti)
            EXPECT_NE(t.find(compatta(p)), std::string::npos) << p << "\n" << t;
        for (const std::string &a : l.assenti)
            EXPECT_EQ(t.find(a), std::string::npos) << a << "\n" << t;
        EXPECT_NE(t.find("Date: 18/03/2021"), std::string::npos) << t;
        EXPECT_NE(t.find("Pagina 1 of 1"), std::string::npos) << t;
        EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
    }
}

TEST_P(FinestraElenco, WindowShowsTheListItPrints)
{
    vel::dich().FormAttivo = "F4AUI";
    vel::FStampa f;
    EXPECT_EQ(f.windowTitle().toStdString(), "STAMPA REGISTRAZIONI AUI  Agenzia AGENZIA UNO");
    ASSERT_EQ(f.RepC->columnCount(), 9);
    EXPECT_EQ(f.RepC->headerItem()->text(4).toStdString(), "Importo");
    ASSERT_EQ(f.RepC->topLevelItemCount(), 8);
    const QTreeWidgetItem *prima = f.RepC->topLevelItem(0);
    EXPECT_EQ(prima->text(4).toStdString(), "1.234,50");
    EXPECT_TRUE(prima->textAlignment(4) & Qt::AlignRight);
    EXPECT_EQ(f.RepC->topLevelItem(2)->text(5).toStdString(), "(F) BIANCHI LUCA");
    // The toolbar "Base": page setup, then print.
    std::vector<std::pair<int, std::string>> pulsanti;
    for (QAction *a : f.CB->actions())
        if (!a->isSeparator())
            pulsanti.emplace_back(a->data().toInt(), a->text().toStdString());
    const std::vector<std::pair<int, std::string>> attesi = {{301, "Imposta Pagina di Stampa"}, {303, "Stampa"}};
    EXPECT_EQ(pulsanti, attesi);
    EXPECT_EQ(f.CB->windowTitle().toStdString(), "Base");
}

TEST_P(FinestraElenco, ThePreviewPaintsTheSamePages)
{
    for (int i = 0; i < 70; ++i)
        operazione("AG1", 100 + i, "20100" + std::to_string(10 + i), "RIEMPITIVO " + std::to_string(i), "", "");
    vel::dich().FormAttivo = "F1OPERA";
    vel::FStampa::Dialoghi d;
    int anteprime = 0;
    d.anteprima = [&](QWidget *, QPrinter &p, const std::function<void(QPrinter *)> &disegna) {
        ++anteprime;
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(QString::fromStdString(pdf_));
        p.setPageSize(QPageSize(QPageSize::A4));
        disegna(&p);
    };
    vel::FStampa::impostaDialoghi(d);
    vel::FStampa f;
    f.CB_Execute(302);
    EXPECT_EQ(anteprime, 1);
    EXPECT_EQ(pagine(pdf_), 2);
    EXPECT_NE(testo(pdf_).find("Pagina 2 of 2"), std::string::npos);
}

TEST_P(FinestraElenco, AmountsAreRightAlignedInTheirColumn)
{
    stampa("F4AUI");
    const auto w = parole(pdf_);
    const Parola *piccolo = nullptr, *grande = nullptr, *causale = nullptr;
    for (const Parola &p : w) {
        if (p.testo == "1.234,50")
            piccolo = &p;
        if (p.testo == "987.654.321,99")
            grande = &p;
        if (p.testo == "CAUSALE" && !causale)
            causale = &p;
    }
    ASSERT_TRUE(piccolo && grande && causale);
    EXPECT_NEAR(piccolo->xMax, grande->xMax, 0.5);
    EXPECT_GT(piccolo->xMin, grande->xMin + 10);
    // To the right of the causal, not under its start.
    EXPECT_GT(piccolo->xMin, causale->xMax);
}

TEST_P(FinestraElenco, ALongListGoesOnPagesNumberedInTheFooter)
{
    for (int i = 0; i < 70; ++i)
        operazione("AG1", 100 + i, "20100" + std::to_string(10 + i), "RIEMPITIVO " + std::to_string(i), "", "");
    stampa("F1OPERA");
    ASSERT_EQ(pagine(pdf_), 2);
    const std::string t = testo(pdf_);
    EXPECT_NE(t.find("Pagina 1 of 2"), std::string::npos) << t;
    EXPECT_NE(t.find("Pagina 2 of 2"), std::string::npos) << t;
    // The caption and the column titles head both pages; the footer has
    // two blanks after "Pagina".
    const auto w = parole(pdf_);
    for (int pagina : {1, 2}) {
        int titoli = 0, colonne = 0;
        for (const Parola &p : w) {
            titoli += p.pagina == pagina && p.testo == "OPERAZIONI" && p.yMin < 100;
            colonne += p.pagina == pagina && p.testo == "Descrizione" && p.yMin < 100;
        }
        EXPECT_EQ(titoli, 1) << pagina;
        EXPECT_EQ(colonne, 1) << pagina;
        EXPECT_NEAR(rapportoSpazi(w, {"Pagina", std::to_string(pagina), "of"}, pagina), 2.0, 0.15) << pagina;
    }
}

TEST_P(FinestraElenco, TheRegisterCaptionKeepsItsTwoBlanks)
{
    stampa("F4AUI");
    EXPECT_NEAR(rapportoSpazi(parole(pdf_), {"AUI", "Agenzia", "AGENZIA"}), 2.0, 0.15);
}

TEST_P(FinestraElenco, PageSetupChosenBeforePrintingIsUsed)
{
    vel::dich().FormAttivo = "F2ANALISTA";
    orientamento = QPageLayout::Landscape;
    vel::FStampa f;
    f.show();
    premi(f, 301);
    EXPECT_EQ(pagineImpostate, 1);
    EXPECT_EQ(stampeChieste, 0);
    premi(f, 303);
    const std::string info = pdftest::pdfinfo(pdf_).out;
    EXPECT_NE(info.find("842 x 595"), std::string::npos) << info;
}

TEST_P(FinestraElenco, CancelledPrintWritesNothing)
{
    vel::dich().FormAttivo = "F1OPERA";
    confermaStampa = false;
    vel::FStampa f;
    premi(f, 303);
    EXPECT_EQ(stampeChieste, 1);
    EXPECT_FALSE(std::filesystem::exists(pdf_));
    EXPECT_EQ(f.pagineStampate(), 0);
}

TEST_P(FinestraElenco, APrinterThatDoesNotStartIsReported)
{
    vel::dich().FormAttivo = "F2ANALISTA";
    pdf_ = (cartella_->percorso() / "manca" / "elenco.pdf").string();
    vel::FStampa f;
    premi(f, 303);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, "Errore");
    EXPECT_EQ(boxes.last().icon, vel::vbCritical);
    EXPECT_EQ(f.pagineStampate(), 0);
}

// A PDF is written under a temporary name beside its file and takes the
// file's name only once complete: an older list is replaced whole, and a
// file that cannot take its name is reported with nothing left behind.
TEST_P(FinestraElenco, APdfTakesItsNameOnlyWhenComplete)
{
    const auto altri = [&] {
        std::vector<std::string> nomi;
        for (const auto &v : std::filesystem::directory_iterator(cartella_->percorso()))
            if (v.path().extension() != ".db" && v.path().filename() != "elenco.pdf" &&
                v.path().filename() != "configurazione.ini")
                nomi.push_back(v.path().filename().string());
        return nomi;
    };
    const auto prima = altri();
    pdftest::writeFile(pdf_, "una stampa di ieri");
    stampa("F1OPERA");
    EXPECT_NE(testo(pdf_).find("VENDITA APPARTAMENTO"), std::string::npos);
    EXPECT_EQ(altri(), prima);

    // A folder in the way: the file cannot take its name.
    std::filesystem::remove(pdf_);
    std::filesystem::create_directories(std::filesystem::path(pdf_) / "dentro");
    vel::dich().FormAttivo = "F4AUI";
    vel::FStampa f;
    premi(f, 303);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, "Errore");
    EXPECT_EQ(f.pagineStampate(), 0);
    EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(pdf_) / "dentro"));
    EXPECT_EQ(altri(), prima);
}

TEST_P(FinestraElenco, AReadFailureIsReportedAndTheWindowOpensEmpty)
{
    vel::dich().FormAttivo = "F4AUI";
    db().failAtStatement(1);
    vel::FStampa f;
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText().rfind("Errore stampa: ", 0), 0u) << boxes.lastText();
    EXPECT_EQ(boxes.last().title, "VEL");
    EXPECT_EQ(boxes.last().icon, 0);
    EXPECT_EQ(f.windowTitle().toStdString(), "STAMPA REGISTRAZIONI AUI  Agenzia AGENZIA UNO");
    EXPECT_EQ(f.RepC->topLevelItemCount(), 0);
}

TEST_P(FinestraElenco, AnyOtherWindowGivesAnEmptyListThatStillPrints)
{
    stampa("FAGENZIA");
    EXPECT_EQ(pagine(pdf_), 1);
    const std::string t = testo(pdf_);
    EXPECT_NE(t.find("Pagina 1 of 1"), std::string::npos) << t;
    EXPECT_EQ(t.find("STAMPA"), std::string::npos) << t;
}

// Realistic rows: 120-character names with apostrophes, accents and "€",
// tax codes, 60-character descriptions, causals and payment means.
class ElencoLungo : public FinestraElenco {
protected:
    static std::string lungo(const std::string &inizio, std::size_t n)
    {
        static const char *parole[] = {"DELL'ACQUA", "NICOLÒ", "PERÙ", "€", "SANTAMARÌA", "D'ANGELO", "CITTÀ",
                                       "IMMOBILIARE", "GESTIONI", "CANTÙ"};
        std::string s = inizio;
        for (int i = 0; vel::vb::Len(s) < n; ++i)
            s += std::string(" ") + parole[i % 10];
        s = vel::vb::RTrim(vel::vb::Left(s, n));
        return s;
    }

    void SetUp() override
    {
        FinestraElenco::SetUp();
        if (IsSkipped())
            return;
        for (int i = 0; i < 6; ++i) {
            const std::string n = std::to_string(i);
            const std::string codice = "70000" + n;
            cliente("AG1", 50 + i, codice,
                    {lungo("SOCIETÀ " + n + " L'ABITARE & C.", 120), i % 2 ? "PG" : "PF", "DGSNCL78L12F205" + n,
                     lungo("VIA DELL'INDIPENDENZA " + n, 60), "20100", "MILANO", "MI", "CARTA D'IDENTITÀ",
                     "AX" + n + "234567", lungo("FIRMATARIO D'ORO " + n, 120), lungo("TITOLARE NOÈ " + n, 90),
                     lungo("SECONDO TITOLARE " + n, 60), ""});
            operazione("AG1", 50 + i, "21080" + n, lungo("COMPRAVENDITA DELL'IMMOBILE " + n, 60), "|" + codice,
                       "|70000" + std::to_string((i + 1) % 6));
            registrazione("AG1", 50 + i, "21080" + n, "0", lungo("8202 CONTRATTO PRELIMINARE D'ACQUISTO " + n, 60),
                          123456.78 + i, "|" + codice, "|70000" + std::to_string((i + 1) % 6));
            db().execute("UPDATE REGAUI SET RTMP = ?, RCDV1D = ?, RCDC1D = ? WHERE OCOD = 'AG1' AND RPROG = ?",
                         {lungo("BONIFICO n. 7" + n + " € 123.456,78 dell'istituto", 60),
                          lungo("SOCIETÀ " + n + " L'ABITARE & C.", 120),
                          lungo("SOCIETÀ " + std::to_string((i + 1) % 6) + " L'ABITARE & C.", 120), 50 + i});
        }
    }

    // The text of one column of every page (pdftotext cropped to the
    // column), without blanks or line breaks.
    std::string colonna(const vel::elenco::Fascia &f, double sinistra, double altezza)
    {
        const auto n = [](double v) { return std::to_string(static_cast<int>(v)); };
        std::string t = pdftest::pdftotext(
            pdf_, {"-raw", "-x", n(sinistra + f.x), "-y", "0", "-W", n(f.larghezza + 1), "-H", n(altezza)});
        std::string r;
        for (char c : t)
            if (c != ' ' && c != '\n' && c != '\f')
                r += c;
        return r;
    }
};

TEST_P(ElencoLungo, EveryCellPrintsWholeInsideThePage)
{
    struct Caso {
        const char *finestra;
        const char *pagina;   // pdfinfo's page size: the orientation proposed
    };
    for (const Caso &k : {Caso{"F1OPERA", "595 x 842"}, Caso{"F2ANALISTA", "842 x 595"}, Caso{"F4AUI", "842 x 595"}}) {
        SCOPED_TRACE(k.finestra);
        vel::dich().FormAttivo = k.finestra;
        vel::FStampa f;
        premi(f, 303);
        ASSERT_TRUE(std::filesystem::exists(pdf_));
        const auto controllo = pdftest::qpdfCheck(pdf_);
        EXPECT_EQ(controllo.exitCode, 0) << controllo.out << controllo.err;
        const std::string info = pdftest::pdfinfo(pdf_).out;
        EXPECT_NE(info.find(k.pagina), std::string::npos) << info;
        const std::string t = testo(pdf_);
        EXPECT_EQ(t.find("…"), std::string::npos) << t;
        // Every word inside the page.
        const double larghezza = k.pagina[0] == '5' ? 595 : 842, altezza = k.pagina[0] == '5' ? 842 : 595;
        for (const Parola &p : parole(pdf_)) {
            EXPECT_GE(p.xMin, 0) << p.testo;
            EXPECT_LE(p.xMax, larghezza + 0.5) << p.testo;
            EXPECT_GE(p.yMin, 0) << p.testo;
            EXPECT_LE(p.yMax, altezza + 0.5) << p.testo;
        }
        // Every cell's text whole in its column.
        const auto fasce = vel::elenco::colonneNelPdf(f.elenco(), f.stampante().pageLayout());
        const double sinistra = f.stampante().pageLayout().paintRectPoints().left();
        std::vector<std::string> colonne;
        for (const auto &fascia : fasce)
            colonne.push_back(colonna(fascia, sinistra, altezza));
        int lunghi = 0;
        for (const auto &r : f.elenco().righe) {
            for (std::size_t c = 0; c < r.celle.size(); ++c) {
                std::string cella;
                for (char ch : r.celle[c])
                    if (ch != ' ')
                        cella += ch;
                if (cella.empty())
                    continue;
                lunghi += r.celle[c].size() > 50;
                EXPECT_NE(colonne[c].find(cella), std::string::npos)
                    << f.elenco().colonne[c].titolo << ": " << r.celle[c] << "\n" << colonne[c];
            }
        }
        EXPECT_GT(lunghi, 5);
        EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
        std::filesystem::remove(pdf_);
    }
}

// The tax codes stay whole even on a portrait page the user chose.
TEST_P(ElencoLungo, TaxCodesStayWholeOnAPortraitPage)
{
    vel::dich().FormAttivo = "F2ANALISTA";
    orientamento = QPageLayout::Portrait;
    vel::FStampa f;
    premi(f, 301);
    premi(f, 303);
    const auto controllo = pdftest::qpdfCheck(pdf_);
    EXPECT_EQ(controllo.exitCode, 0) << controllo.out << controllo.err;
    const std::string info = pdftest::pdfinfo(pdf_).out;
    EXPECT_NE(info.find("595 x 842"), std::string::npos) << info;
    std::set<std::string> codici;
    for (const Parola &p : parole(pdf_))
        codici.insert(p.testo);
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(codici.count("DGSNCL78L12F205" + std::to_string(i))) << i;
    EXPECT_TRUE(codici.count("RSSMRA80A01H501U"));
}

INSTANTIATE_TEST_SUITE_P(Motori, ElencoLungo, ::testing::Values(Motore::SQLite, Motore::PostgreSQL), nomeMotore);

// The page set-up chosen for a list comes back the next time that list is
// printed, kept in the settings file beside what the file already held;
// the other lists keep theirs.
TEST_P(FinestraElenco, PageSetupIsRememberedPerList)
{
    const auto ini = vel::configFile();
    pdftest::writeFile(ini.string(), "[opzioni]\r\nTipoDb=M\r\n\r\n[impostazioni]\r\nWINDIR=C:\\Città\r\n");
    {
        vel::dich().FormAttivo = "F4AUI";
        orientamento = QPageLayout::Portrait;
        margini = QMarginsF(12.5, 10, 12.5, 10);
        vel::FStampa f;
        EXPECT_EQ(f.stampante().pageLayout().orientation(), QPageLayout::Landscape);
        premi(f, 301);
    }
    const std::string salvato = pdftest::readFile(ini.string());
    EXPECT_EQ(salvato.rfind("[opzioni]\r\nTipoDb=M\r\n\r\n[impostazioni]\r\nWINDIR=C:\\Città\r\n", 0), 0u) << salvato;
    EXPECT_EQ(vel::FStampa::impostazioneSalvata(vel::elenco::Archivio::Registro), "A4;Verticale;12.5;10.0;12.5;10.0");
    orientamento.reset();
    margini.reset();
    {
        vel::FStampa f;
        EXPECT_EQ(f.stampante().pageLayout().orientation(), QPageLayout::Portrait);
        EXPECT_EQ(f.stampante().pageLayout().margins(QPageLayout::Millimeter), QMarginsF(12.5, 10, 12.5, 10));
        premi(f, 303);
        EXPECT_NE(pdftest::pdfinfo(pdf_).out.find("595 x 842"), std::string::npos);
    }
    {
        vel::dich().FormAttivo = "F2ANALISTA";
        vel::FStampa f;
        EXPECT_EQ(f.stampante().pageLayout().orientation(), QPageLayout::Landscape);
    }
    // A second list's choice goes into the same section.
    vel::dich().FormAttivo = "F1OPERA";
    orientamento = QPageLayout::Landscape;
    margini = QMarginsF(5, 5, 5, 5);
    {
        vel::FStampa f;
        premi(f, 301);
    }
    EXPECT_EQ(vel::FStampa::impostazioneSalvata(vel::elenco::Archivio::Operazioni), "A4;Orizzontale;5.0;5.0;5.0;5.0");
    EXPECT_EQ(vel::FStampa::impostazioneSalvata(vel::elenco::Archivio::Registro), "A4;Verticale;12.5;10.0;12.5;10.0");
    // A spoilt value counts as none.
    pdftest::writeFile(ini.string(), "[StampaElenco]\nRegistro=A4;di lato;x\n");
    vel::dich().FormAttivo = "F4AUI";
    vel::FStampa f;
    EXPECT_EQ(f.stampante().pageLayout().orientation(), QPageLayout::Landscape);
}

// The real print dialog, in Italian, proposes the list's file in the
// program folder.
TEST_P(FinestraElenco, ThePrintDialogProposesTheListsFileInItalian)
{
    vel::startup::CaricaTraduzioniQt();
    vel::FStampa::impostaDialoghi({});
    vel::dich().FormAttivo = "F4AUI";
    vel::FStampa f;
    const std::string atteso = (cartella_->percorso() / "Elenco registrazioni AUI 18-03-2021.pdf").string();
    EXPECT_EQ(f.fileProposto().string(), atteso);
    std::string file, pagine;
    bool visto = false;
    QTimer::singleShot(0, [&] {
        auto *d = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        if (!d)
            return;
        visto = true;
        if (auto *e = d->findChild<QLineEdit *>("filename"))
            file = e->text().toStdString();
        if (auto *r = d->findChild<QRadioButton *>("pagesRadioButton"))
            pagine = r->text().toStdString();
        d->reject();
    });
    premi(f, 303);
    EXPECT_TRUE(visto);
    EXPECT_EQ(file, atteso);
    EXPECT_EQ(pagine, "Pagine");
    EXPECT_EQ(f.pagineStampate(), 0);
}

// Every column title of the window shows whole.
TEST_P(FinestraElenco, WindowColumnTitlesShowWhole)
{
    for (const char *finestra : {"F1OPERA", "F2ANALISTA", "F4AUI"}) {
        vel::dich().FormAttivo = finestra;
        vel::FStampa f;
        f.show();
        QApplication::processEvents();
        QHeaderView *h = f.RepC->header();
        for (int c = 0; c < h->count(); ++c)
            EXPECT_GE(h->sectionSize(c), h->sectionSizeHint(c))
                << finestra << " " << f.RepC->headerItem()->text(c).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Motori, FinestraElenco, ::testing::Values(Motore::SQLite, Motore::PostgreSQL), nomeMotore);

// The main window's command 704 opens the window modally for the archive
// in use.
TEST(ComandoStampaElenco, RegisteredWithTheMainWindow)
{
    vel::WindowRegistry::clear();
    vel::RegistraFinestreStampa();
    ASSERT_TRUE(vel::WindowRegistry::hasDialog("FStampa"));
    vel::resetDichiarazioni();
    vel::ScriptedMessages boxes;
    std::string titolo;
    bool modale = false;
    QTimer::singleShot(0, [&] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            titolo = w->windowTitle().toStdString();
            modale = w->objectName() == "FStampa";
            w->close();
        }
    });
    EXPECT_TRUE(vel::WindowRegistry::openDialog("FStampa", nullptr));
    EXPECT_TRUE(modale);
    EXPECT_EQ(titolo, "Stampa Elenco");
    vel::WindowRegistry::clear();
}

} // namespace
