// The texts that carry the archives' values, as the windows and the imports
// judge them: by the real width of the value in the writer's own fonts, at
// the 6-point floor, in every room the documents give it. Real names,
// addresses and descriptions print whole; values of the widest glyphs are
// refused where they would not, saying by how much; a value loaded as
// stored never blocks a save; and every room lies inside the zone its
// template keeps free of its words and rules.
#include "archivio/testi_stampati.h"
#include "pdf/core/ostrel.h"
#include "platform/cp1252.h"
#include "printing/contesto_stampa.h"
#include "support/cartella_temporanea.h"
#include "writezones.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace veltest {
namespace {

namespace S = vel::stampati;
namespace fs = std::filesystem;
using S::Archivio;
using S::Chiave;

// A customer as agencies type them: every printed value realistic.
S::Valori cliente()
{
    return {{"ACOD", "000123"},
            {"ATP", "PF"},
            {"ARAG", "ROSSI MARIO"},
            {"ACF", "RSSMRA70D15F205X"},
            {"ARINDI", "VIA GARIBALDI 12"},
            {"ARCAP", "20121"},
            {"ARLOCA", "MILANO"},
            {"ARPR", "MI"},
            {"ANASDT", "15/04/1970"},
            {"ANASLOCA", "MILANO"},
            {"ADOCTP", "01"},
            {std::string(S::kDescrizioneDocumento), "Carta d'identità"},
            {"ADOCNUM", "CA12345BX"},
            {"ADOCDT", "10/01/2020"},
            {"ADOCAUT", "COMUNE DI MILANO"},
            {"APEP", "1"},
            {"APEPOF", "Ricavi da Attività Professionali"},
            {"APEPRIS", "STIPENDIO DA DIRIGENTE"},
            {"AFIRLEGAME", "AMMINISTRATORE DELEGATO"},
            {"AFIRVISURA", "VISURA CAMERALE"},
            {"AFIRCERT", "CERTIFICATO CCIAA"},
            {"ARA01", "Persona Fisica"},
            {"ARA01V", "0"}};
}

S::Valori agenzia()
{
    return {{"ORAG", "IMMOBILIARE CENTRO S.R.L."}, {"OCF", "01234567890"}, {"OPIVA", "01234567890"},
            {"OINDI", "VIA ROMA 1"},              {"OCAP", "00100"},       {"OLOCA", "ROMA"},
            {"OPR", "RM"}};
}

S::Valori operazione()
{
    return {{"OPNUM", "2406401"}, {"OPDES", "VENDITA APPARTAMENTO"}, {"OPNATURA", " Incarico"},
            {"OPSCOPO", " Esigenze aziendali"}};
}

S::Valori con(S::Valori v, const std::string &colonna, const std::string &valore)
{
    v[colonna] = valore;
    return v;
}

// The widths the judgement takes are those the PDF writer sums.
TEST(TestiStampati, WidthsAreTheWritersOwn)
{
    CartellaTemporanea cartella{"vel-larghezze"};
    vel::ContestoStampa contesto;
    vel::Documento doc = contesto.Apri(cartella.percorso() / "misure.pdf");
    vel::Ostrel &w = doc.writer();
    w.BeginPage();
    const std::string testi[] = {"IMMOBILIARE SAN GIORGIO S.R.L.", "Società Perù € 1.500,00", "WWW@@@ÆŒ—…",
                                 "dell'Acqua, Niccolò"};
    for (const auto famiglia : {vel::stampa::Famiglia::Arial, vel::stampa::Famiglia::Times})
        for (int stile = 0; stile < 4; ++stile)
            for (const float punti : {6.0f, 8.5f, 14.0f})
                for (const std::string &t : testi) {
                    w.SetFont(famiglia == vel::stampa::Famiglia::Times ? "Times" : "Arial", punti, stile);
                    const std::string byte = vel::cp1252::fromUtf8(t);
                    EXPECT_NEAR(vel::stampa::Larghezza(famiglia, stile, punti, byte), w.TextLength(byte), 1e-4)
                        << t << " " << stile << " " << punti;
                }
}

// Values as agencies write them, longer than the last round's counts took:
// each prints whole in every room of its documents, with room to spare.
TEST(TestiStampati, RealLongValuesPrintWholeInEveryRoom)
{
    struct Caso {
        Archivio archivio;
        S::Valori base;
        const char *colonna;
        std::string valore;
    };
    const Caso casi[] = {
        {Archivio::Anagrafe, cliente(), "ARAG", "IMMOBILIARE SAN GIORGIO S.R.L. UNIPERSONALE IN LIQUIDAZIONE"},
        {Archivio::Anagrafe, cliente(), "ARAG", "COOPERATIVA EDILIZIA DI ABITAZIONE LA NUOVA CASA SOC. COOP. A R.L."},
        {Archivio::Anagrafe, cliente(), "ARAG", "AZIENDA TERRITORIALE PER L'EDILIZIA RESIDENZIALE PUBBLICA DI ROMA"},
        {Archivio::Anagrafe, cliente(), "ARAG", "ISTITUTO AUTONOMO PER LE CASE POPOLARI DELLA PROVINCIA DI NAPOLI"},
        {Archivio::Anagrafe, cliente(), "ARAG", "DELL'ACQUA SANTACROCE NICCOLÒ GIOVANNI BATTISTA MARIA"},
        {Archivio::Anagrafe, cliente(), "ARINDI", "VIA GEN. CARLO ALBERTO DALLA CHIESA 114/B"},
        {Archivio::Anagrafe, cliente(), "ARLOCA", "SAN VALENTINO IN ABRUZZO CITERIORE"},
        {Archivio::Anagrafe, cliente(), "ANASLOCA", "CASTELNUOVO DI VAL DI CECINA"},
        {Archivio::Anagrafe, cliente(), "ADOCAUT", "MINISTERO DELLE INFRASTRUTTURE E DEI TRASPORTI - UCO DI ROMA"},
        {Archivio::Anagrafe, cliente(), "AFIRLEGAME", "LEGALE RAPPRESENTANTE E AMMINISTRATORE UNICO"},
        {Archivio::Agenzie, agenzia(), "ORAG", "IMMOBILIARE SAN GIORGIO DI BIANCHI E ROSSI S.N.C."},
        {Archivio::Agenzie, agenzia(), "OINDI", "VIA GENERALE CARLO ALBERTO DALLA CHIESA 114"},
        {Archivio::Agenzie, agenzia(), "OLOCA", "SAN GIOVANNI IN PERSICETO"},
        {Archivio::Operazioni, operazione(), "OPDES",
         "VENDITA APPARTAMENTO CON CANTINA E BOX IN VIA ROMA 12 CATASTO FABBRICATI FOGLIO 12 MAPPALE 345 SUB 7"},
        {Archivio::Operazioni, operazione(), "OPNATURA",
         "INCARICO DI MEDIAZIONE PER LA VENDITA IN ESCLUSIVA DI IMMOBILE RESIDENZIALE"},
        {Archivio::Operazioni, operazione(), "OPSCOPO",
         "ACQUISTO DELLA PRIMA CASA DI ABITAZIONE DELLA FAMIGLIA E TRASFERIMENTO DELLA RESIDENZA"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(std::string(c.colonna) + " " + c.valore);
        const S::Valori v = con(c.base, c.colonna, c.valore);
        const S::Giudizio g = S::Giudica(c.archivio, c.colonna, v);
        EXPECT_TRUE(g.stampato);
        EXPECT_TRUE(g.entra) << g.documento << " " << g.inEccesso;
        EXPECT_GT(g.ancora, 0) << g.documento;
        EXPECT_FALSE(S::ControllaSalvataggio(c.archivio, v, nullptr).has_value());
        EXPECT_TRUE(S::NonStampabili(c.archivio, v).empty());
    }
}

// Values of the widest glyphs within the boxes' lengths: refused where a
// document would not print them whole, by exactly the characters to take
// off; the refusal names the document.
TEST(TestiStampati, WidestGlyphsAreRefusedByExactlyWhatToTakeOff)
{
    struct Caso {
        Archivio archivio;
        S::Valori base;
        const char *colonna;
        int caratteri;   // the box's length
    };
    const Caso casi[] = {
        {Archivio::Anagrafe, cliente(), "ARAG", 70},
        {Archivio::Agenzie, agenzia(), "OINDI", 50},
        {Archivio::Agenzie, agenzia(), "OLOCA", 50},
        {Archivio::Operazioni, operazione(), "OPDES", 200},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.colonna);
        const std::string w(static_cast<size_t>(c.caratteri), 'W');
        const S::Valori v = con(c.base, c.colonna, w);
        const S::Giudizio g = S::Giudica(c.archivio, c.colonna, v);
        ASSERT_FALSE(g.entra);
        ASSERT_GT(g.inEccesso, 0);
        EXPECT_FALSE(g.documento.empty());
        const auto rifiuto = S::ControllaSalvataggio(c.archivio, v, nullptr);
        ASSERT_TRUE(rifiuto.has_value());
        EXPECT_EQ(rifiuto->colonna, c.colonna);
        EXPECT_EQ(rifiuto->inEccesso, g.inEccesso);
        EXPECT_NE(rifiuto->messaggio.find("accorciarlo di " + std::to_string(g.inEccesso) + " caratter"),
                  std::string::npos)
            << rifiuto->messaggio;
        // Exactly: one character fewer to take off is not enough.
        const std::string giusto = w.substr(0, w.size() - static_cast<size_t>(g.inEccesso));
        EXPECT_TRUE(S::Giudica(c.archivio, c.colonna, con(c.base, c.colonna, giusto)).entra);
        EXPECT_FALSE(S::Giudica(c.archivio, c.colonna, con(c.base, c.colonna, giusto + "W")).entra);
        EXPECT_EQ(S::NonStampabili(c.archivio, v), std::vector<std::string>{c.colonna});
    }
}

// A save refuses only what the user changed: a value loaded as stored
// (imported longer than prints) never blocks the other fields, even those
// printed beside it; a value typed that would not print whole, even alone,
// is refused.
TEST(TestiStampati, AValueLoadedAsStoredNeverBlocksTheSave)
{
    const S::Valori caricato = con(cliente(), "ARAG", std::string(200, 'W'));
    // Other fields changed, the tax code printed beside the long name among
    // them; the name as it was (its case and blanks aside: the boxes
    // upper-case and trim).
    S::Valori nuovo = con(con(caricato, "ARINDI", "VIA VERDI 3"), "ACF", "BNCLCU80A01H501Z");
    EXPECT_FALSE(S::ControllaSalvataggio(Archivio::Anagrafe, nuovo, &caricato).has_value());
    nuovo["ARAG"] = " " + std::string(200, 'w') + " ";
    EXPECT_FALSE(S::ControllaSalvataggio(Archivio::Anagrafe, nuovo, &caricato).has_value());
    // The name itself typed, still too long: refused, by how much.
    nuovo["ARAG"] = std::string(150, 'W');
    const auto rifiuto = S::ControllaSalvataggio(Archivio::Anagrafe, nuovo, &caricato);
    ASSERT_TRUE(rifiuto.has_value());
    EXPECT_EQ(rifiuto->colonna, "ARAG");
    EXPECT_GT(rifiuto->inEccesso, 0);
    // A town that shares the address's line, changed, while the street
    // beside it was stored too long: saved when the town prints by itself,
    // refused when it would not even alone.
    const S::Valori viaLunga = con(cliente(), "ARINDI", std::string(90, 'W'));
    EXPECT_FALSE(S::ControllaSalvataggio(Archivio::Anagrafe, con(viaLunga, "ARLOCA", "ROMA"), &viaLunga).has_value());
    const auto citta = S::ControllaSalvataggio(Archivio::Anagrafe, con(viaLunga, "ARLOCA", std::string(90, 'W')),
                                               &viaLunga);
    ASSERT_TRUE(citta.has_value());
    EXPECT_EQ(citta->colonna, "ARLOCA");
    // A new record: every value counts as typed.
    EXPECT_TRUE(S::ControllaSalvataggio(Archivio::Anagrafe, caricato, nullptr).has_value());
}

// Where two values share a room, the one to shorten is the first whose
// shortening alone lets the text print: here the street, beside a town.
TEST(TestiStampati, TheValueToShortenIsTheOneThatMakesTheTextTooLong)
{
    const S::Valori v = con(con(cliente(), "ARINDI", std::string(60, 'W')), "ARLOCA", std::string(40, 'W'));
    const auto rifiuto = S::ControllaSalvataggio(Archivio::Anagrafe, v, nullptr);
    ASSERT_TRUE(rifiuto.has_value());
    EXPECT_EQ(rifiuto->colonna, "ARINDI");
    EXPECT_GT(rifiuto->inEccesso, 0);
}

// The signature line follows the customer's kind, as the print dialog
// makes it; a proxy's line holds both names.
TEST(TestiStampati, TheSignatureLineFollowsTheCustomersKind)
{
    EXPECT_EQ(S::FirmaDi("PNF", "NERI PAOLA", "SOCIETÀ NORD"), "NERI PAOLA");
    EXPECT_EQ(S::FirmaDi("PF", "BIANCHI LUCA", "ROSSI MARIO"), "BIANCHI LUCA (per ROSSI MARIO)");
    EXPECT_EQ(S::FirmaDi("PF ", "", " ROSSI MARIO "), "ROSSI MARIO");
    // Two long names of the widest glyphs beside each other fit the proxy's
    // signature lines; a proxy's name copied from a long imported one does
    // not, and a short name beside it cannot make room by itself.
    S::Valori v = con(cliente(), "ACDFIRD", std::string(60, 'W'));
    v["ARAG"] = std::string(60, 'W');
    EXPECT_TRUE(S::Giudica(Archivio::Anagrafe, "ARAG", v).entra);
    v["ACDFIRD"] = std::string(200, 'W');
    v["ARAG"] = "ROSSI MARIO";
    const S::Giudizio g = S::Giudica(Archivio::Anagrafe, "ARAG", v);
    EXPECT_FALSE(g.entra);
    EXPECT_EQ(g.inEccesso, -1);
    EXPECT_TRUE(g.documento == "Dichiarazione P. Fisica Procuratore (DPFP)" ||
                g.documento == "Informativa Privacy (INFP)")
        << g.documento;
}

// Every municipality of the table, as the boxes propose them, prints whole
// wherever a customer's or an agency's town prints.
TEST(TestiStampati, EveryMunicipalityPrintsWholeWhereATownPrints)
{
    const fs::path tabella = fs::path(VEL_SOURCE_DIR) / "data" / "seed" / "comuni.csv";
    std::ifstream in(tabella);
    ASSERT_TRUE(in) << tabella;
    std::string riga;
    std::getline(in, riga); // the heading
    int nomi = 0;
    for (; std::getline(in, riga); ++nomi) {
        const std::string nome = riga.substr(0, riga.find(';'));
        S::Valori c = cliente();
        c["ARLOCA"] = c["ANASLOCA"] = nome;
        EXPECT_TRUE(S::NonStampabili(Archivio::Anagrafe, c).empty()) << nome;
        EXPECT_TRUE(S::NonStampabili(Archivio::Agenzie, con(agenzia(), "OLOCA", nome)).empty()) << nome;
    }
    EXPECT_GT(nomi, 7000);
}

// A text's room ends at its template's words and rules: every room lies
// inside the write zone its template keeps free of them (the template
// generator refuses a word or a rule in a zone).
TEST(TestiStampati, EveryRoomLiesInsideTheZoneItsTemplateKeepsFree)
{
    using K = Chiave;
    // The template page of each text (the document list has none).
    auto pagina = [](const S::Testo &t) -> std::vector<std::pair<std::string, int>> {
        const std::string_view d = t.documento;
        const int k = static_cast<int>(t.chiave);
        auto tra = [k](K a, K b) { return k >= static_cast<int>(a) && k <= static_cast<int>(b); };
        if (d.find("(DPF)") != std::string_view::npos)
            return {{"basePF.pdf", 1}};
        if (d.find("(DPFP)") != std::string_view::npos)
            return {{"basePFP.pdf", 1}};
        if (d.find("(DPG)") != std::string_view::npos) {
            if (tra(K::DpgTitolareNome, K::DpgTitolareFondiUltimo))
                return {{"basePG-S.pdf", 2}};
            if (t.chiave == K::DpgSocietaFrase || t.chiave == K::DpgFirma)
                return {{"basePG-N.pdf", 1}};
            if (t.chiave == K::DpgSocietaFraseTitolari)
                return {{"basePG-S.pdf", 1}};
            if (t.chiave == K::DpgFirmaTitolari)
                return {{"basePG-S.pdf", 2}};
            return {{"basePG-N.pdf", 1}, {"basePG-S.pdf", 1}};
        }
        if (d.find("(SAR)") != std::string_view::npos)
            return {{"baseSAR.pdf", 1}};
        if (d.find("(INFP)") != std::string_view::npos)
            return {{"IP 02_18.pdf", tra(K::InfpAgenzia, K::InfpIndirizzoCentro) ? 1 : 2}};
        if (d.find("(FC)") != std::string_view::npos) {
            if (tra(K::FcNome, K::FcTitolare) || t.chiave == K::FcNumero || t.chiave == K::FcDescrizione)
                return {{"AF.pdf", 1}};
            if (tra(K::TolveCodice, K::TolveTitolare))
                return {{"A1.pdf", 1}};
            return {{"A1.pdf", 3}};
        }
        return {};
    };
    constexpr float kCm = 2.54f / 72.0f;
    for (const S::Testo &t : S::Catalogo()) {
        for (const auto &[file, p] : pagina(t)) {
            SCOPED_TRACE(file + " page " + std::to_string(p) + ", text " + std::to_string(static_cast<int>(t.chiave)));
            const float sopra = t.y - vel::stampa::kSalita * t.carattere.punti * kCm;
            float sotto = t.y + vel::stampa::kDiscesa * t.carattere.punti * kCm;
            if (t.spazio.fondo > 0)
                sotto = t.spazio.fondo;
            else if (t.spazio.righe > 1)
                sotto += (t.spazio.righe - 1) * t.spazio.interlinea;
            bool dentro = false;
            for (const auto &z : vel::templates::zonesOf(file, p)) {
                const auto &r = z.rect;
                dentro = dentro || (r.x1 <= t.x + 0.01f && r.x2 >= t.spazio.limite - 0.01f &&
                                    r.y1 <= sopra + 0.01f && r.y2 >= sotto - 0.01f);
            }
            EXPECT_TRUE(dentro) << "the room " << t.x << "-" << t.spazio.limite << " x " << sopra << "-" << sotto
                                << " cm lies outside every zone of its page";
        }
    }
}

} // namespace
} // namespace veltest
