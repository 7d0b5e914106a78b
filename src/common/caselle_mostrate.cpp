/*
 * Keeps, for each box, the value last remembered as the program's, and compares it with what the
 * box shows now to find what the user typed. Boxes are held by address in the order given.
 * `ricorda` takes a snapshot, `digitate` lists the boxes that differ from it, and `ripristina`
 * writes those values back through `imposta`. `valore` and `imposta` share one encoding, so a
 * value read from a box can be put back into a box of the same kind; a widget of any other kind
 * reads as "" and is left untouched when set.
 */
#include "common/caselle_mostrate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace vel {

// Every box starts unremembered, so none counts as changed until `ricorda` runs.
CaselleMostrate::CaselleMostrate(const std::vector<QWidget *> &caselle)
{
    caselle_.reserve(caselle.size());
    for (QWidget *c : caselle)
        caselle_.push_back({c, std::nullopt});
}

// This is a linear search by address; when a box was given twice, the first entry wins.
CaselleMostrate::Casella *CaselleMostrate::trova(const QWidget *casella)
{
    for (Casella &c : caselle_)
        if (c.casella == casella)
            return &c;
    return nullptr;
}

const CaselleMostrate::Casella *CaselleMostrate::trova(const QWidget *casella) const
{
    return const_cast<CaselleMostrate *>(this)->trova(casella);
}

void CaselleMostrate::ricorda()
{
    for (Casella &c : caselle_)
        c.mostrato = valore(c.casella);
}

// A box not found is appended, so it comes last in what `digitate` returns.
void CaselleMostrate::ricorda(QWidget *casella)
{
    if (Casella *c = trova(casella))
        c->mostrato = valore(casella);
    else
        caselle_.push_back({casella, valore(casella)});
}

void CaselleMostrate::dimentica()
{
    for (Casella &c : caselle_)
        c.mostrato.reset();
}

void CaselleMostrate::dimentica(const QWidget *casella)
{
    if (Casella *c = trova(casella))
        c->mostrato.reset();
}

bool CaselleMostrate::cambiata(const QWidget *casella) const
{
    const Casella *c = trova(casella);
    // A box never remembered, or forgotten since, is never reported as changed.
    return c && c->mostrato && valore(casella) != *c->mostrato;
}

CaselleMostrate::Digitate CaselleMostrate::digitate() const
{
    Digitate d;
    for (const Casella &c : caselle_) {
        if (!c.mostrato)
            continue;
        // For example, remembered "ROSSI" and now "BIANCHI" gives the pair (box, "BIANCHI").
        QString v = valore(c.casella);
        if (v != *c.mostrato)
            d.emplace_back(c.casella, std::move(v));
    }
    return d;
}

void CaselleMostrate::ripristina(const Digitate &digitate)
{
    for (const auto &[casella, v] : digitate)
        imposta(casella, v);
}

QString CaselleMostrate::valore(const QWidget *casella)
{
    if (const auto *e = qobject_cast<const QLineEdit *>(casella))
        return e->text();
    // A non-editable list gives its position, for example "2", so a restore picks the same
    // position, not the same text.
    if (const auto *c = qobject_cast<const QComboBox *>(casella))
        return c->isEditable() ? c->currentText() : QString::number(c->currentIndex());
    if (const auto *t = qobject_cast<const QPlainTextEdit *>(casella))
        return t->toPlainText();
    if (const auto *k = qobject_cast<const QCheckBox *>(casella))
        return k->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    return {};
}

void CaselleMostrate::imposta(QWidget *casella, const QString &v)
{
    if (auto *e = qobject_cast<QLineEdit *>(casella)) {
        e->setText(v);
    } else if (auto *c = qobject_cast<QComboBox *>(casella)) {
        if (c->isEditable()) {
            // The text stands with no item of the list chosen.
            c->setCurrentIndex(-1);
            c->setEditText(v);
        } else {
            // A value that is not a number converts to 0, and -1 leaves the list with no item
            // chosen.
            c->setCurrentIndex(v.toInt());
        }
    } else if (auto *t = qobject_cast<QPlainTextEdit *>(casella)) {
        t->setPlainText(v);
    } else if (auto *k = qobject_cast<QCheckBox *>(casella)) {
        // Any text other than "1" clears the tick.
        k->setChecked(v == QLatin1String("1"));
    }
}

} // namespace vel
