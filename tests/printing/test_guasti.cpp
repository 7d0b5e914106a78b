// What the print run does when things go wrong: a document that fails, a
// file held open by another program, missing rows, empty columns, a bad
// print date, codes that would lead out of the attachments folder.
#include "printing/detentore.h"
#include "printing/fixture.h"
#include "platform/vbstring.h"

#include <QComboBox>
#include <QGroupBox>
#include <QTest>

namespace veltest {
namespace {

// Each test drives the print dialog through the helpers below, then checks three things: the
// message boxes recorded in boxes, the files left in the operation folder, and what launcher was
// asked to open or run.
class GuastiTest : public StampaTest {
protected:
    // Prints the ticked boxes (0..7) for the party through the dialog's
    // button; true when the dialog closed.
    bool stampa(const std::string &codice, std::initializer_list<int> spunte, int operazione = 1,
                const std::string &data = {})
    {
        auto d = dialogoSpuntato(codice, spunte, operazione);
        // The date field is overwritten only when a date is given, so an empty string keeps
        // whatever date the dialog already shows.
        if (!data.empty())
            d->vDTSTA->setText(QString::fromStdString(data));
        // The click runs the whole print before returning. A run that stops on an error leaves the
        // dialog not Accepted, which is what the return value reports.
        QTest::mouseClick(d->cmdApri, Qt::LeftButton);
        return d->result() == QDialog::Accepted;
    }
    void imposta(const std::string &sql, const vel::db::Params &p = {}) { db().execute(sql, p); }
    // Names starting with a dot count as temporary files left by a print. The failure tests expect
    // none of them to remain.
    static std::vector<std::string> temporanei(const fs::path &cartella)
    {
        std::vector<std::string> v;
        for (const auto &n : file(cartella))
            if (n.front() == '.')
                v.push_back(n);
        return v;
    }

