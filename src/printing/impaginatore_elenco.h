#pragma once
// Lays a printed list (printing/stampa_elenco.h) out on paper, page after
// page: painted on a Qt device (a printer, the preview) or written as a PDF
// file by our own PDF writer. One layout serves both
// (printing/impaginatore_elenco_motore.h); each output measures the texts in
// the font it draws them with.
//
// Every page carries, at the top, the list's caption (bold, 12 points) and
// the column titles; at the bottom the footer "Date: " and the date at the
// left and "Pagina  p of P" at the right.
//
// A printed list is a record, so no text is ever cut. A column of codes,
// dates or amounts (Colonna::intera) is as wide as its longest text; the
// other columns share what is left of the printable width in proportion to
// their widths, each at least as wide as its title and at most as wide as
// its longest text, and a text longer than its column wraps inside its cell
// (at blanks, inside a word only when the word alone is wider than the
// column), the row growing to hold it. Should even the codes not fit the
// page side by side, every column wraps. A caption wider than the page
// wraps too. A row taller than a page goes on over the next ones. Each row
// has its own font size and slant.
#include "printing/stampa_elenco.h"

#include <QPageLayout>

#include <filesystem>
#include <string>
#include <vector>

class QPagedPaintDevice;

namespace vel::elenco {

// The orientation a list is printed in when the user chose none: landscape
// for the lists whose columns need it (customers and register).
QPageLayout::Orientation orientamentoProposto(const Elenco &elenco);
// Sets it on the device.
void orientamentoProposto(const Elenco &elenco, QPagedPaintDevice &dispositivo);

// Paints the list and returns the number of pages (1 for a list without
// rows). `data` is the date of the footer. Throws std::runtime_error when
// the device cannot be painted on (a printer that does not start).
int stampa(const Elenco &elenco, QPagedPaintDevice &dispositivo, const std::string &data);

// Writes the list as a PDF file with the paper, orientation and margins of
// `pagina`, and returns the number of pages. The texts are in the standard
// sans-serif font, in Windows-1252; a list holding a letter outside it is
// painted by Qt instead, with the system's fonts, so that it prints as is.
// The file is written beside `file` under a temporary name and renamed over
// it once complete; on a failure nothing is left and `file` is untouched.
// The temporary files that writers of `file` killed midway left are removed
// first; the one of a writer still at work on it stays. The file's
// properties are the same either way: the caption as title, the agency as
// author, creator and producer, every letter kept.
// Throws std::runtime_error (a folder that cannot be written, a full disk).
int stampaPdf(const Elenco &elenco, const QPageLayout &pagina, const std::filesystem::path &file,
              const std::string &data);

// True when stampaPdf writes the list with the writer's standard fonts
// (every text in Windows-1252); false when Qt paints it with the system's.
bool conCaratteriStandard(const Elenco &elenco);

// A letter of the list that no font of the system carries: painted by Qt,
// it shows as nothing. `riga` is its row in elenco.righe (-1 for the
// caption), `cella` its cell, `lettera` the character (UTF-8).
struct LetteraInvisibile {
    int riga;
    int cella;
    std::string lettera;
};
// The first such letter of every cell, in the order of the rows. Blanks,
// line breaks and the characters that show nothing anyway are not letters.
// The fonts are asked once per character.
std::vector<LetteraInvisibile> lettereSenzaFont(const Elenco &elenco);

// Where each column lies across the printable area, in points from its
// left edge: the start and the width of every column, painted on the
// device or written as PDF with the page set-up.
struct Fascia {
    double x, larghezza;
};
std::vector<Fascia> colonneSullaPagina(const Elenco &elenco, QPagedPaintDevice &dispositivo);
std::vector<Fascia> colonneNelPdf(const Elenco &elenco, const QPageLayout &pagina);

} // namespace vel::elenco
