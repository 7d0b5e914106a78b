#pragma once
// Gestione_ListView: fills a list (a QTreeWidget in report form) from a
// query, sorts it when the user clicks a column header, reads the values of
// the chosen row back for the caller and selects rows by the value of one
// column. The look-up list FTAB, the agencies window, the risk value tables
// and the collaborators window use it.
//
// The filler knows nothing of the tables it lists: the columns come from
// the fields of the query and their headers from the field names, which
// callers set with aliases (double-quoted, so that they keep their case on
// every engine). Some aliases get a treatment of their own:
//   * "Data..." (exactly these four letters): the field also gets a hidden
//     sort column headed "XX" + name, holding the value as yyyymmdd, so
//     that the column sorts by date; at most 10 such fields;
//   * "Importo" (and any field of floating-point values): right-aligned;
//     floating-point values read in the Italian form "1.234,50";
//   * "Prog", "STR", "ERR", "RDEFI", "RACOD1": hidden;
//   * "STR" with a value above "1" marks the row with the icon "NO", and
//     "ERR..." with the value "S" with the icon "ER".
//
// Layout of a filled list of F fields (Qt column index = the classic
// sub-item index; the classic 1-based column number is index + 1):
//   column 0          header " ", the row icon; hidden unless some row of
//                     any fill so far had an icon (then 20 pixels)
//   columns 1..F      the fields, headed by their names
//   columns F+1...    "XX" + name of each "Data..." field, hidden
//
// Widths given in twips become pixels at 15 twips a pixel; a width of 0
// hides the column (it keeps its sort keys).
//
// One set of module state serves every list, as the shared variables of
// dich() do (ColonnaOrdinata, ValoriRitorno, FiltroLista): each fill resets
// the date-column tables, dich().ColonnaOrdinata (0) and dich().ValoriRitorno
// (one empty text), and clears dich().FiltroLista.
#include "platform/db/database.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace vel::Gestione_ListView {

struct Stato {
    // Names of the "Data..." fields of the last fill, entries 1 to 10.
    std::array<std::string, 11> NomiColonneData;
    // Column index of each one's hidden sort column (entry number + F).
    std::array<int, 11> IndiciColonneData{};
    int NumColonneData = 0;
    // Set once any row of any fill got an icon; nothing clears it.
    bool IconePresenti = false;
};
Stato &stato();
// Back to the initial state (tests).
void reimpostaStato();

class Elenco;

// Reads the rows of the query and its bound values; nothing changes.
// Search filter: when dich().FiltroLista is not empty, only the rows in
// which some field's value contains it (ignoring case) are kept. Errors
// (db::DbError, no connection) reach the caller.
Elenco LeggiLista(const std::string &sql, const db::Params &parametri = {});

// Fills the list with the rows read, reading nothing, and clears
// dich().FiltroLista. Afterwards the first row is selected and current. The
// first fill of a list also connects its header clicks to OrdinaColonna. An
// eleventh "Data..." field throws, the list hidden with the columns added
// so far.
void MostraLista(QTreeWidget *lista, const Elenco &elenco);

// The rows a list will show, as read: the query's rows, kept as the
// snapshot the database gave (the list takes its texts from there, with no
// copy of the values between), and which of them the search kept, in the
// query's order.
class Elenco {
public:
    Elenco() = default;
    // No rows under the fields `campi`: a list that could not be read
    // shows the titles of its columns.
    explicit Elenco(std::vector<std::string> campi) : campi_(std::move(campi)) {}

    // The text a row shows under a field (the cell's text; "" when the
    // row or the field is not there).
    std::string testo(std::size_t riga, const std::string &campo) const;

private:
    friend Elenco LeggiLista(const std::string &sql, const db::Params &parametri);
    friend void MostraLista(QTreeWidget *lista, const Elenco &elenco);
    // Reading a row moves the snapshot's position, nothing else.
    mutable db::Recordset letti_;
    std::vector<long> tenute_;   // positions in letti_ of the rows kept
    std::vector<std::string> campi_;   // the fields of an Elenco not read
};

// Clears the list, then reads the query's rows and fills the list with them
// (LeggiLista, MostraLista). Any error (the query fails, an eleventh
// "Data..." field, no connection) ends the fill with the box "Errore LV:
// <description>" + line break + "Lric: <SQL text>"; the list keeps what the
// fill had done so far and stays hidden when the query had been read.
void CaricaLista(QTreeWidget *lista, const std::string &sql, const db::Params &parametri = {});

// A click on the header of column `colonna` (Qt index): the first click
// sorts descending and marks the header "ZA", the next ascending ("AZ"),
// and so on. A "Data..." column sorts by its hidden yyyymmdd column, every
// other column as text ignoring case. The mark of the column sorted before
// (dich().ColonnaOrdinata, 1-based) is removed; then ColonnaOrdinata :=
// colonna + 1.
void OrdinaColonna(int colonna, QTreeWidget *lista);

// The header mark of a column: "AZ", "ZA" or "".
std::string IconaColonna(const QTreeWidget *lista, int colonna);
// The icon of a row: "NO", "ER" or "".
std::string IconaRiga(const QTreeWidgetItem *riga);

// dich().ValoriRitorno := one text per title of dich().ColonneRitorno: the
// selected row's value under the column headed exactly by that title, ""
// for a title that heads no column; all "" when no row is selected.
void LeggiSelezione(QTreeWidget *lista);

// Selects the rows whose text under the first column headed exactly by
// `titolo` equals `valore` (the first row is deselected first) and scrolls
// to them. Nothing changes when the list is empty or no column has that
// title. In a single-selection list the last such row stays selected.
void Posiziona(QTreeWidget *lista, const std::string &valore, const std::string &titolo);

// The first row whose text under the first column headed exactly by
// `titolo` equals `valore`; nullptr when there is none.
QTreeWidgetItem *RigaDelValore(const QTreeWidget *lista, const std::string &valore, const std::string &titolo);
// The text of `riga` under the first column headed exactly by `titolo`; ""
// when there is no such row or column.
std::string ValoreDellaRiga(const QTreeWidget *lista, const QTreeWidgetItem *riga, const std::string &titolo);

// Column index of the hidden sort column of a "Data..." field of the last
// fill, 0 when the name is not one of them.
int ColonnaOrdinamento(const std::string &nome);

// The sort key of a date value: "yyyymmdd" of a day/month/year text (a
// two-digit year is 20yy up to 29, else 19yy) or of a yyyymmdd text; "" for
// Null or a blank text; any other text as it is.
std::string ChiaveData(const db::Value &valore);

// True for a date as the archive stores it: eight digits, yyyymmdd, of a
// real day. Such a text is its own sort key.
bool DataArchivio(std::string_view testo);

} // namespace vel::Gestione_ListView
