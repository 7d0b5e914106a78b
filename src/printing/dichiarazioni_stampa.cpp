// The three declarations: natural person, legal person, proxy.
#include "common/dichiarazioni.h"
#include "pdf/core/ostrel.h"
#include "platform/vbstring.h"
#include "printing/documenti.h"
#include "printing/documenti_detail.h"
#include "printing/testo_adatto.h"

namespace vel {

using namespace stampa;

namespace {

const char *const kPepSi = "di APPARTENERE alle PERSONE POLITICAMENTE ESPOSTE così come definite dall'art. 1, "
                           "comma 2, lettera DD del Decreto Legislativo 90/2017";
const char *const kOrigineFondi = "Dichiaro inoltre  che l'ORIGINE DEI FONDI è ";

// The agency block at the top right: the name on one or two lines of 40
// characters, the address, the town with its province. A name longer than
// 80 characters, or whose line would cross the margin, is laid out whole on
// the lines above the address instead. The town may wrap down to
// `fondoLocalita`.
void BloccoAgenzia(Penna &pen, const Agenzie::Agenzia &ag, float yNome, float yNome2, float yIndirizzo,
                   float yLocalita, float fondoLocalita)
{
    const std::string rag = ag.ORAG;
    const std::string prima = vb::Left(rag, 40);
    const std::string seconda = vb::Trim(vb::Mid(rag, 41, 40));
    pen.Carattere(Times(10, 1));
    if (vb::Len(rag) <= 80 && pen.Entra(12.5f, prima) && pen.Entra(12.5f, seconda)) {
        pen.Testo(12.5f, yNome, prima);
        if (vb::Len(rag) > 40)
            pen.Testo(12.5f, yNome2, seconda);
    } else {
        pen.Testo(12.5f, yNome, rag, FinoAlFondo(Sopra(yIndirizzo, 9)));
    }
    pen.Scrivi(12.5f, yIndirizzo, ag.OINDI, Arial(9, 1));
    pen.Scrivi(12.5f, yLocalita, Rifilato(ag.OLOCA) + " (" + ag.OPR + ")", Arial(9, 1),
               FinoAlFondo(fondoLocalita));
}

// The room of a label that ends before the value beside it.
Spazio Etichetta(float xValore)
{
    return FinoA(xValore - 0.1f);
}

// The printed name under the signature line: down to the last of the lines
// the template leaves it.
constexpr float kFondoFirma = 27.85f;

std::string Luogo(const Agenzie::Agenzia &ag)
{
    return ag.OLOCA + " ,  " + dich().DataVerifica;
}

std::string Genere(const Anagrafe::Anagrafica &r)
{
    return Rifilato(r.ASEX) == "F" ? "a" : "o";
}

} // namespace

// ---- Natural person --------------------------------------------------------------------

void StampaDPF(ContestoStampa &c, DatiStampa &d)
{
    const Anagrafe::Anagrafica &cl = *d.cliente;
    const Agenzie::Agenzia &ag = d.agenzia;
    c.CreaAllegato(d.operazione->OPNUM);
    auto doc = c.Inizia(PercorsoDocumento(d, "-DPF "));
    if (!doc)
        return;
    const std::string MF = Genere(cl);
    Ostrel &w = doc->writer();
    Penna pen(w);
    w.SetColorText(d.Colore);
    w.BeginPage();
    w.ImportPage(Modello("basePF.pdf"), 1, 0, 0, 0, 0);
    w.SetColorText(d.Colore);
    pen.Carattere(Times(10, 1));

    const std::string rag = ag.ORAG;
    BloccoAgenzia(pen, ag, 4.2f, 4.6f, 5.0f, 5.4f, Sopra(6.5f, 9));
    pen.Testo(1.2f, 6.5f, Luogo(ag), FinoAlFondo(Sopra(7.0f, 7)));
    pen.Carattere(Arial(8, 0));
    pen.Testo(1.2f, 7.5f, "Io sottoscritt" + MF, Etichetta(3.2f));
    pen.Carattere(Arial(10, 1));
    pen.Testo(3.2f, 7.5f, cl.ARAG + ", Codice Fiscale: " + cl.ACF);
    pen.Carattere(Arial(8, 0));
    pen.Testo(1.2f, 8.0f, "Nat" + MF + " a ", Etichetta(2.2f));
    pen.Carattere(Arial(10, 1));
    pen.Testo(2.2f, 8.0f, Nascita(cl));
    pen.Carattere(Arial(8, 0));
    pen.Testo(1.2f, 8.5f, "Residente in ", Etichetta(2.9f));
    pen.Carattere(Arial(10, 1));
    pen.Testo(2.9f, 8.5f, Indirizzo(cl));
    pen.Carattere(Arial(8, 0));
    pen.Testo(1.2f, 9.0f, "Documento: ", Etichetta(2.9f));
    pen.Carattere(Arial(10, 1));
    pen.Testo(2.9f, 9.0f, DocumentoIdentita(cl), FinoAlFondo(Sopra(9.75f, 8)));
    pen.Carattere(Arial(8, 0));
    pen.Testo(1.2f, 13.0f,
          "di NON operare per conto di altri soggetti e pertanto di essere unico titolare effettivo riguardo "
          "l'operazione");
    pen.Carattere(Arial(10, 1));
    pen.Testo(1.2f, 13.5f, d.operazione->OPDES);
    pen.Carattere(Arial(8, 0));
    pen.Testo(1.2f, 14.0f, "messa in atto con la vostra Agenzia ");
    pen.Carattere(Arial(10, 1));
    pen.Testo(1.2f, 14.5f, rag + " P.Iva " + ag.OPIVA + " Codice Fiscale " + ag.OCF);
    pen.Carattere(Arial(8, 0));
    pen.Testo(1.2f, 15.0f, "attraverso adeguato conferimento contestuale alla presente.");
    pen.Scrivi(1.2f, 16.0f, "NATURA dell'operazione:  ", Arial(8, 0), Etichetta(5.0f));
    pen.Scrivi(5.0f, 16.0f, vb::UCase(d.OPNatura), Arial(10, 1));
    pen.Scrivi(1.2f, 16.5f, "SCOPO dell'operazione:  ", Arial(8, 0), Etichetta(5.0f));
    pen.Scrivi(5.0f, 16.5f, vb::UCase(d.OPScopo), Arial(10, 1), FinoAlFondo(Sopra(17.1f, 7.5f)));
    const bool pep = cl.APEP == 1;
    pen.Carattere(Arial(8, 0));
    pen.Testo(1.2f, 17.5f,
          pep ? kPepSi
              : "di NON APPARTENERE alle PERSONE POLITICAMENTE ESPOSTE così come definite dall'art. 1, comma 2, "
                "lettera DD del D.Legislativo 90/2017");
    if (pep) {
        pen.Carattere(Arial(8, 0));
        pen.Testo(1.2f, 18.0f, kOrigineFondi);
        pen.Carattere(Arial(10, 1));
        pen.Testo(7.0f, 18.5f, vb::UCase(cl.APEPOF), FinoAlFondo(Sopra(19.4f, 8)));
    }
    pen.Carattere(Arial(10, 1));
    pen.Testo(13.7f, 27.0f, d.Firma, FinoAlFondo(kFondoFirma));
    doc->Conferma(true);
}

// ---- Legal person ----------------------------------------------------------------------

void StampaDPG(ContestoStampa &c, DatiStampa &d)
{
    const Anagrafe::Anagrafica &cl = *d.cliente;
    const Agenzie::Agenzia &ag = d.agenzia;
    c.CreaAllegato(d.operazione->OPNUM);
    auto doc = c.Inizia(PercorsoDocumento(d, "-DPG "));
    if (!doc)
        return;
    Ostrel &w = doc->writer();
    Penna pen(w);
    const std::string modello = Modello(d.TitEff ? "basePG-S.pdf" : "basePG-N.pdf");
    w.BeginPage();
    w.ImportPage(modello, 1, 0, 0, 0, 0);
    w.SetColorText(d.Colore);

    BloccoAgenzia(pen, ag, 3.7f, 4.1f, 4.6f, 5.0f, Sopra(6.0f, 9));
    pen.Testo(1.2f, 6.0f, Luogo(ag), FinoAlFondo(Sopra(6.9f, 7)));

    if (!d.firmatario) {
        doc.reset();
        c.rapporto().NonScritto(RapportoStampa::Motivo::SoggettoMancante, "Errore nella decodifica del firmatario");
        return;
    }
    const Anagrafe::Anagrafica &fir = *d.firmatario;
    const std::string MF = Genere(fir);
    pen.Scrivi(1.2f, 7.5f, "Io sottoscritt" + MF, Arial(8, 0), Etichetta(3.2f));
    pen.Scrivi(3.2f, 7.5f, fir.ARAG + ", Codice Fiscale: " + fir.ACF, Corpo(10, 1));
    pen.Scrivi(1.2f, 8.0f, "Nat" + MF + " a ", Corpo(8, 0), Etichetta(2.2f));
    pen.Scrivi(2.2f, 8.0f, Nascita(fir), Corpo(10, 1));
    pen.Scrivi(1.2f, 8.5f, "Residente in ", Corpo(8, 0), Etichetta(2.9f));
    pen.Scrivi(2.9f, 8.5f, Indirizzo(fir), Corpo(10, 1));
    pen.Scrivi(1.2f, 9.0f, "Documento: ", Corpo(8, 0), Etichetta(2.9f));
    pen.Scrivi(2.9f, 9.0f, DocumentoIdentita(fir), Corpo(10, 1), FinoAlFondo(Sopra(9.55f, 7)));
    pen.Scrivi(1.2f, 10.0f,
                "Vi confermo sin d'ora che tutte le operazioni successive saranno riferibili esclusivamente alla "
                "persona giuridica da me rappresentata:",
                Corpo(8, 0));
    pen.Scrivi(1.2f, 10.5f, cl.ARAG, Corpo(10, 1));
    pen.Scrivi(1.2f, 11.0f, "Partita Iva " + cl.ACF, Invariato());
    pen.Scrivi(1.2f, 11.5f, "Sede Legale " + Indirizzo(cl), Corpo(10, 1), FinoAlFondo(Sopra(12.08f, 7)));
    pen.Scrivi(1.2f, 12.5f, "In qualità di:  ", Corpo(8, 0), Etichetta(2.8f));
    pen.Scrivi(2.8f, 12.5f, cl.AFIRLEGAME, Corpo(10, 1));
    if (!cl.AFIRVISURA.empty() || !cl.AFIRCERT.empty()) {
        pen.Scrivi(1.2f, 13.0f, "Come attestato dai seguenti documenti: ", Corpo(8, 0), Etichetta(6.3f));
        pen.Scrivi(6.3f, 13.0f, cl.AFIRVISURA + ", " + cl.AFIRCERT, Corpo(10, 1), FinoAlFondo(Sopra(13.55f, 7)));
    }
    const bool pep = fir.APEP == 1;
    pen.Scrivi(1.2f, 14.7f,
                pep ? kPepSi
                    : "di NON APPARTENERE alle PERSONE POLITICAMENTE ESPOSTE così come definite dall'art. 1, comma 2, "
                      "lettera DD del Decreto Legislativo 90/2017",
                Corpo(8, 0));
    if (pep) {
        pen.Scrivi(1.2f, 15.2f, kOrigineFondi, Invariato(), Etichetta(7.0f));
        pen.Scrivi(7.0f, 15.2f, vb::UCase(fir.APEPOF), Corpo(10, 1), FinoAlFondo(Sopra(16.0f, 10)));
    }
    pen.Scrivi(1.2f, 16.0f, "Che l'operazione  ", Corpo(8, 0), Etichetta(3.5f));
    pen.Scrivi(3.5f, 16.0f, vb::UCase(d.operazione->OPDES), Corpo(10, 1));
    pen.Scrivi(6.9f, 16.5f, "instaurata con Voi tramite adeguato conferimento ", Corpo(8, 0));
    pen.Scrivi(1.2f, 17.0f, "la cui NATURA è:   ", Corpo(8, 0), Etichetta(3.5f));
    pen.Scrivi(3.5f, 17.0f, vb::UCase(d.OPNatura), Corpo(10, 1));
    pen.Scrivi(1.2f, 17.5f, "e il cui SCOPO è:   ", Corpo(8, 0), Etichetta(3.5f));
    pen.Scrivi(3.5f, 17.5f, vb::UCase(d.OPScopo), Corpo(10, 1), FinoAlFondo(Sopra(18.15f, 7)));

    const std::string societa = "Che la persona Giuridica " + vb::UCase(cl.ARAG);
    if (!d.TitEff) {
        pen.Scrivi(1.2f, 23.9f, societa, Corpo(10, 1));
        pen.Scrivi(1.2f, 24.4f,
                    "NON è partecipata da soggetti qualificabili come TITOLARI EFFETTIVI ai sensi dell'Art. 20 Dlgs "
                    "90/2017)",
                    Corpo(10, 1), FinoAlFondo(Sopra(25.3f, 7.5f)));
        pen.Scrivi(13.7f, 28.0f, d.Firma, Invariato(), FinoAlFondo(kFondoFirma + 1.0f));
    } else {
        pen.Scrivi(1.2f, 27.0f, societa, Corpo(10, 1));
        pen.Scrivi(1.2f, 27.4f, "Ha i seguenti TITOLARI EFFETTIVI ai sensi dell'Art. 20 Dlgs 90/2017:", Corpo(10, 1),
                   FinoA(18.0f - 0.2f));
        pen.Scrivi(18.0f, 29.0f, "Segue ./.", Corpo(10, 1));
        w.EndPage();
        w.BeginPage();
        w.ImportPage(modello, 2, 0, 0, 0, 0);
        const float basi[4] = {0, 5.0f, 10.0f, 15.0f};
        for (int k = 1; k <= 3; ++k) {
            if (cl.ACDTIT[static_cast<size_t>(k)].empty() || !d.titolari[static_cast<size_t>(k)])
                continue;
            const Anagrafe::Anagrafica &t = *d.titolari[static_cast<size_t>(k)];
            float Ri = basi[k];
            // The next owner's block, or the template's closing words below
            // the last.
            const float fondoTitolare = k < 3 ? Sopra(basi[k + 1] - 1, 10) : Sopra(18.8f, 8);
            pen.Scrivi(5.0f, Ri - 1, " ___________________________________________________", Corpo(10, 0));
            pen.Scrivi(1.2f, Ri, vb::UCase(t.ARAG) + ", Codice Fiscale: " + t.ACF, Corpo(12, 1));
            pen.Scrivi(1.2f, Ri + 0.5f, "Luogo di nascita e data di nascita:", Corpo(8, 0), Etichetta(5.7f));
            pen.Scrivi(5.7f, Ri + 0.5f, Nascita(t), Corpo(10, 1));
            pen.Scrivi(1.2f, Ri + 1, "Residente in ", Corpo(8, 0), Etichetta(2.9f));
            pen.Scrivi(2.9f, Ri + 1, Indirizzo(t), Corpo(10, 1));
            if (!t.ADOCTP.empty()) {
                pen.Scrivi(1.2f, Ri + 1.5f, "Documento: ", Corpo(8, 0), Etichetta(2.9f));
                pen.Scrivi(2.9f, Ri + 1.5f, DocumentoIdentita(t), Corpo(10, 1), FinoAlFondo(Sopra(Ri + 2.5f, 10)));
            }
            const bool pepT = t.APEP == 1;
            pen.Scrivi(1.2f, Ri + 2.5f,
                        pepT ? "APPARTENENTE alle PERSONE POLITICAMENTE ESPOSTE (D. Lgs 90/2017, art. 1)"
                             : "NON APPARTENENTE alle PERSONE POLITICAMENTE ESPOSTE (D. Lgs 90/2017, art. 1)",
                        Corpo(10, 1));
            if (pepT) {
                pen.Scrivi(1.2f, Ri + 3, "ORIGINE DEI FONDI:  ", Corpo(8, 0), Etichetta(4.2f));
                pen.Scrivi(4.2f, Ri + 3, vb::UCase(t.APEPOF) + " " + vb::UCase(t.APEPRIS), Corpo(10, 1),
                           FinoAlFondo(fondoTitolare));
            }
        }
        pen.Scrivi(13.7f, 27.2f, d.Firma, Invariato(), FinoAlFondo(kFondoFirma + 0.2f));
    }
    doc->Conferma(d.Apri);
}

// ---- Proxy -----------------------------------------------------------------------------

void StampaDPFP(ContestoStampa &c, DatiStampa &d)
{
    const Anagrafe::Anagrafica &cl = *d.cliente;
    const Agenzie::Agenzia &ag = d.agenzia;
    c.CreaAllegato(d.operazione->OPNUM);
    auto doc = c.Inizia(PercorsoDocumento(d, "-DPFP "));
    if (!doc)
        return;
    Ostrel &w = doc->writer();
    Penna pen(w);
    w.BeginPage();
    w.ImportPage(Modello("basePFP.pdf"), 1, 0, 0, 0, 0);
    w.SetColorText(d.Colore);

    BloccoAgenzia(pen, ag, 3.7f, 4.1f, 4.6f, 5.0f, Sopra(6.0f, 9));
    pen.Testo(1.2f, 6.0f, Luogo(ag), FinoAlFondo(Sopra(6.5f, 7)));

    if (!d.firmatario) {
        doc.reset();
        c.rapporto().NonScritto(RapportoStampa::Motivo::SoggettoMancante, "Errore nella decodifica del PROCURATORE");
        return;
    }
    const Anagrafe::Anagrafica &pr = *d.firmatario;
    const std::string MF = Genere(pr);
    float Ri = 7.0f;
    pen.Scrivi(1.2f, Ri, "Io sottoscritt" + MF, Arial(8, 0), Etichetta(3.2f));
    pen.Scrivi(3.2f, Ri, pr.ARAG, Corpo(12, 1));
    Ri += 0.5f;
    pen.Scrivi(1.2f, Ri, "Codice Fiscale: ", Corpo(8, 0), Etichetta(3.2f));
    pen.Scrivi(3.2f, Ri, pr.ACF, Corpo(10, 1));
    Ri += 0.5f;
    pen.Scrivi(1.2f, Ri, "Nat" + MF + " a ", Corpo(8, 0), Etichetta(2.2f));
    pen.Scrivi(2.2f, Ri, Nascita(pr), Corpo(10, 1));
    Ri += 0.5f;
    pen.Scrivi(1.2f, Ri, "Residente in ", Corpo(8, 0), Etichetta(2.9f));
    pen.Scrivi(2.9f, Ri, Indirizzo(pr), Corpo(10, 1));
    Ri += 0.5f;
    pen.Scrivi(1.2f, Ri, "Documento: ", Corpo(8, 0), Etichetta(2.9f));
    pen.Scrivi(2.9f, Ri, DocumentoIdentita(pr), Corpo(10, 1), FinoAlFondo(Sopra(9.55f, 7)));
    Ri = 10.0f;
    pen.Scrivi(1.2f, Ri,
                "Vi confermo sin d'ora che tutte le operazioni successive saranno riferibili esclusivamente alla "
                "persona fisica da me rappresentata:",
                Corpo(8, 0));
    Ri += 0.5f;
    pen.Scrivi(1.2f, Ri, cl.ARAG, Corpo(12, 1));
    Ri += 0.5f;
    pen.Scrivi(1.2f, Ri, "Codice Fiscale: ", Corpo(8, 0), Etichetta(3.2f));
    pen.Scrivi(3.2f, Ri, cl.ACF, Corpo(10, 1));
    Ri += 0.5f;
    const std::string sesso = Rifilato(cl.ASEX);
    pen.Scrivi(1.2f, Ri, sesso == "M" ? "Nato a " : sesso == "F" ? "Nata a " : "", Corpo(8, 0), Etichetta(2.2f));
    pen.Scrivi(2.2f, Ri, Nascita(cl), Corpo(10, 1));
    Ri += 0.5f;
    pen.Scrivi(1.2f, Ri, "Residente in ", Corpo(8, 0), Etichetta(2.9f));
    pen.Scrivi(2.9f, Ri, Indirizzo(cl), Corpo(10, 1));
    Ri += 0.5f;
    pen.Scrivi(1.2f, Ri, "Documento: ", Corpo(8, 0), Etichetta(2.9f));
    pen.Scrivi(2.9f, Ri, DocumentoIdentita(cl), Corpo(10, 1), FinoAlFondo(Sopra(13.08f, 7)));
    Ri += 1;
    pen.Scrivi(1.2f, Ri, "In qualità di:  ", Corpo(8, 0), Etichetta(2.8f));
    pen.Scrivi(2.8f, Ri, cl.AFIRLEGAME, Corpo(10, 1));
    if (!cl.AFIRVISURA.empty() || !cl.AFIRCERT.empty()) {
        Ri += 0.5f;
        pen.Scrivi(1.2f, Ri, "Come attestato dai seguenti documenti: ", Corpo(8, 0), Etichetta(6.3f));
        pen.Scrivi(6.3f, Ri, cl.AFIRVISURA + ",  " + cl.AFIRCERT, Corpo(10, 1), FinoAlFondo(Sopra(14.75f, 8)));
    }
    const bool pep = pr.APEP == 1;
    Ri = 18.0f;
    pen.Scrivi(1.2f, Ri,
                pep ? kPepSi
                    : "di NON APPARTENERE alle PERSONE POLITICAMENTE ESPOSTE così come definite dall'art. 1, comma 2, "
                      "lettera DD del D.Lgs 90/2017",
                Corpo(8, 0));
    if (pep) {
        Ri += 0.5f;
        pen.Scrivi(1.2f, Ri, kOrigineFondi, Invariato(), Etichetta(7.0f));
        pen.Scrivi(7.0f, Ri, pr.APEPOF, Corpo(10, 1), FinoAlFondo(Sopra(19.25f, 8)));
    }
    Ri = 21.0f;
    pen.Scrivi(1.2f, Ri, "Che l'operazione messa in atto attraverso adeguato conferimento ", Corpo(8, 0));
    Ri += 0.5f;
    pen.Scrivi(1.2f, Ri, "è di NATURA:   ", Corpo(8, 0), Etichetta(3.5f));
    pen.Scrivi(3.5f, Ri, vb::UCase(d.OPNatura), Corpo(10, 1));
    Ri += 0.5f;
    pen.Scrivi(1.2f, Ri, "e il cui SCOPO è:   ", Corpo(8, 0), Etichetta(3.5f));
    pen.Scrivi(3.5f, Ri, vb::UCase(d.OPScopo), Corpo(10, 1), FinoAlFondo(Sopra(22.75f, 8)));
    pen.Carattere(Arial(d.Procu ? 8 : 10, 1));
    pen.Testo(d.Procu ? 12.0f : 13.7f, 27.0f, d.Firma, FinoAlFondo(kFondoFirma));
    doc->Conferma(d.Apri);
}

} // namespace vel
