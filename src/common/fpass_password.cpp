// The administrator password row: PBKDF2-SHA256 hashes (OpenSSL), the check
// of a typed password, and the rewriting of a password still kept in the
// scrambled form.
#include "common/fpass_password.h"

#include "common/cifra.h"
#include "common/dichiarazioni.h"
#include "common/errori.h"
#include "common/funzioni.h"
#include "platform/db/database.h"
#include "platform/settings.h"
#include "platform/vbstring.h"

#include <QByteArray>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <charconv>
#include <stdexcept>

namespace vel::PasswordProgramma {

namespace {

// Salt length of new hashes only; leggiHash accepts any salt that decodes to at least one byte.
constexpr int kLunghezzaSale = 16;
// SHA-256 output size. pbkdf2 always derives this many bytes and leggiHash refuses a stored hash
// of any other length, so the fixed-length CRYPTO_memcmp in VerificaHash compares two buffers of
// exactly this size.
constexpr int kLunghezzaHash = 32;
// A stored value asking for more work than this is not ours.
constexpr int kIterazioniMassime = 10'000'000;

// Set through impostaIterazioni; 0 means IterazioniPredefinite. Only CreaHash reads it: a check
// takes the count stored in the value, so changing it never invalidates an existing row.
int g_iterazioni = 0;

// Any OpenSSL failure throws instead of returning the zeroed buffer, so a failed derivation can
// never be compared with a stored hash.
QByteArray pbkdf2(std::string_view password, const QByteArray &sale, int iterazioni)
{
    QByteArray out(kLunghezzaHash, '\0');
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char *>(sale.constData()),
                          static_cast<int>(sale.size()), iterazioni, EVP_sha256(), kLunghezzaHash,
                          reinterpret_cast<unsigned char *>(out.data()))
        != 1)
        throw std::runtime_error("Impossibile calcolare l'impronta della password.");
    return out;
}

struct HashLetto {
    int iterazioni = 0;
    QByteArray sale;
    QByteArray hash;
};

// Splits "$pbkdf2-sha256$600000$<salt>$<hash>": after the prefix the rest is
// "600000$<salt>$<hash>", d1 is the first "$" and d2 the second. A third "$" refuses the value, so
// exactly three fields remain.
bool leggiHash(std::string_view valore, HashLetto &h)
{
    if (valore.substr(0, PrefissoHash.size()) != PrefissoHash)
        return false;
    std::string_view resto = valore.substr(PrefissoHash.size());
    const std::size_t d1 = resto.find('$');
    if (d1 == std::string_view::npos)
        return false;
    const std::size_t d2 = resto.find('$', d1 + 1);
    if (d2 == std::string_view::npos || resto.find('$', d2 + 1) != std::string_view::npos)
        return false;
    const std::string_view iter = resto.substr(0, d1);
    // from_chars must consume the whole field and accepts no sign or blanks: "600000" passes,
    // while "", "+5", "6e5" and "600000x" fail, as do 0 and anything above kIterazioniMassime.
    const auto [fine, ec] = std::from_chars(iter.data(), iter.data() + iter.size(), h.iterazioni);
    if (ec != std::errc() || fine != iter.data() + iter.size() || h.iterazioni < 1
        || h.iterazioni > kIterazioniMassime)
        return false;
    const auto decodifica = [](std::string_view b64, QByteArray &out) {
        // AbortOnBase64DecodingErrors makes a stray character a failure rather than being skipped.
        auto r = QByteArray::fromBase64Encoding(QByteArray(b64.data(), static_cast<qsizetype>(b64.size())),
                                                QByteArray::AbortOnBase64DecodingErrors);
        if (!r)
            return false;
        out = *r;
        return true;
    };
    if (!decodifica(resto.substr(d1 + 1, d2 - d1 - 1), h.sale) || h.sale.isEmpty())
        return false;
    if (!decodifica(resto.substr(d2 + 1), h.hash) || h.hash.size() != kLunghezzaHash)
        return false;
    return true;
}

