#pragma once
// The longest value of each field that every printed document shows whole,
// in characters: the windows accept no longer a value from the user (the
// box says how many characters are left), the imports refuse a row that
// brings one (naming the column), and the tests print every document with
// values this long.
//
// How a limit is found: a field prints in a room on each document (from its
// place to the next item on its line or the right margin, and down to the
// next item below, over the lines the template leaves free); at the floor
// of 6 points its room holds as many characters as fit when every one of
// them is the widest character of the font (1000 thousandths of the size,
// the long dash, "…", "Æ", "Œ"; 1015 for "@" in plain Arial), lines broken
// anywhere. Where several fields share a line (an address: street, postcode,
// town, province) the room is shared between them. The limit is what the
// tightest room leaves; the room that sets it is named beside each limit.
// tests/printing/test_limiti_stampa.cpp derives every limit again from the
// documents' rooms and the fonts' widths, and prints every document with
// values of these lengths in the widest characters.
//
// A box whose own limit is smaller (the lengths the customer and agency
// windows give their boxes) keeps it; so does a column of the schema with
// a smaller length. A value stored before these limits, longer than they allow,
// prints where its room holds it at the floor; where it does not, the
// document is refused, naming the text to shorten.
#include <string_view>

namespace vel::limiti {

// ---- Agencies (AGENZIE) ----
// Name, VAT number and tax code share one line of the natural-person
// declaration (1.2 cm to the margin).
inline constexpr int ORAG = 51;
// The street of the declarations' addressee block (12.5 cm to the margin).
inline constexpr int OINDI = 35;
// The town field of the mandate (2.3 cm to the province field at 8.4 cm).
inline constexpr int OLOCA = 27;
inline constexpr int OPR = 2;
inline constexpr int OCAP = 5;
inline constexpr int OPIVA = 11;
inline constexpr int OCF = 16;

// ---- Customers (ANAGRAFE) ----
// The declarant's name and tax code on one line (3.2 cm to the margin), and
// the seller field of the mandate (8.2 cm to the margin).
inline constexpr int ARAG = 55;
inline constexpr int ACF = 16;
// The address field of the mandate (11 cm to the template's "n.").
inline constexpr int ARINDI = 37;
// The town field of the mandate (2.1 cm to the template's "prov."). A town
// the boxes propose from the municipality table is set by the box, not
// typed, and may be longer: every name of the table prints whole there at
// the floor (the longest takes 4.4 cm of the field's 5.5).
inline constexpr int ARLOCA = 25;
inline constexpr int ARCAP = 5;
inline constexpr int ARPR = 2;
// The birth place field of the mandate (9 cm to the template's "il").
inline constexpr int ANASLOCA = 32;
inline constexpr int ADOCNUM = 15;
// The identity document on its two lines of the declarations, with the
// document type's description (kDescrizioneDocumento), the number and the
// date.
inline constexpr int ADOCAUT = 99;
// The owners' origin of funds and detailed answer on their three lines of
// the legal-person declaration.
inline constexpr int APEPOF = 100;
inline constexpr int APEPRIS = 121;
// One line from 2.8 cm of the legal-person and proxy declarations.
inline constexpr int AFIRLEGAME = 81;
// The two texts share two lines from 6.3 cm of the legal-person declaration.
inline constexpr int AFIRVISURA = 63;
inline constexpr int AFIRCERT = 63;
// Codes of customers, and the copies of names and risk answers kept beside
// them: the same limits as the originals.
inline constexpr int ACOD = 6;
inline constexpr int NOME_COPIA = ARAG;       // ACDFIRD, ACDTIT1D..ACDTIT3D
// The risk answer between 7.2 cm and the points column at 19 cm of the risk
// sheet (TBRIS.TRDES and its copies ARA01..ARA05).
inline constexpr int TRDES = 55;
// The points, between 19.2 cm and the margin.
inline constexpr int TRVAL = 3;

// The longest description of an identity-document type (TABELLE, TPDOC)
// the identity-document line keeps room for; today's longest has 21.
inline constexpr int kDescrizioneDocumento = 30;

// ---- Operations (OPERAZIONI) ----
// One line from 3.5 cm of the legal-person declaration and the risk sheet.
inline constexpr int OPDES = 77;
// One line from 5 cm of the natural-person declaration.
inline constexpr int OPNATURA = 70;
// Two lines from 5 cm of the natural-person declaration.
inline constexpr int OPSCOPO = 140;

// ---- Collaborators (PCOL) ----
// Two lines between 4.2 cm and the template's "C.F." of the association cover.
inline constexpr int CNOME = 80;
// One line from 2.5 cm of the association cover.
inline constexpr int CCOD = 82;
// Two lines from 14.2 cm of the association cover.
inline constexpr int CCF = 53;
// Three lines from 3.5 cm of the association cover.
inline constexpr int CDATA = 231;

// ---- Customer-file document list (VNDDOCFAS) ----
// The date of the last update: four lines from 26 cm of the landscape page.
inline constexpr int DOCFUAGG = 57;

namespace dettaglio {

struct Voce {
    std::string_view tabella, colonna;
    int caratteri;
};

inline constexpr Voce kVoci[] = {
    {"AGENZIE", "ORAG", ORAG},         {"AGENZIE", "OINDI", OINDI},
    {"AGENZIE", "OLOCA", OLOCA},       {"AGENZIE", "OPR", OPR},
    {"AGENZIE", "OCAP", OCAP},         {"AGENZIE", "OPIVA", OPIVA},
    {"AGENZIE", "OCF", OCF},           {"ANAGRAFE", "ARAG", ARAG},
    {"ANAGRAFE", "ACF", ACF},          {"ANAGRAFE", "ARINDI", ARINDI},
    {"ANAGRAFE", "ARLOCA", ARLOCA},    {"ANAGRAFE", "ARCAP", ARCAP},
    {"ANAGRAFE", "ARPR", ARPR},        {"ANAGRAFE", "ANASLOCA", ANASLOCA},
    {"ANAGRAFE", "ADOCNUM", ADOCNUM},  {"ANAGRAFE", "ADOCAUT", ADOCAUT},
    {"ANAGRAFE", "APEPOF", APEPOF},    {"ANAGRAFE", "APEPRIS", APEPRIS},
    {"ANAGRAFE", "AFIRLEGAME", AFIRLEGAME}, {"ANAGRAFE", "AFIRVISURA", AFIRVISURA},
    {"ANAGRAFE", "AFIRCERT", AFIRCERT}, {"ANAGRAFE", "ACOD", ACOD},
    {"ANAGRAFE", "ACDFIR", ACOD},      {"ANAGRAFE", "ACDFIRD", NOME_COPIA},
    {"ANAGRAFE", "ACDTIT1", ACOD},     {"ANAGRAFE", "ACDTIT2", ACOD},
    {"ANAGRAFE", "ACDTIT3", ACOD},     {"ANAGRAFE", "ACDTIT1D", NOME_COPIA},
    {"ANAGRAFE", "ACDTIT2D", NOME_COPIA}, {"ANAGRAFE", "ACDTIT3D", NOME_COPIA},
    {"ANAGRAFE", "ARA01", TRDES},      {"ANAGRAFE", "ARA02", TRDES},
    {"ANAGRAFE", "ARA03", TRDES},      {"ANAGRAFE", "ARA04", TRDES},
    {"ANAGRAFE", "ARA05", TRDES},      {"ANAGRAFE", "ARA01V", TRVAL},
    {"ANAGRAFE", "ARA02V", TRVAL},     {"ANAGRAFE", "ARA03V", TRVAL},
    {"ANAGRAFE", "ARA04V", TRVAL},     {"ANAGRAFE", "ARA05V", TRVAL},
    {"OPERAZIONI", "OPDES", OPDES},    {"OPERAZIONI", "OPNATURA", OPNATURA},
    {"OPERAZIONI", "OPSCOPO", OPSCOPO}, {"PCOL", "CNOME", CNOME},
    {"PCOL", "CCOD", CCOD},            {"PCOL", "CCF", CCF},
    {"PCOL", "CDATA", CDATA},          {"TBRIS", "TRDES", TRDES},
    {"TBRIS", "TRVAL", TRVAL},         {"VNDDOCFAS", "DOCFUAGG", DOCFUAGG},
};

constexpr bool uguali(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const char x = (a[i] >= 'a' && a[i] <= 'z') ? char(a[i] - 32) : a[i];
        const char y = (b[i] >= 'a' && b[i] <= 'z') ? char(b[i] - 32) : b[i];
        if (x != y)
            return false;
    }
    return true;
}

} // namespace dettaglio

// The limit of a column of a table, 0 when the documents set none.
constexpr int DiColonna(std::string_view tabella, std::string_view colonna)
{
    for (const auto &v : dettaglio::kVoci)
        if (dettaglio::uguali(v.tabella, tabella) && dettaglio::uguali(v.colonna, colonna))
            return v.caratteri;
    return 0;
}

// The limit of a column by its name alone (every column name carries the
// prefix of its table, so a name names one column), 0 when none.
constexpr int DiColonna(std::string_view colonna)
{
    for (const auto &v : dettaglio::kVoci)
        if (dettaglio::uguali(v.colonna, colonna))
            return v.caratteri;
    return 0;
}

// The columns of towns: a municipality's own name is taken whatever its
// length (every name of the municipality table prints whole; the windows
// propose them as the user types).
constexpr bool ColonnaDiComune(std::string_view colonna)
{
    return dettaglio::uguali(colonna, "ARLOCA") || dettaglio::uguali(colonna, "OLOCA") ||
           dettaglio::uguali(colonna, "ANASLOCA");
}

} // namespace vel::limiti
