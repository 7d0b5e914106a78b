#include "operations/registrazione.h"

#include "agencies/strumenti.h"
#include "common/cform.h"
#include "common/dichiarazioni.h"
#include "common/ftab.h"
#include "common/funzioni.h"
#include "common/funzioni_form.h"
#include "common/ricerca.h"
#include "platform/formats.h"
#include "platform/messagebox.h"
#include "platform/vbstring.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace vel {

namespace ListeAUI {
const QStringList &TipiRegistrazione()
{
    static const QStringList l{"0=Normale", "1=Frazionata", "2=Multipla", "3=Connessa"};
    return l;
}
const QStringList &Causali()
{
    static const QStringList l{"8201 Contratto PRELIMINARE", "8202 Contratto DEFINITIVO",
                               "8299 Contratto di LOCAZIONE", "8299 Altro Contratto"};
    return l;
}
} // namespace ListeAUI

namespace MessaggiAUI {
std::string Causale()
{
    return "Causale non valida. \r\nScegliere tra Contratto \r\n"
           "DEFINITIVO (Rogito) o PRELIMINARE (Compromesso) o ALTRO\r\n"
           "E' possibile modificare la descrizione della causale";
}
std::string Differenza(long long giorni)
{
    return "La differenza tra la data di REGISTRAZIONE e la data Operazione è maggiore di 30 giorni. "
           "Differenza: "
        + std::to_string(giorni) + " giorni.";
}
} // namespace MessaggiAUI

namespace {

std::string testo(const QLineEdit *e) { return e->text().toStdString(); }
void imposta(QLineEdit *e, const std::string &t) { e->setText(QString::fromStdString(t)); }

// The number typed in an amount box: 0 for a blank text, nullopt for a text
// that is no number.
std::optional<double> importo(const QLineEdit *e)
{
    const std::string t = testo(e);
    if (vb::Trim(t).empty())
        return 0.0;
    return fmt::leggiNumero(t);
}

std::string campo(const db::Recordset &rs, const char *nome) { return Funzioni::TogliNull(rs.field(nome)); }

db::Connection &conn()
{
    if (!dich().Conn)
        throw std::runtime_error("Connessione al database non disponibile");
    return *dich().Conn;
}

db::Recordset rigaPerChiave(int rprog)
{
    dich().StrSql = "SELECT * FROM REGAUI WHERE OCOD = ? AND RPROG = ?";
    return conn().open(dich().StrSql, {dich().CodAgenzia, rprog}, {"REGAUI", {"OCOD", "RPROG"}});
}

// The combo's text stays while no list item is chosen.
void testoCausale(QComboBox *c, const std::string &t)
{
    c->setCurrentIndex(-1);
    c->setEditText(QString::fromStdString(t));
}

int chiave(const QLineEdit *e)
{
    auto n = fmt::leggiInteroClassico(vb::Trim(testo(e)));
    return n ? static_cast<int>(*n) : 0;
}

void segnalaErroreDb(const std::exception &e) { MsgBox(std::string("Errore: ") + e.what(), vbCritical, "Errore"); }

} // namespace

Registrazione::Registrazione(Uso uso, QWidget *parent) : QWidget(parent), uso_(uso)
{
    costruisci();
}

Registrazione::~Registrazione() = default;

