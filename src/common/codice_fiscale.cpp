// The tax-code computations: check character, surname and first-name codes,
// month letter, day part, and the check of a stored code.
#include "common/codice_fiscale.h"

#include <QChar>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>

namespace vel {

namespace {

std::u32string caratteri(std::string_view testo)
{
    const QList<uint> ucs4 = QString::fromUtf8(testo.data(), static_cast<qsizetype>(testo.size())).toUcs4();
    return std::u32string(ucs4.begin(), ucs4.end());
}

// Values of the published tables for letters and digits in odd positions
// (1st, 3rd, ... 15th). Even positions use the letter's index (A = 0) or
// the digit's value.
constexpr std::array<int, 26> kDispariLettere{
    1, 0, 5, 7, 9, 13, 15, 17, 19, 21, 2, 4, 18, 20, 11, 3, 6, 8, 12, 14, 16, 10, 22, 25, 24, 23};
constexpr std::array<int, 10> kDispariCifre{1, 0, 5, 7, 9, 13, 15, 17, 19, 21};

char32_t maiuscolaAscii(char32_t c)
{
    return (c >= U'a' && c <= U'z') ? c - U'a' + U'A' : c;
}

// What one character adds to the sum: its table value plus one, or nothing
// for a character that is neither a letter A-Z nor a digit.
int valore(char32_t c, bool dispari)
{
    c = maiuscolaAscii(c);
    if (c >= U'A' && c <= U'Z') {
        const int i = static_cast<int>(c - U'A');
        return (dispari ? kDispariLettere[static_cast<std::size_t>(i)] : i) + 1;
    }
    if (c >= U'0' && c <= U'9') {
        const int i = static_cast<int>(c - U'0');
        return (dispari ? kDispariCifre[static_cast<std::size_t>(i)] : i) + 1;
    }
    return 0;
}

char controllo(const std::u32string &testo)
{
    int somma = 0;
    for (std::size_t i = 0; i < 15 && i < testo.size(); ++i)
        somma += valore(testo[i], i % 2 == 0); // index 0 is position 1, an odd one
    // Each of the fifteen places added one unit too many; the remainder keeps
    // the sign of the dividend, so a short sum gives a character below 'A'.
    return static_cast<char>(65 + (somma - 15) % 26);
}

// The base Latin letter of a character, upper case, or 0 when it is no
// letter of the Latin alphabet (accents and other marks are dropped).
char letteraBase(char32_t c)
{
    if (c >= 0x80) {
        const QString decomposto =
            QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_D);
        if (decomposto.isEmpty())
            return 0;
        c = decomposto.at(0).unicode();
    }
    c = maiuscolaAscii(c);
    return (c >= U'A' && c <= U'Z') ? static_cast<char>(c) : 0;
}

bool vocale(char c)
{
    return c == 'A' || c == 'E' || c == 'I' || c == 'O' || c == 'U';
}

struct Lettere {
    std::string consonanti;
    std::string vocali;
};

Lettere lettere(std::string_view testo)
{
    Lettere l;
    for (char32_t c : caratteri(testo)) {
        const char b = letteraBase(c);
        if (b == 0)
            continue;
        (vocale(b) ? l.vocali : l.consonanti).push_back(b);
    }
    return l;
}

std::string completa(std::string codice, const std::string &vocali)
{
    for (char v : vocali) {
        if (codice.size() >= 3)
            break;
        codice.push_back(v);
    }
    while (codice.size() < 3)
        codice.push_back('X');
    return codice;
}

} // namespace

namespace codice_fiscale {

char CarattereControllo(std::string_view testo)
{
    return controllo(caratteri(testo));
}

std::string CodiceCognome(std::string_view cognome)
{
    const Lettere l = lettere(cognome);
    return completa(l.consonanti.substr(0, 3), l.vocali);
}

std::string CodiceNome(std::string_view nome)
{
    const Lettere l = lettere(nome);
    std::string codice;
    if (l.consonanti.size() >= 4)
        codice = {l.consonanti[0], l.consonanti[2], l.consonanti[3]};
    else
        codice = l.consonanti;
    return completa(codice, l.vocali);
}

std::string Mese(std::string_view mese)
{
    static constexpr std::array<const char *, 12> lettere{"A", "B", "C", "D", "E", "H",
                                                          "L", "M", "P", "R", "S", "T"};
    if (mese.size() != 2 || mese[0] < '0' || mese[0] > '1' || mese[1] < '0' || mese[1] > '9')
        return {};
    const int n = (mese[0] - '0') * 10 + (mese[1] - '0');
    if (n < 1 || n > 12)
        return {};
    return lettere[static_cast<std::size_t>(n - 1)];
}

std::string Giorno(std::string_view giorno, bool maschio)
{
    if (maschio)
        return std::string(giorno);
    // Val: blanks skipped, an optional sign, then the digits up to the first
    // other character. Only a plausible day matters; very long digit runs
    // are cut so that the sum cannot overflow.
    std::size_t i = 0;
    while (i < giorno.size() && (giorno[i] == ' ' || giorno[i] == '\t'))
        ++i;
    bool negativo = false;
    if (i < giorno.size() && (giorno[i] == '-' || giorno[i] == '+')) {
        negativo = giorno[i] == '-';
        ++i;
    }
    std::int64_t n = 0;
    for (int cifre = 0; i < giorno.size() && giorno[i] >= '0' && giorno[i] <= '9'; ++i) {
        if (cifre++ < 15)
            n = n * 10 + (giorno[i] - '0');
    }
    return std::to_string((negativo ? -n : n) + 40);
}

} // namespace codice_fiscale

namespace Funzioni {

int ControllaCF(std::string_view codice)
{
    std::u32string testo = caratteri(codice);
    if (testo.size() == 11) {
        for (char32_t c : testo) {
            c = maiuscolaAscii(c);
            if (c >= U'A' && c <= U'Z')
                return 1;
        }
        return 0;
    }
    for (char32_t &c : testo)
        c = QChar::toUpper(static_cast<char32_t>(c));
    testo.resize(16, U' ');
    const char atteso = controllo(testo);
    return testo[15] == static_cast<char32_t>(static_cast<unsigned char>(atteso)) ? 0 : atteso;
}

} // namespace Funzioni

} // namespace vel
