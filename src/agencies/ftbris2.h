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
// nothing is written: the user is told, in one box, and the boxes show the
// bounds as they now stand (or stay as they were when the archive could not
// be read again). When the opening could not read the bounds, the boxes
// stay empty (no default stands for a stored bound) and a save writes
// nothing over the stored bounds: it says why and how to open the window
// again.
#include "agencies/finestra_tabella.h"
#include "archivio/tabelle_rischio.h"

#include <array>
#include <functional>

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

    // The save refused in a window that opened while the archive could not
    // be read.
    static constexpr const char *MessaggioNonAperta =
        "La finestra è stata aperta mentre non si poteva leggere l'archivio: non mostra le classi di rischio e non "
        "viene registrato nulla. Chiudere la finestra e riaprirla con «Tabelle Rischio - Classi» quando l'archivio "
        "sarà libero.";

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Reads the stored bounds, changing nothing; what it returns shows them
    // (a missing row its default) and remembers the rows as loaded. Errors
    // reach the caller.
    std::function<void()> leggiSoglie();
    // The rows as they were loaded (or last saved): a save writes only
    // while they are still so.
    TabelleRischio::Soglie caricate_;
};

} // namespace vel
