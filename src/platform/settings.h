#pragma once
// The program folder, the settings file and the settings that stand in for
// Windows folders, the maker's addresses and the built-in keys.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace vel {

// ---- Profile (INI) files ------------------------------------------------
//
// Read with the classic profile reader's rules: section and key names ignore
// case; a missing file, section or key reads as the default; a value keeps at
// most 127 characters; blanks around names and values are dropped, as are
// one pair of enclosing double or single quotes. File bytes are cp1252, values
// come back as UTF-8.
class IniFile {
public:
    IniFile() = default;
    static IniFile load(const std::filesystem::path &file);   // missing file: empty
    static IniFile parse(std::string_view cp1252Bytes);

    bool has(std::string_view section, std::string_view key) const;
    std::string value(std::string_view section, std::string_view key,
                      std::string_view defaultValue = {}) const;

    static constexpr std::size_t MaxValueLength = 127;

private:
    // lower-case section -> lower-case key -> value (UTF-8)
    std::map<std::string, std::map<std::string, std::string>> sections_;
};

// One value from a profile file (the file is read at every call).
std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue,
                                    const std::filesystem::path &file);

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
    // ProgramFiles, which has none (its users say it cannot be found).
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