void Registrazione::costruisci()
{
    const bool registro = uso_ == Uso::Registro;
    auto *g = new QGridLayout(this);
    auto riga = [&](int r, int c, const char *nomeLabel, const QString &etichetta, QWidget *w, int span = 1) {
        auto *l = new QLabel(etichetta, this);
        l->setObjectName(QString::fromLatin1(nomeLabel));
        g->addWidget(l, r, c);
        g->addWidget(w, r, c + 1, 1, span);
        return l;
    };
    // The maximum lengths limit typing only; text set by code is kept whole.
    auto casella = [&](const char *nome, int lunghezza) { return agenzie::casella(this, nome, lunghezza); };

    VDT = casella(registro ? "vdt" : "VDT", 10);
    vdti = casella("vdti", 10);
    VNUM = casella("VNUM", 7);
    VNUM->setEnabled(false);
    vdiv = casella("vdiv", 6);
    vdivd = casella("vdivd", 70);
    vdivd->setEnabled(false);
    vtipod = new QComboBox(this);
    vtipod->setObjectName("vtipod");
    vtipod->addItems(ListeAUI::TipiRegistrazione());
    vtipod->setCurrentIndex(-1);
    VCAU = new QComboBox(this);
    VCAU->setObjectName("VCAU");
    VCAU->setEditable(true);
    VCAU->setInsertPolicy(QComboBox::NoInsert);
    VCAU->addItems(ListeAUI::Causali());
    VCAU->setCurrentIndex(-1);
    vimp = casella("vimp", 0);
    vimp->setAlignment(Qt::AlignRight);
    vimpc = casella("vimpc", 0);
    vimpc->setAlignment(Qt::AlignRight);
    vtmp = casella("vtmp", 30);
    vnote = casella("vnote", 200);
    vpra = casella("vpra", 15);
    vcsd = casella("vcsd", 0);
    vcsd->setEnabled(false);
    vcsdt = casella("vcsdt", 0);
    vcsdt->setEnabled(false);
    Vcs = casella("Vcs", 0);
    Vcs->setVisible(false);
    VRPROG = casella("VRPROG", 0);
    VRPROG->setVisible(false);
    oriNUM = casella("oriNUM", 0);
    oriNUM->setVisible(false);

    lblData = riga(0, 0, "ll(40)", "Data Registrazione", VDT);
    if (!registro)
        lblData->setToolTip("Entro 30 giorni dalla data di stipula del CONTRATTO");
    riga(0, 3, "ll(41)", "Data Contratto", vdti);
    if (registro) {
        rdt = new QPushButton(this);
        rdt->setObjectName("rdt");
        rdt->setToolTip("Calendario ");
        g->addWidget(rdt, 0, 2);
        rdti = new QPushButton(this);
        rdti->setObjectName("rdti");
        rdti->setToolTip("Calendario ");
        g->addWidget(rdti, 0, 5);
    }
    lblNumero = riga(1, 0, "ll(42)", registro ? "N. Registrazione" : "Numero Registrazione", VNUM);
    if (registro) {
        vOPNUM = casella("vOPNUM", 7);
        vOPNUM->setEnabled(false);
        riga(1, 3, "ll(43)", "N.Operazione", vOPNUM);
    }
    riga(2, 0, "ll(44)", "Divisa", vdiv);
    g->addWidget(vdivd, 2, 3, 1, 3);
    if (!registro) {
        rdiv = new QPushButton(this);
        rdiv->setObjectName("rdiv");
        rdiv->setToolTip("Ricerca");
        g->addWidget(rdiv, 2, 2);
        connect(rdiv, &QPushButton::clicked, this, [this] {
            Funzioni::CercaTabella(vdiv, vdivd, "DIV");
            vdiv->setFocus();
        });
    }
    riga(3, 0, "ll(45)", "Tipo Registrazione", vtipod);
    lblCausale = riga(4, 0, "ll(46)", registro ? "CAUSALE" : "CAUSALE (TIPO CONTRATTO)", VCAU, 4);
    riga(5, 0, "ll(47)", "IMPORTO", vimp);
    riga(5, 3, "ll(48)", "Contanti", vimpc);
    riga(6, 0, "ll(49)", "TIPOLOGIA MEZZI DI PAGAMENTO", vtmp, 4);
    riga(7, 0, "ll(50)", "Note (non ai fini AUI)", vnote, 4);
    riga(8, 0, "ll(51)", "Codice connessione", vpra);
    riga(9, 0, "ll(52)", "Stato ", vcsd);
    riga(9, 3, "ll(53)", "Data Rettifica", vcsdt);

    auto griglia = [&](const char *nome) {
        auto *t = new QTreeWidget(this);
        t->setObjectName(QString::fromLatin1(nome));
        t->setRootIsDecorated(false);
        t->setEnabled(!registro);
        t->setEditTriggers(QAbstractItemView::NoEditTriggers);
        return t;
    };
    IGVEN1 = griglia("IGVEN1");
    IGCOM1 = griglia("IGCOM1");
    g->addWidget(IGVEN1, 10, 0, 1, 3);
    g->addWidget(IGCOM1, 10, 3, 1, 3);

    bregistraAUI = new QPushButton(registro ? "    Aggiorna Registrazione " : "CONFERMA REGISTRAZIONE ", this);
    bregistraAUI->setObjectName("bregistraAUI");
    QFont f = bregistraAUI->font();
    f.setBold(true);
    bregistraAUI->setFont(f);
    g->addWidget(bregistraAUI, 11, 4, 1, 2);
    if (!registro) {
        pbNuovaAUI = new QPushButton(" Nuova Registrazione", this);
        pbNuovaAUI->setObjectName("pbNuovaAUI");
        g->addWidget(pbNuovaAUI, 11, 2, 1, 2);
    }
    g->addWidget(Vcs, 12, 0);
    g->addWidget(VRPROG, 12, 1);
    g->addWidget(oriNUM, 12, 2);

    if (registro)
        VDT->setEnabled(false);
    for (QWidget *w : {static_cast<QWidget *>(vimp), static_cast<QWidget *>(vimpc), static_cast<QWidget *>(VDT),
                       static_cast<QWidget *>(lblCausale)})
        w->installEventFilter(this);
}

