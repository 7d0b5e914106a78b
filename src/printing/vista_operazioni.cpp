// The operations window as the printing reads it.
#include "printing/vista_operazioni.h"

#include "operations/f1opera.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

namespace vel {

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
    return {};
}

std::optional<OperazioneMostrata> VistaFinestraOperazioni::Mostrata() const
{
    const auto *f = qobject_cast<const F1OPERA *>(finestra_);
    if (!f)
        return std::nullopt;
    OperazioneMostrata m;
    if (f->RigaCaricata && !f->OperazioneNuova) {
        m.salvata = true;
        m.OPNUM = f->RigaCaricata->OPNUM;
        m.OPDES = f->RigaCaricata->OPDES;
    }
    return m;
}

std::string VistaFinestraOperazioni::Natura() const { return testo("VOPNATURA"); }
std::string VistaFinestraOperazioni::Scopo() const { return testo("vOPSCOPO"); }

std::string VistaFinestraOperazioni::TestoRischio(int i) const
{
    return i >= 1 && i <= 8 ? testo("rb(" + std::to_string(i) + ")") : std::string();
}

std::string VistaFinestraOperazioni::PuntiMostrati(int i) const
{
    return i >= 1 && i <= 8 ? testo("LB(" + std::to_string(i) + ")") : std::string();
}

} // namespace vel
