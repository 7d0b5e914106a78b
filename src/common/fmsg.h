#pragma once
// FMsg, "Attenzione!!": the reminder to consult the anomaly check lists
// before printing. Nothing in the program opens it yet. Its two buttons
// open the customer and operation check lists, which belong to the
// operations area and are handed in through impostaCheckList; ticking
// "Non ricordarmelo più, grazie" and confirming writes today's date into
// MemAnomalie.txt in the program folder (read by nobody).
#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace vel {

class FMsg : public QDialog {
    Q_OBJECT
public:
    explicit FMsg(QWidget *parent = nullptr);

    // Opens a check list modally over the reminder.
    using ApriCheckList = std::function<void(QWidget *parent)>;
    // The customer (FANOMC) and operation (FANOMO) check lists; unset, the
    // buttons do nothing.
    static void impostaCheckList(ApriCheckList cliente, ApriCheckList operazione);

    // The events, callable as the controls raise them.
    void Command1_Click();
    void Command2_Click();
    void basta_Click();
    void CCHIUDI_Click();

    QLabel *Label1 = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
    QCheckBox *basta = nullptr;
    QPushButton *CCHIUDI = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};

} // namespace vel
