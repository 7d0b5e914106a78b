#pragma once
// Starting outside programs. No shell is ever involved: every program gets
// an argument vector, so no name, path or text can change what runs.
#include <string>
#include <vector>

namespace vel {

struct LaunchResult {
    bool started = false;   // the program could be started at all
    int exitCode = -1;      // its exit status (run-and-wait only)
    std::string error;      // why it could not be started
};

// Why a file or folder handed to Launcher::open was not opened, as a plain
// Italian clause for the user ("" when it was opened): a missing opener, no
// program installed for that kind of file (xdg-open's code 3), a file that
// is gone (2), or a program that failed (any other code).
std::string MotivoApertura(const LaunchResult &r);

class Launcher {
public:
    virtual ~Launcher() = default;

    // Opens a file, folder or web address with the desktop's default
    // application (xdg-open) and returns at once.
    virtual LaunchResult open(const std::string &target);

    // Starts a program with its argument vector (argv[0] is the program)
    // and waits for it to end.
    virtual LaunchResult runAndWait(const std::vector<std::string> &argv);

    // Starts a program with its argument vector and returns at once.
    virtual LaunchResult start(const std::vector<std::string> &argv);

    // The launcher the program uses; tests install a recording one.
    static Launcher &instance();
    static void setInstance(Launcher *launcher); // nullptr restores the real one
};

} // namespace vel
