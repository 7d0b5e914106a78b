// Boxes that say how many characters are left of what the documents print.
#include "common/caratteri_disponibili.h"

#include "common/digitazione.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>

#include <functional>

namespace vel {

QString TestoCaratteriDisponibili(int usati, int limite)
{
    if (usati > limite)
        return QStringLiteral("Caratteri in eccesso: %1").arg(usati - limite);
    return QStringLiteral("Caratteri disponibili: %1").arg(limite - usati);
}

namespace {

// The line under one box. It lives as a child of the box and watches the
// box (and, for a combo box, its editor) only through their addresses: an
// event may reach it while the box is being destroyed, and then it touches
// nothing but its own label.
class Indicatore : public QObject {
public:
    Indicatore(QWidget *casella, const QObject *editor, int limite, std::function<int()> usati)
        : QObject(casella), casella_(casella), osservata_(casella), editor_(editor), limite_(limite),
          usati_(std::move(usati))
    {
        setObjectName("indicatoreCaratteri");
        casella->installEventFilter(this);
        if (editor && editor != casella)
            const_cast<QObject *>(editor)->installEventFilter(this);
    }

    // The box's text changed: the line follows.
    void aggiorna()
    {
        if (etichetta_ && etichetta_->isVisible())
            mostra();
    }

protected:
    bool eventFilter(QObject *oggetto, QEvent *evento) override
    {
        if (oggetto != osservata_ && oggetto != editor_)
            return false;
        switch (evento->type()) {
        case QEvent::FocusIn:
            // The box is whole when it takes the focus.
            mostra();
            break;
        case QEvent::FocusOut:
        case QEvent::Hide:
            nascondi();
            break;
        case QEvent::Move:
        case QEvent::Resize:
            aggiorna();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void mostra()
    {
        QWidget *casella = casella_;
        if (!casella)
            return;
        QWidget *finestra = casella->window();
        if (!etichetta_ || etichetta_->parentWidget() != finestra) {
            delete etichetta_;
            auto *l = new QLabel(finestra);
            l->setObjectName(casella->objectName() + "_disponibili");
            l->setFrameShape(QFrame::Box);
            l->setAutoFillBackground(true);
            l->setBackgroundRole(QPalette::ToolTipBase);
            l->setForegroundRole(QPalette::ToolTipText);
            QFont f = casella->font();
            f.setBold(false);
            if (f.pointSizeF() > 0)
                f.setPointSizeF(std::max(7.0, f.pointSizeF() - 1));
            l->setFont(f);
            l->setMargin(1);
            l->setAttribute(Qt::WA_TransparentForMouseEvents);
            etichetta_ = l;
        }
        const int usati = usati_();
        etichetta_->setText(TestoCaratteriDisponibili(usati, limite_));
        QPalette p = etichetta_->palette();
        p.setColor(QPalette::ToolTipText, usati > limite_ ? QColor(192, 0, 0) : QApplication::palette().color(QPalette::ToolTipText));
        etichetta_->setPalette(p);
        etichetta_->adjustSize();
        // Just under the box, or over it where the window ends first; never
        // past the window's right edge.
        QPoint in = casella->mapTo(finestra, QPoint(0, casella->height()));
        if (in.y() + etichetta_->height() > finestra->height())
            in.setY(casella->mapTo(finestra, QPoint(0, 0)).y() - etichetta_->height());
        in.setX(std::max(0, std::min(in.x(), finestra->width() - etichetta_->width())));
        etichetta_->move(in);
        etichetta_->raise();
        etichetta_->show();
    }
    void nascondi()
    {
        if (etichetta_)
            etichetta_->hide();
    }

    QPointer<QWidget> casella_;
    const QObject *osservata_;
    const QObject *editor_;
    int limite_;
    std::function<int()> usati_;
    QPointer<QLabel> etichetta_;
};

Indicatore *indicatore(const QWidget *casella)
{
    return casella ? casella->findChild<Indicatore *>("indicatoreCaratteri", Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace

QLabel *EtichettaDisponibili(const QWidget *casella)
{
    if (!casella || !casella->window())
        return nullptr;
    return casella->window()->findChild<QLabel *>(casella->objectName() + "_disponibili");
}

void CaratteriDisponibili(QLineEdit *casella, int limite)
{
    if (!casella || limite <= 0)
        return;
    limitaDigitazione(casella, limite);
    if (indicatore(casella))
        return;
    auto *i = new Indicatore(casella, casella, limite, [casella] { return static_cast<int>(casella->text().size()); });
    QObject::connect(casella, &QLineEdit::textChanged, i, [i] { i->aggiorna(); });
}

void CaratteriDisponibili(QComboBox *casella, int limite)
{
    if (!casella || limite <= 0 || !casella->lineEdit())
        return;
    QLineEdit *editor = casella->lineEdit();
    limitaDigitazione(editor, limite);
    if (indicatore(casella))
        return;
    auto *i = new Indicatore(casella, editor, limite, [editor] { return static_cast<int>(editor->text().size()); });
    QObject::connect(editor, &QLineEdit::textChanged, i, [i] { i->aggiorna(); });
}

// ---- The multi-line box ---------------------------------------------------------------

TestoLimitato::TestoLimitato(int limite, QWidget *parent) : QPlainTextEdit(parent), limite_(limite)
{
    auto *i = new Indicatore(this, viewport(), limite, [this] {
        return static_cast<int>(toPlainText().size());
    });
    connect(this, &QPlainTextEdit::textChanged, i, [i] { i->aggiorna(); });
}

int TestoLimitato::spazio() const
{
    const auto testo = toPlainText().size();
    const auto scelto = textCursor().selectedText().size();
    return limite_ - static_cast<int>(testo - scelto);
}

void TestoLimitato::keyPressEvent(QKeyEvent *e)
{
    if (e->matches(QKeySequence::Paste)) {
        if (const QMimeData *m = QApplication::clipboard()->mimeData())
            insertFromMimeData(m);
        e->accept();
        return;
    }
    QString nuovo = e->text();
    const bool aCapo = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (aCapo)
        nuovo = QStringLiteral("\n");
    if (!nuovo.isEmpty() && (aCapo || nuovo.at(0).isPrint()) && static_cast<int>(nuovo.size()) > spazio()) {
        e->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

void TestoLimitato::insertFromMimeData(const QMimeData *sorgente)
{
    if (!sorgente || !sorgente->hasText())
        return;
    const int resta = spazio();
    if (resta <= 0)
        return;
    insertPlainText(sorgente->text().left(resta));
    ensureCursorVisible();
}

void TestoLimitato::inputMethodEvent(QInputMethodEvent *e)
{
    const int resta = spazio();
    if (static_cast<int>(e->commitString().size()) > resta) {
        QInputMethodEvent taglio(e->preeditString(), e->attributes());
        taglio.setCommitString(e->commitString().left(std::max(0, resta)), e->replacementStart(),
                               e->replacementLength());
        QPlainTextEdit::inputMethodEvent(&taglio);
        return;
    }
    QPlainTextEdit::inputMethodEvent(e);
}

} // namespace vel
