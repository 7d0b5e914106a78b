// The frame window: command bars, the start page, the archive windows in
// its MDI area, and the command dispatcher.
#include "mainwindow/f0.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QWindow>
#include <QScreen>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <exception>

#include "common/dichiarazioni.h"
#include "common/errori.h"
#include "common/miscellanea.h"
#include "common/osserva.h"
#include "mainwindow/agenzia_corrente.h"
#include "mainwindow/comandi.h"
#include "mainwindow/f0ini.h"
#include "mainwindow/finestre.h"
#include "platform/messagebox.h"
#include "platform/settings.h"
#include "platform/vbstring.h"

namespace vel {

namespace {

F0 *g_istanza = nullptr;

// The archive windows: command id, name (also dich().FormAttivo).
struct Archivio {
    int id;
    const char *nome;
};
constexpr Archivio Archivi[] = {
    {801, "FAGENZIA"},
    {802, "F1OPERA"},
    {803, "F2ANALISTA"},
    {804, "F4AUI"},
};

const char *nomeArchivio(int id)
{
    for (const Archivio &a : Archivi)
        if (a.id == id)
            return a.nome;
    return nullptr;
}

const QString PaginaAggiornamenti = QStringLiteral("Sito DORV - Controllo Aggiornamenti");
const QString PaginaTutorial = QStringLiteral("Sito DORV - Tutorial Video");

// A sub-window that remembers being closed: the widget may outlive the
// close by a turn of the event loop (deleteLater), but is no longer the
// archive in use.
class SottoFinestra : public QMdiSubWindow {
public:
    using QMdiSubWindow::QMdiSubWindow;
    bool chiusa() const { return chiusa_; }

protected:
    void closeEvent(QCloseEvent *event) override
    {
        QMdiSubWindow::closeEvent(event);
        if (event->isAccepted())
            chiusa_ = true;
    }

private:
    bool chiusa_ = false;
};

void apriSitoWeb(Setting indirizzo)
{
    const std::string url = setting(indirizzo);
    if (url.empty()) {
        Miscellanea::AvvisoNonConfigurato(indirizzo);
        return;
    }
    DORV_BASE::Esegui(url);
}

} // namespace

F0::F0(QWidget *parent) : QMainWindow(parent)
{
    setObjectName("F0");
    setWindowTitle("VEL");
    setWindowIcon(IconaComando(801));
    setStyleSheet("QMainWindow#F0 { background: white; }");
    g_istanza = this;

    pagine_ = new QStackedWidget(this);
    pagine_->setObjectName("Pagine");
    mdi_ = new QMdiArea(pagine_);
    mdi_->setObjectName("MDIArea");
    mdi_->setBackground(Qt::white);
    ini_ = new F0INI(pagine_);
    pagine_->addWidget(ini_);
    pagine_->addWidget(mdi_);
    pagine_->setCurrentWidget(ini_);
    setCentralWidget(pagine_);
    connect(ini_, &F0INI::entra, this, &F0::Entra);

    CreaBarre();
    MostraBarre(false);
}

F0::~F0()
{
    if (g_istanza == this)
        g_istanza = nullptr;
}

F0 *F0::istanza()
{
    return g_istanza;
}

std::string F0::testoRicerca() const
{
    return combo_ ? combo_->currentText().toStdString() : std::string(ArchiveWindow::NessunFiltro);
}

void F0::passaAdArchivio(const std::string &nome)
{
    if (!WindowRegistry::hasArchive(nome))
        return;
    ChiudiArchivio();
    ApriArchivio(nome);
}

void F0::ArchivioCambiato()
{
    // The current agency has been read again (vel::ArchivioCambiato); every
    // open archive window holds rows read before the change.
    Dichiarazioni &d = dich();
    std::string inUso;
    bool agenzie = false;
    const auto aperti = archivi_;
    archivi_.clear();
    for (const auto &[nome, sotto] : aperti) {
        if (!sotto)
            continue;
        const bool aperta = !static_cast<const SottoFinestra *>(sotto.data())->chiusa();
        if (aperta && nome != "FAGENZIA" && (inUso.empty() || nome == d.FormAttivo))
            inUso = nome;
        agenzie = agenzie || (aperta && nome == "FAGENZIA");
        sotto->close();
    }
    if (inUso.empty()) {
        // The agencies window was all the main window showed (as in a
        // program folder without an agency): rather than an empty window,
        // what the start page opens, for the agency now current.
        if (agenzie)
            apriArchivioIniziale();
        return;
    }
    try {
        if (vb::Trim(d.CodAgenzia).empty()) {
            // The archives of an agency need one: the agencies window instead.
            d.FormAttivo = "FAGENZIA";
            PremiArchivio(801);
            ApriArchivio("FAGENZIA");
        } else {
            d.FormAttivo = inUso;
            ApriArchivio(inUso);
        }
    } catch (const std::exception &e) {
        errori::mostra(e);
    }
}

// ---- Command bars ---------------------------------------------------------

void F0::CreaBarre()
{
    QFont carattere = font();
    carattere.setPointSize(10);

    QMenuBar *barraMenu = menuBar();
    barraMenu->setObjectName("CommandBars");
    barraMenu->setFont(carattere);
    connect(barraMenu, &QMenuBar::triggered, this, &F0::ComandoScelto);

    QMenu *funzioni = barraMenu->addMenu("Funzioni");
    funzioni->setObjectName("mnuFunzioni");
    funzioni->setFont(carattere);
    AggiungiComando(funzioni, 721, "Crea Salvataggio Archivi (Backup)", true);
    AggiungiComando(funzioni, 722, "Ripristina Salvataggio");
    AggiungiComando(funzioni, 810, "Tabelle Rischio - Valori", true);
    AggiungiComando(funzioni, 814, "Tabelle Rischio - Classi");
    AggiungiComando(funzioni, 811, "Tabella Collaboratori");
    AggiungiComando(funzioni, 700, "Registra", true);
    AggiungiComando(funzioni, 701, "Aggiungi");
    AggiungiComando(funzioni, 702, "Elimina");
    AggiungiComando(funzioni, 703, "Allegati");
    AggiungiComando(funzioni, 704, "Stampa ");
    AggiungiComando(funzioni, 714, ComandoVociAnnullate);
    AggiungiComando(funzioni, 815, "Funzioni di Utilità", true);

    QMenu *archivi = barraMenu->addMenu("Archivi");
    archivi->setObjectName("mnuArchivi");
    archivi->setFont(carattere);
    AggiungiComando(archivi, 801, "Gestione completa Agenzie");
    AggiungiComando(archivi, 802, "OPERAZIONI dell'Agenzia");
    AggiungiComando(archivi, 803, "ANAGRAFICHE dell'Anenzia");
    AggiungiComando(archivi, 804, "DATI DA CONSERVARE (ex ARCHIVIO AUI)");

    QMenu *aiuto = barraMenu->addMenu("Aiuto");
    aiuto->setObjectName("mnuAiuto");
    aiuto->setFont(carattere);
    AggiungiComando(aiuto, 706, "Documentazione");
    AggiungiComando(aiuto, 713, "Richiesta Assistenza");
    AggiungiComando(aiuto, 712, "Versione");
    AggiungiComando(aiuto, 725, PaginaAggiornamenti);
    AggiungiComando(aiuto, 725, PaginaTutorial);
    AggiungiComando(aiuto, 727, "Assistenza Remota");

    barraArchivi_ = new QToolBar("Archivi", this);
    barraArchivi_->setObjectName("Archivi");
    barraArchivi_->setFont(carattere);
    barraArchivi_->setIconSize(QSize(32, 32));
    barraArchivi_->setMovable(false);
    addToolBar(Qt::TopToolBarArea, barraArchivi_);
    const QString descrizione = QStringLiteral("Descrizine Agenzie");
    const std::pair<int, const char *> pulsanti[] = {
        {801, "    Gestione Agenzie    "},
        {802, "    OPERAZIONI dell'Agenzia   "},
        {803, "    ANAGRAFICHE dell'Agenzia   "},
        {804, "    DATI DA CONSERVARE (ex ARCHIVIO AUI)   "},
    };
    for (const auto &[id, caption] : pulsanti) {
        QAction *a = AggiungiComando(barraArchivi_, id, caption, false, descrizione, StileIconaTesto);
        a->setCheckable(true);
        pulsantiArchivio_[id] = a;
    }
    connect(barraArchivi_, &QToolBar::actionTriggered, this, &F0::ComandoScelto);

    addToolBarBreak(Qt::TopToolBarArea);
    barraBase_ = new QToolBar("Base", this);
    barraBase_->setObjectName("Base");
    barraBase_->setFont(carattere);
    barraBase_->setIconSize(QSize(24, 24));
    barraBase_->setMovable(false);
    addToolBar(Qt::TopToolBarArea, barraBase_);
    AggiungiComando(barraBase_, 701, "Aggiungi all'archivio in uso");
    AggiungiComando(barraBase_, 702, "Elimina il dettaglio attivo dall'archivio in uso");
    AggiungiComando(barraBase_, 700, "Conferma i dati in elaborazione");
    AggiungiComando(barraBase_, 721, "Crea Salvataggio Archivi (Backup)", true);
    AggiungiComando(barraBase_, 722, "Ripristina Salvataggio");
    AggiungiComando(barraBase_, 703, "Visualizza gli allegati", true);
    AggiungiComando(barraBase_, 704, "Stampa l'archivio in uso", true);
    AggiungiComando(barraBase_, 714, ComandoVociAnnullate);
    AggiungiComando(barraBase_, 706, "Documentazione", true);
    AggiungiComando(barraBase_, 712, "Versione");
    AggiungiComando(barraBase_, 713, "Richiesta di Assistenza (email)");
    AggiungiComando(barraBase_, 727, "Assistenza Remota");
    connect(barraBase_, &QToolBar::actionTriggered, this, &F0::ComandoScelto);

    // "Cerca" stands on the same row, to the right of "Base".
    barraCerca_ = new QToolBar("Cerca", this);
    barraCerca_->setObjectName("Cerca");
    barraCerca_->setFont(carattere);
    barraCerca_->setMovable(false);
    addToolBar(Qt::TopToolBarArea, barraCerca_);
    barraCerca_->addSeparator();
    combo_ = new QComboBox(barraCerca_);
    combo_->setObjectName("ComboCerca");
    combo_->setFont(carattere);
    combo_->setEditable(true);
    // Every search adds its text, repeated texts too; the box never adds
    // anything by itself.
    combo_->setInsertPolicy(QComboBox::NoInsert);
    combo_->setDuplicatesEnabled(true);
    combo_->setFixedWidth(300);
    combo_->view()->setMinimumWidth(300);
    combo_->addItem("[Elimina Filtro]");
    combo_->setCurrentIndex(-1);
    combo_->setEditText(TestoCerca);
    combo_->setToolTip("Cerca il testo indicato nella lista attiva..");
    combo_->lineEdit()->setPlaceholderText("Cerca il testo indicato nella lista attiva..");
    QAction *azioneCombo = barraCerca_->addWidget(combo_);
    azioneCombo->setData(808);
    azioneCombo->setText("Cerca... ");
    // Enter in the box runs the search once: the key is taken here, before
    // the box would both report its line's Enter and choose an item with it.
    osserva(combo_, this);
    osserva(combo_->lineEdit(), this);
    // The box would also choose the item matching its text when its line
    // finishes editing (Enter, or the focus leaving it), which is not a
    // choice of the user's.
    disconnect(combo_->lineEdit(), &QLineEdit::editingFinished, combo_, nullptr);
    connect(combo_, &QComboBox::activated, this, [this] { EseguiComando(808); });
}

QWidget *F0::barra(int numero) const
{
    switch (numero) {
    case 1:
        return menuWidget();
    case 2:
        return barraArchivi_;
    case 3:
        return barraBase_;
    case 4:
        return barraCerca_;
    default:
        return nullptr;
    }
}

void F0::MostraBarre(bool visibili)
{
    for (int n = 1; n <= 4; ++n)
        if (QWidget *b = barra(n))
            b->setVisible(visibili);
}

bool F0::barreVisibili() const
{
    for (int n = 1; n <= 4; ++n) {
        const QWidget *b = barra(n);
        if (!b || b->isHidden())
            return false;
    }
    return true;
}

QAction *F0::pulsanteArchivio(int id) const
{
    const auto it = pulsantiArchivio_.find(id);
    return it != pulsantiArchivio_.end() ? it->second : nullptr;
}

void F0::PremiArchivio(int id)
{
    premuto_ = pulsantiArchivio_.count(id) ? id : 0;
    for (const auto &[n, azione] : pulsantiArchivio_)
        azione->setChecked(n == premuto_);
}

// ---- Command dispatcher ----------------------------------------------------

void F0::ComandoScelto(QAction *azione)
{
    if (!azione)
        return;
    // Only the program presses the archive buttons: undo the toggle that
    // the click made before the command decides.
    PremiArchivio(premuto_);
    EseguiComando(IdComando(azione), azione->text());
}

void F0::EseguiComando(int id, const QString &caption)
{
    try {
        esegui(id, caption);
    } catch (const std::exception &e) {
        errori::mostra(e);
    } catch (...) {
        MsgBox("Errore imprevisto durante il comando " + std::to_string(id) + ".", vbCritical, "Errore");
    }
}

void F0::esegui(int id, const QString &caption)
{
    Dichiarazioni &d = dich();
    d.CodAgenzia = vb::Trim(d.CodAgenzia);

    if (id > 801 && id < 805 && d.CodAgenzia.empty()) {
        MsgBox("Compilare i dati di almeno una Agenzia.", vbOKOnly | vbInformation, "Dati Agenzia Non compilati");
        return;
    }
    // Everything but the agencies' own commands works on the current agency:
    // with none in use (another workstation deleted it) nothing reads or
    // writes with an empty code, and the user is told.
    const bool archivioAgenzia =
        d.FormAttivo == "F1OPERA" || d.FormAttivo == "F2ANALISTA" || d.FormAttivo == "F4AUI";
    const bool perAgenzia = id == 810 || id == 811 || id == 814
                            || (archivioAgenzia && ((id >= 700 && id <= 704) || id == 714 || id == 808 || id > 900));
    if (perAgenzia && !AgenziaInUso())
        return;
    if (id > 900) {
        if (ArchiveWindow *f = destinatario({"F1OPERA"}))
            f->AzioniPopMnu(id);
        return;
    }

    switch (id) {
    case 700:
        if (ArchiveWindow *f = destinatario({"FAGENZIA", "F2ANALISTA", "F1OPERA"}))
            f->Registra();
        break;
    case 701:
        if (ArchiveWindow *f = destinatario({"FAGENZIA", "F2ANALISTA", "F1OPERA"}))
            f->NuovoRec();
        break;
    case 702:
        if (ArchiveWindow *f = destinatario({"FAGENZIA", "F1OPERA", "F2ANALISTA", "F4AUI"}))
            f->Elimina();
        break;
    case 703:
        // The attachments window reads the operation or customer shown in
        // the window in use, so that window must be open.
        if (destinatario({"F1OPERA", "F2ANALISTA"})) {
            d.AllegatiCod.clear();
            apriDialogo("FAllegati");
        }
        break;
    case 704:
        apriDialogo("FStampa");
        break;
    case 706:
        Miscellanea::ApriGuida(Miscellanea::ManualeProgramma);
        break;
    case 712:
        apriDialogo("FVer");
        break;
    case 713:
        DORV_BASE::RichiestaAssistenza(setting(Setting::MailAssistenza), "");
        break;
    case 714:
        if (ArchiveWindow *f = destinatario({"F4AUI", "F1OPERA"}))
            f->BRegAnn();
        break;
    case 721:
        if (d.CodAgenzia.empty())
            break;
        d.ModoSalva = "S";
        apriDialogo("FSalva");
        break;
    case 722:
        d.ModoSalva = "R";
        apriDialogo("FSalva");
        break;
    case 725:
        if (caption == PaginaAggiornamenti)
            apriSitoWeb(Setting::UrlAggiornamenti);
        if (caption == PaginaTutorial)
            apriSitoWeb(Setting::UrlTutorial);
        break;
    case 727:
        Miscellanea::AssistenzaRemota();
        break;
    case 801:
    case 802:
    case 803:
    case 804:
        cambiaArchivio(id);
        break;
    case 808:
        cerca();
        break;
    case 810:
        apriDialogo("FTBRIS");
        break;
    case 811:
        apriDialogo("FTABCOL");
        break;
    case 814:
        apriDialogo("FTBRIS2");
        break;
    case 815:
        apriDialogo("FUTILE");
        break;
    default:
        break;
    }
}

void F0::apriDialogo(const std::string &nome)
{
    if (!WindowRegistry::openDialog(nome, this))
        avvisaNonDisponibile();
}

void F0::avvisaNonDisponibile()
{
    MsgBox("Questa funzione non è disponibile in questa versione del programma.", vbInformation);
}

bool F0::eventFilter(QObject *oggetto, QEvent *evento)
{
    if (!intero(oggetto))   // an object being destroyed: nothing of it is called
        return QMainWindow::eventFilter(oggetto, evento);
    if (evento->type() == QEvent::KeyPress && (oggetto == combo_ || (combo_ && oggetto == combo_->lineEdit()))) {
        const auto *tasto = static_cast<QKeyEvent *>(evento);
        if ((tasto->key() == Qt::Key_Return || tasto->key() == Qt::Key_Enter) && !combo_->view()->isVisible()) {
            EseguiComando(808);
            return true;
        }
    }
    return QMainWindow::eventFilter(oggetto, evento);
}

void F0::cambiaArchivio(int id)
{
    ChiudiArchivio();
    const std::string nome = nomeArchivio(id);
    dich().FormAttivo = nome;
    PremiArchivio(id);
    // The operations list always opens unfiltered; the other archives keep
    // the search text of the archive before.
    if (id == 802)
        combo_->setEditText(TestoCerca);
    if (!ApriArchivio(nome))
        avvisaNonDisponibile();
}

void F0::cerca()
{
    const QString testo = combo_->currentText();
    if (testo.startsWith('['))
        combo_->setEditText(TestoCerca);
    else
        combo_->addItem(testo);
    ChiudiArchivio();
    for (const Archivio &a : Archivi) {
        if (dich().FormAttivo == a.nome) {
            ApriArchivio(a.nome);
            break;
        }
    }
}

ArchiveWindow *F0::destinatario(std::initializer_list<const char *> nomi)
{
    const std::string &attivo = dich().FormAttivo;
    for (const char *nome : nomi) {
        if (attivo != nome)
            continue;
        QWidget *w = archivio(nome);
        if (!w)
            w = ApriArchivio(nome);
        return dynamic_cast<ArchiveWindow *>(w);
    }
    return nullptr;
}

// ---- Archive windows ---------------------------------------------------------

void F0::ChiudiArchivio()
{
    const std::string nome = dich().FormAttivo;
    for (const Archivio &a : Archivi) {
        if (nome != a.nome)
            continue;
        const auto it = archivi_.find(nome);
        if (it == archivi_.end())
            return;
        QPointer<QMdiSubWindow> sotto = it->second;
        archivi_.erase(it);
        if (sotto)
            sotto->close();
        return;
    }
}

QWidget *F0::ApriArchivio(const std::string &nome)
{
    // The start page gives way to the archives.
    if (pagine_->currentWidget() != mdi_)
        pagine_->setCurrentWidget(mdi_);
    QWidget *finestra = WindowRegistry::createArchive(nome, nullptr);
    if (!finestra)
        return nullptr;
    auto *sotto = new SottoFinestra;
    sotto->setObjectName(QString::fromStdString("sub" + nome));
    for (const Archivio &a : Archivi)
        if (nome == a.nome)
            sotto->setWindowIcon(IconaComando(a.id));
    sotto->setAttribute(Qt::WA_DeleteOnClose);
    sotto->setWidget(finestra);
    mdi_->addSubWindow(sotto);
    archivi_[nome] = sotto;
    sotto->showMaximized();
    mdi_->setActiveSubWindow(sotto);
    finestra->setFocus();
    return finestra;
}

QWidget *F0::archivio(const std::string &nome) const
{
    const auto it = archivi_.find(nome);
    if (it == archivi_.end() || !it->second)
        return nullptr;
    const auto *sotto = static_cast<const SottoFinestra *>(it->second.data());
    return sotto->chiusa() ? nullptr : sotto->widget();
}

bool F0::isLoaded(const QString &nomeForm) const
{
    const QWidgetList tutte = QApplication::allWidgets();
    for (const QWidget *w : tutte) {
        if (w->objectName() != nomeForm)
            continue;
        if (w->isWindow() || qobject_cast<const QMdiSubWindow *>(w->parentWidget()) || w == ini_)
            return true;
    }
    return false;
}

// ---- Start page ----------------------------------------------------------------

void F0::Entra()
{
    if (F0INI *pagina = ini_) {
        // The defaults are read before the start page closes: when the
        // archive could not be read (the user was told) the page stays, and
        // the next press of "ENTRA" tries again.
        if (!pagina->CaricaDefault())
            return;
        ini_ = nullptr;
        pagine_->setCurrentWidget(mdi_);
        pagine_->removeWidget(pagina);
        pagina->hide();
        pagina->deleteLater();
    }
    MostraBarre(true);
    apriArchivioIniziale();
}

void F0::apriArchivioIniziale()
{
    try {
        if (!vb::Trim(dich().CodAgenzia).empty()) {
            PremiArchivio(802);
            ApriArchivio("F1OPERA");
        } else {
            PremiArchivio(801);
            ApriArchivio("FAGENZIA");
        }
    } catch (const std::exception &e) {
        errori::mostra(e);
    }
}

// ---- Window events ---------------------------------------------------------------

void F0::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (centrata_)
        return;
    centrata_ = true;
    piazza();
    // A window manager tells the frame only once the window is on the
    // screen, a moment after it is shown.
    for (int ms : {50, 250, 1000})
        QTimer::singleShot(ms, this, &F0::ricontrollaCornice);
}

