#pragma once
// The road every printed document travels: a document begun in the
// operation folder (the in-use test, then a writer on a temporary file
// beside its target, renamed over the target only once the writer has
// ended the document), the operation's attachments folder, the in-use
// test and the file names.
//
// A ContestoStampa belongs to one print dialog (or one test) and keeps the
// list of the documents it wrote and the writer of the last mandate.
#include "platform/launcher.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vel {

class Ostrel;

class ContestoStampa;

// What a print run tells as it goes. The dialog that runs it implements it
// and alone speaks to the user; the run and the documents only report.
// The documents written, and those the viewer could not open, are kept in
// the context (ContestoStampa::Scritti) for the end of the run.
class RapportoStampa {
public:
    enum class Motivo {
        Rifiutata,        // nothing is printed: the operation number names no folder, or the operations
                          // window shows the operation otherwise than the archive holds it
        ArchivioCambiato, // nothing is printed: a row is missing, or a record the dialog loaded (the
                          // operation, the customer, its signatory or proxy, an owner) changed under it
        SenzaFirmatario,  // the run stops at the legal-person declaration without a signatory
        ModelloMancante,  // a document's template is missing or unreadable: that document is not written
        Errore,           // a document failed: its own words, the error number and description
        SoggettoMancante, // a declaration's signatory or proxy is not found: that document is not written
    };
    virtual ~RapportoStampa() = default;
    // A document skipped: its target is held open by another program.
    virtual void InUso(const std::filesystem::path &percorso) = 0;
    // A document or the whole run refused, or a document that failed.
    virtual void NonScritto(Motivo motivo, const std::string &testo) = 0;
    // The attachments folder (at the step named) could not be created; the
    // run goes on.
    virtual void CartellaNonCreata(const std::string &descrizione, int passo) = 0;
    // A note of the debug mode.
    virtual void Nota(const std::string &testo) = 0;
};

// A document being written: its writer, on A4 portrait in centimetres, and
// the temporary file beside its target. Conferma ends it and renames the
// file over the target; a Documento dropped without Conferma (an error, a
// document given up) closes its writer and removes the temporary file,
// leaving the target as it was.
class Documento {
public:
    Documento(Documento &&altro) noexcept;
    Documento &operator=(Documento &&) = delete;
    Documento(const Documento &) = delete;
    ~Documento();

    Ostrel &writer() { return *writer_; }
    const std::filesystem::path &percorso() const { return percorso_; }

    // EndPage, EndDoc, the temporary file renamed over the target, the file
    // opened in the viewer when apri. Errors reach the caller; a viewer that
    // cannot open the file is no error of the document: the context keeps
    // it in Scritti().
    void Conferma(bool apri);
    // The writer, taken away after Conferma (the mandate keeps its own).
    std::unique_ptr<Ostrel> Rilascia();

private:
    friend class ContestoStampa;
    Documento(ContestoStampa &contesto, const std::filesystem::path &percorso);

    ContestoStampa *contesto_;
    std::unique_ptr<Ostrel> writer_;
    std::filesystem::path percorso_, temporaneo_;
};

class ContestoStampa {
public:
    // A context whose run reports to nobody (tests, benchmarks).
    ContestoStampa();
    explicit ContestoStampa(RapportoStampa &rapporto);
    ~ContestoStampa();
    RapportoStampa &rapporto() { return *rapporto_; }
    ContestoStampa(const ContestoStampa &) = delete;
    ContestoStampa &operator=(const ContestoStampa &) = delete;

    // ---- Documents ----
    // The in-use test of a target: false, and reported, when another
    // process holds the file open.
    bool Libero(const std::filesystem::path &percorso);
    // A new document on the target (its writer and temporary file). Throws
    // OstrelError when the temporary file cannot be made.
    Documento Apri(const std::filesystem::path &percorso);
    // Libero, then Apri; nothing when the target is held open.
    std::optional<Documento> Inizia(const std::filesystem::path &percorso);

    // The writer a document left with the context under a code (the
    // mandate's, "CIM"); nullptr when there is none.
    Ostrel *Writer(const std::string &codice) const;
    void Conserva(const std::string &codice, std::unique_ptr<Ostrel> writer);

    // The file name of a dialog document: the first 30 letters A-Z of the
    // operation description, the suffix ("-DPF " ...), the first 20 letters
    // of the customer name, ".PDF".
    static std::string NomeDocumento(const std::string &desOpe, const std::string &suffisso,
                                     const std::string &nomeCli);

    // True when another process of the user holds the file open (found
    // through /proc); false when it does not exist.
    static bool FileInUso(const std::string &percorso);

    // The folder of the operation under the attachments root, created with
    // the root when missing. Nothing when the agency code or the operation
    // number cannot name a folder; a folder that cannot be created is
    // reported and the path is still given.
    std::optional<std::filesystem::path> CreaAllegato(const std::string &opnum);

    // ---- What became of the documents ----
    // A document ended by Conferma: its path and, when it was to be opened,
    // its opening. The opener is not waited for: it may keep the viewer in
    // the foreground. Whether it failed is asked once the run has ended
    // (SeguiAperture), so the grace periods of the openings overlap.
    struct DocumentoScritto {
        std::filesystem::path percorso;
        bool daAprire = false;
        LaunchResult apertura;
    };
    const std::vector<DocumentoScritto> &Scritti() const { return scritti_; }
    // Forgets the documents written so far (a new print run begins).
    void AzzeraScritti() { scritti_.clear(); }

private:
    friend class Documento;
    RapportoStampa *rapporto_;
    std::map<std::string, std::unique_ptr<Ostrel>> writer_;
    std::vector<DocumentoScritto> scritti_;
};

} // namespace vel
