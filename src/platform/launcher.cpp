#include "platform/launcher.h"

#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char **environ;

namespace vel {

namespace {

Launcher g_default;
Launcher *g_current = nullptr;

LaunchResult spawn(const std::vector<std::string> &argv, bool wait, pid_t *outPid = nullptr)
{
    LaunchResult r;
    if (argv.empty() || argv[0].empty()) {
        r.error = "nessun programma indicato";
        return r;
    }
    std::vector<char *> args;
    args.reserve(argv.size() + 1);
    for (const auto &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);

    pid_t pid = 0;
    int rc = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
    if (rc != 0) {
        r.error = std::strerror(rc);
        return r;
    }
    r.started = true;
    if (outPid)
        *outPid = pid;
    if (!wait)
        return r;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            r.error = std::strerror(errno);
            return r;
        }
    }
    if (WIFEXITED(status)) {
        r.exitCode = WEXITSTATUS(status);
        // posix_spawnp reports a missing program through exit status 127
        if (r.exitCode == 127) {
            r.started = false;
            r.error = "programma non trovato: " + argv[0];
        }
    } else {
        r.exitCode = -1;
    }
    return r;
}

} // namespace

std::string MotivoApertura(const LaunchResult &r)
{
    if (!r.started)
        return "sul computer manca il programma di apertura dei file (xdg-open)";
    switch (r.exitCode) {
    case 0:
        return {};
    case 2:
        return "il file non si trova più al suo posto";
    case 3:
        return "sul computer non è installato un programma per questo tipo di file";
    default:
        return "il programma di apertura non è riuscito a completare l'operazione";
    }
}

LaunchResult Launcher::open(const std::string &target)
{
    // xdg-open itself returns quickly; waiting for it reaps the child and
    // lets us report a missing opener.
    return spawn({"xdg-open", target}, true);
}

LaunchResult Launcher::runAndWait(const std::vector<std::string> &argv)
{
    return spawn(argv, true);
}

LaunchResult Launcher::start(const std::vector<std::string> &argv)
{
    pid_t pid = 0;
    LaunchResult r = spawn(argv, false, &pid);
    if (r.started) {
        // Nobody waits for a started program; a small thread collects its
        // exit status so that it does not linger as a zombie.
        std::thread([pid] {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    }
    return r;
}

Launcher &Launcher::instance()
{
    return g_current ? *g_current : g_default;
}

void Launcher::setInstance(Launcher *launcher)
{
    g_current = launcher;
}

} // namespace vel
