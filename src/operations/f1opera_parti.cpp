// F1OPERA: the two party trees (sellers IGVEN, buyers IGCOM), their buttons,
// the customer record on double-click, printing and attachments of a party,
// the swap of the two sides and the party pop-up (ids 901..916).
//
// A tree shows a customer as a main row (name in bold, code in the hidden
// fourth column) with its signatory and beneficial owners as child rows
// (link in the second column, name in the third, no code). Rows are counted
// from 1 in display order, children included, as the grid reports them.
#include "operations/f1opera.h"
#include "operations/f1opera_detail.h"

#include "common/altezza_righe.h"
#include "common/controlli.h"
#include "common/dichiarazioni.h"
#include "common/errori.h"
#include "common/ftab.h"
#include "common/funzioni.h"
#include "common/funzioni_form.h"
#include "common/icone.h"
#include "mainwindow/comandi.h"
#include "archivio/operazione.h"
#include "platform/messagebox.h"
#include "platform/vbstring.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextLayout>
#include <QTextOption>
#include <QTreeWidget>

namespace vel {

using namespace finestreOperazioni;
using controlli::testo;

namespace {

// The row r (1-based, display order with children) of a tree.
QTreeWidgetItem *riga(QTreeWidget *g, int r)
{
    int n = 0;
    for (int i = 0; i < g->topLevelItemCount(); ++i) {
        QTreeWidgetItem *t = g->topLevelItem(i);
        if (++n == r)
            return t;
        for (int k = 0; k < t->childCount(); ++k)
            if (++n == r)
                return t->child(k);
    }
    return nullptr;
}

bool rigaPrincipale(const QTreeWidgetItem *r)
{
    return r && r->text(2).isEmpty();
}

// The lines of `testo` laid out in `larghezza`, breaking at word
// boundaries (anywhere in a word longer than a line).
QStringList righeDi(const QString &testo, const QFont &font, int larghezza)
{
    QStringList linee;
    QTextLayout impaginazione(testo, font);
    QTextOption opzioni;
    opzioni.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    impaginazione.setTextOption(opzioni);
    impaginazione.beginLayout();
    for (QTextLine l = impaginazione.createLine(); l.isValid(); l = impaginazione.createLine()) {
        l.setLineWidth(std::max(larghezza, 1));
        linee << testo.mid(l.textStart(), l.textLength()).trimmed();
    }
    impaginazione.endLayout();
    return linee;
}

// The caption of a print button in at most `righe` lines: whole when it
// fits, else with its middle left out ("…"), keeping its beginning (the
// command and the name's first words) and its end (the name's last words),
// where two names of one operation that begin alike differ, a company's
// and its branch's, a father's and a son's.
QStringList righeDidascalia(const QString &testo, const QFont &font, int larghezza, int righe)
{
    const QStringList intere = righeDi(testo, font, larghezza);
    if (intere.size() <= righe)
        return intere;
    const QFontMetrics fm(font);
    // The most characters kept, half from each end, that still fit.
    qsizetype dentro = 0;
    qsizetype fuori = testo.size();
    QStringList migliori{fm.elidedText(testo, Qt::ElideMiddle, larghezza)};
    while (fuori - dentro > 1) {
        const qsizetype tenuti = (dentro + fuori) / 2;
        const qsizetype destra = tenuti / 2;
        const QString prova = testo.left(tenuti - destra).trimmed() + QStringLiteral(" … ")
            + testo.right(destra).trimmed();
        const QStringList linee = righeDi(prova, font, larghezza);
        if (linee.size() <= righe) {
            dentro = tenuti;
            migliori = linee;
        } else {
            fuori = tenuti;
        }
    }
    return migliori;
}

// A print button, whose caption carries a party's name of any length: the
// caption wraps on as many lines as the button's height holds and, when the
// name goes on, leaves out its middle (righeDidascalia), so that the
// buttons of two parties whose names begin alike still differ; the tooltip
// carries the whole name (DidascaliaStampa). The button asks for no more
// width than kLarghezza and can shrink to kMinima. text() stays whole.
class BottoneStampa : public QPushButton {
public:
    explicit BottoneStampa(QWidget *parent) : QPushButton(parent)
    {
        setSizePolicy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());
    }

