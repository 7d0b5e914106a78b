// The customer anomaly-indicator check list.
#include "customers/fanomc.h"

#include "common/dichiarazioni.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QVBoxLayout>

#include <algorithm>

namespace vel {

namespace {

// The seven captions in order; entry i-1 becomes the caption of Check[i], so the order of this
// array fixes which number each box carries.
const char *const kIndicatori[7] = {
    "1. Il cliente fornisce informazioni palesemente inesatte, incomplete ovvero false ",
    "2. Il cliente si mostra riluttante a fornire ovvero rifiuta di fornire informazioni",
    "3. Il cliente mostra un'inusuale familiarità con i presidi previsti dalla normativa",
    "4. Il cliente dimostra di non avere adeguata conoscenza della natura, dell'oggetto o dello scopo "
    "dell'operazione richiesta",
    "5. Il cliente richiede prestazioni tese a dissimulare l'origine illecita di capitali ed è noto per essere "
    "stato sottoposto a procedimento penale o a provvedimenti di sequestro",
    "6. Il cliente è censito, è notoriamente contiguo (ad esempio, familiare, convivente o associato) a soggetti "
    "censiti ovvero richiede di effettuare operazioni con soggetti censiti nelle liste delle persone o degli enti "
    "coinvolti nel finanziamento del terrorismo.",
    "7. Il cliente opera in Stati diversi dai paesi terzi con regime equivalente",
};

// A check box whose caption wraps onto further lines instead of widening
// the window.
class CasellaACapo : public QCheckBox {
public:
    // A preferred policy that reports height-for-width lets the vertical layout give each box as
    // many lines as its caption needs at the width it receives.
    explicit CasellaACapo(const QString &testo) : QCheckBox(testo)
    {
        QSizePolicy p(QSizePolicy::Preferred, QSizePolicy::Preferred);
        p.setHeightForWidth(true);
        setSizePolicy(p);
    }

    bool hasHeightForWidth() const override { return true; }
    // Measures the caption wrapped in the width left after the indicator and its spacing (never
    // less than 1 pixel) inside a very tall rectangle, so the wrap is never cut short; the height
    // is the taller of text and indicator, plus 4 pixels.
    int heightForWidth(int larghezza) const override
    {
        const QRect r = fontMetrics().boundingRect(QRect(0, 0, std::max(1, larghezza - rientro()), 100000),
                                                   Qt::TextWordWrap, text());
        return std::max(r.height(), indicatore().height()) + 4;
    }
    QSize sizeHint() const override
    {
        // The preferred width is the caption on one line plus the indent and 4 pixels, capped at
        // 700; a caption measuring 1000 pixels asks for 700 and for the height that wrapping it at
        // 700 needs.
        const int larghezza = std::min(fontMetrics().horizontalAdvance(text()) + rientro() + 4, 700);
        return {larghezza, heightForWidth(larghezza)};
    }
    QSize minimumSizeHint() const override
    {
        // The minimum width is 24 'M' characters plus the indent, so the layout cannot squeeze a
        // caption narrower than that.
        const int larghezza = fontMetrics().horizontalAdvance(QString(24, 'M')) + rientro();
        return {larghezza, heightForWidth(larghezza)};
    }

protected:
    // A click anywhere in the widget, including the wrapped caption lines, toggles the box; the
    // base class would test only its own single-line area.
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }
    // Paints the style's indicator, then wraps and draws the caption itself, because the base
    // painting lays the text out on one line; the text is cleared from the option so the style
    // does not draw it a second time.
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter p(this);
        QStyleOptionButton o;
        initStyleOption(&o);
        o.text.clear();
        QStyleOptionButton segno = o;
        segno.rect = indicatore();
        // Lowered 2 pixels to match the 2-pixel top offset of the text zone, so the box lines up
        // with the first line of text.
        segno.rect.moveTop(2);
        p.drawPrimitive(QStyle::PE_IndicatorCheckBox, segno);
        const QRect zona = rect().adjusted(rientro(), 2, 0, 0);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(zona, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text());
        if (hasFocus()) {
            QStyleOptionFocusRect f;
            f.initFrom(this);
            f.rect = zona.adjusted(-2, -1, 0, 0);
            p.drawPrimitive(QStyle::PE_FrameFocusRect, f);
        }
    }

private:
    // The size of the style's check indicator placed at the origin; painting, the indent and the
    // minimum height all derive from it.
    QRect indicatore() const
    {
        QStyleOptionButton o;
        o.initFrom(this);
        return QRect(0, 0, style()->pixelMetric(QStyle::PM_IndicatorWidth, &o, this),
                     style()->pixelMetric(QStyle::PM_IndicatorHeight, &o, this));
    }
    // The left indent of the caption: indicator width plus the style's label spacing.
    int rientro() const
    {
        return indicatore().width() + style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, this);
    }
};

