// The customer editor: building the controls, load and save of one
// ANAGRAFE row, new records, validation, field behaviour, tax code, risk
// aspects and the outside list check.
#include "customers/editor_anagrafica.h"

#include "agencies/cartelle_allegati.h"
#include "common/cform.h"
#include "common/codice_fiscale.h"
#include "common/codice_fiscale_f1.h"
#include "common/dichiarazioni.h"
#include "common/fcale.h"
#include "common/ftab.h"
#include "common/funzioni.h"
#include "common/funzioni_form.h"
#include "platform/clock.h"
#include "platform/db/database.h"
#include "platform/launcher.h"
#include "platform/messagebox.h"
#include "platform/settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <map>
#include <optional>

namespace vel {

namespace {

std::function<void()> &sceltaCodiceFiscale()
{
    static std::function<void()> f;
    return f;
}

std::string testo(const QLineEdit *c) { return c->text().toStdString(); }
void scrivi(QLineEdit *c, const std::string &s) { c->setText(QString::fromStdString(s)); }
std::string testo(const QComboBox *c) { return c->currentText().toStdString(); }

std::string trim(std::string s)
{
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

std::string maiuscolo(const std::string &s) { return QString::fromStdString(s).toUpper().toStdString(); }

// A progressive as the 16-bit key it is stored as; nothing for a text that
// is no such number.
std::optional<int> progressivo(const std::string &s)
{
    const std::string t = trim(s);
    int n = 0;
    const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
    if (t.empty() || ec != std::errc() || p != t.data() + t.size() || n < -32768 || n > 32767)
        return std::nullopt;
    return n;
}

db::Connection &conn()
{
    if (!dich().Conn)
        throw std::runtime_error("Connessione al database non aperta.");
    return *dich().Conn;
}

bool esisteProgressivo(int prog)
{
    return !conn().open("SELECT APROG FROM ANAGRAFE WHERE OCOD = ? AND APROG = ?", {dich().CodAgenzia, prog}).eof();
}

// The progressive of the agency's customer with that code, if any.
std::optional<int> progressivoDelCodice(const std::string &codice)
{
    db::Recordset rs = conn().open("SELECT APROG FROM ANAGRAFE WHERE OCOD = ? AND ACOD = ?", {dich().CodAgenzia, codice});
    if (rs.eof())
        return std::nullopt;
    return static_cast<int>(rs.field("APROG").toInt());
}

// A customer name as part of a file name: characters no file name may hold
// become "_".
std::string nomeFile(const std::string &nome)
{
    std::string r;
    for (unsigned char ch : nome)
        r += (ch < 0x20 || std::string_view("/\\:*?\"<>|").find(static_cast<char>(ch)) != std::string_view::npos) ? '_' : static_cast<char>(ch);
    return r;
}

const char *const kTipiDocumento[][2] = {
    {"Carta d'Identità", "01"}, {"Patente di Guida", "02"}, {"Passaporto", "03"},
    {"Porto d'armi", "04"},     {"Tessera Postale", "05"},  {"Estremi Atto Notarile", "AN"},
    {"Permesso di Soggiorno", "PS"}, {"Altro", "06"},
};

} // namespace

void EditorAnagrafica::impostaSceltaCodiceFiscale(std::function<void()> scelta)
{
    sceltaCodiceFiscale() = std::move(scelta);
}

EditorAnagrafica::EditorAnagrafica(Modo modo, QWidget *parent) : QWidget(parent), modo_(modo)
{
    setObjectName("EditorAnagrafica");
    costruisci();
    collega();
}

EditorAnagrafica::~EditorAnagrafica() = default;

// ---- Controls ------------------------------------------------------------------

void EditorAnagrafica::costruisci()
{
    auto riga = [](QGridLayout *g, int r, const char *etichetta, std::initializer_list<QWidget *> ws) {
        if (etichetta)
            g->addWidget(new QLabel(QString::fromUtf8(etichetta)), r, 0);
        int c = 1;
        for (QWidget *w : ws)
            g->addWidget(w, r, c++);
    };
    auto casella = [this](const char *nome, int max = 0) {
        auto *e = new QLineEdit;
        e->setObjectName(nome);
        if (max > 0)
            e->setMaxLength(max);
        return e;
    };
    auto pulsante = [this](const QString &nome, const QString &testo = {}, const char *suggerimento = nullptr) {
        auto *b = new QPushButton(testo);
        b->setObjectName(nome);
        if (suggerimento)
            b->setToolTip(QString::fromUtf8(suggerimento));
        // Buttons that carry a picture instead of a caption.
        if (testo.isEmpty()) {
            const QString s = b->toolTip().trimmed();
            if (s == "Ricerca")
                b->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
            else if (s == "Calendario")
                b->setText("...");
        }
        return b;
    };

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    AnaTab = new QTabWidget;
    AnaTab->setObjectName("AnaTab");
    layout->addWidget(AnaTab);
    QWidget *pagine[5];
    QGridLayout *g[5];
    const char *titoli[5] = {"ANAGRAFICA", "Dati PERSONA FISICA", "PROCURATORE", "TITOLARE EFFETTIVO", "RISCHIO ANAGRAFICA"};
    for (int i = 0; i < 5; ++i) {
        pagine[i] = new QWidget;
        g[i] = new QGridLayout(pagine[i]);
        AnaTab->addTab(pagine[i], QString::fromUtf8(titoli[i]));
        bRegistra1[i] = pulsante(QString("bRegistra1(%1)").arg(i));
        bRegistra1[i]->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
        bRegistra1[i]->setToolTip("Registra");
    }

    // tab 0
    vACOD = casella("vACOD", 6);
    vACOD->setEnabled(modo_ == Modo::Dialogo);
    vAPROG = casella("vAPROG");
    vTP = casella("vTP");
    vacs = casella("vacs");
    for (QLineEdit *n : {vAPROG, vTP, vacs}) {
        n->setVisible(false);
        n->setParent(pagine[0]);
    }
    vATI = casella("vATI", 2);
    vATID = casella("vATID");
    vATID->setEnabled(false);
    Rati = pulsante("Rati", {}, "Ricerca");
    vAIDT = casella("vAIDT", 10);
    for (int i = 1; i <= 4; ++i)
        RDATA[i] = pulsante(QString("RDATA(%1)").arg(i), {}, "Calendario ");
    vatp = new QComboBox;
    vatp->setObjectName("vatp");
    vatp->addItems({"PF ", "PNF"});
    LabTP = new QLabel("Cognome e Nome");
    LabTP->setObjectName("LabTP");
    varag = casella("varag", 70);
    vacf = casella("vacf", 16);
    RCF = pulsante("RCF", "CF", "Codice Fiscale");
    varindi = casella("varindi", 35);
    varloca = casella("varloca", 35);
    rarloca = pulsante("rarloca", {}, "Ricerca");
    varcap = casella("varcap", 5);
    varpr = casella("varpr", 2);
    vastatoe = casella("vastatoe", 30);
    vastatoed = casella("vastatoed", 30);
    rastatoe = pulsante("rastatoe", {}, "Ricerca");
    BCMD = pulsante(modo_ == Modo::Dialogo ? "BCMD(0)" : "BCmdVORN(0)", "Controllo ANTITERRORISMO");
    ll0 = new QLabel("Codice");
    ll0->setObjectName("ll(0)");
    g[0]->addWidget(ll0, 0, 0);
    g[0]->addWidget(vACOD, 0, 1);
    riga(g[0], 1, "Tipo Identificazione", {vATI, vATID, Rati});
    riga(g[0], 2, "Data Identificazione", {vAIDT, RDATA[1]});
    riga(g[0], 3, "Tipo", {vatp});
    g[0]->addWidget(LabTP, 4, 0);
    riga(g[0], 4, nullptr, {varag});
    riga(g[0], 5, "Codice Fiscale ", {vacf, RCF});
    riga(g[0], 6, "Indirizzo", {varindi});
    riga(g[0], 7, "Località", {varloca, rarloca});
    riga(g[0], 8, "Cap", {varcap});
    riga(g[0], 9, "Pr", {varpr});
    riga(g[0], 10, "Stato ", {vastatoe, vastatoed, rastatoe});
    riga(g[0], 11, nullptr, {BCMD});
    if (modo_ == Modo::Dialogo) {
        PushButton1 = pulsante("PushButton1");
        PushButton1->setIcon(style()->standardIcon(QStyle::SP_TitleBarMaxButton));
        riga(g[0], 12, nullptr, {PushButton1, bRegistra1[0]});
    } else {
        riga(g[0], 12, nullptr, {bRegistra1[0]});
    }

    // tab 1
    VANASDT = casella("VANASDT", 10);
    vanasloca = casella("vanasloca");
    ranasloca = pulsante("ranasloca", {}, "Ricerca");
    vasex = new QComboBox;
    vasex->setObjectName("vasex");
    vasex->setEditable(true);
    vasex->addItems({"M", "F"});
    vasex->setCurrentIndex(-1);
    EsCF = pulsante("EsCF", "Estrai dati da Codice Fiscale");
    vadoctp = casella("vadoctp", 6);
    vadoctpd = new QComboBox;
    vadoctpd->setObjectName("vadoctpd");
    vadoctpd->setEditable(true);
    for (const auto &t : kTipiDocumento)
        vadoctpd->addItem(QString::fromUtf8(t[0]));
    vadoctpd->setCurrentIndex(-1);
    vadocnum = casella("vadocnum", 15);
    VADOCDT = casella("VADOCDT", 10);
    VADOCDTSC = casella("VADOCDTSC", 10);
    vadocaut = casella("vadocaut");
    CmdHpep = pulsante("CmdHpep(4)");
    CmdHpep->setIcon(style()->standardIcon(QStyle::SP_MessageBoxQuestion));
    vApep = new QCheckBox("SI");
    vApep->setObjectName("vApep");
    Label12 = new QLabel("Origine Fondi");
    Label12->setObjectName("Label12");
    Label11 = new QLabel("Origine Fondi: Risposta dettagliata");
    Label11->setObjectName("Label11");
    vAPEPOF = new QComboBox;
    vAPEPOF->setObjectName("vAPEPOF");
    vAPEPOF->setEditable(true);
    for (const char *r : {"", "Ricavi da Attività Professionali", "Vendita di proprietà immobiliari o partecipazioni",
                          "Liquidazione di investimenti", "Eredità", "Altro.."})
        vAPEPOF->addItem(QString::fromUtf8(r));
    vAPEPOF->setCurrentIndex(-1);
    vAPEPRIS = casella("vAPEPRIS");
    riga(g[1], 0, "Data di Nascita", {VANASDT, RDATA[2]});
    riga(g[1], 1, "Località", {vanasloca, ranasloca});
    riga(g[1], 2, "Sesso", {vasex, EsCF});
    riga(g[1], 3, "Tipo", {vadoctp, vadoctpd});
    riga(g[1], 4, "Numero", {vadocnum});
    riga(g[1], 5, "Data Rilascio", {VADOCDT, RDATA[3]});
    riga(g[1], 6, "Data Scadenza", {VADOCDTSC, RDATA[4]});
    riga(g[1], 7, "Autorità Rilascio", {vadocaut});
    riga(g[1], 8, "Persona Politicamente Esposta", {CmdHpep, vApep});
    g[1]->addWidget(Label12, 9, 0);
    g[1]->addWidget(vAPEPOF, 9, 1);
    g[1]->addWidget(Label11, 10, 0);
    g[1]->addWidget(vAPEPRIS, 10, 1);
    riga(g[1], 11, nullptr, {bRegistra1[1]});

    // tab 2
    vACDFIR = casella("vACDFIR");
    VACDFIRD = casella("VACDFIRD");
    VACDFIRD->setEnabled(false);
    RFIR = pulsante("RFIR", {}, "Ricerca");
    VAFIRLEGAME = casella("VAFIRLEGAME");
    VAFIRVISURA = casella("VAFIRVISURA");
    VAFIRCERT = casella("VAFIRCERT");
    riga(g[2], 0, "Anagrafica", {vACDFIR, VACDFIRD, RFIR});
    riga(g[2], 1, "Tipo Legame", {VAFIRLEGAME});
    auto *nota = new QLabel(QString::fromUtf8("Il cliente attesta i propri poteri di rappresentaza del soggetto per conto del quale opera mediante l'esibizione dei seguenti documenti:"));
    nota->setWordWrap(true);
    g[2]->addWidget(nota, 2, 0, 1, 4);
    riga(g[2], 3, "Visure / Procure", {VAFIRVISURA});
    riga(g[2], 4, "Certificati ", {VAFIRCERT});
    riga(g[2], 5, nullptr, {bRegistra1[2]});

    // tab 3
    g[3]->addWidget(new QLabel("Anagrafica"), 0, 1);
    for (int i = 1; i <= 3; ++i) {
        VCDTIT[i] = casella(QString("VCDTIT(%1)").arg(i).toUtf8().constData());
        VCDTITD[i] = casella(QString("VCDTITD(%1)").arg(i).toUtf8().constData());
        VCDTITD[i]->setEnabled(false);
        RANA[i] = pulsante(QString("RANA(%1)").arg(i), {}, "Ricerca");
        const std::string et = "Titolare Numero " + std::to_string(i);
        g[3]->addWidget(new QLabel(QString::fromStdString(et)), i, 0);
        riga(g[3], i, nullptr, {VCDTIT[i], VCDTITD[i], RANA[i]});
    }
    riga(g[3], 4, nullptr, {bRegistra1[3]});

    // tab 4
    const char *didascalie[6] = {"", "A1: Natura Giuridica", "A2: Prevalente Attività", "A3: Comportamento",
                                 "A4: Area Geografica", "A5: Personalizzata"};
    for (int a = 1; a <= 5; ++a) {
        ra[a] = new QComboBox;
        ra[a]->setObjectName(QString("ra(%1)").arg(a));
        LLA[a] = new QLabel;
        LLA[a]->setObjectName(QString("LLA(%1)").arg(a));
        auto *et = new QLabel(QString::fromUtf8(didascalie[a]));
        if (a == 1)
            et->setToolTip(QString::fromUtf8("Alla complessità crescente della struttura organizzativa del cliente individuata nel modello corrisponde un crescente livello di rischio di riciclaggio."));
        if (a == 2)
            et->setToolTip(QString::fromUtf8("L'attivita svolta deve essere valutata in base ad elementi quali i mezzi impiegati, le modalita di svolgimento e la destinazione dei risultati. "));
        g[4]->addWidget(et, a - 1, 0);
        g[4]->addWidget(ra[a], a - 1, 1);
        g[4]->addWidget(LLA[a], a - 1, 2);
    }
    VAATT = casella("VAATT", 50);
    COMMAND6 = pulsante("COMMAND6", "Anomalie CLIENTE");
    riga(g[4], 5, "Descrizione Attività", {VAATT});
    riga(g[4], 6, nullptr, {COMMAND6, bRegistra1[4]});

    PepVedi(false);
    ImpostaTipo();
}

void EditorAnagrafica::collega()
{
    for (QPushButton *b : bRegistra1)
        connect(b, &QPushButton::clicked, this, &EditorAnagrafica::salvaRichiesto);
    connect(COMMAND6, &QPushButton::clicked, this, &EditorAnagrafica::anomalieRichieste);
    connect(vatp, &QComboBox::activated, this, [this] { ImpostaTipo(); });
    connect(vadoctpd, &QComboBox::activated, this, [this] { vadoctpd_Click(); });
    connect(vApep, &QCheckBox::clicked, this, [this] { vApep_Click(); });
    for (int a = 1; a <= 5; ++a)
        connect(ra[a], &QComboBox::activated, this, [this, a] { MostraPunti(a); });
    connect(RCF, &QPushButton::clicked, this, [this] { RCF_Click(); });
    connect(EsCF, &QPushButton::clicked, this, [this] { EsCF_Click(); });
    connect(Rati, &QPushButton::clicked, this, [this] { Rati_Click(); });
    connect(rastatoe, &QPushButton::clicked, this, [this] { rastatoe_Click(); });
    connect(rarloca, &QPushButton::clicked, this, [this] { rarloca_Click(); });
    connect(ranasloca, &QPushButton::clicked, this, [this] { ranasloca_Click(); });
    connect(RFIR, &QPushButton::clicked, this, [this] { RFIR_Click(); });
    for (int i = 1; i <= 3; ++i)
        connect(RANA[i], &QPushButton::clicked, this, [this, i] { RANA_Click(i); });
    for (int i = 1; i <= 4; ++i)
        connect(RDATA[i], &QPushButton::clicked, this, [this, i] { RDATA_Click(i); });
    connect(CmdHpep, &QPushButton::clicked, this, [this] { CmdHpep_Click(); });
    connect(BCMD, &QPushButton::clicked, this, [this] { ControlloLista(); });

    for (QWidget *w : std::initializer_list<QWidget *>{vAIDT, VANASDT, VADOCDT, VADOCDTSC, vadocnum, varloca, vanasloca,
                                                       vastatoe, varindi, varag, vacf, vACOD, vACDFIR, VCDTIT[1],
                                                       VCDTIT[2], VCDTIT[3], ll0})
        w->installEventFilter(this);
}

bool EditorAnagrafica::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease && watched == ll0) {
        ll0_Click();
        return false;
    }
    if (event->type() == QEvent::KeyRelease) {
        const int tasto = static_cast<QKeyEvent *>(event)->key();
        if (watched == varloca)
            varloca_KeyUp(tasto);
        else if (watched == vanasloca)
            vanasloca_KeyUp(tasto);
        return false;
    }
    if (event->type() != QEvent::FocusOut)
        return false;
    // The focus going to another window (a message box, a dialog) is no leave.
    const auto motivo = static_cast<QFocusEvent *>(event)->reason();
    if (motivo == Qt::ActiveWindowFocusReason || motivo == Qt::PopupFocusReason)
        return false;
    static bool inCorso = false;
    if (inCorso)
        return false;
    inCorso = true;
    try {
        if (watched == vAIDT) vAIDT_LostFocus();
        else if (watched == VANASDT) VANASDT_LostFocus();
        else if (watched == VADOCDT) VADOCDT_LostFocus();
        else if (watched == VADOCDTSC) VADOCDTSC_LostFocus();
        else if (watched == vadocnum) vadocnum_LostFocus();
        else if (watched == varloca) varloca_LostFocus();
        else if (watched == vanasloca) vanasloca_LostFocus();
        else if (watched == vastatoe) vastatoe_LostFocus();
        else if (watched == varindi) varindi_LostFocus();
        else if (watched == varag) varag_LostFocus();
        else if (watched == vacf) vacf_LostFocus();
        else if (watched == vACOD) vACOD_LostFocus();
        else if (watched == vACDFIR) vACDFIR_LostFocus();
        else
            for (int i = 1; i <= 3; ++i)
                if (watched == VCDTIT[i])
                    VCDTIT_LostFocus(i);
    } catch (const std::exception &e) {
        MsgBox(std::string("Errore ") + e.what(), vbCritical, "Errore");
    }
    inCorso = false;
    return false;
}

