#pragma once
// The program folder, the settings file and the settings that stand in for
// Windows folders, the maker's addresses and the built-in keys.
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

// ---- Profile (INI) files ------------------------------------------------
//
// Read with the classic profile reader's rules: section and key names ignore
// case; a missing file, section or key reads as the default; a value is read
// whole, however long; blanks around names and values are dropped, as are
// one pair of enclosing double or single quotes. File bytes are cp1252; a
// file that begins with the UTF-8 byte-order mark (as editors save a file
// as UTF-8) is UTF-8, the mark no part of its first line. Names are asked
// for, and values come back, as UTF-8.
class IniFile {
public:
    IniFile() = default;
    static IniFile load(const std::filesystem::path &file);   // missing file: empty
    static IniFile parse(std::string_view bytes);

    bool has(std::string_view section, std::string_view key) const;
    std::string value(std::string_view section, std::string_view key,
                      std::string_view defaultValue = {}) const;

private:
    // lower-case section -> lower-case key -> value (UTF-8)
    std::map<std::string, std::map<std::string, std::string>> sections_;
};

// One value from a profile file (the file is read at every call).
std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue,
                                    const std::filesystem::path &file);

// Why the program does not take a value of a profile key (UTF-8): it holds
// a control character (a code below 32, 127, or 128 to 159; a tab too: a
// driver stops reading a connection string at a NUL, and an invisible
// character makes a name or a folder that matches nothing), or it is longer
// than the key's own limit ("opzioni": "StrConn" 300 characters, "PCDirF"
// 150; no other key has one; names without regard to case). The words that
// follow "il valore di <key>", without a final full stop: "contiene un
// carattere di controllo (codice 0) in posizione 42", "è di 320 caratteri:
// il massimo è 300". Empty when the value is taken.
std::string profileValueRefused(std::string_view section, std::string_view key, std::string_view value);

// ---- Writing profile files ------------------------------------------------

// One key to write (UTF-8; the file gets its cp1252 bytes).
struct ProfileEntry {
    std::string section;
    std::string key;
    std::string value;
};

// Why a profile file was not written: one Italian sentence naming the file
// or its folder and the cause ("il file … è di sola lettura", "il disco che
// contiene la cartella … è pieno"), without a final full stop.
class ProfileWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file's bytes with the entries written in, as the profile reader will
// find them: a key present in its section (the first occurrence, section
// and key names without regard to case) keeps its line, its spelling, "="
// and the blanks after it, and takes the new value; a missing key goes after the last line of
// the section that is not blank; a missing section goes at the end of the
// file, after a blank line. Every other byte stays as it was, each line
// keeping its own ending; a new line ends as most lines of the file do
// (CR LF when they are as many, or the file has none); the new text is
// cp1252, or UTF-8 in a file that begins with the byte-order mark. Throws
// std::invalid_argument, with one Italian sentence as ProfileWriteError
// has, for a name that a profile line cannot hold (a line break; "=" or an
// empty key; "]" in a section name) and for a value the reader would not
// give back as it is (blanks or quotes around it) or that the program does
// not take (profileValueRefused).
std::string withProfileValues(std::string_view bytes, const std::vector<ProfileEntry> &entries);

// Writes the entries into a profile file, safe against other programs
// writing it at the same time and against failures:
//   * the file is locked (flock on the file itself; a waiter that finds the
//     file replaced meanwhile locks the new one), then read and changed
//     inside the lock; a writer waits for another at most 5 s, then gives
//     up (ProfileWriteError: the file is kept busy by another program);
//   * the new bytes go to a temporary file of a unique name beside it,
//     which gets the old file's permissions (and owner where allowed), is
//     flushed to the disk and renamed over it; the folder is flushed too;
//   * a symbolic link is written through: its target is replaced, the link
//     stays a link;
//   * a file without write permission is not rewritten;
//   * a missing file is created.
// Nothing is written when the bytes would not change. On failure
// ProfileWriteError says why, and the file is as it was, with no temporary
// file left beside it. The temporary files of writers that were killed
// before their rename (".configurazione.ini.XXXXXX") are removed once the
// lock is held, when no writer can be at work on them.
void WritePrivateProfileStrings(const std::vector<ProfileEntry> &entries, const std::filesystem::path &file);

