// The customer windows while another workstation keeps a table they read
// past the usual wait (PostgreSQL: that table locked; SQLite: the whole
// file), or an archive that fails (as a stopped server does), on both
// engines, as their users meet them at 1280 x 800: the record dialog
// opened on a customer or for a new one, or left on the code of another
// customer; the customer list opened (with customers or none), a row
// clicked through the running event loop, the Down key in the list. Each
// time the window shows nothing of what it could not read whole: every
// box, list row and shared value stays as the user left it, the user is
// told once that the archive is busy and nothing was lost (a window being
// opened: that it is empty, keeping its column titles, and how to open it
// again), and no save writes over the archive what the window did not read
// (the customer's risk answers above all); the save of a window opened
// empty says how to open it again. Once the table is free the same action
// works and the user's save keeps everything the archive holds.
#include "archivio/anagrafica.h"
#include "common/codice_fiscale.h"
#include "common/dichiarazioni.h"
#include "customers/editor_anagrafica.h"
#include "customers/f2analista.h"
#include "customers/f9ana.h"
#include "mainwindow/agenzia_corrente.h"
#include "operations/fixture.h"
#include "platform/clock.h"
#include "platform/db/database.h"
#include "platform/messagebox.h"
#include "platform/settings.h"
#include "support/cartella_temporanea.h"
#include "support/database_motore.h"
#include "support/installati.h"
#include "support/principale_finta.h"
#include "support/tabella_tenuta.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace veltest {
namespace {

enum class Motore { SQLite, PostgreSQL };

namespace A = vel::Anagrafe;
using vel::EditorAnagrafica;

const std::string Agenzia = "IMMOBILIARE CITTÀ DI MONTEPULCIANO & FIGLI S.R.L.";
const std::string Rossi = "ROSSI MARIO DELL'ÀNGELO";
const std::string Verdi = "VERDI NICCOLÒ D'ANNUNZIO";
// What the user types into «Descrizione Attività».
const QString Attivita = QString::fromUtf8("MEDIAZIONE IMMOBILIARE – PROVVIGIONE 3% + 1.250 €");

// How a window opened empty is opened again: the list window by its
// command, the record dialog closed and opened again.
const std::string RiapriLista = "Riaprirla con «ANAGRAFICHE dell'Agenzia»";
const std::string RiapriDialogo = "Chiuderla e riaprirla";

// The box that tells what could not be read: "è potuto leggere
// l'anagrafica 000002" and the like. A window being opened says it is
// empty and how to open it again (`riaprirla`, one of the two above).
std::string occupato(const std::string &letto, const std::string &riaprirla = "")
{
    return "L'archivio è occupato da un altro utente e non si " + letto +
           (!riaprirla.empty() ? ": la finestra è vuota. " + riaprirla +
                                     " tra qualche istante, quando l'archivio sarà libero.\r\n"
                               : ": la finestra è rimasta come era e nulla di quanto scritto è andato perso. "
                                 "Riprovare tra qualche istante.\r\n");
}

// Every box of the editor as the user reads it: texts, lists with their
// choice and length, points, check box, name label, tabs.
std::vector<std::string> mostrato(const EditorAnagrafica &e)
{
    std::vector<std::string> v;
    for (const QLineEdit *c : e.findChildren<QLineEdit *>())
        v.push_back(c->objectName().toStdString() + "=" + c->text().toStdString());
    for (const QComboBox *c : e.findChildren<QComboBox *>())
        v.push_back(c->objectName().toStdString() + "=" + c->currentText().toStdString() + " di " +
                    std::to_string(c->count()));
    for (int a = 1; a <= 5; ++a)
        v.push_back("LLA(" + std::to_string(a) + ")=" + e.LLA[a]->text().toStdString());
    v.push_back("vApep=" + std::to_string(e.vApep->isChecked()));
    v.push_back("LabTP=" + e.LabTP->text().toStdString());
    for (int t = 0; t < e.AnaTab->count(); ++t)
        v.push_back("scheda " + e.AnaTab->tabText(t).toStdString() + (e.AnaTab->isTabEnabled(t) ? "" : " spenta"));
    v.push_back("scheda scelta " + std::to_string(e.AnaTab->currentIndex()));
    return v;
}

// The shared state the windows write: the selected customer and the risk
// tables' defaults.
std::vector<std::string> condiviso()
{
    const auto &d = vel::dich();
    std::vector<std::string> v = {d.AnaCod,     d.AnaRag,     d.AnaFirCod,  d.AnaFirDes,  d.AnaTit1Cod, d.AnaTit1Des,
                                  d.AnaTit2Cod, d.AnaTit2Des, d.AnaTit3Cod, d.AnaTit3Des, d.CodSoggetto};
    for (int a = 1; a <= 5; ++a)
        v.push_back(d.DefIndiceA[a] + "/" + d.DefValoreA[a]);
    return v;
}

// The list as the user sees it: its rows, the current one and the selected.
std::vector<std::string> righe(const QTreeWidget *g)
{
    std::vector<std::string> v;
    for (int i = 0; i < g->topLevelItemCount(); ++i)
        v.push_back(g->topLevelItem(i)->text(2).toStdString() + " " + g->topLevelItem(i)->text(4).toStdString());
    v.push_back("corrente " + (g->currentItem() ? g->currentItem()->text(2).toStdString() : std::string("nessuna")));
    for (const QTreeWidgetItem *r : g->selectedItems())
        v.push_back("scelta " + r->text(2).toStdString());
    return v;
}

// The keys of a text typed one by one (accents and the euro sign as a
// keyboard gives them) over what the box held, selected with Ctrl+A.
void scrivi(QLineEdit *casella, const QString &testo)
{
    QTest::mouseClick(casella, Qt::LeftButton);
    QTest::keyClick(casella, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(casella, Qt::Key_Backspace);
    for (const QChar ch : testo) {
        if (ch.unicode() < 0x80)
            QTest::keyClick(casella, ch.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, casella, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

// Two workstations on an archive of the engine: agency "01" with its
// customer risk tables and code tables, and two complete customers whose
// risk answers are not the tables' defaults and whose points the tables no
// longer give.
class PostazioniClienti {
protected:
    void prepara(Motore motore)
    {
        postgres_ = motore == Motore::PostgreSQL;
        if (postgres_)
            VEL_RICHIEDI_POSTGRES();
        vel::db::Connection &c = archivioSuMotore(home.percorso(), postgres_, "letcli", file(), schema_, Agenzia);
        const char *risposte[6][4] = {
            {},
            {"Persona fisica", "Ditta individuale", "Società di persone", "Società di capitali"},
            {"Dipendente o pensionato", "Libero professionista", "Attività ad alto uso di contante €",
             "Attività in settori a rischio"},
            {"Collaborativo", "Poco collaborativo", "Reticente", "Informazioni incomplete"},
            {"Stessa provincia", "Altra provincia italiana", "Paese dell'Unione Europea", "Paese extra UE"},
            {"Rischio minimo", "Rischio basso", "Rischio medio", "Rischio elevato"},
        };
        for (int a = 1; a <= 5; ++a)
            for (int r = 0; r < 4; ++r)
                c.execute("INSERT INTO TBRIS (OCOD, TRTIPO, TRCOD, TRDES, TRVAL, TRDEF) VALUES ('01', ?, ?, ?, ?, ?)",
                          {"A" + std::to_string(a), "0" + std::to_string(r + 1), std::string(risposte[a][r]),
                           std::to_string(r + 1), r == 0 ? "Default" : ""});
        for (const auto &[tipo, cod, des] : {std::tuple{"TPIDE", "A", "Identificazione diretta in presenza del cliente"},
                                             std::tuple{"TPIDE", "B", "Identificazione a distanza"},
                                             std::tuple{"PAESI", "086", "ITALIA"},
                                             std::tuple{"TPDOC", "01", "Carta d'Identità"},
                                             std::tuple{"TPDOC", "03", "Passaporto"}})
            c.execute("INSERT INTO TABELLE (TIPO, COD, DES) VALUES (?, ?, ?)", {tipo, cod, des});
        cliente(c, 1, Rossi, "RSSMRA80A01H501", "A", "01",
                {"", risposte[1][2], risposte[2][2], risposte[3][2], risposte[4][2], risposte[5][2]}, "7");
        cliente(c, 2, Verdi, "VRDNCL80A01H501", "B", "03",
                {"", risposte[1][1], risposte[2][1], risposte[3][1], risposte[4][1], risposte[5][1]}, "9");
        auto &d = vel::dich();
        d.CodAgenzia = "01";
        d.RagAgenzia = Agenzia;
        vel::CaricaParametriAgenzia("01");
        principale.emplace();
        altra_ = altraConnessione(file(), schema_);
        tenuta.emplace(*altra_, postgres_);
    }

    void chiudi()
    {
        tenuta.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        altra_.reset();
        principale.reset();
        chiudiArchivioSuMotore(schema_);
    }

    // A natural person born in Rome on 01/01/1980 that passes every check,
    // with the risk answers `ara` (aspects 1..5) and `punti` as their points.
    static void cliente(vel::db::Connection &c, int prog, const std::string &nome, const std::string &cf15,
                        const std::string &ati, const std::string &doc, const std::array<std::string, 6> &ara,
                        const std::string &punti)
    {
        A::Anagrafica r = A::NuovaAnagrafica(prog, "18/03/2021");
        r.ARAG = nome;
        r.ACF = cf15 + vel::codice_fiscale::CarattereControllo(cf15);
        r.ATI = ati;
        r.ARINDI = "VIA DELL'INDIPENDENZA 12/B";
        r.ARLOCA = "MILANO";
        r.ARPR = "MI";
        r.ARCAP = "20121";
        r.ANASDT = "01/01/1980";
        r.ANASLOCA = "ROMA (RM)";
        r.ADOCTP = doc;
        r.ADOCNUM = "AB12345" + std::to_string(prog);
        r.ADOCDT = "01/02/2015";
        r.ADOCAUT = "COMUNE DI MILANO";
        r.AATT = "COMPRAVENDITA";
        r.ARA = ara;
        for (int a = 1; a <= 5; ++a)
            r.ARAV[a] = punti;
        A::OpzioniRegistrazione o;
        o.nuova = true;
        ASSERT_TRUE(A::Registra(c, "01", r, o).ok);
    }

    std::string file() const { return (home.percorso() / "VEL.db").string(); }
    static vel::db::Connection &db() { return *vel::dich().Conn; }

    // Every column the windows write of a customer, as stored.
    static std::string riga(int prog)
    {
        std::string s;
        auto rs = db().open("SELECT * FROM ANAGRAFE WHERE OCOD = '01' AND APROG = ?", {prog});
        if (rs.eof())
            return "nessuna";
        for (const char *c : {"APROG", "ACOD", "ARAG", "ACF", "ATI", "ADOCTP", "AATT", "ARA01", "ARA02", "ARA03",
                              "ARA04", "ARA05", "ARA01V", "ARA02V", "ARA03V", "ARA04V", "ARA05V"})
            s += std::string(c) + "=" + rs.field(c).toText() + "|";
        return s;
    }
    static std::string conta() { return db().open("SELECT COUNT(*) FROM ANAGRAFE").field(0).toText(); }

    CartellaTemporanea home{"vel-letture-clienti"};
    vel::ScriptedMessages boxes;
    std::optional<PrincipaleFinta> principale;
    std::string schema_;
    bool postgres_ = false;
    std::unique_ptr<vel::db::Connection> altra_;
    std::optional<TabellaTenuta> tenuta;
};

// ---- The record dialog --------------------------------------------------------------

enum class ViaDialogo {
    Apertura,         // opened on customer 000002 (list or party grid: AnaCod set)
    NuovaAnagrafica,  // opened for a new customer (AnaCod empty)
    CodiceLasciato,   // open on 000001, the code box left on 000002
};

struct CasoDialogo {
    const char *nome;
    Motore motore;
    ViaDialogo via;
    // Held by the other workstation (SQLite: the file); none: the archive
    // fails instead, as when the server has stopped.
    const char *tabella;
    const char *letto;     // what the box says could not be read
};

void PrintTo(const CasoDialogo &c, std::ostream *os) { *os << c.nome; }

const CasoDialogo CasiDialogo[] = {
    {"PostgreSQL_Apertura_ANAGRAFE", Motore::PostgreSQL, ViaDialogo::Apertura, "ANAGRAFE",
     "è potuto leggere l'anagrafica 000002"},
    {"PostgreSQL_Apertura_TABELLE", Motore::PostgreSQL, ViaDialogo::Apertura, "TABELLE",
     "è potuto leggere l'anagrafica 000002"},
    {"PostgreSQL_Apertura_TBRIS", Motore::PostgreSQL, ViaDialogo::Apertura, "TBRIS",
     "è potuto leggere l'anagrafica 000002"},
    {"PostgreSQL_NuovaAnagrafica_TBRIS", Motore::PostgreSQL, ViaDialogo::NuovaAnagrafica, "TBRIS",
     "sono potuti leggere i dati della nuova anagrafica"},
    {"PostgreSQL_NuovaAnagrafica_TABELLE", Motore::PostgreSQL, ViaDialogo::NuovaAnagrafica, "TABELLE",
     "sono potuti leggere i dati della nuova anagrafica"},
    {"PostgreSQL_CodiceLasciato_TABELLE", Motore::PostgreSQL, ViaDialogo::CodiceLasciato, "TABELLE",
     "è potuto leggere l'anagrafica 000002"},
    {"SQLite_Apertura", Motore::SQLite, ViaDialogo::Apertura, "", "è potuto leggere l'anagrafica 000002"},
    {"SQLite_NuovaAnagrafica", Motore::SQLite, ViaDialogo::NuovaAnagrafica, "",
     "sono potuti leggere i dati della nuova anagrafica"},
    {"SQLite_Apertura_Guasto", Motore::SQLite, ViaDialogo::Apertura, nullptr, "è potuto leggere l'anagrafica 000002"},
};

class LettureDialogoClienti : public ::testing::TestWithParam<CasoDialogo>, protected PostazioniClienti {
protected:
    void SetUp() override { prepara(GetParam().motore); }
    void TearDown() override { chiudi(); }
};

TEST_P(LettureDialogoClienti, ShowsNothingItCouldNotReadWholeAndSavesNothingItDidNotRead)
{
    const CasoDialogo &caso = GetParam();
    auto &d = vel::dich();
    const std::string prima1 = riga(1), prima2 = riga(2), righePrima = conta();
    // What the dialog shows before it could read anything.
    const EditorAnagrafica vuoto(EditorAnagrafica::Modo::Dialogo);
    std::unique_ptr<vel::F9ANA> f;
    std::vector<std::string> atteso, condivisoAtteso;
    std::string titoloAtteso = "DETTAGLIO ANAGRAFICA";

    if (caso.via == ViaDialogo::CodiceLasciato) {
        d.AnaCod = "000001";
        f = std::make_unique<vel::F9ANA>();
        f->show();
        QApplication::setActiveWindow(f.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
        ASSERT_EQ(f->editor()->varag->text().toStdString(), Rossi);
        // The user types the other customer's code and leaves the box.
        QLineEdit *codice = f->editor()->vACOD;
        QTest::mouseClick(codice, Qt::LeftButton);
        QTest::keyClick(codice, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(codice, "000002");
        atteso = mostrato(*f->editor());
        condivisoAtteso = condiviso();
        titoloAtteso = f->windowTitle().toStdString();
        tenuta->tieni(caso.tabella);
        boxes.clear();
        QTest::keyClick(codice, Qt::Key_Tab);
    } else {
        d.AnaCod = caso.via == ViaDialogo::Apertura ? "000002" : "";
        atteso = mostrato(vuoto);
        condivisoAtteso = condiviso();
        if (caso.tabella)
            tenuta->tieni(caso.tabella);
        else
            db().failAtStatement(1);
        boxes.clear();
        f = std::make_unique<vel::F9ANA>();
        f->show();
    }
    EditorAnagrafica &e = *f->editor();
    ASSERT_EQ(boxes.count(), 1) << boxes.lastText();
    // Opened, the dialog is empty and says so, and to close it and open it
    // again; left on a code, it is as it was.
    const std::string riaprirla = caso.via == ViaDialogo::CodiceLasciato ? "" : RiapriDialogo;
    // "dall'archivio" right after the verb, before what was not read.
    std::string letto = caso.letto;
    letto.insert(letto.find("leggere ") + 8, "dall'archivio ");
    const std::string detto = caso.tabella ? occupato(caso.letto, riaprirla)
                                           : "Non si " + letto + ": la finestra è vuota. Chiuderla e riaprirla per "
                                                 "riprovare.\r\n";
    EXPECT_EQ(boxes.lastText().rfind(detto, 0), 0u) << boxes.lastText();
    EXPECT_EQ(boxes.lastTitle(), "Anagrafiche");
    EXPECT_EQ(mostrato(e), atteso);
    EXPECT_EQ(condiviso(), condivisoAtteso);
    EXPECT_EQ(f->windowTitle().toStdString(), titoloAtteso);

    tenuta->lascia();
    EXPECT_EQ(conta(), righePrima);
    boxes.clear();
    if (caso.via == ViaDialogo::CodiceLasciato) {
        // Leaving the box again shows the other customer whole, and Enter
        // saves it as the archive holds it.
        QTest::mouseClick(e.vACOD, Qt::LeftButton);
        QTest::keyClick(e.vACOD, Qt::Key_Tab);
        EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
        EXPECT_EQ(e.vAPROG->text().toStdString(), "2");
        EXPECT_EQ(e.varag->text().toStdString(), Verdi);
        EXPECT_EQ(e.vATID->text().toStdString(), "Identificazione a distanza");
        EXPECT_EQ(e.ra[2]->currentText().toStdString(), "Libero professionista");
        EXPECT_EQ(e.LLA[2]->text().toStdString(), "9");
        QTest::keyClick(e.varag, Qt::Key_Return);
        EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
        EXPECT_EQ(f->result(), QDialog::Accepted);
    } else {
        // The dialog read nothing: what is typed in it is not saved, and
        // the user is told to close it and open it again.
        e.AnaTab->setCurrentIndex(4);
        scrivi(e.VAATT, Attivita);
        QTest::keyClick(e.VAATT, Qt::Key_Return);
        ASSERT_EQ(boxes.count(), 1) << boxes.lastText();
        EXPECT_EQ(boxes.lastText(), EditorAnagrafica::MessaggioNonApertaDialogo);
        EXPECT_EQ(boxes.lastTitle(), "Registra Anagrafica");
        EXPECT_NE(f->result(), QDialog::Accepted);
        EXPECT_TRUE(f->isVisible());
    }
    f.reset();
    EXPECT_EQ(riga(1), prima1);
    EXPECT_EQ(riga(2), prima2);
    EXPECT_EQ(conta(), righePrima);

    // Opened again, the dialog shows the customer whole, its stored answers
    // and points among them.
    if (caso.via == ViaDialogo::Apertura) {
        boxes.clear();
        vel::F9ANA g;
        EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
        EXPECT_EQ(g.windowTitle().toStdString(), "DETTAGLIO ANAGRAFICA: " + Verdi);
        EXPECT_EQ(g.editor()->ra[4]->currentText().toStdString(), "Altra provincia italiana");
        EXPECT_EQ(g.editor()->LLA[4]->text().toStdString(), "9");
        EXPECT_EQ(d.AnaRag, Verdi);
    }
}

INSTANTIATE_TEST_SUITE_P(Casi, LettureDialogoClienti, ::testing::ValuesIn(CasiDialogo),
                         [](const ::testing::TestParamInfo<CasoDialogo> &i) { return std::string(i.param.nome); });

// ---- The customer list window ---------------------------------------------------------

enum class ViaLista {
    Apertura,              // the window opened
    AperturaSenzaClienti,  // the window opened on an agency with no customer: a new one is begun
    Clic,                  // a click on the second row, through the running event loop
    TastoGiu,              // the Down key in the list
};

struct CasoLista {
    const char *nome;
    Motore motore;
    ViaLista via;
    const char *tabella;
    const char *letto;
};

void PrintTo(const CasoLista &c, std::ostream *os) { *os << c.nome; }

const CasoLista CasiLista[] = {
    {"PostgreSQL_Apertura_ANAGRAFE", Motore::PostgreSQL, ViaLista::Apertura, "ANAGRAFE",
     "è potuto leggere l'elenco delle anagrafiche"},
    {"PostgreSQL_Apertura_TABELLE", Motore::PostgreSQL, ViaLista::Apertura, "TABELLE",
     "è potuto leggere l'anagrafica 000001"},
    {"PostgreSQL_Apertura_TBRIS", Motore::PostgreSQL, ViaLista::Apertura, "TBRIS",
     "è potuto leggere l'anagrafica 000001"},
    {"PostgreSQL_Clic_TABELLE", Motore::PostgreSQL, ViaLista::Clic, "TABELLE",
     "è potuto leggere l'anagrafica 000002"},
    {"PostgreSQL_Clic_ANAGRAFE", Motore::PostgreSQL, ViaLista::Clic, "ANAGRAFE",
     "è potuto leggere l'anagrafica 000002"},
    {"PostgreSQL_TastoGiu_TABELLE", Motore::PostgreSQL, ViaLista::TastoGiu, "TABELLE",
     "è potuto leggere l'anagrafica 000002"},
    {"PostgreSQL_AperturaSenzaClienti_TBRIS", Motore::PostgreSQL, ViaLista::AperturaSenzaClienti, "TBRIS",
     "sono potuti leggere i dati della nuova anagrafica"},
    {"SQLite_Apertura", Motore::SQLite, ViaLista::Apertura, "", "è potuto leggere l'elenco delle anagrafiche"},
    {"SQLite_Clic", Motore::SQLite, ViaLista::Clic, "", "è potuto leggere l'anagrafica 000002"},
};

class LettureListaClienti : public ::testing::TestWithParam<CasoLista>, protected PostazioniClienti {
protected:
    void SetUp() override { prepara(GetParam().motore); }
    void TearDown() override { chiudi(); }
};

TEST_P(LettureListaClienti, ShowsNothingItCouldNotReadWholeAndSavesNothingItDidNotRead)
{
    const CasoLista &caso = GetParam();
    const bool apertura = caso.via == ViaLista::Apertura || caso.via == ViaLista::AperturaSenzaClienti;
    if (caso.via == ViaLista::AperturaSenzaClienti)
        db().execute("DELETE FROM ANAGRAFE");
    const std::string prima1 = riga(1), prima2 = riga(2);
    std::unique_ptr<vel::F2ANALISTA> f;
    auto apri = [&] {
        try {
            f = std::make_unique<vel::F2ANALISTA>();
        } catch (const std::exception &e) {
            FAIL() << "the window did not open: " << e.what();
        }
        f->resize(1280, 800);
        f->show();
    };
    std::vector<std::string> atteso, listaAttesa, condivisoAtteso;

    if (apertura) {
        const EditorAnagrafica vuoto(EditorAnagrafica::Modo::Pannello);
        atteso = mostrato(vuoto);
        listaAttesa = {"corrente nessuna"};
        condivisoAtteso = condiviso();
        tenuta->tieni(caso.tabella);
        boxes.clear();
        apri();
        ASSERT_TRUE(f);
    } else {
        apri();
        ASSERT_TRUE(f);
        EditorAnagrafica &e = *f->editor();
        ASSERT_EQ(e.varag->text().toStdString(), Rossi);
        if (caso.via == ViaLista::TastoGiu)
            clicNelCiclo(f->IGANA->viewport(), f->IGANA->visualItemRect(f->IGANA->topLevelItem(0)).center());
        // The user types the customer's activity.
        e.AnaTab->setCurrentIndex(4);
        scrivi(e.VAATT, Attivita);
        atteso = mostrato(e);
        listaAttesa = righe(f->IGANA);
        ASSERT_EQ(listaAttesa.back(), "scelta 000001");
        condivisoAtteso = condiviso();
        tenuta->tieni(caso.tabella);
        boxes.clear();
        if (caso.via == ViaLista::Clic) {
            clicNelCiclo(f->IGANA->viewport(), f->IGANA->visualItemRect(f->IGANA->topLevelItem(1)).center());
        } else {
            f->IGANA->setFocus();
            QTest::keyClick(f->IGANA, Qt::Key_Down);
            QCoreApplication::processEvents();
        }
    }
    EditorAnagrafica &e = *f->editor();
    // One box; a window being opened says it is empty and how to open it
    // again, and keeps its column titles.
    ASSERT_EQ(boxes.count(), 1) << boxes.lastText();
    EXPECT_EQ(boxes.lastText().rfind(occupato(caso.letto, apertura ? RiapriLista : ""), 0), 0u)
        << boxes.lastText();
    EXPECT_EQ(boxes.lastTitle(), "Anagrafiche");
    EXPECT_EQ(mostrato(e), atteso);
    EXPECT_EQ(righe(f->IGANA), listaAttesa);
    EXPECT_EQ(condiviso(), condivisoAtteso);
    std::vector<std::string> titoli;
    for (int c = 0; c < f->IGANA->columnCount(); ++c) {
        if (!f->IGANA->isColumnHidden(c))
            titoli.push_back(f->IGANA->headerItem()->text(c).toStdString());
    }
    EXPECT_EQ(titoli, (std::vector<std::string>{"Codice", "Tp", "Nome Anagrafica", "Codice Fiscale", "Localita",
                                                "Firmatario", "Titolari"}));

    tenuta->lascia();
    boxes.clear();
    std::string atteso1 = prima1;
    if (apertura) {
        // The window read nothing: what is typed in it is not saved, and
        // the user is told how to open it again.
        e.AnaTab->setCurrentIndex(4);
        scrivi(e.VAATT, Attivita);
        QTest::mouseClick(e.bRegistra1[4], Qt::LeftButton);
        ASSERT_EQ(boxes.count(), 1) << boxes.lastText();
        EXPECT_EQ(boxes.lastText(), EditorAnagrafica::MessaggioNonApertaLista);
        EXPECT_EQ(boxes.lastTitle(), "Registra Anagrafica");
        // Opened again, it shows the first customer whole, or a new one.
        boxes.clear();
        f.reset();
        apri();
        EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
        if (caso.via == ViaLista::Apertura) {
            EXPECT_EQ(f->editor()->varag->text().toStdString(), Rossi);
            EXPECT_EQ(f->editor()->ra[1]->currentText().toStdString(), "Società di persone");
            EXPECT_EQ(f->editor()->LLA[1]->text().toStdString(), "7");
        } else {
            EXPECT_TRUE(f->editor()->nuovo());
            EXPECT_EQ(f->editor()->vACOD->text().toStdString(), "000001");
            EXPECT_EQ(f->editor()->ra[1]->currentText().toStdString(), "Persona fisica");
        }
    } else {
        // The user's save keeps the customer's answers and adds the
        // activity typed.
        QTest::mouseClick(e.bRegistra1[4], Qt::LeftButton);
        EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
        atteso1.replace(atteso1.find("AATT=COMPRAVENDITA|"), std::string("AATT=COMPRAVENDITA|").size(),
                        "AATT=" + Attivita.toStdString() + "|");
        // The same click now shows the other customer.
        clicNelCiclo(f->IGANA->viewport(), f->IGANA->visualItemRect(f->IGANA->topLevelItem(1)).center());
        EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
        EXPECT_EQ(e.vAPROG->text().toStdString(), "2");
        EXPECT_EQ(e.varag->text().toStdString(), Verdi);
        EXPECT_EQ(e.vadoctpd->currentText().toStdString(), "Passaporto");
        EXPECT_EQ(righe(f->IGANA).back(), "scelta 000002");
    }
    EXPECT_EQ(riga(1), atteso1);
    EXPECT_EQ(riga(2), prima2);
}

INSTANTIATE_TEST_SUITE_P(Casi, LettureListaClienti, ::testing::ValuesIn(CasiLista),
                         [](const ::testing::TestParamInfo<CasoLista> &i) { return std::string(i.param.nome); });

} // namespace
} // namespace veltest
