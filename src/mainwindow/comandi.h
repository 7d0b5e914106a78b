#pragma once
// Controls of the command bars: each is a QAction whose data() holds its
// command id. The main window's bars and the pop-up bars of other windows
// are built with AggiungiComando; a pop-up bar reaches the dispatcher by
// passing the action of its triggered(QAction*) to
// FinestraPrincipale::istanza()->ComandoScelto (mainwindow/finestre.h).
#include <QIcon>
#include <QString>

class QAction;
class QWidget;

namespace vel {

// The caption of the show-annulled command (714), which messages name.
inline constexpr const char *ComandoVociAnnullate = "Visualizza/Nascondi voci Annullate o Rettificate";

// Button styles of a control.
enum StileComando : int {
    StileAutomatico = 0,      // toolbar: icon only; menu: icon and caption
    StileIconaTesto = 3,      // icon with the caption beside it
};

// Adds a control to a QMenu, QMenuBar or QToolBar: caption (kept as given,
// blanks included), command id in data(), the icon of the id, a separator
// before it when gruppo is true, the tooltip (empty: the caption) and the
// style. Returns the new action.
QAction *AggiungiComando(QWidget *barra, int id, const QString &caption, bool gruppo = false,
                         const QString &tooltip = {}, int stile = StileAutomatico);

// The command id of a control (0 for a control without one).
int IdComando(const QAction *azione);

// The icon shown for a command id, drawn in code.
QIcon IconaComando(int id);

} // namespace vel
