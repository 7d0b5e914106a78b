// The utilities window.
#include "utilities/futile.h"
#include "mainwindow/finestre.h"

#include "common/controlli.h"
#include "common/dichiarazioni.h"
#include "common/errori.h"
#include "common/fpass.h"
#include "common/miscellanea.h"
#include "mainwindow/agenzia_corrente.h"
#include "platform/clock.h"
#include "platform/db/database.h"
#include "platform/launcher.h"
#include "platform/messagebox.h"
#include "platform/settings.h"
#include "utilities/importazioni.h"
#include "utilities/rinumera.h"
#include "utilities/sorgente.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace vel {

namespace {

// Converts a rectangle given in twips to pixels: a twip is 1/1440 inch, so dividing by 15 gives
// pixels at 96 dots per inch. Integer division truncates, so twip(360, 360, 7215, 375) gives x 24,
// y 24, width 481, height 25.
QRect twip(int x, int y, int w, int h)
{
    return QRect(x / 15, y / 15, w / 15, h / 15);
}

using controlli::tahoma;

// Tahoma is seldom installed: its stand-in is wider, so a caption that
// would not fit its control gets a smaller size until it does.
void adattaTesto(QWidget *w, const QString &testo, int margine)
{
    // Shrinks the widget's current font by half a point at a time until the text plus the margin
    // fits the widget's present width. The loop also stops once the size is 6 points or less, so a
    // caption that never fits ends at 6 points. Starting from 9 points, that takes at most six
    // steps. The widget's width must already be set when this runs.
    QFont f = w->font();
    while (f.pointSizeF() > 6 && QFontMetrics(f).horizontalAdvance(testo) + margine > w->width())
        f.setPointSizeF(f.pointSizeF() - 0.5);
    w->setFont(f);
}

// A label that reports a click.
class EtichettaCliccabile : public QLabel {
public:
    EtichettaCliccabile(const QString &testo, QWidget *parent, std::function<void()> clic)
        : QLabel(testo, parent), clic_(std::move(clic))
    {
    }

protected:
    // Calls the base handler first, then fires the callback only for a left-button release inside
    // the label. Pressing and then dragging out before releasing gives no click, and nothing fires
    // when no callback was given.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        QLabel::mouseReleaseEvent(event);
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && clic_)
            clic_();
    }

private:
    std::function<void()> clic_;
};

// A function-local static shared by every FUTILE window and empty until impostaDopoImportNuva sets
// it. Callers test it before calling it.
std::function<void()> &dopoNuva()
{
    static std::function<void()> f;
    return f;
}

// The same kind of shared, initially empty slot, filled by impostaManutenzioneOperazioni and run
// only when set.
std::function<void()> &manutenzioneOperazioni()
{
    static std::function<void()> f;
    return f;
}

// The current agency and its defaults, kept to be put back when an import
// into another agency does not complete.
struct AgenziaSalvata {
    std::string cod, rag, piva, localita;
    std::array<int, 6> soglie{};
    std::array<std::string, 6> indiceA, valoreA;
    std::array<std::string, 9> indiceB;

    // Builds the copy with aggregate initialisation, so the order of the values here must follow
    // the order in which the fields are declared.
    static AgenziaSalvata da(const Dichiarazioni &d)
    {
        return {d.CodAgenzia, d.RagAgenzia,   d.PivaAgenzia, d.LocalitaAgenzia,
                d.SoglieClassi, d.DefIndiceA, d.DefValoreA,  d.DefIndiceB};
    }
    // Writes every saved field back, undoing whatever loading another agency changed in these
    // eight fields of Dichiarazioni.
    void ripristina(Dichiarazioni &d) const
    {
        d.CodAgenzia = cod;
        d.RagAgenzia = rag;
        d.PivaAgenzia = piva;
        d.LocalitaAgenzia = localita;
        d.SoglieClassi = soglie;
        d.DefIndiceA = indiceA;
        d.DefValoreA = valoreA;
        d.DefIndiceB = indiceB;
    }
};

