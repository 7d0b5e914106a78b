// The list-printing window.
#include "printing/fstampa.h"

#include "common/dichiarazioni.h"
#include "common/errori.h"
#include "mainwindow/comandi.h"
#include "mainwindow/finestre.h"
#include "platform/clock.h"
#include "platform/db/database.h"
#include "platform/formats.h"
#include "platform/messagebox.h"
#include "printing/impaginatore_elenco.h"

#include <QAction>
#include <QHeaderView>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QEvent>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace vel {

namespace {

FStampa::Dialoghi &dialoghi()
{
    static FStampa::Dialoghi d;
    return d;
}

bool impostaPaginaReale(QWidget *parent, QPrinter &stampante)
{
    QPageSetupDialog d(&stampante, parent);
    return d.exec() == QDialog::Accepted;
}

bool stampaReale(QWidget *parent, QPrinter &stampante)
{
    QPrintDialog d(&stampante, parent);
    return d.exec() == QDialog::Accepted;
}

void anteprimaReale(QWidget *parent, QPrinter &stampante, const std::function<void(QPrinter *)> &disegna)
{
    QPrintPreviewDialog d(&stampante, parent);
    d.setWindowTitle(QString::fromUtf8(FStampa::TitoloFinestra));
    QObject::connect(&d, &QPrintPreviewDialog::paintRequested, &d, [&disegna](QPrinter *p) { disegna(p); });
    d.exec();
}

QFont carattereRiga(const elenco::Riga &r)
{
    QFont f(QStringLiteral("Tahoma"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(r.punti);
    f.setItalic(r.corsivo);
    return f;
}

} // namespace

void FStampa::impostaDialoghi(Dialoghi d)
{
    dialoghi() = std::move(d);
}

FStampa::FStampa(QWidget *parent) : QDialog(parent), stampante_(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setObjectName("FStampa");
    setWindowTitle(QString::fromUtf8(TitoloFinestra));
    setModal(true);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(true);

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
    RepC->viewport()->installEventFilter(this);

    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(CB);
    l->addWidget(RepC, 1);
    resize(15510 / 15, 9315 / 15);

    // The window's load.
    try {
        CreaBarra();
        data_ = fmt::dataItaliana(Clock::today());
        Lista();
    } catch (const std::exception &e) {
        MsgBox(std::string("Errore stampa: ") + e.what(), vbOKOnly);
        // What was read before the failure is not shown.
        elenco_.righe.clear();
    }
    mostra();
}

FStampa::~FStampa() = default;

void FStampa::CreaBarra()
{
    QFont f = CB->font();
    f.setPointSize(10);
    CB->setFont(f);
    CB->setIconSize(QSize(24, 24));
    CB->setMovable(false);
    QAction *pagina = AggiungiComando(CB, 301, QStringLiteral("Imposta Pagina di Stampa"), true, {}, StileIconaTesto);
    pagina->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    QAction *stampa = AggiungiComando(CB, 303, QStringLiteral("Stampa"), false, {}, StileIconaTesto);
    stampa->setIcon(IconaComando(704));
    connect(CB, &QToolBar::actionTriggered, this, [this](QAction *a) { CB_Execute(IdComando(a)); });
}

void FStampa::Lista()
{
    Dichiarazioni &d = dich();
    const elenco::Archivio archivio = elenco::archivioDi(d.FormAttivo);
    elenco_ = elenco::intestazione(archivio, d.RagAgenzia);
    if (archivio == elenco::Archivio::Nessuno)
        return;
    setWindowTitle(QString::fromStdString(elenco_.titolo));
    d.StrSqlStampa = elenco_.sql;
    if (!d.Conn)
        throw ErroreNumerato(91, "Nessun archivio aperto.");
    elenco::riempi(elenco_, connessione(), d.CodAgenzia);
}

void FStampa::mostra()
{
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
    RepC->addTopLevelItems(voci);
    for (std::size_t c = 0; c < elenco_.colonne.size(); ++c)
        if (elenco_.colonne[c].aDestra)
            RepC->headerItem()->setTextAlignment(static_cast<int>(c), Qt::AlignRight | Qt::AlignVCenter);
    larghezzeColonne();
}

void FStampa::larghezzeColonne()
{
    int somma = 0;
    for (const elenco::Colonna &c : elenco_.colonne)
        somma += c.larghezza;
    if (somma <= 0)
        return;
    const int spazio = RepC->viewport()->width();
    for (std::size_t c = 0; c < elenco_.colonne.size(); ++c)
        RepC->setColumnWidth(static_cast<int>(c), spazio * elenco_.colonne[c].larghezza / somma);
}

bool FStampa::eventFilter(QObject *oggetto, QEvent *evento)
{
    // The columns share the report's width whenever it changes.
    if (oggetto == RepC->viewport() && evento->type() == QEvent::Resize)
        larghezzeColonne();
    return QDialog::eventFilter(oggetto, evento);
}

void FStampa::CB_Execute(int id)
{
    try {
        const Dialoghi &d = dialoghi();
        switch (id) {
        case 301:
            d.impostaPagina ? d.impostaPagina(this, *stampante_) : impostaPaginaReale(this, *stampante_);
            break;
        case 302: {
            auto disegna = [this](QPrinter *p) { elenco::stampa(elenco_, *p, data_); };
            d.anteprima ? d.anteprima(this, *stampante_, disegna) : anteprimaReale(this, *stampante_, disegna);
            break;
        }
        case 303:
            if (d.stampa ? d.stampa(this, *stampante_) : stampaReale(this, *stampante_))
                pagine_ = elenco::stampa(elenco_, *stampante_, data_);
            break;
        default:
            break;
        }
    } catch (const std::exception &e) {
        errori::mostra(e);
    }
}

void RegistraFinestreStampaElenco()
{
    WindowRegistry::registerDialogDefault("FStampa", [](QWidget *parent) {
        FStampa f(parent);
        f.exec();
    });
}

} // namespace vel
