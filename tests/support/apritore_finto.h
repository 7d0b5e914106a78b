#pragma once
// Stand-ins for the real Launcher's programs. ApritoreFinto is the opener
// (Launcher::Options::opener): a small script in a temporary folder that
// notes its pid and the target it was given, then either stays in the
// foreground as a viewer does (it becomes `sleep 30`, same pid), ends at
// once with an exit code, or ends with it only once the test says so
// (concludi(), for all of them or for one file), as an opener that gives up
// after trying for seconds.
//
//     ApritoreFinto viewer(ApritoreFinto::Resta);
//     vel::Launcher launcher({viewer.programma(), "/nonexistent/xdg-mime"});
//
// (a mime query that cannot run leaves every opening to the opener; the
// desktop's own would refuse a file whose kind has no program).
//
// The object ends, by pid, the openers it started that still run. And
// figliZombie() counts this process's children that ended unreaped.
// QueryMimeFinta is the mime query (Launcher::Options::mimeQuery).
#include "support/cartella_temporanea.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/types.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace veltest {

// The state letter of a process ('R', 'S', 'Z' ...) and its parent; 0 when
// it is gone.
inline char statoProcesso(pid_t pid, long *genitore = nullptr)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return 0;
    // pid (comm) state ppid ...; comm may hold blanks and brackets
    const auto close = line.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    long ppid = 0;
    rest >> state >> ppid;
    if (genitore)
        *genitore = ppid;
    return state;
}

// Children of this process that have ended but were not collected.
inline int figliZombie()
{
    int count = 0;
    for (const auto &entry : std::filesystem::directory_iterator("/proc")) {
        const std::string nome = entry.path().filename().string();
        if (nome.empty() || nome.find_first_not_of("0123456789") != std::string::npos)
            continue;
        long ppid = 0;
        if (statoProcesso(pid_t(std::stol(nome)), &ppid) == 'Z' && ppid == getpid())
            ++count;
    }
    return count;
}

