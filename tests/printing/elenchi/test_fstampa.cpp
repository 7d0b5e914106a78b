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

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>
#include <map>
#include <regex>
#include <set>

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>

using namespace veltest;

namespace {

// A word of `pdftotext -bbox` with its box.
struct Parola {
    std::string testo;
    double xMin, yMin, xMax, yMax;
    int pagina;
};

// pdftotext -bbox writes a word's text with XML entities.
std::string senzaEntita(const std::string &t)
{
    static const std::pair<const char *, const char *> entita[] = {
        {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&#39;", "'"}};
    std::string r;
    for (std::size_t i = 0; i < t.size();) {
        bool sostituita = false;
        if (t[i] == '&')
            for (const auto &[codice, carattere] : entita)
                if (t.compare(i, std::strlen(codice), codice) == 0) {
                    r += carattere;
                    i += std::strlen(codice);
                    sostituita = true;
                    break;
                }
        if (!sostituita)
            r += t[i++];
    }
    return r;
}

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
        r.push_back({senzaEntita(m.str(5)), n(1), n(2), n(3), n(4), pagina});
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

// A printed list's columns read from its pages alone, with nothing taken
// from the code that laid them out. On every page the line of the column
// titles says where each column lies: a column starts where its title
// starts, and the texts of a right-aligned column end where its title ends.
// Every word between that line and the footer goes to the column it lies
// in; a word that starts before the first column or reaches into the next
// column is set apart. A wrapped cell is several lines of its column.
struct ColonneLette {
    std::vector<std::string> testo;   // per column: its words top to bottom, page after page, without blanks
    std::vector<std::string> fuori;   // words in no column, with their place
    int pagine = 0;                   // pages read
};

ColonneLette leggiColonne(const std::vector<Parola> &w, const std::vector<std::string> &titoli,
                          const std::set<std::string> &aDestra)
{
    ColonneLette r;
    const std::size_t n = titoli.size();
    r.testo.resize(n);
    // The titles' words in order, and the title of each.
    std::vector<std::string> paroleTitoli;
    std::vector<std::size_t> titoloDi;
    for (std::size_t c = 0; c < n; ++c) {
        std::istringstream in(titoli[c]);
        for (std::string p; in >> p;) {
            paroleTitoli.push_back(p);
            titoloDi.push_back(c);
        }
    }
    int ultima = 0;
    for (const Parola &p : w)
        ultima = std::max(ultima, p.pagina);
    struct Posto {
        int pagina;
        double y, x;
        std::string testo;
    };
    std::vector<std::vector<Posto>> perColonna(n);
    for (int pagina = 1; pagina <= ultima; ++pagina) {
        std::vector<const Parola *> qui;
        for (const Parola &p : w)
            if (p.pagina == pagina)
                qui.push_back(&p);
        // The line of the titles: the topmost line that reads them, left to right.
        std::vector<const Parola *> riga;
        for (const Parola *primo : qui) {
            if (primo->testo != paroleTitoli.front() || (!riga.empty() && riga.front()->yMin <= primo->yMin))
                continue;
            std::vector<const Parola *> l;
            for (const Parola *p : qui)
                if (std::abs(p->yMin - primo->yMin) < 1 && p->xMin >= primo->xMin - 0.5)
                    l.push_back(p);
            std::sort(l.begin(), l.end(), [](const Parola *a, const Parola *b) { return a->xMin < b->xMin; });
            std::vector<std::string> testi;
            for (const Parola *p : l)
                testi.push_back(p->testo);
            if (testi == paroleTitoli)
                riga = l;
        }
        if (riga.empty()) {
            r.fuori.push_back("page " + std::to_string(pagina) + " has no line of column titles");
            continue;
        }
        ++r.pagine;
        std::vector<double> inizio(n, 1e9), fine(n, -1e9);
        for (std::size_t k = 0; k < riga.size(); ++k) {
            inizio[titoloDi[k]] = std::min(inizio[titoloDi[k]], riga[k]->xMin);
            fine[titoloDi[k]] = std::max(fine[titoloDi[k]], riga[k]->xMax);
        }
        const double yTitoli = riga.front()->yMin;
        double yPiede = 1e9;
        for (const Parola *p : qui)
            if (p->testo == "Date:" && p->yMin > yTitoli)
                yPiede = std::min(yPiede, p->yMin);
        std::vector<const Parola *> corpo;
        for (const Parola *p : qui)
            if (p->yMin > yTitoli + 1 && p->yMin < yPiede - 1)
                corpo.push_back(p);
        // Right-aligned columns first: their words end where the title ends.
        std::vector<int> colonna(corpo.size(), -1);
        std::vector<double> primaX(n, 1e9);
        for (std::size_t i = 0; i < corpo.size(); ++i)
            for (std::size_t c = 0; c < n; ++c)
                if (aDestra.count(titoli[c]) && std::abs(corpo[i]->xMax - fine[c]) <= 0.6) {
                    colonna[i] = static_cast<int>(c);
                    primaX[c] = std::min(primaX[c], corpo[i]->xMin);
                }
        // A column ends where the next begins: a left-aligned title starts
        // 2 points inside its column, a right-aligned column's widest text
        // starts 2 points inside it.
        std::vector<double> limite(n, 1e9);
        for (std::size_t c = 0; c + 1 < n; ++c)
            limite[c] = (aDestra.count(titoli[c + 1]) ? std::min(primaX[c + 1], inizio[c + 1]) : inizio[c + 1]) - 2 + 0.5;
        for (std::size_t i = 0; i < corpo.size(); ++i) {
            const Parola &p = *corpo[i];
            int c = colonna[i];
            if (c < 0)
                for (std::size_t k = 0; k < n; ++k)
                    if (!aDestra.count(titoli[k]) && inizio[k] - 0.6 <= p.xMin)
                        c = static_cast<int>(k);
            if (c < 0 || p.xMax > limite[c]) {
                std::ostringstream dove;
                dove << "page " << pagina << " x " << p.xMin << "-" << p.xMax << " y " << p.yMin << ": " << p.testo;
                r.fuori.push_back(dove.str());
                continue;
            }
            perColonna[c].push_back({pagina, p.yMin, p.xMin, p.testo});
        }
    }
    for (std::size_t c = 0; c < n; ++c) {
        auto &v = perColonna[c];
        std::sort(v.begin(), v.end(), [](const Posto &a, const Posto &b) {
            if (a.pagina != b.pagina)
                return a.pagina < b.pagina;
            if (std::abs(a.y - b.y) >= 1)
                return a.y < b.y;
            return a.x < b.x;
        });
        for (const Posto &p : v)
            r.testo[c] += p.testo;
    }
    return r;
}

std::string senzaBlank(const std::string &t)
{
    std::string r;
    for (char c : t)
        if (c != ' ')
            r += c;
    return r;
}

// At most n bytes of a UTF-8 text from `da`, never half a character.
std::string pezzo(const std::string &t, std::size_t da, std::size_t n)
{
    std::size_t fine = std::min(t.size(), da + n);
    while (fine > da && fine < t.size() && (static_cast<unsigned char>(t[fine]) & 0xC0) == 0x80)
        --fine;
    return t.substr(da, fine - da);
}

// How many times `cercato` occurs in `testo`, without overlapping.
std::size_t occorrenze(const std::string &testo, const std::string &cercato)
{
    std::size_t n = 0;
    for (std::size_t i = testo.find(cercato); !cercato.empty() && i != std::string::npos;
         i = testo.find(cercato, i + cercato.size()))
        ++n;
    return n;
}

class FinestraElenco : public ElencoMotori {
protected:
    // Opens the window for the archive, prints with the toolbar and checks
    // the PDF written.
    void stampa(const std::string &finestra)
    {
        vel::dich().FormAttivo = finestra;
        vel::FStampa f;
        f.show();
        premi(f, 303);
        ASSERT_TRUE(std::filesystem::exists(pdf_));
        verificaPdf();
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

// Foreign customers' names and descriptions print letter for letter in the
// PDF of a list, whatever the script; a list in Windows-1252 keeps the
// writer's own fonts.
TEST_P(FinestraElenco, ForeignLettersPrintAsTheyAreStored)
{
    const std::vector<std::string> nomi = {"ȘTEFĂNESCU ȚICU", "ŁUKASZ ŚLIWIŃSKI", "ĐURĐEVIĆ ČEDOMIR",
                                           "ĞÜLŞEN ŞAHİN", "ΠΑΠΑΔΟΠΟΥΛΟΣ ΓΙΩΡΓΟΣ", "ИВАНОВ ПЁТР"};
    int aprog = 10;
    for (const std::string &n : nomi) {
        const std::string acod = "0000" + std::to_string(aprog);
        cliente("AG1", aprog++, acod, {n, "PF", "X", "VIA ROMA 1", "", "ROMA", "RM", "", "", "", "", "", ""});
    }
    // A company of 120 characters wraps in its cell, every word inside the
    // page.
    std::string societa = "COOPERATIVA EDILIZIA \u0218TEF\u0102NESCU \u0141UKASZ \u0110UR\u0110EVI\u0106";
    while (vel::vb::Len(societa) < 115)
        societa += " \u015eAH\u0130N";
    cliente("AG1", aprog, "0000" + std::to_string(aprog), {societa, "PNF", "X", "VIA ROMA 1", "", "ROMA", "RM", "",
                                                          "", "", "", "", ""});
    stampa("F2ANALISTA");
    const std::string t = testo(pdf_);
    for (const std::string &n : nomi)
        EXPECT_NE(t.find(n), std::string::npos) << n << "\n" << t;
    EXPECT_EQ(t.find('?'), std::string::npos) << t;
    EXPECT_NE(t.find("ROSSI MARIO"), std::string::npos) << t;
    const std::vector<Parola> stampate = parole(pdf_);
    for (const Parola &p : stampate) {
        EXPECT_GE(p.xMin, 0) << p.testo;
        EXPECT_LE(p.xMax, 842 + 0.5) << p.testo;
        EXPECT_GE(p.yMin, 0) << p.testo;
        EXPECT_LE(p.yMax, 595 + 0.5) << p.testo;
    }
    std::size_t da = 0;
    while (da < societa.size()) {
        const std::size_t a = std::min(societa.find(' ', da), societa.size());
        const std::string parola = societa.substr(da, a - da);
        EXPECT_TRUE(std::any_of(stampate.begin(), stampate.end(), [&](const Parola &p) { return p.testo == parola; }))
            << parola;
        da = a + 1;
    }
}

// A description typed on two lines, and an address or a description stored
// with CR LF or a tab, print with their line breaks in their cells, the
// words on either side never joined, by the writer's own fonts; the same
// with a foreign letter in the list, which Qt paints.
TEST_P(FinestraElenco, LineBreaksStartANewLineInTheirCell)
{
    operazione("AG1", 6, "2107801", "VENDITA APPARTAMENTO\nCON BOX", "|000001", "|000002");
    operazione("AG1", 7, "2107802", "LOCAZIONE NEGOZIO\r\nVIA\tDANTE", "|000001", "|000002");
    cliente("AG1", 9, "000009", {"GIALLI PIERO", "PF", "GLLPRI70A01H501X", "VIA ROMA 12\r\nINT. 4", "00100", "ROMA",
                                 "RM", "", "", "", "", "", ""});
    for (const bool estero : {false, true}) {
        SCOPED_TRACE(estero ? "painted by Qt" : "our writer");
        if (estero)
            cliente("AG1", 10, "000010", {"\u0218TEF\u0102NESCU ION", "PF", "X", "", "", "", "", "", "", "", "", "",
                                          ""});
        for (const auto &[finestra, prima, seconda] :
             {std::tuple{"F1OPERA", "APPARTAMENTO", "CON"}, std::tuple{"F1OPERA", "NEGOZIO", "VIA"},
              std::tuple{"F2ANALISTA", "12", "INT."}}) {
            SCOPED_TRACE(finestra);
            stampa(finestra);
            const std::vector<Parola> w = parole(pdf_);
            const auto trova = [&](const std::string &t) {
                return std::find_if(w.begin(), w.end(), [&](const Parola &p) { return p.testo == t; });
            };
            const auto a = trova(prima), b = trova(seconda);
            ASSERT_NE(a, w.end()) << prima;
            ASSERT_NE(b, w.end()) << seconda;
            // The second line begins under the first, in the same cell.
            EXPECT_GT(b->yMin, a->yMax - 0.5) << testo(pdf_);
            const std::string t = testo(pdf_);
            for (const char *unito : {"APPARTAMENTOCON", "NEGOZIOVIA", "12INT"})
                EXPECT_EQ(t.find(unito), std::string::npos) << t;
            if (std::string(finestra) == "F1OPERA") {
                EXPECT_NE(t.find("VIA DANTE"), std::string::npos) << t;
            }
            // A list in the code page keeps the writer's own fonts.
            const std::string fonts = pdftest::pdffonts(pdf_).out;
            if (!estero) {
                EXPECT_NE(fonts.find("Arial"), std::string::npos) << fonts;
                EXPECT_EQ(fonts.find("DejaVu"), std::string::npos) << fonts;
            }
        }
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

// A folder whose file system can be filled up: a tmpfs of its own when the test may mount one (it runs as root);
// otherwise a limit on the size of the files this process writes
// (RLIMIT_FSIZE, with SIGXFSZ ignored so that a write past it fails with
// EFBIG instead of ending the process). Either way a write past the room
// fails half way, as on a full disk.
class DiscoQuasiPieno {
public:
    explicit DiscoQuasiPieno(const std::filesystem::path &cartella) : cartella_(cartella)
    {
        std::filesystem::create_directories(cartella);
        montato_ = ::mount("tmpfs", cartella.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k,mode=0755") == 0;
    }
    ~DiscoQuasiPieno()
    {
        liberaLimite();
        if (montato_)
            ::umount2(cartella_.c_str(), MNT_DETACH);
    }
    DiscoQuasiPieno(const DiscoQuasiPieno &) = delete;
    DiscoQuasiPieno &operator=(const DiscoQuasiPieno &) = delete;

    bool tmpfs() const { return montato_; }

    // From now on only `libero` more bytes fit.
    void riempi(std::size_t libero)
    {
        if (montato_) {
            struct statvfs v {};
            ASSERT_EQ(::statvfs(cartella_.c_str(), &v), 0);
            const std::size_t spazio = static_cast<std::size_t>(v.f_bavail) * v.f_frsize;
            ASSERT_GT(spazio, libero);
            std::ofstream zavorra(cartella_ / "zavorra", std::ios::binary);
            zavorra << std::string(spazio - libero, 'x');
            ASSERT_TRUE(zavorra.flush());
            return;
        }
        ::getrlimit(RLIMIT_FSIZE, &prima_);
        vecchioSegnale_ = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit l = prima_;
        l.rlim_cur = libero;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &l), 0);
        limitato_ = true;
    }
    void liberaLimite()
    {
        if (!limitato_)
            return;
        ::setrlimit(RLIMIT_FSIZE, &prima_);
        std::signal(SIGXFSZ, vecchioSegnale_);
        limitato_ = false;
    }

private:
    std::filesystem::path cartella_;
    bool montato_ = false, limitato_ = false;
    struct rlimit prima_ {};
    void (*vecchioSegnale_)(int) = SIG_DFL;
};

// A disk that fills up while the list's PDF is written: the older list
// stays whole, nothing of the new one is left, and the user is told. The
// new list is longer than the older one and the room left together, so
// that even writing over the older file could not make it fit.
TEST_P(FinestraElenco, AFullDiskLeavesTheOlderListWhole)
{
    const std::filesystem::path cartella = cartella_->percorso() / "disco";
    const std::size_t libero = 16384;
    DiscoQuasiPieno disco(cartella);
    SCOPED_TRACE(disco.tmpfs() ? "a full tmpfs" : "a file-size limit");
    pdf_ = (cartella / "elenco.pdf").string();
    stampa("F1OPERA");
    const std::string vecchio = pdftest::readFile(pdf_);

    for (int i = 0; i < 400; ++i)
        operazione("AG1", 100 + i, std::to_string(2010010 + i), "RIEMPITIVO DELL'ELENCO N. " + std::to_string(i),
                   "|000001|000003", "|000002");
    // How long the new list is, printed elsewhere.
    const std::string altrove = (cartella_->percorso() / "misura.pdf").string();
    pdf_ = altrove;
    stampa("F1OPERA");
    ASSERT_GT(std::filesystem::file_size(altrove), vecchio.size() + 2 * libero);
    pdf_ = (cartella / "elenco.pdf").string();

    const auto contenuto = [&] {
        std::vector<std::string> nomi;
        for (const auto &v : std::filesystem::directory_iterator(cartella))
            nomi.push_back(v.path().filename().string());
        std::sort(nomi.begin(), nomi.end());
        return nomi;
    };
    disco.riempi(libero);
    ASSERT_FALSE(HasFatalFailure());
    const auto prima = contenuto();

    vel::dich().FormAttivo = "F1OPERA";
    vel::FStampa f;
    premi(f, 303);
    disco.liberaLimite();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, "Errore");
    EXPECT_EQ(boxes.last().icon, vel::vbCritical);
    EXPECT_EQ(boxes.lastText().rfind("Impossibile scrivere il file " + pdf_ + ": ", 0), 0u) << boxes.lastText();
    EXPECT_EQ(f.pagineStampate(), 0);
    EXPECT_EQ(contenuto(), prima);
    EXPECT_TRUE(pdftest::readFile(pdf_) == vecchio);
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
// tax codes, 60-character descriptions, causals and payment means. What the
// test inserts is kept, list by list and column by column, as the printed
// list must show it: the PDF is checked against these values, never against
// what the program made of them.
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

    struct Cliente {
        std::string codice, nome, tipo, cf, via, documento, firmatario, titolare1, titolare2;
    };

    void SetUp() override
    {
        FinestraElenco::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        std::vector<Cliente> k;
        for (int i = 0; i < 6; ++i) {
            const std::string n = std::to_string(i);
            k.push_back({"70000" + n, lungo("SOCIETÀ " + n + " L'ABITARE & C.", 120), i % 2 ? "PG" : "PF",
                         "DGSNCL78L12F205" + n, lungo("VIA DELL'INDIPENDENZA " + n, 60), "AX" + n + "234567",
                         lungo("FIRMATARIO D'ORO " + n, 120), lungo("TITOLARE NOÈ " + n, 90),
                         lungo("SECONDO TITOLARE " + n, 60)});
            ASSERT_EQ(vel::vb::Len(k.back().nome), 120u);
        }
        // The amounts as an Italian reader writes them.
        const char *importi[] = {"123.456,78", "123.457,78", "123.458,78", "123.459,78", "123.460,78", "123.461,78"};
        auto &operazioni = attesi_["F1OPERA"];
        auto &anagrafiche = attesi_["F2ANALISTA"];
        auto &registro = attesi_["F4AUI"];
        // The party lines of a customer: its name, "(F) " and the
        // signatory, "(T) " and each owner.
        const auto parti = [&](std::vector<std::string> &colonna, const Cliente &c) {
            for (const std::string &t : {c.nome, "(F) " + c.firmatario, "(T) " + c.titolare1, "(T) " + c.titolare2})
                colonna.push_back(t);
        };
        for (int i = 0; i < 6; ++i) {
            const Cliente &c = k[i], &compratore = k[(i + 1) % 6];
            cliente("AG1", 50 + i, c.codice,
                    {c.nome, c.tipo, c.cf, c.via, "20100", "MILANO", "MI", "CARTA D'IDENTITÀ", c.documento,
                     c.firmatario, c.titolare1, c.titolare2, ""});
            anagrafiche["Codice"].push_back(c.codice);
            anagrafiche["Tipo"].push_back(c.tipo);
            anagrafiche["Nome Anagrafica"].push_back(c.nome);
            anagrafiche["Codice Fiscale"].push_back(c.cf);
            anagrafiche["Località"].push_back(c.via + " 20100 MILANO (MI)");
            anagrafiche["Documento"].push_back("CARTA D'IDENTITÀ " + c.documento);
            anagrafiche["Firmatario"].push_back(c.firmatario);
            anagrafiche["Titolari Effettivi"].push_back(c.titolare1 + " " + c.titolare2);

            const std::string numero = "21080" + std::to_string(i);
            const std::string descrizione = lungo("COMPRAVENDITA DELL'IMMOBILE " + std::to_string(i), 60);
            operazione("AG1", 50 + i, numero, descrizione, "|" + c.codice, "|" + compratore.codice);
            db().execute("UPDATE OPERAZIONI SET OPCDV1D = ?, OPCDC1D = ? WHERE OCOD = 'AG1' AND OPROG = ?",
                         {c.nome, compratore.nome, 50 + i});
            operazioni["Numero"].push_back(numero);
            operazioni["Data"].push_back("18/03/2021");
            operazioni["Descrizione"].push_back(descrizione);
            operazioni["AUI Data Reg."].push_back("19/03/2021");
            // The first seller and buyer in the operation's row, then the party rows.
            operazioni["Venditore"].push_back(c.nome);
            operazioni["Compratore"].push_back(compratore.nome);
            parti(operazioni["Venditore"], c);
            parti(operazioni["Compratore"], compratore);

            const std::string causale = lungo("8202 CONTRATTO PRELIMINARE D'ACQUISTO " + std::to_string(i), 60);
            const std::string mezzo = lungo("BONIFICO n. 7" + std::to_string(i) + " € 123.456,78 dell'istituto", 60);
            registrazione("AG1", 50 + i, numero, "0", causale, 123456.78 + i, "|" + c.codice,
                          "|" + compratore.codice);
            db().execute("UPDATE REGAUI SET RTMP = ?, RCDV1D = ?, RCDC1D = ? WHERE OCOD = 'AG1' AND RPROG = ?",
                         {mezzo, c.nome, compratore.nome, 50 + i});
            registro["Numero"].push_back(numero);
            registro["Registrazione"].push_back("18/03/2021");
            registro["Operazione"].push_back("10/03/2021");
            registro["Causale"].push_back(causale);
            registro["Importo"].push_back(importi[i]);
            registro["Venditore"].push_back(c.nome);
            registro["Compratore"].push_back(compratore.nome);
            parti(registro["Venditore"], c);
            parti(registro["Compratore"], compratore);
            registro["Mezzi Pag."].push_back(mezzo);
            registro["Stato"].push_back("Mai modificata");
        }
        // A few of the fixture's short rows.
        for (const char *t : {"1.234,50", "987.654.321,99"})
            registro["Importo"].push_back(t);
        for (const char *t : {"CAUSALE UNO", "CAUSALE DUE", "CAUSALE TRE"})
            registro["Causale"].push_back(t);
        anagrafiche["Località"].push_back("VIA ROMA 1 00100 ROMA (RM)");
        anagrafiche["Codice Fiscale"].push_back("RSSMRA80A01H501U");
        operazioni["Descrizione"].push_back("VENDITA APPARTAMENTO");
    }

    // Every value inserted for the list is read back whole from the PDF, in
    // the column whose title heads it, as often as the list holds it.
    void controllaColonne(const Lista &l)
    {
        const ColonneLette lette = leggiColonne(parole(pdf_), l.colonne, {"Importo"});
        EXPECT_GT(lette.pagine, 0);
        for (const std::string &f : lette.fuori)
            ADD_FAILURE() << "a word outside its column: " << f;
        for (const auto &[titolo, valori] : attesi_.at(l.finestra)) {
            const auto it = std::find(l.colonne.begin(), l.colonne.end(), titolo);
            ASSERT_NE(it, l.colonne.end()) << titolo;
            const std::string &colonna = lette.testo[static_cast<std::size_t>(it - l.colonne.begin())];
            std::map<std::string, std::size_t> volte;
            for (const std::string &v : valori)
                ++volte[senzaBlank(v)];
            for (const auto &[v, quante] : volte) {
                // Where the value begins in the column, to show what stands there.
                const std::size_t inizio = colonna.find(v.substr(0, 24));
                EXPECT_GE(occorrenze(colonna, v), quante)
                    << "column \"" << titolo << "\": " << v << " (" << quante << " times)\nthe column reads "
                    << (inizio == std::string::npos ? "from its start: " + pezzo(colonna, 0, 200)
                                                    : "there: " + pezzo(colonna, inizio, v.size() + 24));
            }
        }
    }

    std::map<std::string, std::map<std::string, std::vector<std::string>>> attesi_;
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
        verificaPdf();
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
        // Every inserted value whole in its column.
        const auto lista = std::find_if(liste().begin(), liste().end(),
                                        [&](const Lista &l) { return std::string(l.finestra) == k.finestra; });
        ASSERT_NE(lista, liste().end());
        controllaColonne(*lista);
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
    verificaPdf();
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
