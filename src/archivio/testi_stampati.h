#pragma once
// The texts of the printed documents that carry the archives' values: where
// each prints (document, font, place, room) and what it is made of (fixed
// words and the columns of one record). The documents print them from here,
// and the windows and the imports judge a value by them, so that a value is
// accepted exactly when every document prints it whole.
//
// A value is judged by its real width in the writer's own fonts, at the
// 6-point floor, in every room it goes into on the documents the program
// writes (the mandate's form fields, which the viewer sizes, are not among
// them): the tightest room decides. Where a room holds other values too
// (an address: street, postcode, town, province; a name with its tax code),
// they are the record's own values.
//
//   Giudica             what the line under a box says: room left, or by
//                       how much the value is too long and where
//   ControllaSalvataggio  the check of a save: a changed value that would
//                       not print refuses the save, saying by how much; a
//                       value loaded as stored and left unchanged never
//                       blocks the other fields
//   NonStampabili       the columns of a record (an imported one) that will
//   Esamina             not print whole, for the import's end message:
//                       whether each text prints, never by how much
#include "common/impaginazione.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vel {
namespace Anagrafe {
struct Anagrafica;
}
namespace Agenzie {
struct Agenzia;
}
namespace Operazioni {
struct Operazione;
}
namespace Collaboratori {
struct Collaboratore;
}

