// The profile-file reader, the program folder with its case-insensitive path
// resolution, and the settings that replace Windows folders, the maker's
// addresses and the built-in keys.
#include "platform/settings.h"

#include "platform/cp1252.h"
#include "platform/file_lock.h"

#include <QString>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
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

// Section and key names (UTF-8) compare without regard to case, also for
// accented letters.
std::string foldName(std::string_view utf8)
{
    return QString::fromStdString(std::string(trimBlanks(utf8))).toCaseFolded().toStdString();
}

// The mark an editor puts at the head of a file it saves as UTF-8.
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// How a profile file's bytes are text: cp1252, or UTF-8 after the mark.
struct Encoding {
    bool utf8 = false;
    std::string text(std::string_view bytes) const { return utf8 ? std::string(bytes) : cp1252::toUtf8(bytes); }
    std::string bytes(std::string_view text) const { return utf8 ? std::string(text) : cp1252::fromUtf8(text); }
};

// The encoding of a file's bytes; a leading mark is taken off `bytes`.
Encoding takeMark(std::string_view &bytes)
{
    if (bytes.substr(0, kUtf8Mark.size()) != kUtf8Mark)
        return {};
    bytes.remove_prefix(kUtf8Mark.size());
    return {true};
}

// The keys the program takes up to a length of their own.
struct ValueLimit {
    const char *section;
    const char *key;
    std::size_t characters;
};
constexpr ValueLimit kValueLimits[] = {{"opzioni", "StrConn", 300}, {"opzioni", "PCDirF", 150}};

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
    const char *defaultValue;   // nullptr: a folder (settingDefault)
};

// One row per setting: the name used in the file and the environment, and
// the documented default.
constexpr std::array<SettingInfo, 19> kSettings{{
    {Setting::PUBLIC, "PUBLIC", nullptr},
    {Setting::PROGRAMDATA, "PROGRAMDATA", nullptr},
    {Setting::ProgramFiles, "ProgramFiles", nullptr},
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
    const Encoding encoding = takeMark(bytes);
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
            current = &ini.sections_[foldName(encoding.text(name))];
            continue;
        }
        if (!current)
            continue; // keys before the first section belong to none
        const std::size_t eq = line.find('=');
        std::string key = foldName(encoding.text(eq == std::string_view::npos ? line : line.substr(0, eq)));
        std::string_view value = eq == std::string_view::npos ? std::string_view{} : trimBlanks(line.substr(eq + 1));
        // one pair of matching quotes around the value is dropped
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')
            && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        // the first occurrence of a key wins
        current->emplace(std::move(key), encoding.text(value));
    }
    return ini;
}

bool IniFile::has(std::string_view section, std::string_view key) const
{
    const auto s = sections_.find(foldName(section));
    if (s == sections_.end())
        return false;
    return s->second.count(foldName(key)) != 0;
}

std::string IniFile::value(std::string_view section, std::string_view key, std::string_view defaultValue) const
{
    const auto s = sections_.find(foldName(section));
    if (s != sections_.end()) {
        const auto k = s->second.find(foldName(key));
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

std::string profileValueRefused(std::string_view section, std::string_view key, std::string_view value)
{
    std::size_t characters = 0;
    for (std::size_t i = 0; i < value.size(); ++characters) {
        char32_t cp = 0;
        const std::size_t n = cp1252::decodeUtf8(value, i, cp);
        if (n == 0) {
            ++i; // a byte that begins no character counts as one
            continue;
        }
        if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F))
            return "contiene un carattere di controllo (codice " + std::to_string(cp) + ") in posizione " +
                   std::to_string(characters + 1);
        i += n;
    }
    for (const ValueLimit &l : kValueLimits) {
        if (characters > l.characters && foldName(section) == foldName(l.section) && foldName(key) == foldName(l.key))
            return "è di " + std::to_string(characters) + " caratteri: il massimo è " + std::to_string(l.characters);
    }
    return {};
}

// ---- Writing profile files -------------------------------------------------------

namespace {

struct ProfileLine {
    std::string content;   // the bytes before the line's end
    std::string ending;    // "\r\n", "\n", or "" for a last line without one
};

std::vector<ProfileLine> splitLines(std::string_view bytes)
{
    std::vector<ProfileLine> lines;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::size_t nl = bytes.find('\n', pos);
        if (nl == std::string_view::npos) {
            lines.push_back({std::string(bytes.substr(pos)), ""});
            break;
        }
        if (nl > pos && bytes[nl - 1] == '\r')
            lines.push_back({std::string(bytes.substr(pos, nl - 1 - pos)), "\r\n"});
        else
            lines.push_back({std::string(bytes.substr(pos, nl - pos)), "\n"});
        pos = nl + 1;
    }
    return lines;
}

