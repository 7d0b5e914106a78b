// The print dialog: its controls, loaders and handlers.
#include "printing/f3stampa.h"

#include "common/controlli.h"
#include "common/dichiarazioni.h"
#include "common/errori.h"
#include "common/funzioni.h"
#include "common/funzioni_form.h"
#include "common/grassetto.h"
#include "common/osserva.h"
#include "mainwindow/finestre.h"
#include "platform/messagebox.h"
#include "platform/vbstring.h"
#include "printing/f3stampa_detail.h"
#include "printing/vista_operazioni.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace vel {

namespace {

using controlli::q;
using controlli::tahoma;
using controlli::testo;

} // namespace

F3STAMPA::F3STAMPA(const VistaOperazioni *vista, QWidget *parent) : QDialog(parent), vista_(vista)
{
    costruisci();
    CaricaCollaboratori();
    dich().CodSoggetto = dich().AnaCod;
    dati_.Apri = false;
    dati_.Colore = "Black";
    dati_.vista = vista_;
    CaricaDati();
}

F3STAMPA::~F3STAMPA() = default;

void F3STAMPA::costruisci()
{
    setObjectName("F3STAMPA");
    setWindowTitle("Stampa Documenti");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(tahoma(9, false));
    setModal(true);

    auto *principale = new QVBoxLayout(this);
    costruisciDocumenti(principale);
    costruisciImpostaSolo(principale);
    costruisciCollaboratore(principale);
    costruisciBottoni(principale);

    connect(cmdApri, &QPushButton::clicked, this, [this] { cmdApri_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { reject(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(chkTolve, &QCheckBox::clicked, this, [this] { chkTolve_Click(); });
    connect(StampaCollaboratore, &QCheckBox::clicked, this, [this] { StampaCollaboratore_Click(); });
    connect(CmbCol, qOverload<int>(&QComboBox::activated), this, [this](int i) { CmbCol_Click(i); });
    osserva(vDTSTA, this);
    osserva(coldata, this);

    if (QScreen *s = screen()) {
        adjustSize();
        move(s->availableGeometry().center() - rect().center());
    }
}

bool F3STAMPA::eventFilter(QObject *oggetto, QEvent *evento)
{
    if (!intero(oggetto))   // an object being destroyed: nothing of it is called
        return QDialog::eventFilter(oggetto, evento);
    if (evento->type() == QEvent::MouseButtonDblClick && (oggetto == vDTSTA || oggetto == coldata)) {
        static_cast<QLineEdit *>(oggetto)->setText(q(dich().DataOggi));
        return true;
    }
    return QDialog::eventFilter(oggetto, evento);
}

void F3STAMPA::grassetto(QCheckBox *casella, bool attivo)
{
    // Its room is that of the bold caption from the start: the boxes and
    // buttons beside it stay where they are (common/grassetto.h).
    impostaGrassetto(casella, attivo);
}

// ---- Loaders ---------------------------------------------------------------------------------

void F3STAMPA::CaricaCollaboratori()
{
    collaboratori_.clear();
    CmbCol->clear();
    try {
        collaboratori_ = vel::CaricaCollaboratori();
    } catch (const std::exception &e) {
        MsgBox(std::string("Errore nella lettura dei collaboratori: ") + errori::testo(e), vbExclamation, "Errore");
    }
    for (const auto &c : collaboratori_)
        CmbCol->addItem(q(c.nome));
    const Collaboratore primo = collaboratori_.empty() ? Collaboratore{} : collaboratori_.front();
    colcd->setText(q(primo.codice));
    CmbCol->setCurrentIndex(collaboratori_.empty() ? -1 : 0);
    CmbCol->setEditText(q(primo.nome));
    colcf->setText(q(primo.codiceFiscale));
    coldata->setText(q(primo.data));
    FCollaboratore->setVisible(false);
    StampaCollaboratore->setChecked(false);
    grassetto(StampaCollaboratore, false);
    if (!primo.nome.empty()) {
        StampaCollaboratore->setChecked(true);
        grassetto(StampaCollaboratore, true);
        FCollaboratore->setVisible(true);
    }
}

void F3STAMPA::CaricaDati()
{
    auto &d = dich();
    progOperazione_ = d.ProgOperazione;
    codSoggetto_ = d.CodSoggetto;
    leggiRighe();
    if (dati_.operazione)
        riempi(vDTSTA, Funzioni::InvertiData(dati_.operazione->OPDATA));
    for (int i = 0; i <= 4; ++i)
        CK[i]->setChecked(false);
    CK[0]->setVisible(true);
    if (d.EdizioneTolve)
        chkTolve->setChecked(true);
    CK[7]->setVisible(false);
    dichiarazione_ = 0;
    mostraRighe();
    for (int i : {4, 5, 6})
        CK[i]->setChecked(true);
    for (auto *c : CK)
        grassetto(c, c->isChecked());
    copiaDallaFinestra();
}

bool F3STAMPA::RicaricaDati()
{
    // Read before anything changes: when the archive cannot be read, every
    // box stays as the user left it.
    DatiStampa letti = dati_;
    try {
        CaricaRighe(letti, progOperazione_, codSoggetto_);
    } catch (const std::exception &e) {
        ArchivioNonRiletto(e);
        return false;
    }
    // What the user typed here goes back only onto the records it was typed
    // for: the operation with the number and date the dialog loaded, the
    // customer with the same progressive. Another operation under the key
    // shows its own values in every box, the customer's name included;
    // another customer under the code its own name.
    const std::optional<Operazioni::Operazione> operazione = std::move(dati_.operazione);
    const std::optional<Anagrafe::Anagrafica> cliente = std::move(dati_.cliente);
    dati_ = std::move(letti);
    auto dimentica = [this](std::initializer_list<const QLineEdit *> caselle) {
        bool perso = false;
        for (const QLineEdit *c : caselle) {
            perso = perso || riempite_.cambiata(c);
            riempite_.dimentica(c);
        }
        return perso;
    };
    if (operazione && dati_.operazione &&
        (operazione->OPNUM != dati_.operazione->OPNUM || operazione->OPDATAV != dati_.operazione->OPDATAV) &&
        dimentica({DesOpe, vDTSTA, OPNatura, OPScopo, NomeCli}))
        MsgBox("Quanto scritto in questa finestra per l'operazione " + operazione->OPNUM +
                   " non è stato riportato: l'operazione non è più nell'archivio come era stata caricata.",
               vbExclamation, "Stampa Documenti");
    if (cliente && dati_.cliente && cliente->APROG != dati_.cliente->APROG && dimentica({NomeCli}))
        MsgBox("Il nome scritto in «Soggetto» per l'anagrafica " + cliente->ACOD +
                   " non è stato riportato: l'anagrafica non è più nell'archivio come era stata caricata.",
               vbExclamation, "Stampa Documenti");
    if (dati_.operazione)
        riempi(vDTSTA, Funzioni::InvertiData(dati_.operazione->OPDATA));
    mostraRighe();
    for (auto *c : CK)
        grassetto(c, c->isChecked());
    // The nature and purpose follow the window while it shows this
    // operation (by its key and number); otherwise they are those of the
    // operation as the archive holds it (another one under the key shows
    // its own, never the typed ones nor those of the operation the window
    // moved to); a deleted one keeps those shown for it.
    const std::optional<OperazioneMostrata> m = vista_ ? vista_->Mostrata() : std::nullopt;
    if (dati_.operazione) {
        if (!m || vb::Trim(m->OPROG).empty() ||
            (vb::Trim(m->OPROG) == std::to_string(progOperazione_) && vb::Trim(m->OPNUM) == dati_.operazione->OPNUM)) {
            copiaDallaFinestra();
        } else {
            // As the operations window shows them.
            riempi(OPNatura, " " + dati_.operazione->OPNATURA);
            riempi(OPScopo, " " + dati_.operazione->OPSCOPO);
        }
    }
    return true;
}

void F3STAMPA::riempi(QLineEdit *casella, const std::string &valore)
{
    if (riempite_.cambiata(casella))
        return;   // the user's own value
    // A long text shows its beginning, as a user reads it.
    casella->setText(q(valore));
    casella->setCursorPosition(0);
    riempite_.ricorda(casella);
}

void F3STAMPA::copiaDallaFinestra()
{
    if (!vista_)
        return;
    riempi(OPNatura, vista_->Natura());
    riempi(OPScopo, vista_->Scopo());
}

void F3STAMPA::leggiRighe()
{
    try {
        CaricaRighe(dati_, progOperazione_, codSoggetto_);
    } catch (const std::exception &e) {
        MsgBox(std::string("Errore nella lettura dei dati da stampare: ") + errori::testo(e), vbExclamation, "Errore");
    }
}

void F3STAMPA::mostraRighe()
{
    if (dati_.operazione)
        riempi(DesOpe, dati_.operazione->OPDES);
    if (dati_.cliente)
        riempi(NomeCli, dati_.cliente->ARAG);
    dati_.NomeCli = testo(NomeCli);
    // Only the declaration that suits the customer's kind can be ticked.
    const int dichiarazione = PreimpostaFirma(dati_);
    if (dichiarazione != dichiarazione_) {
        for (int i = 1; i <= 3; ++i) {
            CK[i]->setChecked(false);
            CK[i]->setEnabled(false);
        }
        CK[dichiarazione]->setChecked(true);
        CK[dichiarazione]->setEnabled(true);
        dichiarazione_ = dichiarazione;
    }
}

void F3STAMPA::MostraArchivio()
{
    // Whatever changed the archive under the dialog may have renamed the
    // agency: the windows behind it name it as it now is. Read first, like
    // the rest: when the archive cannot be read nothing changes, and the
    // user is told once.
    try {
        RileggiAgenziaETitoli();
    } catch (const std::exception &e) {
        ArchivioNonRiletto(e);
        return;
    }
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (auto *archivio = dynamic_cast<ArchiveWindow *>(w)) {
            if (!archivio->MostraArchivio())
                return;   // it could not read the archive, and said so
            break;
        }
    RicaricaDati();
}

void F3STAMPA::Avvisi::NonScritto(Motivo motivo, const std::string &testo)
{
    if (motivo == Motivo::ArchivioCambiato || motivo == Motivo::Rifiutata) {
        // The agency is read again with the windows (MostraArchivio).
        rifiutata = true;
        MsgBox(testo, vbExclamation, "Stampa Documenti");
        return;
    }
    AvvisiStampa::NonScritto(motivo, testo);
}

// ---- Handlers --------------------------------------------------------------------------------

void F3STAMPA::CmbCol_Click(int posizione)
{
    if (posizione < 0 || posizione >= static_cast<int>(collaboratori_.size()))
        return;
    const Collaboratore &c = collaboratori_[static_cast<size_t>(posizione)];
    colcd->setText(q(c.codice));
    colcf->setText(q(c.codiceFiscale));
    coldata->setText(q(c.data));
}

void F3STAMPA::chkTolve_Click()
{
    dich().EdizioneTolve = chkTolve->isChecked();
}

void F3STAMPA::CK_Click(int indice)
{
    if (indice >= 0 && indice < 8)
        grassetto(CK[indice], CK[indice]->isChecked());
}

void F3STAMPA::StampaCollaboratore_Click()
{
    grassetto(StampaCollaboratore, !StampaCollaboratore->font().bold());
    FCollaboratore->setVisible(FCollaboratore->isHidden());
}

void F3STAMPA::Command2_Click()
{
    WindowRegistry::openDialog("FFAS2", this);
}

void F3STAMPA::RaccogliDati()
{
    dati_.DesOpe = testo(DesOpe);
    dati_.NomeCli = testo(NomeCli);
    dati_.OPNatura = testo(OPNatura);
    dati_.OPScopo = testo(OPScopo);
    dati_.StampaCollaboratore = StampaCollaboratore->isChecked();
    dati_.CmbCol = CmbCol->currentText().toStdString();
    dati_.colcd = testo(colcd);
    dati_.colcf = testo(colcf);
    dati_.coldata = testo(coldata);
    dati_.vista = vista_;
}

void F3STAMPA::cmdApri_Click()
{
    try {
        EseguiStampa();
    } catch (const std::exception &e) {
        errori::mostra(e);
    }
}

void F3STAMPA::EseguiStampa()
{
    if (!RigheTrovate(dati_, avvisi_)) {
        AggiornaAgenziaCorrente();
        return;
    }
    const std::string data = testo(vDTSTA);
    if (!DataStampaValida(data)) {
        Funzioni::SegnalaErrore(vDTSTA, "Indicare una data di stampa valida (gg/mm/aaaa)");
        return;
    }
    dati_.Apri = true;
    dich().DataVerifica = data;
    // The agency as the archive holds it now, for what the run reads of the
    // shared state (the list check) and the captions behind the dialog.
    RinfrescaNomeAgenzia();
    RaccogliDati();
    std::array<bool, 8> ck{};
    for (int i = 0; i < 8; ++i)
        ck[i] = CK[i]->isChecked() && (i != 7 || CK[7]->isVisibleTo(this));
    avvisi_.rifiutata = false;
    const bool completa = StampaDocumenti(contesto_, dati_, ck);
    AvvisiStampa::NonAperti(contesto_.Scritti(), "Stampa Documenti");
    contesto_.AzzeraScritti();
    if (completa)
        accept();
    else if (avvisi_.rifiutata)
        MostraArchivio();
}

void apriStampaDocumenti(QWidget *finestraOperazioni)
{
    // Over a window that is not the operations window, the view reads empty.
    const VistaOperazioniFissa vuota;
    const VistaOperazioni *vista = vistaOperazioniDa(finestraOperazioni);
    F3STAMPA f(vista ? vista : &vuota, finestraOperazioni);
    f.exec();
}

} // namespace vel
