// What a print run tells the user about what it did: a template that is
// missing or damaged (no document without its template), documents the
// viewer could not open (one sentence naming them and their folder), the
// beginning of a long description in the dialog, and the default risk
// answers of a customer who has none stored.
#include "printing/fixture.h"
#include "archivio/anagrafica.h"
#include "printing/ffas2.h"
#include "printing/lista_fascicolo.h"

#include <QLineEdit>
#include <QTest>

namespace veltest {
namespace {

class EsitiStampaTest : public StampaTest {
protected:
    // Prints the ticked boxes for the party through the dialog's button;
    // true when the dialog closed.
    bool stampa(const std::string &codice, std::initializer_list<int> spunte) { return stampaSpuntati(codice, spunte); }
    fs::path modello(const std::string &nome) const { return home.percorso() / "stampe" / nome; }

    const std::string dpf = "VENDITAAPPARTAMENTOVIAROMA-DPF ROSSIMARIO.PDF";
    const std::string sar = "VENDITAAPPARTAMENTOVIAROMA-SAR ROSSIMARIO.PDF";
    const std::string ip = "VENDITAAPPARTAMENTOVIAROMA-IP ROSSIMARIO.PDF";
};

// ---- Templates ---------------------------------------------------------------------------

// A qpdf run that must succeed (qpdf is one of the test tools).
void qpdf(std::vector<std::string> argomenti)
{
    argomenti.insert(argomenti.begin(), "qpdf");
    const auto r = pdftest::runTool(argomenti);
    ASSERT_TRUE(r.exitCode == 0 || r.exitCode == 3) << "qpdf: " << r.err;
}

TEST_F(EsitiStampaTest, MissingOrDamagedTemplateIsNamedAndNoDeclarationIsWritten)
{
    const fs::path pf = modello("basePF.pdf");
    const std::string buono = pdftest::readFile(pf.string());
    const fs::path altrove = home.percorso() / "copia.pdf";
    pdftest::writeFile(altrove.string(), buono);
    const struct {
        const char *caso;
        std::function<void()> guasta;
        const char *motivo;
    } casi[] = {
        {"missing", [&] { fs::remove(pf); }, "il file non esiste"},
        {"truncated", [&] { pdftest::writeFile(pf.string(), buono.substr(0, buono.size() / 2)); },
         "il file è danneggiato o non è un PDF"},
        {"not a PDF", [&] { pdftest::writeFile(pf.string(), "Modulo dichiarazione, versione testo\n"); },
         "il file è danneggiato o non è un PDF"},
        {"empty", [&] { pdftest::writeFile(pf.string(), ""); }, "il file è danneggiato o non è un PDF"},
        {"encrypted",
         [&] { qpdf({"--encrypt", "utente", "titolare", "256", "--", altrove.string(), pf.string()}); },
         "il file è protetto da cifratura"},
        {"object streams",
         [&] { qpdf({"--object-streams=generate", altrove.string(), pf.string()}); },
         "il file non ha pagine leggibili (il programma legge solo PDF con la tabella dei riferimenti classica, "
         "senza flussi di oggetti)"},
        {"a folder", [&] { fs::remove(pf); fs::create_directory(pf); }, "non è un file"},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.caso);
        boxes.clear();
        launcher.aperti.clear();
        fs::remove_all(cartellaOperazione());
        c.guasta();
        EXPECT_TRUE(stampa("000001", {1, 5}));
        ASSERT_EQ(boxes.count(), 1) << boxes.lastText();
        EXPECT_EQ(boxes.last().title, "Modello di stampa mancante");
        EXPECT_EQ(boxes.last().icon, vel::vbExclamation);
        EXPECT_EQ(boxes.lastText(), "Il modello \"basePF.pdf\" manca o non è leggibile: " + std::string(c.motivo) +
                                        ".\nÈ atteso in: " + pf.string() + "\nIl documento non è stato scritto.");
        // The declaration is not written, not even half; the notice is.
        EXPECT_EQ(file(cartellaOperazione()), std::vector<std::string>{ip});
        EXPECT_EQ(launcher.aperti, std::vector<std::string>{(cartellaOperazione() / ip).string()});
        fs::remove_all(pf);
        pdftest::writeFile(pf.string(), buono);
    }

