// FAllegati: the attachment folder of a customer or an operation.
#include "agencies/fallegati.h"

#include "common/agenzia_in_archivio.h"
#include "common/cartelle_allegati.h"
#include "common/controlli.h"
#include "common/errori.h"
#include "common/cform.h"
#include "common/dichiarazioni.h"
#include "mainwindow/finestre.h"
#include "platform/dialoghi_file.h"
#include "platform/launcher.h"
#include "platform/messagebox.h"
#include "platform/settings.h"
#include "platform/db/database.h"
#include "platform/vbstring.h"

#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <system_error>
#include <vector>

namespace vel {

using namespace controlli;
namespace fs = std::filesystem;

namespace {

// Serves both as the window's title and as the caption of the message shown when the window cannot
// open.
const char *kTitolo = "Allegati";

// File-system and opening failures in this file are shown through here, as a critical box titled
// "Errore" with only an OK button.
void segnala(const std::string &messaggio)
{
    MsgBox(messaggio, vbOKOnly | vbCritical, "Errore");
}

// Opens a file or folder; when it does not open, now or however late the
// opener gives up, "Non è stato possibile aprire " & `nome` & ": " & why.
void apri(const fs::path &percorso, const std::string &nome)
{
    // Reports only when MotivoApertura gives a non-empty reason, so a launch that succeeded shows
    // nothing. `nome` is captured by copy, so the lambda still holds it if it runs after apri has
    // returned.
    auto nonAperto = [nome](const LaunchResult &esito) {
        const std::string perche = MotivoApertura(esito);
        if (!perche.empty())
            segnala("Non è stato possibile aprire " + nome + ": " + perche + ".");
    };
    // The same reporter is used twice: on the result known at once, and handed to EsitoApertura
    // for an outcome that comes later.
    nonAperto(EsitoApertura(Launcher::instance().open(percorso.string()), nonAperto));
}

} // namespace

// ---- Opening --------------------------------------------------------------------------

std::optional<FAllegati::Destinazione> FAllegati::destinazione(const QWidget *sopra, std::string *motivo)
{
    // Looks up the operations and customer views from the window opened over. Either may be null;
    // the overload below treats a null view as one showing nothing.
    return destinazione(vistaOperazioniDa(sopra), vistaClienteDa(sopra), motivo);
}

std::optional<FAllegati::Destinazione> FAllegati::destinazione(const VistaOperazioni *operazioni,
                                                               const VistaCliente *cliente, std::string *motivo)
{
    const Dichiarazioni &d = dich();
    // Writes the reason only when the caller passed somewhere to put it. It always yields nothing,
    // so each refusal below is a single return.
    auto rifiuta = [motivo](const std::string &perche) -> std::optional<Destinazione> {
        if (motivo)
            *motivo = perche;
        return std::nullopt;
    };
    std::string titolo;
    std::optional<fs::path> cartella;
    // With no current agency there is no folder root, so the window refuses before looking at any
    // preset. Trim makes a code of only spaces count as none.
    if (vb::Trim(d.CodAgenzia).empty())
        return rifiuta(MsgSceltaAgenzia);
    // A preset customer wins over whatever window is active. For example, code 000001 with name
    // ROSSI MARIO gives the title "Anagrafica 000001 ROSSI MARIO".
    if (!d.AllegatiCod.empty()) {
        titolo = "Anagrafica " + d.AllegatiCod + " " + d.AllegatiNome;
        cartella = CartellaCliente(d.CodAgenzia, d.AllegatiCod);
    } else if (d.FormAttivo == "F1OPERA") {
        // A missing view and a view showing no operation both end as an empty number, and so as
        // the same refusal.
        const std::optional<OperazioneMostrata> mostrata = operazioni ? operazioni->Mostrata() : std::nullopt;
        const std::string numero = mostrata ? mostrata->OPNUM : std::string();
        if (numero.empty())
            return rifiuta("Nessuna operazione selezionata.");
        titolo = "Operazione " + numero + " " + mostrata->OPDES;
        cartella = CartellaOperazione(d.CodAgenzia, numero);
    } else if (d.FormAttivo == "F2ANALISTA") {
        const std::string codice = cliente ? cliente->CodiceMostrato() : std::string();
        if (codice.empty())
            return rifiuta("Nessuna anagrafica selezionata.");
        titolo = "Anagrafica " + codice + " " + cliente->NomeMostrato();
        cartella = CartellaCliente(d.CodAgenzia, codice);
    } else {
        return rifiuta("Nessuna operazione o anagrafica selezionata.");
    }
    // The folder helpers return nothing for a code they will not turn into a folder; that code is
    // refused here rather than opened.
    if (!cartella)
        return rifiuta("Codice non valido per la cartella degli allegati.");
    return Destinazione{titolo, *cartella};
}

bool FAllegati::Apri(QWidget *parent)
{
    std::string motivo;
    const std::optional<Destinazione> dest = destinazione(parent, &motivo);
    Dichiarazioni &d = dich();
    // The preset is cleared before the result is checked, so a refused opening also uses it up;
    // the destination was already worked out from it.
    d.AllegatiCod.clear();
    d.AllegatiNome.clear();
    if (!dest) {
        MsgBox(motivo, vbOKOnly | vbInformation, kTitolo);
        return false;
    }
    // The dialog lives on the stack and exec blocks until it closes. Apri reports true however the
    // user closed it.
    FAllegati finestra(*dest, parent);
    finestra.exec();
    return true;
}

FAllegati::FAllegati(const Destinazione &dest, QWidget *parent) : QDialog(parent), cartella_(dest.cartella)
{
    setObjectName("FAllegati");
    setWindowTitle(kTitolo);
    setModal(true);
    resize(720, 480);

    Ltipo = etichetta(this, "Ltipo", q(dest.titolo));
    QFont grassetto = Ltipo->font();
    grassetto.setBold(true);
    Ltipo->setFont(grassetto);
    Label1 = etichetta(this, "Label1", "Doppio click per aprire il documento.");
    LVAll = lista(this, "LVAll");
    LVAll->setSortingEnabled(false);
    Label2 = etichetta(this, "Label2", "Directory allegati: ");
    Label3 = etichetta(this, "Label3", QString());
    Label3->setFont(grassetto);
    Label3->setTextInteractionFlags(Qt::TextSelectableByMouse);

    command1 = pulsante(this, "command1", QString(), "Aggiungi un documento");
    command1->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    command2 = pulsante(this, "command2", QString(), "Elimina il documento selezionato");
    command2->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    command4 = pulsante(this, "command4", QString(), "Apri la cartella");
    command4->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    // Opening the folder is offered only where a program is registered for
    // folders; otherwise the path shown below the list is what the user
    // needs.
    command4->setVisible(Launcher::instance().canOpenFolders());
    command3 = pulsante(this, "command3", QString(), "Chiudi");
    command3->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));

    auto *percorso = new QHBoxLayout;
    percorso->addWidget(Label2);
    percorso->addWidget(Label3, 1);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addWidget(command1);
    pulsanti->addWidget(command2);
    pulsanti->addWidget(command4);
    pulsanti->addStretch(1);
    pulsanti->addWidget(command3);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Ltipo);
    layout->addWidget(Label1);
    layout->addWidget(LVAll, 1);
    layout->addLayout(percorso);
    layout->addLayout(pulsanti);

    connect(LVAll, &QTreeWidget::itemDoubleClicked, this, [this] { LVAll_DblClick(); });
    connect(command1, &QPushButton::clicked, this, [this] { command1_Click(); });
    connect(command2, &QPushButton::clicked, this, [this] { command2_Click(); });
    connect(command4, &QPushButton::clicked, this, [this] { command4_Click(); });
    connect(command3, &QPushButton::clicked, this, [this] { command3_Click(); });

    // The caption and the folder can be longer than the window is wide:
    // they are shortened with dots, whole in their tooltips.
    for (QLabel *l : {Ltipo, Label3}) {
        l->setSizePolicy(QSizePolicy::Ignored, l->sizePolicy().verticalPolicy());
        l->setMinimumWidth(40);
    }
    // Appending an empty part adds the trailing separator, so a folder ".../C1" is shown as
    // ".../C1/". The tooltips keep the whole texts because resizeEvent elides from them: they must
    // be set before the first resize.
    Label3->setText(q((cartella_ / "").string()));
    Ltipo->setToolTip(Ltipo->text());
    Label3->setToolTip(Label3->text());
    Riempi();
}

