// The shared pieces of the agency's table windows.
#include "agencies/finestra_tabella.h"

#include "common/controlli.h"
#include "common/dichiarazioni.h"
#include "common/errori.h"
#include "common/osserva.h"
#include "mainwindow/finestre.h"
#include "platform/messagebox.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>

namespace vel {

using namespace controlli;

// ---- Every table window ---------------------------------------------------------------

FinestraTabella::FinestraTabella(QWidget *parent, const char *nome, const QString &titolo) : QDialog(parent)
{
    // The objectName is the name the caller passes, such as "FTABCOL". setModal makes the dialog
    // block input to the other windows while it is shown.
    setObjectName(nome);
    setWindowTitle(titolo);
    setModal(true);
}

void FinestraTabella::creaRegistraChiudi()
{
    // Both buttons are made with empty text, so the icon and the tooltip (the last argument) are
    // all the user sees of them.
    Bconferma = pulsante(this, "Bconferma", QString(), "Registra i dati");
    Bconferma->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    bannulla = pulsante(this, "bannulla", QString(), "Chiudi");
    bannulla->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    // Bconferma_Click is pure virtual, so the lambda reaches the concrete window's save when the
    // button is clicked, not while this base is being built.
    connect(Bconferma, &QPushButton::clicked, this, [this] { Bconferma_Click(); });
    connect(bannulla, &QPushButton::clicked, this, [this] { bannulla_Click(); });
}

bool FinestraTabella::lettaPerIntero(const char *messaggio)
{
    // A window holding a whole read passes at once. Otherwise the message box, titled with the
    // caption, says why, and the caller writes nothing.
    if (LetturaIntera)
        return true;
    MsgBox(messaggio, vbExclamation, windowTitle().toStdString());
    return false;
}

void FinestraTabella::bannulla_Click()
{
    // The dialog closes with a rejected result, so an exec() call on it returns QDialog::Rejected.
    reject();
}

void FinestraTabella::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // centrata_ limits centring to the first show, so a window that is hidden and shown again
    // stays where the user moved it.
    if (!centrata_) {
        centrata_ = true;
        centra(this);
    }
}

// trattieniEsc returns true when it keeps the key. Only the keys it lets pass reach QDialog, whose
// own handler rejects the dialog on Esc.
void FinestraTabella::keyPressEvent(QKeyEvent *event)
{
    // Esc closes the window from the list only.
    if (!trattieniEsc(event))
        QDialog::keyPressEvent(event);
}

// ---- The windows with a list ----------------------------------------------------------

void FinestraTabellaLista::creaAgenzia()
{
    // Both boxes are created empty; mostraAgenzia fills them.
    vsocod = casellaGialla(this, "vsocod");
    vrag = casellaGialla(this, "vrag");
}

void FinestraTabellaLista::creaLista(std::vector<std::string> titoli, ListaLetta::Leggi leggi, ListaLetta::Nome nome)
{
    ListV = lista(this, "ListV");
    // Registering the window as the list's observer is what routes ListV's events into the
    // window's eventFilter, where tastoSullaLista handles them.
    osserva(ListV, this);
    // The column titles, the reader and the naming function are moved into the ListaLetta, which
    // from then on does all reading of the list and its rows.
    lettura_ = std::make_unique<ListaLetta>(ListV, this, std::move(titoli), std::move(leggi), std::move(nome), true);
}

void FinestraTabellaLista::listv_Click()
{
    // lettura_ is null until creaLista has run, so this needs the list to have been created first.
    lettura_->caricaCorrente();
}

QHBoxLayout *FinestraTabellaLista::creaPulsanti(const QString &suggerimentoAggiungi,
                                                const QString &suggerimentoElimina)
{
    Baggiungi = pulsante(this, "Baggiungi", QString(), suggerimentoAggiungi);
    Baggiungi->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    BEliminaProf = pulsante(this, "BEliminaProf", QString(), suggerimentoElimina);
    BEliminaProf->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    // Created between the two pairs, so creation (and focus) runs add, delete, save, close, the
    // same left-to-right order as the row below.
    creaRegistraChiudi();
    connect(Baggiungi, &QPushButton::clicked, this, [this] { Baggiungi_Click(); });
    connect(BEliminaProf, &QPushButton::clicked, this, [this] { BEliminaProf_Click(); });

    // The layout has no parent; the caller adds it to its own layout, which takes ownership.
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addWidget(Baggiungi);
    pulsanti->addWidget(BEliminaProf);
    pulsanti->addStretch(1);
    pulsanti->addWidget(Bconferma);
    pulsanti->addWidget(bannulla);
    return pulsanti;
}

void FinestraTabellaLista::mostraAgenzia()
{
    // The code and name are read from the shared declarations on each call, so a call after the
    // agency changed shows the new ones.
    const Dichiarazioni &d = dich();
    imposta(vsocod, d.CodAgenzia);
    imposta(vrag, d.RagAgenzia);
}

void FinestraTabellaLista::registra(std::string &memoria, const std::function<bool()> &salva)
{
    // salva returns false when it refused the save and has told the user why; only a row that was
    // written refills the list.
    try {
        if (salva())
            Lista();
    } catch (const std::exception &e) {
        // On an exception the remembered code is cleared, so nothing from before the failure is
        // kept.
        memoria.clear();
        errori::mostra(e);
        // The agency gone meanwhile is named no more.
        mostraAgenzia();
    }
}

void FinestraTabellaLista::rifiutata(const std::string &mostrato, const std::string &nonMostrato,
                                     const std::function<ListaLetta::Mostra()> &leggiLista, const std::string &titolo)
{
    // The outer lambda reads the agency and the list first. It returns a second lambda that only
    // shows them, so both are read before the screen changes. lista is captured by value because
    // that second lambda runs after the outer one has returned.
    MostraDopoRifiuto(mostrato, nonMostrato, titolo.empty() ? windowTitle().toStdString() : titolo, [&] {
        RileggiAgenziaETitoli();
        ListaLetta::Mostra lista = leggiLista();
        return [this, lista] {
            mostraAgenzia();
            lista();
        };
    });
}

void FinestraTabellaLista::eliminaDopoConferma(const std::string &domanda, const std::function<bool()> &elimina)
{
    try {
        // vbDefaultButton2 makes No the default, so Enter alone does not delete. Any answer but
        // Yes returns without calling elimina.
        if (MsgBox(domanda, vbYesNo | vbDefaultButton2 | vbInformation, "Richiesta conferma") != vbYes)
            return;
        // A refused delete returns false after rifiutata has already shown the list, so Lista is
        // not run a second time.
        if (elimina())
            Lista();
    } catch (const std::exception &e) {
        errori::mostra(e);
        // The agency gone meanwhile is named no more.
        mostraAgenzia();
    }
}

bool FinestraTabellaLista::tastoSullaLista(QObject *watched, QEvent *event)
{
    // Only events on ListV are handled here. The keys tastoLista accepts there run the window's
    // save.
    return watched == ListV && tastoLista(this, event, [this] { Bconferma_Click(); });
}

} // namespace vel
