#pragma once
// Rows of the AUI register (table REGAUI): the validation ControllaAUI, the
// rectification test RecordDiverso, loading a row, the two saves (the
// operations window's registration, the register window's confirmation in
// place or rectification) and the annulment. No widgets here; the
// registration editor (operations/registrazione.h) copies between its
// controls and these records, and shows the messages.
//
// A row is always found by its key, the agency code OCOD with RPROG: the
// number RNUM is not unique (a row replaced by a rectification keeps its
// number beside its substitute). Each save writes its rows, the search text
// RICAUI and the operation's mark in one transaction.
//
// States of a row (RCS, RCSD, RCSDT):
//   "0" "Mai modificata"            ""    every save that does not rectify
//   "1" "Sostitutiva"               today the substitute a rectification adds
//   "2" "Annullata"                 today annulled
//   "3" "Sostituita per rettifica"  today the row a rectification replaced
#include "archivio/operazione.h"
#include "archivio/riga_caricata.h"

#include <optional>
#include <string>
#include <vector>

namespace vel {
namespace db {
class Connection;
}

namespace RegistroAUI {

// The fixed value lists of the registration fields.
// vtipod: the registration types.
const std::vector<std::string> &TipiRegistrazione();
// VCAU: the causals offered (any other text may be typed).
const std::vector<std::string> &Causali();
inline constexpr const char *DivisaPredefinita = "242";
inline constexpr const char *TipoPredefinito = "0=Normale";
inline constexpr const char *CausalePredefinita = "8202 Contratto DEFINITIVO";
// The proposal for a lease (two trailing blanks).
inline constexpr const char *CausaleLocazione = "8299 Contratto di LOCAZIONE  ";

inline constexpr const char *MaiModificata = "Mai modificata";          // "0"
inline constexpr const char *Sostitutiva = "Sostitutiva";               // "1"
inline constexpr const char *Annullata = "Annullata";                   // "2"
inline constexpr const char *Sostituita = "Sostituita per rettifica";   // "3"

// Messages of the validation, in the order it checks them.
inline constexpr const char *MsgDataRegistrazione = "Data Registrazione non valida";
inline constexpr const char *MsgDataOperazione = "Data Operazione";
inline constexpr const char *MsgImporto = "Importo errato";
inline constexpr const char *MsgTipo = "Tipo Registrazione non valido";
// The four lines of the causal message joined with CR LF.
std::string MsgCausale();
inline constexpr const char *MsgMezziPagamento =
    "Tipologia Mezzi di Pagamento non valida. Indicare ad esempio ASSEGNI, BONIFICO Etc..";
inline constexpr const char *MsgOrdineDate =
    "La data REGISTRAZIONE non può essere inferiore alla data dell'operazione";
// The 30-day warning for a difference of `giorni` days.
std::string MsgDifferenza(long long giorni);
inline constexpr const char *Confermata = "Registrazione AUI confermata";
inline constexpr const char *TitoloConferma = "Archivio Unico Informatico";
// The new registration saved under another key than the one proposed.
std::string MsgChiaveCambiata(int proposta, int salvata);
// The registration saved under another number than the one shown.
std::string MsgNumeroCambiato(const std::string &proposto, const std::string &salvato);

// The register row a registration was loaded from (or last saved into).
// What tells one register row from another: its number, date, parties and
// state (trimmed); a row under the key that carries others is another
// registration (or none). And every column the registration read, as read:
// a save writes over the row only while each still holds what was loaded
// (see archivio/riga_caricata.h). Made without `colonne` (nothing read),
// only the identity is checked.
struct RigaCaricata {
    std::string RNUM, VDT, RCDV, RCDC, RCS;
    Caricamento::ValoriCaricati colonne{};
    // Same number, date, parties and state.
    bool stessaRiga(const RigaCaricata &altra) const
    {
        return RNUM == altra.RNUM && VDT == altra.VDT && RCDV == altra.RCDV && RCDC == altra.RCDC
            && RCS == altra.RCS;
    }
};

// A registration as the editor shows it: the texts of its boxes (the amounts
// as typed, the dates "dd/mm/yyyy") and the party texts it carries.

struct DatiRegistrazione {
    int RPROG = 0;            // VRPROG
    std::string VDT;          // registration date
    std::string vdti;         // operation (contract) date
    std::string VNUM;         // RNUM
    std::string vOPNUM;       // OPNUM of the operation registered
    std::string vdiv;         // RDIV
    std::string vtipod;       // RTIPOD
    std::string VCAU;         // RCAU (trimmed when written)
    std::string vimp, vimpc;  // RIMP, RIMPC as typed
    std::string vtmp, vnote, vpra;
    std::string RCDV, RCDC, RCDV1D, RCDC1D;
    // The row it was loaded from; none for a registration not yet stored.
    std::optional<RigaCaricata> caricata;
};

// A stored row. Texts are read Null-safe and trimmed; the five columns that
// decide a rectification are also kept as stored (nothing for Null).
struct Riga {
    DatiRegistrazione dati;       // dates as "dd/mm/yyyy", amounts as numbers in vimp/vimpc ("1.000,00")
    double RIMP = 0, RIMPC = 0;
    std::string RCS, RCSD, RCSDT;
    std::optional<double> rimp, rimpc;
    std::optional<std::string> rdiv, rtmp, rcau;
};

// ---- Validation ---------------------------------------------------------------------

enum class Campo { Nessuno, VDT, vdti, vimp, vimpc, vtipod, VCAU, vtmp };

struct EsitoControllo {
    bool ok = false;          // ControlloOK
    Campo campo = Campo::Nessuno;      // the field to mark
    std::string messaggio;             // its message
    std::optional<long long> avviso;   // more than 30 days between the dates: warn with MsgDifferenza
};

// Checks the registration (texts already trimmed) and stops at the first
// failing check: registration date (required), operation date (required),
// amount (a number, not zero; a negative one passes), cash part (a number or
// blank), type, causal, means of payment, date order. On success both dates
// are rewritten as "dd/mm/yyyy" in `r`; a failing date check leaves the
// dates that passed rewritten.
EsitoControllo ControllaAUI(DatiRegistrazione &r);

// The day difference registration - operation of two "dd/mm/yyyy" dates.
std::optional<long long> GiorniTra(const std::string &dataOperazione, const std::string &dataRegistrazione);

// True when the amount, cash part, currency, means of payment or causal
// (trimmed) shown differ from the stored row (exact comparison; a Null
// column never differs).
bool RecordDiverso(const DatiRegistrazione &mostrata, const Riga &salvata);

// ---- Reading ------------------------------------------------------------------------

std::optional<Riga> Carica(db::Connection &c, const std::string &agenzia, int rprog);
// The key of the operation's active registration (state "0" or "1", number
// opnum, registration date opauidatav "dd/mm/yyyy"), the first by key.
std::optional<int> Attiva(db::Connection &c, const std::string &agenzia, const std::string &opnum,
                          const std::string &opauidatav);
// The description of a currency code (TABELLE kind "DIV"); "" when unknown.
std::string DescrizioneDivisa(db::Connection &c, const std::string &codice);

// ---- Saving ---------------------------------------------------------------------------

// Why a registration loaded from a row that is gone or replaced is not saved.
std::string MsgRigaSostituita(const std::string &rnum);
// Why a registration whose row another workstation changed after it was
// loaded is not saved: "La registrazione 2106401 è stata modificata nel
// frattempo da un'altra postazione: ...", saying that it is shown as it now
// stands when `mostrata`.
std::string MsgRigaModificata(const std::string &rnum, bool mostrata = true);

struct EsitoSalvataggio {
    // Sostituita: the row loaded is gone, or is no longer the one loaded
    // (an import, a restore or another user replaced it): nothing written,
    // errore says why. Modificata: the row is still the one loaded, but
    // another workstation changed one of the columns the registration read
    // (its amount, its notes...) after it was loaded: nothing written,
    // errore says why, and the window shows the row as it now stands.
    enum class Tipo { NessunaRiga, Riscritta, Aggiunta, Rettificata, Sostituita, Modificata, Errore };
    Tipo tipo = Tipo::Errore;
    int RPROG = 0;               // the row that now shows the registration
    std::string RNUM;            // its number
    bool chiaveCambiata = false; // a new row's proposed key was taken: saved under RPROG
    int chiaveProposta = 0;
    bool numeroCambiato = false; // the number shown was taken: saved under RNUM
    std::string numeroProposto;
    std::string errore;          // Tipo::Errore: the database's text; Sostituita, Modificata: why
    RigaCaricata riga;           // the row as written (the registration's next `caricata`)
    bool salvata() const { return tipo == Tipo::Riscritta || tipo == Tipo::Aggiunta || tipo == Tipo::Rettificata; }
};

// The operations window's save: the registration is written in state "0"
// into its own row (r.RPROG); nuova: a registration not yet stored, added
// under a fresh key when its proposed one was taken meanwhile. Its number is
// the one shown unless another active row holds it: then the next one of its
// day (numeroCambiato); a number the row already carries as an active row
// stays. A registration loaded from a row (r.caricata) is written only
// while that row is still under its key as loaded: otherwise nothing is
// written (Tipo::Sostituita, or Tipo::Modificata when only columns other
// than its identity changed). Marked by key, the registration carries the
// operation's stored number as OPNUM. The operation `marca` is marked with
// the registration date. One transaction.
EsitoSalvataggio RegistraDaOperazione(db::Connection &c, const std::string &agenzia, const DatiRegistrazione &r,
                                      bool nuova, const Operazioni::ChiaveOperazione &marca);

// The register window's save of the row r.RPROG: rewritten in place as "0",
// or, when RecordDiverso and not in maintenance mode, marked "3" (keeping its
// data) with a substitute "1" added under a new key carrying the data shown.
// The number shown is kept when the row carried it as an active row or no
// other active row holds it; otherwise the next one of its day
// (numeroCambiato). The operation numbered r.vOPNUM is marked. One transaction. NessunaRiga:
// no such row, nothing written; Sostituita: the row is no longer the one
// loaded (r.caricata), nothing written; Modificata: it is, but a column
// the registration read was changed meanwhile, nothing written.
EsitoSalvataggio RegistraDaRegistro(db::Connection &c, const std::string &agenzia, const DatiRegistrazione &r,
                                    bool manutenzione, const std::string &oggi);

// What an annulment did: Eliminata, the row annulled; otherwise nothing
// written and why (see archivio/riga_caricata.h).
using EsitoAnnullamento = Caricamento::EsitoEliminazione;

// Why a registration is not annulled: its row is gone or no longer the one
// loaded (Sparita), or another workstation changed it after it was loaded
// (Modificata; saying that it is shown as it now stands when `mostrata`).
std::string MsgAnnullamentoSostituita(const std::string &rnum);
std::string MsgAnnullamentoModificata(const std::string &rnum, bool mostrata = true);

// The annulment of the row the registration was loaded from (`caricata`,
// under the key rprog): "2" "Annullata" dated oggi, in one transaction,
// only while the row is still there with every column as loaded (read
// locked inside the transaction); a change of state is a change of the row
// the user saw, like a delete. Nothing loaded (a registration not stored):
// nothing annulled (NienteCaricato). Throws db::DbError after the rollback.
EsitoAnnullamento Annulla(db::Connection &c, const std::string &agenzia, int rprog, const std::string &oggi,
                          const std::optional<RigaCaricata> &caricata);

} // namespace RegistroAUI
} // namespace vel
