// Writing, recognising and restoring the backup files of one agency.
#include "agencies/backup.h"

#include "archivio/titolari_cartelle.h"
#include "common/cartelle_in_transazione.h"
#include "common/cifra.h"
#include "common/dichiarazioni.h"
#include "common/errori.h"
#include "common/funzioni.h"
#include "platform/cp1252.h"
#include "platform/db/database.h"
#include "platform/db/schema.h"
#include "platform/settings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace vel::Salvataggio {

namespace {

// How a column's values are written and read back: Testo as text bytes, Intero as a whole number,
// Importo in the comma form of FormattaImporto.
enum class Tipo { Testo, Intero, Importo };

// What a column of the file may hold: the type the schema declares for it,
// the same on every engine (an SQLite file keeps any value in any column, a
// server refuses what its types refuse).
struct Colonna {
    Tipo tipo = Tipo::Testo;
    db::ColumnType dichiarato;
};

// A column the schema does not declare gets ColumnType{}, and its default kind picks the type.
// Double maps to Importo, both integer widths map to Intero, and Text maps to Testo.
Colonna colonnaDi(std::string_view tabella, std::string_view colonna)
{
    Colonna k;
    k.dichiarato = db::declaredType(tabella, colonna).value_or(db::ColumnType{});
    switch (k.dichiarato.kind) {
    case db::ColumnType::Double:
        k.tipo = Tipo::Importo;
        break;
    case db::ColumnType::SmallInt:
    case db::ColumnType::Integer:
        k.tipo = Tipo::Intero;
        break;
    case db::ColumnType::Text:
        k.tipo = Tipo::Testo;
        break;
    }
    return k;
}

// Only ASCII letters are upper-cased; every other byte stays as it is, so names match the
// upper-case column names used in the SQL here.
std::string maiuscolo(std::string_view s)
{
    std::string r(s);
    for (char &ch : r) {
        if (ch >= 'a' && ch <= 'z')
            ch = static_cast<char>(ch - 'a' + 'A');
    }
    return r;
}

// Two parallel vectors with one entry per column, in the database's order; index i in both refers
// to the same column.
struct Colonne {
    std::vector<std::string> nomi;
    std::vector<Colonna> tipi;
};

// The table's columns in the order the database defines them.
Colonne colonneDi(db::Connection &c, std::string_view tabella)
{
    Colonne k;
    // WHERE 1 = 0 returns no rows, so only the column list is read.
    db::Recordset rs = c.open("SELECT * FROM " + std::string(tabella) + " WHERE 1 = 0");
    for (int i = 0; i < rs.fieldCount(); ++i) {
        k.nomi.push_back(maiuscolo(rs.fieldName(i)));
        k.tipi.push_back(colonnaDi(tabella, k.nomi.back()));
    }
    return k;
}

// Blanks only, as the classic Trim.
std::string_view spuntato(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// ---- Text in the file (see TestoInByte in backup.h) ----------------------

constexpr char Introduttore = '\x81';
constexpr char Terminatore = ';';
// A code is the introducer, one to six upper-case hex digits and the terminator; six digits are
// enough for 0x10FFFF.
constexpr int CifreMassime = 6;

// True for a code point the file writes as a code rather than as a byte.
bool scrittoComeCodice(char32_t cp, int byte)
{
    // A negative byte means the code page has no byte for cp. The listed code points are always
    // written as codes, so a raw 0x81 in the file can only ever be the introducer.
    return byte < 0 || cp == 0x81 || cp == 0x8D || cp == 0x8F || cp == 0x90 || cp == 0x9D;
}

bool scalare(char32_t cp)
{
    // Unicode scalar values: at most 0x10FFFF and outside the surrogate range. Only these can be
    // written as a code and read back.
    return cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
}

void aggiungiCodice(std::string &out, char32_t cp)
{
    char cifre[8];
    // The digits are hex with no leading zero, upper-cased below. Example: U+20AC gives
    // introducer, 20AC, ';'.
    const auto r = std::to_chars(cifre, cifre + sizeof cifre, static_cast<unsigned long>(cp), 16);
    out += Introduttore;
    for (const char *c = cifre; c != r.ptr; ++c)
        out += static_cast<char>(*c >= 'a' ? *c - 'a' + 'A' : *c);
    out += Terminatore;
}

// The code that begins `byte` (at its introducer), as the writer makes it:
// its length and character, or 0 when the bytes are no such code. A letter
// of the code page may come as a code too (a scrambled line writes so the
// letters its shift would push past 255); a character of ASCII never does.
std::size_t leggiCodice(std::string_view byte, char32_t &cp)
{
    cp = 0;
    std::size_t i = 1;
    // At most six digits are read after the introducer, upper case only; the loop stops at the
    // first byte that is not one.
    for (; i < byte.size() && i <= CifreMassime; ++i) {
        const char c = byte[i];
        if (c >= '0' && c <= '9')
            cp = cp * 16 + static_cast<char32_t>(c - '0');
        else if (c >= 'A' && c <= 'F')
            cp = cp * 16 + static_cast<char32_t>(c - 'A' + 10);
        else
            break;
    }
    const std::size_t cifre = i - 1;
    // The bytes are refused when there is no digit, or no terminator right after the digits (seven
    // digits therefore fail), or a leading zero, which aggiungiCodice never writes.
    if (cifre == 0 || i >= byte.size() || byte[i] != Terminatore || byte[1] == '0')
        return 0;
    // Code points below 0x80 are ASCII, which the writer always puts as plain bytes, so such a
    // code is not one the writer makes.
    if (!scalare(cp) || cp < 0x80)
        return 0;
    // The length includes the introducer and the terminator: introducer, 20AC, ';' is 6 bytes.
    return i + 1;
}

// The bytes of riga from `inizio` on, with every letter above `limite` as
// a code (the letters a scrambled line's shift would push past 255).
void codiciSopra(std::string &riga, std::size_t inizio, unsigned char limite)
{
    // The tail is copied out and the line is cut back to inizio, so codes can be appended in
    // place. Introducer bytes in the tail stay, because they already open codes.
    std::string coda = riga.substr(inizio);
    riga.resize(inizio);
    for (const char ch : coda) {
        const unsigned char b = static_cast<unsigned char>(ch);
        // Example: with passo 10, limite is 245. Byte 0xF6 then becomes the code of its code-page
        // character, while ASCII and bytes up to 245 stay as they are.
        if (b > limite && b >= 0x80 && ch != Introduttore)
            aggiungiCodice(riga, cp1252::toUnicode(b));
        else
            riga += ch;
    }
}

// A text value as bytes that cannot break the line: control characters and
// the separator become blanks, then the blanks around it go. A letter whose
// byte is above `limite` is written as a code.
void aggiungiTesto(std::string &riga, std::string_view utf8, char separatore, unsigned char limite)
{
    const std::size_t inizio = riga.size();
    AggiungiTestoInByte(riga, utf8);
    bool sopra = false;
    for (std::size_t i = inizio; i < riga.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(riga[i]);
        // Control bytes and the separator become blanks, so a value can never end the line or
        // split into two values.
        if (b < 32 || riga[i] == separatore)
            riga[i] = ' ';
        sopra |= b > limite;
    }
    // Only a value holding a byte above limite pays for the rewrite in codiciSopra.
    if (sopra)
        codiciSopra(riga, inizio, limite);
    // Blanks are trimmed only within this value; the bytes before inizio belong to earlier values
    // and are left alone. The reader trims with spuntato in the same way.
    while (riga.size() > inizio && riga.back() == ' ')
        riga.pop_back();
    std::size_t bianchi = 0;
    while (inizio + bianchi < riga.size() && riga[inizio + bianchi] == ' ')
        ++bianchi;
    if (bianchi)
        riga.erase(inizio, bianchi);
}

// The value of field i of the current row, appended to the line.
void aggiungiCampo(std::string &riga, const db::Recordset &rs, int i, Tipo tipo, char separatore,
                   unsigned char limite)
{
    std::string_view testo;
    // A value the recordset can hand over as text goes straight to aggiungiTesto; only other
    // values are fetched as a db::Value.
    if (rs.textView(i, testo)) {
        aggiungiTesto(riga, testo, separatore, limite);
        return;
    }
    const db::Value v = rs.field(i);
    // NULL writes nothing and leaves an empty field. On restore, an empty numeric field becomes 0
    // and an empty text field becomes an empty string.
    if (v.isNull())
        return;
    // Amounts use the comma form and integers go as plain decimal; any other number falls back to
    // the text TogliNull gives for it.
    if (tipo == Tipo::Importo && v.isNumber()) {
        riga += FormattaImporto(v.toDouble());
    } else if (v.isInteger()) {
        char cifre[24];
        const auto r = std::to_chars(cifre, cifre + sizeof cifre, v.toInt());
        riga.append(cifre, r.ptr);
    } else {
        aggiungiTesto(riga, v.isNumber() ? Funzioni::TogliNull(v) : v.toText(), separatore, limite);
    }
}

// These tables get a fixed ORDER BY, so their rows come out in a set order. Any other table gets
// none and comes in whatever order the engine returns.
std::string ordineDi(std::string_view tabella)
{
    if (tabella == "ANAGRAFE")
        return " ORDER BY OCOD, ACOD";
    if (tabella == "OPERAZIONI")
        return " ORDER BY OCOD, OPNUM, OPROG";
    if (tabella == "REGAUI")
        return " ORDER BY OCOD, RPROG";
    if (tabella == "VNDDOCFAS")
        return " ORDER BY OCOD, ACOD";
    if (tabella == "TBRIS")
        return " ORDER BY OCOD, TRTIPO, TRCOD";
    if (tabella == "PCOL")
        return " ORDER BY OCOD, CCOD";
    return {};
}

// The values of a line, as views into it (valid while the line is).
void dividi(std::string_view riga, char separatore, std::vector<std::string_view> &parti)
{
    // There is always at least one part: n separators give n+1 parts. Example: ";AGENZIE;01;X"
    // gives "", "AGENZIE", "01", "X", so the table name is parts[1].
    parti.clear();
    std::size_t inizio = 0;
    for (;;) {
        const std::size_t p = riga.find(separatore, inizio);
        if (p == std::string_view::npos) {
            parti.push_back(riga.substr(inizio));
            return;
        }
        parti.push_back(riga.substr(inizio, p - inizio));
        inizio = p + 1;
    }
}

// Characters of a UTF-8 text, as a server counts them for VARCHAR(n).
long caratteriDi(std::string_view utf8)
{
    // Every byte that is not a UTF-8 continuation byte (10xxxxxx) is counted: "è" is two bytes but
    // one character.
    long n = 0;
    for (unsigned char ch : utf8)
        n += (ch & 0xC0) != 0x80;
    return n;
}

bool mostraAGE(std::string_view riga)
{
    // A plain line starts with the separator and then the table name, so bytes 1 to 3 of an
    // AGENZIE line read AGE. This test tells a plain first line from a scrambled one.
    return riga.size() >= 4 && riga.substr(1, 3) == "AGE";
}

bool tabellaAmmessa(std::string_view nome)
{
    // Only names in Tabelle, the same list ScriviBackup walks, may appear in a restored file.
    for (std::string_view t : Tabelle) {
        if (t == nome)
            return true;
    }
    return false;
}

// Funzioni::CifraSalvaByte on the bytes of `riga` from `inizio` on, in
// place: the same shift, without a string of its own for every line. A line
// the scrambler would refuse goes to it for its words, which come back
// (empty: done).
std::string cifraInPosto(std::string &riga, std::size_t inizio, std::string_view modo, int passo)
{
    const auto primo = reinterpret_cast<unsigned char *>(riga.data()) + inizio;
    const auto ultimo = reinterpret_cast<unsigned char *>(riga.data()) + riga.size();
    // The lowest and highest byte on the line decide whether a plain shift keeps every byte in
    // range.
    int minimo = 255;
    int massimo = 0;
    for (const unsigned char *b = primo; b != ultimo; ++b) {
        minimo = std::min<int>(minimo, *b);
        massimo = std::max<int>(massimo, *b);
    }
    const bool scrivi = modo == Funzioni::ModoScrivi;
    const int delta = scrivi ? passo : -passo;
    // When writing, every shifted byte must stay within 32..255, so no control byte appears; when
    // reading, within 0..255. Example: passo 10 moves bytes 40..245 to 50..255, and the line is
    // shifted in place.
    const bool entro = primo == ultimo
                       || (scrivi ? minimo + delta >= 32 && massimo + delta <= 255
                                  : minimo + delta >= 0 && massimo + delta <= 255);
    // A line out of range, or a mode other than read or write, goes to CifraSalvaByte. Its text
    // replaces the tail only on success, and its error text goes back to the caller.
    if (!entro || (!scrivi && modo != Funzioni::ModoLeggi)) {
        Funzioni::EsitoCifra e = Funzioni::CifraSalvaByte(std::string_view(riga).substr(inizio), modo, passo);
        if (e.ok())
            riga.replace(inizio, std::string::npos, e.testo);
        return e.errore;
    }
    // Adding delta as unsigned char wraps modulo 256; this equals the signed shift, because the
    // range check keeps every result in 0..255.
    const auto d = static_cast<unsigned char>(delta);
    for (unsigned char *b = primo; b != ultimo; ++b)
        *b = static_cast<unsigned char>(*b + d);
    return {};
}

// Removes the file when it goes out of scope unless told to keep it.
class FileTemporaneo {
public:
    explicit FileTemporaneo(std::filesystem::path p) : percorso(std::move(p)) {}
    ~FileTemporaneo()
    {
        // Removal errors are ignored, so the destructor cannot throw.
        if (!tenuto) {
            std::error_code ec;
            std::filesystem::remove(percorso, ec);
        }
    }
    std::filesystem::path percorso;
    bool tenuto = false;
};

// The folders that follow a restore (see Ripristina in backup.h).
void pianificaCartelle(cartelle::DaParteInTransazione &d, const std::filesystem::path &radice,
                       const std::string &agenzia, const archivio::TitolariPerCartella &prima,
                       const archivio::TitolariPerCartella &dopo)
{
    // Each folder whose owners the restore changed or removed is set aside with its former owners.
    for (const auto &[nome, titolari] : prima) {
        const auto it = dopo.find(nome);
        if (it != dopo.end() && archivio::StessiTitolari(titolari, it->second))
            continue;
        d.aggiungi(nome, titolari);
    }
    // Folders set aside earlier for this agency are the candidates to return to their place.
    const std::vector<CartellaDaParte> messe = CartelleDaParte(radice, agenzia);
    for (const auto &[nome, titolari] : dopo) {
        const CartellaDaParte *scelta = nullptr;
        for (const CartellaDaParte &m : messe) {
            if (m.contrassegno.cartella != nome || !archivio::StessiTitolari(m.contrassegno.titolari, titolari))
                continue;
            // For each folder after the restore, a set-aside folder with the same name and the
            // same owners is chosen. Among several, the latest quando wins; on equal quando, the
            // greater relativa wins.
            if (!scelta || m.contrassegno.quando > scelta->contrassegno.quando
                || (m.contrassegno.quando == scelta->contrassegno.quando && m.relativa > scelta->relativa))
                scelta = &m;
        }
        if (scelta)
            d.riporta(scelta->relativa, nome);
    }
}

std::string resocontoCartelle(const cartelle::DaParteInTransazione &d)
{
    std::string s;
    if (d.daParte() > 0)
        s += "Le cartelle degli allegati delle anagrafiche e delle operazioni che il ripristino ha sostituito o tolto ("
            + std::to_string(d.daParte()) + ") sono state spostate in " + d.cartella().string() + ".";
    if (!d.riportate().empty()) {
        if (!s.empty())
            s += "\r\n";
        s += "Cartelle degli allegati rimesse al loro posto (" + std::to_string(d.riportate().size()) + "):";
        std::size_t n = 0;
        for (const std::string &nome : d.riportate()) {
            // At most 20 names are listed. Example: 23 restored folders give 20 names followed by
            // " e altre 3".
            if (++n > 20) {
                s += " e altre " + std::to_string(d.riportate().size() - 20);
                break;
            }
            s += (n > 1 ? ", " : " ") + nome;
        }
        s += ".";
    }
    if (!d.bloccate().empty()) {
        if (!s.empty())
            s += "\r\n";
        s += "Cartelle degli allegati non rimesse al loro posto, perché al loro posto c'è già una cartella (nulla è "
             "stato sovrascritto):";
        for (const auto &[parte, posto] : d.bloccate())
            s += "\r\n  " + parte.string() + " (al suo posto: " + posto.string() + ")";
    }
    return s;
}

} // namespace

void AggiungiTestoInByte(std::string &out, std::string_view s)
{
    // UTF-8 read as cp1252::fromUtf8 reads it, so that text of the code
    // page gives the bytes every older backup holds.
    cp1252::appendFromUtf8(out, s, [](std::string &o, char32_t cp) {
        // fromUnicode gives a negative value when cp has no byte. Such a cp becomes a code, or '?'
        // when it is not a scalar value and so cannot be written as one.
        const int b = cp1252::fromUnicode(cp);
        if (!scrittoComeCodice(cp, b))
            o += static_cast<char>(b);
        else if (scalare(cp))
            aggiungiCodice(o, cp);
        else
            o += '?';
    });
}

std::string TestoInByte(std::string_view utf8)
{
    std::string b;
    b.reserve(utf8.size());
    AggiungiTestoInByte(b, utf8);
    return b;
}

std::string TestoDaByte(std::string_view byte)
{
    // All-ASCII text is already UTF-8 and is returned as is.
    if (std::all_of(byte.begin(), byte.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; }))
        return std::string(byte);
    // With no introducer, every byte is a code-page letter and converts in one call.
    std::size_t p = byte.find(Introduttore);
    if (p == std::string_view::npos)
        return cp1252::toUtf8(byte);
    std::string out;
    out.reserve(byte.size() + byte.size() / 4);
    std::size_t i = 0;
    // Between introducers the bytes convert as code page. At each introducer, a valid code gives
    // its character; otherwise that single byte converts as code page and the scan goes on after
    // it. Example: a, introducer, 20AC, ';', b gives a, U+20AC, b.
    while (p != std::string_view::npos) {
        out += cp1252::toUtf8(byte.substr(i, p - i));
        char32_t cp = 0;
        const std::size_t lungo = leggiCodice(byte.substr(p), cp);
        if (lungo) {
            cp1252::appendUtf8(out, cp);
            i = p + lungo;
        } else {
            out += cp1252::toUtf8(byte.substr(p, 1));
            i = p + 1;
        }
        p = byte.find(Introduttore, i);
    }
    out += cp1252::toUtf8(byte.substr(i));
    return out;
}

