#pragma once
// Starting outside programs. No shell is ever involved: every program gets
// an argument vector, so no name, path or text can change what runs.
#include <chrono>
#include <cstddef>
#include <functional>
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
    // outcome is learnt by EsitoApertura / EsitiApertura; until then
    // exitCode reads 0.
    std::shared_ptr<AperturaInCorso> inCorso = nullptr;
};

// An opening that failed after its outcome had been given back as opened:
// its place among the openings handed to EsitiApertura, and how it ended.
struct AperturaNonRiuscita {
    std::size_t indice = 0;
    LaunchResult esito;
};

// Told on the windows' thread when openings given back as opened end in
// failure later: those of one call come together, once all of them have
// ended or a grace period after the first failed.
using AvvisoAperture = std::function<void(const std::vector<AperturaNonRiuscita> &nonRiuscite)>;

// The outcomes of openings started by Launcher::open (any other result is
// given back as it is), in their order. Each is awaited until its opener
// ends or its grace period (counted from its start) is over, the openings
// side by side, keeping the windows painted and their timers running
// meanwhile (what the user types or clicks waits for the end). An opener
// still running then reads as opened (exitCode 0), whether it is a viewer
// that stays in the foreground or an opener that is slow to give up: it
// keeps being watched, and when it later exits with a failure,
// `seFallisconoDopo` is told on the windows' thread (never while another
// opening is being awaited). An opener that keeps running, that ends with
// success, or that is ended by a signal (the user closing a viewer) is
// never told. Called off the windows' thread, or with no application,
// nothing is told later.
std::vector<LaunchResult> EsitiApertura(const std::vector<LaunchResult> &aperture, AvvisoAperture seFallisconoDopo);

// The same for one opening: its outcome now, and `seFallisceDopo` told with
// the outcome should it fail after it was given back as opened.
LaunchResult EsitoApertura(const LaunchResult &r, std::function<void(const LaunchResult &)> seFallisceDopo);

// Follows an opening without waiting for it: `seFallisce` is told with its
// outcome when it did not open, at once when that is known already (the
// opener could not start, or no program is registered), else on the
// windows' thread whenever the opener exits with a failure. For an opening
// made in the middle of other work that must not wait for it.
void SeguiApertura(const LaunchResult &r, std::function<void(const LaunchResult &)> seFallisce);

// Why an opening was not opened, as a plain Italian clause for the user
// ("" when it was): no program installed or registered for that kind of
// file (xdg-open's code 3, also given at once without starting anything), a
// missing opener, a file that is gone (2), or a program that failed (any
// other code). Reads an outcome as EsitoApertura / EsitiApertura give it.
std::string MotivoApertura(const LaunchResult &esito);

class Launcher {
public:
    // The programs the launcher uses and how long an opening is awaited
    // before the window is given back (an opener failing after that is
    // told later; the others of its run that fail within as long again
    // are told with it); tests name stand-ins.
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
    // it. For a file or folder the desktop is asked first which program
    // opens its kind (the mime query): when it names none, or one whose
    // .desktop file is gone, nothing is started and the result says so at
    // once (not started, exitCode 3); when the query cannot tell, the
    // opener decides. A failure to start the opener is in the result at
    // once; how the opener ended, through EsitoApertura / EsitiApertura.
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
