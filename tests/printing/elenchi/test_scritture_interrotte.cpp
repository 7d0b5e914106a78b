// A list write killed midway leaves its temporary file beside the list; the
// next write of that list removes it, but never the file of a writer still
// at work on the same list.
#include "fixture.h"

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char **environ;

using namespace veltest;

namespace {

class ScrittureInterrotte : public ElencoMotori {
protected:
    // The files of the list's folder whose names begin with `inizio`.
    std::vector<std::string> nascosti(const std::string &inizio) const
    {
        std::vector<std::string> r;
        for (const auto &v : std::filesystem::directory_iterator(cartella_->percorso()))
            if (v.path().filename().string().rfind(inizio, 0) == 0)
                r.push_back(v.path().filename().string());
        std::sort(r.begin(), r.end());
        return r;
    }

    void stampa()
    {
        vel::dich().FormAttivo = "F1OPERA";
        vel::FStampa f;
        premi(f, 303);
        EXPECT_EQ(boxes.count(), 0) << boxes.lastText();
        verificaPdf();
        EXPECT_NE(pdftest::pdftotext(pdf_).find("VENDITA APPARTAMENTO"), std::string::npos);
    }
};

TEST_P(ScrittureInterrotte, TheNextWriteRemovesWhatAKilledWriterLeftAndKeepsALiveWritersFile)
{
    // Files of other lists, and a name no writer gives, are never touched.
    const std::vector<std::string> altri = {".altro.pdf.Ab12Cd", ".elenco.pdf.Ab12C", ".elenco.pdf.Ab12Cd.pdf"};
    for (const std::string &n : altri)
        pdftest::writeFile((cartella_->percorso() / n).string(), "altro");

    // Another program writes the same list, a long one, and is still at it
    // when this one writes: its file stays.
    const std::string figlio = VEL_ELENCO_FIGLIO;
    std::vector<std::string> argomenti = {figlio, pdf_, "300000"};
    std::vector<char *> argv;
    for (std::string &s : argomenti)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, figlio.c_str(), nullptr, nullptr, argv.data(), environ), 0);
    struct Uccidi {
        pid_t pid;
        ~Uccidi()
        {
            if (pid > 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        }
    } uccidi{pid};
    std::vector<std::string> suo;
    for (int i = 0; i < 3000; ++i) {
        suo = nascosti(".elenco.pdf.");
        std::erase_if(suo, [&](const std::string &n) {
            return std::find(altri.begin(), altri.end(), n) != altri.end() ||
                   std::filesystem::file_size(cartella_->percorso() / n) == 0;
        });
        if (!suo.empty())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(suo.size(), 1u) << "the other program never began writing";
    stampa();
    ASSERT_EQ(::waitpid(pid, nullptr, WNOHANG), 0) << "the other program finished before it could be killed";
    EXPECT_TRUE(std::filesystem::exists(cartella_->percorso() / suo[0]));

    // Killed midway, it leaves its file behind.
    ::kill(pid, SIGKILL);
    ASSERT_EQ(::waitpid(pid, nullptr, 0), pid);
    uccidi.pid = 0;
    ASSERT_TRUE(std::filesystem::exists(cartella_->percorso() / suo[0]));

    // The next write of the list takes it away, and leaves nothing of its own.
    stampa();
    std::vector<std::string> restano = altri;
    std::sort(restano.begin(), restano.end());
    std::vector<std::string> tutti = nascosti(".");
    EXPECT_EQ(tutti, restano);
}

INSTANTIATE_TEST_SUITE_P(Motori, ScrittureInterrotte, ::testing::Values(Motore::SQLite, Motore::PostgreSQL),
                         nomeMotore);

} // namespace
