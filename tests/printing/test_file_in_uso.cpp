// The in-use test of a document while another process keeps opening and
// closing the same file, as a viewer or a second workstation printing the
// same document does: the test must answer every time and never end the
// program.
#include "printing/contesto_stampa.h"
#include "support/cartella_temporanea.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace veltest {
namespace {

// Runs in its own process (the death-test child), so that a signal ending
// it shows as a failed exit instead of taking the whole test binary down.
// Exits 0 when every check answered and the other process did its opens.
[[noreturn]] void fine(const std::string &file, int codice)
{
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(file).parent_path(), ec);
    std::exit(codice);
}

[[noreturn]] void controlliMentreUnAltroApre(const std::string &file, long controlliVoluti)
{
    // The other process opens the file over and over until this one has
    // made its checks and closes the pipe: the two always overlap, however
    // slow either runs (a loaded machine, a sanitizer build).
    int tubo[2];
    if (::pipe(tubo) != 0)
        fine(file, 2);
    const pid_t altro = ::fork();
    if (altro == 0) {
        // Only async-signal-safe calls in the forked copy.
        ::close(tubo[1]);
        ::fcntl(tubo[0], F_SETFL, O_NONBLOCK);
        for (long i = 0;; ++i) {
            const int fd = ::open(file.c_str(), O_RDONLY);
            if (fd >= 0)
                ::close(fd);
            char c;
            if (i % 64 == 0 && ::read(tubo[0], &c, 1) == 0)
                ::_exit(0);
        }
    }
    ::close(tubo[0]);
    if (altro < 0)
        fine(file, 2);
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int stato = 0;
    for (long controlli = 0; controlli < controlliVoluti; ++controlli) {
        vel::ContestoStampa::FileInUso(file);
        if (::waitpid(altro, &stato, WNOHANG) != 0)
            fine(file, 4);  // the other process ended before the checks did
        if (std::chrono::steady_clock::now() > limite) {
            ::kill(altro, SIGKILL);
            ::waitpid(altro, &stato, 0);
            fine(file, 3);
        }
    }
    ::close(tubo[1]);
    ::waitpid(altro, &stato, 0);
    if (!WIFEXITED(stato) || WEXITSTATUS(stato) != 0)
        fine(file, 4);
    // Once the other process is gone the file is free again.
    fine(file, vel::ContestoStampa::FileInUso(file) ? 5 : 0);
}

TEST(FileInUsoConcorrente, AnotherProcessOpeningTheFileNeverEndsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CartellaTemporanea cartella{"vel-in-uso"};
    const std::string file = (cartella.percorso() / "VENDITAAPPARTAMENTOVIAROMA-DPF ROSSIMARIO.PDF").string();
    std::ofstream(file) << "%PDF-1.4\n";
    EXPECT_EXIT(controlliMentreUnAltroApre(file, 2000), ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace veltest
