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

// The wording for a politically exposed person, shared by all three declarations; each one keeps
// its own negative wording inline.
const char *const kPepSi = "di APPARTENERE alle PERSONE POLITICAMENTE ESPOSTE così come definite dall'art. 1, "
                           "comma 2, lettera DD del Decreto Legislativo 90/2017";
// Printed only for a politically exposed person, as the label in front of that person's origin of
// funds.
const char *const kOrigineFondi = "Dichiaro inoltre  che l'ORIGINE DEI FONDI è ";

using K = stampati::Chiave;

// The agency block at the top right: the name on one or two lines of 40
// characters, the address, the town with its province, then the place and
// date. A name longer than 80 characters, or whose line would cross the
// margin, is laid out whole on the lines above the address instead.
void BloccoAgenzia(Penna &pen, const DatiStampa &d, K nome, float yNome2, K via, K localita, K luogo)
{
    // The agency's values plus the print date (ValoriAgenzia) feed both the fallback name layout
    // and the address, town and place lines.
    const stampati::Valori v = ValoriAgenzia(d);
    const stampati::Testo &tNome = stampati::Di(nome);
    const std::string rag = d.agenzia.ORAG;
    // vb::Left and vb::Mid count from 1. A 55-character name gives characters 1-40 on the first
    // line and 41-55, trimmed, on the second.
    const std::string prima = vb::Left(rag, 40);
    const std::string seconda = vb::Trim(vb::Mid(rag, 41, 40));
    pen.Carattere(Times(10, 1));
    // Both halves must fit from the text's x. Otherwise, or above 80 characters, the name would be
    // cut or cross the margin.
    if (vb::Len(rag) <= 80 && pen.Entra(tNome.x, prima) && pen.Entra(tNome.x, seconda)) {
        pen.Testo(tNome.x, tNome.y, prima);
        // A name of 40 characters or fewer takes one line, and yNome2 goes unused.
        if (vb::Len(rag) > 40)
            pen.Testo(tNome.x, yNome2, seconda);
    } else {
        // The template's own text for the name, with the agency values composed in, laid out whole
        // in its place.
        pen.Scrivi(tNome, stampati::Componi(tNome, v));
    }
    // Address, town and place are written the same way whichever branch placed the name.
    for (K k : {via, localita, luogo})
        pen.Scrivi(stampati::Di(k), stampati::Componi(stampati::Di(k), v));
}

// A text of a record's values, printed in its place (dy lower).
void Scrivi(Penna &pen, K chiave, const stampati::Valori &v, float dy = 0)
{
    // The key gives both the place and the text to compose. A dy above zero moves it down, as the
    // owners' blocks on the second page of the legal-person declaration need.
    const stampati::Testo &t = stampati::Di(chiave);
    pen.Scrivi(t, stampati::Componi(t, v), dy);
}


// Gives "a" only when the trimmed sex is "F". An empty or other value gives "o". The result ends
// words such as "sottoscritt" and "Nat".
std::string Genere(const Anagrafe::Anagrafica &r)
{
    return Rifilato(r.ASEX) == "F" ? "a" : "o";
}

// Why a declaration was not written: the customer's signatory (or proxy)
// names no customer of the archive. Names the customer and the person its
// record keeps, and where to choose one again.
std::string SoggettoNonTrovato(const Anagrafe::Anagrafica &cl, bool procuratore)
{
    // The inner trims drop blanks around code and name. The outer trim drops the separating blank
    // when one is empty, and the clause is left out when both are.
    const std::string indicato = vb::Trim(vb::Trim(cl.ACDFIR) + " " + vb::Trim(cl.ACDFIRD));
    return std::string("Dichiarazione non stampata: ") + (procuratore ? "il procuratore" : "il firmatario") +
           " dell'anagrafica " + vb::Trim(cl.ACOD) + " " + vb::Trim(cl.ARAG) +
           (indicato.empty() ? std::string() : ", indicato come " + indicato + ",") +
           " non è più in archivio.\r\nSceglierlo di nuovo nella scheda «" +
           (procuratore ? "PROCURATORE" : "FIRMATARIO") + "» dell'anagrafica e ripetere la stampa.";
}

} // namespace

