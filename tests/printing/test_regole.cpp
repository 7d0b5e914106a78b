// The rules of the documents taken one by one: file names, the risk
// points and classes, numbers whatever the locale, text placement, the
// association cover, the dialog's presets and the operations window it
// reads.
#include "printing/fixture.h"

#include "operations/f1opera.h"
#include "printing/registra_stampa.h"
#include "printing/testo_adatto.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <clocale>

namespace veltest {
namespace {

// Each case gives the expected name. The description keeps only its ASCII letters, uppercased, up
// to 30 of them: "COMPRAVENDITAIMMOBILECOMMERCIA" is exactly 30. The customer name keeps up to 20,
// so "Società Immobiliare Nord" loses its à and ends at "NOR". Digits, blanks, dots and slashes
// are dropped, so "123" leaves only the suffix and "../.." with "a/b" can never form a path.
TEST(NomeDocumento, KeepsLettersOfDescriptionAndName)
{
    struct Caso {
        const char *des, *nome, *suffisso, *atteso;
    };
    const Caso casi[] = {
        {"Vendita appartamento via Roma 12", "Rossi Mario", "-DPF ", "VENDITAAPPARTAMENTOVIAROMA-DPF ROSSIMARIO.PDF"},
        {"Compravendita immobile commerciale in via Garibaldi", "Bianchi Luca", "-SAR ",
         "COMPRAVENDITAIMMOBILECOMMERCIA-SAR BIANCHILUCA.PDF"},
        {"Locazione negozio", "Società Immobiliare Nord S.r.l.", "-IP ", "LOCAZIONENEGOZIO-IP SOCIETIMMOBILIARENOR.PDF"},
        {"123", "Verdi Anna", "-FC ", "-FC VERDIANNA.PDF"},
        {"../..", "a/b", "-DPG ", "-DPG AB.PDF"},
    };
    for (const auto &c : casi)
        EXPECT_EQ(vel::ContestoStampa::NomeDocumento(c.des, c.suffisso, c.nome), c.atteso);
}

// Puts customer factors into ARAV[1..n] and the operation's captions into vista.punti[1..8],
// padding missing ones with "". The returned data keeps the address of `vista`, so the caller's
// view must outlive it.
vel::DatiStampa datiRischio(const std::vector<std::string> &cliente, const std::vector<std::string> &operazione,
                            vel::VistaOperazioniFissa &vista)
{
    vel::DatiStampa d;
    d.cliente.emplace();
    for (size_t a = 0; a < cliente.size(); ++a)
        d.cliente->ARAV[a + 1] = cliente[a];
    for (int i = 1; i <= 8; ++i)
        vista.punti[i] = size_t(i - 1) < operazione.size() ? operazione[size_t(i - 1)] : "";
    d.vista = &vista;
    return d;
}

TEST(PuntiRischio, RoundingAndClassesAtTheDefaultBounds)
{
    vel::resetDichiarazioni();
    // Three classes, each a lower and upper bound pair: 0–30, 31–40, 41–99. The declarations are
    // reset before and after so these bounds do not leak into other tests.
    vel::dich().SoglieClassi = {0, 30, 31, 40, 41, 99};
    struct Caso {
        std::vector<std::string> cliente, operazione;
        double puntiCliente;
        bool conOperazione;
        long long puntiOperazione, totale;
        const char *classe, *verifica;
    };
    const char *ordinaria = "VERIFICA ORDINARIA CON OBBLIGO DI CONTROLLO COSTANTE";
    const char *rafforzata = "VERIFICA RAFFORZATA CON CONTROLLO CONTINUO E COSTANTE";
    // Blank or empty captions (" ", "") do not count as operation points, while "0" does. Totals
    // past either end still take the nearest class: 150 is ALTO and -5 is BASSO.
    const Caso casi[] = {
        {{"10", "10", "10"}, {}, 30, false, 0, 30, "BASSO  (da 0 a 30 Punti)", ordinaria},
        {{"10", "10", "10"}, {"1"}, 30, true, 1, 31, "MEDIO (da 31 a 40 Punti)", ordinaria},
        {{"20", "20"}, {" ", ""}, 40, false, 0, 40, "MEDIO (da 31 a 40 Punti)", ordinaria},
        {{"40"}, {"0", "1"}, 40, true, 1, 41, "ALTO (da 41 a 99 Punti)", rafforzata},
        {{"150"}, {}, 150, false, 0, 150, "ALTO (da 41 a 99 Punti)", rafforzata},
        {{"-5"}, {}, -5, false, 0, -5, "BASSO  (da 0 a 30 Punti)", ordinaria},
        // Factor captions are rounded one by one (halves to even) before
        // they are added; customer points are added unrounded.
        {{"1,5", "1,5"}, {"1,5", "2,5"}, 3, true, 4, 7, "BASSO  (da 0 a 30 Punti)", ordinaria},
        {{"30,5"}, {}, 30.5, false, 0, 30, "BASSO  (da 0 a 30 Punti)", ordinaria},
        {{"31,5"}, {}, 31.5, false, 0, 32, "MEDIO (da 31 a 40 Punti)", ordinaria},
        {{"", "2.5"}, {"0,5"}, 2.5, true, 0, 2, "BASSO  (da 0 a 30 Punti)", ordinaria},
    };
    // Worked case: captions 1,5 and 2,5 both round to 2, giving 4. The customer's 1,5 + 1,5 stays
    // 3, so the total is 7. Likewise 30,5 totals 30 and 31,5 totals 32, since halves go to even.
    for (const auto &c : casi) {
        vel::VistaOperazioniFissa vista;
        const auto p = vel::CalcolaPunti(datiRischio(c.cliente, c.operazione, vista));
        SCOPED_TRACE(c.totale);
        EXPECT_DOUBLE_EQ(p.cliente, c.puntiCliente);
        EXPECT_EQ(p.conPuntiOperazione, c.conOperazione);
        EXPECT_EQ(p.operazione, c.puntiOperazione);
        EXPECT_EQ(p.totale, c.totale);
        EXPECT_EQ(p.classe, c.classe);
        EXPECT_EQ(p.verifica, c.verifica);
    }
    vel::VistaOperazioniFissa vista;
    // A caption that is not a number ("due") stops the computation with a numbered error rather
    // than counting as zero.
    EXPECT_THROW(vel::CalcolaPunti(datiRischio({"1"}, {"due"}, vista)), vel::ErroreNumerato);
    vel::resetDichiarazioni();
}

class RegoleTest : public StampaTest {};

TEST_F(RegoleTest, RiskSheetNumbersAreItalianWhateverTheLocale)
{
    db().execute("UPDATE ANAGRAFE SET ARA05V = '3,5' WHERE ACOD = '000001'");
    // The current locale is copied into a string, because the pointer setlocale returns may be
    // overwritten by the next call.
    std::string prima = std::setlocale(LC_ALL, nullptr);
    for (const char *locale : {"C", "it_IT.UTF-8", "en_US.UTF-8"}) {
        // A locale not installed on the machine is skipped instead of failing.
        if (!std::setlocale(LC_ALL, locale))
            continue;
        SCOPED_TRACE(locale);
        auto d = dialogo("000001");
        // Only box 4 stays ticked, so each pass writes just the risk sheet (the SAR file) read
        // below.
        for (auto *c : d->CK)
            c->setChecked(false);
        d->CK[4]->setChecked(true);
        QTest::mouseClick(d->cmdApri, Qt::LeftButton);
        const fs::path sar = cartellaOperazione() / "VENDITAAPPARTAMENTOVIAROMA-SAR ROSSIMARIO.PDF";
        // ARA05V's "3,5" must come back with a decimal comma, and so must the derived 9,5,
        // whatever decimal point the C locale uses.
        verificaVoci(sar, {{1, 19.2f, 12.0f, "3,5"}, {1, 19.2f, 12.6f, "9,5"}, {1, 19.2f, 19.8f, "18"}});
    }
    std::setlocale(LC_ALL, prima.c_str());
}

TEST_F(RegoleTest, TypedStylesChooseFamilySizeAndStyle)
{
    vel::ContestoStampa c;
    const fs::path pdf = home.percorso() / "prova.pdf";
    auto doc = c.Inizia(pdf);
    ASSERT_TRUE(doc);
    vel::Ostrel &w = doc->writer();
    w.BeginPage();
    vel::stampa::Penna pen(w);
    // Times(12, 1) must show up as TimesNewRoman,Bold and Corpo(9, 2) as Arial,Italic. Invariato
    // writes with the font already in use.
    pen.Scrivi(2, 3, "Times grassetto", vel::stampa::Times(12, 1));
    pen.Scrivi(2, 4, "stesso carattere", vel::stampa::Invariato());
    pen.Scrivi(2, 5, "Arial corsivo è", vel::stampa::Corpo(9, 2));
    doc->Conferma(false);
    const std::string testo = pdftest::pdftotext(pdf.string());
    EXPECT_NE(testo.find("stesso carattere"), std::string::npos);
    verificaVoci(pdf, {{1, 2, 3, "Times grassetto"}, {1, 2, 4, "stesso carattere"}, {1, 2, 5, "Arial corsivo è"}});
    const std::string fonts = pdftest::pdffonts(pdf.string()).out;
    EXPECT_NE(fonts.find("TimesNewRoman,Bold"), std::string::npos) << fonts;
    EXPECT_NE(fonts.find("Arial,Italic"), std::string::npos) << fonts;
    // After Conferma only prova.pdf is added to the home folder: no temporary file is left beside
    // it.
    EXPECT_EQ(file(home.percorso()), (std::vector<std::string>{"VEL.db", "prova.pdf", "stampe"}));
    verificaPdf(pdf);
}

// Letting the document go out of scope without Conferma must discard its temporary file. The
// earlier contents of the target survive, and nothing is recorded as written.
TEST_F(RegoleTest, DocumentDroppedWithoutConfermaLeavesTheTargetAsItWas)
{
    vel::ContestoStampa c;
    const fs::path pdf = home.percorso() / "prova.pdf";
    std::ofstream(pdf) << "stampa precedente";
    {
        auto doc = c.Inizia(pdf);
        ASSERT_TRUE(doc);
        doc->writer().BeginPage();
        vel::stampa::Penna(doc->writer()).Scrivi(2, 3, "a metà", vel::stampa::Times(12, 1));
        EXPECT_EQ(file(home.percorso()).size(), 4u); // the temporary file beside the target
    }
    EXPECT_EQ(file(home.percorso()), (std::vector<std::string>{"VEL.db", "prova.pdf", "stampe"}));
    EXPECT_EQ(pdftest::readFile(pdf.string()), "stampa precedente");
    EXPECT_TRUE(c.Scritti().empty());
}

TEST_F(RegoleTest, AssociationCoverWritesFourPagesAndTheEditionMarker)
{
    // With the edition flag on, the association customer 000010 gets the edition box ticked. The
    // cover also writes the FasTolve.txt marker checked at the end.
    vel::dich().EdizioneTolve = true;
    auto d = dialogo("000010");
    EXPECT_TRUE(d->chkTolve->isChecked());
    for (auto *c : d->CK)
        c->setChecked(false);
    // Only box 0, the cover, is printed; for an association it runs to four pages.
    d->CK[0]->setChecked(true);
    QTest::mouseClick(d->cmdApri, Qt::LeftButton);
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
    const fs::path fc = cartellaOperazione() / "VENDITAAPPARTAMENTOVIAROMA-FC SOCIETIMMOBILIARENOR.PDF";
    EXPECT_EQ(pagine(fc), 4);
    verificaPdf(fc);
    verificaVoci(fc, {{1, 5.3f, 26.2f, "000010"},
                      {1, 7.4f, 27, "000012"},
                      {1, 3.5f, 27.8f, "SOCIETÀ IMMOBILIARE NORD S.R.L."},
                      {1, 5.7f, 28.5f, "GIALLI PIERO"},
                      {3, 2.5f, 3.1f, "C01"},
                      {3, 4.2f, 3.8f, "NERI CARLO"},
                      {3, 14.2f, 3.8f, "NRCCRL80A01H501X"},
                      {3, 3.5f, 4.5f, "01/01/2020"},
                      {3, 6, 10.2f, "IMMOBILIARE CENTRO STORICO DI ROMA"},
                      {3, 4, 10.8f, "ROMA"},
                      {3, 12.5f, 10.8f, "RM"},
                      {3, 17.8f, 10.8f, " 00186 "},
                      {3, 3, 11.4f, "VIA DEL CORSO 10"},
                      {3, 3.5f, 12, "09876543210"},
                      {3, 12.3f, 12, "09876543210"},
                      {3, 6, 24.5f, "2106401"},
                      {3, 2.3f, 26, "ROMA"},
                      {3, 9, 26, "05/03/2021"}});
    EXPECT_EQ(pdftest::readFile((home.percorso() / "FasTolve.txt").string()), "Stampa Fasciolo Tolve\n");
}

TEST_F(RegoleTest, DialogPresetsFollowTheCustomerKind)
{
    struct Caso {
        const char *codice;
        int dichiarazione;
        const char *firma;
        bool procu;
    };
    // Each customer kind enables and ticks exactly one of boxes 1–3. For 000003 the signature
    // names the representative "per" the customer, and Procu is set.
    for (const Caso &c : {Caso{"000001", 1, "ROSSI MARIO", false}, Caso{"000010", 2, "NERI PAOLA", false},
                          Caso{"000003", 3, "BIANCHI LUCA (per VERDI ANNA)", true}}) {
        SCOPED_TRACE(c.codice);
        auto d = dialogo(c.codice);
        for (int i = 1; i <= 3; ++i) {
            EXPECT_EQ(d->CK[i]->isEnabled(), i == c.dichiarazione);
            EXPECT_EQ(d->CK[i]->isChecked(), i == c.dichiarazione);
        }
        EXPECT_FALSE(d->CK[0]->isChecked());
        EXPECT_FALSE(d->CK[7]->isVisibleTo(d.get()));
        EXPECT_EQ(d->dati().Firma, c.firma);
        EXPECT_EQ(d->dati().Procu, c.procu);
        EXPECT_EQ(d->vDTSTA->text().toStdString(), "05/03/2021");
        EXPECT_EQ(d->DesOpe->text().toStdString(), "Vendita appartamento via Roma 12");
        EXPECT_EQ(d->OPNatura->text().toStdString(), "Mandato");
        EXPECT_TRUE(d->StampaCollaboratore->isChecked());
        // With one collaborator in PCOL the collaborator box starts ticked and the combo holds
        // that single entry.
        EXPECT_EQ(d->CmbCol->count(), 1);
        EXPECT_EQ(d->colcf->text().toStdString(), "NRCCRL80A01H501X");
    }

    // Once PCOL is emptied, the collaborator box starts unticked with its frame hidden. Clicking
    // it must reveal the frame.
    db().execute("DELETE FROM PCOL");
    auto d = dialogo("000001");
    EXPECT_FALSE(d->StampaCollaboratore->isChecked());
    EXPECT_FALSE(d->FCollaboratore->isVisibleTo(d.get()));
    d->StampaCollaboratore->click();
    EXPECT_TRUE(d->FCollaboratore->isVisibleTo(d.get()));
    d->vDTSTA->setText("01/01/2000");
    // A double-click on the print date puts back 05/03/2021 over the typed date.
    QTest::mouseDClick(d->vDTSTA, Qt::LeftButton);
    EXPECT_EQ(d->vDTSTA->text().toStdString(), "05/03/2021");
}

TEST_F(RegoleTest, OperationsWindowIsReadLiveAndItsPrintButtonOpensTheDialog)
{
    db().execute("UPDATE OPERAZIONI SET OPCDV = '|000001'");
    // The static current row is set before F1OPERA is built, so the window opens on row 0.
    vel::F1OPERA::RigaCorrente = 0;
    vel::F1OPERA f;
    // The view is the window itself, so each value is read from its widgets at call time: changing
    // the second risk combo must show at once.
    const vel::VistaOperazioni &v = f;
    f.rb[2]->setCurrentIndex(1);
    f.rb_Click(2);
    EXPECT_EQ(v.TestoRischio(2), f.rb[2]->currentText().toStdString());
    EXPECT_EQ(v.PuntiMostrati(2), f.LB[2]->text().toStdString());
    EXPECT_FALSE(v.PuntiMostrati(2).empty());
    EXPECT_EQ(v.Natura(), f.VOPNATURA->currentText().toStdString());
    // An index with no risk row answers an empty string rather than failing.
    EXPECT_EQ(v.TestoRischio(9), "");

    // The print windows must be registered before button 7 can open the dialog.
    vel::RegistraFinestreStampa();
    std::string naturaMostrata;
    // The button blocks in the dialog's modal loop, so this check is queued first. It runs inside
    // that loop, reads the nature shown and rejects the dialog so the click returns.
    QTimer::singleShot(0, [&] {
        if (auto *d = qobject_cast<vel::F3STAMPA *>(QApplication::activeModalWidget())) {
            naturaMostrata = d->OPNatura->text().toStdString();
            d->reject();
        }
    });
    f.cmdax_Click(7);
    EXPECT_EQ(naturaMostrata, f.VOPNATURA->currentText().toStdString());
    // Opening the dialog leaves the subject code as 000001, the code written after the bar in
    // OPCDV.
    EXPECT_EQ(vel::dich().CodSoggetto, "000001");
}

} // namespace
} // namespace veltest
