#pragma once
// F2ANALISTA: the customers archive window of the current agency. A grid
// IGANA lists the agency's customers (filtered by the main window's search
// box) above the customer editor, which shows the customer of the current
// row. The main window's commands save (Registra), begin (NuovoRec) and
// delete (Elimina) customers here.
//
// Opening the window purges the agency's blank records (no name and no tax
// code: new customers begun in the record dialog and never saved).
//
// The list and the customer of the row to show are read whole before
// either is shown; a row chosen (click, key) is read whole before the
// editor changes. A read that fails changes nothing (on the opening the
// window stays empty, and says how to open it again), the row of the
// customer shown stays current, and the user is told once.
#include "mainwindow/finestre.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class QTreeWidget;
class QTreeWidgetItem;

namespace vel {

class CForm;
class EditorAnagrafica;
class FANOMC;
class SceltaRiga;

class F2ANALISTA : public QWidget, public ArchiveWindow, public VistaCliente {
    Q_OBJECT
public:
    explicit F2ANALISTA(QWidget *parent = nullptr);
    ~F2ANALISTA() override;

    EditorAnagrafica *editor() const { return editor_; }

    // ArchiveWindow
    void Registra() override;
    void NuovoRec() override;
    void Elimina() override;
    // "<release> LISTA ANAGRAFICHE  Agenzia: <the current agency's name>".
    void AggiornaTitolo() override;

    // VistaCliente: the code and name boxes of the customer shown.
    std::string CodiceMostrato() const override;
    std::string NomeMostrato() const override;

    // Reads the list and the customer of the row to show (the one last
    // saved, dich().CodSoggetto, else the first), then shows both. False
    // when they could not be read: nothing changed, the user was told.
    bool Lista();
    bool Dettaglio();
    void controlla();
    // The save button: validate, then save (which validates again).
    void bRegistra1_Click();

    QTreeWidget *IGANA = nullptr;

private:
    void PulisciVuote();
    void FormattaGriglia();
    // Loads the customer of a row chosen in the list: true when shown.
    bool caricaRiga(QTreeWidgetItem *riga);
    void anomalie();

    EditorAnagrafica *editor_ = nullptr;
    std::unique_ptr<CForm> cform_;
    QPointer<FANOMC> anomalie_;
    bool riempimento_ = false;
    SceltaRiga *scelta_ = nullptr;
};

} // namespace vel
