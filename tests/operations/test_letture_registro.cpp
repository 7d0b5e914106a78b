// The register window while another workstation holds, past the usual
// wait, a table it reads to show a registration (on PostgreSQL that table
// alone; on SQLite the whole file): the register rows, the code tables (the
// currency's description) or the customers (the parties' present names).
// Whatever road loads a registration (a click on a row, a key, the
// show-annulled command, the opening, the reload after a save), the window
// shows nothing of it until it has read it whole: one box says the archive
// is busy and nothing was lost, every box, grid and list row stays as the
// user left it, and the note typed is saved, once the table is free, on
// the registration it was typed on. The same action then shows the
// registration asked for. A window that could read no registration at its
// opening keeps its column titles, and saves and annuls nothing, saying
// how to open it again.
//
// A rectification or an annulment kept waiting by the other workstation is
// told in one box, and the window keeps what it shows and what the user
// changed. A row whose registration the other workstation took out of the
// list after it was read is told when chosen, and the list read again shows
// registrations the archive holds, the row shown highlighted.
#include "archivio/registro.h"
#include "common/dichiarazioni.h"
#include "common/errori.h"
#include "mainwindow/f0.h"
#include "operations/f4aui.h"
#include "operations/registrazione.h"
#include "platform/clock.h"
#include "platform/db/database.h"
#include "platform/messagebox.h"
#include "platform/settings.h"
#include "support/cartella_temporanea.h"
#include "support/database_motore.h"
#include "support/digita.h"
#include "support/installati.h"
#include "support/mentre_chiede.h"
#include "support/principale_finta.h"
#include "support/tabella_tenuta.h"
#include "fixture.h"

#include <QComboBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace veltest {
namespace {

enum class Motore { SQLite, PostgreSQL };

// How the user asks for another registration.
enum class Via {
    Clic,       // a click on the row of 2106402
    TastoGiu,   // Down, from 2106401 to 2106301
    BRegAnn,    // the show-annulled command
    Apertura,   // the window opened while the table is held
    Conferma,   // «Aggiorna Registrazione»: the table taken while its confirmation shows, before the reload
};

struct Caso {
    const char *nome;
    Via via;
    const char *tabella;      // held on PostgreSQL; on SQLite the file is
    bool ancheSQLite;         // run on SQLite too (there every table is the one file)
    const char *cosa;         // what the box says could not be read (PostgreSQL)
    const char *cosaSQLite;   // the same on SQLite, when it differs
};

const Caso casi[] = {
    {"ClickWithTheRegisterHeld", Via::Clic, "REGAUI", true, "la registrazione 2106402", nullptr},
    {"ClickWithTheCodeTablesHeld", Via::Clic, "TABELLE", false, "la registrazione 2106402", nullptr},
    {"ClickWithTheCustomersHeld", Via::Clic, "ANAGRAFE", false, "la registrazione 2106402", nullptr},
    {"DownKeyWithTheCustomersHeld", Via::TastoGiu, "ANAGRAFE", true, "la registrazione 2106301", nullptr},
    {"ShowAnnulledWithTheCodeTablesHeld", Via::BRegAnn, "TABELLE", true, "la registrazione 2106401",
     "l'elenco delle registrazioni"},
    {"OpeningWithTheRegisterHeld", Via::Apertura, "REGAUI", true, "l'elenco delle registrazioni", nullptr},
    {"OpeningWithTheCustomersHeld", Via::Apertura, "ANAGRAFE", false, "la registrazione 2106401", nullptr},
    {"ReloadAfterTheSaveWithTheCustomersHeld", Via::Conferma, "ANAGRAFE", true,
     "di nuovo la registrazione 2106401 appena registrata", "l'elenco delle registrazioni"},
};

void PrintTo(const Caso &c, std::ostream *os) { *os << c.nome; }

// A realistic long name: accents, apostrophes and the euro sign.
std::string nome(const std::string &inizio)
{
    return inizio + " DELL'ARCIPRETE À È É Ì Ò Ù € IMMOBILIARE SAN GIOVANNI";
}

const std::string Nota = "SALDO AL ROGITO, CAPARRA DI 1.000 € GIÀ VERSATA DALL'ACQUIRENTE";

// The list's column titles, " (nascosta)" after a hidden one.
const std::vector<std::string> Colonne = {"Prog (nascosta)", "Numero",     "Registrazione", "Operazione",
                                          "Venditore",       "Compratore", "Importo",       "Causale",
                                          "Stato",           "CDS (nascosta)"};

// Agency 01's register (2106402, 2106401, 2106301 listed; 2106302 annulled)
// on an archive of either engine, and the other workstation's connection.
template <class Parametro>
class RegistroDuePostazioni : public ::testing::TestWithParam<std::tuple<Motore, Parametro>> {
protected:
    bool postgres() const { return std::get<0>(this->GetParam()) == Motore::PostgreSQL; }
    const Parametro &caso() const { return std::get<1>(this->GetParam()); }