constexpr const char *kQuery = "SELECT * FROM TABELLE WHERE TIPO=? AND COD=?";

} // namespace

void impostaIterazioni(int n)
{
    // A negative count is treated as 0, that is, as the default.
    g_iterazioni = n > 0 ? n : 0;
}

int iterazioni()
{
    return g_iterazioni > 0 ? g_iterazioni : IterazioniPredefinite;
}

std::string CreaHash(std::string_view password)
{
    QByteArray sale(kLunghezzaSale, '\0');
    // A failed random source throws rather than hashing with the all-zero salt.
    if (RAND_bytes(reinterpret_cast<unsigned char *>(sale.data()), kLunghezzaSale) != 1)
        throw std::runtime_error("Impossibile generare il sale della password.");
    const int n = iterazioni();
    const QByteArray hash = pbkdf2(password, sale, n);
    // With the default count this gives "$pbkdf2-sha256$600000$" followed by 24 base64 characters
    // of salt, "$", and 44 of hash.
    return std::string(PrefissoHash) + std::to_string(n) + "$" + sale.toBase64().toStdString() + "$"
           + hash.toBase64().toStdString();
}

bool EHash(std::string_view valore)
{
    HashLetto h;
    return leggiHash(valore, h);
}

bool VerificaHash(std::string_view password, std::string_view memorizzato)
{
    HashLetto h;
    if (!leggiHash(memorizzato, h))
        return false;
    const QByteArray calcolato = pbkdf2(password, h.sale, h.iterazioni);
    // CRYPTO_memcmp takes the same time wherever the bytes differ.
    return CRYPTO_memcmp(calcolato.constData(), h.hash.constData(), kLunghezzaHash) == 0;
}

Verifica VerificaAmministratore(std::string_view digitata)
{
    // Both sides are upper-cased, and Registra hashes the upper-cased text, so "abc" and "ABC" are
    // the same password.
    const std::string maiuscola = vb::UCase(digitata);
    if (maiuscola.empty())
        return Verifica::NonValida;
    db::Recordset rs = connessione().open(kQuery, {"SEC", "1"});
    // No row: the setting decides. An empty typed text was already refused, so an empty setting
    // matches nothing.
    if (rs.eof())
        return maiuscola == vb::UCase(setting(Setting::PasswordAmministratore)) ? Verifica::Valida
                                                                               : Verifica::NonValida;
    const std::string memorizzato = Funzioni::TogliNull(rs.field("DES"));
    if (memorizzato.empty())
        return Verifica::NonValida;
    if (EHash(memorizzato))
        return VerificaHash(maiuscola, memorizzato) ? Verifica::Valida : Verifica::NonValida;

    // The scrambled form: the first 16 characters, unscrambled.
    std::string chiaro;
    try {
        // Cifra throws ErroreNumerato when the value does not unscramble with the configured key.
        chiaro = Funzioni::Cifra(vb::Left(memorizzato, 16), Funzioni::ModoLeggi,
                                       settingInt(Setting::ChiavePasswordProgramma));
    } catch (const ErroreNumerato &) {
        return Verifica::NonValida; // not scrambled with our key: nothing can match it
    }
    if (chiaro.empty() || vb::UCase(chiaro) != maiuscola)
        return Verifica::NonValida;
    // Only this result tells the caller to rewrite the row through Registra.
    return Verifica::ValidaVecchiaForma;
}

void Registra(std::string_view password)
{
    const std::string hash = CreaHash(vb::UCase(password));
    // Updatable keyed on TIPO and COD, so update() writes back this one row.
    db::Recordset rs = connessione().open(kQuery, {"SEC", "1"}, db::Updatable{"TABELLE", {"TIPO", "COD"}});
    // No row yet: it is added with the same key VerificaAmministratore queries.
    if (rs.eof()) {
        rs.addNew();
        rs.set("TIPO", "SEC");
        rs.set("COD", "1");
    }
    rs.set("DES", hash);
    rs.update();
}

} // namespace vel::PasswordProgramma
