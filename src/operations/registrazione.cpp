/*
 * Builds the registration editor that two windows share, and moves data between its boxes and a
 * RegistroAUI::DatiRegistrazione. Reading and showing are kept apart: LeggiRiga, LeggiAttiva and
 * leggiNuova query the database and change no box, while MostraRiga, MostraLetta and predefiniti
 * only fill boxes. Because of that split, a failed read leaves the screen as it was. Saves and the
 * annulment go through RegistroAUI and then copy back the key and number actually written; a
 * refusal caused by a changed archive is kept in rifiuto_. Three members carry state between
 * calls: nuova_, caricata_ and mostrate_, whose snapshot, taken at each show, is what Digitati
 * compares against.
 */
#include "operations/registrazione.h"

#include "common/agenzia_in_archivio.h"
#include "common/altezza_righe.h"
#include "common/cform.h"
#include "common/controlli.h"
#include "common/dichiarazioni.h"
#include "common/errori.h"
#include "common/ftab.h"
#include "common/funzioni.h"
#include "common/funzioni_form.h"
#include "common/icone.h"
#include "common/osserva.h"
#include "mainwindow/finestre.h"
#include "operations/f1opera_detail.h"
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
#include <QStyle>
#include <QTreeWidget>

namespace vel {

using controlli::testo;
using controlli::imposta;


namespace {


// The combo's text stays while no list item is chosen.
void testoCausale(QComboBox *c, const std::string &t)
{
    // Clearing the selection first leaves the index at -1 while the edit text holds t, whether or
    // not t matches a list item; in the register a trailing blank is added, so t can differ from
    // every item.
    c->setCurrentIndex(-1);
    c->setEditText(QString::fromStdString(t));
}

// The hidden key box read as a positive int. The text is trimmed and read as an integer; anything
// empty, unreadable, zero, negative or above Operazioni::ChiaveMassima gives 0. For example " 42 "
// gives 42 and "-3" gives 0.
int chiave(const QLineEdit *e)
{
    auto n = fmt::leggiInteroClassico(vb::Trim(testo(e)));
    return n && *n > 0 && *n <= Operazioni::ChiaveMassima ? static_cast<int>(*n) : 0;
}

// The agency in use; never an empty code (AgenziaAssente).
const std::string &agenzia() { return CodiceAgenzia(); }

} // namespace

// uso_ is set in the initializer list before costruisci runs, because the build reads it to choose
// object names, captions and which buttons exist.
Registrazione::Registrazione(Uso uso, QWidget *parent) : QWidget(parent), uso_(uso)
{
    costruisci();
}

Registrazione::~Registrazione() = default;

void Registrazione::costruisci()
{
    auto *g = new QGridLayout(this);
    // Must come before mostrate_ is built: the list handed to CaselleMostrate holds the box
    // pointers, and they are null until creaCampi has made the boxes.
    creaCampi();
    // The boxes the user may change, in the order they are put back.
    mostrate_ = CaselleMostrate({VDT, vdti, vdiv, vdivd, vtipod, VCAU, vimp, vimpc, vtmp, vnote, vpra});
    // disponiCampi creates lblCausale, the calendar and look-up buttons and vOPNUM. The button
    // sizing and the observed widgets below therefore come after it.
    disponiCampi(g);
    disponiParti(g);

    // Each button is made as wide as its preferred height plus 8. The null check skips the buttons
    // this Uso never creates: rdt and rdti in the tab, rdiv in the register.
    for (QPushButton *b : {rdt, rdti, rdiv}) {
        if (b)
            b->setFixedWidth(b->sizeHint().height() + 8);
    }
    if (uso_ == Uso::Registro) {
        // In the register the registration date starts disabled; Sblocca enables it again.
        VDT->setEnabled(false);
        // The party grids titled before anything is read: a window that
        // cannot read the archive keeps the titles.
        mostraParti({}, {});
    }
    // These four are the only objects eventFilter reacts to: the two amounts, the registration
    // date and the causal caption.
    for (QWidget *w : {static_cast<QWidget *>(vimp), static_cast<QWidget *>(vimpc), static_cast<QWidget *>(VDT),
                       static_cast<QWidget *>(lblCausale)})
        osserva(w, this);
}

// The boxes and lists of the fields, in the order the focus goes through
// them. The maximum lengths limit typing only; text set by code is kept
// whole.
void Registrazione::creaCampi()
{
    const bool registro = uso_ == Uso::Registro;
    VDT = controlli::casella(this, registro ? "vdt" : "VDT", 10);
    vdti = controlli::casella(this, "vdti", 10);
    VNUM = controlli::casella(this, "VNUM", 7);
    // VNUM is only filled by code (a load, rinumera or a save) until Sblocca enables it.
    VNUM->setEnabled(false);
    vdiv = controlli::casella(this, "vdiv", 6);
    vdivd = controlli::casella(this, "vdivd", 70);
    vdivd->setEnabled(false);
    vtipod = new QComboBox(this);
    vtipod->setObjectName("vtipod");
    for (const std::string &t : RegistroAUI::TipiRegistrazione())
        vtipod->addItem(QString::fromStdString(t));
    vtipod->setCurrentIndex(-1);
    VCAU = new QComboBox(this);
    VCAU->setObjectName("VCAU");
    // NoInsert keeps typed text out of the list. Dati reads currentText, which for an editable
    // combo is whatever is typed.
    VCAU->setEditable(true);
    VCAU->setInsertPolicy(QComboBox::NoInsert);
    for (const std::string &t : RegistroAUI::Causali())
        VCAU->addItem(QString::fromStdString(t));
    VCAU->setCurrentIndex(-1);
    vimp = controlli::casella(this, "vimp", 0);
    vimp->setAlignment(Qt::AlignRight);
    vimpc = controlli::casella(this, "vimpc", 0);
    vimpc->setAlignment(Qt::AlignRight);
    vtmp = controlli::casella(this, "vtmp", 30);
    vnote = controlli::casella(this, "vnote", 200);
    vpra = controlli::casella(this, "vpra", 15);
    vcsd = controlli::casella(this, "vcsd", 0);
    vcsd->setEnabled(false);
    vcsdt = controlli::casella(this, "vcsdt", 0);
    vcsdt->setEnabled(false);
    // Vcs, VRPROG and oriNUM are hidden holders for the state, the row key and the number loaded.
    // Dati reads VRPROG back through chiave.
    Vcs = controlli::casella(this, "Vcs", 0);
    Vcs->setVisible(false);
    VRPROG = controlli::casella(this, "VRPROG", 0);
    VRPROG->setVisible(false);
    oriNUM = controlli::casella(this, "oriNUM", 0);
    oriNUM->setVisible(false);
}

// The fields with their captions, and the buttons beside them.
void Registrazione::disponiCampi(QGridLayout *g)
{
    const bool registro = uso_ == Uso::Registro;
    // Puts a caption in column c and its box in column c+1, spanning span columns, and returns the
    // caption so callers can keep it. For example, riga(5, 3, ...) puts "Contanti" in column 3 and
    // vimpc in column 4.
    auto riga = [this, g](int r, int c, const char *nomeLabel, const QString &etichetta, QWidget *w, int span = 1) {
        auto *l = new QLabel(etichetta, this);
        l->setObjectName(QString::fromLatin1(nomeLabel));
        g->addWidget(l, r, c);
        g->addWidget(w, r, c + 1, 1, span);
        return l;
    };
    lblData = riga(0, 0, "ll(40)", "Data Registrazione", VDT);
    if (!registro)
        lblData->setToolTip("Entro 30 giorni dalla data di stipula del CONTRATTO");
    riga(0, 3, "ll(41)", "Data Contratto", vdti);
    if (registro) {
        // Calendar buttons show "...", as the operation date's does.
        rdt = new QPushButton("...", this);
        rdt->setObjectName("rdt");
        rdt->setToolTip("Calendario ");
        g->addWidget(rdt, 0, 2);
        rdti = new QPushButton("...", this);
        rdti->setObjectName("rdti");
        rdti->setToolTip("Calendario ");
        g->addWidget(rdti, 0, 5);
    }
    lblNumero = riga(1, 0, "ll(42)", registro ? "N. Registrazione" : "Numero Registrazione", VNUM);
    if (registro) {
        vOPNUM = controlli::casella(this, "vOPNUM", 7);
        vOPNUM->setEnabled(false);
        riga(1, 3, "ll(43)", "N.Operazione", vOPNUM);
    }
    riga(2, 0, "ll(44)", "Divisa", vdiv);
    // The currency description fills columns 3 to 5 of row 2, beside the code box in column 1.
    g->addWidget(vdivd, 2, 3, 1, 3);
    if (!registro) {
        rdiv = new QPushButton(this);
        rdiv->setObjectName("rdiv");
        rdiv->setToolTip("Ricerca");
        rdiv->setIcon(iconaStandard(this, QStyle::SP_FileDialogContentsView));
        g->addWidget(rdiv, 2, 2);
        // The look-up fills vdiv and vdivd from the "DIV" table, then gives the focus back to the
        // code box.
        connect(rdiv, &QPushButton::clicked, this, [this] {
            Funzioni::CercaTabella(vdiv, vdivd, "DIV");
            vdiv->setFocus();
        });
    }
    riga(3, 0, "ll(45)", "Tipo Registrazione", vtipod);
    // A span of 4 lets the causal cover columns 1 to 4.
    lblCausale = riga(4, 0, "ll(46)", registro ? "CAUSALE" : "CAUSALE (TIPO CONTRATTO)", VCAU, 4);
    riga(5, 0, "ll(47)", "IMPORTO", vimp);
    riga(5, 3, "ll(48)", "Contanti", vimpc);
    riga(6, 0, "ll(49)", "TIPOLOGIA MEZZI DI PAGAMENTO", vtmp, 4);
    riga(7, 0, "ll(50)", "Note (non ai fini AUI)", vnote, 4);
    riga(8, 0, "ll(51)", "Codice connessione", vpra);
    riga(9, 0, "ll(52)", "Stato ", vcsd);
    riga(9, 3, "ll(53)", "Data Rettifica", vcsdt);
}

// The parties beside the fields, the buttons under them: the editor stays
// low enough to leave room for the list above it.
void Registrazione::disponiParti(QGridLayout *g)
{
    const bool registro = uso_ == Uso::Registro;
    auto griglia = [&](const char *nome) {
        auto *t = new QTreeWidget(this);
        t->setObjectName(QString::fromLatin1(nome));
        ImpostaAltezzaRighe(t);
        t->setRootIsDecorated(false);
        // In the register the party grids are disabled and only listed by mostraParti.
        t->setEnabled(!registro);
        t->setEditTriggers(QAbstractItemView::NoEditTriggers);
        return t;
    };
    IGVEN1 = griglia("IGVEN1");
    IGCOM1 = griglia("IGCOM1");
    // Column 6 holds the sellers over rows 0–4 and the buyers over rows 5–9; the save button sits
    // under them in row 10.
    g->addWidget(IGVEN1, 0, 6, 5, 1);
    g->addWidget(IGCOM1, 5, 6, 5, 1);

    bregistraAUI = new QPushButton(registro ? "    Aggiorna Registrazione " : "CONFERMA REGISTRAZIONE ", this);
    bregistraAUI->setObjectName("bregistraAUI");
    QFont f = bregistraAUI->font();
    f.setBold(true);
    bregistraAUI->setFont(f);
    g->addWidget(bregistraAUI, 10, 6);
    if (!registro) {
        pbNuovaAUI = new QPushButton(" Nuova Registrazione", this);
        pbNuovaAUI->setObjectName("pbNuovaAUI");
        g->addWidget(pbNuovaAUI, 10, 4, 1, 2);
    }
    g->addWidget(Vcs, 11, 0);
    g->addWidget(VRPROG, 11, 1);
    g->addWidget(oriNUM, 11, 2);
    // Columns 1, 4 and 6 (the boxes and the grids) share the spare width equally.
    for (int c : {1, 4, 6})
        g->setColumnStretch(c, 1);
}


// ---- Form and record -----------------------------------------------------------------

RegistroAUI::DatiRegistrazione Registrazione::Dati() const
{
    RegistroAUI::DatiRegistrazione d;
    // Read through chiave, so an empty or invalid key gives RPROG 0.
    d.RPROG = chiave(VRPROG);
    d.VDT = testo(VDT);
    d.vdti = testo(vdti);
    d.VNUM = testo(VNUM);
    // vOPNUM exists only in the register; in the tab d.vOPNUM keeps its default, and
    // RegistraDaOperazione sets it afterwards.
    if (vOPNUM)
        d.vOPNUM = testo(vOPNUM);
    d.vdiv = testo(vdiv);
    d.vtipod = vtipod->currentText().toStdString();
    d.VCAU = VCAU->currentText().toStdString();
    d.vimp = testo(vimp);
    d.vimpc = testo(vimpc);
    d.vtmp = testo(vtmp);
    d.vnote = testo(vnote);
    d.vpra = testo(vpra);
    // The party texts are not on screen. They come from the members last set by a load, by
    // predefiniti or by RegistraDaOperazione.
    d.RCDV = RCDV;
    d.RCDC = RCDC;
    d.RCDV1D = RCDV1D;
    d.RCDC1D = RCDC1D;
    // caricata goes with the data, so the save knows which loaded row the registration stands for.
    d.caricata = caricata_;
    return d;
}

void Registrazione::mostraRiga(const RegistroAUI::Riga &riga, const std::string &descrizioneDivisa)
{
    const RegistroAUI::DatiRegistrazione &d = riga.dati;
    const bool registro = uso_ == Uso::Registro;
    imposta(VRPROG, std::to_string(d.RPROG));
    imposta(VDT, d.VDT);
    imposta(vdti, d.vdti);
    imposta(VNUM, d.VNUM);
    // The register shows the operation number; the tab instead keeps the loaded number in the
    // hidden oriNUM.
    if (registro)
        imposta(vOPNUM, d.vOPNUM);
    else
        imposta(oriNUM, d.VNUM);
    imposta(vdiv, d.vdiv);
    imposta(vdivd, descrizioneDivisa);
    impostaTipo(d.vtipod);
    // In the register the causal shows one trailing blank, e.g. "X" becomes "X "; the trim in
    // ControllaAUI removes it before any check.
    testoCausale(VCAU, d.VCAU + (registro ? " " : ""));
    imposta(vimp, d.vimp);
    imposta(vimpc, d.vimpc);
    imposta(vtmp, d.vtmp);
    imposta(vnote, d.vnote);
    imposta(vpra, d.vpra);
    imposta(Vcs, riga.RCS);
    imposta(vcsd, riga.RCSD);
    imposta(vcsdt, riga.RCSDT);
    RCDV = d.RCDV;
    RCDC = d.RCDC;
    RCDV1D = d.RCDV1D;
    RCDC1D = d.RCDC1D;
    // A row shown is stored: nuova_ goes off, a refusal from an earlier save is cleared, and
    // caricata_ takes this row's loaded state.
    nuova_ = false;
    rifiuto_.reset();
    caricata_ = d.caricata;
    if (registro)
        dich().UltimoNumero = testo(VNUM);
    // Takes the snapshot Digitati compares against, so it must come after every box is filled.
    // Taken earlier, the load's own values would count as typed.
    mostrate_.ricorda();
}

Registrazione::Digitato Registrazione::Digitati() const
{
    return {mostrate_.digitate(), nuova_, caricata_};
}

bool Registrazione::Ripristina(const Digitato &digitato)
{
    // Same registration means both are new, or both are loaded with the same RNUM and VDT in
    // caricata_. A Digitato without riga never matches a loaded one.
    const bool stessa = digitato.nuova ? nuova_
                                       : !nuova_ && digitato.riga && caricata_ && digitato.riga->RNUM == caricata_->RNUM &&
                                             digitato.riga->VDT == caricata_->VDT;
    if (!stessa)
        return false;
    CaselleMostrate::ripristina(digitato.scritte);
    return true;
}

// ---- Validation ------------------------------------------------------------------

bool Registrazione::ControllaAUI(QWidget *finestra)
{
    // Reset first, so every failing return below leaves ControlloOK false.
    ControlloOK = false;
    // The archive window's own boxes (the operation's nature and purpose
    // among them), never the main window's around it: its search box keeps
    // its blanks.
    Funzioni::TrimCampi(finestra ? finestra : this);
    // Read after the trim, so the rules see the trimmed texts.
    RegistroAUI::DatiRegistrazione d = Dati();
    const RegistroAUI::EsitoControllo esito = RegistroAUI::ControllaAUI(d);
    // The dates are written back before the verdict, so a date the check normalised stays in its
    // box even when a later check fails.
    imposta(VDT, d.VDT);
    imposta(vdti, d.vdti);
    if (!esito.ok) {
        QWidget *campo = nullptr;
        // Maps the rule's field to its box. Nessuno leaves campo null, yet the message is still
        // reported.
        switch (esito.campo) {
        case RegistroAUI::Campo::VDT: campo = VDT; break;
        case RegistroAUI::Campo::vdti: campo = vdti; break;
        case RegistroAUI::Campo::vimp: campo = vimp; break;
        case RegistroAUI::Campo::vimpc: campo = vimpc; break;
        case RegistroAUI::Campo::vtipod: campo = vtipod; break;
        case RegistroAUI::Campo::VCAU: campo = VCAU; break;
        case RegistroAUI::Campo::vtmp: campo = vtmp; break;
        case RegistroAUI::Campo::Nessuno: break;
        }
        Funzioni::SegnalaErrore(campo, esito.messaggio);
        return false;
    }
    // The warning is shown, but the check still passes.
    if (esito.avviso)
        MsgBox(RegistroAUI::MsgDifferenza(*esito.avviso), vbCritical);
    ControlloOK = true;
    return true;
}

// ---- Loading -----------------------------------------------------------------------

void Registrazione::impostaTipo(const std::string &t)
{
    // findText gives -1 for a type not in the list, which leaves nothing selected.
    vtipod->setCurrentIndex(vtipod->findText(QString::fromStdString(t)));
}

std::optional<Registrazione::LettaRegistro> Registrazione::LeggiRiga(int rprog) const
{
    db::Connection &c = connessione();
    std::optional<RegistroAUI::Riga> riga = RegistroAUI::Carica(c, agenzia(), rprog);
    if (!riga)
        return std::nullopt;
    LettaRegistro letta;
    letta.descrizioneDivisa = RegistroAUI::DescrizioneDivisa(c, riga->dati.vdiv);
    // The tab shows the operation's own parties: only the register reads
    // the row's.
    if (uso_ == Uso::Registro) {
        // For each of the two code lists, every party code is read in turn. A party that is
        // missing or has an empty ARAG is skipped, so a list can be shorter than its codes; the
        // order is kept.
        for (auto [lista, nomi] : {std::pair{&riga->dati.RCDV, &letta.venditori},
                                   std::pair{&riga->dati.RCDC, &letta.compratori}})
            for (const std::string &codice : Operazioni::CodiciParti(*lista))
                if (const auto parte = Operazioni::LeggiParte(c, agenzia(), codice); parte && !parte->ARAG.empty())
                    nomi->push_back(parte->ARAG);
    }
    // Moved only after the reads above have used riga's data.
    letta.riga = std::move(*riga);
    return letta;
}

void Registrazione::MostraRiga(const LettaRegistro &letta)
{
    mostraRiga(letta.riga, letta.descrizioneDivisa);
    if (uso_ == Uso::Registro)
        mostraParti(letta.venditori, letta.compratori);
}

Registrazione::Letta Registrazione::leggiNuova() const
{
    Letta letta;
    // A fresh key and the default currency's description; any database error propagates before
    // anything is shown.
    letta.rprog = Operazioni::NuovoProgressivo(connessione(), agenzia(), Operazioni::Progressivo::Registro);
    letta.descrizioneDivisa = RegistroAUI::DescrizioneDivisa(connessione(), RegistroAUI::DivisaPredefinita);
    return letta;
}

Registrazione::Letta Registrazione::LeggiAttiva(const std::string &opnum, const std::string &opauidatav) const
{
    db::Connection &c = connessione();
    std::optional<RegistroAUI::Riga> riga;
    // Carica runs only when Attiva finds a key. When either finds nothing, the result is a new
    // registration's key and currency description.
    if (const std::optional<int> rprog = RegistroAUI::Attiva(c, agenzia(), opnum, opauidatav))
        riga = RegistroAUI::Carica(c, agenzia(), *rprog);
    if (!riga)
        return leggiNuova();
    Letta letta;
    letta.descrizioneDivisa = RegistroAUI::DescrizioneDivisa(c, riga->dati.vdiv);
    letta.riga = std::move(riga);
    return letta;
}

void Registrazione::MostraLetta(const Letta &letta, const std::string &opnum, const std::string &opdatav,
                                bool locazione)
{
    // A row read is shown as it is; otherwise the defaults are dated today.
    if (letta.riga)
        mostraRiga(*letta.riga, letta.descrizioneDivisa);
    else
        predefiniti(letta.rprog, finestreOperazioni::oggi(), opdatav, opnum, locazione, letta.descrizioneDivisa);
}

void Registrazione::predefiniti(int rprog, const std::string &data, const std::string &opdatav,
                                const std::string &numero, bool locazione, const std::string &descrizioneDivisa)
{
    // A key of 0 or less leaves the box empty, which chiave reads back as 0.
    imposta(VRPROG, rprog > 0 ? std::to_string(rprog) : std::string());
    imposta(VDT, data);
    imposta(vdti, opdatav);
    imposta(VNUM, numero);
    // oriNUM holds the same proposed number, so the tab can tell which number was loaded.
    imposta(oriNUM, numero);
    imposta(vdiv, RegistroAUI::DivisaPredefinita);
    imposta(vdivd, descrizioneDivisa);
    impostaTipo(RegistroAUI::TipoPredefinito);
    // Both amounts start as "0,00"; focusing vimp clears its placeholder.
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
    testoCausale(VCAU, locazione ? RegistroAUI::CausaleLocazione : RegistroAUI::CausalePredefinita);
    // Marks the fields as a new registration that has no loaded row and no refusal, then takes the
    // snapshot of what the user has not yet changed.
    nuova_ = true;
    rifiuto_.reset();
    caricata_.reset();
    mostrate_.ricorda();
}

void Registrazione::ImpostaPredefiniti(const std::string &opnum, const std::string &opdatav, bool locazione)
{
    MostraLetta(leggiNuova(), opnum, opdatav, locazione);
}

bool Registrazione::NuovoAUI(const std::string &opdatav, bool locazione)
{
    // The new registration's key, its currency's description and the
    // day's next number, read before anything shows.
    const std::string oggi = finestreOperazioni::oggi();
    Letta nuova;
    std::string numero;
    try {
        // Both reads happen before any box changes, so a failure leaves the screen untouched.
        nuova = leggiNuova();
        numero = Funzioni::NuovoNumeroGiorno("REGAUI", "RNUM", oggi);
    } catch (const ErroreNumerato &e) {
        // The day's numbers are all taken.
        errori::avvisa(e);
        return false;
    } catch (const std::exception &e) {
        LetturaNonRiuscita(e, "i dati per una nuova registrazione", "Operazioni");
        return false;
    }
    predefiniti(nuova.rprog, oggi, opdatav, numero, locazione, nuova.descrizioneDivisa);
    Funzioni::SegnalaErrore(vimp, " ", "1");
    return true;
}

void Registrazione::mostraParti(const std::vector<std::string> &venditori, const std::vector<std::string> &compratori)
{
    // The grid titles follow the causal: any text containing "LOCAZ", in any case, gives the lease
    // titles. At construction VCAU is empty, so the grids get "Venditori" and "Compratori".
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
    // One item per name, parented to its grid; the next clear() in prepara deletes them.
    for (auto [nomi, griglia] : {std::pair{&venditori, IGVEN1}, std::pair{&compratori, IGCOM1}})
        for (const std::string &nome : *nomi)
            new QTreeWidgetItem(griglia, {QString::fromStdString(nome)});
}

// ---- Saving -------------------------------------------------------------------------

bool Registrazione::RegistraDaOperazione(const OperazioneDaRegistrare &op)
{
    // Stored in the members first, because Dati copies the party texts from them.
    RCDV = op.RCDV;
    RCDC = op.RCDC;
    RCDV1D = op.RCDV1D;
    RCDC1D = op.RCDC1D;
    RegistroAUI::DatiRegistrazione d = Dati();
    // The operation number comes from op, since vOPNUM does not exist in the tab.
    d.vOPNUM = op.OPNUM;
    rifiuto_.reset();
    RegistroAUI::EsitoSalvataggio esito;
    try {
        // nuova_ tells the archive whether to add a row or rewrite the one keyed by RPROG.
        esito = RegistroAUI::RegistraDaOperazione(connessione(), agenzia(), d, nuova_,
                                                  Operazioni::ChiaveOperazione::Progressivo(op.OPROG));
    } catch (const AgenziaAssente &e) {
        // No agency to write under: told once, nothing written.
        errori::mostra(e);
        return false;
    }
    // On a refusal rifiuto_ is set and nothing is written back or shown.
    if (rifiutato(esito))
        return false;
    if (!esito.salvata()) {
        errori::mostra(esito.errore);
        return false;
    }
    // The key and number written can differ from those proposed; the boxes take the written ones,
    // and the messages below name both.
    imposta(VRPROG, std::to_string(esito.RPROG));
    imposta(VNUM, esito.RNUM);
    imposta(oriNUM, esito.RNUM);
    nuova_ = false;
    caricata_ = esito.riga;
    if (esito.chiaveCambiata)
        MsgBox(RegistroAUI::MsgChiaveCambiata(esito.chiaveProposta, esito.RPROG), vbInformation,
               RegistroAUI::TitoloConferma);
    if (esito.numeroCambiato)
        MsgBox(RegistroAUI::MsgNumeroCambiato(esito.numeroProposto, esito.RNUM), vbInformation,
               RegistroAUI::TitoloConferma);
    MsgBox(RegistroAUI::Confermata, vbInformation, RegistroAUI::TitoloConferma);
    dich().ModoManutenzione = false;
    return true;
}

Registrazione::Esito Registrazione::RegistraDaRegistro()
{
    rifiuto_.reset();
    RegistroAUI::EsitoSalvataggio esito;
    try {
        // The register passes the maintenance mode, which decides between a rewrite in place and a
        // substitute row, and today's date.
        esito = RegistroAUI::RegistraDaRegistro(connessione(), agenzia(), Dati(), dich().ModoManutenzione,
                                                finestreOperazioni::oggi());
    } catch (const AgenziaAssente &e) {
        // No agency to write under: told once, nothing written.
        errori::mostra(e);
        return Esito::Errore;
    }
    using Tipo = RegistroAUI::EsitoSalvataggio::Tipo;
    // NessunaRiga returns before anything is stored or shown.
    if (esito.tipo == Tipo::NessunaRiga)
        return Esito::NessunaRiga;
    if (rifiutato(esito))
        return esito.tipo == Tipo::Sostituita ? Esito::Sostituita : Esito::Modificata;
    if (esito.tipo == Tipo::Errore) {
        errori::mostra(esito.errore);
        return Esito::Errore;
    }
    imposta(VRPROG, std::to_string(esito.RPROG));
    imposta(VNUM, esito.RNUM);
    caricata_ = esito.riga;
    if (esito.numeroCambiato)
        MsgBox(RegistroAUI::MsgNumeroCambiato(esito.numeroProposto, esito.RNUM), vbInformation,
               RegistroAUI::TitoloConferma);
    MsgBox(RegistroAUI::Confermata, vbInformation, RegistroAUI::TitoloConferma);
    dich().ModoManutenzione = false;
    return esito.tipo == Tipo::Rettificata ? Esito::Rettificata : Esito::Riscritta;
}

bool Registrazione::rifiutato(const RegistroAUI::EsitoSalvataggio &esito)
{
    using Tipo = RegistroAUI::EsitoSalvataggio::Tipo;
    // Any other kind leaves rifiuto_ untouched and lets the caller go on.
    if (esito.tipo != Tipo::Sostituita && esito.tipo != Tipo::Modificata)
        return false;
    // For Modificata the message is built from caricata_->RNUM, so this relies on a loaded row
    // being set whenever the archive answers Modificata.
    rifiuto_ = Rifiuto{esito.errore,
                       esito.tipo == Tipo::Modificata ? RegistroAUI::MsgRigaModificata(caricata_->RNUM, false)
                                                      : esito.errore,
                       vbExclamation, RegistroAUI::TitoloConferma};
    return true;
}

RegistroAUI::EsitoAnnullamento Registrazione::Annulla()
{
    rifiuto_.reset();
    // The key comes from VRPROG (0 when empty or invalid), with today's date and the row as
    // loaded.
    const RegistroAUI::EsitoAnnullamento esito =
        RegistroAUI::Annulla(connessione(), agenzia(), chiave(VRPROG), finestreOperazioni::oggi(), caricata_);
    if (esito.rifiutata())
        rifiuto_ = Rifiuto{esito.messaggio,
                           esito.tipo == RegistroAUI::EsitoAnnullamento::Tipo::Modificata
                               ? RegistroAUI::MsgAnnullamentoModificata(caricata_->RNUM, false)
                               : esito.messaggio};
    return esito;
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
    // A blank amount becomes "0,00". A readable one is rewritten through fmt::numeroItaliano;
    // unreadable text stays as typed.
    if (vb::LTrim(testo(box)).empty())
        box->setText("0,00");
    const std::string t = vb::Trim(testo(box));
    if (auto n = fmt::leggiNumero(t))
        imposta(box, fmt::numeroItaliano(*n));
}

void Registrazione::lasciaData()
{
    // An empty date passes, a valid one is normalised.
    const Operazioni::DataControllata d = Operazioni::ControllaData(testo(VDT), false);
    // An invalid date is marked and nothing else changes; an empty one passes without renumbering.
    if (!d.valida) {
        Funzioni::SegnalaErrore(VDT, "Data non valida");
        return;
    }
    if (d.normale.empty())
        return;
    imposta(VDT, d.normale);
    // The register always renumbers after a valid date; the tab renumbers only while the number
    // box is empty.
    if (uso_ == Uso::Registro || vb::Trim(testo(VNUM)).empty())
        rinumera();
}

void Registrazione::rinumera()
{
    // The number is derived from the registration date by finestreOperazioni::numeroRegistro.
    imposta(VNUM, finestreOperazioni::numeroRegistro(testo(VDT)));
}

bool Registrazione::eventFilter(QObject *obj, QEvent *ev)
{
    if (!intero(obj))   // an object being destroyed: nothing of it is called
        return QWidget::eventFilter(obj, ev);
    const auto tipo = ev->type();
    if (tipo == QEvent::FocusOut
        && static_cast<QFocusEvent *>(ev)->reason() == Qt::ActiveWindowFocusReason)
        return QWidget::eventFilter(obj, ev); // another window took the focus: not a leave
    try {
        if (obj == vimp && tipo == QEvent::FocusIn) {
            // Only vimp drops the "0,00" placeholder on focus, so typing starts on a blank box;
            // vimpc keeps its text.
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
        } else if (obj == lblCausale && tipo == QEvent::MouseButtonRelease && uso_ == Uso::Operazioni) {
            // The tab's hidden unlock: both dates become editable.
            VDT->setEnabled(true);
            vdti->setEnabled(true);
        }
    } catch (const std::exception &e) {
        errori::mostra(e);
    }
    // The base result is always returned, so no event is consumed and each widget still does its
    // own handling.
    return QWidget::eventFilter(obj, ev);
}

} // namespace vel
