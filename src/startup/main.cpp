// The program: the start-up sequence, then the main window's message loop.
#include "common/applicazione.h"
#include "startup/avvio.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    // Qt warns when this is missing; give it a private folder of the user's.
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        const std::string dir = "/tmp/runtime-" + std::to_string(getuid());
        mkdir(dir.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 0);
    }
    vel::Applicazione app(argc, argv);
    app.setApplicationName("VEL");
    if (!vel::startup::Main())
        return 1;
    return app.exec();
}
