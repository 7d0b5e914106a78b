// The names and paths of the attachment folders.
#include "common/cartelle_allegati.h"

#include "common/controlli.h"
#include "common/dichiarazioni.h"
#include "platform/settings.h"

namespace vel {

namespace {

std::optional<std::filesystem::path> sottoCartella(const std::string &ocod, const std::string &codice,
                                                   const std::string &nome)
{
    const std::string &radice = dich().DirAllegati;
    if (radice.empty() || !CodiceCartellaValido(ocod) || !CodiceCartellaValido(codice))
        return std::nullopt;
    // With codes free of separators the name is one folder directly under
    // the root; the check below also catches a link that leads elsewhere.
    const std::filesystem::path percorso = std::filesystem::path(radice) / nome;
    if (!isInside(radice, percorso) || isInside(percorso, radice))
        return std::nullopt;
    return percorso;
}

} // namespace

std::string NomeCartellaCliente(const std::string &ocod, const std::string &acod)
{
    return "OP" + ocod + "A" + acod;
}

std::string NomeCartellaOperazione(const std::string &ocod, const std::string &opnum)
{
    return "OP" + ocod + "OP" + opnum;
}

bool CodiceCartellaValido(const std::string &codice)
{
    return controlli::partePercorsoValida(codice);
}

std::optional<std::filesystem::path> CartellaCliente(const std::string &ocod, const std::string &acod)
{
    return sottoCartella(ocod, acod, NomeCartellaCliente(ocod, acod));
}

std::optional<std::filesystem::path> CartellaOperazione(const std::string &ocod, const std::string &opnum)
{
    return sottoCartella(ocod, opnum, NomeCartellaOperazione(ocod, opnum));
}

} // namespace vel
