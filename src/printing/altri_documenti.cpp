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
    // Non-finite values and magnitudes above 9e15 throw error 6; 9e15 lies below 2^53, so every
    // whole number it lets through is exact in a double. nearbyint uses the current rounding mode,
    // which is to-nearest-even by default.
    if (!std::isfinite(v) || std::fabs(v) > 9.0e15)
        throw ErroreNumerato(6, "Overflow");
    return static_cast<long long>(std::nearbyint(v));
}

// The blank kept before the next item of a row.
constexpr float kStacco = 0.2f;


using K = stampati::Chiave;

// A text of a record's values, printed in its place (dy lower).
void Scrivi(Penna &pen, K chiave, const stampati::Valori &v, float dy = 0)
{
    // Looks up the key's layout, composes its text from the record's values and leaves placement
    // to the pen.
    const stampati::Testo &t = stampati::Di(chiave);
    pen.Scrivi(t, stampati::Componi(t, v), dy);
}

} // namespace

// ---- Risk-analysis sheet -----------------------------------------------------------------

PuntiRischio CalcolaPunti(const DatiStampa &d)
{
    PuntiRischio p;
    // ARAV entries 1..5 are summed (index 0 is skipped), and the sum may stay fractional until the
    // total is rounded.
    for (int a = 1; a <= 5; ++a)
        p.cliente += Funzioni::Valore(d.cliente ? Rifilato(d.cliente->ARAV[static_cast<size_t>(a)]) : std::string());
    // Up to eight rows of the view are read and blank ones are skipped. conPuntiOperazione records
    // whether any row had points, so the sheet prints a blank rather than 0.
    for (int i = 1; i <= 8 && d.vista; ++i) {
        const std::string punti = vb::Trim(d.vista->PuntiMostrati(i));
        if (punti.empty())
            continue;
        // Each row is rounded on its own before it is added.
        p.operazione += Intero(Funzioni::Valore(punti));
        p.conPuntiOperazione = true;
    }
    p.totale = Intero(p.cliente + static_cast<double>(p.operazione));
    const auto &t = dich().SoglieClassi;
    // Only t[1] and t[3] decide the class, while t[0], t[2], t[4] and t[5] are only printed. With
    // t = {0,20,21,40,41,60}, a total of 25 is MEDIO. Any total above t[3] is ALTO, even one past
    // t[5].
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
    // The customer and the operation are dereferenced unchecked, so the caller must supply both.
    const Anagrafe::Anagrafica &cl = *d.cliente;
    // The operation's folder is made first. A failure here only reaches the report and does not
    // stop the print.
    c.CreaAllegato(d.operazione->OPNUM);
    const std::filesystem::path percorso = PercorsoDocumento(d, "-SAR ");
    if (!c.Libero(percorso))
        return;
    // The points are computed before Apri, so an overflow in them throws before any temporary file
    // exists.
    const PuntiRischio p = CalcolaPunti(d);
    Documento doc = c.Apri(percorso);
    Ostrel &w = doc.writer();
    Penna pen(w);
    w.SetColorText(d.Colore);
    w.BeginPage();
    w.ImportPage(Modello("baseSAR.pdf"), 1, 0, 0, 0, 0);

    const stampati::Valori vc = ValoriDelCliente(d);
    const stampati::Valori vo = ValoriOperazione(d);
    // The owner block is printed only when the first owner entry is filled. Its presence also
    // picks the customer's layout key.
    const bool titolare = !cl.ACDTIT[1].empty();
    pen.Scrivi(1.0f, 4.0f, "Cliente: ", Arial(8, 0), Etichetta(3.5f));
    // Without an owner the customer may take the lines down to the operation.
    Scrivi(pen, titolare ? K::SarClienteConTitolare : K::SarCliente, vc);
    if (titolare) {
        pen.Scrivi(1.0f, 4.5f, "Titolare Effettivo: ", Arial(8, 0), Etichetta(3.5f));
        Scrivi(pen, K::SarTitolare, vc);
    }
    pen.Scrivi(1.0f, 5.5f, "OPERAZIONE: ", Arial(8, 0), Etichetta(3.5f));
    Scrivi(pen, K::SarDescrizione, vo);
    pen.Scrivi(1.0f, 6.0f, "Natura: ", Arial(8, 0), Etichetta(3.5f));
    Scrivi(pen, K::SarNatura, vo);
    pen.Scrivi(1.0f, 6.5f, "Scopo: ", Arial(8, 0), Etichetta(3.5f));
    Scrivi(pen, K::SarScopo, vo);
    const K risposte[] = {K::SarRisposta1, K::SarRisposta2, K::SarRisposta3, K::SarRisposta4, K::SarRisposta5};
    const K punti[] = {K::SarPunti1, K::SarPunti2, K::SarPunti3, K::SarPunti4, K::SarPunti5};
    for (int a = 0; a < 5; ++a) {
        Scrivi(pen, risposte[a], vc);
        Scrivi(pen, punti[a], vc);
    }
    pen.Scrivi(19.2f, 12.6f, fmt::numeroTesto(p.cliente), Times(14, 1));
    // Risk rows start at 14.7 and step 0.5 down. dy is the offset from the first row, so row 3
    // prints 1.0 lower.
    float Ri = 14.7f;
    for (int i = 1; i <= 8; ++i) {
        // Without a view the eight rows are still printed, with empty texts.
        const std::string risposta = d.vista ? d.vista->TestoRischio(i) : std::string();
        const std::string punti = d.vista ? d.vista->PuntiMostrati(i) : std::string();
        const stampati::Valori riga = {{"TRDES", risposta}, {"TRVAL", punti}};
        Scrivi(pen, K::SarRispostaRischio, riga, Ri - 14.7f);
        Scrivi(pen, K::SarPuntiRischio, riga, Ri - 14.7f);
        Ri += 0.5f;
    }
    // The operation's points stay blank, not 0, when no row had any.
    pen.Scrivi(19.2f, 18.8f, p.conPuntiOperazione ? std::to_string(p.operazione) : std::string(), Times(14, 1));
    // Before the right side of the total's box.
    pen.Scrivi(19.2f, 19.8f, std::to_string(p.totale), Times(14, 1), FinoA(19.96f));
    pen.Scrivi(1.0f, 22.0f, "GARI DI RISCHIO: ", Arial(8, 0), Etichetta(4.0f));
    pen.Scrivi(1.0f, 22.5f, "COMPORTAMENTO CORRETTO: ", Arial(8, 0), Etichetta(5.5f));
    pen.Scrivi(4.0f, 22.0f, p.classe, Times(12, 1));
    pen.Scrivi(5.5f, 22.5f, p.verifica, Invariato());
    pen.Scrivi(1.0f, 23.5f, "AGENZIA:  ", Arial(8, 0), Etichetta(2.5f));
    const stampati::Valori va = ValoriAgenzia(d);
    Scrivi(pen, K::SarAgenzia, va);
    pen.Scrivi(1.0f, 24.0f, "Partita Iva: ", Arial(8, 0), Etichetta(2.5f));
    Scrivi(pen, K::SarPartitaIva, va);
    // The collaborator lines need both the option and a chosen collaborator, and a name made only
    // of blanks counts as none.
    if (d.StampaCollaboratore && !vb::Trim(d.CmbCol).empty()) {
        pen.Scrivi(1.0f, 24.5f, "COLLABORATORE:  ", Arial(8, 0), Etichetta(3.8f));
        Scrivi(pen, K::SarCollaboratore, ValoriCollaboratore(d));
    }
    // The place ends before the template's caption of the signature.
    Scrivi(pen, K::SarLuogo, va);
    doc.Conferma(d.Apri);
}

