// Funzioni: marking an invalid field, trimming and clearing the fields of a
// window.
#include "common/funzioni_form.h"

#include "common/cform.h"
#include "platform/messagebox.h"
#include "platform/vbstring.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QPointer>
#include <QWidget>

namespace vel::Funzioni {

namespace {

void daiFuoco(QWidget *controllo)
{
    if (controllo && controllo->isEnabled())
        controllo->setFocus(Qt::OtherFocusReason);
}

// The controls of the window at any depth, those of a dialog it owns (open
// over it) left out.
QList<QWidget *> controlliDi(QWidget *finestra)
{
    QList<QWidget *> r = finestra->findChildren<QWidget *>();
    r.removeIf([finestra](const QWidget *w) { return w->window() != finestra->window(); });
    return r;
}

} // namespace

void SegnalaErrore(QWidget *controllo, const std::string &messaggio, const std::string &terzo)
{
    // The box may go away while the message shows (its window closed).
    QPointer<QWidget> c(controllo);
    SegnalazioneInCorso segnalazione(controllo);
    impostaSfondo(c, QColor(255, 0, 0));
    impostaColoreTesto(c, QColor(255, 255, 255));
    daiFuoco(c);
    if (terzo.empty()) {
        MsgBox(messaggio, vbOKOnly | vbInformation, "Errore");
        impostaSfondo(c, coloreFuoco());
    }
    impostaColoreTesto(c, coloreTestoFinestra());
    daiFuoco(c);
}

void TrimCampi(QWidget *finestra)
{
    if (!finestra)
        return;
    for (QWidget *w : controlliDi(finestra)) {
        if (eCasellaDiTesto(w)) {
            const std::string t = leggiTesto(w);
            const std::string r = vb::Trim(t);
            if (r != t)
                impostaTesto(w, r);
        } else if (auto *c = qobject_cast<QComboBox *>(w); c && c->isEditable()) {
            const std::string t = c->currentText().toStdString();
            const std::string r = vb::Trim(t);
            if (r != t)
                c->setEditText(QString::fromStdString(r));
        }
    }
}

void PulisciCampi(QWidget *finestra)
{
    if (!finestra)
        return;
    for (QWidget *w : controlliDi(finestra)) {
        if (eCasellaDiTesto(w))
            impostaTesto(w, {});
        else if (auto *c = qobject_cast<QCheckBox *>(w))
            c->setCheckState(Qt::Unchecked);
    }
}

} // namespace vel::Funzioni
