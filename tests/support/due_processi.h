#pragma once
// Two copies of a program that plays one user (support/utente_rilasciato.h),
// released at the same instant on one database.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace veltest {

struct UscitaProcesso {
    std::string tag;                 // "UNO" or "DUE"
    std::vector<std::string> righe;  // its standard output, line by line
};

// Starts `programma` twice, tagged "UNO" and "DUE", with the arguments
// DATABASE SCHEMA TAG n RELEASE, where RELEASE is the file `rilascio` (the
// outputs are kept beside it), creates that file so that both start at once,
// waits for them and gives what each printed. A process that does not exit
// with status 0 fails the test; one that cannot be started or waited for
// fails it fatally. No file is left behind.
inline void dueProcessiInsieme(const std::string &programma, const std::string &database,
                               const std::string &schema, int n, const std::string &rilascio,
                               std::vector<UscitaProcesso> &uscite)
{
    std::filesystem::remove(rilascio);
    struct Processo {
        pid_t pid = 0;
        std::string tag, uscita;
    } processi[2] = {{0, "UNO", rilascio + ".uno"}, {0, "DUE", rilascio + ".due"}};
    for (Processo &p : processi) {
        posix_spawn_file_actions_t azioni;
        posix_spawn_file_actions_init(&azioni);
        posix_spawn_file_actions_addopen(&azioni, 1, p.uscita.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<std::string> argomenti = {programma, database, schema, p.tag, std::to_string(n), rilascio};
        std::vector<char *> argv;
        for (std::string &s : argomenti)
            argv.push_back(s.data());
        argv.push_back(nullptr);
        ASSERT_EQ(posix_spawn(&p.pid, programma.c_str(), &azioni, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&azioni);
    }
    std::ofstream(rilascio).put('\n');

    uscite.clear();
    for (Processo &p : processi) {
        int stato = 0;
        ASSERT_EQ(waitpid(p.pid, &stato, 0), p.pid);
        UscitaProcesso u{p.tag, {}};
        std::ifstream in(p.uscita);
        for (std::string riga; std::getline(in, riga);)
            u.righe.push_back(riga);
        EXPECT_TRUE(WIFEXITED(stato) && WEXITSTATUS(stato) == 0) << p.tag << " status " << stato;
        std::filesystem::remove(p.uscita);
        uscite.push_back(std::move(u));
    }
    std::filesystem::remove(rilascio);
}

} // namespace veltest
