// The customer-file document list window.
#include "printing/ffas2.h"

#include "archivio/agenzia.h"
#include "archivio/testi_stampati.h"
#include "common/agenzia_in_archivio.h"
#include "common/caratteri_disponibili.h"
#include "common/controlli.h"
#include "common/dichiarazioni.h"
#include "common/errori.h"
#include "common/funzioni_form.h"
#include "common/miscellanea.h"
#include "mainwindow/finestre.h"
#include "platform/cp1252.h"
#include "platform/messagebox.h"
#include "platform/vbstring.h"
#include "printing/documenti.h"
#include "printing/f3stampa.h"
#include "printing/testo_adatto.h"
#include "pdf/core/ostrel.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QStyle>
#include <QVBoxLayout>

namespace vel {

namespace {

using controlli::tahoma;

// The caption broken into lines of about `larghezza` characters, so that
// the longest documents fit the window.
QString aCapo(const std::string &testo, int larghezza = 120)
{
    // Splits on single spaces, and a word longer than larghezza stays whole on its own line. With
    // larghezza 10, "aa bbbb cccccc" gives "aa bbbb" (7 characters); adding " cccccc" would make
    // 14, so the result is "aa bbbb\ncccccc".
    const QStringList parole = QString::fromStdString(testo).split(u' ');
    QString r, riga;
    for (const QString &p : parole) {
        // The check is skipped on an empty line, so each line takes at least one word.
        if (!riga.isEmpty() && riga.size() + 1 + p.size() > larghezza) {
            r += riga + u'\n';
            riga.clear();
        }
        riga += (riga.isEmpty() ? QString() : QStringLiteral(" ")) + p;
    }
    return r + riga;
}

// The document this window prints, as the print dialog names it.
constexpr std::string_view kDocumentoLista = "Check List Documenti del Fascicolo";

// The Window colours of ticked and unticked rows, applied by colora.
const QColor kSpuntato(192, 255, 192);
const QColor kNonSpuntato(224, 224, 224);

} // namespace

// Builds the controls, puts in the print dialog's name, then loads the stored ticks and date;
// Form_Load does not touch NomeCli.
FFAS2::FFAS2(const std::string &nomeCli, QWidget *parent) : QDialog(parent)
{
    costruisci();
    NomeCli->setText(QString::fromStdString(nomeCli));
    Form_Load();
}

FFAS2::~FFAS2() = default;

void FFAS2::costruisci()
{
    setObjectName("FFAS2");
    setWindowTitle("Lista documenti FASCICOLO CLIENTE");
    setModal(true);
    setFont(tahoma(9, false));
    // The dialog's Window colour is replaced, and autoFillBackground makes the dialog paint it.
    QPalette grigio = palette();
    grigio.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(grigio);
    setAutoFillBackground(true);

    auto *principale = new QVBoxLayout(this);
    auto *cliente = new QHBoxLayout;
    Label3 = new QLabel("Cliente:", this);
    Label3->setObjectName("Label3");
    NomeCli = new QLineEdit(this);
    NomeCli->setObjectName("NomeCli");
    NomeCli->setFont(tahoma(14.25, true));
    NomeCli->setAlignment(Qt::AlignCenter);
    NomeCli->setStyleSheet("QLineEdit { background-color: #FFFFC0; }");
    // The box judges the name where this window prints it: in the list.
    SpazioNeiDocumenti(NomeCli, [this] {
        // Static, so the pointer handed to Giudica stays valid after the lambda returns; it limits
        // the judgement to the list document.
        static const std::vector<std::string_view> lista{kDocumentoLista};
        // Only ARAG is among the values, taken from the box's current text.
        return stampati::Giudica(stampati::Archivio::Anagrafe, "ARAG", {{"ARAG", NomeCli->text().toStdString()}},
                                 &lista);
    });
    cliente->addWidget(Label3);
    cliente->addWidget(NomeCli, 1);
    principale->addLayout(cliente);
    // The name's line goes just under the box: the heading below would leave
    // it no place but over the name being typed.
    const QSize lineaNome = MisuraLinea(NomeCli, kDocumentoLista);
    principale->addSpacerItem(
        new QSpacerItem(lineaNome.width(), lineaNome.height(), QSizePolicy::Fixed, QSizePolicy::Fixed));

    Label1 = new QLabel("Elenco Documenti da conservare nel FASCICOLO CLIENTE (Linee guida CNDCEC)", this);
    Label1->setObjectName("Label1");
    Label1->setFont(tahoma(11.25, true));
    Label1->setAlignment(Qt::AlignCenter);
    principale->addWidget(Label1);

    // One tick per fascicolo document, with object name DF(i), its caption wrapped by aCapo and
    // its tooltip from SuggerimentoFascicolo.
    for (int i = 0; i < DocumentiFascicolo; ++i) {
        auto *c = new QCheckBox(aCapo(DocumentoFascicolo(i)), this);
        c->setObjectName(QString("DF(%1)").arg(i));
        c->setToolTip(QString::fromStdString(SuggerimentoFascicolo(i)));
        // The checkbox fills its own Window role, so the colour set by colora shows behind the
        // caption.
        c->setBackgroundRole(QPalette::Window);
        c->setAutoFillBackground(true);
        DF[static_cast<size_t>(i)] = c;
        // toggled fires on every change of state, including setChecked from Form_Load, so the
        // colour follows loads as well as clicks.
        connect(c, &QCheckBox::toggled, this, [this, i] { colora(i); });
        connect(c, &QCheckBox::clicked, this, [this, i] { DF_Click(i); });
        // The new box starts unticked and no toggle has fired yet, so it is coloured once here.
        colora(i);
        principale->addWidget(c);
    }

    auto *piede = new QHBoxLayout;
    Label2 = new QLabel("Ultimo Aggiornamento", this);
    Label2->setObjectName("Label2");
    UFAGG = new QLineEdit(this);
    UFAGG->setObjectName("UFAGG");
    UFAGG->setAlignment(Qt::AlignCenter);
    UFAGG->setMaximumWidth(120);
    // UFAGG is judged through valoriStampa, that is, the date exactly as typed.
    SpazioNeiDocumenti(UFAGG, [this] {
        return stampati::Giudica(stampati::Archivio::Fascicolo, "DOCFUAGG", valoriStampa());
    });
    cmdstampa = new QPushButton("Stampa Lista", this);
    cmdstampa->setObjectName("cmdstampa");
    cmdstampa->setAutoDefault(false);
    command2 = new QPushButton(this);
    command2->setObjectName("command2");
    command2->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
    command2->setToolTip("Guida");
    command2->setAutoDefault(false);
    command3 = new QPushButton(this);
    command3->setObjectName("command3");
    command3->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    command3->setToolTip("Salva e chiudi");
    command3->setAutoDefault(false);
    piede->addWidget(Label2);
    piede->addWidget(UFAGG);
    // The date's line goes beside the box, before the buttons.
    const QSize lineaData = MisuraLinea(UFAGG, kDocumentoLista);
    // Unlike the name's spacer this one expands horizontally, so it also takes the row's spare
    // width and pushes the buttons right; 2 is added to the measured width.
    piede->addSpacerItem(new QSpacerItem(lineaData.width() + 2, lineaData.height(),
                                         QSizePolicy::Expanding, QSizePolicy::Fixed));
    piede->addWidget(cmdstampa);
    piede->addWidget(command2);
    piede->addWidget(command3);
    principale->addLayout(piede);

    connect(cmdstampa, &QPushButton::clicked, this, [this] { cmdstampa_Click(); });
    connect(command2, &QPushButton::clicked, this, [this] { command2_Click(); });
    connect(command3, &QPushButton::clicked, this, [this] { command3_Click(); });

    // Fitted to the contents, then centred on the screen's available area; without a screen Qt
    // places the window.
    adjustSize();
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
}

void FFAS2::colora(int indice)
{
    // The palette is copied, changed and set back.
    QCheckBox *c = DF[static_cast<size_t>(indice)];
    QPalette p = c->palette();
    p.setColor(QPalette::Window, c->isChecked() ? kSpuntato : kNonSpuntato);
    c->setPalette(p);
}

void FFAS2::Form_Load()
{
    // Reads the stored list of the current agency and subject and keeps it in caricata_. That copy
    // is the base for lista() and for telling whether others changed the list.
    const auto &d = dich();
    const ListaFascicolo l = CaricaListaFascicolo(d.CodAgenzia, d.CodSoggetto);
    caricata_ = l;
    // Every tick is cleared, then set from l.spunte; each change emits toggled and recolours its
    // box.
    for (int i = 0; i < DocumentiFascicolo; ++i)
        DF[static_cast<size_t>(i)]->setChecked(false);
    for (int i = 0; i < DocumentiFascicolo; ++i)
        DF[static_cast<size_t>(i)]->setChecked(l.spunte[static_cast<size_t>(i)]);
    UFAGG->setText(QString::fromStdString(l.aggiornamento));
}

ListaFascicolo FFAS2::lista() const
{
    // Starts from the loaded row, so any field besides ticks and date keeps its loaded value.
    ListaFascicolo l = caricata_;
    for (int i = 0; i < DocumentiFascicolo; ++i)
        l.spunte[static_cast<size_t>(i)] = DF[static_cast<size_t>(i)]->isChecked();
    l.aggiornamento = UFAGG->text().toStdString();
    return l;
}

void FFAS2::DF_Click(int indice)
{
    colora(indice);
}

stampati::Valori FFAS2::valoriStampa() const
{
    return {{"DOCFUAGG", UFAGG->text().toStdString()}};
}

bool FFAS2::Salva()
{
    const auto &d = dich();
    // A date typed longer than the list prints whole, said by how much; one
    // stored so and left as it was never blocks the ticks.
    const stampati::Valori caricati = {{"DOCFUAGG", caricata_.aggiornamento}};
    // The typed date is checked against the loaded one; a refusal is shown on UFAGG and nothing is
    // written.
    if (const auto rifiuto = stampati::ControllaSalvataggio(stampati::Archivio::Fascicolo, valoriStampa(), &caricati)) {
        Funzioni::SegnalaErrore(UFAGG, rifiuto->messaggio);
        return false;
    }
    try {
        // CambiataDaAltri means nothing was written: the stored list is reloaded and the window
        // stays open.
        if (SalvaListaFascicolo(d.CodAgenzia, d.CodSoggetto, lista()) == EsitoListaFascicolo::CambiataDaAltri) {
            ricaricaCambiata();
            return false;
        }
    } catch (const AgenziaAssente &e) {
        // No agency to write under: told once, nothing written.
        errori::mostra(e);
        return false;
    } catch (const std::exception &e) {
        errori::mostra(std::string("Errore nel salvataggio della lista documenti del fascicolo: ") + e.what());
        return false;
    }
    // Only a successful save closes the dialog, through accept.
    Chiudi();
    return true;
}

void FFAS2::ricaricaCambiata()
{
    // The message comes first, then Form_Load replaces the user's unsaved ticks with the stored
    // ones.
    MsgBox(MessaggioListaCambiata, vbExclamation, "Lista documenti FASCICOLO CLIENTE");
    Form_Load();
    // Whatever changed the list under the window may have renamed the
    // agency: the windows behind it name it as it now is.
    AggiornaAgenziaCorrente();
}

void FFAS2::cmdstampa_Click()
{
    const auto &d = dich();
    try {
        // The change check runs before printing, so no page is printed from a list that another
        // user has replaced.
        if (ListaFascicoloCambiata(d.CodAgenzia, d.CodSoggetto, caricata_)) {
            ricaricaCambiata();
            return;
        }
    } catch (const std::exception &e) {
        errori::mostra(std::string("Errore nella lettura della lista documenti del fascicolo: ") + e.what());
        return;
    }
    // The agency as the archive holds it now.
    IntestazioneLista testa{NomeCli->text().toStdString(), d.RagAgenzia, d.PivaAgenzia};
    try {
        if (const auto agenzia = Agenzie::Carica(connessione(), d.CodAgenzia)) {
            testa.ragioneAgenzia = agenzia->ORAG;
            testa.pivaAgenzia = vb::Trim(agenzia->OPIVA);
        }
    } catch (const std::exception &e) {
        errori::mostra(e);
        return;
    }
    const ListaFascicolo l = lista();
    bool stampata = false;
    // The written files are cleared before the run, reported after it, then cleared again so the
    // next print starts empty.
    contesto_.AzzeraScritti();
    // The file's author is the agency of its page, as the archive holds it.
    Ostrel::setDefaults(stampa::Proprieta(vb::Trim(testa.ragioneAgenzia)), d.DataVerifica);
    const bool riuscita = EseguiDocumento(avvisi_, "Stampa Lista Documenti Fascicolo - Errore ", [&] {
        const auto cartella = CartellaListaFascicolo(d.CodAgenzia, d.CodSoggetto);
        // The page is written in the customer's folder, under a name built from the name in the
        // box.
        stampata = ScriviListaFascicolo(contesto_, cartella / NomeFileListaFascicolo(testa.nomeCli), testa, l);
    });
    AvvisiStampa::NonAperti(contesto_.Scritti(), "Lista documenti FASCICOLO CLIENTE");
    contesto_.AzzeraScritti();
    // Saves only when EseguiDocumento succeeded and ScriviListaFascicolo returned true. Salva can
    // still refuse and keep the window open.
    if (riuscita && stampata)
        Salva();
}

void FFAS2::command2_Click()
{
    try {
        Miscellanea::ApriGuida(Miscellanea::ManualeProgramma);
    } catch (const std::exception &e) {
        errori::mostra(e);
    }
}

void FFAS2::command3_Click()
{
    Salva();
}

void FFAS2::Chiudi()
{
    accept();
}

void apriListaFascicolo(QWidget *parent)
{
    std::string nome;
    // A parent that is not F3STAMPA leaves the name empty.
    if (auto *f3 = qobject_cast<F3STAMPA *>(parent))
        nome = f3->NomeCli->text().toStdString();
    // The dialog lives on the stack, and exec blocks until it closes.
    FFAS2 f(nome, parent);
    f.exec();
}

} // namespace vel
