// Command-bar controls and the icons of the command ids.
#include "mainwindow/comandi.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QToolBar>
#include <QToolButton>

#include <map>

namespace vel {

// The new action has the bar as its Qt parent, so it is deleted together with the bar.
QAction *AggiungiComando(QWidget *barra, int id, const QString &caption, bool gruppo,
                         const QString &tooltip, int stile)
{
    auto *azione = new QAction(IconaComando(id), caption, barra);
    // IdComando reads the id back from here, and the dispatcher uses that id to choose the
    // command.
    azione->setData(id);
    // The text of a toolbar button would otherwise lose "&" and a final "...".
    azione->setIconText(caption);
    if (!tooltip.isEmpty())
        azione->setToolTip(tooltip);
    // The name is "cmd" followed by the id: id 700 gives "cmd700". Two controls with the same id
    // get the same name.
    azione->setObjectName(QStringLiteral("cmd%1").arg(id));

    // A separator, when gruppo asks for one, goes in before the action, whatever kind of bar it
    // is.
    if (auto *menu = qobject_cast<QMenu *>(barra)) {
        if (gruppo)
            menu->addSeparator();
        menu->addAction(azione);
    } else if (auto *toolbar = qobject_cast<QToolBar *>(barra)) {
        if (gruppo)
            toolbar->addSeparator();
        toolbar->addAction(azione);
        // The style applies only to the button that a toolbar creates for the action.
        // StileIconaTesto puts the text beside the icon, and any other value shows the icon only.
        // In menus and menu bars stile has no effect.
        if (auto *pulsante = qobject_cast<QToolButton *>(toolbar->widgetForAction(azione)))
            pulsante->setToolButtonStyle(stile == StileIconaTesto ? Qt::ToolButtonTextBesideIcon
                                                                  : Qt::ToolButtonIconOnly);
    } else if (auto *menuBar = qobject_cast<QMenuBar *>(barra)) {
        if (gruppo)
            menuBar->addSeparator();
        menuBar->addAction(azione);
    } else {
        // Any other widget gets the action with no separator, so gruppo is ignored here.
        barra->addAction(azione);
    }
    return azione;
}

// A null action returns 0. An action whose data was never set also returns 0, because toInt of an
// empty QVariant gives 0.
int IdComando(const QAction *azione)
{
    return azione ? azione->data().toInt() : 0;
}

namespace {

// The look of one command's icon: the background colour of the tile and the sign drawn on it in
// white.
struct Disegno {
    QColor fondo;
    QString segno;
};

// Colour families: green for writing, red for removing, blue for the
// archives, amber for files, grey-blue for help.
Disegno disegno(int id)
{
    // The table is built once, on the first call. Ids that are not listed fall back to the grey,
    // signless tile below.
    static const std::map<int, Disegno> tabella{
        {700, {QColor(46, 125, 50), QStringLiteral("\u2713")}},   // save
        {701, {QColor(46, 125, 50), QStringLiteral("+")}},        // add
        {702, {QColor(198, 40, 40), QStringLiteral("\u2715")}},   // delete
        {703, {QColor(239, 160, 0), QStringLiteral("\u2709")}},   // attachments
        {704, {QColor(84, 110, 122), QStringLiteral("\u25A4")}},  // print
        {706, {QColor(57, 73, 171), QStringLiteral("?")}},        // manual
        {712, {QColor(57, 73, 171), QStringLiteral("i")}},        // version
        {713, {QColor(57, 73, 171), QStringLiteral("@")}},        // support mail
        {714, {QColor(123, 31, 162), QStringLiteral("\u25D0")}},  // annulled rows
        {721, {QColor(0, 121, 107), QStringLiteral("\u2193")}},   // backup
        {722, {QColor(0, 121, 107), QStringLiteral("\u2191")}},   // restore
        {725, {QColor(57, 73, 171), QStringLiteral("W")}},        // web pages
        {727, {QColor(57, 73, 171), QStringLiteral("\u260E")}},   // remote assistance
        {801, {QColor(21, 101, 192), QStringLiteral("A")}},       // agencies
        {802, {QColor(21, 101, 192), QStringLiteral("\u20AC")}},  // operations
        {803, {QColor(21, 101, 192), QStringLiteral("C")}},       // customers
        {804, {QColor(21, 101, 192), QStringLiteral("\u2630")}},  // register
        {808, {QColor(84, 110, 122), QStringLiteral("\u2315")}},  // search
        {810, {QColor(230, 81, 0), QStringLiteral("R")}},         // risk values
        {811, {QColor(230, 81, 0), QStringLiteral("P")}},         // collaborators
        {814, {QColor(230, 81, 0), QStringLiteral("\u2261")}},    // risk classes
        {815, {QColor(84, 110, 122), QStringLiteral("\u2699")}},  // utilities
        {901, {QColor(46, 125, 50), QStringLiteral("+")}},        // add party
        {902, {QColor(198, 40, 40), QStringLiteral("\u2715")}},   // remove party
        {903, {QColor(239, 160, 0), QStringLiteral("\u2709")}},   // party attachments
        {904, {QColor(84, 110, 122), QStringLiteral("\u25A4")}},  // party documents
        {915, {QColor(84, 110, 122), QStringLiteral("\u25BE")}},  // expand
        {916, {QColor(84, 110, 122), QStringLiteral("\u25B4")}},  // collapse
    };
    const auto it = tabella.find(id);
    return it != tabella.end() ? it->second : Disegno{QColor(120, 120, 120), QString()};
}

// Draws one square, transparent-cornered tile that is lato pixels wide and high.
QPixmap tessera(const Disegno &d, int lato)
{
    QPixmap pm(lato, lato);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset lets the 1-pixel outline fall on whole pixels. With lato 16 the shape
    // spans 0.5 to 15.5 and its corners have a radius of 3.2.
    const QRectF r(0.5, 0.5, lato - 1.0, lato - 1.0);
    QPainterPath forma;
    forma.addRoundedRect(r, lato / 5.0, lato / 5.0);
    // The gradient runs from top to bottom, starting lighter than the colour and ending at the
    // colour itself.
    QLinearGradient sfumatura(r.topLeft(), r.bottomLeft());
    sfumatura.setColorAt(0, d.fondo.lighter(125));
    sfumatura.setColorAt(1, d.fondo);
    p.fillPath(forma, sfumatura);
    p.setPen(QPen(d.fondo.darker(130), 1));
    p.drawPath(forma);
    if (!d.segno.isEmpty()) {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setBold(true);
        // The sign is three fifths of the side, with a minimum of 8 pixels: sides 16, 24 and 32
        // give 9, 14 and 19 pixels.
        f.setPixelSize(qMax(8, lato * 3 / 5));
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(r, Qt::AlignCenter, d.segno);
    }
    return pm;
}

} // namespace

QIcon IconaComando(int id)
{
    const Disegno d = disegno(id);
    QIcon icona;
    // Each icon holds three sizes, so the 32-pixel and 24-pixel toolbars and the menus each get a
    // pixmap drawn at or near their size instead of a scaled one.
    for (int lato : {16, 24, 32})
        icona.addPixmap(tessera(d, lato));
    return icona;
}

} // namespace vel