    void SetUp() override
    {
        if (postgres())
            VEL_RICHIEDI_POSTGRES();
        vel::db::Connection &c = archivioSuMotore(home.percorso(), postgres(), "letreg", file(), schema_,
                                                  nome("AGENZIA"));
        c.execute("INSERT INTO TABELLE (TIPO, COD, DES) VALUES ('DIV', '001', 'DOLLARO USA')");
        for (int i = 1; i <= 4; ++i)
            c.execute("INSERT INTO ANAGRAFE (OCOD, APROG, ACOD, ARAG, ACF) VALUES ('01', ?, ?, ?, ?)",
                      {i, "00000" + std::to_string(i), nome("CLIENTE " + std::to_string(i)), "CF" + std::to_string(i)});
        c.execute("INSERT INTO OPERAZIONI (OCOD, OPROG, OPNUM, OPDATA, OPDATAV, OPDES, OPNATURA, OPSCOPO, OPRB, "
                  "OPANN, OPLOCAZ, OPCDV, OPCDC, OPCDV1D, OPCDC1D, OPAUI, OPAUIDATA, OPAUIDATAV) VALUES ('01', 1, "
                  "'2106401', '20210305', '05/03/2021', 'VENDITA APPARTAMENTO', 'Mandato', 'Esigenze di famiglia', "
                  "'|0|0|0|0|0|0|0|0', '0', '0', '|000001', '|000002', '', '', '1', '20210305', '05/03/2021')");
        registrazione(7, "2106401", "20210305", "0", "242", "8202 Contratto DEFINITIVO", 185000, "|000001",
                      "|000002");
        registrazione(8, "2106402", "20210305", "0", "242", "8202 Contratto DEFINITIVO", 240000.25, "|000003",
                      "|000001|000004");
        registrazione(5, "2106301", "20210304", "0", "001", "8299 Contratto di LOCAZIONE", 14400, "|000004",
                      "|000002");
        registrazione(4, "2106302", "20210304", "2", "242", "8202 Contratto DEFINITIVO", 99000, "|000002", "|000003");
        auto &d = vel::dich();
        d.CodAgenzia = "01";
        d.RagAgenzia = nome("AGENZIA");
        d.Release = "Release 2.7.53 - 25 Novembre 2021";
        // The operations window showed operation 2106401 last.
        d.UltimoNumero = "2106401";
        principale.emplace([] { return vel::F0::TestoCerca.toStdString(); });
        altra_ = altraConnessione(file(), schema_);
        tenuta.emplace(*altra_, postgres());
    }

    void TearDown() override
    {
        tenuta.reset();
        registro.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        altra_.reset();
        principale.reset();
        chiudiArchivioSuMotore(schema_);
    }

    static void registrazione(int rprog, const std::string &rnum, const std::string &data, const std::string &rcs,
                              const std::string &divisa, const std::string &causale, double importo,
                              const std::string &venditori, const std::string &compratori)
    {
        static const char *stati[] = {"Mai modificata", "Sostitutiva", "Annullata", "Sostituita per rettifica"};
        const std::string v = data.substr(6, 2) + "/" + data.substr(4, 2) + "/" + data.substr(0, 4);
        db().execute("INSERT INTO REGAUI (OCOD, RPROG, RNUM, OPNUM, RDT, RDTV, RDTI, RDTIV, RCS, RCSD, RCSDT, RDIV, "
                     "RTIPOD, RCAU, RIMP, RIMPC, RTMP, RNOTE, RPRA, RCDV, RCDC, RCDV1D, RCDC1D) VALUES ('01', ?, ?, ?, "
                     "?, ?, ?, ?, ?, ?, '', ?, '0=Normale', ?, ?, 0, 'BONIFICO BANCARIO', '', ?, ?, ?, "
                     "'', '')",
                     {rprog, rnum, rnum, data, v, data, v, rcs, stati[rcs[0] - '0'], divisa, causale, importo, "CONN-" + rnum,
                      venditori, compratori});
    }

    std::string file() const { return (home.percorso() / "VEL.db").string(); }
    static vel::db::Connection &db() { return *vel::dich().Conn; }
    // A click in a box, the cursor at its end, and the keys typed.
    static void scrivi(QWidget *casella, const QString &testo)
    {
        QTest::mouseClick(casella, Qt::LeftButton);
        QTest::keyClick(casella, Qt::Key_End);
        digita(casella, testo);
    }

