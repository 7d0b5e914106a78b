/*
 * Shows the operation anomaly-indicator checklist: a titled grey dialog with three tabs of
 * word-wrapped check boxes, laid out from the kIndicatori table. The table's twip indents become
 * pixels at 15 twips per pixel. CasellaAnomalia draws its own box and wrapped text and reports its
 * height for a given width, so each tab's layout gives long texts taller rows. Mostra keeps one
 * non-modal dialog through a shared QPointer that empties when that dialog is deleted on close.
 * ApriModale instead runs a separate local dialog with exec, and aperta returns the non-modal one
 * or null.
 */
#include "operations/fanomo.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vel {

namespace {

// One check box of the list: its tab, its objectName, its indent and its text.
struct Indicatore {
    // Must stay within 1..3, because the constructor adds the box to schede[scheda - 1].
    int scheda;        // 1..3
    const char *nome;  // objectName
    // Divided by kTwipPerPixel for the spacing before the box: 120, 240, 480 and 600 give 8, 16,
    // 32 and 40 px.
    int sinistra;      // left edge in twips within the tab
    const char *testo;
};

// Rows are added in table order, so this order, not the objectName numbering, is the order shown
// within each tab.
const Indicatore kIndicatori[] = {
    {1, "Check1", 240, "8. Richiesta di prestazioni o effettuazione di operazioni aventi oggetto ovvero scopo non compatibile con il profilo economico-patrimoniale"},
    {1, "Check2", 480, "8.1. Operazioni che comportano l'impiego di disponibilità che appaiono del tutto sproporzionate "},
    {1, "Check3", 480, "8.2. Operazioni richieste da organismi non lucrativi per finalità non compatibili"},
    {1, "Check4", 480, "8.3. Operazioni, specie se effettuate in contanti, disposte da più clienti recanti lo stesso indirizzo"},
    {1, "Check5", 240, "9. Richiesta di prestazioni o di operazioni con modalità inusuali e palesemente ingiustificate rispetto al normale svolgimento dell'attività."},
    {1, "Check6", 480, "9.1. Frequente rilascio di deleghe o procure al fine di evitare contatti diretti con l'operatore."},
    {1, "Check7", 480, "9.2. Frequente richiesta di prestazioni per conto di un soggetto terzo in assenza di ragionevoli motivi l"},
    {1, "Check8", 480, "9.3. Ricorso a caselle postali o a indirizzi postali diversi dal domicilio fiscale o professionale"},
    {1, "Check9", 480, "9.4. Ripetuta chiusura e riapertura del conto gioco con prelievo sistematico delle somme in giacenza."},
    {1, "Check10", 480, "9.5. Estinzione anticipata e inaspettata, in misura totale o parziale, dell'obbligazione da parte del cliente."},
    {1, "Check11", 480, "9.6. Richiesta di prestazione a un operatore dislocato in località distante dalla zona di residenza o dalla sede effettiva dell'attività del cliente"},
    {1, "Check12", 240, "10. Richiesta di prestazioni o operazioni con configurazione illogica, specie se economicamente o finanziariamente svantaggiose per il cliente. "},
    {1, "Check13", 480, "10.1 Richiesta di modificare le condizioni e le modalità di svolgimento della prestazione, specie se comportano ulteriori oneri "},
    {1, "Check14", 480, "10.2 Richiesta di effettuare operazioni con modalità eccessivamente complesse o involute "},
    {1, "Check15", 480, "10.3 Acquisto di beni di pregio a un prezzo molto superiore al valore di mercato o di stima degli stessi, specie se effettuato per contanti."},
    {1, "Check16", 480, "10.4. Richiesta di concludere l'operazione in fretta e a prescindere da qualsiasi valutazione attinente al prezzo."},
    {2, "Check17", 240, "11. Proposta di regolare i pagamenti mediante strumenti incoerenti rispetto alle ordinarie prassi di mercato,"},
    {2, "Check18", 480, "11.1. Ricorso ripetuto o per importi rilevanti al contante, a libretti di deposito al portatore, a valuta estera o all'oro."},
    {2, "Check19", 480, "11.2. Consistente acconto in contanti e saldo avvalendosi di un intermediario situato in Stati diversi dai paesi terzi con regime equivalente "},
    {2, "Check20", 480, "11.3. Utilizzo di banconote in tagli inusuali, di banconote impacchettate o arrotolate in modo inusuale ovvero di banconote molto logore."},
    {2, "Check21", 480, "11.4. Frequente utilizzo di strumenti di moneta elettronica, specie non nominativa, per importi complessivamente rilevanti."},
    {2, "Check22", 240, "12. Richiesta, in assenza di ragionevoli motivi, di modificare le modalità di pagamento già convenute,"},
    {2, "Check25", 480, "12.1. Richiesta di accredito delle vincite su conti sempre diversi. "},
    {2, "Check24", 480, "12.2. Improvviso e ingiustificato intervento di un terzo a copertura dell'esposizione di un cliente con il pagamento in un'unica soluzione"},
    {2, "Check23", 240, "13. Proposta di regolare  i pagamenti con modalità tali da suscitare il dubbio che si intenda frazionare il valore economico dell'operazione"},
    {2, "Check26", 240, "14. Proposta di regolare i pagamenti mediante mezzi provenienti, a diverso titolo, da soggetti estranei al rapporto negoziale"},
    {2, "Check27", 600, "14.1. Utilizzo della stessa carta di credito o del medesimo conto corrente per ricaricare o prelevare da conti gioco diversi"},
    {3, "Check28", 120, "31. Richiesta di effettuare investimenti in beni immobili per importi incoerenti con il profilo economico-patrimoniale del cliente o del gruppo societario di appartenenza, ovvero in assenza di qualsivoglia legame con lo Stato in cui si trovano gli immobili, specie se il cliente è una persona politicamente esposta ai sensi dell'articolo 1 dell'Allegato tecnico al decreto legislativo 21 novembre 2007, n. 231."},
    {3, "Check29", 120, "32. Ripetuto ricorso a contratti a favore di terzo, contratti per persona da nominare o ad intestazioni fiduciarie, aventi ad oggetto diritti su beni immobili."},
    {3, "Check30", 120, "33. Richiesta di acquisto o vendita di beni immobili in contanti, soprattutto se per importi molto rilevanti."},
    {3, "Check31", 120, "34. Rifiuto di, o riluttanza a, fornire indicazioni precise delle modalità di pagamento del corrispettivo di un acquisto o una vendita immobiliare. "},
    {3, "Check32", 120, "35. Acquisto o vendita di un bene immobile ad un prezzo molto superiore al suo valore di mercato."},
    {3, "Check33", 120, "36. Acquisto di un bene immobile senza disporre di, né acquisire, adeguate informazioni sulla localizzazione o sullo stato dello stesso, ovvero sull'equità delle condizioni contrattuali."},
    {3, "Check34", 120, "37. Acquisto e successiva vendita di uno o più immobili in un ristretto arco di tempo, ovvero vendita e successivo acquisto, soprattutto se la seconda transazione è effettuata per importi molto differenti rispetto alla transazione iniziale."},
};

// Tab titles; index i is the tab that holds rows with scheda i + 1.
const char *const kSchede[] = {"Esecuzione delle operazioni", "Mezzi di pagamento utilizzati",
                               "Specifici x Affari in mediazione immobiliare"};

// Converts the twip sizes here to pixels, e.g. 14040 × 8820 twips become 936 × 588 px.
constexpr int kTwipPerPixel = 15;

// A function-local static, so Mostra and aperta share one pointer; QPointer reads null once the
// dialog it tracks is destroyed.
QPointer<FANOMO> &finestraAperta()
{
    static QPointer<FANOMO> f;
    return f;
}

} // namespace

