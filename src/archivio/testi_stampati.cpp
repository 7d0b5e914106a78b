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

// A text (UTF-8) in Windows-1252 bytes, as the documents print it
// (cp1252::fromUtf8 after SeparatoriACapo: a character outside the code
// page, or a sequence that is not UTF-8, as '?', a stored line or paragraph
// separator as a line break, told in the same pass), into `out`: runs of ASCII copied whole. A
// character that shows nothing is measured as one the code page lacks,
// though it has a byte for the soft hyphen: no document prints either.
void inByte(std::string_view s, std::string &out)
{
    out.clear();
    out.reserve(s.size());
    cp1252::appendFromUtf8(out, s, [](std::string &o, char32_t cp) {
        if (testo::Separatore(cp)) {
            o += '\n';
            return;
        }
        const int b = testo::Ignorabile(cp) ? -1 : cp1252::fromUnicode(cp);
        o += b < 0 ? '?' : static_cast<char>(b);
    });
}

// The columns a text is made of: its fields, and for the values that are
// not columns the columns they come from.
std::vector<std::string_view> colonneDiTesto(const Testo &t)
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

// The same, worked out once for every text of the catalogue.
const std::vector<std::string_view> &colonneDi(const Testo &t)
{
    static const std::vector<std::vector<std::string_view>> indice = [] {
        std::vector<std::vector<std::string_view>> r;
        for (const Testo &x : Catalogo())
            r.push_back(colonneDiTesto(x));
        return r;
    }();
    const auto &c = Catalogo();
    if (&t >= c.data() && &t < c.data() + c.size())
        return indice[static_cast<std::size_t>(&t - c.data())];
    thread_local std::vector<std::string_view> fuori;
    fuori = colonneDiTesto(t);
    return fuori;
}

bool contiene(const Testo &t, std::string_view colonna)
{
    const auto &c = colonneDi(t);
    return std::find(c.begin(), c.end(), colonna) != c.end();
}

bool stampaPer(const Testo &t, const Valori &v)
{
    return !t.vale || t.vale(v);
}

// Values put in place of the record's own while a text is judged (a value
// shortened, or left out): few, looked up before the record's.
using Sostituti = std::vector<std::pair<std::string_view, std::string_view>>;

const std::string *cerca(const Valori &v, std::string_view nome)
{
    const auto i = v.find(nome);
    return i == v.end() ? nullptr : &i->second;
}

std::string_view valoreCon(const Valori &v, const Sostituti &s, std::string_view nome)
{
    for (auto i = s.rbegin(); i != s.rend(); ++i)
        if (i->first == nome)
            return i->second;
    return valore(v, nome);
}

// The text as it prints for the values, those of `s` in place of the
// record's.
// What a field of a text prints: its value as the text's mode gives it.
std::string testoCampo(const Parte &p, const Valori &v, const Sostituti &s)
{
    std::string x;
    if (p.testo == kFirma && !cerca(v, kFirma))
        x = FirmaDi(std::string(valoreCon(v, s, "ATP")), std::string(valoreCon(v, s, "ACDFIRD")),
                    std::string(valoreCon(v, s, "ARAG")));
    else if (p.testo == kDataStampa && !cerca(v, kDataStampa))
        x = "00/00/0000";
    else
        x = std::string(valoreCon(v, s, p.testo));
    if (p.modo == Modo::Rifilato || p.modo == Modo::RifilatoMaiuscolo)
        x = vb::Trim(x);
    if (p.modo == Modo::Maiuscolo || p.modo == Modo::RifilatoMaiuscolo)
        x = vb::UCase(x);
    return x;
}

std::string componi(const Testo &t, const Valori &v, const Sostituti &s)
{
    std::string r;
    for (const Parte &p : t.parti)
        r += p.campo ? testoCampo(p, v, s) : std::string(p.testo);
    return r;
}

