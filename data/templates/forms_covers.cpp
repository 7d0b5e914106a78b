// The customer-file covers: the standard one-page cover and the four-page
// association edition.
#include "forms.h"

namespace vel::templates {

namespace {

// Retention paragraph shared by both covers; each caller sets its own 7.5-point font and its own
// limit before drawing it.
constexpr const char *kKeeping =
    "I documenti, i dati e le informazioni acquisiti sono conservati per dieci anni dalla "
    "esecuzione dell'operazione (art. 31, comma 3, D.Lgs. 231/2007), con modalità che ne "
    "garantiscano l'integrità, la non alterabilità, l'accessibilità completa e tempestiva da parte "
    "delle autorità e la riservatezza (art. 32).";

// A list of documents with a box to tick before each; answers the y after.
float checklist(Page &p, float y, std::initializer_list<const char *> items, float step = 0.55f)
{
    // Sets the font itself and leaves it in force, so text the caller draws next without a font
    // call also comes out at 8.5 Arial.
    p.font("Arial", 8.5f);
    for (const char *item : items) {
        // The box sits 0.2 in from the margin and 0.26 above the item's y; with the default step,
        // an item at 7.2 has its box at 6.94 and the next item lands at 7.75.
        p.tickBox(kLeft + 0.2f, y - 0.26f);
        p.text(kLeft + 0.75f, y, item);
        y += step;
    }
    // Answers one step past the last item, so three items from 7.2 answer 8.85; callers size a
    // frame or place the next block from it.
    return y;
}

// A ruled line to fill in by hand, with its caption before it.
void blank(Page &p, float x, float y, float x2, const char *caption)
{
    p.font("Arial", 8);
    // text answers the x where the caption ends, so the rule begins 0.15 after it whatever the
    // caption's length, and sits 0.05 lower than the caption's y.
    const float end = p.text(x, y, caption);
    p.line(end + 0.15f, y + 0.05f, x2, y + 0.05f);
}

// Shaded band from 1.0 to 3.4, reaching 0.2 past each margin, with the title and the caller's
// edition line inside it and the subject and decree lines under it at 4.2 and 4.7.
void coverTitle(Page &p, const char *edition)
{
    p.shade(kLeft - 0.2f, 1.0f, kRightEdge - kLeft + 0.4f, 2.4f);
    p.font("Arial", 22, Bold);
    // Only the title takes kHeading; the colour goes back to kInk before the edition line, so
    // everything drawn afterwards on the page is in ink.
    p.color(kHeading);
    p.center(2.25f, "FASCICOLO CLIENTE");
    p.color(kInk);
    p.font("Arial", 9);
    p.center(2.95f, edition);
    p.font("Arial", 10);
    p.center(4.2f, "Adeguata verifica della clientela e conservazione dei documenti, dei dati e "
                   "delle informazioni");
    p.font("Arial", 8.5f, Italic);
    p.center(4.7f, "D.Lgs. 21 novembre 2007, n. 231, come modificato dal D.Lgs. 25 maggio 2017, n. 90");
}

// One-page cover AF.pdf; the areas under the customer and operation headings are left empty.
void makeAF(const std::filesystem::path &dir, std::vector<std::string> &faults)
{
    Document doc(dir, "AF.pdf", "Fascicolo cliente", faults);
    Page &p = doc.nextPage();
    coverTitle(p, "Agenzia di mediazione immobiliare - soggetto obbligato");

    p.heading(kLeft, 6.3f, "CONTENUTO DEL FASCICOLO", 9);
    // The frame's top is fixed and its height comes from the checklist's answer, so items can be
    // added or removed without moving it: eleven items from 7.2 answer 7.2 + 11 × 0.55 = 13.25.
    const float top = 6.6f;
    float y = checklist(p, top + 0.6f,
                        {"Dichiarazione del cliente (persona fisica, persona giuridica o procuratore)",
                         "Copia del documento d'identità e del codice fiscale del cliente e "
                         "dell'eventuale esecutore",
                         "Visura camerale e documenti che attestano i poteri di rappresentanza",
                         "Dati e documenti relativi ai titolari effettivi",
                         "Scheda di analisi e valutazione del rischio",
                         "Informativa sul trattamento dei dati personali sottoscritta",
                         "Esito del controllo sulle liste delle persone e degli enti designati",
                         "Copia dell'incarico di mediazione",
                         "Documentazione dell'operazione (proposta, contratto preliminare, atto)",
                         "Documentazione dell'adeguata verifica rafforzata, ove applicata",
                         "Annotazioni sul controllo costante e altri documenti"});
    // Height y - top - 0.1 ends the frame at 13.15 for the eleven items, 0.1 above where a twelfth
    // item would begin; more items must still end before the band at 18.75.
    p.box(kLeft - 0.1f, top, kRightEdge - kLeft + 0.2f, y - top - 0.1f);

    // Each band starts 0.45 above its heading's y and is 0.6 high, so the heading falls inside it
    // (18.75 band, 19.2 heading; 23.15 band, 23.6 heading).
    p.shade(kLeft - 0.2f, 18.75f, kRightEdge - kLeft + 0.4f, 0.6f);
    p.heading(kLeft, 19.2f, "CLIENTE", 9);
    // The rule under the customer's block leaves the owner's name the lines
    // it may wrap onto.
    p.line(kLeft, 23.0f, kRightEdge, 23.0f);
    p.shade(kLeft - 0.2f, 23.15f, kRightEdge - kLeft + 0.4f, 0.6f);
    p.heading(kLeft, 23.6f, "OPERAZIONE (numero e descrizione)", 9);

    p.font("Arial", 7.5f);
    // The paragraph starts at 25.7 and is given 27.0 as its limit, clear of the two blanks at
    // 28.3.
    y = p.para(25.7f, kKeeping, 0.34f, 27.0f);
    // Both blanks share the row at 28.3: the date rule ends at 9.5 and the operator caption starts
    // at 10.5, leaving a gap of 1.0.
    blank(p, kLeft, 28.3f, 9.5f, "Fascicolo aperto il");
    blank(p, 10.5f, 28.3f, kRightEdge, "Operatore");
    doc.finish();
}

// Four-page association edition A1.pdf; each page is drawn completely before nextPage is called
// for the next, and the index lines name the page each section is printed on.
void makeA1(const std::filesystem::path &dir, std::vector<std::string> &faults)
{
    Document doc(dir, "A1.pdf", "Fascicolo cliente - edizione per gli associati", faults);

    // Page 1: the cover with the index and the customer.
    Page &p1 = doc.nextPage();
    coverTitle(p1, "Edizione per gli associati - agenti in affari in mediazione immobiliare");
    p1.heading(kLeft, 6.5f, "INDICE DEL FASCICOLO", 9);
    p1.font("Arial", 9);
    const char *sections[] = {
        "Sezione 1 - Identificazione del cliente e del titolare effettivo (pagina 1)",
        "Sezione 2 - Documenti acquisiti e controllo costante (pagina 2)",
        "Sezione 3 - Collaboratore, soggetto obbligato e operazione (pagina 3)",
        "Sezione 4 - Valutazione del rischio e annotazioni (pagina 4)",
    };
    // Index lines run from 7.3 in 0.55 steps, at 7.3, 7.85, 8.4 and 8.95, leaving y at 9.5; the
    // introduction starts 0.5 lower at 10.0.
    float y = 7.3f;
    for (const char *s : sections) {
        p1.text(kLeft + 0.4f, y, s);
        y += 0.55f;
    }
    p1.font("Arial", 8);
    // The introduction is limited to 12.0 and the retention paragraph starts 0.3 under the y it
    // answers, so the two never overlap whatever the first one's length.
    y = p1.para(y + 0.5f,
                "Il fascicolo raccoglie, per ciascun cliente e per ciascuna operazione, i documenti "
                "e le informazioni acquisiti nell'adempimento degli obblighi di adeguata verifica. "
                "Le sezioni sono compilate dall'agenzia al momento dell'identificazione e "
                "aggiornate nel corso del rapporto.",
                0.37f, 12.0f);
    p1.font("Arial", 7.5f);
    p1.para(y + 0.3f, kKeeping, 0.34f, 14.0f);
    // Section 1 is placed at fixed positions from 24.95 down rather than chained to the paragraphs
    // above, which keeps it at the foot of the page.
    p1.shade(kLeft - 0.2f, 24.95f, kRightEdge - kLeft + 0.4f, 0.6f);
    p1.heading(kLeft, 25.4f, "SEZIONE 1 - IDENTIFICAZIONE", 9);
    p1.font("Arial", 9);
    p1.text(kLeft, 26.2f, "Codice cliente:");
    p1.text(kLeft, 27.0f, "Codice titolare effettivo:");
    p1.text(kLeft, 27.8f, "Cliente:");
    p1.text(kLeft, 28.5f, "Titolare effettivo:");

    // Page 2: documents and ongoing monitoring, filled in by hand.
    Page &p2 = doc.nextPage();
    p2.shade(kLeft - 0.2f, 1.0f, kRightEdge - kLeft + 0.4f, 0.6f);
    p2.heading(kLeft, 1.45f, "SEZIONE 2 - DOCUMENTI ACQUISITI E CONTROLLO COSTANTE", 9);
    // A step of 0.6 instead of the default 0.55: eleven items from 2.6 answer 2.6 + 11 × 0.6 =
    // 9.2.
    y = checklist(p2, 2.6f,
                  {"Documento d'identità valido alla data dell'identificazione",
                   "Codice fiscale", "Certificato di attribuzione della partita IVA",
                   "Visura camerale e verbale di nomina dei rappresentanti",
                   "Documenti che attestano i poteri dell'esecutore (procura, delega)",
                   "Dichiarazione del cliente sul titolare effettivo",
                   "Documenti sull'assetto proprietario e di controllo",
                   "Dichiarazione sullo scopo e sulla natura dell'operazione",
                   "Documenti sull'origine dei fondi",
                   "Esito del controllo sulle liste delle persone e degli enti designati",
                   "Informativa sul trattamento dei dati personali sottoscritta"},
                  0.6f);
    // The monitoring heading sits 0.6 under the checklist's end and the column captions 1.3 under
    // it, at 9.8 and 10.5 with the eleven items.
    p2.heading(kLeft, y + 0.6f, "CONTROLLO COSTANTE (art. 18, comma 1, lettera d, D.Lgs. 231/2007)", 8);
    y += 1.3f;
    p2.font("Arial", 8, Bold);
    p2.text(kLeft, y, "Data");
    p2.text(4.5f, y, "Verifica svolta ed esito");
    p2.text(16.0f, y, "Operatore");
    // Eight ruled rows 0.75 apart; y ends 6.0 below the captions, at 16.5 in the example, and the
    // notes heading follows 1.0 lower.
    for (int i = 0; i < 8; ++i) {
        y += 0.75f;
        p2.line(kLeft, y, kRightEdge, y);
    }
    p2.heading(kLeft, y + 1.0f, "ANNOTAZIONI", 8);
    // Note lines start 1.8 below the table and repeat every 0.75 while under 28.5, so their count
    // follows from where the table ends: from 18.3 there are fourteen, the last at 28.05.
    for (float ly = y + 1.8f; ly < 28.5f; ly += 0.75f)
        p2.line(kLeft, ly, kRightEdge, ly);

    // Page 3: collaborator, obliged agency, operation.
    Page &p3 = doc.nextPage();
    p3.shade(kLeft - 0.2f, 0.9f, kRightEdge - kLeft + 0.4f, 0.6f);
    p3.heading(kLeft, 1.35f, "SEZIONE 3 - COLLABORATORE, SOGGETTO OBBLIGATO E OPERAZIONE", 9);
    p3.heading(kLeft, 2.4f, "COLLABORATORE CHE HA CURATO L'IDENTIFICAZIONE", 8);
    p3.font("Arial", 8);
    p3.text(kLeft, 3.1f, "Codice:");
    p3.text(kLeft, 3.8f, "Nominativo:");
    p3.text(13.0f, 3.8f, "C.F.:");
    p3.text(kLeft, 4.5f, "Incarico:");
    p3.font("Arial", 8);
    // The collaborator's statement is limited to 7.0, above the signature caption at 7.6.
    y = p3.para(5.5f,
                "Il collaboratore dichiara di aver identificato personalmente il cliente, in sua "
                "presenza, sulla base di un documento d'identità non scaduto, e di aver raccolto le "
                "informazioni sullo scopo e sulla natura dell'operazione (artt. 18 e 19 del D.Lgs. "
                "231/2007).",
                0.37f, 7.0f);
    p3.font("Arial", 7.5f, Italic);
    p3.text(12.5f, 7.6f, "Firma del collaboratore");
    p3.line(12.5f, 8.5f, kRightEdge, 8.5f, 0.02f, kInk);
    p3.heading(kLeft, 9.45f, "SOGGETTO OBBLIGATO (AGENZIA)", 8);
    p3.font("Arial", 8);
    p3.text(kLeft, 10.2f, "Ragione sociale:");
    p3.text(kLeft, 10.8f, "Comune:");
    p3.text(11.3f, 10.8f, "Prov.:");
    p3.text(16.9f, 10.8f, "CAP:");
    p3.text(kLeft, 11.4f, "Indirizzo:");
    p3.text(kLeft, 12.0f, "Partita IVA:");
    p3.fit(10.0f, 12.0f, 12.2f, "Codice fiscale:");
    p3.heading(kLeft, 13.4f, "DATI DELL'OPERAZIONE (da compilare a cura dell'agenzia)", 8);
    // Six blanks from 14.3, 0.75 apart and each ruled to the right edge, leave y at 14.3 + 6 ×
    // 0.75 = 18.8 for the note.
    y = 14.3f;
    for (const char *caption : {"Tipologia", "Immobile", "Controparte", "Prezzo o canone pattuito",
                                "Mezzi di pagamento", "Data dell'atto o del contratto"}) {
        blank(p3, kLeft, y, kRightEdge, caption);
        y += 0.75f;
    }
    p3.font("Arial", 8);
    // The note starts 0.2 under the last blank, at 19.0, and is limited to 23.0, before the
    // OPERAZIONE heading at 23.85.
    p3.para(y + 0.2f,
            "La registrazione dei dati dell'operazione nell'archivio unico informatico e la loro "
            "conservazione sono eseguite dall'agenzia nei termini di legge.",
            0.36f, 23.0f);
    p3.heading(kLeft, 23.85f, "OPERAZIONE", 8);
    p3.text(kLeft, 24.5f, "Operazione n.:");
    p3.font("Arial", 7, Italic);
    p3.text(2.3f, 25.55f, "Luogo");
    p3.text(9.0f, 25.55f, "Data");
    p3.text(12.5f, 25.55f, "Timbro e firma del soggetto obbligato");
    p3.line(12.5f, 26.8f, kRightEdge, 26.8f, 0.02f, kInk);

    // Page 4: risk assessment and notes.
    Page &p4 = doc.nextPage();
    p4.shade(kLeft - 0.2f, 1.0f, kRightEdge - kLeft + 0.4f, 0.6f);
    p4.heading(kLeft, 1.45f, "SEZIONE 4 - VALUTAZIONE DEL RISCHIO E ANNOTAZIONI", 9);
    p4.font("Arial", 8.5f);
    p4.text(kLeft, 2.7f, "Classe di rischio attribuita (vedi scheda di analisi del rischio):");
    // Three risk classes 3.0 apart; each caption sits 0.45 right of its box and 0.25 lower than
    // the box's y.
    float x = kLeft + 0.2f;
    for (const char *c : {"basso", "medio", "alto"}) {
        p4.tickBox(x, 3.2f);
        p4.text(x + 0.45f, 3.45f, c);
        x += 3.0f;
    }
    p4.text(kLeft, 4.4f, "Misura di adeguata verifica applicata:");
    x = kLeft + 0.2f;
    for (const char *c : {"ordinaria", "semplificata (art. 23)", "rafforzata (art. 24)"}) {
        p4.tickBox(x, 4.9f);
        p4.text(x + 0.45f, 5.15f, c);
        x += 5.0f;
    }
    p4.font("Arial", 8);
    y = p4.para(6.3f,
                "In caso di adeguata verifica rafforzata indicare le informazioni aggiuntive "
                "acquisite, le verifiche svolte sull'origine dei fondi e l'autorizzazione del "
                "titolare dell'agenzia all'esecuzione dell'operazione.",
                0.36f, 7.5f);
    // Lines for the enhanced-check details start 0.5 under the paragraph and stop before 13.0, so
    // a longer paragraph leaves fewer lines and none reach the heading at 14.0.
    for (float ly = y + 0.5f; ly < 13.0f; ly += 0.75f)
        p4.line(kLeft, ly, kRightEdge, ly);
    p4.heading(kLeft, 14.0f, "ANOMALIE RILEVATE E VALUTAZIONI SULLA SEGNALAZIONE DI OPERAZIONE SOSPETTA", 8);
    p4.font("Arial", 8);
    y = p4.para(14.7f,
                "Annotare gli indicatori di anomalia riscontrati e le valutazioni svolte; la "
                "segnalazione all'Unità di Informazione Finanziaria (art. 35 D.Lgs. 231/2007) non "
                "si annota nel fascicolo e non è comunicata al cliente (art. 39).",
                0.36f, 16.0f);
    // Same rule for the anomaly notes: lines stop before 26.0, clear of the date and signature
    // blanks at 27.5.
    for (float ly = y + 0.5f; ly < 26.0f; ly += 0.75f)
        p4.line(kLeft, ly, kRightEdge, ly);
    blank(p4, kLeft, 27.5f, 9.5f, "Data");
    blank(p4, 10.5f, 27.5f, kRightEdge, "Firma");
    doc.finish();
}

} // namespace

// Writes the two cover files in turn into dir, both reporting into the same faults list.
void makeCovers(const std::filesystem::path &dir, std::vector<std::string> &faults)
{
    makeAF(dir, faults);
    makeA1(dir, faults);
}

} // namespace vel::templates
