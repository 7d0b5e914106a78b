#pragma once
// What the printing tests share: a fresh shared state in a temporary
// program folder with stand-in templates (blank A4 pages), a database with
// agency "01", its risk tables, customers of every kind and two
// operations, scripted message boxes, a recording launcher, and readers of
// the written PDF files (words with their boxes, as pdftotext -bbox gives
// them).
#include "common/caricatbris.h"
#include "common/dichiarazioni.h"
#include "pdf/core/ostrel.h"
#include "platform/clock.h"
#include "platform/db/database.h"
#include "platform/launcher.h"
#include "platform/messagebox.h"
#include "platform/settings.h"
#include "printing/contesto_stampa.h"
#include "printing/documenti.h"
#include "printing/f3stampa.h"
#include "printing/vista_operazioni.h"
#include "support/cartella_temporanea.h"
#include "support/database_di_prova.h"
#include "support/launcher_registratore.h"
#include "pdf/support/pdfcontrols.h"
#include "pdf/support/pdftools.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace veltest {

namespace fs = std::filesystem;

// The stand-in templates and their page counts.
struct ModelloProva {
    const char *nome;
    int pagine;
};
inline constexpr ModelloProva kModelli[] = {
    {"AF.pdf", 1},       {"A1.pdf", 4},      {"basePF.pdf", 1},  {"basePG-N.pdf", 1},    {"basePG-S.pdf", 2},
    {"basePFP.pdf", 1},  {"baseSAR.pdf", 1}, {"IP 02_18.pdf", 2}, {"tolve_01.pdf", 4},
};

// A blank A4 PDF of n pages, written by our writer.
inline void scriviModello(const fs::path &file, int pagine)
{
    vel::Ostrel w;
    w.SetPaperSize(0);
    w.BeginDoc(file.string());
    for (int p = 0; p < pagine; ++p)
        w.BeginPage();
    w.EndDoc();
}

// One word of a page as pdftotext -bbox gives it (points, y downward).
struct Parola {
    int pagina = 0;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    std::string testo;
};

inline std::string senzaEntita(std::string s)
{
    const std::pair<const char *, const char *> entita[] = {
        {"&quot;", "\""}, {"&apos;", "'"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}};
    for (const auto &[da, a] : entita) {
        for (size_t p = s.find(da); p != std::string::npos; p = s.find(da, p + 1))
            s.replace(p, std::strlen(da), a);
    }
    return s;
}

// No text of a written file holds a control character: not in what its
// pages draw, nor in its properties or its fields' values. Every file the
// helpers below read is looked at, once.
inline void senzaControlli(const std::string &pdf)
{
    for (const std::string &f : pdftest::controlCharactersOnce(pdf))
        ADD_FAILURE() << pdf << ": " << f;
}

// A file as qpdf checks it, and with no control character in its texts.
inline void verificaPdf(const fs::path &pdf)
{
    const auto controllo = pdftest::qpdfCheck(pdf.string());
    EXPECT_EQ(controllo.exitCode, 0) << pdf << "\n" << controllo.out << controllo.err;
    senzaControlli(pdf.string());
}

// In the page's reading order, or with `scritte` in the order the words were
// written.
inline std::vector<Parola> parole(const std::string &pdf, bool scritte = false)
{
    senzaControlli(pdf);
    std::vector<Parola> v;
    const std::string xml =
        pdftest::pdftotext(pdf, scritte ? std::vector<std::string>{"-raw", "-bbox"} : std::vector<std::string>{"-bbox"});
    static const std::regex re(
        R"re(<page |<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    int pagina = 0;
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), re); it != std::sregex_iterator(); ++it) {
        const std::smatch &m = *it;
        if (!m[1].matched) {
            ++pagina;
            continue;
        }
        v.push_back({pagina, std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), senzaEntita(m[5])});
    }
    return v;
}