// The widths of the texts of one record, summed from the widths of their
// pieces: a field's value is measured once per mode and font, whichever
// texts print it. A text whose sum holds the first line of its room prints
// whole without being composed or laid out; the imports judge every record
// this way, most of whose texts are short.
class SommeRecord {
public:
    explicit SommeRecord(const Valori &v) : v_(v)
    {
        const Indice &x = indice();
        if (somme_.size() < x.campi * kVarianti) {
            somme_.assign(x.campi * kVarianti, 0);
            giro_.assign(x.campi * kVarianti, 0);
        }
        if (++corrente_ == 0) {
            for (auto *g : {&giro_, &giroValori_, &giroByte_, &fatti_})
                std::fill(g->begin(), g->end(), 0u);
            corrente_ = 1;
        }
    }

    // True when the text `i` of the catalogue prints on its first line at
    // its own size.
    bool entraSubito(std::size_t i)
    {
        const Indice &x = indice();
        const Testo &t = Catalogo()[i];
        int64_t somma = x.fisse[i];
        const int tab = tabella(t.carattere);
        for (const auto &[parte, campo] : x.campiDi[i])
            somma += larghezza(t.parti[parte], campo, tab, t.carattere);
        return stampa::EntraInUnaRiga(somma, t.carattere, t.x, t.spazio);
    }

    // The places in Colonne(its record) of the columns text `i` is made of.
    static const std::vector<std::size_t> &colonneInOrdine(std::size_t i) { return indice().inOrdine[i]; }

    // Whether text `i` prints whole, laid out in its room; texts made of the
    // same words and fields are composed once.
    bool entra(std::size_t i)
    {
        const Indice &x = indice();
        const Testo &t = Catalogo()[i];
        const std::size_t g = x.gruppo[i];
        if (composti_.size() < x.gruppi) {
            composti_.resize(x.gruppi);
            fatti_.resize(x.gruppi);
        }
        if (fatti_[g] != corrente_) {
            std::string &testo = composti_[g];
            testo.clear();
            const auto &campi = x.campiDi[i];
            auto campo = campi.begin();
            for (std::size_t k = 0; k < t.parti.size(); ++k) {
                if (campo != campi.end() && campo->first == k) {
                    testo += byteDi(t.parti[k], campo->second);
                    ++campo;
                } else {
                    testo += x.byteFissi[i][k];
                }
            }
            fatti_[g] = corrente_;
        }
        return stampa::Entra(composti_[g], t.carattere, t.x, t.y, t.spazio);
    }

private:
    static constexpr std::size_t kVarianti = 4 * 8; // modes x fonts