// ---- Natural person --------------------------------------------------------------------

void StampaDPF(ContestoStampa &c, DatiStampa &d)
{
    // Giro refuses a run without operation or customer (RigheTrovate) before any document, so both
    // are dereferenced here.
    const Anagrafe::Anagrafica &cl = *d.cliente;
    // The folder is created again if it has gone, so the temporary file beside the target can be
    // made. The returned path is not used, because the target comes from d.DirDoc.
    c.CreaAllegato(d.operazione->OPNUM);
    // Nothing comes back when the target is held open. Libero has already reported it, and the run
    // goes on with the next document.
    auto doc = c.Inizia(PercorsoDocumento(d, "-DPF "));
    if (!doc)
        return;
    const std::string MF = Genere(cl);
    Ostrel &w = doc->writer();
    Penna pen(w);
    w.SetColorText(d.Colore);
    w.BeginPage();
    // Modello throws ModelloIlleggibile for a missing or unreadable template. EseguiDocumento
    // reports it, and the dropped Documento removes its temporary file.
    w.ImportPage(Modello("basePF.pdf"), 1, 0, 0, 0, 0);
    w.SetColorText(d.Colore);
    pen.Carattere(Times(10, 1));

    // The customer's values include the names of its signatory and owners, taken from their
    // records when these were found.
    const stampati::Valori vc = ValoriDelCliente(d);
    // Nature and purpose come from the dialog's fields (d.OPNatura, d.OPScopo), not from the
    // operation row.
    const stampati::Valori vo = ValoriOperazione(d);
    // The second name line sits at 4.6 cm here, and at 4.1 cm in the other two declarations.
    BloccoAgenzia(pen, d, K::DpfAgenziaNome, 4.6f, K::DpfAgenziaVia, K::DpfAgenziaLocalita, K::DpfLuogo);
    pen.Carattere(Arial(8, 0));
    pen.Testo(1.2f, 7.5f, "Io sottoscritt" + MF, Etichetta(3.2f));
    Scrivi(pen, K::DpfNome, vc);
    pen.Carattere(Arial(8, 0));
    pen.Testo(1.2f, 8.0f, "Nat" + MF + " a ", Etichetta(2.2f));
    Scrivi(pen, K::DpfNascita, vc);
    pen.Carattere(Arial(8, 0));
    pen.Testo(1.2f, 8.5f, "Residente in ", Etichetta(2.9f));
    Scrivi(pen, K::DpfResidenza, vc);
    pen.Carattere(Arial(8, 0));
    pen.Testo(1.2f, 9.0f, "Documento: ", Etichetta(2.9f));
    Scrivi(pen, K::DpfDocumento, vc);
    pen.Carattere(Arial(8, 0));
    pen.Testo(1.2f, 13.0f,
          "di NON operare per conto di altri soggetti e pertanto di essere unico titolare effettivo riguardo "
          "l'operazione");
    Scrivi(pen, K::DpfDescrizione, vo);
    pen.Carattere(Arial(8, 0));
    pen.Testo(1.2f, 14.0f, "messa in atto con la vostra Agenzia ");
    Scrivi(pen, K::DpfAgenziaRiga, ValoriAgenzia(d));
    pen.Carattere(Arial(8, 0));
    pen.Testo(1.2f, 15.0f, "attraverso adeguato conferimento contestuale alla presente.");
    pen.Scrivi(1.2f, 16.0f, "NATURA dell'operazione:  ", Arial(8, 0), Etichetta(5.0f));
    Scrivi(pen, K::DpfNatura, vo);
    pen.Scrivi(1.2f, 16.5f, "SCOPO dell'operazione:  ", Arial(8, 0), Etichetta(5.0f));
    Scrivi(pen, K::DpfScopo, vo);
    // Only a value of exactly 1 counts as exposed; any other prints the negative wording.
    const bool pep = cl.APEP == 1;
    pen.Carattere(Arial(8, 0));
    pen.Testo(1.2f, 17.5f,
          pep ? kPepSi
              : "di NON APPARTENERE alle PERSONE POLITICAMENTE ESPOSTE così come definite dall'art. 1, comma 2, "
                "lettera DD del D.Legislativo 90/2017");
    if (pep) {
        pen.Carattere(Arial(8, 0));
        pen.Testo(1.2f, 18.0f, kOrigineFondi);
        Scrivi(pen, K::DpfFondi, vc);
    }
    // The customer's values plus d.Firma, the signature text PreimpostaFirma sets.
    Scrivi(pen, K::DpfFirma, ValoriFirma(d));
    // This declaration is always opened in the viewer, while the other two follow d.Apri.
    doc->Conferma(true);
}

