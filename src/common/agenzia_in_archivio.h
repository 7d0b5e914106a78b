#pragma once
// Nothing is written under an agency that is not in the archive.
//
// Every save (and delete) under an agency makes one check first, inside its
// own transaction and before it reads or writes anything else:
// RichiediAgenzia. When the agency is there the save goes on; on PostgreSQL
// its row is then held (FOR SHARE) until the transaction ends, so a delete
// of the agency running at the same time either waits for the save and
// then removes what it wrote with the rest, or runs first and the save
// finds the agency gone (SQLite's writing transaction already holds the
// whole database). The agency's delete takes the agency's row before
// anything else too, so the two never wait for each other.
//
// When the agency is gone (another workstation deleted it), or no agency
// is in use, the check throws AgenziaAssente and nothing is written. Like
// every error it reaches the window's handler, and errori::mostra tells it
// through Dici(): the user is told once, and when the agency gone is the
// one in use no agency is current from then on (the main window's area
// sets what follows the box, ImpostaDopoAgenziaAssente).
#include <functional>
#include <stdexcept>
#include <string>

namespace vel {

namespace db {
class Connection;
}

class AgenziaAssente : public std::runtime_error {
public:
    // codice: the agency no longer in the archive; "" when none is in use.
    explicit AgenziaAssente(const std::string &codice);
    const std::string &codice() const { return codice_; }

private:
    std::string codice_;
};

// What the user is told, as AgenziaAssente says it:
// "L'agenzia 01 non è più nell'archivio: un'altra postazione l'ha
// eliminata. ..." and "Nessuna agenzia in uso: ...".
std::string MsgAgenziaEliminata(const std::string &codice);
inline constexpr const char *MsgNessunaAgenzia =
    "Nessuna agenzia in uso: l'archivio non è stato modificato. Scegliere un'agenzia in «Gestione Agenzie».";
// A window that works on an agency, opened with none: it reads nothing and
// stays empty.
inline constexpr const char *MsgFinestraSenzaAgenzia =
    "Nessuna agenzia in uso: la finestra è vuota. Scegliere un'agenzia in «Gestione Agenzie».";
// Anything else that needs an agency (a command, adding a row, choosing one).
inline constexpr const char *MsgSceltaAgenzia = "Nessuna agenzia in uso: scegliere un'agenzia in «Gestione Agenzie».";

// Inside the save's transaction, first: the agency `codice` is in the
// archive (its row held on PostgreSQL until the transaction ends), else
// AgenziaAssente. db::DbError when the archive cannot be read, or outside
// a transaction.
void RichiediAgenzia(db::Connection &c, const std::string &codice);

// The current agency's code (dich().CodAgenzia), for what a window reads
// or writes under it; AgenziaAssente("") when none is in use, so that no
// window ever reads or writes with an empty code. A window's read that
// meets it tells it as it tells a read that failed (LetturaNonRiuscita,
// AperturaVuota), in words of its own.
const std::string &CodiceAgenzia();

// Tells the user (errori::mostra calls it): a plain box, then what the
// main window's area set.
void Dici(const AgenziaAssente &e);
// What Dici does instead of its plain box, set once by the main window's area.
void ImpostaDopoAgenziaAssente(std::function<void(const AgenziaAssente &)> azione);

} // namespace vel
