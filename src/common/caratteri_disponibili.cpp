// Boxes that say how their value stands in the documents that print it.
#include "common/caratteri_disponibili.h"

#include "common/digitazione.h"
#include "platform/testo_normale.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QStyle>
#include <QTextCursor>
#include <QTextDocument>
#include <QStyleOptionGroupBox>
#include <QTextEdit>

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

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
    return QStringLiteral("Spazio nei documenti: ancora circa %1 %2")
        .arg(g.ancora)
        .arg(g.ancora == 1 ? QStringLiteral("carattere") : QStringLiteral("caratteri"));
}

std::vector<QRect> OccupatoNellaFinestra(const QWidget *finestra, const QWidget *casella, const QWidget *etichetta)
{
    std::vector<QRect> r;
    if (!finestra)
        return r;
    const auto rettangolo = [finestra](const QWidget *w, QRect locale) {
        return QRect(w->mapTo(finestra, locale.topLeft()), locale.size());
    };
    // Where a group draws its title (its tick too, when it has one).
    const auto titolo = [&](const QGroupBox *g) {
        QStyleOptionGroupBox o;
        o.initFrom(g);
        o.text = g->title();
        o.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        if (g->isCheckable())
            o.subControls |= QStyle::SC_GroupBoxCheckBox;
        r.push_back(rettangolo(g, g->style()->subControlRect(QStyle::CC_GroupBox, &o, QStyle::SC_GroupBoxLabel, g)));
    };
    for (const QWidget *w : finestra->findChildren<QWidget *>()) {
        if (!w->isVisible() || w->isWindow() || w == etichetta || w->objectName().endsWith("_disponibili"))
            continue;
        if (casella && (w == casella || casella->isAncestorOf(w)))
            continue;
        if (casella && w->isAncestorOf(casella)) {
            // Of the frames that hold the box, only a group's title is read.
            if (const auto *g = qobject_cast<const QGroupBox *>(w); g && !g->title().isEmpty())
                titolo(g);
            continue;
        }
        // A window's part that holds others (a frame, a page, a group) hides
        // nothing where it is empty; a group's title is read, though.
        // A box made of parts (a list, a combo box) is one control.
        const auto figli = w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        const bool controllo = qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w) ||
                               qobject_cast<const QAbstractItemView *>(w) ||
                               qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QTextEdit *>(w);
        const bool contenitore = !controllo && std::any_of(figli.begin(), figli.end(), [](const QWidget *f) {
            return f->isVisible() && !f->isWindow() && !f->objectName().endsWith("_disponibili");
        });
        if (controllo || !contenitore) {
            r.push_back(rettangolo(w, w->rect()));
        } else if (const auto *g = qobject_cast<const QGroupBox *>(w); g && !g->title().isEmpty()) {
            titolo(g);
        }
    }
    return r;
}

namespace {

// How the line of a box is drawn, and so how much room it takes: framed, in
// the box's type one point smaller and not bold.
void comeLinea(QLabel *l, const QWidget *casella)
{
    l->setFrameShape(QFrame::Box);
    QFont f = casella->font();
    f.setBold(false);
    if (f.pointSizeF() > 0)
        f.setPointSizeF(std::max(7.0, f.pointSizeF() - 1));
    l->setFont(f);
    l->setMargin(1);
}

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
            comeLinea(l, casella);
            l->setAutoFillBackground(true);
            l->setBackgroundRole(QPalette::ToolTipBase);
            l->setForegroundRole(QPalette::ToolTipText);
            l->setAttribute(Qt::WA_TransparentForMouseEvents);
            etichetta_ = l;
        }
        etichetta_->setText(testo);
        QPalette p = etichetta_->palette();
        p.setColor(QPalette::ToolTipText,
                   g.entra ? QApplication::palette().color(QPalette::ToolTipText) : QColor(192, 0, 0));
        etichetta_->setPalette(p);
        etichetta_->adjustSize();
        colloca(casella, finestra);
        etichetta_->raise();
        etichetta_->show();
    }

    // The line goes where it hides nothing of the window: just under the
    // box, or over it, or beside it, else at the free place nearest to the
    // box; where the window has no such place, over the box's own right end.
    // The place is kept while the line still fits there.
    void colloca(QWidget *casella, QWidget *finestra)
    {
        const QRect lasciata = etichetta_->geometry();
        const QSize misura = etichetta_->size();
        const QRect box(casella->mapTo(finestra, QPoint(0, 0)), casella->size());
        const std::vector<QRect> ingombri = OccupatoNellaFinestra(finestra, casella, etichetta_);
        const QRect area = finestra->rect();
        // The box itself is read too: the line never lies over its text.
        const auto libero = [&](const QRect &r) {
            return area.contains(r) && !r.intersects(box) &&
                   std::none_of(ingombri.begin(), ingombri.end(), [&](const QRect &o) { return o.intersects(r); });
        };
        if (posto_ && lasciata.topLeft() == *posto_ && libero(QRect(*posto_, misura)))
            return;
        const int w = misura.width(), h = misura.height();
        const auto dentro = [&](int x) { return std::max(0, std::min(x, area.width() - w)); };
        std::vector<QPoint> vicini = {
            {dentro(box.left()), box.bottom() + 1},
            {dentro(box.left()), box.top() - h},
            {box.right() + 2, box.top() + (box.height() - h) / 2},
            {box.left() - w - 2, box.top() + (box.height() - h) / 2},
        };
        std::optional<QPoint> scelto;
        for (const QPoint &p : vicini)
            if (libero(QRect(p, misura))) {
                scelto = p;
                break;
            }
        if (!scelto) {
            // The free places beside the edges of what the window shows,
            // the one nearest to the box.
            std::vector<int> xs{dentro(box.left()), dentro(box.right() - w + 1), 0, area.width() - w};
            std::vector<int> ys{box.bottom() + 1, box.top() - h, 0, area.height() - h};
            for (const QRect &o : ingombri) {
                xs.insert(xs.end(), {o.right() + 2, o.left() - w - 2, o.left()});
                ys.insert(ys.end(), {o.bottom() + 2, o.top() - h - 2, o.top()});
            }
            long migliore = std::numeric_limits<long>::max();
            for (int y : ys)
                for (int x : xs) {
                    const QRect r(QPoint(x, y), misura);
                    const long dx = std::max({0, box.left() - r.right(), r.left() - box.right()});
                    const long dy = std::max({0, box.top() - r.bottom(), r.top() - box.bottom()});
                    const long distanza = dx + 2 * dy;
                    if (distanza < migliore && libero(r)) {
                        migliore = distanza;
                        scelto = r.topLeft();
                    }
                }
        }
        if (!scelto) {
            // Inside the box, over its right end, where a text typed from
            // the left reaches last.
            scelto = QPoint(dentro(box.right() - w - 1), box.top() + std::max(0, (box.height() - h) / 2));
        }
        posto_ = *scelto;
        etichetta_->move(*scelto);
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
    std::optional<QPoint> posto_;   // where the line was placed last
};

