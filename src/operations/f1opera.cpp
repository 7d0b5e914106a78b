// F1OPERA: building the window, the operations list with its search,
// annulled switch, date sorting, re-selection and pop-up, and the tabs.
#include "operations/f1opera.h"
#include "mainwindow/scelta_riga.h"
#include "operations/f1opera_detail.h"

#include "common/agenzia_in_archivio.h"
#include "common/altezza_righe.h"
#include "common/caratteri_disponibili.h"
#include "common/controlli.h"
#include "common/cform.h"
#include "common/dichiarazioni.h"
#include "common/errori.h"
#include "common/funzioni.h"
#include "common/funzioni_form.h"
#include "common/grassetto.h"
#include "common/icone.h"
#include "common/osserva.h"
#include "common/riga_lista.h"
#include "mainwindow/comandi.h"
#include "archivio/elenchi.h"
#include "archivio/operazione.h"
#include "operations/registrazione.h"
#include "platform/clock.h"
#include "platform/db/database.h"
#include "platform/formats.h"
#include "platform/messagebox.h"
#include "platform/vbstring.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStringList>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <charconv>
#include <map>

namespace vel {

namespace {

// Columns of the list, by the OPERAZIONI column each shows.
enum ColonnaLista { cOPROG, cOPNUM, cOPDATAV, cOPDES, cOPCDV1D, cOPCDC1D, cOPAUI, cOPAUIDATAV, cOPANN, nColonne };
const char *const chiaviLista[nColonne] = {"OPROG", "OPNUM", "OPDATAV", "OPDES", "OPCDV1D",
                                           "OPCDC1D", "OPAUI", "OPAUIDATAV", "OPANN"};
const char *const titoliLista[nColonne] = {"OPROG", "Numero", "Data", "Descrizione", "Venditore",
                                           "Compratore", "AUI", "Registrazione", "Stato"};
const int larghezzeLista[nColonne] = {0, 70, 80, 350, 200, 200, 30, 100, 0};

// A list row that sorts its two date columns as calendar dates. A
// registered operation shows the mark in the "AUI" column and answers "1"
// as that cell's user data; the row keeps the mark itself rather than in
// the item's tables, which a list of tens of thousands of rows fills
// noticeably faster (a value set later on that cell is the item's own).
class RigaOperazione : public RigaLista {
public:
    RigaOperazione(RigaLista::Testi testi, const QIcon *marchio) : RigaLista(std::move(testi))
    {
        if (marchio)
            marchio_ = *marchio;
    }
    QVariant data(int colonna, int ruolo) const override
    {
        if (colonna == cOPAUI && !marchio_.isNull() && !cambiata_) {
            if (ruolo == Qt::DecorationRole)
                return marchio_;
            if (ruolo == Qt::UserRole)
                return QString(QStringLiteral("1"));
        }
        return RigaLista::data(colonna, ruolo);
    }
    void setData(int colonna, int ruolo, const QVariant &valore) override
    {
        if (colonna == cOPAUI && !marchio_.isNull() && !cambiata_ &&
            (ruolo == Qt::DecorationRole || ruolo == Qt::UserRole)) {
            // From now on the item's own tables answer for the mark.
            cambiata_ = true;
            RigaLista::setData(cOPAUI, Qt::UserRole, QString(QStringLiteral("1")));
            RigaLista::setData(cOPAUI, Qt::DecorationRole, marchio_);
        }
        RigaLista::setData(colonna, ruolo, valore);
    }
    bool operator<(const QTreeWidgetItem &altra) const override
    {
        const int c = treeWidget() ? treeWidget()->sortColumn() : 0;
        if (c == cOPDATAV || c == cOPAUIDATAV)
            return F1OPERA::ConfrontaDate(text(c).toStdString(), altra.text(c).toStdString()) < 0;
        return RigaLista::operator<(altra);
    }

private:
    QIcon marchio_;          // null unless the operation is registered
    bool cambiata_ = false;  // the mark was set again through setData
};

QPushButton *bottone(const QString &nome, const QString &testo, QWidget *padre)
{
    auto *b = new QPushButton(testo, padre);
    b->setObjectName(nome);
    return b;
}

} // namespace

namespace finestreOperazioni {

std::string oggi()
{
    if (!dich().DataOggi.empty())
        return dich().DataOggi;
    return fmt::dataItaliana(Clock::today());
}

std::string testoPulito(const QLineEdit *c)
{
    return vb::Trim(controlli::testo(c));
}

std::string numeroRegistro(const std::string &data)
{
    return Funzioni::NuovoNumeroAUI(data);
}

void aggiungiAltroTesto(RigaLista::Testi &testi, const db::Recordset &rs, int k)
{
    const db::Value v = rs.field(k);
    if (v.isInteger()) {
        // A key or a count: its digits.
        char cifre[24];
        const auto fine = std::to_chars(cifre, cifre + sizeof cifre, v.toInt()).ptr;
        testi.aggiungi(std::string_view(cifre, static_cast<std::size_t>(fine - cifre)));
        return;
    }
    testi.aggiungi(Funzioni::TogliNull(v));
}

void adattaColonne(QTreeWidget *lista)
{
    constexpr int kRigheMisurate = 200;
    constexpr int kLarghezzaContenuto = 160;
    QHeaderView *testata = lista->header();
    const int righe = std::min(lista->topLevelItemCount(), kRigheMisurate);
    const int icona = lista->iconSize().isValid() ? lista->iconSize().width() + 4 : 20;
    for (int c = 0; c < lista->columnCount(); ++c) {
        if (lista->isColumnHidden(c))
            continue;
        int contenuto = 0;
        // Rows mostly share one font and many texts: the metrics are made
        // once per font and each text is measured once. Past the limit the
        // content can widen the column no further.
        QFont carattere = lista->topLevelItem(0) ? lista->topLevelItem(0)->font(c) : QFont();
        QFontMetrics metrica(carattere);
        QHash<QString, int> misurati;
        for (int r = 0; r < righe && contenuto < kLarghezzaContenuto; ++r) {
            const QTreeWidgetItem *riga = lista->topLevelItem(r);
            const QFont f = riga->font(c);
            if (f != carattere) {
                carattere = f;
                metrica = QFontMetrics(carattere);
                misurati.clear();
            }
            const QString testo = riga->text(c);
            auto it = misurati.constFind(testo);
            if (it == misurati.constEnd())
                it = misurati.insert(testo, metrica.horizontalAdvance(testo) + 12);
            int w = *it;
            if (!riga->icon(c).isNull())
                w += icona;
            contenuto = std::max(contenuto, w);
        }
        // The title in the header's own font, with its margins and the room
        // of the sort mark.
        const int titolo = testata->fontMetrics().horizontalAdvance(lista->headerItem()->text(c))
                           + 2 * testata->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, testata)
                           + testata->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, testata);
        const int larghezza = std::max({lista->columnWidth(c), testata->sectionSizeHint(c), titolo,
                                        std::min(contenuto, kLarghezzaContenuto)});
        if (larghezza > lista->columnWidth(c))
            lista->setColumnWidth(c, larghezza);
    }
}

} // namespace finestreOperazioni