// True when `name` is a temporary file a writer makes beside the file named
// `target`: "." + target + "." and the six letters or digits mkstemp puts in
// place of XXXXXX.
bool isWritersTemporary(const std::string &name, const std::string &target);

// Removes the temporary files killed writers left beside the profile file
// (the names WritePrivateProfileStrings gives them, nothing else), when no
// other program holds the file's lock; else leaves them. For the start.
// Never throws.
void removeProfileLeftovers(const std::filesystem::path &file);

// ---- The program folder -------------------------------------------------

// VEL_HOME when set, else the executable's folder (else the current folder).
std::filesystem::path programFolder();
// Replaces the program folder (tests); an empty path goes back to the rule above.
void setProgramFolder(const std::filesystem::path &folder);

// A path under the program folder from a relative spelling such as
// "stampe/AF.pdf" or "\stampe\AF.pdf" (either slash). Each part that does not
// exist with the exact spelling is matched case-insensitively against what is
// on disk; parts that match nothing keep their spelling.
std::filesystem::path programPath(std::string_view relative);

// The same resolution under any root folder.
std::filesystem::path resolvePath(const std::filesystem::path &root, std::string_view relative);

// True when path (after resolving "." and "..", lexically and through
// existing symbolic links) stays inside root (or is root itself).
bool isInside(const std::filesystem::path &root, const std::filesystem::path &path);

// "configurazione.ini" in the program folder.
std::filesystem::path configFile();

// ---- Settings -----------------------------------------------------------
//
// Each setting is read from configurazione.ini, section "impostazioni", then
// from the environment variable of the same name, then takes its default.
enum class Setting {
    // Windows folders and variables. Defaults: the program folder, except
    // ProgramFiles: the folder that holds the program folder, where sibling
    // programs are installed side by side.
    PUBLIC,         // the public profile: parent of the shared folder
    PROGRAMDATA,    // where a missing shared folder is copied from (MigraCartellaComune)
    ProgramFiles,   // where the sibling programs are installed
    APPDATA,        // the roaming profile (the virtual-store folder comes from it)
    WINDIR,         // the Windows folder
    // The maker's addresses. No default: an empty one is "not configured".
    UrlAggiornamenti,      // update page
    UrlTutorial,           // tutorial-video page
    UrlAssistenzaRemota,   // remote-assistance page
    MailAssistenza,        // support mailbox
    MailCommerciale,       // sales mailbox
    Telefono,              // telephone number
    // Built-in passwords and keys.
    PasswordAmministratore,   // administrator password when TABELLE has no "SEC" row
    PasswordMaster,           // value accepted in place of the administrator password
    ChiavePasswordProgramma,  // scrambler key of the program password
    ChiavePasswordOperatore,  // scrambler key of the operator passwords
    ChiaveCartellaLista,      // scrambler key of the list-check program's folder
    CicloSalva,               // cycle length of the backup-line scrambler
    // The outside list-check program (default <program folder>/VORN/vorn).
    ProgrammaLista,
    // The folder the utilities window's "Virtual Store" command opens. No
    // default: without one the command says that there is none.
    VirtualStore,
};

inline constexpr const char *SettingsSection = "impostazioni";

// The setting's name (the INI key and the environment variable).
std::string_view settingName(Setting s);
// The value: INI, then environment, then default. Never cached, so a test
// may change the file or the environment between calls.
std::string setting(Setting s);
// The documented default.
std::string settingDefault(Setting s);
// The value read as an integer (the keys and the cycle length); a value that
// is no integer gives the default's.
int settingInt(Setting s);
// True when the value came from the INI file or the environment.
bool settingConfigured(Setting s);

} // namespace vel