// ---- Layout ----------------------------------------------------------------------

void EditorAnagrafica::ImpostaTipo()
{
    const bool pnf = vatp->currentText() == "PNF";
    AnaTab->setTabEnabled(1, !pnf);
    AnaTab->setTabText(2, pnf ? "FIRMATARIO" : "PROCURATORE");
    AnaTab->setTabEnabled(3, pnf);
    LabTP->setText(pnf ? "Ragione Sociale" : "Cognome e Nome");
    vTP->setText(pnf ? "PNF" : "PF");
}

void EditorAnagrafica::PepVedi(bool vedi)
{
    for (QWidget *w : std::initializer_list<QWidget *>{Label12, Label11, vAPEPOF, vAPEPRIS})
        w->setVisible(vedi);
}

void EditorAnagrafica::vApep_Click() { PepVedi(vApep->checkState() == Qt::Checked); }

// ---- Load ----------------------------------------------------------------------------

bool EditorAnagrafica::Dettaglio()
{
    auto &d = dich();
    db::Recordset rs;
    if (modo_ == Modo::Dialogo) {
        d.StrSql = "SELECT * FROM ANAGRAFE WHERE OCOD = ? AND ACOD = ?";
        rs = conn().open(d.StrSql, {d.CodAgenzia, testo(vACOD)});
    } else {
        const auto prog = progressivo(testo(vAPROG));
        if (!prog)
            return false;
        d.StrSql = "SELECT * FROM ANAGRAFE WHERE OCOD = ? AND APROG = ?";
        rs = conn().open(d.StrSql, {d.CodAgenzia, *prog});
    }
    const bool trovato = !rs.eof();
    if (trovato) {
        const bool pannello = modo_ == Modo::Pannello;
        auto comeE = [&](const char *c) { return rs.field(c).toText(); };
        auto pulito = [&](const char *c) { return Funzioni::TogliNull(rs.field(c)); };
        auto forse = [&](const char *c) { return pannello ? pulito(c) : comeE(c); };
        scrivi(vAPROG, comeE("APROG"));
        scrivi(vACOD, comeE("ACOD"));
        scrivi(vATI, forse("ATI"));
        scrivi(vATID, Funzioni::Decodifica("TPIDE", comeE("ATI")));
        scrivi(vAIDT, Funzioni::InvertiData(forse("AIDT")));
        scrivi(vTP, comeE("ATP"));
        vatp->setCurrentIndex(comeE("ATP") == "PNF" ? 1 : 0);
        scrivi(vacf, comeE("ACF"));
        scrivi(varag, comeE("ARAG"));
        if (!pannello)
            window()->setWindowTitle(QString::fromStdString("DETTAGLIO ANAGRAFICA: " + testo(varag)));
        scrivi(vastatoe, comeE("ASTATOE"));
        scrivi(vastatoed, Funzioni::Decodifica("PAESI", comeE("ASTATOE")));
        scrivi(varloca, comeE("ARLOCA"));
        scrivi(varpr, comeE("ARPR"));
        scrivi(varindi, comeE("ARINDI"));
        scrivi(varcap, comeE("ARCAP"));
        scrivi(VANASDT, Funzioni::InvertiData(forse("ANASDT")));
        scrivi(vanasloca, comeE("ANASLOCA"));
        scrivi(vadoctp, pulito("ADOCTP"));
        vadoctpd->setEditText(QString::fromStdString(Funzioni::Decodifica("TPDOC", pulito("ADOCTP"))));
        scrivi(VADOCDT, Funzioni::InvertiData(forse("ADOCDT")));
        scrivi(VADOCDTSC, Funzioni::InvertiData(pulito("ADOCDTSC")));
        scrivi(vadocnum, comeE("ADOCNUM"));
        scrivi(vadocaut, comeE("ADOCAUT"));
        vasex->setEditText(QString::fromStdString(comeE("ASEX")));
        vApep->setChecked(rs.field("APEP").toInt() == 1);
        vAPEPOF->setEditText(QString::fromStdString(comeE("APEPOF")));
        scrivi(vAPEPRIS, comeE("APEPRIS"));
        PepVedi(vApep->isChecked());
        scrivi(vACDFIR, pulito("ACDFIR"));
        scrivi(VACDFIRD, pulito("ACDFIRD"));
        scrivi(VAFIRLEGAME, pulito("AFIRLEGAME"));
        scrivi(VAFIRVISURA, pulito("AFIRVISURA"));
        scrivi(VAFIRCERT, pulito("AFIRCERT"));
        for (int i = 1; i <= 3; ++i) {
            const std::string n = std::to_string(i);
            scrivi(VCDTIT[i], Funzioni::TogliNull(rs.field("ACDTIT" + n)));
            scrivi(VCDTITD[i], Funzioni::TogliNull(rs.field("ACDTIT" + n + "D")));
        }
        // Each aspect on its own: a stored answer the list holds is shown
        // with its stored points; an empty or unknown one shows the agency's
        // default, never what the previous customer had.
        for (int a = 1; a <= 5; ++a) {
            const std::string n = "ARA0" + std::to_string(a);
            const std::string risposta = comeE(n.c_str());
            const int i = risposta.empty() ? -1 : ra[a]->findText(QString::fromStdString(risposta));
            if (i >= 0) {
                ra[a]->setCurrentIndex(i);
                LLA[a]->setText(QString::fromStdString(comeE((n + "V").c_str())));
            } else {
                const auto def = progressivo(d.DefIndiceA[a]);
                ra[a]->setCurrentIndex(def && *def < ra[a]->count() ? *def : -1);
                MostraPunti(a);
            }
        }
        scrivi(VAATT, comeE("AATT"));
        nuovo_ = false;
    }
    ImpostaTipo();
    if (modo_ == Modo::Dialogo)
        AggiornaSelezionato();
    return trovato;
}