using namespace finestreOperazioni;
using controlli::testo;
using controlli::imposta;

F1OPERA::F1OPERA(QWidget *parent) : QWidget(parent)
{
    setObjectName("F1OPERA");
    costruisci();

    testa_ = CaselleMostrate({vOPDATA, vOPNUM, VOPNATURA, vOPSCOPO, vOPDES, vOPLOCAZ, rb[1], rb[2], rb[3], rb[4],
                              rb[5], rb[6], rb[7], rb[8]});
    cform_ = std::make_unique<CForm>();
    cform_->SetVbForm(this);
    dich().FormAttivo = "F1OPERA";
    MostraAnnullate = false;
    VOPNATURA->addItems({"Incarico", "Mandato"});
    vOPSCOPO->addItems({"Esigenze aziendali", "Esigenze di famiglia"});
    VOPNATURA->setCurrentIndex(-1);
    vOPSCOPO->setCurrentIndex(-1);
    vUTENTE->setText(qEnvironmentVariable("USER"));
    AggiornaTitolo();
    // An empty window looks as it does with no operation, whatever it
    // reads next.
    impostaColonneLista();
    DidascaliaStampa(cmdax[7], "");
    DidascaliaStampa(cmdax[8], "");
    copiaParti(IGVEN, reg->IGVEN1, true);
    copiaParti(IGCOM, reg->IGCOM1, false);
    // The list, the operation it shows and the risk tables the combos offer
    // are read in one go: the first read that fails (the archive held past
    // the wait) stops it, and the window opens empty, told once.
    Lista();
    ImpostaBottoni(1);
    apertura_ = false;
}