// A text placed at x, y centimetres (y of the base line) on a page.
struct Voce {
    int pagina;
    float x, y;
    std::string testo;
};

inline std::string compatta(const std::string &s)
{
    std::string r;
    for (char c : s) {
        if (c == ' ' && (r.empty() || r.back() == ' '))
            continue;
        r += c;
    }
    while (!r.empty() && r.back() == ' ')
        r.pop_back();
    return r;
}

// The text of the line that starts at x, y: the words on the same base
// line from the one found at x on, joined by blanks; "" when no word starts
// there.
inline std::string rigaA(const std::vector<Parola> &pp, const Voce &v)
{
    const double cm = 72.0 / 2.54;
    const double x = v.x * cm;
    const double y = v.y * cm;
    const bool blanco = !v.testo.empty() && v.testo.front() == ' ';
    const Parola *prima = nullptr;
    for (const auto &p : pp) {
        if (p.pagina != v.pagina || y < p.yMin - 0.5 || y > p.yMax + 0.5)
            continue;
        const double dx = p.xMin - x;
        if ((std::fabs(dx) <= 1.0 || (blanco && dx > 0 && dx <= 6)) && (!prima || p.xMin < prima->xMin))
            prima = &p;
    }
    if (!prima)
        return {};
    std::vector<const Parola *> riga;
    for (const auto &p : pp)
        if (p.pagina == v.pagina && std::fabs(p.yMax - prima->yMax) < 0.6 && p.xMin >= prima->xMin - 0.1)
            riga.push_back(&p);
    std::sort(riga.begin(), riga.end(), [](const Parola *a, const Parola *b) { return a->xMin < b->xMin; });
    std::string r;
    for (const Parola *p : riga)
        r += (r.empty() ? "" : " ") + p->testo;
    return r;
}

// Every item's text is found starting at its position.
inline void verificaVoci(const fs::path &pdf, const std::vector<Voce> &voci)
{
    const auto pp = parole(pdf.string());
    for (const auto &v : voci) {
        const std::string atteso = compatta(v.testo.substr(v.testo.find_first_not_of(' ') == std::string::npos
                                                                ? 0
                                                                : v.testo.find_first_not_of(' ')));
        if (atteso.empty())
            continue;
        const std::string trovato = rigaA(pp, v);
        EXPECT_EQ(trovato.substr(0, atteso.size()), atteso)
            << pdf.filename() << " page " << v.pagina << " at " << v.x << ", " << v.y;
    }
}

inline int pagine(const fs::path &pdf)
{
    senzaControlli(pdf.string());
    const auto r = pdftest::pdfinfo(pdf.string());
    static const std::regex re(R"(Pages:\s+(\d+))");
    std::smatch m;
    return std::regex_search(r.out, m, re) ? std::stoi(m[1]) : -1;
}