void EditorAnagrafica::AggiornaSelezionato()
{
    auto &d = dich();
    d.AnaCod = testo(vACOD);
    d.AnaRag = testo(varag);
    d.AnaFirCod = testo(vACDFIR);
    d.AnaFirDes = testo(VACDFIRD);
    d.AnaTit1Cod = testo(VCDTIT[1]);
    d.AnaTit1Des = testo(VCDTITD[1]);
    d.AnaTit2Cod = testo(VCDTIT[2]);
    d.AnaTit2Des = testo(VCDTITD[2]);
    d.AnaTit3Cod = testo(VCDTIT[3]);
    d.AnaTit3Des = testo(VCDTITD[3]);
}

// ---- Save ----------------------------------------------------------------------------

// Gives a record begun as new (or one without a progressive) keys no other
// row holds: the progressive shown when still free, else a fresh one; the
// code shown when still free, else the fresh progressive's code. The user is
// told when the code shown changes.
void EditorAnagrafica::assegnaChiaveNuova()
{
    const std::string codicePrima = trim(testo(vACOD));
    const auto prog = progressivo(testo(vAPROG));
    const bool progLibero = prog && *prog > 0 && !esisteProgressivo(*prog);
    const bool codiceLibero = !codicePrima.empty() && !progressivoDelCodice(codicePrima);
    if (progLibero && codiceLibero)
        return;
    const int nuovoProg = progLibero ? *prog : Funzioni::NuovoProgressivo("ANAGRAFE", "APROG");
    std::string nuovoCodice = codiceLibero ? codicePrima : Funzioni::Zeri(std::to_string(nuovoProg));
    if (progressivoDelCodice(nuovoCodice)) // a free progressive whose code is taken
        nuovoCodice = Funzioni::Zeri(std::to_string(Funzioni::NuovoCodiceAnagrafe()));
    scrivi(vAPROG, std::to_string(nuovoProg));
    scrivi(vACOD, nuovoCodice);
    if (!codicePrima.empty() && nuovoCodice != codicePrima)
        MsgBox("Il codice " + codicePrima + " è stato assegnato nel frattempo a un'altra anagrafica: "
                   + "questa anagrafica viene registrata con il codice " + nuovoCodice + ".",
               vbInformation, "Nuova Anagrafica");
}