void F1OPERA::nonLetto(const std::exception &e, const std::string &cosa)
{
    if (apertura_)
        AperturaVuota(e, cosa, "OPERAZIONI dell'Agenzia", "Operazioni");
    else
        LetturaNonRiuscita(e, cosa, "Operazioni");
}

void F1OPERA::AggiornaTitolo()
{
    setWindowTitle(QString::fromStdString(dich().Release + " OPERAZIONI Agenzia: " + dich().RagAgenzia));
}

F1OPERA::~F1OPERA() = default;

void F1OPERA::apri(const std::string &nome)
{
    // The print, attachments and customer dialogs work on the agency in use.
    if (nome != "FANOMO" && !AgenziaInUso("Operazioni"))
        return;
    WindowRegistry::openDialog(nome, this);
}

void F1OPERA::costruisci()
{
    auto *principale = new QVBoxLayout(this);

    IGOPE = new QTreeWidget(this);
    IGOPE->setObjectName("IGOPE");
    ImpostaAltezzaRighe(IGOPE);
    IGOPE->setRootIsDecorated(false);
    IGOPE->setSelectionBehavior(QAbstractItemView::SelectRows);
    IGOPE->setContextMenuPolicy(Qt::CustomContextMenu);
    QFont testata("Tahoma", 8);
    testata.setBold(true);
    IGOPE->header()->setFont(testata);
    principale->addWidget(IGOPE, 3);

    principale->addLayout(costruisciTesta());

    auto *bottoni = new QHBoxLayout;
    const char *didascalie[4] = {"", "Venditori e Compratori", "Rischio Operazione", "Dati da CONSERVARE (ex AUI)"};
    for (int i = 1; i <= 3; ++i) {
        PB[i] = bottone(QString("PB(%1)").arg(i), didascalie[i], this);
        PB[i]->setCheckable(true);
        connect(PB[i], &QPushButton::clicked, this, [this, i] { ImpostaBottoni(i); });
        bottoni->addWidget(PB[i]);
    }
    bottoni->addStretch();
    principale->addLayout(bottoni);

    FR[1] = new QFrame(this);
    FR[1]->setLayout(new QVBoxLayout);
    FR[1]->layout()->addWidget(costruisciParti());
    FR[2] = new QFrame(this);
    FR[2]->setLayout(new QVBoxLayout);
    FR[2]->layout()->addWidget(costruisciRischi());
    FR[3] = new QFrame(this);
    FR[3]->setLayout(new QVBoxLayout);
    FR[3]->layout()->addWidget(costruisciAUI());
    for (int i = 1; i <= 3; ++i) {
        FR[i]->setObjectName(QString("FR(%1)").arg(i));
        FR[i]->layout()->setContentsMargins(0, 0, 0, 0);
        principale->addWidget(FR[i], 4);
    }

    // A row change and a click load the row, once per click.
    sceltaLista_ = new SceltaRiga(
        IGOPE, [this](QTreeWidgetItem *riga) { return caricaRiga(IGOPE->indexOfTopLevelItem(riga) + 1); },
        [this] { return caricamento_; });
    connect(IGOPE, &QWidget::customContextMenuRequested, this, [this](const QPoint &punto) {
        QTreeWidgetItem *riga = IGOPE->itemAt(punto);
        if (!riga)
            return;
        if (QMenu *m = MenuLista(IGOPE->indexOfTopLevelItem(riga) + 1, IGOPE->columnAt(punto.x())))
            m->popup(IGOPE->viewport()->mapToGlobal(punto));
    });
    connect(RDATA, &QPushButton::clicked, this, [this] { RDATA_Click(); });
    connect(vOPLOCAZ, &QCheckBox::toggled, this, [this] { vOPLOCAZ_Click(); });
    osserva(ll1, this);
    osserva(vOPDATA, this);
}

