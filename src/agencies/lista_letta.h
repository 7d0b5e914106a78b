#pragma once
// The list of an agency window with the record shown under it (the
// agencies, the risk tables, the collaborators), each record named by its
// code in the list's column "Codice".
//
// Every load reads whole what it will show before anything changes: a load
// of the list reads its rows and the record it will show (the row chosen,
// else the first), a row clicked, reached with the keys or asked by code
// reads its record. Only then is it shown, by code that reads nothing, so
// showing cannot fail halfway. A read that fails changes nothing (no box,
// no list, no current or selected row, no remembered value, no shared
// state): the user is told once (LetturaNonRiuscita, titled with the
// window's caption), and the next action tries again.
//
// The highlighted row is always the record shown. A row whose record
// another workstation deleted since the list was read is told
// (RecordEliminato), and the list is read again with the record shown
// before (else the first one).
#include "platform/db/database.h"

#include <functional>
#include <string>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace vel {

class SceltaRiga;

class ListaLetta {
public:
    // What shows a record read whole; it reads nothing.
    using Mostra = std::function<void()>;
    // Reads the record with that code whole and changes nothing; errors
    // reach the caller. The code "" reads none: what it returns shows the
    // window without a record. For any other code, an empty Mostra means
    // that no record has it.
    using Leggi = std::function<Mostra(const std::string &codice)>;
    // Names a record in a message ("l'agenzia 02").
    using Nome = std::function<std::string(const std::string &codice)>;

    // `lista` belongs to `finestra`; `titoli` are the titles of the list's
    // columns (the aliases of its query), `leggi` reads a record, `nome`
    // names one. A row change and a click load the row (SceltaRiga); one
    // that cannot be read leaves the row shown current. `perAgenzia`: the
    // records belong to the current agency, and with none in use nothing is
    // read (the user is told, as of a read that failed).
    ListaLetta(QTreeWidget *lista, QWidget *finestra, std::vector<std::string> titoli, Leggi leggi, Nome nome,
               bool perAgenzia = false);

    // Reads the rows of the query and the record `scelto` (when not empty
    // and still in the archive, else that of the first row; none without
    // rows), read by `leggiScelto` (by default the window's read); changes
    // nothing and tells nothing. What it returns shows the list, the
    // record's row current, and the record. `elenco` names the list ("la
    // tabella A2"). Errors reach the caller.
    Mostra leggi(const std::string &sql, const db::Params &parametri, const std::string &elenco,
                 const std::string &scelto = {}, const Leggi &leggiScelto = {});
    // Loads the list as `leggi` reads it, then shows it; a read that fails
    // is told. Returns whether it was shown.
    bool carica(const std::string &sql, const db::Params &parametri, const std::string &elenco,
                const std::string &scelto = {}, const Leggi &leggiScelto = {});
    // Loads the record with that code, its row current. Returns whether it
    // was shown; when not, the row shown is current again (a record no
    // longer in the archive is told, and the list read again).
    bool caricaCodice(const std::string &codice);
    // Loads the record of the list's current row.
    bool caricaCorrente();

    // The row of the record shown (nullptr: none, or not listed).
    QTreeWidgetItem *rigaMostrata() const;
    // Whether a list has been shown since the window was opened (false:
    // the window opened empty).
    bool elencoMostrato() const { return mostrato_; }

    // While the window is being opened, `comando` names the command that
    // opens it: a list that cannot be read leaves it empty under its column
    // titles, and the user is told so and to open it again with that
    // command; "" once it is open.
    void apertura(const std::string &comando) { apertura_ = comando; }

private:
    std::string titolo() const;
    void rendiCorrente(const std::string &codice);
    // The list read again after a row's record was found deleted, with the
    // record shown (else the first).
    void rileggi();

    QTreeWidget *lista_;
    QWidget *finestra_;
    std::vector<std::string> titoli_;
    Leggi leggi_;
    Nome nome_;
    SceltaRiga *scelta_ = nullptr;
    bool riempimento_ = false;
    bool mostrato_ = false;
    bool perAgenzia_ = false;
    std::string apertura_;
    // The query of the list shown, to read it again.
    struct Query {
        std::string sql;
        db::Params parametri;
        std::string elenco;
        Leggi leggiScelto;
    } query_;
};

// A save or a delete refused because another workstation changed or deleted
// the record shown: `rileggi` reads what the window will show of the archive
// as it now stands (errors reach here), and the user is told once, titled
// `titolo`: `mostrato` when it was read, and it is then shown; else
// `nonMostrato` followed by the archive not read again, the window left as it
// was with nothing typed lost, and the engine's text. Returns whether it was
// shown.
bool MostraDopoRifiuto(const std::string &mostrato, const std::string &nonMostrato, const std::string &titolo,
                       const std::function<ListaLetta::Mostra()> &rileggi);

} // namespace vel
