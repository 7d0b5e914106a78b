#pragma once
// The check list of the documents kept in a customer's file, without
// widgets: the thirteen documents, their ticks stored per agency and
// customer in VNDDOCFAS (DOCFAS "1|0|..." and the date of the last update
// DOCFUAGG), and the one-page landscape PDF that marks the ticked ones with
// the tick picture. The window FFAS2 only copies between its boxes and a
// ListaFascicolo.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vel {

class ContestoStampa;

inline constexpr int DocumentiFascicolo = 13;

// The caption of document i (0..12), as shown and printed.
const std::string &DocumentoFascicolo(int i);
// The tooltip of document i ("" for most).
std::string SuggerimentoFascicolo(int i);

struct ListaFascicolo {
    std::array<bool, DocumentiFascicolo> spunte{};
    std::string aggiornamento; // DOCFUAGG, as typed (dd/mm/yyyy)
    bool trovata = false;      // the customer had a row when it was loaded
    // The row as it was loaded (Null read as ""): a save writes only over
    // that row.
    std::string docfasCaricato, aggiornamentoCaricato;
};

// The values of a control array joined: for i from ini to NumE the
// upper-cased value of element i, "|" between positions 0 to NumE; a
// non-zero ini counts as 1 and leaves position 0 empty. Missing elements
// leave their position empty.
std::string V2FV(const std::vector<std::string> &vdat, int NumE, int ini);

// DOCFAS of the ticks ("1|1|0|...", thirteen values).
std::string TestoDocfas(const std::array<bool, DocumentiFascicolo> &spunte);
// The ticks of a DOCFAS text: item i ticks box i when it reads as 1;
// missing items and other values leave their box unticked.
std::array<bool, DocumentiFascicolo> LeggiDocfas(const std::string &docfas);

// The customer's row; no row gives no ticks and today's date. Errors of
// the database are not reported (a customer shows an empty list).
ListaFascicolo CaricaListaFascicolo(const std::string &ocod, const std::string &acod);
// Adds or updates the customer's row, in one transaction, only while the
// row is still the one the list was loaded from (none, when it had none):
// another user's save in between is never overwritten, and the result says
// so (nothing is written then). Errors reach the caller.
enum class EsitoListaFascicolo { Salvata, CambiataDaAltri };
EsitoListaFascicolo SalvaListaFascicolo(const std::string &ocod, const std::string &acod,
                                        const ListaFascicolo &lista);
// True when the customer's row is no longer the one the list was loaded from.
bool ListaFascicoloCambiata(const std::string &ocod, const std::string &acod, const ListaFascicolo &lista);
// What the user is told then.
inline constexpr const char *MessaggioListaCambiata =
    "Un altro utente ha salvato la lista documenti di questo cliente dopo che l'hai aperta: le sue spunte sono "
    "state ricaricate. Controllale, poi salva o stampa di nuovo.";

// The file name of the list: the first 20 characters of the customer name,
// upper-cased, apostrophes and double quotes as "`", slashes, backslashes
// and control characters as blanks, then "-DocFas.PDF".
std::string NomeFileListaFascicolo(const std::string &nomeCli);

// The customer's attachments folder, created when missing. Throws when the
// codes cannot name a folder or it cannot be created.
std::filesystem::path CartellaListaFascicolo(const std::string &ocod, const std::string &acod);

// What the printed list shows besides the ticks.
struct IntestazioneLista {
    std::string nomeCli, ragioneAgenzia, pivaAgenzia;
};

// Writes the list at the path on the "DFas" writer of the context (the
// in-use box and false when another program holds the file) and opens it in
// the viewer. A tick picture that cannot be drawn is an error. Errors reach
// the caller (the half-written file is dropped by the caller's trap).
bool ScriviListaFascicolo(ContestoStampa &c, const std::filesystem::path &percorso, const IntestazioneLista &testa,
                          const ListaFascicolo &lista);

} // namespace vel