// The header of the operation: date, description, number, nature, purpose
// and lease, with the hidden boxes of the record behind them.
QGridLayout *F1OPERA::costruisciTesta()
{
    auto *testa = new QGridLayout;
    auto etichetta = [this](const QString &nome, const QString &t) {
        auto *l = new QLabel(t, this);
        l->setObjectName(nome);
        return l;
    };
    auto *lData = etichetta("lOPDATA", "Data Profilatura");
    lData->setToolTip(" Data in cui viene effettuata l'ADEGUATA VERIFICA della clientela (stampa documenti)");
    testa->addWidget(lData, 0, 0);
    vOPDATA = new QLineEdit(this);
    vOPDATA->setObjectName("vOPDATA");
    vOPDATA->setAlignment(Qt::AlignCenter);
    testa->addWidget(vOPDATA, 1, 0);
    RDATA = bottone("RDATA", "...", this);
    RDATA->setToolTip("Calendario ");
    testa->addWidget(RDATA, 1, 1);
    testa->addWidget(etichetta("lOPDES", "Descrizione Operazione"), 0, 2);
    // Description, nature and purpose say how they stand in the documents.
    vOPDES = new TestoLimitato(0, this);
    vOPDES->setObjectName("vOPDES");
    vOPDES->setMaximumHeight(48);
    testa->addWidget(vOPDES, 1, 2);
    ll1 = etichetta("ll(1)", "Numero");
    testa->addWidget(ll1, 0, 3);
    vOPNUM = new QLineEdit(this);
    vOPNUM->setObjectName("vOPNUM");
    vOPNUM->setAlignment(Qt::AlignCenter);
    limitaDigitazione(vOPNUM, 7);
    vOPNUM->setEnabled(false);
    testa->addWidget(vOPNUM, 1, 3);
    testa->addWidget(etichetta("lOPNATURA", "Natura  "), 0, 4);
    VOPNATURA = new QComboBox(this);
    VOPNATURA->setObjectName("VOPNATURA");
    VOPNATURA->setEditable(true);
    VOPNATURA->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    VOPNATURA->setMinimumContentsLength(12);

    testa->addWidget(VOPNATURA, 1, 4);
    testa->addWidget(etichetta("lOPSCOPO", "Scopo"), 0, 5);
    vOPSCOPO = new QComboBox(this);
    vOPSCOPO->setObjectName("vOPSCOPO");
    vOPSCOPO->setEditable(true);
    testa->addWidget(vOPSCOPO, 1, 5);
    const auto giudica = [this](const char *colonna) {
        return [this, colonna] {
            return stampati::Giudica(stampati::Archivio::Operazioni, colonna, stampati::ValoriDi(Record()), nullptr,
                                     StampaCaricata ? &*StampaCaricata : nullptr);
        };
    };
    SpazioNeiDocumenti(static_cast<TestoLimitato *>(vOPDES), giudica("OPDES"));
    SpazioNeiDocumenti(VOPNATURA, giudica("OPNATURA"));
    SpazioNeiDocumenti(vOPSCOPO, giudica("OPSCOPO"));
    vOPLOCAZ = new QCheckBox("Locazione", this);
    vOPLOCAZ->setObjectName("vOPLOCAZ");
    testa->addWidget(vOPLOCAZ, 1, 6);
    QFont grassetto = vOPDATA->font();
    grassetto.setBold(true);
    vOPDATA->setFont(grassetto);
    vOPDES->setFont(grassetto);
    vOPNUM->setFont(grassetto);
    // The date and the number as wide as their texts; the description takes
    // the rest of the line.
    const QFontMetrics fm(grassetto);
    vOPDATA->setMaximumWidth(fm.horizontalAdvance("00/00/00000") + 16);
    vOPNUM->setMaximumWidth(fm.horizontalAdvance("00000000") + 16);
    RDATA->setFixedWidth(RDATA->sizeHint().height() + 8);
    testa->setColumnStretch(2, 1);

    auto nascosta = [this](const QString &nome) {
        auto *c = new QLineEdit(this);
        c->setObjectName(nome);
        c->setVisible(false);
        return c;
    };
    vUTENTE = nascosta("vUTENTE");
    vUTENTE->setEnabled(false);
    vOPAUIDATA = nascosta("vOPAUIDATA");
    vOPAUIDATA->setEnabled(false);
    vOPROG = nascosta("vOPROG");
    vACD = nascosta("vACD");
    vADES = nascosta("vADES");
    return testa;
}

