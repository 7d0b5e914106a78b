// The customer editor's controls, built tab by tab in the order the focus
// goes through them.
#include "customers/editor_anagrafica.h"
#include "customers/editor_anagrafica_detail.h"

#include "common/caratteri_disponibili.h"
#include "common/digitazione.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include <initializer_list>
#include <map>
#include <string>

namespace vel {

namespace {

// A picture of the style, made once for as long as the application and its
// style last: the style makes a new icon, reading its files, on every call,
// and every editor has fifteen buttons with one. The pictures are kept by an
// object of the application, so they go with it.
const QIcon &iconaStile(const QWidget *w, QStyle::StandardPixmap quale)
{
    // A QObject so that it can take the application as parent; stile is the style the cached
    // pictures came from, and mappa keeps them keyed by the StandardPixmap value.
    struct Icone : QObject {
        const QStyle *stile = nullptr;
        std::map<int, QIcon> mappa;
    };
    // QPointer turns null once the application deletes the holder, so a later call makes a new one
    // instead of using a deleted object.
    static QPointer<Icone> icone;
    if (!icone) {
        icone = new Icone;
        icone->setParent(QCoreApplication::instance());
    }
    // When the widget's style is not the one recorded, every cached picture is dropped, so no
    // picture of the old style is returned.
    if (icone->stile != w->style()) {
        icone->mappa.clear();
        icone->stile = w->style();
    }
    // The style is asked for each picture only on its first request. The returned reference stays
    // valid, because std::map does not move its entries, until a style change clears the map.
    auto it = icone->mappa.find(quale);
    if (it == icone->mappa.end())
        it = icone->mappa.emplace(quale, w->style()->standardIcon(quale)).first;
    return it->second;
}

// The name becomes the object name. A max of zero or less leaves the box without a typing limit.
QLineEdit *casella(const char *nome, int max = 0)
{
    auto *e = new QLineEdit;
    e->setObjectName(nome);
    if (max > 0)
        limitaDigitazione(e, max);
    return e;
}

// The button keeps its size both ways. The tooltip comes only from suggerimento, and when there is
// no caption it also decides the picture. A tooltip other than the two below leaves the button
// blank, so callers set their own icon.
QPushButton *pulsante(const QWidget *editor, const QString &nome, const QString &testo = {},
                      const char *suggerimento = nullptr)
{
    auto *b = new QPushButton(testo);
    b->setObjectName(nome);
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (suggerimento)
        b->setToolTip(QString::fromUtf8(suggerimento));
    // Buttons that carry a picture instead of a caption.
    if (testo.isEmpty()) {
        // Trimmed because callers pass "Calendario " with a trailing blank, as for RDATA.
        const QString s = b->toolTip().trimmed();
        if (s == "Ricerca")
            b->setIcon(iconaStile(editor, QStyle::SP_FileDialogContentsView));
        else if (s == "Calendario") {
            b->setText("...");
            // Three dots plus 20 pixels, fixed whatever the size policy.
            b->setFixedWidth(b->fontMetrics().horizontalAdvance(b->text()) + 20);
        }
    }
    return b;
}

// The length of the columns the boxes without one of their own take.
constexpr int kColonna250 = 250;

// Read as UTF-8 because captions such as "Località" carry accented letters.
QLabel *etichetta(const char *testo)
{
    return new QLabel(QString::fromUtf8(testo));
}

// A box as wide as the longest text it is meant for, and no wider.
void misura(QWidget *w, const char *campione)
{
    // The width of the sample plus 16 pixels. The samples are one character longer than the typing
    // limit, e.g. "0000000" for vACOD's 6 and "00/00/00000" for a 10-character date.
    w->setFixedWidth(w->fontMetrics().horizontalAdvance(QString::fromUtf8(campione)) + 16);
    // Only the horizontal policy changes; the vertical one is kept.
    w->setSizePolicy(QSizePolicy::Fixed, w->sizePolicy().verticalPolicy());
}

// A list that stays as narrow as its caption allows, whatever its rows.
void lista(QComboBox *c, int caratteri)
{
    // The width comes from the given number of characters, not from the longest row. Expanding
    // lets the list take the spare room of its row, so fila adds no blank after it.
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c->setMinimumContentsLength(caratteri);
    c->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// One row of controls; a row without a box that widens ends in a blank.
QHBoxLayout *fila(std::initializer_list<QWidget *> ws)
{
    auto *h = new QHBoxLayout;
    bool largo = false;
    for (QWidget *w : ws) {
        // A QLineEdit is Expanding by default, so a plain box widens; one passed through misura, a
        // button or a check box does not. With {vAIDT, RDATA[1]} nothing widens and a stretch
        // follows, while with {varag} it does not.
        const bool cresce = w->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag;
        h->addWidget(w, cresce ? 1 : 0);
        largo = largo || cresce;
    }
    if (!largo)
        h->addStretch(1);
    return h;
}

// The controls always go in column 1; a null titolo leaves column 0 empty in that row.
void riga(QGridLayout *g, int r, QWidget *titolo, std::initializer_list<QWidget *> ws)
{
    if (titolo)
        g->addWidget(titolo, r, 0);
    g->addLayout(fila(ws), r, 1);
}

QGridLayout *griglia()
{
    auto *g = new QGridLayout;
    // Column 1 takes the spare width, so the captions' column is only as wide as its longest
    // caption.
    g->setColumnStretch(1, 1);
    return g;
}

// The foot of a tab: its own buttons on the left, the save button in the
// bottom right corner, the same on every tab.
void piede(QVBoxLayout *pagina, QPushButton *registra, std::initializer_list<QWidget *> altri)
{
    // The stretch above pushes the foot to the bottom of the tab, however few rows the tab has.
    pagina->addStretch(1);
    auto *h = new QHBoxLayout;
    for (QWidget *w : altri)
        h->addWidget(w);
    // The stretch between them keeps the save button at the right edge.
    h->addStretch(1);
    h->addWidget(registra);
    pagina->addLayout(h);
}

} // namespace

// The pages and their save buttons are made before any tab is filled. costruisciAnagrafica reads
// the page of tab 0, and each tab puts bRegistra1[i] in its foot.
void EditorAnagrafica::costruisci()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    AnaTab = new QTabWidget;
    AnaTab->setObjectName("AnaTab");
    layout->addWidget(AnaTab);
    // Indices 0 to 4 match titoli, bRegistra1 and the costruisci calls below.
    QVBoxLayout *pagina[5];
    const char *titoli[5] = {"ANAGRAFICA", "Dati PERSONA FISICA", "PROCURATORE", "TITOLARE EFFETTIVO", "RISCHIO ANAGRAFICA"};
    for (int i = 0; i < 5; ++i) {
        auto *p = new QWidget;
        pagina[i] = new QVBoxLayout(p);
        AnaTab->addTab(p, QString::fromUtf8(titoli[i]));
        // Without a caption or a tooltip, pulsante sets no picture; the icon and tooltip are set
        // here.
        bRegistra1[i] = pulsante(this, QString("bRegistra1(%1)").arg(i));
        bRegistra1[i]->setIcon(iconaStile(this, QStyle::SP_DialogSaveButton));
        bRegistra1[i]->setToolTip("Registra");
    }
    costruisciAnagrafica(pagina[0]);
    costruisciPersonaFisica(pagina[1]);
    costruisciProcuratore(pagina[2]);
    costruisciTitolari(pagina[3]);
    costruisciRischio(pagina[4]);