// ---- CasellaAnomalia ---------------------------------------------------------------

CasellaAnomalia::CasellaAnomalia(const QString &testo, QWidget *parent) : QCheckBox(testo, parent)
{
    // Height-for-width lets the layout ask heightForWidth, so a box whose text wraps gets a taller
    // row.
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

// Where the text starts: indicator width plus label spacing, used both to measure in
// heightForWidth and to draw in paintEvent.
int CasellaAnomalia::larghezzaIndicatore() const
{
    QStyleOptionButton o;
    o.initFrom(this);
    return style()->pixelMetric(QStyle::PM_IndicatorWidth, &o, this)
        + style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &o, this);
}

int CasellaAnomalia::heightForWidth(int larghezza) const
{
    // Measures the text wrapped at the box width less the indicator, never narrower than 50 px;
    // the 10000 px height leaves room for any number of lines.
    const QRect r = fontMetrics().boundingRect(QRect(0, 0, std::max(larghezza - larghezzaIndicatore(), 50), 10000),
                                               Qt::TextWordWrap, text());
    // At least one ordinary check box line tall, plus 2 px because the text is drawn from y = 1.
    return std::max(r.height(), QCheckBox::sizeHint().height()) + 2;
}

QSize CasellaAnomalia::sizeHint() const
{
    // The preferred size assumes 800 px of width, with the height of the text wrapped at that
    // width.
    const int w = 800;
    return {w, heightForWidth(w)};
}

// Allows the layout to narrow the box down to 200 px and one line, relying on heightForWidth for
// the wrapped height.
QSize CasellaAnomalia::minimumSizeHint() const { return {200, QCheckBox::sizeHint().height()}; }

// The style draws only the empty-text box; the text is then drawn here with word wrap beside it.
void CasellaAnomalia::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QStyleOptionButton o;
    initStyleOption(&o);
    o.text.clear();
    // The indicator sits at the top left, one line tall, so it lines up with the first line of
    // text.
    o.rect = QRect(0, 0, style()->pixelMetric(QStyle::PM_IndicatorWidth, &o, this), QCheckBox::sizeHint().height());
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &o, &p, this);
    const int x = larghezzaIndicatore();
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QRect(x, 1, width() - x, height() - 1), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text());
}