// Waits up to `secondi` for every ended child to be collected.
inline bool nessunoZombie(int secondi = 5)
{
    for (int i = 0; i < secondi * 100; ++i) {
        if (figliZombie() == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return figliZombie() == 0;
}

class ApritoreFinto {
public:
    enum Modo { Resta, Fallisce, FallisceDopo };

    struct Avvio {
        pid_t pid;
        std::string bersaglio;
    };

    explicit ApritoreFinto(Modo modo, int codice = 4) : cartella_("vel-apritore")
    {
        programma_ = cartella_.percorso() / "apri";
        note_ = cartella_.percorso() / "avvii.txt";
        segnale_ = cartella_.percorso() / "concludi";
        std::ofstream s(programma_);
        s << "#!/bin/sh\n"
          << "echo \"$$ $1\" >> '" << note_.string() << "'\n";
        if (modo == Resta)
            s << "exec sleep 30\n";
        else if (modo == FallisceDopo) // a minute at most
            s << "uno=\"" << segnale_.string() << "-$(basename \"$1\")\"\n"
              << "i=0\nwhile [ ! -e '" << segnale_.string()
              << "' ] && [ ! -e \"$uno\" ] && [ $i -lt 600 ]; do sleep 0.1; i=$((i+1)); done\n";
        if (modo != Resta)
            s << "exit " << codice << "\n";
        s.close();
        std::filesystem::permissions(programma_, std::filesystem::perms::owner_all);
    }
    ~ApritoreFinto() { terminaTutti(); }
    ApritoreFinto(const ApritoreFinto &) = delete;
    ApritoreFinto &operator=(const ApritoreFinto &) = delete;

    std::string programma() const { return programma_.string(); }

    // The openers started so far, in order.
    std::vector<Avvio> avvii() const
    {
        std::vector<Avvio> out;
        std::ifstream in(note_);
        std::string riga;
        while (std::getline(in, riga)) {
            const auto spazio = riga.find(' ');
            if (spazio == std::string::npos)
                continue;
            out.push_back({pid_t(std::stol(riga.substr(0, spazio))), riga.substr(spazio + 1)});
        }
        return out;
    }
    // The openers started, once `quanti` have noted themselves (or after
    // five seconds, whatever there is).
    std::vector<Avvio> attendiAvvii(std::size_t quanti) const
    {
        for (int i = 0; i < 500 && avvii().size() < quanti; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return avvii();
    }

    // FallisceDopo: the openers started, and those yet to start, end now
    // with their exit code.
    void concludi() const { std::ofstream(segnale_).put('\n'); }
    // FallisceDopo: the opener of that file (by its name) ends now, or as
    // soon as it starts.
    void concludi(const std::filesystem::path &bersaglio) const
    {
        std::ofstream(segnale_.string() + "-" + bersaglio.filename().string()).put('\n');
    }

    // Whether that opener still runs (alive and not a zombie).
    static bool inCorso(pid_t pid)
    {
        const char s = statoProcesso(pid);
        return s != 0 && s != 'Z' && s != 'X';
    }

    // Ends the openers this object started that still run (a pid whose
    // parent is no longer this process is someone else's now).
    void terminaTutti()
    {
        for (const Avvio &a : avvii()) {
            long genitore = 0;
            const char s = statoProcesso(a.pid, &genitore);
            if (s != 0 && s != 'Z' && s != 'X' && genitore == getpid())
                ::kill(a.pid, SIGTERM);
        }
    }

private:
    CartellaTemporanea cartella_;
    std::filesystem::path programma_;
    std::filesystem::path note_;
    std::filesystem::path segnale_;
};

// The mime query: it notes every question (its arguments, one line each)
// and answers "query filetype" as the desktop would for the files the
// program opens (inode/directory for a folder, application/pdf for a .pdf
// or .PDF, application/octet-stream otherwise), and "query default" with
// the text and exit code given to risponde() (by default: names nothing).
// Between trattieni() and rilascia() every question waits for its answer,
// as a desktop busy elsewhere keeps it waiting (a minute at most).
class QueryMimeFinta {
public:
    QueryMimeFinta() : cartella_("vel-xdg-mime")
    {
        programma_ = cartella_.percorso() / "xdg-mime";
        domande_ = cartella_.percorso() / "domande.txt";
        risposta_ = cartella_.percorso() / "risposta.txt";
        trattenuta_ = cartella_.percorso() / "trattenuta";
        risponde("");
        std::ofstream s(programma_);
        s << "#!/bin/sh\n"
          << "i=0\nwhile [ -e '" << trattenuta_.string()
          << "' ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i+1)); done\n"
          << "echo \"$*\" >> '" << domande_.string() << "'\n"
          << "if [ \"$2\" = filetype ]; then\n"
          << "  if [ -d \"$3\" ]; then echo inode/directory\n"
          << "  else case \"$3\" in *.pdf|*.PDF) echo application/pdf ;; *) echo application/octet-stream ;; esac\n"
          << "  fi\n"
          << "  exit 0\n"
          << "fi\n"
          << "cat '" << risposta_.string() << "'\n"
          << "exit $(cat '" << risposta_.string() << ".codice')\n";
        s.close();
        std::filesystem::permissions(programma_, std::filesystem::perms::owner_all);
    }

    std::string programma() const { return programma_.string(); }

    // What "query default" answers from now on (a desktop file id, or
    // several with ';', or nothing) and its exit code.
    void risponde(const std::string &predefinito, int codice = 0)
    {
        std::ofstream(risposta_) << predefinito;
        std::ofstream(risposta_.string() + ".codice") << codice;
    }

    void trattieni() { std::ofstream(trattenuta_).put('\n'); }
    void rilascia() { std::filesystem::remove(trattenuta_); }

    // The questions asked so far, in order; forgets them.
    std::vector<std::string> domande()
    {
        std::vector<std::string> out;
        {
            std::ifstream in(domande_);
            std::string riga;
            while (std::getline(in, riga))
                out.push_back(riga);
        }
        std::filesystem::remove(domande_);
        return out;
    }

private:
    CartellaTemporanea cartella_;
    std::filesystem::path programma_;
    std::filesystem::path domande_;
    std::filesystem::path risposta_;
    std::filesystem::path trattenuta_;
};

} // namespace veltest