void EditorAnagrafica::Registra()
{
    auto &d = dich();
    if (nuovo_ || !progressivo(testo(vAPROG)))
        assegnaChiaveNuova();
    const int prog = *progressivo(testo(vAPROG));
    // A code typed over an existing record must not be another customer's.
    const auto titolare = progressivoDelCodice(testo(vACOD));
    if (titolare && *titolare != prog)
        throw std::runtime_error("Il codice " + testo(vACOD) + " è già assegnato a un'altra anagrafica.");
    d.CodSoggetto = std::to_string(prog);
    d.StrSql = "SELECT * FROM ANAGRAFE WHERE OCOD = ? AND APROG = ?";
    db::Recordset rs = conn().open(d.StrSql, {d.CodAgenzia, prog}, db::Updatable{"ANAGRAFE", {"OCOD", "APROG"}});
    if (rs.eof())
        rs.addNew();
    auto s = [&](const char *c, const std::string &v) { rs.set(c, db::Value(v)); };
    rs.set("APROG", prog);
    s("OCOD", d.CodAgenzia);
    s("ACOD", testo(vACOD));
    s("ATI", testo(vATI));
    s("AIDT", Funzioni::InvertiData(testo(vAIDT)));
    s("ATP", testo(vTP));
    s("ACF", testo(vacf));
    s("ARAG", testo(varag));
    s("ASTATOE", testo(vastatoe));
    s("ARLOCA", testo(varloca));
    s("ARPR", testo(varpr));
    s("ARINDI", testo(varindi));
    s("ARCAP", testo(varcap));
    s("ANASDT", Funzioni::InvertiData(testo(VANASDT)));
    s("ANASLOCA", testo(vanasloca));
    s("ADOCTP", testo(vadoctp));
    s("ADOCNUM", testo(vadocnum));
    s("ADOCAUT", modo_ == Modo::Dialogo ? vadocaut->text().left(40).toStdString() : testo(vadocaut));
    s("ADOCDT", Funzioni::InvertiData(testo(VADOCDT)));
    s("ADOCDTSC", Funzioni::InvertiData(testo(VADOCDTSC)));
    s("AATT", testo(VAATT));
    s("ASEX", testo(vasex));
    s("VASTATOE", testo(vastatoed));
    s("AERR", AERR);
    rs.set("APEP", vApep->isChecked() ? 1 : 0);
    s("APEPOF", testo(vAPEPOF));
    s("APEPRIS", testo(vAPEPRIS));
    for (int i = 1; i <= 3; ++i)
        if (trim(testo(VCDTIT[i])).empty())
            VCDTITD[i]->clear();
    if (trim(testo(vACDFIR)).empty())
        VACDFIRD->clear();
    s("ACDFIR", testo(vACDFIR));
    s("ACDFIRD", testo(VACDFIRD));
    s("AFIRLEGAME", testo(VAFIRLEGAME));
    s("AFIRVISURA", testo(VAFIRVISURA));
    s("AFIRCERT", testo(VAFIRCERT));
    for (int i = 1; i <= 3; ++i) {
        const std::string n = std::to_string(i);
        s(("ACDTIT" + n).c_str(), testo(VCDTIT[i]));
        s(("ACDTIT" + n + "D").c_str(), testo(VCDTITD[i]));
    }
    for (int a = 1; a <= 5; ++a) {
        const std::string n = "ARA0" + std::to_string(a);
        s(n.c_str(), testo(ra[a]));
        s((n + "V").c_str(), LLA[a]->text().toStdString());
    }
    rs.update();
    nuovo_ = false;
    if (modo_ == Modo::Dialogo) {
        Funzioni::PulisciAnagrafe();
        AggiornaSelezionato();
    }
}

