#pragma once
// FTBRIS2, "Tabella Classi di Rischio": the six bounds of the current
// agency's risk classes (TBRIS rows "CR", codes C0 to C5: minimum and
// maximum of BASSO, MEDIO and ALTO). A missing row shows its default
// (0, 30, 31, 40, 41, 99).
//
// A save writes all six rows in one transaction, once every bound is a
// whole number within the 16-bit range the loaders read; the first box that
// is not is marked and nothing is written. The saved bounds become the
// bounds in use (dich().SoglieClassi) at once. When another workstation
// changed the bounds (or added the rows) after the window loaded them,
// nothing is written: the user is told and the boxes show the bounds as
// they now stand. When the opening could not read the bounds, the boxes
// show the defaults and a save writes nothing over the stored bounds: it
// says why.
#include "agencies/finestra_tabella.h"
#include "archivio/tabelle_rischio.h"

#include <array>

class QEvent;
class QLineEdit;

namespace vel {

class FTBRIS2 : public FinestraTabella {
    Q_OBJECT
public:
    explicit FTBRIS2(QWidget *parent = nullptr);

    // Checks and writes the six bounds; returns whether they were written
    // (the user has been told either way).
    bool Aggiorna();

    // The events, callable as the controls raise them.
    void Bconferma_Click() override;

    // Controls, named as the window's objectNames ("vcr(0)" ... "vcr(5)";
    // the buttons are FinestraTabella's).
    QLineEdit *vrag = nullptr;
    std::array<QLineEdit *, 6> vcr{};

    static constexpr const char *MessaggioNonLetta =
        "La finestra non mostra le classi di rischio lette dall'archivio: non viene registrato nulla, per non "
        "scrivere nell'archivio, al posto delle classi registrate, valori che la finestra non ha letto. Chiudere la "
        "finestra e riaprirla per leggere le classi di rischio.";

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Reads the stored bounds, then shows them (a missing row keeps its
    // box) and remembers the rows as loaded; when they cannot be read
    // nothing changes and the user is told. Returns whether they are shown.
    bool carica();
    // The rows as they were loaded (or last saved): a save writes only
    // while they are still so.
    TabelleRischio::Soglie caricate_;
};

} // namespace vel
