#pragma once
// FTABCOL, "Tabella COLLABORATORI": the collaborators of the current agency
// (PCOL), with their tax code, date of appointment and, once the
// collaboration has ended, date of revocation. CREV is derived from the
// revocation date at every save ("S" with a date, "N" without).
//
// Modes of the detail:
//   none      the agency has no collaborators; the detail is hidden and
//             save and delete do nothing;
//   existing  a collaborator from the list; the code box is disabled; a
//             save rewrites its row only while it is still as it was
//             loaded (another workstation's change or delete is told, and
//             the list and detail shown as the archive now holds them);
//   new       after the add button; the code box is enabled. A new
//             collaborator needs a code, and a code that is already taken
//             is refused: the save never replaces another collaborator.
// Opening and clicking a row read the list and the collaborator whole
// before anything changes (see ListaLetta). A window that could read no
// collaborator saves nothing but a new one, and says why.
#include "agencies/finestra_tabella.h"
#include "archivio/collaboratori.h"
#include "archivio/riga_caricata.h"
#include "archivio/testi_stampati.h"

#include <optional>
#include <string>

class QCheckBox;
class QFrame;
class QLineEdit;

namespace vel {

class FTABCOL : public FinestraTabellaLista {
    Q_OBJECT
public:
    explicit FTABCOL(QWidget *parent = nullptr);

    // The collaborator shown and the one to select again after the list is
    // filled (Immissione: whether the add button began a new one).
    std::string SCOL;
    std::string memcol;

    // The list read again and shown, with the collaborator remembered by a
    // save (memcol) or the first one.
    void Lista() override;
    // The collaborator SCOL read again and shown.
    void Dettaglio() override;
    void Aggiungi();
    // Checks and writes the collaborator of the detail; returns whether it
    // was written (a refusal has been shown).
    bool Aggiorna();

    // The events, callable as the controls raise them.
    void Baggiungi_Click() override;
    // The save: the tax-code check, Aggiorna, then the list again.
    void Bconferma_Click() override;
    void BEliminaProf_Click() override;
    void data_LostFocus(QLineEdit *casella);

    // Controls, named as the window's objectNames (the agency, the list and
    // the buttons are FinestraTabellaLista's).
    QFrame *Frame1 = nullptr;   // the "Dettaglio" frame
    QLineEdit *vCCOD = nullptr;
    QLineEdit *vCNOME = nullptr;
    QLineEdit *vCDATA = nullptr;
    QLineEdit *VCCF = nullptr;
    QCheckBox *REV = nullptr;
    QLineEdit *vCREVD = nullptr;

    // The save refused in a window that opened while the archive could not
    // be read (a new collaborator is saved).
    static constexpr const char *MessaggioNonAperta =
        "La finestra è stata aperta mentre non si poteva leggere l'archivio: non mostra nessun collaboratore e non "
        "viene registrato nulla. Chiudere la finestra e riaprirla con «Tabella Collaboratori» quando l'archivio "
        "sarà libero.";

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Reads the collaborator with that code whole ("": none, the detail
    // hidden); what it returns shows it (nothing: no such collaborator).
    ListaLetta::Mostra leggiCollaboratore(const std::string &codice);
    // Reads the agency's collaborators and the one with code `scelto` (else
    // the first); what it returns shows them (ListaLetta::leggi).
    ListaLetta::Mostra leggiElenco(const std::string &scelto);
    // The collaborator shown as it was loaded (or last saved): a save writes
    // over its row only while it is still so.
    Caricamento::ValoriCaricati caricato_;
    // The printed values as shown when the collaborator was loaded or saved
    // (none for a new one): a save never refuses one left as it was.
    std::optional<stampati::Valori> stampaCaricata_;
    // The collaborator as the detail shows it, and its printed values.
    Collaboratori::Collaboratore mostrato() const;
    stampati::Valori valoriStampa() const;
};

} // namespace vel
