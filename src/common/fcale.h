#pragma once
// FCale, "Seleziona una data": the calendar from which the user picks a
// date with the mouse, and Funzioni::ScegliData, which opens it for a date
// box.
//
// One month at a time, Monday first, years 1500 to 2500. The day cells
// G(0) to G(36) run seven a row from Monday to Sunday (the sixth row has
// Monday and Tuesday only). A click on a day frames it and remembers it
// (MyDate); a double click hands it back and closes; Enter or Space hands
// back the day last clicked (or nothing), Esc and the close box nothing.
// The date comes back as "dd/mm/yyyy" from dataScelta() ("" for none).
// Month names are the Italian ones, whatever the system's settings.
#include <QDialog>

#include <array>
#include <functional>
#include <string>

class QFrame;
class QKeyEvent;
class QLabel;
class QListWidget;
class QPushButton;
class QScrollBar;

namespace vel {

class FCale : public QDialog {
    Q_OBJECT
public:
    // Loads the window on today's month (Clock), framing today's day.
    explicit FCale(QWidget *parent = nullptr);

    // The date handed back, "dd/mm/yyyy", or "" while none was.
    const std::string &dataScelta() const { return scelta_; }

    // Day of the month on which a newly drawn month puts the frame.
    int Giorno = 0;
    // While set, a change of year or month does not redraw the grid.
    bool NoPass = false;

    // The year shown (the scroll bar's position) and setting it, which
    // redraws as a move of the scroll bar does.
    int Anno() const;
    void ImpostaAnno(int anno);
    // The month shown, 1 to 12.
    int Mese() const { return mese_; }
    // The cell the frame stands on.
    int CellaCornice() const { return cornice_; }

    // Draws the shown month.
    void Disegna();

    // The events, callable as the controls raise them.
    void Command2_Click();
    void Command3_Click();
    void cmdMESI_Click();
    void lblMESE_Click();
    void lblANNO_Click();
    void lstMESI_Click();
    void VScroll1_Change();
    void G_Click(int indice);
    void G_DblClick(int indice);

    // Controls, named as the window's objectNames ("G(5)", "GL(0)").
    QFrame *pctCAL = nullptr;
    QPushButton *Command2 = nullptr;
    QPushButton *cmdMESI = nullptr;
    QLabel *lblMESE = nullptr;
    QLabel *lblANNO = nullptr;
    QScrollBar *VScroll1 = nullptr;
    QPushButton *Command3 = nullptr;
    QListWidget *lstMESI = nullptr;
    std::array<QLabel *, 7> GL{};
    std::array<QLabel *, 37> G{};
    QFrame *Shape1 = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *MyDate = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void incorniciaCella(int indice);
    std::string dataDellaCella(int indice) const;

    std::string scelta_;
    int mese_ = 1;
    int giorniMese_ = 31;
    int primoGiorno_ = 0;   // 0 Monday .. 6 Sunday
    int cornice_ = 0;
    bool centrata_ = false;
};

namespace Funzioni {

// Opens the calendar modally over the box's window; when it hands back a
// date, the box's text becomes that date
// ("dd/mm/yyyy"). Otherwise the box is left as it was.
void ScegliData(QWidget *casella);

// Answers the calendar in place of the window (tests of other windows):
// gets the box and returns the date chosen ("dd/mm/yyyy") or "" for none.
// An empty function restores the real window.
using RispostaCalendario = std::function<std::string(QWidget *casella)>;
void setScegliDataHook(RispostaCalendario risposta);

} // namespace Funzioni

} // namespace vel