void F0::ricontrollaCornice()
{
    // Placed again when the frame turns out other than assumed.
    if (centrata_ && !isMaximized() && !isFullScreen() && windowHandle()
        && windowHandle()->frameMargins() != cornice_ && !windowHandle()->frameMargins().isNull())
        piazza();
}

void F0::piazza()
{
    const QScreen *schermo = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!schermo || isMaximized() || isFullScreen())
        return;
    const QRect area = schermo->availableGeometry();
    // The frame the window manager adds; before the window is on the screen
    // a usual title bar and border are assumed.
    QMargins m = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    if (m.isNull())
        m = QMargins(8, 32, 8, 8);
    cornice_ = m;
    // The first time a size of 1200 x 900 unless one was set; then the size
    // the window has. Never more than the area holds.
    const QSize massimo = area.size().shrunkBy(m);
    QSize interno = size();
    if (!piazzata_ && !testAttribute(Qt::WA_Resized))
        interno = QSize(1200, 900);
    piazzata_ = true;
    interno = interno.boundedTo(massimo);
    QRect r(QPoint(0, 0), interno.grownBy(m));
    r.moveCenter(area.center());
    r.moveTopLeft(QPoint(std::max(r.left(), area.left()), std::max(r.top(), area.top())));
    // The window's own rectangle inside the frame (a move() before the
    // frame is known would place the window, not its frame, there).
    setGeometry(QRect(r.topLeft() + QPoint(m.left(), m.top()), interno));
}

void F0::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // While the start page is shown no archive window names the agency.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && pagine_->currentWidget() == mdi_)
        RinfrescaNomeAgenzia();
}

void F0::closeEvent(QCloseEvent *event)
{
    // Each child window closes with its own handling; one that refuses
    // keeps the program open.
    mdi_->closeAllSubWindows();
    for (const QMdiSubWindow *sotto : mdi_->subWindowList()) {
        if (!sotto->isHidden()) {
            event->ignore();
            return;
        }
    }
    QMainWindow::closeEvent(event);
}

} // namespace vel