// The line end most lines of the file have; CR LF on a tie, as the profile
// files of the program's origin are written.
std::string usualEnding(const std::vector<ProfileLine> &lines)
{
    std::size_t crlf = 0, lf = 0;
    for (const ProfileLine &l : lines) {
        if (l.ending == "\r\n")
            ++crlf;
        else if (l.ending == "\n")
            ++lf;
    }
    return lf > crlf ? "\n" : "\r\n";
}

// The refusals read in the user's words: the print window, for one, tells
// why it did not keep a page setting with the text of the refusal.
void checkEntry(const ProfileEntry &e, const std::string &section, const std::string &key, const std::string &value)
{
    const auto hasBreak = [](const std::string &s) { return s.find_first_of("\r\n") != std::string::npos; };
    if (hasBreak(section) || hasBreak(key))
        throw std::invalid_argument("il nome \"" + e.section + "\" / \"" + e.key +
                                    "\" va a capo e non sta in una riga del file di impostazioni");
    if (trimBlanks(section).empty() || section.find(']') != std::string::npos)
        throw std::invalid_argument("\"" + e.section + "\" non è un nome di sezione del file di impostazioni");
    const std::string_view k = trimBlanks(key);
    if (k.empty() || key.find('=') != std::string::npos || k.front() == '[' || k.front() == ';')
        throw std::invalid_argument("\"" + e.key + "\" non è un nome di chiave del file di impostazioni");
    const std::string named = "il valore di \"" + e.key + "\" della sezione \"" + e.section + "\" ";
    // What the program would not take when it reads the value is not written.
    if (const std::string why = profileValueRefused(e.section, e.key, e.value); !why.empty())
        throw std::invalid_argument(named + why);
    // The reader drops blanks and one pair of quotes around a value.
    const bool quoted = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                        value.back() == value.front();
    if (trimBlanks(value).size() != value.size() || quoted)
        throw std::invalid_argument(named + "comincia o finisce con uno spazio o è tra virgolette, che alla "
                                            "lettura andrebbero persi");
}

void applyEntry(std::vector<ProfileLine> &lines, const ProfileEntry &e, const Encoding &encoding)
{
    const std::string section = encoding.bytes(e.section);
    const std::string key = encoding.bytes(e.key);
    const std::string value = encoding.bytes(e.value);
    checkEntry(e, section, key, value);
    // As the file will hold them (a letter cp1252 lacks is written "?").
    const std::string wantedSection = foldName(encoding.text(section));
    const std::string wantedKey = foldName(encoding.text(key));

    // The profile reader's view of each line (IniFile::parse).
    std::optional<std::string> current;
    std::optional<std::size_t> lastOfSection;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view t = trimBlanks(lines[i].content);
        if (t.empty())
            continue;
        if (t.front() == '[') {
            const std::size_t close = t.find(']');
            current = foldName(
                encoding.text(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1)));
            if (*current == wantedSection)
                lastOfSection = i;
            continue;
        }
        if (!current || *current != wantedSection)
            continue;
        lastOfSection = i;
        if (t.front() == ';')
            continue;
        const std::size_t eq = t.find('=');
        if (foldName(encoding.text(eq == std::string_view::npos ? t : t.substr(0, eq))) != wantedKey)
            continue;
        // The key's line keeps its layout up to the old value: the key's
        // spelling, "=" and the blanks after it.
        std::string &c = lines[i].content;
        const std::size_t at = c.find('=');
        if (at == std::string::npos) {
            c = c.substr(0, c.find_last_not_of(" \t\r") + 1) + "=" + value;
        } else {
            std::size_t from = at + 1;
            while (from < c.size() && (c[from] == ' ' || c[from] == '\t'))
                ++from;
            c = c.substr(0, from) + value;
        }
        return;
    }
    const std::string ending = usualEnding(lines);
    if (lastOfSection) {
        if (lines[*lastOfSection].ending.empty())
            lines[*lastOfSection].ending = ending;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*lastOfSection) + 1, ProfileLine{key + "=" + value, ending});
        return;
    }
    if (!lines.empty()) {
        if (lines.back().ending.empty())
            lines.back().ending = ending;
        if (!trimBlanks(lines.back().content).empty())
            lines.push_back({"", ending});
    }
    lines.push_back({"[" + section + "]", ending});
    lines.push_back({key + "=" + value, ending});
}