    QSize sizeHint() const override
    {
        const QSize s = QPushButton::sizeHint();
        return {std::min(s.width(), kLarghezza), std::max(s.height(), minimumHeight())};
    }
    QSize minimumSizeHint() const override
    {
        return {std::min(QPushButton::minimumSizeHint().width(), kMinima), QPushButton::minimumSizeHint().height()};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter p(this);
        QStyleOptionButton o;
        initStyleOption(&o);
        const QString testo = o.text.trimmed();
        o.text.clear();
        p.drawControl(QStyle::CE_PushButton, o);
        const QRect r = style()->subElementRect(QStyle::SE_PushButtonContents, &o, this).adjusted(2, 0, -2, 0);
        const QFontMetrics fm(font());
        const int righe = std::max(1, r.height() / fm.lineSpacing());
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        p.drawText(r, Qt::AlignCenter, righeDidascalia(testo, font(), r.width(), righe).join('\n'));
    }

private:
    static constexpr int kLarghezza = 260;
    static constexpr int kMinima = 120;
};

} // namespace

QWidget *F1OPERA::costruisciParti()
{
    auto *pagina = new QWidget(this);
    for (int i = 1; i <= 10; ++i) {
        cmdax[i] = i == 7 || i == 8 ? new BottoneStampa(pagina) : new QPushButton(pagina);
        cmdax[i]->setObjectName(QString("cmdax(%1)").arg(i));
        connect(cmdax[i], &QPushButton::clicked, this, [this, i] { cmdax_Click(i); });
    }
    cmdax[1]->setText("VENDITORI");
    cmdax[2]->setText("+");
    cmdax[2]->setToolTip("Aggiungi VENDITORE");
    cmdax[3]->setText("-");
    cmdax[3]->setToolTip("Elimina VENDITORE");
    cmdax[4]->setText("COMPRATORI");
    cmdax[5]->setText("+");
    cmdax[5]->setToolTip("Aggiungi COMPRATORE");
    cmdax[6]->setText("-");
    cmdax[6]->setToolTip("Elimina COMPRATORE");
    cmdax[7]->setToolTip("Stampa documenti dell'anagrafica selezionata");
    cmdax[8]->setToolTip("Stampa documenti dell'anagrafica selezionata");
    cmdax[9]->setText("Allegati");
    cmdax[9]->setToolTip("ALLEGATI dell'anagrafica selezionata");
    cmdax[10]->setText("Allegati");
    cmdax[10]->setToolTip("ALLEGATI dell'anagrafica selezionata");

    IGVEN = new QTreeWidget(pagina);
    IGVEN->setObjectName("IGVEN");
    IGCOM = new QTreeWidget(pagina);
    IGCOM->setObjectName("IGCOM");
    ImpostaAltezzaRighe(IGVEN);
    ImpostaAltezzaRighe(IGCOM);
    bRegistra1 = new QPushButton("Registra", pagina);
    bRegistra1->setObjectName("bRegistra1");
    PBInverti = new QPushButton("<>", pagina);
    PBInverti->setObjectName("PBInverti");
    PBInverti->setToolTip("Inverti VENDITORI e COMPRATORI");

    bRegistra1->setIcon(iconaStandard(this, QStyle::SP_DialogSaveButton));
    // Each side: its buttons over its tree, the two sides sharing the width;
    // the save and swap buttons between them.
    for (int i : {2, 3, 5, 6})
        cmdax[i]->setFixedWidth(cmdax[i]->sizeHint().height() + 8);
    auto *g = new QGridLayout(pagina);
    auto lato = [&](int colonna, std::initializer_list<int> bottoni, QTreeWidget *albero) {
        auto *riga = new QHBoxLayout;
        for (int i : bottoni)
            riga->addWidget(cmdax[i], i == 7 || i == 8 ? 1 : 0);
        g->addLayout(riga, 0, colonna);
        g->addWidget(albero, 1, colonna);
        g->setColumnStretch(colonna, 1);
    };
    lato(0, {1, 2, 3, 7, 9}, IGVEN);
    g->addWidget(bRegistra1, 0, 1);
    g->addWidget(PBInverti, 1, 1, Qt::AlignTop);
    lato(2, {4, 5, 6, 8, 10}, IGCOM);

    for (QTreeWidget *t : {IGVEN, IGCOM}) {
        ImpostaGrigliaParti(t);
        t->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(t, &QTreeWidget::itemClicked, this, [this, t](QTreeWidgetItem *r) {
            int n = 1;
            while (QTreeWidgetItem *x = riga(t, n)) {
                if (x == r)
                    break;
                ++n;
            }
            Parti_Click(t, r ? n : 0);
        });
        connect(t, &QTreeWidget::itemDoubleClicked, this, [this, t](QTreeWidgetItem *r) {
            for (int n = 1; QTreeWidgetItem *x = riga(t, n); ++n)
                if (x == r)
                    Parti_DblClick(t, n);
        });
        connect(t, &QWidget::customContextMenuRequested, this, [this, t](const QPoint &punto) {
            QTreeWidgetItem *r = t->itemAt(punto);
            for (int n = 1; QTreeWidgetItem *x = riga(t, n); ++n) {
                if (x == r) {
                    if (QMenu *m = MenuParti(t, n))
                        m->popup(t->viewport()->mapToGlobal(punto));
                    return;
                }
            }
        });
    }
    connect(bRegistra1, &QPushButton::clicked, this, [this] { bRegistra1_Click(); });
    connect(PBInverti, &QPushButton::clicked, this, [this] { PBInverti_Click(); });
    return pagina;
}