    // Called only once every tab's controls exist.
    PepVedi(false);
    ImpostaTipo();
}

// Tab 0, ANAGRAFICA: code, identification, name, tax code, address.
void EditorAnagrafica::costruisciAnagrafica(QVBoxLayout *pagina)
{
    QWidget *pagina0 = AnaTab->widget(0);
    vACOD = casella("vACOD", 6);
    // The code can be typed only in Dialogo mode.
    vACOD->setEnabled(modo_ == Modo::Dialogo);
    vAPROG = casella("vAPROG");
    vTP = casella("vTP");
    vacs = casella("vacs");
    // These three boxes are in no layout. Tab 0's page is their parent so that they are deleted
    // with it, and they stay hidden.
    for (QLineEdit *n : {vAPROG, vTP, vacs}) {
        n->setVisible(false);
        n->setParent(pagina0);
    }
    vATI = casella("vATI", 2);
    vATID = casella("vATID");
    vATID->setEnabled(false);
    Rati = pulsante(this, "Rati", {}, "Ricerca");
    vAIDT = casella("vAIDT", 10);
    // Indices 1 to 4; RDATA[0] is not created here.
    for (int i = 1; i <= 4; ++i)
        RDATA[i] = pulsante(this, QString("RDATA(%1)").arg(i), {}, "Calendario ");
    vatp = new QComboBox;
    vatp->setObjectName("vatp");
    vatp->addItems({"PF ", "PNF"});
    LabTP = new QLabel("Cognome e Nome");
    LabTP->setObjectName("LabTP");
    varag = casella("varag", 70);
    vacf = casella("vacf", 16);
    RCF = pulsante(this, "RCF", "CF", "Codice Fiscale");
    varindi = casella("varindi", 35);
    varloca = casella("varloca", 35);
    rarloca = pulsante(this, "rarloca", {}, "Ricerca");
    varcap = casella("varcap", 5);
    varpr = casella("varpr", 2);
    vastatoe = casella("vastatoe", 30);
    vastatoed = casella("vastatoed", 30);
    rastatoe = pulsante(this, "rastatoe", {}, "Ricerca");
    // The object name depends on the mode.
    BCMD = pulsante(this, modo_ == Modo::Dialogo ? "BCMD(0)" : "BCmdVORN(0)", "Controllo ANTITERRORISMO");
    ll0 = new QLabel("Codice");
    ll0->setObjectName("ll(0)");
    misura(vACOD, "0000000");
    misura(vATI, "WWW");
    misura(vAIDT, "00/00/00000");
    misura(vacf, "WWWWWWWWWWWWWWWW");
    misura(varcap, "000000");
    misura(varpr, "WWW");
    misura(vastatoe, "00000");
    {
        QGridLayout *g = griglia();
        riga(g, 0, ll0, {vACOD});
        riga(g, 1, etichetta("Tipo Identificazione"), {vATI, vATID, Rati});
        riga(g, 2, etichetta("Data Identificazione"), {vAIDT, RDATA[1]});
        riga(g, 3, etichetta("Tipo"), {vatp});
        riga(g, 4, LabTP, {varag});
        riga(g, 5, etichetta("Codice Fiscale "), {vacf, RCF});
        riga(g, 6, etichetta("Indirizzo"), {varindi});
        riga(g, 7, etichetta("Località"), {varloca, rarloca, etichetta("Cap"), varcap, etichetta("Pr"), varpr});
        riga(g, 8, etichetta("Stato "), {vastatoe, vastatoed, rastatoe});
        pagina->addLayout(g);
    }
    // PushButton1 is created only in Dialogo mode; the panel's foot holds BCMD alone.
    if (modo_ == Modo::Dialogo) {
        PushButton1 = pulsante(this, "PushButton1");
        PushButton1->setIcon(iconaStile(this, QStyle::SP_TitleBarMaxButton));
        piede(pagina, bRegistra1[0], {BCMD, PushButton1});
    } else {
        piede(pagina, bRegistra1[0], {BCMD});
    }
}

// Tab 1, Dati PERSONA FISICA: birth, identity document, politically exposed person.
void EditorAnagrafica::costruisciPersonaFisica(QVBoxLayout *pagina)
{
    VANASDT = casella("VANASDT", 10);
    // kColonna250 is the typing limit here; no width is set, so the box widens.
    vanasloca = casella("vanasloca", kColonna250);
    ranasloca = pulsante(this, "ranasloca", {}, "Ricerca");
    vasex = new QComboBox;
    vasex->setObjectName("vasex");
    vasex->setEditable(true);
    vasex->addItems({"M", "F"});
    // Index -1 leaves the editable list blank instead of showing the first row.
    vasex->setCurrentIndex(-1);
    EsCF = pulsante(this, "EsCF", "Estrai dati da Codice Fiscale");
    vadoctp = casella("vadoctp", 6);
    vadoctpd = new QComboBox;
    vadoctpd->setObjectName("vadoctpd");
    vadoctpd->setEditable(true);
    // Only the captions are added, in the table's order, so row i of the list is
    // kTipiDocumento[i].
    for (const auto &t : editorAnagrafica::kTipiDocumento)
        vadoctpd->addItem(QString::fromUtf8(t[0]));
    vadoctpd->setCurrentIndex(-1);
    vadocnum = casella("vadocnum", 15);
    VADOCDT = casella("VADOCDT", 10);
    VADOCDTSC = casella("VADOCDTSC", 10);
    vadocaut = casella("vadocaut", kColonna250);
    CmdHpep = pulsante(this, "CmdHpep(4)");
    CmdHpep->setIcon(iconaStile(this, QStyle::SP_MessageBoxQuestion));
    // Set after pulsante, which saw no tooltip and so set no picture.
    CmdHpep->setToolTip("Guida: chi è una persona politicamente esposta e che cosa deve fare l'agenzia");
    vApep = new QCheckBox("SI");
    vApep->setObjectName("vApep");
    Label12 = new QLabel("Origine Fondi");
    Label12->setObjectName("Label12");
    Label11 = new QLabel("Origine Fondi: Risposta dettagliata");
    Label11->setObjectName("Label11");
    vAPEPOF = new QComboBox;
    vAPEPOF->setObjectName("vAPEPOF");
    vAPEPOF->setEditable(true);
    // The first row is empty, giving a blank choice.
    for (const char *r : {"", "Ricavi da Attività Professionali", "Vendita di proprietà immobiliari o partecipazioni",
                          "Liquidazione di investimenti", "Eredità", "Altro.."})
        vAPEPOF->addItem(QString::fromUtf8(r));
    vAPEPOF->setCurrentIndex(-1);
    vAPEPRIS = casella("vAPEPRIS");
    misura(VANASDT, "00/00/00000");
    misura(vasex, "WWWWW");
    misura(vadoctp, "WWWWWWW");
    misura(vadocnum, "WWWWWWWWWWWWWWW");
    misura(VADOCDT, "00/00/00000");
    misura(VADOCDTSC, "00/00/00000");
    // Kept at 16 characters although captions such as "Estremi Atto Notarile" are longer.
    lista(vadoctpd, 16);
    lista(vAPEPOF, 24);
    {
        QGridLayout *g = griglia();
        riga(g, 0, etichetta("Data di Nascita"), {VANASDT, RDATA[2]});
        riga(g, 1, etichetta("Località"), {vanasloca, ranasloca});
        riga(g, 2, etichetta("Sesso"), {vasex, EsCF});
        pagina->addLayout(g);
    }
    // The two frames sit side by side, each with stretch 1, so they share the width evenly.
    auto *cornici = new QHBoxLayout;
    auto *documento = new QGroupBox("Documento di Riconoscimento");
    documento->setObjectName("FrameDocumento");
    {
        QGridLayout *g = griglia();
        riga(g, 0, etichetta("Tipo"), {vadoctp, vadoctpd});
        riga(g, 1, etichetta("Numero"), {vadocnum});
        riga(g, 2, etichetta("Data Rilascio"), {VADOCDT, RDATA[3]});
        riga(g, 3, etichetta("Data Scadenza"), {VADOCDTSC, RDATA[4]});
        riga(g, 4, etichetta("Autorità Rilascio"), {vadocaut});
        documento->setLayout(g);
    }
    auto *pep = new QGroupBox("Persona Politicamente Esposta");
    pep->setObjectName("FramePEP");
    {
        auto *v = new QVBoxLayout(pep);
        // Neither control widens, so fila keeps them on the left with a blank after them.
        v->addLayout(fila({CmdHpep, vApep}));
        v->addWidget(Label12);
        v->addWidget(vAPEPOF);
        v->addWidget(Label11);
        v->addWidget(vAPEPRIS);
        v->addStretch(1);
    }
    cornici->addWidget(documento, 1);
    cornici->addWidget(pep, 1);
    pagina->addLayout(cornici);
    piede(pagina, bRegistra1[1], {});
}

// Tab 2, PROCURATORE: the signatory and the documents of the powers.
void EditorAnagrafica::costruisciProcuratore(QVBoxLayout *pagina)
{
    vACDFIR = casella("vACDFIR");
    VACDFIRD = casella("VACDFIRD");
    VACDFIRD->setEnabled(false);
    RFIR = pulsante(this, "RFIR", {}, "Ricerca");
    VAFIRLEGAME = casella("VAFIRLEGAME");
    VAFIRVISURA = casella("VAFIRVISURA");
    VAFIRCERT = casella("VAFIRCERT");
    misura(vACDFIR, "0000000");
    {
        QGridLayout *g = griglia();
        riga(g, 0, etichetta("Anagrafica"), {vACDFIR, VACDFIRD, RFIR});
        riga(g, 1, etichetta("Tipo Legame"), {VAFIRLEGAME});
        // The note spans both columns of row 2, and word wrap breaks it within that width.
        auto *nota = etichetta("Il cliente attesta i propri poteri di rappresentaza del soggetto per conto del quale "
                               "opera mediante l'esibizione dei seguenti documenti:");
        nota->setWordWrap(true);
        g->addWidget(nota, 2, 0, 1, 2);
        riga(g, 3, etichetta("Visure / Procure"), {VAFIRVISURA});
        riga(g, 4, etichetta("Certificati "), {VAFIRCERT});
        pagina->addLayout(g);
    }
    piede(pagina, bRegistra1[2], {});
}

// Tab 3, TITOLARE EFFETTIVO: the three beneficial owners.
void EditorAnagrafica::costruisciTitolari(QVBoxLayout *pagina)
{
    {
        QGridLayout *g = griglia();
        g->addWidget(etichetta("Anagrafica"), 0, 1);
        for (int i = 1; i <= 3; ++i) {
            // The temporary byte array lasts until the statement ends, so the name pointer stays
            // valid while casella uses it.
            VCDTIT[i] = casella(QString("VCDTIT(%1)").arg(i).toUtf8().constData());
            VCDTITD[i] = casella(QString("VCDTITD(%1)").arg(i).toUtf8().constData());
            VCDTITD[i]->setEnabled(false);
            RANA[i] = pulsante(this, QString("RANA(%1)").arg(i), {}, "Ricerca");
            misura(VCDTIT[i], "0000000");
            // Owners take grid rows 1 to 3; row 0 holds the heading over the code boxes in column
            // 1.
            const std::string et = "Titolare Numero " + std::to_string(i);
            riga(g, i, new QLabel(QString::fromStdString(et)), {VCDTIT[i], VCDTITD[i], RANA[i]});
        }
        pagina->addLayout(g);
    }
    piede(pagina, bRegistra1[3], {});
}

// Tab 4, RISCHIO ANAGRAFICA: the five risk aspects and the activity.
void EditorAnagrafica::costruisciRischio(QVBoxLayout *pagina)
{
    // Entry 0 is empty so that index a matches ra[a] and LLA[a], which run from 1 to 5; aspect a
    // goes in grid row a-1.
    const char *didascalie[6] = {"", "A1: Natura Giuridica", "A2: Prevalente Attività", "A3: Comportamento",
                                 "A4: Area Geografica", "A5: Personalizzata"};
    {
        QGridLayout *g = griglia();
        for (int a = 1; a <= 5; ++a) {
            ra[a] = new QComboBox;
            ra[a]->setObjectName(QString("ra(%1)").arg(a));
            lista(ra[a], 30);
            LLA[a] = new QLabel;
            LLA[a]->setObjectName(QString("LLA(%1)").arg(a));
            LLA[a]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Right-aligned and sized for five digits.
            misura(LLA[a], "00000");
            auto *et = etichetta(didascalie[a]);
            if (a == 1)
                et->setToolTip(QString::fromUtf8("Alla complessità crescente della struttura organizzativa del cliente individuata nel modello corrisponde un crescente livello di rischio di riciclaggio."));
            if (a == 2)
                et->setToolTip(QString::fromUtf8("L'attivita svolta deve essere valutata in base ad elementi quali i mezzi impiegati, le modalita di svolgimento e la destinazione dei risultati. "));
            riga(g, a - 1, et, {ra[a], LLA[a]});
        }
        VAATT = casella("VAATT", 50);
        // Row 5, after the five aspects in rows 0 to 4.
        riga(g, 5, etichetta("Descrizione Attività"), {VAATT});
        pagina->addLayout(g);
    }
    COMMAND6 = pulsante(this, "COMMAND6", "Anomalie CLIENTE");
    // The anomalies button sits on the left of the foot, the save button on the right.
    piede(pagina, bRegistra1[4], {COMMAND6});
}

} // namespace vel
