// Multi-row inserts for the record modules.
#include "archivio/inserimento_righe.h"

namespace vel::archivio {

// SQLite takes the higher cap. Each column's declared type is looked up once here for the checker
// in aggiungi.
InserimentoRighe::InserimentoRighe(db::Connection &conn, const std::string &tabella, std::vector<std::string> colonne)
    : conn_(conn), n_(colonne.size()), limite_(conn.engine() == db::Engine::SQLite ? 10000 : 2000),
      colonne_(std::move(colonne))
{
    for (const std::string &c : colonne_)
        tipi_.push_back(db::declaredType(tabella, c));
    testa_ = "INSERT INTO ";
    testa_ += tabella;
    testa_ += " (";
    for (std::size_t i = 0; i < colonne_.size(); ++i) {
        if (i)
            testa_ += ", ";
        testa_ += colonne_[i];
    }
    testa_ += ") VALUES ";
    riga_ = "(";
    for (std::size_t i = 0; i < colonne_.size(); ++i)
        riga_ += i ? ", ?" : "?";
    riga_ += ")";
}

void InserimentoRighe::aggiungi(db::Params valori, const ControlloValore &controlla)
{
    // Both the count check and a throwing checker leave the queue untouched, since values are
    // moved in only afterwards.
    if (valori.size() != n_)
        throw db::DbError("Numero di valori diverso dal numero di colonne.");
    if (controlla) {
        for (std::size_t i = 0; i < n_; ++i)
            controlla(tipi_[i], colonne_[i], valori[i]);
    }
    for (db::Value &v : valori)
        attesa_.push_back(std::move(v));
    ++righe_;
    // Flushes once another row would pass the cap: 7 columns with a cap of 2000 flush after 285
    // rows, since 1995 + 7 > 2000.
    if (attesa_.size() + n_ > limite_)
        svuota();
}

void InserimentoRighe::svuota()
{
    // With nothing queued, no statement is sent.
    if (righe_ == 0)
        return;
    std::string sql = testa_;
    sql.reserve(testa_.size() + righe_ * (riga_.size() + 2));
    for (std::size_t i = 0; i < righe_; ++i)
        sql += (i ? ", " : "") + riga_;
    // All queued values bind in row order. The queue is cleared only after the statement succeeds.
    conn_.execute(sql, attesa_);
    attesa_.clear();
    righe_ = 0;
}

} // namespace vel::archivio