    struct Indice {
        std::size_t campi = 0;
        std::vector<std::string_view> nomi;                                // per field: its column
        std::vector<int64_t> fisse;                                        // per text: its fixed words
        std::vector<std::vector<std::pair<std::size_t, std::size_t>>> campiDi; // per text: (part, field)
        std::vector<std::vector<std::size_t>> inOrdine;                    // per text: see colonneInOrdine
        std::vector<std::vector<std::string>> byteFissi;                   // per text and part: its fixed words
        std::vector<std::size_t> gruppo;                                   // per text: its words and fields
        std::size_t gruppi = 0;
    };
    static const Indice &indice()
    {
        static const Indice x = [] {
            Indice r;
            std::vector<std::string_view> nomi;
            for (const Testo &t : Catalogo()) {
                int64_t fisse = 0;
                std::vector<std::pair<std::size_t, std::size_t>> campi;
                std::vector<std::string> byteFissi(t.parti.size());
                for (std::size_t k = 0; k < t.parti.size(); ++k) {
                    const Parte &p = t.parti[k];
                    if (!p.campo) {
                        byteFissi[k] = cp1252::fromUtf8(p.testo);
                        fisse += stampa::SommaLarghezze(t.carattere, byteFissi[k]);
                        continue;
                    }
                    auto n = std::find(nomi.begin(), nomi.end(), p.testo);
                    if (n == nomi.end())
                        n = nomi.insert(nomi.end(), p.testo);
                    campi.emplace_back(k, static_cast<std::size_t>(n - nomi.begin()));
                }
                r.fisse.push_back(fisse);
                r.campiDi.push_back(std::move(campi));
                r.byteFissi.push_back(std::move(byteFissi));
                const auto &ordine = Colonne(t.archivio);
                std::vector<std::size_t> inOrdine;
                for (std::string_view c : colonneDi(t)) {
                    const auto k = std::find(ordine.begin(), ordine.end(), c);
                    if (k != ordine.end())
                        inOrdine.push_back(static_cast<std::size_t>(k - ordine.begin()));
                }
                r.inOrdine.push_back(std::move(inOrdine));
            }
            r.campi = nomi.size();
            r.nomi = std::move(nomi);
            const std::vector<Testo> &c = Catalogo();
            auto stesseParti = [](const Testo &a, const Testo &b) {
                return std::equal(a.parti.begin(), a.parti.end(), b.parti.begin(), b.parti.end(),
                                  [](const Parte &p, const Parte &q) {
                                      return p.testo == q.testo && p.campo == q.campo && p.modo == q.modo;
                                  });
            };
            for (std::size_t i = 0; i < c.size(); ++i) {
                std::size_t g = r.gruppi;
                for (std::size_t j = 0; j < i; ++j)
                    if (stesseParti(c[i], c[j])) {
                        g = r.gruppo[j];
                        break;
                    }
                if (g == r.gruppi)
                    ++r.gruppi;
                r.gruppo.push_back(g);
            }
            return r;
        }();
        return x;
    }
    static int tabella(const stampa::Carattere &c)
    {
        return (c.famiglia == stampa::Famiglia::Times ? 4 : 0) + (c.stile & 3);
    }
    int64_t larghezza(const Parte &p, std::size_t campo, int tab, const stampa::Carattere &c)
    {
        const std::size_t k = campo * kVarianti + static_cast<std::size_t>(p.modo) * 8 + static_cast<std::size_t>(tab);
        if (giro_[k] != corrente_) {
            somme_[k] = stampa::SommaLarghezze(c, byteDi(p, campo));
            giro_[k] = corrente_;
        }
        return somme_[k];
    }
    // The field's value as it prints, in Windows-1252, made once per mode.
    const std::string &byteDi(const Parte &p, std::size_t campo)
    {
        const std::size_t k = campo * 4 + static_cast<std::size_t>(p.modo);
        if (byte_.size() < indice().campi * 4) {
            byte_.resize(indice().campi * 4);
            giroByte_.assign(indice().campi * 4, 0);
        }
        if (giroByte_[k] != corrente_) {
            const std::string x = testoDi(p, campo);
            if (std::any_of(x.begin(), x.end(), [](char ch) { return static_cast<unsigned char>(ch) >= 0x80; }))
                inByte(x, byte_[k]);
            else
                byte_[k] = x;
            giroByte_[k] = corrente_;
        }
        return byte_[k];
    }

    // testoCampo, the value read once for every text that prints it.
    std::string testoDi(const Parte &p, std::size_t campo)
    {
        if (p.testo == kFirma || p.testo == kDataStampa)
            return testoCampo(p, v_, {});
        if (valori_.size() < indice().campi) {
            valori_.assign(indice().campi, nullptr);
            giroValori_.assign(indice().campi, 0);
        }
        const std::string *&x = valori_[campo];
        if (giroValori_[campo] != corrente_) {
            x = &valore(v_, p.testo);
            giroValori_[campo] = corrente_;
        }
        std::string r = *x;
        if (p.modo == Modo::Rifilato || p.modo == Modo::RifilatoMaiuscolo)
            r = vb::Trim(r);
        if (p.modo == Modo::Maiuscolo || p.modo == Modo::RifilatoMaiuscolo)
            r = vb::UCase(r);
        return r;
    }

