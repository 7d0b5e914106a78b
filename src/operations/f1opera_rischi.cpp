// F1OPERA: the eight risk factors of an operation, from the agency's value
// tables TBRIS "B1".."B8" (rows in TRCOD order; a row's position in that
// order is what OPRB stores), with the points of the chosen row beside each.
#include "operations/f1opera.h"
#include "operations/f1opera_detail.h"

#include "common/dichiarazioni.h"
#include "common/digitazione.h"
#include "common/errori.h"
#include "common/funzioni.h"
#include "platform/db/database.h"
#include "platform/vbstring.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace vel {

using namespace finestreOperazioni;

namespace {

// Index 0 is empty so that factor i's title sits at titoliRischi[i], matching rb[i] and LB[i].
const char *const titoliRischi[9] = {"",
                                     "B1: Tipologia",
                                     "B2: Modalità di svolgimento",
                                     "B3: Ammontare",
                                     "B4: Frequenza e durata",
                                     "B5: Ragionevolezza",
                                     "B6: Area Geografica del prodotto",
                                     "B7: Area Geografica Controparte ",
                                     "B8: Personalizzata"};

} // namespace

QWidget *F1OPERA::costruisciRischi()
{
    auto *pagina = new QWidget(this);
    auto *g = new QGridLayout(pagina);
    // The eight factors form two bands of four, each taking two grid rows: the title spans two
    // columns above the combo and its points. For example, i=6 gives riga (5/4)*2 = 2 and colonna
    // (5%4)*2 = 2, so the title goes at (2,2) and the combo at (3,2) with its points at (3,3).
    for (int i = 1; i <= 8; ++i) {
        const int riga = (i - 1) / 4 * 2;
        const int colonna = (i - 1) % 4 * 2;
        auto *titolo = new QLabel(titoliRischi[i], pagina);
        titolo->setObjectName(QString("lrb(%1)").arg(i));
        titolo->setWordWrap(true);
        g->addWidget(titolo, riga, colonna, 1, 2);
        rb[i] = new QComboBox(pagina);
        rb[i]->setObjectName(QString("rb(%1)").arg(i));
        // The rows' descriptions are long: the box shrinks with the window
        // and its list shows them whole.
        rb[i]->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        rb[i]->setMinimumContentsLength(16);
        g->setColumnStretch(colonna, 1);
        g->addWidget(rb[i], riga + 1, colonna);
        LB[i] = new QLabel(pagina);
        LB[i]->setObjectName(QString("LB(%1)").arg(i));
        QFont f = LB[i]->font();
        f.setBold(true);
        LB[i]->setFont(f);
        LB[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        LB[i]->setMinimumWidth(30);
        g->addWidget(LB[i], riga + 1, colonna + 1);
        // A user's choice refreshes the points beside the combo; code that sets the index blocks
        // this signal and calls rb_Click itself.
        connect(rb[i], &QComboBox::currentIndexChanged, this, [this, i] { rb_Click(i); });
    }
    rb[7]->setToolTip("Controparte del Cliente ");
    cOMMAND6 = new QPushButton("Anomalie OPERAZIONE", pagina);
    cOMMAND6->setObjectName("cOMMAND6");
    g->addWidget(cOMMAND6, 4, 0, 1, 2);
    // Row 5 takes the spare height, keeping the factors and the button at the top.
    g->setRowStretch(5, 1);
    connect(cOMMAND6, &QPushButton::clicked, this, [this] { cOMMAND6_Click(); });
    return pagina;
}

F1OPERA::TabelleRischio F1OPERA::leggiRischi() const
{
    TabelleRischio t;
    // Without an agency code no query runs, and every factor gets an empty table.
    if (vb::Trim(dich().CodAgenzia).empty())
        return t;
    for (int i = 1; i <= 8; ++i) {
        db::Recordset rs = connessione().open("SELECT TRCOD, TRDES, TRVAL, TRDEF FROM TBRIS WHERE OCOD = ? AND "
                                              "TRTIPO = ? ORDER BY TRCOD",
                                              {dich().CodAgenzia, "B" + std::to_string(i)});
        // p is the row's position in TRCOD order, the value OPRB stores. If several rows are
        // marked "Default", the last one wins.
        for (int p = 0; !rs.eof(); rs.moveNext(), ++p) {
            t.righe[i].push_back({Funzioni::TogliNull(rs.field("TRDES")), Funzioni::TogliNull(rs.field("TRVAL"))});
            if (Funzioni::TogliNull(rs.field("TRDEF")) == "Default")
                t.predefinita[i] = p;
        }
    }
    return t;
}

void F1OPERA::mostraRischi(const TabelleRischio &t)
{
    // Points and defaults from any earlier tables are wiped first, so a shorter table leaves no
    // stale points behind.
    for (auto &riga : PuntiRischio)
        riga.fill({});
    DefaultRischio.fill(0);
    for (int i = 1; i <= 8; ++i) {
        // Signals stay blocked while the combo is refilled, so rb_Click does not run for each
        // added row.
        const QSignalBlocker blocca(rb[i]);
        rb[i]->clear();
        for (std::size_t p = 0; p < t.righe[i].size(); ++p) {
            rb[i]->addItem(QString::fromStdString(t.righe[i][p].first));
            if (p < PuntiRischio.size())
                PuntiRischio[p][i] = t.righe[i][p].second;
        }
        DefaultRischio[i] = t.predefinita[i];
    }
    // Saving refuses to write until this is set.
    rischiLetti_ = true;
}

void F1OPERA::impostaRischio(int i, int posizione)
{
    {
        const QSignalBlocker blocca(rb[i]);
        // A position below -1 or past the last row leaves the combo as it was; -1 clears the
        // choice.
        if (posizione >= -1 && posizione < rb[i]->count())
            rb[i]->setCurrentIndex(posizione);
    }
    // This runs once, after the index is settled, since the change itself fired no signal.
    rb_Click(i);
}

void F1OPERA::rb_Click(int i)
{
    // Cleared first, so a combo with no choice (-1) shows no points.
    LB[i]->clear();
    const int p = rb[i]->currentIndex();
    if (p >= 0 && p < 100)
        LB[i]->setText(QString::fromStdString(PuntiRischio[p][i]));
}

std::string F1OPERA::IndiciRischio() const
{
    // Each factor's position is preceded by "|", e.g. "|0|2|-1|1|0|0|3|0". After splitting, entry
    // 0 is empty and entries 1..8 line up with factors 1..8.
    std::string s;
    for (int i = 1; i <= 8; ++i)
        s += "|" + std::to_string(rb[i]->currentIndex());
    return s;
}

void F1OPERA::RipristinaRischi(const std::string &oprb)
{
    std::vector<std::string> voci;
    size_t inizio = 0;
    // The text is split at every "|", keeping empty pieces and the piece after the last one.
    // "|0|2" gives "", "0" and "2", so factor 1 takes row 0, factor 2 takes row 2, and factors
    // 3..8 fall back to their defaults. An empty text gives one empty piece, so every factor gets
    // its default.
    while (true) {
        const size_t fine = oprb.find('|', inizio);
        voci.push_back(oprb.substr(inizio, fine == std::string::npos ? std::string::npos : fine - inizio));
        if (fine == std::string::npos)
            break;
        inizio = fine + 1;
    }
    for (int i = 1; i <= 8; ++i) {
        int posizione = -1;
        if (i < static_cast<int>(voci.size())) {
            bool ok = false;
            const int v = QString::fromStdString(vb::Trim(voci[i])).toInt(&ok);
            if (ok && v >= 0 && v < rb[i]->count())
                posizione = v;
        }
        // Missing, unreadable, -1 or beyond the rows: the factor's default,
        // never the choice of the operation shown before.
        impostaRischio(i, posizione >= 0 ? posizione : DefaultRischio[i]);
    }
}

std::optional<OperazioneMostrata> F1OPERA::Mostrata() const
{
    // This always returns a value, built from the boxes' texts as they stand.
    return OperazioneMostrata{vOPROG->text().toStdString(), vOPNUM->text().toStdString(),
                              TestoRighe(vOPDES).toStdString()};
}

std::string F1OPERA::Natura() const
{
    return VOPNATURA->currentText().toStdString();
}

std::string F1OPERA::Scopo() const
{
    return vOPSCOPO->currentText().toStdString();
}

std::string F1OPERA::TestoRischio(int i) const
{
    // An index outside 1..8 yields an empty string rather than touching the arrays.
    return i >= 1 && i <= 8 ? rb[i]->currentText().toStdString() : std::string();
}

std::string F1OPERA::PuntiMostrati(int i) const
{
    // As with TestoRischio, an index outside 1..8 yields an empty string.
    return i >= 1 && i <= 8 ? LB[i]->text().toStdString() : std::string();
}

} // namespace vel
