// The declarations the customer signs: natural person, legal person (with
// and without beneficial owners) and natural person represented by a proxy.
#include "forms.h"

namespace vel::templates {

namespace {

// Decree citation printed as the last line of every declaration's title band.
constexpr const char *kDecree =
    "art. 22 del D.Lgs. 21 novembre 2007, n. 231, come modificato dal D.Lgs. 25 maggio 2017, n. 90";

// Title band of a declaration.
void title(Page &p, const char *heading, const char *subject)
{
    // Band from 0.75 to 2.5, reaching 0.2 past each margin; heading, subject and citation at 1.35,
    // 1.85 and 2.3 all fall inside it, and only the heading takes kHeading.
    p.shade(kLeft - 0.2f, 0.75f, kRightEdge - kLeft + 0.4f, 1.75f);
    p.font("Arial", 13, Bold);
    p.color(kHeading);
    p.center(1.35f, heading);
    p.color(kInk);
    p.font("Arial", 8.5f);
    p.center(1.85f, subject);
    p.font("Arial", 7.5f, Italic);
    p.center(2.3f, kDecree);
}

// The addressee caption over the agency block at x 12.5 and the left-hand
// note beside it.
void addressee(Page &p, float spettY, float noteY, float noteEnd)
{
    // Every caller passes the same y for the caption and the note's start, so both begin on one
    // row; the note is laid at kLeft with width 10.6 and limited to noteEnd.
    p.font("Arial", 8);
    p.text(12.5f, spettY, "Spett.le Agenzia");
    p.font("Arial", 7.5f);
    p.para(kLeft, noteY, 10.6f,
           "Dichiarazione resa all'agenzia di mediazione immobiliare indicata a fianco, soggetto "
           "obbligato all'adeguata verifica della clientela ai sensi del D.Lgs. 231/2007. I dati "
           "richiesti sono necessari per l'identificazione del cliente e del titolare effettivo e "
           "per la valutazione del rischio di riciclaggio e di finanziamento del terrorismo.",
           0.34f, noteEnd);
}

// Awareness of the penalties, before "DICHIARA".
constexpr const char *kAwareness =
    "consapevole delle responsabilità penali previste dall'art. 55, comma 3, del D.Lgs. 231/2007 "
    "per chi, essendo obbligato a fornirli, fornisce dati e informazioni non veritieri sulla "
    "propria identità, su quella del titolare effettivo e sullo scopo e sulla natura "
    "dell'operazione, e in adempimento dell'obbligo del cliente di fornire per iscritto, sotto la "
    "propria responsabilità, tutte le informazioni necessarie e aggiornate per consentire "
    "l'adeguata verifica (art. 22 del medesimo decreto),";

// Reused in the notes of every declaration and, on the legal-person first page, as the last
// paragraph of the ownership box.
constexpr const char *kPepNote =
    "Persone politicamente esposte (art. 1, comma 2, lettera dd, D.Lgs. 231/2007): le persone "
    "fisiche che occupano o hanno cessato di occupare da meno di un anno importanti cariche "
    "pubbliche, i loro familiari e coloro che con i predetti soggetti intrattengono notoriamente "
    "stretti legami. Per esse l'agenzia applica misure rafforzate di adeguata verifica e acquisisce "
    "informazioni sull'origine dei fondi impiegati nell'operazione.";

// In the notes of the natural-person and owners-page declarations; the proxy declaration leaves it
// out, its text stating that the represented person is the only beneficial owner.
constexpr const char *kOwnerNote =
    "Titolare effettivo (art. 1, comma 2, lettera pp, e art. 20, D.Lgs. 231/2007): la persona "
    "fisica o le persone fisiche, diverse dal cliente, nell'interesse della quale o delle quali, "
    "in ultima istanza, il rapporto è instaurato, la prestazione professionale è resa o "
    "l'operazione è eseguita.";

constexpr const char *kUpdates =
    "Il dichiarante si impegna a comunicare senza ritardo all'agenzia ogni variazione dei dati e "
    "delle informazioni sopra riportati, ed è informato che essi saranno trattati per "
    "l'adempimento degli obblighi di legge come descritto nell'informativa resa ai sensi degli "
    "artt. 13 e 14 del Regolamento (UE) 2016/679.";

// A shaded box of notes: heading and paragraphs; answers the y under it.
float notes(Page &p, float y, float maxY, std::initializer_list<const char *> texts)
{
    // The frame is drawn last because its height is known only once every paragraph is laid: the
    // heading sits 0.35 under top and the text starts 0.75 under it.
    const float top = y;
    p.heading(kLeft, y + 0.35f, "AVVERTENZE", 7.5f);
    p.font("Arial", 7);
    float at = y + 0.75f;
    for (const char *t : texts)
        at = p.para(kLeft + 0.1f, at, kRightEdge - kLeft - 0.2f, t, 0.31f, maxY) + 0.1f;
    // Height at - top - 0.1 removes the gap left after the last paragraph: with top 20.0 and the
    // last paragraph answering 23.4, at is 23.5 and the frame spans 20.0 to 23.4.
    p.box(kLeft - 0.1f, top, kRightEdge - kLeft + 0.2f, at - top - 0.1f);
    return at;
}

// The signature caption, the space to sign and the line under it; the
// document prints the signer's name below the line, on as many lines as the
// name needs (its write zone keeps them free).
void signature(Page &p, float x, float captionY, float lineY, const char *caption)
{
    // In every call here the line is 0.75 below the caption, in ink with weight 0.02, from x to
    // the right edge.
    p.font("Arial", 7.5f, Italic);
    p.text(x, captionY, caption);
    p.line(x, lineY, kRightEdge, lineY, 0.02f, kInk);
}

// One-page natural-person declaration basePF.pdf; the areas under the headings and after DICHIARA
// are left empty, as are the lines after the two italic captions.
void makePF(const std::filesystem::path &dir, std::vector<std::string> &faults)
{
    Document doc(dir, "basePF.pdf", "Dichiarazione del cliente persona fisica", faults);
    Page &p = doc.nextPage();
    title(p, "DICHIARAZIONE DEL CLIENTE PERSONA FISICA",
          "ai fini dell'adeguata verifica della clientela e dell'individuazione del titolare "
          "effettivo");
    // Note limited to 5.5, above the data heading at 7.0.
    addressee(p, 3.75f, 3.75f, 5.5f);
    p.heading(kLeft, 7.0f, "DATI DEL DICHIARANTE", 7);
    p.font("Arial", 8);
    // Limited to 11.9 so the awareness text ends before DICHIARA at 12.4.
    p.para(9.75f, kAwareness, 0.38f, 11.9f);
    p.font("Arial", 12, Bold);
    p.center(12.4f, "DICHIARA");
    p.font("Arial", 7.5f, Italic);
    p.text(kLeft, 15.5f, "e che l'operazione ha la natura e lo scopo seguenti:");
    p.text(kLeft, 17.1f, "In merito alla qualifica di persona politicamente esposta, dichiara:");
    p.font("Arial", 8);
    // The notes box starts 0.1 under the undertaking's answer and moves with it, while the
    // signature stays at 25.9; the box is limited to 25.6 to end before it.
    float y = p.para(19.4f, kUpdates, 0.36f, 20.9f);
    notes(p, y + 0.1f, 25.6f, {kOwnerNote, kPepNote});
    signature(p, 13.7f, 25.9f, 26.65f, "Firma del dichiarante");
    p.font("Arial", 7.5f, Italic);
    p.text(kLeft, 27.3f, "Luogo e data come indicati in testa alla dichiarazione.");
    doc.finish();
}

// Page 1 of the legal-person declaration; withOwners chooses the closing
// part (signature here, or the owners on page 2).
void legalPersonFirstPage(Page &p, bool withOwners)
{
    title(p, "DICHIARAZIONE DEL CLIENTE PERSONA GIURIDICA",
          "resa dal legale rappresentante ai fini dell'adeguata verifica della clientela e "
          "dell'individuazione del titolare effettivo");
    addressee(p, 3.25f, 3.25f, 5.2f);
    p.heading(kLeft, 6.9f, "DATI DEL FIRMATARIO (LEGALE RAPPRESENTANTE O DELEGATO)", 7);
    p.heading(kLeft, 9.55f, "PERSONA GIURIDICA RAPPRESENTATA", 7);
    p.heading(kLeft, 12.08f, "POTERI DI RAPPRESENTANZA", 7);
    p.font("Arial", 7);
    // The signer's awareness statement, limited to 13.9 so it ends before DICHIARA at 14.3.
    p.para(13.55f,
           "Il firmatario, consapevole delle responsabilità penali previste dall'art. 55, comma 3, "
           "del D.Lgs. 231/2007 per chi fornisce dati e informazioni non veritieri, in adempimento "
           "degli obblighi del cliente di cui all'art. 22 del medesimo decreto, anche per conto "
           "della persona giuridica rappresentata,",
           0.3f, 13.9f);
    p.font("Arial", 11, Bold);
    p.center(14.3f, "DICHIARA");

    // The ownership box has a fixed top; its three paragraphs are chained 0.08 apart, each limited
    // to 23.0, and the frame is drawn from the last answer.
    const float notesTop = 17.85f;
    p.heading(kLeft, notesTop + 0.3f, "TITOLARITÀ EFFETTIVA DI CLIENTI DIVERSI DALLE PERSONE "
                                      "FISICHE (art. 20 D.Lgs. 231/2007)", 7);
    p.font("Arial", 7);
    float y = p.para(kLeft, notesTop + 0.7f, kRightEdge - kLeft,
                     "Se il cliente è una società di capitali costituisce indicazione di proprietà "
                     "diretta la titolarità di una partecipazione superiore al 25 per cento del "
                     "capitale detenuta da una persona fisica; costituisce indicazione di proprietà "
                     "indiretta la titolarità di una percentuale superiore al 25 per cento posseduta "
                     "per il tramite di società controllate, società fiduciarie o per interposta "
                     "persona.",
                     0.31f, 23.0f);
    y = p.para(kLeft, y + 0.08f, kRightEdge - kLeft,
               "Quando l'assetto proprietario non consente di individuare in modo univoco la persona "
               "fisica cui è attribuibile la proprietà diretta o indiretta, il titolare effettivo è "
               "la persona fisica cui, in ultima istanza, è attribuibile il controllo dell'ente; in "
               "mancanza, coincide con le persone fisiche titolari di poteri di rappresentanza "
               "legale, amministrazione o direzione.",
               0.31f, 23.0f);
    y = p.para(kLeft, y + 0.08f, kRightEdge - kLeft, kPepNote, 0.31f, 23.0f);
    // Height y - notesTop - 0.12 ends the frame 0.12 above the last answer: if the PEP note
    // answers 22.0, the frame runs from 17.85 to 21.88.
    p.box(kLeft - 0.1f, notesTop, kRightEdge - kLeft + 0.2f, y - notesTop - 0.12f);

    // Without owners this page closes the declaration with the owners' heading, the undertaking,
    // signature and place line; with owners the undertaking comes first at 24.0 and the heading
    // moves to 26.55, last on the page, ahead of the owners on page 2.
    if (!withOwners) {
        p.heading(kLeft, 23.4f, "IN MERITO AI TITOLARI EFFETTIVI DICHIARA INOLTRE", 7);
        p.font("Arial", 7.5f);
        p.para(kLeft, 25.3f, kRightEdge - kLeft, kUpdates, 0.33f, 26.4f);
        signature(p, 13.7f, 26.9f, 27.65f, "Firma del legale rappresentante");
        p.font("Arial", 7.5f, Italic);
        p.text(kLeft, 28.3f, "Luogo e data come indicati in testa alla dichiarazione.");
    } else {
        p.font("Arial", 7.5f);
        p.para(kLeft, 24.0f, kRightEdge - kLeft, kUpdates, 0.33f, 25.6f);
        p.heading(kLeft, 26.55f, "IN MERITO AI TITOLARI EFFETTIVI DICHIARA INOLTRE", 7);
    }
}

// Legal-person declaration without beneficial owners, basePG-N.pdf: only the first page, closing
// with its own signature.
void makePGN(const std::filesystem::path &dir, std::vector<std::string> &faults)
{
    Document doc(dir, "basePG-N.pdf", "Dichiarazione del cliente persona giuridica", faults);
    legalPersonFirstPage(doc.nextPage(), false);
    doc.finish();
}

// Legal-person declaration with beneficial owners, basePG-S.pdf: the first page without a
// signature, then an owners page that carries the notes and the signature.
void makePGS(const std::filesystem::path &dir, std::vector<std::string> &faults)
{
    Document doc(dir, "basePG-S.pdf",
                 "Dichiarazione del cliente persona giuridica con titolari effettivi", faults);
    legalPersonFirstPage(doc.nextPage(), true);

    Page &p = doc.nextPage();
    // The owners page uses its own 1.3-high band with a smaller title instead of title(), and has
    // no addressee block.
    p.shade(kLeft - 0.2f, 0.75f, kRightEdge - kLeft + 0.4f, 1.3f);
    p.font("Arial", 11, Bold);
    p.color(kHeading);
    p.center(1.3f, "DICHIARAZIONE DEL CLIENTE PERSONA GIURIDICA - TITOLARI EFFETTIVI");
    p.color(kInk);
    p.font("Arial", 7.5f, Italic);
    p.center(1.8f, "segue dalla pagina 1 - artt. 20 e 22 del D.Lgs. 231/2007, come modificato dal "
                   "D.Lgs. 90/2017");
    p.font("Arial", 8);
    p.para(2.55f,
           "Persone fisiche che, in ultima istanza, possiedono o controllano la persona giuridica "
           "rappresentata, con i dati della loro identificazione e la loro qualifica di persona "
           "politicamente esposta:",
           0.36f, 3.3f);
    const char *slots[] = {"TITOLARE EFFETTIVO N. 1", "TITOLARE EFFETTIVO N. 2",
                           "TITOLARE EFFETTIVO N. 3"};
    // Slot headings sit at base - 1, so at 4.0, 9.0 and 14.0, 5.0 apart; the space under each is
    // left empty.
    float base = 5.0f;
    for (const char *slot : slots) {
        p.heading(kLeft, base - 1, slot, 7);
        base += 5.0f;
    }
    p.font("Arial", 8);
    // Limited to 20.8; the notes box follows 0.1 under its answer and is limited to 25.4, before
    // the signature caption at 26.1.
    float y = p.para(18.8f,
                     "Il legale rappresentante dichiara che le informazioni sui titolari effettivi "
                     "sopra riportate sono complete e veritiere e che non vi sono altre persone "
                     "fisiche che possiedano o controllino, direttamente o indirettamente, la "
                     "persona giuridica rappresentata; si impegna a comunicare senza ritardo ogni "
                     "variazione dell'assetto proprietario o di controllo.",
                     0.36f, 20.8f);
    notes(p, y + 0.1f, 25.4f, {kOwnerNote, kPepNote});
    signature(p, 13.7f, 26.1f, 26.85f, "Firma del legale rappresentante");
    doc.finish();
}

// Declaration by the proxy of a natural person, basePFP.pdf, on one page.
void makePFP(const std::filesystem::path &dir, std::vector<std::string> &faults)
{
    Document doc(dir, "basePFP.pdf", "Dichiarazione del procuratore di persona fisica", faults);
    Page &p = doc.nextPage();
    title(p, "DICHIARAZIONE RESA DAL PROCURATORE DI PERSONA FISICA",
          "ai fini dell'adeguata verifica della clientela, dell'esecutore e del titolare effettivo");
    addressee(p, 3.25f, 3.25f, 5.2f);
    p.heading(kLeft, 6.5f, "DATI DEL PROCURATORE (ESECUTORE)", 7);
    p.heading(kLeft, 9.55f, "PERSONA FISICA RAPPRESENTATA (CLIENTE)", 7);
    p.heading(kLeft, 13.08f, "POTERI DI RAPPRESENTANZA", 7);
    p.font("Arial", 8);
    // Limited to 16.6, before DICHIARA at 17.3.
    p.para(14.75f, kAwareness, 0.37f, 16.6f);
    p.font("Arial", 12, Bold);
    p.center(17.3f, "DICHIARA");
    p.font("Arial", 8);
    p.para(19.25f,
           "che i poteri di rappresentanza sopra indicati sono in corso di validità e non sono stati "
           "revocati, che copia dell'atto che li conferisce è consegnata all'agenzia per la "
           "conservazione nel fascicolo del cliente, e che la persona rappresentata è l'unico "
           "titolare effettivo dell'operazione;",
           0.36f, 20.45f);
    // The undertaking starts at 22.75, limited to 23.5, and the notes box with the PEP note alone
    // follows 0.05 under it, limited to 26.0.
    float y = p.para(22.75f, kUpdates, 0.34f, 23.5f);
    notes(p, y + 0.05f, 26.0f, {kPepNote});
    signature(p, 12.0f, 25.9f, 26.65f, "Firma del procuratore");
    doc.finish();
}

} // namespace

// Writes the four declaration files in turn into dir, all reporting into the same faults list.
void makeDeclarations(const std::filesystem::path &dir, std::vector<std::string> &faults)
{
    makePF(dir, faults);
    makePGN(dir, faults);
    makePGS(dir, faults);
    makePFP(dir, faults);
}

} // namespace vel::templates
