#pragma once
// codice_fiscale_F2, "Calcolo Codice Fiscale": computes a natural person's
// tax code from surname, first names, birth date, sex and birthplace, or
// only the check character of a code the user corrected, and hands the
// result back in dich().codice_fiscale.CodiceCalcolato.
//
// It reads the hand-over variables of dich().codice_fiscale when it is
// built. The birthplace is searched in the T_COMUNICF snapshot
// dich().RsComuniCF, opened on first need.
#include <QDialog>

#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vel {

class codice_fiscale_F2 : public QDialog {
    Q_OBJECT
public:
    explicit codice_fiscale_F2(QWidget *parent = nullptr);

    // Day part and month letter (common/codice_fiscale.h), the sex taken
    // from the options.
    std::string Giorno(const std::string &giorno) const;
    static std::string Mese(const std::string &mese);

    // Looks the birthplace box up by its exact name: found, the box is
    // normal and province and cadastral code are filled; not found, it turns
    // red and both are emptied.
    void CercaComune();

    // The events, callable as the controls raise them.
    void Cmdcod_Click();
    void controlla_Click();
    void cmd_copia_Click();
    void CMD_INVERTI_Click();
    void bannulla_Click();
    void rarloca_Click();
    void CmbCom_LostFocus();
    void CmbCom_KeyUp(int tasto);

    QLineEdit *Txtcognome = nullptr;
    QLineEdit *Txtnome = nullptr;
    QComboBox *CmbGiorno = nullptr;
    QComboBox *CmbMese = nullptr;
    QComboBox *CmbAnno = nullptr;
    QRadioButton *Optm = nullptr;
    QRadioButton *Optf = nullptr;
    QComboBox *CmbCom = nullptr;
    QPushButton *rarloca = nullptr;
    QLineEdit *Txtprov = nullptr;
    QLineEdit *txtCod = nullptr;
    QLineEdit *txtOld = nullptr;
    QLineEdit *Txtcodice = nullptr;
    QPushButton *controlla = nullptr;
    QPushButton *CMD_INVERTI = nullptr;
    QPushButton *bannulla = nullptr;
    QPushButton *Cmdcod = nullptr;     // hidden: run by controlla
    QPushButton *cmd_copia = nullptr;  // hidden: run by controlla's Yes

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void costruisci();
    void carica();
    void sfondoComune(bool trovato);
    void riempiComune();
};

} // namespace vel
