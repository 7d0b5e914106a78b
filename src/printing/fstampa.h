#pragma once
// FStampa, "Stampa Elenco": the list of the archive window in use
// (dich().FormAttivo: operations, customers or register; any other window
// gives an empty list) for the current agency, shown in the report RepC
// and printed through the toolbar "Base": page setup (301) and print (303).
// The list is read once, when the window opens, and headed with the
// agency's name as the archive holds it then (not as this workstation last
// read it); the window writes nothing.
//
// The rows come from printing/stampa_elenco.h, the pages from
// printing/impaginatore_elenco.h. A failure while reading shows
// "Errore stampa: " and the cause; the window then opens with no rows.
//
// The page set-up the user chose for a list (paper, orientation, margins)
// is kept in configurazione.ini, section "StampaElenco", one key per list,
// and comes back the next time that list is printed; until then a list is
// printed on A4 in the orientation its columns need. The file is written
// through the settings layer (locked, replaced whole, other lines kept); a
// set-up that cannot be remembered (a read-only file, a full disk) is told
// to the user and the list still prints. The PDF printer
// proposes a file in the program folder named after the list and the day;
// a PDF is written by our own PDF writer (printing/impaginatore_elenco.h)
// to a temporary file and renamed over its name once complete. A list
// painted with the system's fonts that holds a letter no installed font
// carries still prints; the user is then told which records and letters
// do not show.
#include <QDialog>

#include "printing/stampa_elenco.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class QPrinter;
class QToolBar;
class QTreeWidget;

namespace vel {

class FStampa : public QDialog {
    Q_OBJECT
public:
    explicit FStampa(QWidget *parent = nullptr);
    ~FStampa() override;

    // The printer dialogs. Each returns true when the user accepted it (the
    // printer then holds the choices made). Tests answer them; an empty
    // member means the real dialog.
    struct Dialoghi {
        std::function<bool(QWidget *parent, QPrinter &stampante)> impostaPagina;
        std::function<bool(QWidget *parent, QPrinter &stampante)> stampa;
        // The print preview: shows what `disegna` paints on the printer it
        // is given.
        std::function<void(QWidget *parent, QPrinter &stampante,
                           const std::function<void(QPrinter *)> &disegna)>
            anteprima;
    };
    static void impostaDialoghi(Dialoghi dialoghi);

    // The toolbar's execute event: 301 page setup, 302 print preview, 303
    // print; other ids do nothing.
    void CB_Execute(int id);

    const elenco::Elenco &elenco() const { return elenco_; }
    QPrinter &stampante() { return *stampante_; }
    // Pages of the last print; 0 before any.
    int pagineStampate() const { return pagine_; }
    // The file the PDF printer proposes: "<program folder>/Elenco
    // <list> <dd-mm-yyyy>.pdf"; empty with no list.
    std::filesystem::path fileProposto() const;

    // The page set-up saved for the list, as written in the settings file
    // ("A4;Orizzontale;10;10;10;10": paper, orientation, left, top, right and
    // bottom margins in millimetres); empty when none is saved.
    static std::string impostazioneSalvata(elenco::Archivio archivio);

    QTreeWidget *RepC = nullptr;
    QToolBar *CB = nullptr;

    static inline const char *TitoloFinestra = "Stampa Elenco";

protected:
    bool eventFilter(QObject *oggetto, QEvent *evento) override;

private:
    const QObject *vistaRepC_ = nullptr;   // RepC's viewport, watched

    void CreaBarra();
    void Lista();
    void mostra();
    void larghezzeColonne();
    void caricaPagina();
    // Remembers the page set-up of the list; "" when it was, else why not.
    std::string salvaPagina();
    // Tells the user why the page set-up was not remembered (nothing for "").
    void avvisaPaginaNonSalvata(const std::string &motivo);
    int stampaSu(QPrinter &stampante);
    // True when the list goes to the printer painted by Qt with the
    // system's fonts (a printer, or a PDF of letters outside Windows-1252).
    bool conFontDiSistema(QPrinter &stampante) const;
    // Tells the user which records hold letters that no installed font
    // carries, and which letters (nothing when every letter shows).
    void avvisaLettereInvisibili() const;

    elenco::Elenco elenco_;
    std::string data_;
    std::unique_ptr<QPrinter> stampante_;
    int pagine_ = 0;
};

// Registers the list-printing window "FStampa" with the main window (a name
// already registered keeps its window).
void RegistraFinestreStampaElenco();

} // namespace vel
