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

// An opening made by Launcher::open that may still be under way: a thread
// of its own asks the desktop which program opens the file, starts the
// opener, waits for it (so it never lingers as a zombie) and records how it
// ended.
struct AperturaInCorso;

struct LaunchResult {
    bool started = false;   // the program could be started at all
    int exitCode = -1;      // its exit status (run-and-wait; open once settled)
    std::string error;      // why it could not be started
    // Set by Launcher::open: the opening, which may still be under way. Its
    // outcome is learnt by EsitoApertura / SeguiAperture / SeguiApertura;
    // until then started reads true and exitCode 0.
    std::shared_ptr<AperturaInCorso> inCorso = nullptr;
};

// An opening that did not open: its place among the openings of its run,
// and how it ended.
struct AperturaNonRiuscita {
    std::size_t indice = 0;
    LaunchResult esito;
};

// Told with the openings of one run that did not open, in their order.
using AvvisoAperture = std::function<void(const std::vector<AperturaNonRiuscita> &nonRiuscite)>;

// Follows the openings of one run, made side by side by Launcher::open (any
// other result is taken as it is), and tells `nonRiuscite` once, with every
// opening of the run that did not open. Each opening is awaited until its
// opener ends or its grace period (counted from the opener's start) is
// over, the openings side by side, keeping the windows painted and their
// timers running meanwhile (what the user types or clicks waits for the
// end). When by then every opening has ended, the failures are told before
// this returns. Otherwise the window is given back and the openers still
// running are watched together: the run's failures, those already known
// among them, are told on the windows' thread (never while another opening
// is being awaited) once every opener of the run has ended or is taken to
// stay, having run longer than the slowest failure of its run by the
// launcher's `stay` (a viewer kept in the foreground). An opener that keeps
// running, that ends with success, or that is ended by a signal (the user
// closing a viewer) is never a failure; one taken to stay that fails after
// all is told by itself. Nothing is told when every opening opened. Called
// off the windows' thread, or with no application, what has failed by the
// end of the wait is told then, and nothing later.
void SeguiAperture(const std::vector<LaunchResult> &aperture, AvvisoAperture nonRiuscite);

// One opening: its outcome once its opener ended or its grace period is
// over (the windows painted meanwhile), and `seFallisceDopo` told on the
// windows' thread with the outcome should it fail after it was given back
// as opened.
LaunchResult EsitoApertura(const LaunchResult &r, std::function<void(const LaunchResult &)> seFallisceDopo);

// Follows an opening without waiting for it: `seFallisce` is told with its
// outcome when it did not open, at once when that is known already (the
// opener could not start), else on the windows' thread whenever it is
// known (no program registered, or the opener exits with a failure). For
// an opening made in the middle of other work that must not wait for it.
void SeguiApertura(const LaunchResult &r, std::function<void(const LaunchResult &)> seFallisce);

// Why an opening was not opened, as a plain Italian clause for the user
// ("" when it was): no program installed or registered for that kind of
// file (xdg-open's code 3, also given at once without starting anything), a
// missing opener, a file that is gone (2), or a program that failed (any
// other code). Reads an outcome as EsitoApertura / SeguiAperture give it.
std::string MotivoApertura(const LaunchResult &esito);

class Launcher {
public:
    // The programs the launcher uses, how long an opening is awaited
    // before the window is given back (an opener failing after that is
    // told later), and how much longer than the slowest failure of its run
    // an opener still running must run to be taken for a viewer that stays
    // (until then the run's failures wait for it); tests name stand-ins.
    struct Options {
        std::string opener = "xdg-open";     // opens a file, folder or address
        std::string mimeQuery = "xdg-mime";  // names the default program of a kind of file
        std::chrono::milliseconds grace{2000};
        std::chrono::milliseconds stay{1500};
    };

    Launcher() = default;
    explicit Launcher(Options options) : options_(std::move(options)) {}
    virtual ~Launcher() = default;

    // Opens a file, folder or web address with the desktop's default
    // application (the opener) and returns at once, whatever the opener
    // does: it may run the viewer in the foreground until the user closes
    // it. For an existing file or folder the desktop is asked first, off
    // the windows' thread, which program opens its kind (the mime query):
    // when it names none, or one whose .desktop file is gone, nothing is
    // started and the outcome says so (not started, exitCode 3); when the
    // query cannot tell, the opener decides. The openings under way
    // together (a print run's documents) share the desktop's answers: it
    // is asked once for the files of one extension. How the opening went
    // is learnt through EsitoApertura / SeguiAperture / SeguiApertura; for
    // an address or a path that does not exist, a failure to start the
    // opener is in the result at once.
    virtual LaunchResult open(const std::string &target);

    // Whether the desktop has a program registered for folders (the mime
    // query names one whose .desktop file exists): only then is opening a
    // folder worth offering. Asked off the windows' thread, which go on
    // painting meanwhile.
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
