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

    // Loads the agency defaults, once per run, from "ENTRA":
    //  1. no agency is current;
    //  2. no agency at all and a sibling program's database folder holding a
    //     file: the utilities window "FUTILE" is offered (when it is
    //     registered); afterwards an agency that its import made current
    //     (dich().CodAgenzia) is loaded in full, else the defaults alone;
    //  3. exactly one agency: it becomes current with its bounds and the
    //     default positions of its risk tables (RendiAgenziaCorrente);
    //  4. otherwise no agency is current and the bounds and positions take
    //     their defaults.
    // Database errors go to the caller.
    void CaricaDefault();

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