Indicatore *indicatore(const QWidget *casella)
{
    return casella ? casella->findChild<Indicatore *>("indicatoreCaratteri", Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace

QSize MisuraLinea(const QWidget *casella, std::string_view documento)
{
    QLabel l;
    comeLinea(&l, casella);
    stampa::Giudizio troppo;
    troppo.stampato = true;
    troppo.entra = false;
    troppo.documento = std::string(documento);
    stampa::Giudizio accanto = troppo, carattere = troppo, spazio = troppo;
    troppo.inEccesso = 99999;
    accanto.inEccesso = -1;
    carattere.carattere = "\u200b";
    spazio.entra = true;
    spazio.ancora = 99999;
    QSize r;
    for (const stampa::Giudizio &g : {troppo, accanto, carattere, spazio}) {
        l.setText(TestoSpazio(g, 0, 0));
        r = r.expandedTo(l.sizeHint());
    }
    return r;
}

QLabel *EtichettaDisponibili(const QWidget *casella)
{
    if (!casella || !casella->window())
        return nullptr;
    return casella->window()->findChild<QLabel *>(casella->objectName() + "_disponibili");
}

void SpazioNeiDocumenti(QLineEdit *casella, GiudizioCasella giudica, LimiteCasella regola)
{
    if (!casella || indicatore(casella))
        return;
    auto *i = new Indicatore(
        casella, casella, std::move(giudica), [casella] { return static_cast<int>(casella->text().size()); },
        [casella, regola = std::move(regola)] {
            const int propria = limiteDigitazione(casella);
            const int altra = regola ? regola() : 0;
            if (propria <= 0 || altra <= 0)
                return std::max(propria, altra);
            return std::min(propria, altra);
        });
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

int TestoLimitato::aggiunge(const QString &testo) const
{
    // The letter before the cursor, for an accent that composes with it.
    const QTextCursor c = textCursor();
    const int inizio = std::min(c.position(), c.anchor());
    QString prima;
    if (inizio > 0) {
        const QChar p = document()->characterAt(inizio - 1);
        if (p != QChar::ParagraphSeparator && !p.isSurrogate())
            prima = p;
    }
    if (!testo.isValidUtf16())
        return static_cast<int>(testo.size());
    const QString unito = QString::fromStdString(testo::NormalizzaRighe((prima + testo).toStdString()));
    return static_cast<int>(unito.size() - prima.size());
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
    if (!nuovo.isEmpty() && (aCapo || nuovo.at(0).isPrint()) && aggiunge(nuovo) > spazio()) {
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
    if (resta <= 0 && limite_ > 0)
        return;
    QString testo = QString::fromStdString(testo::NormalizzaRighe(sorgente->text().toStdString()));
    // Cut where what is left, composed with the letter before it, fits.
    while (!testo.isEmpty() && aggiunge(testo) > resta) {
        testo.chop(aggiunge(testo) - resta);
        if (!testo.isEmpty() && testo.back().isHighSurrogate())
            testo.chop(1);
    }
    if (testo.isEmpty())
        return;
    insertPlainText(testo);
    ensureCursorVisible();
}

void TestoLimitato::inputMethodEvent(QInputMethodEvent *e)
{
    const int resta = spazio();
    QString testo = QString::fromStdString(testo::NormalizzaRighe(e->commitString().toStdString()));
    if (testo != e->commitString() || aggiunge(testo) > resta) {
        while (!testo.isEmpty() && aggiunge(testo) > resta) {
            testo.chop(aggiunge(testo) - resta);
            if (!testo.isEmpty() && testo.back().isHighSurrogate())
                testo.chop(1);
        }
        QInputMethodEvent taglio(e->preeditString(), e->attributes());
        taglio.setCommitString(testo, e->replacementStart(), e->replacementLength());
        QPlainTextEdit::inputMethodEvent(&taglio);
        return;
    }
    QPlainTextEdit::inputMethodEvent(e);
}

} // namespace vel
