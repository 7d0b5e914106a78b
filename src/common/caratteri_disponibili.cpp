// Boxes that say how their value stands in the documents that print it.
#include "common/caratteri_disponibili.h"

#include "common/digitazione.h"
#include "platform/testo_normale.h"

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
#include <limits>

namespace vel {

QString TestoSpazio(const stampa::Giudizio &g, int usati, int limite)
{
    const int restano = limite > 0 ? std::max(0, limite - usati) : -1;
    if (!g.stampato)
        return restano >= 0 ? QStringLiteral("Caratteri disponibili: %1").arg(restano) : QString();
    const QString documento = QString::fromStdString(g.documento);
    if (!g.carattere.empty())
        return QString::fromStdString(testo::MessaggioCarattere(g.carattere));
    if (!g.entra) {
        if (g.inEccesso < 0)
            return QStringLiteral("Troppo lungo, con i dati stampati accanto, per il documento \"%1\"").arg(documento);
        return QStringLiteral("Troppo lungo di %1 %2 per il documento \"%3\"")
            .arg(g.inEccesso)
            .arg(g.inEccesso == 1 ? QStringLiteral("carattere") : QStringLiteral("caratteri"))
            .arg(documento);
    }
    if (restano >= 0 && restano <= g.ancora)
        return QStringLiteral("Caratteri disponibili: %1").arg(restano);
    return QStringLiteral("Spazio nei documenti: ancora circa %1 caratteri").arg(g.ancora);
}

namespace {

// The line under one box. It lives as a child of the box and watches the
// box (and, for a combo box, its editor) only through their addresses: an
// event may reach it while the box is being destroyed, and then it touches
// nothing but its own label.
class Indicatore : public QObject {
public:
    // usati: the characters the box holds; limite: its own length (0: none).
    Indicatore(QWidget *casella, const QObject *editor, GiudizioCasella giudica, std::function<int()> usati,
               std::function<int()> limite)
        : QObject(casella), casella_(casella), osservata_(casella), editor_(editor), giudica_(std::move(giudica)),
          usati_(std::move(usati)), limite_(std::move(limite))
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
        const stampa::Giudizio g = giudica_ ? giudica_() : stampa::Giudizio{};
        const QString testo = TestoSpazio(g, usati_(), limite_());
        if (testo.isEmpty()) {
            nascondi();
            return;
        }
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
        etichetta_->setText(testo);
        QPalette p = etichetta_->palette();
        p.setColor(QPalette::ToolTipText,
                   g.entra ? QApplication::palette().color(QPalette::ToolTipText) : QColor(192, 0, 0));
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
    GiudizioCasella giudica_;
    std::function<int()> usati_;
    std::function<int()> limite_;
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

void SpazioNeiDocumenti(QLineEdit *casella, GiudizioCasella giudica)
{
    if (!casella || indicatore(casella))
        return;
    auto *i = new Indicatore(
        casella, casella, std::move(giudica), [casella] { return static_cast<int>(casella->text().size()); },
        [casella] { return limiteDigitazione(casella); });
    QObject::connect(casella, &QLineEdit::textChanged, i, [i] { i->aggiorna(); });
}

void SpazioNeiDocumenti(QComboBox *casella, GiudizioCasella giudica)
{
    if (!casella || !casella->lineEdit() || indicatore(casella))
        return;
    QLineEdit *editor = casella->lineEdit();
    auto *i = new Indicatore(
        casella, editor, std::move(giudica), [editor] { return static_cast<int>(editor->text().size()); },
        [editor] { return limiteDigitazione(editor); });
    QObject::connect(editor, &QLineEdit::textChanged, i, [i] { i->aggiorna(); });
}

void SpazioNeiDocumenti(TestoLimitato *casella, GiudizioCasella giudica)
{
    if (!casella || indicatore(casella))
        return;
    auto *i = new Indicatore(
        casella, casella->viewport(), std::move(giudica),
        [casella] { return static_cast<int>(casella->toPlainText().size()); }, [casella] { return casella->limite(); });
    QObject::connect(casella, &QPlainTextEdit::textChanged, i, [i] { i->aggiorna(); });
}

// ---- The multi-line box ---------------------------------------------------------------

TestoLimitato::TestoLimitato(int limite, QWidget *parent) : QPlainTextEdit(parent), limite_(limite) {}

int TestoLimitato::spazio() const
{
    if (limite_ <= 0)
        return std::numeric_limits<int>::max();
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