void FAllegati::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The layout is activated first, so the labels' widths already match the new size when their
    // texts are elided.
    layout()->activate();
    for (QLabel *l : {Ltipo, Label3}) {
        const QString intero = l->toolTip();
        // The folder is elided in the middle, keeping both its root and its last part visible; the
        // title is cut on the right.
        l->setText(l->fontMetrics().elidedText(intero, l == Label3 ? Qt::ElideMiddle : Qt::ElideRight,
                                               l->contentsRect().width()));
    }
}

void FAllegati::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The dialog is centred only on its first show; later shows keep wherever the user moved it.
    if (!centrata_) {
        centrata_ = true;
        centra(this);
    }
}

void FAllegati::keyPressEvent(QKeyEvent *event)
{
    // Keys that trattieniEsc does not take fall through to QDialog's own handling.
    if (!trattieniEsc(event))
        QDialog::keyPressEvent(event);
}

// ---- The list -------------------------------------------------------------------------

void FAllegati::Riempi()
{
    // The list and its header are rebuilt from scratch, so Riempi can run again after every add or
    // remove.
    LVAll->clear();
    LVAll->setColumnCount(1);
    LVAll->setHeaderLabels({"Documento"});
    LVAll->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The single column is 600 pixels wide.
    LVAll->setColumnWidth(0, 9000 / 15);

    std::vector<std::string> nomi;
    std::error_code ec;
    // The error_code forms never throw: a missing or unreadable folder ends the loop at once with
    // an empty list, and a failure while advancing keeps the names gathered so far.
    for (fs::directory_iterator it(cartella_, ec), fine; !ec && it != fine; it.increment(ec)) {
        std::error_code ecFile;
        // An entry whose type cannot be read counts as not a regular file and is skipped.
        if (!it->is_regular_file(ecFile))
            continue;
        const std::string nome = it->path().filename().string();
        if (nome.empty() || nome[0] == '.')
            continue;
        nomi.push_back(nome);
    }
    // This is plain byte order, so "Z.pdf" comes before "a.pdf". Sorting was turned off on the
    // widget, so the list keeps this order.
    std::sort(nomi.begin(), nomi.end());
    for (const auto &nome : nomi)
        new QTreeWidgetItem(LVAll, QStringList{q(nome)});
}

