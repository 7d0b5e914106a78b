#pragma once
// A box whose value the documents print accepts from the user no more
// characters than print whole (common/limiti_stampa.h), and says so where
// the user types: while the box has the focus, a line just under it reads
// "Caratteri disponibili: 37", kept up to date at every key. Text set by
// code is never cut; a value stored longer than the limit before it existed
// shows "Caratteri in eccesso: 12" until the user shortens it (the user can
// delete from it but add nothing).
//
// The line is a label of the box's window laid over what lies below the box
// while the box has the focus, so no window changes its layout for it.
#include <QPlainTextEdit>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace vel {

// The words of the line for a box holding `usati` characters of `limite`.
QString TestoCaratteriDisponibili(int usati, int limite);

// A one-line box, or the editor of an editable combo box: the limit on
// typing (limitaDigitazione) and the line under it.
void CaratteriDisponibili(QLineEdit *casella, int limite);
void CaratteriDisponibili(QComboBox *casella, int limite);

// A multi-line box that takes no more than its limit from the user: keys,
// pasting (keys or menu), dropping and input methods are cut to the room
// left; setPlainText is never cut. Its line under it as above.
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
    int limite_;
};

// The label under a box while it has the focus (nullptr until it first
// had it): its objectName is the box's with "_disponibili".
QLabel *EtichettaDisponibili(const QWidget *casella);

} // namespace vel