    // A template with fewer pages than its document imports.
    boxes.clear();
    scriviModello(modello("basePG-S.pdf"), 1);
    EXPECT_TRUE(stampa("000010", {2}));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_NE(boxes.lastText().find("\"basePG-S.pdf\" manca o non è leggibile: il file ha 1 pagina, ne servono 2."),
              std::string::npos)
        << boxes.lastText();
    EXPECT_TRUE(file(cartellaOperazione()).size() == 1);

    // The whole templates folder missing: each document says so.
    boxes.clear();
    fs::remove_all(cartellaOperazione());
    fs::remove_all(home.percorso() / "stampe");
    EXPECT_TRUE(stampa("000001", {1, 4}));
    ASSERT_EQ(boxes.count(), 2);
    for (const auto &b : boxes.boxes())
        EXPECT_NE(b.text.find("manca la cartella dei modelli " + (home.percorso() / "stampe").string()),
                  std::string::npos)
            << b.text;
    EXPECT_TRUE(file(cartellaOperazione()).empty());

    // Put back, the template serves again.
    boxes.clear();
    for (const auto &m : kModelli) {
        fs::create_directories(home.percorso() / "stampe");
        scriviModello(home.percorso() / "stampe" / m.nome, m.pagine);
    }
    EXPECT_TRUE(stampa("000001", {1}));
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
    EXPECT_EQ(file(cartellaOperazione()), std::vector<std::string>{dpf});
}

// ---- Documents the viewer could not open --------------------------------------------------

// A desktop without a PDF viewer: documents do not open, folders do.
struct SenzaLettorePdf : LauncherRegistratore {
    vel::LaunchResult open(const std::string &target) override
    {
        const vel::LaunchResult r = LauncherRegistratore::open(target);
        return target.size() > 4 && target.compare(target.size() - 4, 4, ".PDF") == 0 ? r
                                                                                       : vel::LaunchResult{true, 0, {}};
    }
};

TEST_F(EsitiStampaTest, DocumentsNotOpenedAreNamedOnceWithTheirFolder)
{
    SenzaLettorePdf launcher;
    vel::Launcher::setInstance(&launcher);
    const struct {
        const char *caso;
        vel::LaunchResult esito;
        const char *motivo;
    } casi[] = {
        {"no viewer", {true, 3, {}}, "sul computer non è installato un programma per questo tipo di file"},
        {"no opener", {false, -1, "programma non trovato: xdg-open"},
         "sul computer manca il programma di apertura dei file (xdg-open)"},
        {"viewer failed", {true, 4, {}}, "il programma di apertura non è riuscito a completare l'operazione"},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.caso);
        boxes.clear();
        launcher.aperti.clear();
        launcher.esito = c.esito;
        boxes.answerNext(vel::vbYes);
        EXPECT_TRUE(stampa("000001", {1, 4, 5}));
        ASSERT_EQ(boxes.count(), 1) << boxes.lastText();
        const auto &b = boxes.last();
        EXPECT_EQ(b.title, "Stampa Documenti");
        EXPECT_EQ(b.buttons, vel::vbYesNo);
        EXPECT_EQ(b.text, "I documenti\n" + dpf + "\n" + sar + "\n" + ip + "\nsono stati scritti nella cartella\n" +
                              cartellaOperazione().string() + "\nma non è stato possibile aprirli: " + c.motivo +
                              ".\n\nAprire la cartella?");
        for (const auto &n : {dpf, sar, ip})
            EXPECT_TRUE(fs::exists(cartellaOperazione() / n)) << n;
        // The three documents, then the folder the user asked for.
        ASSERT_EQ(launcher.aperti.size(), 4u);
        EXPECT_EQ(launcher.aperti.back(), cartellaOperazione().string());
    }