std::string FAllegati::selezionato() const
{
    const auto righe = LVAll->selectedItems();
    if (righe.isEmpty())
        return {};
    // Only the first selected row counts.
    return righe.first()->text(0).toStdString();
}

std::optional<fs::path> FAllegati::file(const std::string &nome) const
{
    // Both checks must pass: the name must be a valid single path part, and the joined path must
    // stay inside the folder. Otherwise callers get nothing.
    if (!partePercorsoValida(nome))
        return std::nullopt;
    const fs::path percorso = cartella_ / nome;
    if (!isInside(cartella_, percorso))
        return std::nullopt;
    return percorso;
}

// ---- Buttons --------------------------------------------------------------------------

void FAllegati::command1_Click()
{
    // An empty result means the user cancelled the file choice.
    const std::string origine = dialoghiFile::scegliFile(this, {});
    if (origine.empty())
        return;
    const fs::path sorgente(origine);
    // Only the source's file name is kept, so the copy has the same name inside the attachment
    // folder.
    const std::optional<fs::path> destinazione = file(sorgente.filename().string());
    if (!destinazione) {
        segnala("Nome del documento non valido: " + origine);
        return;
    }
    std::error_code ec;
    // symlink_status makes even a dangling link of that name count as already present.
    if (fs::exists(fs::symlink_status(*destinazione, ec))) {
        MsgBox("Il documento scelto è già presente nella lista", vbOKOnly, "Copia allegato");
        return;
    }
    if (MsgBox("Confermi la copia di " + origine + "?", vbYesNo, "Conferma copia allegato") != vbYes)
        return;
    // The source is checked again after the confirmation, since it may have changed while the
    // question was open.
    if (!fs::is_regular_file(sorgente, ec)) {
        segnala("Impossibile copiare " + origine + ": il documento non esiste o non è un file.");
        return;
    }
    try {
        // Never into a folder of an agency that is no longer in the archive:
        // its row is held while the file goes in (the agency's delete sets
        // its folders apart).
        db::Connection &c = connessione();
        db::Transaction t(c);
        RichiediAgenzia(c, CodiceAgenzia());
        fs::create_directories(cartella_, ec);
        if (ec || !fs::is_directory(cartella_)) {
            segnala("Impossibile creare la cartella " + cartella_.string() + ": "
                    + (ec ? ec.message() : std::string("esiste un file con lo stesso nome")));
            return;
        }
        // No overwrite, also when a file of that name appeared meanwhile.
        fs::copy_file(sorgente, *destinazione, fs::copy_options::none, ec);
        // The commit comes whether or not the copy succeeded. A copy error is reported after it,
        // and the list is refilled either way.
        t.commit();
    } catch (const std::exception &e) {
        // When an exception was raised, the list is not refilled.
        errori::mostra(e);
        return;
    }
    if (ec)
        segnala("Impossibile copiare " + origine + ": " + ec.message());
    Riempi();
}

void FAllegati::command2_Click()
{
    const std::string nome = selezionato();
    if (nome.empty())
        return;
    // No is the default button, so pressing Enter does not delete.
    if (MsgBox("Confermi la cancellazione dalla lista ALLEGATI del file: " + nome, vbYesNo + vbDefaultButton2,
                           "Conferma cancellazione da Allegati") != vbYes)
        return;
    // A name that fails the path checks is quietly left alone, and the list is still refilled.
    if (const std::optional<fs::path> percorso = file(nome)) {
        std::error_code ec;
        // A file that went away meanwhile is simply no longer listed.
        if (fs::exists(fs::symlink_status(*percorso, ec))) {
            fs::remove(*percorso, ec);
            if (ec)
                segnala("Impossibile cancellare " + nome + ": " + ec.message());
        }
    }
    Riempi();
}

void FAllegati::command4_Click()
{
    std::error_code ec;
    // A missing folder is created first, so the file manager has something to open.
    if (!fs::is_directory(cartella_, ec)) {
        fs::create_directories(cartella_, ec);
        if (ec) {
            segnala("Impossibile creare la cartella " + cartella_.string() + ": " + ec.message());
            return;
        }
    }
    apri(cartella_, "la cartella " + cartella_.string());
}

void FAllegati::LVAll_DblClick()
{
    const std::string nome = selezionato();
    if (nome.empty())
        return;
    const std::optional<fs::path> percorso = file(nome);
    // A name that fails the path checks is ignored without a message.
    if (!percorso)
        return;
    apri(*percorso, nome);
}

void FAllegati::command3_Click()
{
    // Accepting ends the exec call in Apri.
    accept();
}

} // namespace vel
