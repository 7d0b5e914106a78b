#pragma once
// The outside list check against the anti-terrorism lists, for one customer:
// used by the customer editor and by the document print run, each with the
// prefix of its own result file.
#include <string>

namespace vel {

// The outside list check of one customer: runs the list-check program for
// the name (passed untrimmed) and opens the result file, the customer's
// folder & "/" & prefisso & the trimmed name cleaned of path characters &
// ".PDF", when the program wrote it. A code that cannot name a folder, a
// name that would leave it, a missing program or one that cannot start is
// told to the user and nothing runs; a result file that does not open is
// named to the user with its folder, however late its opener gives up.
void ControlloListeAntiterrorismo(const std::string &codiceCliente, const std::string &nome, const std::string &prefisso);

// How the name stands in the name of the result file, prefisso & the
// trimmed name & ".PDF", which the system takes up to 255 bytes long: the
// characters to take off the name's end for it to fit (0 when it fits), and
// about how many more (single-byte) characters it takes when it fits.
struct NomeNelFileVerifica {
    int inEccesso = 0;
    int ancora = 0;
};
NomeNelFileVerifica MisuraNomeVerifica(const std::string &nome, const std::string &prefisso);

} // namespace vel