    vel::F4AUI &apri()
    {
        registro = std::make_unique<vel::F4AUI>();
        registro->resize(1280, 800);
        registro->show();
        QCoreApplication::processEvents();
        return *registro;
    }

    QTreeWidgetItem *rigaNumero(const std::string &numero) const
    {
        for (int i = 0; i < registro->IGR->topLevelItemCount(); ++i)
            if (registro->IGR->topLevelItem(i)->text(vel::F4AUI::ColNumero).toStdString() == numero)
                return registro->IGR->topLevelItem(i);
        return nullptr;
    }

    // The user's own action sent while the event loop runs, as a user's
    // is: what a handler lets escape reaches the application, never the
    // test.
    void nelCiclo(const std::function<void()> &azione)
    {
        QEventLoop ciclo;
        QTimer::singleShot(0, registro.get(), [&] {
            ciclo.quit();   // whatever escapes the action below
            azione();
        });
        ciclo.exec();
        QCoreApplication::processEvents();
    }
    // A click on the row numbered `numero`, or the Down key in the list.
    void scegli(Via via, const std::string &numero)
    {
        vel::F4AUI &f = *registro;
        if (via == Via::TastoGiu) {
            nelCiclo([&] { QTest::keyClick(f.IGR, Qt::Key_Down); });
            return;
        }
        QTreeWidgetItem *r = rigaNumero(numero);
        ASSERT_NE(r, nullptr);
        clicNelCiclo(f.IGR->viewport(), f.IGR->visualItemRect(r).center());
    }

    // The titles of the list's columns (see Colonne).
    std::vector<std::string> colonne() const
    {
        std::vector<std::string> v;
        for (int c = 0; c < registro->IGR->columnCount(); ++c)
            v.push_back(registro->IGR->headerItem()->text(c).toStdString() +
                        (registro->IGR->isColumnHidden(c) ? " (nascosta)" : ""));
        return v;
    }
    // The rows of the list, each "number state".
    std::vector<std::string> righe() const
    {
        std::vector<std::string> v;
        for (int i = 0; i < registro->IGR->topLevelItemCount(); ++i)
            v.push_back(registro->IGR->topLevelItem(i)->text(vel::F4AUI::ColNumero).toStdString() + " " +
                        registro->IGR->topLevelItem(i)->text(vel::F4AUI::ColStato).toStdString());
        return v;
    }

    // What the user sees of the window: every box, both party grids, the
    // list, its current and selected rows, and what the window remembers.
    std::vector<std::string> mostrato() const
    {
        const vel::F4AUI &f = *registro;
        const vel::Registrazione &r = *f.editor();
        std::vector<std::string> v;
        for (const QLineEdit *e : {r.VDT, r.vdti, r.VNUM, r.vOPNUM, r.vdiv, r.vdivd, r.vimp, r.vimpc, r.vtmp, r.vnote,
                                   r.vpra, r.vcsd, r.vcsdt, r.Vcs, r.VRPROG})
            v.push_back(e->objectName().toStdString() + "=" + e->text().toStdString());
        v.push_back("vtipod=" + r.vtipod->currentText().toStdString());
        v.push_back("VCAU=" + r.VCAU->currentText().toStdString());
        for (const QTreeWidget *g : {r.IGVEN1, r.IGCOM1}) {
            v.push_back(g->objectName().toStdString() + " " + g->headerItem()->text(0).toStdString());
            for (int i = 0; i < g->topLevelItemCount(); ++i)
                v.push_back(g->topLevelItem(i)->text(0).toStdString());
        }
        for (int i = 0; i < f.IGR->topLevelItemCount(); ++i)
            v.push_back("riga " + f.IGR->topLevelItem(i)->text(vel::F4AUI::ColNumero).toStdString() + " "
                        + f.IGR->topLevelItem(i)->text(vel::F4AUI::ColStato).toStdString());
        const QTreeWidgetItem *corrente = f.IGR->currentItem();
        v.push_back("corrente " + (corrente ? corrente->text(vel::F4AUI::ColNumero).toStdString() : "nessuna"));
        for (const QTreeWidgetItem *s : f.IGR->selectedItems())
            v.push_back("selezionata " + s->text(vel::F4AUI::ColNumero).toStdString());
        v.push_back("UltimoNumero=" + vel::dich().UltimoNumero);
        v.push_back(f.MostraAnnullate ? "annullate mostrate" : "annullate nascoste");
        return v;
    }

