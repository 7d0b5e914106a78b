#pragma once
// What the comparative benchmarks share: running an outside program (argv
// only, no shell), the peak resident memory of the process, and a clock.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace velbench {

// Runs argv[0] (looked up in PATH) with the given arguments and waits for
// it; stdin/stdout go to the given files when not empty. True when it
// exited with status 0.
inline bool esegui(const std::vector<std::string> &argv, const std::string &ingresso = {},
                   const std::string &uscita = {})
{
    std::vector<char *> a;
    for (const auto &s : argv)
        a.push_back(const_cast<char *>(s.c_str()));
    a.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    if (!ingresso.empty())
        posix_spawn_file_actions_addopen(&fa, 0, ingresso.c_str(), O_RDONLY, 0);
    if (!uscita.empty())
        posix_spawn_file_actions_addopen(&fa, 1, uscita.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, a[0], &fa, nullptr, a.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0)
        return false;
    int stato = 0;
    if (waitpid(pid, &stato, 0) != pid)
        return false;
    return WIFEXITED(stato) && WEXITSTATUS(stato) == 0;
}

// True when the program can be found in PATH.
inline bool disponibile(const std::string &programma)
{
    const char *path = std::getenv("PATH");
    if (!path)
        return false;
    std::string p = path;
    size_t inizio = 0;
    while (inizio <= p.size()) {
        size_t fine = p.find(':', inizio);
        if (fine == std::string::npos)
            fine = p.size();
        const std::string f = p.substr(inizio, fine - inizio) + "/" + programma;
        if (access(f.c_str(), X_OK) == 0)
            return true;
        inizio = fine + 1;
    }
    return false;
}

// A field of /proc/self/status in kilobytes ("VmRSS", "VmHWM"), 0 when
// unreadable.
inline long memoriaKb(const char *campo)
{
    std::ifstream f("/proc/self/status");
    std::string riga;
    const std::string chiave = std::string(campo) + ":";
    while (std::getline(f, riga))
        if (riga.compare(0, chiave.size(), chiave) == 0)
            return std::atol(riga.c_str() + chiave.size());
    return 0;
}

// Starts a new peak: the kernel's high-water mark goes back to the current
// resident size.
inline void azzeraPicco()
{
    if (FILE *f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

inline double secondiDa(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

} // namespace velbench
