// A file's lock waited for a bounded time.
#include "platform/file_lock.h"

#include <cerrno>
#include <sys/file.h>
#include <thread>

namespace vel {

// Only a busy lock is waited out. Any other error returns at once, and a busy lock past `until`
// returns EWOULDBLOCK. An interruption (EINTR) retries straight away, without a pause or a
// deadline check.
int lockUntil(int fd, std::chrono::steady_clock::time_point until, const std::function<void()> &pause)
{
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return 0;
        const int err = errno;
        if (err == EINTR)
            continue;
        if (err != EWOULDBLOCK || std::chrono::steady_clock::now() >= until)
            return err;
        if (pause)
            pause();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace vel
