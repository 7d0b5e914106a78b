// The profile-file reader, the program folder with its case-insensitive path
// resolution, and the settings that replace Windows folders, the maker's
// addresses and the built-in keys.
#include "platform/settings.h"

#include "platform/cp1252.h"

#include <QString>

#include <array>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace vel {

namespace {

// The profile reader drops blanks and tabs around names and values.
std::string_view trimBlanks(std::string_view s)
{
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Section and key names compare without regard to case, also for accented
// letters of the code page.
std::string foldName(std::string_view cp1252Bytes)
{
    return QString::fromStdString(cp1252::toUtf8(trimBlanks(cp1252Bytes))).toCaseFolded().toStdString();
}

std::optional<fs::path> g_programFolder;

fs::path executableFolder()
{
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && exe.has_parent_path())
        return exe.parent_path();
    return fs::current_path(ec);
}

std::vector<std::string> splitRelative(std::string_view relative)
{
    std::vector<std::string> parts;
    std::string cur;
    for (char c : relative) {
        if (c == '/' || c == '\\') {
            if (!cur.empty() && cur != ".")
                parts.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    if (!cur.empty() && cur != ".")
        parts.push_back(cur);
    return parts;
}

struct SettingInfo {
    Setting setting;
    const char *name;
    const char *defaultValue;   // nullptr: the program folder
};

// One row per setting: the name used in the file and the environment, and
// the documented default.
constexpr std::array<SettingInfo, 19> kSettings{{
    {Setting::PUBLIC, "PUBLIC", nullptr},
    {Setting::PROGRAMDATA, "PROGRAMDATA", nullptr},
    {Setting::ProgramFiles, "ProgramFiles", ""},
    {Setting::APPDATA, "APPDATA", nullptr},
    {Setting::WINDIR, "WINDIR", nullptr},
    {Setting::UrlAggiornamenti, "UrlAggiornamenti", ""},
    {Setting::UrlTutorial, "UrlTutorial", ""},
    {Setting::UrlAssistenzaRemota, "UrlAssistenzaRemota", ""},
    {Setting::MailAssistenza, "MailAssistenza", ""},
    {Setting::MailCommerciale, "MailCommerciale", ""},
    {Setting::Telefono, "Telefono", ""},
    {Setting::PasswordAmministratore, "PasswordAmministratore", "QUERCETOBALZIN"},
    {Setting::PasswordMaster, "PasswordMaster", "!?"},
    {Setting::ChiavePasswordProgramma, "ChiavePasswordProgramma", "11"},
    {Setting::ChiavePasswordOperatore, "ChiavePasswordOperatore", "13"},
    {Setting::ChiaveCartellaLista, "ChiaveCartellaLista", "17"},
    {Setting::CicloSalva, "CicloSalva", "6"},   // the largest shift that keeps "ù" (249) below 256
    {Setting::ProgrammaLista, "ProgrammaLista", nullptr},
    {Setting::VirtualStore, "VirtualStore", ""},
}};

const SettingInfo &info(Setting s)
{
    for (const auto &i : kSettings) {
        if (i.setting == s)
            return i;
    }
    return kSettings.front(); // unreachable: every enumerator has a row
}

std::optional<int> toInt(std::string_view text)
{
    text = trimBlanks(text);
    if (text.empty())
        return std::nullopt;
    int value = 0;
    bool negative = false;
    std::size_t i = 0;
    if (text[0] == '-' || text[0] == '+') {
        negative = text[0] == '-';
        i = 1;
    }
    if (i == text.size())
        return std::nullopt;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        if (value > 100000000)
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

// The settings file, read again only when it changed: some settings are
// asked for once per line of a long loop (the backup scrambler's cycle).
const IniFile &cachedSettingsFile()
{
    struct Cache {
        fs::path path;
        std::uintmax_t size = 0;
        fs::file_time_type time{};
        bool valid = false;
        IniFile ini;
    };
    static thread_local Cache cache;
    const fs::path file = configFile();
    std::error_code ec1, ec2;
    const auto size = fs::file_size(file, ec1);
    const auto time = fs::last_write_time(file, ec2);
    if (ec1 || ec2) {
        cache = Cache{};
        return cache.ini; // no file: every key reads empty
    }
    // File times are coarse: a file changed within the last two seconds may
    // have changed again without a new time, so it is read again.
    const bool recent = fs::file_time_type::clock::now() - time < std::chrono::seconds(2);
    if (!cache.valid || recent || cache.path != file || cache.size != size || cache.time != time) {
        cache.ini = IniFile::load(file);
        cache.path = file;
        cache.size = size;
        cache.time = time;
        cache.valid = true;
    }
    return cache.ini;
}

// The value from the file or the environment; empty when neither has one.
std::string configuredValue(Setting s)
{
    const SettingInfo &i = info(s);
    std::string v = cachedSettingsFile().value(SettingsSection, i.name);
    if (!v.empty())
        return v;
    if (const char *env = std::getenv(i.name))
        return env;
    return {};
}

} // namespace

// ---- IniFile ----------------------------------------------------------------

IniFile IniFile::load(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return {};
    std::ostringstream buf;
    buf << in.rdbuf();
    return parse(buf.str());
}

IniFile IniFile::parse(std::string_view bytes)
{
    IniFile ini;
    std::map<std::string, std::string> *current = nullptr;
    std::size_t pos = 0;
    while (pos <= bytes.size()) {
        std::size_t end = bytes.find('\n', pos);
        if (end == std::string_view::npos)
            end = bytes.size();
        std::string_view line = trimBlanks(bytes.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line.front() == ';')
            continue;
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            const std::string_view name =
                line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
            current = &ini.sections_[foldName(name)];
            continue;
        }
        if (!current)
            continue; // keys before the first section belong to none
        const std::size_t eq = line.find('=');
        std::string key = foldName(eq == std::string_view::npos ? line : line.substr(0, eq));
        std::string_view value = eq == std::string_view::npos ? std::string_view{} : trimBlanks(line.substr(eq + 1));
        // one pair of matching quotes around the value is dropped
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')
            && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        // the reader's buffer holds 127 characters (bytes of the code page)
        if (value.size() > MaxValueLength)
            value = value.substr(0, MaxValueLength);
        // the first occurrence of a key wins
        current->emplace(std::move(key), cp1252::toUtf8(value));
    }
    return ini;
}

bool IniFile::has(std::string_view section, std::string_view key) const
{
    const auto s = sections_.find(foldName(cp1252::fromUtf8(section)));
    if (s == sections_.end())
        return false;
    return s->second.count(foldName(cp1252::fromUtf8(key))) != 0;
}

std::string IniFile::value(std::string_view section, std::string_view key, std::string_view defaultValue) const
{
    const auto s = sections_.find(foldName(cp1252::fromUtf8(section)));
    if (s != sections_.end()) {
        const auto k = s->second.find(foldName(cp1252::fromUtf8(key)));
        if (k != s->second.end())
            return k->second;
    }
    return std::string(defaultValue);
}

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, const fs::path &file)
{
    return IniFile::load(file).value(section, key, defaultValue);
}

// ---- Program folder and paths -------------------------------------------------

fs::path programFolder()
{
    if (g_programFolder)
        return *g_programFolder;
    if (const char *home = std::getenv("VEL_HOME"); home && *home)
        return fs::path(home);
    return executableFolder();
}

void setProgramFolder(const fs::path &folder)
{
    if (folder.empty())
        g_programFolder.reset();
    else
        g_programFolder = folder;
}

fs::path resolvePath(const fs::path &root, std::string_view relative)
{
    fs::path result = root;
    bool onDisk = true; // false once a part was not found: the rest keeps its spelling
    for (const std::string &part : splitRelative(relative)) {
        if (part == "..") {
            result /= part;
            continue;
        }
        std::error_code ec;
        fs::path exact = result / part;
        if (!onDisk || fs::exists(fs::symlink_status(exact, ec))) {
            result = std::move(exact);
            continue;
        }
        const QString wanted = QString::fromStdString(part);
        std::optional<fs::path> match;
        for (fs::directory_iterator it(result, ec), end; !ec && it != end; it.increment(ec)) {
            const QString name = QString::fromStdString(it->path().filename().string());
            if (name.compare(wanted, Qt::CaseInsensitive) == 0) {
                // several spellings of one name: take the first in name order
                if (!match || it->path().filename() < match->filename())
                    match = it->path();
            }
        }
        if (match) {
            result = *match;
        } else {
            result = std::move(exact);
            onDisk = false;
        }
    }
    return result;
}

fs::path programPath(std::string_view relative)
{
    return resolvePath(programFolder(), relative);
}

bool isInside(const fs::path &root, const fs::path &path)
{
    std::error_code ec;
    fs::path r = fs::weakly_canonical(fs::absolute(root, ec), ec);
    if (ec)
        return false;
    fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
    if (ec)
        return false;
    r = r.lexically_normal();
    p = p.lexically_normal();
    auto ri = r.begin();
    auto pi = p.begin();
    for (; ri != r.end(); ++ri, ++pi) {
        if (ri->empty())
            continue; // the trailing "" of a root given with a final slash
        if (pi == p.end() || *pi != *ri)
            return false;
    }
    return true;
}

fs::path configFile()
{
    return programPath("configurazione.ini");
}

// ---- Settings -------------------------------------------------------------------

std::string_view settingName(Setting s)
{
    return info(s).name;
}

std::string settingDefault(Setting s)
{
    const SettingInfo &i = info(s);
    if (i.defaultValue)
        return i.defaultValue;
    if (s == Setting::ProgrammaLista)
        return programPath("VORN/vorn").string();
    return programFolder().string();
}

std::string setting(Setting s)
{
    std::string v = configuredValue(s);
    return v.empty() ? settingDefault(s) : v;
}

bool settingConfigured(Setting s)
{
    return !configuredValue(s).empty();
}

int settingInt(Setting s)
{
    if (auto v = toInt(setting(s)))
        return *v;
    return toInt(settingDefault(s)).value_or(0);
}

} // namespace vel
