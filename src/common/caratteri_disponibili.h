#pragma once
// A box whose value the documents print says, on a line just under it while
// it has the focus, how the value stands in the documents: how much room is
// left ("Spazio nei documenti: ancora circa 23 caratteri"), or by how much
// it is too long and for which document ("Troppo lungo di 4 caratteri per
// il documento ..."). The value is judged by its real width in the writer's
// fonts in the tightest room the documents give it (archivio/
// testi_stampati.h); the window says how. The line follows every key, and
// never contradicts a value the documents print whole.
//
// What the box accepts is not limited by this: typing stops only at the
// box's own length (limitaDigitazione), and a save refuses a typed value
// that would not print. Where the box's own length leaves less than the
// documents would take, the line counts what the box has left
// ("Caratteri disponibili: 3").
//
// The line is a label of the box's window laid, while the box has the
// focus, where it hides nothing the window shows: just under the box, over
// it or beside it, else at the free place of the window nearest to the box
// (over the box's own right end only in a window with no free place), so a
// window changes its layout for it only where no place near a box is free:
// it then keeps one in its layout (MisuraLinea).
#include "common/impaginazione.h"

#include <QPlainTextEdit>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <string_view>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace vel {

// The words of the line for a judgement, the box holding `usati` characters
// of its own limit `limite` (0: none).
QString TestoSpazio(const stampa::Giudizio &g, int usati, int limite);

using GiudizioCasella = std::function<stampa::Giudizio()>;
// The length a rule of the window holds the box's value to, where it binds
// before the box's own (0: none): the line counts what the tighter leaves.
using LimiteCasella = std::function<int()>;

// A one-line box, or the editor of an editable combo box: the line under it.
void SpazioNeiDocumenti(QLineEdit *casella, GiudizioCasella giudica, LimiteCasella regola = {});
void SpazioNeiDocumenti(QComboBox *casella, GiudizioCasella giudica);

// A multi-line box that takes no more than its limit from the user (0: no
// limit): keys, pasting (keys or menu), dropping and input methods are cut
// to the room left, counted on the text once normalised (common/
// digitazione.h: an accent typed after its letter takes no room);
// setPlainText is never cut. SpazioNeiDocumenti gives it
// its line.
class TestoLimitato : public QPlainTextEdit {
public:
    TestoLimitato(int limite, QWidget *parent = nullptr);
    int limite() const { return limite_; }

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void insertFromMimeData(const QMimeData *sorgente) override;
    void inputMethodEvent(QInputMethodEvent *e) override;

private:
    // The characters the user may still add, the selection being replaced.
    int spazio() const;
    // The characters inserting the text at the cursor adds, once normalised
    // with the letter before it.
    int aggiunge(const QString &testo) const;
    int limite_;
};
void SpazioNeiDocumenti(TestoLimitato *casella, GiudizioCasella giudica);

// What the window shows that the line of `casella` must not hide, in the
// window's coordinates: every visible control and label (and the title of
// a group, of a group holding the box too), but neither the box with its
// parts and the frames that hold it, nor the parts of the window that only
// hold others, nor the line.
std::vector<QRect> OccupatoNellaFinestra(const QWidget *finestra, const QWidget *casella, const QWidget *etichetta);

// The room the line of `casella` takes for its widest texts, the box's value
// being printed by the document `documento`: a window with no free place
// near a box keeps one of this size for its line in its layout, under or
// beside the box, so that the line never lies over the box.
QSize MisuraLinea(const QWidget *casella, std::string_view documento);

// The label under a box while it has the focus (nullptr until it first
// had it): its objectName is the box's with "_disponibili".
QLabel *EtichettaDisponibili(const QWidget *casella);

} // namespace vel
