#pragma once
// FTBRIS, "Personalizzazione Tabelle ": the rows of the current agency's
// risk value tables, the customer aspects A1-A5 and the operation factors
// B1-B8 (TBRIS; the class bounds CR have their own window, FTBRIS2).
//
// Each row is an answer (TRDES) with a risk index (TRVAL, 1 to 5) and the
// mark "Default" on the answer proposed for new customers or operations.
// Row codes are made by the window, "01" to "99"; a table that reached "99"
// takes no more rows. Rows are written one at a time, at once; the list is
// in code order.
//
// A save writes the row shown in the detail. With no row shown (an empty
// table, add not pressed) it writes nothing; a row begun with the add
// button never replaces a row that already has its code; a row read from
// the archive is written only while it is still as it was loaded (another
// workstation's change or delete is told, and the table shown as the
// archive now holds it).
#include "agencies/finestra_tabella.h"
#include "archivio/riga_caricata.h"

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace vel {

class FTBRIS : public FinestraTabellaLista {
    Q_OBJECT
public:
    explicit FTBRIS(QWidget *parent = nullptr);

    // The chosen table (TRTIPO) and the row to select again after the list
    // is filled (Immissione: whether the add button began a new row).
    std::string CdTAB;
    std::string memTAB;

    // The entries of the table chooser, in order ("A1 Natura Giuridica" ...).
    static const std::vector<std::string> &tabelle();

    void Lista() override;
    void listv_Click() override;
    void Dettaglio() override;
    void Aggiungi();
    // Writes the row shown; returns whether a row was written.
    bool Aggiorna();
    // The next free row code of the table: "01" for an empty table, else
    // the highest two-digit code plus one; "" when the table already has
    // "99" (the user has been told).
    std::string NuovoCodice();

    // The events, callable as the controls raise them.
    void Combo1_Click();
    void Baggiungi_Click() override;
    void Bconferma_Click() override;
    void BEliminaProf_Click() override;

    // Controls, named as the window's objectNames (the agency, the list and
    // the buttons are FinestraTabellaLista's).
    QComboBox *Combo1 = nullptr;
    QLineEdit *vPCOD = nullptr;
    QLineEdit *vPDES = nullptr;
    QLineEdit *vPVAL = nullptr;
    QCheckBox *ChDef = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The row shown as it was loaded (or last saved): a save writes over it
    // only while it is still so.
    Caricamento::ValoriCaricati caricata_;
};

} // namespace vel
