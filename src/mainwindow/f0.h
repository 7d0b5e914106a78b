#pragma once
// The program's frame window: an MDI frame inside which the start page and
// the archive windows appear, and from which every dialog is opened.
// Closing it ends the program.
//
// Its user interface is four command bars built when it is made: the menu
// bar ("Funzioni", "Archivi", "Aiuto"), the toolbar "Archivi" that switches
// between the four archive windows like a row of tabs, the toolbar "Base"
// of general commands and the toolbar "Cerca" holding the search box
// ComboCerca. Every control carries its command id (QAction::data()) and
// reports it to one dispatcher, EseguiComando. The bars stay hidden until
// the start page's "ENTRA" shows them.
//
// The archive window in use is known by its name in dich().FormAttivo
// ("FAGENZIA", "F1OPERA", "F2ANALISTA", "F4AUI"); the windows themselves
// come from the WindowRegistry (mainwindow/finestre.h), and they reach the
// main window only through FinestraPrincipale.
#include <QMainWindow>
#include <QMargins>
#include <QPointer>

#include "mainwindow/f0ini.h"
#include "mainwindow/finestre.h"

#include <map>
#include <string>

class QAction;
class QComboBox;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QStackedWidget;
class QToolBar;

namespace vel {

class F0 : public QMainWindow, public FinestraPrincipale {
    Q_OBJECT
public:
    explicit F0(QWidget *parent = nullptr);
    ~F0() override;

    QMdiArea *mdiArea() const { return mdi_; }

    // The frame window while one exists, else nullptr. The windows of the
    // areas use FinestraPrincipale::istanza() instead.
    static F0 *istanza();

    // ---- FinestraPrincipale ------------------------------------------------

    std::string testoRicerca() const override;
    // Closes the archive window in use and opens the one named; the buttons
    // of "Archivi" stay as they are.
    void passaAdArchivio(const std::string &nome) override;
    // Closes the archive windows and reopens the one in use, once the
    // current agency has been read again (see vel::ArchivioCambiato).
    void ArchivioCambiato() override;

    // ---- Command bars ----------------------------------------------------

    // The search box; its text "Cerca...  " means no filter.
    QComboBox *ComboCerca() const { return combo_; }
    static inline const QString TestoCerca = QString::fromLatin1(ArchiveWindow::NessunFiltro);

    // The bars in creation order: 1 the menu bar, 2 "Archivi", 3 "Base",
    // 4 "Cerca".
    QWidget *barra(int numero) const;
    // Shows or hides the four bars together.
    void MostraBarre(bool visibili);
    // True when all four bars are shown.
    bool barreVisibili() const;

    // The button of toolbar "Archivi" with the id (801..804), else nullptr.
    QAction *pulsanteArchivio(int id) const;
    // Releases the four buttons of "Archivi" and presses the one with the id
    // (any other id presses none).
    void PremiArchivio(int id);

    // ---- Command dispatcher ---------------------------------------------

    // Runs a command by its id; caption tells apart the two web pages that
    // share id 725. Whatever fails is shown in the "Errore" box and the
    // program goes on.
    void EseguiComando(int id, const QString &caption = {});
    // A control of any bar chosen: its id from data(), its caption from
    // text(). Pop-up bars of other windows reach it through
    // FinestraPrincipale; see AggiungiComando in mainwindow/comandi.h.
    void ComandoScelto(QAction *azione) override;

    // ---- Archive windows -------------------------------------------------

    // Closes the archive window named by dich().FormAttivo, if it is open
    // ("FAGENZIA", "F1OPERA", "F2ANALISTA", "F4AUI"; any other name closes
    // nothing). FormAttivo does not change.
    void ChiudiArchivio();
    // Shows the archive window of that name as a maximised child and gives
    // it the focus; nullptr when no such window is registered.
    QWidget *ApriArchivio(const std::string &nome);
    // The open archive window of that name, or nullptr.
    QWidget *archivio(const std::string &nome) const;
    // True when one of the program's windows has exactly that name.
    bool isLoaded(const QString &nomeForm) const;

    // ---- Start page ------------------------------------------------------

    // The start page while it is shown, else nullptr.
    F0INI *paginaIniziale() const { return ini_; }
    // The start page's "ENTRA": closes it, loads the agency defaults, shows
    // the bars and opens the operations window when an agency is current,
    // else the agencies window.
    void Entra();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // Activated again (the user back from another program or window): the
    // agency's name read again, for the captions (vel::RinfrescaNomeAgenzia).
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *oggetto, QEvent *evento) override;

private:
    // Sizes the window to fit the screen's available area, frame included,
    // and centres it there.
    void piazza();
    // Places the window again once the window manager has told its frame,
    // when the frame is other than the one assumed.
    void ricontrollaCornice();
    void CreaBarre();
    void esegui(int id, const QString &caption);
    void cambiaArchivio(int id);
    // What the start page opens: the operations window when an agency is
    // current, else the agencies window.
    void apriArchivioIniziale();
    // Opens a modal window of the registry; one that is not there is
    // announced instead of doing nothing.
    void apriDialogo(const std::string &nome);
    static void avvisaNonDisponibile();
    void cerca();
    // The archive window named by FormAttivo when it is one of names; opens
    // it again when the user closed it. nullptr when none.
    ArchiveWindow *destinatario(std::initializer_list<const char *> nomi);

    QStackedWidget *pagine_ = nullptr;
    QMdiArea *mdi_ = nullptr;
    QPointer<F0INI> ini_;
    QToolBar *barraArchivi_ = nullptr;
    QToolBar *barraBase_ = nullptr;
    QToolBar *barraCerca_ = nullptr;
    QComboBox *combo_ = nullptr;
    std::map<int, QAction *> pulsantiArchivio_;
    int premuto_ = 0;
    std::map<std::string, QPointer<QMdiSubWindow>> archivi_;
    bool centrata_ = false;
    bool piazzata_ = false;
    QMargins cornice_;
};

} // namespace vel
