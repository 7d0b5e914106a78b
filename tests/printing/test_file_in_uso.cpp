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

[[noreturn]] void controlliMentreUnAltroApre(const std::string &file, int aperture)
{
    const pid_t altro = ::fork();
    if (altro == 0) {
        // Only async-signal-safe calls in the forked copy.
        for (int i = 0; i < aperture; ++i) {
            const int fd = ::open(file.c_str(), O_RDONLY);
            if (fd >= 0)
                ::close(fd);
        }
        ::_exit(0);
    }
    if (altro < 0)
        fine(file, 2);
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int stato = 0;
    long controlli = 0;
    while (::waitpid(altro, &stato, WNOHANG) == 0) {
        vel::ContestoStampa::FileInUso(file);
        ++controlli;
        if (std::chrono::steady_clock::now() > limite) {
            ::kill(altro, SIGKILL);
            ::waitpid(altro, &stato, 0);
            fine(file, 3);
        }
    }
    if (!WIFEXITED(stato) || WEXITSTATUS(stato) != 0 || controlli < 100)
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
    EXPECT_EXIT(controlliMentreUnAltroApre(file, 200000), ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace veltest
