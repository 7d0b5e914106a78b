#pragma once
// Rows added to one table in batches of several rows per INSERT (far fewer
// statements for the engine to parse), for the record modules' batch
// inserts. Each statement carries at most 10,000 parameters on SQLite and
// 2,000 on the ODBC drivers (psqlODBC gives up well before SQLite's limit).
// Call svuota() before the commit; a batch that fails throws like a single
// INSERT.
#include "platform/db/database.h"
#include "platform/db/schema.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vel::archivio {

// Asked for each value before its row is queued, in the order of the
// columns, with the type the schema declares for the column: a caller that
// refuses a value throws, and the row is not added.
using ControlloValore =
    std::function<void(const std::optional<db::ColumnType> &tipo, const std::string &colonna, const db::Value &valore)>;

class InserimentoRighe {
public:
    InserimentoRighe(db::Connection &conn, const std::string &tabella, std::vector<std::string> colonne);
    // One value per column, in the columns' order.
    void aggiungi(db::Params valori, const ControlloValore &controlla);
    void svuota();

private:
    db::Connection &conn_;
    std::size_t n_;
    std::size_t limite_;
    std::vector<std::string> colonne_;
    std::vector<std::optional<db::ColumnType>> tipi_;
    std::string testa_, riga_;
    db::Params attesa_;
    std::size_t righe_ = 0;
};

} // namespace vel::archivio
