// The judgement of printed values: the layout the judgement takes is the
// plain layout, found faster, a stored line or paragraph separator read as
// the line break it stands for; the line under a box and the save agree on
// every value at the edge of its room, with and without the values beside
// it; an import names the fields that make a text too long, and the letters
// the fonts cannot print.
#include "archivio/testi_stampati.h"
#include "common/impaginazione.h"
#include "platform/cp1252.h"
#include "utilities/importazioni.h"
#include "utilities/importazioni_comuni.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace veltest {
namespace {

namespace S = vel::stampati;
namespace st = vel::stampa;
using S::Archivio;

// ---- The layout ------------------------------------------------------------------------

// A text of n characters as values hold them: words of varied lengths,
// single and double blanks, now and then a word longer than a line, capital
// and small letters, digits, accented letters and the widest glyphs; with
// `righe`, now and then a line break (an empty line too), a CR LF or a tab
// between two words, as a description stored before may hold them.
std::string testoVario(std::mt19937 &g, int n, bool righe = false)
{
    // Among them a letter outside the code page and bytes that are not
    // UTF-8, which print as "?" where they are measured.
    static const std::string lettere[] = {"A", "B", "C", "M", "W", "I", "l", "i", "e", "o", "1", "0", ".", ",",
                                          "'", "-", "À", "È", "ò", "€", "@", "—", "ß", "Æ", "Ș", "\xC3", "\xE2\x82"};
    std::string r;
    int k = 0;
    while (k < n) {
        const int parola = g() % 20 == 0 ? 20 + static_cast<int>(g() % 80) : 1 + static_cast<int>(g() % 12);
        for (int i = 0; i < parola && k < n; ++i, ++k)
            r += lettere[g() % std::size(lettere)];
        if (k < n) {
            const unsigned a = righe ? g() % 40 : 0;
            r += a >= 1 && a <= 4 ? "\n" : a == 5 ? "\r\n" : a == 6 ? "\t" : a == 7 ? "\n\n" : " ";
            ++k;
            if (g() % 7 == 0 && k < n) {
                r += ' ';
                ++k;
            }
        }
    }
    if (g() % 5 == 0)
        r += "  ";
    return r;
}

// The text with each line break that is not part of a CR LF stored as a
// line separator and a paragraph separator in turn, as an older version, SQL
// or a restored backup may have kept it.
std::string conSeparatori(const std::string &testo)
{
    std::string r;
    bool riga = true;
    for (std::size_t i = 0; i < testo.size(); ++i) {
        if (testo[i] == '\n' && (i == 0 || testo[i - 1] != '\r')) {
            r += riga ? "\u2028" : "\u2029";
            riga = !riga;
        } else {
            r += testo[i];
        }
    }
    return r;
}

// The plain layout, measured piece by piece with the writer's widths.
st::Impaginato semplice(const std::string &testo, const st::Carattere &c, float x, float y, const st::Spazio &s)
{
    const std::string byte = vel::cp1252::fromUtf8(testo);
    return st::Impagina(byte, x, y, c.punti, s, [&c](std::string_view pezzo) {
        return st::Larghezza(c.famiglia, c.stile, c.punti, pezzo);
    });
}

TEST(ImpaginazioneVeloce, GivesThePlainLayoutInEveryRoomOfTheCatalogue)
{
    std::mt19937 g(20261213);
    int confronti = 0, oltre = 0, piuRighe = 0, separati = 0;
    for (const S::Testo &t : S::Catalogo()) {
        for (const int n : {5, 30, 70, 120, 250, 600}) {
            for (int k = 0; k < 6; ++k) {
                const std::string testo = testoVario(g, n, k >= 4);
                const st::Impaginato a = semplice(testo, t.carattere, t.x, t.y, t.spazio);
                const st::Impaginato b = st::Impagina(testo, t.carattere, t.x, t.y, t.spazio);
                SCOPED_TRACE(std::to_string(static_cast<int>(t.chiave)) + ": " + testo);
                ASSERT_EQ(a.righe, b.righe);
                ASSERT_EQ(a.punti, b.punti);
                ASSERT_EQ(a.interlinea, b.interlinea);
                ASSERT_EQ(a.oltre, b.oltre);
                ASSERT_EQ(st::Entra(vel::cp1252::fromUtf8(testo), t.carattere, t.x, t.y, t.spazio), !a.oltre);
                ASSERT_EQ(S::Entra(t, testo), !a.oltre);
                // Its line breaks stored as separators: laid out and judged
                // as the line breaks they stand for.
                const std::string separato = conSeparatori(testo);
                if (separato != testo) {
                    const st::Impaginato c = st::Impagina(separato, t.carattere, t.x, t.y, t.spazio);
                    ASSERT_EQ(a.righe, c.righe);
                    ASSERT_EQ(a.punti, c.punti);
                    ASSERT_EQ(a.oltre, c.oltre);
                    ASSERT_EQ(S::Entra(t, separato), !a.oltre);
                    ++separati;
                }
                ++confronti;
                oltre += a.oltre;
                piuRighe += a.righe.size() > 1;
            }
        }
    }
    // Texts of every kind: on one line, wrapped, and too long.
    EXPECT_GT(oltre, confronti / 10);
    EXPECT_GT(piuRighe, confronti / 10);
    EXPECT_GT(separati, confronti / 10);
}

// Rooms the catalogue does not have: narrow ones a letter does not fit,
// rooms of a few lines, sizes between the floor and the catalogue's.
TEST(ImpaginazioneVeloce, GivesThePlainLayoutInRoomsOfEveryShape)
{
    std::mt19937 g(7);
    const st::Spazio spazi[] = {st::FinoA(2.3f),      st::FinoA(1.05f),          st::Righe(3, 0.4f),
                                st::Righe(2, 0.2f),   st::FinoAlFondo(12.0f),   st::FinoAlFondo(10.6f, 6.0f),
                                st::FinoAlFondo(10.2f), st::Spazio{}};
    for (const st::Spazio &s : spazi)
        for (const auto f : {st::Famiglia::Arial, st::Famiglia::Times})
            for (const int stile : {0, 1, 2, 3})
                for (const float punti : {6.0f, 7.5f, 9.0f, 12.0f, 14.0f, 20.0f})
                    for (const int n : {1, 3, 15, 60, 200}) {
                        const std::string testo = testoVario(g, n, n % 2 == 1);
                        const st::Carattere c{f, punti, stile};
                        const st::Impaginato a = semplice(testo, c, 1.0f, 10.0f, s);
                        const st::Impaginato b = st::Impagina(testo, c, 1.0f, 10.0f, s);
                        SCOPED_TRACE(testo);
                        ASSERT_EQ(a.righe, b.righe);
                        ASSERT_EQ(a.punti, b.punti);
                        ASSERT_EQ(a.interlinea, b.interlinea);
                        ASSERT_EQ(a.oltre, b.oltre);
                    }
}


// ---- The line under a box and the save ---------------------------------------------------

S::Valori cliente()
{
    return {{"ACOD", "000123"},       {"ATP", "PF"},
            {"ARAG", "ROSSI MARIO"},  {"ACF", "RSSMRA80A01H501U"},
            {"ARINDI", "VIA GARIBALDI 12"}, {"ARCAP", "20121"},
            {"ARLOCA", "MILANO"},     {"ARPR", "MI"},
            {"ANASDT", "15/04/1970"}, {"ANASLOCA", "MILANO"},
            {"ADOCTP", "01"},         {std::string(S::kDescrizioneDocumento), "Carta d'identità"},
            {"ADOCNUM", "CA12345BX"}, {"ADOCDT", "10/01/2020"},
            {"ADOCAUT", "COMUNE DI MILANO"}, {"APEP", "0"}};
}

S::Valori con(S::Valori v, std::initializer_list<std::pair<const char *, std::string>> valori)
{
    for (const auto &[c, x] : valori)
        v[c] = x;
    return v;
}

// Real words one after the other, accented letters among them: the first n
// characters of it are the value typed.
std::string parole(int n, unsigned seme)
{
    static const std::vector<std::string> p = {"MINISTERO", "DELLE",   "INFRASTRUTTURE", "E",     "DEI",
                                               "TRASPORTI", "UFFICIO", "MOTORIZZAZIONE", "CIVILE", "DI",
                                               "SANT'ANGELO", "FORLÌ",  "CITTÀ",          "NICOLÒ", "VIA",
                                               "GENERALE", "114/B",   "PERÙ",            "À",      "€"};
    std::mt19937 g(seme);
    std::u32string r;
    while (static_cast<int>(r.size()) < n) {
        if (!r.empty())
            r += U' ';
        const std::string &w = p[g() % p.size()];
        r += QString::fromStdString(w).toStdU32String();
    }
    r.resize(static_cast<std::size_t>(n));
    return QString::fromStdU32String(r).toStdString();
}

struct Bordo {
    Archivio archivio;
    const char *colonna;
    S::Valori caricati;   // the record as loaded, the neighbours as they are
    const char *come;     // what the row shows
};

// The longest value of its kind the save accepts (by halving: that many
// characters are accepted, one more are not).
int piuLungoAccettato(const Bordo &b, unsigned seme)
{
    auto accetta = [&](int n) {
        return !S::ControllaSalvataggio(b.archivio, con(b.caricati, {{b.colonna, parole(n, seme)}}), &b.caricati);
    };
    int sotto = 0, sopra = 900;
    EXPECT_FALSE(accetta(sopra));
    while (sopra - sotto > 1) {
        const int m = (sotto + sopra) / 2;
        (accetta(m) ? sotto : sopra) = m;
    }
    return sotto;
}

// Values at the exact edge of their rooms, each with and without the values
// printed beside it, and beside a value stored too long before: the line
// under the box says exactly what the save does, at the edge and one
// character past it; what is accepted beside real neighbours prints whole.
TEST(GiudizioESalvataggio, AgreeAtTheEdgeWithAndWithoutNeighbours)
{
    const S::Valori agenzia = {{"ORAG", "IMMOBILIARE CENTRO S.R.L."}, {"OCF", "01234567890"}, {"OPIVA", "01234567890"},
                               {"OINDI", "VIA ROMA 1"}, {"OCAP", "00100"}, {"OLOCA", "ROMA"}, {"OPR", "RM"}};
    const S::Valori collaboratore = {{"CCOD", "C0042"}, {"CNOME", "BIANCHI LUCA"}, {"CCF", "BNCLCU80A01H501Z"},
                                     {"CDATA", "01/02/2023"}};
    const S::Valori documentoVuoto = con(cliente(), {{"ADOCTP", ""}, {std::string(S::kDescrizioneDocumento).c_str(), ""},
                                                     {"ADOCNUM", ""}, {"ADOCDT", ""}});
    const Bordo bordi[] = {
        {Archivio::Anagrafe, "ARAG", cliente(), "name beside its tax code"},
        {Archivio::Anagrafe, "ARAG", con(cliente(), {{"ACF", ""}}), "name alone"},
        {Archivio::Anagrafe, "ADOCAUT", cliente(), "authority after the document's type, number and date"},
        {Archivio::Anagrafe, "ADOCAUT", documentoVuoto, "authority alone"},
        {Archivio::Anagrafe, "ARINDI", cliente(), "street beside postcode, town and province"},
        {Archivio::Anagrafe, "ARINDI", con(cliente(), {{"ARCAP", ""}, {"ARLOCA", ""}, {"ARPR", ""}}), "street alone"},
        {Archivio::Anagrafe, "ARLOCA", con(cliente(), {{"ARINDI", std::string(90, 'W')}}),
         "town beside a street stored too long"},
        {Archivio::Agenzie, "OLOCA", agenzia, "agency's town beside its province and date"},
        {Archivio::Agenzie, "ORAG", agenzia, "agency's name"},
        {Archivio::Collaboratori, "CNOME", collaboratore, "collaborator's name beside code and tax code"},
        {Archivio::Collaboratori, "CNOME", con(collaboratore, {{"CCOD", ""}, {"CCF", ""}}), "collaborator's name alone"},
        {Archivio::Operazioni, "OPDES", {{"OPNUM", "2406401"}, {"OPDES", "VENDITA"}, {"OPNATURA", "Incarico"},
                                         {"OPSCOPO", "Esigenze di famiglia"}}, "description"},
    };
    std::map<std::string, int> margini;
    for (const Bordo &b : bordi) {
        SCOPED_TRACE(b.come);
        // The same words for a column, with its neighbours and without.
        const unsigned seme = static_cast<unsigned>(std::hash<std::string>{}(b.colonna));
        const int n = piuLungoAccettato(b, seme);
        ASSERT_GT(n, 10);
        margini[b.come] = n;
        for (const int k : {n, n + 1}) {
            SCOPED_TRACE(k);
            const S::Valori v = con(b.caricati, {{b.colonna, parole(k, seme)}});
            const auto rifiuto = S::ControllaSalvataggio(b.archivio, v, &b.caricati);
            const S::Giudizio g = S::Giudica(b.archivio, b.colonna, v, nullptr, &b.caricati);
            EXPECT_EQ(g.entra, !rifiuto.has_value()) << g.documento;
            if (rifiuto) {
                EXPECT_EQ(rifiuto->colonna, b.colonna);
                EXPECT_EQ(rifiuto->inEccesso, g.inEccesso);
                EXPECT_EQ(rifiuto->inEccesso, 1);
            }
        }
        // What the save takes beside real neighbours, the documents print.
        if (std::string(b.come).find("stored too long") == std::string::npos) {
            const S::Valori v = con(b.caricati, {{b.colonna, parole(n, seme)}});
            EXPECT_TRUE(S::NonStampabili(b.archivio, v).empty());
        }
    }
    // The neighbours count: beside them less is taken than alone.
    EXPECT_LT(margini["name beside its tax code"], margini["name alone"]);
    EXPECT_LT(margini["authority after the document's type, number and date"], margini["authority alone"]);
    EXPECT_LT(margini["street beside postcode, town and province"], margini["street alone"]);
    // Beside a value stored too long the values loaded are left out: the
    // town takes as much as with none of them.
    const Bordo senzaVia{Archivio::Anagrafe, "ARLOCA", con(cliente(), {{"ARINDI", ""}, {"ARCAP", ""}, {"ARPR", ""}}),
                         ""};
    EXPECT_EQ(margini["town beside a street stored too long"],
              piuLungoAccettato(senzaVia, static_cast<unsigned>(std::hash<std::string>{}("ARLOCA"))));
}

// Boxes saved one at a time, each at the longest the save takes, the record
// reloaded after each save: the record the documents then print holds every
// value whole.
TEST(GiudizioESalvataggio, BoxesSavedOneAtATimeAtTheLongestStillPrint)
{
    S::Valori record = cliente();
    unsigned seme = 100;
    for (const char *colonna : {"ARAG", "ARINDI", "ARLOCA", "ADOCAUT", "ANASLOCA", "ADOCNUM", "ACF"}) {
        SCOPED_TRACE(colonna);
        const Bordo b{Archivio::Anagrafe, colonna, record, ""};
        const int n = piuLungoAccettato(b, ++seme);
        record[colonna] = parole(n, seme);
        EXPECT_TRUE(S::Giudica(Archivio::Anagrafe, colonna, record, nullptr, &b.caricati).entra);
    }
    EXPECT_EQ(S::NonStampabili(Archivio::Anagrafe, record), std::vector<std::string>{});
}

// The line under a box for a value loaded as stored and left as it is says
// where it does not print; it never blocks the save of the other fields.
TEST(GiudizioESalvataggio, AValueLoadedAsStoredIsShownButNeverBlocks)
{
    const S::Valori caricati = con(cliente(), {{"ARAG", std::string(150, 'W')}});
    const S::Valori nuovi = con(caricati, {{"ARINDI", "VIA VERDI 3"}});
    EXPECT_FALSE(S::Giudica(Archivio::Anagrafe, "ARAG", nuovi, nullptr, &caricati).entra);
    EXPECT_TRUE(S::Giudica(Archivio::Anagrafe, "ARINDI", nuovi, nullptr, &caricati).entra);
    EXPECT_FALSE(S::ControllaSalvataggio(Archivio::Anagrafe, nuovi, &caricati).has_value());
}

// ---- What an import names ------------------------------------------------------------------

// Every text column of a customer at 250 characters, the document's type
// left empty by the source: the fields named for the document are those
// whose values make it too long, never the empty type.
TEST(EsameImport, NamesTheFieldsThatMakeTheTextTooLong)
{
    S::Valori v = cliente();
    unsigned seme = 300;
    for (const char *c : {"ARAG", "ARINDI", "ARLOCA", "ANASLOCA", "ADOCNUM", "ADOCAUT"})
        v[c] = parole(250, ++seme);
    v["ADOCTP"] = "";
    v[std::string(S::kDescrizioneDocumento)] = "";
    const S::Esame e = S::Esamina(Archivio::Anagrafe, v);
    auto nominata = [&](const char *c) {
        return std::find(e.troppoLunghe.begin(), e.troppoLunghe.end(), c) != e.troppoLunghe.end();
    };
    EXPECT_FALSE(nominata("ADOCTP"));
    EXPECT_TRUE(nominata("ADOCNUM"));
    EXPECT_TRUE(nominata("ADOCAUT"));
    EXPECT_TRUE(nominata("ARAG"));
    EXPECT_TRUE(nominata("ARINDI"));
    EXPECT_TRUE(nominata("ARLOCA"));
    EXPECT_TRUE(e.caratteri.empty());
    // One value too long beside short ones: that one alone.
    const S::Valori una = con(cliente(), {{"ADOCAUT", parole(400, 1)}});
    EXPECT_EQ(S::Esamina(Archivio::Anagrafe, una).troppoLunghe, std::vector<std::string>{"ADOCAUT"});
}

// A record's note names the fields too long, and apart the letters the
// documents cannot print, field by field; the end message keeps one
// sentence for each.
TEST(EsameImport, LettersTheFontsCannotPrintAreNamedWithTheirField)
{
    namespace ui = vel::utilita::interno;
    std::vector<std::string> note;
    ui::notaStampa(note, "anagrafica 000002", Archivio::Anagrafe,
                   con(cliente(), {{"ARAG", std::string(200, 'W')}, {"ARINDI", std::string(90, 'W')}}));
    ui::notaStampa(note, "anagrafica 000003", Archivio::Anagrafe,
                   con(cliente(), {{"ARAG", "POPESCU ȘTEFAN"}, {"ARLOCA", "ŁÓDŹ"}}));
    ui::notaStampa(note, "anagrafica 000004", Archivio::Anagrafe, con(cliente(), {{"ARAG", "ROSSÀ NICOLÒ €"}}));
    ASSERT_EQ(note, (std::vector<std::string>{"anagrafica 000002 (nome, indirizzo)",
                                              "anagrafica 000003 (nome: carattere «Ș», località: carattere «Ł»)"}));
    const std::string messaggio = vel::utilita::NonStampabili(note);
    EXPECT_EQ(messaggio,
              "\r\nImportati per intero, ma troppo lunghi per i documenti (accorciarli prima di stampare): "
              "anagrafica 000002 (nome, indirizzo)."
              "\r\nImportati per intero, ma con caratteri che i documenti non possono stampare (correggerli prima "
              "di stampare): anagrafica 000003 (nome: carattere «Ș», località: carattere «Ł»).");
}

} // namespace
} // namespace veltest
