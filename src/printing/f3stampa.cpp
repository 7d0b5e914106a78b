// The print dialog: its controls, loaders and handlers.
#include "printing/f3stampa.h"

#include "common/controlli.h"
#include "common/dichiarazioni.h"
#include "common/errori.h"
#include "common/funzioni.h"
#include "common/funzioni_form.h"
#include "mainwindow/finestre.h"
#include "platform/messagebox.h"
#include "platform/vbstring.h"
#include "printing/vista_operazioni.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace vel {

namespace {

using controlli::casella;
using controlli::etichetta;
using controlli::q;
using controlli::tahoma;
using controlli::testo;

QCheckBox *spunta(QWidget *parent, const QString &nome, const QString &testo)
{
    auto *c = new QCheckBox(testo, parent);
    c->setObjectName(nome);
    return c;
}

void sfondo(QLineEdit *e, const char *colore)
{
    e->setStyleSheet(QString("QLineEdit { background-color: %1; font-weight: bold; }").arg(colore));
    e->setAlignment(Qt::AlignCenter);
}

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
    Text1 = casella(this, "Text1");
    Text1->setText("DOCUMENTI DEL SOGGETTO");
    Text1->setFont(tahoma(12, true));
    Text1->setAlignment(Qt::AlignCenter);
    Text1->setReadOnly(true);
    principale->addWidget(Text1);

    const char *testi[8] = {"Fascicolo Cliente (FC)",
                            "Dichiarazione Persona Fisica (DPF)",
                            "Dichiarazione Persona Giuridica (DPG)",
                            "Dichiarazione P. Fisica Procuratore (DPFP)",
                            "Scheda Analisi Rischio (SAR)",
                            "Informativa Privacy (INFP)",
                            "Controllo liste ANTITERRORISMO",
                            "Conferimento Incarico Mediazione"};
    for (int i = 0; i < 8; ++i) {
        CK[i] = spunta(this, QString("CK(%1)").arg(i), QString::fromUtf8(testi[i]));
        connect(CK[i], &QCheckBox::clicked, this, [this, i] { CK_Click(i); });
    }

    auto *riga0 = new QHBoxLayout;
    riga0->addWidget(CK[0]);
    Command2 = new QPushButton("Check List Documenti del Fascicolo", this);
    Command2->setObjectName("Command2");
    riga0->addWidget(Command2);
    chkTolve = spunta(this, "chkTolve", "Tolve");
    riga0->addWidget(chkTolve);
    principale->addLayout(riga0);

    auto *griglia = new QGridLayout;
    griglia->addWidget(etichetta(this, "Label4", "Operazione:"), 0, 0);
    DesOpe = casella(this, "DesOpe");
    sfondo(DesOpe, "#FFFFC0");
    griglia->addWidget(DesOpe, 0, 1);
    griglia->addWidget(etichetta(this, "Label3", "Soggetto:"), 1, 0);
    NomeCli = casella(this, "NomeCli");
    sfondo(NomeCli, "#FFE0C0");
    griglia->addWidget(NomeCli, 1, 1);
    principale->addLayout(griglia);

    auto *colonne = new QHBoxLayout;
    auto *sinistra = new QVBoxLayout;
    sinistra->addWidget(CK[1]);
    sinistra->addWidget(CK[3]);
    sinistra->addWidget(CK[2]);
    sinistra->addStretch();
    auto *destra = new QVBoxLayout;
    for (int i : {4, 5, 6, 7})
        destra->addWidget(CK[i]);
    colonne->addLayout(sinistra);
    colonne->addLayout(destra);
    principale->addLayout(colonne);

    ImpostaSolo = new QGroupBox(" Imposta solo per questa stampa: ", this);
    ImpostaSolo->setObjectName("ImpostaSolo");
    auto *gi = new QGridLayout(ImpostaSolo);
    gi->addWidget(etichetta(ImpostaSolo, "DataStampa(1)", "Data Stampa"), 0, 0);
    vDTSTA = casella(ImpostaSolo, "vDTSTA");
    vDTSTA->setFont(tahoma(9, true));
    vDTSTA->setAlignment(Qt::AlignCenter);
    vDTSTA->setToolTip(QString::fromUtf8(
        " Data in cui viene effettuata l'ADEGUATA VERIFICA della clientela (stampa documenti)"));
    gi->addWidget(vDTSTA, 1, 0);
    gi->addWidget(etichetta(ImpostaSolo, "NaturaOperazione", "Natura Operazione"), 0, 1);
    OPNatura = casella(ImpostaSolo, "OPNatura");
    OPNatura->setToolTip("impostare la NATURA da stampare solo per questo soggetto");
    gi->addWidget(OPNatura, 1, 1);
    gi->addWidget(etichetta(ImpostaSolo, "ScopoOperazione", "Scopo Operazione"), 0, 2);
    OPScopo = casella(ImpostaSolo, "OPScopo");
    OPScopo->setToolTip("impostare lo SCOPO  da stampare solo per questo soggetto");
    gi->addWidget(OPScopo, 1, 2);
    principale->addWidget(ImpostaSolo);