    // Expected names for customer 000001 in the operation folder: a shared prefix, the document
    // code (DPF, SAR, IP), then the customer name with spaces removed.
    const std::string dpf = "VENDITAAPPARTAMENTOVIAROMA-DPF ROSSIMARIO.PDF";
    const std::string sar = "VENDITAAPPARTAMENTOVIAROMA-SAR ROSSIMARIO.PDF";
    const std::string ip = "VENDITAAPPARTAMENTOVIAROMA-IP ROSSIMARIO.PDF";
};

TEST_F(GuastiTest, FailingDocumentShowsItsOwnWordsAndTheRunGoesOn)
{
    // A points value that is no number stops the risk sheet alone.
    imposta("UPDATE ANAGRAFE SET ARA02V = 'molti' WHERE ACOD = '000001'");
    // Boxes 1, 4 and 5 yield dpf, sar and ip. The bad points value fails only sar, so the folder
    // keeps the other two and there is a single error box.
    EXPECT_TRUE(stampa("000001", {1, 4, 5}));
    ASSERT_EQ(boxes.count(), 1);
    // rfind at position 0 returning 0 checks that the text starts with the document title and the
    // error number, whatever follows.
    EXPECT_EQ(boxes.last().text.rfind("Stampa SCHEDA ANALISI RISCHIO - Errore 13: ", 0), 0u) << boxes.lastText();
    EXPECT_EQ(file(cartellaOperazione()), (std::vector<std::string>{dpf, ip}));

    // A failure after the document was begun (the target cannot be
    // replaced) drops the temporary file and leaves the target alone.
    boxes.clear();
    launcher.aperti.clear();
    fs::remove(cartellaOperazione() / dpf);
    // A directory with the target's name means the finished temporary file cannot take its place,
    // which forces the failure late in the document.
    fs::create_directory(cartellaOperazione() / dpf);
    EXPECT_TRUE(stampa("000001", {1, 5}));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text.rfind("Stampa PERSONA FISICA - Errore 75: ", 0), 0u) << boxes.lastText();
    EXPECT_TRUE(fs::is_directory(cartellaOperazione() / dpf));
    EXPECT_TRUE(temporanei(cartellaOperazione()).empty());
    // launcher was cleared above, so this shows that only the ip from this run is opened and the
    // failed dpf is not.
    EXPECT_EQ(launcher.aperti, std::vector<std::string>{(cartellaOperazione() / ip).string()});
}

TEST_F(GuastiTest, SignatoryOrProxyNotFoundEndsThatDocumentCleanly)
{
    // An earlier print of the declaration stays as it was.
    const fs::path dpg = cartellaOperazione() / "VENDITAAPPARTAMENTOVIAROMA-DPG SOCIETIMMOBILIARENOR.PDF";
    // The first print gives a declaration whose bytes are kept to compare later.
    EXPECT_TRUE(stampa("000010", {2}));
    const std::string prima = pdftest::readFile(dpg.string());
    ASSERT_FALSE(prima.empty());
    // Both the company's signatory and the person's proxy now point at a code that is absent from
    // the archive.
    imposta("UPDATE ANAGRAFE SET ACDFIR = '999999' WHERE ACOD IN ('000010', '000003')");
    // A different print date would change the creation date inside a rewritten file, so equal
    // bytes afterwards prove the old declaration was left untouched.
    EXPECT_TRUE(stampa("000010", {2, 5}, 1, "07/03/2021"));
    EXPECT_EQ(boxes.boxes().at(0).text,
              "Dichiarazione non stampata: il firmatario dell'anagrafica 000010 SOCIETÀ IMMOBILIARE NORD S.R.L., "
              "indicato come 999999 NERI PAOLA, non è più in archivio.\r\nSceglierlo di nuovo nella scheda "
              "«FIRMATARIO» dell'anagrafica e ripetere la stampa.");
    EXPECT_EQ(boxes.boxes().at(0).title, "Stampa Documenti");
    // Box 5 still writes the ip, so the run went on past the refused declaration.
    EXPECT_EQ(file(cartellaOperazione()), (std::vector<std::string>{dpg.filename().string(),
                                                                    "VENDITAAPPARTAMENTOVIAROMA-IP SOCIETIMMOBILIARENOR.PDF"}));
    EXPECT_EQ(pdftest::readFile(dpg.string()), prima);

    boxes.clear();
    // Box 3 is the proxy declaration (DPFP). Box 4 shows that the risk sheet after it is still
    // printed.
    EXPECT_TRUE(stampa("000003", {3, 4}));
    EXPECT_EQ(boxes.boxes().at(0).text,
              "Dichiarazione non stampata: il procuratore dell'anagrafica 000003 VERDI ANNA, indicato come 999999 "
              "BIANCHI LUCA, non è più in archivio.\r\nSceglierlo di nuovo nella scheda «PROCURATORE» "
              "dell'anagrafica e ripetere la stampa.");
    EXPECT_EQ(boxes.boxes().at(0).title, "Stampa Documenti");
    EXPECT_EQ(boxes.count(), 1);
    const auto nomi = file(cartellaOperazione());
    EXPECT_EQ(std::count(nomi.begin(), nomi.end(), "VENDITAAPPARTAMENTOVIAROMA-SAR VERDIANNA.PDF"), 1);
    EXPECT_EQ(std::count(nomi.begin(), nomi.end(), "VENDITAAPPARTAMENTOVIAROMA-DPFP VERDIANNA.PDF"), 0);
    EXPECT_TRUE(temporanei(cartellaOperazione()).empty());
}

// The signatory or proxy deleted from the archive after the customer named
// them: the declaration's refusal names the customer, the person its record
// still names, and the tab where to choose again; the run goes on.
TEST_F(GuastiTest, ADeletedSignatoryOrProxyIsNamedWithItsCustomer)
{
    // Quotes, accents and the euro sign in names check that the refusal text carries them through
    // unchanged.
    imposta("UPDATE ANAGRAFE SET ARAG = 'SOCIETÀ DELL''ÉTOILE € IMMOBILIARE S.R.L.' WHERE ACOD = '000010'");
    imposta("UPDATE ANAGRAFE SET ACDFIRD = 'D''ANGELO NICCOLÒ' WHERE ACOD = '000003'");
    const struct {
        const char *cliente;
        int dichiarazione;
        const char *eliminato;
        const char *testo;
    } casi[] = {
        {"000010", 2, "000011",
         "Dichiarazione non stampata: il firmatario dell'anagrafica 000010 SOCIETÀ DELL'ÉTOILE € IMMOBILIARE "
         "S.R.L., indicato come 000011 NERI PAOLA, non è più in archivio.\r\nSceglierlo di nuovo nella scheda "
         "«FIRMATARIO» dell'anagrafica e ripetere la stampa."},
        {"000003", 3, "000002",
         "Dichiarazione non stampata: il procuratore dell'anagrafica 000003 VERDI ANNA, indicato come 000002 "
         "D'ANGELO NICCOLÒ, non è più in archivio.\r\nSceglierlo di nuovo nella scheda «PROCURATORE» "
         "dell'anagrafica e ripetere la stampa."},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.cliente);
        // The cases run in order, so the second one also sees the first deletion. Each case
        // deletes only the person its own customer names.
        imposta("DELETE FROM ANAGRAFE WHERE ACOD = ?", {std::string(c.eliminato)});
        boxes.clear();
        EXPECT_TRUE(stampa(c.cliente, {c.dichiarazione, 4}));
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.boxes().at(0).text, c.testo);
        EXPECT_EQ(boxes.boxes().at(0).title, "Stampa Documenti");
        EXPECT_EQ(boxes.boxes().at(0).icon, vel::vbExclamation);
        // The risk sheet after it is written.
        const auto nomi = file(cartellaOperazione());
        // Both customers print into the same folder. That gives one SAR after the first case and
        // two after the second, since the earlier sheet stays.
        EXPECT_EQ(std::count_if(nomi.begin(), nomi.end(),
                                [](const std::string &n) { return n.find("-SAR ") != std::string::npos; }),
                  c.dichiarazione == 2 ? 1 : 2);
        EXPECT_TRUE(temporanei(cartellaOperazione()).empty());
    }
}

