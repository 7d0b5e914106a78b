#pragma once
// Lays a printed list (printing/stampa_elenco.h) out on paper: any paged
// device (a printer, a PDF file), page after page.
//
// Every page carries, at the top, the list's caption (bold, 12 points) and
// the column titles; at the bottom the footer "Date: " and the date at the
// left and "Pagina  p of P" at the right. The columns share the printable
// width in proportion to their widths, each keeping the room of its title
// and of short texts (codes, dates, amounts) where the page allows; a cell
// still too long for its column is cut with an ellipsis. Each row has its
// own font size and slant.
#include "printing/stampa_elenco.h"

#include <string>

class QPagedPaintDevice;

namespace vel::elenco {

// Paints the list and returns the number of pages (1 for a list without
// rows). `data` is the date of the footer. Throws std::runtime_error when
// the device cannot be painted on (a printer that does not start).
int stampa(const Elenco &elenco, QPagedPaintDevice &dispositivo, const std::string &data);

} // namespace vel::elenco