    // One document; the user declines the folder.
    boxes.clear();
    launcher.aperti.clear();
    launcher.esito = {true, 3, {}};
    boxes.answerNext(vel::vbNo);
    EXPECT_TRUE(stampa("000001", {4}));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText().rfind("Il documento\n" + sar + "\nè stato scritto nella cartella\n", 0), 0u)
        << boxes.lastText();
    EXPECT_EQ(launcher.aperti, std::vector<std::string>{(cartellaOperazione() / sar).string()});

    // The folder cannot be opened either: said in the same words.
    boxes.clear();
    vel::Launcher::setInstance(&this->launcher);
    this->launcher.esito = {true, 3, {}};
    boxes.answerNext(vel::vbYes);
    EXPECT_TRUE(stampa("000001", {4}));
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.lastText(), "Non è stato possibile aprire la cartella " + cartellaOperazione().string() +
                                    ": sul computer non è installato un programma per questo tipo di file.");

    // Opened as expected: nothing to say.
    boxes.clear();
    this->launcher.esito = {true, 0, {}};
    EXPECT_TRUE(stampa("000001", {1, 4, 5}));
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
}

TEST_F(EsitiStampaTest, CustomerFileListNotOpenedIsNamedWithItsFolderThenSaved)
{
    vel::dich().CodSoggetto = "000001";
    std::ofstream(home.percorso() / "ok1.bmp", std::ios::binary)
        << std::string("BM\x3a\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x01\0\0\0\x01\0\0\0\x01\0\x18\0\0\0\0\0\x04\0\0\0"
                       "\x13\x0b\0\0\x13\x0b\0\0\0\0\0\0\0\0\0\0\x20\xc0\x20\0",
                       58);
    launcher.esito = {true, 3, {}};
    boxes.answerNext(vel::vbNo);
    vel::FFAS2 f("ROSSI MARIO", nullptr);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    QTest::mouseClick(f.DF[0], Qt::LeftButton, {}, QPoint(8, f.DF[0]->height() / 2));
    QTest::mouseClick(f.cmdstampa, Qt::LeftButton);
    ASSERT_EQ(boxes.count(), 1) << boxes.lastText();
    const fs::path cartella = home.percorso() / "ALLEGATI" / "OP01A000001";
    EXPECT_EQ(boxes.last().title, "Lista documenti FASCICOLO CLIENTE");
    EXPECT_EQ(boxes.lastText(), "Il documento\nROSSI MARIO-DocFas.PDF\nè stato scritto nella cartella\n" +
                                    cartella.string() +
                                    "\nma non è stato possibile aprirlo: sul computer non è installato un programma "
                                    "per questo tipo di file.\n\nAprire la cartella?");
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(valore("SELECT DOCFAS FROM VNDDOCFAS WHERE OCOD = '01' AND ACOD = '000001'"),
              "1|0|0|0|0|0|0|0|0|0|0|0|0");
}

// ---- The dialog ------------------------------------------------------------------------------

TEST_F(EsitiStampaTest, LongDescriptionAndNameShowTheirBeginning)
{
    const std::string descrizione =
        "Compravendita dell'immobile commerciale con magazzino e cortile in via Giuseppe Garibaldi 118, Città di "
        "Castello €";
    const std::string nome = "SOCIETÀ IMMOBILIARE E FINANZIARIA DELL'ALTA VALLE DEL TEVERE E DELLE COLLINE "
                             "UMBRE A RESPONSABILITÀ LIMITATA";
    ASSERT_GE(QString::fromStdString(descrizione).size(), 110);
    db().execute("UPDATE OPERAZIONI SET OPDES = ? WHERE OPROG = 1", {descrizione});
    db().execute("UPDATE ANAGRAFE SET ARAG = ? WHERE ACOD = '000001'", {nome});
    auto d = dialogo("000001");
    d->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
    for (QLineEdit *e : {d->DesOpe, d->NomeCli}) {
        SCOPED_TRACE(e->objectName().toStdString());
        ASSERT_GT(e->fontMetrics().horizontalAdvance(e->text()), e->width()); // it does overflow
        EXPECT_EQ(e->cursorPosition(), 0);
        // The first character is drawn at the box's left edge.
        EXPECT_LT(e->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x(), e->width() / 4);
    }
    EXPECT_EQ(d->DesOpe->text().toStdString(), descrizione);
    // The user can still go to the end of the text with the keyboard.
    d->DesOpe->setFocus();
    QTest::keyClick(d->DesOpe, Qt::Key_End);
    EXPECT_EQ(d->DesOpe->cursorPosition(), d->DesOpe->text().size());
}

