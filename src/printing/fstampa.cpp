// The list-printing window.
#include "printing/fstampa.h"

#include "archivio/agenzia.h"
#include "common/agenzia_in_archivio.h"
#include "common/dichiarazioni.h"
#include "common/errori.h"
#include "common/osserva.h"
#include "mainwindow/comandi.h"
#include "mainwindow/finestre.h"
#include "platform/clock.h"
#include "platform/dialoghi_file.h"
#include "platform/db/database.h"
#include "platform/formats.h"
#include "platform/messagebox.h"
#include "platform/settings.h"
#include "platform/testo_normale.h"
#include "platform/traduzioni_qt.h"
#include "platform/vbstring.h"
#include "printing/impaginatore_elenco.h"

#include <QAction>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QEvent>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace vel {

namespace {

// A function-local static holding the optional replacements for the page set-up, preview and print
// dialogs. impostaDialoghi overwrites it and CB_Execute reads it, so a replacement set once
// applies to every later FStampa.
FStampa::Dialoghi &dialoghi()
{
    static FStampa::Dialoghi d;
    return d;
}

// The set-up dialog edits the printer in place; the result is true only when accepted.
bool impostaPaginaReale(QWidget *parent, QPrinter &stampante)
{
    QPageSetupDialog d(&stampante, parent);
    return d.exec() == QDialog::Accepted;
}

bool stampaReale(QWidget *parent, QPrinter &stampante, const std::filesystem::path &proposto)
{
    QPrintDialog d(&stampante, parent);
    // The PDF printer's file: the one proposed for the list, not Qt's
    // "print.pdf" in the home folder.
    if (auto *file = d.findChild<QLineEdit *>(QStringLiteral("filename")); file && !proposto.empty())
        file->setText(QString::fromStdString(proposto.string()));
    return d.exec() == QDialog::Accepted;
}

// The INI section holding one saved page set-up per archive.
const char *SezionePagine = "StampaElenco";

// Each archive's key in that section. Nessuno has none, which makes both loading and saving skip
// it.
const char *chiavePagina(elenco::Archivio a)
{
    switch (a) {
    case elenco::Archivio::Operazioni:
        return "Operazioni";
    case elenco::Archivio::Anagrafiche:
        return "Anagrafiche";
    case elenco::Archivio::Registro:
        return "Registro";
    case elenco::Archivio::Nessuno:
        break;
    }
    return nullptr;
}

// Standard papers are saved by Qt's key and custom ones as width x height in millimetres; for
// example, 210 by 99 mm gives "210x99".
std::string chiaveCarta(const QPageSize &p)
{
    if (p.id() != QPageSize::Custom)
        return QPageSize::key(p.id()).toStdString();
    const QSizeF mm = p.size(QPageSize::Millimeter);
    return QString::number(mm.width()).toStdString() + "x" + QString::number(mm.height()).toStdString();
}

// The page set-up as saved; false for a text that is not one.
bool leggiPagina(const std::string &valore, QPageLayout &layout)
{
    // Expects six fields: paper;orientation;left;top;right;bottom, for example
    // "A4;Orizzontale;10.0;15.0;10.0;15.0". Anything else returns false and leaves layout
    // untouched.
    const QStringList parti = QString::fromStdString(valore).split(u';');
    if (parti.size() != 6)
        return false;
    QPageSize carta;
    // Matches the paper against Qt's key for every size id except Custom; custom papers are read
    // by the fallback below.
    for (int id = 0; id <= QPageSize::LastPageSize; ++id) {
        const auto i = static_cast<QPageSize::PageSizeId>(id);
        if (i != QPageSize::Custom && QPageSize::key(i) == parti[0]) {
            carta = QPageSize(i);
            break;
        }
    }
    // The fallback for papers saved as "WxH" in millimetres: both sides must parse and be
    // positive.
    if (!carta.isValid()) {
        const QStringList lati = parti[0].split(u'x');
        bool ok1 = false, ok2 = false;
        if (lati.size() == 2) {
            const QSizeF mm(lati[0].toDouble(&ok1), lati[1].toDouble(&ok2));
            if (ok1 && ok2 && mm.width() > 0 && mm.height() > 0)
                carta = QPageSize(mm, QPageSize::Millimeter);
        }
    }
    if (!carta.isValid())
        return false;
    // Only the two words scriviPagina writes are accepted.
    QPageLayout::Orientation verso;
    if (parti[1] == QStringLiteral("Orizzontale"))
        verso = QPageLayout::Landscape;
    else if (parti[1] == QStringLiteral("Verticale"))
        verso = QPageLayout::Portrait;
    else
        return false;
    double m[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        // Each margin must parse and be non-negative; layout is assigned only after every field
        // has passed.
        m[i] = parti[2 + i].toDouble(&ok);
        if (!ok || m[i] < 0)
            return false;
    }
    layout = QPageLayout(carta, verso, QMarginsF(m[0], m[1], m[2], m[3]), QPageLayout::Millimeter);
    return true;
}

// Writes the format leggiPagina reads, with the margins rounded to one decimal.
std::string scriviPagina(const QPageLayout &l)
{
    const QMarginsF m = l.margins(QPageLayout::Millimeter);
    const auto n = [](double v) { return QString::number(v, 'f', 1).toStdString(); };
    return chiaveCarta(l.pageSize()) + ";" + (l.orientation() == QPageLayout::Landscape ? "Orizzontale" : "Verticale") +
           ";" + n(m.left()) + ";" + n(m.top()) + ";" + n(m.right()) + ";" + n(m.bottom());
}

// The preview calls disegna each time the dialog asks for its pages.
void anteprimaReale(QWidget *parent, QPrinter &stampante, const std::function<void(QPrinter *)> &disegna)
{
    QPrintPreviewDialog d(&stampante, parent);
    d.setWindowTitle(QString::fromUtf8(FStampa::TitoloFinestra));
    QObject::connect(&d, &QPrintPreviewDialog::paintRequested, &d, [&disegna](QPrinter *p) { disegna(p); });
    d.exec();
}

// Every cell of a row is shown in Tahoma, with a sans-serif hint as fallback, at the row's point
// size and in italics when the row asks for it.
QFont carattereRiga(const elenco::Riga &r)
{
    QFont f(QStringLiteral("Tahoma"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(r.punti);
    f.setItalic(r.corsivo);
    return f;
}

} // namespace

// Replaces the dialog hooks for every FStampa opened afterwards.
void FStampa::impostaDialoghi(Dialoghi d)
{
    dialoghi() = std::move(d);
}

// One high-resolution printer lives as long as the window, so a page set-up chosen earlier still
// holds at the print.
FStampa::FStampa(QWidget *parent) : QDialog(parent), stampante_(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setObjectName("FStampa");
    setWindowTitle(QString::fromUtf8(TitoloFinestra));
    setModal(true);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(true);
    // Qt's print dialogs and their "Stampa su file..." in Italian, as the
    // start-up makes them (the texts Qt's catalogue lacks, the file dialog's
    // columns).
    traduzioniQt::installaTraduzioniMancanti();
    // Both translation steps run before any print dialog can open.
    dialoghiFile::italianizzaOgniDialogo();

    CB = new QToolBar(QStringLiteral("Base"), this);
    CB->setObjectName("CB");
    RepC = new QTreeWidget(this);
    RepC->setObjectName("RepC");
    RepC->setRootIsDecorated(false);
    RepC->setSelectionMode(QAbstractItemView::SingleSelection);
    RepC->header()->setSectionsMovable(false);
    RepC->header()->setStretchLastSection(false);
    RepC->setColumnCount(0);
    RepC->setHeaderHidden(true);
    // The viewport's address is stored before osserva is called on it, so eventFilter can
    // recognise the viewport by pointer.
    vistaRepC_ = RepC->viewport();
    osserva(RepC->viewport(), this);

    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(CB);
    l->addWidget(RepC, 1);
    resize(15510 / 15, 9315 / 15);

    // The window's load.
    try {
        CreaBarra();
        // The print date is fixed when the window opens, so every print from this window carries
        // the same date.
        data_ = fmt::dataItaliana(Clock::today());
        Lista();
    } catch (const AgenziaAssente &e) {
        // No agency in use: nothing read, the list empty.
        MsgBox(MsgFinestraSenzaAgenzia, vbExclamation, windowTitle().toStdString());
        elenco_.righe.clear();
    } catch (const std::exception &e) {
        errori::segnala(std::string("Errore stampa: ") + e.what());
        // What was read before the failure is not shown.
        elenco_.righe.clear();
    }
    // The page set-up comes after the list, because the proposed orientation depends on the list.
    caricaPagina();
    mostra();
}

// Returns an empty text for an archive without a key. leggiPagina rejects it, as it splits into
// one field, not six.
std::string FStampa::impostazioneSalvata(elenco::Archivio archivio)
{
    const char *chiave = chiavePagina(archivio);
    if (!chiave)
        return {};
    return GetPrivateProfileString(SezionePagine, chiave, "", configFile());
}

void FStampa::caricaPagina()
{
    // Defaults come first: A4 in the orientation proposed for the list. A valid saved set-up then
    // replaces them whole.
    stampante_->setPageSize(QPageSize(QPageSize::A4));
    stampante_->setPageOrientation(elenco::orientamentoProposto(elenco_));
    QPageLayout salvata;
    if (leggiPagina(impostazioneSalvata(elenco_.archivio), salvata))
        stampante_->setPageLayout(salvata);
}

// Returns an empty text on success or for an archive without a key, and otherwise the error's text
// for avvisaPaginaNonSalvata.
std::string FStampa::salvaPagina()
{
    const char *chiave = chiavePagina(elenco_.archivio);
    if (!chiave)
        return {};
    try {
        WritePrivateProfileStrings({{SezionePagine, chiave, scriviPagina(stampante_->pageLayout())}}, configFile());
        return {};
    } catch (const std::exception &e) {
        return e.what();
    }
}

void FStampa::avvisaPaginaNonSalvata(const std::string &motivo)
{
    // Says nothing when motivo is empty.
    if (!motivo.empty())
        MsgBox("L'impostazione di pagina scelta vale per questa stampa ma non è stata memorizzata per le "
               "prossime: " + motivo + ".",
               vbExclamation);
}

// The proposed PDF goes in the program folder, named for the archive and today's date as
// dd-MM-yyyy; Nessuno proposes nothing.
std::filesystem::path FStampa::fileProposto() const
{
    const char *nome = nullptr;
    switch (elenco_.archivio) {
    case elenco::Archivio::Operazioni:
        nome = "Elenco operazioni";
        break;
    case elenco::Archivio::Anagrafiche:
        nome = "Elenco anagrafiche";
        break;
    case elenco::Archivio::Registro:
        nome = "Elenco registrazioni AUI";
        break;
    case elenco::Archivio::Nessuno:
        return {};
    }
    const QDate oggi = Clock::today();
    return programFolder() / (std::string(nome) + " " + oggi.toString(QStringLiteral("dd-MM-yyyy")).toStdString() + ".pdf");
}

int FStampa::stampaSu(QPrinter &stampante)
{
    // A PDF file is written by our own writer, with the printer's page
    // set-up; a printer is painted on.
    const QString nome = stampante.outputFileName();
    // PDF output to a named file goes through elenco::stampaPdf with the printer's page layout,
    // and any other output is painted through the QPrinter. The returned int is stored in pagine_
    // by the caller.
    if (stampante.outputFormat() == QPrinter::PdfFormat && !nome.isEmpty())
        return elenco::stampaPdf(elenco_, stampante.pageLayout(), std::filesystem::path(nome.toStdString()), data_);
    return elenco::stampa(elenco_, stampante, data_);
}

bool FStampa::conFontDiSistema(QPrinter &stampante) const
{
    // True for printer output, and for PDF output when elenco::conCaratteriStandard is false; only
    // then are the missing letters reported.
    const bool pdf = stampante.outputFormat() == QPrinter::PdfFormat && !stampante.outputFileName().isEmpty();
    return !pdf || !elenco::conCaratteriStandard(elenco_);
}

void FStampa::avvisaLettereInvisibili() const
{
    const std::vector<elenco::LetteraInvisibile> lettere = elenco::lettereSenzaFont(elenco_);
    if (lettere.empty())
        return;
    // One note per record, as the imports name them: "operazione 2107701
    // (Venditore: carattere «한» (U+D55C))"; the party rows belong to the
    // row above them, and each column names its first such letter.
    const char *tipo = elenco_.archivio == elenco::Archivio::Operazioni    ? "operazione "
                       : elenco_.archivio == elenco::Archivio::Anagrafiche ? "anagrafica "
                                                                           : "registrazione ";
    std::vector<std::string> note;
    // record starts at -2, which neither a row index nor the heading's -1 takes, so the first
    // letter always opens a note.
    int record = -2;
    std::vector<int> colonne;
    for (const elenco::LetteraInvisibile &l : lettere) {
        int suo = l.riga;
        // A row with parti set belongs to the record above it, so the index walks up to the first
        // row without it, stopping at row 0.
        while (suo > 0 && elenco_.righe[static_cast<std::size_t>(suo)].parti)
            --suo;
        // A new record closes the parenthesis of the previous note, resets the columns seen, and
        // opens a note named for the record's first cell, or "intestazione" when below 0.
        if (suo != record) {
            if (!note.empty())
                note.back() += ")";
            record = suo;
            colonne.clear();
            std::string nome = "intestazione";
            if (suo >= 0) {
                const std::vector<std::string> &celle = elenco_.righe[static_cast<std::size_t>(suo)].celle;
                nome = tipo + (celle.empty() ? std::string() : vb::Trim(celle[0]));
            }
            note.push_back(nome + " (");
        }
        // Each column is named only once per record, with its first such letter.
        if (std::find(colonne.begin(), colonne.end(), l.cella) != colonne.end())
            continue;
        if (!colonne.empty())
            note.back() += ", ";
        colonne.push_back(l.cella);
        // The column title is added only for body rows and for columns the list has; heading
        // letters get just the character.
        if (l.riga >= 0 && static_cast<std::size_t>(l.cella) < elenco_.colonne.size())
            note.back() += elenco_.colonne[static_cast<std::size_t>(l.cella)].titolo + ": ";
        // The message box cannot show the letter either: its code too.
        note.back() += "carattere «" + l.lettera + "» (" + testo::Codice(l.lettera) + ")";
    }
    // Closes the last note; lettere is not empty here, so note holds at least one entry.
    note.back() += ")";
    // A long list is cut: the first records tell the user what to look for.
    constexpr std::size_t kMassimo = 20;
    // At most 20 notes are listed; for example, 23 records show 20 notes followed by "e altri 3".
    std::string testo = "L'elenco è stato stampato, ma alcuni caratteri non compaiono perché nessun font installato "
                        "li contiene: ";
    for (std::size_t i = 0; i < note.size() && i < kMassimo; ++i)
        testo += (i ? "; " : "") + note[i];
    if (note.size() > kMassimo)
        testo += "; e altri " + std::to_string(note.size() - kMassimo);
    MsgBox(testo + ".", vbExclamation);
}

FStampa::~FStampa() = default;

void FStampa::CreaBarra()
{
    // The toolbar's font, icon size and fixed position are set before any command is added.
    QFont f = CB->font();
    f.setPointSize(10);
    CB->setFont(f);
    CB->setIconSize(QSize(24, 24));
    CB->setMovable(false);
    QAction *pagina = AggiungiComando(CB, 301, QStringLiteral("Imposta Pagina di Stampa"), true, {}, StileIconaTesto);
    pagina->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    QAction *stampa = AggiungiComando(CB, 303, QStringLiteral("Stampa"), false, {}, StileIconaTesto);
    stampa->setIcon(IconaComando(704));
    // Every toolbar action reaches CB_Execute through its command id.
    connect(CB, &QToolBar::actionTriggered, this, [this](QAction *a) { CB_Execute(IdComando(a)); });
}

void FStampa::Lista()
{
    // The archive follows the active form, and the heading first uses the session's agency name.
    Dichiarazioni &d = dich();
    const elenco::Archivio archivio = elenco::archivioDi(d.FormAttivo);
    elenco_ = elenco::intestazione(archivio, d.RagAgenzia);
    // With no archive nothing is read and the window keeps its title.
    if (archivio == elenco::Archivio::Nessuno)
        return;
    setWindowTitle(QString::fromStdString(elenco_.titolo));
    // Without a connection this throws error 91; the constructor's catch reports it and empties
    // the list.
    if (!d.Conn)
        throw ErroreNumerato(91, "Nessun archivio aperto.");
    const std::string &codice = CodiceAgenzia();   // never with an empty code
    // Headed with the agency's name as the archive holds it while its rows
    // are read: another workstation's import or restore may have renamed it
    // since this workstation last read it.
    if (const std::optional<Agenzie::Agenzia> agenzia = Agenzie::Carica(connessione(), codice)) {
        elenco_ = elenco::intestazione(archivio, vb::Trim(agenzia->ORAG));
        setWindowTitle(QString::fromStdString(elenco_.titolo));
    }
    // The rows are read under the same code used for the heading.
    elenco::riempi(elenco_, connessione(), codice);
}

void FStampa::mostra()
{
    // The view is cleared; with no columns the header stays hidden and no rows are shown.
    RepC->clear();
    if (elenco_.colonne.empty())
        return;
    RepC->setHeaderHidden(false);
    QStringList titoli;
    for (const elenco::Colonna &c : elenco_.colonne)
        titoli << QString::fromStdString(c.titolo);
    RepC->setHeaderLabels(titoli);
    QList<QTreeWidgetItem *> voci;
    voci.reserve(static_cast<qsizetype>(elenco_.righe.size()));
    for (const elenco::Riga &r : elenco_.righe) {
        auto *v = new QTreeWidgetItem;
        // One font per row, applied to each cell. Columns flagged aDestra are right-aligned, and
        // so are their header titles below.
        const QFont f = carattereRiga(r);
        for (std::size_t c = 0; c < r.celle.size(); ++c) {
            const int col = static_cast<int>(c);
            v->setText(col, QString::fromStdString(r.celle[c]));
            v->setFont(col, f);
            if (c < elenco_.colonne.size() && elenco_.colonne[c].aDestra)
                v->setTextAlignment(col, Qt::AlignRight | Qt::AlignVCenter);
        }
        voci << v;
    }
    // All items are added in one call after being built.
    RepC->addTopLevelItems(voci);
    for (std::size_t c = 0; c < elenco_.colonne.size(); ++c)
        if (elenco_.colonne[c].aDestra)
            RepC->headerItem()->setTextAlignment(static_cast<int>(c), Qt::AlignRight | Qt::AlignVCenter);
    larghezzeColonne();
}

void FStampa::larghezzeColonne()
{
    // Each column at least as wide as its title; the rest of the report's
    // width shared in proportion to the columns' widths.
    int somma = 0, minimi = 0;
    std::vector<int> minimo;
    for (std::size_t c = 0; c < elenco_.colonne.size(); ++c) {
        somma += elenco_.colonne[c].larghezza;
        minimo.push_back(RepC->header()->sectionSizeHint(static_cast<int>(c)));
        minimi += minimo.back();
    }
    // With no widths Qt's own column widths stay, and no division by zero happens.
    if (somma <= 0)
        return;
    // A viewport narrower than the titles gives resto 0, leaving each column at its title's width.
    const int resto = std::max(0, RepC->viewport()->width() - minimi);
    for (std::size_t c = 0; c < elenco_.colonne.size(); ++c)
        RepC->setColumnWidth(static_cast<int>(c), minimo[c] + resto * elenco_.colonne[c].larghezza / somma);
}

bool FStampa::eventFilter(QObject *oggetto, QEvent *evento)
{
    // The columns share the report's width whenever it changes. The
    // viewport is compared by its address as installed: the report may be
    // half destroyed while its viewport still has events.
    if (oggetto == vistaRepC_ && evento->type() == QEvent::Resize && intero(oggetto))
        larghezzeColonne();
    // The event is never consumed here: it is always passed on.
    return QDialog::eventFilter(oggetto, evento);
}

void FStampa::CB_Execute(int id)
{
    try {
        const Dialoghi &d = dialoghi();
        switch (id) {
        case 301:
            // Uses the hook when set, and otherwise the real dialog. The set-up is saved only when
            // accepted, and a save error is shown.
            if (d.impostaPagina ? d.impostaPagina(this, *stampante_) : impostaPaginaReale(this, *stampante_))
                avvisaPaginaNonSalvata(salvaPagina());
            break;
        case 302: {
            // The preview always paints through the QPrinter, never through stampaPdf.
            auto disegna = [this](QPrinter *p) { elenco::stampa(elenco_, *p, data_); };
            d.anteprima ? d.anteprima(this, *stampante_, disegna) : anteprimaReale(this, *stampante_, disegna);
            break;
        }
        case 303:
            // The set-up chosen in the print dialog is saved before the print.
            if (d.stampa ? d.stampa(this, *stampante_) : stampaReale(this, *stampante_, fileProposto())) {
                // A page set-up that cannot be remembered never keeps the
                // list from printing: the user is told after the print.
                const std::string nonSalvata = salvaPagina();
                try {
                    pagine_ = stampaSu(*stampante_);
                } catch (...) {
                    avvisaPaginaNonSalvata(nonSalvata);
                    throw;
                }
                avvisaPaginaNonSalvata(nonSalvata);
                // Missing letters are reported only after a print that did not throw, and only for
                // output drawn with system fonts.
                if (conFontDiSistema(*stampante_))
                    avvisaLettereInvisibili();
            }
            break;
        default:
            break;
        }
    } catch (const std::exception &e) {
        // Any std::exception from a command is shown, and the window stays open.
        errori::mostra(e);
    }
}

void RegistraFinestreStampaElenco()
{
    // Registered as "FStampa"; each opening builds a new modal window on the stack.
    WindowRegistry::registerDialogDefault("FStampa", [](QWidget *parent) {
        FStampa f(parent);
        f.exec();
    });
}

} // namespace vel