// Why a file operation on the settings file failed, in the user's words.
std::string writeFailure(int err, const fs::path &file)
{
    const std::string folder = file.parent_path().string();
    switch (err) {
    case ENOSPC:
    case EDQUOT:
        return "il disco che contiene la cartella " + folder + " è pieno";
    case EFBIG:
        return "il file " + file.string() + " supererebbe la dimensione consentita";
    case EROFS:
        return "la cartella " + folder + " è su un disco di sola lettura";
    case EACCES:
    case EPERM:
        return "manca il permesso di scrivere nella cartella " + folder;
    case ENOENT:
    case ENOTDIR:
        return "la cartella " + folder + " non esiste";
    case ELOOP:
        return "il collegamento " + file.string() + " rimanda a sé stesso";
    default:
        return "il file " + file.string() + " non si può scrivere (" +
               std::error_code(err, std::generic_category()).message() + ")";
    }
}

std::string readOnlyFile(const fs::path &file)
{
    return "il file " + file.string() + " è di sola lettura";
}

// A file the program must not rewrite: without any write permission (also
// for the superuser, who could write it anyway), or not writable by us.
bool isReadOnly(const fs::path &file, const struct stat &st)
{
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return true;
    return ::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES;
}

// The file a chain of symbolic links ends at (which may not exist yet).
fs::path linkTarget(fs::path p)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return p;
        std::error_code ec;
        const fs::path to = fs::read_symlink(p, ec);
        if (ec)
            throw ProfileWriteError(writeFailure(ec.value(), p));
        p = to.is_absolute() ? to : p.parent_path() / to;
    }
    throw ProfileWriteError(writeFailure(ELOOP, p));
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int get() const { return fd_; }
    void reset(int fd = -1)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }
    // Closes it and answers the error of the close (0 when none).
    int close()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd >= 0 && ::close(fd) != 0 ? errno : 0;
    }

private:
    int fd_;
};

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// How long a writer waits for another program that holds the file: as long
// as the database waits for another user.
constexpr std::chrono::milliseconds kLockWait{5000};

// Removes what writers killed before their rename left beside `target`.
// Only while the caller holds the lock of the file as it now is: no writer
// is then between its temporary file and its rename.
void removeWritersTemporaries(const fs::path &target)
{
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const std::string name = target.filename().string();
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        std::error_code e2;
        if (isWritersTemporary(entry, name) && fs::is_regular_file(fs::symlink_status(it->path(), e2)))
            ::unlink(it->path().c_str());
    }
}

std::string readAll(int fd, const fs::path &file)
{
    std::string bytes;
    char buf[65536];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd, buf, sizeof buf, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw ProfileWriteError("il file " + file.string() + " non si può leggere (" +
                                    std::error_code(errno, std::generic_category()).message() + ")");
        if (n == 0)
            return bytes;
        bytes.append(buf, static_cast<std::size_t>(n));
        at += n;
    }
}

// Writes every byte; answers the error, 0 when all went.
int writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

} // namespace