bool EditorAnagrafica::NuovoRecord(const std::string &dataIdentificazione)
{
    int prog = 0;
    try {
        prog = Funzioni::NuovoProgressivo("ANAGRAFE", "APROG");
    } catch (const std::exception &e) {
        MsgBox(e.what(), vbCritical, "Errore");
        return false;
    }
    AnaTab->setCurrentIndex(0);
    Funzioni::PulisciCampi(this);
    scrivi(vAPROG, std::to_string(prog));
    scrivi(vACOD, Funzioni::Zeri(std::to_string(prog)));
    scrivi(vATI, "A");
    scrivi(vATID, Funzioni::Decodifica("TPIDE", "A"));
    scrivi(vAIDT, dataIdentificazione);
    scrivi(vastatoe, "086");
    scrivi(vastatoed, "ITALIA");
    scrivi(vTP, "PF");
    vatp->setCurrentIndex(0);
    ImpostaTipo();
    scrivi(vadoctp, "01");
    vadoctpd->setEditText(QString::fromUtf8("Carta d'identità"));
    vasex->setEditText("M");
    PepVedi(false);
    nuovo_ = true;
    return true;
}

// ---- Validation ----------------------------------------------------------------------

bool EditorAnagrafica::dataValida(QLineEdit *casella, bool obbligatoria)
{
    std::string v = testo(casella);
    if (Funzioni::ControllaData(v, obbligatoria) != Funzioni::DataValida)
        return false;
    scrivi(casella, dich().DataNormalizzata);
    return true;
}