TEST_F(GuastiTest, FileHeldOpenByAnotherProgramIsNeverOverwritten)
{
    ASSERT_TRUE(stampa("000001", {1, 4}));
    const fs::path tenuto = cartellaOperazione() / dpf;
    const std::string prima = pdftest::readFile(tenuto.string());
    // FileInUso is false both for a file nobody holds and for one that does not exist.
    EXPECT_FALSE(vel::ContestoStampa::FileInUso(tenuto.string()));
    EXPECT_FALSE(vel::ContestoStampa::FileInUso((cartellaOperazione() / "NESSUNO.PDF").string()));
    {
        // Held by this program only: not in use by another one.
        std::ifstream nostro(tenuto);
        EXPECT_FALSE(vel::ContestoStampa::FileInUso(tenuto.string()));
    }
    {
        // Detentore holds the file the way another program would. attivo confirms the hold really
        // took effect before anything relies on it.
        Detentore viewer(tenuto);
        ASSERT_TRUE(viewer.attivo());
        EXPECT_TRUE(vel::ContestoStampa::FileInUso(tenuto.string()));

        // Removing sar lets the test show that it is written again while dpf is held, so only the
        // held file is skipped.
        fs::remove(cartellaOperazione() / sar);
        boxes.clear();
        EXPECT_TRUE(stampa("000001", {1, 4}, 1, "06/03/2021"));
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().title, "Errore stampa documento");
        EXPECT_EQ(boxes.lastText(),
                  "Il documento: " + tenuto.string() + "\n \nrisulta aperto: chiudere il documento e riprovare");
        // The held file keeps its earlier bytes: the print refused it instead of overwriting it.
        EXPECT_EQ(pdftest::readFile(tenuto.string()), prima);
        EXPECT_TRUE(fs::exists(cartellaOperazione() / sar));
    }
    // Once the holder goes out of scope the file is free again.
    EXPECT_FALSE(vel::ContestoStampa::FileInUso(tenuto.string()));
}