// ---- Validation ------------------------------------------------------------------

std::optional<long long> Registrazione::GiorniTra(const std::string &dataOperazione,
                                                  const std::string &dataRegistrazione)
{
    const QDate op = fmt::leggiDataItaliana(dataOperazione);
    const QDate reg = fmt::leggiDataItaliana(dataRegistrazione);
    if (!op.isValid() || !reg.isValid())
        return std::nullopt;
    return op.daysTo(reg);
}

bool Registrazione::ControllaAUI()
{
    ControlloOK = false;
    // Only the editor's own boxes: the window around it may hold others (the
    // main window's search box among them) that must keep their blanks.
    Funzioni::TrimCampi(this);

    // Both dates are required: the date order below needs them.
    for (auto [box, messaggio] : {std::pair{VDT, MessaggiAUI::DataRegistrazione},
                                  std::pair{vdti, MessaggiAUI::DataOperazione}}) {
        std::string d = testo(box);
        if (Funzioni::ControllaData(d, true) != Funzioni::DataValida) {
            Funzioni::SegnalaErrore(box, messaggio);
            return false;
        }
        imposta(box, dich().DataNormalizzata);
    }

    // An amount that is no number is reported here, not by the save.
    const auto imp = importo(vimp);
    if (!imp || *imp == 0.0) {
        Funzioni::SegnalaErrore(vimp, MessaggiAUI::Importo);
        return false;
    }
    if (!importo(vimpc)) {
        Funzioni::SegnalaErrore(vimpc, MessaggiAUI::Importo);
        return false;
    }
    if (vtipod->currentText().isEmpty()) {
        Funzioni::SegnalaErrore(vtipod, MessaggiAUI::Tipo);
        return false;
    }
    if (VCAU->currentText().trimmed().isEmpty()) {
        Funzioni::SegnalaErrore(VCAU, MessaggiAUI::Causale());
        return false;
    }
    if (vtmp->text().trimmed().isEmpty()) {
        Funzioni::SegnalaErrore(vtmp, MessaggiAUI::MezziPagamento);
        return false;
    }
    const auto giorni = GiorniTra(testo(vdti), testo(VDT));
    if (giorni && *giorni < 0) {
        Funzioni::SegnalaErrore(VDT, MessaggiAUI::OrdineDate);
        return false;
    }
    if (giorni && *giorni > 30)
        MsgBox(MessaggiAUI::Differenza(*giorni), vbCritical);
    ControlloOK = true;
    return true;
}