// ---- Privacy notice ----------------------------------------------------------------------

void StampaINFP(ContestoStampa &c, DatiStampa &d)
{
    const std::string modello = Modello("IP 02_18.pdf");
    c.CreaAllegato(d.operazione->OPNUM);
    // An empty result means the document is in use and its box has already been shown.
    auto doc = c.Inizia(PercorsoDocumento(d, "-IP "));
    if (!doc)
        return;
    Ostrel &w = doc->writer();
    Penna pen(w);
    const stampati::Valori va = ValoriAgenzia(d);
    w.SetColorText(d.Colore);
    w.BeginPage();
    w.ImportPage(modello, 1, 0, 0, 0, 0);
    // The fields of both pages print blue, whatever d.Colore is.
    w.SetColorText("blue");
    for (K k : {K::InfpAgenzia, K::InfpIndirizzo, K::InfpPartitaIva, K::InfpAgenziaCentro, K::InfpIndirizzoCentro})
        Scrivi(pen, k, va);
    w.EndPage();
    w.BeginPage();
    w.ImportPage(modello, 2, 0, 0, 0, 0);
    w.SetColorText("blue");
    Scrivi(pen, K::InfpAgenzia2, va);
    // Above the rule under the page's heading.
    Scrivi(pen, K::InfpIndirizzo2, va);
    // Each place and name under its signature line, down to the text of the
    // next declaration (the foot of the page below the last).
    const stampati::Valori vf = ValoriFirma(d);
    const K luoghi[] = {K::InfpLuogo1, K::InfpLuogo2, K::InfpLuogo3};
    const K luoghiProcura[] = {K::InfpLuogo1Procura, K::InfpLuogo2Procura, K::InfpLuogo3Procura};
    const K firme[] = {K::InfpFirma1, K::InfpFirma2, K::InfpFirma3};
    const K firmeProcura[] = {K::InfpFirma1Procura, K::InfpFirma2Procura, K::InfpFirma3Procura};
    for (int i = 0; i < 3; ++i) {
        // With Procu set, each of the three slots takes its proxy keys. Places use the agency's
        // values and signatures use the signer's.
        Scrivi(pen, d.Procu ? luoghiProcura[i] : luoghi[i], va);
        Scrivi(pen, d.Procu ? firmeProcura[i] : firme[i], vf);
    }
    // The notice is opened once written, whatever d.Apri says.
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
    const stampati::Valori vc = ValoriDelCliente(d);
    Scrivi(pen, K::FcNome, vc);
    // The signer line needs both a signer code on the customer and the signer's record, and its
    // values come from that record.
    if (!cl.ACDFIR.empty() && d.firmatario) {
        // The label ends kStacco before 7, where the value starts.
        pen.Scrivi(4, 21, "Firmatario", Corpo(10, 1), FinoA(7 - kStacco));
        Scrivi(pen, K::FcFirmatario, ValoriCliente(*d.firmatario));
    }
    if (!cl.ACDTITD[1].empty()) {
        pen.Scrivi(4, 21.5f, "Titolare Effettivo ", Corpo(10, 1), FinoA(7 - kStacco));
        // Down to the rule above the operation's band.
        Scrivi(pen, K::FcTitolare, vc);
    }
    const stampati::Valori vo = ValoriOperazione(d);
    Scrivi(pen, K::FcNumero, vo);
    Scrivi(pen, K::FcDescrizione, vo);
    doc->Conferma(d.Apri);
}

