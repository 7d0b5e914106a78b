// Shared pieces of the windows: controls, centring, focus colours, keys.
#include "common/controlli.h"

#include "common/cform.h"
#include "common/digitazione.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QDialog>
#include <QEvent>
#include <QFocusEvent>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>

namespace vel::controlli {


QPushButton *pulsante(QWidget *parent, const char *nome, const QString &testo, const QString &suggerimento)
{
    auto *b = new QPushButton(testo, parent);
    b->setObjectName(nome);
    // Push buttons in a QDialog are auto-default, so a focused one would become the default button
    // and take Enter; turning both flags off leaves Enter to the window's own handling.
    b->setAutoDefault(false);
    b->setDefault(false);
    if (!suggerimento.isEmpty())
        b->setToolTip(suggerimento);
    return b;
}

QLineEdit *casella(QWidget *parent, const char *nome, int lunghezzaMassima)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(nome);
    // The length limits what the user types, pastes or drops; text set by
    // code is shown whole (a longer stored value is never cut, and so never
    // saved back cut).
    if (lunghezzaMassima > 0)
        limitaDigitazione(e, lunghezzaMassima);
    return e;
}

QLabel *etichetta(QWidget *parent, const char *nome, const QString &testo)
{
    auto *l = new QLabel(testo, parent);
    l->setObjectName(nome);
    return l;
}

QTreeWidget *lista(QWidget *parent, const char *nome)
{
    auto *l = new QTreeWidget(parent);
    l->setObjectName(nome);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    l->setSelectionBehavior(QAbstractItemView::SelectRows);
    l->setEditTriggers(QAbstractItemView::NoEditTriggers);
    l->setRootIsDecorated(false);
    return l;
}

QLineEdit *casellaGialla(QWidget *parent, const char *nome)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(nome);
    e->setReadOnly(true);
    // NoFocus keeps the box out of the Tab order and from taking the focus on click, so it never
    // shows a cursor.
    e->setFocusPolicy(Qt::NoFocus);
    QPalette p = e->palette();
    p.setColor(QPalette::Base, QColor(255, 255, 128));
    e->setPalette(p);
    return e;
}

void centra(QDialog *finestra)
{
    // With no primary screen the dialog is left where it is; frameGeometry includes the title bar,
    // so the whole frame is centred, not just the client area.
    if (QScreen *schermo = QGuiApplication::primaryScreen()) {
        QRect r = finestra->frameGeometry();
        r.moveCenter(schermo->availableGeometry().center());
        finestra->move(r.topLeft());
    }
}

void centraAllaPrimaApertura(QDialog *finestra, bool &centrata)
{
    if (centrata)
        return;
    // The flag is set before the screen check, so with no screen at all the centring is given up
    // for good rather than tried at each later showing.
    centrata = true;
    const QScreen *schermo = finestra->screen() ? finestra->screen() : QGuiApplication::primaryScreen();
    if (schermo) {
        QRect r = finestra->frameGeometry();
        r.moveCenter(schermo->availableGeometry().center());
        finestra->move(r.topLeft());
    }
}

QFont tahoma(double punti, bool grassetto)
{
    QFont f(QStringLiteral("Tahoma"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(punti);
    f.setBold(grassetto);
    return f;
}

// Only key presses count; any other key returns false and goes on to the list, so arrow keys still
// move the selection.
bool tastoLista(QDialog *finestra, QEvent *evento, const std::function<void()> &conferma)
{
    if (evento->type() != QEvent::KeyPress)
        return false;
    const int tasto = static_cast<QKeyEvent *>(evento)->key();
    if (tasto == Qt::Key_Return || tasto == Qt::Key_Enter || tasto == Qt::Key_Space) {
        conferma();
        return true;
    }
    if (tasto == Qt::Key_Escape) {
        finestra->reject();
        return true;
    }
    return false;
}

bool trattieniEsc(QKeyEvent *evento)
{
    if (evento->key() != Qt::Key_Escape)
        return false;
    evento->accept();
    return true;
}

bool eUscita(QEvent *evento)
{
    if (evento->type() != QEvent::FocusOut)
        return false;
    const Qt::FocusReason motivo = static_cast<QFocusEvent *>(evento)->reason();
    // ActiveWindowFocusReason comes when the whole window is deactivated (a message box opening),
    // PopupFocusReason when a pop-up such as a combo box's list opens; neither means the user left
    // the box.
    return motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason;
}

bool coloraFuoco(QObject *oggetto, QEvent *evento)
{
    auto *w = qobject_cast<QWidget *>(oggetto);
    if (!w)
        return false;
    // The focus colour is skipped while SegnalazioneInCorso::attiva reports the widget, so a
    // colour set there is not overwritten.
    if (evento->type() == QEvent::FocusIn) {
        if (!SegnalazioneInCorso::attiva(w))
            impostaSfondo(w, coloreFuoco());
        return true;
    }
    if (evento->type() == QEvent::FocusOut) {
        // hasFocus guards against a focus-out that arrives after the box already has the focus
        // back, which would otherwise grey a focused box.
        if (eUscita(evento) && !w->hasFocus())
            impostaSfondo(w, coloreSfondoFinestra());
        return true;
    }
    return false;
}

bool partePercorsoValida(std::string_view testo)
{
    // Empty, "." and ".." would name the folder itself or its parent instead of a child of it.
    if (testo.empty() || testo == "." || testo == "..")
        return false;
    for (unsigned char c : testo) {
        // Bytes 128 and above pass, so UTF-8 names with accented letters are accepted.
        if (c < 32 || c == 127 || c == '/' || c == '\\')
            return false;
    }
    return true;
}

std::string testo(const QLineEdit *casella)
{
    return casella ? casella->text().toStdString() : std::string();
}

std::string testo(const QComboBox *casella)
{
    return casella ? casella->currentText().toStdString() : std::string();
}

void imposta(QLineEdit *casella, const std::string &t)
{
    if (casella)
        casella->setText(q(t));
}

} // namespace vel::controlli
