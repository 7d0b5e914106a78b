#pragma once
// What the list-printing tests share: a fresh shared state, a temporary
// program folder, a fixed clock (18/03/2021), scripted message boxes,
// printer dialogs answered by the test (A4, PDF into the folder), and a
// database with the program's tables on SQLite or, when VEL_TEST_PG_CONNSTR
// is set, in a PostgreSQL schema of its own.
//
// Agency "AG1" holds customers (one with a signatory and two beneficial
// owners, one with missing address and document parts), operations (one
// annulled, one with missing party lists, one naming an unknown customer)
// and register rows in all four states; agency "AG2" has a row of each
// kind that no list of AG1 may show.
#include "common/dichiarazioni.h"
#include "pdf/support/pdfcontrols.h"
#include "pdf/support/pdftools.h"
#include "platform/clock.h"
#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "platform/messagebox.h"
#include "platform/settings.h"
#include "printing/fstampa.h"
#include "support/cartella_temporanea.h"
#include "support/database_motore.h"
#include "support/installati.h"

#include <QAction>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace veltest {

enum class Motore { SQLite, PostgreSQL };

inline std::string nomeMotore(const ::testing::TestParamInfo<Motore> &info)
{
    return info.param == Motore::SQLite ? "SQLite" : "PostgreSQL";
}

inline bool senzaPostgres()
{
    const char *s = std::getenv("VEL_TEST_PG_CONNSTR");
    return !s || !*s;
}

class ElencoBase {
protected:
    void prepara(Motore m)
    {
        vel::resetDichiarazioni();
        cartella_.emplace("vel-elenchi");
        vel::setProgramFolder(cartella_->percorso());
        vel::Clock::setFixed(2021, 3, 18, 10, 0, 0);
        auto &d = vel::dich();
        d.DataOggi = "18/03/2021";
        d.CodAgenzia = "AG1";
        d.RagAgenzia = "AGENZIA UNO";
        apriDatabase(m);
        pdf_ = (cartella_->percorso() / "elenco.pdf").string();
        vel::FStampa::Dialoghi risposte;
        risposte.impostaPagina = [this](QWidget *, QPrinter &p) {
            ++pagineImpostate;
            if (orientamento)
                p.setPageOrientation(*orientamento);
            if (margini)
                p.setPageMargins(*margini, QPageLayout::Millimeter);
            return true;
        };
        risposte.stampa = [this](QWidget *, QPrinter &p) {
            ++stampeChieste;
            if (!confermaStampa)
                return false;
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(QString::fromStdString(pdf_));
            p.setPageSize(QPageSize(QPageSize::A4));
            return true;
        };
        vel::FStampa::impostaDialoghi(std::move(risposte));
    }

    void chiudi()
    {
        vel::FStampa::impostaDialoghi({});
        eliminaSchema(vel::dich().Conn.get(), schema_);
        vel::resetDichiarazioni();
        vel::Clock::reset();
        vel::setProgramFolder({});
        cartella_.reset();
    }

    vel::db::Connection &db() { return *vel::dich().Conn; }

    // The list written, as qpdf checks it, and with no control character in
    // what its pages draw nor in its properties.
    void verificaPdf() const
    {
        const auto controllo = pdftest::qpdfCheck(pdf_);
        EXPECT_EQ(controllo.exitCode, 0) << controllo.out << controllo.err;
        for (const std::string &f : pdftest::controlCharacters(pdf_))
            ADD_FAILURE() << pdf_ << ": " << f;
    }

    void apriDatabase(Motore m)
    {
        vel::dich().Conn = nuovoDatabase(m == Motore::PostgreSQL, "el",
                                         (cartella_->percorso() / "VEL.db").string(), schema_);
    }

