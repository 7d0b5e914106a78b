// The start page and the agency defaults it loads.
#include "mainwindow/f0ini.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <system_error>

#include "common/dichiarazioni.h"
#include "common/miscellanea.h"
#include "mainwindow/agenzia_corrente.h"
#include "mainwindow/finestre.h"
#include "platform/db/database.h"
#include "platform/settings.h"

namespace vel {

namespace {

// Builds a Tahoma font at a fractional point size, so sizes such as 9 or 12 are set exactly and
// not rounded.
QFont tahoma(double punti, bool grassetto)
{
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSizeF(punti);
    f.setBold(grassetto);
    return f;
}

// A centred label named nome. Its parent owns it, so the caller never deletes it; the name is what
// the style sheet below and lookups by object name match.
QLabel *etichetta(QWidget *parent, const char *nome, const QString &testo, double punti, bool grassetto)
{
    auto *l = new QLabel(testo, parent);
    l->setObjectName(nome);
    l->setFont(tahoma(punti, grassetto));
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// A house with a key-shaped door: the agency.
QPixmap casa(int lato)
{
    // Drawn on a lato × lato transparent square, so the area outside the shape shows the page's
    // white background.
    QPixmap pm(lato, lato);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Coordinates are on a 10 × 10 grid scaled by u; for lato 160, u is 16, so the roof's apex
    // lands at (80, 12.8).
    const double u = lato / 10.0;
    QPainterPath tetto;
    tetto.moveTo(u * 0.5, u * 4.8);
    tetto.lineTo(u * 5, u * 0.8);
    tetto.lineTo(u * 9.5, u * 4.8);
    tetto.closeSubpath();
    p.fillPath(tetto, QColor(198, 40, 40));
    // The walls start at 4.6u, above the roof's base at 4.8u, so the two shapes overlap and no
    // seam shows between them.
    p.fillRect(QRectF(u * 1.5, u * 4.6, u * 7, u * 4.9), QColor(21, 101, 192));
    p.fillRect(QRectF(u * 4.1, u * 6.4, u * 1.8, u * 3.1), Qt::white);
    p.fillRect(QRectF(u * 2.2, u * 5.4, u * 1.3, u * 1.3), QColor(255, 236, 179));
    p.fillRect(QRectF(u * 6.5, u * 5.4, u * 1.3, u * 1.3), QColor(255, 236, 179));
    return pm;
}

// A shield with a tick: the anti-money-laundering checks.
QPixmap scudo(int lato)
{
    QPixmap pm(lato, lato);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double u = lato / 10.0;
    QPainterPath forma;
    forma.moveTo(u * 5, u * 0.5);
    forma.lineTo(u * 9, u * 2);
    // The two curves mirror each other about x = 5u and meet at the point (5u, 9.5u), giving the
    // shield's lower tip.
    forma.cubicTo(u * 9, u * 6, u * 7.5, u * 8.3, u * 5, u * 9.5);
    forma.cubicTo(u * 2.5, u * 8.3, u * 1, u * 6, u * 1, u * 2);
    forma.closeSubpath();
    p.fillPath(forma, QColor(46, 125, 50));
    QPen penna(Qt::white, u * 0.9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(penna);
    // A round-capped white polyline of three points (down, then up to the right) forms the tick
    // over the green shape.
    p.drawPolyline(QPolygonF({QPointF(u * 3.2, u * 5), QPointF(u * 4.6, u * 6.5), QPointF(u * 7, u * 3.6)}));
    return pm;
}

QLabel *immagine(QWidget *parent, const char *nome, const QPixmap &pm)
{
    auto *l = new QLabel(parent);
    l->setObjectName(nome);
    l->setPixmap(pm);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

} // namespace

F0INI::F0INI(QWidget *parent) : QWidget(parent)
{
    setObjectName("F0INI");
    setWindowTitle(Titolo);
    setFont(tahoma(9, true));
    // Without autoFillBackground the white set in the palette is never painted, and the parent's
    // background would show through.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto *titolo = etichetta(this, "Caption", Titolo, 9, true);
    // The rule matches the object name "Caption" given by etichetta; renaming the label drops its
    // blue band.
    titolo->setStyleSheet("QLabel#Caption { background: #1565c0; color: white; padding: 4px; }");

    auto *immagini = new QHBoxLayout;
    immagini->addStretch(1);
    immagini->addWidget(immagine(this, "Image2", casa(160)));
    immagini->addSpacing(60);
    immagini->addWidget(immagine(this, "Image1", scudo(160)));
    immagini->addStretch(1);

    entra_ = new QPushButton("ENTRA", this);
    entra_->setObjectName("CMDENTRA");
    entra_->setMinimumSize(160, 44);
    entra_->setDefault(true);

    auto *colonna = new QVBoxLayout(this);
    // Zero margins let the caption's band run the full width and sit flush at the top.
    colonna->setContentsMargins(0, 0, 0, 0);
    colonna->addWidget(titolo);
    // Spare height is split 2:3 between this stretch and the last one, so the content sits a
    // little above the middle.
    colonna->addStretch(2);
    colonna->addLayout(immagini);
    colonna->addSpacing(24);
    colonna->addWidget(etichetta(this, "Label9", "V.E.L.", 12, true));
    colonna->addWidget(etichetta(this, "Versione", QString::fromStdString(dich().Versione), 12, true));
    colonna->addWidget(etichetta(this, "Nrel", QString::fromStdString(dich().Release), 9, true));
    colonna->addSpacing(24);
    colonna->addWidget(entra_, 0, Qt::AlignHCenter);
    colonna->addStretch(3);

    // The button's click is passed on as this widget's entra signal, so whoever listens needs no
    // access to the button.
    connect(entra_, &QPushButton::clicked, this, &F0INI::entra);
}

bool F0INI::EsisteDatabaseGemello()
{
    const std::string programmi = setting(Setting::ProgramFiles);
    // With no ProgramFiles setting, no folder is checked and the answer is false.
    if (programmi.empty())
        return false;
    for (const char *gemello : {"NUVAV3/Database", "VONDEMA_TOLVE/Database"}) {
        if (Miscellanea::cartellaConFile(resolvePath(programmi, gemello)))
            return true;
    }
    return false;
}

bool F0INI::CaricaDefault()
{
    Dichiarazioni &d = dich();
    // What is being read, for the box when it cannot be.
    std::string cosa = "l'elenco delle agenzie";
    try {
        db::Recordset agenzie = connessione().open("SELECT OCOD FROM AGENZIE ORDER BY OCOD");
        const long righe = agenzie.recordCount();
        // The code is read only when there is exactly one row; otherwise unica stays empty.
        const std::string unica = righe == 1 ? agenzie.field("OCOD").toText() : std::string();

        if (righe == 0 && EsisteDatabaseGemello()) {
            // Cleared before the dialog, so any agency current afterwards is one the dialog itself
            // set.
            d.CodAgenzia.clear();
            // When "FUTILE" is not registered, openDialog returns false and the code goes on with
            // zero rows, which ends in the defaults.
            if (WindowRegistry::openDialog("FUTILE", parentWidget() ? window() : nullptr)) {
                // The import may have made an agency current: load it whole,
                // so that its name and bounds are there for the operations
                // window.
                cosa = "l'agenzia " + d.CodAgenzia;
                // With no agency set, or one that RendiAgenziaCorrente does not make current, only
                // the parameters for that code (possibly empty) are loaded; either way the result
                // is true.
                if (d.CodAgenzia.empty() || !RendiAgenziaCorrente(d.CodAgenzia))
                    CaricaParametriAgenzia(d.CodAgenzia);
                return true;
            }
        }
        // The one agency read whole before it becomes current.
        cosa = "l'agenzia " + unica;
        // When RendiAgenziaCorrente returns false, control falls through to the defaults below.
        if (righe == 1 && RendiAgenziaCorrente(unica))
            return true;
    } catch (const std::exception &e) {
        LetturaNonRiuscita(e, cosa, "VEL");
        // Returning here skips the clearing and default loading that follow.
        return false;
    }
    d.CodAgenzia.clear();
    CaricaParametriAgenzia("");
    return true;
}

void F0INI::Esci()
{
    // Only asks the event loop to end with code 0; the call returns, and the program stops once
    // control gets back to the loop.
    QCoreApplication::exit(0);
}

} // namespace vel
