#pragma once
// Customers written in batches (the data imports): many ANAGRAFE rows of an
// agency, several per statement, inside the caller's transaction. The
// caller chooses the keys; nothing is allocated or looked up here.
#include "archivio/anagrafica.h"
#include "archivio/inserimento_righe.h"
#include "common/ricerca.h"

#include <functional>

#include <optional>
#include <string>
#include <vector>

namespace vel::Anagrafe {

// A customer as a batch writes it: the record (APROG set, dates
// "dd/mm/yyyy" or empty), the state columns ACS, ACSD, ACSDT (nothing:
// Null) and the texts of the record to store as Null (the source held no
// value). The identity-document expiry ADOCDTSC, when empty, is Null.
struct AnagraficaInLotto {
    Anagrafica record;
    std::optional<std::string> ACS, ACSD, ACSDT;
    std::vector<std::string Anagrafica::*> nulli;
};

// What an import needs to know of the agency's customers before it adds
// its own: every customer's progressive, code and names (as stored), in no
// particular order.
void LeggiEsistenti(db::Connection &c, const std::string &agenzia,
                    const std::function<void(int aprog, const std::string &acod, const NomiCliente &nomi)> &cliente);
// The codes of the agency's customers, in no particular order.
std::vector<std::string> Codici(db::Connection &c, const std::string &agenzia);

class InserimentoAnagrafiche {
public:
    InserimentoAnagrafiche(db::Connection &c, const std::string &agenzia);
    // Queues the customer; `controlla` sees each value first.
    void aggiungi(const AnagraficaInLotto &cliente, const archivio::ControlloValore &controlla = {});
    // Writes what is queued; call before the commit.
    void svuota();

private:
    std::string agenzia_;
    archivio::InserimentoRighe righe_;
};

} // namespace vel::Anagrafe