// ---- FANOMO ------------------------------------------------------------------------

FANOMO::FANOMO(QWidget *parent) : QDialog(parent)
{
    setObjectName("FANOMO");
    // Deleting on close empties the QPointer in finestraAperta, so the next Mostra builds a new
    // dialog.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Check List INDICATORI DI ANOMALIA (Operazione)");
    resize(14040 / kTwipPerPixel, 8820 / kTwipPerPixel);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xE0, 0xE0, 0xE0));
    setPalette(pal);
    setAutoFillBackground(true);
    QFont f(QStringLiteral("Tahoma"), 9);
    setFont(f);

    auto *layout = new QVBoxLayout(this);
    auto *titolo = new QLabel("Indicatori generali di anomalia connessi alle operazioni", this);
    titolo->setObjectName("Label1");
    titolo->setAlignment(Qt::AlignCenter);
    QFont ft(QStringLiteral("Tahoma"));
    ft.setPointSizeF(14.25);
    ft.setBold(true);
    titolo->setFont(ft);
    layout->addWidget(titolo);

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName("SSTab1");
    QVBoxLayout *schede[3];
    for (int i = 0; i < 3; ++i) {
        // Each tab scrolls; widgetResizable makes the page follow the area's width, so the boxes
        // wrap at the visible width.
        auto *area = new QScrollArea(SSTab1);
        area->setWidgetResizable(true);
        auto *pagina = new QWidget(area);
        pagina->setAutoFillBackground(true);
        // The page gets the same grey palette, filled, so tabs match the dialog background.
        pagina->setPalette(pal);
        schede[i] = new QVBoxLayout(pagina);
        area->setWidget(pagina);
        SSTab1->addTab(area, QString::fromUtf8(kSchede[i]));
    }
    for (const Indicatore &ind : kIndicatori) {
        // Created without a parent; adding the row layout to the page's layout reparents the box
        // to the page.
        auto *c = new CasellaAnomalia(QString::fromUtf8(ind.testo));
        c->setObjectName(QString::fromLatin1(ind.nome));
        c->setContentsMargins(0, 0, 0, 0);
        auto *riga = new QHBoxLayout();
        riga->addSpacing(ind.sinistra / kTwipPerPixel);
        // Stretch 1 gives the box all the width left after the indent.
        riga->addWidget(c, 1);
        schede[ind.scheda - 1]->addLayout(riga);
    }
    // A trailing stretch keeps the boxes packed at the top of each tab.
    for (QVBoxLayout *s : schede)
        s->addStretch(1);
    layout->addWidget(SSTab1, 1);

    auto *bottoni = new QHBoxLayout();
    bottoni->addStretch(1);
    CmdHelp = new QPushButton("?", this);
    CmdHelp->setObjectName("CmdHelp");
    CmdHelp->setVisible(false);
    bottoni->addWidget(CmdHelp);
    CmdChiudi = new QPushButton("Chiudi", this);
    CmdChiudi->setObjectName("CmdChiudi");
    bottoni->addWidget(CmdChiudi);
    layout->addLayout(bottoni);
    // Closing deletes the non-modal dialog; for the dialog of ApriModale it ends exec.
    connect(CmdChiudi, &QPushButton::clicked, this, &QDialog::close);

    // Centred on the screen.
    if (QScreen *s = QApplication::primaryScreen()) {
        // Centred on the primary screen: on a 1920 × 1080 screen at (0, 0) the 936 × 588 dialog
        // moves to (492, 246).
        const QRect g = s->geometry();
        move(g.x() + (g.width() - width()) / 2, g.y() + (g.height() - height()) / 2);
    }
}

FANOMO::~FANOMO() = default;

FANOMO *FANOMO::Mostra(QWidget *parent)
{
    QPointer<FANOMO> &f = finestraAperta();
    // Builds a dialog only when none is open; otherwise the open one is shown and brought to the
    // front, keeping its ticks.
    if (!f) {
        f = new FANOMO(parent);
        // Non-modal, so the rest of the application stays usable while the list is open.
        f->setModal(false);
    }
    f->show();
    f->raise();
    f->activateWindow();
    return f;
}

void FANOMO::ApriModale(QWidget *parent)
{
    // A local dialog, independent of the one Mostra keeps; exec blocks until it is closed.
    FANOMO f(parent);
    // Deleting on close must be off here, since the dialog lives on the stack and is destroyed
    // when this function returns.
    f.setAttribute(Qt::WA_DeleteOnClose, false);
    f.exec();
}

// Only the dialog opened by Mostra is tracked; null when none is open, and a dialog run by
// ApriModale is never returned.
FANOMO *FANOMO::aperta() { return finestraAperta(); }

} // namespace vel
