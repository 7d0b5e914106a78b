// The brokerage mandate: the four pages of its template with fillable form
// fields on the second, some filled with the seller's and the agency's data.
#include "common/funzioni.h"
#include "pdf/core/ostrel.h"
#include "platform/cp1252.h"
#include "printing/documenti.h"
#include "printing/documenti_detail.h"
#include "printing/testo_adatto.h"

namespace vel {

using namespace stampa;

namespace {

constexpr int32_t kSenzaBordo = 16384;      // no border style, no border colour
constexpr int32_t kSpuntaCinque = 4194304;  // the check mark is the glyph "5"

// What fills a field: the customer's or the agency's data.
using Valore = std::string (*)(const DatiStampa &);

struct CampoTesto {
    const char *nome;
    float x, y, larghezza;
    Valore valore;    // nullptr: empty
    float fine = 0;   // a filled field spans its room up to here (0: its own width)
};

// A field's value prints one point smaller than the page's font where it
// needs to, down to the floor; the viewer leaves this much blank on either
// side of it.
constexpr float kCorpoCampi = 7.0f;
constexpr float kMarginiCampo = 0.15f;

std::string Nome(const DatiStampa &d) { return d.cliente->ARAG; }
std::string CodiceFiscale(const DatiStampa &d) { return d.cliente->ACF; }
std::string LuogoNascita(const DatiStampa &d) { return d.cliente->ANASLOCA; }
std::string DataNascita(const DatiStampa &d) { return d.cliente->ANASDT; }
std::string Residenza(const DatiStampa &d) { return d.cliente->ARLOCA; }
std::string Provincia(const DatiStampa &d) { return d.cliente->ARPR; }
std::string IndirizzoCliente(const DatiStampa &d) { return d.cliente->ARINDI; }
std::string Agenzia(const DatiStampa &d) { return d.agenzia.ORAG; }
std::string LocalitaAgenzia(const DatiStampa &d) { return d.agenzia.OLOCA; }
std::string ProvinciaAgenzia(const DatiStampa &d) { return d.agenzia.OPR; }
std::string IndirizzoAgenzia(const DatiStampa &d) { return d.agenzia.OINDI; }
std::string PartitaIvaAgenzia(const DatiStampa &d) { return d.agenzia.OPIVA; }

// The text fields of page 2 after the sex mark and the seller's sex
// letters, in the order they are added.
constexpr CampoTesto kCampiVenditore[] = {
    // The seller's name runs to the margin: nothing follows it on its row.
    {"Venditore", 8.2f, 1.4f, 10, Nome, stampa::kMargineDestro},
    {"CF", 1.2f, 1.8f, 5, CodiceFiscale},
};

constexpr CampoTesto kCampiSeguenti[] = {
    {"NL", 9, 1.8f, 7, LuogoNascita},
    {"Nd", 17, 1.8f, 3, DataNascita},
    // Up to the template's "prov." and "n." of the rows of the addresses.
    {"Residenza", 2.1f, 2.2f, 4, Residenza, 7.74f},
    {"Provicia", 8.4f, 2.2f, 0.6f, Provincia},
    {"Indi", 11, 2.2f, 7, IndirizzoCliente, 19.16f},
    {"Indi2", 19.5f, 2.2f, 1, nullptr},
    {"tel", 1, 2.6f, 5, nullptr},
    {"fax", 6.5f, 2.6f, 4, nullptr},
    {"email", 11.6f, 2.6f, 9, nullptr},
    // The agency's name stops at the margin, its town before the province.
    {"Agenzia", 2.3f, 3.3f, 18, Agenzia, stampa::kMargineDestro},
    {"loca", 2.3f, 3.7f, 6, LocalitaAgenzia, 8.35f},
    {"pr", 8.4f, 3.7f, 0.6f, ProvinciaAgenzia},
    {"indi", 11, 3.7f, 8, IndirizzoAgenzia, 19.16f},
    {"indi3", 19.5f, 3.7f, 1, nullptr},
    {"opiva", 1.7f, 4.1f, 3, PartitaIvaAgenzia},
    {"signora", 10, 4.1f, 10.5f, nullptr},
    {"iscritt", 1.3f, 4.5f, 0.3f, nullptr},
    {"numisc", 2.5f, 4.5f, 4.2f, nullptr},
    {"r49", 1, 4.85f, 9, nullptr},
    {"r50", 11.7f, 4.85f, 2, nullptr},
    {"r51", 7.2f, 5.25f, 13.3f, nullptr},
    {"r52", 0.5f, 5.65f, 6.7f, nullptr},
    {"polizza", 8.7f, 5.65f, 3, nullptr},
    {"scadenza", 14, 5.65f, 2, nullptr},
    {"comune", 15.8f, 6.45f, 4.75f, nullptr},
    {"c692", 0.5f, 6.85f, 7.3f, nullptr},
    {"c693", 8.2f, 6.85f, 0.4f, nullptr},
    {"c694", 10.3f, 6.85f, 10.1f, nullptr},
    {"c7251", 2, 7.25f, 4, nullptr},
    {"c7252", 6.8f, 7.25f, 1, nullptr},
    {"c7253", 10, 7.25f, 10.4f, nullptr},
    {"c7651", 2.3f, 7.64f, 18.2f, nullptr},
    {"c804", 0.5f, 8.04f, 20, nullptr},
    {"c851", 0.5f, 8.44f, 8.7f, nullptr},
    {"c852", 11.3f, 8.44f, 9.2f, nullptr},
    {"c804", 0.5f, 8.83f, 20, nullptr},
    {"c924", 6.2f, 9.22f, 9.8f, nullptr},
    {"c942", 0.5f, 9.6f, 20, nullptr},
    {"c101", 7.75f, 10, 6.8f, nullptr},
    {"c102", 15.45f, 10, 5, nullptr},
    {"c1041", 0.5f, 10.4f, 5.3f, nullptr},
    {"c1042", 9.8f, 10.4f, 3.8f, nullptr},
    {"c1043", 13.7f, 10.4f, 6.5f, nullptr},
    {"c108", 2.8f, 10.75f, 5.1f, nullptr},
    {"c1125", 0.5f, 11.15f, 20, nullptr},
    {"c112", 13.1f, 12.6f, 7.4f, nullptr},
    {"c13", 1, 13, 5.5f, nullptr},
    {"c132", 7, 13, 1.3f, nullptr},
    {"c133", 9.4f, 13, 3, nullptr},
    {"c134", 10.2f, 13.4f, 10.3f, nullptr},
    {"c134", 7.5f, 13.75f, 13, nullptr},
    {"c134", 0.8f, 14.5f, 19.7f, nullptr},
    {"c155", 6.8f, 15.17f, 8.5f, nullptr},
    {"c1571", 7.7f, 15.57f, 12.8f, nullptr},
    {"c1572", 6.3f, 17.29f, 0.7f, nullptr},
    {"c1573", 11.4f, 17.29f, 9, nullptr},
};

struct Casella {
    const char *nome;
    float x, y, larghezza, altezza;
};

constexpr Casella kCaselle[] = {
    {"sa", 12.1f, 4.5f, 0.3f, 0.35f},   {"s2", 16.1f, 4.5f, 0.3f, 0.35f},   {"s3", 0.5f, 9.22f, 0.3f, 0.35f},
    {"s4", 0.5f, 10, 0.3f, 0.35f},      {"s5", 4, 10, 0.3f, 0.35f},         {"s6", 1, 12.7f, 0.2f, 0.25f},
    {"s7", 1, 12.3f, 0.2f, 0.25f},      {"s8", 3.15f, 12.3f, 0.2f, 0.25f},  {"s9", 3.95f, 12.3f, 0.2f, 0.25f},
    {"s10", 0.5f, 11.95f, 0.2f, 0.25f}, {"s11", 0.5f, 14.2f, 0.2f, 0.25f},  {"s12", 9.8f, 16, 0.2f, 0.25f},
    {"s13", 11, 16, 0.2f, 0.25f},       {"s14", 14.35f, 16.38f, 0.2f, 0.25f}, {"s15", 15.6f, 16.38f, 0.2f, 0.25f},
    {"s16", 18.75f, 16.38f, 0.2f, 0.25f}, {"s17", 0.5f, 16.7f, 0.2f, 0.25f}, {"s18", 0.5f, 17.4f, 0.2f, 0.25f},
    {"s19", 0.5f, 17.7f, 0.2f, 0.25f},  {"s20", 0.5f, 18.1f, 0.2f, 0.25f},  {"s21", 0.5f, 18.7f, 0.2f, 0.25f},
    {"s22", 0.5f, 19.1f, 0.2f, 0.25f},
};

std::string valore(const DatiStampa &d, const CampoTesto &campo)
{
    return campo.valore ? campo.valore(d) : std::string();
}

// A text field that holds its value whole: as wide as its room when it has
// one, its font the page's or smaller, down to the floor, so that the value
// fits its width where it can. A value wider still stays whole in the field,
// for the viewer to show (the mandate is filled in the viewer, which sizes
// and scrolls its fields); the font of the page is put back after it.
void AggiungiCampoAdatto(Ostrel &w, const CampoTesto &campo, const std::string &valore)
{
    std::string copia;
    const std::string testo = stampa::SuUnaRiga(stampa::SeparatoriACapo(valore, copia));
    const float larghezza = campo.fine > 0 ? campo.fine - campo.x : campo.larghezza;
    const std::string byte = cp1252::fromUtf8(testo);
    float punti = kCorpoCampi;
    while (punti > stampa::kCorpoMinimo &&
           w.TextLength(byte) * punti / kCorpoCampi > larghezza - kMarginiCampo)
        punti -= 0.5f;
    if (punti != kCorpoCampi)
        w.SetFont("Arial", punti, 1);
    AggiungiCampo(w, campo.x, campo.y, testo, larghezza, campo.nome);
    if (punti != kCorpoCampi)
        w.SetFont("Arial", kCorpoCampi, 1);
}

} // namespace

void AggiungiCampo(Ostrel &w, float x, float y, const std::string &value, float width, const std::string &name)
{
    // A letter the fonts cannot show refuses the mandate, as in every document.
    stampa::SoloStampabili(value);
    // A field holds one line: a line break stored in the value is a blank.
    std::string copia;
    w.AddField(name, 0, x, y, width, 0.34f, cp1252::fromUtf8(stampa::SuUnaRiga(stampa::SeparatoriACapo(value, copia))),
               0, "", kSenzaBordo);
}

void StampaCIM(ContestoStampa &c, DatiStampa &d)
{
    const std::string modello = Modello("tolve_01.pdf");
    c.CreaAllegato(d.operazione->OPNUM);
    const std::filesystem::path percorso = PercorsoDocumento(d, "-CIM ");
    if (!c.Libero(percorso))
        return;
    Documento doc = c.Apri(percorso);
    Ostrel &w = doc.writer();

    w.BeginPage();
    w.ImportPage(modello, 1, 0, 0, 0, 0);
    w.EndPage();

    w.BeginPage();
    w.ImportPage(modello, 2, 0, 0, 0, 0);
    w.SetColorText(d.Colore);
    w.SetFont("Arial", kCorpoCampi, 1);
    w.SetColorFill("White");
    const std::string sesso = Rifilato(d.cliente->ASEX);
    if (sesso == "F")
        w.AddField("Sex1", 0, 6.0f, 1.4f, 0.3f, 0.4f, "A", 0, "", kSenzaBordo);
    else if (sesso == "M")
        w.AddField("Sex1", 0, 5.6f, 1.4f, 0.3f, 0.4f, "I", 0, "", kSenzaBordo);
    for (const auto &campo : kCampiVenditore)
        AggiungiCampoAdatto(w, campo, valore(d, campo));
    if (sesso == "F")
        AggiungiCampo(w, 8.2f, 1.8f, "A", 0.3f, "s1");
    if (sesso == "M")
        AggiungiCampo(w, 8.2f, 1.8f, "O", 0.3f, "s2");
    for (const auto &campo : kCampiSeguenti)
        AggiungiCampoAdatto(w, campo, valore(d, campo));
    for (const auto &k : kCaselle)
        w.AddField(k.nome, 1, k.x, k.y, k.larghezza, k.altezza, "", 0, "", kSpuntaCinque);
    w.EndPage();

    for (int pagina : {3, 4}) {
        w.BeginPage();
        w.ImportPage(modello, pagina, 0, 0, 0, 0);
        w.EndPage();
    }
    doc.Conferma(d.Apri);
    c.Conserva("CIM", doc.Rilascia());
}

} // namespace vel