void F1OPERA::ImpostaGrigliaParti(QTreeWidget *griglia)
{
    griglia->clear();
    griglia->setColumnCount(4);
    griglia->setHeaderLabels({"", "Anagrafica", "Legami", "Codice"});
    griglia->headerItem()->setData(0, Qt::UserRole, QString("Icon"));
    griglia->setColumnWidth(0, 20);
    griglia->setColumnWidth(1, 200);
    griglia->setColumnWidth(2, 200);
    griglia->setColumnWidth(3, 50);
    griglia->setColumnHidden(0, false);
    griglia->setColumnHidden(2, false);
    griglia->setColumnHidden(3, true);
    griglia->setRootIsDecorated(true);
    griglia->setSelectionBehavior(QAbstractItemView::SelectRows);
    QFont testata("Tahoma", 8);
    testata.setBold(true);
    griglia->header()->setFont(testata);
}

void F1OPERA::AggiungiRigaParte(QTreeWidget *griglia)
{
    const Dichiarazioni &d = dich();
    aggiungiRiga(griglia, {d.AnaCod, d.AnaRag, d.AnaFirDes, d.AnaTit1Des, d.AnaTit2Des, d.AnaTit3Des});
}

void F1OPERA::aggiungiRiga(QTreeWidget *griglia, const Operazioni::Parte &parte)
{
    if (parte.ARAG.empty())
        return;
    auto *principale = new QTreeWidgetItem(griglia);
    QFont f = griglia->font();
    f.setBold(true);
    f.setPointSize(8);
    principale->setText(1, QString::fromStdString(parte.ARAG));
    principale->setFont(1, f);
    principale->setText(3, QString::fromStdString(parte.ACOD));
    QFont figlio = griglia->font();
    figlio.setBold(false);
    figlio.setPointSize(7);
    auto legame = [&](const char *tipo, const std::string &nome) {
        if (nome.empty())
            return;
        auto *r = new QTreeWidgetItem(principale);
        r->setText(1, tipo);
        r->setText(2, QString::fromStdString(nome));
        r->setFont(1, figlio);
        r->setFont(2, figlio);
    };
    legame("Firmatario", parte.FirDes);
    legame("Titolare", parte.Tit1Des);
    legame("Titolare", parte.Tit2Des);
    legame("Titolare", parte.Tit3Des);
    principale->setExpanded(true);
    // No yielding to the event loop here: a load adds its rows through
    // this, and a click handled in between would load again inside it.
}

std::string F1OPERA::ListaParti(const QTreeWidget *griglia)
{
    std::vector<std::string> codici;
    for (int n = 1; QTreeWidgetItem *r = riga(const_cast<QTreeWidget *>(griglia), n); ++n)
        codici.push_back(r->text(3).toStdString());
    return Operazioni::ListaParti(codici);
}

std::string F1OPERA::PrimoNome(const QTreeWidget *griglia)
{
    return griglia->topLevelItemCount() ? griglia->topLevelItem(0)->text(1).toStdString() : std::string();
}

void F1OPERA::mostraParti(QTreeWidget *griglia, const Parti &parti)
{
    ImpostaGrigliaParti(griglia);
    for (const Operazioni::Parte &parte : parti)
        aggiungiRiga(griglia, parte);
}

