#pragma once
// FANOMC, "Check List INDICATORI DI ANOMALIA (Cliente)": the reminder of
// the anomaly indicators tied to the customer. Seven check boxes and the
// list of equivalent third countries; nothing is read into it except the
// name box, nothing it shows is stored, and the ticks are lost on closing.
#include <QDialog>

#include <array>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vel {

class FANOMC : public QDialog {
    Q_OBJECT
public:
    explicit FANOMC(QWidget *parent = nullptr);

    void CmdChiudi_Click();

    QLineEdit *NomeCli = nullptr;
    std::array<QCheckBox *, 8> Check{}; // 1..7 used
    QPlainTextEdit *Text1 = nullptr;
    QPlainTextEdit *Text2 = nullptr;
    QPushButton *CmdChiudi = nullptr;
    QPushButton *CmdHelp = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};

} // namespace vel
