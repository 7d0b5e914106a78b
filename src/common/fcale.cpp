// The calendar FCale and Funzioni::ScegliData.
#include "common/fcale.h"

#include "common/cform.h"
#include "common/controlli.h"
#include "common/osserva.h"
#include "platform/clock.h"
#include "platform/formats.h"
#include "platform/messagebox.h"

#include <QCloseEvent>
#include <QDate>
#include <QEvent>
#include <QFont>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>

namespace vel {

namespace {

// The scroll bar range and both month arrows stop at these years: Command2 does nothing on January
// 1500, and Command3 does nothing on December 2500.
constexpr int kAnnoMinimo = 1500;
constexpr int kAnnoMassimo = 2500;

// Positions in pixels (twips / 15). The day cells are 378 twips apart.
constexpr int kPasso = 25;
// A cell is wide enough for two digits in the bold face (3 pixels more on
// its left than the 18 of the drawing; its right edge, where the number
// stands, is where it was).
constexpr int kCellaX = 11;       // left of column 0
constexpr int kCellaY = 58;       // top of row 0
constexpr int kCellaL = 21;       // cell width
constexpr int kCellaA = 19;       // cell height
// The frame stands 100 twips left of and 50 twips above a cell as drawn
// (18 pixels wide).
constexpr int kCorniceDx = 7 - (kCellaL - 18);
// Traced for cell 0 at (11, 58): the horizontal offset is 7 - 3 = 4, so the 25-pixel frame goes to
// (7, 55). It ends at x 32, the cell's right edge (11 + 21), and at y 80, three pixels below the
// cell's bottom (58 + 19 = 77).
constexpr int kCorniceDy = 3;
constexpr int kCorniceLato = 25;

// The names are loaded in this order into lstMESI, so a list row is the month minus one (row 0 is
// January).
const char *const kMesi[12] = {"Gennaio", "Febbraio", "Marzo",     "Aprile",  "Maggio",   "Giugno",
                               "Luglio",  "Agosto",   "Settembre", "Ottobre", "Novembre", "Dicembre"};
// The column headings run Monday to Sunday, the same order as primoGiorno_, which counts from
// Monday as 0.
const char *const kIniziali[7] = {"L", "M", "M", "G", "V", "S", "D"};

// The hook is a function-local static, so it exists on first use; while it holds an empty
// std::function, ScegliData opens the real calendar.
Funzioni::RispostaCalendario &rispostaCalendario()
{
    static Funzioni::RispostaCalendario risposta;
    return risposta;
}

using controlli::tahoma;

// The arrow buttons never take focus and are never auto-default, so Return and Space go to the
// dialog's keyPressEvent rather than pressing a button.
QPushButton *freccia(QWidget *parent, const char *nome, const QString &testo, const QString &suggerimento)
{
    auto *b = new QPushButton(testo, parent);
    b->setObjectName(nome);
    b->setToolTip(suggerimento);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    return b;
}

// Boxed, centred bold label for the month and year readouts; their mouse releases are handled in
// eventFilter.
QLabel *etichettaBordata(QWidget *parent, const char *nome)
{
    auto *l = new QLabel(parent);
    l->setObjectName(nome);
    l->setAlignment(Qt::AlignCenter);
    l->setFrameShape(QFrame::Box);
    l->setFont(tahoma(9, true));
    return l;
}

} // namespace

// The dialog is modal and fixed in size; its width is set again further down, once the title's
// width is known.
FCale::FCale(QWidget *parent) : QDialog(parent)
{
    setObjectName("FCale");
    setWindowTitle("Seleziona una data");
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
    setFont(tahoma(7.5, true));

    // pctCAL holds every control and takes the keyboard focus. Its height, 58 + 6*25 + 24 = 232,
    // leaves room for six rows of cells and Label1 beneath them.
    pctCAL = new QFrame(this);
    pctCAL->setObjectName("pctCAL");
    pctCAL->setFocusPolicy(Qt::StrongFocus);
    pctCAL->setGeometry(0, 0, 203, kCellaY + 6 * kPasso + 24);

    Command2 = freccia(pctCAL, "Command2", QString::fromUtf8("\u25C0"), "Decrementa Mesi ");
    Command2->setGeometry(6, 6, 20, 22);
    lblMESE = etichettaBordata(pctCAL, "lblMESE");
    lblMESE->setGeometry(28, 6, 72, 22);
    cmdMESI = freccia(pctCAL, "cmdMESI", QString::fromUtf8("\u25BC"), "Lista Mesi ");
    cmdMESI->setGeometry(101, 6, 16, 22);
    lblANNO = etichettaBordata(pctCAL, "lblANNO");
    lblANNO->setToolTip("Riporta all'Anno Corrente");
    lblANNO->setGeometry(120, 6, 40, 22);
    VScroll1 = new QScrollBar(Qt::Vertical, pctCAL);
    VScroll1->setObjectName("VScroll1");
    VScroll1->setFocusPolicy(Qt::NoFocus);
    // The year is the negated position, so that the upper arrow raises it:
    // 2500 at the top, 1500 at the bottom.
    VScroll1->setRange(-kAnnoMassimo, -kAnnoMinimo);
    // Step and page step are both 1, so each arrow or trough click on the bar moves exactly one
    // year.
    VScroll1->setSingleStep(1);
    VScroll1->setPageStep(1);
    VScroll1->setGeometry(161, 6, 14, 22);
    Command3 = freccia(pctCAL, "Command3", QString::fromUtf8("\u25B6"), "Incrementa Mesi ");
    Command3->setGeometry(177, 6, 20, 22);

    // Each heading sits above its column at x = 11 + 25*i and is right-aligned like the day
    // numbers under it.
    for (int i = 0; i < 7; ++i) {
        auto *l = new QLabel(QString::fromLatin1(kIniziali[i]), pctCAL);
        l->setObjectName(QStringLiteral("GL(%1)").arg(i));
        l->setFont(tahoma(9, true));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setGeometry(kCellaX + i * kPasso, 34, kCellaL, 18);
        GL[i] = l;
    }

    // The red frame lets mouse events pass through, so a click on a framed cell still reaches the
    // cell underneath.
    Shape1 = new QFrame(pctCAL);
    Shape1->setObjectName("Shape1");
    Shape1->setAttribute(Qt::WA_TransparentForMouseEvents);
    Shape1->setStyleSheet(QStringLiteral("QFrame#Shape1 { border: 2px solid rgb(192, 0, 0); background: transparent; }"));
    Shape1->resize(kCorniceLato, kCorniceLato);

    // There are 37 cells because a 31-day month starting on Sunday (primoGiorno_ 6) ends at index
    // 36. Cell i sits at row i/7, column i%7; for example, cell 9 is at (11 + 2*25, 58 + 25) =
    // (61, 83).
    for (int i = 0; i < 37; ++i) {
        auto *g = new QLabel(pctCAL);
        g->setObjectName(QStringLiteral("G(%1)").arg(i));
        g->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        g->setAutoFillBackground(true);
        g->setGeometry(kCellaX + (i % 7) * kPasso, kCellaY + (i / 7) * kPasso, kCellaL, kCellaA);
        // The cell is registered with this dialog; eventFilter recognises it by comparing pointers
        // against G.
        osserva(g, this);
        G[i] = g;
    }
    // The cells are created after Shape1 and would stack above it, so it is raised to draw the
    // frame over them.
    Shape1->raise();

    Label1 = new QLabel("Scegli con doppio click", pctCAL);
    Label1->setObjectName("Label1");
    Label1->setGeometry(kCellaX, kCellaY + 6 * kPasso, 7 * kPasso, 18);

    // The month list is hidden until cmdMESI or lblMESE toggles it. It opens over the grid from y
    // 30 and is 158 pixels tall.
    lstMESI = new QListWidget(pctCAL);
    lstMESI->setObjectName("lstMESI");
    lstMESI->setFocusPolicy(Qt::NoFocus);
    lstMESI->setGeometry(28, 30, 89, 2370 / 15);
    impostaSfondo(lstMESI, coloreFuoco());
    lstMESI->hide();

    // MyDate is a hidden label holding the date of the last clicked cell; Enter or Space hands
    // back its text.
    MyDate = new QLabel(this);
    MyDate->setObjectName("MyDate");
    MyDate->hide();

    // Wide enough for the whole caption in the title bar; the calendar
    // stands in the middle.
    const int largo = std::max(pctCAL->width(), larghezzaTitolo(windowTitle().toStdString()));
    // For example, a title needing 240 pixels puts the 203-pixel calendar at x (240 - 203) / 2 =
    // 18.
    pctCAL->move((largo - pctCAL->width()) / 2, 0);
    setFixedSize(largo, pctCAL->height());

    osserva(lblMESE, this);
    osserva(lblANNO, this);
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(cmdMESI, &QPushButton::clicked, this, [this] { cmdMESI_Click(); });
    // valueChanged also fires from ImpostaAnno, so setting the year in code updates lblANNO and
    // redraws, unless NoPass is set.
    connect(VScroll1, &QScrollBar::valueChanged, this, [this] { VScroll1_Change(); });
    // Both signals are needed: currentRowChanged covers the arrows and changes made in code, while
    // itemClicked covers a click on the row already current, which changes no row but must still
    // hide the list.
    connect(lstMESI, &QListWidget::currentRowChanged, this, [this] { lstMESI_Click(); });
    connect(lstMESI, &QListWidget::itemClicked, this, [this] { lstMESI_Click(); });

    // Loading.
    for (const char *nome : kMesi)
        lstMESI->addItem(QString::fromLatin1(nome));
    for (QLabel *g : G)
        g->setFont(tahoma(10, true));
    const QDate oggi = Clock::today();
    // NoPass holds off Disegna while year, month and Giorno are set one by one, so the grid is
    // drawn once with all three in place.
    NoPass = true;
    ImpostaAnno(oggi.year());
    VScroll1_Change();   // shows the year even when the position did not move
    // This goes through lstMESI_Click, which fills lblMESE's text even while drawing is held off.
    lstMESI->setCurrentRow(oggi.month() - 1);
    Giorno = oggi.day();
    Disegna();
    NoPass = false;
    // Cleared so that Enter straight after opening hands back an empty string.
    MyDate->clear();
}

// This undoes the negation of the bar's position: a value of -2024 is year 2024.
int FCale::Anno() const
{
    return -VScroll1->value();
}

void FCale::ImpostaAnno(int anno)
{
    VScroll1->setValue(-anno);
}

// The dialog is centred on the primary screen only the first time it is shown; later shows keep
// the position the user left it at.
void FCale::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (centrata_)
        return;
    centrata_ = true;
    if (QScreen *schermo = QGuiApplication::primaryScreen()) {
        QRect r = frameGeometry();
        r.moveCenter(schermo->availableGeometry().center());
        move(r.topLeft());
    }
    pctCAL->setFocus(Qt::OtherFocusReason);
}

