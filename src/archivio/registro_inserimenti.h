#pragma once
// Register rows written in batches (the data imports): many REGAUI rows of
// an agency, several per statement, inside the caller's transaction, each
// with its search text RICAUI. The caller chooses keys and numbers.
#include "archivio/inserimento_righe.h"
#include "common/ricerca.h"

#include <optional>
#include <string>

namespace vel::RegistroAUI {

// One REGAUI row as stored, for a batch: texts that may be Null (nothing),
// amounts (nothing: Null), and dates "dd/mm/yyyy" as shown (RDT and RDTI
// are also kept as shown in RDTV and RDTIV; RCSDT is stored as "yyyymmdd").
struct RigaInLotto {
    int RPROG = 0;
    std::optional<std::string> RNUM, RDIV, RTMP, RCS, RCSD, RNOTE, RPRA, RERR, RCAU;
    std::optional<double> RIMP, RIMPC;
    std::string OPNUM;
    std::string RDT, RDTI, RCSDT;
    std::string RTIPOD, RDEFI;
    std::string RCDV1D, RCDC1D, RCDV, RCDC;   // the first parties' names; the party lists "|code|code"
};

class InserimentoRighe {
public:
    // `trova` gives the names of the parties for the search texts.
    InserimentoRighe(db::Connection &c, const std::string &agenzia, TrovaCliente trova);
    void aggiungi(const RigaInLotto &riga, const archivio::ControlloValore &controlla = {});
    void svuota();

private:
    std::string agenzia_;
    TrovaCliente trova_;
    archivio::InserimentoRighe righe_;
};

} // namespace vel::RegistroAUI
