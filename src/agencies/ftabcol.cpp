// FTABCOL: the collaborators of the current agency.
#include "agencies/ftabcol.h"

#include "archivio/collaboratori.h"

#include "common/agenzia_in_archivio.h"
#include "common/caratteri_disponibili.h"
#include "common/controlli.h"
#include "common/errori.h"
#include "common/codice_fiscale.h"
#include "common/dichiarazioni.h"
#include "common/funzioni.h"
#include "common/funzioni_form.h"
#include "common/osserva.h"
#include "mainwindow/finestre.h"
#include "platform/db/database.h"
#include "platform/vbstring.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <optional>

namespace vel {

using namespace controlli;

namespace {

// The list query returns the agency's collaborators ordered by code, with the aliases as column
// headers; its one parameter is the agency code.
const char *kElenco = "SELECT CCOD AS \"Codice\", CNOME AS \"Nome\", CCF AS \"Codice Fiscale\", "
                      "CDATA AS \"Data  Incarico\" FROM PCOL WHERE OCOD = ? ORDER BY CCOD";
// How the list is named in ListaLetta's messages.
const char *kNomeElenco = "l'elenco dei collaboratori";

} // namespace

FTABCOL::FTABCOL(QWidget *parent) : FinestraTabellaLista(parent, "FTABCOL", "Tabella COLLABORATORI")
{
    resize(760, 560);

    creaAgenzia();
    // The reader turns a code into a Mostra for that collaborator. The name function gives, for
    // code 001, "il collaboratore 001".
    creaLista({"Codice", "Nome", "Codice Fiscale", "Data  Incarico"},
              [this](const std::string &codice) { return leggiCollaboratore(codice); },
              [](const std::string &codice) { return "il collaboratore " + codice; });

    Frame1 = new QFrame(this);
    Frame1->setObjectName("Frame1");
    Frame1->setFrameShape(QFrame::NoFrame);
    vCCOD = casella(Frame1, "vCCOD", 5);
    vCNOME = casella(Frame1, "vCNOME", 50);
    vCDATA = casella(Frame1, "vCDATA");
    VCCF = casella(Frame1, "VCCF");
    // Code, name, tax code and date print on the association cover and the
    // risk sheet: the boxes say how they stand there.
    const std::pair<const char *, QLineEdit *> stampate[] = {
        {"CCOD", vCCOD}, {"CNOME", vCNOME}, {"CCF", VCCF}, {"CDATA", vCDATA}};
    for (const auto &[colonna, e] : stampate) {
        // colonna = colonna copies the structured binding, which a lambda cannot capture directly
        // before C++20. Each box is judged on the values typed now and, for a loaded collaborator,
        // against stampaCaricata_, the values as they were loaded.
        SpazioNeiDocumenti(e, [this, colonna = colonna] {
            return stampati::Giudica(stampati::Archivio::Collaboratori, colonna, valoriStampa(), nullptr,
                                     !Immissione && stampaCaricata_ ? &*stampaCaricata_ : nullptr);
        });
    }
    REV = new QCheckBox(Frame1);
    REV->setObjectName("REV");
    vCREVD = casella(Frame1, "vCREVD");

    // Created after the detail boxes, so focus passes from the boxes to the buttons.
    QHBoxLayout *pulsanti = creaPulsanti("AGGIUNGI NUOVO Collaboratore", "ELIMINA collaboratore selezionato");

    auto *testa = new QHBoxLayout;
    testa->addWidget(etichetta(this, "Label1", "Agenzia:"));
    testa->addWidget(vsocod);
    testa->addWidget(vrag, 1);

    auto *griglia = new QGridLayout(Frame1);
    griglia->addWidget(etichetta(Frame1, "Label2", "Dettaglio"), 0, 0, 1, 4);
    griglia->addWidget(etichetta(Frame1, "Label3", "Codice"), 1, 0);
    griglia->addWidget(etichetta(Frame1, "Label4", "Nome del Collaboratore"), 1, 1);
    griglia->addWidget(etichetta(Frame1, "Label5", "Data Incarico"), 1, 2);
    griglia->addWidget(vCCOD, 2, 0);
    griglia->addWidget(vCNOME, 2, 1);
    griglia->addWidget(vCDATA, 2, 2);
    griglia->addWidget(etichetta(Frame1, "Label6", "Codice Fiscale"), 3, 0, 1, 2);
    griglia->addWidget(etichetta(Frame1, "Label7", "Revoca"), 3, 2);
    griglia->addWidget(VCCF, 4, 0, 1, 2);
    auto *revoca = new QHBoxLayout;
    revoca->addWidget(REV);
    revoca->addWidget(vCREVD, 1);
    griglia->addLayout(revoca, 4, 2);
    griglia->setColumnStretch(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(testa);
    layout->addWidget(ListV, 1);
    layout->addWidget(Frame1);
    layout->addLayout(pulsanti);

    // The five boxes go through eventFilter for the focus colour, upper-casing and the date check.
    for (QLineEdit *e : {vCCOD, vCNOME, vCDATA, VCCF, vCREVD})
        osserva(e, this);

    // Loading.
    Immissione = false;
    mostraAgenzia();
    // The first Lista runs with the window's name given to apertura, and the name is set back to
    // empty right after.
    lettura_->apertura("Tabella Collaboratori");
    Lista();
    lettura_->apertura({});
}

// ---- List and detail ------------------------------------------------------------------

void FTABCOL::Lista()
{
    // memcol, the code remembered from the last save, is cleared when carica returns true.
    if (lettura_->carica(kElenco, {dich().CodAgenzia}, kNomeElenco, memcol))
        memcol.clear();
}

ListaLetta::Mostra FTABCOL::leggiElenco(const std::string &scelto)
{
    // Reads the list without showing it; scelto picks the row. The callers pass an empty code to
    // end on the first row.
    return lettura_->leggi(kElenco, {dich().CodAgenzia}, kNomeElenco, scelto);
}

void FTABCOL::Dettaglio()
{
    // The detail is reloaded for SCOL, the collaborator shown.
    lettura_->caricaCodice(SCOL);
}

ListaLetta::Mostra FTABCOL::leggiCollaboratore(const std::string &codice)
{
    // An empty code means no row: the closure hides the detail and still sets LetturaIntera,
    // because the empty window holds nothing unread.
    if (codice.empty()) {
        return [this] {
            SCOL.clear();
            Immissione = false;
            Frame1->setVisible(false);
            LetturaIntera = true;
        };
    }
    std::optional<Collaboratori::Collaboratore> col = Collaboratori::Carica(connessione(), dich().CodAgenzia, codice);
    // A collaborator that is not found gives an empty Mostra.
    if (!col)
        return {};
    // Everything is read before the closure is built, and the closure only fills the boxes, so a
    // failed read changes nothing on screen.
    return [this, codice, col = std::move(*col)] {
        SCOL = codice;
        Immissione = false;
        imposta(vCCOD, col.CCOD);
        imposta(vCNOME, col.CNOME);
        imposta(vCDATA, col.CDATA);
        imposta(VCCF, col.CCF);
        REV->setChecked(col.CREV == "S");
        imposta(vCREVD, col.CREVD);
        // caricato_ keeps the row as read; Salva and Elimina receive it and use it to tell when
        // another workstation changed or deleted the row.
        caricato_ = col.caricato;
        // Computed from the boxes just filled, so it matches what the user sees.
        stampaCaricata_ = valoriStampa();
        // A loaded collaborator's code cannot be edited; only Aggiungi and Baggiungi_Click enable
        // the box.
        vCCOD->setEnabled(false);
        LetturaIntera = true;
    };
}

Collaboratori::Collaboratore FTABCOL::mostrato() const
{
    // Built from the text boxes alone; callers set the trimmed code and caricato themselves.
    Collaboratori::Collaboratore col;
    col.CCOD = testo(vCCOD);
    col.CNOME = testo(vCNOME);
    col.CDATA = testo(vCDATA);
    col.CCF = testo(VCCF);
    col.CREVD = testo(vCREVD);
    return col;
}

stampati::Valori FTABCOL::valoriStampa() const
{
    return stampati::ValoriDi(mostrato());
}

// ---- Adding and saving ----------------------------------------------------------------

void FTABCOL::Aggiungi()
{
    vCCOD->setEnabled(true);
    for (QLineEdit *e : {vCCOD, vCNOME, vCDATA, VCCF, vCREVD})
        e->clear();
    REV->setChecked(false);
}

void FTABCOL::Baggiungi_Click()
{
    // A collaborator of the agency in use.
    if (!AgenziaInUso(windowTitle().toStdString()))
        return;
    // The boxes are cleared first, then Immissione marks a new row, so the checks no longer
    // compare against stampaCaricata_.
    Aggiungi();
    Immissione = true;
    Frame1->setVisible(true);
    vCCOD->setEnabled(true);
    vCCOD->setFocus(Qt::OtherFocusReason);
}

bool FTABCOL::Aggiorna()
{
    // Never under an empty agency code: with none in use nothing is written.
    const std::string agenzia = CodiceAgenzia();
    // With no collaborator shown and none begun there is nothing to write.
    if (!Frame1->isVisibleTo(this))
        return false;
    // A new row needs no whole read; an edit of a loaded one does.
    if (!Immissione && !lettaPerIntero(MessaggioNonAperta))
        return false;
    const std::string codice = vb::Trim(testo(vCCOD));
    if (codice.empty()) {
        Funzioni::SegnalaErrore(vCCOD, "Codice Collaboratore non valido.");
        return false;
    }
    // A text typed longer than the documents print whole, said by how much.
    if (const auto rifiuto =
            stampati::ControllaSalvataggio(stampati::Archivio::Collaboratori, valoriStampa(),
                                           !Immissione && stampaCaricata_ ? &*stampaCaricata_ : nullptr)) {
        // The refused column picks the box to mark. For example, "CCF" marks VCCF, and any column
        // not listed falls back to vCCOD.
        QLineEdit *casella = rifiuto->colonna == "CNOME" ? vCNOME
                             : rifiuto->colonna == "CCF" ? VCCF
                             : rifiuto->colonna == "CDATA" ? vCDATA
                                                           : vCCOD;
        Funzioni::SegnalaErrore(casella, rifiuto->messaggio);
        return false;
    }
    Collaboratori::Collaboratore col = mostrato();
    col.CCOD = codice;
    col.caricato = caricato_;
    // Immissione tells Salva that this is a new row, not a change to a loaded one.
    const Collaboratori::EsitoSalvataggio esito =
        Collaboratori::Salva(connessione(), agenzia, col, Immissione);
    using Tipo = Collaboratori::EsitoSalvataggio::Tipo;
    switch (esito.tipo) {
    case Tipo::CodicePresente:
    case Tipo::TabellaPiena:  // not from a collaborator's save
        Funzioni::SegnalaErrore(vCCOD, esito.messaggio);
        return false;
    case Tipo::Sparita:
    case Tipo::Modificata: {
        // The list and the detail as the archive now holds them: the
        // collaborator as the other workstation saved it, or the first one.
        const bool modificato = esito.tipo == Tipo::Modificata;
        // For a changed row, the second message names the code and the list is reread on that
        // code. For a vanished row, both messages are the same and no row is chosen.
        rifiutata(esito.messaggio, modificato ? Collaboratori::MsgModificato(codice, false) : esito.messaggio,
                  [&] { return leggiElenco(modificato ? codice : std::string()); });
        return false;
    }
    case Tipo::Salvata:
        break;
    }
    SCOL = codice;
    // esito.riga is the row as written, so the next save or delete compares against it.
    caricato_ = esito.riga;
    stampaCaricata_ = valoriStampa();
    Immissione = false;
    LetturaIntera = true;   // what the window shows is what was written
    // memcol names the saved code for the list's next fill.
    memcol = codice;
    return true;
}

void FTABCOL::Bconferma_Click()
{
    registra(memcol, [this] {
        const std::string cf = testo(VCCF);
        // An empty tax code is accepted. A non-empty one must make ControllaCF return 0 before
        // Aggiorna runs.
        if (!cf.empty() && Funzioni::ControllaCF(cf) != 0) {
            Funzioni::SegnalaErrore(VCCF, "Codice Fiscale Errato");
            return false;
        }
        return Aggiorna();
    });
}

// ---- Deleting -------------------------------------------------------------------------

void FTABCOL::BEliminaProf_Click()
{
    // Only a collaborator read from the list can be deleted: a new one
    // being typed in names nobody yet.
    if (!Frame1->isVisibleTo(this) || Immissione || !LetturaIntera || !AgenziaInUso(windowTitle().toStdString()))
        return;
    // The question names the collaborator by code and name.
    eliminaDopoConferma("Confermi l'Eliminazione del collaboratore: " + testo(vCCOD) + " - " + testo(vCNOME), [this] {
        // Only the collaborator shown, as it was loaded.
        Collaboratori::Collaboratore col;
        col.CCOD = testo(vCCOD);
        col.caricato = caricato_;
        const Collaboratori::EsitoEliminazione esito =
            Collaboratori::Elimina(connessione(), dich().CodAgenzia, col);
        // Any result that was not refused counts as a delete, and eliminaDopoConferma refills the
        // list.
        if (!esito.rifiutata())
            return true;
        // The list and the detail as the archive now holds them: the
        // collaborator as the other workstation saved it, or the first one.
        const bool modificato = esito.tipo == Collaboratori::EsitoEliminazione::Tipo::Modificata;
        rifiutata(esito.messaggio,
                  modificato ? Collaboratori::MsgEliminazioneModificato(col.CCOD, false) : esito.messaggio,
                  [&] { return leggiElenco(modificato ? col.CCOD : std::string()); }, "VEL");
        return false;
    });
}

// ---- Leaving the boxes ----------------------------------------------------------------

void FTABCOL::data_LostFocus(QLineEdit *casellaData)
{
    try {
        // The trimmed text is written back first, so even an empty date box is left with no
        // spaces.
        std::string data = vb::Trim(testo(casellaData));
        imposta(casellaData, data);
        if (data.empty())
            return;
        // A valid date is rewritten in the form NormalizzaData returns. Any other result marks the
        // box as wrong and leaves the text as typed.
        if (const auto r = Funzioni::NormalizzaData(data, false); r.esito == Funzioni::DataValida)
            imposta(casellaData, r.data);
        else
            Funzioni::SegnalaErrore(casellaData, "Data errata");
    } catch (const std::exception &e) {
        errori::mostra(e);
    }
}

bool FTABCOL::eventFilter(QObject *watched, QEvent *event)
{
    if (!intero(watched))   // an object being destroyed: nothing of it is called
        return QDialog::eventFilter(watched, event);
    if (watched == ListV) {
        if (tastoSullaLista(watched, event))
            return true;
        return QDialog::eventFilter(watched, event);
    }
    // coloraFuoco sees every event of each observed box; the handling below runs only when focus
    // leaves.
    coloraFuoco(watched, event);
    if (eUscita(event)) {
        // The cast holds because, once ListV has returned above, the only observed objects left
        // are the five line edits.
        auto *e = static_cast<QLineEdit *>(watched);
        if (e == vCDATA || e == vCREVD) {
            data_LostFocus(e);
        } else {
            const std::string t = testo(e);
            // Any other box is upper-cased on leaving, and written only when that changes it.
            const std::string maiuscolo = vb::UCase(t);
            if (maiuscolo != t)
                imposta(e, maiuscolo);
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace vel
