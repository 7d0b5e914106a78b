#pragma once
// Another program holding the lock (flock) of a file, as the program of
// another workstation does while it moves attachment folders
// (CartelleAllegati.lock) or writes the settings file: a child process that
// locks the file, says so, and keeps the lock until the test lets it go
// (or the test ends; at most 60 seconds).
//
//   BloccoAltrui altro(programFolder() / "CartelleAllegati.lock");
//   ASSERT_TRUE(altro.preso());
//   ... what the user meets while the other program holds it ...
//   altro.rilascia();
//
// The child does nothing but open, lock, write, read and exit, so it may be
// forked from a test process that runs threads. Make it while this process
// holds no lock of the file itself.
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <signal.h>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace veltest {

class BloccoAltrui {
public:
    explicit BloccoAltrui(const std::filesystem::path &file)
    {
        const std::string percorso = file.string();
        int pronto[2], via[2];
        if (::pipe2(pronto, O_CLOEXEC) != 0)
            return;
        if (::pipe2(via, O_CLOEXEC) != 0) {
            ::close(pronto[0]);
            ::close(pronto[1]);
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(pronto[0]);
            ::close(via[1]);
            ::alarm(60);
            int fd = ::open(percorso.c_str(), O_RDWR | O_CREAT, 0644);
            if (fd < 0)
                fd = ::open(percorso.c_str(), O_RDONLY);
            if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
                ::_exit(1);
            char c = 'x';
            if (::write(pronto[1], &c, 1) != 1)
                ::_exit(1);
            while (::read(via[0], &c, 1) < 0 && errno == EINTR) {
            }
            ::_exit(0);
        }
        ::close(pronto[1]);
        ::close(via[0]);
        via_ = via[1];
        if (pid_ > 0) {
            char c = 0;
            ssize_t n;
            while ((n = ::read(pronto[0], &c, 1)) < 0 && errno == EINTR) {
            }
            preso_ = n == 1;
        }
        ::close(pronto[0]);
    }
    BloccoAltrui(const BloccoAltrui &) = delete;
    BloccoAltrui &operator=(const BloccoAltrui &) = delete;
    ~BloccoAltrui() { rilascia(); }

    // The other program holds the lock.
    bool preso() const { return preso_; }

    // The other program lets go and ends.
    void rilascia()
    {
        if (via_ >= 0) {
            const char c = 'x';
            [[maybe_unused]] const ssize_t n = ::write(via_, &c, 1);
            ::close(via_);
            via_ = -1;
        }
        if (pid_ > 0) {
            int stato = 0;
            while (::waitpid(pid_, &stato, 0) < 0 && errno == EINTR) {
            }
            pid_ = 0;
        }
        preso_ = false;
    }

private:
    pid_t pid_ = 0;
    int via_ = -1;
    bool preso_ = false;
};

} // namespace veltest
