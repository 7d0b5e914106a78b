#include "common/controllo_liste.h"

#include "common/agenzia_in_archivio.h"
#include "common/cartelle_allegati.h"
#include "common/dichiarazioni.h"
#include "common/funzioni.h"
#include "platform/launcher.h"
#include "platform/messagebox.h"
#include "platform/settings.h"
#include "platform/vbstring.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <vector>

namespace vel {

namespace {

// A name as part of a file name: control and path characters become "_".
std::string nomeFile(const std::string &nome)
{
    std::string r;
    for (unsigned char ch : nome)
        r += (ch < 0x20 || std::string_view("/\\:*?\"<>|").find(static_cast<char>(ch)) != std::string_view::npos)
                 ? '_'
                 : static_cast<char>(ch);
    return r;
}

// The longest file name the system takes, in bytes.
constexpr std::size_t kNomeFileMassimo = 255;

std::string nomeFileVerifica(const std::string &nome, const std::string &prefisso)
{
    return prefisso + nomeFile(vb::Trim(nome)) + ".PDF";
}

} // namespace

NomeNelFileVerifica MisuraNomeVerifica(const std::string &nome, const std::string &prefisso)
{
    NomeNelFileVerifica m;
    const std::string file = nomeFileVerifica(nome, prefisso);
    if (file.size() <= kNomeFileMassimo) {
        m.ancora = static_cast<int>(kNomeFileMassimo - file.size());
        return m;
    }
    // Whole UTF-8 characters off the end until the bytes fit.
    std::size_t eccesso = file.size() - kNomeFileMassimo;
    const std::string nomePulito = nomeFile(vb::Trim(nome));
    std::size_t fine = nomePulito.size();
    while (fine > 0 && eccesso > 0) {
        std::size_t inizio = fine - 1;
        while (inizio > 0 && (static_cast<unsigned char>(nomePulito[inizio]) & 0xC0) == 0x80)
            --inizio;
        eccesso -= std::min(eccesso, fine - inizio);
        fine = inizio;
        ++m.inEccesso;
    }
    return m;
}

void ControlloListeAntiterrorismo(const std::string &codiceCliente, const std::string &nome, const std::string &prefisso)
{
    auto &d = dich();
    // A customer of the agency in use: with none, nothing runs.
    if (d.CodAgenzia.find_first_not_of(' ') == std::string::npos) {
        MsgBox(MsgSceltaAgenzia, vbExclamation, "Controllo ANTITERRORISMO");
        return;
    }
    const auto cartella = CartellaCliente(d.CodAgenzia, codiceCliente);
    if (!cartella) {
        MsgBox("Il codice dell'anagrafica non può dare il nome di una cartella: controllo non eseguito.", vbCritical,
               "Controllo ANTITERRORISMO");
        return;
    }
    std::filesystem::create_directories(*cartella);
    // The name goes into the file name cleaned of path characters, and the
    // path must stay inside the customer's folder.
    if (const NomeNelFileVerifica misura = MisuraNomeVerifica(nome, prefisso); misura.inEccesso > 0) {
        MsgBox("Nome dell'anagrafica non utilizzabile per il file di verifica: è troppo lungo di " +
                   std::to_string(misura.inEccesso) + (misura.inEccesso == 1 ? " carattere" : " caratteri") +
                   " per il nome di un file. Controllo non eseguito.",
               vbCritical, "Controllo ANTITERRORISMO");
        return;
    }
    const std::filesystem::path risultato = *cartella / nomeFileVerifica(nome, prefisso);
    if (!isInside(*cartella, risultato) || risultato.parent_path() != *cartella) {
        MsgBox("Nome dell'anagrafica non utilizzabile per il file di verifica.", vbCritical, "Controllo ANTITERRORISMO");
        return;
    }
    const std::string programma = setting(Setting::ProgrammaLista);
    if (programma.empty() || !std::filesystem::is_regular_file(programma)) {
        MsgBox("Il programma di controllo delle liste non è installato:\n" + programma, vbCritical,
               "Controllo ANTITERRORISMO");
        return;
    }
    // One argument per item: nothing in the name can add or shift arguments.
    const std::vector<std::string> argomenti{programma, d.CodAgenzia, nome, risultato.string(), d.PivaAgenzia,
                                             d.RagAgenzia + " - " + d.LocalitaAgenzia};
    const LaunchResult r = Launcher::instance().runAndWait(argomenti);
    if (!r.started) {
        MsgBox("Impossibile avviare il programma di controllo delle liste: " + r.error, vbCritical,
               "Controllo ANTITERRORISMO");
        return;
    }
    if (!std::filesystem::exists(risultato))
        return;
    // A result that does not open, now or however late the opener gives
    // up, is named with its folder, as the print run names its documents.
    auto nonAperto = [risultato](const LaunchResult &esito) {
        const std::string perche = MotivoApertura(esito);
        if (!perche.empty())
            MsgBox("Il documento\n" + risultato.filename().string() + "\nè stato scritto nella cartella\n"
                       + risultato.parent_path().string() + "\nma non è stato possibile aprirlo: " + perche + ".",
                   vbOKOnly | vbInformation, "Controllo ANTITERRORISMO");
    };
    // Not waited for: the print run goes on with its documents meanwhile.
    SeguiApertura(Launcher::instance().open(risultato.string()), nonAperto);
}

} // namespace vel