void F1OPERA::DidascaliaStampa(QPushButton *bottone, const std::string &nome)
{
    const std::string n = vb::Trim(nome);
    QFont f = bottone->font();
    f.setPointSize(9);
    // The height of cmdax(1), taller for a long name (two lines).
    bottone->setMinimumHeight(0);
    if (n.empty()) {
        bottone->setText(" Stampa Documenti Adeguata Verifica  ");
        bottone->setToolTip("Stampa documenti dell'anagrafica selezionata");
    } else {
        bottone->setText(QString::fromStdString(" Stampa Documenti di " + n));
        // The whole name, which a long one's caption cannot show.
        bottone->setToolTip(QString::fromStdString("Stampa documenti dell'anagrafica selezionata:\n" + n));
        if (vb::Len(n) > 16) {
            f.setPointSize(8);
            bottone->setMinimumHeight(650 / 15);
        }
    }
    bottone->setFont(f);
}

void F1OPERA::aggiungiParte(QTreeWidget *griglia)
{
    Funzioni::CercaTabella(vACD, vADES, "ANAOPE");
    if (dich().AnaCod.empty())
        return;
    AggiungiRigaParte(griglia);
    SalvaOperazione();
}

void F1OPERA::rimuoviParte(QTreeWidget *griglia)
{
    QTreeWidgetItem *r = griglia->currentItem();
    if (!r) {
        MsgBox("Selezionare una anagrafica", vbOKOnly, "Elimina Anagrafiche");
        return;
    }
    const std::string domanda = "Confermi l'eliminazione dell'anagrafica \r\n \r\n" + r->text(1).toStdString()
        + "\r\n \r\nda questa operazione?";
    if (MsgBox(domanda, vbYesNo + vbDefaultButton2, "Elimina Anagrafica dall'operazione") != vbYes)
        return;
    delete r;
    SalvaOperazione();
}

void F1OPERA::stampaAllegati(int indice)
{
    const bool venditori = indice == 7 || indice == 9;
    if (venditori && vb::Trim(vOPDES->toPlainText().toStdString()).empty()) {
        Funzioni::SegnalaErrore(vOPDES, "Indicare la descrizione dell'operazione");
        return;
    }
    QTreeWidget *griglia = venditori ? IGVEN : IGCOM;
    if (!griglia->currentItem() && griglia->topLevelItemCount() > 0)
        griglia->setCurrentItem(griglia->topLevelItem(0));
    if (QTreeWidgetItem *r = griglia->currentItem()) {
        const std::string codice = r->text(3).toStdString();
        dich().CodSoggetto = codice;
        dich().AnaCod = codice;
        if (indice == 7 || indice == 8) {
            apri("F3STAMPA");
        } else {
            dich().AllegatiCod = codice;
            dich().AllegatiNome = r->text(1).toStdString();
            apri("FAllegati");
        }
    } else {
        MsgBox("Selezionare una anagrafica", vbOKOnly, "Stampa Documenti");
    }
    dich().AllegatiCod.clear();
    dich().AllegatiNome.clear();
}

void F1OPERA::cmdax_Click(int indice)
{
    try {
        dich().DataOperazione = testo(vOPDATA);
        switch (indice) {
        case 1:
        case 2:
            aggiungiParte(IGVEN);
            break;
        case 4:
        case 5:
            aggiungiParte(IGCOM);
            break;
        case 3:
            rimuoviParte(IGVEN);
            break;
        case 6:
            rimuoviParte(IGCOM);
            break;
        case 7:
        case 8:
        case 9:
        case 10:
            stampaAllegati(indice);
            break;
        default:
            break;
        }
    } catch (const std::exception &e) {
        errori::mostra(e);
    }
    dich().AllegatiCod.clear();
    dich().AllegatiNome.clear();
}

void F1OPERA::bRegistra1_Click()
{
    // The save shows the operation again as it read it back.
    SalvaOperazione();
}