void StampaFascicoloTolve(ContestoStampa &c, DatiStampa &d)
{
    {
        // A marker file in the program's folder is rewritten on every run before anything else. A
        // failed write throws error 75, and nothing is printed.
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
    const stampati::Valori vc = ValoriDelCliente(d);
    for (K k : {K::TolveCodice, K::TolveTitolareCodice, K::TolveNome, K::TolveTitolare})
        Scrivi(pen, k, vc);
    w.EndPage();
    // Pages 2 and 4 are imported with nothing written on them.
    w.BeginPage();
    w.ImportPage(modello, 2, 0, 0, 0, 0);
    w.EndPage();
    w.BeginPage();
    w.ImportPage(modello, 3, 0, 0, 0, 0);
    w.SetColorText(d.Colore);
    // The items of page 3 end before the template's captions beside them
    // ("C.F.:", "Prov.:", "CAP:", "Codice fiscale:") and wrap down to the
    // next row where the template leaves the lines free.
    const stampati::Valori vcol = ValoriCollaboratore(d);
    for (K k : {K::TolveCollaboratoreCodice, K::TolveCollaboratoreNome, K::TolveCollaboratoreCf,
                K::TolveCollaboratoreData})
        Scrivi(pen, k, vcol);
    const stampati::Valori va = ValoriAgenzia(d);
    for (K k : {K::TolveAgenzia, K::TolveLocalita, K::TolveProvincia, K::TolveCap, K::TolveVia, K::TolvePartitaIva,
                K::TolvePartitaIva2})
        Scrivi(pen, k, va);
    Scrivi(pen, K::TolveNumero, ValoriOperazione(d));
    Scrivi(pen, K::TolveLuogo, va);
    // The verification date is printed as stored and ends kStacco before 12.5.
    pen.Scrivi(9, 26, dich().DataVerifica, Times(10, 1), FinoA(12.5f - kStacco));
    w.EndPage();
    w.BeginPage();
    w.ImportPage(modello, 4, 0, 0, 0, 0);
    // The last page is left open, because Conferma's EndPage closes it.
    doc->Conferma(d.Apri);
}

} // namespace vel
