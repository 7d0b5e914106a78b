// The operations window as the printing reads it.
#include "printing/vista_operazioni.h"


#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

namespace vel {

// Finds the first child with this object name at any depth below the window, then reads its text
// according to its widget kind. A missing window, a missing child, or a widget of another kind
// gives an empty text.
std::string VistaFinestraOperazioni::testo(const std::string &nome) const
{
    if (!finestra_)
        return {};
    QWidget *w = finestra_->findChild<QWidget *>(QString::fromStdString(nome));
    if (auto *c = qobject_cast<QComboBox *>(w))
        return c->currentText().toStdString();
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->text().toStdString();
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text().toStdString();
    if (auto *e = qobject_cast<QPlainTextEdit *>(w))
        return e->toPlainText().toStdString();
    return {};
}

std::optional<OperazioneMostrata> VistaFinestraOperazioni::Mostrata() const
{
    // Whether an operation is shown depends only on vOPROG being present. The number and
    // description may still come back empty.
    if (!finestra_ || !finestra_->findChild<QWidget *>(QStringLiteral("vOPROG")))
        return std::nullopt;
    return OperazioneMostrata{testo("vOPROG"), testo("vOPNUM"), testo("vOPDES")};
}

std::string VistaFinestraOperazioni::Natura() const { return testo("VOPNATURA"); }
std::string VistaFinestraOperazioni::Scopo() const { return testo("vOPSCOPO"); }

std::string VistaFinestraOperazioni::TestoRischio(int i) const
{
    // An index outside 1..8 returns an empty text without searching. Otherwise the widget is named
    // like "rb(3)".
    return i >= 1 && i <= 8 ? testo("rb(" + std::to_string(i) + ")") : std::string();
}

std::string VistaFinestraOperazioni::PuntiMostrati(int i) const
{
    return i >= 1 && i <= 8 ? testo("LB(" + std::to_string(i) + ")") : std::string();
}

} // namespace vel
