#pragma once
// Operations written in batches (the data imports): many OPERAZIONI rows of
// an agency, several per statement, inside the caller's transaction, each
// with its search text RICOPE. The caller chooses keys and numbers.
#include "archivio/inserimento_righe.h"
#include "archivio/operazione.h"
#include "common/ricerca.h"

#include <string>
#include <vector>

namespace vel::Operazioni {

// An operation as a batch writes it: the record (OPROG, OPNUM, dates
// "dd/mm/yyyy" or empty; OPDATA and OPAUIDATA are written from OPDATAV and
// OPAUIDATAV), its risk answers OPRB as stored, and the texts of the
// record to store as Null. OPCOL is empty; OPLOCAZ keeps its default.
struct OperazioneInLotto {
    Operazione record;
    std::vector<std::string Operazione::*> nulli;
};

// The numbers (OPNUM) of the agency's operations, annulled ones included,
// in no particular order.
std::vector<std::string> Numeri(db::Connection &c, const std::string &agenzia);
// The keys (OPROG) of the agency's operations, in no particular order.
std::vector<long long> Chiavi(db::Connection &c, const std::string &agenzia);

class InserimentoOperazioni {
public:
    // `trova` gives the names of the parties for the search texts.
    InserimentoOperazioni(db::Connection &c, const std::string &agenzia, TrovaCliente trova);
    void aggiungi(const OperazioneInLotto &op, const archivio::ControlloValore &controlla = {});
    void svuota();

private:
    std::string agenzia_;
    TrovaCliente trova_;
    archivio::InserimentoRighe righe_;
};

} // namespace vel::Operazioni
