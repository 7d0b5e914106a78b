#pragma once
// FAllegati, "Allegati": the files kept in the attachment folder of one
// customer or one operation (common/cartelle_allegati.h). The user adds a
// file (a copy; a file of the same name is never overwritten), removes one,
// opens one, or opens the folder in the desktop's file manager.
//
// What the window shows is decided when it opens, from the shared state:
//   * dich().AllegatiCod set (the operations window's party buttons): that
//     customer of the current agency, titled with dich().AllegatiNome;
//   * else the archive window in use: the operation shown by the operations
//     window (its VistaOperazioni) or the customer shown by the customer
//     list window (its VistaCliente), found from the window the dialog
//     opens over (mainwindow/finestre.h).
// With no customer or operation to show, or with codes that could lead
// outside the attachments root, it does not open and says why. Either way
// dich().AllegatiCod and AllegatiNome are emptied: a preset serves one
// opening.
//
// Files open, and the folder opens, through the Launcher, never waiting on
// the program that shows them; file-system and launcher failures are
// reported to the user. The open-folder button shows only where a program
// is registered for folders.
#include <QDialog>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

class QKeyEvent;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace vel {

class VistaCliente;
class VistaOperazioni;

class FAllegati : public QDialog {
    Q_OBJECT
public:
    // The folder the window works on and the title it shows above the list.
    struct Destinazione {
        std::string titolo;             // "Anagrafica 000001 ROSSI MARIO"
        std::filesystem::path cartella; // under dich().DirAllegati
    };

    // Works out the folder and title from the shared state and the views
    // (see above); nothing, with the reason in `motivo`, when there is none
    // to show. The first reads the views from the window opened over.
    static std::optional<Destinazione> destinazione(const QWidget *sopra, std::string *motivo = nullptr);
    static std::optional<Destinazione> destinazione(const VistaOperazioni *operazioni, const VistaCliente *cliente,
                                                    std::string *motivo = nullptr);

    // The whole opening: works out the folder, empties the customer preset
    // and shows the window modally; or tells the user why it cannot open.
    // Returns whether the window was shown.
    static bool Apri(QWidget *parent = nullptr);

    FAllegati(const Destinazione &destinazione, QWidget *parent = nullptr);

    // Fills the list with the names of the folder's files (no folders, no
    // hidden files); a missing folder gives an empty list.
    void Riempi();

    // The events, callable as the controls raise them.
    void command1_Click();   // add a file
    void command2_Click();   // remove the selected file
    void command4_Click();   // open the folder
    void command3_Click();   // close
    void LVAll_DblClick();   // open the selected file

    // The folder's path as shown in Label3 (with a trailing separator).
    const std::filesystem::path &cartella() const { return cartella_; }

    // Controls, named as the window's objectNames.
    QLabel *Ltipo = nullptr;
    QLabel *Label1 = nullptr;
    QTreeWidget *LVAll = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QPushButton *command1 = nullptr;
    QPushButton *command2 = nullptr;
    QPushButton *command4 = nullptr;
    QPushButton *command3 = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The name of the selected file, "" when no row is selected.
    std::string selezionato() const;
    // The path of a file of the folder, or nothing when the name would
    // lead outside it.
    std::optional<std::filesystem::path> file(const std::string &nome) const;

    std::filesystem::path cartella_;
    bool centrata_ = false;
};

} // namespace vel