// Joins the names into one text, each indented by four spaces and ended by CR LF; an empty list
// gives an empty text.
QString elenco(std::initializer_list<const char *> righe)
{
    QString s;
    for (const char *r : righe)
        s += "    " + QString::fromUtf8(r) + "\r\n";
    return s;
}

} // namespace

FANOMC::FANOMC(QWidget *parent) : QDialog(parent)
{
    setObjectName("FANOMC");
    setWindowTitle("Check List INDICATORI DI ANOMALIA (Cliente)");
    // The design size divided by 15, the same division F9ANA uses for its own design size.
    resize(11880 / 15, 9285 / 15);
    setStyleSheet("QDialog, QCheckBox, QLabel { background-color: #E0E0E0; }");
    QFont f("Tahoma");
    f.setPointSizeF(8.25);
    setFont(f);

    auto *l = new QVBoxLayout(this);
    auto *testa = new QHBoxLayout;
    testa->addWidget(new QLabel("Cliente:"));
    NomeCli = new QLineEdit;
    NomeCli->setObjectName("NomeCli");
    NomeCli->setAlignment(Qt::AlignCenter);
    QFont fn("Tahoma");
    fn.setPointSizeF(14.25);
    fn.setBold(true);
    NomeCli->setFont(fn);
    NomeCli->setStyleSheet("background-color: #FFFFC0;");
    testa->addWidget(NomeCli);
    l->addLayout(testa);

    auto *titolo = new QLabel(QString::fromUtf8(
        "Indicatori generali di anomalia connessi all'identità o all'atteggiamento del cliente."));
    titolo->setAlignment(Qt::AlignCenter);
    QFont ft("Tahoma");
    ft.setPointSizeF(11.25);
    ft.setBold(true);
    titolo->setFont(ft);
    l->addWidget(titolo);

    QFont fc("Tahoma");
    fc.setPointSize(9);
    // Filled from index 1 to 7 only, so Check[0] stays null and any loop over Check must start at
    // 1.
    for (int i = 1; i <= 7; ++i) {
        Check[i] = new CasellaACapo(QString::fromUtf8(kIndicatori[i - 1]));
        Check[i]->setObjectName(QString("Check%1").arg(i));
        Check[i]->setFont(fc);
        l->addWidget(Check[i]);
    }

    auto *paesi = new QLabel("PAESI TERZI EQUIVALENTI");
    paesi->setAlignment(Qt::AlignCenter);
    paesi->setStyleSheet("background-color: #FFFF80;");
    l->addWidget(paesi);
    auto *decreto = new QLabel("Decreto del Ministero dell'Economia e Finanze del 28 settembre 2011");
    decreto->setAlignment(Qt::AlignCenter);
    l->addWidget(decreto);

    auto *testi = new QHBoxLayout;
    Text1 = new QPlainTextEdit;
    Text1->setObjectName("Text1");
    Text1->setPlainText(elenco({"Australia", "Brasile", "Canada", "Hong Kong", "India", "Giappone",
                                "Repubblica di Corea", "Messico", "Federazione Russa", "Singapore",
                                "Stati Uniti d'America", "Repubblica del Sudafrica", "Svizzera"}));
    Text2 = new QPlainTextEdit;
    Text2->setObjectName("Text2");
    Text2->setPlainText(elenco({"Mayotte", "Nuova Caledonia", "Polinesia Francese", "Saint-Pierre e Miquelon",
                                "Wallis e Futuna", "Aruba", "Curacao", "Sint Maarten", "Bonaire", "Sint Eustatius",
                                "Saba "}));
    // Tab moves on to the next control, as in every other box.
    Text1->setTabChangesFocus(true);
    Text2->setTabChangesFocus(true);
    testi->addWidget(Text1);
    testi->addWidget(Text2);
    l->addLayout(testi);

    auto *piede = new QHBoxLayout;
    piede->addStretch();
    CmdHelp = new QPushButton("?");
    CmdHelp->setObjectName("CmdHelp");
    // Laid out but hidden, and nothing is connected to it.
    CmdHelp->setVisible(false);
    CmdChiudi = new QPushButton("Chiudi");
    CmdChiudi->setObjectName("CmdChiudi");
    piede->addWidget(CmdHelp);
    piede->addWidget(CmdChiudi);
    l->addLayout(piede);
    connect(CmdChiudi, &QPushButton::clicked, this, [this] { CmdChiudi_Click(); });

    // The name is read once while the dialog is built; a later change to dich().NomeCliente does
    // not reach an open dialog.
    NomeCli->setText(QString::fromStdString(dich().NomeCliente));
}

void FANOMC::CmdChiudi_Click() { close(); }

void FANOMC::showEvent(QShowEvent *event)
{
    // On each show, moves the dialog to half of the spare width and height of its screen, or of
    // the primary screen when it has none yet; with no screen at all, its position is left as it
    // is.
    if (const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen()) {
        const QRect r = s->geometry();
        move((r.width() - width()) / 2, (r.height() - height()) / 2);
    }
    QDialog::showEvent(event);
}

} // namespace vel
