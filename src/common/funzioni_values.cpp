// Funzioni: Null-safe reading, dates, SQL and command-line text pieces,
// typed-text cleaning and numbers for file names.
#include "common/funzioni.h"

#include "common/dichiarazioni.h"
#include "common/errori.h"
#include "common/funzioni_detail.h"
#include "platform/clock.h"
#include "platform/formats.h"
#include "platform/vbstring.h"

#include <array>
#include <cstdio>

namespace vel::Funzioni {

namespace detail {

// Accepts a letter or "_" followed by letters, digits and "_". Anything else, including an empty
// name, throws ErroreNumerato 5. Example: "ANAGRAFE" and "_A1" pass, "1X" and "A B" throw.
void controllaNome(std::string_view nome)
{
    const auto lettera = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    };
    // Once a character fails, ok stays false for the rest of the loop.
    bool ok = !nome.empty() && lettera(nome.front());
    for (char c : nome)
        ok = ok && (lettera(c) || (c >= '0' && c <= '9'));
    if (!ok)
        throw ErroreNumerato(5, "Nome di tabella o di colonna non valido: " + std::string(nome));
}

} // namespace detail

namespace {

// The messages of the numbered errors this file throws: 13 for a value that cannot be read, 5 for
// a bad argument.
const char *const kTipoNonCorrispondente = "Tipo non corrispondente";
const char *const kArgomentoNonValido = "Chiamata di routine o argomento non validi";

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads s[0] and s[1] without checking; every caller passes two digit characters.
int twoDigits(std::string_view s)
{
    return (s[0] - '0') * 10 + (s[1] - '0');
}

} // namespace

// ---- Values ---------------------------------------------------------------------

std::string TogliNull(const db::Value &valore)
{
    // Null becomes "", text is trimmed, an integer keeps its plain text, and any other number is
    // formatted by fmt::numeroTesto.
    if (valore.isNull())
        return {};
    if (valore.isText())
        return vb::Trim(valore.toText());
    if (valore.isInteger())
        return valore.toText();
    return fmt::numeroTesto(valore.toDouble());
}

std::string TogliNull(const std::string &valore)
{
    return vb::Trim(valore);
}

std::string TogliNull(const char *valore)
{
    return valore ? vb::Trim(valore) : std::string();
}

// A Null is replaced by an empty value of the column's type: "" for adVarWChar, "00:00:00" for
// adDate, 0 for any other type. A non-null value comes back as its TogliNull text.
db::Value TogliNullTipo(int tipo, const db::Value &valore)
{
    if (!valore.isNull())
        return db::Value(TogliNull(valore));
    if (tipo == adVarWChar)
        return db::Value("");
    if (tipo == adDate)
        return db::Value("00:00:00");
    return db::Value(0);
}

// Empty or Null gives 30/12/1899. Otherwise the text must be day, month and year with separators,
// or eight digits read by fmt::leggiDataArchivio. Any other shape, or a day that does not exist,
// throws ErroreNumerato 13.
QDate ValData(const db::Value &valore)
{
    const std::string t = TogliNull(valore);
    if (t.empty())
        return QDate(1899, 12, 30);
    // day, month and year separated by "/", "-" or "."
    std::array<int, 3> parts{-1, -1, -1};
    std::size_t n = 0;
    int cur = -1;
    for (char c : t) {
        if (isDigit(c)) {
            if (cur > 9999999) // more than eight digits in a row
                throw ErroreNumerato(13, kTipoNonCorrispondente);
            cur = (cur < 0 ? 0 : cur * 10) + (c - '0');
        } else if ((c == '/' || c == '-' || c == '.') && cur >= 0 && n < 2) {
            parts[n++] = cur;
            cur = -1;
        } else {
            throw ErroreNumerato(13, kTipoNonCorrispondente);
        }
    }
    QDate d;
    if (n == 2 && cur >= 0) {
        if (cur > 9999 || parts[0] > 99 || parts[1] > 99)
            throw ErroreNumerato(13, kTipoNonCorrispondente);
        int year = cur;
        // A two-digit year up to the current year's last two digits goes into the 2000s, and a
        // higher one into the 1900s. Example: with the current year ending in 24, "1/2/24" gives
        // 2024 and "1/2/25" gives 1925.
        if (year < 100)
            year += year <= Clock::today().year() % 100 ? 2000 : 1900;
        // An impossible day or month makes the QDate invalid, so "31/02/2024" throws below.
        d = QDate(year, parts[1], parts[0]);
    } else if (n == 0 && cur >= 0 && t.size() == 8) {
        d = fmt::leggiDataArchivio(t);
    }
    if (!d.isValid())
        throw ErroreNumerato(13, kTipoNonCorrispondente);
    return d;
}