bool F1OPERA::eventFilter(QObject *oggetto, QEvent *evento)
{
    if (!intero(oggetto))   // an object being destroyed: nothing of it is called
        return QWidget::eventFilter(oggetto, evento);
    try {
        if (evento->type() == QEvent::FocusOut && oggetto == vOPDATA) {
            const auto motivo = static_cast<QFocusEvent *>(evento)->reason();
            if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason)
                vOPDATA_LostFocus();
        } else if (evento->type() == QEvent::MouseButtonRelease) {
            if (oggetto == ll1)
                ll1_Click();
        }
    } catch (const std::exception &e) {
        errori::mostra(e);
    }
    return QWidget::eventFilter(oggetto, evento);
}

// ---- The list ----------------------------------------------------------------

std::string F1OPERA::TestoCerca() const
{
    const std::string t = testoCercaArchivio();
    if (t == ArchiveWindow::NessunFiltro)
        return {};
    return vb::Trim(t);
}


bool F1OPERA::Lista()
{
    // The row of the number last shown, then the row of the operation last
    // saved; the operation of the row to show, read whole.
    ElencoOperazioni lista;
    Lettura letta;
    try {
        lista = leggiLista(!NuovaRiga ? dich().UltimoNumero : std::string(),
                           dich().ProgOperazione != 0 ? std::to_string(dich().ProgOperazione) : std::string());
    } catch (const std::exception &e) {
        nonLetto(e, "l'elenco delle operazioni");
        return false;
    }
    try {
        letta = leggiScelta(lista);
    } catch (const std::exception &e) {
        nonLetto(e, "l'operazione " + lista.righe[lista.scelta() - 1]->text(cOPNUM).toStdString());
        return false;
    }
    mostraLista(lista, &letta);
    return true;
}

F1OPERA::Lettura F1OPERA::leggiScelta(const ElencoOperazioni &lista)
{
    const std::size_t riga = lista.scelta();
    if (riga == 0)
        return {};
    return leggiOperazione(lista.righe[riga - 1]->text(cOPROG).toInt());
}

F1OPERA::ElencoOperazioni F1OPERA::leggiLista(const std::string &numeroCercato, const std::string &progCercato)
{
    FiltroAnnullate = MostraAnnullate ? "" : " AND OPANN='0' ";
    ElencoOperazioni letta;
    db::Connection &c = connessione();
    const archivio::Interrogazione lista =
        Operazioni::InterrogazioneLista(c, CodiceAgenzia(), MostraAnnullate, TestoCerca());
    db::Recordset rs = c.open(lista.sql, lista.valori);
    QIcon marchio;   // looked up at the first registered operation
    letta.righe.reserve(size_t(rs.recordCount()));
    for (; !rs.eof(); rs.moveNext()) {
        // The query's fields come in the columns' order.
        RigaLista::Testi testi;
        testi.riserva(256);
        bool registrata = false;
        for (int k = 0; k < nColonne; ++k) {
            // Without the annulled operations the query leaves their mark out.
            if (k >= rs.fieldCount()) {
                testi.aggiungi("0");
                continue;
            }
            aggiungiTesto(testi, rs, k);
            // A registered operation shows the mark instead of "1".
            if (k == cOPAUI && testi.cella(k) == "1") {
                registrata = true;
                testi.svuotaUltima();
                if (marchio.isNull())
                    marchio = iconaStandard(this, QStyle::SP_DialogApplyButton);
            }
        }
        // Each looked for until found; its place is taken once the list is
        // in its final order.
        if (!numeroCercato.empty() && !letta.conNumero && testi.cella(cOPNUM) == numeroCercato)
            letta.conNumero = letta.righe.size() + 1;
        if (!progCercato.empty() && !letta.conProg && testi.cella(cOPROG) == progCercato)
            letta.conProg = letta.righe.size() + 1;
        letta.righe.push_back(std::make_unique<RigaOperazione>(std::move(testi), registrata ? &marchio : nullptr));
    }
    return letta;
}