void FCale::Disegna()
{
    // A row of -1 (no selection) is taken as January.
    mese_ = lstMESI->currentRow() + 1;
    if (mese_ < 1)
        mese_ = 1;
    const int anno = Anno();
    // The month's length is the day before the first of the next month; December is fixed at 31
    // because month 13 is no date. For February 2024, 1 March minus one day gives 29.
    giorniMese_ = mese_ == 12 ? 31 : QDate(anno, mese_ + 1, 1).addDays(-1).day();
    // dayOfWeek gives 1 for Monday up to 7 for Sunday, so this is 0..6. For example, 1 September
    // 2024 is a Sunday, giving 6, and day 30 then lands in cell 35.
    primoGiorno_ = QDate(anno, mese_, 1).dayOfWeek() - 1;
    const QColor sfondoCella = palette().color(QPalette::Window);
    // Every cell is reset to the dialog's window colour and an arrow cursor, so no number from a
    // longer previous month is left behind.
    for (QLabel *g : G) {
        g->clear();
        QPalette p = g->palette();
        p.setColor(QPalette::Window, sfondoCella);
        g->setPalette(p);
        g->setCursor(Qt::ArrowCursor);
    }
    for (int giorno = 1; giorno <= giorniMese_; ++giorno) {
        QLabel *g = G[primoGiorno_ + giorno - 1];
        g->setText(QString::number(giorno));
        g->setCursor(Qt::PointingHandCursor);
    }
    // Whatever month is shown; past the month's end the frame stands on a
    // blank cell.
    int cella = primoGiorno_ + Giorno - 1;
    // The clamps keep the index inside G for any Giorno. For example, Giorno 0 in a month starting
    // on Monday gives -1, which becomes cell 0.
    if (cella < 0)
        cella = 0;
    if (cella > 36)
        cella = 36;
    incorniciaCella(cella);
}

