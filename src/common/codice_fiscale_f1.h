#pragma once
// codice_fiscale_F1, "Controllo / Calcolo Codice Fiscale": the chooser the
// customer windows open for a natural person. It shows the present code
// and offers to compute a new one (the computation window
// codice_fiscale_F2) or to take the birth data from the present code
// (dich().codice_fiscale.EstraiDati). Closing it chooses nothing.
#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vel {

class codice_fiscale_F1 : public QDialog {
    Q_OBJECT
public:
    explicit codice_fiscale_F1(QWidget *parent = nullptr);

    // The events, callable as the controls raise them.
    void Bconferma_Click();
    void bannulla_Click();

    QLineEdit *txtOld = nullptr;
    QRadioButton *Option1 = nullptr;
    QRadioButton *Option2 = nullptr;
    QPushButton *Bconferma = nullptr;
    QPushButton *bannulla = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};

// Opens the chooser modally over parent; what was chosen is left in
// dich().codice_fiscale (EstraiDati, CodiceCalcolato).
void ScegliCodiceFiscale(QWidget *parent);

// A test answer in place of the chooser: sets dich().codice_fiscale as the
// user's choice would. Installs itself on construction and restores the
// previous answer (or the chooser) when destroyed.
class SceltaCodiceFiscaleScriptata {
public:
    explicit SceltaCodiceFiscaleScriptata(std::function<void()> risposta);
    ~SceltaCodiceFiscaleScriptata();
    SceltaCodiceFiscaleScriptata(const SceltaCodiceFiscaleScriptata &) = delete;
    SceltaCodiceFiscaleScriptata &operator=(const SceltaCodiceFiscaleScriptata &) = delete;

    void rispondi(std::function<void()> risposta) { risposta_ = std::move(risposta); }

private:
    friend void ScegliCodiceFiscale(QWidget *);
    std::function<void()> risposta_;
    SceltaCodiceFiscaleScriptata *precedente_ = nullptr;
};

} // namespace vel
