#pragma once
// FTAB, "Ricerca Tabelle": the shared look-up list, and the procedures of
// the module Funzioni that open it (CercaTabella, ImpostaTabella).
//
// A caller names a look-up code and two controls and receives the chosen
// row's code and description in them:
//
//     Funzioni::CercaTabella(vATI, vATID, "TPIDE");
//
// The look-up codes: "OPE12" operator types, "TPIDE" identification types,
// "PAESI" countries, "ANAPO" customers of the current agency that are not
// "PNF", "ANAOPE" every customer of the current agency, "COMUN" towns with
// postcode, "COMUNCF" towns with cadastral code, "DIV" currencies.
//
// The window lists the prepared query through Gestione_ListView
// (common/listview.h) and lets the user search ("Cerca", "Reset"), sort by
// a header click and choose a row: a double click, or Enter or Space in the
// list or on the "Cerca"/"Reset" buttons. Esc there, the close button or
// the window's close box end it without a choice. On the customer lists
// the button "Crea NUOVA Anagrafica" closes the list and opens the customer
// record dialog for a new customer (see impostaNuovaAnagrafica).
#include "platform/db/database.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace vel {

// The list a look-up code shows: its query with the values it binds, and
// the caption above the list.
struct TabellaRicerca {
    std::string sql;
    db::Params parametri;
    std::string titolo;
};

class FTAB : public QDialog {
    Q_OBJECT
public:
    // Shows the caption of the table, clears the selected customer and fills
    // the list from the table's query.
    explicit FTAB(const TabellaRicerca &tabella, QWidget *parent = nullptr);

    // Refills the list from the prepared query (dich().ColonneRitorno
    // becomes two empty texts first).
    void Lista();

    // Opens the customer record dialog for a new customer, modally, over
    // `parent`. The customer area sets it; unset, "Crea NUOVA Anagrafica"
    // closes the list and clears the selected customer only.
    using NuovaAnagrafica = std::function<void(QWidget *parent)>;
    static void impostaNuovaAnagrafica(NuovaAnagrafica apri);

    // The events, callable as the controls raise them.
    void Bcerca_Click();
    void BAnnullaCerca_Click();
    void ImmAna_Click();
    void Command1_Click();
    // The choice of the selected row: hands its values back
    // (dich().ValoriRitorno under dich().ColonneRitorno), loads the selected
    // customer from its first value, and closes the window.
    void Scelta();

    // Controls, named as the window's objectNames.
    QLabel *vtabella = nullptr;
    QTreeWidget *ListV = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *ricerca = nullptr;
    QPushButton *Bcerca = nullptr;
    QPushButton *BAnnullaCerca = nullptr;
    QPushButton *ImmAna = nullptr;
    QPushButton *Command1 = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    bool centrata_ = false;
    // The table shown, kept for every refill.
    TabellaRicerca tabella_;
};

namespace Funzioni {

// The query, its bound values and the caption of a look-up code; nothing
// for any other code.
std::optional<TabellaRicerca> ImpostaTabella(const std::string &codice);

// The column titles a choice hands back for a caption of the look-up list:
// Cap, Localita, Provincia, Cab for " Elenco Comuni"; Comune, Provincia,
// Codice for " Elenco Comuni per CODICE FISCALE"; Codice, Descrizione for
// any other.
std::vector<std::string> ColonneDellaTabella(const std::string &titolo);

// The look-up: prepares the code's list, opens FTAB modally and, when the
// user chose a row, writes its code and description into the two controls
// (any controls with a text: text boxes, combo boxes, labels):
//   * a customer look-up ("ANA...") with a customer chosen (or made with
//     "Crea NUOVA Anagrafica"): dich().AnaCod and dich().AnaRag;
//   * otherwise, when dich().ValoriRitorno[0] is not "": ValoriRitorno[0]
//     and [1] (a town look-up leaves the province in [2] and the CAB in [3];
//     a COMUNCF look-up hands back town, province and cadastral code);
//   * with nothing chosen, ValoriRitorno becomes four empty texts and the
//     controls keep their text.
// Every look-up first clears the selected customer (dich().AnaCod ...
// AnaTit3Des); a choice loads it again from the chosen row's first value.
// With the DEBUG option on, a box "TABCOD= <code>" shows before the window
// and "selana= <AnaCod> <AnaRag>" after it. An unknown code opens no window
// and chooses nothing. A control without a text, or any other error, ends
// the look-up silently with the controls as they were.
void CercaTabella(QWidget *codice, QWidget *descrizione, const std::string &tabella);

// Answers the look-up in place of FTAB (tests of other windows): gets the
// look-up code and returns the values of the chosen row in the order of
// the columns handed back (Codice, Descrizione; Cap, Localita, Provincia,
// Cab; Comune, Provincia, Codice), or an empty vector for no choice. The
// hook may also set the selected customer itself, as a new customer made
// from the list does. An empty function restores the real window.
using RispostaTabella = std::function<std::vector<std::string>(const std::string &tabella)>;
void setCercaTabellaHook(RispostaTabella risposta);

} // namespace Funzioni

} // namespace vel
