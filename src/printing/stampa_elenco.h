#pragma once
// The printed list of the archive in use: which rows and columns it holds.
// No widgets here; the window FStampa shows the list and the page painter
// (printing/impaginatore_elenco.h) lays it out on paper.
//
// Three lists, one per archive window:
//   "F1OPERA"     the agency's operations, annulled ones left out, newest
//                 number first; each followed by its party rows
//   "F2ANALISTA"  every customer row of the agency, by name
//   "F4AUI"       the register rows never changed or substitute (RCS "0" or
//                 "1"), newest operation number first; each followed by its
//                 party rows
// Any other window has no list.
//
// Party rows: the sellers' and the buyers' lines side by side, as many rows
// as the longer side has lines. A customer gives its name, "(F) " and the
// signatory, "(T) " and each beneficial owner, leaving out what is empty; a
// code with no customer of the agency (or an empty name) gives nothing. A
// missing party list counts as an empty one, and there is no limit on the
// number of lines.
//
// A missing value shows as an empty text, also inside the cells joined from
// several columns (address, document, beneficial owners). A missing number
// or name sorts as an empty text on every engine; rows with the same one
// keep their key order.
#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

namespace vel::db {
class Connection;
}

namespace vel::elenco {

enum class Archivio { Nessuno, Operazioni, Anagrafiche, Registro };

// The list of the archive window named (dich().FormAttivo values).
Archivio archivioDi(const std::string &formAttivo);

struct Colonna {
    std::string titolo;
    int larghezza = 0;        // relative width
    bool aDestra = false;     // cells right-aligned
    bool intera = false;      // codes, dates, amounts: printed whole on one line, never wrapped
};

struct Riga {
    std::vector<std::string> celle;   // in column order; a register party row has one cell less
    bool parti = false;               // a party row under its operation or registration
    double punti = 8;                 // font size of the row
    bool corsivo = false;
};

struct Elenco {
    Archivio archivio = Archivio::Nessuno;
    std::string titolo;               // the window caption and page header; "" with no list
    std::string agenzia;              // the agency named in the title: the PDF file's author
    std::string sql;                  // the query of the list (its values bound)
    std::vector<Colonna> colonne;
    std::vector<Riga> righe;
    bool orizzontale = false;         // printed in landscape unless the user chose otherwise
};

// The columns and caption of a list, without rows.
Elenco intestazione(Archivio archivio, const std::string &ragAgenzia);

// Fills `elenco` (already holding intestazione()) with the agency's rows.
// Database errors are thrown as db::DbError; rows added before an error
// stay in `elenco`.
void riempi(Elenco &elenco, db::Connection &c, const std::string &codAgenzia);

// intestazione() and riempi() together.
Elenco carica(db::Connection &c, const std::string &codAgenzia, const std::string &ragAgenzia,
              Archivio archivio);

// The party lines of one operation or registration.
struct Soggetti {
    std::vector<std::string> venditori;
    std::vector<std::string> compratori;
    std::size_t righe() const { return std::max(venditori.size(), compratori.size()); }
};

// The agency's customers as the party lines need them, read once per list.
class Clienti {
public:
    Clienti(db::Connection &c, const std::string &codAgenzia) : c_(c), agenzia_(codAgenzia) {}

    // The lines of the customers in a party list ("|code|code..."; the text
    // before the first "|" is no code).
    std::vector<std::string> righe(const std::string &lista);

private:
    struct Cliente {
        std::string rag, fir, tit1, tit2, tit3;
    };
    void carica();

    db::Connection &c_;
    std::string agenzia_;
    bool caricati_ = false;
    std::unordered_map<std::string, Cliente> perCodice_;
};

Soggetti SoggettiOperazione(Clienti &clienti, const std::string &venditori, const std::string &compratori);

} // namespace vel::elenco
