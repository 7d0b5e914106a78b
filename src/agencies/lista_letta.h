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
#include "platform/db/database.h"

#include <functional>
#include <string>

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace vel {

class SceltaRiga;

class ListaLetta {
public:
    // What shows a record read whole; it reads nothing.
    using Mostra = std::function<void()>;
    // Reads the record with that code ("": none) whole and changes nothing;
    // errors reach the caller.
    using Leggi = std::function<Mostra(const std::string &codice)>;

    // `lista` belongs to `finestra`; `leggi` reads a record, `nome` names one
    // in a message ("l'agenzia 02"). A row change and a click load the row
    // (SceltaRiga); one that cannot be read leaves the row shown current.
    ListaLetta(QTreeWidget *lista, QWidget *finestra, Leggi leggi, std::function<std::string(const std::string &)> nome);

    // Loads the list: the rows of the query and the record `scelto` (when
    // not empty, else that of the first row; "" without rows), read by
    // `leggiScelto` (by default the window's read); then the list is shown,
    // the record's row current. `elenco` names what was not read ("la
    // tabella A2"). Returns whether it was shown.
    bool carica(const std::string &sql, const db::Params &parametri, const std::string &elenco,
                const std::string &scelto = {}, const Leggi &leggiScelto = {});
    // Loads the record with that code, its row current. Returns whether it
    // was shown; when not, the row shown is current again.
    bool caricaCodice(const std::string &codice);
    // Loads the record of the list's current row.
    bool caricaCorrente();

    // The row of the record shown (nullptr: none, or not listed).
    QTreeWidgetItem *rigaMostrata() const;

    // While the window is being opened, `comando` names the command that
    // opens it: a list that cannot be read leaves it empty, and the user is
    // told so and to open it again with that command; "" once it is open.
    void apertura(const std::string &comando) { apertura_ = comando; }

private:
    std::string titolo() const;
    void rendiCorrente(const std::string &codice);

    QTreeWidget *lista_;
    QWidget *finestra_;
    Leggi leggi_;
    std::function<std::string(const std::string &)> nome_;
    SceltaRiga *scelta_ = nullptr;
    bool riempimento_ = false;
    std::string apertura_;
};

} // namespace vel
