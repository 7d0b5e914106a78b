#pragma once
// F9ANA, "DETTAGLIO ANAGRAFICA": the modal dialog in which one customer of
// the current agency is shown, entered, validated and saved. Opened on the
// customer named by dich().AnaCod, or, when that is empty, on a new
// customer that is stored at once (so that its code is held from the first
// moment). Several instances may be open one over another (the look-ups of
// signatory and owners can make a new customer); each keeps its own state.
//
// The customer, or what a new one shows, is read whole with the risk lists
// before any of it is shown, and a new customer is stored only then. When
// it cannot be read the dialog stays empty, the user is told once that it
// is and to close it and open it again, and its save writes nothing.
//
// Enter (in any control) and the save buttons validate, save and close;
// Esc closes without saving. A new customer closed without ever being
// saved by the user is removed again and hands nothing back: the selected
// customer is left empty. dich().FormAttivo reads "F9ANA" while the dialog
// is open and gets its previous value back when it closes.
#include <QDialog>

#include <string>

class QKeyEvent;

namespace vel {

class EditorAnagrafica;

class F9ANA : public QDialog {
    Q_OBJECT
public:
    explicit F9ANA(QWidget *parent = nullptr);
    ~F9ANA() override;

    EditorAnagrafica *editor() const { return editor_; }

    // The members of the window.
    bool Dettaglio();
    void NuovoRec();
    void Registra();
    void controlla();
    // Validate; when valid, save and close. Returns whether it closed.
    bool Salva();
    // The size rule: no narrower than the design size.
    void Dimensiona();

    // Design size in pixels (15135 x 6150 twips).
    static constexpr int Larghezza = 15135 / 15;
    static constexpr int Altezza = 6150 / 15;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void done(int r) override;

private:
    void anomalie();

    EditorAnagrafica *editor_ = nullptr;
    std::string formPrecedente_;
    // The blank record stored for a new customer, until the user saves it.
    bool nuovoNonSalvato_ = false;
    bool chiuso_ = false;
};

} // namespace vel
