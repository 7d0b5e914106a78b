#pragma once
// Another process that holds a file open, as a viewer showing a document
// does: the in-use test must see it.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

extern char **environ;

namespace veltest {

// Another process that holds a file open until it is stopped.
class Detentore {
public:
    explicit Detentore(const std::filesystem::path &file)
    {
        posix_spawn_file_actions_t azioni;
        posix_spawn_file_actions_init(&azioni);
        posix_spawn_file_actions_addopen(&azioni, 3, file.c_str(), O_RDONLY, 0);
        const char *argv[] = {"sleep", "30", nullptr};
        if (posix_spawnp(&pid_, "sleep", &azioni, nullptr, const_cast<char *const *>(argv), environ) != 0)
            pid_ = 0;
        posix_spawn_file_actions_destroy(&azioni);
        const std::filesystem::path fd = "/proc/" + std::to_string(pid_) + "/fd/3";
        for (int i = 0; i < 200 && pid_ && !std::filesystem::exists(fd); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ~Detentore() { ferma(); }
    void ferma()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = 0;
        }
    }
    bool attivo() const { return pid_ > 0; }

private:
    pid_t pid_ = 0;
};

} // namespace veltest