    CartellaTemporanea home{"vel-letture-registro"};
    vel::ScriptedMessages boxes;
    std::optional<PrincipaleFinta> principale;
    std::unique_ptr<vel::F4AUI> registro;
    std::string schema_;
    std::unique_ptr<vel::db::Connection> altra_;
    std::optional<TabellaTenuta> tenuta;
};

class LettureRegistroTest : public RegistroDuePostazioni<Caso> {
protected:
    // The user's own action on the road of the case.
    void agisci()
    {
        switch (caso().via) {
        case Via::Apertura:
            apri();
            break;
        case Via::Clic:
        case Via::TastoGiu:
            scegli(caso().via, "2106402");
            break;
        case Via::BRegAnn:
            nelCiclo([this] { registro->BRegAnn(); });
            break;
        case Via::Conferma:
            QTest::mouseClick(registro->editor()->bregistraAUI, Qt::LeftButton);
            break;
        }
    }
};

TEST_P(LettureRegistroTest, NothingShowsUntilReadWholeAndTheNoteTypedIsSavedOnItsRegistration)
{
    const std::string occupato = "L'archivio è occupato da un altro utente e non si è potuto leggere ";
    const std::string nienteCambiato = ": la finestra è rimasta come era e nulla di quanto scritto è andato perso. "
                                       "Riprovare tra qualche istante.\r\n";
    const std::string cosa = !postgres() && caso().cosaSQLite ? caso().cosaSQLite : caso().cosa;

    if (caso().via == Via::Apertura) {
        const std::string archivio = fotografia(db());
        tenuta->tieni(caso().tabella);
        boxes.clear();
        agisci();
        vel::F4AUI &f = *registro;
        vel::Registrazione &r = *f.editor();
        ASSERT_EQ(boxes.count(), 1) << boxes.lastText();
        // It says it is empty and how to open it again.
        EXPECT_EQ(boxes.lastText().rfind(occupato + cosa +
                                             ": la finestra è vuota. Riaprirla con «DATI DA CONSERVARE (ex ARCHIVIO "
                                             "AUI)» tra qualche istante, quando l'archivio sarà libero.\r\n",
                                         0),
                  0u)
            << boxes.lastText();
        EXPECT_EQ(boxes.lastTitle(), vel::RegistroAUI::TitoloConferma);
        // Nothing of the registration shows, and no row stands for one.
        EXPECT_EQ(r.VRPROG->text().toStdString(), "");
        EXPECT_EQ(r.VNUM->text().toStdString(), "");
        EXPECT_EQ(r.IGVEN1->topLevelItemCount(), 0);
        EXPECT_EQ(f.IGR->currentItem(), nullptr);
        // The list and both party grids keep their column titles.
        EXPECT_EQ(colonne(), Colonne);
        EXPECT_EQ(f.IGR->topLevelItemCount(), 0);
        for (const auto &[griglia, titolo] : {std::pair{r.IGVEN1, "Venditori"}, std::pair{r.IGCOM1, "Compratori"}}) {
            ASSERT_EQ(griglia->columnCount(), 1) << titolo;
            EXPECT_EQ(griglia->headerItem()->text(0).toStdString(), titolo);
        }
        tenuta->lascia();

        // What the user types there is never written over the archive,
        // nor is any registration annulled: the refusals say how to open
        // the window again, not to choose from the empty list.
        scrivi(r.vnote, QString::fromStdString(Nota));
        boxes.clear();
        QTest::mouseClick(r.bregistraAUI, Qt::LeftButton);
        ASSERT_EQ(boxes.count(), 1) << boxes.lastText();
        EXPECT_EQ(boxes.lastText(), vel::F4AUI::MessaggioNonAperta);
        EXPECT_EQ(boxes.lastTitle(), vel::RegistroAUI::TitoloConferma);
        boxes.clear();
        boxes.answerNext(vel::vbYes);
        f.Elimina();
        ASSERT_EQ(boxes.count(), 1) << boxes.lastText();
        EXPECT_EQ(boxes.lastText(), vel::F4AUI::MessaggioNonApertaAnnullamento);
        EXPECT_EQ(fotografia(db()), archivio);
        EXPECT_EQ(r.vnote->text().toStdString(), Nota);
        return;
    }

    vel::F4AUI &f = apri();
    vel::Registrazione &r = *f.editor();
    ASSERT_EQ(boxes.count(), 0) << boxes.lastText();
    ASSERT_EQ(r.VNUM->text().toStdString(), "2106401");
    ASSERT_EQ(r.VRPROG->text().toStdString(), "7");
    ASSERT_EQ(r.IGCOM1->topLevelItemCount(), 1);
    ASSERT_EQ(colonne(), Colonne);
    scrivi(r.vnote, QString::fromStdString(Nota));
    const std::vector<std::string> prima = mostrato();
    ASSERT_EQ(prima[prima.size() - 4], "corrente 2106401");
    ASSERT_EQ(prima[prima.size() - 3], "selezionata 2106401");
    const std::string archivio = fotografia(db());

    boxes.clear();
    if (caso().via == Via::Conferma) {
        // The save goes through; the other workstation takes the table
        // while its confirmation shows. The window keeps what was written.
        MentreChiede mentre(boxes, vel::RegistroAUI::Confermata, [&] { tenuta->tieni(caso().tabella); });
        agisci();
        ASSERT_EQ(boxes.count(), 2) << boxes.lastText();
        EXPECT_EQ(boxes.boxes().front().text, vel::RegistroAUI::Confermata);
    } else {
        tenuta->tieni(caso().tabella);
        agisci();
        ASSERT_EQ(boxes.count(), 1) << boxes.lastText();
    }
    EXPECT_EQ(boxes.lastText().rfind(occupato + cosa + nienteCambiato, 0), 0u) << boxes.lastText();
    EXPECT_EQ(boxes.lastTitle(), vel::RegistroAUI::TitoloConferma);
    std::vector<std::string> atteso = prima;
    if (caso().via == Via::Conferma)   // the check before the save trimmed the causal's blank
        std::replace(atteso.begin(), atteso.end(), std::string("VCAU=8202 Contratto DEFINITIVO "),
                     std::string("VCAU=8202 Contratto DEFINITIVO"));
    EXPECT_EQ(mostrato(), atteso);
    tenuta->lascia();
    if (caso().via != Via::Conferma) {
        EXPECT_EQ(fotografia(db()), archivio);
    }

    // The note is saved on 2106401, in place: nothing else changes.
    boxes.clear();
    QTest::mouseClick(r.bregistraAUI, Qt::LeftButton);
    ASSERT_EQ(boxes.count(), 1) << boxes.lastText();
    EXPECT_EQ(boxes.lastText(), "Registrazione AUI confermata");
    auto rs = db().open("SELECT RPROG, RNUM, RCS, RNOTE, CAST(RIMP AS INTEGER) FROM REGAUI ORDER BY RPROG");
    std::vector<std::string> stored;
    for (; !rs.eof(); rs.moveNext())
        stored.push_back(rs.field(0).toText() + "|" + rs.field(1).toText() + "|" + rs.field(2).toText() + "|"
                         + rs.field(3).toText() + "|" + rs.field(4).toText());
    EXPECT_EQ(stored, (std::vector<std::string>{"4|2106302|2||99000", "5|2106301|0||14400",
                                                "7|2106401|0|" + Nota + "|185000", "8|2106402|0||240000"}));
    EXPECT_EQ(r.VRPROG->text().toStdString(), "7");
    EXPECT_EQ(r.vnote->text().toStdString(), Nota);

    if (caso().via == Via::Conferma)
        return;
    // The same action, the table free, shows what was asked for.
    boxes.clear();
    agisci();
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
    const QTreeWidgetItem *corrente = f.IGR->currentItem();
    ASSERT_NE(corrente, nullptr);
    switch (caso().via) {
    case Via::Clic:
        EXPECT_EQ(r.VNUM->text().toStdString(), "2106402");
        EXPECT_EQ(r.VRPROG->text().toStdString(), "8");
        EXPECT_EQ(r.vimp->text().toStdString(), "240.000,25");
        EXPECT_EQ(r.vnote->text().toStdString(), "");
        ASSERT_EQ(r.IGCOM1->topLevelItemCount(), 2);
        EXPECT_EQ(r.IGCOM1->topLevelItem(1)->text(0).toStdString(), nome("CLIENTE 4"));
        EXPECT_EQ(corrente->text(vel::F4AUI::ColNumero).toStdString(), "2106402");
        break;
    case Via::TastoGiu:
        EXPECT_EQ(r.VNUM->text().toStdString(), "2106301");
        EXPECT_EQ(r.vdivd->text().toStdString(), "DOLLARO USA");
        EXPECT_EQ(r.IGVEN1->headerItem()->text(0).toStdString(), "Locatori");
        ASSERT_EQ(r.IGVEN1->topLevelItemCount(), 1);
        EXPECT_EQ(r.IGVEN1->topLevelItem(0)->text(0).toStdString(), nome("CLIENTE 4"));
        EXPECT_EQ(corrente->text(vel::F4AUI::ColNumero).toStdString(), "2106301");
        break;
    default:
        EXPECT_TRUE(f.MostraAnnullate);
        EXPECT_NE(rigaNumero("2106302"), nullptr);
        EXPECT_EQ(r.VNUM->text().toStdString(), "2106401");
        EXPECT_EQ(corrente->text(vel::F4AUI::ColNumero).toStdString(), "2106401");
        break;
    }
}

template <class Parametro>
std::string nomeCaso(const ::testing::TestParamInfo<std::tuple<Motore, Parametro>> &info)
{
    return std::string(std::get<1>(info.param).nome) +
           (std::get<0>(info.param) == Motore::SQLite ? "_SQLite" : "_PostgreSQL");
}

// Every case on PostgreSQL; on SQLite, where every table is the one file,
// one case per road.
std::vector<std::tuple<Motore, Caso>> combinazioni()
{
    std::vector<std::tuple<Motore, Caso>> v;
    for (const Caso &c : casi)
        if (c.ancheSQLite)
            v.emplace_back(Motore::SQLite, c);
    for (const Caso &c : casi)
        v.emplace_back(Motore::PostgreSQL, c);
    return v;
}

INSTANTIATE_TEST_SUITE_P(Letture, LettureRegistroTest, ::testing::ValuesIn(combinazioni()), nomeCaso<Caso>);

// Every case of a table on both engines.
template <class Parametro, std::size_t N>
std::vector<std::tuple<Motore, Parametro>> suEntrambi(const Parametro (&tabella)[N])
{
    std::vector<std::tuple<Motore, Parametro>> v;
    for (Motore m : {Motore::SQLite, Motore::PostgreSQL})
        for (const Parametro &c : tabella)
            v.emplace_back(m, c);
    return v;
}

// A write of registration 2106401 while the other workstation holds the
// register past the usual wait: one box, the database's, and no second one
// from a reload; nothing written, the window as the user left it. Once the
// register is free the same action writes what the user changed.
struct CasoScrittura {
    const char *nome;
    bool annullamento;                    // else «Aggiorna Registrazione» with a new means of payment
    std::vector<std::string> scritte;     // then, the rows numbered 2106401: "RPROG|RCS|RTMP"
};

const CasoScrittura scritture[] = {
    {"RectificationWithTheRegisterHeld", false, {"7|3|BONIFICO BANCARIO", "9|1|BONIFICO BANCARIO E ASSEGNO"}},
    {"AnnulmentWithTheRegisterHeld", true, {"7|2|BONIFICO BANCARIO"}},
};

void PrintTo(const CasoScrittura &c, std::ostream *os) { *os << c.nome; }

class ScrittureRegistroTest : public RegistroDuePostazioni<CasoScrittura> {
protected:
    // «Aggiorna Registrazione», or the annulment answered Yes.
    void registra()
    {
        if (caso().annullamento) {
            boxes.answerNext(vel::vbYes);
            nelCiclo([this] { registro->Elimina(); });
        } else {
            QTest::mouseClick(registro->editor()->bregistraAUI, Qt::LeftButton);
        }
    }
};

TEST_P(ScrittureRegistroTest, AWriteKeptWaitingIsToldInOneBoxAndTheWindowKeepsWhatItShows)
{
    vel::F4AUI &f = apri();
    vel::Registrazione &r = *f.editor();
    ASSERT_EQ(boxes.count(), 0) << boxes.lastText();
    ASSERT_EQ(r.VNUM->text().toStdString(), "2106401");
    if (!caso().annullamento)
        scrivi(r.vtmp, QStringLiteral(" E ASSEGNO"));   // a change that rectifies
    std::vector<std::string> atteso = mostrato();
    const std::string archivio = fotografia(db());

    tenuta->tieni("REGAUI");
    boxes.clear();
    registra();
    // The question of the annulment, then the one box of the failure.
    ASSERT_EQ(boxes.count(), caso().annullamento ? 2 : 1) << boxes.lastText();
    EXPECT_EQ(boxes.lastText().rfind(vel::errori::FraseDatabaseOccupato, 0), 0u) << boxes.lastText();
    EXPECT_EQ(boxes.lastTitle(), "Errore");
    if (!caso().annullamento)   // the check before the save trimmed the causal's blank
        std::replace(atteso.begin(), atteso.end(), std::string("VCAU=8202 Contratto DEFINITIVO "),
                     std::string("VCAU=8202 Contratto DEFINITIVO"));
    EXPECT_EQ(mostrato(), atteso);
    tenuta->lascia();
    EXPECT_EQ(fotografia(db()), archivio);

    boxes.clear();
    registra();
    EXPECT_FALSE(boxes.anyContains(vel::errori::FraseDatabaseOccupato)) << boxes.lastText();
    auto rs = db().open("SELECT RPROG, RCS, RTMP FROM REGAUI WHERE RNUM = '2106401' ORDER BY RPROG");
    std::vector<std::string> stored;
    for (; !rs.eof(); rs.moveNext())
        stored.push_back(rs.field(0).toText() + "|" + rs.field(1).toText() + "|" + rs.field(2).toText());
    EXPECT_EQ(stored, caso().scritte);
}

INSTANTIATE_TEST_SUITE_P(Scritture, ScrittureRegistroTest, ::testing::ValuesIn(suEntrambi(scritture)),
                         nomeCaso<CasoScrittura>);

// A registration confirmed in the register window, the registration read
// again after it failing as the confirmation shows, the archive failing
// otherwise than busy (the busy archive is the case
// ReloadAfterTheSaveWithTheCustomersHeld above): one box names the
// registration just registered, read again from the archive.
using RiletturaRegistroTest = RegistroDuePostazioni<const char *>;

TEST_P(RiletturaRegistroTest, TheRegistrationJustRegisteredNotReadAgainIsToldInOneBox)
{
    vel::F4AUI &f = apri();
    vel::Registrazione &r = *f.editor();
    ASSERT_EQ(r.VNUM->text().toStdString(), "2106401");
    scrivi(r.vnote, QString::fromStdString(Nota));
    {
        // The list read again (one statement), then the registration.
        MentreChiede mentre(boxes, vel::RegistroAUI::Confermata, [] { db().failAtStatement(2); });
        boxes.clear();
        QTest::mouseClick(r.bregistraAUI, Qt::LeftButton);
    }
    db().failAtStatement(0);
    ASSERT_EQ(boxes.count(), 2) << boxes.lastText();
    EXPECT_EQ(boxes.boxes().front().text, vel::RegistroAUI::Confermata);
    EXPECT_EQ(boxes.lastText(), "Non si è potuto leggere di nuovo dall'archivio la registrazione 2106401 appena "
                                "registrata: la finestra è rimasta come era e nulla di quanto scritto è andato "
                                "perso.\r\nErrore simulato del database (prova).");
    EXPECT_EQ(boxes.lastTitle(), vel::RegistroAUI::TitoloConferma);
    auto nota = db().open("SELECT RNOTE FROM REGAUI WHERE RPROG = 7");
    ASSERT_FALSE(nota.eof());
    EXPECT_EQ(nota.field(0).toText(), Nota);
}

const char *const guasti[] = {"ArchiveFailed"};

INSTANTIATE_TEST_SUITE_P(Riletture, RiletturaRegistroTest, ::testing::ValuesIn(suEntrambi(guasti)),
                         [](const ::testing::TestParamInfo<std::tuple<Motore, const char *>> &info) {
                             return std::string(std::get<1>(info.param)) +
                                    (std::get<0>(info.param) == Motore::SQLite ? "_SQLite" : "_PostgreSQL");
                         });

// A row whose registration the other workstation took out of the list or
// changed after it was read (deleted, renumbered, annulled, replaced by a
// rectification), then chosen: the list is read again, and the row
// highlighted is the registration shown. The user is told in one box what
// happened to the registration chosen, and where it now is in the list; the
// one shown before stays. A replaced one gives way to its substitute, under
// the same number, without a box.
struct CasoSparita {
    const char *nome;
    bool annullateMostrate;            // annulled rows shown (the show-annulled command) before
    std::vector<std::string> altra;    // what the other workstation does
    Via via;                           // Clic or TastoGiu
    const char *scelta;                // the number of the row chosen
    const char *detto;                 // what the user is told ("": nothing)
    const char *mostrata;              // then shown: the registration's number and key, "number|RPROG"
    std::vector<std::string> righe;    // then listed
};

const std::string Sostitutiva =
    "INSERT INTO REGAUI (OCOD, RPROG, RNUM, OPNUM, RDT, RDTV, RDTI, RDTIV, RCS, RCSD, RCSDT, RDIV, RTIPOD, RCAU, "
    "RIMP, RIMPC, RTMP, RNOTE, RPRA, RCDV, RCDC, RCDV1D, RCDC1D) VALUES ('01', 9, '2106402', '2106402', "
    "'20210305', '05/03/2021', '20210305', '05/03/2021', '1', 'Sostitutiva', '08/03/2021', '242', '0=Normale', "
    "'8202 Contratto DEFINITIVO', 250000, 0, 'BONIFICO BANCARIO', '', 'CONN-2106402', '|000003', "
    "'|000001|000004', '', '')";

const CasoSparita sparite[] = {
    {"DeletedThenClicked", false, {"DELETE FROM REGAUI WHERE RPROG = 8"}, Via::Clic, "2106402",
     "La registrazione 2106402 non si trova più nell'archivio: un altro utente l'ha eliminata.", "2106401|7",
     {"2106401 Mai modificata", "2106301 Mai modificata"}},
    {"RenumberedThenClicked", false, {"UPDATE REGAUI SET RNUM = '2106403' WHERE RPROG = 8"}, Via::Clic, "2106402",
     "La registrazione 2106402 è stata rinumerata da un altro utente: ora è nell'elenco con il numero 2106403.",
     "2106401|7", {"2106403 Mai modificata", "2106401 Mai modificata", "2106301 Mai modificata"}},
    {"RenumberedAndAnnulledThenClicked", false,
     {"UPDATE REGAUI SET RNUM = '2106403', RCS = '2', RCSD = 'Annullata', RCSDT = '08/03/2021' WHERE RPROG = 8"},
     Via::Clic, "2106402", "La registrazione 2106402 è stata rinumerata da un altro utente: ora ha il numero 2106403.",
     "2106401|7", {"2106401 Mai modificata", "2106301 Mai modificata"}},
    {"AnnulledThenReachedWithTheDownKey", false,
     {"UPDATE REGAUI SET RCS = '2', RCSD = 'Annullata', RCSDT = '08/03/2021' WHERE RPROG = 5"}, Via::TastoGiu,
     "2106301",
     "La registrazione 2106301 è stata annullata da un altro utente: non è più nell'elenco. Per vederla scegliere "
     "«Visualizza/Nascondi voci Annullate o Rettificate».",
     "2106401|7", {"2106402 Mai modificata", "2106401 Mai modificata"}},
    {"AnnulledWhileAnnulledRowsShowThenClicked", true,
     {"UPDATE REGAUI SET RCS = '2', RCSD = 'Annullata', RCSDT = '08/03/2021' WHERE RPROG = 8"}, Via::Clic,
     "2106402", "La registrazione 2106402 è stata annullata da un altro utente: è nell'elenco tra le voci annullate.",
     "2106401|7",
     {"2106402 Annullata", "2106401 Mai modificata", "2106302 Annullata", "2106301 Mai modificata"}},
    {"ReplacedThenClicked", false,
     {"UPDATE REGAUI SET RCS = '3', RCSD = 'Sostituita per rettifica', RCSDT = '08/03/2021' WHERE RPROG = 8",
      Sostitutiva},
     Via::Clic, "2106402", "", "2106402|9",
     {"2106402 Sostitutiva", "2106401 Mai modificata", "2106301 Mai modificata"}},
};

void PrintTo(const CasoSparita &c, std::ostream *os) { *os << c.nome; }

using SpariteRegistroTest = RegistroDuePostazioni<CasoSparita>;

TEST_P(SpariteRegistroTest, ARowGoneSinceTheListWasReadIsToldAndTheRowHighlightedIsTheOneShown)
{
    vel::F4AUI &f = apri();
    vel::Registrazione &r = *f.editor();
    ASSERT_EQ(boxes.count(), 0) << boxes.lastText();
    if (caso().annullateMostrate)
        nelCiclo([this] { registro->BRegAnn(); });
    ASSERT_EQ(f.MostraAnnullate, caso().annullateMostrate);
    ASSERT_EQ(r.VNUM->text().toStdString(), "2106401");
    for (const std::string &sql : caso().altra)
        altra_->execute(sql);

    boxes.clear();
    scegli(caso().via, caso().scelta);
    if (*caso().detto) {
        ASSERT_EQ(boxes.count(), 1) << boxes.lastText();
        EXPECT_EQ(boxes.lastText(), caso().detto);
        EXPECT_EQ(boxes.lastTitle(), vel::RegistroAUI::TitoloConferma);
    } else {
        EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
    }
    EXPECT_EQ(righe(), caso().righe);
    const std::string mostrata = caso().mostrata;
    const std::string numero = mostrata.substr(0, mostrata.find('|'));
    EXPECT_EQ(r.VNUM->text().toStdString() + "|" + r.VRPROG->text().toStdString(), mostrata);
    const QTreeWidgetItem *corrente = f.IGR->currentItem();
    ASSERT_NE(corrente, nullptr);
    EXPECT_EQ(corrente->text(vel::F4AUI::ColNumero).toStdString(), numero);
    EXPECT_EQ(corrente->text(vel::F4AUI::ColProg).toStdString(), r.VRPROG->text().toStdString());
    const QList<QTreeWidgetItem *> selezionate = f.IGR->selectedItems();
    ASSERT_EQ(selezionate.size(), 1);
    EXPECT_EQ(selezionate.front(), corrente);
    EXPECT_EQ(vel::dich().UltimoNumero, numero);
}

INSTANTIATE_TEST_SUITE_P(Sparite, SpariteRegistroTest, ::testing::ValuesIn(suEntrambi(sparite)),
                         nomeCaso<CasoSparita>);

} // namespace
} // namespace veltest