bool CodiceValido(std::string_view codice)
{
    // The code becomes part of file names. An empty code, . or .., a slash or backslash, and
    // control bytes are all refused.
    if (codice.empty() || codice == "." || codice == "..")
        return false;
    for (char ch : codice) {
        if (ch == '/' || ch == '\\' || static_cast<unsigned char>(ch) < 32 || ch == 127)
            return false;
    }
    return true;
}

std::string NomeProposto(const std::string &codice, const std::string &ragione, bool web)
{
    if (!CodiceValido(codice))
        throw ErroreSalvataggio("Il codice dell'agenzia non può far parte del nome di un file.");
    std::string nome = ragione;
    const std::string lettere = Funzioni::SoloLettere(nome, 20);
    // web picks the SAVExWEB_ prefix and the .VELW extension; otherwise the name uses SAVE_ and
    // .VEL.
    return std::string(web ? "SAVExWEB_" : "SAVE_") + codice + "_" + lettere + "_" + Funzioni::DataOraFile()
           + (web ? ".VELW" : ".VEL");
}

std::filesystem::path FileSicurezza(const std::string &codice, const std::string &data)
{
    if (!CodiceValido(codice))
        throw ErroreSalvataggio("Il codice dell'agenzia non può far parte del nome di un file.");
    const std::filesystem::path cartella = programFolder();
    const std::string base = "BFRR_" + codice + "_" + data;
    std::filesystem::path p = cartella / (base + ".VEL");
    // An existing file is never reused: the first free name among base, base_2, base_3 and so on
    // is taken.
    for (int n = 2; std::filesystem::exists(p); ++n)
        p = cartella / (base + "_" + std::to_string(n) + ".VEL");
    // The joined path is checked again, so it must still lie inside the program folder.
    if (!isInside(cartella, p))
        throw ErroreSalvataggio("Il codice dell'agenzia non può far parte del nome di un file.");
    return p;
}

