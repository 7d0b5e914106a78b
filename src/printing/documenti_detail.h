#pragma once
// Pieces the document procedures share (not for other areas).
#include <filesystem>
#include <stdexcept>
#include <string>

#include "archivio/testi_stampati.h"
#include "printing/documenti.h"

namespace vel {
class Ostrel;
namespace stampa {

// A template that is missing or cannot be read: the text names it, says
// where it is expected and that the document was not written.
class ModelloIlleggibile : public std::runtime_error {
public:
    ModelloIlleggibile(const std::string &nome, const std::string &percorso, const std::string &motivo);
};

// <program folder>/stampe/<nome>, once it is known to hold a PDF the page
// import can read with every page its document imports (throws
// ModelloIlleggibile otherwise). A declaration is never written without its
// template.
std::string Modello(const std::string &nome);
// The dialog document's path in DirDoc for a file-name suffix ("-DPF ").
std::filesystem::path PercorsoDocumento(const DatiStampa &d, const std::string &suffisso);
// A stored text without its outer blanks, as the documents print most texts.
std::string Rifilato(const std::string &testo);

// The values the documents' texts take from a customer (with its identity
// document's description), the agency, the operation (nature and purpose as
// the dialog shows them) and the chosen collaborator; the print date and
// the dialog's signature line with them.
stampati::Valori ValoriCliente(const Anagrafe::Anagrafica &r);
// The customer printed: its own values, its signatory or proxy and its
// owners named as their own records name them (NomeCollegato).
stampati::Valori ValoriDelCliente(const DatiStampa &d);
stampati::Valori ValoriFirma(const DatiStampa &d);
stampati::Valori ValoriAgenzia(const DatiStampa &d);
stampati::Valori ValoriOperazione(const DatiStampa &d);
stampati::Valori ValoriCollaboratore(const DatiStampa &d);

} // namespace stampa
} // namespace vel
