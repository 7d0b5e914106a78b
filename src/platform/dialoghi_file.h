#pragma once
// The file dialogs of the program (choosing a backup to write or restore, a
// file to attach). They are Qt's own dialog, with every text in Italian
// whatever the system's language: Qt's catalogue leaves the folders' type
// ("Folder") untranslated, the file types come from the MIME database in the
// language of the default locale, and sizes and dates follow the system
// locale. Here folders are "Cartella", file types are described in Italian,
// sizes and dates are written the Italian way.
//
// Every file choice of a window goes through scegliFile(), whose answer
// tests give with SceltaFileScriptata (as ScriptedMessages does for the
// message boxes).
#include <QString>

#include <functional>
#include <string>
#include <vector>

class QFileDialog;
class QWidget;

namespace vel::dialoghiFile {

// The dialog, not yet shown: titolo as its caption, opening in cartella (a
// folder, or a file name proposed in a folder), filtro a Qt filter such as
// "BackUp VEL (*.VEL)" (empty: every file). salva makes it a save dialog.
QFileDialog *crea(QWidget *parent, const QString &titolo, const QString &cartella, const QString &filtro,
                  bool salva);

// A file dialog made elsewhere (by Qt itself, as the print dialog's
// "Stampa su file...") with the Italian columns of ours: folders, sizes and
// dates written the Italian way, column headers whole. Done once per dialog.
void italianizza(QFileDialog *d);

// From now on every file dialog of the application is made Italian (as
// italianizza) before it is first shown, its column headers whole each time
// it shows. Once per application; the dialogs made by crea() do it.
void italianizzaOgniDialogo();

// The file chosen, or "" when the user cancels. A save dialog never asks
// before overwriting when chiediSovrascrittura is false.
std::string scegliDaAprire(QWidget *parent, const std::string &titolo, const std::string &cartella,
                           const std::string &filtro);
std::string scegliDoveSalvare(QWidget *parent, const std::string &titolo, const std::string &proposta,
                              const std::string &filtro, bool chiediSovrascrittura);

// What a window asks when the user is to choose a file.
struct RichiestaFile {
    bool salva = false;    // a file to write (else one to open)
    std::string titolo;    // the dialog's caption
    // "BackUp VEL (*.VEL)|*.VEL": the dialog shows the part before '|' (a
    // Qt filter as it is); empty: every file.
    std::string filtro;
    std::string nome;      // the name proposed (to write)
    std::string cartella;  // where the dialog opens
    bool chiediSovrascrittura = true; // a file to write that exists
};

// Who answers the file choices.
class SceltaFile {
public:
    virtual ~SceltaFile() = default;
    // The file chosen, "" when cancelled.
    virtual std::string scegli(QWidget *parent, const RichiestaFile &richiesta) = 0;
};

// The file chosen through the chooser in use (the real dialog unless a test
// installed one), "" when cancelled.
std::string scegliFile(QWidget *parent, const RichiestaFile &richiesta);

// The chooser in use; nullptr restores the real dialog.
void impostaSceltaFile(SceltaFile *scelta);

// A test chooser: records every request and answers with `risposta` (a
// function of the request; unset, it cancels). Installs itself on
// construction and restores the previous chooser when destroyed.
class SceltaFileScriptata : public SceltaFile {
public:
    using Risposta = std::function<std::string(const RichiestaFile &richiesta)>;
    explicit SceltaFileScriptata(Risposta risposta = {});
    ~SceltaFileScriptata() override;
    SceltaFileScriptata(const SceltaFileScriptata &) = delete;
    SceltaFileScriptata &operator=(const SceltaFileScriptata &) = delete;

    std::string scegli(QWidget *parent, const RichiestaFile &richiesta) override;

    // Every later request answers with this file ("": cancelled).
    void rispondi(std::string file);
    void rispondi(Risposta risposta) { risposta_ = std::move(risposta); }
    const std::vector<RichiestaFile> &richieste() const { return richieste_; }

private:
    Risposta risposta_;
    std::vector<RichiestaFile> richieste_;
    SceltaFile *precedente_ = nullptr;
};

} // namespace vel::dialoghiFile
