// The backup and restore window.
#include "agencies/fsalva.h"

#include "agencies/backup.h"
#include "common/controlli.h"
#include "common/errori.h"
#include "common/dichiarazioni.h"
#include "mainwindow/agenzia_corrente.h"
#include "mainwindow/finestre.h"
#include "platform/clock.h"
#include "platform/dialoghi_file.h"
#include "platform/messagebox.h"
#include "platform/settings.h"
#include "platform/vbstring.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QFont>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <filesystem>
#include <system_error>

namespace vel {

using controlli::q;
using controlli::tahoma;

namespace {

// The folder of the file chosen last in this run.
std::string &cartellaUsata()
{
    // A function-local static, created on the first call: one folder for the whole run, shared by
    // every FSalva window.
    static std::string cartella;
    return cartella;
}

} // namespace

std::string FSalva::cartellaProposta()
{
    std::error_code ec;
    // The remembered folder is offered only while it still exists. The error_code overload of
    // is_directory reports a failure as false instead of throwing, so an unreadable path also
    // falls back to the program folder.
    if (!cartellaUsata().empty() && std::filesystem::is_directory(cartellaUsata(), ec))
        return cartellaUsata();
    return programFolder().string();
}

void FSalva::dimenticaCartella()
{
    // After this, cartellaProposta returns the program folder until another file is chosen.
    cartellaUsata().clear();
}

FSalva::FSalva(QWidget *parent) : QDialog(parent)
{
    setObjectName("FSalva");
    setWindowTitle("Salvataggio/Ripristino");
    // CustomizeWindowHint drops the default decorations, so only the title bar and the close
    // button named here remain.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    Label1 = controlli::etichetta(this, "Label1", {});
    Label1->setFont(tahoma(14.25, true));
    Label1->setAlignment(Qt::AlignCenter);
    Label2 = controlli::etichetta(this, "Label2", {});
    Label2->setFont(tahoma(12, true));
    Label2->setAlignment(Qt::AlignCenter);
    Label3 = controlli::etichetta(this, "Label3", Domanda);
    Label3->setWordWrap(true);
    Label3->setAlignment(Qt::AlignCenter);
    Label4 = controlli::etichetta(this, "Label4", {});
    Label4->setWordWrap(true);
    Label5 = controlli::etichetta(this, "Label5", "In elaborazione...");
    PERC = controlli::etichetta(this, "PERC", {});
    Crip = new QCheckBox("Cripta Dati", this);
    Crip->setObjectName("Crip");
    sWEB = new QCheckBox("Salva per Tivra Web", this);
    sWEB->setObjectName("sWEB");
    Bconferma = controlli::pulsante(this, "Bconferma", "Conferma");
    // BANNULLA has no text, only the close icon.
    BANNULLA = controlli::pulsante(this, "BANNULLA", {});
    BANNULLA->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    PBar1 = new QProgressBar(this);
    PBar1->setObjectName("PBar1");
    PBar1->setRange(0, 500000);

    auto *avanz = new QHBoxLayout;
    avanz->addWidget(Label5);
    avanz->addWidget(PERC);
    avanz->addStretch();
    auto *scelte = new QHBoxLayout;
    scelte->addWidget(Crip);
    scelte->addWidget(sWEB);
    scelte->addStretch();
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(Bconferma);
    pulsanti->addWidget(BANNULLA);
    auto *l = new QVBoxLayout(this);
    l->addWidget(Label1);
    l->addWidget(Label2);
    l->addWidget(Label3);
    l->addWidget(Label4);
    l->addLayout(avanz);
    l->addWidget(PBar1);
    l->addLayout(scelte);
    l->addLayout(pulsanti);
    resize(8000 / 15, 4000 / 15);

    connect(Bconferma, &QPushButton::clicked, this, [this] { Bconferma_Click(); });
    connect(BANNULLA, &QPushButton::clicked, this, [this] { BANNULLA_Click(); });

    // The window's load.
    Dichiarazioni &d = dich();
    Label2->clear();
    // The question and the progress controls start hidden: ControllaFile shows Label3, and
    // Ripristina shows Label5 and PERC.
    Label3->hide();
    PBar1->hide();
    Label5->hide();
    PERC->hide();
    // DataSalva is today as eight digits, year first. Ripristina passes it to FileSicurezza along
    // with the file's agency code.
    DataSalva = Clock::today().toString("yyyyMMdd").toStdString();
    // ModoSalva "S" means a backup and shows the agency's name. Any other value is treated as a
    // restore, whose agency is known only once the file is read.
    if (d.ModoSalva == "S") {
        Label1->setText("CREA ARCHIVIO DI BACKUP");
        Label2->setText(q(d.RagAgenzia));
    } else {
        Label1->setText("RIPRISTINA ARCHIVIO DI BACKUP");
    }
    Bconferma->show();
}

void FSalva::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!centrata_) {
        centrata_ = true;
        controlli::centra(this);
    }
}

