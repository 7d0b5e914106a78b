#pragma once
// FWait, "Attendere, prego....": a wait box with a message label, a
// progress bar and a hidden percentage box. Nothing in the program opens it
// yet; whoever does fills lab, Pbar1 and PERC. It has no close box.
#include <QDialog>

class QLabel;
class QLineEdit;
class QProgressBar;

namespace vel {

class FWait : public QDialog {
    Q_OBJECT
public:
    explicit FWait(QWidget *parent = nullptr);

    QLabel *lab = nullptr;
    QProgressBar *Pbar1 = nullptr;
    QLineEdit *PERC = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};

} // namespace vel
