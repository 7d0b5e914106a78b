#pragma once
// "Controllo di massa Anagrafiche": would have the outside list-check
// program (VORN) check every customer of the current agency in one run.
// No window or command opens it; it is kept complete and tested.
//
// VORN's folder comes from VORN's own configuration file,
// <CartellaPC>/SYSTEM/FSYSVRN.DLL: items separated by commas or line ends,
// the third being the folder, scrambled with the ChiaveCartellaLista key.
// The program is that folder's "vorn", started with an argument vector
// and waited for.
#include <QDialog>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QLabel;

namespace vel {

class FVorn : public QDialog {
    Q_OBJECT
public:
    explicit FVorn(QWidget *parent = nullptr);

    static inline const char *TitoloMessaggi = "Controllo Liste Antiterrorismo";

    // The items of a configuration file (Windows-1252 bytes, returned as
    // they are): separated by commas or line ends, blanks before an item
    // skipped, an item in double quotes without its quotes (it may hold
    // commas).
    static std::vector<std::string> LeggiVoci(std::string_view testo);

    // <CartellaPC>/SYSTEM/FSYSVRN.DLL.
    static std::string FileConfigurazione();

    // VORN's folder: the third item of the configuration file,
    // unscrambled, as UTF-8. A missing file says that VORN is not
    // installed, an unreadable one that it is not valid; both give nothing.
    static std::optional<std::string> CartellaVorn();

    // The attachments root handed to VORN, by edition: "M" the program
    // folder's ALLEGATI/OP<agency>/, "S" \\<server>\N3Allegati\OP<agency>\.
    // An agency code that cannot stand in a path throws.
    static std::string RadiceAllegati();

    // The argument vectors: the program, then the parameter text VORN reads
    // (agency code, connection, "ANAPO", attachments root, VAT number,
    // agency name and town; or agency code and one name).
    static std::vector<std::string> ComandoControlloMassa(const std::string &cartella);
    static std::vector<std::string> ComandoCercaDiretto(const std::string &cartella, const std::string &nome);

    // "Esegui Controllo": checks every customer, then closes the dialog.
    void Esegui();
    // Checks one name, then closes the dialog.
    void CercaDiretto(std::string &Nome);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Runs VORN and waits; true when it could be started.
    bool avvia(const std::vector<std::string> &argv);

    bool centrata_ = false;
};

} // namespace vel