// A restore cannot be left half-way: the window stays while it runs.
void FSalva::closeEvent(QCloseEvent *event)
{
    // While a restore runs, the close button is ignored; reject below does the same for Esc and
    // BANNULLA, so the dialog cannot be left halfway.
    if (inCorso_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void FSalva::reject()
{
    if (!inCorso_)
        QDialog::reject();
}

void FSalva::BANNULLA_Click()
{
    reject();
}

void FSalva::DimmiIlNome()
{
    Dichiarazioni &d = dich();
    // Cleared first, so a cancelled file dialog leaves FileSalva empty and Bconferma_Click stops
    // there.
    FileSalva.clear();
    RichiestaFile r;
    if (d.ModoSalva == "R") {
        r.titolo = "Indica il file di backUp da ripristinare";
        r.filtro = "BackUp VEL (*.VEL)|*.VEL";
    } else {
        // The web choice sets both the extension offered (.VELW or .VEL) and the proposed name. A
        // restore offers only .VEL files.
        const bool web = sWEB->isChecked();
        r.salva = true;
        r.titolo = "Indica dove salvare il file di backUp";
        r.filtro = web ? "BackUp VEL (*.VELW)|*.VELW" : "BackUp VEL (*.VEL)|*.VEL";
        r.nome = Salvataggio::NomeProposto(d.CodAgenzia, d.RagAgenzia, web);
    }
    r.cartella = cartellaProposta();
    r.chiediSovrascrittura = false;
    FileSalva = dialoghiFile::scegliFile(this, r);
    if (!FileSalva.empty())
        cartellaUsata() = std::filesystem::path(FileSalva).parent_path().string();
}

void FSalva::Bconferma_Click()
{
    // A second click during a restore does nothing; the buttons are disabled then as well.
    if (inCorso_)
        return;
    try {
        Dichiarazioni &d = dich();
        DimmiIlNome();
        if (FileSalva.empty())
            return;
        Label4->setText(q(FileSalva));
        // Lets the label repaint with the file's name before the long work starts.
        QApplication::processEvents();
        // SepSalva follows the sWEB box here. For a restore, ControllaFile then replaces it with
        // the separator found in the file.
        SepSalva = sWEB->isChecked() ? "~" : "¦";
        PBar1->setMaximum(500000);
        if (d.ModoSalva == "R") {
            // Each step tells the user why when it fails, so a false only leaves the window open
            // for another try.
            if (!ControllaFile() || !Ripristina())
                return;
            // cartelle_ says what the restore did to the attachment folders; it is appended on its
            // own line only when it is not empty.
            MsgBox("Ripristino terminato" + (cartelle_.empty() ? std::string() : "\r\n" + cartelle_));
        } else {
            if (!CreaBackup(d.CodAgenzia))
                return;
            MsgBox("Creazione file di BackUP terminata");
        }
        // The window closes only after a backup or restore that ran to the end.
        accept();
    } catch (const std::exception &e) {
        errori::mostra(e);
    }
}

bool FSalva::CreaBackup(const std::string &codice)
{
    const bool web = sWEB->isChecked();
    try {
        // The code is used in the proposed file name, so a code that cannot be part of a file name
        // is refused before anything is written.
        if (!Salvataggio::CodiceValido(codice))
            throw Salvataggio::ErroreSalvataggio("Il codice dell'agenzia non può far parte del nome di un file.");
        // A web backup is never encrypted, whatever Crip shows.
        Salvataggio::ScriviBackup(connessione(), codice, FileSalva,
                                  web ? Salvataggio::SeparatoreWeb : Salvataggio::SeparatoreNormale,
                                  Crip->isChecked() && !web);
        return true;
    } catch (const std::exception &e) {
        // Any exception, from the code check or from the write, ends in this one box; the caller
        // sees only false.
        MsgBox(std::string("Il file di backUp non è stato creato.\r\n") + errori::testo(e), vbCritical, "Errore");
        return false;
    }
}

bool FSalva::ControllaFile()
{
    Dichiarazioni &d = dich();
    std::string motivo;
    // When no header comes back, motivo holds the reason, and that reason is what the user is
    // shown.
    const std::optional<Salvataggio::Intestazione> h = Salvataggio::LeggiIntestazione(FileSalva, &motivo);
    if (!h) {
        MsgBox(motivo);
        // Cleared so that a file that was rejected does not stay chosen.
        FileSalva.clear();
        return false;
    }
    d.NumRigaSalva = 1;
    separatoreFile_ = h->separatore;
    cifratoFile_ = h->cifrato;
    SepSalva = std::string(1, h->separatore) == "~" ? "~" : "¦";
    codiceFile_ = h->codice;
    ragioneFile_ = h->ragione;
    // The file's agency is shown before the question, so the user sees whose archive would replace
    // the data.
    Label2->setText(q(h->codice + " " + h->terzo));
    Label3->show();
    adattaAltezza();
    return true;
}

bool FSalva::Ripristina()
{
    Dichiarazioni &d = dich();
    const std::string domanda = std::string(Domanda) + "\r\n\r\nAgenzia: " + codiceFile_
                                + (ragioneFile_.empty() ? "" : " " + ragioneFile_);
    // No is the default button; any answer but Yes leaves the database as it is.
    if (MsgBox(domanda, vbYesNo | vbQuestion | vbDefaultButton2) != vbYes)
        return false;

    inCorso_ = true;
    Bconferma->setEnabled(false);
    BANNULLA->setEnabled(false);
    // The guard's destructor clears inCorso_ and enables the buttons again on every way out of
    // this function, including early returns and exceptions.
    struct Riabilita {
        FSalva *f;
        ~Riabilita()
        {
            f->inCorso_ = false;
            f->Bconferma->setEnabled(true);
            f->BANNULLA->setEnabled(true);
        }
    } riabilita{this};

    // The way back: the agency's rows as they are now.
    std::filesystem::path sicurezza;
    try {
        d.NumRigaSalva = 0;
        // The current rows of the file's agency are written to the safety file, with the file's
        // separator, before anything is replaced. If this write fails, the restore does not start.
        sicurezza = Salvataggio::FileSicurezza(codiceFile_, DataSalva);
        Salvataggio::ScriviBackup(connessione(), codiceFile_, sicurezza, separatoreFile_,
                                  Crip->isChecked() && !sWEB->isChecked());
    } catch (const std::exception &e) {
        MsgBox(std::string("Impossibile scrivere la copia di sicurezza: il ripristino non è stato eseguito.\r\n")
                   + errori::testo(e),
               vbCritical, "Errore");
        return false;
    }

    Label5->show();
    PERC->show();
    adattaAltezza();
    d.NumRigaSalva = 0;
    Crip->setChecked(true);

    Salvataggio::Intestazione h;
    h.separatore = separatoreFile_;
    h.codice = codiceFile_;
    // Only the separator and the agency code are passed in the header. The callback hands the
    // running row count to Avanzamento.
    const Salvataggio::EsitoRipristino esito = Salvataggio::Ripristina(
        connessione(), FileSalva, h, [this](long righe) { Avanzamento(righe); }, d.DirAllegati);
    cartelle_ = esito.cartelle;
    // A last call shows the final count, which the refresh every 64 rows may not have shown.
    Avanzamento(esito.righe);
    Crip->setChecked(cifratoFile_); // as the file's first line showed
    if (!esito.ok) {
        std::string testo = "Il ripristino non è stato eseguito";
        // The line is named only when the failure belongs to a row (riga above 0).
        if (esito.riga > 0)
            testo += " (riga " + std::to_string(esito.riga) + ")";
        testo += ": " + esito.causa + "\r\nL'archivio non è stato modificato. Copia di sicurezza: "
                 + sicurezza.string();
        if (!esito.cartelle.empty())
            testo += "\r\n" + esito.cartelle;
        MsgBox(testo, vbCritical, "Errore");
        return false;
    }
    // With no agency current (a program folder that had none), the restored
    // one becomes current, as the start page makes the only agency current.
    if (vb::Trim(d.CodAgenzia).empty()) {
        try {
            // A failure to make the agency current is shown, but the restore still counts as
            // finished.
            RendiAgenziaCorrente(codiceFile_);
        } catch (const std::exception &e) {
            errori::mostra(e);
        }
    }
    // The windows open behind show the archive as it is now.
    ArchivioCambiato();
    return true;
}

void FSalva::adattaAltezza()
{
    // activate recomputes the layout after labels were shown or changed. Word-wrapped labels make
    // the height depend on the width, hence totalHeightForWidth.
    layout()->activate();
    const int altezza = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width())
                                                      : layout()->totalSizeHint().height();
    // The window only grows, never shrinks.
    if (altezza > height())
        resize(width(), altezza);
}

void FSalva::Avanzamento(long righe)
{
    // The maximum is 500000 or the count, whichever is larger, so the value always fits. For
    // example, 600000 rows set both maximum and value to 600000, a full bar.
    PBar1->setMaximum(std::max<long>(500000, righe));
    PBar1->setValue(static_cast<int>(righe));
    PERC->setText(QString::number(righe));
    // Events are processed once every 64 rows, which keeps the window repainting without paying
    // that cost on every row.
    if (righe % 64 == 0)
        QApplication::processEvents();
}

void RegistraFinestreSalvataggio()
{
    WindowRegistry::registerDialogDefault("FSalva", [](QWidget *parent) {
        // The dialog lives on the stack; exec blocks until it closes, and the dialog is destroyed
        // on return.
        FSalva f(parent);
        f.exec();
    });
}

} // namespace vel