TEST_F(GuastiTest, MissingOperationOrCustomerIsToldAndNothingPrints)
{
    // Operation 99 does not exist. The run stops with a box and the dialog does not close as
    // accepted.
    EXPECT_FALSE(stampa("000001", {0, 1, 4, 5}, 99));
    EXPECT_TRUE(boxes.anyContains("L'operazione da stampare non si trova nell'archivio"));
    boxes.clear();
    EXPECT_FALSE(stampa("999999", {0, 1, 4, 5}));
    EXPECT_TRUE(boxes.anyContains("L'anagrafica del soggetto non si trova nell'archivio"));
    // Neither failure creates the attachments folder or opens any file.
    EXPECT_FALSE(fs::exists(home.percorso() / "ALLEGATI"));
    EXPECT_TRUE(launcher.aperti.empty());
}

TEST_F(GuastiTest, EmptyColumnsPrintAsNothingAndKeepTheTownLine)
{
    // Nulling the agency's columns and the customer's optional columns checks that each NULL
    // prints as empty text instead of failing.
    imposta("UPDATE AGENZIE SET OPR = NULL, OINDI = NULL, OCAP = NULL WHERE OCOD = '01'");
    imposta("UPDATE ANAGRAFE SET ANASDT = NULL, ADOCTP = NULL, ADOCDT = NULL, ARPR = NULL, APEP = NULL, "
            "ASEX = NULL, ACF = NULL WHERE ACOD = '000001'");
    EXPECT_TRUE(stampa("000001", {1, 5}));
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
    // The town line still prints as "ROMA ()" with nothing between the brackets. A missing birth
    // date or document date leaves a gap in its sentence rather than dropping the line.
    verificaVoci(cartellaOperazione() / dpf, {{1, 12.5f, 5.4f, "ROMA ()"},
                                              {1, 3.2f, 7.5f, "ROSSI MARIO, Codice Fiscale:"},
                                              {1, 1.2f, 8.0f, "Nato a"},
                                              {1, 2.2f, 8.0f, "MILANO, il"},
                                              {1, 2.9f, 9.0f, " Num. AX123 Rilasciato il  da COMUNE DI MILANO"},
                                              {1, 1.2f, 17.5f, "di NON APPARTENERE"}});
    verificaVoci(cartellaOperazione() / ip, {{1, 1.0f, 1.5f, " -  ROMA ()"}});
}

TEST_F(GuastiTest, PrintDateMustBeARealDate)
{
    // Each date is refused: February 31, February 29 in a non-leap year, missing leading zeros,
    // year-first order, letters, and month 13. Each is stopped before any folder is created.
    for (const char *data : {"31/02/2021", "29/02/2021", "1/2/2021", "2021-02-01", "aa/bb/cccc", "01/13/2021"}) {
        boxes.clear();
        EXPECT_FALSE(stampa("000001", {1}, 1, data)) << data;
        EXPECT_EQ(boxes.lastTitle(), "Errore") << data;
        EXPECT_FALSE(fs::exists(home.percorso() / "ALLEGATI")) << data;
    }
    // 2024 is a leap year, so February 29 passes. An empty string is refused.
    EXPECT_TRUE(vel::DataStampaValida("29/02/2024"));
    EXPECT_FALSE(vel::DataStampaValida(""));
}

TEST_F(GuastiTest, CreationDateFollowsTheTypedPrintDate)
{
    ASSERT_TRUE(stampa("000001", {0, 1, 4, 5}, 1, "01/02/2021"));
    for (const auto &n : file(cartellaOperazione())) {
        const std::string pdf = pdftest::readFile((cartellaOperazione() / n).string());
        // The typed 01/02/2021 becomes D:20210201, year then month then day, in the creation date
        // of every printed file.
        EXPECT_NE(pdf.find("/CreationDate (D:20210201"), std::string::npos) << n;
    }
    verificaVoci(cartellaOperazione() / dpf, {{1, 1.2f, 6.5f, "ROMA , 01/02/2021"}});
    verificaVoci(cartellaOperazione() / sar, {{1, 1.0f, 26.1f, "ROMA, il 01/02/2021"}});
}

