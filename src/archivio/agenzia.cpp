// The agency record.
#include "archivio/agenzia.h"

#include "platform/db/database.h"

namespace vel::Agenzie {

std::optional<Agenzia> Carica(db::Connection &c, const std::string &codice)
{
    db::Recordset rs = c.open("SELECT OCOD, ORAG, OCF, OPIVA, OINDI, OCAP, OLOCA, OPR, OPWD FROM AGENZIE WHERE OCOD = ?",
                              {codice});
    if (rs.eof())
        return std::nullopt;
    auto colonna = [&](const char *nome) { return rs.field(nome).toText(); };
    Agenzia a;
    a.OCOD = colonna("OCOD");
    a.ORAG = colonna("ORAG");
    a.OCF = colonna("OCF");
    a.OPIVA = colonna("OPIVA");
    a.OINDI = colonna("OINDI");
    a.OCAP = colonna("OCAP");
    a.OLOCA = colonna("OLOCA");
    a.OPR = colonna("OPR");
    a.OPWD = colonna("OPWD");
    return a;
}

} // namespace vel::Agenzie
