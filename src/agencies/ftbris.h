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
// Opening, choosing a table and clicking a row read the list and the row
// whole before anything changes (see ListaLetta): a table that cannot be
// read leaves the table shown chosen, its list and its row as they were.
//
// A save writes the row shown in the detail. A window that could read no
// table says so and writes nothing; with no row shown (an empty table, add
// not pressed) it writes nothing; a row begun with the add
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

    // The chosen table read again and shown, its row remembered by a save
    // (memTAB) or its first row shown.
    void Lista() override;
    // The row of vPCOD read again and shown.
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

    // The save refused in a window that opened while the archive could not
    // be read.
    static constexpr const char *MessaggioNonAperta =
        "La finestra è stata aperta mentre non si poteva leggere l'archivio: non mostra nessuna tabella e non viene "
        "registrato nulla. Chiudere la finestra e riaprirla con «Tabelle Rischio - Valori» quando l'archivio sarà "
        "libero.";

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Reads the row of table `tipo` with that code whole (no row for an
    // empty code); what it returns shows the row under that table (nothing:
    // no such row).
    ListaLetta::Mostra leggiRiga(const std::string &tipo, const std::string &codice);
    // Loads table `tipo` with the row `scelto` (else its first row).
    bool caricaTabella(const std::string &tipo, const std::string &scelto);
    // Reads it so, changing nothing; what it returns shows it.
    ListaLetta::Mostra leggiTabella(const std::string &tipo, const std::string &scelto);
    // The row shown as it was loaded (or last saved): a save writes over it
    // only while it is still so.
    Caricamento::ValoriCaricati caricata_;
};

} // namespace vel
