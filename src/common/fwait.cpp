// The wait box FWait.
#include "common/fwait.h"

#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

namespace vel {

// Builds the whole box in one pass: a bold centred label, a progress bar and a percentage box
// stacked in a vertical layout, with the percentage box hidden until a caller shows it.
FWait::FWait(QWidget *parent) : QDialog(parent)
{
    setObjectName("FWait");
    setWindowTitle("Attendere, prego....");
    // Fixed single border, a title and no control box: no close, minimise
    // or maximise button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    // Integer division gives a fixed 511 by 105 size, so the box cannot be resized.
    setFixedSize(7665 / 15, 1575 / 15);

    lab = new QLabel(this);
    lab->setObjectName("lab");
    lab->setAlignment(Qt::AlignCenter);
    QFont piccolo("Tahoma");
    piccolo.setPointSizeF(7.5);
    piccolo.setBold(true);
    lab->setFont(piccolo);

    Pbar1 = new QProgressBar(this);
    Pbar1->setObjectName("Pbar1");

    PERC = new QLineEdit(this);
    PERC->setObjectName("PERC");
    PERC->setAlignment(Qt::AlignCenter);
    QFont medio("Tahoma");
    medio.setPointSizeF(9.75);
    medio.setBold(true);
    PERC->setFont(medio);
    QPalette p = PERC->palette();
    p.setColor(QPalette::Base, QColor(0, 255, 255));
    PERC->setPalette(p);
    PERC->hide();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lab);
    layout->addWidget(Pbar1);
    layout->addWidget(PERC, 0, Qt::AlignHCenter);
}

void FWait::showEvent(QShowEvent *event)
{
    // Centring runs on every show, before the base handler, using the box's own rectangle; without
    // a screen the position stays as it was.
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

} // namespace vel