void F1OPERA::impostaColonneLista()
{
    IGOPE->clear();
    IGOPE->setSortingEnabled(false);
    IGOPE->setColumnCount(nColonne);
    QStringList titoli;
    for (const char *t : titoliLista)
        titoli << t;
    IGOPE->setHeaderLabels(titoli);
    for (int c = 0; c < nColonne; ++c) {
        IGOPE->headerItem()->setData(c, Qt::UserRole, QString(chiaviLista[c]));
        if (larghezzeLista[c] == 0)
            IGOPE->setColumnHidden(c, true);
        else
            IGOPE->setColumnWidth(c, larghezzeLista[c]);
    }
    adattaColonne(IGOPE);
}

void F1OPERA::mostraLista(ElencoOperazioni &lista, const Lettura *letta)
{
    caricamento_ = true;
    sceltaLista_->dimentica();
    elencoLetto_ = true;
    impostaColonneLista();

    if (lista.righe.empty()) {
        caricamento_ = false;
        NuovaRiga = false;
        if (letta)
            NuovoRec();
        return;
    }
    if (lista.conNumero)
        dich().UltimoNumero.clear();
    if (lista.conProg)
        dich().ProgOperazione = 0;
    const int scelta = static_cast<int>(lista.scelta());
    QList<QTreeWidgetItem *> righe;
    righe.reserve(qsizetype(lista.righe.size()));
    for (auto &r : lista.righe)
        righe.append(r.release());
    lista.righe.clear();
    IGOPE->addTopLevelItems(righe);
    // The list opens in the query's order (number, highest first): no column
    // is marked as sorted before sorting is switched on, so switching it on
    // sorts nothing, and a header click sorts as before. The header then
    // shows that order without sorting the rows again.
    IGOPE->header()->setSortIndicator(-1, Qt::AscendingOrder);
    IGOPE->setSortingEnabled(true);
    {
        const QSignalBlocker quieto(IGOPE->header());
        IGOPE->header()->setSortIndicator(cOPNUM, Qt::DescendingOrder);
    }
    adattaColonne(IGOPE);
    NuovaRiga = false;
    RigaCorrente = scelta;
    IGOPE->setCurrentItem(IGOPE->topLevelItem(RigaCorrente - 1), cOPNUM);
    if (letta && letta->op) {
        vOPROG->setText(IGOPE->topLevelItem(RigaCorrente - 1)->text(cOPROG));
        mostraLettura(*letta);
    } else if (letta) {
        // Gone since the list was read: the window keeps what it shows,
        // and no row stands for it.
        IGOPE->setCurrentItem(nullptr);
        IGOPE->clearSelection();
    }
    sceltaLista_->rendiCorrente(IGOPE->currentItem(), cOPNUM);
    caricamento_ = false;
}

int F1OPERA::rigaCorrenteLista() const
{
    QTreeWidgetItem *r = IGOPE->currentItem();
    return r ? IGOPE->indexOfTopLevelItem(r) + 1 : 0;
}

void F1OPERA::IGOPE_RowChange()
{
    caricaRiga(rigaCorrenteLista());
}

void F1OPERA::IGOPE_Click(int riga)
{
    caricaRiga(riga);
}

bool F1OPERA::caricaRiga(int riga)
{
    if (riga < 1 || riga > IGOPE->topLevelItemCount())
        return false;
    const QTreeWidgetItem *r = IGOPE->topLevelItem(riga - 1);
    const QString prog = r->text(cOPROG);
    if (!caricaOperazione(prog.toInt(), r->text(cOPNUM).toStdString())) {
        tornaAllaRigaMostrata();
        return false;
    }
    vOPROG->setText(prog);
    RigaCorrente = riga;
    sceltaLista_->rendiCorrente(IGOPE->topLevelItem(riga - 1), cOPNUM);
    return true;
}

QTreeWidgetItem *F1OPERA::rigaDi(int prog) const
{
    for (int i = 0; i < IGOPE->topLevelItemCount(); ++i)
        if (IGOPE->topLevelItem(i)->text(cOPROG).toInt() == prog)
            return IGOPE->topLevelItem(i);
    return nullptr;
}