// The rows every printing test starts from: agency "01" with its risk
// tables, customers of every kind, two operations and two collaborators.
inline void seminaStampa(vel::db::Connection &c)
{
    c.execute("INSERT INTO AGENZIE (OCOD, ORAG, OCF, OPIVA, OINDI, OCAP, OLOCA, OPR, OPWD) VALUES ('01', "
              "'IMMOBILIARE CENTRO STORICO DI ROMA SNC DI ROSSI E BIANCHI', '01234567890', '09876543210', "
              "'VIA DEL CORSO 10', ' 00186 ', 'ROMA', 'RM', '')");
    vel::CaricaTBRIS(c, "01");
    auto cliente = [&](int prog, const std::string &acod, const std::string &atp, const std::string &rag,
                       const std::string &sex, const std::string &fir, const std::string &firD) {
        c.execute("INSERT INTO ANAGRAFE (OCOD, APROG, ACOD, ATP, ARAG, ACF, ASEX, ANASDT, ANASLOCA, ARINDI, "
                  "ARCAP, ARLOCA, ARPR, ADOCTP, ADOCNUM, ADOCDT, ADOCAUT, APEP, ACDFIR, ACDFIRD, ARA01, "
                  "ARA02, ARA03, ARA04, ARA05, ARA01V, ARA02V, ARA03V, ARA04V, ARA05V) VALUES ('01', ?, ?, ?, "
                  "?, ?, ?, '19700415', 'MILANO', 'PIAZZA NICCOLÒ TOMMASEO N° 4', '20121', 'MILANO', 'MI', "
                  "'01', 'AX123', '20200110', 'COMUNE DI MILANO', 0, ?, ?, 'Persona Fisica', 'Italia', "
                  "'Nella norma', 'Operazioni Normali', 'Italia', '1', '1,5', '2', '1,5', '3')",
                  {prog, acod, atp, rag, "CF" + acod, sex, fir, firD});
    };
    cliente(1, "000001", "PF", "ROSSI MARIO", "M", "", "");
    cliente(2, "000002", "PF", "BIANCHI LUCA", "M", "", "");
    cliente(3, "000003", "PF", "VERDI ANNA", "F", "000002", "BIANCHI LUCA");
    cliente(4, "000010", "PNF", "SOCIETÀ IMMOBILIARE NORD S.R.L.", "", "000011", "NERI PAOLA");
    cliente(5, "000011", "PF", "NERI PAOLA", "F", "", "");
    cliente(6, "000012", "PF", "GIALLI PIERO", "M", "", "");
    cliente(7, "000013", "PF", "VIOLA ELENA", "F", "", "");
    cliente(8, "000020", "PNF", "SENZA FIRMA SPA", "", "", "");
    c.execute("UPDATE ANAGRAFE SET ACDTIT1 = '000012', ACDTIT1D = 'GIALLI PIERO', ACDTIT2 = '000013', "
              "ACDTIT2D = 'VIOLA ELENA', AFIRLEGAME = 'LEGALE RAPPRESENTANTE', AFIRVISURA = 'VISURA 2021', "
              "AFIRCERT = 'CERTIFICATO CCIAA' WHERE ACOD = '000010'");
    c.execute("UPDATE ANAGRAFE SET AFIRLEGAME = 'PROCURATORE SPECIALE', AFIRCERT = 'PROCURA NOTARILE' "
              "WHERE ACOD = '000003'");
    c.execute("UPDATE ANAGRAFE SET APEP = 1, APEPOF = 'redditi da lavoro', APEPRIS = 'nessuno' "
              "WHERE ACOD = '000012'");
    auto operazione = [&](int prog, const char *num, const char *des) {
        c.execute("INSERT INTO OPERAZIONI (OCOD, OPROG, OPNUM, OPDATA, OPDATAV, OPDES, OPNATURA, OPSCOPO, "
                  "OPRB, OPANN) VALUES ('01', ?, ?, '20210305', '05/03/2021', ?, 'Mandato', "
                  "'Esigenze di famiglia', '|0|0|0|0|0|0|0|0', '0')",
                  {prog, num, des});
    };
    operazione(1, "2106401", "Vendita appartamento via Roma 12");
    operazione(2, "2106402", "Compravendita immobile commerciale in via Garibaldi");
    c.execute("INSERT INTO PCOL (OCOD, CCOD, CNOME, CCF, CDATA, CREV) VALUES ('01', 'C01', 'Neri Carlo', "
              "'nrccrl80a01h501x', '01/01/2020', 'N')");
    c.execute("INSERT INTO PCOL (OCOD, CCOD, CNOME, CCF, CDATA, CREV) VALUES ('01', 'C02', 'Ex Collaboratore', "
              "'', '', 'S')");
}

class StampaTest : public TestConDatabase {
protected:
    static DatabaseDiProva &modello()
    {
        static DatabaseDiProva m(seminaStampa);
        return m;
    }