void EditorAnagrafica::controlla()
{
    const bool pannello = modo_ == Modo::Pannello;
    ControlloOK = false;
    AERR = "N";
    Funzioni::TrimCampi(this);
    if (pannello)
        AnaTab->setCurrentIndex(0);
    auto errore = [](QWidget *c, const char *m) { Funzioni::SegnalaErrore(c, m); };
    if (testo(vACOD).empty())
        return errore(vACOD, "Codice Anagrafica non valido.");
    if (testo(vATI).empty())
        return errore(vATI, "Tipo Identificazione non valido.");
    if (!dataValida(vAIDT, true))
        return errore(vAIDT, "Data identificazione non valida");
    if (trim(testo(vatp)).empty())
        return errore(vatp, "Tipo (PF/PNF) non valido.");
    if (testo(varag).empty())
        return errore(varag, "Ragione Sociale/Nome Cognome non valido.");

    if (testo(vastatoe) == "086") {
        if (testo(vacf).empty())
            return errore(vacf, "Codice Fiscale/Partita Iva non indicato");
        while (Funzioni::ControllaCF(testo(vacf)) != 0 && testo(vACOD) != CodiceCFAccettato) {
            dich().RispostaMsg = MsgBox("Codice Fiscale/Partita Iva non valido. Vuoi correggerlo? ",
                                        vbYesNo + vbInformation + (pannello ? vbDefaultButton1 : vbDefaultButton2),
                                        "Errore Codice Fiscale");
            if (dich().RispostaMsg == vbYes)
                RCF_Click();
            else
                CodiceCFAccettato = testo(vACOD);
        }
        if (Funzioni::ControllaCF(testo(vacf)) != 0)
            AERR = "S";
    }

    if (testo(varindi).empty())
        return errore(varindi, "Indicare l'INDIRIZZO.");
    if (testo(varloca).empty())
        return errore(varloca, "Indicare la LOCALITA'.");
    if (varloca->text().trimmed().size() > 30)
        return errore(varloca, "La località supera i 30 caratteri.");
    if (testo(vastatoe) == "086" && testo(varpr).empty())
        return errore(varpr, "Indicare la PROVINCIA.");

    if (trim(testo(vTP)) != "PF") {
        ControlloOK = true;
        return;
    }
    AnaTab->setCurrentIndex(1);
    if (!dataValida(VANASDT, true))
        return errore(VANASDT, "Data di nascita non valida");
    if (testo(vanasloca).empty())
        return errore(vanasloca, "Indicare la località di nascita");
    if (vanasloca->text().trimmed().size() > 30)
        return errore(vanasloca, "La località di nascita supera i 30 caratteri.");
    if (testo(vasex) != "F" && testo(vasex) != "M")
        return errore(vasex, "Indicare il sesso");
    if (testo(vadoctp).empty())
        return errore(vadoctp, "Indicare il tipo documento");
    if (testo(vadocnum).empty())
        return errore(vadocnum, "Indicare il Numero del Documento");
    if (!dataValida(VADOCDT, true))
        return errore(VADOCDT, "Data Rilascio documento non valida");
    if (!dataValida(VADOCDTSC, false))
        return errore(VADOCDTSC, "Data Scadenza documento non valida");
    if (testo(vadocaut).empty())
        return errore(vadocaut, "Indicare l'Autorità che ha rilasciato il documento");
    if (pannello)
        AnaTab->setCurrentIndex(0);
    ControlloOK = true;
}

// ---- Field behaviour -------------------------------------------------------------------

namespace {
// Leaving a date box: a valid date is written back as dd/mm/yyyy, an
// invalid one reported. Mode "S" examines a text of blanks (and refuses it);
// the ordinary mode lets it pass untouched. Returns whether it passed.
bool controllaCampoData(QLineEdit *casella, bool modoS)
{
    std::string v = testo(casella);
    if (v.empty() || (!modoS && trim(v).empty()))
        return true;
    if (Funzioni::ControllaData(v, false) == Funzioni::DataValida) {
        scrivi(casella, dich().DataNormalizzata);
        return true;
    }
    Funzioni::SegnalaErrore(casella, "Data non valida");
    return false;
}
} // namespace

void EditorAnagrafica::vAIDT_LostFocus() { controllaCampoData(vAIDT, true); }
void EditorAnagrafica::VANASDT_LostFocus() { controllaCampoData(VANASDT, false); }
void EditorAnagrafica::VADOCDTSC_LostFocus() { controllaCampoData(VADOCDTSC, false); }

void EditorAnagrafica::VADOCDT_LostFocus()
{
    // The expiry is proposed ten years after a valid issue date, never over
    // an expiry already present.
    if (!controllaCampoData(VADOCDT, false))
        return;
    if (!testo(VADOCDTSC).empty() || trim(testo(VADOCDT)).empty())
        return;
    const QDate rilascio = QDate::fromString(VADOCDT->text(), "dd/MM/yyyy");
    if (rilascio.isValid())
        VADOCDTSC->setText(rilascio.addYears(10).toString("dd/MM/yyyy"));
}

void EditorAnagrafica::vadoctpd_Click()
{
    const int i = vadoctpd->currentIndex();
    if (i >= 0 && i < 8)
        scrivi(vadoctp, kTipiDocumento[i][1]);
}

void EditorAnagrafica::vadocnum_LostFocus()
{
    if (testo(vadoctp) == "01")
        scrivi(vadocaut, "Comune di " + testo(varloca));
    else if (testo(vadoctp) == "02")
        scrivi(vadocaut, "Prefettura di " + testo(varloca));
}

void EditorAnagrafica::typeAhead(QLineEdit *casella, bool conCap, int tasto)
{
    if (tasto < Qt::Key_A || tasto > Qt::Key_Z)
        return;
    const int n = casella->cursorPosition();
    if (casella->text().trimmed().isEmpty() || n == 0)
        return;
    auto &d = dich();
    if (!d.RsComuni) {
        d.ApriComuni();
        d.ComuniAperti = true;
    }
    const std::string p = Funzioni::TogliApici(casella->text().left(n).toStdString());
    db::Recordset &rs = *d.RsComuni;
    rs.moveFirst();
    if (!rs.find("COMUNE", "LIKE", db::Connection::startsWithPattern(p)))
        return;
    const QString nome = QString::fromStdString(Funzioni::TogliNull(rs.field("COMUNE")));
    casella->setText(nome);
    if (conCap) {
        scrivi(varcap, Funzioni::TogliNull(rs.field("CAP")));
        scrivi(varpr, Funzioni::TogliNull(rs.field("PRO")));
    }
    casella->setSelection(static_cast<int>(nome.size()), -(static_cast<int>(nome.size()) - n));
}

void EditorAnagrafica::varloca_KeyUp(int tasto) { typeAhead(varloca, true, tasto); }
void EditorAnagrafica::vanasloca_KeyUp(int tasto) { typeAhead(vanasloca, false, tasto); }

void EditorAnagrafica::varloca_LostFocus()
{
    impostaSfondo(varloca, coloreSfondoFinestra());
    varloca->setText(varloca->text().toUpper());
    if (testo(vastatoe) != "086") {
        varcap->clear();
        varpr->clear();
        return;
    }
    if (testo(varloca).empty())
        return;
    auto &d = dich();
    if (!d.RsComuni) {
        d.ApriComuni();
        d.ComuniAperti = true;
    }
    db::Recordset &rs = *d.RsComuni;
    rs.moveFirst();
    if (rs.find("COMUNE", "=", db::Value(Funzioni::TogliApici(testo(varloca))))) {
        scrivi(varcap, Funzioni::TogliNull(rs.field("CAP")));
        scrivi(varpr, Funzioni::TogliNull(rs.field("PRO")));
    } else {
        impostaSfondo(varloca, QColor(255, 0, 0));
    }
}

void EditorAnagrafica::vanasloca_LostFocus()
{
    impostaSfondo(vanasloca, coloreSfondoFinestra());
    vanasloca->setText(vanasloca->text().toUpper());
}