// ---- Default risk answers ------------------------------------------------------------------

TEST_F(EsitiStampaTest, CustomerWithoutAnswersPrintsTheDefaultAnswersTextsAndPoints)
{
    db().execute("DELETE FROM TBRIS WHERE OCOD = '01' AND TRTIPO LIKE 'A%'");
    const char *testi[6][3] = {{},
                               {"Persona Fisica", "Ditta Individuale", "Società di Capitali"},
                               {"Italia", "Paesi UE", "Paesi EXTRA UE"},
                               {"Nella norma", "Fuori dalla norma", "Molto fuori dalla norma"},
                               {"Operazioni Normali", "Operazioni di Particolare Rilevanza", "Operazioni Anomale"},
                               {"Italia", "Paesi UE", "Territori Off Shore"}};
    // The rows marked "Default" in the archive: aspect 1 its second row,
    // aspect 3 its third, aspect 4 its first and its second (the last one
    // counts); aspect 2 none (its first row counts); aspect 5 has no rows.
    const bool predefinita[6][3] = {{}, {false, true, false}, {}, {false, false, true}, {true, true, false}, {}};
    for (int a = 1; a <= 4; ++a)
        for (int r = 0; r < 3; ++r)
            db().execute("INSERT INTO TBRIS (OCOD, TRTIPO, TRCOD, TRDES, TRVAL, TRDEF) VALUES ('01', ?, ?, ?, ?, ?)",
                         {"A" + std::to_string(a), "0" + std::to_string(r + 1), std::string(testi[a][r]),
                          std::to_string(r) + ",5", std::string(predefinita[a][r] ? "Default" : "")});
    // The defaults as the agency was loaded before the marks moved: never
    // printed while the archive marks others.
    auto &s = vel::dich();
    s.DefIndiceA = {"", "0", "2", "0", "0", "2"};
    s.DefValoreA = {"", "0,5", "2,5", "0,5", "0,5", "4"};
    db().execute("UPDATE ANAGRAFE SET ARA01 = NULL, ARA01V = NULL, ARA02 = '', ARA02V = '', ARA03 = NULL, "
                 "ARA04 = NULL, ARA05 = NULL WHERE ACOD = '000001'");
    for (int i = 1; i <= 8; ++i)
        vista.punti[i].clear();
    EXPECT_TRUE(stampa("000001", {4}));
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
    verificaVoci(cartellaOperazione() / sar, {{1, 7.2f, 10.0f, "DITTA INDIVIDUALE"},
                                              {1, 19.2f, 10.0f, "1,5"},
                                              {1, 7.2f, 10.5f, "ITALIA"},
                                              {1, 19.2f, 10.5f, "0,5"},
                                              {1, 7.2f, 11.0f, "MOLTO FUORI DALLA NORMA"},
                                              {1, 19.2f, 11.0f, "2,5"},
                                              {1, 7.2f, 11.5f, "OPERAZIONI DI PARTICOLARE RILEVANZA"},
                                              {1, 19.2f, 11.5f, "1,5"},
                                              {1, 19.2f, 12.0f, "1"},
                                              {1, 19.2f, 12.6f, "7"},
                                              {1, 19.2f, 19.8f, "7"}});
    // No answer where the table has no row.
    const auto pp = parole((cartellaOperazione() / sar).string());
    EXPECT_EQ(rigaA(pp, {1, 7.2f, 12.0f, ""}), "");
    // The customer row keeps its empty answers.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM ANAGRAFE WHERE ACOD = '000001' AND ARA01 IS NULL AND ARA01V IS NULL "
                    "AND ARA02 = '' AND ARA03V = '2'"),
              1);
}

} // namespace
} // namespace veltest
