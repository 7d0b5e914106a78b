#pragma once
// The documents of the print dialog and the print run that writes them,
// without widgets: the dialog F3STAMPA fills a DatiStampa from its boxes
// and calls StampaDocumenti.
//
// Every document runs under its own trap: a failure is reported with the
// document's own words, the error number and its description, drops the
// half-written file and lets the run go on with the next ticked document.
// The run reports through the context's RapportoStampa and never speaks
// itself: the dialog does.
#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "archivio/agenzia.h"
#include "archivio/anagrafica.h"
#include "archivio/operazione.h"
#include "printing/contesto_stampa.h"

namespace vel {

class VistaOperazioni;

struct Collaboratore {
    std::string codice, nome, codiceFiscale, data; // CCOD, CNOME and CCF upper-cased, CDATA
};

// What the documents read: the records, the dialog's boxes and members.
struct DatiStampa {
    // The operation and the customer; nothing when the row is missing.
    std::optional<Operazioni::Operazione> operazione;
    std::optional<Anagrafe::Anagrafica> cliente;
    // The current agency (every text empty when its row is missing).
    Agenzie::Agenzia agenzia;
    // The customer's signatory or proxy (ACDFIR) and beneficial owners
    // (ACDTIT1..3, index 0 unused), when the customer names them and they
    // are found.
    std::optional<Anagrafe::Anagrafica> firmatario;
    std::array<std::optional<Anagrafe::Anagrafica>, 4> titolari;
    // The customer was among the operation's parties when the dialog loaded
    // it (the dialog is opened for a party): it must still be one when
    // printing.
    bool parte = false;
    // The customer has no risk answers of its own and prints the agency's
    // default ones.
    bool rispostePredefinite = false;
    // The dialog's boxes as they stand when printing.
    std::string DesOpe, NomeCli, OPNatura, OPScopo;
    bool StampaCollaboratore = false;
    std::string colcd, CmbCol, colcf, coldata;
    // The dialog's members.
    std::string Firma;
    bool Procu = false;
    bool TitEff = false;
    bool Apri = false;
    std::string Colore = "Black";
    std::filesystem::path DirDoc;   // the operation folder
    // The operations window below the dialog (the risk sheet's factors).
    const VistaOperazioni *vista = nullptr;
};

// ---- Loading ------------------------------------------------------------------------

// The operation (OPROG), the customer (ACOD), its signatory and owners and
// the agency of the current agency, read through their records. A customer
// without a first risk answer gets the agency's default answers (the texts
// and points of the default rows) in memory only. `parte` is set when the
// customer is among the operation's parties, and stays set.
void CaricaRighe(DatiStampa &dati, int progOperazione, const std::string &codSoggetto);

// The agency's default answers put into a customer without answers of its
// own (dati.rispostePredefinite): the rows the archive's "Default" marks
// name now, by the rule the agency's loading follows (PredefinitaDi), with
// their texts and points as the archive holds them now.
void RispostePredefinite(DatiStampa &dati);

// The name a document gives a person linked to the customer (signatory,
// proxy, owner): the person's own record's, or, when it is not found, the
// copy the customer's row keeps beside the code.
std::string NomeCollegato(const std::optional<Anagrafe::Anagrafica> &persona, const std::string &copia);

// The current agency read again by its code, as the archive holds it now
// (every text empty when its row is missing).
void RileggiAgenzia(DatiStampa &dati);

// The agency's active collaborators (CREV "N"), by code; no limit of rows.
std::vector<Collaboratore> CaricaCollaboratori();

// The declaration that suits the customer's kind: 2 for a legal person
// (ATP "PNF"), 3 for a natural person with a proxy (ACDFIRD), 1 otherwise;
// sets Firma and Procu as the dialog does: the signatory's name, the
// proxy's followed by " (per <customer>)", or the customer's, each as its
// record names it.
int PreimpostaFirma(DatiStampa &dati);

// True when the operation and the customer rows were found; otherwise
// the report says which one is missing.
bool RigheTrovate(const DatiStampa &dati, RapportoStampa &rapporto);

// The operation read again by its key just before printing: true when it
// is still the row the dialog loaded, every column as loaded (its parties
// too), the one the operations window shows and, when the dialog was opened
// for one of its parties, still has the customer among them. Otherwise the
// report says so and nothing may be printed: the row is gone or changed, or
// the customer is no longer a party (ArchivioCambiato), or the window shows
// it otherwise than the archive holds it, a description typed and not saved
// (Rifiutata: the archive did not change).
bool OperazioneAncoraQuella(DatiStampa &dati, RapportoStampa &rapporto);

// The customer, its signatory or proxy (ACDFIR) and its beneficial owners
// (ACDTIT1..3) read again by their codes just before printing: true when
// each is still the row the dialog loaded, every column as loaded (a code
// that named no row still names none); the documents then print them as
// loaded, which is as the archive holds them. Otherwise the report names
// the first that is gone or changed (ArchivioCambiato) and nothing may be
// printed.
bool SoggettiAncoraQuelli(const DatiStampa &dati, RapportoStampa &rapporto);

// True for a "dd/mm/yyyy" text that is a real date.
bool DataStampaValida(const std::string &data);

// ---- The documents ------------------------------------------------------------------
// Each expects DirDoc set and the print date in dich().DataVerifica; errors
// reach the caller (StampaDocumenti traps them per document).
void StampaFascicolo(ContestoStampa &c, DatiStampa &d);
void StampaFascicoloTolve(ContestoStampa &c, DatiStampa &d);
void StampaDPF(ContestoStampa &c, DatiStampa &d);
void StampaDPG(ContestoStampa &c, DatiStampa &d);
void StampaDPFP(ContestoStampa &c, DatiStampa &d);
void StampaSAR(ContestoStampa &c, DatiStampa &d);
void StampaINFP(ContestoStampa &c, DatiStampa &d);
// The brokerage mandate: four template pages, form fields on the second.
// The writer stays with the context, under "CIM", after the document.
void StampaCIM(ContestoStampa &c, DatiStampa &d);
// One borderless text field of the mandate on the writer's open page.
void AggiungiCampo(Ostrel &w, float x, float y, const std::string &value, float width, const std::string &name);

// Customer points, operation points (none when every caption is blank) and
// the total of the risk sheet, with the class lines of the total.
struct PuntiRischio {
    double cliente = 0;
    bool conPuntiOperazione = false;
    long long operazione = 0;
    long long totale = 0;
    std::string classe, verifica;
};
PuntiRischio CalcolaPunti(const DatiStampa &d);

// Runs a document under its trap: on any error the document being written
// is dropped (its Documento goes with the error) and the context's report
// gets "<prefisso><number>: <description>" (a missing template: its own
// text). True when the document ran without error.
bool EseguiDocumento(ContestoStampa &c, const std::string &prefisso,
                     void (*documento)(ContestoStampa &, DatiStampa &), DatiStampa &d);
// The same trap around any procedure writing a document.
bool EseguiDocumento(RapportoStampa &rapporto, const std::string &prefisso, const std::function<void()> &documento);

// The print run: for the boxes ticked in ck (0 cover, 1 DPF, 2 DPG, 3 DPFP,
// 4 SAR, 5 INFP, 6 list check, 7 mandate) in that order. Reports and prints
// nothing when the operation or the customer row is missing or the
// operation folder cannot be named, when the operation read again by its
// key is gone, changed, no longer the one shown or no longer has the
// customer among its parties (OperazioneAncoraQuella), or when the
// customer, its signatory or proxy or an owner is no longer as the dialog
// loaded it (SoggettiAncoraQuelli); the agency, and the default risk
// answers of a customer who has none (RispostePredefinite), are read again
// and printed as the archive now holds them (the dialog does not show
// them); stops at the legal-person declaration when the customer has no
// signatory code.
// The documents written (and those the viewer could not open) are then in
// c.Scritti(). True when the run completed.
bool StampaDocumenti(ContestoStampa &c, DatiStampa &d, const std::array<bool, 8> &ck);

// The beginning of the name of the list check's result file, before the
// customer's name as the dialog's "Soggetto" box holds it.
inline constexpr const char *PrefissoControlloListe = "ANTITERRORISMO_";

} // namespace vel
