#pragma once
// A launcher for tests: it records every file it is asked to open and every
// program it is asked to run. Opening always answers `esito`; programs get
// `esito` too, unless `eseguiDavvero` is set, in which case they really run
// (for the stub programs some tests start). Whether a program is registered
// for folders answers `apreCartelle`, and each question is counted.
#include "platform/launcher.h"

#include <string>
#include <vector>

namespace veltest {

class LauncherRegistratore : public vel::Launcher {
public:
    explicit LauncherRegistratore(bool eseguiDavvero = false) : eseguiDavvero(eseguiDavvero) {}

    vel::LaunchResult open(const std::string &target) override
    {
        aperti.push_back(target);
        return esito;
    }
    bool canOpenFolders() override
    {
        ++domandeCartelle;
        return apreCartelle;
    }
    vel::LaunchResult runAndWait(const std::vector<std::string> &argv) override
    {
        eseguiti.push_back(argv);
        return eseguiDavvero ? vel::Launcher::runAndWait(argv) : esito;
    }
    vel::LaunchResult start(const std::vector<std::string> &argv) override
    {
        eseguiti.push_back(argv);
        return eseguiDavvero ? vel::Launcher::start(argv) : esito;
    }

    std::vector<std::string> aperti;
    std::vector<std::vector<std::string>> eseguiti;
    vel::LaunchResult esito{true, 0, {}};
    bool eseguiDavvero;
    bool apreCartelle = true;
    int domandeCartelle = 0;
};

} // namespace veltest
