// FTBRIS: the risk value tables of the current agency.
#include "agencies/ftbris.h"

#include "archivio/tabelle_rischio.h"

#include "common/agenzia_in_archivio.h"
#include "common/controlli.h"
#include "common/dichiarazioni.h"
#include "common/funzioni.h"
#include "common/osserva.h"
#include "mainwindow/finestre.h"
#include "platform/db/database.h"
#include "platform/messagebox.h"
#include "platform/vbstring.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <optional>

namespace vel {

using namespace controlli;

namespace {

// Used as the window title and as the caption of every message box the window raises.
const char *kTitolo = "Personalizzazione Tabelle ";
// The parameters bind in order: first the two-character table type, then the agency code. Rows
// come back in code order, under the same four headers the list is built with.
const char *kTabella = "SELECT TRCOD AS \"Codice\", TRDES AS \"Descrizione\", TRVAL AS \"Valore\", "
                       "TRDEF AS \"Def\" FROM TBRIS WHERE TRTIPO = ? AND OCOD = ? ORDER BY TRCOD";

} // namespace

// Built once, on the first call. The first two characters of each entry are the TRTIPO that
// Combo1_Click passes on, e.g. "B3 Ammontare" gives "B3".
const std::vector<std::string> &FTBRIS::tabelle()
{
    static const std::vector<std::string> voci{
        "A1 Natura Giuridica",
        "A2 Prevalente Attività ",
        "A3 Comportamento",
        "A4 Area Geografica",
        "A5 Personalizzata",
        "B1 Tipologia",
        "B2 Modalità di Svoglimento",
        "B3 Ammontare",
        "B4 Frequenza e Durata",
        "B5 Ragionevolezza",
        "B6 Area Geografica Prodotto",
        "B7 Area Geografica Controparte",
        "B8 Personalizzata",
    };
    return voci;
}

FTBRIS::FTBRIS(QWidget *parent) : FinestraTabellaLista(parent, "FTBRIS", kTitolo)
{
    resize(720, 560);

    // Creates vsocod and vrag, which the header grid places below, so it must run before them.
    creaAgenzia();
    Combo1 = new QComboBox(this);
    Combo1->setObjectName("Combo1");
    for (const auto &voce : tabelle())
        Combo1->addItem(q(voce));
    // Adding the first item makes index 0 current. Moving back to -1 lets setCurrentIndex(0)
    // during loading raise currentIndexChanged, which loads the first table.
    Combo1->setCurrentIndex(-1);
    // Clicking a row reads it under the chosen table, CdTAB. The second lambda names a row in
    // messages, e.g. "la riga 03 della tabella B2".
    creaLista({"Codice", "Descrizione", "Valore", "Def"},
              [this](const std::string &codice) { return leggiRiga(CdTAB, codice); },
              [this](const std::string &codice) { return "la riga " + codice + " della tabella " + CdTAB; });
    // Row codes come only from NuovoCodice, so the code is never typed.
    vPCOD = casella(this, "vPCOD", 5);
    vPCOD->setEnabled(false);
    vPDES = casella(this, "vPDES", 30);
    vPVAL = casella(this, "vPVAL", 1);
    ChDef = new QCheckBox("Default (Valore più frequente)", this);
    ChDef->setObjectName("ChDef");
    ChDef->setToolTip("Viene impostato questo valore in immissione nuovo cliente o operazione "
                      "(indicare per il valore di tabella più usuale)");
    QHBoxLayout *pulsanti = creaPulsanti("Aggiungi", "Elimina");

    auto *testa = new QGridLayout;
    testa->addWidget(etichetta(this, "Label1", "Operatore:"), 0, 0);
    testa->addWidget(vsocod, 0, 1);
    testa->addWidget(vrag, 0, 2);
    testa->addWidget(etichetta(this, "Label2", "Tabella:"), 1, 0);
    testa->addWidget(Combo1, 1, 1, 1, 2);
    testa->setColumnStretch(2, 1);

    auto *dettaglio = new QGridLayout;
    dettaglio->addWidget(etichetta(this, "Label3", "Codice"), 0, 0);
    dettaglio->addWidget(etichetta(this, "Label4", "Descrizione"), 0, 1);
    dettaglio->addWidget(etichetta(this, "Label5", "Indice Rischio"), 0, 2);
    dettaglio->addWidget(vPCOD, 1, 0);
    dettaglio->addWidget(vPDES, 1, 1);
    dettaglio->addWidget(vPVAL, 1, 2);
    dettaglio->addWidget(etichetta(this, "Label6", "1=Minimo"), 1, 3);
    dettaglio->addWidget(etichetta(this, "Label7", "5=Massimo"), 1, 4);
    dettaglio->addWidget(ChDef, 2, 1, 1, 3);
    dettaglio->setColumnStretch(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(testa);
    layout->addWidget(ListV, 1);
    layout->addLayout(dettaglio);
    layout->addLayout(pulsanti);

    // A return to -1 (see 170) loads nothing.
    connect(Combo1, &QComboBox::currentIndexChanged, this, [this](int indice) {
        if (indice >= 0)
            Combo1_Click();
    });

    // Loading.
    mostraAgenzia();
    Immissione = false;
    // The first table is loaded between these two calls, which name the menu entry that
    // MessaggioNonAperta also quotes.
    lettura_->apertura("Tabelle Rischio - Valori");
    Combo1->setCurrentIndex(0);
    lettura_->apertura({});
}

// ---- List and detail ------------------------------------------------------------------

void FTBRIS::Combo1_Click()
{
    // An empty `scelto` shows the table's first row.
    const std::string tipo = vb::Left(Combo1->currentText().toStdString(), 2);
    if (caricaTabella(tipo, {}))
        return;
    // The table shown stays chosen (none when none could be read).
    const QSignalBlocker quieto(Combo1);
    int indice = -1;
    // Finds the entry whose prefix is the table still shown. With CdTAB empty, because no table
    // was ever read, it stays -1 and the chooser is left blank.
    for (int i = 0; i < Combo1->count() && !CdTAB.empty(); ++i)
        if (vb::Left(Combo1->itemText(i).toStdString(), 2) == CdTAB)
            indice = i;
    Combo1->setCurrentIndex(indice);
}

bool FTBRIS::caricaTabella(const std::string &tipo, const std::string &scelto)
{
    return lettura_->carica(kTabella, {tipo, dich().CodAgenzia}, "la tabella " + tipo, scelto,
                            [this, tipo](const std::string &codice) { return leggiRiga(tipo, codice); });
}

ListaLetta::Mostra FTBRIS::leggiTabella(const std::string &tipo, const std::string &scelto)
{
    return lettura_->leggi(kTabella, {tipo, dich().CodAgenzia}, "la tabella " + tipo, scelto,
                           [this, tipo](const std::string &codice) { return leggiRiga(tipo, codice); });
}

void FTBRIS::Lista()
{
    // memTAB is cleared only after a successful load, so a failed one keeps the row to reselect
    // next time.
    if (caricaTabella(CdTAB, memTAB))
        memTAB.clear();
}

void FTBRIS::Dettaglio()
{
    lettura_->caricaCodice(testo(vPCOD));
}

// The archive is read here and the controls are filled later by the returned closure. An empty
// code gives a closure that blanks the detail, as for an empty table. A missing row gives an empty
// result.
ListaLetta::Mostra FTBRIS::leggiRiga(const std::string &tipo, const std::string &codice)
{
    std::optional<TabelleRischio::Riga> riga;
    if (!codice.empty()) {
        riga = TabelleRischio::Carica(connessione(), dich().CodAgenzia, tipo, codice);
        if (!riga)
            return {};
    }
    // The row is captured already read, so showing it touches no archive.
    return [this, tipo, riga = std::move(riga)] {
        // CdTAB changes only when a table is actually shown, so a table that could not be read
        // leaves the chosen one as it was.
        CdTAB = tipo;
        vPCOD->clear();
        vPDES->clear();
        vPVAL->clear();
        Immissione = false;
        // Cleared so that a blank detail carries no load values from the row shown before.
        caricata_ = {};
        if (riga) {
            imposta(vPCOD, riga->TRCOD);
            imposta(vPDES, riga->TRDES);
            imposta(vPVAL, riga->TRVAL);
            // Any non-empty TRDEF counts as the default; Aggiorna writes "Default".
            ChDef->setChecked(!riga->TRDEF.empty());
            caricata_ = riga->caricata;
        }
        // Checked by lettaPerIntero and by BEliminaProf_Click before anything is written or
        // deleted.
        LetturaIntera = true;
    };
}

// ---- Adding and saving ----------------------------------------------------------------

std::string FTBRIS::NuovoCodice()
{
    const auto codice = TabelleRischio::ProssimoCodice(connessione(), CodiceAgenzia(), CdTAB);
    if (!codice) {
        // The empty result tells Aggiungi to change nothing.
        MsgBox(TabelleRischio::MsgTabellaPiena, vbOKOnly | vbInformation, kTitolo);
        return {};
    }
    return *codice;
}

void FTBRIS::Aggiungi()
{
    const std::string codice = NuovoCodice();
    if (codice.empty())
        return;
    imposta(vPCOD, codice);
    vPDES->clear();
    vPVAL->clear();
    ChDef->setChecked(false);
    vPDES->setFocus(Qt::OtherFocusReason);
    // Set last, once the detail holds the new row: Salva then treats it as a new row and never
    // replaces an existing code.
    Immissione = true;
}

void FTBRIS::Baggiungi_Click()
{
    // A row is added to the table shown, of the agency in use.
    if (!AgenziaInUso(kTitolo) || !lettaPerIntero(MessaggioNonAperta))
        return;
    try {
        // NuovoCodice reads the archive, so its failure is reported as a failed read of the table.
        Aggiungi();
    } catch (const std::exception &e) {
        LetturaNonRiuscita(e, "la tabella " + CdTAB, kTitolo);
    }
}

bool FTBRIS::Aggiorna()
{
    // Never under an empty agency code: with none in use nothing is written.
    const std::string agenzia = CodiceAgenzia();
    if (!lettaPerIntero(MessaggioNonAperta))
        return false;
    std::string codice = vb::Trim(testo(vPCOD));
    // No row shown and none begun: there is nothing to write.
    if (codice.empty())
        return false;
    TabelleRischio::Riga riga;
    riga.TRTIPO = CdTAB;
    riga.TRCOD = codice;
    riga.TRDES = vb::Trim(testo(vPDES));
    riga.TRVAL = vb::Trim(testo(vPVAL));
    // Written so that the test at 281 finds it again on the next load.
    riga.TRDEF = ChDef->isChecked() ? "Default" : "";
    // Lets Salva compare the row with the archive and refuse if another workstation changed or
    // deleted it.
    riga.caricata = caricata_;
    const TabelleRischio::EsitoSalvataggio esito =
        TabelleRischio::Salva(connessione(), agenzia, riga, Immissione);
    using Tipo = TabelleRischio::EsitoSalvataggio::Tipo;
    switch (esito.tipo) {
    // The detail is kept as typed, so the user can correct it and save again.
    case Tipo::TabellaPiena:
    case Tipo::CodicePresente:  // not from a risk row's save
        MsgBox(esito.messaggio, vbOKOnly | vbInformation, kTitolo);
        return false;
    case Tipo::Sparita:
    case Tipo::Modificata: {
        // The table as the archive now holds it: the row as the other
        // workstation saved it, or the first one.
        const bool modificata = esito.tipo == Tipo::Modificata;
        // For a changed row, the reload reselects the same code and the second message is built
        // for this table and code. For a vanished row, the first row is shown and both messages
        // are the same.
        rifiutata(esito.messaggio, modificata ? TabelleRischio::MsgModificata(CdTAB, codice, false) : esito.messaggio,
                  [&] { return leggiTabella(CdTAB, modificata ? codice : std::string()); });
        return false;
    }
    case Tipo::Salvata:
        break;
    }
    // For example, "04" was shown but taken meanwhile, so the row is written under the next free
    // code, and the detail shows that code.
    if (esito.codiceCambiato) {
        // The code was taken meanwhile: the new row went under the next free one.
        MsgBox(esito.messaggio, vbOKOnly | vbInformation, kTitolo);
        imposta(vPCOD, esito.TRCOD);
    }
    // The saved row becomes the loaded one, and Lista reselects it through memTAB.
    caricata_ = esito.riga;
    Immissione = false;
    memTAB = esito.TRCOD;
    return true;
}

void FTBRIS::Bconferma_Click()
{
    registra(memTAB, [this] { return Aggiorna(); });
}

// ---- Deleting -------------------------------------------------------------------------

void FTBRIS::BEliminaProf_Click()
{
    // A window that read no table shows no row to delete.
    if (!LetturaIntera || !AgenziaInUso(kTitolo))
        return;
    eliminaDopoConferma("Confermi l'Eliminazione dalla tabelle dell'elemento: " + testo(vPDES), [this] {
        // Only the row shown, as it was loaded: a row begun with the add
        // button is in no table yet.
        TabelleRischio::Riga riga;
        riga.TRTIPO = CdTAB;
        riga.TRCOD = testo(vPCOD);
        // A row begun with the add button has no load values to compare against.
        if (!Immissione)
            riga.caricata = caricata_;
        const TabelleRischio::EsitoEliminazione esito =
            TabelleRischio::Elimina(connessione(), dich().CodAgenzia, riga);
        // Not refused means the row was deleted.
        if (!esito.rifiutata())
            return true;
        // The table as the archive now holds it: the row as the other
        // workstation saved it, or the first one.
        const bool modificata = esito.tipo == TabelleRischio::EsitoEliminazione::Tipo::Modificata;
        rifiutata(esito.messaggio,
                  modificata ? TabelleRischio::MsgEliminazioneModificata(CdTAB, riga.TRCOD, false) : esito.messaggio,
                  [&] { return leggiTabella(CdTAB, modificata ? riga.TRCOD : std::string()); }, "VEL");
        return false;
    });
}

bool FTBRIS::eventFilter(QObject *watched, QEvent *event)
{
    if (!intero(watched))   // an object being destroyed: nothing of it is called
        return QDialog::eventFilter(watched, event);
    // Keys that tastoSullaLista handles on the list are consumed here.
    if (tastoSullaLista(watched, event))
        return true;
    return QDialog::eventFilter(watched, event);
}

} // namespace vel
