#pragma once
// Procedures that touch the operating system rather than the database:
// folders, the shared folder, the maker's pages and mailbox, the user name.
//
// Nothing here runs a shell or a command file: folders are made and copied
// with std::filesystem, pages and mail open through the Launcher, and no
// program is ever downloaded.
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/settings.h"

namespace vel::Miscellanea {

// Name of the maker's shared folder under the public profile.
inline constexpr const char *NomeCartellaComune = "DORVPALVENKODA";

// <PUBLIC>/DORVPALVENKODA: the shared folder.
std::string CartellaComune();

// Creates a folder with its missing parents; reports nothing (a folder that
// cannot be made is simply missing afterwards).
void CreaPercorso(const std::string &percorso);

// The text before the last "\" or "/" of the path ("" when there is none),
// and with cartella false the text after it (the whole path when there is
// none or the only one is the first character).
std::string DividiPercorso(std::string_view percorso, bool cartella);
std::string CartellaPadre(std::string_view percorso);

// True when the path names an existing file (not a folder).
bool EsisteFile(const std::string &percorso);

// True when the path names a folder holding at least one file that is not
// hidden (a name starting with ".").
bool cartellaConFile(const std::filesystem::path &cartella);

// A folder command (create, copy), carried out directly with std::filesystem.
struct Comando {
    enum class Tipo { MD, XCOPY };
    Tipo tipo = Tipo::MD;
    std::string percorso;      // MD: the folder; XCOPY: the source folder
    std::string destinazione;  // XCOPY: the target folder

    // "MD" & the folder between double quotes: the folder with its parents.
    static Comando MD(std::string cartella);
    // "XCOPY" old "/s" new: the files and subfolders of old copied into new.
    static Comando XCOPY(std::string da, std::string a);
    // The command as a line of text, as the error boxes show it.
    std::string testo() const;
};

// Carry out a command. A failure shows "Err FAI: " & the description (Fai)
// or "Err FAI: " & the command line & " " & the description (FaiComando)
// and gives false.
bool Fai(const Comando &comando);
bool FaiComando(const Comando &comando);

// Creates a folder unless it exists. A failure shows the description, "in VEL.Miscellanea.CreaDir ", the path and
// "at line 106" in a warning box titled "Application Error".
void CreaDir(const std::string &percorso);

// Once per start: when the shared folder is missing it is created and the
// folder of the same name under PROGRAMDATA, when there is one, is copied
// into it.
void MigraCartellaComune();

// The remote-assistance command: asks for confirmation, then opens the
// configured remote-assistance page.
void AssistenzaRemota();

// Opens the guide <program folder>/Help/<nomeFile> in the desktop's viewer.
// When the guide is not installed, or no viewer opens it, an information box
// says so and names the file; nothing is thrown.
void ApriGuida(const std::string &nomeFile);
inline constexpr const char *ManualeProgramma = "VEL - Manuale.pdf";
inline constexpr const char *GuidaPep = "PEP.pdf"; // who is a politically exposed person

// Tells the user that an address setting is empty.
void AvvisoNonConfigurato(Setting s);

// Appends a line to the log while the log is switched on ("1"); nothing
// switches it on.
void ScriviLog(const std::string &testo);
extern std::string LogAttivo;
extern std::string FileLog;

} // namespace vel::Miscellanea

namespace vel {
struct LaunchResult;
}

namespace vel::DORV_BASE {

// Opens a new mail to the address with the subject
// "RICHIESTA ASSISTENZA Utente VEL: " & utente, in the desktop's mail
// program. A failure shows "Errore Creazione Email: " & the description.
void RichiestaAssistenza(const std::string &indirizzo, const std::string &utente);

// Why the mail program did not open a new mail (what the mail commands
// say after "Errore Creazione Email: "): the reason the opener could not
// start, or its exit code. The commands tell it however late the opener
// gives up.
std::string motivoPosta(const LaunchResult &r);

// The mailto: address of a new mail (recipient and subject encoded).
std::string IndirizzoMail(const std::string &destinatario, const std::string &oggetto);

// Opens a web address, folder or file with the desktop's default program.
// Throws ErroreNumerato 53 when it cannot be opened; returns 1. An opener
// that gives up after its grace period shows the same error then.
int Esegui(const std::string &destinazione);

// The name of the logged-on user (at most 31 characters).
std::string NomeUtente();

} // namespace vel::DORV_BASE
