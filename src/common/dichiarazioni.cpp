// The shared state's single instance and the module's own procedures: the
// settings-file reader, the municipality tables and the folder of the outside
// list-checking program.
#include "common/dichiarazioni.h"
#include "common/errori.h"

#include "platform/db/database.h"
#include "platform/settings.h"

#include <filesystem>
#include <system_error>

namespace vel {

namespace {
std::unique_ptr<Dichiarazioni> g_dich;

// An object variable used before anything was assigned to it.
[[noreturn]] void oggettoNonImpostato()
{
    throw ErroreNumerato(91, "Variabile oggetto o variabile del blocco With non impostata");
}
} // namespace

Dichiarazioni::Dichiarazioni() = default;
Dichiarazioni::~Dichiarazioni() = default;

Dichiarazioni &dich()
{
    if (!g_dich)
        g_dich = std::make_unique<Dichiarazioni>();
    return *g_dich;
}

void resetDichiarazioni()
{
    g_dich = std::make_unique<Dichiarazioni>();
}

db::Connection &connessione()
{
    Dichiarazioni &d = dich();
    if (!d.Conn)
        oggettoNonImpostato();
    return *d.Conn;
}

std::string Dichiarazioni::LeggiIni(const std::string &sezione, const std::string &chiave) const
{
    if (FileIni.empty())
        return {};
    return GetPrivateProfileString(sezione, chiave, "", std::filesystem::path(FileIni));
}

void Dichiarazioni::ApriComuni()
{
    RsComuni = std::make_unique<db::Recordset>(connessione().open("SELECT * FROM T_COMUNI ORDER BY COMUNE"));
    ComuniAperti = true;
}

void Dichiarazioni::ApriComuniCF()
{
    RsComuniCF =
        std::make_unique<db::Recordset>(connessione().open("SELECT * FROM T_COMUNICF ORDER BY DESCRIZION"));
    ComuniCFAperti = true;
}

std::string Dichiarazioni::CartellaPC()
{
    if (PCDirF.empty())
        return setting(Setting::WINDIR);
    if (PCDirF == "PGM")
        PCDirF = programFolder().string();
    const std::filesystem::path system = std::filesystem::path(PCDirF) / "SYSTEM";
    std::error_code ec;
    if (!std::filesystem::is_directory(system, ec))
        std::filesystem::create_directories(system, ec); // a failure leaves it missing
    return PCDirF;
}

} // namespace vel
