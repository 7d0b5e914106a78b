// The brokerage mandate: an introduction, the form page whose blanks the
// program turns into form fields, the general conditions and the approvals.
#include "forms.h"

#include <algorithm>

namespace vel::templates {

namespace {

// A label on a row of form fields: the row's top is y, the label's baseline
// sits inside the row; it begins at x and is kept before xmax.
void label(Page &p, float x, float rowY, float xmax, const char *text)
{
    // The baseline is rowY + 0.27 and under rules the same row at rowY + 0.33, so a caption sits
    // just above the rule; fit keeps the caption before xmax, e.g. "C.F." from 0.5 must end by
    // 1.15.
    p.fit(x, rowY + 0.27f, xmax, text);
}

// A label ending at xr.
void labelRight(Page &p, float xr, float rowY, const char *text)
{
    // Same baseline as label, but the caption ends at xr whatever its width, so short captions
    // such as "nat" or "n." close up against the space after them.
    p.right(xr, rowY + 0.27f, text);
}

// A line under a form field, so that the blank shows on paper too; it
// stays inside the margins where the field reaches past them.
void under(Page &p, float x, float rowY, float w)
{
    // The stroke width is also used in the clamp: each end is pulled in by half a stroke, so a
    // field that starts left of kPageLeft gets a rule from kPageLeft + 0.005 and the stroke stays
    // inside the page limits.
    const float width = 0.01f;
    const float x1 = std::max(x, kPageLeft + width / 2);
    const float x2 = std::min(x + w, kPageRight - width / 2);
    // Light grey, 0.33 below the row's top, so the blank shows without reading as a printed rule.
    p.line(x1, rowY + 0.33f, x2, rowY + 0.33f, width, "#A6A6A6");
}

// The mandate title, at the y each of pages 1, 3 and 4 passes; the colour goes back to kInk
// afterwards.
void mandateTitle(Page &p, float y)
{
    p.font("Arial", 12, Bold);
    p.color(kHeading);
    p.center(y, "INCARICO DI MEDIAZIONE IMMOBILIARE PER LA VENDITA");
    p.color(kInk);
}

// Sets 8-point Arial, lays each text under the previous one with a 0.18 gap, each limited to maxY,
// and answers the y after the last gap.
float clauses(Page &p, float y, std::initializer_list<const char *> texts, float maxY)
{
    p.font("Arial", 8);
    for (const char *t : texts)
        y = p.para(y, t, 0.36f, maxY) + 0.18f;
    return y;
}

// Information page: title at 2.0, four introductory clauses from 4.7 limited to 16.0, the list of
// documents to hand over and a note on filling in page 2.
void page1(Page &p)
{
    mandateTitle(p, 2.0f);
    p.font("Arial", 9);
    p.center(2.6f, "modulo dell'associazione di categoria per gli agenti in affari in mediazione");
    p.heading(kLeft, 4.0f, "INFORMAZIONI PER IL VENDITORE", 9);
    clauses(p, 4.7f,
            {"Il presente modulo contiene l'incarico con cui il proprietario (Venditore) affida a un "
             "agente in affari in mediazione immobiliare (Agente) l'incarico di promuovere la "
             "vendita del proprio immobile, ai sensi degli articoli 1754 e seguenti del codice "
             "civile e della legge 3 febbraio 1989, n. 39.",
             "L'Agente deve essere iscritto nel registro delle imprese o nel repertorio delle "
             "notizie economiche e amministrative (REA) tenuto dalla Camera di commercio e deve "
             "essere coperto da una polizza di assicurazione per la responsabilità civile "
             "professionale. Gli estremi dell'iscrizione e della polizza sono riportati nella "
             "pagina 2.",
             "Prima di firmare, il Venditore legge le condizioni generali (pagina 3) e le clausole "
             "che richiedono una specifica approvazione (pagina 4). Se il Venditore è un "
             "consumatore e l'incarico è firmato fuori dai locali dell'Agente, può recedere entro "
             "quattordici giorni senza indicarne le ragioni (artt. 52 e seguenti del D.Lgs. 6 "
             "settembre 2005, n. 206, Codice del consumo).",
             "L'Agente è soggetto obbligato alla normativa antiriciclaggio (D.Lgs. 21 novembre "
             "2007, n. 231, come modificato dal D.Lgs. 25 maggio 2017, n. 90): all'atto del "
             "conferimento dell'incarico identifica il Venditore e ne acquisisce le dichiarazioni "
             "previste dalla legge."},
            16.0f);
    p.heading(kLeft, 17.0f, "DOCUMENTI DA CONSEGNARE ALL'AGENTE", 9);
    p.font("Arial", 8.5f);
    float y = 17.8f;
    // Same box-and-text layout as the covers' checklist, drawn inline: seven items from 17.8 in
    // 0.55 steps leave y at 21.65, and the note starts 0.6 lower at 22.25.
    for (const char *d : {"Documento d'identità e codice fiscale del Venditore",
                          "Atto di provenienza dell'immobile",
                          "Visura e planimetria catastale",
                          "Attestato di prestazione energetica",
                          "Documentazione urbanistica ed edilizia (titoli abilitativi, agibilità)",
                          "Per gli immobili in condominio: regolamento e situazione delle spese",
                          "Eventuale procura o delibera che conferisce i poteri di firma"}) {
        p.tickBox(kLeft + 0.2f, y - 0.26f);
        p.text(kLeft + 0.75f, y, d);
        y += 0.55f;
    }
    p.font("Arial", 7.5f, Italic);
    p.para(y + 0.6f,
           "I campi della pagina 2 possono essere compilati a video prima della stampa; le parti "
           "non compilate si completano a mano.",
           0.34f, 27.0f);
}

// The form page: captions and grey rules only, laid by row tops, with x from 0.5 and limits up to
// kPageRight instead of the kLeft..kRightEdge margins of the other pages, so rows use the width of
// the page.
void page2(Page &p)
{
    p.font("Arial", 9, Bold);
    p.color(kHeading);
    p.text(0.5f, 0.9f, "INCARICO DI MEDIAZIONE PER LA VENDITA - DATI DELL'INCARICO");
    p.color(kInk);
    // One 6.5-point font serves every caption up to the first heading.
    p.font("Arial", 6.5f);

    // Seller.
    label(p, 0.5f, 1.4f, 5.5f, "Il/La sottoscritto/a");
    // Each caption's limit ends just before the next thing on the row: "cognome e nome" must end
    // by 8.15 and its rule starts at 8.2, 11.8 long, to 20.0 unless clamped at kPageRight.
    label(p, 6.4f, 1.4f, 8.15f, "cognome e nome");
    under(p, 8.2f, 1.4f, 11.8f);
    label(p, 0.5f, 1.8f, 1.15f, "C.F.");
    labelRight(p, 8.15f, 1.8f, "nat");
    label(p, 8.55f, 1.8f, 8.95f, "a");
    label(p, 16.15f, 1.8f, 16.95f, "il");
    label(p, 0.5f, 2.2f, 2.05f, "residente a");
    labelRight(p, 8.35f, 2.2f, "prov.");
    label(p, 9.1f, 2.2f, 10.95f, "via/piazza");
    labelRight(p, 19.45f, 2.2f, "n.");
    label(p, 0.5f, 2.6f, 0.95f, "tel.");
    label(p, 6.08f, 2.6f, 6.45f, "fax");
    label(p, 10.6f, 2.6f, 11.55f, "e-mail");
    // Plain text, so 3.2 is a baseline; the agency row below has its top at 3.3 and its caption
    // baseline at 3.57.
    p.text(0.5f, 3.2f, "(di seguito \u00abil Venditore\u00bb), proprietario dell'immobile descritto "
                       "sotto, conferisce incarico di mediazione per la vendita all'agenzia:");

    // Agency.
    label(p, 0.5f, 3.3f, 2.25f, "Agenzia");
    // Rule from 2.3, 18 long, to 20.3 unless clamped at kPageRight.
    under(p, 2.3f, 3.3f, 18);
    label(p, 0.5f, 3.7f, 2.25f, "con sede in");
    label(p, 9.1f, 3.7f, 10.95f, "via/piazza");
    labelRight(p, 19.45f, 3.7f, "n.");
    label(p, 0.5f, 4.1f, 1.65f, "P. IVA");
    label(p, 4.8f, 4.1f, 9.95f, "in persona del titolare o legale rappresentante");
    label(p, 0.5f, 4.5f, 1.25f, "iscritt");
    label(p, 1.7f, 4.5f, 2.45f, "al n.");
    label(p, 6.8f, 4.5f, 12.05f, "del registro delle imprese / REA, come");
    label(p, 12.5f, 4.5f, 16.05f, "agente titolare dell'impresa");
    // Captions at a row's end are limited to kPageRight itself.
    label(p, 16.5f, 4.5f, kPageRight, "agente per conto di società");
    label(p, 0.5f, 4.85f, 0.95f, "di");
    label(p, 10.1f, 4.85f, 11.65f, "in data");
    label(p, 13.8f, 4.85f, kPageRight, "(di seguito \u00abl'Agente\u00bb)");
    label(p, 0.5f, 5.25f, 7.15f, "assicurato per la responsabilità civile professionale con");
    label(p, 7.3f, 5.65f, 8.65f, "polizza n.");
    label(p, 11.8f, 5.65f, 13.95f, "con scadenza");

    // The property.
    p.heading(0.5f, 6.32f, "OGGETTO DELL'INCARICO", 7.5f);
    label(p, 0.5f, 6.45f, 15.75f,
          "L'immobile oggetto dell'incarico, con le pertinenze indicate, si trova nel Comune di");
    label(p, 7.84f, 6.85f, 8.15f, "n.");
    label(p, 8.7f, 6.85f, 10.25f, "via/piazza");
    label(p, 0.5f, 7.25f, 1.95f, "piano");
    label(p, 6.1f, 7.25f, 6.75f, "int.");
    label(p, 7.9f, 7.25f, 9.95f, "composto da");
    label(p, 0.5f, 7.64f, 2.25f, "pertinenze");
    // Rows here are about 0.8 apart (7.64, 8.44, 9.22, 10.0) rather than the 0.4 of the rows
    // above.
    label(p, 9.3f, 8.44f, 11.25f, "dati catastali");
    label(p, 0.9f, 9.22f, 6.15f, "libero al rogito; altrimenti occupato da");
    label(p, 0.9f, 10.0f, 3.95f, "prezzo richiesto a corpo");
    label(p, 4.4f, 10.0f, 7.7f, "trattabile - euro");
    label(p, 14.6f, 10.0f, 15.4f, "lettere");
    label(p, 5.9f, 10.4f, 9.75f, "modalità di pagamento");
    label(p, 0.5f, 10.75f, 2.75f, "durata fino al");
    label(p, 8.0f, 10.75f, kPageRight, "(l'incarico non si rinnova tacitamente)");

    // Commission and conditions.
    p.heading(0.5f, 11.85f, "PROVVIGIONE E CONDIZIONI", 7.5f);
    p.font("Arial", 6.5f);
    label(p, 0.78f, 11.95f, kPageRight,
          "incarico in esclusiva per tutta la durata (clausola 3 delle condizioni generali)");
    label(p, 1.25f, 12.3f, 3.1f, "in percentuale");
    label(p, 3.4f, 12.3f, 3.9f, "fissa");
    label(p, 4.2f, 12.3f, kPageRight, "mista: la provvigione a carico del Venditore è indicata qui sotto");
    // fit here takes a baseline directly, 12.92, rather than a row top as label does, and keeps
    // the text before 13.05.
    p.fit(1.25f, 12.92f, 13.05f, "oltre IVA nella misura di legge; altre pattuizioni sulla provvigione");
    label(p, 0.5f, 13.0f, 0.95f, "su");
    label(p, 6.55f, 13.0f, 6.95f, "%");
    label(p, 8.35f, 13.0f, 9.35f, "euro");
    label(p, 12.45f, 13.0f, kPageRight, "dovuta alla conclusione del contratto");
    label(p, 0.5f, 13.4f, 10.15f, "provvigione a carico dell'acquirente, per informazione del Venditore");
    label(p, 0.5f, 13.75f, 7.45f, "rimborso delle spese documentate fino a");
    p.fit(0.78f, 14.42f, kPageRight, "altre pattuizioni (prelazione, condizioni particolari):");
    p.heading(0.5f, 15.1f, "PUBBLICITÀ, VISITE E DICHIARAZIONI DEL VENDITORE", 6.5f);
    p.font("Arial", 6.5f);
    label(p, 0.5f, 15.17f, 6.75f, "cartello e pubblicità sui portali:");
    label(p, 0.5f, 15.57f, 7.65f, "chiavi dell'immobile consegnate a:");
    // Each question and its yes/no choices share one baseline, and each caption is limited to the
    // space before the next: "sì" from 10.05 to 10.95, "no" from 11.25 to 12.5.
    p.fit(0.5f, 16.22f, 9.75f, "L'Agente può raccogliere proposte d'acquisto con caparra:");
    p.fit(10.05f, 16.22f, 10.95f, "sì");
    p.fit(11.25f, 16.22f, 12.5f, "no");
    p.fit(0.5f, 16.6f, 14.3f, "L'Agente può avvalersi di collaboratori e di altri mediatori:");
    p.fit(14.6f, 16.6f, 15.55f, "sì");
    p.fit(15.85f, 16.6f, 18.7f, "no");
    p.fit(19.0f, 16.6f, kPageRight, "con assenso");
    // Statements are indented to 0.78, as are the exclusive-mandate caption and the
    // other-agreements line, against 0.5 for plain captions.
    p.fit(0.78f, 16.92f, kPageRight,
          "il Venditore dichiara che l'immobile è conforme alle norme urbanistiche ed edilizie e "
          "alle risultanze catastali");
    p.fit(0.78f, 17.62f, 6.25f, "attestato di prestazione energetica: classe");
    p.fit(7.05f, 17.62f, 11.35f, "indice di prestazione energetica");
    p.fit(0.78f, 17.92f, kPageRight, "l'immobile è libero da ipoteche, pignoramenti e altre formalità "
                                "pregiudizievoli");
    p.fit(0.78f, 18.32f, kPageRight, "sull'immobile gravano le formalità indicate nei documenti "
                                "consegnati all'Agente");
    p.fit(0.78f, 18.92f, kPageRight, "il Venditore consegna copia dell'atto di provenienza e della "
                                "planimetria catastale");
    p.fit(0.78f, 19.32f, kPageRight, "il Venditore dichiara di aver ricevuto l'informativa sul "
                                "trattamento dei dati personali");

    p.font("Arial", 8);
    // Limited to 21.0, above the place and date row at 22.4.
    p.para(20.3f,
           "Il Venditore dichiara di aver letto le condizioni generali riportate nelle pagine 3 e 4, "
           "che formano parte integrante del presente incarico, e di riceverne copia.",
           0.36f, 21.0f);
    p.font("Arial", 8);
    p.text(0.5f, 22.4f, "Luogo e data");
    // Place and date rule from 2.3 to 8.5, 0.05 below the caption's baseline.
    p.line(2.3f, 22.45f, 8.5f, 22.45f);
    p.font("Arial", 7.5f, Italic);
    p.text(0.5f, 23.8f, "Il Venditore");
    p.text(11.0f, 23.8f, "L'Agente (timbro e firma)");
    // Starts 0.01 inside kPageLeft, half the 0.02 stroke, so the stroke stays on the page, as
    // under does for the form rules; the agent's line runs from 11.0 to 19.8.
    p.line(kPageLeft + 0.01f, 25.0f, 8.5f, 25.0f, 0.02f, kInk);
    p.line(11.0f, 25.0f, 19.8f, 25.0f, 0.02f, kInk);
}

// General conditions: twelve numbered clauses laid by clauses from 3.1 with one limit, 28.7, for
// all of them.
void page3(Page &p)
{
    mandateTitle(p, 1.5f);
    p.heading(kLeft, 2.4f, "CONDIZIONI GENERALI DELL'INCARICO", 9);
    clauses(p, 3.1f,
            {"1. Oggetto. Il Venditore incarica l'Agente di promuovere la vendita dell'immobile "
             "descritto nella pagina 2, al prezzo e alle condizioni indicati, e di mettere in "
             "relazione con lui i possibili acquirenti. L'Agente svolge l'incarico con diligenza e "
             "imparzialità, informando il Venditore delle circostanze note relative alla "
             "valutazione e alla sicurezza dell'affare (art. 1759 del codice civile).",
             "2. Durata. L'incarico ha la durata indicata nella pagina 2 e cessa alla scadenza "
             "senza bisogno di disdetta; non si rinnova tacitamente.",
             "3. Esclusiva. Se è stata scelta l'esclusiva, per la durata dell'incarico il Venditore "
             "non conferisce incarichi ad altri mediatori per lo stesso immobile e segnala "
             "all'Agente le persone interessate che si rivolgono direttamente a lui.",
             "4. Provvigione. La provvigione è dovuta alla conclusione dell'affare per effetto "
             "dell'intervento dell'Agente (art. 1755 del codice civile), anche quando la vendita è "
             "conclusa dopo la scadenza con una persona che l'Agente ha presentato durante "
             "l'incarico. La misura e le modalità di pagamento sono indicate nella pagina 2.",
             "5. Proposte d'acquisto. L'Agente trasmette senza ritardo al Venditore ogni proposta "
             "ricevuta. Le somme eventualmente versate dal proponente a titolo di caparra sono "
             "custodite dall'Agente e consegnate al Venditore all'accettazione della proposta o "
             "restituite al proponente.",
             "6. Pubblicità e visite. Il Venditore autorizza l'Agente a pubblicizzare l'immobile "
             "nei modi indicati e a effettuare le visite, concordandole con lui.",
             "7. Dichiarazioni del Venditore. Il Venditore garantisce di avere la piena "
             "disponibilità dell'immobile e risponde della veridicità delle dichiarazioni rese "
             "nella pagina 2 sulla conformità urbanistica, edilizia e catastale, sulla prestazione "
             "energetica e sulle formalità pregiudizievoli.",
             "8. Spese. Le spese sostenute dall'Agente sono comprese nella provvigione, salvo il "
             "rimborso delle spese documentate eventualmente pattuito nella pagina 2.",
             "9. Recesso. Se il Venditore è un consumatore e l'incarico è concluso fuori dai locali "
             "dell'Agente o a distanza, egli può recedere entro quattordici giorni dalla firma, "
             "senza penali e senza indicarne le ragioni, con una comunicazione scritta all'Agente "
             "(artt. 52 e seguenti del D.Lgs. 206/2005). Se chiede che l'Agente inizi subito la sua "
             "attività, il recesso resta possibile nei limiti di legge.",
             "10. Antiriciclaggio. Il Venditore fornisce all'Agente i dati e i documenti richiesti "
             "per l'adeguata verifica della clientela (art. 22 del D.Lgs. 231/2007, come "
             "modificato dal D.Lgs. 90/2017). Se l'adeguata verifica non può essere completata, "
             "l'Agente si astiene dall'incarico (art. 42).",
             "11. Dati personali. I dati del Venditore sono trattati secondo l'informativa resa ai "
             "sensi degli artt. 13 e 14 del Regolamento (UE) 2016/679.",
             "12. Controversie. Per le controversie relative al presente incarico le parti possono "
             "ricorrere alla mediazione prevista dal D.Lgs. 4 marzo 2010, n. 28; il foro competente "
             "è quello di residenza o di domicilio del Venditore consumatore."},
            28.7f);
}

// Approvals page: the specific approval of clauses with its signature, the withdrawal form, the
// marketing consent with its signature and the agent's acceptance, each section at a fixed y.
void page4(Page &p)
{
    mandateTitle(p, 1.5f);
    p.heading(kLeft, 2.4f, "APPROVAZIONE SPECIFICA DELLE CLAUSOLE (artt. 1341 e 1342 del codice civile)", 9);
    // Limited to 4.0, above the signature caption at 4.9; the clauses named here follow the
    // numbering of page 3.
    clauses(p, 3.1f,
            {"Il Venditore dichiara di approvare specificamente le clausole 2 (durata), 3 "
             "(esclusiva), 4 (provvigione anche dopo la scadenza), 5 (proposte e caparre) e 12 "
             "(controversie) delle condizioni generali."},
            4.0f);
    p.font("Arial", 7.5f, Italic);
    p.text(11.0f, 4.9f, "Il Venditore");
    p.line(11.0f, 5.9f, kRightEdge, 5.9f, 0.02f, kInk);

    p.heading(kLeft, 7.2f, "MODULO DI RECESSO (D.Lgs. 206/2005, art. 49, comma 1, lettera h)", 9);
    // Limited to 8.3, before the first blank at 9.0.
    clauses(p, 7.9f,
            {"Compilare e restituire il presente modulo solo se si desidera recedere "
             "dall'incarico, entro quattordici giorni dalla sua firma."},
            8.3f);
    p.font("Arial", 8.5f);
    float y = 9.0f;
    // Five blanks 0.75 apart from 9.0; each rule starts 0.2 after its caption's end, so a longer
    // caption gets a shorter rule. y ends at 12.75, placing the signature caption at 12.95 and its
    // line at 13.95.
    for (const char *c : {"Destinatario (Agente)", "Con la presente il sottoscritto recede dall'incarico firmato il",
                          "Nome del Venditore", "Indirizzo del Venditore", "Data"}) {
        const float end = p.text(kLeft, y, c);
        p.line(end + 0.2f, y + 0.05f, kRightEdge, y + 0.05f);
        y += 0.75f;
    }
    p.font("Arial", 7.5f, Italic);
    p.text(11.0f, y + 0.2f, "Firma del Venditore");
    p.line(11.0f, y + 1.2f, kRightEdge, y + 1.2f, 0.02f, kInk);

    p.heading(kLeft, 15.5f, "CONSENSO AL TRATTAMENTO DEI DATI PERSONALI", 9);
    // Limited to 17.2, above the consent boxes at 18.0.
    clauses(p, 16.2f,
            {"Il Venditore, ricevuta l'informativa ai sensi degli artt. 13 e 14 del Regolamento "
             "(UE) 2016/679, prende atto che i dati sono trattati per l'esecuzione dell'incarico e "
             "per gli obblighi di legge, compresi quelli antiriciclaggio, senza bisogno del suo "
             "consenso; quanto all'invio di informazioni su altri immobili e servizi dell'Agente:"},
            17.2f);
    p.font("Arial", 8.5f);
    // Two choices 5.0 apart; each caption starts 0.45 right of its box and 0.26 below the box's y,
    // as in the covers' checklist.
    float x = kLeft + 0.3f;
    for (const char *c : {"presta il consenso", "nega il consenso"}) {
        p.tickBox(x, 18.0f);
        p.text(x + 0.45f, 18.26f, c);
        x += 5.0f;
    }
    p.font("Arial", 7.5f, Italic);
    p.text(11.0f, 19.2f, "Il Venditore");
    p.line(11.0f, 20.2f, kRightEdge, 20.2f, 0.02f, kInk);

    p.heading(kLeft, 21.6f, "ACCETTAZIONE DELL'AGENTE", 9);
    // Limited to 23.2, before the place and date row at 24.6.
    clauses(p, 22.3f,
            {"L'Agente accetta l'incarico alle condizioni indicate e dichiara di essere in "
             "possesso dei requisiti di legge per l'esercizio dell'attività di mediazione "
             "immobiliare e della copertura assicurativa indicata nella pagina 2."},
            23.2f);
    p.font("Arial", 8);
    p.text(kLeft, 24.6f, "Luogo e data");
    // Unlike the withdrawal blanks, this rule's start is fixed at 3.1 rather than taken from the
    // caption's end.
    p.line(3.1f, 24.65f, 9.5f, 24.65f);
    p.font("Arial", 7.5f, Italic);
    p.text(11.0f, 24.6f, "L'Agente (timbro e firma)");
    p.line(11.0f, 25.8f, kRightEdge, 25.8f, 0.02f, kInk);
}

} // namespace

// Writes tolve_01.pdf: each page function gets the page just begun by nextPage and draws it
// completely before the next call, then finish closes the file.
void makeMandate(const std::filesystem::path &dir, std::vector<std::string> &faults)
{
    Document doc(dir, "tolve_01.pdf", "Incarico di mediazione immobiliare", faults);
    page1(doc.nextPage());
    page2(doc.nextPage());
    page3(doc.nextPage());
    page4(doc.nextPage());
    doc.finish();
}

} // namespace vel::templates
