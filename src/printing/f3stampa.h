#pragma once
// F3STAMPA, "Stampa Documenti": the modal dialog that prints the documents
// of one party of the operation shown in the operations window. It loads
// the operation, the customer and the agency, presets its boxes by the
// customer's kind, and its print button validates the print date and runs
// the print run of printing/documenti.h, then closes.
//
// A refused run (a record changed in the archive under the dialog, or the
// window showing the operation otherwise) leaves it open: the archive
// window below shows the archive anew in place, keeping what the user typed
// and has not saved (ArchiveWindow::MostraArchivio; closing it would destroy
// the dialog), and the dialog its records, so that printing again prints
// what they show.
//
// The dialog owns its print context (the writers of its documents) and
// reads the operations window below it through a VistaOperazioni.
#include <QDialog>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "common/caselle_mostrate.h"
#include "common/impaginazione.h"
#include "printing/avvisi_stampa.h"
#include "printing/contesto_stampa.h"
#include "printing/documenti.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace vel {

class VistaOperazioni;

class F3STAMPA : public QDialog {
    Q_OBJECT
public:
    // vista: the operations window below (nullptr: nature, purpose and the
    // factors read as empty).
    explicit F3STAMPA(const VistaOperazioni *vista, QWidget *parent = nullptr);
    ~F3STAMPA() override;

    // The loaders (run by the constructor).
    void CaricaCollaboratori();
    void CaricaDati();
    // The records read again, for the operation and the party the dialog
    // was opened for: the print date, the operation's description, the
    // customer's name, the signature line and, when the customer's kind now
    // asks for another one, the declaration box; the nature and purpose as
    // the operations window below now shows them, while it shows that
    // operation. A box the user changed in the dialog keeps the user's
    // value, unless the operation under the key is another one now (every
    // box then shows its values, the user told) or, for the customer's
    // name, the customer is; the collaborator and the other ticks stay.
    // When the records cannot be read nothing changes and the user is told
    // (false).
    bool RicaricaDati();
    // After a refused run: the archive window below shows the archive anew,
    // then the dialog its records; when the archive cannot be read, neither
    // changes and the user is told once.
    void MostraArchivio();
    // The print button: the print date checked, then the print run; the
    // dialog closes when the run completed.
    void cmdApri_Click();
    void EseguiStampa();
    // Copies the boxes into the data the documents read.
    void RaccogliDati();
    void CmbCol_Click(int posizione);
    void chkTolve_Click();
    void CK_Click(int indice);
    void StampaCollaboratore_Click();
    void Command2_Click();

    ContestoStampa &contesto() { return contesto_; }
    DatiStampa &dati() { return dati_; }
    const std::vector<Collaboratore> &collaboratori() const { return collaboratori_; }

    // ---- Controls, named as their objectNames ----
    QLineEdit *Text1 = nullptr;
    std::array<QCheckBox *, 8> CK{};   // "CK(0)".."CK(7)"
    QPushButton *Command2 = nullptr;
    QCheckBox *chkTolve = nullptr;
    QLineEdit *DesOpe = nullptr;
    QLineEdit *NomeCli = nullptr;
    QGroupBox *ImpostaSolo = nullptr;
    QLineEdit *vDTSTA = nullptr;
    QLineEdit *OPNatura = nullptr;
    QLineEdit *OPScopo = nullptr;
    QCheckBox *StampaCollaboratore = nullptr;
    QGroupBox *FCollaboratore = nullptr;
    QComboBox *CmbCol = nullptr;
    QLineEdit *colcd = nullptr;
    QLineEdit *colcf = nullptr;
    QLineEdit *coldata = nullptr;
    QPushButton *cmdApri = nullptr;
    QPushButton *Command1 = nullptr;

protected:
    bool eventFilter(QObject *oggetto, QEvent *evento) override;

private:
    void costruisci();
    // The frames, in the order of Tab (f3stampa_cornici.cpp).
    void costruisciDocumenti(QVBoxLayout *principale);
    void costruisciImpostaSolo(QVBoxLayout *principale);
    void costruisciCollaboratore(QVBoxLayout *principale);
    void costruisciBottoni(QVBoxLayout *principale);
    void grassetto(QCheckBox *casella, bool attivo);
    // The records of the operation and the party read (an error is shown),
    // then put into the boxes they fill (mostraRighe).
    void leggiRighe();
    void mostraRighe();
    // Puts the value into a box the dialog fills, unless the user changed
    // the box since the dialog last filled it (riempite_).
    void riempi(QLineEdit *casella, const std::string &valore);
    // The nature and purpose as the operations window shows them.
    void copiaDallaFinestra();
    // How the boxes' values stand in the documents (f3stampa_cornici.cpp):
    // the customer's name (the file list's and the proxy's signature line),
    // the nature or purpose, a collaborator's value.
    stampa::Giudizio giudicaCliente() const;
    stampa::Giudizio giudicaOperazione(const char *colonna) const;
    stampa::Giudizio giudicaCollaboratore(const char *colonna) const;

    // The boxes of the run; they note a run refused (the archive changed
    // under the dialog, or the window shows the operation otherwise).
    class Avvisi : public AvvisiStampa {
    public:
        void NonScritto(Motivo motivo, const std::string &testo) override;
        bool rifiutata = false;
    };

    const VistaOperazioni *vista_;
    Avvisi avvisi_;
    ContestoStampa contesto_{avvisi_};
    // The operation (OPROG) and the party (ACOD) the dialog was opened for.
    int progOperazione_ = 0;
    std::string codSoggetto_;
    // The declaration box the customer's kind enabled (1..3; 0 before the
    // first load).
    int dichiarazione_ = 0;
    DatiStampa dati_;
    std::vector<Collaboratore> collaboratori_;
    // What each box the dialog fills was last given.
    CaselleMostrate riempite_;
};

// Opens the print dialog modally over the operations window for the party
// in dich().CodSoggetto and the operation dich().ProgOperazione.
void apriStampaDocumenti(QWidget *finestraOperazioni);

} // namespace vel
