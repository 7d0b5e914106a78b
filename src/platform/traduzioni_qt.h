#pragma once
// Qt's own windows in Italian, whatever the system's language: the file
// dialogs (Qt's "Stampa su file..." among them), the print and page set-up
// dialogs, the context menus and the standard buttons.
//
// Three things make them Italian, and installaItaliano() does all three once
// per application:
//   * Debian's catalogue of Qt's texts (qtbase_it, qt6-translations-l10n),
//     and a translator of ours for the texts it leaves in English (a
//     folder's type "Folder", the print dialog's double-sided printing and
//     page ranges);
//   * the default locale Italian: the file types a file dialog shows come
//     from the MIME database in the language of the default locale;
//   * every file dialog, Qt's own included, shows its sizes and dates the
//     Italian way (Qt writes them in the system's locale, which a translator
//     cannot change) with its column headers whole (dialoghi_file.h).
// Qt's native dialogs, which follow the desktop's language, are not used.
namespace vel::traduzioniQt {

// Everything above; false when Debian's catalogue is not installed (its
// texts then stay in English, the rest is done all the same).
bool installaItaliano();

// Only our translator of the texts Qt's catalogue leaves out (idempotent).
void installaTraduzioniMancanti();

// The English text of Qt's that our translator gives in Italian in the
// context named, "" when it gives none (for tests).
const char *traduzione(const char *contesto, const char *testo);

} // namespace vel::traduzioniQt