    void SetUp() override
    {
        vel::resetDichiarazioni();
        vel::setProgramFolder(home.percorso());
        vel::Clock::setFixed(2021, 3, 5, 10, 0, 0);
        vel::Launcher::setInstance(&launcher);
        auto &d = vel::dich();
        d.DataOggi = "05/03/2021";
        d.DirAllegati = (home.percorso() / "ALLEGATI").string();
        d.CodAgenzia = "01";
        d.RagAgenzia = "IMMOBILIARE CENTRO STORICO";
        d.PivaAgenzia = "09876543210";
        d.LocalitaAgenzia = "ROMA";
        d.SoglieClassi = {0, 30, 31, 40, 41, 99};
        for (int a = 1; a <= 5; ++a) {
            d.DefIndiceA[a] = "0";
            d.DefValoreA[a] = "1";
        }
        modello().apriCopia(home.percorso() / "VEL.db");
        fs::create_directories(home.percorso() / "stampe");
        for (const auto &m : kModelli)
            scriviModello(home.percorso() / "stampe" / m.nome, m.pagine);
        vista.natura = "Mandato";
        vista.scopo = "Esigenze di famiglia";
        for (int i = 1; i <= 8; ++i) {
            vista.rischio[i] = "Risposta " + std::to_string(i);
            vista.punti[i] = std::to_string(i % 3);
        }
    }
    void TearDown() override
    {
        vel::Launcher::setInstance(nullptr);
        vel::Clock::reset();
        vel::setProgramFolder({});
        vel::resetDichiarazioni();
    }

    // The print dialog for a party of an operation.
    std::unique_ptr<vel::F3STAMPA> dialogo(const std::string &codice, int operazione = 1)
    {
        vel::dich().AnaCod = codice;
        vel::dich().CodSoggetto = codice;
        vel::dich().ProgOperazione = operazione;
        return std::make_unique<vel::F3STAMPA>(&vista, nullptr);
    }
    // The print dialog for the party with only the boxes `spunte` (0..7)
    // ticked, each enabled first; shown when `mostrato`.
    std::unique_ptr<vel::F3STAMPA> dialogoSpuntato(const std::string &codice, std::initializer_list<int> spunte,
                                                   int operazione = 1, bool mostrato = false)
    {
        auto d = dialogo(codice, operazione);
        if (mostrato)
            d->show();
        for (auto *c : d->CK)
            c->setChecked(false);
        for (int i : spunte) {
            d->CK[i]->setEnabled(true);
            d->CK[i]->setChecked(true);
        }
        return d;
    }
    // Prints those boxes through the dialog's button; true when the dialog
    // closed.
    bool stampaSpuntati(const std::string &codice, std::initializer_list<int> spunte, bool mostrato = false)
    {
        auto d = dialogoSpuntato(codice, spunte, 1, mostrato);
        QTest::mouseClick(d->cmdApri, Qt::LeftButton);
        return d->result() == QDialog::Accepted;
    }
    // The stub of the list-check program (it writes nothing).
    fs::path programmaLista()
    {
        const fs::path stub = home.percorso() / "VORN" / "vorn";
        fs::create_directories(stub.parent_path());
        std::ofstream(stub) << "#!/bin/sh\nexit 0\n";
        fs::permissions(stub, fs::perms::owner_all);
        return stub;
    }
    fs::path cartellaOperazione(const std::string &opnum = "2106401") const
    {
        return home.percorso() / "ALLEGATI" / ("OP01OP" + opnum);
    }
    // The files of a folder, by name (temporary files included).
    static std::vector<std::string> file(const fs::path &cartella)
    {
        std::vector<std::string> v;
        if (fs::is_directory(cartella))
            for (const auto &e : fs::directory_iterator(cartella))
                v.push_back(e.path().filename().string());
        std::sort(v.begin(), v.end());
        return v;
    }

    CartellaTemporanea home{"vel-printing"};
    vel::ScriptedMessages boxes;
    LauncherRegistratore launcher;
    vel::VistaOperazioniFissa vista;
};

} // namespace veltest
