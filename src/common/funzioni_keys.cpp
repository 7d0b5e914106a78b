// Funzioni: progressive keys and day numbers.
//
// A progressive key is the table's highest key within the agency plus one,
// never below the agency's highest customer code plus one. Keys are 16-bit
// in the stored data, so 32767 is the last one.
//
// A day number is seven digits: yy, the day of the year ddd counted with
// February always 28 days, and a counter nn from 01 to 99. The counter never
// carries into the day digits: a day with 99 numbers gets no more.
#include "common/funzioni.h"

#include "common/agenzia_in_archivio.h"
#include "common/dichiarazioni.h"
#include "common/errori.h"
#include "common/funzioni_detail.h"

#include <array>
#include <charconv>
#include <cstdio>

namespace vel::Funzioni {

namespace {

constexpr long long kChiaveMassima = 32767;
constexpr std::array<int, 13> kGiorniMese{0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

[[noreturn]] void chiaviEsaurite(const std::string &tabella)
{
    throw ErroreNumerato(6, "Raggiunto il numero massimo di codici (32767) della tabella " + tabella
                                + " per questa agenzia: impossibile assegnare un nuovo codice.");
}

bool soloCifre(std::string_view s)
{
    if (s.empty())
        return false;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

int giorniDelMese(int mese)
{
    const int g = dich().GiorniMese[static_cast<std::size_t>(mese)];
    // the table is filled at start-up; before that the fixed values hold
    return g > 0 ? g : kGiorniMese[static_cast<std::size_t>(mese)];
}

} // namespace

int NuovoCodiceAnagrafe()
{
    return NuovoCodiceAnagrafe(connessione(), CodiceAgenzia());
}

int NuovoCodiceAnagrafe(db::Connection &c, const std::string &ocod)
{
    db::Recordset rs = c.open("SELECT ACOD FROM ANAGRAFE WHERE OCOD = ? ORDER BY ACOD", {ocod});
    long long massimo = -1;
    std::string altro;
    for (; !rs.eof(); rs.moveNext()) {
        // The code trimmed, read in place when it is a text.
        std::string_view codice;
        if (rs.textView(0, codice)) {
            while (!codice.empty() && codice.front() == ' ')
                codice.remove_prefix(1);
            while (!codice.empty() && codice.back() == ' ')
                codice.remove_suffix(1);
        } else {
            altro = TogliNull(rs.field(0));
            codice = altro;
        }
        // codes typed or imported with other characters do not count
        if (!soloCifre(codice) || codice.size() > 9)
            continue;
        long long n = 0;
        std::from_chars(codice.data(), codice.data() + codice.size(), n);
        massimo = std::max(massimo, n);
    }
    if (massimo < 0)
        return 0;
    if (massimo + 1 > kChiaveMassima)
        chiaviEsaurite("ANAGRAFE");
    return static_cast<int>(massimo + 1);
}

int NuovoProgressivo(const std::string &tabella, const std::string &colonna)
{
    return NuovoProgressivo(connessione(), CodiceAgenzia(), tabella, colonna);
}

int NuovoProgressivo(db::Connection &c, const std::string &ocod, const std::string &tabella,
                     const std::string &colonna)
{
    detail::controllaNome(tabella);
    detail::controllaNome(colonna);
    const std::string sql = "SELECT MAX(" + colonna + ") AS \"MaxDiAPROG\" FROM " + tabella + " WHERE OCOD = ?";
    long long candidato = 1;
    {
        db::Recordset rs = c.open(sql, {ocod});
        if (!rs.eof()) {
            const db::Value v = rs.field("MaxDiAPROG");
            if (!v.isNull())
                candidato = v.toInt() + 1;
        }
    }
    if (candidato > kChiaveMassima)
        chiaviEsaurite(tabella);
    const int minimo = NuovoCodiceAnagrafe(c, ocod);
    return candidato < minimo ? minimo : static_cast<int>(candidato);
}

std::string PrefissoGiorno(std::string_view data)
{
    if (data.size() != 10)
        return {};
    const auto cifre = [&](std::size_t at) { return soloCifre(data.substr(at, 2)); };
    if (!cifre(0) || !cifre(3) || !cifre(8))
        return {};
    const int giorno = (data[0] - '0') * 10 + (data[1] - '0');
    const int mese = (data[3] - '0') * 10 + (data[4] - '0');
    if (mese < 1 || mese > 12 || giorno < 1 || giorno > 31)
        return {};
    int giornoAnno = giorno;
    for (int m = 1; m < mese; ++m)
        giornoAnno += giorniDelMese(m);
    char buf[8];
    std::snprintf(buf, sizeof buf, "%03d", giornoAnno);
    return std::string(data.substr(8, 2)) + buf;
}

std::string MessaggioGiornoCompleto(std::string_view data)
{
    return "Raggiunto il numero massimo di 99 numeri per il giorno " + std::string(data)
        + ": impossibile assegnare un nuovo numero.";
}

std::string NuovoNumeroGiorno(const std::string &tabella, const std::string &colonna, std::string_view data)
{
    return NuovoNumeroGiorno(connessione(), CodiceAgenzia(), tabella, colonna, data);
}

std::string NuovoNumeroGiorno(db::Connection &c, const std::string &ocod, const std::string &tabella,
                              const std::string &colonna, std::string_view data)
{
    detail::controllaNome(tabella);
    detail::controllaNome(colonna);
    const std::string prefisso = PrefissoGiorno(data);
    if (prefisso.empty())
        throw ErroreNumerato(5, "Data non valida: " + std::string(data));
    return ProssimoNumeroGiorno(c, ocod, tabella, colonna, prefisso, data);
}

std::string ProssimoNumeroGiorno(db::Connection &c, const std::string &ocod, const std::string &tabella,
                                 const std::string &colonna, const std::string &prefisso, std::string_view data)
{
    detail::controllaNome(tabella);
    detail::controllaNome(colonna);
    const std::string sql = "SELECT " + colonna + " FROM " + tabella + " WHERE OCOD = ? AND SUBSTR(" + colonna
        + ", 1, 5) = ? ORDER BY " + colonna;
    db::Recordset rs = c.open(sql, {ocod, prefisso});
    int contatore = 0;
    for (; !rs.eof(); rs.moveNext()) {
        const std::string numero = TogliNull(rs.field(colonna));
        // numbers typed by hand in another shape are skipped
        if (numero.size() != 7 || !soloCifre(numero) || numero.compare(0, 5, prefisso) != 0)
            continue;
        contatore = std::max(contatore, (numero[5] - '0') * 10 + (numero[6] - '0'));
    }
    if (contatore >= 99)
        throw ErroreNumerato(6, MessaggioGiornoCompleto(data));
    const int prossimo = contatore + 1;
    return prefisso + static_cast<char>('0' + prossimo / 10) + static_cast<char>('0' + prossimo % 10);
}

std::string NuovoNumeroAUI(std::string_view data)
{
    try {
        return NuovoNumeroGiorno("REGAUI", "RNUM", data);
    } catch (const ErroreNumerato &e) {
        if (e.numero() == 6)
            errori::avvisa(e);
        return {};
    } catch (const std::exception &) {
        return {};
    }
}

} // namespace vel::Funzioni