TEST_F(GuastiTest, ManyCollaboratorsAreAllOffered)
{
    // Sixty collaborators, C10 to C69, are added to the one already there, so the list must hold
    // 61 entries.
    for (int i = 10; i < 70; ++i)
        imposta("INSERT INTO PCOL (OCOD, CCOD, CNOME, CCF, CDATA, CREV) VALUES ('01', ?, ?, ?, '02/02/2020', 'N')",
                {"C" + std::to_string(i), "collaboratore " + std::to_string(i), "cf" + std::to_string(i)});
    auto d = dialogo("000001");
    ASSERT_EQ(d->CmbCol->count(), 61);
    // Index 55 lands on C64: the entry already present comes first, then C10 at index 1, so index
    // n holds C(n+9). Text and fiscal code show in upper case.
    d->CmbCol->setCurrentIndex(55);
    // The click handler is called by hand with the same index so that the code and fiscal code
    // fields are filled.
    d->CmbCol_Click(55);
    EXPECT_EQ(d->CmbCol->currentText().toStdString(), "COLLABORATORE 64");
    EXPECT_EQ(d->colcd->text().toStdString(), "C64");
    EXPECT_EQ(d->colcf->text().toStdString(), "CF64");
}

TEST_F(GuastiTest, WideRiskTotalPrints)
{
    // Eight aspects at 20000 points each give a total of 160000. The wide number must print in
    // full.
    for (int i = 1; i <= 8; ++i)
        vista.punti[i] = "20000";
    EXPECT_TRUE(stampa("000001", {4}));
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
    verificaVoci(cartellaOperazione() / sar, {{1, 19.2f, 18.8f, "160000"},
                                              {1, 19.2f, 19.8f, "160009"},
                                              {1, 4.0f, 22.0f, "ALTO (da 41 a 99 Punti)"}});
}

TEST_F(GuastiTest, DefaultRiskAnswersArePrintedButNeverStored)
{
    // A NULL and an empty answer both fall back to the first row of that aspect's table.
    imposta("UPDATE ANAGRAFE SET ARA01 = NULL, ARA01V = NULL, ARA02 = '', ARA02V = '' WHERE ACOD = '000001'");
    EXPECT_TRUE(stampa("000001", {4}));
    // The first row of each aspect's table is the default: its text and
    // points print, as for a customer who chose it.
    auto prima = [&](int aspetto, const char *colonna) {
        // The default is the first row by TRCOD for the aspect's type, "A" followed by its number.
        return valore(std::string("SELECT ") + colonna + " FROM TBRIS WHERE OCOD = '01' AND TRTIPO = ? ORDER BY TRCOD",
                      {"A" + std::to_string(aspetto)});
    };
    ASSERT_FALSE(prima(1, "TRDES").empty());
    verificaVoci(cartellaOperazione() / sar,
                 {{1, 7.2f, 10.0f, vel::vb::UCase(prima(1, "TRDES"))}, {1, 19.2f, 10.0f, prima(1, "TRVAL")}});
    // After the print the stored answers are still NULL and empty, and an untouched answer such as
    // ARA03V keeps its value.
    EXPECT_EQ(conta("SELECT COUNT(*) FROM ANAGRAFE WHERE ACOD = '000001' AND ARA01 IS NULL AND ARA01V IS NULL "
                    "AND ARA02 = '' AND ARA03V = '2'"),
              1);
}

