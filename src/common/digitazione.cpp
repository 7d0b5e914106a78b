// What a user may put into a text box: one line in a one-line box, a
// maximum length that limits typing only, Tab leaving a multi-line box.
#include "common/digitazione.h"

#include "common/osserva.h"
#include "platform/testo_normale.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextBrowser>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QValidator>

#include <algorithm>

namespace vel {

namespace {

// QLineEdit's own maximum length when nobody has set one.
constexpr int kSenzaLimiteQt = 32767;

// True when the character at i of the text is a combining mark.
bool segnoCombinante(const QString &testo, qsizetype i)
{
    char32_t cp = testo[i].unicode();
    if (testo[i].isHighSurrogate() && i + 1 < testo.size() && testo[i + 1].isLowSurrogate())
        cp = QChar::surrogateToUcs4(testo[i], testo[i + 1]);
    switch (QChar::category(cp)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

// The text normalised (platform/testo_normale.h). Half of a letter written
// with two UTF-16 units, as a key sends it before its other half, is left
// as it is until the letter is whole.
QString normale(const QString &testo)
{
    if (!testo.isValidUtf16())
        return testo;
    const std::string s = testo.toStdString();
    return testo::Normale(s) ? testo : QString::fromStdString(testo::Normalizza(s));
}

QString normaleRighe(const QString &testo)
{
    if (!testo.isValidUtf16())
        return testo;
    return QString::fromStdString(testo::NormalizzaRighe(testo.toStdString()));
}

bool aCapo(QChar c)
{
    switch (c.unicode()) {
    case '\n':
    case '\r':
    case '\v':
    case '\f':
    case 0x0085:   // next line
    case 0x2028:   // line separator
    case 0x2029:   // paragraph separator
        return true;
    default:
        return false;
    }
}

// Text the user inserts into a one-line box: the line breaks that end it
// dropped, every other line break (CR LF as one) and every tab a blank.
QString unaRiga(const QString &testo)
{
    qsizetype fine = testo.size();
    while (fine > 0 && aCapo(testo[fine - 1]))
        --fine;
    QString r;
    r.reserve(fine);
    for (qsizetype i = 0; i < fine; ++i) {
        const QChar c = testo[i];
        if (c == u'\r' && i + 1 < fine && testo[i + 1] == u'\n')
            continue;   // the LF that follows stands for both
        r += (c == u'\t' || aCapo(c)) ? QChar(u' ') : c;
    }
    return r;
}

// The first character of the letter the text at `inizio` would sit on when
// it begins with a combining mark (an accent typed or pasted after its
// letter): the letter and the marks already on it; else `inizio`.
qsizetype inizioLettera(const QString &testo, qsizetype inizio, const QString &inserito)
{
    if (inserito.isEmpty() || !segnoCombinante(inserito, 0))
        return inizio;
    qsizetype da = inizio;
    auto indietro = [&] {
        --da;
        if (da > 0 && testo[da].isLowSurrogate() && testo[da - 1].isHighSurrogate())
            --da;
    };
    while (da > 0) {
        indietro();
        if (!segnoCombinante(testo, da))
            break;
    }
    return da;
}

// The validator of a one-line box. The box validates every change of its
// text: the user's (typing, pasting, dropping, the input method, undo and
// redo) and the code's (setText). setText clears the undo history, so a
// change made while the box has something to undo, and nothing to redo
// (an undo or redo only brings back a text the box held before), is the
// user's; it is compared with the text validated last, which is the text
// before the change.
class GuardiaRiga : public QValidator {
public:
    GuardiaRiga(QLineEdit *casella, const QValidator *interno)
        : QValidator(casella), casella_(casella), interno_(interno), precedente_(casella->text())
    {
    }

    void impostaLimite(int massimo) { limite_ = std::max(0, massimo); }
    int limite() const { return limite_; }

    State validate(QString &testo, int &pos) const override
    {
        const bool utente = casella_ && casella_->isUndoAvailable() && !casella_->isRedoAvailable();
        if (utente && !limitaModifica(testo, pos))
            return Invalid;
        const State s = interno_ ? interno_->validate(testo, pos) : Acceptable;
        // The box keeps text set by code whatever a validator says of it,
        // and goes back to the text before a change of the user's refused.
        if (!utente || s != Invalid)
            precedente_ = testo;
        return s;
    }

    void fixup(QString &testo) const override
    {
        if (interno_)
            interno_->fixup(testo);
    }

private:
    // The user's change from precedente_ to testo: what it inserted, kept to
    // one line, normalised as the user meant it (an accent inserted right
    // after its letter composed with it) and cut to the room the limit
    // leaves, counted on the normalised text. False when nothing of what was
    // inserted is left and nothing was removed either: the change is then
    // refused as a whole, as typing into a full box.
    bool limitaModifica(QString &testo, int &pos) const
    {
        const QString &prima = precedente_;
        const qsizetype comune = std::min(prima.size(), testo.size());
        qsizetype inizio = 0;
        while (inizio < comune && prima[inizio] == testo[inizio])
            ++inizio;
        qsizetype coda = 0;
        while (coda < comune - inizio && prima[prima.size() - 1 - coda] == testo[testo.size() - 1 - coda])
            ++coda;
        const bool rimosso = prima.size() > inizio + coda;
        // A change never splits a surrogate pair.
        if (inizio > 0 && inizio < testo.size() && testo[inizio].isLowSurrogate())
            --inizio;
        if (coda > 0 && testo[testo.size() - coda].isLowSurrogate())
            --coda;
        const QString inserito = testo.mid(inizio, testo.size() - inizio - coda);
        if (inserito.isEmpty())
            return true;
        const qsizetype da = inizioLettera(testo, inizio, inserito);
        const QString lettera = testo.mid(da, inizio - da);
        QString tenuto = normale(lettera + unaRiga(inserito));
        if (limite_ > 0) {
            const qsizetype spazio = std::max<qsizetype>(lettera.size(), limite_ - (da + coda));
            if (tenuto.size() > spazio) {
                tenuto.truncate(spazio);
                if (!tenuto.isEmpty() && tenuto.back().isHighSurrogate())
                    tenuto.chop(1);
            }
        }
        if (tenuto == lettera + inserito)
            return true;
        if (tenuto == lettera && !rimosso)
            return false;
        testo = testo.left(da) + tenuto + testo.right(coda);
        pos = static_cast<int>(da + tenuto.size());
        return true;
    }

    QPointer<QLineEdit> casella_;
    QPointer<const QValidator> interno_;
    int limite_ = 0;
    mutable QString precedente_;
};

GuardiaRiga *guardia(const QLineEdit *casella)
{
    if (!casella)
        return nullptr;
    auto *g = dynamic_cast<const GuardiaRiga *>(casella->validator());
    return const_cast<GuardiaRiga *>(g);
}

// A box shows the beginning of its text, as the user reads it (a long
// name or description from its first letter), whenever the user is not in
// it: when a text is set by code into it while the user is elsewhere (not
// its end, where setText leaves the cursor), and when the user leaves it
// (Tab, a click elsewhere; not when a message box or another window, or a
// pop-up menu of the box, takes the focus for a while, as the user comes
// back to the box). The box is a one-line box of its own or the editor of
// an editable combo box, which gets its focus events from the combo box
// (they do not pass through filters on the editor: the combo box is
// watched as well). When the box is then given the focus by code
// (setFocus), the cursor goes back where it was: at the end after a text
// set by code, where the user left it; Tab still selects the whole text, a
// click places the cursor where it falls, and a window opening on the box
// shows its beginning.
//
// The filter lives as long as the box (it is a child of the box's guard)
// and sees its events while it is destroyed: it compares receivers with
// the addresses it was installed on and acts on the box only while the box
// is whole (common/osserva.h).
class InizioVisibile : public QObject {
public:
    explicit InizioVisibile(QLineEdit *casella, QObject *padre)
        : QObject(padre), casella_(casella), osservata_(casella)
    {
        QObject::connect(casella, &QLineEdit::textChanged, this, [this] { allInizio(); });
        osserva(casella, this);
        if (auto *combo = qobject_cast<QComboBox *>(casella->parentWidget()); combo && combo->lineEdit() == casella) {
            combo_ = combo;
            osserva(combo, this);
        }
        allInizio();
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        const bool focoIn = e->type() == QEvent::FocusIn;
        if ((!focoIn && e->type() != QEvent::FocusOut) || (o != osservata_ && o != combo_) || !intero(o)
            || !intero(osservata_))
            return false;
        const Qt::FocusReason r = static_cast<QFocusEvent *>(e)->reason();
        if (focoIn) {
            const int torna = ritorno_;
            ritorno_ = -1;
            if (torna >= 0 && (r == Qt::OtherFocusReason || r == Qt::PopupFocusReason))
                casella_->setCursorPosition(torna);
        } else if (r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason) {
            const int posizione = casella_->cursorPosition();
            if (posizione != 0) {
                casella_->setCursorPosition(0);
                ritorno_ = posizione;
            }
        }
        return false;
    }

private:
    void allInizio()
    {
        // setText clears the box's undo history, the user's own changes fill
        // it: only a text set by code is shown from its beginning.
        if (!intero(osservata_) || casella_->hasFocus() || casella_->isUndoAvailable()
            || casella_->cursorPosition() == 0)
            return;
        casella_->setCursorPosition(0);
        ritorno_ = static_cast<int>(casella_->text().size());
    }

    QLineEdit *const casella_;          // used only while whole
    const QObject *const osservata_;    // the box's address, to compare with
    const QObject *combo_ = nullptr;
    // Where a focus given by code puts the cursor back; -1: nowhere.
    int ritorno_ = -1;
};

void mostraInizio(QLineEdit *casella, QObject *padre) { new InizioVisibile(casella, padre); }

// The box's guard, installed when it has none yet; a limit of Qt's own
// passes to it, so that setText no longer cuts.
GuardiaRiga *installaGuardia(QLineEdit *casella)
{
    if (GuardiaRiga *g = guardia(casella))
        return g;
    auto *g = new GuardiaRiga(casella, casella->validator());
    if (casella->maxLength() < kSenzaLimiteQt) {
        g->impostaLimite(casella->maxLength());
        casella->setMaxLength(kSenzaLimiteQt);
    }
    casella->setValidator(g);
    mostraInizio(casella, g);
    return g;
}

// The user's changes to a multi-line box normalised as they are made (keys,
// pasting, dropping, the input method): what they inserted is composed, its
// controls are blanks (line breaks kept), what shows nothing gone, an
// accent inserted right after its letter composed with it. A change is the
// user's when the box has something to undo and nothing to redo, as for a
// one-line box: setPlainText clears the undo history (a text set by code is
// left as it is), and an undo or redo brings back a text the box held.
//
// The change is noted as the document reports it (contentsChange) and
// normalised once the document has finished it (contentsChanged), within
// the user's own step of the undo history.
class RigheNormali : public QObject {
public:
    RigheNormali(QWidget *casella, QTextDocument *documento)
        : QObject(casella), casella_(casella), documento_(documento)
    {
        setObjectName("righeNormali");
        QObject::connect(documento, &QTextDocument::contentsChange, this, [this](int da, int, int aggiunti) {
            if (aggiunti > 0 && utente()) {
                da_ = da_ < 0 ? da : std::min(da_, da);
                a_ = std::max(a_, da + aggiunti);
            }
        });
        QObject::connect(documento, &QTextDocument::contentsChanged, this, [this] { normalizza(); });
    }

private:
    bool utente() const
    {
        if (correggendo_ || !casella_ || !documento_ || !documento_->isUndoAvailable() ||
            documento_->isRedoAvailable())
            return false;
        if (auto *p = qobject_cast<QPlainTextEdit *>(casella_.data()))
            return !p->isReadOnly();
        if (auto *t = qobject_cast<QTextEdit *>(casella_.data()))
            return !t->isReadOnly();
        return false;
    }

    void normalizza()
    {
        if (da_ < 0 || correggendo_ || !documento_)
            return;
        int da = da_;
        int a = std::min(a_, documento_->characterCount() - 1);
        da_ = a_ = -1;
        if (a <= da)
            return;
        // The letter an accent at the start of the change sits on.
        const auto segno = [this](int posizione) {
            const QChar c = documento_->characterAt(posizione);
            const auto categoria = c.category();
            return categoria == QChar::Mark_NonSpacing || categoria == QChar::Mark_SpacingCombining ||
                   categoria == QChar::Mark_Enclosing;
        };
        if (segno(da)) {
            while (da > 0 && segno(da - 1))
                --da;
            if (da > 0 && documento_->characterAt(da - 1) != QChar::ParagraphSeparator)
                --da;
        }
        QTextCursor c(documento_);
        c.setPosition(da);
        c.setPosition(a, QTextCursor::KeepAnchor);
        // Blocks are separated by U+2029 in a selection.
        QString prima = c.selectedText();
        prima.replace(QChar::ParagraphSeparator, u'\n');
        const QString dopo = normaleRighe(prima);
        if (dopo == prima)
            return;
        correggendo_ = true;
        c.joinPreviousEditBlock();
        c.insertText(dopo);
        c.endEditBlock();
        correggendo_ = false;
    }

    QPointer<QWidget> casella_;
    QPointer<QTextDocument> documento_;
    int da_ = -1, a_ = -1;   // the part the user's changes inserted
    bool correggendo_ = false;
};

void righeNormali(QWidget *w)
{
    if (w->findChild<RigheNormali *>("righeNormali", Qt::FindDirectChildrenOnly))
        return;
    if (auto *p = qobject_cast<QPlainTextEdit *>(w))
        new RigheNormali(p, p->document());
    else if (auto *t = qobject_cast<QTextEdit *>(w))
        new RigheNormali(t, t->document());
}

bool multiriga(const QWidget *w)
{
    if (qobject_cast<const QTextBrowser *>(w))
        return false;   // Tab moves through its links
    return qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QTextEdit *>(w);
}

void tabEsce(QWidget *w)
{
    if (auto *p = qobject_cast<QPlainTextEdit *>(w))
        p->setTabChangesFocus(true);
    else if (auto *t = qobject_cast<QTextEdit *>(w))
        t->setTabChangesFocus(true);
}

void proteggi(QWidget *w)
{
    if (auto *e = qobject_cast<QLineEdit *>(w))
        proteggiCasella(e);
    else if (multiriga(w)) {
        tabEsce(w);
        righeNormali(w);
    }
}

// Every box of every window, as it is polished before it is first shown.
class FiltroCaselle : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Polish && o->isWidgetType())
            proteggi(static_cast<QWidget *>(o));
        return false;
    }
};

void installaFiltroCaselle()
{
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        app->installEventFilter(new FiltroCaselle(app));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installaFiltroCaselle)

void limitaDigitazione(QLineEdit *casella, int massimo)
{
    if (casella)
        installaGuardia(casella)->impostaLimite(massimo);
}

int limiteDigitazione(const QLineEdit *casella)
{
    if (!casella)
        return 0;
    if (const GuardiaRiga *g = guardia(casella); g && g->limite() > 0)
        return g->limite();
    return casella->maxLength() < kSenzaLimiteQt ? casella->maxLength() : 0;
}

void proteggiCasella(QLineEdit *casella)
{
    if (!casella || qobject_cast<const QAbstractSpinBox *>(casella->parentWidget()))
        return;
    installaGuardia(casella);
}

void proteggiCaselle(QWidget *finestra)
{
    if (!finestra)
        return;
    proteggi(finestra);
    for (QWidget *w : finestra->findChildren<QWidget *>())
        proteggi(w);
}

QString TestoRighe(const QWidget *casella)
{
    const QTextDocument *documento = nullptr;
    if (auto *p = qobject_cast<const QPlainTextEdit *>(casella))
        documento = p->document();
    else if (auto *t = qobject_cast<const QTextEdit *>(casella))
        documento = t->document();
    if (!documento)
        return {};
    // The document's own text, read as toPlainText reads it but for the
    // no-break spaces, which that turns into plain blanks.
    QString testo = documento->toRawText();
    for (QChar &c : testo) {
        switch (c.unicode()) {
        case QChar::ParagraphSeparator:
        case QChar::LineSeparator:
        case 0xFDD0:   // where a frame begins and ends
        case 0xFDD1:
            c = u'\n';
            break;
        default:
            break;
        }
    }
    return testo;
}

} // namespace vel
