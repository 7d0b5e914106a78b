#pragma once
// F4AUI, the register window: the current agency's register rows in the
// list IGR (newest number first; annulled and replaced rows only while
// MostraAnnullate is on, grey with an icon), the registration editor below
// it for the selected row, its confirmation (rewrite in place or
// rectification), the annulment (Elimina) and the show-annulled toggle
// (BRegAnn). New registrations come from the operations window.
#include "mainwindow/finestre.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class QTreeWidget;
class QTreeWidgetItem;

namespace vel {

class CForm;
class Registrazione;

class F4AUI : public QWidget, public ArchiveWindow {
    Q_OBJECT
public:
    explicit F4AUI(QWidget *parent = nullptr);
    ~F4AUI() override;

    // Rebuilds the list and shows the selected row (the last row numbered
    // dich().UltimoNumero, else the first). The search box of the main
    // window filters on RICAUI unless it holds its placeholder.
    void Lista();
    // Inverts MostraAnnullate and rebuilds the list (command 714).
    void BRegAnn() override;
    // Loads the row whose RPROG is in VRPROG.
    void DettaglioAUI();
    bool ControllaAUI();
    // Saves the registration shown (rewrite or rectification).
    void RegistraAUI();
    // The confirm button: ControllaAUI, then RegistraAUI and Lista.
    void Conferma();
    // Annuls the registration shown after confirmation (command 702).
    void Elimina() override;
    // "<release> ARCHIVIO AUI COMPLETO Agenzia: <the current agency's name>".
    void AggiornaTitolo() override;

    bool MostraAnnullate = false;

    QTreeWidget *IGR = nullptr;
    Registrazione *editor() const { return reg_; }

    // The list columns (0-based): 0 Prog (hidden) ... 9 CDS (hidden).
    static constexpr int ColProg = 0, ColNumero = 1, ColRegistrazione = 2, ColOperazione = 3, ColImporto = 6,
                         ColStato = 8, ColCDS = 9;


private:
    void selezionaRiga(QTreeWidgetItem *conNumero);
    std::string testoRicerca() const;

    Registrazione *reg_ = nullptr;
    std::unique_ptr<CForm> cform_;
    // The column the user last sorted and its order; -1 while the list is
    // in the query's order.
    int colonnaOrdinata_ = -1;
    Qt::SortOrder ordine_ = Qt::AscendingOrder;
};

// Registers the register window "F4AUI" and the dialog "FANOMO" with the
// main window (a name already registered keeps its window).
void RegistraFinestreRegistro();

} // namespace vel