    const Valori &v_;
    // The record's pieces, kept from one record to the next (their memory
    // with them); a piece counts for the record whose round made it.
    static thread_local std::vector<const std::string *> valori_;
    static thread_local std::vector<uint32_t> giroValori_;
    static thread_local std::vector<std::string> byte_;
    static thread_local std::vector<uint32_t> giroByte_;
    static thread_local std::vector<std::string> composti_;
    static thread_local std::vector<uint32_t> fatti_;
    static thread_local std::vector<int64_t> somme_;
    static thread_local std::vector<uint32_t> giro_;
    static thread_local uint32_t corrente_;
};
thread_local std::vector<const std::string *> SommeRecord::valori_;
thread_local std::vector<uint32_t> SommeRecord::giroValori_;
thread_local std::vector<std::string> SommeRecord::byte_;
thread_local std::vector<uint32_t> SommeRecord::giroByte_;
thread_local std::vector<std::string> SommeRecord::composti_;
thread_local std::vector<uint32_t> SommeRecord::fatti_;
thread_local std::vector<int64_t> SommeRecord::somme_;
thread_local std::vector<uint32_t> SommeRecord::giro_;
thread_local uint32_t SommeRecord::corrente_ = 0;

bool entraCon(const Testo &t, const Valori &v, const Sostituti &s)
{
    return Entra(t, componi(t, v, s));
}

// What leaves a column out of a text: its value empty, and for the document
// type the description that prints for it.
void lascia(Sostituti &s, std::string_view colonna)
{
    s.emplace_back(colonna, std::string_view());
    if (colonna == "ADOCTP")
        s.emplace_back(kDescrizioneDocumento, std::string_view());
}

// The offsets at which the characters of a UTF-8 text begin, and its end.
std::vector<std::size_t> inizi(std::string_view s)
{
    std::vector<std::size_t> r;
    for (std::size_t i = 0; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80)
            r.push_back(i);
    r.push_back(s.size());
    return r;
}

// How many characters the value must lose at its end for the text to fit
// (-1 when losing all of them is not enough), found by halving: the fewest
// that let it fit, one fewer does not.
int daTogliere(const Testo &t, const Valori &v, Sostituti s, std::string_view colonna)
{
    const std::string valoreColonna(valoreCon(v, s, colonna));
    const std::vector<std::size_t> pos = inizi(valoreColonna);
    const std::size_t len = pos.size() - 1;
    s.emplace_back(colonna, std::string_view());
    auto entraSenza = [&](std::size_t n) {
        s.back().second = std::string_view(valoreColonna).substr(0, pos[len - std::min(n, len)]);
        return entraCon(t, v, s);
    };
    if (len == 0 || !entraSenza(len))
        return -1;
    // Fits without `sopra` characters, not without `sotto`.
    std::size_t sotto = 0, sopra = len;
    while (sopra - sotto > 1) {
        const std::size_t m = sotto + (sopra - sotto) / 2;
        (entraSenza(m) ? sopra : sotto) = m;
    }
    return static_cast<int>(sopra);
}

// About how many characters of its kind the value may still take: its own
// characters again, from its first (capital letters for an empty value).
int ancoraPer(const Testo &t, const Valori &v, Sostituti s, std::string_view colonna)
{
    const std::string valoreColonna(valoreCon(v, s, colonna));
    const std::string rifilato = vb::Trim(valoreColonna);
    const std::string base = rifilato.empty() ? std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ") : rifilato;
    const std::vector<std::size_t> pos = inizi(base);
    const std::size_t lenBase = pos.size() - 1;
    std::string altri = valoreColonna;
    s.emplace_back(colonna, std::string_view());
    auto entraCon_ = [&](std::size_t n) {
        altri.resize(valoreColonna.size());
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t k = i % lenBase;
            altri.append(base, pos[k], pos[k + 1] - pos[k]);
        }
        s.back().second = altri;
        return entraCon(t, v, s);
    };
    std::size_t sotto = 0, sopra = 8;
    while (sopra <= 1024 && entraCon_(sopra)) {
        sotto = sopra;
        sopra *= 2;
    }
    if (sopra > 1024)
        return static_cast<int>(sotto);
    while (sopra - sotto > 1) {
        const std::size_t m = (sotto + sopra) / 2;
        (entraCon_(m) ? sotto : sopra) = m;
    }
    return static_cast<int>(sotto);
}