    void cliente(const std::string &ocod, int aprog, const std::string &acod, const vel::db::Params &resto)
    {
        vel::db::Params p{ocod, aprog, acod};
        p.insert(p.end(), resto.begin(), resto.end());
        db().execute("INSERT INTO ANAGRAFE (OCOD, APROG, ACOD, ARAG, ATP, ACF, ARINDI, ARCAP, ARLOCA, ARPR, ADOCTP, "
                     "ADOCNUM, ACDFIRD, ACDTIT1D, ACDTIT2D, ACDTIT3D) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     p);
    }

    void operazione(const std::string &ocod, int oprog, const std::string &opnum, const std::string &des,
                    const vel::db::Value &venditori, const vel::db::Value &compratori, const std::string &ann = "0",
                    const std::string &datav = "18/03/2021")
    {
        db().execute("INSERT INTO OPERAZIONI (OCOD, OPROG, OPNUM, OPDATA, OPDATAV, OPDES, OPANN, OPCDV, OPCDC, "
                     "OPCDV1D, OPCDC1D, OPAUIDATAV) VALUES (?, ?, ?, '20210318', ?, ?, ?, ?, ?, 'ROSSI MARIO', "
                     "'VERDI ANNA', '19/03/2021')",
                     {ocod, oprog, opnum, datav, des, ann, venditori, compratori});
    }

    void registrazione(const std::string &ocod, int rprog, const std::string &opnum, const std::string &rcs,
                       const std::string &causale, const vel::db::Value &importo,
                       const vel::db::Value &venditori = "|000001", const vel::db::Value &compratori = "|000002")
    {
        static const char *stati[] = {"Mai modificata", "Sostitutiva", "Annullata", "Sostituita per rettifica"};
        db().execute("INSERT INTO REGAUI (OCOD, RPROG, RNUM, OPNUM, RDTV, RDTIV, RCAU, RIMP, RTMP, RCS, RCSD, RCDV, "
                     "RCDC, RCDV1D, RCDC1D) VALUES (?, ?, ?, ?, '18/03/2021', '10/03/2021', ?, ?, 'BONIFICO', ?, ?, ?, "
                     "?, 'ROSSI MARIO', 'VERDI ANNA')",
                     {ocod, rprog, opnum, opnum, causale, importo, rcs, stati[rcs[0] - '0'], venditori, compratori});
    }

    void popola()
    {
        db().execute("INSERT INTO AGENZIE (OCOD, ORAG) VALUES ('AG1', 'AGENZIA UNO')");
        db().execute("INSERT INTO AGENZIE (OCOD, ORAG) VALUES ('AG2', 'AGENZIA DUE')");
        using V = vel::db::Value;
        cliente("AG1", 1, "000001", {"ROSSI MARIO", "PF", "RSSMRA80A01H501U", "VIA ROMA 1", "00100", "ROMA", "RM",
                                     "CI", "AB123", "BIANCHI LUCA", "NERI PAOLO", "", "GIALLI SARA"});
        cliente("AG1", 2, "000002", {"VERDI ANNA", "PF", "VRDNNA70A41H501X", "VIA NAPOLI 2", "80100", "NAPOLI", "NA",
                                     "PAS", "P999", "", "", "", ""});
        cliente("AG1", 3, "000003", {"BRUNI CARLO", "PF", "BRNCRL60A01F205X", "VIA MILANO 3", V(), "MILANO", "MI",
                                     V(), "X1", V(), V(), V(), V()});
        // A blank record is listed too.
        cliente("AG1", 4, "000004", {V(), V(), V(), V(), V(), V(), V(), V(), V(), V(), V(), V(), V()});
        cliente("AG2", 1, "000001", {"ESTRANEO", "PF", "X", "", "", "", "", "", "", "", "", "", ""});

        operazione("AG1", 1, "2107701", "VENDITA APPARTAMENTO", "|000001|000003", "|000002");
        operazione("AG1", 2, "2107702", "OPERAZIONE ANNULLATA", "|000001", "|000002", "1");
        operazione("AG1", 3, "2107601", "SENZA PARTI", V(), "");
        operazione("AG1", 4, "2107501", "CLIENTE SCONOSCIUTO", "|999999", "|000002|");
        operazione("AG2", 1, "2107703", "ALTRA AGENZIA", "|000001", "|000001");

        registrazione("AG1", 1, "2107701", "0", "CAUSALE UNO", 1234.5);
        registrazione("AG1", 2, "2107601", "1", "CAUSALE DUE", 987654321.99, V(), V());
        registrazione("AG1", 3, "2107501", "2", "CAUSALE ANN", 5);
        registrazione("AG1", 4, "2107401", "3", "CAUSALE SOST", 6);
        registrazione("AG1", 5, "2107301", "0", "CAUSALE TRE", V(), "|000003", "");
        registrazione("AG2", 1, "2107703", "0", "CAUSALE AG2", 7);
    }

    std::optional<CartellaTemporanea> cartella_;
    std::string schema_;
    std::string pdf_;
    std::optional<QPageLayout::Orientation> orientamento;
    std::optional<QMarginsF> margini;
    bool confermaStampa = true;
    int pagineImpostate = 0;
    int stampeChieste = 0;
    vel::ScriptedMessages boxes;
};

// A parametrised test on both engines with the rows above; without a
// PostgreSQL server its cases fail under ./test.sh and skip elsewhere
// (support/installati.h).
class ElencoMotori : public ElencoBase, public ::testing::TestWithParam<Motore> {
protected:
    void SetUp() override
    {
        if (GetParam() == Motore::PostgreSQL && senzaPostgres())
            VEL_MANCA("PostgreSQL: VEL_TEST_PG_CONNSTR not set (scripts/with-postgres.sh)");
        prepara(GetParam());
        popola();
    }
    void TearDown() override { chiudi(); }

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
    // Prints the list of the archive window (its PDF checked) and gives
    // what pdfinfo reads of it.
    std::string stampaElenco(const std::string &finestra)
    {
        vel::dich().FormAttivo = finestra;
        vel::FStampa f;
        premi(f, 303);
        verificaPdf();
        return pdftest::pdfinfo(pdf_).out;
    }
    // True when Qt's painter wrote the file, in fonts of the system it
    // embeds, rather than our writer in its standard ones.
    bool dipintoDaQt() const { return pdftest::pdffonts(pdf_).out.find("CID TrueType") != std::string::npos; }
};

} // namespace veltest