void F1OPERA::PBInverti_Click()
{
    if (!SalvaOperazione())
        return;
    const std::string venditori = PartiVenditori;
    const std::string compratori = PartiCompratori;
    // Both sides read before either grid changes.
    Parti nuoviVenditori, nuoviCompratori;
    try {
        nuoviVenditori = leggiParti(compratori);
        nuoviCompratori = leggiParti(venditori);
    } catch (const std::exception &e) {
        LetturaNonRiuscita(e, "le anagrafiche dell'operazione " + testoPulito(vOPNUM), "Operazioni");
        return;
    }
    mostraParti(IGVEN, nuoviVenditori);
    mostraParti(IGCOM, nuoviCompratori);
    IGVEN->expandAll();
    IGCOM->expandAll();
    PartiVenditori = compratori;
    PartiCompratori = venditori;
}

void F1OPERA::cOMMAND6_Click()
{
    apri("FANOMO");
}

void F1OPERA::Parti_Click(QTreeWidget *griglia, int r)
{
    if (r == 0) {
        aggiungiParte(griglia);
        return;
    }
    QTreeWidgetItem *x = riga(griglia, r);
    if (rigaPrincipale(x)) {
        griglia->setCurrentItem(x);
        DidascaliaStampa(griglia == IGVEN ? cmdax[7] : cmdax[8], x->text(1).toStdString());
    }
    dich().FormAttivo = "F1OPERA";
}

void F1OPERA::Parti_DblClick(QTreeWidget *griglia, int r)
{
    QTreeWidgetItem *x = riga(griglia, r);
    if (rigaPrincipale(x)) {
        griglia->setCurrentItem(x);
        dich().AnaCod = x->text(3).toStdString();
        try {
            apri("F9ANA");
        } catch (const std::exception &e) {
            errori::mostra(e);
        }
        // No agency any longer (the dialog has told why): nothing to save.
        if (!vb::Trim(dich().CodAgenzia).empty())
            SalvaOperazione();
    }
    dich().FormAttivo = "F1OPERA";
}

QTreeWidget *F1OPERA::grigliaMenu() const
{
    if (GrigliaMenu == "V")
        return IGVEN;
    if (GrigliaMenu == "C")
        return IGCOM;
    return nullptr;
}

QMenu *F1OPERA::MenuParti(QTreeWidget *griglia, int r)
{
    QTreeWidgetItem *x = riga(griglia, r);
    if (!rigaPrincipale(x))
        return nullptr;
    griglia->setCurrentItem(x);
    const bool venditori = griglia == IGVEN;
    GrigliaMenu = venditori ? "V" : "C";
    dich().AnaCod = x->text(3).toStdString();
    dich().FormAttivo = "F1OPERA";
    const QString nome = x->text(1);
    const QString ruolo = venditori ? "Venditore" : "Compratore";
    auto *menu = new QMenu(this);
    menu->setObjectName("Popup");
    menu->setAttribute(Qt::WA_DeleteOnClose);
    AggiungiComando(menu, 901, "Aggiungi " + ruolo);
    AggiungiComando(menu, 902, "Elimina " + nome);
    AggiungiComando(menu, 903, "ALLEGATI di " + nome);
    AggiungiComando(menu, 904, "Stampa DOCUMENTI di " + nome, true);
    AggiungiComando(menu, 916, "COMPRIMI tutte le anagrafiche", true);
    AggiungiComando(menu, 915, "ESPANDI tutte le anagrafiche ");
    // A pop-up command goes through the main window's dispatcher, which
    // sends it to this window's AzioniPopMnu while FormAttivo is "F1OPERA";
    // without a main window it comes here directly.
    connect(menu, &QMenu::triggered, this, [this](QAction *a) {
        if (auto *p = FinestraPrincipale::istanza()) {
            p->ComandoScelto(a);
            return;
        }
        try {
            AzioniPopMnu(IdComando(a));
        } catch (const std::exception &e) {
            errori::mostra(e);
        }
    });
    return menu;
}

void F1OPERA::AzioniPopMnu(int cosa)
{
    QTreeWidget *g = grigliaMenu();
    if (!g)
        return;
    const bool v = g == IGVEN;
    switch (cosa) {
    case 901:
        cmdax_Click(v ? 1 : 4);
        break;
    case 902:
        cmdax_Click(v ? 3 : 6);
        break;
    case 903:
        cmdax_Click(v ? 9 : 10);
        break;
    case 904:
        cmdax_Click(v ? 7 : 8);
        break;
    case 916:
        g->collapseAll();
        break;
    case 915:
        g->expandAll();
        break;
    default:
        break;
    }
}

} // namespace vel