// Example: "01/02/2024" becomes "01022024".
std::string TogliBarre(const db::Value &valore)
{
    return vb::Replace(TogliNull(valore), "/", "");
}

double Valore(std::string_view testo)
{
    // Blank text reads as 0. Any other text that fmt::leggiNumero cannot read throws
    // ErroreNumerato 13.
    if (vb::LTrim(testo).empty())
        return 0.0;
    if (auto v = fmt::leggiNumero(testo))
        return *v;
    throw ErroreNumerato(13, kTipoNonCorrispondente);
}

std::string Zeri(std::string_view valore, int conta)
{
    // A conta of 0 means six places. A negative conta, or a trimmed value longer than conta,
    // throws ErroreNumerato 5. Example: Zeri("42", 0) gives "000042", and Zeri("1234", 2) throws.
    if (conta == 0)
        conta = 6;
    const std::string t = vb::Trim(valore);
    const std::size_t len = vb::Len(t);
    if (conta < 0 || len > static_cast<std::size_t>(conta))
        throw ErroreNumerato(5, kArgomentoNonValido);
    return std::string(static_cast<std::size_t>(conta) - len, '0') + t;
}

std::string DueCifre(std::string_view valore)
{
    return Zeri(valore, 2);
}

std::string DueCifre(int valore)
{
    return Zeri(fmt::classico(static_cast<long long>(valore)), 2);
}

std::string DataOraFile()
{
    // Builds yyyymmdd_hhmmss from Clock::now for use in file names.
    const QDateTime now = Clock::now();
    const QDate d = now.date();
    const QTime t = now.time();
    char year[8];
    std::snprintf(year, sizeof year, "%04d", d.year());
    return std::string(year) + DueCifre(d.month()) + DueCifre(d.day()) + "_" + DueCifre(t.hour())
        + DueCifre(t.minute()) + DueCifre(t.second());
}

// ---- Dates ------------------------------------------------------------------------

namespace {

// Checks the typed date, rewriting it as the check goes; the "dd/mm/yyyy"
// form goes into normalizzata (emptied first).
int controllaData(std::string &valore, bool obbligatorio, std::string &normalizzata)
{
    normalizzata.clear();
    // A date that is not required and left empty is valid, with an empty normalizzata.
    if (!obbligatorio && valore.empty())
        return DataValida;
    // A one-digit day gets a leading zero: "1/02/2024" becomes "01/02/2024".
    if (vb::Len(valore) == 9 && valore.size() > 1 && valore[1] == '/')
        valore = "0" + valore;
    if (valore.empty())
        return DataVuota;
    const std::size_t len = vb::Len(valore);
    if (len < 6 || len > 10)
        return DataNonValida;

    std::string digits;
    for (char c : valore) {
        if (isDigit(c)) {
            if (digits.size() == 8)
                return DataNonValida; // a ninth digit has no place
            digits.push_back(c);
        }
    }
    // Whatever the outcome, valore is left as its digits padded to eight places with blanks.
    // Example: "1-2-24" leaves "1224    " and is then rejected for having four digits.
    valore = digits + std::string(8 - digits.size(), ' ');
    // only two- and four-digit years
    if (digits.size() != 6 && digits.size() != 8)
        return DataNonValida;
    if (digits.size() == 6) {
        const std::string yy = digits.substr(4, 2);
        const int currentYear = Clock::today().year();
        // Six digits get the century by the same rule as ValData: 20yy when that year is not after
        // the current one, otherwise 19yy.
        const std::string century = 2000 + twoDigits(yy) <= currentYear ? "20" : "19";
        digits = digits.substr(0, 4) + century + yy;
        valore = digits;
    }
    const int day = twoDigits(digits.substr(0, 2));
    const int month = twoDigits(digits.substr(2, 2));
    const int year = std::stoi(digits.substr(4, 4));
    if (month < 1 || month > 12)
        return DataNonValida;
    // daysInMonth accounts for leap years, so "29022023" is rejected and "29022024" passes.
    if (day < 1 || day > QDate(year, month, 1).daysInMonth())
        return DataNonValida;
    // Example: "5.3.2021" yields the digits "05032021" and gives "05/03/2021".
    normalizzata = digits.substr(0, 2) + "/" + digits.substr(2, 2) + "/" + digits.substr(4, 4);
    return DataValida;
}

} // namespace

EsitoData NormalizzaData(const std::string &valore, bool obbligatorio)
{
    EsitoData r;
    // Works on a copy, so the caller's text is never rewritten.
    std::string copia(valore);
    r.esito = controllaData(copia, obbligatorio, r.data);
    return r;
}

