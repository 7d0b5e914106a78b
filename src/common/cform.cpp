// CForm and CControl, and the colour and text helpers of the form
// procedures.
#include "common/cform.h"

#include "common/controlli.h"
#include "common/digitazione.h"
#include "common/osserva.h"

#include "platform/vbstring.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVariant>

namespace vel {

using controlli::q;

namespace {

const char *kProprietaSegnalazione = "_velSegnalaErrore";

} // namespace

// ---- Colours ----------------------------------------------------------------

QColor coloreFuoco()
{
    return QColor(255, 255, 192);
}

QColor coloreSfondoFinestra()
{
    return QApplication::palette().color(QPalette::Active, QPalette::Base);
}

QColor coloreTestoFinestra()
{
    return QApplication::palette().color(QPalette::Active, QPalette::Text);
}

void impostaSfondo(QWidget *controllo, const QColor &colore)
{
    if (!controllo)
        return;
    QPalette p = controllo->palette();
    p.setColor(QPalette::Base, colore);
    controllo->setPalette(p);
}

QColor sfondo(const QWidget *controllo)
{
    return controllo ? controllo->palette().color(QPalette::Active, QPalette::Base) : QColor();
}

void impostaColoreTesto(QWidget *controllo, const QColor &colore)
{
    if (!controllo)
        return;
    QPalette p = controllo->palette();
    p.setColor(QPalette::Text, colore);
    controllo->setPalette(p);
}

QColor coloreTesto(const QWidget *controllo)
{
    return controllo ? controllo->palette().color(QPalette::Active, QPalette::Text) : QColor();
}

// ---- Kinds of control and their text -----------------------------------------

bool eCasellaDiTesto(const QWidget *controllo)
{
    if (!controllo)
        return false;
    if (qobject_cast<const QLineEdit *>(controllo)) {
        const QWidget *padre = controllo->parentWidget();
        return !(qobject_cast<const QComboBox *>(padre) || qobject_cast<const QAbstractSpinBox *>(padre));
    }
    return qobject_cast<const QPlainTextEdit *>(controllo) || qobject_cast<const QTextEdit *>(controllo);
}

bool haTesto(const QWidget *controllo)
{
    return qobject_cast<const QLineEdit *>(controllo) || qobject_cast<const QComboBox *>(controllo)
        || qobject_cast<const QPlainTextEdit *>(controllo) || qobject_cast<const QTextEdit *>(controllo)
        || qobject_cast<const QLabel *>(controllo) || qobject_cast<const QAbstractButton *>(controllo);
}

std::string leggiTesto(const QWidget *controllo)
{
    if (auto *e = qobject_cast<const QLineEdit *>(controllo))
        return e->text().toStdString();
    if (auto *c = qobject_cast<const QComboBox *>(controllo))
        return c->currentText().toStdString();
    if (qobject_cast<const QPlainTextEdit *>(controllo) || qobject_cast<const QTextEdit *>(controllo))
        return TestoRighe(controllo).toStdString();
    if (auto *l = qobject_cast<const QLabel *>(controllo))
        return l->text().toStdString();
    if (auto *b = qobject_cast<const QAbstractButton *>(controllo))
        return b->text().toStdString();
    return {};
}

bool impostaTesto(QWidget *controllo, const std::string &testo)
{
    const QString t = q(testo);
    if (auto *e = qobject_cast<QLineEdit *>(controllo)) {
        if (e->text() == t)
            return true;
        // Text set by code is never cut: a maximum length of Qt's own, which
        // would cut it, becomes a limit on typing only.
        if (t.size() > e->maxLength())
            limitaDigitazione(e, e->maxLength());
        e->setText(t);
        return true;
    }
    if (auto *c = qobject_cast<QComboBox *>(controllo)) {
        if (c->isEditable()) {
            c->setEditText(t);
            return true;
        }
        const int i = c->findText(t, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        if (i < 0)
            return false;
        c->setCurrentIndex(i);
        return true;
    }
    if (auto *p = qobject_cast<QPlainTextEdit *>(controllo)) {
        if (TestoRighe(p) != t)
            p->setPlainText(t);
        return true;
    }
    if (auto *x = qobject_cast<QTextEdit *>(controllo)) {
        if (TestoRighe(x) != t)
            x->setPlainText(t);
        return true;
    }
    if (auto *l = qobject_cast<QLabel *>(controllo)) {
        l->setText(t);
        return true;
    }
    if (auto *b = qobject_cast<QAbstractButton *>(controllo)) {
        b->setText(t);
        return true;
    }
    return false;
}

// ---- SegnalazioneInCorso ---------------------------------------------------------

SegnalazioneInCorso::SegnalazioneInCorso(QWidget *controllo) : controllo_(controllo)
{
    if (controllo_)
        controllo_->setProperty(kProprietaSegnalazione, true);
}

SegnalazioneInCorso::~SegnalazioneInCorso()
{
    if (controllo_)
        controllo_->setProperty(kProprietaSegnalazione, QVariant());
}

bool SegnalazioneInCorso::attiva(const QWidget *controllo)
{
    return controllo && controllo->property(kProprietaSegnalazione).toBool();
}

// ---- CControl -------------------------------------------------------------------------

CControl::CControl() = default;

CControl::~CControl()
{
    if (ctr_)
        ctr_->removeEventFilter(this);
}

bool CControl::SetVbControl(QWidget *oCtr)
{
    if (!eCasellaDiTesto(oCtr) || oCtr->objectName().startsWith(QStringLiteral("VCDTIT")))
        return false;
    ctr_ = oCtr;
    osservato_ = oCtr;
    osserva(oCtr, this);
    // A plain or rich text editor gets its mouse-move events on its viewport.
    if (auto *area = qobject_cast<QAbstractScrollArea *>(oCtr)) {
        vista_ = area->viewport();
        osserva(area->viewport(), this);
    }
    // A box that already has the focus when its window wraps it.
    if (ctr_->hasFocus())
        GotFocus();
    return true;
}

void CControl::ShowToolTips(QWidget *ctl, const std::string &s)
{
    if (ctl)
        ctl->setToolTip(q(s));
}

bool CControl::eventFilter(QObject *watched, QEvent *event)
{
    // The box (or its viewport) may be half destroyed: it is compared by its
    // address as wrapped and used only while whole (common/osserva.h).
    if ((watched != osservato_ && watched != vista_) || !intero(watched) || !intero(osservato_))
        return false;
    switch (event->type()) {
    case QEvent::FocusIn:
        if (watched == osservato_)
            GotFocus();
        break;
    case QEvent::FocusOut:
        if (watched == osservato_) {
            const Qt::FocusReason motivo = static_cast<QFocusEvent *>(event)->reason();
            // The focus going to another window, or to a pop-up of this
            // one, comes back to the box: that is no leave.
            if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason)
                LostFocus();
        }
        break;
    case QEvent::Enter:
    case QEvent::MouseMove:
    case QEvent::ToolTip:
        MouseMove();
        break;
    default:
        break;
    }
    return false;
}

void CControl::GotFocus()
{
    if (!SegnalazioneInCorso::attiva(ctr_))
        impostaSfondo(ctr_, coloreFuoco());
}

void CControl::LostFocus()
{
    // A handler of the window may already have given the focus back to the
    // box (an error reported on it): then it keeps the focus colour.
    if (!ctr_->hasFocus())
        impostaSfondo(ctr_, coloreSfondoFinestra());
    const std::string attuale = leggiTesto(ctr_);
    const std::string nuovo = vb::Trim(vb::UCase(attuale));
    if (nuovo != attuale)
        impostaTesto(ctr_, nuovo);
}

void CControl::MouseMove()
{
    ShowToolTips(ctr_, ctr_->property("tag").toString().toStdString());
}

// ---- CForm ------------------------------------------------------------------------------

CForm::~CForm() = default;

void CForm::SetVbForm(QWidget *oFrm)
{
    if (!oFrm)
        return;
    // What the user may put into the boxes holds for every box of the
    // window, the ones left unwrapped included.
    proteggiCaselle(oFrm);
    for (QWidget *w : oFrm->findChildren<QWidget *>()) {
        auto wrapper = std::make_unique<CControl>();
        if (wrapper->SetVbControl(w))
            collezione_.push_back(std::move(wrapper));
    }
}

std::vector<QWidget *> CForm::controlli() const
{
    std::vector<QWidget *> r;
    for (const auto &c : collezione_) {
        if (c->controllo())
            r.push_back(c->controllo());
    }
    return r;
}

} // namespace vel
