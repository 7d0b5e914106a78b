// The backup reader on arbitrary files: the header reader and the restore
// never crash, and a restore that fails leaves the database as it was.
//
// The first input byte chooses the form: even, the bytes are the file as
// they are; odd, every line is scrambled the way a scrambled backup is
// before it is written, so the fuzzer reaches the line parser through the
// unscrambler too.
#include "agencies/backup.h"
#include "common/cifra.h"
#include "common/dichiarazioni.h"
#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "platform/settings.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

struct Ambiente {
    std::filesystem::path cartella;
    std::filesystem::path file;
    std::unique_ptr<vel::db::Connection> conn;

    Ambiente()
    {
        cartella = std::filesystem::temp_directory_path() / ("vel-fuzz-backup-" + std::to_string(getpid()));
        std::filesystem::create_directories(cartella);
        vel::setProgramFolder(cartella);
        file = cartella / "prova.VEL";
        conn = vel::db::Connection::openSqlite((cartella / "fuzz.db").string(), true);
        vel::db::createDatabase(*conn);
    }
    ~Ambiente()
    {
        conn.reset();
        std::error_code ec;
        std::filesystem::remove_all(cartella, ec);
    }
};

Ambiente &ambiente()
{
    static Ambiente a;
    return a;
}

std::array<long, vel::Salvataggio::Tabelle.size()> righe(vel::db::Connection &c)
{
    std::array<long, vel::Salvataggio::Tabelle.size()> n{};
    for (std::size_t i = 0; i < n.size(); ++i)
        n[i] = static_cast<long>(
            c.open("SELECT COUNT(*) FROM " + std::string(vel::Salvataggio::Tabelle[i])).field(0).toInt());
    return n;
}

// Each line scrambled with the shift of its number, as the writer does.
std::string cifrato(std::string_view testo)
{
    std::string out;
    long n = 0;
    std::size_t start = 0;
    while (start < testo.size()) {
        std::size_t end = testo.find('\n', start);
        const bool ultima = end == std::string_view::npos;
        if (ultima)
            end = testo.size();
        std::string_view riga = testo.substr(start, end - start);
        if (!riga.empty() && riga.back() == '\r')
            riga.remove_suffix(1);
        vel::dich().NumRigaSalva = ++n;
        const vel::Funzioni::EsitoCifra e = vel::Funzioni::CifraSalvaByte(riga, vel::Funzioni::ModoScrivi);
        out += e.ok() ? e.testo : std::string(riga);
        if (!ultima)
            out += "\r\n";
        start = end + 1;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    Ambiente &a = ambiente();
    const std::string_view corpo(reinterpret_cast<const char *>(data) + 1, size - 1);
    {
        std::ofstream out(a.file, std::ios::binary | std::ios::trunc);
        if (data[0] & 1)
            out << cifrato(corpo);
        else
            out << corpo;
    }

    std::string motivo;
    const auto h = vel::Salvataggio::LeggiIntestazione(a.file, &motivo);
    if (!h) {
        if (motivo.empty())
            std::abort(); // a refusal always says why
        return 0;
    }
    if (!vel::Salvataggio::CodiceValido(h->codice))
        std::abort();

    const auto prima = righe(*a.conn);
    const vel::Salvataggio::EsitoRipristino e = vel::Salvataggio::Ripristina(*a.conn, a.file, *h);
    if (!e.ok) {
        if (e.causa.empty() || righe(*a.conn) != prima)
            std::abort(); // a failed restore is told and changes nothing
    }
    return 0;
}