bool Registrazione::RecordDiverso(const db::Recordset &recSR) const
{
    auto numeroDiverso = [&](const QLineEdit *box, const char *colonna) {
        const db::Value v = recSR.field(colonna);
        if (v.isNull())
            return false;
        const auto n = importo(box);
        return !n || *n != v.toDouble();
    };
    auto testoDiverso = [&](const std::string &mostrato, const char *colonna) {
        const db::Value v = recSR.field(colonna);
        return !v.isNull() && mostrato != v.toText();
    };
    return numeroDiverso(vimp, "RIMP") || numeroDiverso(vimpc, "RIMPC") || testoDiverso(testo(vdiv), "RDIV")
        || testoDiverso(testo(vtmp), "RTMP") || testoDiverso(VCAU->currentText().trimmed().toStdString(), "RCAU");
}

// ---- Loading -----------------------------------------------------------------------

void Registrazione::impostaTipo(const std::string &t)
{
    vtipod->setCurrentIndex(vtipod->findText(QString::fromStdString(t)));
}

bool Registrazione::CaricaRiga(int rprog)
{
    db::Recordset rs = rigaPerChiave(rprog);
    if (rs.eof())
        return false;
    const bool registro = uso_ == Uso::Registro;
    imposta(VRPROG, rs.field("RPROG").toText());
    imposta(VDT, Funzioni::InvertiData(campo(rs, "RDT")));
    imposta(vdti, Funzioni::InvertiData(campo(rs, "RDTI")));
    imposta(VNUM, campo(rs, "RNUM"));
    if (registro)
        imposta(vOPNUM, campo(rs, "OPNUM"));
    else
        imposta(oriNUM, campo(rs, "RNUM"));
    imposta(vdiv, campo(rs, "RDIV"));
    imposta(vdivd, Funzioni::Decodifica("DIV", testo(vdiv)));
    impostaTipo(campo(rs, "RTIPOD"));
    testoCausale(VCAU, campo(rs, "RCAU") + (registro ? " " : ""));
    imposta(vimp, fmt::numeroItaliano(rs.field("RIMP").toDouble()));
    imposta(vimpc, fmt::numeroItaliano(rs.field("RIMPC").toDouble()));
    imposta(vtmp, campo(rs, "RTMP"));
    imposta(vnote, campo(rs, "RNOTE"));
    imposta(vpra, campo(rs, "RPRA"));
    imposta(Vcs, campo(rs, "RCS"));
    imposta(vcsd, campo(rs, "RCSD"));
    imposta(vcsdt, campo(rs, "RCSDT"));
    RCDV = rs.field("RCDV").toText();
    RCDC = rs.field("RCDC").toText();
    RCDV1D = rs.field("RCDV1D").toText();
    RCDC1D = rs.field("RCDC1D").toText();
    nuova_ = false;
    if (registro) {
        mostraParti();
        dich().UltimoNumero = testo(VNUM);
    }
    return true;
}

bool Registrazione::CaricaAttiva(const std::string &opnum, const std::string &opauidatav)
{
    dich().StrSql = "SELECT RPROG FROM REGAUI WHERE RCS IN ('0', '1') AND OCOD = ? AND OPNUM = ? AND RDTV = ? "
                    "ORDER BY RPROG";
    db::Recordset rs = conn().open(dich().StrSql, {dich().CodAgenzia, opnum, opauidatav});
    if (rs.eof())
        return false;
    return CaricaRiga(static_cast<int>(rs.field("RPROG").toInt()));
}

void Registrazione::svuota()
{
    imposta(vdiv, ListeAUI::DivisaPredefinita);
    imposta(vdivd, Funzioni::Decodifica("DIV", ListeAUI::DivisaPredefinita));
    impostaTipo(ListeAUI::TipoPredefinito);
    imposta(vimp, "0,00");
    imposta(vimpc, "0,00");
    vtmp->clear();
    vnote->clear();
    vpra->clear();
    imposta(Vcs, "0");
    vcsd->clear();
    vcsdt->clear();
    RCDV.clear();
    RCDC.clear();
    RCDV1D.clear();
    RCDC1D.clear();
}

