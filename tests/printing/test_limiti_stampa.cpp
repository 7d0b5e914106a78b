// The limits of common/limiti_stampa.h derived again from the rooms the
// documents give their fields and from the fonts' widths: every room holds
// its fields at their limits at the floor of 6 points when every character
// is the widest of its font, and the limit set by a room is the most that
// room holds. The end-to-end test (test_modelli.cpp) prints every document
// with these values; this one shows where each number comes from.
#include "common/limiti_stampa.h"
#include "pdf/core/ostrel.h"
#include "platform/cp1252.h"
#include "printing/contesto_stampa.h"
#include "printing/testo_adatto.h"
#include "support/cartella_temporanea.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace veltest {
namespace {

namespace L = vel::limiti;
namespace fs = std::filesystem;
using vel::stampa::Sopra;

constexpr float kCm = 2.54f / 72.0f;
constexpr float kFloor = vel::stampa::kCorpoMinimo;

// A piece of what a room prints: a fixed text, or a field at its limit.
struct Parte {
    std::string testo;
    int limite = 0;
    const char *campo = nullptr;
};
Parte T(const std::string &t) { return {t, 0, nullptr}; }
Parte F(const char *campo, int limite) { return {{}, limite, campo}; }

// A room as a document gives it: the font, where it begins, where its lines
// end on the right and how low they may reach (0: one line).
struct Stanza {
    const char *dove;
    const char *famiglia;
    int stile;
    float x, y, limite, fondo;
    std::vector<Parte> parti;
    const char *fissa = nullptr; // the field whose limit this room sets
};

// The lines a room has at the floor, as the documents lay them out.
int righe(const Stanza &s)
{
    if (s.fondo <= 0)
        return 1;
    const float fascia = s.fondo - s.y - 0.24f * kFloor * kCm;
    return fascia <= 0 ? 1 : 1 + static_cast<int>(std::floor(fascia / (1.2f * kFloor * kCm) + 1e-4f));
}

const float kM = vel::stampa::kMargineDestro;
// The mandate's fields: from 2 points inside the left edge to the
// right edge, 0.15 cm of blank in all, on one line.
constexpr float kCampo = 0.15f;

std::vector<Stanza> stanze()
{
    const std::string data = "01/01/2000";
    auto indirizzo = [](std::vector<Parte> prima) {
        for (const Parte &p : {F("ARINDI", L::ARINDI), T(" , "), F("ARCAP", L::ARCAP), T(" "),
                               F("ARLOCA", L::ARLOCA), T(" ("), F("ARPR", L::ARPR), T(")")})
            prima.push_back(p);
        return prima;
    };
    const std::vector<Parte> documento = {F("TPDOC", L::kDescrizioneDocumento), T(" Num. "), F("ADOCNUM", L::ADOCNUM),
                                          T(" Rilasciato il "), T(data), T(" da "), F("ADOCAUT", L::ADOCAUT)};
    const std::vector<Parte> nomeCf = {F("ARAG", L::ARAG), T(", Codice Fiscale: "), F("ACF", L::ACF)};
    return {
        // Natural-person declaration.
        {"DPF agency name", "Times", 1, 12.5f, 4.2f, kM, Sopra(5.0f, 9), {F("ORAG", L::ORAG)}},
        {"DPF agency street", "Arial", 1, 12.5f, 5.0f, kM, 0, {F("OINDI", L::OINDI)}, "OINDI"},
        {"DPF agency town", "Arial", 1, 12.5f, 5.4f, kM, Sopra(6.5f, 9),
         {F("OLOCA", L::OLOCA), T(" ("), F("OPR", L::OPR), T(")")}},
        {"DPF place", "Arial", 1, 1.2f, 6.5f, kM, Sopra(7.0f, 7), {F("OLOCA", L::OLOCA), T(" ,  "), T(data)}},
        {"DPF name", "Arial", 1, 3.2f, 7.5f, kM, 0, nomeCf, "ARAG"},
        {"DPF birth", "Arial", 1, 2.2f, 8.0f, kM, 0, {F("ANASLOCA", L::ANASLOCA), T(", il "), T(data)}},
        {"DPF address", "Arial", 1, 2.9f, 8.5f, kM, 0, indirizzo({})},
        {"DPF document", "Arial", 1, 2.9f, 9.0f, kM, Sopra(9.75f, 8), documento, "ADOCAUT"},
        {"DPF description", "Arial", 1, 1.2f, 13.5f, kM, 0, {F("OPDES", L::OPDES)}},
        {"DPF agency VAT", "Arial", 1, 1.2f, 14.5f, kM, 0,
         {F("ORAG", L::ORAG), T(" P.Iva "), F("OPIVA", L::OPIVA), T(" Codice Fiscale "), F("OCF", L::OCF)}, "ORAG"},
        {"DPF nature", "Arial", 1, 5.0f, 16.0f, kM, 0, {F("OPNATURA", L::OPNATURA)}, "OPNATURA"},
        {"DPF purpose", "Arial", 1, 5.0f, 16.5f, kM, Sopra(17.1f, 7.5f), {F("OPSCOPO", L::OPSCOPO)}, "OPSCOPO"},
        {"DPF funds", "Arial", 1, 7.0f, 18.5f, kM, Sopra(19.4f, 8), {F("APEPOF", L::APEPOF)}},
        {"DPF signature", "Arial", 1, 13.7f, 27.0f, kM, 27.85f, {F("ARAG", L::ARAG)}},
        // Legal-person declaration.
        {"DPG agency name", "Times", 1, 12.5f, 3.7f, kM, Sopra(4.6f, 9), {F("ORAG", L::ORAG)}},
        {"DPG place", "Arial", 1, 1.2f, 6.0f, kM, Sopra(6.9f, 7), {F("OLOCA", L::OLOCA), T(" ,  "), T(data)}},
        {"DPG signatory", "Arial", 1, 3.2f, 7.5f, kM, 0, nomeCf},
        {"DPG signatory document", "Arial", 1, 2.9f, 9.0f, kM, Sopra(9.55f, 7), documento},
        {"DPG company", "Arial", 1, 1.2f, 10.5f, kM, 0, {F("ARAG", L::ARAG)}},
        {"DPG seat", "Arial", 1, 1.2f, 11.5f, kM, Sopra(12.08f, 7), indirizzo({T("Sede Legale ")})},
        {"DPG role", "Arial", 1, 2.8f, 12.5f, kM, 0, {F("AFIRLEGAME", L::AFIRLEGAME)}, "AFIRLEGAME"},
        {"DPG proofs", "Arial", 1, 6.3f, 13.0f, kM, Sopra(13.55f, 7),
         {F("AFIRVISURA", L::AFIRVISURA), T(", "), F("AFIRCERT", L::AFIRCERT)}},
        {"DPG funds", "Arial", 1, 7.0f, 15.2f, kM, Sopra(16.0f, 10), {F("APEPOF", L::APEPOF)}},
        {"DPG description", "Arial", 1, 3.5f, 16.0f, kM, 0, {F("OPDES", L::OPDES)}, "OPDES"},
        {"DPG nature", "Arial", 1, 3.5f, 17.0f, kM, 0, {F("OPNATURA", L::OPNATURA)}},
        {"DPG purpose", "Arial", 1, 3.5f, 17.5f, kM, Sopra(18.15f, 7), {F("OPSCOPO", L::OPSCOPO)}},
        {"DPG company sentence", "Arial", 1, 1.2f, 27.0f, kM, 0, {T("Che la persona Giuridica "), F("ARAG", L::ARAG)}},
        {"DPG owner", "Arial", 1, 1.2f, 5.0f, kM, 0, nomeCf},
        {"DPG owner birth", "Arial", 1, 5.7f, 5.5f, kM, 0, {F("ANASLOCA", L::ANASLOCA), T(", il "), T(data)}},
        {"DPG owner document", "Arial", 1, 2.9f, 6.5f, kM, Sopra(7.5f, 10), documento},
        {"DPG owner funds", "Arial", 1, 4.2f, 8.0f, kM, Sopra(9.0f, 10),
         {F("APEPOF", L::APEPOF), T(" "), F("APEPRIS", L::APEPRIS)}, "APEPRIS"},
        {"DPG signature", "Arial", 1, 13.7f, 28.0f, kM, 28.85f, {F("ARAG", L::ARAG)}},
        // Proxy declaration.
        {"DPFP proxy", "Arial", 1, 3.2f, 7.0f, kM, 0, {F("ARAG", L::ARAG)}},
        {"DPFP customer document", "Arial", 1, 2.9f, 12.5f, kM, Sopra(13.08f, 7), documento},
        {"DPFP proofs", "Arial", 1, 6.3f, 14.0f, kM, Sopra(14.75f, 8),
         {F("AFIRVISURA", L::AFIRVISURA), T(",  "), F("AFIRCERT", L::AFIRCERT)}},
        {"DPFP nature", "Arial", 1, 3.5f, 21.5f, kM, 0, {F("OPNATURA", L::OPNATURA)}},
        {"DPFP signature", "Arial", 1, 12.0f, 27.0f, kM, 27.85f,
         {F("ARAG", L::ARAG), T(" (per "), F("ARAG", L::ARAG), T(")")}},
        // Risk sheet.
        {"SAR customer", "Times", 1, 3.5f, 4.0f, kM, 0, {F("ACOD", L::ACOD), T(" "), F("ARAG", L::ARAG)}},
        {"SAR description", "Times", 1, 3.5f, 5.5f, kM, 0, {F("OPDES", L::OPDES)}},
        {"SAR purpose", "Times", 1, 3.5f, 6.5f, kM, Sopra(7.25f, 7.5f), {F("OPSCOPO", L::OPSCOPO)}},
        {"SAR answer", "Times", 1, 7.2f, 10.0f, 19.0f, 0, {F("TRDES", L::TRDES)}, "TRDES"},
        {"SAR points", "Times", 1, 19.2f, 10.0f, kM, 0, {F("TRVAL", L::TRVAL)}, "TRVAL"},
        {"SAR agency", "Times", 1, 2.5f, 23.5f, kM, 0, {F("ORAG", L::ORAG)}},
        {"SAR collaborator", "Times", 1, 3.8f, 24.5f, kM, Sopra(26.1f, 10),
         {F("CCOD", L::CCOD), T(" "), F("CNOME", L::CNOME), T(" - Codice Fiscale  "), F("CCF", L::CCF)}},
        // Privacy notice.
        {"IP agency line", "Times", 0, 1.0f, 1.5f, kM, 0,
         {F("OINDI", L::OINDI), T(" - "), F("OCAP", L::OCAP), T(" "), F("OLOCA", L::OLOCA), T(" ("), F("OPR", L::OPR),
          T(")")}},
        {"IP signature of a proxy", "Arial", 1, 13.0f, 20.65f, kM, Sopra(21.75f, 8),
         {F("ARAG", L::ARAG), T(" (per "), F("ARAG", L::ARAG), T(")")}},
        {"IP place", "Arial", 0, 1.8f, 20.65f, 12.8f, Sopra(21.75f, 8), {F("OLOCA", L::OLOCA), T(" ,  "), T(data)}},
        // Covers.
        {"AF signatory", "Arial", 1, 7.0f, 21.0f, kM, 0, {F("ARAG", L::ARAG)}},
        {"A1 name", "Times", 1, 3.5f, 27.8f, kM, 0, {F("ARAG", L::ARAG)}},
        {"A1 collaborator code", "Times", 1, 2.5f, 3.1f, kM, 0, {F("CCOD", L::CCOD)}, "CCOD"},
        {"A1 collaborator name", "Times", 1, 4.2f, 3.8f, 12.8f, Sopra(4.5f, 10), {F("CNOME", L::CNOME)}, "CNOME"},
        {"A1 collaborator tax code", "Times", 1, 14.2f, 3.8f, kM, Sopra(4.5f, 10), {F("CCF", L::CCF)}, "CCF"},
        {"A1 engagement date", "Times", 1, 3.5f, 4.5f, kM, Sopra(5.5f, 8), {F("CDATA", L::CDATA)}, "CDATA"},
        {"A1 agency", "Times", 1, 6.0f, 10.2f, kM, 0, {F("ORAG", L::ORAG)}},
        {"A1 agency town", "Times", 1, 4.0f, 10.8f, 11.1f, 0, {F("OLOCA", L::OLOCA)}},
        // The customer-file document list, landscape.
        {"list update", "Times", 1, 26.0f, 19.5f, 29.2f, 20.5f, {F("DOCFUAGG", L::DOCFUAGG)}, "DOCFUAGG"},
        // The mandate's fields.
        {"CIM seller", "Arial", 1, 8.2f, 1.4f, kM - kCampo, 0, {F("ARAG", L::ARAG)}},
        {"CIM birth place", "Arial", 1, 9.0f, 1.8f, 16.0f - kCampo, 0, {F("ANASLOCA", L::ANASLOCA)}, "ANASLOCA"},
        {"CIM town", "Arial", 1, 2.1f, 2.2f, 7.74f - kCampo, 0, {F("ARLOCA", L::ARLOCA)}, "ARLOCA"},
        {"CIM street", "Arial", 1, 11.0f, 2.2f, 19.16f - kCampo, 0, {F("ARINDI", L::ARINDI)}, "ARINDI"},
        {"CIM agency", "Arial", 1, 2.3f, 3.3f, kM - kCampo, 0, {F("ORAG", L::ORAG)}},
        {"CIM agency town", "Arial", 1, 2.3f, 3.7f, 8.35f - kCampo, 0, {F("OLOCA", L::OLOCA)}, "OLOCA"},
        {"CIM agency street", "Arial", 1, 11.0f, 3.7f, 19.16f - kCampo, 0, {F("OINDI", L::OINDI)}},
    };
}

class LimitiStampaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        doc_.emplace(contesto_.Apri(cartella_.percorso() / "misure.pdf"));
        doc_->writer().BeginPage();
    }
    // How many of the widest characters a room has left for its field
    // `campo` (counted `quante` times in it), the other parts at their
    // limits; negative when the room does not hold them.
    double avanzo(const Stanza &s, const char *campo = nullptr, int *quante = nullptr)
    {
        auto &w = doc_->writer();
        w.SetFont(s.famiglia, kFloor, s.stile);
        const double larga = vel::stampa::LarghezzaMassima(s.famiglia, s.stile) * kFloor / 1000.0 * kCm;
        const int n = righe(s);
        // Broken anywhere, every line but the last may leave less than one
        // character unused.
        const double spazio = n * (s.limite - s.x) - (n - 1) * larga;
        double usato = 0;
        int volte = 0;
        for (const Parte &p : s.parti) {
            if (!p.campo)
                usato += w.TextLength(vel::cp1252::fromUtf8(p.testo));
            else if (campo && std::string(p.campo) == campo)
                ++volte;
            else
                usato += p.limite * larga;
        }
        if (quante)
            *quante = volte;
        return (spazio - usato) / larga;
    }

    CartellaTemporanea cartella_{"vel-limiti"};
    vel::ContestoStampa contesto_;
    std::optional<vel::Documento> doc_;
};

