#pragma once
// FANOMO, the check list of the anomaly indicators tied to an operation: a
// reminder with 34 check boxes on three tabs. Nothing is read into it or
// stored from it; the ticks are lost when it closes. The operations window
// shows it without waiting (one window at a time); the reminder dialog
// opens it modally.
#include <QCheckBox>
#include <QDialog>

class QPushButton;
class QTabWidget;

namespace vel {

// A check box whose text wraps inside the box's width.
class CasellaAnomalia : public QCheckBox {
    Q_OBJECT
public:
    CasellaAnomalia(const QString &testo, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int larghezza) const override;

protected:
    void paintEvent(QPaintEvent *) override;
    bool hitButton(const QPoint &) const override { return true; }

private:
    int larghezzaIndicatore() const;
};

class FANOMO : public QDialog {
    Q_OBJECT
public:
    explicit FANOMO(QWidget *parent = nullptr);
    ~FANOMO() override;

    // Shows the window without waiting; while one is open it is brought to
    // the front instead of opening another. Returns the window.
    static FANOMO *Mostra(QWidget *parent = nullptr);
    // Opens a new window modally and returns when it is closed.
    static void ApriModale(QWidget *parent = nullptr);
    // The open window of Mostra, or nullptr.
    static FANOMO *aperta();

    QTabWidget *SSTab1 = nullptr;
    QPushButton *CmdChiudi = nullptr;
    QPushButton *CmdHelp = nullptr; // never visible
};

} // namespace vel
