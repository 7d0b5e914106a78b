#pragma once
// Helpers for the PDF tests: run the outside PDF tools (qpdf, poppler) with an
// argument vector through posix_spawn, capture what they print, and keep
// temporary folders. Header-only; include it as "pdf/support/pdftools.h".
//
//   pdftest::TempDir dir;                       // removed when it goes out of scope
//   std::string path = dir.file("a.pdf");
//   auto r = pdftest::qpdfCheck(path);          // r.exitCode == 0, r.out, r.err
//   std::string text = pdftest::pdftotext(path);
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <sstream>
#include <string>
#include <vector>

extern char **environ;

namespace pdftest {

struct ToolResult {
    int exitCode = -1;      // -1: the program could not be started or was killed
    std::string out;        // standard output
    std::string err;        // standard error
};

// Runs argv[0] (searched in PATH) with its arguments and waits for it.
inline ToolResult runTool(const std::vector<std::string> &argv)
{
    ToolResult result;
    int outPipe[2];
    int errPipe[2];
    if (pipe(outPipe) != 0)
        return result;
    if (pipe(errPipe) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    posix_spawn_file_actions_addclose(&actions, outPipe[0]);
    posix_spawn_file_actions_addclose(&actions, errPipe[0]);

    std::vector<char *> args;
    for (const auto &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);

    // The tools print numbers; keep them in the C locale whatever LANG says.
    std::vector<std::string> envStore;
    for (char **e = environ; e && *e; ++e) {
        std::string entry = *e;
        if (entry.rfind("LANG=", 0) == 0 || entry.rfind("LC_", 0) == 0)
            continue;
        envStore.push_back(entry);
    }
    envStore.push_back("LC_ALL=C");
    std::vector<char *> env;
    for (auto &e : envStore)
        env.push_back(e.data());
    env.push_back(nullptr);

    pid_t pid = 0;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    close(outPipe[1]);
    close(errPipe[1]);
    if (rc != 0) {
        close(outPipe[0]);
        close(errPipe[0]);
        result.err = std::string("cannot start ") + argv[0] + ": " + std::strerror(rc);
        return result;
    }

    // Read both pipes until they close, so that neither can fill up.
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string *sinks[2] = {&result.out, &result.err};
    int open = 2;
    char buf[65536];
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                sinks[i]->append(buf, size_t(n));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    return result;
}

// qpdf --check: exit code 0 for a clean file (2 on errors, 3 on warnings).
inline ToolResult qpdfCheck(const std::string &path)
{
    return runTool({"qpdf", "--check", path});
}

// The text of a PDF (pdftotext, optionally with extra options such as
// "-layout" or "-bbox"), written to standard output.
inline std::string pdftotext(const std::string &path, std::vector<std::string> options = {})
{
    std::vector<std::string> argv{"pdftotext"};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(path);
    argv.push_back("-");
    return runTool(argv).out;
}

inline ToolResult pdfinfo(const std::string &path)
{
    return runTool({"pdfinfo", path});
}

inline ToolResult pdffonts(const std::string &path)
{
    return runTool({"pdffonts", path});
}

// One entry of what pdfinfo prints ("Title", "Author"...) from its output,
// or from the file; "" when the file has none.
inline std::string infoEntry(const std::string &info, const std::string &name)
{
    const std::string righe = "\n" + info;
    const std::size_t i = righe.find("\n" + name + ":");
    if (i == std::string::npos)
        return {};
    const std::size_t inizio = righe.find_first_not_of(' ', i + name.size() + 2);
    if (inizio == std::string::npos)
        return {};
    return righe.substr(inizio, righe.find('\n', inizio) - inizio);
}
inline std::string pdfinfoEntry(const std::string &path, const std::string &name)
{
    return infoEntry(pdfinfo(path).out, name);
}

// Renders the pages as PNG files named prefix-N.png (pdftoppm -png).
inline ToolResult pdftoppm(const std::string &path, const std::string &prefix, int dpi = 72)
{
    return runTool({"pdftoppm", "-png", "-r", std::to_string(dpi), path, prefix});
}

// One object of a PDF with its stream decoded (qpdf --show-object).
inline std::string qpdfObject(const std::string &path, int object, bool streamData = false)
{
    std::vector<std::string> argv{"qpdf", "--show-object=" + std::to_string(object)};
    if (streamData)
        argv.push_back("--filtered-stream-data");
    argv.push_back(path);
    return runTool(argv).out;
}

inline std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// A temporary folder, removed with its contents when the object ends.
class TempDir {
public:
    TempDir()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vel-pdftest-XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data()))
            path_ = buf.data();
    }
    ~TempDir()
    {
        std::error_code ec;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::string &path() const { return path_; }
    std::string file(const std::string &name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

} // namespace pdftest
