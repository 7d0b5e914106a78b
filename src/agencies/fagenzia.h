#pragma once
// FAGENZIA, the agencies archive window: the list of the agencies, the
// detail of one of them, adding, saving and deleting agencies, and making
// the agency chosen in the list the current agency of the whole program.
//
// Modes of the detail (the code box shows which one):
//   existing   an agency read from the archive; tocod disabled; a save
//              rewrites that agency's row, only while it is still as it
//              was loaded (another workstation's change or delete is
//              told, and the archive shown as it now stands);
//   new        after NuovoRec, or when the archive is empty; tocod enabled;
//              a save adds a row and never touches an agency whose code is
//              already taken (the user is told, nothing is written).
// Every load (opening, a row clicked or reached with the keys, the list
// read again after a save or a delete) reads whole what it will show: the
// list, the agency and the parameters it makes current (its risk-class
// bounds and default rows). Only then does any box, list row or shared
// value change; a read that fails changes nothing and is told once (see
// ListaLetta). A window that could read no agency saves nothing but a new
// one, and says why.
// Showing an agency makes it current (mainwindow/agenzia_corrente.h), and
// the list highlights the agency shown. After a save the list is filled
// again and the agency saved is shown and stays (or, when new, becomes)
// current; after a deletion the list's first agency, in name order, is
// shown and becomes current. Deleting the last agency leaves no current
// agency. A row whose agency another workstation deleted is told, and the
// list read again with the agency shown before, which stays current.
//
// The main window reaches the window through Conferma (save, 700), NuovoRec
// (add, 701) and Elimina (delete, 702). Enter pressed anywhere in the window
// saves.
#include "agencies/lista_letta.h"
#include "archivio/agenzia.h"
#include "archivio/riga_caricata.h"
#include "archivio/testi_stampati.h"
#include "mainwindow/agenzia_corrente.h"
#include "mainwindow/finestre.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace vel {

class CForm;

class FAGENZIA : public QWidget, public ArchiveWindow {
    Q_OBJECT
public:
    explicit FAGENZIA(QWidget *parent = nullptr);
    ~FAGENZIA() override;

    // Fills the list (agencies by name) and shows its first agency, made
    // current. Returns whether it was shown.
    bool Lista();
    // Makes the list's current agency current and shows it. Returns whether
    // it was shown.
    bool LVOpe_Click();
    // Empties the detail for a new agency; the current agency stays.
    void NuovoRec() override;
    // Saves the detail and, when it was saved, fills the list again with
    // the agency saved, shown and current. Returns whether it was saved.
    bool Conferma();
    // Normalises, checks and saves the detail with the template copy of
    // the risk tables, in one transaction. Returns whether it was saved; a
    // failed check or write has been reported to the user.
    bool Aggiorna();
    // The checks before a save; the first failure is marked on its box.
    bool controlla();
    // Deletes the agency shown, with all its archive data, after two
    // confirmations. Does nothing in the new-record mode.
    void Elimina() override;
    // The main window's save: Conferma.
    void Registra() override { Conferma(); }
    // Copies the missing template rows of the risk tables to the current
    // agency (common/caricatbris.h).
    void CaricaTBRIS();

    // The events, callable as the controls raise them.
    void LVOpe_DblClick();
    void rtoloca_Click();
    void toloca_KeyUp(int tasto);
    void toloca_LostFocus();
    void tocf_LostFocus();
    void topwd_LostFocus();

    // True in the new-record mode.
    bool nuovoRecord() const { return nuovo_; }
    // The window's check flag (the result of the last controlla).
    bool controllato() const { return controllato_; }

    // The detail shows an agency read whole (or what its last save wrote),
    // or a new agency being typed in: only then is it saved.
    bool LetturaIntera = false;
    static constexpr const char *MessaggioNonLetta =
        "La finestra non mostra un'agenzia letta per intero dall'archivio: non viene registrato nulla, per non "
        "scrivere nell'archivio dati che la finestra non ha letto. Riaprire l'elenco delle agenzie, o aggiungerne "
        "una nuova, e ripetere le modifiche.";
    // The same refusal in a window that opened while the archive could not
    // be read.
    static constexpr const char *MessaggioNonAperta =
        "La finestra è stata aperta mentre non si poteva leggere l'archivio: non mostra nessuna agenzia e non viene "
        "registrato nulla. Riaprire l'elenco con «Gestione Agenzie» quando l'archivio sarà libero.";

    // A double click on the list makes the agency current; then the main
    // window closes this window and shows the operations window.

    // Controls, named as the window's objectNames.
    QTreeWidget *LVOpe = nullptr;
    QGroupBox *Frame1 = nullptr;
    QLineEdit *tocod = nullptr;
    QLineEdit *torag = nullptr;
    QLineEdit *tocf = nullptr;
    QLineEdit *topiva = nullptr;
    QLineEdit *toindi = nullptr;
    QLineEdit *tocap = nullptr;
    QLineEdit *toloca = nullptr;
    QLineEdit *topr = nullptr;
    QLineEdit *topwd = nullptr;
    QLabel *Label9 = nullptr;   // "Password di gestione", hidden with topwd
    QPushButton *rtoloca = nullptr;
    QPushButton *bRegistra1 = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Loads the list with the agency `scelto` (else the first one).
    bool caricaLista(const std::string &scelto = {});
    // Reads the list with the agency `scelto` (else the first one) whole;
    // what it returns shows them (see ListaLetta::leggi).
    ListaLetta::Mostra leggiLista(const std::string &scelto);
    // Reads the agency with that code and its parameters whole; what it
    // returns shows the agency and makes it current (nothing: no agency has
    // that code). The code "" reads none: what it returns empties the
    // detail for a new agency, with no agency current (an empty archive).
    ListaLetta::Mostra leggiAgenzia(const std::string &codice);
    void mostraAgenzia(const AgenziaLetta &letta);
    // Writes the detail; false when nothing was written (the user has been
    // told why and shown the archive as it now stands).
    bool scrivi();
    // No agency is current any more (the last one was deleted).
    void nessunaAgenzia();
    void svuotaDettaglio();

    std::unique_ptr<CForm> cform_;
    std::unique_ptr<ListaLetta> lettura_;
    bool nuovo_ = true;
    bool controllato_ = false;
    // The stored OPWD of the agency shown when it could not be read back:
    // written back unchanged as long as the (hidden) box stays empty.
    std::optional<std::string> opwdIllegibile_;
    // The agency shown as it was loaded (or last saved): a save writes over
    // its row only while it is still so.
    Caricamento::ValoriCaricati caricata_;
    // The printed values as the detail showed them when loaded (none for a
    // new agency): a save never refuses one left as it was.
    std::optional<stampati::Valori> stampaCaricata_;
    // The agency as the detail shows it (the password aside), its printed
    // values, and the box of each.
    Agenzie::Agenzia mostrata() const;
    stampati::Valori valoriStampa() const;
    QLineEdit *casellaDi(const std::string &colonna) const;
};

} // namespace vel
