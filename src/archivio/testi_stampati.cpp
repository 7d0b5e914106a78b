// The documents' texts that carry the archives' values, and the judgement
// of a value by the rooms it prints in.
#include "archivio/testi_stampati.h"

#include "archivio/agenzia.h"
#include "archivio/anagrafica.h"
#include "archivio/collaboratori.h"
#include "archivio/operazione.h"
#include "platform/cp1252.h"
#include "platform/testo_normale.h"
#include "platform/vbstring.h"

#include <algorithm>
#include <stdexcept>

namespace vel::stampati {

using namespace stampa;

namespace {

// The documents, as the print dialog names them.
constexpr std::string_view kFC = "Fascicolo Cliente (FC)";
constexpr std::string_view kDPF = "Dichiarazione Persona Fisica (DPF)";
constexpr std::string_view kDPG = "Dichiarazione Persona Giuridica (DPG)";
constexpr std::string_view kDPFP = "Dichiarazione P. Fisica Procuratore (DPFP)";
constexpr std::string_view kSAR = "Scheda Analisi Rischio (SAR)";
constexpr std::string_view kINFP = "Informativa Privacy (INFP)";
constexpr std::string_view kLista = "Check List Documenti del Fascicolo";

constexpr Carattere ArialN(float p) { return {Famiglia::Arial, p, 1}; }
constexpr Carattere ArialR(float p) { return {Famiglia::Arial, p, 0}; }
constexpr Carattere TimesN(float p) { return {Famiglia::Times, p, 1}; }
constexpr Carattere TimesR(float p) { return {Famiglia::Times, p, 0}; }

Parte F(std::string_view t) { return Parte{t, false, Modo::ComE}; }
Parte C(std::string_view c, Modo m = Modo::ComE) { return Parte{c, true, m}; }
Parte R(std::string_view c) { return C(c, Modo::Rifilato); }
Parte M(std::string_view c) { return C(c, Modo::Maiuscolo); }
Parte RM(std::string_view c) { return C(c, Modo::RifilatoMaiuscolo); }

const std::string &valore(const Valori &v, std::string_view colonna)
{
    static const std::string vuoto;
    const auto i = v.find(colonna);
    return i == v.end() ? vuoto : i->second;
}

bool pieno(const Valori &v, std::string_view c)
{
    return !vb::Trim(valore(v, c)).empty();
}

// When the texts print: by the customer's kind, flags and references.
bool personaGiuridica(const Valori &v) { return vb::Trim(valore(v, "ATP")) == "PNF"; }
bool firmaPropria(const Valori &v) { return !personaGiuridica(v) && !ConProcura(v); }
bool pep(const Valori &v) { return vb::Trim(valore(v, "APEP")) == "1"; }
bool conTitolari(const Valori &v) { return pieno(v, "ACDTIT1") || pieno(v, "ACDTIT2") || pieno(v, "ACDTIT3"); }
bool senzaTitolari(const Valori &v) { return !conTitolari(v); }
bool giuridicaSenzaTitolari(const Valori &v) { return personaGiuridica(v) && senzaTitolari(v); }
bool giuridicaConTitolari(const Valori &v) { return personaGiuridica(v) && conTitolari(v); }
bool primoTitolare(const Valori &v) { return !valore(v, "ACDTIT1").empty(); }
bool senzaPrimoTitolare(const Valori &v) { return !primoTitolare(v); }
bool nomePrimoTitolare(const Valori &v) { return !valore(v, "ACDTIT1D").empty(); }
bool poteri(const Valori &v) { return !valore(v, "AFIRVISURA").empty() || !valore(v, "AFIRCERT").empty(); }
bool documento(const Valori &v) { return !valore(v, "ADOCTP").empty(); }
bool senzaProcura(const Valori &v) { return !ConProcura(v); }

// Pieces several texts share.
std::vector<Parte> nascita() { return {R("ANASLOCA"), F(", il "), C("ANASDT")}; }
std::vector<Parte> residenza(std::vector<Parte> prima = {})
{
    for (const Parte &p : {R("ARINDI"), F(" , "), R("ARCAP"), F(" "), R("ARLOCA"), F(" ("), R("ARPR"), F(")")})
        prima.push_back(p);
    return prima;
}
std::vector<Parte> documentoIdentita()
{
    return {C(kDescrizioneDocumento), F(" Num. "), R("ADOCNUM"), F(" Rilasciato il "), C("ADOCDT"), F(" da "),
            R("ADOCAUT")};
}
std::vector<Parte> nomeECodice(Modo nome = Modo::ComE)
{
    return {C("ARAG", nome), F(", Codice Fiscale: "), C("ACF")};
}
std::vector<Parte> lineaAgenzia()
{
    return {C("OINDI"), F(" - "), R("OCAP"), F(" "), R("OLOCA"), F(" ("), C("OPR"), F(")")};
}

// The room of the page's last lines, above the footer every template carries.
constexpr float kFondoPagina = 29.0f;
// The points column of the risk sheet: the answers end before it.
constexpr float kColonnaPunti = 19.0f;
// The blank kept before the next item of a row.
constexpr float kStacco = 0.2f;
// The top rule of the beneficial-ownership notes of the legal-person
// declaration: the purpose of the operation wraps above it.
constexpr float kRegolaTitolarita = 17.85f;
// The landscape document list's right margin and lowest line.
constexpr float kListaDestro = 29.7f - kMargineSinistro;
constexpr float kListaFondo = 21.0f - 0.5f;

std::vector<Testo> costruisci()
{
    using A = Archivio;
    using K = Chiave;
    std::vector<Testo> t;
    auto add = [&t](K k, A a, std::string_view doc, Carattere c, float x, float y, Spazio s, std::vector<Parte> p,
                    bool (*vale)(const Valori &) = nullptr) {
        t.push_back(Testo{k, a, doc, c, x, y, s, std::move(p), vale});
    };

    // ---- The agency ----
    // The declarations' addressee block: the name on the lines above the
    // street (its two halves of 40 characters when each fits at its size),
    // the street, the town with its province down to the place and date.
    struct Blocco {
        K nome, via, localita, luogo;
        std::string_view doc;
        float yNome, yVia, yLocalita, fondoLocalita, yLuogo, fondoLuogo;
    };
    const Blocco blocchi[] = {
        {K::DpfAgenziaNome, K::DpfAgenziaVia, K::DpfAgenziaLocalita, K::DpfLuogo, kDPF, 4.2f, 5.0f, 5.4f,
         Sopra(6.5f, 9), 6.5f, Sopra(7.0f, 7)},
        {K::DpgAgenziaNome, K::DpgAgenziaVia, K::DpgAgenziaLocalita, K::DpgLuogo, kDPG, 3.7f, 4.6f, 5.0f,
         Sopra(6.0f, 9), 6.0f, Sopra(6.9f, 7)},
        {K::DpfpAgenziaNome, K::DpfpAgenziaVia, K::DpfpAgenziaLocalita, K::DpfpLuogo, kDPFP, 3.7f, 4.6f, 5.0f,
         Sopra(6.0f, 9), 6.0f, Sopra(6.5f, 7)},
    };
    for (const Blocco &b : blocchi) {
        add(b.nome, A::Agenzie, b.doc, TimesN(10), 12.5f, b.yNome, FinoAlFondo(Sopra(b.yVia, 9)), {C("ORAG")});
        add(b.via, A::Agenzie, b.doc, ArialN(9), 12.5f, b.yVia, {}, {C("OINDI")});
        add(b.localita, A::Agenzie, b.doc, ArialN(9), 12.5f, b.yLocalita, FinoAlFondo(b.fondoLocalita),
            {R("OLOCA"), F(" ("), C("OPR"), F(")")});
        add(b.luogo, A::Agenzie, b.doc, ArialN(9), 1.2f, b.yLuogo, FinoAlFondo(b.fondoLuogo),
            {C("OLOCA"), F(" ,  "), C(kDataStampa)});
    }
    add(K::DpfAgenziaRiga, A::Agenzie, kDPF, ArialN(10), 1.2f, 14.5f, {},
        {C("ORAG"), F(" P.Iva "), C("OPIVA"), F(" Codice Fiscale "), C("OCF")});
    add(K::SarAgenzia, A::Agenzie, kSAR, TimesN(10), 2.5f, 23.5f, {}, {C("ORAG")});
    add(K::SarPartitaIva, A::Agenzie, kSAR, TimesN(10), 2.5f, 24.0f, {}, {C("OPIVA")});
    // The place ends before the template's caption of the signature.
    add(K::SarLuogo, A::Agenzie, kSAR, ArialR(10), 1.0f, 26.1f, FinoAlFondo(Sopra(28.2f, 7), 12.5f - kStacco),
        {C("OLOCA"), F(",  il "), C(kDataStampa)});
    add(K::InfpAgenzia, A::Agenzie, kINFP, TimesN(12), 1.0f, 1.0f, {}, {C("ORAG")});
    add(K::InfpIndirizzo, A::Agenzie, kINFP, TimesR(10), 1.0f, 1.5f, {}, lineaAgenzia());
    add(K::InfpPartitaIva, A::Agenzie, kINFP, TimesR(10), 1.0f, 2.0f, {}, {F("Partita IVA: "), C("OPIVA")});
    add(K::InfpAgenziaCentro, A::Agenzie, kINFP, ArialN(12), 1.5f, 7.1f, {}, {C("ORAG")});
    add(K::InfpIndirizzoCentro, A::Agenzie, kINFP, TimesR(10), 1.5f, 7.5f, FinoAlFondo(Sopra(8.2f, 8)),
        lineaAgenzia());
    add(K::InfpAgenzia2, A::Agenzie, kINFP, TimesN(12), 1.0f, 1.0f, {}, {C("ORAG")});
    // Above the rule under the second page's heading.
    add(K::InfpIndirizzo2, A::Agenzie, kINFP, TimesR(10), 1.0f, 1.5f, FinoAlFondo(1.83f), lineaAgenzia());
    // Each place under its signature line, before the signer's name and down
    // to the text of the next declaration (the foot of the page below the
    // last); the name begins further left when a proxy signs.
    struct Firma {
        K luogo, luogoProcura, firma, firmaProcura;
        float y, fondo;
    };
    const Firma firme[] = {
        {K::InfpLuogo1, K::InfpLuogo1Procura, K::InfpFirma1, K::InfpFirma1Procura, 20.65f, Sopra(21.75f, 8)},
        {K::InfpLuogo2, K::InfpLuogo2Procura, K::InfpFirma2, K::InfpFirma2Procura, 24.2f, Sopra(25.3f, 8)},
        {K::InfpLuogo3, K::InfpLuogo3Procura, K::InfpFirma3, K::InfpFirma3Procura, 27.9f, kFondoPagina},
    };
    for (const Firma &f : firme) {
        add(f.luogo, A::Agenzie, kINFP, ArialR(9), 1.8f, f.y, FinoAlFondo(f.fondo, 14.7f - kStacco),
            {C("OLOCA"), F(" ,  "), C(kDataStampa)});
        add(f.luogoProcura, A::Agenzie, kINFP, ArialR(9), 1.8f, f.y, FinoAlFondo(f.fondo, 13.0f - kStacco),
            {C("OLOCA"), F(" ,  "), C(kDataStampa)});
        add(f.firma, A::Anagrafe, kINFP, ArialN(10), 14.7f, f.y, FinoAlFondo(f.fondo), {C(kFirma)}, senzaProcura);
        add(f.firmaProcura, A::Anagrafe, kINFP, ArialN(8), 13.0f, f.y, FinoAlFondo(f.fondo), {C(kFirma)},
            ConProcura);
    }
    // The association cover's third page: each item ends before the
    // template's caption beside it.
    add(K::TolveAgenzia, A::Agenzie, kFC, TimesN(14), 6.0f, 10.2f, {}, {C("ORAG")});
    add(K::TolveLocalita, A::Agenzie, kFC, TimesN(10), 4.0f, 10.8f, FinoA(11.3f - kStacco), {C("OLOCA")});
    add(K::TolveProvincia, A::Agenzie, kFC, TimesN(10), 12.5f, 10.8f, FinoA(16.9f - kStacco), {C("OPR")});
    add(K::TolveCap, A::Agenzie, kFC, TimesN(10), 17.8f, 10.8f, {}, {C("OCAP")});
    add(K::TolveVia, A::Agenzie, kFC, TimesN(10), 3.0f, 11.4f, {}, {C("OINDI")});
    add(K::TolvePartitaIva, A::Agenzie, kFC, TimesN(10), 3.5f, 12.0f, FinoA(10.0f - kStacco), {C("OPIVA")});
    add(K::TolvePartitaIva2, A::Agenzie, kFC, TimesN(10), 12.3f, 12.0f, {}, {C("OPIVA")});
    add(K::TolveLuogo, A::Agenzie, kFC, TimesN(10), 2.3f, 26.0f, FinoAlFondo(kFondoPagina, 9.0f - kStacco),
        {C("OLOCA")});
    add(K::ListaAgenzia, A::Agenzie, kLista, TimesN(10), 2.5f, 19.0f, FinoA(kListaDestro), {C("ORAG")});
    add(K::ListaPartitaIva, A::Agenzie, kLista, TimesN(10), 2.5f, 19.5f, FinoAlFondo(kListaFondo, 23.0f - kStacco),
        {C("OPIVA")});

    // ---- A customer ----
    // The natural person who declares for himself.
    add(K::DpfNome, A::Anagrafe, kDPF, ArialN(10), 3.2f, 7.5f, {}, nomeECodice());
    add(K::DpfNascita, A::Anagrafe, kDPF, ArialN(10), 2.2f, 8.0f, {}, nascita());
    add(K::DpfResidenza, A::Anagrafe, kDPF, ArialN(10), 2.9f, 8.5f, {}, residenza());
    add(K::DpfDocumento, A::Anagrafe, kDPF, ArialN(10), 2.9f, 9.0f, FinoAlFondo(Sopra(9.75f, 8)), documentoIdentita());
    add(K::DpfFondi, A::Anagrafe, kDPF, ArialN(10), 7.0f, 18.5f, FinoAlFondo(Sopra(19.4f, 8)), {M("APEPOF")}, pep);
    add(K::DpfFirma, A::Anagrafe, kDPF, ArialN(10), 13.7f, 27.0f, FinoAlFondo(27.85f), {C(kFirma)}, firmaPropria);
    // The signatory of a legal person (any customer may be one).
    add(K::DpgFirmatarioNome, A::Anagrafe, kDPG, ArialN(10), 3.2f, 7.5f, {}, nomeECodice());
    add(K::DpgFirmatarioNascita, A::Anagrafe, kDPG, ArialN(10), 2.2f, 8.0f, {}, nascita());
    add(K::DpgFirmatarioResidenza, A::Anagrafe, kDPG, ArialN(10), 2.9f, 8.5f, {}, residenza());
    add(K::DpgFirmatarioDocumento, A::Anagrafe, kDPG, ArialN(10), 2.9f, 9.0f, FinoAlFondo(Sopra(9.55f, 7)),
        documentoIdentita());
    add(K::DpgFirmatarioFondi, A::Anagrafe, kDPG, ArialN(10), 7.0f, 15.2f, FinoAlFondo(Sopra(16.0f, 10)),
        {M("APEPOF")}, pep);
    // The legal person.
    add(K::DpgSocieta, A::Anagrafe, kDPG, ArialN(10), 1.2f, 10.5f, {}, {C("ARAG")});
    add(K::DpgPartitaIva, A::Anagrafe, kDPG, ArialN(10), 1.2f, 11.0f, {}, {F("Partita Iva "), C("ACF")});
    add(K::DpgSede, A::Anagrafe, kDPG, ArialN(10), 1.2f, 11.5f, FinoAlFondo(Sopra(12.08f, 7)),
        residenza({F("Sede Legale ")}));
    add(K::DpgLegame, A::Anagrafe, kDPG, ArialN(10), 2.8f, 12.5f, {}, {C("AFIRLEGAME")});
    add(K::DpgDocumentiPoteri, A::Anagrafe, kDPG, ArialN(10), 6.3f, 13.0f, FinoAlFondo(Sopra(13.55f, 7)),
        {C("AFIRVISURA"), F(", "), C("AFIRCERT")}, poteri);
    add(K::DpgSocietaFrase, A::Anagrafe, kDPG, ArialN(10), 1.2f, 23.9f, {},
        {F("Che la persona Giuridica "), M("ARAG")}, senzaTitolari);
    add(K::DpgSocietaFraseTitolari, A::Anagrafe, kDPG, ArialN(10), 1.2f, 27.0f, {},
        {F("Che la persona Giuridica "), M("ARAG")}, conTitolari);
    add(K::DpgFirma, A::Anagrafe, kDPG, ArialN(10), 13.7f, 28.0f, FinoAlFondo(28.85f), {C(kFirma)},
        giuridicaSenzaTitolari);
    add(K::DpgFirmaTitolari, A::Anagrafe, kDPG, ArialN(10), 13.7f, 27.2f, FinoAlFondo(28.05f), {C(kFirma)},
        giuridicaConTitolari);
    // A beneficial owner of a legal person (any customer may be one): the
    // first owner's block; the second and third print 5 and 10 cm lower,
    // each above the next, the third above the template's closing words.
    add(K::DpgTitolareNome, A::Anagrafe, kDPG, ArialN(12), 1.2f, 5.0f, {}, nomeECodice(Modo::Maiuscolo));
    add(K::DpgTitolareNascita, A::Anagrafe, kDPG, ArialN(10), 5.7f, 5.5f, {}, nascita());
    add(K::DpgTitolareResidenza, A::Anagrafe, kDPG, ArialN(10), 2.9f, 6.0f, {}, residenza());
    add(K::DpgTitolareDocumento, A::Anagrafe, kDPG, ArialN(10), 2.9f, 6.5f, FinoAlFondo(Sopra(7.5f, 10)),
        documentoIdentita(), documento);
    add(K::DpgTitolareFondi, A::Anagrafe, kDPG, ArialN(10), 4.2f, 8.0f, FinoAlFondo(Sopra(9.0f, 10)),
        {M("APEPOF"), F(" "), M("APEPRIS")}, pep);
    add(K::DpgTitolareFondiUltimo, A::Anagrafe, kDPG, ArialN(10), 4.2f, 18.0f, FinoAlFondo(Sopra(18.8f, 8)),
        {M("APEPOF"), F(" "), M("APEPRIS")}, pep);
    // The proxy (any customer may be one), and the natural person he
    // represents.
    add(K::DpfpProcuratoreNome, A::Anagrafe, kDPFP, ArialN(12), 3.2f, 7.0f, {}, {C("ARAG")});
    add(K::DpfpProcuratoreCf, A::Anagrafe, kDPFP, ArialN(10), 3.2f, 7.5f, {}, {C("ACF")});
    add(K::DpfpProcuratoreNascita, A::Anagrafe, kDPFP, ArialN(10), 2.2f, 8.0f, {}, nascita());
    add(K::DpfpProcuratoreResidenza, A::Anagrafe, kDPFP, ArialN(10), 2.9f, 8.5f, {}, residenza());
    add(K::DpfpProcuratoreDocumento, A::Anagrafe, kDPFP, ArialN(10), 2.9f, 9.0f, FinoAlFondo(Sopra(9.55f, 7)),
        documentoIdentita());
    add(K::DpfpProcuratoreFondi, A::Anagrafe, kDPFP, ArialN(10), 7.0f, 18.5f, FinoAlFondo(Sopra(19.25f, 8)),
        {C("APEPOF")}, pep);
    add(K::DpfpNome, A::Anagrafe, kDPFP, ArialN(12), 1.2f, 10.5f, {}, {C("ARAG")}, ConProcura);
    add(K::DpfpCf, A::Anagrafe, kDPFP, ArialN(10), 3.2f, 11.0f, {}, {C("ACF")}, ConProcura);
    add(K::DpfpNascita, A::Anagrafe, kDPFP, ArialN(10), 2.2f, 11.5f, {}, nascita(), ConProcura);
    add(K::DpfpResidenza, A::Anagrafe, kDPFP, ArialN(10), 2.9f, 12.0f, {}, residenza(), ConProcura);
    add(K::DpfpDocumento, A::Anagrafe, kDPFP, ArialN(10), 2.9f, 12.5f, FinoAlFondo(Sopra(13.08f, 7)),
        documentoIdentita(), ConProcura);
    add(K::DpfpLegame, A::Anagrafe, kDPFP, ArialN(10), 2.8f, 13.5f, {}, {C("AFIRLEGAME")}, ConProcura);
    add(K::DpfpDocumentiPoteri, A::Anagrafe, kDPFP, ArialN(10), 6.3f, 14.0f, FinoAlFondo(Sopra(14.75f, 8)),
        {C("AFIRVISURA"), F(",  "), C("AFIRCERT")}, ConProcura);
    add(K::DpfpFirmaProcura, A::Anagrafe, kDPFP, ArialN(8), 12.0f, 27.0f, FinoAlFondo(27.85f), {C(kFirma)},
        ConProcura);
    add(K::DpfpFirma, A::Anagrafe, kDPFP, ArialN(10), 13.7f, 27.0f, FinoAlFondo(27.85f), {C(kFirma)}, senzaProcura);
    // The risk sheet: without an owner the customer may take the lines down
    // to the operation.
    add(K::SarCliente, A::Anagrafe, kSAR, TimesN(12), 3.5f, 4.0f, FinoAlFondo(Sopra(5.5f, 14)),
        {C("ACOD"), F(" "), C("ARAG")}, senzaPrimoTitolare);
    add(K::SarClienteConTitolare, A::Anagrafe, kSAR, TimesN(12), 3.5f, 4.0f, {}, {C("ACOD"), F(" "), C("ARAG")},
        primoTitolare);
    add(K::SarTitolare, A::Anagrafe, kSAR, TimesN(12), 3.5f, 4.5f, FinoAlFondo(Sopra(5.5f, 14)),
        {C("ACDTIT1"), F(" "), C("ACDTIT1D")}, primoTitolare);
    const K risposte[] = {K::SarRisposta1, K::SarRisposta2, K::SarRisposta3, K::SarRisposta4, K::SarRisposta5};
    const K punti[] = {K::SarPunti1, K::SarPunti2, K::SarPunti3, K::SarPunti4, K::SarPunti5};
    static const char *const kRisposte[] = {"ARA01", "ARA02", "ARA03", "ARA04", "ARA05"};
    static const char *const kPunti[] = {"ARA01V", "ARA02V", "ARA03V", "ARA04V", "ARA05V"};
    for (int a = 0; a < 5; ++a) {
        const float y = 10.0f + 0.5f * static_cast<float>(a);
        add(risposte[a], A::Anagrafe, kSAR, TimesN(12), 7.2f, y, FinoA(kColonnaPunti), {RM(kRisposte[a])});
        add(punti[a], A::Anagrafe, kSAR, TimesN(12), 19.2f, y, {}, {RM(kPunti[a])});
    }
    // The covers and the document list.
    add(K::FcNome, A::Anagrafe, kFC, TimesN(14), 2.0f, 20.0f, Righe(2, 0.5f), {C("ARAG")});
    add(K::FcFirmatario, A::Anagrafe, kFC, ArialN(12), 7.0f, 21.0f, {}, {C("ARAG")});
    // Down to the rule above the operation's band.
    add(K::FcTitolare, A::Anagrafe, kFC, ArialN(12), 7.0f, 21.5f, FinoAlFondo(22.95f), {C("ACDTIT1D")},
        nomePrimoTitolare);
    // The codes end where the template's box for them does.
    add(K::TolveCodice, A::Anagrafe, kFC, TimesN(14), 5.3f, 26.2f, FinoA(5.3f + 2.6f), {C("ACOD")});
    add(K::TolveTitolareCodice, A::Anagrafe, kFC, TimesN(14), 7.4f, 27.0f, FinoA(7.4f + 2.6f), {C("ACDTIT1")});
    add(K::TolveNome, A::Anagrafe, kFC, TimesN(14), 3.5f, 27.8f, {}, {C("ARAG")});
    add(K::TolveTitolare, A::Anagrafe, kFC, TimesN(14), 5.7f, 28.5f, FinoAlFondo(kFondoPagina), {C("ACDTIT1D")});
    add(K::ListaCliente, A::Anagrafe, kLista, ArialN(12), 3.0f, 3.0f, FinoAlFondo(Sopra(4.8f, 8), kListaDestro),
        {C("ARAG")});

    // ---- The operation ----
    add(K::DpfDescrizione, A::Operazioni, kDPF, ArialN(10), 1.2f, 13.5f, {}, {C("OPDES")});
    add(K::DpfNatura, A::Operazioni, kDPF, ArialN(10), 5.0f, 16.0f, {}, {M("OPNATURA")});
    add(K::DpfScopo, A::Operazioni, kDPF, ArialN(10), 5.0f, 16.5f, FinoAlFondo(Sopra(17.1f, 7.5f)), {M("OPSCOPO")});
    add(K::DpgDescrizione, A::Operazioni, kDPG, ArialN(10), 3.5f, 16.0f, {}, {M("OPDES")});
    add(K::DpgNatura, A::Operazioni, kDPG, ArialN(10), 3.5f, 17.0f, {}, {M("OPNATURA")});
    add(K::DpgScopo, A::Operazioni, kDPG, ArialN(10), 3.5f, 17.5f, FinoAlFondo(kRegolaTitolarita - 0.02f),
        {M("OPSCOPO")});
    add(K::DpfpNatura, A::Operazioni, kDPFP, ArialN(10), 3.5f, 21.5f, {}, {M("OPNATURA")});
    add(K::DpfpScopo, A::Operazioni, kDPFP, ArialN(10), 3.5f, 22.0f, FinoAlFondo(Sopra(22.75f, 8)), {M("OPSCOPO")});
    add(K::SarDescrizione, A::Operazioni, kSAR, TimesN(14), 3.5f, 5.5f, {}, {C("OPDES")});
    add(K::SarNatura, A::Operazioni, kSAR, TimesN(10), 3.5f, 6.0f, {}, {M("OPNATURA")});
    add(K::SarScopo, A::Operazioni, kSAR, TimesN(10), 3.5f, 6.5f, FinoAlFondo(Sopra(7.25f, 7.5f)), {M("OPSCOPO")});
    add(K::FcNumero, A::Operazioni, kFC, ArialN(12), 2.0f, 24.5f, FinoA(4.0f - kStacco), {C("OPNUM")});
    add(K::FcDescrizione, A::Operazioni, kFC, ArialN(12), 4.0f, 24.5f, FinoAlFondo(Sopra(25.7f, 7.5f)),
        {C("OPDES")});
    add(K::TolveNumero, A::Operazioni, kFC, TimesN(14), 6.0f, 24.5f, FinoA(6.0f + 2.4f), {C("OPNUM")});

    // ---- A collaborator, as the print dialog shows it ----
    add(K::SarCollaboratore, A::Collaboratori, kSAR, TimesN(10), 3.8f, 24.5f, FinoAlFondo(Sopra(26.1f, 10)),
        {C("CCOD"), F(" "), C("CNOME"), F(" - Codice Fiscale  "), C("CCF")});
    add(K::TolveCollaboratoreCodice, A::Collaboratori, kFC, TimesN(10), 2.5f, 3.1f, FinoA(2.5f + 2.5f),
        {C("CCOD")});
    add(K::TolveCollaboratoreNome, A::Collaboratori, kFC, TimesN(10), 4.2f, 3.8f,
        FinoAlFondo(Sopra(4.5f, 10), 13.0f - kStacco), {C("CNOME")});
    add(K::TolveCollaboratoreCf, A::Collaboratori, kFC, TimesN(10), 14.2f, 3.8f, FinoAlFondo(Sopra(4.5f, 10)),
        {C("CCF")});
    add(K::TolveCollaboratoreData, A::Collaboratori, kFC, TimesN(10), 3.5f, 4.5f, FinoAlFondo(Sopra(5.5f, 8)),
        {C("CDATA")});

    // ---- A risk table's row, and the document list's date ----
    add(K::SarRispostaRischio, A::Rischi, kSAR, TimesN(12), 7.2f, 14.7f, FinoA(kColonnaPunti), {RM("TRDES")});
    add(K::SarPuntiRischio, A::Rischi, kSAR, TimesN(12), 19.2f, 14.7f, {}, {RM("TRVAL")});
    add(K::ListaAggiornamento, A::Fascicolo, kLista, TimesN(10), 26.0f, 19.5f,
        FinoAlFondo(kListaFondo, kListaDestro), {C("DOCFUAGG")});
    return t;
}

// The columns a text is made of: its fields, and for the values that are
// not columns the columns they come from.
std::vector<std::string_view> colonneDi(const Testo &t)
{
    std::vector<std::string_view> r;
    auto metti = [&r](std::string_view c) {
        if (std::find(r.begin(), r.end(), c) == r.end())
            r.push_back(c);
    };
    for (const Parte &p : t.parti) {
        if (!p.campo)
            continue;
        if (p.testo == kFirma) {
            metti("ARAG");
            metti("ACDFIRD");
        } else if (p.testo == kDescrizioneDocumento) {
            metti("ADOCTP");
        } else if (p.testo != kDataStampa) {
            metti(p.testo);
        }
    }
    return r;
}

bool contiene(const Testo &t, std::string_view colonna)
{
    const auto c = colonneDi(t);
    return std::find(c.begin(), c.end(), colonna) != c.end();
}

bool stampaPer(const Testo &t, const Valori &v)
{
    return !t.vale || t.vale(v);
}

// The value without its last n characters.
std::string senzaUltimi(const std::string &s, std::size_t n)
{
    const std::size_t len = vb::Len(s);
    return n >= len ? std::string() : vb::Left(s, len - n);
}

// The value with n more characters of its own kind: its own characters
// again, from its first (capital letters for an empty value).
std::string conAltri(const std::string &s, std::size_t n)
{
    const std::string base = vb::Trim(s).empty() ? std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ") : vb::Trim(s);
    const std::size_t len = vb::Len(base);
    std::string r = s;
    for (std::size_t i = 0; i < n; ++i)
        r += vb::Mid(base, i % len + 1, 1);
    return r;
}

bool entraCon(const Testo &t, Valori v, std::string_view colonna, const std::string &valoreColonna)
{
    v[std::string(colonna)] = valoreColonna;
    return Entra(t, Componi(t, v));
}

// How many characters the value must lose at its end for the text to fit
// (-1 when losing all of them is not enough).
int daTogliere(const Testo &t, const Valori &v, std::string_view colonna)
{
    const std::string &s = valore(v, colonna);
    const std::size_t len = vb::Len(s);
    for (std::size_t n = 1; n <= len; ++n)
        if (entraCon(t, v, colonna, senzaUltimi(s, n)))
            return static_cast<int>(n);
    return -1;
}

// About how many characters of its kind the value may still take.
int ancoraPer(const Testo &t, const Valori &v, std::string_view colonna)
{
    const std::string &s = valore(v, colonna);
    std::size_t sotto = 0, sopra = 8;
    while (sopra <= 1024 && entraCon(t, v, colonna, conAltri(s, sopra))) {
        sotto = sopra;
        sopra *= 2;
    }
    if (sopra > 1024)
        return static_cast<int>(sotto);
    while (sopra - sotto > 1) {
        const std::size_t m = (sotto + sopra) / 2;
        if (entraCon(t, v, colonna, conAltri(s, m)))
            sotto = m;
        else
            sopra = m;
    }
    return static_cast<int>(sotto);
}

// Whether the user changed a value: its blanks at either end and its case
// (the boxes upper-case what they hold) do not count.
bool cambiata(const Valori &nuovi, const Valori *caricati, std::string_view colonna)
{
    return !caricati || vb::UCase(vb::Trim(valore(nuovi, colonna))) != vb::UCase(vb::Trim(valore(*caricati, colonna)));
}

} // namespace

std::string FirmaDi(const std::string &ATP, const std::string &ACDFIRD, const std::string &nome)
{
    if (vb::Trim(ATP) == "PNF")
        return ACDFIRD;
    if (!ACDFIRD.empty())
        return ACDFIRD + " (per " + nome + ")";
    return vb::Trim(nome);
}

bool ConProcura(const Valori &v)
{
    return !personaGiuridica(v) && !valore(v, "ACDFIRD").empty();
}

const std::vector<Testo> &Catalogo()
{
    static const std::vector<Testo> c = costruisci();
    return c;
}

const Testo &Di(Chiave chiave)
{
    for (const Testo &t : Catalogo())
        if (t.chiave == chiave)
            return t;
    throw std::logic_error("testo stampato sconosciuto");
}

std::string Componi(const Testo &t, const Valori &v)
{
    std::string r;
    for (const Parte &p : t.parti) {
        if (!p.campo) {
            r += p.testo;
            continue;
        }
        std::string s;
        if (p.testo == kFirma && v.find(kFirma) == v.end())
            s = FirmaDi(valore(v, "ATP"), valore(v, "ACDFIRD"), valore(v, "ARAG"));
        else if (p.testo == kDataStampa && v.find(kDataStampa) == v.end())
            s = "00/00/0000";
        else
            s = valore(v, p.testo);
        if (p.modo == Modo::Rifilato || p.modo == Modo::RifilatoMaiuscolo)
            s = vb::Trim(s);
        if (p.modo == Modo::Maiuscolo || p.modo == Modo::RifilatoMaiuscolo)
            s = vb::UCase(s);
        r += s;
    }
    return r;
}

bool Entra(const Testo &t, const std::string &testo, float dy)
{
    // Most texts hold their first line at their own size.
    const std::string byte = cp1252::fromUtf8(testo);
    if (Larghezza(t.carattere.famiglia, t.carattere.stile, t.carattere.punti, byte) <= t.spazio.limite - t.x)
        return true;
    Spazio s = t.spazio;
    if (s.fondo > 0)
        s.fondo += dy;
    return !Impagina(testo, t.carattere, t.x, t.y + dy, s).oltre;
}

const std::vector<std::string_view> &Colonne(Archivio a)
{
    static const std::vector<std::string_view> agenzie = {"ORAG", "OCF", "OPIVA", "OINDI", "OCAP", "OLOCA", "OPR"};
    static const std::vector<std::string_view> anagrafe = {
        "ACOD",     "ARAG",    "ACF",       "ARINDI",    "ARLOCA",     "ARCAP",      "ARPR",     "ANASDT",
        "ANASLOCA", "ADOCTP",  "ADOCNUM",   "ADOCDT",    "ADOCAUT",    "APEPOF",     "APEPRIS",  "ACDFIRD",
        "AFIRLEGAME", "AFIRVISURA", "AFIRCERT", "ACDTIT1", "ACDTIT1D", "ARA01",    "ARA02",    "ARA03",
        "ARA04",    "ARA05",   "ARA01V",    "ARA02V",    "ARA03V",     "ARA04V",     "ARA05V"};
    static const std::vector<std::string_view> operazioni = {"OPNUM", "OPDES", "OPNATURA", "OPSCOPO"};
    static const std::vector<std::string_view> collaboratori = {"CCOD", "CNOME", "CCF", "CDATA"};
    static const std::vector<std::string_view> rischi = {"TRDES", "TRVAL"};
    static const std::vector<std::string_view> fascicolo = {"DOCFUAGG"};
    switch (a) {
    case Archivio::Agenzie: return agenzie;
    case Archivio::Anagrafe: return anagrafe;
    case Archivio::Operazioni: return operazioni;
    case Archivio::Collaboratori: return collaboratori;
    case Archivio::Rischi: return rischi;
    case Archivio::Fascicolo: return fascicolo;
    }
    return fascicolo;
}

Giudizio Giudica(Archivio a, std::string_view colonna, const Valori &v,
                 const std::vector<std::string_view> *documenti)
{
    Giudizio g;
    int ancora = -1;
    // A letter the fonts cannot print is named, whatever the room.
    const std::string carattere = testo::NonStampabile(valore(v, colonna));
    for (const Testo &t : Catalogo()) {
        if (t.archivio != a || !contiene(t, colonna) || !stampaPer(t, v))
            continue;
        if (documenti && std::find(documenti->begin(), documenti->end(), t.documento) == documenti->end())
            continue;
        if (!carattere.empty()) {
            g.stampato = true;
            g.entra = false;
            g.carattere = carattere;
            g.documento = std::string(t.documento);
            return g;
        }
        g.stampato = true;
        if (!Entra(t, Componi(t, v))) {
            const int n = daTogliere(t, v, colonna);
            if (g.entra || n < 0 || (g.inEccesso >= 0 && n > g.inEccesso)) {
                g.inEccesso = n;
                g.documento = std::string(t.documento);
            }
            g.entra = false;
            continue;
        }
        if (!g.entra)
            continue;
        const int n = ancoraPer(t, v, colonna);
        if (ancora < 0 || n < ancora) {
            ancora = n;
            g.documento = std::string(t.documento);
        }
    }
    g.ancora = g.entra ? std::max(ancora, 0) : 0;
    return g;
}

std::string MessaggioTroppoLungo(const std::string &documento, int inEccesso)
{
    if (inEccesso < 0)
        return "Il testo non entra per intero nel documento \"" + documento
               + "\" insieme agli altri dati stampati accanto: accorciare anche quelli.";
    return "Il testo non entra per intero nel documento \"" + documento + "\": accorciarlo di "
           + (inEccesso == 1 ? std::string("1 carattere.") : std::to_string(inEccesso) + " caratteri.");
}

std::optional<Rifiuto> ControllaSalvataggio(Archivio a, const Valori &nuovi, const Valori *caricati)
{
    const auto &ordine = Colonne(a);
    // A changed value holding a letter the documents' fonts cannot print.
    for (std::string_view colonna : ordine) {
        if (!cambiata(nuovi, caricati, colonna))
            continue;
        const std::string carattere = testo::NonStampabile(valore(nuovi, colonna));
        if (carattere.empty())
            continue;
        for (const Testo &t : Catalogo())
            if (t.archivio == a && contiene(t, colonna) && stampaPer(t, nuovi))
                return Rifiuto{std::string(colonna), std::string(t.documento), 0,
                               testo::MessaggioCarattere(carattere) + ".", carattere};
    }
    // For each value to shorten, the most it must lose over the texts it
    // makes too long (-1: shortening it alone is not enough), and where.
    std::vector<std::optional<std::pair<int, std::string_view>>> peggiore(ordine.size());
    for (const Testo &t : Catalogo()) {
        if (t.archivio != a || !stampaPer(t, nuovi))
            continue;
        const std::vector<std::string_view> colonne = colonneDi(t);
        std::vector<std::size_t> cambiate;
        for (std::size_t i = 0; i < ordine.size(); ++i)
            if (std::find(colonne.begin(), colonne.end(), ordine[i]) != colonne.end() &&
                cambiata(nuovi, caricati, ordine[i]))
                cambiate.push_back(i);
        // A text made only of values as loaded never blocks the save.
        if (cambiate.empty())
            continue;
        if (Entra(t, Componi(t, nuovi)))
            continue;
        // The values loaded as stored beside the changed ones (an imported
        // name too long to print, say) never block it either: the changed
        // values are judged as if those were not there.
        Valori senza = nuovi;
        for (std::string_view c : colonne)
            if (!cambiata(nuovi, caricati, c))
                senza[std::string(c)].clear();
        if (Entra(t, Componi(t, senza)))
            continue;
        // The value to shorten: the first changed one whose shortening alone
        // lets the text print whole.
        std::size_t scelta = cambiate.front();
        int n = -1;
        for (std::size_t i : cambiate) {
            const int k = daTogliere(t, senza, ordine[i]);
            if (k >= 0) {
                scelta = i;
                n = k;
                break;
            }
        }
        auto &p = peggiore[scelta];
        if (!p || (p->first >= 0 && (n < 0 || n > p->first)))
            p = std::make_pair(n, t.documento);
    }
    for (std::size_t i = 0; i < ordine.size(); ++i) {
        if (!peggiore[i])
            continue;
        const auto &[n, documento] = *peggiore[i];
        return Rifiuto{std::string(ordine[i]), std::string(documento), n,
                       MessaggioTroppoLungo(std::string(documento), n)};
    }
    return std::nullopt;
}

std::string_view NomeColonna(std::string_view colonna)
{
    static const std::pair<std::string_view, std::string_view> nomi[] = {
        {"ORAG", "ragione sociale"},
        {"OCF", "codice fiscale"},
        {"OPIVA", "partita IVA"},
        {"OINDI", "indirizzo"},
        {"OCAP", "CAP"},
        {"OLOCA", "località"},
        {"OPR", "provincia"},
        {"ACOD", "codice"},
        {"ARAG", "nome"},
        {"ACF", "codice fiscale"},
        {"ARINDI", "indirizzo"},
        {"ARLOCA", "località"},
        {"ARCAP", "CAP"},
        {"ARPR", "provincia"},
        {"ANASDT", "data di nascita"},
        {"ANASLOCA", "luogo di nascita"},
        {"ADOCTP", "tipo di documento"},
        {"ADOCNUM", "numero del documento"},
        {"ADOCDT", "data di rilascio"},
        {"ADOCAUT", "autorità di rilascio"},
        {"APEPOF", "origine dei fondi"},
        {"APEPRIS", "origine dei fondi, risposta dettagliata"},
        {"ACDFIRD", "nome del firmatario"},
        {"AFIRLEGAME", "tipo di legame"},
        {"AFIRVISURA", "visure / procure"},
        {"AFIRCERT", "certificati"},
        {"ACDTIT1", "codice del titolare effettivo"},
        {"ACDTIT1D", "nome del titolare effettivo"},
        {"OPNUM", "numero"},
        {"OPDES", "descrizione"},
        {"OPNATURA", "natura"},
        {"OPSCOPO", "scopo"},
        {"CCOD", "codice"},
        {"CNOME", "nome"},
        {"CCF", "codice fiscale"},
        {"CDATA", "data incarico"},
        {"TRDES", "risposta"},
        {"TRVAL", "punteggio"},
        {"DOCFUAGG", "ultimo aggiornamento"},
    };
    for (const auto &[c, n] : nomi)
        if (c == colonna)
            return n;
    if (colonna.size() >= 5 && colonna.substr(0, 3) == "ARA")
        return colonna.back() == 'V' ? "punteggio di rischio" : "risposta di rischio";
    return colonna;
}

std::vector<std::string> NonStampabili(Archivio a, const Valori &v)
{
    const auto &ordine = Colonne(a);
    std::vector<bool> troppo(ordine.size(), false);
    // Values holding a letter the documents' fonts cannot print.
    for (std::size_t i = 0; i < ordine.size(); ++i) {
        if (testo::NonStampabile(valore(v, ordine[i])).empty())
            continue;
        for (const Testo &t : Catalogo())
            if (t.archivio == a && contiene(t, ordine[i]) && stampaPer(t, v)) {
                troppo[i] = true;
                break;
            }
    }
    for (const Testo &t : Catalogo()) {
        if (t.archivio != a || !stampaPer(t, v) || Entra(t, Componi(t, v)))
            continue;
        // The value that makes the text too long: the first whose shortening
        // alone lets it print whole, else the text's first value.
        const auto colonne = colonneDi(t);
        std::size_t scelta = ordine.size();
        for (std::size_t i = 0; i < ordine.size(); ++i) {
            if (std::find(colonne.begin(), colonne.end(), ordine[i]) == colonne.end())
                continue;
            if (scelta == ordine.size())
                scelta = i;
            if (daTogliere(t, v, ordine[i]) >= 0) {
                scelta = i;
                break;
            }
        }
        if (scelta < ordine.size())
            troppo[scelta] = true;
    }
    std::vector<std::string> r;
    for (std::size_t i = 0; i < ordine.size(); ++i)
        if (troppo[i])
            r.emplace_back(ordine[i]);
    return r;
}

Valori ValoriDi(const Anagrafe::Anagrafica &r, const std::string &descrizioneDocumento)
{
    Valori v = {
        {"ACOD", r.ACOD},         {"ATP", r.ATP},           {"ACF", r.ACF},
        {"ARAG", r.ARAG},         {"ARLOCA", r.ARLOCA},     {"ARPR", r.ARPR},
        {"ARINDI", r.ARINDI},     {"ARCAP", r.ARCAP},       {"ANASDT", r.ANASDT},
        {"ANASLOCA", r.ANASLOCA}, {"ADOCTP", r.ADOCTP},     {"ADOCNUM", r.ADOCNUM},
        {"ADOCAUT", r.ADOCAUT},   {"ADOCDT", r.ADOCDT},     {"APEP", std::to_string(r.APEP)},
        {"APEPOF", r.APEPOF},     {"APEPRIS", r.APEPRIS},   {"ACDFIR", r.ACDFIR},
        {"ACDFIRD", r.ACDFIRD},   {"AFIRLEGAME", r.AFIRLEGAME}, {"AFIRVISURA", r.AFIRVISURA},
        {"AFIRCERT", r.AFIRCERT},
    };
    for (int i = 1; i <= 3; ++i) {
        v["ACDTIT" + std::to_string(i)] = r.ACDTIT[static_cast<std::size_t>(i)];
        v["ACDTIT" + std::to_string(i) + "D"] = r.ACDTITD[static_cast<std::size_t>(i)];
    }
    for (int i = 1; i <= 5; ++i) {
        v["ARA0" + std::to_string(i)] = r.ARA[static_cast<std::size_t>(i)];
        v["ARA0" + std::to_string(i) + "V"] = r.ARAV[static_cast<std::size_t>(i)];
    }
    v[std::string(kDescrizioneDocumento)] = descrizioneDocumento;
    return v;
}

Valori ValoriDi(const Agenzie::Agenzia &r)
{
    return {{"OCOD", r.OCOD}, {"ORAG", r.ORAG}, {"OCF", r.OCF},   {"OPIVA", r.OPIVA},
            {"OINDI", r.OINDI}, {"OCAP", r.OCAP}, {"OLOCA", r.OLOCA}, {"OPR", r.OPR}};
}

Valori ValoriDi(const Operazioni::Operazione &r)
{
    return {{"OPNUM", r.OPNUM}, {"OPDES", r.OPDES}, {"OPNATURA", r.OPNATURA}, {"OPSCOPO", r.OPSCOPO}};
}

Valori ValoriDi(const Collaboratori::Collaboratore &r)
{
    return {{"CCOD", r.CCOD}, {"CNOME", r.CNOME}, {"CCF", r.CCF}, {"CDATA", r.CDATA}};
}

} // namespace vel::stampati