void F1OPERA::rendiCorrente(QTreeWidgetItem *riga, int colonna)
{
    sceltaLista_->rendiCorrente(riga, colonna);
}

void F1OPERA::tornaAllaRigaMostrata()
{
    // Now, and once more after the press that chose another row: the view
    // selects the pressed row after its signals.
    sceltaLista_->tornaAllaMostrata();
    QMetaObject::invokeMethod(sceltaLista_, [this] { sceltaLista_->tornaAllaMostrata(); }, Qt::QueuedConnection);
}

int F1OPERA::ConfrontaDate(const std::string &a, const std::string &b)
{
    const QDate da = fmt::leggiDataItaliana(vb::Trim(a));
    const QDate db_ = fmt::leggiDataItaliana(vb::Trim(b));
    // Cells without a valid date come before every date.
    if (!da.isValid() || !db_.isValid())
        return (da.isValid() ? 1 : 0) - (db_.isValid() ? 1 : 0);
    return static_cast<int>(db_.daysTo(da));
}

void F1OPERA::BRegAnn()
{
    MostraAnnullate = !MostraAnnullate;
    if (!Lista())
        MostraAnnullate = !MostraAnnullate;   // the list shown stays as it was
}

namespace {

// What the user typed in the registration tab goes back over the
// registration the tab shows now, when it is the same one; otherwise the
// user is told it is lost.
void riportaRegistrazione(Registrazione &reg, const Registrazione::Digitato &digitato, const std::string &numero,
                          const char *titolo)
{
    if (digitato.cambiato() && !reg.Ripristina(digitato))
        MsgBox("La registrazione AUI dell'operazione " + numero + " è cambiata nell'archivio: i dati da conservare "
               "scritti e non registrati sono andati persi.",
               vbExclamation, titolo);
}

} // namespace

bool F1OPERA::MostraArchivio()
{
    const bool nuova = OperazioneNuova;
    const std::optional<Operazioni::Operazione::RigaCaricata> caricata = RigaCaricata;
    const int prog = Record().OPROG;
    const std::string numero = testo(vOPNUM);
    const CaselleMostrate::Digitate testa = testa_.digitate();
    const Registrazione::Digitato registrazione = reg->Digitati();
    const int tab = tab_;
    // The list and the operation under its key (or, when the key has none
    // any more, the operation the list will show instead) are read whole
    // before anything of the window changes: when the archive cannot be
    // read, every box stays as the user left it.
    ElencoOperazioni lista;
    Lettura ora, altra;
    // What the user changed since the operation was loaded goes back only
    // onto that operation: the row under its key with the number and date
    // it was loaded with (another workstation may have changed anything
    // else of it). One deleted, or replaced by another under its key, takes
    // none of it: the list is shown as it now is.
    const auto stessa = [&] {
        return ora.op && ora.op->OPNUM == caricata->OPNUM && ora.op->OPDATAV == caricata->OPDATAV;
    };
    try {
        lista = leggiLista(numero, prog > 0 ? std::to_string(prog) : std::string());
        if (caricata && !nuova)
            ora = leggiOperazione(prog);
        if (!ora.op)
            altra = leggiScelta(lista);
    } catch (const std::exception &e) {
        ArchivioNonRiletto(e);
        return false;
    }
    dich().UltimoNumero = numero;
    dich().ProgOperazione = prog;
    if (!stessa()) {
        // The operation now under the key, another one, is the one the
        // print dialog shows: the window shows it too, listed or not. A
        // deleted one gives way to the row the list shows.
        if (ora.op)
            mostraOperazioneInLista(&lista, ora);
        else
            mostraLista(lista, &altra);
        if (caricata && !nuova && (!testa.empty() || registrazione.cambiato()))
            MsgBox("L'operazione " + caricata->OPNUM + " non è più nell'archivio come era stata caricata: è stata "
                   "eliminata o sostituita nel frattempo da un altro utente. Le modifiche non salvate sono andate "
                   "perse: non sono state riportate su nessuna operazione.",
                   vbExclamation, "Stampa Documenti");
        return true;
    }
    // Shown again, its row current when the search text still lists it;
    // what was read above, not read again.
    mostraOperazioneInLista(&lista, ora);
    mostraTab(tab);
    // What the user changed since it was loaded goes back over the
    // archive's values; the rest shows the archive. The registration tab
    // likewise, while it shows the same registration.
    CaselleMostrate::ripristina(testa);
    riportaRegistrazione(*reg, registrazione, caricata->OPNUM, "Stampa Documenti");
    return true;
}