// Whether the user changed a value: its blanks at either end and its case
// (the boxes upper-case what they hold) do not count.
bool cambiata(const Valori &nuovi, const Valori *caricati, std::string_view colonna)
{
    if (!caricati)
        return true;
    const std::string &a = valore(nuovi, colonna);
    const std::string &b = valore(*caricati, colonna);
    return a != b && vb::UCase(vb::Trim(a)) != vb::UCase(vb::Trim(b));
}

// The values a changed value of the text is judged beside: the record's,
// as the documents print them; but where the values loaded and left as
// they were already do not print by themselves (the changed ones left out:
// a value stored so before, which never blocks a save), without those.
// Nothing to leave out for a new record, or a text none of whose values
// changed.
Sostituti accanto(const Testo &t, const Valori &nuovi, const Valori *caricati)
{
    Sostituti s;
    if (!caricati)
        return s;
    const auto &colonne = colonneDi(t);
    Sostituti senzaCambiate;
    bool cambiate = false;
    for (std::string_view c : colonne)
        if (cambiata(nuovi, caricati, c)) {
            cambiate = true;
            lascia(senzaCambiate, c);
        }
    if (!cambiate || entraCon(t, nuovi, senzaCambiate))
        return s;
    for (std::string_view c : colonne)
        if (!cambiata(nuovi, caricati, c))
            lascia(s, c);
    return s;
}

// The width at the floor, in centimetres, of what a column prints in a text
// (for the document type, its description).
float larghezzaIn(const Testo &t, const Valori &v, std::string_view colonna)
{
    thread_local std::string byte;
    inByte(valore(v, colonna == "ADOCTP" ? kDescrizioneDocumento : colonna), byte);
    return Larghezza(t.carattere.famiglia, t.carattere.stile, std::min(t.carattere.punti, kCorpoMinimo), byte);
}