void Registrazione::ImpostaPredefiniti(const std::string &opnum, const std::string &opdatav, bool locazione)
{
    imposta(VRPROG, std::to_string(Funzioni::NuovoProgressivo("REGAUI", "RPROG")));
    imposta(VDT, dich().DataOggi);
    imposta(vdti, opdatav);
    imposta(VNUM, opnum);
    imposta(oriNUM, opnum);
    svuota();
    testoCausale(VCAU, locazione ? ListeAUI::CausaleLocazione : ListeAUI::CausalePredefinita);
    nuova_ = true;
}

void Registrazione::NuovoAUI(const std::string &opdatav, bool locazione)
{
    imposta(VRPROG, std::to_string(Funzioni::NuovoProgressivo("REGAUI", "RPROG")));
    imposta(VDT, dich().DataOggi);
    imposta(vdti, opdatav);
    imposta(VNUM, Funzioni::NuovoNumeroAUI(dich().DataOggi));
    imposta(oriNUM, testo(VNUM));
    svuota();
    testoCausale(VCAU, locazione ? ListeAUI::CausaleLocazione : ListeAUI::CausalePredefinita);
    nuova_ = true;
    Funzioni::SegnalaErrore(vimp, " ", "1");
}

void Registrazione::mostraParti()
{
    const bool locazione = VCAU->currentText().toUpper().contains("LOCAZ");
    auto prepara = [](QTreeWidget *t, const char *titolo) {
        t->clear();
        t->setColumnCount(1);
        t->setHeaderLabels({QString::fromUtf8(titolo)});
        t->setColumnWidth(0, 250);
        QFont f = t->header()->font();
        f.setBold(true);
        t->header()->setFont(f);
    };
    prepara(IGVEN1, locazione ? "Locatori" : "Venditori");
    prepara(IGCOM1, locazione ? "Conduttori" : "Compratori");
    for (auto [lista, griglia] : {std::pair{&RCDV, IGVEN1}, std::pair{&RCDC, IGCOM1}}) {
        const QStringList codici = QString::fromStdString(*lista).split('|');
        for (qsizetype i = 1; i < codici.size(); ++i) {
            Funzioni::LeggiAnagrafe(codici[i].toStdString());
            if (!dich().AnaRag.empty())
                new QTreeWidgetItem(griglia, {QString::fromStdString(dich().AnaRag)});
        }
    }
}

// ---- Saving -------------------------------------------------------------------------

void Registrazione::scriviCampi(db::Recordset &rs, const std::string &opnum) const
{
    const std::string dt = testo(VDT);
    const std::string dti = testo(vdti);
    CampiRegistrazione ric;
    ric.RNUM = testo(VNUM);
    ric.RDT = Funzioni::InvertiData(dt);
    ric.RCAU = VCAU->currentText().trimmed().toStdString();
    ric.RIMP = Funzioni::Valore(testo(vimp));
    ric.RTMP = testo(vtmp);
    ric.RPRA = testo(vpra);
    ric.RCDV = RCDV;
    ric.RCDC = RCDC;
    rs.set("RDT", ric.RDT);
    rs.set("RDTI", Funzioni::InvertiData(dti));
    rs.set("RDTV", dt);
    rs.set("RDTIV", dti);
    rs.set("RNUM", ric.RNUM);
    rs.set("OPNUM", opnum);
    rs.set("RDIV", testo(vdiv));
    rs.set("RTIPOD", vtipod->currentText().toStdString());
    rs.set("RCAU", ric.RCAU);
    rs.set("RIMP", *ric.RIMP);
    rs.set("RIMPC", Funzioni::Valore(testo(vimpc)));
    rs.set("RTMP", ric.RTMP);
    rs.set("RNOTE", testo(vnote));
    rs.set("RPRA", ric.RPRA);
    rs.set("RCDC", RCDC);
    rs.set("RCDV", RCDV);
    rs.set("RCDC1D", RCDC1D);
    rs.set("RCDV1D", RCDV1D);
    rs.set("RICAUI", TestoRicercaAUI(ric, ClientiDaDatabase(conn(), dich().CodAgenzia)));
}