std::string FormattaImporto(double valore)
{
    // Zero, including -0.0, is written as a bare 0.
    if (valore == 0)
        return "0";
    char buf[400];
    // The absolute value is formatted with two fixed decimals; trailing zeros and a zero integer
    // part are dropped, and the comma is the decimal mark. Examples: 1234.5 gives 1234,5; -0.25
    // gives -,25; 3 gives "3,".
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(valore), std::chars_format::fixed, 2);
    std::string t(buf, r.ptr);
    const std::size_t punto = t.find('.');
    std::string intera = t.substr(0, punto);
    std::string decimali = t.substr(punto + 1);
    while (!decimali.empty() && decimali.back() == '0')
        decimali.pop_back();
    if (intera == "0")
        intera.clear();
    // A value that rounds to 0.00, such as 0.004 or -0.004, becomes a lone comma with no sign.
    if (intera.empty() && decimali.empty())
        return ",";
    return (valore < 0 ? "-" : "") + intera + "," + decimali;
}

std::optional<double> LeggiImporto(std::string_view testo)
{
    std::string t(spuntato(testo));
    // A lone separator, as FormattaImporto writes for a value that rounds to zero, reads as 0.
    if (t == "." || t == ",")
        return 0.0;
    const std::size_t virgole = std::count(t.begin(), t.end(), ',');
    const std::size_t punti = std::count(t.begin(), t.end(), '.');
    // The last separator is the decimal one when both kinds are there; one
    // kind repeated can only separate thousands.
    char decimale = 0;
    if (virgole && punti)
        decimale = t[t.find_last_of(",.")];
    else if (virgole == 1)
        decimale = ',';
    else if (punti == 1)
        decimale = '.';
    // Every separator that is not the decimal one is dropped. "1.234,5" gives 1234.5, "1.234.567"
    // gives 1234567, and "1,5" gives 1.5.
    std::string n;
    for (char ch : t) {
        if (ch == decimale)
            n.push_back('.');
        else if (ch != ',' && ch != '.')
            n.push_back(ch);
    }
    if (!n.empty() && n.front() == '+')
        n.erase(0, 1);
    // A trailing decimal mark, as in "3," from FormattaImporto, is dropped. ",25" becomes ".25",
    // which from_chars accepts.
    if (!n.empty() && n.back() == '.')
        n.pop_back();
    if (n.empty() || n == "-")
        return std::nullopt;
    double v = 0;
    // from_chars takes no leading '+', hence its removal above. The whole text must be consumed
    // and the result must be finite.
    const auto r = std::from_chars(n.data(), n.data() + n.size(), v, std::chars_format::fixed);
    if (r.ec != std::errc() || r.ptr != n.data() + n.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

long ScriviBackup(db::Connection &c, const std::string &codice, const std::filesystem::path &file,
                  char separatore, bool cripta)
{
    // The file is written under a hidden name with the process id in the same folder, then renamed
    // onto the target, so an earlier file is replaced only by a complete one. The guard removes
    // the temporary on every early exit.
    FileTemporaneo tmp(file.parent_path()
                       / ("." + file.filename().string() + ".tmp" + std::to_string(::getpid())));
    std::ofstream out(tmp.percorso, std::ios::binary | std::ios::trunc);
    if (!out)
        throw ErroreSalvataggio("Impossibile creare il file " + file.string() + ".");

    // The lines gather in a block written at once when it is full: one write
    // every few hundred lines, and no string of its own for a line or a value.
    constexpr std::size_t Blocco = 1 << 20;
    std::string blocco;
    blocco.reserve(Blocco + Blocco / 4);
    auto scriviBlocco = [&] {
        out.write(blocco.data(), static_cast<std::streamsize>(blocco.size()));
        blocco.clear();
    };

    long righe = 0;
    // NumRigaSalva is reset before the first row and then set to each row's number before that
    // row's key is taken; Ripristina and LeggiIntestazione set it in the same order.
    dich().NumRigaSalva = 0;
    const int ciclo = cripta ? Funzioni::CicloSalva() : 0; // read once, not once per line
    for (std::string_view tabella : Tabelle) {
        const Colonne k = colonneDi(c, tabella);
        db::Recordset rs = c.open("SELECT * FROM " + std::string(tabella) + " WHERE OCOD = ?" + ordineDi(tabella),
                                  {codice});
        const int campi = rs.fieldCount();
        for (; !rs.eof(); rs.moveNext()) {
            dich().NumRigaSalva = ++righe;
            // Each line gets its own passo; an unscrambled file uses 0, so limite is 255 and no
            // letter becomes a code.
            const int passo = cripta ? Funzioni::ChiaveSalva(ciclo) : 0;
            // The letters this line's shift would push past 255 go as codes.
            const auto limite = static_cast<unsigned char>(std::clamp(255 - passo, 0, 255));
            // inizio marks where this line starts in the block, so the scrambler touches only this
            // line.
            const std::size_t inizio = blocco.size();
            // Each line begins with the separator and then the table name; LeggiIntestazione takes
            // the separator from the first line's first byte.
            blocco += separatore;
            blocco += tabella;
            for (int i = 0; i < campi; ++i) {
                blocco += separatore;
                // Columns beyond those colonneDi found are written as text.
                aggiungiCampo(blocco, rs, i, i < static_cast<int>(k.tipi.size()) ? k.tipi[i].tipo : Tipo::Testo,
                              separatore, limite);
            }
            // Only the line's content is scrambled; CR LF is added afterwards, so line ends stay
            // readable.
            if (cripta) {
                const std::string errore = cifraInPosto(blocco, inizio, Funzioni::ModoScrivi, passo);
                if (!errore.empty())
                    throw ErroreSalvataggio("La riga " + std::to_string(righe) + " (tabella " + std::string(tabella)
                                            + ") non può essere cifrata. " + errore);
            }
            blocco += "\r\n";
            // The block is written out once it reaches 1 MiB.
            if (blocco.size() >= Blocco)
                scriviBlocco();
        }
    }
    // The last, partial block is written; a failure of any write shows in the stream state checked
    // after close.
    scriviBlocco();
    out.close();
    if (!out)
        throw ErroreSalvataggio("Errore di scrittura del file " + file.string() + ".");
    std::error_code ec;
    std::filesystem::rename(tmp.percorso, file, ec);
    if (ec)
        throw ErroreSalvataggio("Impossibile creare il file " + file.string() + ": " + ec.message() + ".");
    // The file has been renamed, so the guard must not remove it.
    tmp.tenuto = true;
    return righe;
}

std::optional<Intestazione> LeggiIntestazione(const std::filesystem::path &file, std::string *motivo)
{
    auto rifiuta = [&](std::string_view perche) -> std::optional<Intestazione> {
        if (motivo)
            *motivo = perche;
        return std::nullopt;
    };
    std::ifstream in(file, std::ios::binary);
    std::string riga;
    if (!in || !std::getline(in, riga))
        return rifiuta(NonBackup);
    // The CR left by a CR LF line end is removed before any test.
    if (!riga.empty() && riga.back() == '\r')
        riga.pop_back();

    Intestazione h;
    // A first line that does not show AGE is tried as scrambled, with NumRigaSalva set to 1 as the
    // writer had it for that line.
    if (!mostraAGE(riga)) {
        dich().NumRigaSalva = 1;
        Funzioni::EsitoCifra e = Funzioni::CifraSalvaByte(riga, Funzioni::ModoLeggi);
        if (!e.ok() || !mostraAGE(e.testo))
            return rifiuta(NonBackup);
        riga = std::move(e.testo);
        h.cifrato = true;
    }
    // riga holds at least four bytes here, because mostraAGE passed on it.
    h.separatore = riga[0];
    std::vector<std::string_view> v;
    dividi(riga, h.separatore, v);
    // v has at least two parts, because riga begins with the separator.
    if (spuntato(v[1]) != "AGENZIE" || v.size() < 3)
        return rifiuta(NonBackup);
    // The code, the company name and the fifth field come back as UTF-8; the code must still pass
    // CodiceValido.
    h.codice = TestoDaByte(spuntato(v[2]));
    if (v.size() > 3)
        h.ragione = TestoDaByte(spuntato(v[3]));
    if (v.size() > 4)
        h.terzo = TestoDaByte(spuntato(v[4]));
    if (!CodiceValido(h.codice))
        return rifiuta("Il file indicato contiene un codice agenzia non valido. Operazione annullata");
    return h;
}

EsitoRipristino Ripristina(db::Connection &c, const std::filesystem::path &file, const Intestazione &h,
                           const Avanzamento &avanzamento, const std::filesystem::path &allegati)
{
    EsitoRipristino esito;
    // Folder moves are recorded here, so fallisce can undo them and conferma can keep them.
    cartelle::DaParteInTransazione daParte(allegati, h.codice, daparte::Ripristino, true,
                                           "ripristino dell'agenzia " + h.codice,
                                           "Sostituita o tolta dal ripristino di un backup.");
    // A failure after folders moved puts them back (the rows are already
    // back: the transaction rolled back) and says what could not go back.
    auto fallisce = [&](std::string causa) {
        esito.ok = false;
        esito.causa = std::move(causa);
        esito.cartelle = daParte.annulla();
        return esito;
    };

    std::ifstream in(file, std::ios::binary);
    if (!in)
        return fallisce("Impossibile aprire il file " + file.string() + ".");

    try {
        if (!allegati.empty()) {
            // With an attachments folder, pending journals are completed first; any text this
            // returns stops the restore before anything is deleted.
            const std::string pendenti = cartelle::CompletaGiornaliInAttesa(c);
            if (!pendenti.empty())
                return fallisce(pendenti);
        }
        // Columns are read before the transaction opens. The transparent comparator lets the
        // string_view table names look them up.
        std::map<std::string, Colonne, std::less<>> colonne;
        for (std::string_view t : Tabelle)
            colonne.emplace(std::string(t), colonneDi(c, t));

        // Every delete and insert runs in this transaction; any return before commit leaves the
        // agency's rows as they were.
        db::Transaction transazione(c);
        // The owners per folder are taken before the delete and compared with the owners after the
        // inserts to decide which folders move.
        const archivio::TitolariPerCartella prima =
            allegati.empty() ? archivio::TitolariPerCartella() : archivio::TitolariCartelle(c, h.codice);
        // All of this agency's rows in every backup table go first, so the file's rows replace
        // them rather than add to them.
        for (std::string_view t : Tabelle)
            c.execute("DELETE FROM " + std::string(t) + " WHERE OCOD = ?", {h.codice});

        bool cifrato = true; // until the first line shows otherwise
        const int ciclo = Funzioni::CicloSalva(); // read once, not once per line
        long letti = 0;
        std::string riga;
        std::vector<std::string_view> v;
        std::string sql; // the INSERT of the last table and value count
        std::string_view sqlTabella;
        std::size_t sqlValori = 0;
        while (std::getline(in, riga)) {
            ++letti;
            if (avanzamento)
                avanzamento(letti);
            // Every line the writer makes ends with CR LF: one without its
            // line end is the last of a file cut short.
            if (in.eof())
                return fallisce("Il file è incompleto: l'ultima riga è troncata.");
            if (!riga.empty() && riga.back() == '\r')
                riga.pop_back();
            // Blank lines are skipped and not counted, so row 1 is the first line with content.
            if (spuntato(riga).empty())
                continue;
            esito.riga = ++esito.righe;
            dich().NumRigaSalva = esito.riga;
            // Only the first row decides: AGE there means the whole file is plain.
            if (esito.riga == 1 && mostraAGE(riga))
                cifrato = false;
            if (cifrato) {
                // NumRigaSalva already holds this row's number, in the same order as ScriviBackup
                // sets it before taking each line's key.
                const std::string errore = cifraInPosto(riga, 0, Funzioni::ModoLeggi, Funzioni::ChiaveSalva(ciclo));
                if (!errore.empty())
                    return fallisce("La riga non è leggibile: " + errore);
            }
            // No engine keeps a NUL inside a text (a server cuts the value
            // there): such a line is not one the writer makes.
            if (riga.find('\0') != std::string::npos)
                return fallisce("La riga non è valida: contiene un carattere nullo.");
            if (riga[0] != h.separatore)
                return fallisce("La riga non inizia con il separatore del file.");
            dividi(riga, h.separatore, v);
            // v[1] exists, because the line starts with the separator.
            const std::string tabella(spuntato(v[1]));
            if (!tabellaAmmessa(tabella))
                return fallisce("La tabella \"" + TestoDaByte(tabella) + "\" non fa parte di un backUp.");
            if (esito.riga == 1 && tabella != "AGENZIE")
                return fallisce("La prima riga non è quella dell'agenzia.");
            // find cannot fail: tabellaAmmessa checked the name against Tabelle, the same list
            // colonne was filled from.
            const Colonne &k = colonne.find(tabella)->second;
            // n counts the values after the empty leading part and the table name; the first of
            // them must equal the agency code.
            const std::size_t n = v.size() - 2;
            // Fewer values than columns are allowed; the remaining columns are simply left out of
            // the INSERT.
            if (n > k.nomi.size())
                return fallisce("La riga ha " + std::to_string(n) + " valori, la tabella " + tabella + " ha "
                                + std::to_string(k.nomi.size()) + " colonne.");
            // Compared as text: a scrambled line may write a letter as a code.
            if (n == 0 || TestoDaByte(spuntato(v[2])) != h.codice)
                return fallisce("La riga appartiene a un'altra agenzia (" + TestoDaByte(n ? spuntato(v[2]) : "")
                                + ").");

            // The INSERT text is rebuilt only when the table or the value count changes, so
            // consecutive rows of one table reuse it.
            if (sqlTabella != tabella || sqlValori != n) {
                // sqlTabella views the map's key, which outlives riga; a view into the line would
                // change with the next getline.
                sqlTabella = colonne.find(tabella)->first;
                sqlValori = n;
                std::string segni;
                sql = "INSERT INTO " + tabella + " (";
                for (std::size_t i = 0; i < n; ++i) {
                    sql += (i ? ", " : "") + k.nomi[i];
                    segni += i ? ", ?" : "?";
                }
                sql += ") VALUES (" + segni + ")";
            }
            db::Params p;
            p.reserve(n);
            for (std::size_t i = 0; i < n; ++i) {
                const std::string_view testo = spuntato(v[i + 2]);
                const Colonna &col = k.tipi[i];
                const std::string &nome = k.nomi[i];
                if (col.tipo == Tipo::Testo) {
                    std::string utf8 = TestoDaByte(testo);
                    const long caratteri = caratteriDi(utf8);
                    // The limit counts characters, not bytes, as a server counts VARCHAR(n); a
                    // maxChars of 0 or less skips the check.
                    if (col.dichiarato.maxChars > 0 && caratteri > col.dichiarato.maxChars)
                        return fallisce("Il valore della colonna " + nome + " è lungo " + std::to_string(caratteri)
                                        + " caratteri, la colonna ne ammette al massimo "
                                        + std::to_string(col.dichiarato.maxChars) + ".");
                    p.emplace_back(std::move(utf8));
                } else if (testo.empty()) {
                    // An empty numeric field, as a NULL is written, becomes 0 of the column's
                    // kind.
                    p.emplace_back(col.tipo == Tipo::Importo ? db::Value(0.0) : db::Value(0));
                } else if (col.tipo == Tipo::Importo) {
                    const std::optional<double> d = LeggiImporto(testo);
                    if (!d)
                        return fallisce("Il valore \"" + TestoDaByte(testo) + "\" della colonna " + nome
                                        + " non è un importo.");
                    p.emplace_back(*d);
                } else {
                    long long x = 0;
                    const auto r = std::from_chars(testo.data(), testo.data() + testo.size(), x);
                    // A number too large for long long, or a full parse outside the column's
                    // range, is a range error. A partial parse such as "12x" is left to the next
                    // test, which reports it as not an integer.
                    if (r.ec == std::errc::result_out_of_range
                        || (r.ec == std::errc() && r.ptr == testo.data() + testo.size()
                            && (x < col.dichiarato.minimum() || x > col.dichiarato.maximum())))
                        return fallisce("Il valore \"" + TestoDaByte(testo) + "\" della colonna " + nome
                                        + " è fuori dall'intervallo ammesso (da "
                                        + std::to_string(col.dichiarato.minimum()) + " a "
                                        + std::to_string(col.dichiarato.maximum()) + ").");
                    if (r.ec != std::errc() || r.ptr != testo.data() + testo.size())
                        return fallisce("Il valore \"" + TestoDaByte(testo) + "\" della colonna " + nome
                                        + " non è un numero intero.");
                    p.emplace_back(x);
                }
            }
            c.execute(sql, p);
        }
        // getline stops both at end of file and on an error; bad() tells a read error from a
        // normal end.
        if (in.bad())
            return fallisce("Errore di lettura del file.");
        // A file with no line of content is not a backup.
        if (esito.righe == 0)
            return fallisce(std::string(NonBackup));
        esito.riga = 0;
        if (!allegati.empty()) {
            const archivio::TitolariPerCartella dopo = archivio::TitolariCartelle(c, h.codice);
            // Folder moves are planned only after every row is in, from the owners before and
            // after.
            daParte.esegui(c, {}, [&](cartelle::DaParteInTransazione &d) { pianificaCartelle(d, allegati, h.codice, prima, dopo); });
        }
        // Commit comes after the folder moves are made; the moves are confirmed only once the
        // commit has succeeded.
        transazione.commit();
        esito.ok = true;
        esito.cartelle = resocontoCartelle(daParte);
        daParte.conferma(c);
        return esito;
    } catch (const db::DbError &e) {
        // Any database error, including one from the commit, undoes the folder moves through
        // fallisce.
        return fallisce(errori::testo(e));
    }
}

} // namespace vel::Salvataggio
