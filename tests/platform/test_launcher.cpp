// Programs started without waiting are reaped: none lingers as a zombie.
#include "platform/launcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

using namespace vel;

namespace {

// Children of this process that have ended but were not collected.
int zombieChildren()
{
    int count = 0;
    for (const auto &entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;
        // pid (comm) state ppid ...; comm may hold blanks and brackets
        const auto close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        long ppid = 0;
        rest >> state >> ppid;
        if (ppid == getpid() && state == 'Z')
            ++count;
    }
    return count;
}

} // namespace

TEST(Launcher, StartedProgramsAreReaped)
{
    const LaunchResult r = Launcher::instance().start({"true"});
    ASSERT_TRUE(r.started) << r.error;
    bool clean = false;
    for (int i = 0; i < 200 && !clean; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        clean = zombieChildren() == 0;
    }
    EXPECT_TRUE(clean);
}

TEST(Launcher, RunAndWaitReportsExitStatusAndMissingPrograms)
{
    EXPECT_EQ(Launcher::instance().runAndWait({"sh", "-c", "exit 3"}).exitCode, 3);
    const LaunchResult missing = Launcher::instance().runAndWait({"/nonexistent/program"});
    EXPECT_FALSE(missing.started);
    EXPECT_FALSE(Launcher::instance().start({}).started);
}
