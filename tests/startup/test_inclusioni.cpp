// The include graph of the sources: platform <- common <- archivio <- areas
// <- startup, with the main window below the areas it opens. Reads every
// source file under src/ and checks each #include "folder/..." against the
// layers:
//
//   platform/    includes only platform/
//   pdf/         platform/ and pdf/ (the PDF writer needs nothing else)
//   common/      platform/ and common/
//   archivio/    platform/, common/ and archivio/: the records, below every
//                area and above nothing but common/
//   mainwindow/  platform/, common/, archivio/ and mainwindow/: never an area
//   an area      platform/, common/, archivio/, its own folder and
//                mainwindow/'s interfaces, never a header of another area nor
//                a window of the main window (f0.h, f0ini.h)
//   startup/     anything; nothing but startup/ includes startup/
//
// The areas are agencies, customers, operations, printing and utilities.
// Nothing below archivio/ (platform/, pdf/, common/) includes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::set<std::string> Aree = {"agencies", "customers", "operations", "printing", "utilities"};

// The main window's own windows: the areas reach the main window only
// through its interfaces (finestre.h, comandi.h, agenzia_corrente.h).
const std::set<std::string> FinestrePrincipali = {"mainwindow/f0.h", "mainwindow/f0ini.h"};

struct Inclusione {
    std::string file;      // "customers/f9ana.cpp"
    std::string incluso;   // "operations/fanomc.h"
    std::string descrizione() const { return file + " -> " + incluso; }
};

fs::path cartellaSorgenti()
{
    return fs::path(VEL_TEST_SOURCE_DIR) / "src";
}

std::vector<Inclusione> inclusioni()
{
    static const std::regex include(R"re(^\s*#\s*include\s*"([a-z_]+/[^"]+)")re");
    std::vector<Inclusione> r;
    for (const auto &voce : fs::recursive_directory_iterator(cartellaSorgenti())) {
        const std::string estensione = voce.path().extension().string();
        if (!voce.is_regular_file() || (estensione != ".h" && estensione != ".cpp"))
            continue;
        const std::string file = fs::relative(voce.path(), cartellaSorgenti()).generic_string();
        std::ifstream in(voce.path());
        std::string riga;
        std::smatch m;
        while (std::getline(in, riga))
            if (std::regex_search(riga, m, include))
                r.push_back({file, m[1].str()});
    }
    return r;
}

std::string cartella(const std::string &percorso)
{
    return percorso.substr(0, percorso.find('/'));
}

// Why the include breaks the layers, or "" when it is allowed.
std::string violazione(const Inclusione &i)
{
    const std::string da = cartella(i.file);
    const std::string a = cartella(i.incluso);
    if (da == a || a == "platform")
        return {};
    if (da == "platform")
        return "platform/ includes only platform/";
    if (da == "pdf")
        return "pdf/ includes only platform/ and pdf/";
    if (a == "startup")
        return "nothing but startup/ includes startup/";
    if (da == "common")
        return a == "pdf" ? std::string() : "common/ includes only platform/ and common/";
    if (da == "archivio")
        return a == "common" ? std::string() : "archivio/ includes only platform/, common/ and archivio/";
    if (da == "mainwindow")
        return Aree.count(a) ? "the main window includes no area" : std::string();
    if (Aree.count(da)) {
        if (Aree.count(a))
            return "an area includes no header of another area";
        if (FinestrePrincipali.count(i.incluso))
            return "an area reaches the main window only through its interfaces";
    }
    return {};
}

} // namespace

TEST(Inclusioni, TheSourcesAreFound)
{
    const std::vector<Inclusione> tutte = inclusioni();
    EXPECT_GT(tutte.size(), 100u);
    const bool trovata = std::any_of(tutte.begin(), tutte.end(), [](const Inclusione &i) {
        return i.file == "startup/avvio.cpp" && i.incluso == "mainwindow/f0.h";
    });
    EXPECT_TRUE(trovata);
    // The record floor is read too.
    EXPECT_TRUE(std::any_of(tutte.begin(), tutte.end(),
                            [](const Inclusione &i) { return cartella(i.file) == "archivio"; }));
}

TEST(Inclusioni, EveryIncludeKeepsTheLayers)
{
    for (const Inclusione &i : inclusioni()) {
        const std::string motivo = violazione(i);
        if (!motivo.empty())
            ADD_FAILURE() << i.descrizione() << ": " << motivo;
    }
}

// The rule itself, on made-up includes, so that a rule that lets everything
// through cannot pass unnoticed.
TEST(Inclusioni, TheRuleRefusesWhatBreaksTheLayers)
{
    struct Caso {
        Inclusione inclusione;
        bool ammessa;
    };
    const Caso casi[] = {
        {{"customers/f9ana.cpp", "operations/fanomc.h"}, false},
        {{"operations/f1opera.cpp", "agencies/fallegati.h"}, false},
        {{"agencies/fagenzia.cpp", "customers/registra_clienti.h"}, false},
        {{"operations/f4aui.cpp", "mainwindow/f0.h"}, false},
        {{"mainwindow/f0.cpp", "operations/f1opera.h"}, false},
        {{"common/ftab.cpp", "mainwindow/finestre.h"}, false},
        {{"common/ftab.cpp", "agencies/fagenzia.h"}, false},
        {{"platform/messagebox.cpp", "common/errori.h"}, false},
        {{"pdf/core/ostrel_file.cpp", "common/dichiarazioni.h"}, false},
        {{"pdf/core/ostrel_file.cpp", "platform/cp1252.h"}, true},
        {{"mainwindow/f0.cpp", "startup/registro_finestre.h"}, false},
        {{"startup/registro_finestre.cpp", "operations/f4aui.h"}, true},
        {{"operations/f1opera.cpp", "mainwindow/finestre.h"}, true},
        {{"customers/f2analista.cpp", "mainwindow/comandi.h"}, true},
        {{"agencies/fagenzia.cpp", "common/controlli.h"}, true},
        {{"common/errori.cpp", "platform/db/database.h"}, true},
        {{"mainwindow/f0.cpp", "common/errori.h"}, true},
        {{"common/funzioni_customer.cpp", "archivio/anagrafica.h"}, false},
        {{"archivio/anagrafica.cpp", "customers/editor_anagrafica.h"}, false},
        {{"archivio/operazione.cpp", "mainwindow/finestre.h"}, false},
        {{"archivio/registro.cpp", "pdf/core/ostrel.h"}, false},
        {{"archivio/anagrafica.cpp", "common/dichiarazioni.h"}, true},
        {{"archivio/registro.h", "archivio/operazione.h"}, true},
        {{"printing/documenti.cpp", "archivio/anagrafica.h"}, true},
        {{"utilities/importazioni.cpp", "archivio/registro.h"}, true},
        {{"customers/f2analista.cpp", "archivio/anagrafica.h"}, true},
        {{"mainwindow/agenzia_corrente.cpp", "archivio/agenzia.h"}, true},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(violazione(c.inclusione).empty(), c.ammessa) << c.inclusione.descrizione();
}
