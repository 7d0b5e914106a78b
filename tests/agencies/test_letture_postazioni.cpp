// The agency's windows while another workstation holds a table they read
// past the wait, on SQLite (the whole file held) and on PostgreSQL (one
// table locked), at 1280 x 800 with real clicks and keys: a row clicked,
// reached with the keys, a table chosen or the window opened. The read
// fails, so nothing changes: every box, the list and its current row, the
// table chosen and the current agency of the program (code, name, bounds,
// default rows) stay as the user left them, and the user is told once that
// the archive is busy and nothing was lost. Once the table is free the save
// writes what the user typed on the record shown; a window that could read
// nothing shows its list's column titles and no value, saves nothing and
// says why and how to open it again.
//
// A row whose record the other workstation deleted meanwhile is told, and
// the window shows a record that exists, highlighted. A save or a delete
// refused because the other workstation changed the row is told in one box,
// also when the archive is held right after.
#include "agencies/fagenzia.h"
#include "agencies/ftabcol.h"
#include "agencies/ftbris.h"
#include "agencies/ftbris2.h"
#include "common/codice_fiscale.h"
#include "common/dichiarazioni.h"
#include "common/errori.h"
#include "mainwindow/agenzia_corrente.h"
#include "mainwindow/finestre.h"
#include "platform/db/database.h"
#include "platform/messagebox.h"
#include "support/due_postazioni.h"
#include "support/installati.h"
#include "support/mentre_chiede.h"
#include "support/tabella_tenuta.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace veltest {
namespace {

std::string nomeMotore(const ::testing::TestParamInfo<Motore> &info)
{
    return info.param == Motore::SQLite ? "SQLite" : "PostgreSQL";
}

const std::string Ragione01 = "IMMOBILIARE SANT'ANTONIO DI PADOVA & FIGLI – CITTÀ DI FORLÌ, 1.000 €";
const std::string Ragione02 = "ZETA CASE DELL'ÀNCORA S.R.L.";
const std::string Release = "Release 2.7.53 - 25 Novembre 2021";
const std::string CodiceFiscale =
    std::string("VRDLCU80A01H501") + vel::codice_fiscale::CarattereControllo("VRDLCU80A01H501");

// Keys typed one by one into the focused box (accents and the euro sign as
// a keyboard gives them: a key with its text), at the end of its text.
void scrivi(QLineEdit *casella, const QString &testo)
{
    QTest::mouseClick(casella, Qt::LeftButton);
    QTest::keyClick(casella, Qt::Key_End);
    for (const QChar ch : testo) {
        if (ch.unicode() < 0x80)
            QTest::keyClick(casella, ch.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, casella, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

// A click in the middle of a list's row, sent while the event loop runs.
void clicRiga(QTreeWidget *lista, int riga)
{
    clicNelCiclo(lista->viewport(), lista->visualItemRect(lista->topLevelItem(riga)).center());
}

// A key pressed on `widget`, sent while the event loop runs, as a user's
// key arrives: what the handlers post runs before this returns.
void tastoNelCiclo(QWidget *widget, Qt::Key tasto)
{
    QEventLoop ciclo;
    QTimer::singleShot(0, widget, [&] {
        QTest::keyClick(widget, tasto);
        ciclo.quit();
    });
    ciclo.exec();
    QCoreApplication::processEvents();
}

// How the user reaches the record that cannot be read.
enum class Via { Clic, TastoGiu, Tabella, Apertura };

class LetturePostazioniTest : public ::testing::TestWithParam<Motore> {
protected:
    void SetUp() override
    {
        if (GetParam() == Motore::PostgreSQL)
            VEL_RICHIEDI_POSTGRES();
        vel::db::Connection &c = due.creaArchivio(GetParam(), "letpost", Ragione01);
        vel::dich().Release = Release;
        c.execute("UPDATE AGENZIE SET OINDI = 'VIA ROMA 1', OCAP = '47121', OLOCA = 'FORLÌ', OPR = 'FC' "
                  "WHERE OCOD = '01'");
        c.execute("INSERT INTO AGENZIE (OCOD, ORAG, OCF, OPIVA, OINDI, OCAP, OLOCA, OPR, OPWD) VALUES "
                  "('02', ?, '09876543210', '09876543210', 'CORSO ITALIA 5', '20122', 'MILANO', 'MI', '')",
                  {Ragione02});
        const int soglie01[] = {5, 30, 31, 40, 41, 90}, soglie02[] = {0, 10, 11, 20, 21, 99};
        for (int i = 0; i < 6; ++i) {
            riga(c, "01", "CR", "C" + std::to_string(i), "", std::to_string(soglie01[i]), "");
            riga(c, "02", "CR", "C" + std::to_string(i), "", std::to_string(soglie02[i]), "");
        }
        riga(c, "01", "A1", "01", "PERSONA FISICA DELL'UE", "1", "Default");
        riga(c, "01", "A1", "02", "SOCIETÀ DI CAPITALI – 1.000 €", "3", "");
        riga(c, "01", "A2", "01", "COMMERCIO ALL'INGROSSO", "2", "Default");
        riga(c, "01", "B1", "01", "COMPRAVENDITA", "1", "Default");
        riga(c, "01", "B1", "02", "LOCAZIONE", "2", "");
        riga(c, "02", "B1", "01", "COMPRAVENDITA", "1", "");
        riga(c, "02", "B1", "02", "LOCAZIONE", "2", "Default");
        c.execute("INSERT INTO PCOL (OCOD, CCOD, CNOME, CCF, CDATA, CREV, CREVD) VALUES "
                  "('01', 'C01', 'VERDI LUCA DELL''ACQUA', ?, '02/01/2021', 'N', ''), "
                  "('01', 'C02', 'NERI ANNA MARÌA', '', '15/12/2020', 'N', '')",
                  {CodiceFiscale});
        auto &d = vel::dich();
        d.CodAgenzia = "01";
        d.RagAgenzia = Ragione01;
        vel::CaricaParametriAgenzia("01");
        tenuta_ = std::make_unique<TabellaTenuta>(due.altra(), GetParam() == Motore::PostgreSQL);
    }

    void TearDown() override
    {
        tenuta_.reset();
        due.chiudi();
    }

    static void riga(vel::db::Connection &c, const std::string &ocod, const std::string &tipo, const std::string &cod,
                     const std::string &des, const std::string &val, const std::string &def)
    {
        c.execute("INSERT INTO TBRIS (OCOD, TRTIPO, TRCOD, TRDES, TRVAL, TRDEF) VALUES (?, ?, ?, ?, ?, ?)",
                  {ocod, tipo, cod, des, val, def});
    }

    static vel::db::Connection &db() { return *vel::dich().Conn; }

    // Every column of the rows the query returns.
    static std::string righe(const std::string &sql)
    {
        std::string s;
        for (auto rs = db().open(sql); !rs.eof(); rs.moveNext()) {
            for (int i = 0; i < rs.fieldCount(); ++i)
                s += rs.field(i).toText() + "|";
            s += "\n";
        }
        return s;
    }
    // The archive rows of the agencies' tables.
    static std::string archivio()
    {
        return righe("SELECT * FROM AGENZIE ORDER BY OCOD") + righe("SELECT * FROM TBRIS ORDER BY OCOD, TRTIPO, TRCOD")
            + righe("SELECT * FROM PCOL ORDER BY OCOD, CCOD");
    }

    // The current agency of the program as the next window finds it.
    static std::string agenziaCorrente()
    {
        const auto &d = vel::dich();
        std::string s = d.CodAgenzia + "|" + d.RagAgenzia + "|" + d.PivaAgenzia + "|" + d.LocalitaAgenzia + "|";
        for (int v : d.SoglieClassi)
            s += std::to_string(v) + ",";
        for (std::size_t n = 1; n <= 8; ++n)
            s += d.DefIndiceB[n] + ",";
        return s;
    }
    // What a list shows: every row, the current one and the selected ones.
    static std::vector<std::string> lista(const QTreeWidget *l)
    {
        std::vector<std::string> v;
        for (int r = 0; r < l->topLevelItemCount(); ++r) {
            std::string riga;
            for (int c = 1; c < l->columnCount(); ++c)
                riga += l->topLevelItem(r)->text(c).toStdString() + "|";
            v.push_back(riga);
        }
        const QTreeWidgetItem *corrente = l->currentItem();
        v.push_back("corrente " + (corrente ? corrente->text(1).toStdString() : std::string("nessuna")));
        for (const QTreeWidgetItem *r : l->selectedItems())
            v.push_back("selezionata " + r->text(1).toStdString());
        return v;
    }
    // The titles of the columns a list shows.
    static std::vector<std::string> titoli(const QTreeWidget *l)
    {
        std::vector<std::string> v;
        for (int c = 0; c < l->columnCount(); ++c) {
            const std::string t = l->headerItem()->text(c).trimmed().toStdString();
            if (!l->isColumnHidden(c) && l->columnWidth(c) > 0 && !t.empty())
                v.push_back(t);
        }
        return v;
    }
    // The row highlighted, current and selected alike ("nessuna": none).
    static std::string evidenziata(const QTreeWidget *l)
    {
        const QTreeWidgetItem *corrente = l->currentItem();
        const QList<QTreeWidgetItem *> selezionate = l->selectedItems();
        const std::string c = corrente ? corrente->text(1).toStdString() : "nessuna";
        const std::string s = selezionate.size() == 1 ? selezionate[0]->text(1).toStdString()
                              : selezionate.empty()   ? std::string("nessuna")
                                                      : std::string("più righe");
        return c == s ? c : "corrente " + c + ", selezionata " + s;
    }
    static std::vector<std::string> caselle(const std::vector<QLineEdit *> &elenco)
    {
        std::vector<std::string> v;
        for (const QLineEdit *e : elenco)
            v.push_back(e->objectName().toStdString() + "=" + e->text().toStdString());
        return v;
    }

    // The one box the user was shown: the busy archive, `cosa` not read,
    // nothing lost; titled `titolo`. A window being opened (`comando`, the
    // command that opens it) says instead that it is empty and how to open
    // it again.
    void unSoloAvviso(const std::string &cosa, const std::string &titolo, const std::string &comando = {})
    {
        ASSERT_EQ(boxes.count(), 1) << boxes.lastText();
        const std::string esito = comando.empty()
            ? ": la finestra è rimasta come era e nulla di quanto scritto è andato perso. Riprovare tra qualche "
              "istante.\r\n"
            : ": la finestra è vuota. Riaprirla con «" + comando +
                "» tra qualche istante, quando l'archivio sarà libero.\r\n";
        EXPECT_EQ(boxes.lastText().rfind("L'archivio è occupato da un altro utente e non si " +
                                             std::string(cosa.rfind("le ", 0) == 0 ? "sono potute" : "è potuto") +
                                             " leggere " + cosa + esito,
                                         0),
                  0u)
            << boxes.lastText();
        EXPECT_EQ(boxes.lastTitle(), titolo);
    }

    // The table held while `azione` runs; it is let go afterwards.
    void conTabellaTenuta(const std::string &tabella, const std::function<void()> &azione)
    {
        tenuta_->tieni(tabella);
        boxes.clear();
        azione();
        tenuta_->lascia();
    }

    // The window opened while `tabella` is held: the user is told once that
    // `cosa` could not be read.
    template <class Finestra>
    std::unique_ptr<Finestra> apertaMentreTenuta(const std::string &tabella, const std::string &cosa,
                                                 const std::string &titolo, const std::string &comando = {})
    {
        std::unique_ptr<Finestra> f;
        conTabellaTenuta(tabella, [&] {
            f = std::make_unique<Finestra>();
            f->resize(1280, 800);
            f->show();
            unSoloAvviso(cosa, titolo, comando);
        });
        return f;
    }
    // The save button pressed: refused with `messaggio`, nothing written.
    void salvataggioRifiutato(QPushButton *registra, const std::string &messaggio, const std::string &archivioPrima)
    {
        boxes.clear();
        QTest::mouseClick(registra, Qt::LeftButton);
        ASSERT_EQ(boxes.count(), 1) << boxes.lastText();
        EXPECT_EQ(boxes.lastText(), messaggio);
        EXPECT_EQ(archivio(), archivioPrima);
    }

    DuePostazioni due{"vel-letture-postazioni"};
    vel::ScriptedMessages &boxes = due.boxes;
    std::unique_ptr<TabellaTenuta> tenuta_;
};

// ---- The agencies window ------------------------------------------------------------------

struct CasoAgenzie {
    const char *nome;
    const char *tenuta;
    Via via;
};

TEST_P(LetturePostazioniTest, AgenciesWindowChangesNothingItCouldNotReadWhole)
{
    const std::string titolo = Release + " Gestione completa AntiRiciclaggio per Immobiliari - LISTA AGENZIE";
    const std::string indirizzo = "VIA DELL'INDIPENDENZA 12/B – SCALA €";
    const CasoAgenzie casi[] = {
        {"AgencyClickedWhileAgenciesAreHeld", "AGENZIE", Via::Clic},
        {"AgencyReachedWithTheKeysWhileRiskTablesAreHeld", "TBRIS", Via::TastoGiu},
        {"OpenedWhileAgenciesAreHeld", "AGENZIE", Via::Apertura},
    };
    for (const CasoAgenzie &caso : casi) {
        SCOPED_TRACE(caso.nome);
        vel::RendiAgenziaCorrente("01");
        const std::string corrente = agenziaCorrente();
        const std::string primaDi = archivio();
        if (caso.via == Via::Apertura) {
            const auto f = apertaMentreTenuta<vel::FAGENZIA>(caso.tenuta, "l'elenco delle agenzie", titolo,
                                                             "Gestione Agenzie");
            EXPECT_EQ(f->LVOpe->topLevelItemCount(), 0);
            EXPECT_EQ(titoli(f->LVOpe),
                      (std::vector<std::string>{"Codice", "Ragione Sociale", "Codice Fiscale", "Localita"}));
            EXPECT_EQ(agenziaCorrente(), corrente);
            // Nothing read, nothing saved over the archive.
            scrivi(f->tocod, "01");
            scrivi(f->torag, "NUOVO NOME");
            salvataggioRifiutato(f->bRegistra1,
                                 "La finestra è stata aperta mentre non si poteva leggere l'archivio: non mostra "
                                 "nessuna agenzia e non viene registrato nulla. Riaprire l'elenco con «Gestione "
                                 "Agenzie» quando l'archivio sarà libero.",
                                 primaDi);
            EXPECT_EQ(agenziaCorrente(), corrente);
            continue;
        }
        vel::FAGENZIA f;
        f.resize(1280, 800);
        f.show();
        ASSERT_EQ(f.tocod->text().toStdString(), "01");
        f.toindi->clear();
        scrivi(f.toindi, QString::fromStdString(indirizzo));
        const std::vector<QLineEdit *> tutte = {f.tocod, f.torag, f.tocf, f.topiva, f.toindi, f.tocap, f.toloca, f.topr};
        const std::vector<std::string> prima = caselle(tutte);
        const std::vector<std::string> elenco = lista(f.LVOpe);
        ASSERT_EQ(elenco[2], "corrente 01");
        conTabellaTenuta(caso.tenuta, [&] {
            if (caso.via == Via::Clic)
                clicRiga(f.LVOpe, 1);
            else
                tastoNelCiclo(f.LVOpe, Qt::Key_Down);
            unSoloAvviso("l'agenzia 02", titolo);
            EXPECT_EQ(caselle(tutte), prima);
            EXPECT_EQ(lista(f.LVOpe), elenco);
            EXPECT_EQ(agenziaCorrente(), corrente);
        });
        // Saved on the agency shown, as the user left it.
        boxes.clear();
        QTest::mouseClick(f.bRegistra1, Qt::LeftButton);
        EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
        EXPECT_EQ(righe("SELECT * FROM AGENZIE ORDER BY OCOD"),
                  "01|" + Ragione01 + "|01234567890|01234567890|" + indirizzo +
                      "|47121|FORLÌ|FC||\n02|" + Ragione02 + "|09876543210|09876543210|CORSO ITALIA 5|20122|MILANO|MI||\n");
        EXPECT_EQ(agenziaCorrente(), corrente);
        db().execute("UPDATE AGENZIE SET OINDI = 'VIA ROMA 1' WHERE OCOD = '01'");
    }
}

// ---- The risk tables window -----------------------------------------------------------------

struct CasoTabelle {
    const char *nome;
    Via via;
};

TEST_P(LetturePostazioniTest, RiskTablesWindowChangesNothingItCouldNotReadWhole)
{
    const std::string titolo = "Personalizzazione Tabelle ";
    const std::string descrizione = "PERSONA FISICA DELL'UE – 1 €";
    const CasoTabelle casi[] = {
        {"RowClicked", Via::Clic},
        {"TableChosen", Via::Tabella},
        {"Opened", Via::Apertura},
    };
    for (const CasoTabelle &caso : casi) {
        SCOPED_TRACE(caso.nome);
        const std::string primaDi = archivio();
        const std::string corrente = agenziaCorrente();
        if (caso.via == Via::Apertura) {
            // Opened while the tables are held: no table is shown.
            const auto g = apertaMentreTenuta<vel::FTBRIS>("TBRIS", "la tabella A1", titolo, "Tabelle Rischio - Valori");
            EXPECT_EQ(g->Combo1->currentIndex(), -1);
            EXPECT_EQ(g->ListV->topLevelItemCount(), 0);
            EXPECT_EQ(titoli(g->ListV), (std::vector<std::string>{"Codice", "Descrizione", "Valore", "Def"}));
            scrivi(g->vPDES, "NUOVA RISPOSTA");
            salvataggioRifiutato(g->Bconferma,
                                 "La finestra è stata aperta mentre non si poteva leggere l'archivio: non mostra "
                                 "nessuna tabella e non viene registrato nulla. Chiudere la finestra e riaprirla con "
                                 "«Tabelle Rischio - Valori» quando l'archivio sarà libero.",
                                 primaDi);
            // The table chosen once the archive is free.
            boxes.clear();
            QTest::keyClick(g->Combo1, Qt::Key_Down);
            EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
            EXPECT_EQ(g->Combo1->currentText().toStdString(), "A1 Natura Giuridica");
            EXPECT_EQ(g->vPDES->text().toStdString(), "PERSONA FISICA DELL'UE");
            continue;
        }
        vel::FTBRIS f;
        f.resize(1280, 800);
        f.show();
        ASSERT_EQ(f.vPCOD->text().toStdString(), "01");
        f.vPDES->clear();
        scrivi(f.vPDES, QString::fromStdString(descrizione));
        const std::vector<QLineEdit *> tutte = {f.vsocod, f.vrag, f.vPCOD, f.vPDES, f.vPVAL};
        const std::vector<std::string> prima = caselle(tutte);
        const std::vector<std::string> elenco = lista(f.ListV);
        conTabellaTenuta("TBRIS", [&] {
            if (caso.via == Via::Clic) {
                clicRiga(f.ListV, 1);
                unSoloAvviso("la riga 02 della tabella A1", titolo);
            } else {
                QTest::keyClick(f.Combo1, Qt::Key_Down);
                unSoloAvviso("la tabella A2", titolo);
            }
            EXPECT_EQ(caselle(tutte), prima);
            EXPECT_EQ(lista(f.ListV), elenco);
            EXPECT_EQ(f.Combo1->currentText().toStdString(), "A1 Natura Giuridica");
            EXPECT_TRUE(f.ChDef->isChecked());
        });
        boxes.clear();
        QTest::mouseClick(f.Bconferma, Qt::LeftButton);
        EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
        EXPECT_EQ(righe("SELECT * FROM TBRIS WHERE OCOD = '01' AND TRTIPO = 'A1' ORDER BY TRCOD"),
                  "01|A1|01|" + descrizione + "|1|Default|\n01|A1|02|SOCIETÀ DI CAPITALI – 1.000 €|3||\n");
        EXPECT_EQ(agenziaCorrente(), corrente);
        db().execute("UPDATE TBRIS SET TRDES = 'PERSONA FISICA DELL''UE' WHERE OCOD = '01' AND "
                     "TRTIPO = 'A1' AND TRCOD = '01'");
    }
}

// ---- The class bounds window ----------------------------------------------------------------

TEST_P(LetturePostazioniTest, ClassBoundsWindowNeverSavesBoundsItCouldNotRead)
{
    const std::string primaDi = archivio();
    const auto f = apertaMentreTenuta<vel::FTBRIS2>("TBRIS", "le classi di rischio", "Tabella Classi di Rischio",
                                                    "Tabelle Rischio - Classi");
    // No default stands for a bound it did not read.
    EXPECT_EQ(caselle({f->vcr.begin(), f->vcr.end()}),
              (std::vector<std::string>{"vcr(0)=", "vcr(1)=", "vcr(2)=", "vcr(3)=", "vcr(4)=", "vcr(5)="}));
    salvataggioRifiutato(f->Bconferma,
                         "La finestra è stata aperta mentre non si poteva leggere l'archivio: non mostra le classi di "
                         "rischio e non viene registrato nulla. Chiudere la finestra e riaprirla con «Tabelle Rischio "
                         "- Classi» quando l'archivio sarà libero.",
                         primaDi);
    EXPECT_EQ(righe("SELECT TRVAL FROM TBRIS WHERE OCOD = '01' AND TRTIPO = 'CR' ORDER BY TRCOD"),
              "5|\n30|\n31|\n40|\n41|\n90|\n");
}

// ---- The collaborators window ---------------------------------------------------------------

TEST_P(LetturePostazioniTest, CollaboratorsWindowChangesNothingItCouldNotReadWhole)
{
    const std::string titolo = "Tabella COLLABORATORI";
    const std::string nome = "VERDI LUCA DELL'ACQUA – GEOMETRA €";
    for (const Via via : {Via::Clic, Via::Apertura}) {
        SCOPED_TRACE(via == Via::Clic ? "RowClicked" : "Opened");
        const std::string primaDi = archivio();
        if (via == Via::Apertura) {
            const auto f = apertaMentreTenuta<vel::FTABCOL>("PCOL", "l'elenco dei collaboratori", titolo,
                                                            "Tabella Collaboratori");
            EXPECT_EQ(f->ListV->topLevelItemCount(), 0);
            EXPECT_EQ(titoli(f->ListV),
                      (std::vector<std::string>{"Codice", "Nome", "Codice Fiscale", "Data  Incarico"}));
            scrivi(f->vCNOME, "ROSSI MARIO");
            salvataggioRifiutato(f->Bconferma,
                                 "La finestra è stata aperta mentre non si poteva leggere l'archivio: non mostra "
                                 "nessun collaboratore e non viene registrato nulla. Chiudere la finestra e riaprirla "
                                 "con «Tabella Collaboratori» quando l'archivio sarà libero.",
                                 primaDi);
            continue;
        }
        vel::FTABCOL f;
        f.resize(1280, 800);
        f.show();
        ASSERT_EQ(f.vCCOD->text().toStdString(), "C01");
        f.vCNOME->clear();
        scrivi(f.vCNOME, QString::fromStdString(nome));
        const std::vector<QLineEdit *> tutte = {f.vsocod, f.vrag, f.vCCOD, f.vCNOME, f.vCDATA, f.VCCF, f.vCREVD};
        const std::vector<std::string> prima = caselle(tutte);
        const std::vector<std::string> elenco = lista(f.ListV);
        conTabellaTenuta("PCOL", [&] {
            clicRiga(f.ListV, 1);
            unSoloAvviso("il collaboratore C02", titolo);
            EXPECT_EQ(caselle(tutte), prima);
            EXPECT_EQ(lista(f.ListV), elenco);
            EXPECT_EQ(f.SCOL, "C01");
        });
        boxes.clear();
        QTest::mouseClick(f.Bconferma, Qt::LeftButton);
        EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
        EXPECT_EQ(righe("SELECT OCOD, CCOD, CNOME, CCF, CDATA, CREV, CREVD FROM PCOL ORDER BY CCOD"),
                  "01|C01|" + nome + "|" + CodiceFiscale + "|02/01/2021|N||\n01|C02|NERI ANNA MARÌA||15/12/2020|N||\n");
    }
}

// ---- A row whose record the other workstation deleted ---------------------------------------

// The window shows the first record of its list; the other workstation
// deletes the second one; the user clicks its row. One box says so; the list
// is read again and shows, highlighted, the record shown before (the
// agency stays the current one).
struct CasoEliminato {
    const char *nome;
    std::function<std::unique_ptr<QWidget>()> apri;
    const char *lista;    // the list's objectName
    const char *codice;   // the box of the record's code
    const char *elimina;  // what the other workstation deletes
    const char *avviso;
    std::string titolo;
    std::vector<std::string> righe;   // the list read again
};

TEST_P(LetturePostazioniTest, ARowDeletedMeanwhileIsToldAndARecordThatExistsIsShown)
{
    const CasoEliminato casi[] = {
        {"Agencies", [] { return std::unique_ptr<QWidget>(new vel::FAGENZIA); }, "LVOpe", "tocod",
         "DELETE FROM AGENZIE WHERE OCOD = '02'",
         "L'agenzia 02 non si trova più nell'archivio: un altro utente l'ha eliminata.",
         Release + " Gestione completa AntiRiciclaggio per Immobiliari - LISTA AGENZIE",
         {"01|" + Ragione01 + "|01234567890|FORLÌ|", "corrente 01", "selezionata 01"}},
        {"RiskTables", [] { return std::unique_ptr<QWidget>(new vel::FTBRIS); }, "ListV", "vPCOD",
         "DELETE FROM TBRIS WHERE OCOD = '01' AND TRTIPO = 'A1' AND TRCOD = '02'",
         "La riga 02 della tabella A1 non si trova più nell'archivio: un altro utente l'ha eliminata.",
         "Personalizzazione Tabelle ", {"01|PERSONA FISICA DELL'UE|1|Default|", "corrente 01", "selezionata 01"}},
        {"Collaborators", [] { return std::unique_ptr<QWidget>(new vel::FTABCOL); }, "ListV", "vCCOD",
         "DELETE FROM PCOL WHERE OCOD = '01' AND CCOD = 'C02'",
         "Il collaboratore C02 non si trova più nell'archivio: un altro utente l'ha eliminato.",
         "Tabella COLLABORATORI",
         {"C01|VERDI LUCA DELL'ACQUA|" + CodiceFiscale + "|02/01/2021|20210102|", "corrente C01", "selezionata C01"}},
    };
    for (const CasoEliminato &caso : casi) {
        SCOPED_TRACE(caso.nome);
        vel::RendiAgenziaCorrente("01");
        const std::string corrente = agenziaCorrente();
        const std::unique_ptr<QWidget> f = caso.apri();
        f->resize(1280, 800);
        f->show();
        auto *l = f->findChild<QTreeWidget *>(caso.lista);
        auto *codice = f->findChild<QLineEdit *>(caso.codice);
        ASSERT_TRUE(l && codice);
        ASSERT_EQ(l->topLevelItemCount(), 2);
        const std::string primo = codice->text().toStdString();
        due.altra().execute(caso.elimina);
        boxes.clear();
        clicRiga(l, 1);
        EXPECT_EQ(boxes.count(), 1) << boxes.lastText();
        if (boxes.count() != 1)
            continue;
        EXPECT_EQ(boxes.lastText(), caso.avviso);
        EXPECT_EQ(boxes.lastTitle(), caso.titolo);
        EXPECT_EQ(lista(l), caso.righe);
        EXPECT_EQ(codice->text().toStdString(), primo);
        EXPECT_EQ(evidenziata(l), primo);
        EXPECT_EQ(agenziaCorrente(), corrente);
    }
}

// ---- A save refused while the archive is held ---------------------------------------------

// The other workstation changes the row shown and the user saves another
// value in the same box. The save is refused and the user is told in one
// box: while the refusal shows the other workstation holds the table (the
// window had already read it again and shows the row as it now stands), or
// it held before the save a table that reading the window again needs
// (PostgreSQL, where one table is held: the window stays as the user left
// it and says so).
struct CasoRifiuto {
    const char *nome;
    std::function<std::unique_ptr<QWidget>()> apri;
    const char *casella;        // the box the user changes
    const char *registra;       // the save button
    const char *modifica;       // the other workstation's change, its value bound
    const char *valoreMostrato; // the other's value, shown after the refusal
    const char *valoreAltro;    // the other's value when the window cannot read it again
    const char *digitato;
    std::string rifiuto, rifiutoNonMostrato, titolo;
    const char *tenutaDopo;     // held while the refusal shows
    // Held before the save (PostgreSQL): a table that reading the window
    // again needs and the save does not; "" for the windows whose save
    // needs every table the reading does (the agency's row and TBRIS): the
    // agency's table is held then, and the save itself fails busy in one box.
    const char *tenutaPrima;
};

TEST_P(LetturePostazioniTest, ASaveRefusedWhileTheArchiveIsHeldIsToldInOneBox)
{
    const CasoRifiuto casi[] = {
        {"Agencies", [] { return std::unique_ptr<QWidget>(new vel::FAGENZIA); }, "toindi", "bRegistra1",
         "UPDATE AGENZIE SET OINDI = ? WHERE OCOD = '01'", "VIA DELL'INDIPENDENZA 12/B", "VIA DELL'INDIPENDENZA 12/C",
         "CORSO GARIBALDI 7 – SCALA €",
         "L'agenzia 01 è stata modificata nel frattempo da un'altra postazione: le modifiche non sono state "
         "registrate e l'agenzia viene mostrata com'è ora nell'archivio.",
         "L'agenzia 01 è stata modificata nel frattempo da un'altra postazione: le modifiche non sono state "
         "registrate.",
         "Registra Agenzia", "AGENZIE", "TBRIS"},
        {"RiskTables", [] { return std::unique_ptr<QWidget>(new vel::FTBRIS); }, "vPDES", "Bconferma",
         "UPDATE TBRIS SET TRDES = ? WHERE OCOD = '01' AND TRTIPO = 'A1' AND TRCOD = '01'", "PERSONA FISICA – UE",
         "PERSONA FISICA – EXTRA UE", "PERSONA FISICA RESIDENTE",
         "L'elemento 01 della tabella A1 è stato modificato nel frattempo da un'altra postazione: le modifiche non "
         "sono state registrate e l'elemento viene mostrato com'è ora nell'archivio.",
         "L'elemento 01 della tabella A1 è stato modificato nel frattempo da un'altra postazione: le modifiche non "
         "sono state registrate.",
         "Personalizzazione Tabelle ", "TBRIS", ""},
        {"Collaborators", [] { return std::unique_ptr<QWidget>(new vel::FTABCOL); }, "vCNOME", "Bconferma",
         "UPDATE PCOL SET CNOME = ? WHERE OCOD = '01' AND CCOD = 'C01'", "VERDI LUCA ANTONIO", "VERDI LUCA MARÌA",
         "VERDI L.",
         "Il collaboratore C01 è stato modificato nel frattempo da un'altra postazione: le modifiche non sono state "
         "registrate e il collaboratore viene mostrato com'è ora nell'archivio.",
         "Il collaboratore C01 è stato modificato nel frattempo da un'altra postazione: le modifiche non sono state "
         "registrate.",
         "Tabella COLLABORATORI", "PCOL", "TBRIS"},
        {"ClassBounds", [] { return std::unique_ptr<QWidget>(new vel::FTBRIS2); }, "vcr(1)", "Bconferma",
         "UPDATE TBRIS SET TRVAL = ? WHERE OCOD = '01' AND TRTIPO = 'CR' AND TRCOD = 'C1'", "28", "29", "25",
         "Le classi di rischio sono state modificate nel frattempo da un'altra postazione: le modifiche non sono "
         "state registrate e le classi vengono mostrate come sono ora nell'archivio.",
         "Le classi di rischio sono state modificate nel frattempo da un'altra postazione: le modifiche non sono "
         "state registrate.",
         "Tabella Classi di Rischio", "TBRIS", ""},
    };
    for (const CasoRifiuto &caso : casi) {
        for (const bool prima : {false, true}) {
            if (prima && GetParam() != Motore::PostgreSQL)
                continue;   // the file held: the save itself waits, and fails in one box
            // No table the reading needs that the save does not: the save
            // itself waits for the agency's row, and fails in one box.
            const bool salvaTenuta = prima && !*caso.tenutaPrima;
            SCOPED_TRACE(std::string(caso.nome) + (prima ? " HeldBeforeTheSave" : " HeldWhileTheRefusalShows"));
            vel::RendiAgenziaCorrente("01");
            const std::string corrente = agenziaCorrente();
            const std::unique_ptr<QWidget> f = caso.apri();
            f->resize(1280, 800);
            f->show();
            auto *casella = f->findChild<QLineEdit *>(caso.casella);
            auto *registra = f->findChild<QPushButton *>(caso.registra);
            ASSERT_TRUE(casella && registra);
            due.altra().execute(caso.modifica, {std::string(prima ? caso.valoreAltro : caso.valoreMostrato)});
            casella->clear();
            scrivi(casella, QString::fromStdString(caso.digitato));
            const std::string archivioPrima = archivio();
            boxes.clear();
            RifiutoConTenuta(boxes, *tenuta_, prima, salvaTenuta ? "AGENZIE" : caso.tenutaPrima, caso.tenutaDopo,
                             caso.rifiuto, [&] { QTest::mouseClick(registra, Qt::LeftButton); });
            EXPECT_EQ(boxes.count(), 1) << boxes.lastText();
            if (boxes.count() != 1)
                continue;
            EXPECT_EQ(archivio(), archivioPrima);
            if (salvaTenuta) {
                EXPECT_EQ(boxes.lastText().rfind(vel::errori::FraseDatabaseOccupato, 0), 0u) << boxes.lastText();
                EXPECT_EQ(casella->text().toStdString(), caso.digitato);
                EXPECT_EQ(agenziaCorrente(), corrente);
                continue;
            }
            EXPECT_EQ(boxes.lastTitle(), caso.titolo);
            if (prima) {
                const std::string atteso = caso.rifiutoNonMostrato + " " + NonRilettoOccupato;
                EXPECT_EQ(boxes.lastText().rfind(atteso, 0), 0u) << boxes.lastText();
                EXPECT_EQ(casella->text().toStdString(), caso.digitato);
                EXPECT_EQ(agenziaCorrente(), corrente);
            } else {
                EXPECT_EQ(boxes.lastText(), caso.rifiuto);
                EXPECT_EQ(casella->text().toStdString(), caso.valoreMostrato);
            }
        }
    }
}

// ---- A delete refused while the archive is held -------------------------------------------

// The other workstation changes the row shown and the user deletes it,
// answering "Sì" to every question. Nothing is deleted and the refusal is
// the one box after the questions: while it shows the other workstation
// holds the table (the window had already read it again and shows the row
// as the other saved it), or it held before the delete a table that reading
// the window again needs (PostgreSQL: the window stays as it was and says
// so).
struct CasoEliminazione {
    const char *nome;
    std::function<std::unique_ptr<QWidget>()> apri;
    const char *elimina;        // the delete button; nullptr: the main window's «Elimina»
    int domande;                // the questions before the delete
    const char *casella;        // the box that shows the changed column
    const char *modifica;       // the other workstation's change, its value bound
    const char *valoreMostrato; // the other's value, shown after the refusal
    const char *valoreAltro;    // the other's value when the window cannot read it again
    std::string rifiuto, rifiutoNonMostrato;
    const char *tenutaDopo;     // held while the refusal shows
    // Held before the delete (PostgreSQL): a table that reading the window
    // again needs and the delete does not; "" where the delete needs every
    // one of them (the agency's row and TBRIS): the agency's table is held
    // then, and the delete itself fails busy in one box.
    const char *tenutaPrima;
};

TEST_P(LetturePostazioniTest, ADeleteRefusedWhileTheArchiveIsHeldIsToldInOneBox)
{
    const CasoEliminazione casi[] = {
        {"Agencies", [] { return std::unique_ptr<QWidget>(new vel::FAGENZIA); }, nullptr, 2, "toindi",
         "UPDATE AGENZIE SET OINDI = ? WHERE OCOD = '01'", "VIA DELL'INDIPENDENZA 12/B", "VIA DELL'INDIPENDENZA 12/C",
         "L'agenzia 01 è stata modificata nel frattempo da un'altra postazione: non è stata eliminata e l'agenzia "
         "viene mostrata com'è ora nell'archivio.",
         "L'agenzia 01 è stata modificata nel frattempo da un'altra postazione: non è stata eliminata.", "AGENZIE",
         "TBRIS"},
        {"RiskTables", [] { return std::unique_ptr<QWidget>(new vel::FTBRIS); }, "BEliminaProf", 1, "vPDES",
         "UPDATE TBRIS SET TRDES = ? WHERE OCOD = '01' AND TRTIPO = 'A1' AND TRCOD = '01'", "PERSONA FISICA – UE",
         "PERSONA FISICA – EXTRA UE",
         "L'elemento 01 della tabella A1 è stato modificato nel frattempo da un'altra postazione: non è stato "
         "eliminato e l'elemento viene mostrato com'è ora nell'archivio.",
         "L'elemento 01 della tabella A1 è stato modificato nel frattempo da un'altra postazione: non è stato "
         "eliminato.",
         "TBRIS", ""},
        {"Collaborators", [] { return std::unique_ptr<QWidget>(new vel::FTABCOL); }, "BEliminaProf", 1, "vCNOME",
         "UPDATE PCOL SET CNOME = ? WHERE OCOD = '01' AND CCOD = 'C01'", "VERDI LUCA ANTONIO", "VERDI LUCA MARÌA",
         "Il collaboratore C01 è stato modificato nel frattempo da un'altra postazione: non è stato eliminato e il "
         "collaboratore viene mostrato com'è ora nell'archivio.",
         "Il collaboratore C01 è stato modificato nel frattempo da un'altra postazione: non è stato eliminato.",
         "PCOL", "TBRIS"},
    };
    for (const CasoEliminazione &caso : casi) {
        for (const bool prima : {false, true}) {
            if (prima && GetParam() != Motore::PostgreSQL)
                continue;   // the file held: the delete itself waits, and fails in one box
            // No table the reading needs that the delete does not: the
            // delete itself waits for the agency's row, and fails in one box.
            const bool eliminaTenuta = prima && !*caso.tenutaPrima;
            SCOPED_TRACE(std::string(caso.nome) + (prima ? " HeldBeforeTheDelete" : " HeldWhileTheRefusalShows"));
            vel::RendiAgenziaCorrente("01");
            const std::string corrente = agenziaCorrente();
            const std::unique_ptr<QWidget> f = caso.apri();
            f->resize(1280, 800);
            f->show();
            auto *casella = f->findChild<QLineEdit *>(caso.casella);
            auto *l = f->findChild<QTreeWidget *>();
            ASSERT_TRUE(casella && l);
            const std::string mostrato = casella->text().toStdString();
            const QList<QLineEdit *> trovate = f->findChildren<QLineEdit *>();
            const std::vector<QLineEdit *> tutte(trovate.begin(), trovate.end());
            const std::vector<std::string> caselleComeErano = caselle(tutte);
            const std::vector<std::string> elenco = lista(l);
            const std::string evidenziataPrima = evidenziata(l);
            due.altra().execute(caso.modifica, {std::string(prima ? caso.valoreAltro : caso.valoreMostrato)});
            const std::string archivioPrima = archivio();
            boxes.clear();
            for (int i = 0; i < caso.domande; ++i)
                boxes.answerNext(vel::vbYes);
            const auto elimina = [&] {
                if (caso.elimina)
                    QTest::mouseClick(f->findChild<QPushButton *>(caso.elimina), Qt::LeftButton);
                else
                    dynamic_cast<vel::ArchiveWindow &>(*f).Elimina();
            };
            RifiutoConTenuta(boxes, *tenuta_, prima, eliminaTenuta ? "AGENZIE" : caso.tenutaPrima, caso.tenutaDopo,
                             caso.rifiuto, elimina);
            EXPECT_EQ(boxes.count(), caso.domande + 1) << boxes.lastText();
            EXPECT_EQ(archivio(), archivioPrima);
            if (boxes.count() != caso.domande + 1)
                continue;
            if (eliminaTenuta) {
                EXPECT_EQ(boxes.lastText().rfind(vel::errori::FraseDatabaseOccupato, 0), 0u) << boxes.lastText();
                EXPECT_EQ(caselle(tutte), caselleComeErano);
                EXPECT_EQ(lista(l), elenco);
                EXPECT_EQ(agenziaCorrente(), corrente);
                continue;
            }
            EXPECT_EQ(boxes.lastTitle(), "VEL");
            if (prima) {
                const std::string atteso = caso.rifiutoNonMostrato + " " + NonRilettoOccupato;
                EXPECT_EQ(boxes.lastText().rfind(atteso, 0), 0u) << boxes.lastText();
                EXPECT_EQ(caselle(tutte), caselleComeErano);
                EXPECT_EQ(casella->text().toStdString(), mostrato);
                EXPECT_EQ(lista(l), elenco);
                EXPECT_EQ(agenziaCorrente(), corrente);
            } else {
                EXPECT_EQ(boxes.lastText(), caso.rifiuto);
                EXPECT_EQ(casella->text().toStdString(), caso.valoreMostrato);
                EXPECT_EQ(evidenziata(l), evidenziataPrima);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Motori, LetturePostazioniTest, ::testing::Values(Motore::SQLite, Motore::PostgreSQL),
                         nomeMotore);

} // namespace
} // namespace veltest
