// Sibling-program sources: the table held in memory, the source over a
// connection of our data layer, and the choice of backend for a file.
#include "utilities/sorgente.h"

#include "platform/cp1252.h"
#include "platform/testo_normale.h"

#include <algorithm>
#include <cctype>
#include <fstream>

namespace vel::utilita {

namespace {

// Compares byte by byte with std::toupper, so only letters the current C locale folds match across
// case (in the "C" locale, ASCII only): "odat" equals "ODAT", and texts of different length are
// never equal.
bool ugualiSenzaMaiuscole(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// Accepts 1 to 64 characters, each a letter, digit or underscore, so a name that passes can be
// pasted into "SELECT * FROM " without changing the statement: "ANAGRAFE" passes, "A B" and "x;y"
// do not.
bool identificatore(std::string_view nome)
{
    if (nome.empty() || nome.size() > 64)
        return false;
    return std::all_of(nome.begin(), nome.end(), [](char ch) {
        return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_';
    });
}

// The one source column whose text may run over several lines: a Vondema
// registration's ODAT, which carries the operation's description.
constexpr std::string_view kColonnaPiuRighe = "ODAT";

// A single default-constructed value, built on first use and living to the end of the program, so
// valore() can return a reference even when there is no cell.
const db::Value &nullo()
{
    static const db::Value v;
    return v;
}

// A source over a connection of our data layer.
class SorgenteDatabase final : public SorgenteDati {
public:
    // The source owns the connection, which closes when the source is destroyed.
    explicit SorgenteDatabase(std::unique_ptr<db::Connection> conn) : conn_(std::move(conn)) {}

    bool haTabella(std::string_view tabella) override { return !nomeReale(tabella).empty(); }

    TabellaSorgente leggi(std::string_view tabella) override
    {
        const std::string nome = nomeReale(tabella);
        if (nome.empty())
            throw db::DbError("La base dati di origine non contiene la tabella " + std::string(tabella) + ".");
        // The name is concatenated rather than bound; it comes only from nomeReale(), which gives
        // back names that passed identificatore().
        db::Recordset rs = conn_->open("SELECT * FROM " + nome);
        std::vector<std::string> colonne;
        for (int i = 0; i < rs.fieldCount(); ++i)
            colonne.push_back(rs.fieldName(i));
        std::vector<std::vector<db::Value>> righe;
        // recordCount() may be negative when the engine does not know it; clamping to 0 makes that
        // case reserve nothing.
        righe.reserve(static_cast<std::size_t>(std::max(0L, rs.recordCount())));
        for (; !rs.eof(); rs.moveNext()) {
            std::vector<db::Value> riga;
            riga.reserve(colonne.size());
            for (int i = 0; i < rs.fieldCount(); ++i) {
                std::string_view testo;
                // Text that is not valid UTF-8 is read as Windows-1252; valid text, numbers and
                // Null keep the field's own value.
                if (rs.textView(i, testo) && !utf8Valido(testo))
                    riga.emplace_back(cp1252::toUtf8(testo));
                else
                    riga.push_back(rs.field(i));
            }
            righe.push_back(std::move(riga));
        }
        return TabellaSorgente(std::move(colonne), std::move(righe));
    }

    std::string tipo() const override { return "database"; }

private:
    // The table's name as the database spells it; "" when it has none.
    std::string nomeReale(std::string_view tabella)
    {
        if (!identificatore(tabella))
            throw db::DbError("Nome di tabella non ammesso: " + std::string(tabella));
        // The table list is fetched on the first lookup and then cached; a database with no tables
        // leaves the list empty, so it is fetched again on every call.
        if (tabelle_.empty())
            tabelle_ = conn_->tables();
        for (const std::string &t : tabelle_) {
            // The database's own spelling must also be a plain identifier, because that spelling,
            // not the caller's, is what goes into the query.
            if (ugualiSenzaMaiuscole(t, tabella) && identificatore(t))
                return t;
        }
        return {};
    }

    std::unique_ptr<db::Connection> conn_;
    std::vector<std::string> tabelle_;
};

} // namespace

bool utf8Valido(std::string_view s)
{
    const auto *p = reinterpret_cast<const unsigned char *>(s.data());
    const std::size_t n = s.size();
    // Walks one sequence at a time. For example, "è" as C3 A8 has lead C3, so one byte follows, A8
    // lies in 80..BF, and i moves on by 2. A lone Windows-1252 E8 wants two more bytes and fails
    // at the end of the text.
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t seguito = 0;
        unsigned char min = 0x80, max = 0xBF;  // bounds of the second byte
        // C0 and C1 would only start overlong forms, and 80..BF as a lead byte or F5..FF start
        // nothing, so each of them falls to the final else and fails.
        if (c >= 0xC2 && c <= 0xDF) {
            seguito = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            seguito = 2;
            if (c == 0xE0)
                min = 0xA0;  // no overlong forms
            else if (c == 0xED)
                max = 0x9F;  // no surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            seguito = 3;
            if (c == 0xF0)
                min = 0x90;
            else if (c == 0xF4)
                max = 0x8F;  // nothing above U+10FFFF
        } else {
            return false;
        }
        // The sequence's last byte, at i + seguito, must lie inside the text.
        if (i + seguito >= n)
            return false;
        // Only the second byte has the narrowed bounds; the later ones need only the 10xxxxxx
        // pattern.
        if (p[i + 1] < min || p[i + 1] > max)
            return false;
        for (std::size_t k = 2; k <= seguito; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
        }
        i += seguito + 1;
    }
    return true;
}

std::string testoSorgente(std::string bytes)
{
    // The whole text is judged at once: a single invalid byte makes every byte of it be read as
    // Windows-1252, for example "caff\xE8".
    return utf8Valido(bytes) ? bytes : cp1252::toUtf8(bytes);
}

TabellaSorgente::TabellaSorgente(std::vector<std::string> colonne, std::vector<std::vector<db::Value>> righe)
    : colonne_(std::move(colonne)), righe_(std::move(righe))
{
    // Every text as the user meant it, before anything judges or stores it.
    std::vector<bool> piuRighe(colonne_.size());
    // Flags which columns are ODAT, once per table, so each cell does not compare names again.
    for (std::size_t i = 0; i < colonne_.size(); ++i)
        piuRighe[i] = ugualiSenzaMaiuscole(colonne_[i], kColonnaPiuRighe);
    for (std::vector<db::Value> &riga : righe_) {
        for (std::size_t i = 0; i < riga.size(); ++i) {
            if (!riga[i].isText())
                continue;
            const std::string t = riga[i].toText();
            // Texts that are already normal are left untouched, with no copy written back.
            if (testo::Normale(t))
                continue;
            // The size check covers rows with more cells than there are column names; such extra
            // cells are normalised as single-line text.
            std::string n = i < piuRighe.size() && piuRighe[i] ? testo::NormalizzaRighe(t) : testo::Normalizza(t);
            riga[i] = db::Value(std::move(n));
        }
    }
}

// Linear scan that returns the first column whose name matches ignoring case.
int TabellaSorgente::indice(std::string_view colonna) const
{
    for (std::size_t i = 0; i < colonne_.size(); ++i) {
        if (ugualiSenzaMaiuscole(colonne_[i], colonna))
            return static_cast<int>(i);
    }
    return -1;
}

const db::Value &TabellaSorgente::valore(std::size_t riga, std::string_view colonna) const
{
    return valore(riga, indice(colonna));
}

// Returns Null for a missing column (index -1), a row past the end, or a row shorter than the
// index.
const db::Value &TabellaSorgente::valore(std::size_t riga, int i) const
{
    if (i < 0 || riga >= righe_.size() || static_cast<std::size_t>(i) >= righe_[riga].size())
        return nullo();
    return righe_[riga][static_cast<std::size_t>(i)];
}

std::unique_ptr<SorgenteDati> sorgenteDaConnessione(std::unique_ptr<db::Connection> conn)
{
    return std::make_unique<SorgenteDatabase>(std::move(conn));
}

std::unique_ptr<SorgenteDati> apriSorgente(const std::filesystem::path &file)
{
    std::error_code ec;
    if (file.empty() || !std::filesystem::is_regular_file(file, ec))
        throw db::DbError("Base dati di origine non trovata: " + file.string());
    // Zeroed so that a file shorter than 16 bytes is compared with zeros in place of the bytes it
    // lacks.
    char testa[16] = {};
    {
        // The stream lives only in this block, so the file is closed before a backend opens it.
        std::ifstream in(file, std::ios::binary);
        if (!in)
            throw db::DbError("Base dati di origine non leggibile: " + file.string());
        in.read(testa, sizeof testa);
    }
    // All 16 bytes are compared, including the final NUL of the SQLite header; any other header
    // goes to the Jet reader, which reports its own errors.
    if (std::string_view(testa, sizeof testa) == std::string_view("SQLite format 3\0", 16))
        return sorgenteDaConnessione(db::Connection::openSqlite(file.string(), false));
    return apriSorgenteMdb(file);
}

} // namespace vel::utilita