TEST_F(GuastiTest, CodesWithQuotesAreLookedUpAsValues)
{
    // A code containing a quote and SQL words finds exactly one person only if it is passed as a
    // bound value; built into the query text, it would not.
    imposta("UPDATE ANAGRAFE SET ACOD = 'X''1 OR 1=1' WHERE ACOD = '000011'");
    imposta("UPDATE ANAGRAFE SET ACDFIR = 'X''1 OR 1=1' WHERE ACOD = '000010'");
    EXPECT_TRUE(stampa("000010", {2}));
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
    verificaVoci(cartellaOperazione() / "VENDITAAPPARTAMENTOVIAROMA-DPG SOCIETIMMOBILIARENOR.PDF",
                 {{1, 3.2f, 7.5f, "NERI PAOLA, Codice Fiscale: CF000011"}});
}

TEST_F(GuastiTest, CodesThatWouldLeaveTheAttachmentsFolderAreRefused)
{
    // An operation number with parent-directory steps would place the attachments outside the home
    // folder.
    imposta("UPDATE OPERAZIONI SET OPNUM = '../../fuori' WHERE OPROG = 1");
    EXPECT_FALSE(stampa("000001", {0, 1, 4, 5}));
    EXPECT_TRUE(boxes.anyContains("non può dare il nome di una cartella"));
    // The run is refused with a box, no folder appears outside, and nothing is opened.
    EXPECT_FALSE(fs::exists(home.percorso() / "fuori"));
    EXPECT_TRUE(launcher.aperti.empty());
}

TEST_F(GuastiTest, ListCheckKeepsItsResultInTheCustomerFolder)
{
    const fs::path stub = programmaLista();
    auto d = dialogo("000001");
    for (auto *c : d->CK)
        c->setChecked(false);
    // Only box 6, the list check, is ticked, so exactly one program run is expected.
    d->CK[6]->setChecked(true);
    // The name keeps its leading space and slashes so the test can see how it is passed and how it
    // is turned into a file name.
    d->NomeCli->setText(" ../../x/y");
    QTest::mouseClick(d->cmdApri, Qt::LeftButton);
    ASSERT_EQ(launcher.eseguiti.size(), 1u);
    ASSERT_EQ(launcher.eseguiti[0].size(), 6u);
    // The third argument carries the name exactly as typed.
    EXPECT_EQ(launcher.eseguiti[0][2], " ../../x/y");
    const fs::path cartella = home.percorso() / "ALLEGATI" / "OP01A000001";
    // The output file stays in the customer folder. The name becomes ".._.._x_y", with no path
    // separator left to lead elsewhere.
    EXPECT_EQ(fs::path(launcher.eseguiti[0][3]), cartella / "ANTITERRORISMO_.._.._x_y.PDF");

    launcher.eseguiti.clear();
    // A customer code of "../.." would itself lead out of the attachments folder, so the list
    // program is never run.
    vel::dich().AnaCod = "../..";
    auto altro = dialogo("../..");
    altro->CK[6]->setChecked(true);
    QTest::mouseClick(altro->cmdApri, Qt::LeftButton);
    EXPECT_TRUE(launcher.eseguiti.empty());
}

TEST_F(GuastiTest, LegalPersonWithoutSignatoryStopsTheRunAfterTheCover)
{
    auto d = dialogo("000020");
    d->CK[0]->setChecked(true);
    // Box 0, the cover, is printed first; the missing signatory then stops the run.
    QTest::mouseClick(d->cmdApri, Qt::LeftButton);
    EXPECT_NE(d->result(), QDialog::Accepted);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, "Firmatario non indicato");
    EXPECT_EQ(boxes.last().icon, vel::vbCritical);
    EXPECT_EQ(boxes.lastText(),
              "Stampa Dichiarazione Persona Giuridica: è NECESSARIO indicare il firmatario. Stampa annullata");
    // Only the cover exists afterwards. The stop is checked after it and before the declaration.
    EXPECT_EQ(file(cartellaOperazione()), std::vector<std::string>{"VENDITAAPPARTAMENTOVIAROMA-FC SENZAFIRMASPA.PDF"});
    EXPECT_TRUE(launcher.eseguiti.empty());
}

} // namespace
} // namespace veltest