namespace {

void statoRiga(db::Recordset &rs, const char *cs, const char *csd, const std::string &csdt)
{
    rs.set("RCS", cs);
    rs.set("RCSD", csd);
    rs.set("RCSDT", csdt);
}

void nuovaRiga(db::Recordset &rs, int rprog)
{
    rs.addNew();
    rs.set("OCOD", dich().CodAgenzia);
    rs.set("RPROG", rprog);
}

} // namespace

bool Registrazione::RegistraDaOperazione(const OperazioneDaRegistrare &op)
{
    RCDV = op.RCDV;
    RCDC = op.RCDC;
    RCDV1D = op.RCDV1D;
    RCDC1D = op.RCDC1D;
    int rprog = chiave(VRPROG);
    int chiaveOccupata = 0;
    try {
        db::Connection &c = conn();
        db::Transaction t(c);
        db::Recordset rs = rigaPerChiave(rprog);
        if (nuova_ && !rs.eof()) {
            // The key proposed for the new registration went to another row
            // in the meantime: the new registration takes a fresh one.
            chiaveOccupata = rprog;
            rprog = Funzioni::NuovoProgressivo("REGAUI", "RPROG");
            rs = rigaPerChiave(rprog);
        }
        if (rs.eof())
            nuovaRiga(rs, rprog);
        statoRiga(rs, "0", StatiAUI::MaiModificata, "");
        scriviCampi(rs, op.OPNUM);
        rs.update();

        dich().StrSql = "SELECT OCOD, OPROG, OPAUI, OPAUIDATA, OPAUIDATAV FROM OPERAZIONI WHERE OCOD = ? AND OPROG = ?";
        db::Recordset ope = c.open(dich().StrSql, {dich().CodAgenzia, op.OPROG}, {"OPERAZIONI", {"OCOD", "OPROG"}});
        if (!ope.eof()) {
            ope.set("OPAUI", "1");
            ope.set("OPAUIDATA", Funzioni::InvertiData(testo(VDT)));
            ope.set("OPAUIDATAV", testo(VDT));
            ope.update();
        }
        t.commit();
    } catch (const std::exception &e) {
        segnalaErroreDb(e);
        return false;
    }
    imposta(VRPROG, std::to_string(rprog));
    nuova_ = false;
    if (chiaveOccupata)
        MsgBox("La chiave " + std::to_string(chiaveOccupata)
                   + " proposta per la nuova registrazione è stata assegnata nel frattempo a un'altra registrazione: "
                     "la registrazione è salvata con la chiave "
                   + std::to_string(rprog) + ".",
               vbInformation, MessaggiAUI::TitoloConferma);
    MsgBox(MessaggiAUI::Confermata, vbInformation, MessaggiAUI::TitoloConferma);
    dich().ModoManutenzione = false;
    return true;
}

