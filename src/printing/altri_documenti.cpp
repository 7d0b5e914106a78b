// The risk-analysis sheet, the privacy notice and the two editions of the
// customer-file cover.
#include "common/dichiarazioni.h"
#include "common/funzioni.h"
#include "pdf/core/ostrel.h"
#include "platform/formats.h"
#include "platform/settings.h"
#include "platform/vbstring.h"
#include "printing/documenti.h"
#include "printing/documenti_detail.h"
#include "printing/testo_adatto.h"
#include "printing/vista_operazioni.h"

#include <cmath>
#include <fstream>

namespace vel {

using namespace stampa;

namespace {

// The whole number nearest to v, halves to the even one.
long long Intero(double v)
{
    if (!std::isfinite(v) || std::fabs(v) > 9.0e15)
        throw ErroreNumerato(6, "Overflow");
    return static_cast<long long>(std::nearbyint(v));
}

// The points column of the risk sheet: the answers end before it.
constexpr float kColonnaPunti = 19.0f;
// The blank kept before the next item of a row.
constexpr float kStacco = 0.2f;
// The lowest point a text reaches above the footer every template carries.
constexpr float kFondoPagina = 29.0f;

// The room of a label that ends before the value beside it.
Spazio Etichetta(float xValore)
{
    return FinoA(xValore - 0.1f);
}

} // namespace

// ---- Risk-analysis sheet -----------------------------------------------------------------

PuntiRischio CalcolaPunti(const DatiStampa &d)
{
    PuntiRischio p;
    for (int a = 1; a <= 5; ++a)
        p.cliente += Funzioni::Valore(d.cliente ? Rifilato(d.cliente->ARAV[static_cast<size_t>(a)]) : std::string());
    for (int i = 1; i <= 8 && d.vista; ++i) {
        const std::string punti = vb::Trim(d.vista->PuntiMostrati(i));
        if (punti.empty())
            continue;
        p.operazione += Intero(Funzioni::Valore(punti));
        p.conPuntiOperazione = true;
    }
    p.totale = Intero(p.cliente + static_cast<double>(p.operazione));
    const auto &t = dich().SoglieClassi;
    if (p.totale <= t[1]) {
        p.classe = "BASSO  (da " + std::to_string(t[0]) + " a " + std::to_string(t[1]) + " Punti)";
        p.verifica = "VERIFICA ORDINARIA CON OBBLIGO DI CONTROLLO COSTANTE";
    } else if (p.totale <= t[3]) {
        p.classe = "MEDIO (da " + std::to_string(t[2]) + " a " + std::to_string(t[3]) + " Punti)";
        p.verifica = "VERIFICA ORDINARIA CON OBBLIGO DI CONTROLLO COSTANTE";
    } else {
        p.classe = "ALTO (da " + std::to_string(t[4]) + " a " + std::to_string(t[5]) + " Punti)";
        p.verifica = "VERIFICA RAFFORZATA CON CONTROLLO CONTINUO E COSTANTE";
    }
    return p;
}

void StampaSAR(ContestoStampa &c, DatiStampa &d)
{
    const Anagrafe::Anagrafica &cl = *d.cliente;
    const Agenzie::Agenzia &ag = d.agenzia;
    c.CreaAllegato(d.operazione->OPNUM);
    const std::filesystem::path percorso = PercorsoDocumento(d, "-SAR ");
    if (!c.Libero(percorso))
        return;
    const PuntiRischio p = CalcolaPunti(d);
    Documento doc = c.Apri(percorso);
    Ostrel &w = doc.writer();
    Penna pen(w);
    w.SetColorText(d.Colore);
    w.BeginPage();
    w.ImportPage(Modello("baseSAR.pdf"), 1, 0, 0, 0, 0);

    const bool titolare = !cl.ACDTIT[1].empty();
    pen.Scrivi(1.0f, 4.0f, "Cliente: ", Arial(8, 0), Etichetta(3.5f));
    // Without an owner the customer may take the lines down to the operation.
    pen.Scrivi(3.5f, 4.0f, cl.ACOD + " " + cl.ARAG, Times(12, 1),
               titolare ? Spazio{} : FinoAlFondo(Sopra(5.5f, 14)));
    if (titolare) {
        pen.Scrivi(1.0f, 4.5f, "Titolare Effettivo: ", Arial(8, 0), Etichetta(3.5f));
        pen.Scrivi(3.5f, 4.5f, cl.ACDTIT[1] + " " + cl.ACDTITD[1], Times(12, 1), FinoAlFondo(Sopra(5.5f, 14)));
    }
    pen.Scrivi(1.0f, 5.5f, "OPERAZIONE: ", Arial(8, 0), Etichetta(3.5f));
    pen.Scrivi(3.5f, 5.5f, d.operazione->OPDES, Times(14, 1));
    pen.Scrivi(1.0f, 6.0f, "Natura: ", Arial(8, 0), Etichetta(3.5f));
    pen.Scrivi(3.5f, 6.0f, vb::UCase(d.OPNatura), Times(10, 1));
    pen.Scrivi(1.0f, 6.5f, "Scopo: ", Arial(8, 0), Etichetta(3.5f));
    pen.Scrivi(3.5f, 6.5f, vb::UCase(d.OPScopo), Times(10, 1), FinoAlFondo(Sopra(7.25f, 7.5f)));
    for (int a = 1; a <= 5; ++a) {
        const float y = 10.0f + 0.5f * static_cast<float>(a - 1);
        pen.Scrivi(7.2f, y, vb::UCase(Rifilato(cl.ARA[static_cast<size_t>(a)])), Times(12, 1), FinoA(kColonnaPunti));
        pen.Scrivi(19.2f, y, vb::UCase(Rifilato(cl.ARAV[static_cast<size_t>(a)])), Times(12, 1));
    }
    pen.Scrivi(19.2f, 12.6f, fmt::numeroTesto(p.cliente), Times(14, 1));
    float Ri = 14.7f;
    for (int i = 1; i <= 8; ++i) {
        const std::string risposta = d.vista ? d.vista->TestoRischio(i) : std::string();
        const std::string punti = d.vista ? d.vista->PuntiMostrati(i) : std::string();
        pen.Scrivi(7.2f, Ri, vb::UCase(risposta), Times(12, 1), FinoA(kColonnaPunti));
        pen.Scrivi(19.2f, Ri, vb::UCase(punti), Times(12, 1));
        Ri += 0.5f;
    }
    pen.Scrivi(19.2f, 18.8f, p.conPuntiOperazione ? std::to_string(p.operazione) : std::string(), Times(14, 1));
    pen.Scrivi(19.2f, 19.8f, std::to_string(p.totale), Times(14, 1));
    pen.Scrivi(1.0f, 22.0f, "GARI DI RISCHIO: ", Arial(8, 0), Etichetta(4.0f));
    pen.Scrivi(1.0f, 22.5f, "COMPORTAMENTO CORRETTO: ", Arial(8, 0), Etichetta(5.5f));
    pen.Scrivi(4.0f, 22.0f, p.classe, Times(12, 1));
    pen.Scrivi(5.5f, 22.5f, p.verifica, Invariato());
    pen.Scrivi(1.0f, 23.5f, "AGENZIA:  ", Arial(8, 0), Etichetta(2.5f));
    pen.Scrivi(2.5f, 23.5f, ag.ORAG, Times(10, 1));
    pen.Scrivi(1.0f, 24.0f, "Partita Iva: ", Arial(8, 0), Etichetta(2.5f));
    pen.Scrivi(2.5f, 24.0f, ag.OPIVA, Times(10, 1));
    if (d.StampaCollaboratore && !vb::Trim(d.CmbCol).empty()) {
        pen.Scrivi(1.0f, 24.5f, "COLLABORATORE:  ", Arial(8, 0), Etichetta(3.8f));
        pen.Scrivi(3.8f, 24.5f, d.colcd + " " + d.CmbCol + " - Codice Fiscale  " + d.colcf, Times(10, 1),
                   FinoAlFondo(Sopra(26.1f, 10)));
    }
    // The place ends before the template's caption of the signature.
    pen.Scrivi(1.0f, 26.1f, ag.OLOCA + ",  il " + dich().DataVerifica, Arial(10, 0),
               FinoAlFondo(Sopra(28.2f, 7), 12.5f - kStacco));
    doc.Conferma(d.Apri);
}

// ---- Privacy notice ----------------------------------------------------------------------

void StampaINFP(ContestoStampa &c, DatiStampa &d)
{
    const Agenzie::Agenzia &ag = d.agenzia;
    const std::string modello = Modello("IP 02_18.pdf");
    c.CreaAllegato(d.operazione->OPNUM);
    auto doc = c.Inizia(PercorsoDocumento(d, "-IP "));
    if (!doc)
        return;
    Ostrel &w = doc->writer();
    Penna pen(w);
    const std::string linea = ag.OINDI + " - " + Rifilato(ag.OCAP) + " " + Rifilato(ag.OLOCA) + " (" +
                              ag.OPR + ")";
    w.SetColorText(d.Colore);
    w.BeginPage();
    w.ImportPage(modello, 1, 0, 0, 0, 0);
    w.SetColorText("blue");
    pen.Scrivi(1.0f, 1.0f, ag.ORAG, Times(12, 1));
    pen.Scrivi(1.0f, 1.5f, linea, Times(10, 0));
    pen.Scrivi(1.0f, 2.0f, "Partita IVA: " + ag.OPIVA, Times(10, 0));
    pen.Scrivi(1.5f, 7.1f, ag.ORAG, Arial(12, 1));
    pen.Scrivi(1.5f, 7.5f, linea, Times(10, 0), FinoAlFondo(Sopra(8.2f, 8)));
    w.EndPage();
    w.BeginPage();
    w.ImportPage(modello, 2, 0, 0, 0, 0);
    w.SetColorText("blue");
    const float xFirma = d.Procu ? 13.0f : 14.7f;
    const int punti = d.Procu ? 8 : 10;
    const std::string luogo = ag.OLOCA + " ,  " + dich().DataVerifica;
    pen.Scrivi(1.0f, 1.0f, ag.ORAG, Times(12, 1));
    // Above the rule under the page's heading.
    pen.Scrivi(1.0f, 1.5f, linea, Times(10, 0), FinoAlFondo(1.84f));
    // Each place and name under its signature line, down to the text of the
    // next declaration (the foot of the page below the last).
    const std::pair<float, float> righe[] = {
        {20.65f, Sopra(21.75f, 8)}, {24.2f, Sopra(25.3f, 8)}, {27.9f, kFondoPagina}};
    for (const auto &[y, fondo] : righe) {
        pen.Scrivi(1.8f, y, luogo, Arial(9, 0), FinoAlFondo(fondo, xFirma - kStacco));
        pen.Scrivi(xFirma, y, d.Firma, Arial(punti, 1), FinoAlFondo(fondo));
    }
    doc->Conferma(true);
}

// ---- Customer-file cover -----------------------------------------------------------------

void StampaFascicolo(ContestoStampa &c, DatiStampa &d)
{
    const Anagrafe::Anagrafica &cl = *d.cliente;
    c.CreaAllegato(d.operazione->OPNUM);
    auto doc = c.Inizia(PercorsoDocumento(d, "-FC "));
    if (!doc)
        return;
    Ostrel &w = doc->writer();
    Penna pen(w);
    w.BeginPage();
    w.ImportPage(Modello("AF.pdf"), 1, 0, 0, 0, 0);
    w.SetColorText("blue");
    pen.Carattere(Times(14, 1));
    pen.Testo(2, 20, cl.ARAG, Righe(2, 0.5f));
    if (!cl.ACDFIR.empty() && d.firmatario) {
        pen.Scrivi(4, 21, "Firmatario", Corpo(10, 1), FinoA(7 - kStacco));
        pen.Scrivi(7, 21, d.firmatario->ARAG, Corpo(12, 1));
    }
    if (!cl.ACDTITD[1].empty()) {
        pen.Scrivi(4, 21.5f, "Titolare Effettivo ", Corpo(10, 1), FinoA(7 - kStacco));
        // Down to the rule above the operation's band.
        pen.Scrivi(7, 21.5f, cl.ACDTITD[1], Corpo(12, 1), FinoAlFondo(22.95f));
    }
    pen.Testo(2, 24.5f, d.operazione->OPNUM, FinoA(4 - kStacco));
    pen.Testo(4, 24.5f, d.operazione->OPDES, FinoAlFondo(Sopra(25.7f, 7.5f)));
    doc->Conferma(d.Apri);
}

void StampaFascicoloTolve(ContestoStampa &c, DatiStampa &d)
{
    const Anagrafe::Anagrafica &cl = *d.cliente;
    const Agenzie::Agenzia &ag = d.agenzia;
    {
        std::ofstream marcatore(programPath("FasTolve.txt"), std::ios::binary | std::ios::trunc);
        marcatore << "Stampa Fasciolo Tolve\n";
        if (!marcatore)
            throw ErroreNumerato(75, "Path/File access error - " + programPath("FasTolve.txt").string());
    }
    const std::string modello = Modello("A1.pdf");
    c.CreaAllegato(d.operazione->OPNUM);
    auto doc = c.Inizia(PercorsoDocumento(d, "-FC "));
    if (!doc)
        return;
    Ostrel &w = doc->writer();
    Penna pen(w);
    w.BeginPage();
    w.ImportPage(modello, 1, 0, 0, 0, 0);
    w.SetColorText(d.Colore);
    pen.Carattere(Times(14, 1));
    pen.Testo(5.3f, 26.2f, cl.ACOD);
    pen.Testo(7.4f, 27, cl.ACDTIT[1]);
    pen.Testo(3.5f, 27.8f, cl.ARAG);
    pen.Testo(5.7f, 28.5f, cl.ACDTITD[1], FinoAlFondo(kFondoPagina));
    w.EndPage();
    w.BeginPage();
    w.ImportPage(modello, 2, 0, 0, 0, 0);
    w.EndPage();
    w.BeginPage();
    w.ImportPage(modello, 3, 0, 0, 0, 0);
    w.SetColorText(d.Colore);
    // The items of page 3 end before the template's captions beside them
    // ("C.F.:", "Prov.:", "CAP:", "Codice fiscale:") and wrap down to the
    // next row where the template leaves the lines free.
    pen.Carattere(Times(10, 1));
    pen.Testo(2.5f, 3.1f, d.colcd);
    pen.Testo(4.2f, 3.8f, d.CmbCol, FinoAlFondo(Sopra(4.5f, 10), 13.0f - kStacco));
    pen.Testo(14.2f, 3.8f, d.colcf, FinoAlFondo(Sopra(4.5f, 10)));
    pen.Testo(3.5f, 4.5f, d.coldata, FinoAlFondo(Sopra(5.5f, 8)));
    pen.Carattere(Times(14, 1));
    pen.Testo(6, 10.2f, ag.ORAG);
    pen.Carattere(Times(10, 1));
    pen.Testo(4, 10.8f, ag.OLOCA, FinoA(11.3f - kStacco));
    pen.Testo(12.5f, 10.8f, ag.OPR, FinoA(16.9f - kStacco));
    pen.Testo(17.8f, 10.8f, ag.OCAP);
    pen.Testo(3, 11.4f, ag.OINDI);
    pen.Testo(3.5f, 12, ag.OPIVA, FinoA(10.0f - kStacco));
    pen.Testo(12.3f, 12, ag.OPIVA);
    pen.Carattere(Times(14, 1));
    pen.Testo(6, 24.5f, d.operazione->OPNUM);
    pen.Carattere(Times(10, 1));
    pen.Testo(2.3f, 26, ag.OLOCA, FinoAlFondo(kFondoPagina, 9 - kStacco));
    pen.Testo(9, 26, dich().DataVerifica, FinoA(12.5f - kStacco));
    w.EndPage();
    w.BeginPage();
    w.ImportPage(modello, 4, 0, 0, 0, 0);
    doc->Conferma(d.Apri);
}

} // namespace vel
