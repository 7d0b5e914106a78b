#pragma once
// The road every printed document travels: one PDF writer per document
// code, the text placement ScriviPdf on the writer of the current code, the
// operation's attachments folder, the in-use test, the file names, and the
// frame of a document (a temporary file in the operation folder, renamed
// over the document's name only once the writer has ended the document).
//
// A ContestoStampa belongs to one print dialog (or one test) and keeps its
// writers until it goes or another document of the same code replaces them.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/db/database.h"

namespace vel {

class Ostrel;

class ContestoStampa {
public:
    ContestoStampa();
    ~ContestoStampa();
    ContestoStampa(const ContestoStampa &) = delete;
    ContestoStampa &operator=(const ContestoStampa &) = delete;

    // The document codes and their writers: "FC", "PF", "PG", "PP", "SR",
    // "INFP", "DFas", "CIM" and the three codes no document uses ("DC",
    // "OP", "LISTAA").
    static bool CodiceDocumento(const std::string &codice);
    // The writer of a code; nullptr when it holds none or the code is none.
    Ostrel *Writer(const std::string &codice) const;
    // A new writer for the code, replacing (and releasing) the one it held.
    Ostrel &NuovoWriter(const std::string &codice);
    void RilasciaWriter(const std::string &codice);

    // The code of the document being composed: ScriviPdf writes on its writer.
    std::string DocCorrente;
    // Name and full path of the last document begun.
    std::string NomeDoc, PathDoc;

    // Places one text on the writer of DocCorrente: Family "T" Times, any
    // other non-empty text Arial, "" no change of family; Size > 0 sets size
    // and style (Arial when Family is ""); Colour "B" blue, "N" black, other
    // texts no change. The text is UTF-8; the standard fonts get its
    // Windows-1252 bytes. Nothing happens when DocCorrente names no writer.
    void ScriviPdf(float X, float Y, const std::string &Text, const std::string &Family, int Size, int Style,
                   const std::string &Colour = {});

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
    // number cannot name a folder; a folder that cannot be created is told
    // in the "Application Error" box and the path is still given.
    static std::optional<std::filesystem::path> CreaAllegato(const std::string &opnum);

    // ---- The frame of a document ----
    // Begins the document of the code at the path: the in-use test (when
    // the file is held open: the in-use box and false), a new writer in
    // centimetres on A4 portrait, its output opened on a temporary file in
    // the same folder. Sets DocCorrente, NomeDoc and PathDoc.
    bool IniziaDocumento(const std::string &codice, const std::filesystem::path &percorso);
    // The two halves of IniziaDocumento: the names and the in-use test
    // (false after the in-use box), then the writer on the path just tested.
    bool ProvaDocumento(const std::string &codice, const std::filesystem::path &percorso);
    void ApriWriter(const std::string &codice);
    // Ends the document of the code: EndPage, EndDoc, the temporary file
    // renamed over the document's path, the file opened in the viewer when
    // apri; with rilascia the writer is released. Errors reach the caller;
    // a viewer that cannot open the file is no error of the document: it is
    // kept in Scritti() for SegnalaNonAperti.
    void FinisciDocumento(const std::string &codice, bool apri, bool rilascia);
    // Drops the document being written: the writer's output is closed and
    // the temporary file removed; the target file is left as it was.
    void AnnullaDocumento(const std::string &codice);

    // The in-use box of a path.
    static void MostraFileInUso(const std::string &percorso);

    // ---- What became of the documents ----
    // A document ended by FinisciDocumento: its path and, when it was to be
    // opened and the viewer could not open it, why (MotivoApertura).
    struct DocumentoScritto {
        std::filesystem::path percorso;
        std::string nonAperto;
    };
    const std::vector<DocumentoScritto> &Scritti() const { return scritti_; }
    // Forgets the documents written so far (a new print run begins).
    void AzzeraScritti() { scritti_.clear(); }
    // Once per print run: when documents were written that could not be
    // opened, one box names them and their folder and offers to open the
    // folder. Nothing when every document written was opened.
    void SegnalaNonAperti(const std::string &titolo = "Stampa Documenti");

private:
    std::map<std::string, std::unique_ptr<Ostrel>> writer_;
    std::map<std::string, std::pair<std::string, std::string>> temporanei_; // code -> temporary file, target
    std::vector<DocumentoScritto> scritti_;
};

} // namespace vel