void EditorAnagrafica::vastatoe_LostFocus()
{
    impostaSfondo(vastatoe, coloreSfondoFinestra());
    if (testo(vastatoe).empty())
        scrivi(vastatoe, "086");
    scrivi(vastatoed, Funzioni::Decodifica("PAESI", testo(vastatoe)));
}

void EditorAnagrafica::varindi_LostFocus()
{
    std::string v = testo(varindi);
    scrivi(varindi, Funzioni::NormalizzaIndirizzo(v));
}

void EditorAnagrafica::varag_LostFocus()
{
    if (modo_ == Modo::Dialogo)
        window()->setWindowTitle("DETTAGLIO ANAGRAFICA: " + varag->text().trimmed().toUpper());
}

void EditorAnagrafica::vacf_LostFocus()
{
    if (modo_ == Modo::Dialogo)
        scrivi(vacf, trim(testo(vacf)));
    impostaSfondo(vacf, coloreSfondoFinestra());
    if (trim(testo(vanasloca)).empty())
        EstraiDatiCF();
    if (modo_ == Modo::Pannello)
        return;
    if (vacf->text().size() == 11) {
        vatp->setCurrentIndex(1);
        ImpostaTipo();
    }
    if (!testo(vacf).empty())
        CercaEsistente("ACF", testo(vacf));
}

void EditorAnagrafica::vACOD_LostFocus()
{
    if (modo_ != Modo::Dialogo)
        return;
    scrivi(vACOD, trim(testo(vACOD)));
    if (!testo(vACOD).empty())
        CercaEsistente("ACOD", testo(vACOD));
}

void EditorAnagrafica::vACDFIR_LostFocus()
{
    if (modo_ == Modo::Dialogo)
        scrivi(vACDFIR, trim(testo(vACDFIR)));
    if (trim(testo(vACDFIR)).empty())
        VACDFIRD->clear();
}

void EditorAnagrafica::VCDTIT_LostFocus(int i)
{
    if (i >= 1 && i <= 3 && trim(testo(VCDTIT[i])).empty())
        VCDTITD[i]->clear();
}

// ---- Tax code ------------------------------------------------------------------------------

void EditorAnagrafica::EstraiDatiCF()
{
    scrivi(vacf, maiuscolo(testo(vacf)));
    const QString cf = vacf->text();
    if (trim(testo(vTP)) != "PF" || cf.size() != 16)
        return;
    const std::string c = cf.toStdString();
    if (c.size() != 16)
        return;
    // Century: 20yy when yy is not after the current year, else 19yy.
    const std::string yy = c.substr(6, 2);
    std::string anno = "19" + yy;
    if (std::isdigit(static_cast<unsigned char>(yy[0])) && std::isdigit(static_cast<unsigned char>(yy[1]))) {
        const int y = std::stoi(yy);
        anno = std::to_string(y <= Clock::today().year() % 100 ? 2000 + y : 1900 + y);
    }
    const std::string mesi = "ABCDEHLMPRST";
    const auto m = mesi.find(c[8]);
    const std::string mese = m == std::string::npos ? "00" : Funzioni::DueCifre(static_cast<int>(m) + 1);
    const std::string gg = c.substr(9, 2);
    if (!std::isdigit(static_cast<unsigned char>(gg[0])) || !std::isdigit(static_cast<unsigned char>(gg[1])))
        return;
    int giorno = std::stoi(gg);
    if (giorno > 40) {
        vasex->setEditText("F");
        giorno -= 40;
    } else {
        vasex->setEditText("M");
    }
    scrivi(VANASDT, Funzioni::DueCifre(giorno) + "/" + mese + "/" + anno);
    auto &d = dich();
    d.StrApp = c.substr(11, 4);
    d.StrSql = "SELECT DESCRIZION, CD_PROV FROM T_COMUNICF WHERE KEY_TAB = ?";
    db::Recordset rs = conn().open(d.StrSql, {d.StrApp});
    if (!rs.eof())
        scrivi(vanasloca, Funzioni::TogliNull(rs.field("DESCRIZION")) + " (" + Funzioni::TogliNull(rs.field("CD_PROV")) + ")");
}

void EditorAnagrafica::RCF_Click()
{
    if (trim(testo(vatp)) != "PF") {
        MsgBox("Il codice fiscale è controllabile/dedicubile solo per le PERSONE FISICHE", vbCritical,
               "Controllo Codice Fiscale");
        return;
    }
    auto &cf = dich().codice_fiscale;
    cf.Cognome = testo(varag);
    cf.Nome.clear();
    Funzioni::DividiNominativo();
    cf.DataNascita = testo(VANASDT);
    cf.LuogoNascita = testo(vanasloca);
    cf.Sesso = testo(vasex);
    cf.CodiceAttuale = testo(vacf);
    cf.EstraiDati = false;
    cf.CodiceCalcolato.clear();
    if (sceltaCodiceFiscale()) {
        sceltaCodiceFiscale()();
    } else {
        codice_fiscale_F1 f(this);
        f.exec();
    }
    if (cf.EstraiDati) {
        EstraiDatiCF();
        if (!testo(VANASDT).empty()) {
            vadocnum->setFocus();
        } else {
            MsgBox("Impossibile estrarre i dati di nascita dal codice fiscale indicato.", vbInformation,
                   "Estrazione dati da codice fiscale");
            VANASDT->setFocus();
        }
        return;
    }
    if (!cf.CodiceCalcolato.empty())
        scrivi(vacf, cf.CodiceCalcolato);
    RCF->setFocus();
}

void EditorAnagrafica::EsCF_Click()
{
    if (!trim(testo(vacf)).empty())
        EstraiDatiCF();
    else
        MsgBox("Codice Fiscale non indicato");
}

void EditorAnagrafica::CercaEsistente(const std::string &colonna, const std::string &valore)
{
    if (colonna != "ACF" && colonna != "ACOD")
        return;
    auto &d = dich();
    d.StrSql = "SELECT ACOD, APROG FROM ANAGRAFE WHERE OCOD = ? AND " + colonna + " = ? ORDER BY APROG";
    db::Recordset rs = conn().open(d.StrSql, {d.CodAgenzia, valore});
    if (rs.eof())
        return;
    // The record being edited is not loaded again over its own edits.
    const auto mio = progressivo(testo(vAPROG));
    for (; !rs.eof(); rs.moveNext())
        if (mio && rs.field("APROG").toInt() == *mio)
            return;
    rs.moveFirst();
    scrivi(vACOD, rs.field("ACOD").toText());
    Dettaglio();
}

// ---- Look-ups, calendar, guide, test data -------------------------------------------------

void EditorAnagrafica::Rati_Click()
{
    Funzioni::CercaTabella(vATI, vATID, "TPIDE");
    vATI->setFocus();
}

void EditorAnagrafica::rastatoe_Click()
{
    Funzioni::CercaTabella(vastatoe, vastatoed, "PAESI");
    vastatoe->setFocus();
}

