#pragma once
// Starting outside programs. No shell is ever involved: every program gets
// an argument vector, so no name, path or text can change what runs.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace vel {

// An opener started by Launcher::open that may still be running; a thread
// of its own waits for it (so it never lingers as a zombie) and records how
// it ended.
struct AperturaInCorso;

struct LaunchResult {
    bool started = false;   // the program could be started at all
    int exitCode = -1;      // its exit status (run-and-wait; open once settled)
    std::string error;      // why it could not be started
    // Set by Launcher::open: the opener, which may still be running. Its
    // outcome is learnt by EsitoApertura; until then exitCode reads 0.
    std::shared_ptr<AperturaInCorso> inCorso = nullptr;
};

// The outcome of an opening. For a result of Launcher::open whose opener
// was still running, waits until it ends or its grace period (counted from
// its start) is over, keeping the windows painted and their timers running
// meanwhile (what the user types or clicks waits for the end); an opener
// still running then counts as opened (a viewer that stays in the
// foreground). Any other result is given back as it is.
LaunchResult EsitoApertura(const LaunchResult &r);

// Why a file or folder handed to Launcher::open was not opened, as a plain
// Italian clause for the user ("" when it was opened): a missing opener, no
// program installed for that kind of file (xdg-open's code 3), a file that
// is gone (2), or a program that failed (any other code). Settles the
// result first (EsitoApertura).
std::string MotivoApertura(const LaunchResult &r);

class Launcher {
public:
    // The programs the launcher uses and how long an opening is awaited;
    // tests name stand-ins.
    struct Options {
        std::string opener = "xdg-open";     // opens a file, folder or address
        std::string mimeQuery = "xdg-mime";  // names the default program of a kind of file
        std::chrono::milliseconds grace{2000};
    };

    Launcher() = default;
    explicit Launcher(Options options) : options_(std::move(options)) {}
    virtual ~Launcher() = default;

    // Opens a file, folder or web address with the desktop's default
    // application (the opener) and returns at once, whatever the opener
    // does: it may run the viewer in the foreground until the user closes
    // it. A failure to start the opener is in the result at once; how the
    // opener ended, through EsitoApertura / MotivoApertura, within the
    // grace period.
    virtual LaunchResult open(const std::string &target);

    // Whether the desktop has a program registered for folders (the mime
    // query names one whose .desktop file exists): only then is opening a
    // folder worth offering.
    virtual bool canOpenFolders();

    // Starts a program with its argument vector (argv[0] is the program)
    // and waits for it to end.
    virtual LaunchResult runAndWait(const std::vector<std::string> &argv);

    // Starts a program with its argument vector and returns at once.
    virtual LaunchResult start(const std::vector<std::string> &argv);

    const Options &options() const { return options_; }

    // The launcher the program uses; tests install a recording one.
    static Launcher &instance();
    static void setInstance(Launcher *launcher); // nullptr restores the real one

private:
    Options options_;
};

// Whether a desktop file id ("qpdfview.desktop", "kde4-dolphin.desktop")
// names a file in the applications folders of the XDG data folders
// (XDG_DATA_HOME, else ~/.local/share; XDG_DATA_DIRS, else /usr/local/share
// and /usr/share); a '-' of the id may stand for a subfolder.
bool EsisteDesktopFile(const std::string &id);

} // namespace vel
