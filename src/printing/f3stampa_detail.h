#pragma once
// Pieces the print dialog's files share (not for other windows).
#include <QCheckBox>
#include <QLineEdit>
#include <QString>

namespace vel::f3stampa {

inline QCheckBox *spunta(QWidget *parent, const QString &nome, const QString &testo)
{
    auto *c = new QCheckBox(testo, parent);
    c->setObjectName(nome);
    return c;
}

inline void sfondo(QLineEdit *e, const char *colore)
{
    e->setStyleSheet(QString("QLineEdit { background-color: %1; font-weight: bold; }").arg(colore));
    e->setAlignment(Qt::AlignCenter);
}

} // namespace vel::f3stampa