namespace stampati {

// The record a text takes its values from.
enum class Archivio {
    Agenzie,        // AGENZIE
    Anagrafe,       // ANAGRAFE, a customer in any of its roles
    Operazioni,     // OPERAZIONI (nature and purpose as the print dialog shows them)
    Collaboratori,  // PCOL (the print dialog's collaborator boxes)
    Rischi,         // a row of a risk table (TBRIS), as its answer prints
    Fascicolo,      // the customer-file document list (VNDDOCFAS)
};

// The values of one record by column name (upper case), as texts.
using Valori = std::map<std::string, std::string, std::less<>>;

// Values that are not columns of the record.
// The description of the identity document's type (code table "TPDOC").
inline constexpr std::string_view kDescrizioneDocumento = "ADOCTPD";
// The signature line of a customer's declarations: made from ATP, ACDFIRD
// and ARAG (FirmaDi) unless given.
inline constexpr std::string_view kFirma = "FIRMA";
// The print date, "dd/mm/yyyy" (a date of the same width when not given).
inline constexpr std::string_view kDataStampa = "DATASTAMPA";

// The signature line of a customer's declarations: the signatory's name for
// a legal person, "<proxy> (per <name>)" for a natural person with a proxy,
// the name otherwise.
std::string FirmaDi(const std::string &ATP, const std::string &ACDFIRD, const std::string &nome);
// True for a natural person who signs through a proxy.
bool ConProcura(const Valori &v);

enum class Modo { ComE, Rifilato, Maiuscolo, RifilatoMaiuscolo };
struct Parte {
    std::string_view testo;   // fixed words, or the column's name
    bool campo = false;
    Modo modo = Modo::ComE;
};

// Every text of the documents that carries a record's values.
enum class Chiave {
    // Agency: the addressee block and place of the declarations, the
    // agency's line; the risk sheet, the privacy notice, the association
    // cover, the document list.
    DpfAgenziaNome, DpfAgenziaVia, DpfAgenziaLocalita, DpfLuogo, DpfAgenziaRiga,
    DpgAgenziaNome, DpgAgenziaVia, DpgAgenziaLocalita, DpgLuogo,
    DpfpAgenziaNome, DpfpAgenziaVia, DpfpAgenziaLocalita, DpfpLuogo,
    SarAgenzia, SarPartitaIva, SarLuogo,
    InfpAgenzia, InfpIndirizzo, InfpPartitaIva, InfpAgenziaCentro, InfpIndirizzoCentro, InfpAgenzia2,
    InfpIndirizzo2, InfpLuogo1, InfpLuogo2, InfpLuogo3, InfpLuogo1Procura, InfpLuogo2Procura, InfpLuogo3Procura,
    TolveAgenzia, TolveLocalita, TolveProvincia, TolveCap, TolveVia, TolvePartitaIva, TolvePartitaIva2,
    TolveLuogo, ListaAgenzia, ListaPartitaIva,
    // Customer as the declarant of a natural person.
    DpfNome, DpfNascita, DpfResidenza, DpfDocumento, DpfFondi, DpfFirma,
    // As the signatory of a legal person.
    DpgFirmatarioNome, DpgFirmatarioNascita, DpgFirmatarioResidenza, DpgFirmatarioDocumento, DpgFirmatarioFondi,
    // As the legal person.
    DpgSocieta, DpgPartitaIva, DpgSede, DpgLegame, DpgDocumentiPoteri, DpgSocietaFrase, DpgSocietaFraseTitolari,
    DpgFirma, DpgFirmaTitolari,
    // As a beneficial owner (the first owner's place; the others print
    // 5 and 10 cm lower, the third with the room above the closing words).
    DpgTitolareNome, DpgTitolareNascita, DpgTitolareResidenza, DpgTitolareDocumento, DpgTitolareFondi,
    DpgTitolareFondiUltimo,
    // As the proxy, and as the person the proxy represents.
    DpfpProcuratoreNome, DpfpProcuratoreCf, DpfpProcuratoreNascita, DpfpProcuratoreResidenza,
    DpfpProcuratoreDocumento, DpfpProcuratoreFondi, DpfpNome, DpfpCf, DpfpNascita, DpfpResidenza, DpfpDocumento,
    DpfpLegame, DpfpDocumentiPoteri, DpfpFirmaProcura, DpfpFirma,
    // The risk sheet's customer and its answers (A1 to A5 and their points).
    SarCliente, SarClienteConTitolare, SarTitolare, SarRisposta1, SarRisposta2, SarRisposta3, SarRisposta4,
    SarRisposta5, SarPunti1, SarPunti2, SarPunti3, SarPunti4, SarPunti5,
    // The privacy notice's signature lines.
    InfpFirma1, InfpFirma2, InfpFirma3, InfpFirma1Procura, InfpFirma2Procura, InfpFirma3Procura,
    // The covers and the document list.
    FcNome, FcFirmatario, FcTitolare, TolveCodice, TolveTitolareCodice, TolveNome, TolveTitolare, ListaCliente,
    // Operation.
    DpfDescrizione, DpfNatura, DpfScopo, DpgDescrizione, DpgNatura, DpgScopo, DpfpNatura, DpfpScopo,
    SarDescrizione, SarNatura, SarScopo, FcNumero, FcDescrizione, TolveNumero,
    // Collaborator.
    SarCollaboratore, TolveCollaboratoreCodice, TolveCollaboratoreNome, TolveCollaboratoreCf,
    TolveCollaboratoreData,
    // A risk table's row as the risk sheet prints it (the first row's place;
    // every row of the sheet has the same room).
    SarRispostaRischio, SarPuntiRischio,
    // The document list's date of last update.
    ListaAggiornamento,
};

struct Testo {
    Chiave chiave;
    Archivio archivio;
    std::string_view documento;     // as the print dialog names it
    stampa::Carattere carattere;
    float x = 0, y = 0;
    stampa::Spazio spazio;
    std::vector<Parte> parti;
    // When the text prints for a record (nullptr: always).
    bool (*vale)(const Valori &) = nullptr;
};

// Every text, and one of them.
const std::vector<Testo> &Catalogo();
const Testo &Di(Chiave chiave);

// The text (UTF-8) as it prints for those values.
std::string Componi(const Testo &t, const Valori &v);
// True when the text (UTF-8) prints whole in its room (`dy` centimetres
// lower than the catalogue's place).
bool Entra(const Testo &t, const std::string &testo, float dy = 0);

// The printed columns of a kind of record, in the order of their boxes.
const std::vector<std::string_view> &Colonne(Archivio a);

// What a value's room says of it.
using Giudizio = stampa::Giudizio;
// `documenti`: only the texts of those documents (as the print dialog names
// them) count; nullptr: every document.
// `caricati`: the record's values as loaded (nullptr: a new record, or
// none known). A value the user changed is judged as the save judges it
// (ControllaSalvataggio), so that the line under its box and the save
// never disagree: beside the other values as the documents print them,
// without those loaded as stored only where these alone already do not
// print. A value as loaded is judged as the documents print it.
Giudizio Giudica(Archivio a, std::string_view colonna, const Valori &v,
                 const std::vector<std::string_view> *documenti = nullptr, const Valori *caricati = nullptr);
// The same over the texts named only (a box that goes into some of the
// texts that print the column, not all of them).
Giudizio Giudica(Archivio a, std::string_view colonna, const Valori &v, const std::vector<Chiave> &testi);

// A save refused because a value the user changed would not print whole.
struct Rifiuto {
    std::string colonna;
    std::string documento;
    int inEccesso = 0;
    std::string messaggio;
    std::string carattere;   // refused for a letter the fonts cannot print (UTF-8), else ""
};
// The check of a record about to be saved: `caricati` holds its values as
// loaded (nullptr for a new record, whose every value counts as typed).
// A text none of whose values changed never blocks the save; one that
// holds a changed value is judged with every value it prints, unless the
// unchanged ones alone (a value stored too long before, say) already do not
// print: then the changed values are judged as if those were not there.
std::optional<Rifiuto> ControllaSalvataggio(Archivio a, const Valori &nuovi, const Valori *caricati);
// "Il testo non entra per intero nel documento ...: accorciarlo di N caratteri."
std::string MessaggioTroppoLungo(const std::string &documento, int inEccesso);

// What the user calls a printed column ("nome", "indirizzo", ...).
std::string_view NomeColonna(std::string_view colonna);

// What keeps a record's values (an imported one's) from printing whole.
struct Esame {
    // The columns whose values make a text too long, in the order of
    // Colonne: for each text that does not print, the first value whose
    // leaving out alone lets it print; where no single one does, the
    // values that must all be shortened (the widest first, until the text
    // prints). An empty value is never named.
    std::vector<std::string> troppoLunghe;
    // The columns holding a letter the documents' fonts cannot print, with
    // the first such letter (UTF-8), in the order of Colonne.
    std::vector<std::pair<std::string, std::string>> caratteri;
};
// Whether each text prints is all that is worked out, not by how much.
Esame Esamina(Archivio a, const Valori &v);

// The columns of a record whose values will not print whole (too long, or
// holding a letter the fonts cannot print), in the order of Colonne.
std::vector<std::string> NonStampabili(Archivio a, const Valori &v);

// The values of the records the documents print.
Valori ValoriDi(const Anagrafe::Anagrafica &r, const std::string &descrizioneDocumento);
Valori ValoriDi(const Agenzie::Agenzia &r);
Valori ValoriDi(const Operazioni::Operazione &r);
Valori ValoriDi(const Collaboratori::Collaboratore &r);

} // namespace stampati
} // namespace vel
