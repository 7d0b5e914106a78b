#pragma once
// An exclusive lock of a file that another program may hold: waited for a
// bounded time, never for ever.
#include <chrono>
#include <functional>

namespace vel {

// Takes an exclusive flock of fd, trying again until `until`: 0 once taken,
// EWOULDBLOCK when another program held it all along, else the error.
// `pause` runs between tries (a short sleep when none is given).
int lockUntil(int fd, std::chrono::steady_clock::time_point until, const std::function<void()> &pause = {});

} // namespace vel
