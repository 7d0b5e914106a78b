// The name of the list check's result file: the system takes a file name of
// 255 bytes at most, so a name is measured in bytes (an accented letter
// takes two, the euro sign three) and what is too long is told in whole
// characters to take off its end.
#include "common/controllo_liste.h"

#include <gtest/gtest.h>

#include <string>

using namespace vel;

namespace {

std::string volte(const std::string &s, int n)
{
    std::string r;
    for (int i = 0; i < n; ++i)
        r += s;
    return r;
}

TEST(ControlloListe, TheResultFileNameIsMeasuredInBytesAndToldInCharacters)
{
    // "ANTITERRORISMO_" and ".PDF" leave 236 bytes to the name.
    const struct {
        const char *caso;
        std::string nome;
        int inEccesso, ancora;
    } casi[] = {
        {"short", "ROSSI MARIO", 0, 225},
        {"exactly the room", volte("M", 236), 0, 0},
        {"one letter over", volte("M", 237), 1, 0},
        {"blanks around are not part of it", "  " + volte("M", 236) + "  ", 0, 0},
        {"accented letters, exactly the room", volte("À", 118), 0, 0},
        {"accented letters, one over", volte("À", 119), 1, 0},
        {"euro signs, one byte over", volte("€", 79), 1, 0},
        {"300 characters", "MARIO ROSSI " + volte("M", 288), 64, 0},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.caso);
        const NomeNelFileVerifica m = MisuraNomeVerifica(c.nome, "ANTITERRORISMO_");
        EXPECT_EQ(m.inEccesso, c.inEccesso);
        EXPECT_EQ(m.ancora, c.ancora);
    }
}

} // namespace
