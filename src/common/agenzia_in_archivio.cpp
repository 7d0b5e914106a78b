// The check every save under an agency makes first.
#include "common/agenzia_in_archivio.h"

#include "common/dichiarazioni.h"
#include "platform/db/database.h"
#include "platform/messagebox.h"

#include <utility>

namespace vel {

namespace {

std::function<void(const AgenziaAssente &)> &dopoAgenziaAssente()
{
    static std::function<void(const AgenziaAssente &)> f;
    return f;
}

} // namespace

AgenziaAssente::AgenziaAssente(const std::string &codice)
    : std::runtime_error(codice.empty() ? std::string(MsgNessunaAgenzia) : MsgAgenziaEliminata(codice)),
      codice_(codice)
{
}

std::string MsgAgenziaEliminata(const std::string &codice)
{
    return "L'agenzia " + codice + " non è più nell'archivio: un'altra postazione l'ha eliminata. L'archivio non è "
           "stato modificato: scegliere un'altra agenzia in «Gestione Agenzie».";
}

void RichiediAgenzia(db::Connection &c, const std::string &codice)
{
    if (!c.inTransaction())
        throw db::DbError("Controllo dell'agenzia fuori da una transazione.");
    if (codice.empty())
        throw AgenziaAssente(codice);
    // FOR SHARE: saves under the same agency never wait for one another;
    // its delete and its own save (FOR UPDATE) wait for them.
    const db::Recordset rs =
        c.open(std::string("SELECT OCOD FROM AGENZIE WHERE OCOD = ?") + (c.isPostgres() ? " FOR SHARE" : ""),
               {codice});
    if (rs.eof())
        throw AgenziaAssente(codice);
}

const std::string &CodiceAgenzia()
{
    const std::string &codice = dich().CodAgenzia;
    if (codice.find_first_not_of(' ') == std::string::npos)
        throw AgenziaAssente({});
    return codice;
}

void Dici(const AgenziaAssente &e)
{
    if (const auto &azione = dopoAgenziaAssente())
        azione(e);
    else
        MsgBox(e.what(), vbExclamation);
}

void ImpostaDopoAgenziaAssente(std::function<void(const AgenziaAssente &)> azione)
{
    dopoAgenziaAssente() = std::move(azione);
}

} // namespace vel
