// The print run for the three kinds of party: every document the dialog
// offers, under its name in the operation's folder, valid, with its texts
// at their places.
#include "printing/fixture.h"

#include "customers/editor_anagrafica.h"
#include "customers/f2analista.h"
#include "support/digita.h"
#include "support/liste.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <QTest>

namespace veltest {
namespace {

// The agency's first 40 characters would end past the right margin at x
// 12.5 in Times 10 bold, so its name is laid out whole on its two lines.
const std::string kAgenziaRiga1 = "IMMOBILIARE CENTRO STORICO DI";
const std::string kAgenziaRiga2 = "ROMA SNC DI ROSSI E BIANCHI";
// The full name, the two lines above joined by one space; the risk sheet and the privacy notice
// expect it on a single line.
const std::string kAgenzia = "IMMOBILIARE CENTRO STORICO DI ROMA SNC DI ROSSI E BIANCHI";
// Shared by every declaration: the residence line of each person and, on the company's
// declaration, its registered office.
const std::string kIndirizzo = "PIAZZA NICCOLÒ TOMMASEO N° 4 , 20121 MILANO (MI)";
const std::string kDocumento = "Carta d'Identità Num. AX123 Rilasciato il 10/01/2020 da COMUNE DI MILANO";
// The agency's street line as the privacy notice prints it on one line; the declarations' headers
// split it instead into a street line and a city line.
const std::string kLineaAgenzia = "VIA DEL CORSO 10 - 00186 ROMA (RM)";

// Expected placements on the one-page risk sheet: each entry gives the page, then x and y, then
// the text, the same order the two-page documents use with page 2.
std::vector<Voce> vociSAR(const std::string &cliente, const std::string &titolare)
{
    std::vector<Voce> v = {
        {1, 1.0f, 4.0f, "Cliente: "},
        {1, 3.5f, 4.0f, cliente},
        {1, 1.0f, 5.5f, "OPERAZIONE: "},
        {1, 3.5f, 5.5f, "Vendita appartamento via Roma 12"},
        {1, 1.0f, 6.0f, "Natura: "},
        {1, 3.5f, 6.0f, "MANDATO"},
        {1, 1.0f, 6.5f, "Scopo: "},
        {1, 3.5f, 6.5f, "ESIGENZE DI FAMIGLIA"},
        {1, 7.2f, 10.0f, "PERSONA FISICA"},
        {1, 19.2f, 10.0f, "1"},
        {1, 7.2f, 10.5f, "ITALIA"},
        {1, 19.2f, 10.5f, "1,5"},
        {1, 7.2f, 11.0f, "NELLA NORMA"},
        {1, 19.2f, 11.0f, "2"},
        {1, 7.2f, 11.5f, "OPERAZIONI NORMALI"},
        {1, 19.2f, 11.5f, "1,5"},
        {1, 7.2f, 12.0f, "ITALIA"},
        {1, 19.2f, 12.0f, "3"},
        {1, 19.2f, 12.6f, "9"},
        {1, 19.2f, 18.8f, "9"},
        {1, 19.2f, 19.8f, "18"},
        {1, 1.0f, 22.0f, "GARI DI RISCHIO: "},
        {1, 4.0f, 22.0f, "BASSO  (da 0 a 30 Punti)"},
        {1, 1.0f, 22.5f, "COMPORTAMENTO CORRETTO: "},
        {1, 5.5f, 22.5f, "VERIFICA ORDINARIA CON OBBLIGO DI CONTROLLO COSTANTE"},
        {1, 1.0f, 23.5f, "AGENZIA:  "},
        {1, 2.5f, 23.5f, kAgenzia},
        {1, 1.0f, 24.0f, "Partita Iva: "},
        {1, 2.5f, 24.0f, "09876543210"},
        {1, 1.0f, 24.5f, "COLLABORATORE:  "},
        {1, 3.8f, 24.5f, "C01 NERI CARLO - Codice Fiscale  NRCCRL80A01H501X"},
        {1, 1.0f, 26.1f, "ROMA,  il 05/03/2021"},
    };
    // Eight answer rows, 0.5 apart from y 14.7, so the last sits at 18.2; the expected score is i
    // % 3, so rows 3 and 6 show "0" and row 8 shows "2".
    for (int i = 1; i <= 8; ++i) {
        const float y = 14.7f + 0.5f * float(i - 1);
        v.push_back({1, 7.2f, y, "RISPOSTA " + std::to_string(i)});
        v.push_back({1, 19.2f, y, std::to_string(i % 3)});
    }
    // Only the company passes an owner; an empty titolare adds no owner label or name at y 4.5.
    if (!titolare.empty()) {
        v.push_back({1, 1.0f, 4.5f, "Titolare Effettivo: "});
        v.push_back({1, 3.5f, 4.5f, titolare});
    }
    return v;
}

// The privacy notice: page 1 carries the agency header twice, page 2 three place-and-date lines,
// each with the signature at xFirma on the same y.
std::vector<Voce> vociINFP(const std::string &firma, float xFirma)
{
    std::vector<Voce> v = {
        {1, 1.0f, 1.0f, kAgenzia},     {1, 1.0f, 1.5f, kLineaAgenzia}, {1, 1.0f, 2.0f, "Partita IVA: 09876543210"},
        {1, 1.5f, 7.1f, kAgenzia},     {1, 1.5f, 7.5f, kLineaAgenzia}, {2, 1.0f, 1.0f, kAgenzia},
        {2, 1.0f, 1.5f, kLineaAgenzia},
    };
    // The tests pass x 14.7 for the signatures of the natural person and the company, and 13.0 for
    // the proxy's longer signature.
    for (float y : {20.65f, 24.2f, 27.9f}) {
        v.push_back({2, 1.8f, y, "ROMA ,  05/03/2021"});
        v.push_back({2, xFirma, y, firma});
    }
    return v;
}

// The cover: the customer at y 20 and the operation on y 24.5; signatory and owner are optional,
// each a label at x 4 and the name at x 7, on y 21 and 21.5.
std::vector<Voce> vociFC(const std::string &cliente, const std::string &firmatario, const std::string &titolare)
{
    std::vector<Voce> v = {{1, 2, 20, cliente},
                           {1, 2, 24.5f, "2106401"},
                           {1, 4, 24.5f, "Vendita appartamento via Roma 12"}};
    if (!firmatario.empty()) {
        v.push_back({1, 4, 21, "Firmatario"});
        v.push_back({1, 7, 21, firmatario});
    }
    if (!titolare.empty()) {
        v.push_back({1, 4, 21.5f, "Titolare Effettivo "});
        v.push_back({1, 7, 21.5f, titolare});
    }
    return v;
}

// One expected output file: its name in the operation's folder, its page count and the placements
// it must hold.
struct Documento {
    std::string nome;
    int pagine;
    std::vector<Voce> voci;
};

class DocumentiTest : public StampaTest {
protected:
    // Prints every document the dialog offers for the party (the cover
    // ticked too) and checks each file.
    void stampaTutto(const std::string &codice, const std::string &nomeCliente, const std::vector<Documento> &attesi,
                     const std::array<bool, 8> &spunte)
    {
        // The stub's path must come back as the first argument of the one program run that the
        // print starts.
        const fs::path stub = programmaLista();
        auto d = dialogo(codice);
        // The dialog must open with its boxes ticked as spunte says, except box 0, which must
        // start unticked whatever spunte holds and is ticked on the next line; for the natural
        // person, boxes 1, 4, 5 and 6 start ticked.
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(d->CK[i]->isChecked(), spunte[i] && i != 0) << "CK(" << i << ")";
        d->CK[0]->setChecked(true);
        // The print must close the dialog as accepted without raising any message box.
        QTest::mouseClick(d->cmdApri, Qt::LeftButton);
        EXPECT_EQ(d->result(), QDialog::Accepted);
        EXPECT_EQ(boxes.count(), 0) << boxes.lastText();

        // The folder listing is compared with the sorted names, while the launcher must have
        // opened the files in exactly the order attesi gives them.
        std::vector<std::string> nomi, aperti;
        for (const auto &a : attesi) {
            nomi.push_back(a.nome);
            aperti.push_back((cartellaOperazione() / a.nome).string());
        }
        std::sort(nomi.begin(), nomi.end());
        EXPECT_EQ(file(cartellaOperazione()), nomi);
        EXPECT_EQ(launcher.aperti, aperti);
        // Each file must be a valid PDF with the expected page count and every expected text at
        // its place.
        for (const auto &a : attesi) {
            SCOPED_TRACE(a.nome);
            const fs::path pdf = cartellaOperazione() / a.nome;
            verificaPdf(pdf);
            EXPECT_EQ(pagine(pdf), a.pagine);
            verificaVoci(pdf, a.voci);
        }
        // Where the program is expected to write its result: the party's code is appended to OP01A
        // and the customer's name to ANTITERRORISMO_.
        const fs::path risultato =
            home.percorso() / "ALLEGATI" / ("OP01A" + codice) / ("ANTITERRORISMO_" + nomeCliente + ".PDF");
        // Exactly one program run; its arguments are the stub, "01", the customer's name, the
        // result path, the VAT number and the agency's full name with its city.
        ASSERT_EQ(launcher.eseguiti.size(), 1u);
        // The agency as the archive holds it when printing, not as this
        // workstation read it at start ("IMMOBILIARE CENTRO STORICO").
        EXPECT_EQ(launcher.eseguiti[0],
                  (std::vector<std::string>{stub.string(), "01", nomeCliente, risultato.string(), "09876543210",
                                            "IMMOBILIARE CENTRO STORICO DI ROMA SNC DI ROSSI E BIANCHI - ROMA"}));
    }
};

// A natural person gets four files; the declaration's header puts the agency's name on two lines
// at x 12.5, 0.4 apart from y 4.2.
TEST_F(DocumentiTest, NaturalPersonGetsCoverDeclarationRiskSheetAndPrivacyNotice)
{
    const std::vector<Voce> dpf = {
        {1, 12.5f, 4.2f, kAgenziaRiga1},
        {1, 12.5f, 4.6f, kAgenziaRiga2},
        {1, 12.5f, 5.0f, "VIA DEL CORSO 10"},
        {1, 12.5f, 5.4f, "ROMA (RM)"},
        {1, 1.2f, 6.5f, "ROMA ,  05/03/2021"},
        {1, 1.2f, 7.5f, "Io sottoscritto"},
        {1, 3.2f, 7.5f, "ROSSI MARIO, Codice Fiscale: CF000001"},
        {1, 1.2f, 8.0f, "Nato a "},
        {1, 2.2f, 8.0f, "MILANO, il 15/04/1970"},
        {1, 1.2f, 8.5f, "Residente in "},
        {1, 2.9f, 8.5f, kIndirizzo},
        {1, 1.2f, 9.0f, "Documento: "},
        {1, 2.9f, 9.0f, kDocumento},
        {1, 1.2f, 13.0f, "di NON operare per conto di altri soggetti e pertanto di essere unico titolare effettivo"},
        {1, 1.2f, 13.5f, "Vendita appartamento via Roma 12"},
        {1, 1.2f, 14.0f, "messa in atto con la vostra Agenzia "},
        {1, 1.2f, 14.5f, kAgenzia + " P.Iva 09876543210"},
        {1, 1.2f, 15.0f, "attraverso adeguato conferimento contestuale alla presente."},
        {1, 1.2f, 16.0f, "NATURA dell'operazione:  "},
        {1, 5.0f, 16.0f, "MANDATO"},
        {1, 1.2f, 16.5f, "SCOPO dell'operazione:  "},
        {1, 5.0f, 16.5f, "ESIGENZE DI FAMIGLIA"},
        {1, 1.2f, 17.5f, "di NON APPARTENERE alle PERSONE POLITICAMENTE ESPOSTE così come definite"},
        {1, 13.7f, 27.0f, "ROSSI MARIO"},
    };
    // The expected file names keep only the plain letters, uppercased: "Vendita appartamento via
    // Roma 12" becomes VENDITAAPPARTAMENTOVIAROMA, and the company's name in the next test loses
    // its accented letter and is cut to 20 letters.
    stampaTutto("000001", "ROSSI MARIO",
                {{"VENDITAAPPARTAMENTOVIAROMA-FC ROSSIMARIO.PDF", 1, vociFC("ROSSI MARIO", "", "")},
                 {"VENDITAAPPARTAMENTOVIAROMA-DPF ROSSIMARIO.PDF", 1, dpf},
                 {"VENDITAAPPARTAMENTOVIAROMA-SAR ROSSIMARIO.PDF", 1, vociSAR("000001 ROSSI MARIO", "")},
                 {"VENDITAAPPARTAMENTOVIAROMA-IP ROSSIMARIO.PDF", 2, vociINFP("ROSSI MARIO", 14.7f)}},
                {false, true, false, false, true, true, true, false});
}

// The company's declaration runs to two pages: page 1 ends with "Segue ./." and page 2 holds the
// owners and the signatory's signature.
TEST_F(DocumentiTest, LegalPersonWithSignatoryAndTwoOwnersGetsTwoPageDeclaration)
{
    const std::string soc = "SOCIETÀ IMMOBILIARE NORD S.R.L.";
    std::vector<Voce> dpg = {
        {1, 12.5f, 3.7f, kAgenziaRiga1},
        {1, 12.5f, 4.1f, kAgenziaRiga2},
        {1, 12.5f, 4.6f, "VIA DEL CORSO 10"},
        {1, 12.5f, 5.0f, "ROMA (RM)"},
        {1, 1.2f, 6.0f, "ROMA ,  05/03/2021"},
        {1, 1.2f, 7.5f, "Io sottoscritta"},
        {1, 3.2f, 7.5f, "NERI PAOLA, Codice Fiscale: CF000011"},
        {1, 1.2f, 8.0f, "Nata a "},
        {1, 2.2f, 8.0f, "MILANO, il 15/04/1970"},
        {1, 1.2f, 8.5f, "Residente in "},
        {1, 2.9f, 8.5f, kIndirizzo},
        {1, 1.2f, 9.0f, "Documento: "},
        {1, 2.9f, 9.0f, kDocumento},
        {1, 1.2f, 10.0f, "Vi confermo sin d'ora che tutte le operazioni successive saranno riferibili"},
        {1, 1.2f, 10.5f, soc},
        {1, 1.2f, 11.0f, "Partita Iva CF000010"},
        {1, 1.2f, 11.5f, "Sede Legale " + kIndirizzo},
        {1, 1.2f, 12.5f, "In qualità di:  "},
        {1, 2.8f, 12.5f, "LEGALE RAPPRESENTANTE"},
        {1, 1.2f, 13.0f, "Come attestato dai seguenti documenti: "},
        {1, 6.3f, 13.0f, "VISURA 2021, CERTIFICATO CCIAA"},
        {1, 1.2f, 14.7f, "di NON APPARTENERE alle PERSONE POLITICAMENTE ESPOSTE così come definite"},
        {1, 1.2f, 16.0f, "Che l'operazione  "},
        {1, 3.5f, 16.0f, "VENDITA APPARTAMENTO VIA ROMA 12"},
        {1, 6.9f, 16.5f, "instaurata con Voi tramite adeguato conferimento "},
        {1, 1.2f, 17.0f, "la cui NATURA è:   "},
        {1, 3.5f, 17.0f, "MANDATO"},
        {1, 1.2f, 17.5f, "e il cui SCOPO è:   "},
        {1, 3.5f, 17.5f, "ESIGENZE DI FAMIGLIA"},
        {1, 1.2f, 27.0f, "Che la persona Giuridica " + soc},
        {1, 1.2f, 27.4f, "Ha i seguenti TITOLARI EFFETTIVI ai sensi dell'Art. 20 Dlgs 90/2017:"},
        {1, 18.0f, 29.0f, "Segue ./."},
        {2, 13.7f, 27.2f, "NERI PAOLA"},
    };
    // The two owner slots: the first politically exposed, the second not.
    struct Slot {
        // The slot's base y; every line of the slot is placed at an offset from it.
        float b;
        std::string nome;
        bool pep;
    };
    // With bases 5.0 and 10.0 the first slot's rule sits at 4.0, its name at 5.0, its exposure
    // line at 7.5 and its source of funds at 8.0; the second slot follows the same pattern from
    // 10.0.
    for (const Slot &s : {Slot{5.0f, "GIALLI PIERO, Codice Fiscale: CF000012", true},
                          Slot{10.0f, "VIOLA ELENA, Codice Fiscale: CF000013", false}}) {
        dpg.push_back({2, 5.0f, s.b - 1, " ___________________________________________________"});
        dpg.push_back({2, 1.2f, s.b, s.nome});
        dpg.push_back({2, 1.2f, s.b + 0.5f, "Luogo di nascita e data di nascita:"});
        dpg.push_back({2, 5.7f, s.b + 0.5f, "MILANO, il 15/04/1970"});
        dpg.push_back({2, 1.2f, s.b + 1, "Residente in "});
        dpg.push_back({2, 2.9f, s.b + 1, kIndirizzo});
        dpg.push_back({2, 1.2f, s.b + 1.5f, "Documento: "});
        dpg.push_back({2, 2.9f, s.b + 1.5f, kDocumento});
        // The exposed owner's line omits the "NON " prefix and, only for that owner, a
        // source-of-funds line follows 0.5 below it.
        dpg.push_back({2, 1.2f, s.b + 2.5f,
                       std::string(s.pep ? "" : "NON ") +
                           "APPARTENENTE alle PERSONE POLITICAMENTE ESPOSTE (D. Lgs 90/2017, art. 1)"});
        if (s.pep) {
            dpg.push_back({2, 1.2f, s.b + 3, "ORIGINE DEI FONDI:  "});
            dpg.push_back({2, 4.2f, s.b + 3, "REDDITI DA LAVORO NESSUNO"});
        }
    }
    // The cover names both the signatory and the owner, the risk sheet gives the owner's code
    // before the name, and the privacy notice is signed by the signatory, not by the company;
    // boxes 2, 4, 5 and 6 start ticked.
    stampaTutto("000010", soc,
                {{"VENDITAAPPARTAMENTOVIAROMA-FC SOCIETIMMOBILIARENOR.PDF", 1,
                  vociFC(soc, "NERI PAOLA", "GIALLI PIERO")},
                 {"VENDITAAPPARTAMENTOVIAROMA-DPG SOCIETIMMOBILIARENOR.PDF", 2, dpg},
                 {"VENDITAAPPARTAMENTOVIAROMA-SAR SOCIETIMMOBILIARENOR.PDF", 1,
                  vociSAR("000010 " + soc, "000012 GIALLI PIERO")},
                 {"VENDITAAPPARTAMENTOVIAROMA-IP SOCIETIMMOBILIARENOR.PDF", 2, vociINFP("NERI PAOLA", 14.7f)}},
                {false, false, true, false, true, true, true, false});
}

// The proxy's declaration describes the signer first and then the represented customer, and its
// signature starts at x 12.0 instead of 13.7.
TEST_F(DocumentiTest, NaturalPersonWithProxyGetsProxyDeclarationSignedSmaller)
{
    const std::string firma = "BIANCHI LUCA (per VERDI ANNA)";
    const std::vector<Voce> dpfp = {
        {1, 12.5f, 3.7f, kAgenziaRiga1},
        {1, 12.5f, 4.1f, kAgenziaRiga2},
        {1, 12.5f, 4.6f, "VIA DEL CORSO 10"},
        {1, 12.5f, 5.0f, "ROMA (RM)"},
        {1, 1.2f, 6.0f, "ROMA ,  05/03/2021"},
        {1, 1.2f, 7.0f, "Io sottoscritto"},
        {1, 3.2f, 7.0f, "BIANCHI LUCA"},
        {1, 1.2f, 7.5f, "Codice Fiscale: "},
        {1, 3.2f, 7.5f, "CF000002"},
        {1, 1.2f, 8.0f, "Nato a "},
        {1, 2.2f, 8.0f, "MILANO, il 15/04/1970"},
        {1, 1.2f, 8.5f, "Residente in "},
        {1, 2.9f, 8.5f, kIndirizzo},
        {1, 1.2f, 9.0f, "Documento: "},
        {1, 2.9f, 9.0f, kDocumento},
        {1, 1.2f, 10.0f, "Vi confermo sin d'ora che tutte le operazioni successive saranno riferibili"},
        {1, 1.2f, 10.5f, "VERDI ANNA"},
        {1, 1.2f, 11.0f, "Codice Fiscale: "},
        {1, 3.2f, 11.0f, "CF000003"},
        {1, 1.2f, 11.5f, "Nata a "},
        {1, 2.2f, 11.5f, "MILANO, il 15/04/1970"},
        {1, 1.2f, 12.0f, "Residente in "},
        {1, 2.9f, 12.0f, kIndirizzo},
        {1, 1.2f, 12.5f, "Documento: "},
        {1, 2.9f, 12.5f, kDocumento},
        {1, 1.2f, 13.5f, "In qualità di:  "},
        {1, 2.8f, 13.5f, "PROCURATORE SPECIALE"},
        {1, 1.2f, 14.0f, "Come attestato dai seguenti documenti: "},
        {1, 6.3f, 14.0f, ",  PROCURA NOTARILE"},
        {1, 1.2f, 18.0f, "di NON APPARTENERE alle PERSONE POLITICAMENTE ESPOSTE così come definite"},
        {1, 1.2f, 21.0f, "Che l'operazione messa in atto attraverso adeguato conferimento "},
        {1, 1.2f, 21.5f, "è di NATURA:   "},
        {1, 3.5f, 21.5f, "MANDATO"},
        {1, 1.2f, 22.0f, "e il cui SCOPO è:   "},
        {1, 3.5f, 22.0f, "ESIGENZE DI FAMIGLIA"},
        {1, 12.0f, 27.0f, firma},
    };
    // The proxy's signature is the proxy's name followed by the customer's in parentheses; boxes
    // 3, 4, 5 and 6 start ticked.
    stampaTutto("000003", "VERDI ANNA",
                {{"VENDITAAPPARTAMENTOVIAROMA-FC VERDIANNA.PDF", 1, vociFC("VERDI ANNA", "BIANCHI LUCA", "")},
                 {"VENDITAAPPARTAMENTOVIAROMA-DPFP VERDIANNA.PDF", 1, dpfp},
                 {"VENDITAAPPARTAMENTOVIAROMA-SAR VERDIANNA.PDF", 1, vociSAR("000003 VERDI ANNA", "")},
                 {"VENDITAAPPARTAMENTOVIAROMA-IP VERDIANNA.PDF", 2, vociINFP(firma, 13.0f)}},
                {false, false, false, true, true, true, true, false});
}

// The agency corrects the misspelt names of a company's signatory and first
// owner, and of a customer's proxy, in the customers window, key by key and
// saved. Every document of the company's run then names each of them the
// one way their records now do, in the declarations' bodies and signature
// lines, on the cover and the risk sheet alike; the names the records had
// before, which the company's and the customer's rows still keep beside the
// codes, print nowhere. The same for the proxy's run.
TEST_F(DocumentiTest, EachLinkedPersonHasOneNameInEveryDocumentOfARun)
{
    // The new names carry a typographic apostrophe and an accented capital, so the typed keys, the
    // saved records and the printed text all have to keep non-ASCII characters intact.
    const std::string firmatario = "D\u2019ANGELO NICCOL\u00d2";
    const std::string titolare = "D\u2019AMICO SALVATORE";
    const std::string procuratore = "CARUSO LUCIA";
    db().execute("UPDATE ANAGRAFE SET ATI = 'A', AIDT = '20200201' WHERE OCOD = '01'");
    {
        // The window lives in its own scope, so it is destroyed before the printing below.
        vel::F2ANALISTA w;
        w.resize(1280, 800);
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        const struct {
            const char *prima;
            std::string dopo;
        } nomi[] = {{"NERI PAOLA", firmatario}, {"GIALLI PIERO", titolare}, {"BIANCHI LUCA", procuratore}};
        for (const auto &n : nomi) {
            SCOPED_TRACE(n.prima);
            // The row is looked up by the old name in column 4, and the editor must show that same
            // name before anything is typed.
            clicSullaRiga(w.IGANA, 4, n.prima);
            vel::EditorAnagrafica &e = *w.editor();
            ASSERT_EQ(e.varag->text().toStdString(), n.prima);
            QTest::mouseClick(e.varag, Qt::LeftButton);
            ASSERT_EQ(QApplication::focusWidget(), e.varag);
            // Ctrl+A selects the whole field, so the typed name replaces the old one instead of
            // being added to it.
            QTest::keyClick(e.varag, Qt::Key_A, Qt::ControlModifier);
            digita(e.varag, QString::fromStdString(n.dopo));
            // Cleared first, so the count after saving covers only this save.
            boxes.clear();
            QTest::mouseClick(e.bRegistra1[0], Qt::LeftButton);
            EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
            // Exactly one record must now hold the new name.
            EXPECT_EQ(conta("SELECT COUNT(*) FROM ANAGRAFE WHERE ARAG = ?", {n.dopo}), 1);
        }
    }
    // The rows of the company and of the customer keep the copies of the old
    // names beside the codes.
    EXPECT_EQ(valore("SELECT ACDFIRD || '/' || ACDTIT1D FROM ANAGRAFE WHERE ACOD = '000010'"),
              "NERI PAOLA/GIALLI PIERO");

    // For each run: the dialog boxes to tick, the names that must appear somewhere in the four
    // files, and the old names that must appear in none of them.
    const struct {
        const char *codice;
        std::initializer_list<int> spunte;
        std::vector<std::string> nomi, vecchi;
    } stampe[] = {
        {"000010", {0, 2, 4, 5}, {firmatario, titolare}, {"NERI PAOLA", "GIALLI PIERO"}},
        {"000003", {0, 3, 4, 5}, {procuratore, procuratore + " (per VERDI ANNA)"}, {"BIANCHI LUCA"}},
    };
    for (const auto &st : stampe) {
        SCOPED_TRACE(st.codice);
        // The folder is emptied, so the listing and the texts below come from this run alone,
        // which must leave exactly four files.
        fs::remove_all(cartellaOperazione());
        boxes.clear();
        ASSERT_TRUE(stampaSpuntati(st.codice, st.spunte)) << boxes.lastText();
        EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
        const std::vector<std::string> scritti = file(cartellaOperazione());
        ASSERT_EQ(scritti.size(), 4u);
        std::string tutti;
        // Each file is checked on its own for old names, while the new names only need to turn up
        // in the joined text of all four.
        for (const std::string &nome : scritti) {
            SCOPED_TRACE(nome);
            const std::string testo = pdftest::pdftotext((cartellaOperazione() / nome).string());
            for (const std::string &vecchio : st.vecchi)
                EXPECT_EQ(testo.find(vecchio), std::string::npos) << testo;
            tutti += testo;
        }
        for (const std::string &n : st.nomi)
            EXPECT_NE(tutti.find(n), std::string::npos) << n;
    }
    // Where each name prints: the company's signatory in the body and on
    // both signature lines, the owner on the cover, the risk sheet and the
    // owners' page; the proxy's signature on the privacy notice.
    fs::remove_all(cartellaOperazione());
    // The company's run is printed once more, so the positions of the new names can be checked
    // file by file.
    ASSERT_TRUE(stampaSpuntati("000010", {0, 2, 4, 5}));
    const std::string soc = "VENDITAAPPARTAMENTOVIAROMA-";
    // The same slots vociFC fills: signatory at x 7, y 21, and owner at x 7, y 21.5.
    verificaVoci(cartellaOperazione() / (soc + "FC SOCIETIMMOBILIARENOR.PDF"),
                 {{1, 7, 21, firmatario}, {1, 7, 21.5f, titolare}});
    // The signatory opens the body on page 1, the owner fills the first slot at base 5.0 on page
    // 2, and the signatory signs at 13.7, 27.2.
    verificaVoci(cartellaOperazione() / (soc + "DPG SOCIETIMMOBILIARENOR.PDF"),
                 {{1, 3.2f, 7.5f, firmatario + ", Codice Fiscale: CF000011"},
                  {2, 1.2f, 5.0f, titolare + ", Codice Fiscale: CF000012"},
                  {2, 13.7f, 27.2f, firmatario}});
    verificaVoci(cartellaOperazione() / (soc + "SAR SOCIETIMMOBILIARENOR.PDF"), {{1, 3.5f, 4.5f, "000012 " + titolare}});
    // The privacy notice's first page-2 signature, at the x vociINFP gives non-proxy signers.
    verificaVoci(cartellaOperazione() / (soc + "IP SOCIETIMMOBILIARENOR.PDF"), {{2, 14.7f, 20.65f, firmatario}});
}

// A description typed on two lines, with an apostrophe, an accent and "€",
// prints on every document that prints it, every word whole and in order,
// none joined to the next: as one line where its room has one, on two lines
// on the cover, whose room has two. A line or paragraph separator stored
// between them (an older version, SQL, a restored backup) prints as that
// line break.
TEST_F(DocumentiTest, ADescriptionOnTwoLinesPrintsEveryWordOnEveryDocument)
{
    // The two lines carry an apostrophe, an accented capital and the euro sign, so every document
    // has to print non-ASCII text as well.
    const std::string prima = "VENDITA DELL'APPARTAMENTO IN CITT\u00c0";
    const std::string seconda = "CON BOX \u20ac 250.000";
    programmaLista();
    // Four cases: a line feed for the person and for the company, U+2028 for the person, and
    // U+2029 for the company.
    for (const auto &[aCapo, societa] : {std::pair<std::string, bool>{"\n", false}, {"\n", true},
                                        {"\u2028", false}, {"\u2029", true}}) {
        // Written straight into the database, so the separator reaches the printing exactly as
        // stored, without going through the editor.
        db().execute("UPDATE OPERAZIONI SET OPDES = ? WHERE OPROG = 1", {prima + aCapo + seconda});
        const std::string codice = societa ? "000010" : "000001";
        SCOPED_TRACE(codice + (aCapo == "\n" ? " LF" : aCapo == "\u2028" ? " U+2028" : " U+2029"));
        fs::remove_all(cartellaOperazione());
        boxes.clear();
        // Each run ticks box 0, one declaration box and box 4, and must leave exactly three files.
        const bool chiuso = societa ? stampaSpuntati(codice, {0, 2, 4}) : stampaSpuntati(codice, {0, 1, 4});
        ASSERT_TRUE(chiuso) << boxes.lastText();
        EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
        const std::vector<std::string> scritti = file(cartellaOperazione());
        ASSERT_EQ(scritti.size(), 3u);
        for (const std::string &nome : scritti) {
            SCOPED_TRACE(nome);
            const fs::path pdf = cartellaOperazione() / nome;
            verificaPdf(pdf);
            std::string testo;
            // Each run of whitespace becomes one space and any leading whitespace is dropped, so
            // "CITTÀ\nCON" turns into "CITTÀ CON", while "CITTÀCON" or the lines in the wrong
            // order fail the search below.
            for (const char c : pdftest::pdftotext(pdf.string()))
                if (!std::isspace(static_cast<unsigned char>(c)) || (!testo.empty() && testo.back() != ' '))
                    testo += std::isspace(static_cast<unsigned char>(c)) ? ' ' : c;
            EXPECT_NE(testo.find(prima + " " + seconda), std::string::npos) << testo;
            // On the cover the second line is expected 1.2 × 12 × 2.54 / 72 ≈ 0.51 below the
            // first, at about y 25.01; 2.54 / 72 is the factor from points to centimetres.
            if (nome.find("-FC ") != std::string::npos)
                verificaVoci(pdf, {{1, 4, 24.5f, prima}, {1, 4, 24.5f + 1.2f * 12 * 2.54f / 72, seconda}});
        }
    }
}

} // namespace
} // namespace veltest
