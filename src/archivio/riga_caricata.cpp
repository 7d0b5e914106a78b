// The columns a record loaded, compared with the row at save time.
#include "archivio/riga_caricata.h"

#include "platform/db/database.h"

#include <algorithm>
#include <cmath>

namespace vel::Caricamento {

namespace {

// Case-blind name match for ASCII letters only: each 'a'..'z' is raised by 32 before comparing,
// and any other byte must match exactly. "trcod" matches "TRCOD"; names of different length never
// match.
bool stessoNome(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto su = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
               return su(x) == su(y);
           });
}

// Two values read alike: equal as the layer compares them, and two NaNs
// (which never equal themselves) count as the same value.
bool stessoValore(const db::Value &a, const db::Value &b)
{
    // Plain equality decides first. Only when both values are non-integer numbers does a second
    // chance apply, where two NaNs count as equal.
    if (a == b)
        return true;
    if (a.isNumber() && b.isNumber() && !a.isInteger() && !b.isInteger())
        return std::isnan(a.toDouble()) && std::isnan(b.toDouble());
    return false;
}

} // namespace

ValoriCaricati::ValoriCaricati() = default;
ValoriCaricati::ValoriCaricati(const ValoriCaricati &) = default;
ValoriCaricati::ValoriCaricati(ValoriCaricati &&) noexcept = default;
ValoriCaricati &ValoriCaricati::operator=(const ValoriCaricati &) = default;
ValoriCaricati &ValoriCaricati::operator=(ValoriCaricati &&) noexcept = default;
ValoriCaricati::~ValoriCaricati() = default;

// Keeps each name and its value at the same index, in the order of `colonne`; Uguali walks both
// vectors together.
ValoriCaricati::ValoriCaricati(const db::Recordset &rs, const std::vector<std::string_view> &colonne)
{
    colonne_.reserve(colonne.size());
    valori_.reserve(colonne.size());
    for (std::string_view c : colonne) {
        colonne_.emplace_back(c);
        valori_.push_back(rs.field(c));
    }
}

bool ValoriCaricati::Uguali(const db::Recordset &rs, const std::vector<std::string_view> &tranne) const
{
    // Nothing loaded means nothing to compare, even on an empty recordset.
    if (colonne_.empty())
        return true;
    // No current row means the loaded row is gone, so it is never equal.
    if (rs.eof() || rs.bof())
        return false;
    for (std::size_t i = 0; i < colonne_.size(); ++i) {
        // Columns in `tranne` are skipped: for example, with tranne {"trval"}, a changed TRVAL
        // does not make the rows differ.
        if (std::any_of(tranne.begin(), tranne.end(), [&](std::string_view t) { return stessoNome(t, colonne_[i]); }))
            continue;
        if (!stessoValore(rs.field(colonne_[i]), valori_[i]))
            return false;
    }
    return true;
}

std::string ClausolaBlocco(const db::Connection &c)
{
    return c.isPostgres() ? " FOR UPDATE" : "";
}

StatoRiga RigaDaEliminare(db::Connection &c, const std::string &select, const std::vector<db::Value> &chiave,
                          const ValoriCaricati &caricati)
{
    // A record begun as new runs no query at all.
    if (caricati.vuoti())
        return StatoRiga::NienteCaricato;
    const db::Recordset rs = c.open(select + ClausolaBlocco(c), chiave);
    if (rs.eof())
        return StatoRiga::Sparita;
    // The row is locked and compared in full: any column differing from its loaded value gives
    // Modificata.
    return caricati.Uguali(rs) ? StatoRiga::ComeCaricata : StatoRiga::Modificata;
}

EsitoEliminazione EliminazioneRifiutata(StatoRiga stato, std::string sparita, std::string modificata)
{
    // Defaults to Eliminata with an empty message, which is what ComeCaricata leaves. Only Sparita
    // and Modificata carry a message.
    EsitoEliminazione esito;
    switch (stato) {
    case StatoRiga::ComeCaricata:
        break;
    case StatoRiga::NienteCaricato:
        esito.tipo = EsitoEliminazione::Tipo::NienteCaricato;
        break;
    case StatoRiga::Sparita:
        esito.tipo = EsitoEliminazione::Tipo::Sparita;
        esito.messaggio = std::move(sparita);
        break;
    case StatoRiga::Modificata:
        esito.tipo = EsitoEliminazione::Tipo::Modificata;
        esito.messaggio = std::move(modificata);
        break;
    }
    return esito;
}

} // namespace vel::Caricamento