void EditorAnagrafica::rarloca_Click()
{
    Funzioni::CercaTabella(varcap, varloca, "COMUN");
    const auto &v = dich().ValoriRitorno;
    if (v.size() > 2 && !v[2].empty())
        scrivi(varpr, v[2]);
    varloca->setFocus();
}

void EditorAnagrafica::ranasloca_Click()
{
    Funzioni::CercaTabella(vanasloca, vanasloca, "COMUN");
    vanasloca->setFocus();
}

void EditorAnagrafica::RFIR_Click()
{
    Funzioni::CercaTabella(vACDFIR, VACDFIRD, "ANAPO");
    if (!testo(vACDFIR).empty())
        scrivi(VAFIRLEGAME, trim(testo(vTP)) == "PNF" ? "AMMINISTRATORE DELEGATO" : "PROCURATORE");
}

void EditorAnagrafica::RANA_Click(int i)
{
    if (i >= 1 && i <= 3)
        Funzioni::CercaTabella(VCDTIT[i], VCDTITD[i], "ANAPO");
}

void EditorAnagrafica::RDATA_Click(int i)
{
    QLineEdit *caselle[5] = {nullptr, vAIDT, VANASDT, VADOCDT, VADOCDTSC};
    if (i < 1 || i > 4)
        return;
    Funzioni::ScegliData(caselle[i]);
    caselle[i]->setFocus();
}

void EditorAnagrafica::CmdHpep_Click()
{
    const auto guida = programPath("Help/PEP.pdf");
    if (std::filesystem::exists(guida))
        Launcher::instance().open(guida.string());
}

void EditorAnagrafica::ll0_Click()
{
    if (modo_ != Modo::Dialogo)
        return;
    const bool pnf = vatp->currentText() == "PNF";
    scrivi(varag, (pnf ? "SOC " : "ANA ") + testo(vACOD));
    scrivi(vacf, "XXX");
    scrivi(varindi, "VIA DEL SOLE 30");
    scrivi(varloca, "MILANO");
    scrivi(varpr, "MI");
    scrivi(varcap, "20100");
    if (pnf)
        return;
    scrivi(VANASDT, "15/06/1980");
    scrivi(vanasloca, "MILANO");
    vasex->setEditText("M");
    scrivi(vadocnum, "123456");
    scrivi(VADOCDT, "15/06/2010");
    scrivi(VADOCDTSC, "15/06/2020");
    scrivi(vadocaut, "Comune di Milano");
}

// ---- Risk aspects ----------------------------------------------------------------------------

void EditorAnagrafica::CaricaRischi()
{
    auto &d = dich();
    for (int a = 1; a <= 5; ++a) {
        ra[a]->clear();
        for (auto &r : punti_)
            r[a].clear();
        try {
            d.StrSql = "SELECT TRDES, TRVAL, TRDEF FROM TBRIS WHERE OCOD = ? AND TRTIPO = ? ORDER BY TRCOD";
            db::Recordset rs = conn().open(d.StrSql, {d.CodAgenzia, "A" + std::to_string(a)});
            for (int p = 0; !rs.eof(); rs.moveNext(), ++p) {
                ra[a]->addItem(QString::fromStdString(Funzioni::TogliNull(rs.field("TRDES"))));
                const std::string val = Funzioni::TogliNull(rs.field("TRVAL"));
                if (p < 100)
                    punti_[p][a] = val;
                if (rs.field("TRDEF").toText() == "Default") {
                    d.DefIndiceA[a] = std::to_string(p);
                    d.DefValoreA[a] = val;
                }
            }
        } catch (const std::exception &) {
            // that aspect's list stays empty; the others are still filled
        }
        if (d.DefIndiceA[a].empty()) {
            d.DefIndiceA[a] = "0";
            d.DefValoreA[a] = "1";
        }
    }
    for (int a = 1; a <= 5; ++a) {
        const auto i = progressivo(d.DefIndiceA[a]);
        ra[a]->setCurrentIndex(i && *i >= 0 && *i < ra[a]->count() ? *i : -1);
        MostraPunti(a);
    }
}

void EditorAnagrafica::MostraPunti(int a)
{
    if (a < 1 || a > 5)
        return;
    LLA[a]->clear();
    const int i = ra[a]->currentIndex();
    if (i >= 0 && i < 100)
        LLA[a]->setText(QString::fromStdString(punti_[i][a]));
}

// ---- Outside list check --------------------------------------------------------------------

void EditorAnagrafica::ControlloLista()
{
    const std::string nome = testo(varag);
    if (trim(nome).empty()) {
        AnaTab->setCurrentIndex(0);
        Funzioni::SegnalaErrore(varag, "Selezionare una anagrafica da controllare");
        return;
    }
    ControlloListeAntiterrorismo(trim(testo(vACOD)), nome, "VERIFICA_");
}

void ControlloListeAntiterrorismo(const std::string &codiceCliente, const std::string &nome, const std::string &prefisso)
{
    auto &d = dich();
    const auto cartella = CartellaCliente(d.CodAgenzia, codiceCliente);
    if (!cartella) {
        MsgBox("Il codice dell'anagrafica non può dare il nome di una cartella: controllo non eseguito.", vbCritical,
               "Controllo ANTITERRORISMO");
        return;
    }
    std::filesystem::create_directories(*cartella);
    // The name goes into the file name cleaned of path characters, and the
    // path must stay inside the customer's folder.
    const std::filesystem::path risultato = *cartella / (prefisso + nomeFile(trim(nome)) + ".PDF");
    if (!isInside(*cartella, risultato) || risultato.parent_path() != *cartella) {
        MsgBox("Nome dell'anagrafica non utilizzabile per il file di verifica.", vbCritical, "Controllo ANTITERRORISMO");
        return;
    }
    const std::string programma = setting(Setting::ProgrammaLista);
    if (programma.empty() || !std::filesystem::is_regular_file(programma)) {
        MsgBox("Il programma di controllo delle liste non è installato:\n" + programma, vbCritical,
               "Controllo ANTITERRORISMO");
        return;
    }
    d.StrApp = programma;
    // One argument per item: nothing in the name can add or shift arguments.
    const std::vector<std::string> argomenti{programma, d.CodAgenzia, nome, risultato.string(), d.PivaAgenzia,
                                             d.RagAgenzia + " - " + d.LocalitaAgenzia};
    const LaunchResult r = Launcher::instance().runAndWait(argomenti);
    if (!r.started) {
        MsgBox("Impossibile avviare il programma di controllo delle liste: " + r.error, vbCritical,
               "Controllo ANTITERRORISMO");
        return;
    }
    if (std::filesystem::exists(risultato))
        Launcher::instance().open(risultato.string());
}

} // namespace vel