// Records the framed cell in cornice_ and places Shape1 at the offsets traced at kCorniceDy.
void FCale::incorniciaCella(int indice)
{
    cornice_ = indice;
    Shape1->move(G[indice]->pos() - QPoint(kCorniceDx, kCorniceDy));
}

// The day is read from the cell's own text, so this is meaningful only for a numbered cell; both
// callers check first that the text is not empty.
std::string FCale::dataDellaCella(int indice) const
{
    const int giorno = G[indice]->text().toInt();
    return fmt::dataItaliana(QDate(Anno(), mese_, giorno));
}

void FCale::cmdMESI_Click()
{
    lstMESI->setVisible(!lstMESI->isVisible());
    if (lstMESI->isVisible())
        lstMESI->raise();
}

void FCale::lblMESE_Click()
{
    cmdMESI_Click();
}

// Setting the year emits valueChanged, which refreshes lblANNO and redraws through
// VScroll1_Change; the month shown stays as it is.
void FCale::lblANNO_Click()
{
    ImpostaAnno(Clock::today().year());
}

// Any row change hides the list, so moving month with the arrows also closes an open list.
void FCale::lstMESI_Click()
{
    if (QListWidgetItem *voce = lstMESI->currentItem())
        lblMESE->setText(voce->text());
    lstMESI->hide();
    if (!NoPass)
        Disegna();
}