bool isWritersTemporary(const std::string &name, const std::string &target)
{
    const std::string prefix = "." + target + ".";
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

std::string withProfileValues(std::string_view bytes, const std::vector<ProfileEntry> &entries)
{
    std::string_view text = bytes;
    const Encoding encoding = takeMark(text);
    std::vector<ProfileLine> lines = splitLines(text);
    for (const ProfileEntry &e : entries)
        applyEntry(lines, e, encoding);
    std::string out(bytes.substr(0, bytes.size() - text.size()));
    out.reserve(bytes.size() + 64 * entries.size());
    for (const ProfileLine &l : lines)
        out += l.content + l.ending;
    return out;
}

void WritePrivateProfileStrings(const std::vector<ProfileEntry> &entries, const fs::path &file)
{
    if (entries.empty())
        return;
    withProfileValues({}, entries); // a name or value no line can hold is refused before anything happens
    const fs::path target = linkTarget(file);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");

    // Lock the file itself. Writers replace it by a rename, so a waiter may
    // get the lock of a file that is no longer there: it then tries again
    // on the file that took its place.
    FileDescriptor locked;
    bool created = false;
    struct stat st {};
    const auto until = std::chrono::steady_clock::now() + kLockWait;
    for (int attempt = 0;; ++attempt) {
        if (attempt == 1000)
            throw ProfileWriteError("il file " + target.string() + " è riscritto di continuo da altri programmi");
        struct stat before {};
        const bool exists = ::stat(target.c_str(), &before) == 0;
        if (exists && !S_ISREG(before.st_mode))
            throw ProfileWriteError(target.string() + " non è un file");
        if (exists && isReadOnly(target, before))
            throw ProfileWriteError(readOnlyFile(target));
        const int fd = exists ? ::open(target.c_str(), O_RDWR | O_CLOEXEC)
                              : ::open(target.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            const int err = errno;
            if ((exists && err == ENOENT) || (!exists && err == EEXIST))
                continue; // replaced or created meanwhile
            if (exists && err == EACCES)
                throw ProfileWriteError(readOnlyFile(target));
            throw ProfileWriteError(writeFailure(err, target));
        }
        locked.reset(fd);
        created = !exists;
        if (const int err = lockUntil(fd, until)) {
            if (created)
                ::unlink(target.c_str());
            if (err == EWOULDBLOCK)
                throw ProfileWriteError("il file " + target.string() +
                                        " è tenuto occupato da un altro programma che lo sta scrivendo");
            throw ProfileWriteError("il file " + target.string() + " non si può riservare per la scrittura (" +
                                    std::error_code(err, std::generic_category()).message() + ")");
        }
        struct stat now {};
        if (::fstat(fd, &st) == 0 && ::stat(target.c_str(), &now) == 0 && sameFile(st, now))
            break;
        locked.reset();
    }
    // A file this call created is taken away again when nothing was written
    // into it (another writer that waited for it finds it gone and tries again).
    bool done = false;
    struct Cleanup {
        const fs::path &target;
        const bool &created;
        const bool &done;
        ~Cleanup()
        {
            if (created && !done)
                ::unlink(target.c_str());
        }
    } cleanup{target, created, done};

    if (isReadOnly(target, st))
        throw ProfileWriteError(readOnlyFile(target));
    removeWritersTemporaries(target);
    const std::string old = readAll(locked.get(), target);
    const std::string bytes = withProfileValues(old, entries);
    if (bytes == old && !created) {
        done = true;
        return;
    }

    std::string temporary = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    FileDescriptor out(::mkostemp(temporary.data(), O_CLOEXEC));
    if (out.get() < 0)
        throw ProfileWriteError(writeFailure(errno, target));
    const auto fail = [&](int err) {
        out.reset();
        ::unlink(temporary.c_str());
        throw ProfileWriteError(writeFailure(err, target));
    };
    if (::fchmod(out.get(), st.st_mode & 07777) != 0)
        fail(errno);
    // The owner stays when allowed (the superuser writing a user's file).
    struct stat mine {};
    if (::fstat(out.get(), &mine) == 0 && (mine.st_uid != st.st_uid || mine.st_gid != st.st_gid) &&
        ::fchown(out.get(), st.st_uid, st.st_gid) != 0) {
        // not allowed: the file becomes ours, with the same permissions
    }
    if (const int err = writeAll(out.get(), bytes))
        fail(err);
    if (::fsync(out.get()) != 0)
        fail(errno);
    if (const int err = out.close()) {
        ::unlink(temporary.c_str());
        throw ProfileWriteError(writeFailure(err, target));
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int err = errno;
        ::unlink(temporary.c_str());
        throw ProfileWriteError(writeFailure(err, target));
    }
    done = true;
    // The rename itself reaches the disk with the folder.
    if (FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); dir.get() >= 0)
        ::fsync(dir.get());
}

void removeProfileLeftovers(const fs::path &file)
{
    fs::path target;
    try {
        target = linkTarget(file);
    } catch (const ProfileWriteError &) {
        return;
    }
    for (int attempt = 0; attempt < 10; ++attempt) {
        FileDescriptor fd(::open(target.c_str(), O_RDONLY | O_CLOEXEC));
        if (fd.get() < 0)
            return; // no file, no writer at work on it
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
            return; // a writer at work: its temporary file is its own
        struct stat mine {}, now {};
        if (::fstat(fd.get(), &mine) == 0 && ::stat(target.c_str(), &now) == 0 && sameFile(mine, now)) {
            removeWritersTemporaries(target);
            return;
        }
        // replaced meanwhile: the lock of the new file is the one that counts
    }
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
    if (s == Setting::ProgramFiles) {
        // The folder above, however the program folder is spelt ("vel/", "./vel").
        std::error_code ec;
        fs::path folder = fs::absolute(programFolder(), ec).lexically_normal();
        if (!folder.has_filename())
            folder = folder.parent_path();
        return folder.parent_path().string();
    }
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