// ---- Legal person ----------------------------------------------------------------------

void StampaDPG(ContestoStampa &c, DatiStampa &d)
{
    const Anagrafe::Anagrafica &cl = *d.cliente;
    c.CreaAllegato(d.operazione->OPNUM);
    auto doc = c.Inizia(PercorsoDocumento(d, "-DPG "));
    if (!doc)
        return;
    Ostrel &w = doc->writer();
    Penna pen(w);
    // d.TitEff is true when any of the three owner codes is set. The "-S" template must have two
    // pages, the second used for the owners. The "-N" template needs one page.
    const std::string modello = Modello(d.TitEff ? "basePG-S.pdf" : "basePG-N.pdf");
    w.BeginPage();
    w.ImportPage(modello, 1, 0, 0, 0, 0);
    w.SetColorText(d.Colore);

    // The agency block is written before the signatory check, so it is thrown away along with the
    // document when there is no signatory.
    BloccoAgenzia(pen, d, K::DpgAgenziaNome, 4.1f, K::DpgAgenziaVia, K::DpgAgenziaLocalita, K::DpgLuogo);

    // Giro stops the run earlier when the signatory code is empty. Here the code is set but no
    // customer row was found for it.
    if (!d.firmatario) {
        // The Documento is dropped without Conferma. This closes its writer and removes the
        // temporary file, leaving any earlier file at the target as it was.
        doc.reset();
        c.rapporto().NonScritto(RapportoStampa::Motivo::SoggettoMancante, SoggettoNonTrovato(cl, false));
        return;
    }
    const Anagrafe::Anagrafica &fir = *d.firmatario;
    const stampati::Valori vf = ValoriCliente(fir);
    const stampati::Valori vc = ValoriDelCliente(d);
    const stampati::Valori vo = ValoriOperazione(d);
    // The grammatical gender follows the signatory who signs, not the company.
    const std::string MF = Genere(fir);
    pen.Scrivi(1.2f, 7.5f, "Io sottoscritt" + MF, Arial(8, 0), Etichetta(3.2f));
    Scrivi(pen, K::DpgFirmatarioNome, vf);
    pen.Scrivi(1.2f, 8.0f, "Nat" + MF + " a ", Corpo(8, 0), Etichetta(2.2f));
    Scrivi(pen, K::DpgFirmatarioNascita, vf);
    pen.Scrivi(1.2f, 8.5f, "Residente in ", Corpo(8, 0), Etichetta(2.9f));
    Scrivi(pen, K::DpgFirmatarioResidenza, vf);
    pen.Scrivi(1.2f, 9.0f, "Documento: ", Corpo(8, 0), Etichetta(2.9f));
    Scrivi(pen, K::DpgFirmatarioDocumento, vf);
    pen.Scrivi(1.2f, 10.0f,
                "Vi confermo sin d'ora che tutte le operazioni successive saranno riferibili esclusivamente alla "
                "persona giuridica da me rappresentata:",
                Corpo(8, 0));
    Scrivi(pen, K::DpgSocieta, vc);
    Scrivi(pen, K::DpgPartitaIva, vc);
    Scrivi(pen, K::DpgSede, vc);
    pen.Scrivi(1.2f, 12.5f, "In qualità di:  ", Corpo(8, 0), Etichetta(2.8f));
    Scrivi(pen, K::DpgLegame, vc);
    // The line naming the documents that attest the powers is printed only when at least one of
    // them is recorded.
    if (!cl.AFIRVISURA.empty() || !cl.AFIRCERT.empty()) {
        pen.Scrivi(1.2f, 13.0f, "Come attestato dai seguenti documenti: ", Corpo(8, 0), Etichetta(6.3f));
        Scrivi(pen, K::DpgDocumentiPoteri, vc);
    }
    const bool pep = fir.APEP == 1;
    pen.Scrivi(1.2f, 14.7f,
                pep ? kPepSi
                    : "di NON APPARTENERE alle PERSONE POLITICAMENTE ESPOSTE così come definite dall'art. 1, comma 2, "
                      "lettera DD del Decreto Legislativo 90/2017",
                Corpo(8, 0));
    if (pep) {
        pen.Scrivi(1.2f, 15.2f, kOrigineFondi, Invariato(), Etichetta(7.0f));
        Scrivi(pen, K::DpgFirmatarioFondi, vf);
    }
    pen.Scrivi(1.2f, 16.0f, "Che l'operazione  ", Corpo(8, 0), Etichetta(3.5f));
    Scrivi(pen, K::DpgDescrizione, vo);
    pen.Scrivi(6.9f, 16.5f, "instaurata con Voi tramite adeguato conferimento ", Corpo(8, 0));
    pen.Scrivi(1.2f, 17.0f, "la cui NATURA è:   ", Corpo(8, 0), Etichetta(3.5f));
    Scrivi(pen, K::DpgNatura, vo);
    pen.Scrivi(1.2f, 17.5f, "e il cui SCOPO è:   ", Corpo(8, 0), Etichetta(3.5f));
    Scrivi(pen, K::DpgScopo, vo);

    // Without owners the whole declaration and its signature fit on the single page.
    if (!d.TitEff) {
        Scrivi(pen, K::DpgSocietaFrase, vc);
        pen.Scrivi(1.2f, 24.4f,
                    "NON è partecipata da soggetti qualificabili come TITOLARI EFFETTIVI ai sensi dell'Art. 20 Dlgs "
                    "90/2017)",
                    Corpo(10, 1), FinoAlFondo(Sopra(25.3f, 7.5f)));
        Scrivi(pen, K::DpgFirma, ValoriFirma(d));
    } else {
        Scrivi(pen, K::DpgSocietaFraseTitolari, vc);
        pen.Scrivi(1.2f, 27.4f, "Ha i seguenti TITOLARI EFFETTIVI ai sensi dell'Art. 20 Dlgs 90/2017:", Corpo(10, 1),
                   FinoA(18.0f - 0.2f));
        // The first page is closed with "Segue", and the owners go on page 2 of the same template.
        pen.Scrivi(18.0f, 29.0f, "Segue ./.", Corpo(10, 1));
        w.EndPage();
        w.BeginPage();
        w.ImportPage(modello, 2, 0, 0, 0, 0);
        // The array is indexed by owner number, so index 0 is unused. For owner 2, Ri is 10: its
        // separator is at 9 cm and dy is 10 − 5 = 5 cm below the first owner's places.
        const float basi[4] = {0, 5.0f, 10.0f, 15.0f};
        for (int k = 1; k <= 3; ++k) {
            // An owner without a code, or whose record was not found, leaves its block blank. The
            // later owners keep their fixed places rather than moving up.
            if (cl.ACDTIT[static_cast<size_t>(k)].empty() || !d.titolari[static_cast<size_t>(k)])
                continue;
            const Anagrafe::Anagrafica &t = *d.titolari[static_cast<size_t>(k)];
            const stampati::Valori vt = ValoriCliente(t);
            float Ri = basi[k];
            // The owners' texts in the first owner's places, this much lower.
            const float dy = Ri - basi[1];
            pen.Scrivi(5.0f, Ri - 1, " ___________________________________________________", Corpo(10, 0));
            Scrivi(pen, K::DpgTitolareNome, vt, dy);
            pen.Scrivi(1.2f, Ri + 0.5f, "Luogo di nascita e data di nascita:", Corpo(8, 0), Etichetta(5.7f));
            Scrivi(pen, K::DpgTitolareNascita, vt, dy);
            pen.Scrivi(1.2f, Ri + 1, "Residente in ", Corpo(8, 0), Etichetta(2.9f));
            Scrivi(pen, K::DpgTitolareResidenza, vt, dy);
            // The document line is printed only when the owner has a document type.
            if (!t.ADOCTP.empty()) {
                pen.Scrivi(1.2f, Ri + 1.5f, "Documento: ", Corpo(8, 0), Etichetta(2.9f));
                Scrivi(pen, K::DpgTitolareDocumento, vt, dy);
            }
            const bool pepT = t.APEP == 1;
            pen.Scrivi(1.2f, Ri + 2.5f,
                        pepT ? "APPARTENENTE alle PERSONE POLITICAMENTE ESPOSTE (D. Lgs 90/2017, art. 1)"
                             : "NON APPARTENENTE alle PERSONE POLITICAMENTE ESPOSTE (D. Lgs 90/2017, art. 1)",
                        Corpo(10, 1));
            if (pepT) {
                pen.Scrivi(1.2f, Ri + 3, "ORIGINE DEI FONDI:  ", Corpo(8, 0), Etichetta(4.2f));
                // Above the next owner's block, or the template's closing
                // words below the last.
                if (k < 3)
                    Scrivi(pen, K::DpgTitolareFondi, vt, dy);
                else
                    Scrivi(pen, K::DpgTitolareFondiUltimo, vt);
            }
        }
        // Signature block of the two-page version, written on the owners' page.
        Scrivi(pen, K::DpgFirmaTitolari, ValoriFirma(d));
    }
    // The document is ended and renamed over its target, and opened in the viewer only when d.Apri
    // is set.
    doc->Conferma(d.Apri);
}

