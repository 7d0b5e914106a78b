// The risk-analysis sheet and the privacy notice.
#include "forms.h"

namespace vel::templates {

namespace {

// Draws a shaded band from x 0.8 to 20.0 cm (0.8 + 19.2), 0.6 cm tall, in the default shade
// colour. The caption's baseline sits 0.43 cm below the band's top, so it stays inside the band.
// The band's right edge lands exactly on kPageRight, which the margin check still accepts.
void sectionBar(Page &p, float top, const char *caption)
{
    p.shade(0.8f, top, 20.0f - 0.8f, 0.6f);
    p.heading(1.0f, top + 0.43f, caption, 9);
}

// Leaves the font at Arial 7 bold. That is why rowLabels sets its own font, and why callers set
// the font again before drawing totals. The heads at 7.2 and 19.2 cm mark the columns for the
// valuation and the points.
void columnHeads(Page &p, float y, const char *first)
{
    p.font("Arial", 7, Bold);
    p.text(1.0f, y, first);
    p.text(7.2f, y, "Valutazione");
    p.text(19.2f, y, "Punti");
}

// Puts one label every 0.5 cm from y, each shrunk by fit so it ends before 7.0 cm, ahead of the
// column at 7.2. For section A, five labels from 10.0 give baselines 10.0 to 12.0, and the total
// follows at 12.6. For section B, eight labels from 14.7 end at 18.2, and the total follows at
// 18.8.
void rowLabels(Page &p, float y, std::initializer_list<const char *> labels)
{
    p.font("Arial", 8);
    for (const char *label : labels) {
        p.fit(1.0f, y, 7.0f, label);
        // The rule is 0.01 cm wide, so its half-width of 0.005 brings its right end exactly to
        // kPageRight in the margin check.
        p.line(1.0f, y + 0.13f, kPageRight - 0.005f, y + 0.13f, 0.01f, "#BFBFBF");
        y += 0.5f;
    }
}

// Builds the one-page risk sheet and adds any layout problems to faults as it goes.
void makeSAR(const std::filesystem::path &dir, std::vector<std::string> &faults)
{
    Document doc(dir, "baseSAR.pdf", "Scheda di analisi del rischio", faults);
    Page &p = doc.nextPage();
    // This title band spans 0.7 to 1.8 cm, and the centred title's baseline at 1.45 falls inside
    // it.
    p.shade(0.8f, 0.7f, 20.0f - 0.8f, 1.1f);
    p.font("Arial", 13, Bold);
    p.color(kHeading);
    p.center(1.45f, "SCHEDA DI ANALISI E VALUTAZIONE DEL RISCHIO");
    p.color(kInk);
    p.font("Arial", 8);
    p.center(2.35f, "Adeguata verifica della clientela secondo un approccio basato sul rischio "
                    "(artt. 15, 17 e 24 del D.Lgs. 231/2007, come modificato dal D.Lgs. 90/2017)");
    p.font("Arial", 7.5f, Italic);
    p.center(2.8f, "Il profilo di rischio è la somma dei punteggi degli aspetti del cliente "
                   "(sezione A) e dei fattori dell'operazione (sezione B).");
    // No wording is placed between this heading and the paragraph at 7.25 cm.
    p.heading(1.0f, 3.5f, "CLIENTE E OPERAZIONE", 7);

    p.font("Arial", 7.5f);
    // The paragraph runs 19.0 cm from x 1.0, ending at kPageRight. With leading 0.34 and maxY 8.0,
    // baselines 7.25, 7.59 and 7.93 fit; a fourth line at 8.27 would be reported as a fault.
    p.para(1.0f, 7.25f, 19.0f,
           "Per ciascun aspetto e fattore la scheda riporta la valutazione scelta e il punteggio "
           "che le tabelle di rischio dell'agenzia le attribuiscono; la classe di rischio che ne "
           "risulta stabilisce la misura dell'adeguata verifica e la frequenza del controllo "
           "costante.",
           0.34f, 8.0f);
    sectionBar(p, 8.35f, "A - ASPETTI CONNESSI AL CLIENTE");
    columnHeads(p, 9.42f, "Aspetto");
    rowLabels(p, 10.0f, {"A1  Natura giuridica", "A2  Attività prevalente",
                         "A3  Comportamento all'identificazione", "A4  Area geografica di residenza",
                         "A5  Altri fattori di rischio del cliente"});
    // The font is set again because rowLabels left it at regular weight. The total is
    // right-aligned at 19.0 cm, just before the points column.
    p.font("Arial", 8, Bold);
    p.right(19.0f, 12.6f, "Totale punti cliente (A)");

    sectionBar(p, 13.22f, "B - FATTORI CONNESSI ALL'OPERAZIONE");
    columnHeads(p, 14.22f, "Fattore");
    rowLabels(p, 14.7f, {"B1  Tipologia dell'operazione", "B2  Modalità di svolgimento",
                         "B3  Ammontare dell'operazione", "B4  Frequenza e volume",
                         "B5  Ragionevolezza rispetto al profilo", "B6  Area geografica dell'immobile",
                         "B7  Area geografica della controparte", "B8  Altri fattori dell'operazione"});
    p.font("Arial", 8, Bold);
    p.right(19.0f, 18.8f, "Totale punti operazione (B)");
    p.font("Arial", 9, Bold);
    p.right(19.0f, 19.8f, "PUNTEGGIO COMPLESSIVO (A + B)");
    // The box spans 19.25 to 20.0 cm around the baseline at 19.8. Its right side, at kPageRight -
    // 0.02 plus a half-width of 0.015, ends at 19.995, inside the margin.
    p.box(19.05f, 19.25f, kPageRight - 0.02f - 19.05f, 0.75f, 0.03f, kInk);

    p.font("Arial", 7.5f);
    // With leading 0.34 and maxY 21.3, at most three lines fit: 20.55, 20.89 and 21.23.
    p.para(1.0f, 20.55f, 19.0f,
           "Le classi di rischio (basso, medio, alto) hanno le soglie fissate dall'agenzia. Al "
           "rischio basso e medio corrisponde la verifica ordinaria con controllo costante; al "
           "rischio alto la verifica rafforzata (art. 24) con controllo continuo.",
           0.34f, 21.3f);
    p.heading(1.0f, 23.08f, "SOGGETTO OBBLIGATO", 7);

    p.font("Arial", 7.5f, Italic);
    // The caption and the signature line at 27.4 cm share the column from 12.5 cm.
    p.text(12.5f, 26.1f, "Il responsabile dell'adeguata verifica");
    p.line(12.5f, 27.4f, 19.8f, 27.4f, 0.02f, kInk);
    p.font("Arial", 7);
    // With leading 0.3, baselines 28.2, 28.5 and 28.8 are allowed, because the limit is checked
    // with a 0.001 tolerance.
    p.para(1.0f, 28.2f, 19.0f,
           "La scheda documenta la valutazione del rischio eseguita per l'operazione; è "
           "conservata nel fascicolo del cliente e aggiornata quando mutano gli elementi valutati.",
           0.3f, 28.8f);
    // Called after every drawing on p, since p was obtained from doc.
    doc.finish();
}

// Privacy notice.
struct Section {
    // Heading is drawn in bold by sections; text is the body wrapped beneath it.
    const char *heading;
    const char *text;
};

// Sections 2 to 6 go on the first page, after section 1, which makeIP draws itself. The split
// between pages is fixed by these two arrays. sections never moves text to a new page; it only
// reports lines that pass maxY.
constexpr Section kPage1[] = {
    {"2. FINALITÀ E BASE GIURIDICA DEL TRATTAMENTO",
     "I dati sono trattati: a) per adempiere agli obblighi di adeguata verifica della clientela, "
     "di conservazione e di segnalazione previsti dal D.Lgs. 21 novembre 2007, n. 231, come "
     "modificato dal D.Lgs. 25 maggio 2017, n. 90 (base giuridica: obbligo di legge, art. 6, "
     "paragrafo 1, lettera c, del Regolamento); b) per eseguire l'incarico di mediazione e le "
     "attività precontrattuali richieste dall'interessato (art. 6, paragrafo 1, lettera b); c) per "
     "gli adempimenti contabili, fiscali e amministrativi (art. 6, paragrafo 1, lettera c); d) "
     "previo consenso, per inviare informazioni su immobili e servizi dell'Agenzia (art. 6, "
     "paragrafo 1, lettera a)."},
    {"3. NATURA DEL CONFERIMENTO",
     "Il conferimento dei dati per le finalità a), b) e c) è obbligatorio: senza di essi l'Agenzia "
     "non può eseguire l'incarico né l'operazione e, per la finalità a), è tenuta ad astenersi "
     "(art. 42 del D.Lgs. 231/2007). Il conferimento per la finalità d) è facoltativo e il suo "
     "rifiuto non ha conseguenze sull'incarico."},
    {"4. MODALITÀ DEL TRATTAMENTO",
     "I dati sono trattati su supporti cartacei e con strumenti elettronici, da personale e "
     "collaboratori autorizzati e istruiti, con misure tecniche e organizzative adeguate a "
     "garantirne la sicurezza, l'integrità e la riservatezza (art. 32 del Regolamento)."},
    {"5. DESTINATARI DEI DATI",
     "I dati possono essere comunicati, nei limiti di quanto necessario, all'Unità di Informazione "
     "Finanziaria per l'Italia, alla Guardia di Finanza e alle altre autorità competenti, "
     "all'autorità giudiziaria, ai notai, ai professionisti e agli istituti di credito che "
     "intervengono nell'operazione, alla controparte per quanto serve alla conclusione "
     "dell'affare, e ai fornitori dei servizi informatici dell'Agenzia, nominati responsabili del "
     "trattamento. I dati non sono diffusi né trasferiti fuori dallo Spazio economico europeo."},
    {"6. PERIODO DI CONSERVAZIONE",
     "I dati acquisiti per la finalità a) sono conservati per dieci anni dall'esecuzione "
     "dell'operazione (artt. 31 e 32 del D.Lgs. 231/2007); quelli delle finalità b) e c) per il "
     "tempo previsto dalle norme civilistiche e fiscali; quelli della finalità d) fino alla revoca "
     "del consenso."},
};

constexpr Section kPage2[] = {
    {"7. DIRITTI DELL'INTERESSATO",
     "L'interessato può chiedere al Titolare l'accesso ai propri dati, la loro rettifica, la "
     "cancellazione, la limitazione del trattamento e la portabilità, e opporsi al trattamento "
     "(artt. 15-22 del Regolamento); può revocare in ogni momento il consenso prestato, senza "
     "pregiudizio per il trattamento svolto prima della revoca (art. 7, paragrafo 3), e proporre "
     "reclamo al Garante per la protezione dei dati personali (art. 77). I diritti relativi ai dati "
     "trattati per la finalità a) sono limitati nei casi previsti dall'art. 2-undecies del D.Lgs. "
     "196/2003."},
    {"8. PROCESSI DECISIONALI AUTOMATIZZATI",
     "I dati non sono oggetto di decisioni basate unicamente su un trattamento automatizzato, "
     "compresa la profilazione. La valutazione del rischio prevista dalla normativa "
     "antiriciclaggio è svolta dall'Agenzia con l'intervento del proprio personale."},
    {"9. FONTE DEI DATI",
     "Oltre ai dati forniti dall'interessato, l'Agenzia può acquisire dati da fonti pubbliche o "
     "accessibili al pubblico: registro delle imprese, banche dati catastali e ipotecarie, liste "
     "delle persone e degli enti designati ai fini del contrasto al finanziamento del terrorismo, "
     "e dalle persone che intervengono nell'operazione per conto dell'interessato (art. 14 del "
     "Regolamento)."},
    {"10. AGGIORNAMENTI DELL'INFORMATIVA",
     "L'informativa può essere aggiornata per modifiche della normativa o dei trattamenti; la "
     "versione in vigore è disponibile presso la sede dell'Agenzia e viene consegnata a richiesta."},
};

float sections(Page &p, float y, const Section *begin, const Section *end, float maxY)
{
    for (const Section *s = begin; s != end; ++s) {
        p.heading(kLeft, y, s->heading, 8);
        p.font("Arial", 8);
        y = p.para(y + 0.4f, s->text, 0.36f, maxY) + 0.25f;
    }
    return y;
}

// A declaration with its captions, the space to sign and the signature
// line; the document prints the place and the signer's name on the row below
// the line, and they may wrap down to the next declaration.
void consentBlock(Page &p, float textY, float rowY, const char *text, bool choice)
{
    p.font("Arial", 8);
    // The text must keep its baselines within rowY - 1.4. The returned y is the row just after the
    // text, where the tick boxes go. For block 2 (textY 21.75, rowY 24.2), maxY is 22.8: three
    // lines fit (21.75, 22.11, 22.47), and a fourth at 22.83 is a fault. Its captions then sit at
    // 23.05 and its signature line at 23.85.
    float y = p.para(textY, text, 0.36f, rowY - 1.4f);
    if (choice) {
        float x = kLeft + 0.5f;
        for (const char *c : {"presta il consenso", "nega il consenso"}) {
            // The square's top is 0.27 cm above the caption's baseline, so with side 0.28 it rests
            // on that baseline. The two options start at x 1.7 and 6.7.
            p.tickBox(x, y - 0.27f);
            p.text(x + 0.45f, y, c);
            x += 5.0f;
        }
    }
    p.font("Arial", 7, Italic);
    p.text(1.8f, rowY - 1.15f, "(luogo e data)");
    p.text(13.0f, rowY - 1.15f, "(firma dell'interessato)");
    p.line(13.0f, rowY - 0.35f, kRightEdge, rowY - 0.35f, 0.02f, kInk);
}

void makeIP(const std::filesystem::path &dir, std::vector<std::string> &faults)
{
    // Builds the two-page privacy notice, adding layout problems to faults.
    Document doc(dir, "IP 02_18.pdf", "Informativa sul trattamento dei dati personali", faults);
    Page &p1 = doc.nextPage();
    p1.line(kLeft, 2.35f, kRightEdge, 2.35f, 0.03f, kHeading);
    p1.font("Arial", 13, Bold);
    p1.color(kHeading);
    p1.center(3.1f, "INFORMATIVA SUL TRATTAMENTO DEI DATI PERSONALI");
    p1.color(kInk);
    p1.font("Arial", 8.5f);
    p1.center(3.6f, "ai sensi degli articoli 13 e 14 del Regolamento (UE) 2016/679 (Regolamento "
                    "generale sulla protezione dei dati)");
    p1.font("Arial", 8);
    // With leading 0.36 and maxY 6.0, up to five lines fit (4.35 to 5.79); a sixth at 6.15 is a
    // fault.
    p1.para(4.35f,
            "Gentile Cliente, La informiamo che i dati personali da Lei forniti, o acquisiti nel "
            "corso del rapporto anche presso terzi, sono trattati nel rispetto del Regolamento (UE) "
            "2016/679 e del D.Lgs. 30 giugno 2003, n. 196, come modificato dal D.Lgs. 10 agosto "
            "2018, n. 101, secondo principi di correttezza, liceità, trasparenza e tutela della "
            "Sua riservatezza.",
            0.36f, 6.0f);
    // The space between this heading and the body at 8.2 cm carries no wording. With maxY 8.6, the
    // body may take two lines: 8.2 and 8.56.
    p1.heading(kLeft, 6.55f, "1. TITOLARE DEL TRATTAMENTO", 8);
    p1.font("Arial", 8);
    float y = p1.para(8.2f,
                      "Il Titolare può essere contattato all'indirizzo sopra indicato, anche per "
                      "l'esercizio dei diritti descritti al punto 7.",
                      0.36f, 8.6f);
    // y is already one leading past the last line, so adding 0.35 leaves a 0.71 cm step to the
    // first heading.
    sections(p1, y + 0.35f, std::begin(kPage1), std::end(kPage1), 28.6f);

    Page &p2 = doc.nextPage();
    p2.line(kLeft, 1.85f, kRightEdge, 1.85f, 0.03f, kHeading);
    p2.heading(kLeft, 2.45f, "INFORMATIVA SUL TRATTAMENTO DEI DATI PERSONALI (segue)", 8);
    // maxY 16.0 keeps the page-2 sections above the shaded band at 16.5.
    y = sections(p2, 3.2f, std::begin(kPage2), std::end(kPage2), 16.0f);
    // The band starts at 1.0 and is 19.8 - 1.2 + 0.4 = 19.0 wide, so it ends exactly at
    // kPageRight.
    p2.shade(kLeft - 0.2f, 16.5f, kRightEdge - kLeft + 0.4f, 0.6f);
    p2.heading(kLeft, 16.95f, "DICHIARAZIONI DELL'INTERESSATO", 9);
    // Each block's text starts 1.1 cm below the previous block's rowY (20.65 to 21.75, 24.2 to
    // 25.3). For this block, the text limit is 19.25, the captions are at 19.5 and the signature
    // line is at 20.3.
    consentBlock(p2, 17.9f, 20.65f,
                 "1) Il/La sottoscritto/a dichiara di aver ricevuto e letto l'informativa che "
                 "precede e prende atto che il trattamento dei dati per le finalità di cui al "
                 "punto 2, lettere a), b) e c), non richiede il consenso.",
                 false);
    consentBlock(p2, 21.75f, 24.2f,
                 "2) Consenso al trattamento dei dati per la finalità di cui al punto 2, lettera d) "
                 "(informazioni su immobili e servizi dell'Agenzia):",
                 true);
    consentBlock(p2, 25.3f, 27.9f,
                 "3) Consenso al trattamento delle categorie particolari di dati (art. 9 del "
                 "Regolamento) eventualmente contenute nei documenti consegnati all'Agenzia, "
                 "limitatamente a quanto necessario all'esecuzione dell'incarico:",
                 true);
    doc.finish();
}

} // namespace

// A public entry point that hands its arguments to the builder in the anonymous namespace.
void makeRiskSheet(const std::filesystem::path &dir, std::vector<std::string> &faults)
{
    makeSAR(dir, faults);
}

// A public entry point that hands its arguments to the builder in the anonymous namespace.
void makePrivacyNotice(const std::filesystem::path &dir, std::vector<std::string> &faults)
{
    makeIP(dir, faults);
}

} // namespace vel::templates
