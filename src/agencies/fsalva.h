#pragma once
// FSalva, "Salvataggio/Ripristino": writes the current agency's backup file
// (dich().ModoSalva "S") or puts a backup file back into the database
// ("R"). The file format and the restore itself live in agencies/backup.h.
//
// A restore shows the agency found in the file and asks before anything is
// deleted; it then writes the safety backup "BFRR_..." into the program
// folder and replaces the agency's rows in one transaction, the attachment
// folders following the rows (backup.h). The buttons stay disabled while it
// runs. A failure is reported with its line and cause, and the database is
// left as it was. The end message says which folders were set apart or
// brought back, and names both folders where one could not go back.
#include "platform/dialoghi_file.h"

#include <QDialog>

#include <functional>
#include <string>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace vel {

class FSalva : public QDialog {
    Q_OBJECT
public:
    explicit FSalva(QWidget *parent = nullptr);

    // The file dialog's request (platform/dialoghi_file.h); tests answer
    // it with dialoghiFile::SceltaFileScriptata.
    using RichiestaFile = dialoghiFile::RichiestaFile;
    // The folder the next file dialog opens in (see RichiestaFile), and
    // forgetting the one used last.
    static std::string cartellaProposta();
    static void dimenticaCartella();

    // The events and procedures, callable as the controls raise them.
    void Bconferma_Click();
    void BANNULLA_Click();
    void DimmiIlNome();
    // The window's own values: the backup file, today as "yyyymmdd" and the
    // field separator of the file.
    std::string FileSalva;
    std::string DataSalva;
    std::string SepSalva;

    // Backs up the agency into FileSalva; false (and the user told)
    // when it failed.
    bool CreaBackup(const std::string &codice);
    // Reads the chosen file's first line; false (and the user told) when the
    // file is not a usable backup.
    bool ControllaFile();
    // Asks, writes the safety backup and restores; false when it did not
    // run to the end (the user was told why).
    bool Ripristina();

    // Controls, named as the window's objectNames.
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *Label5 = nullptr;
    QLabel *PERC = nullptr;
    QCheckBox *Crip = nullptr;
    QCheckBox *sWEB = nullptr;
    QPushButton *Bconferma = nullptr;
    QPushButton *BANNULLA = nullptr;
    QProgressBar *PBar1 = nullptr;

    static inline const char *Domanda =
        "Confermi il ripristino di questo archivio? Se presenti, i dati dell'operatore saranno SOSTITUITI";

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void Avanzamento(long righe);
    // Grows the window to what its shown labels need at its width.
    void adattaAltezza();

    std::string cartelle_;     // what the last restore did to the attachment folders
    std::string codiceFile_;   // the agency of the file chosen for a restore
    std::string ragioneFile_;
    char separatoreFile_ = '\xA6';
    bool cifratoFile_ = false;
    bool inCorso_ = false;
    bool centrata_ = false;
};

// Registers "FSalva" with the main window's dialog registry (a name that
// already has a window keeps it).
void RegistraFinestreSalvataggio();

} // namespace vel