// ---- Proxy -----------------------------------------------------------------------------

void StampaDPFP(ContestoStampa &c, DatiStampa &d)
{
    const Anagrafe::Anagrafica &cl = *d.cliente;
    c.CreaAllegato(d.operazione->OPNUM);
    auto doc = c.Inizia(PercorsoDocumento(d, "-DPFP "));
    if (!doc)
        return;
    Ostrel &w = doc->writer();
    Penna pen(w);
    w.BeginPage();
    w.ImportPage(Modello("basePFP.pdf"), 1, 0, 0, 0, 0);
    w.SetColorText(d.Colore);

    BloccoAgenzia(pen, d, K::DpfpAgenziaNome, 4.1f, K::DpfpAgenziaVia, K::DpfpAgenziaLocalita, K::DpfpLuogo);

    // The proxy is the record loaded from the signatory code, so a missing record is reported as a
    // missing proxy.
    if (!d.firmatario) {
        doc.reset();
        c.rapporto().NonScritto(RapportoStampa::Motivo::SoggettoMancante, SoggettoNonTrovato(cl, true));
        return;
    }
    const Anagrafe::Anagrafica &pr = *d.firmatario;
    const stampati::Valori vp = ValoriCliente(pr);
    const stampati::Valori vc = ValoriDelCliente(d);
    const stampati::Valori vo = ValoriOperazione(d);
    const std::string MF = Genere(pr);
    // Ri moves only the labels, in steps of 0.5 cm: name at 7.0, tax code 7.5, birth 8.0,
    // residence 8.5, document 9.0. The values keep the fixed places of their keys, so any change
    // to these steps must match those places.
    float Ri = 7.0f;
    pen.Scrivi(1.2f, Ri, "Io sottoscritt" + MF, Arial(8, 0), Etichetta(3.2f));
    Scrivi(pen, K::DpfpProcuratoreNome, vp);
    Ri += 0.5f;
    pen.Scrivi(1.2f, Ri, "Codice Fiscale: ", Corpo(8, 0), Etichetta(3.2f));
    Scrivi(pen, K::DpfpProcuratoreCf, vp);
    Ri += 0.5f;
    pen.Scrivi(1.2f, Ri, "Nat" + MF + " a ", Corpo(8, 0), Etichetta(2.2f));
    Scrivi(pen, K::DpfpProcuratoreNascita, vp);
    Ri += 0.5f;
    pen.Scrivi(1.2f, Ri, "Residente in ", Corpo(8, 0), Etichetta(2.9f));
    Scrivi(pen, K::DpfpProcuratoreResidenza, vp);
    Ri += 0.5f;
    pen.Scrivi(1.2f, Ri, "Documento: ", Corpo(8, 0), Etichetta(2.9f));
    Scrivi(pen, K::DpfpProcuratoreDocumento, vp);
    // The represented person starts at 10 cm. Its name at 10.5 has no label, then come tax code
    // 11, birth 11.5, residence 12 and document 12.5.
    Ri = 10.0f;
    pen.Scrivi(1.2f, Ri,
                "Vi confermo sin d'ora che tutte le operazioni successive saranno riferibili esclusivamente alla "
                "persona fisica da me rappresentata:",
                Corpo(8, 0));
    Ri += 0.5f;
    Scrivi(pen, K::DpfpNome, vc);
    Ri += 0.5f;
    pen.Scrivi(1.2f, Ri, "Codice Fiscale: ", Corpo(8, 0), Etichetta(3.2f));
    Scrivi(pen, K::DpfpCf, vc);
    Ri += 0.5f;
    // Unlike Genere, an empty or unknown sex of the customer prints no birth label at all.
    const std::string sesso = Rifilato(cl.ASEX);
    pen.Scrivi(1.2f, Ri, sesso == "M" ? "Nato a " : sesso == "F" ? "Nata a " : "", Corpo(8, 0), Etichetta(2.2f));
    Scrivi(pen, K::DpfpNascita, vc);
    Ri += 0.5f;
    pen.Scrivi(1.2f, Ri, "Residente in ", Corpo(8, 0), Etichetta(2.9f));
    Scrivi(pen, K::DpfpResidenza, vc);
    Ri += 0.5f;
    pen.Scrivi(1.2f, Ri, "Documento: ", Corpo(8, 0), Etichetta(2.9f));
    Scrivi(pen, K::DpfpDocumento, vc);
    // A 1 cm gap puts the capacity at 13.5, and the attesting documents, when present, at 14.
    Ri += 1;
    pen.Scrivi(1.2f, Ri, "In qualità di:  ", Corpo(8, 0), Etichetta(2.8f));
    Scrivi(pen, K::DpfpLegame, vc);
    if (!cl.AFIRVISURA.empty() || !cl.AFIRCERT.empty()) {
        Ri += 0.5f;
        pen.Scrivi(1.2f, Ri, "Come attestato dai seguenti documenti: ", Corpo(8, 0), Etichetta(6.3f));
        Scrivi(pen, K::DpfpDocumentiPoteri, vc);
    }
    const bool pep = pr.APEP == 1;
    // The exposure wording sits at the fixed 18 cm whatever the lines above used, with the funds
    // line at 18.5 when the proxy is exposed.
    Ri = 18.0f;
    pen.Scrivi(1.2f, Ri,
                pep ? kPepSi
                    : "di NON APPARTENERE alle PERSONE POLITICAMENTE ESPOSTE così come definite dall'art. 1, comma 2, "
                      "lettera DD del D.Lgs 90/2017",
                Corpo(8, 0));
    if (pep) {
        Ri += 0.5f;
        pen.Scrivi(1.2f, Ri, kOrigineFondi, Invariato(), Etichetta(7.0f));
        Scrivi(pen, K::DpfpProcuratoreFondi, vp);
    }
    // Fixed again: the operation at 21, nature at 21.5 and purpose at 22.
    Ri = 21.0f;
    pen.Scrivi(1.2f, Ri, "Che l'operazione messa in atto attraverso adeguato conferimento ", Corpo(8, 0));
    Ri += 0.5f;
    pen.Scrivi(1.2f, Ri, "è di NATURA:   ", Corpo(8, 0), Etichetta(3.5f));
    Scrivi(pen, K::DpfpNatura, vo);
    Ri += 0.5f;
    pen.Scrivi(1.2f, Ri, "e il cui SCOPO è:   ", Corpo(8, 0), Etichetta(3.5f));
    Scrivi(pen, K::DpfpScopo, vo);
    // d.Procu is set by PreimpostaFirma for a customer that is not "PNF" and has a signatory name.
    // It picks the signature text that names the proxy acting for the customer.
    Scrivi(pen, d.Procu ? K::DpfpFirmaProcura : K::DpfpFirma, ValoriFirma(d));
    doc->Conferma(d.Apri);
}

} // namespace vel
