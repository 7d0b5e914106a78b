#pragma once
// The start page: product title, edition and release, and the one button
// "ENTRA". It fills the main window until the button is pressed, which
// loads the agency defaults (CaricaDefault) and lets the main window show
// its command bars and the first archive window.
#include <QWidget>

#include <filesystem>

class QLabel;
class QPushButton;

namespace vel {

class F0INI : public QWidget {
    Q_OBJECT
public:
    explicit F0INI(QWidget *parent = nullptr);

    static inline const char *Titolo =
        "GESTIONE COMPLETA NORMATIVA ANTIRICICLAGGIO PER AGENZIE IMMOBILIARI";

    QPushButton *CMDENTRA() const { return entra_; }

    // Loads the agency defaults from "ENTRA", reading them whole before the
    // shared state changes:
    //  1. no agency at all and a sibling program's database folder holding a
    //     file: no agency is current and the utilities window "FUTILE" is
    //     offered (when it is registered); afterwards an agency that its
    //     import made current (dich().CodAgenzia) is loaded in full, else
    //     the defaults alone;
    //  2. exactly one agency: it becomes current with its bounds and the
    //     default positions of its risk tables (RendiAgenziaCorrente);
    //  3. otherwise no agency is current and the bounds and positions take
    //     their defaults.
    // When the archive cannot be read the user is told once
    // (LetturaNonRiuscita), the agency and its defaults stay as they were,
    // and the result is false: the start page stays, and the next press of
    // "ENTRA" tries again.
    bool CaricaDefault();

    // The sibling programs' database folders under the ProgramFiles
    // setting; true when one of them holds at least one file.
    static bool EsisteDatabaseGemello();

    // Ends the program at once.
    static void Esci();

signals:
    // "ENTRA" was pressed.
    void entra();

private:
    QPushButton *entra_ = nullptr;
};

} // namespace vel