TEST_F(LimitiStampaTest, EveryRoomHoldsItsFieldsAtTheirLimitsInTheWidestCharacters)
{
    for (const Stanza &s : stanze())
        EXPECT_GE(avanzo(s), -1e-6) << s.dove << ": the fields at their limits need more room than it has";
}

TEST_F(LimitiStampaTest, EachLimitIsAllItsTightestRoomHolds)
{
    for (const Stanza &s : stanze()) {
        if (!s.fissa)
            continue;
        int volte = 0;
        const double resta = avanzo(s, s.fissa, &volte);
        ASSERT_GT(volte, 0) << s.dove;
        int limite = 0;
        for (const Parte &p : s.parti)
            if (p.campo && std::string(p.campo) == s.fissa)
                limite = p.limite;
        EXPECT_EQ(static_cast<int>(std::floor(resta / volte + 1e-9)), limite)
            << s.dove << " holds " << resta / volte << " characters of " << s.fissa;
    }
}

// A town chosen from the municipality table (the boxes propose its names
// as the user types) is set by the box, not typed, and may be longer than
// the limit on typing: every name of the table prints whole at the floor in
// the narrowest town room, the mandate's.
TEST_F(LimitiStampaTest, EveryMunicipalityOfTheTableFitsTheMandatesTownFields)
{
    const fs::path tabella = fs::path(VEL_SOURCE_DIR) / "data" / "seed" / "comuni.csv";
    std::ifstream in(tabella);
    ASSERT_TRUE(in) << tabella;
    auto &w = doc_->writer();
    w.SetFont("Arial", kFloor, 1);
    std::string riga;
    std::getline(in, riga); // the heading
    int nomi = 0;
    for (; std::getline(in, riga); ++nomi) {
        const std::string nome = riga.substr(0, riga.find(';'));
        const float larghezza = w.TextLength(vel::cp1252::fromUtf8(nome));
        EXPECT_LE(larghezza, 7.74f - kCampo - 2.1f) << nome;
    }
    EXPECT_GT(nomi, 7000);
}

TEST_F(LimitiStampaTest, TheTableNamesEveryLimitedColumnOnce)
{
    EXPECT_EQ(L::DiColonna("ANAGRAFE", "ARAG"), L::ARAG);
    EXPECT_EQ(L::DiColonna("anagrafe", "arag"), L::ARAG);
    EXPECT_EQ(L::DiColonna("ANAGRAFE", "ACDTIT2D"), L::ARAG);
    EXPECT_EQ(L::DiColonna("OPERAZIONI", "OPDES"), L::OPDES);
    EXPECT_EQ(L::DiColonna("AGENZIE", "OLOCA"), L::OLOCA);
    EXPECT_EQ(L::DiColonna("ANAGRAFE", "ASEX"), 0);
    EXPECT_EQ(L::DiColonna("REGAUI", "RNOTE"), 0);
    // The schema's own lengths are not below these (VARCHAR(250) names,
    // places and addresses).
    for (int v : {L::ARAG, L::ARLOCA, L::ARINDI, L::ANASLOCA, L::ADOCAUT})
        EXPECT_LE(v, 250);
}

} // namespace
} // namespace veltest
