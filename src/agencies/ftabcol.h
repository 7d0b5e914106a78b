#pragma once
// FTABCOL, "Tabella COLLABORATORI": the collaborators of the current agency
// (PCOL), with their tax code, date of appointment and, once the
// collaboration has ended, date of revocation. CREV is derived from the
// revocation date at every save ("S" with a date, "N" without).
//
// Modes of the detail:
//   none      the agency has no collaborators; the detail is hidden and
//             save and delete do nothing;
//   existing  a collaborator from the list; the code box is disabled;
//   new       after the add button; the code box is enabled. A new
//             collaborator needs a code, and a code that is already taken
//             is refused: the save never replaces another collaborator.
#include <QDialog>

#include <string>

class QCheckBox;
class QFrame;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace vel {

class FTABCOL : public QDialog {
    Q_OBJECT
public:
    explicit FTABCOL(QWidget *parent = nullptr);

    // The collaborator shown, the one to select again after the list is
    // filled, and whether the add button began a new one.
    std::string SCOL;
    std::string memcol;
    bool Immissione = false;

    void Lista();
    void listv_Click();
    void Dettaglio();
    void Aggiungi();
    // Checks and writes the collaborator of the detail; returns whether it
    // was written (a refusal has been shown).
    bool Aggiorna();

    // The events, callable as the controls raise them.
    void Baggiungi_Click();
    // The save: the tax-code check, Aggiorna, then the list again.
    void Bconferma_Click();
    void BEliminaProf_Click();
    void bannulla_Click();
    void data_LostFocus(QLineEdit *casella);

    // Controls, named as the window's objectNames.
    QLineEdit *vsocod = nullptr;
    QLineEdit *vrag = nullptr;
    QTreeWidget *ListV = nullptr;
    QFrame *Frame1 = nullptr;   // the "Dettaglio" frame
    QLineEdit *vCCOD = nullptr;
    QLineEdit *vCNOME = nullptr;
    QLineEdit *vCDATA = nullptr;
    QLineEdit *VCCF = nullptr;
    QCheckBox *REV = nullptr;
    QLineEdit *vCREVD = nullptr;
    QPushButton *Baggiungi = nullptr;
    QPushButton *BEliminaProf = nullptr;
    QPushButton *Bconferma = nullptr;
    QPushButton *bannulla = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    bool centrata_ = false;
};

} // namespace vel
