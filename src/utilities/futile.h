#pragma once
// FUTILE, "Utilità": imports a sibling program's database, switches on the
// one-shot maintenance mode, renumbers the customers and opens the Virtual
// Store folder. The imports and the renumbering live in
// utilities/importazioni.h; this window finds the source, asks, shows the
// row counter and reports.
//
// The sibling programs are sought under the folder of the ProgramFiles
// setting (configurazione.ini, else the environment, else the folder that
// holds the program folder); a setting that names no folder is told when
// the window opens. The Virtual Store folder is the VirtualStore setting.
//
// While an import or the renumbering runs, every button and the close box
// are inert. The source database is opened by each click that imports and
// closed when that click ends, whatever the outcome. After an import the
// agency imported into is the current one, loaded whole; an import that
// does not complete leaves the current agency as it was.
#include <QDialog>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vel {

namespace utilita {
class SorgenteDati;
}

class FUTILE : public QDialog {
    Q_OBJECT
public:
    explicit FUTILE(QWidget *parent = nullptr);
    ~FUTILE() override;

    // ---- Window state (made afresh at every opening) ----
    std::string DirProgrammi;     // where the sibling databases are sought
    bool FonteNuva = false;       // the main button imports from Nuva
    std::string StrConnImport;    // the source database file of the main button
    std::string RischioDefault;   // "|" & DefIndiceB(1) ... "|" & DefIndiceB(8)

    // ---- Controls, named as their objectNames ----
    QLabel *Label1 = nullptr;
    QPushButton *pb1 = nullptr;
    QGroupBox *Frame1 = nullptr;
    QLineEdit *vSO = nullptr;
    QPushButton *IMNUVA = nullptr;
    QPushButton *IMVOND = nullptr;
    QPushButton *IMVONDTOLVE = nullptr;
    QPushButton *PushButton2 = nullptr;
    QLabel *Label2 = nullptr;
    QLineEdit *PERC = nullptr;
    QPushButton *VirtualStore = nullptr;
    QPushButton *PushButton3 = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *PushButton1 = nullptr;

    // ---- Events, callable as the controls raise them ----
    void Label1_Click();
    void pb1_Click();
    void IMNUVA_Click();
    void IMVOND_Click();
    void IMVONDTOLVE_Click();
    void PushButton2_Click();
    void PushButton3_Click();
    void VirtualStore_Click();
    void Command1_Click();

    // True while an import or the renumbering runs.
    bool inCorso() const { return inCorso_; }

    // Run after a completed Nuva import (closes the agencies window) and
    // after the maintenance switch when the operations window is in use
    // (brings it back to its first tab). Set by RegistraFinestreUtilita.
    static void impostaDopoImportNuva(std::function<void()> azione);
    static void impostaManutenzioneOperazioni(std::function<void()> azione);

    static inline const char *CaptionNuva = "Importa Anagrafiche e Registrazioni da NUVA";
    static inline const char *CaptionVondema = "Importa ANAGRAFICHE E REGISTRAZIONI  da VONDEMA_TOLVE";

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void carica();
    // A hidden source button: asks, checks the typed agency and imports.
    void importaDaPulsante(const char *percorso, bool nuva);
    // Opens the source; nullptr (the user told why) when it cannot be read.
    std::unique_ptr<utilita::SorgenteDati> apri(const std::filesystem::path &file);
    // Runs one import into the agency; true when it completed.
    bool importa(bool nuva, const std::string &agenzia, utilita::SorgenteDati &sorgente);
    void mostraContatore(long n, long totale);
    void blocca(bool si);

    bool inCorso_ = false;
    bool centrata_ = false;
};

} // namespace vel