void FCale::VScroll1_Change()
{
    lblANNO->setText(QString::number(Anno()));
    if (!NoPass)
        Disegna();
}

// Going back from January: the year changes first, which redraws January of the earlier year, then
// the row change redraws December. That is two draws.
void FCale::Command2_Click()
{
    if (lstMESI->currentRow() == 0) {
        if (Anno() > kAnnoMinimo) {
            ImpostaAnno(Anno() - 1);
            lstMESI->setCurrentRow(11);
        }
    } else {
        lstMESI->setCurrentRow(lstMESI->currentRow() - 1);
    }
}

// Forward past December, this mirrors Command2_Click: it goes to January of the next year, drawing
// twice, and stops at December 2500.
void FCale::Command3_Click()
{
    if (lstMESI->currentRow() == 11) {
        if (Anno() < kAnnoMassimo) {
            ImpostaAnno(Anno() + 1);
            lstMESI->setCurrentRow(0);
        }
    } else {
        lstMESI->setCurrentRow(lstMESI->currentRow() + 1);
    }
}

// Blank cells and indices outside 0..36 are ignored. Otherwise the cell is framed and its date
// kept in MyDate for Enter or Space.
void FCale::G_Click(int indice)
{
    if (indice < 0 || indice > 36 || G[indice]->text().isEmpty())
        return;
    incorniciaCella(indice);
    MyDate->setText(QString::fromStdString(dataDellaCella(indice)));
}

// A double click hands the date back directly, without going through MyDate, and closes the dialog
// through accept.
void FCale::G_DblClick(int indice)
{
    if (indice < 0 || indice > 36 || G[indice]->text().isEmpty())
        return;
    incorniciaCella(indice);
    scelta_ = dataDellaCella(indice);
    accept();
}

bool FCale::eventFilter(QObject *watched, QEvent *event)
{
    if (!intero(watched))   // an object being destroyed: nothing of it is called
        return QDialog::eventFilter(watched, event);
    const QEvent::Type tipo = event->type();
    // Only a left-button release counts as a click; any other event goes on to QDialog's handling.
    const bool rilascio = tipo == QEvent::MouseButtonRelease
                          && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
    // The month label toggles the list and the year label returns to the current year; both
    // consume the event.
    if (watched == lblMESE && rilascio) {
        lblMESE_Click();
        return true;
    }
    if (watched == lblANNO && rilascio) {
        lblANNO_Click();
        return true;
    }
    // A double click calls G_DblClick and a release calls G_Click; a cell's event is consumed once
    // it is handled.
    if (rilascio || tipo == QEvent::MouseButtonDblClick) {
        for (int i = 0; i < 37; ++i) {
            if (watched != G[i])
                continue;
            if (tipo == QEvent::MouseButtonDblClick)
                G_DblClick(i);
            else
                G_Click(i);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FCale::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    // The choice is cleared before reject, so dataScelta reads empty.
    case Qt::Key_Escape:
        scelta_.clear();
        reject();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    // These keys accept with whatever MyDate holds, which is empty if no cell has been clicked.
    case Qt::Key_Space:
        scelta_ = MyDate->text().toStdString();
        accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

// The close box hands back nothing: the choice is cleared before the default handling.
void FCale::closeEvent(QCloseEvent *event)
{
    scelta_.clear();
    QDialog::closeEvent(event);
}

// ---- Funzioni::ScegliData -------------------------------------------------------------

namespace Funzioni {

// Replaces the stored hook; an empty function makes ScegliData open the real calendar again.
void setScegliDataHook(RispostaCalendario risposta)
{
    rispostaCalendario() = std::move(risposta);
}

void ScegliData(QWidget *controllo)
{
    // The caller's window may close while the calendar is open.
    QPointer<QWidget> casella(controllo);
    std::string scelta;
    // With a hook set, the hook answers with the box (null if it has gone) and no window opens.
    if (rispostaCalendario()) {
        scelta = rispostaCalendario()(casella);
    } else {
        // On the heap: closing the caller's window deletes the calendar with it.
        QPointer<FCale> calendario = new FCale(casella ? casella->window() : nullptr);
        // exec runs a local event loop. The QPointer turns null if the calendar is deleted
        // meanwhile, so the date is read only from a live dialog.
        calendario->exec();
        if (calendario)
            scelta = calendario->dataScelta();
        // Deleting a null pointer does nothing, so this line is correct whether or not the
        // calendar survived.
        delete calendario.data();
    }
    // An empty choice leaves the box as it was; impostaTesto receives casella, which is null if
    // the box was destroyed meanwhile.
    if (!scelta.empty())
        impostaTesto(casella, scelta);
}

} // namespace Funzioni

} // namespace vel
