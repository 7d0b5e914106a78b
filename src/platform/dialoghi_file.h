#pragma once
// The file dialogs of the program (choosing a backup to write or restore, a
// file to attach). They are Qt's own dialog, with every text in Italian
// whatever the system's language: Qt's catalogue leaves the folders' type
// ("Folder") untranslated, the file types come from the MIME database in the
// language of the default locale, and sizes and dates follow the system
// locale. Here folders are "Cartella", file types are described in Italian,
// sizes and dates are written the Italian way.
#include <QString>

#include <string>

class QFileDialog;
class QWidget;

namespace vel::dialoghiFile {

// The dialog, not yet shown: titolo as its caption, opening in cartella (a
// folder, or a file name proposed in a folder), filtro a Qt filter such as
// "BackUp VEL (*.VEL)" (empty: every file). salva makes it a save dialog.
QFileDialog *crea(QWidget *parent, const QString &titolo, const QString &cartella, const QString &filtro,
                  bool salva);

// The file chosen, or "" when the user cancels. A save dialog never asks
// before overwriting when chiediSovrascrittura is false.
std::string scegliDaAprire(QWidget *parent, const std::string &titolo, const std::string &cartella,
                           const std::string &filtro);
std::string scegliDoveSalvare(QWidget *parent, const std::string &titolo, const std::string &proposta,
                              const std::string &filtro, bool chiediSovrascrittura);

} // namespace vel::dialoghiFile
