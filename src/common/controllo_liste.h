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

} // namespace vel