    StampaCollaboratore = spunta(this, "StampaCollaboratore", "Stampa Collaboratore");
    principale->addWidget(StampaCollaboratore);
    FCollaboratore = new QGroupBox("Scegli collaboratore da stampare.. ", this);
    FCollaboratore->setObjectName("FCollaboratore");
    auto *gc = new QGridLayout(FCollaboratore);
    gc->addWidget(etichetta(FCollaboratore, "Nome", "Nome "), 0, 0);
    CmbCol = new QComboBox(FCollaboratore);
    CmbCol->setObjectName("CmbCol");
    CmbCol->setEditable(true);
    gc->addWidget(CmbCol, 0, 1);
    gc->addWidget(etichetta(FCollaboratore, "Codice", "Codice "), 1, 0);
    colcd = casella(FCollaboratore, "colcd");
    gc->addWidget(colcd, 1, 1);
    gc->addWidget(etichetta(FCollaboratore, "CodiceFiscale", "Codice Fiscale"), 2, 0);
    colcf = casella(FCollaboratore, "colcf");
    gc->addWidget(colcf, 2, 1);
    gc->addWidget(etichetta(FCollaboratore, "DataIncarico", "Data Incarico"), 3, 0);
    coldata = casella(FCollaboratore, "coldata");
    gc->addWidget(coldata, 3, 1);
    principale->addWidget(FCollaboratore);

    auto *bottoni = new QHBoxLayout;
    cmdApri = new QPushButton("Crea Documenti", this);
    cmdApri->setObjectName("cmdApri");
    cmdApri->setAutoDefault(false);
    Command1 = new QPushButton(this);
    Command1->setObjectName("Command1");
    Command1->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    Command1->setAutoDefault(false);
    Command1->setToolTip("Chiudi");
    bottoni->addStretch();
    bottoni->addWidget(cmdApri);
    bottoni->addWidget(Command1);
    principale->addLayout(bottoni);

    connect(cmdApri, &QPushButton::clicked, this, [this] { cmdApri_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { reject(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(chkTolve, &QCheckBox::clicked, this, [this] { chkTolve_Click(); });
    connect(StampaCollaboratore, &QCheckBox::clicked, this, [this] { StampaCollaboratore_Click(); });
    connect(CmbCol, qOverload<int>(&QComboBox::activated), this, [this](int i) { CmbCol_Click(i); });
    vDTSTA->installEventFilter(this);
    coldata->installEventFilter(this);

    if (QScreen *s = screen()) {
        adjustSize();
        move(s->availableGeometry().center() - rect().center());
    }
}

bool F3STAMPA::eventFilter(QObject *oggetto, QEvent *evento)
{
    if (evento->type() == QEvent::MouseButtonDblClick && (oggetto == vDTSTA || oggetto == coldata)) {
        static_cast<QLineEdit *>(oggetto)->setText(q(dich().DataOggi));
        return true;
    }
    return QDialog::eventFilter(oggetto, evento);
}

void F3STAMPA::grassetto(QCheckBox *casella, bool attivo)
{
    QFont f = casella->font();
    f.setBold(attivo);
    casella->setFont(f);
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
    try {
        CaricaRighe(dati_, d.ProgOperazione, d.CodSoggetto);
    } catch (const std::exception &e) {
        MsgBox(std::string("Errore nella lettura dei dati da stampare: ") + errori::testo(e), vbExclamation, "Errore");
    }
    if (dati_.operazione.trovata())
        vDTSTA->setText(q(Funzioni::InvertiData(dati_.operazione.testo("OPDATA"))));
    for (int i = 0; i <= 4; ++i)
        CK[i]->setChecked(false);
    CK[0]->setVisible(true);
    if (d.EdizioneTolve)
        chkTolve->setChecked(true);
    CK[7]->setVisible(false);
    // A long text shows its beginning, as a user reads it.
    if (dati_.operazione.trovata()) {
        DesOpe->setText(q(dati_.operazione.grezzo("OPDES")));
        DesOpe->setCursorPosition(0);
    }
    if (dati_.cliente.trovata()) {
        NomeCli->setText(q(dati_.cliente.grezzo("ARAG")));
        NomeCli->setCursorPosition(0);
    }
    for (int i = 1; i <= 3; ++i)
        CK[i]->setEnabled(false);
    dati_.NomeCli = testo(NomeCli);
    const int dichiarazione = PreimpostaFirma(dati_);
    CK[dichiarazione]->setChecked(true);
    CK[dichiarazione]->setEnabled(true);
    for (int i : {4, 5, 6})
        CK[i]->setChecked(true);
    for (auto *c : CK)
        grassetto(c, c->isChecked());
    if (vista_) {
        OPNatura->setText(q(vista_->Natura()));
        OPScopo->setText(q(vista_->Scopo()));
    }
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
    if (!RigheTrovate(dati_))
        return;
    const std::string data = testo(vDTSTA);
    if (!DataStampaValida(data)) {
        Funzioni::SegnalaErrore(vDTSTA, "Indicare una data di stampa valida (gg/mm/aaaa)");
        return;
    }
    dati_.Apri = true;
    dich().DataVerifica = data;
    RaccogliDati();
    std::array<bool, 8> ck{};
    for (int i = 0; i < 8; ++i)
        ck[i] = CK[i]->isChecked() && (i != 7 || CK[7]->isVisibleTo(this));
    if (StampaDocumenti(contesto_, dati_, ck))
        accept();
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