bool F1OPERA::conservaRegistrazione(const std::function<bool()> &fai)
{
    if (OperazioneNuova)
        return fai();
    const Registrazione::Digitato digitato = reg->Digitati();
    const bool fatto = fai();
    if (fatto)
        riportaRegistrazione(*reg, digitato, testoPulito(vOPNUM), "Registra Operazione");
    return fatto;
}

QMenu *F1OPERA::MenuLista(int riga, int colonna)
{
    if (riga < 1 || riga > IGOPE->topLevelItemCount() || colonna < 0 || colonna >= nColonne)
        return nullptr;
    QTreeWidgetItem *r = IGOPE->topLevelItem(riga - 1);
    IGOPE->setCurrentItem(r, colonna);
    dich().FormAttivo = "F1OPERA";
    auto *menu = new QMenu(this);
    menu->setObjectName("Popup");
    menu->setAttribute(Qt::WA_DeleteOnClose);
    AggiungiComando(menu, 923, "Cerca in " + IGOPE->headerItem()->text(colonna), true);
    AggiungiComando(menu, 924, "INCLUDI solo " + r->text(colonna), true);
    AggiungiComando(menu, 925, "ESCLUDI " + r->text(colonna));
    connect(menu, &QMenu::triggered, this, [this](QAction *a) {
        if (auto *p = FinestraPrincipale::istanza())
            p->ComandoScelto(a);
        else
            AzioniPopMnu(IdComando(a));
    });
    return menu;
}

// ---- Tabs ----------------------------------------------------------------------

void F1OPERA::ImpostaBottoni(int Indice)
{
    if (Indice < 1 || Indice > 3)
        return;
    const auto senzaParti = [this] { return IGCOM->topLevelItemCount() == 0 && IGVEN->topLevelItemCount() == 0; };
    if (Indice > 1) {
        if (vb::Trim(vOPDES->toPlainText().toStdString()).empty()) {
            Funzioni::SegnalaErrore(vOPDES, "Indicare la descrizione dell'operazione");
            mostraTab(tab_);
            return;
        }
        // The save loads the operation again, its registration with it:
        // what the user typed in the registration tab and has not confirmed
        // stays.
        const bool salvata = conservaRegistrazione([this] { return salvaOperazione(); });
        if (!salvata) {
            mostraTab(tab_);
            return;
        }
    }
    if (Indice == 3 && senzaParti()) {
        MsgBox(" Prima di registrare l'Archivio Unico AUI è necessario indicare le anagrafiche venditori e/o "
               "compratori coinvolte nell'operazione",
               vbInformation, "Registrazione AUI");
        mostraTab(tab_);
        return;
    }
    mostraTab(Indice);
    if (Indice == 3) {
        if (testoPulito(reg->VDT).empty())
            imposta(reg->VDT, oggi());
        if (testoPulito(reg->VNUM).empty())
            reg->VNUM->setText(vOPNUM->text());
        if (testo(reg->vimp) == "0,00")
            Funzioni::SegnalaErrore(reg->vimp, " ", "1");
    }
}

void F1OPERA::mostraTab(int indice)
{
    tab_ = indice;
    for (int i = 1; i <= 3; ++i) {
        FR[i]->setFrameShape(QFrame::NoFrame);
        FR[i]->setVisible(i == indice);
        // The buttons keep their places as the bold moves (common/grassetto.h).
        impostaGrassetto(PB[i], i == indice);
        PB[i]->setChecked(i == indice);
    }
}

void F1OPERA::ll1_Click()
{
    vOPNUM->setEnabled(true);
}

// ---- Registration with the main window ----------------------------------------

void RegistraFinestreOperazioni()
{
    WindowRegistry::registerArchiveDefault("F1OPERA", [](QWidget *parent) { return new F1OPERA(parent); });
}

} // namespace vel
