#pragma once
// What the agency's table windows share (collaborators FTABCOL, risk tables
// FTBRIS, risk classes FTBRIS2): a modal dialog, centred the first time it
// is shown, that Esc closes only from its list, with the save button
// "Registra i dati" (Bconferma) and the close button "Chiudi" (bannulla).
//
// Each window reads whole what it shows before it shows it; a save writes
// over the archive only while the window holds such a read (LetturaIntera)
// or what its last save wrote, else it says why and writes nothing.
//
// FinestraTabellaLista adds what the windows with a list of rows share: the
// agency's code and name at the top (vsocod, vrag), the list (ListV) with
// the row shown under it, read whole before either is shown (ListaLetta),
// the add and delete buttons (Baggiungi, BEliminaProf) at the bottom left,
// Return, Enter and Space on the list saving the detail, and the question
// before a delete.
//
// A window creates its controls through these pieces in its own order (the
// order of creation is the order of the focus).
#include "agencies/lista_letta.h"
#include "platform/db/database.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QEvent;
class QHBoxLayout;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class QShowEvent;
class QTreeWidget;

namespace vel {

class FinestraTabella : public QDialog {
    Q_OBJECT
public:
    // The events of the two buttons: the window's save, and closing.
    virtual void Bconferma_Click() = 0;
    void bannulla_Click();

    QPushButton *Bconferma = nullptr;
    QPushButton *bannulla = nullptr;

    // The window holds a whole read of what it shows, or what its last save
    // wrote: only then is what it shows saved over the archive.
    bool LetturaIntera = false;

protected:
    // A modal dialog with that objectName and caption.
    FinestraTabella(QWidget *parent, const char *nome, const QString &titolo);

    // Creates Bconferma and bannulla, connected to their events.
    void creaRegistraChiudi();
    // True while the window holds a whole read; else the user is told
    // `messaggio` (titled with the caption) and the save writes nothing.
    bool lettaPerIntero(const char *messaggio);

    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    bool centrata_ = false;
};

class FinestraTabellaLista : public FinestraTabella {
    Q_OBJECT
public:
    // Whether the add button began a new row.
    bool Immissione = false;

    // The window's list, detail and events.
    virtual void Lista() = 0;
    // Loads the row current in the list (a click on it).
    void listv_Click();
    virtual void Dettaglio() = 0;
    virtual void Baggiungi_Click() = 0;
    virtual void BEliminaProf_Click() = 0;

    QLineEdit *vsocod = nullptr;
    QLineEdit *vrag = nullptr;
    QTreeWidget *ListV = nullptr;
    QPushButton *Baggiungi = nullptr;
    QPushButton *BEliminaProf = nullptr;

protected:
    using FinestraTabella::FinestraTabella;

    // vsocod and vrag, empty.
    void creaAgenzia();
    // ListV, with the columns `titoli`, whose rows (the current agency's)
    // are read by `leggi` and named by `nome` in a message (see ListaLetta).
    void creaLista(std::vector<std::string> titoli, ListaLetta::Leggi leggi, ListaLetta::Nome nome);
    // Baggiungi and BEliminaProf with their tooltips, then Bconferma and
    // bannulla; the row of the four buttons, connected to their events.
    QHBoxLayout *creaPulsanti(const QString &suggerimentoAggiungi, const QString &suggerimentoElimina);
    // The current agency's code and name in vsocod and vrag.
    void mostraAgenzia();

    // The list and its row, read whole, then shown.
    std::unique_ptr<ListaLetta> lettura_;
    // A save: `salva` says whether a row was written, and then the list is
    // filled again; an error forgets `memoria` and is shown.
    void registra(std::string &memoria, const std::function<bool()> &salva);
    // A save or a delete refused because another workstation changed or
    // deleted the row shown: the agency (whatever changed the row may have
    // renamed it) and the list, read by `leggiLista`, read again and shown,
    // told in one box (MostraDopoRifiuto) titled `titolo` (the window's
    // caption when empty).
    void rifiutata(const std::string &mostrato, const std::string &nonMostrato,
                   const std::function<ListaLetta::Mostra()> &leggiLista, const std::string &titolo = {});
    // A delete: after "Sì" to `domanda` ("Richiesta conferma", No by
    // default), `elimina` runs and, when it returns true, the list is filled
    // again (a refused delete has shown the list itself, rifiutata); an
    // error is shown.
    void eliminaDopoConferma(const std::string &domanda, const std::function<bool()> &elimina);
    // A key on the list (see tastoLista): true when it has been handled.
    bool tastoSullaLista(QObject *watched, QEvent *event);
};

} // namespace vel