EsitoData NormalizzaData(const db::Value &valore, bool obbligatorio)
{
    // A Null value returns a default EsitoData without any check, even when obbligatorio is true.
    if (valore.isNull())
        return {};
    return NormalizzaData(valore.toText(), obbligatorio);
}

std::string InvertiData(std::string_view testo)
{
    // Switches between the two forms: a "/" in third place turns "05/03/2021" into "20210305", and
    // any other text is read as yyyymmdd, so "20210305" turns into "05/03/2021". Blank text gives
    // "".
    if (vb::Trim(testo).empty())
        return {};
    if (vb::Mid(testo, 3, 1) == "/")
        return vb::Mid(testo, 7, 4) + vb::Mid(testo, 4, 2) + vb::Mid(testo, 1, 2);
    return vb::Mid(testo, 7, 2) + "/" + vb::Mid(testo, 5, 2) + "/" + vb::Mid(testo, 1, 4);
}

// ---- SQL and command-line text ------------------------------------------------------

std::string Apici(std::string_view testo)
{
    // Makes an SQL string literal with inner quotes doubled: O'Neil becomes 'O''Neil'.
    return "'" + vb::Replace(testo, "'", "''") + "'";
}

std::string TogliApici(std::string_view testo)
{
    // Removes quotes by turning each one into a backtick instead of doubling it.
    return vb::Replace(testo, "'", "`");
}

std::string Contiene(std::string_view testo)
{
    // Builds a LIKE pattern that matches the text anywhere, with quotes doubled as in Apici.
    return "'%" + vb::Replace(testo, "'", "''") + "%'";
}

std::string Virgolette(std::string_view testo)
{
    return "\"" + std::string(testo) + "\"";
}

// ---- Typed text -------------------------------------------------------------------------

std::string NormalizzaIndirizzo(std::string &valore)
{
    // The text is uppercased and trimmed, the apostrophe becomes "´" and each listed punctuation
    // sign becomes a blank. The result is written back into valore and also returned.
    std::string t = vb::Trim(vb::UCase(valore));
    t = vb::Replace(t, "'", "´");
    for (const char *c : {"(", ")", "<", ">", "[", "]", ";", "@", "|", ",", "\""})
        t = vb::Replace(t, c, " ");
    // A grave, acute or circumflex vowel becomes the plain letter followed by "´", so "Ò" becomes
    // "O´". Ä, Å, Æ and Ö become the bare letter.
    static const std::array<std::pair<const char *, const char *>, 11> accenti{{
        {"À", "A´"}, {"Ò", "O´"}, {"È", "E´"}, {"É", "E´"}, {"Ê", "E´"}, {"Ì", "I´"}, {"Ù", "U´"},
        {"Ä", "A"}, {"Å", "A"}, {"Æ", "A"}, {"Ö", "O"},
    }};
    for (const auto &[da, a] : accenti)
        t = vb::Replace(t, da, a);
    valore = t;
    return t;
}

std::string SoloLettere(std::string &testo, int conta)
{
    // testo itself is trimmed and uppercased; the result keeps at most conta of its letters A–Z in
    // order. Example: "  de Rossi 2" with conta 4 gives "DERO". A conta of 0 or less gives "".
    testo = vb::Trim(vb::UCase(testo));
    std::string r;
    for (char c : testo) {
        if (static_cast<int>(r.size()) >= conta)
            break;
        if (c >= 'A' && c <= 'Z')
            r.push_back(c);
    }
    return r;
}

void DividiNominativo()
{
    CodiceFiscaleDati &cf = dich().codice_fiscale;
    // Acts only when Cognome is filled and Nome is empty. The first blank-separated piece stays as
    // Cognome and the rest become Nome, both uppercased: "Rossi Mario Luigi" gives Cognome "ROSSI"
    // and Nome "MARIO LUIGI".
    if (cf.Cognome.empty() || !cf.Nome.empty())
        return;
    std::vector<std::string> pezzi;
    std::size_t start = 0;
    while (true) {
        const std::size_t blank = cf.Cognome.find(' ', start);
        pezzi.push_back(cf.Cognome.substr(start, blank == std::string::npos ? std::string::npos : blank - start));
        if (blank == std::string::npos)
            break;
        start = blank + 1;
    }
    // A single word is left as it is, not uppercased.
    if (pezzi.size() < 2)
        return;
    std::string nome;
    for (std::size_t i = 1; i < pezzi.size(); ++i)
        nome += " " + vb::UCase(pezzi[i]);
    cf.Cognome = vb::UCase(pezzi[0]);
    cf.Nome = vb::Trim(nome);
}

} // namespace vel::Funzioni