Registrazione::Esito Registrazione::RegistraDaRegistro()
{
    const int rprog = chiave(VRPROG);
    int nuovo = 0;
    bool rettifica = false;
    try {
        db::Connection &c = conn();
        db::Transaction t(c);
        db::Recordset rs = rigaPerChiave(rprog);
        if (rs.eof())
            return Esito::NessunaRiga;
        rettifica = RecordDiverso(rs) && !dich().ModoManutenzione;
        if (rettifica) {
            // The old row keeps its data and is marked as replaced; the
            // substitute carries what is shown.
            statoRiga(rs, "3", StatiAUI::Sostituita, dich().DataOggi);
            rs.update();
            nuovo = Funzioni::NuovoProgressivo("REGAUI", "RPROG");
            db::Recordset sost = rigaPerChiave(nuovo);
            nuovaRiga(sost, nuovo);
            statoRiga(sost, "1", StatiAUI::Sostitutiva, dich().DataOggi);
            scriviCampi(sost, testo(vOPNUM));
            sost.update();
        } else {
            statoRiga(rs, "0", StatiAUI::MaiModificata, "");
            scriviCampi(rs, testo(vOPNUM));
            rs.update();
        }

        dich().StrSql = "SELECT OCOD, OPROG, OPAUI, OPAUIDATA, OPAUIDATAV FROM OPERAZIONI WHERE OCOD = ? AND OPNUM = ? "
                        "ORDER BY OPROG";
        db::Recordset ope =
            c.open(dich().StrSql, {dich().CodAgenzia, testo(vOPNUM)}, {"OPERAZIONI", {"OCOD", "OPROG"}});
        if (!ope.eof()) {
            ope.set("OPAUI", "1");
            ope.set("OPAUIDATA", Funzioni::InvertiData(testo(VDT)));
            ope.set("OPAUIDATAV", testo(VDT));
            ope.update();
        }
        t.commit();
    } catch (const std::exception &e) {
        segnalaErroreDb(e);
        return Esito::Errore;
    }
    if (rettifica)
        imposta(VRPROG, std::to_string(nuovo));
    MsgBox(MessaggiAUI::Confermata, vbInformation, MessaggiAUI::TitoloConferma);
    dich().ModoManutenzione = false;
    try {
        CaricaRiga(chiave(VRPROG));
    } catch (const std::exception &e) {
        segnalaErroreDb(e); // the save stands; only the reload failed
    }
    return rettifica ? Esito::Rettificata : Esito::Riscritta;
}

bool Registrazione::Annulla()
{
    db::Transaction t(conn());
    db::Recordset rs = rigaPerChiave(chiave(VRPROG));
    if (rs.eof())
        return false;
    statoRiga(rs, "2", StatiAUI::Annullata, dich().DataOggi);
    rs.update();
    t.commit();
    return true;
}

void Registrazione::Sblocca()
{
    VDT->setEnabled(true);
    VNUM->setEnabled(true);
    if (vOPNUM)
        vOPNUM->setEnabled(true);
}

// ---- Field behaviour --------------------------------------------------------------

void Registrazione::formattaImporto(QLineEdit *box)
{
    impostaSfondo(box, coloreSfondoFinestra());
    if (vb::LTrim(testo(box)).empty())
        box->setText("0,00");
    const std::string t = vb::Trim(testo(box));
    if (auto n = fmt::leggiNumero(t))
        imposta(box, fmt::numeroItaliano(*n));
}

void Registrazione::lasciaData()
{
    // Mode "S": an empty date passes, a valid one is normalised.
    std::string d = testo(VDT);
    if (Funzioni::ControllaData(d, false) != Funzioni::DataValida) {
        Funzioni::SegnalaErrore(VDT, "Data non valida");
        return;
    }
    if (dich().DataNormalizzata.empty())
        return;
    imposta(VDT, dich().DataNormalizzata);
    if (uso_ == Uso::Registro || vb::Trim(testo(VNUM)).empty())
        rinumera();
}

void Registrazione::rinumera()
{
    imposta(VNUM, Funzioni::NuovoNumeroAUI(testo(VDT)));
}

bool Registrazione::eventFilter(QObject *obj, QEvent *ev)
{
    const auto tipo = ev->type();
    if (tipo == QEvent::FocusOut
        && static_cast<QFocusEvent *>(ev)->reason() == Qt::ActiveWindowFocusReason)
        return QWidget::eventFilter(obj, ev); // another window took the focus: not a leave
    if (obj == vimp && tipo == QEvent::FocusIn) {
        if (vb::LTrim(testo(vimp)) == "0,00")
            vimp->clear();
    } else if ((obj == vimp || obj == vimpc) && tipo == QEvent::FocusOut) {
        formattaImporto(static_cast<QLineEdit *>(obj));
    } else if (obj == VDT && tipo == QEvent::FocusOut) {
        lasciaData();
    } else if (obj == VDT && tipo == QEvent::MouseButtonDblClick && uso_ == Uso::Operazioni) {
        rinumera();
    } else if (obj == lblCausale && tipo == QEvent::MouseButtonDblClick && uso_ == Uso::Registro) {
        Sblocca();
    }
    return QWidget::eventFilter(obj, ev);
}

} // namespace vel