// Joins entries 1 to 8 of DefIndiceB, each preceded by "|", so the result has eight separators.
// Entry 0 of the nine is left out.
std::string rischioDefault(const Dichiarazioni &d)
{
    std::string r;
    for (int i = 1; i <= 8; ++i)
        r += "|" + d.DefIndiceB[static_cast<std::size_t>(i)];
    return r;
}

// Strips only spaces and tabs from both ends. A string made only of those, or an empty one, gives
// an empty string.
std::string trim(const std::string &s)
{
    const auto a = s.find_first_not_of(" \t");
    if (a == std::string::npos)
        return {};
    return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

} // namespace

void FUTILE::impostaDopoImportNuva(std::function<void()> azione)
{
    dopoNuva() = std::move(azione);
}

void FUTILE::impostaManutenzioneOperazioni(std::function<void()> azione)
{
    manutenzioneOperazioni() = std::move(azione);
}

FUTILE::FUTILE(QWidget *parent) : QDialog(parent)
{
    setObjectName("FUTILE");
    setWindowTitle(QStringLiteral("Utilità"));
    // A modal tool window with a title bar and a close box only, so it has no minimise or maximise
    // buttons.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    setFont(tahoma(9, false));
    resize(7965 / 15, 5250 / 15);

    // Every button is made with autoDefault off, so pressing Enter in the agency field does not
    // press a button.
    auto pulsante = [this](QWidget *genitore, const char *nome, const QString &testo, QRect r) {
        auto *b = new QPushButton(testo, genitore);
        b->setObjectName(nome);
        b->setAutoDefault(false);
        b->setGeometry(r);
        return b;
    };

    // Clicking this caption is the only way the hidden Frame1, with its three source buttons, is
    // shown.
    Label1 = new EtichettaCliccabile(QStringLiteral("Funzioni per Conversione Archivi e Personalizzazioni (se presenti)"),
                                     this, [this] { Label1_Click(); });
    Label1->setObjectName("Label1");
    Label1->setGeometry(twip(360, 360, 7215, 375));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFrameShape(QFrame::Box);
    Label1->setFont(tahoma(11.25, false));
    Label1->setAutoFillBackground(true);
    {
        QPalette pal = Label1->palette();
        pal.setColor(QPalette::Window, QColor(255, 255, 192));
        Label1->setPalette(pal);
    }
    pb1 = pulsante(this, "pb1", QStringLiteral("Importa Anagrafiche e registrazioni "), twip(720, 960, 6495, 735));

    Frame1 = new QGroupBox(QStringLiteral("Import"), this);
    Frame1->setObjectName("Frame1");
    Frame1->setGeometry(twip(1920, 1800, 5295, 735));
    vSO = new QLineEdit(QStringLiteral("01"), Frame1);
    vSO->setObjectName("vSO");
    vSO->setGeometry(twip(480, 240, 855, 315));
    IMNUVA = pulsante(Frame1, "IMNUVA", QStringLiteral("NUVA"), twip(1680, 240, 975, 375));
    IMVOND = pulsante(Frame1, "IMVOND", QStringLiteral("VONDEMA"), twip(2760, 240, 975, 375));
    IMVONDTOLVE = pulsante(Frame1, "IMVONDTOLVE", QStringLiteral("VONDEMA TOLVE"), twip(3840, 240, 1335, 375));
    // The frame starts hidden. Label1_Click shows it and nothing here hides it again.
    Frame1->hide();

    PushButton2 = pulsante(this, "PushButton2", QStringLiteral("Personalizzazioni"), twip(720, 2760, 6495, 855));
    Label2 = new QLabel(this);
    Label2->setObjectName("Label2");
    Label2->setGeometry(twip(5520, 3720, 1695, 255));
    Label2->setFont(tahoma(8.25, false));
    Label2->hide();
    // The counter of imported rows. It stays hidden until mostraContatore first shows it, it is
    // read-only, and it takes no focus.
    PERC = new QLineEdit(QStringLiteral("Text1"), this);
    PERC->setObjectName("PERC");
    PERC->setGeometry(twip(5520, 3960, 1575, 345));
    PERC->setAlignment(Qt::AlignCenter);
    PERC->setFont(tahoma(9.75, true));
    PERC->setReadOnly(true);
    PERC->setFocusPolicy(Qt::NoFocus);
    {
        QPalette pal = PERC->palette();
        pal.setColor(QPalette::Base, QColor(0, 255, 255));
        PERC->setPalette(pal);
    }
    PERC->hide();
    VirtualStore = pulsante(this, "VirtualStore", QStringLiteral("Virtual Store"), twip(240, 4680, 1575, 375));
    PushButton3 = pulsante(this, "PushButton3", QStringLiteral("Rinumera"), twip(1920, 4680, 1575, 375));
    Command1 = pulsante(this, "Command1", {}, twip(6360, 4560, 975, 615));
    Command1->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    Command1->setToolTip(QStringLiteral("Chiudi"));
    PushButton1 = pulsante(this, "PushButton1", QStringLiteral("Virtual Store"), twip(0, 0, 1575, 375));

    // Runs after every geometry has been set, because adattaTesto measures against the widget's
    // width.
    adattaTesto(Label1, Label1->text(), 8);
    for (QPushButton *b : {IMNUVA, IMVOND, IMVONDTOLVE, VirtualStore, PushButton3, PushButton1})
        adattaTesto(b, b->text(), 10);

    connect(pb1, &QPushButton::clicked, this, [this] { pb1_Click(); });
    connect(IMNUVA, &QPushButton::clicked, this, [this] { IMNUVA_Click(); });
    connect(IMVOND, &QPushButton::clicked, this, [this] { IMVOND_Click(); });
    connect(IMVONDTOLVE, &QPushButton::clicked, this, [this] { IMVONDTOLVE_Click(); });
    connect(PushButton2, &QPushButton::clicked, this, [this] { PushButton2_Click(); });
    connect(PushButton3, &QPushButton::clicked, this, [this] { PushButton3_Click(); });
    connect(VirtualStore, &QPushButton::clicked, this, [this] { VirtualStore_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    // PushButton1 does nothing.

    if (parent) {
        // Centres the window on the parent's top-level window before it is shown. Without a
        // parent, Qt places it.
        QRect r = frameGeometry();
        r.moveCenter(parent->window()->frameGeometry().center());
        move(r.topLeft());
        centrata_ = true;
    }
    // Fills the window state from the settings and the folders, and sets the main button's
    // caption.
    carica();
}

FUTILE::~FUTILE() = default;

// The window's load: where the sibling programs are, which one the main
// button imports from, and the default risk answers.
void FUTILE::carica()
{
    const Dichiarazioni &d = dich();
    // When this folder is missing, the function returns with StrConnImport empty, which makes apri
    // refuse any later click of the main button with its "no source" message.
    DirProgrammi = setting(Setting::ProgramFiles);
    RischioDefault = rischioDefault(d);
    FonteNuva = false;
    StrConnImport.clear();
    std::error_code ec;
    if (!std::filesystem::is_directory(DirProgrammi, ec)) {
        MsgBox("Impossibile localizzare la cartella programmi. Contattare l'assistenza");
        return;
    }
    // A Nuva database folder found under the programs folder takes precedence. Otherwise the main
    // button imports from the VONDEMA_TOLVE file.
    if (Miscellanea::cartellaConFile(resolvePath(DirProgrammi, "NUVAV3/Database"))) {
        pb1->setText(CaptionNuva);
        FonteNuva = true;
        StrConnImport = resolvePath(DirProgrammi, "NUVAv3/DataBase/NUVAV3_97.mdb").string();
    } else {
        pb1->setText(CaptionVondema);
        StrConnImport = resolvePath(DirProgrammi, "VONDEMA_TOLVE/DataBase/VONDEMA.mdb").string();
    }
}

void FUTILE::closeEvent(QCloseEvent *event)
{
    // While an import or the renumbering runs, the close box is ignored; reject does the same for
    // Escape.
    if (inCorso_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void FUTILE::reject()
{
    if (!inCorso_)
        QDialog::reject();
}

// Sets the running flag and enables or disables every button together with the agency field. Each
// blocca(true) must be matched by a blocca(false) on every exit, including exceptions, or the
// window stays inert and cannot be closed.
void FUTILE::blocca(bool si)
{
    inCorso_ = si;
    for (QPushButton *b : {pb1, IMNUVA, IMVOND, IMVONDTOLVE, PushButton2, VirtualStore, PushButton3, Command1,
                           PushButton1})
        b->setEnabled(!si);
    vSO->setEnabled(!si);
}

void FUTILE::mostraContatore(long n, long totale)
{
    PERC->show();
    // The first call shows "0". Later calls show "n/total", for example "15/200".
    PERC->setText(n == 0 ? QStringLiteral("0") : QString("%1/%2").arg(n).arg(totale));
    // Lets the counter repaint during a long import. Re-entry through the buttons or the close box
    // is prevented only by blocca and inCorso_.
    QApplication::processEvents();
}

void FUTILE::Label1_Click()
{
    Frame1->show();
}

void FUTILE::Command1_Click()
{
    if (!inCorso_)
        close();
}

std::unique_ptr<utilita::SorgenteDati> FUTILE::apri(const std::filesystem::path &file)
{
    try {
        // An empty path is raised as a DbError so that it reaches the same message as a file that
        // cannot be opened.
        if (file.empty())
            throw db::DbError("Nessuna base dati di origine individuata.");
        return utilita::apriSorgente(file);
    } catch (const std::exception &e) {
        // Every std::exception from opening ends here: the user is told, nothing has been written,
        // and the caller receives nullptr.
        MsgBox(std::string("Impossibile aprire la base dati da importare: nessun dato è stato importato.\r\n")
                   + errori::testo(e),
               vbCritical);
        return nullptr;
    }
}

void FUTILE::pb1_Click()
{
    if (inCorso_)
        return;
    try {
        Dichiarazioni &d = dich();
        auto sorgente = apri(StrConnImport);
        if (!sorgente)
            return;
        // With no current agency, the agencies (operators) are imported first. The last one added
        // becomes current, and an import that fails stops before any agency is added.
        if (d.CodAgenzia.empty()) {
            std::vector<std::string> aggiunte, troppoLunghe;
            blocca(true);
            try {
                aggiunte = utilita::ImportaOperatori(connessione(), *sorgente, &troppoLunghe);
            } catch (const std::exception &e) {
                blocca(false);
                MsgBox(std::string("Importazione delle agenzie non riuscita: nessuna agenzia è stata aggiunta.\r\n")
                           + errori::testo(e),
                       vbCritical);
                return;
            }
            blocca(false);
            if (!aggiunte.empty())
                RendiAgenziaCorrente(aggiunte.back());
            ArchivioCambiato();
            MsgBox("Operatori Importati" + utilita::NonStampabili(troppoLunghe));
        }
        // Checked again because the operators import may have added no agency.
        if (d.CodAgenzia.empty()) {
            MsgBox("Selezionare una agenzia per l'importazione.");
            return;
        }
        if (importa(FonteNuva, d.CodAgenzia, *sorgente)) {
            // The source is closed before the window is accepted and goes away.
            sorgente.reset();
            accept();
        }
    } catch (const std::exception &e) {
        // Any exception from importa arrives here with the window possibly still blocked, so it is
        // unblocked before the error is shown.
        blocca(false);
        errori::mostra(e);
    }
}

void FUTILE::IMNUVA_Click()
{
    importaDaPulsante("NUVAv3/DataBase/NUVAV3_97.mdb", true);
}

void FUTILE::IMVOND_Click()
{
    importaDaPulsante("VONDEMA/DataBase/VONDEMA.mdb", false);
}

void FUTILE::IMVONDTOLVE_Click()
{
    importaDaPulsante("VONDEMA_TOLVE/DataBase/VONDEMA.mdb", false);
}

void FUTILE::importaDaPulsante(const char *percorso, bool nuva)
{
    if (inCorso_)
        return;
    try {
        const std::string file = DirProgrammi.empty() ? std::string() : resolvePath(DirProgrammi, percorso).string();
        // Default answer No. Anything but Yes abandons the click before the agency is checked.
        if (MsgBox(" CONN: " + file, vbYesNo + vbDefaultButton2) != vbYes)
            return;
        const std::string agenzia = trim(vSO->text().toStdString());
        // The typed code, trimmed, must name an existing agency. An empty code is refused without
        // querying the database.
        if (agenzia.empty()
            || connessione().open("SELECT OCOD FROM AGENZIE WHERE OCOD = ?", {agenzia}).recordCount() == 0) {
            MsgBox("L'agenzia \"" + agenzia + "\" non è in archivio: nessun dato è stato importato.", vbExclamation);
            return;
        }
        // Stored so that the import parameters carry the file actually chosen, not the main
        // button's file.
        StrConnImport = file;
        auto sorgente = apri(file);
        if (!sorgente)
            return;
        if (importa(nuva, agenzia, *sorgente)) {
            sorgente.reset();
            accept();
        }
    } catch (const std::exception &e) {
        blocca(false);
        errori::mostra(e);
    }
}

bool FUTILE::importa(bool nuva, const std::string &agenzia, utilita::SorgenteDati &sorgente)
{
    Dichiarazioni &d = dich();
    db::Connection &c = connessione();
    if (nuva) {
        // The data about to be replaced, named.
        long righe = 0;
        // Only for Nuva: counts the agency's rows in the three tables the import replaces.
        // Confirmation is asked only when at least one row exists, so an empty agency is imported
        // without asking.
        for (const char *tabella : {"ANAGRAFE", "OPERAZIONI", "REGAUI"})
            righe += static_cast<long>(
                c.open(std::string("SELECT COUNT(*) FROM ") + tabella + " WHERE OCOD = ?", {agenzia}).field(0).toInt());
        if (righe > 0) {
            const std::string nome = c.open("SELECT ORAG FROM AGENZIE WHERE OCOD = ?", {agenzia}).field(0).toText();
            const int risposta =
                MsgBox("Le anagrafiche, le operazioni e le registrazioni dell'agenzia " + agenzia
                           + (nome.empty() ? "" : " - " + nome)
                           + " verranno sostituite da quanto importato da NUVA. Confermi l'importazione?",
                       vbYesNo + vbInformation + vbDefaultButton2, "Import da NUVA");
            if (risposta != vbYes)
                return false;
        }
    }

    // The defaults of the agency imported into go into its new rows.
    const AgenziaSalvata prima = AgenziaSalvata::da(d);
    // When the agency cannot be made current, only its parameters are loaded into Dichiarazioni.
    // Either way, the defaults read below are those of the target agency.
    if (!RendiAgenziaCorrente(agenzia))
        CaricaParametriAgenzia(agenzia);
    // The parameters are read from Dichiarazioni after the switch, so the new rows receive the
    // target agency's defaults and risk answers.
    utilita::ParametriImport p;
    p.agenzia = agenzia;
    p.rischioDefault = rischioDefault(d);
    p.defIndiceA = d.DefIndiceA;
    p.defValoreA = d.DefValoreA;
    p.avanzamento = [this](long n, long totale) { mostraContatore(n, totale); };
    p.connessione = StrConnImport;
    p.allegati = d.DirAllegati;
    p.dataImport = Clock::today().toString("yyyyMMdd").toStdString();

    blocca(true);
    utilita::EsitoImport e;
    try {
        e = nuva ? utilita::ImportaNuva(c, sorgente, p) : utilita::ImportaVondema(c, sorgente, p);
    } catch (...) {
        blocca(false);
        prima.ripristina(d);
        throw;
    }
    blocca(false);
    // After a completed import the agency is made current again so that its changed data is
    // loaded. If that fails, the previous agency is restored. A failed import always restores it.
    if (e.ok()) {
        // The agency's name, town and defaults may have changed: load it whole.
        if (!RendiAgenziaCorrente(agenzia))
            prima.ripristina(d);
    } else {
        prima.ripristina(d);
    }
    if (e.ok())
        ArchivioCambiato();
    // The result is always reported, whether the import completed or was refused.
    MsgBox(e.testo, e.icona, e.titolo);
    // The callback registered for Nuva runs only after a completed Nuva import.
    if (e.ok() && nuva && dopoNuva())
        dopoNuva()();
    return e.ok();
}

void FUTILE::PushButton2_Click()
{
    if (inCorso_)
        return;
    try {
        // Maintenance mode requires the ADM password. A wrong or cancelled password leaves the
        // mode off.
        const bool ok = chiediPassword("ADM", this);
        if (!ok) {
            MsgBox("Password non valida: la modalità manutenzione non è stata attivata.", vbExclamation,
                   "Personalizzazioni");
            return;
        }
        Dichiarazioni &d = dich();
        MsgBox("Nessuna personalizzazione installata.\r\n\r\n"
               "Modalità manutenzione attivata fino al prossimo salvataggio di una registrazione AUI: quel "
               "salvataggio, dalla finestra del Registro AUI, riscrive la registrazione com'è, senza annullarla né "
               "scrivere una rettifica; fino ad allora l'eliminazione di un'operazione cancella le sue registrazioni "
               "invece di annullarle.",
               vbCritical, "Personalizzazioni");
        // Set only after the message has been shown. The operations window is brought back through
        // the callback only when it is the active form and the callback is set.
        d.ModoManutenzione = true;
        if (d.FormAttivo == "F1OPERA" && manutenzioneOperazioni())
            manutenzioneOperazioni()();
        accept();
    } catch (const std::exception &e) {
        errori::mostra(e);
    }
}

void FUTILE::PushButton3_Click()
{
    if (inCorso_)
        return;
    // The offset in the question comes from utilita::ScostamentoRinumera.
    const std::string domanda =
        "Tutti i codici delle anagrafiche di tutte le agenzie saranno aumentati di "
        + std::to_string(utilita::ScostamentoRinumera)
        + " (per esempio 000123 diventa 000259): nelle anagrafiche, nei firmatari e titolari effettivi, nelle "
          "liste documenti, nelle operazioni, nelle registrazioni AUI e nei nomi delle cartelle degli allegati.\r\n"
          "Confermi la rinumerazione?";
    if (MsgBox(domanda, vbYesNo + vbQuestion + vbDefaultButton2, "Rinumera") != vbYes)
        return;
    blocca(true);
    try {
        // Renumbers every agency's codes and the attachment folders under DirAllegati. A warning
        // in the result changes the final icon to an exclamation.
        const utilita::EsitoRinumera e = utilita::Rinumera(connessione(), dich().DirAllegati);
        blocca(false);
        ArchivioCambiato();
        MsgBox("Rinumerazione terminata: " + std::to_string(e.anagrafiche) + " anagrafiche, "
                   + std::to_string(e.operazioni) + " operazioni, " + std::to_string(e.registrazioni)
                   + " registrazioni, " + std::to_string(e.cartelle) + " cartelle degli allegati."
                   + (e.avviso.empty() ? std::string() : "\r\n" + e.avviso),
               e.avviso.empty() ? vbInformation : vbExclamation, "Rinumera");
    } catch (const std::exception &e) {
        // On failure the window is unblocked and the user is told that no code was changed.
        blocca(false);
        MsgBox(std::string("Rinumerazione non riuscita: nessun codice è stato cambiato.\r\n") + errori::testo(e), vbCritical,
               "Rinumera");
    }
}

void FUTILE::VirtualStore_Click()
{
    if (inCorso_)
        return;
    const std::string cartella = setting(Setting::VirtualStore);
    // An empty VirtualStore setting is reported, and nothing is opened.
    if (cartella.empty()) {
        MsgBox("Nessuna cartella Virtual Store configurata (impostazione VirtualStore di configurazione.ini).");
        return;
    }
    MsgBox(" Apre " + cartella);
    // Told whenever the opener gives up, in the words of its reason.
    auto nonAperta = [cartella](const LaunchResult &esito) {
        const std::string perche = MotivoApertura(esito);
        if (!perche.empty())
            MsgBox("Impossibile aprire la cartella " + cartella + ": " + perche, vbExclamation);
    };
    nonAperta(EsitoApertura(Launcher::instance().open(cartella), nonAperta));
}

} // namespace vel