// The columns whose values make a text too long: those that take more than
// their fair part of its room. The room (its lines at the floor, less the
// fixed words) is shared among the values that are not empty, the narrower
// first: a value narrower than an equal part of what is left keeps its
// width and leaves the rest to the others; the values wider than their part
// are named. Then, until the text prints without those named, the widest of
// the others too (words wrapped at blanks leave some of the room unused). An
// empty value is never named.
std::vector<std::string_view> responsabili(const Testo &t, const Valori &v, const std::vector<std::string_view> &ordine)
{
    const auto &colonne = colonneDi(t);
    const float minimo = std::min(t.carattere.punti, kCorpoMinimo);
    std::vector<std::pair<float, std::string_view>> perLarghezza;
    for (std::string_view c : ordine)
        if (std::find(colonne.begin(), colonne.end(), c) != colonne.end() &&
            !vb::Trim(valore(v, c == "ADOCTP" ? kDescrizioneDocumento : c)).empty())
            perLarghezza.emplace_back(larghezzaIn(t, v, c), c);
    std::stable_sort(perLarghezza.begin(), perLarghezza.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    float resto = Capienza(t.carattere, t.x, t.y, t.spazio);
    for (const Parte &p : t.parti)
        if (!p.campo)
            resto -= Larghezza(t.carattere.famiglia, t.carattere.stile, minimo, cp1252::fromUtf8(p.testo));
    std::vector<std::string_view> r;
    Sostituti s;
    std::size_t i = 0;
    for (; i < perLarghezza.size(); ++i) {
        const float parte = resto / static_cast<float>(perLarghezza.size() - i);
        if (perLarghezza[i].first > parte)
            break;
        resto -= perLarghezza[i].first;
    }
    for (std::size_t k = i; k < perLarghezza.size(); ++k) {
        r.push_back(perLarghezza[k].second);
        lascia(s, perLarghezza[k].second);
    }
    for (std::size_t k = i; k-- > 0;) {
        if (!r.empty() && entraCon(t, v, s))
            break;
        r.push_back(perLarghezza[k].second);
        lascia(s, perLarghezza[k].second);
    }
    return r;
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
    return componi(t, v, {});
}

bool Entra(const Testo &t, const std::string &testo, float dy)
{
    Spazio s = t.spazio;
    if (s.fondo > 0)
        s.fondo += dy;
    // Plain ASCII is its own Windows-1252.
    const auto altro = std::find_if(testo.begin(), testo.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    if (altro == testo.end())
        return stampa::Entra(testo, t.carattere, t.x, t.y + dy, s);
    thread_local std::string byte;
    inByte(testo, byte);
    return stampa::Entra(byte, t.carattere, t.x, t.y + dy, s);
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

namespace {

// Giudica over the texts `scelto` takes.
Giudizio giudica(Archivio a, std::string_view colonna, const Valori &v, const Valori *caricati,
                 const std::function<bool(const Testo &)> &scelto)
{
    Giudizio g;
    int ancora = -1;
    // A letter the fonts cannot print is named, whatever the room.
    const std::string carattere = testo::NonStampabile(valore(v, colonna));
    // A changed value is judged beside the others as the save judges it; one
    // loaded and left as it was, as the documents print it.
    const bool cambiato = caricati && cambiata(v, caricati, colonna);
    for (const Testo &t : Catalogo()) {
        if (t.archivio != a || !contiene(t, colonna) || !stampaPer(t, v) || !scelto(t))
            continue;
        if (!carattere.empty()) {
            g.stampato = true;
            g.entra = false;
            g.carattere = carattere;
            g.documento = std::string(t.documento);
            return g;
        }
        g.stampato = true;
        const Sostituti s = cambiato ? accanto(t, v, caricati) : Sostituti{};
        if (!entraCon(t, v, s)) {
            const int n = daTogliere(t, v, s, colonna);
            if (g.entra || n < 0 || (g.inEccesso >= 0 && n > g.inEccesso)) {
                g.inEccesso = n;
                g.documento = std::string(t.documento);
            }
            g.entra = false;
            continue;
        }
        if (!g.entra)
            continue;
        const int n = ancoraPer(t, v, s, colonna);
        if (ancora < 0 || n < ancora) {
            ancora = n;
            g.documento = std::string(t.documento);
        }
    }
    g.ancora = g.entra ? std::max(ancora, 0) : 0;
    return g;
}

} // namespace

Giudizio Giudica(Archivio a, std::string_view colonna, const Valori &v,
                 const std::vector<std::string_view> *documenti, const Valori *caricati)
{
    return giudica(a, colonna, v, caricati, [documenti](const Testo &t) {
        return !documenti || std::find(documenti->begin(), documenti->end(), t.documento) != documenti->end();
    });
}

Giudizio Giudica(Archivio a, std::string_view colonna, const Valori &v, const std::vector<Chiave> &testi)
{
    return giudica(a, colonna, v, nullptr, [&testi](const Testo &t) {
        return std::find(testi.begin(), testi.end(), t.chiave) != testi.end();
    });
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
        const auto &colonne = colonneDi(t);
        std::vector<std::size_t> cambiate;
        for (std::size_t i = 0; i < ordine.size(); ++i)
            if (std::find(colonne.begin(), colonne.end(), ordine[i]) != colonne.end() &&
                cambiata(nuovi, caricati, ordine[i]))
                cambiate.push_back(i);
        // A text made only of values as loaded never blocks the save.
        if (cambiate.empty())
            continue;
        // The changed values beside the others, as the documents print
        // them (without those loaded as stored where these alone already
        // do not print): as the line under their boxes judges them.
        const Sostituti s = accanto(t, nuovi, caricati);
        if (entraCon(t, nuovi, s))
            continue;
        // The value to shorten: the first changed one whose shortening alone
        // lets the text print whole.
        std::size_t scelta = cambiate.front();
        int n = -1;
        for (std::size_t i : cambiate) {
            if (vb::Len(valore(nuovi, ordine[i])) == 0)
                continue;
            Sostituti senza = s;
            senza.emplace_back(ordine[i], std::string_view());
            if (entraCon(t, nuovi, senza)) {
                scelta = i;
                n = daTogliere(t, nuovi, s, ordine[i]);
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
                       MessaggioTroppoLungo(std::string(documento), n), {}};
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

Esame Esamina(Archivio a, const Valori &v)
{
    const auto &ordine = Colonne(a);
    Esame e;
    std::vector<bool> troppo(ordine.size(), false);
    // Values holding a letter the documents' fonts cannot print.
    for (std::string_view colonna : ordine) {
        std::string carattere = testo::NonStampabile(valore(v, colonna));
        if (carattere.empty())
            continue;
        for (const Testo &t : Catalogo())
            if (t.archivio == a && contiene(t, colonna) && stampaPer(t, v)) {
                e.caratteri.emplace_back(std::string(colonna), std::move(carattere));
                break;
            }
    }
    // The values that make a text too long. Whether it prints is all that is
    // worked out here: by how much to shorten them is said where it is
    // shown (the line under a box, the save, the refused document).
    SommeRecord somme(v);
    const std::vector<Testo> &catalogo = Catalogo();
    // Whether the texts print for this record, by the rule they share.
    std::vector<std::pair<bool (*)(const Valori &), bool>> regole;
    auto stampa = [&](const Testo &t) {
        if (!t.vale)
            return true;
        for (const auto &[r, esito] : regole)
            if (r == t.vale)
                return esito;
        regole.emplace_back(t.vale, t.vale(v));
        return regole.back().second;
    };
    // A text whose values are all named already (or empty) can add nothing.
    std::vector<char> vuota(ordine.size(), -1);
    auto giaNominati = [&](std::size_t i) {
        for (std::size_t k : SommeRecord::colonneInOrdine(i)) {
            if (troppo[k])
                continue;
            if (vuota[k] < 0) {
                const std::string_view c = ordine[k];
                vuota[k] = vb::Trim(valore(v, c == "ADOCTP" ? kDescrizioneDocumento : c)).empty();
            }
            if (!vuota[k])
                return false;
        }
        return true;
    };
    for (std::size_t i = 0; i < catalogo.size(); ++i) {
        const Testo &t = catalogo[i];
        if (t.archivio != a || !stampa(t) || somme.entraSubito(i) || giaNominati(i) || somme.entra(i))
            continue;
        for (std::string_view c : responsabili(t, v, ordine))
            troppo[static_cast<std::size_t>(std::find(ordine.begin(), ordine.end(), c) - ordine.begin())] = true;
    }
    for (std::size_t i = 0; i < ordine.size(); ++i)
        if (troppo[i])
            e.troppoLunghe.emplace_back(ordine[i]);
    return e;
}

std::vector<std::string> NonStampabili(Archivio a, const Valori &v)
{
    const Esame e = Esamina(a, v);
    const auto &ordine = Colonne(a);
    std::vector<std::string> r;
    for (std::string_view c : ordine) {
        const bool lunga = std::find(e.troppoLunghe.begin(), e.troppoLunghe.end(), c) != e.troppoLunghe.end();
        const bool lettera = std::find_if(e.caratteri.begin(), e.caratteri.end(),
                                          [c](const auto &x) { return x.first == c; }) != e.caratteri.end();
        if (lunga || lettera)
            r.emplace_back(c);
    }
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
