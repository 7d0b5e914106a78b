// FAGENZIA: the agencies archive window.
#include "agencies/fagenzia.h"

#include "archivio/agenzia.h"
#include "archivio/titolari_cartelle.h"
#include "common/caratteri_disponibili.h"
#include "common/caricatbris.h"
#include "common/cartelle_in_transazione.h"
#include "common/controlli.h"
#include "common/errori.h"
#include "common/cform.h"
#include "common/cifra.h"
#include "common/codice_fiscale.h"
#include "common/dichiarazioni.h"
#include "common/fpass.h"
#include "common/ftab.h"
#include "common/funzioni.h"
#include "common/funzioni_form.h"
#include "common/osserva.h"
#include "mainwindow/agenzia_corrente.h"
#include "platform/db/database.h"
#include "platform/messagebox.h"
#include "platform/settings.h"
#include "platform/vbstring.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vel {

using namespace controlli;

namespace {

const char *kConferma = "Richiesta conferma";

const char *kElenco = "SELECT OCOD AS \"Codice\", ORAG AS \"Ragione Sociale\", OCF AS \"Codice Fiscale\", "
                      "OLOCA AS \"Localita\" FROM AGENZIE ORDER BY ORAG, OCOD";
const char *kNomeElenco = "l'elenco delle agenzie";

int chiaveOperatore()
{
    return settingInt(Setting::ChiavePasswordOperatore);
}

bool tastoInvio(int tasto)
{
    return tasto == Qt::Key_Return || tasto == Qt::Key_Enter;
}

} // namespace

FAGENZIA::FAGENZIA(QWidget *parent) : QWidget(parent)
{
    setObjectName("FAGENZIA");

    LVOpe = lista(this, "LVOpe");

    Frame1 = new QGroupBox(" Dettaglio Agenzia", this);
    Frame1->setObjectName("Frame1");
    tocod = casella(Frame1, "tocod", 11);
    torag = casella(Frame1, "torag", 50);
    tocf = casella(Frame1, "tocf", 16);
    topiva = casella(Frame1, "topiva", 11);
    toindi = casella(Frame1, "toindi", 50);
    tocap = casella(Frame1, "tocap", 5);
    toloca = casella(Frame1, "toloca", 50);
    topr = casella(Frame1, "topr", 2);
    // The texts the documents print say how they stand there.
    for (const char *colonna : {"ORAG", "OINDI", "OLOCA"}) {
        SpazioNeiDocumenti(casellaDi(colonna), [this, colonna] {
            return stampati::Giudica(stampati::Archivio::Agenzie, colonna, valoriStampa(), nullptr,
                                     stampaCaricata_ ? &*stampaCaricata_ : nullptr);
        });
    }
    topwd = casella(Frame1, "topwd", 10);
    topwd->setEchoMode(QLineEdit::Password);
    Label9 = etichetta(Frame1, "Label9", "Password di gestione");
    rtoloca = pulsante(Frame1, "rtoloca", QString(), "Ricerca");
    rtoloca->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    bRegistra1 = pulsante(Frame1, "bRegistra1", QString(), "Registra i dati");
    bRegistra1->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));

    auto *griglia = new QGridLayout(Frame1);
    auto campo = [&](int riga, int colonna, const char *nome, const QString &testo, QWidget *w, int span = 1) {
        griglia->addWidget(etichetta(Frame1, nome, testo), riga, colonna, 1, span);
        griglia->addWidget(w, riga + 1, colonna, 1, span);
    };
    campo(0, 0, "Label1", "Codice ", tocod);
    campo(0, 1, "Label2", "Ragione Sociale", torag, 3);
    campo(2, 0, "Label3", "Codice Fiscale  ", tocf);
    campo(2, 1, "Label4", "Partita IVA", topiva);
    campo(4, 0, "Label5", "Indirizzo", toindi, 2);
    campo(6, 0, "Label6", "Località", toloca, 2);
    griglia->addWidget(rtoloca, 7, 2);
    campo(6, 3, "Label7", "Cap", tocap);
    campo(6, 4, "Label8", "Prov.", topr);
    griglia->addWidget(Label9, 8, 0);
    griglia->addWidget(topwd, 9, 0);
    griglia->addWidget(bRegistra1, 9, 4);
    // The operator password passes through unseen: nobody edits it here.
    Label9->setVisible(false);
    topwd->setVisible(false);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(LVOpe, 1);
    layout->addWidget(Frame1);

    // A row clicked or reached with the keys: its agency read whole, then
    // shown and made current.
    lettura_ = std::make_unique<ListaLetta>(
        LVOpe, this, std::vector<std::string>{"Codice", "Ragione Sociale", "Codice Fiscale", "Localita"},
        [this](const std::string &codice) { return leggiAgenzia(codice); },
        [](const std::string &codice) { return "l'agenzia " + codice; });
    connect(LVOpe, &QTreeWidget::itemDoubleClicked, this, [this] { LVOpe_DblClick(); });
    connect(rtoloca, &QPushButton::clicked, this, [this] { rtoloca_Click(); });
    connect(bRegistra1, &QPushButton::clicked, this, [this] { Conferma(); });

    // The window sees every key before its controls (Enter saves).
    for (QWidget *w : findChildren<QWidget *>())
        osserva(w, this);

    // Loading.
    cform_ = std::make_unique<CForm>();
    cform_->SetVbForm(this);
    Dichiarazioni &d = dich();
    d.FormAttivo = "FAGENZIA";
    setWindowTitle(q(d.Release + " Gestione completa AntiRiciclaggio per Immobiliari - LISTA AGENZIE"));
    lettura_->apertura("Gestione Agenzie");
    Lista();
    lettura_->apertura({});
}

FAGENZIA::~FAGENZIA()
{
    // The wrappers go before the boxes they watch.
    cform_.reset();
}

// ---- List and detail ------------------------------------------------------------------

bool FAGENZIA::Lista()
{
    return caricaLista();
}

bool FAGENZIA::caricaLista(const std::string &scelto)
{
    return lettura_->carica(kElenco, {}, kNomeElenco, scelto);
}

ListaLetta::Mostra FAGENZIA::leggiLista(const std::string &scelto)
{
    return lettura_->leggi(kElenco, {}, kNomeElenco, scelto);
}

bool FAGENZIA::LVOpe_Click()
{
    return lettura_->caricaCorrente();
}

ListaLetta::Mostra FAGENZIA::leggiAgenzia(const std::string &codice)
{
    if (codice.empty()) {
        // No agency (the archive is empty): a new agency is proposed and no
        // agency is current.
        return [this] {
            svuotaDettaglio();
            imposta(tocod, "01");
            nessunaAgenzia();
            LetturaIntera = true;
        };
    }
    std::optional<AgenziaLetta> letta = LeggiAgenzia(codice);
    if (!letta)
        return {};
    return [this, letta = std::move(*letta)] { mostraAgenzia(letta); };
}

void FAGENZIA::mostraAgenzia(const AgenziaLetta &letta)
{
    opwdIllegibile_.reset();
    const Agenzie::Agenzia &a = letta.agenzia;
    imposta(tocod, vb::Trim(a.OCOD));
    imposta(torag, vb::Trim(a.ORAG));
    imposta(tocf, vb::Trim(a.OCF));
    imposta(topiva, vb::Trim(a.OPIVA));
    imposta(toindi, vb::Trim(a.OINDI));
    imposta(tocap, vb::Trim(a.OCAP));
    imposta(toloca, vb::Trim(a.OLOCA));
    imposta(topr, vb::Trim(a.OPR));
    caricata_ = a.caricata;
    stampaCaricata_ = valoriStampa();
    const std::string opwd = vb::Trim(a.OPWD);
    try {
        imposta(topwd, Funzioni::Cifra(opwd, Funzioni::ModoLeggi, chiaveOperatore()));
    } catch (const std::exception &) {
        // Not in the scrambled form of the present key: it is kept as
        // stored, never shown, never replaced by another agency's.
        topwd->clear();
        opwdIllegibile_ = opwd;
    }
    tocod->setEnabled(false);
    nuovo_ = false;
    LetturaIntera = true;
    // The agency shown becomes current in full, also one stored without a
    // name: the shared state never mixes two agencies.
    RendiCorrente(letta);
}

void FAGENZIA::svuotaDettaglio()
{
    for (QLineEdit *e : {tocod, torag, topiva, tocf, toindi, tocap, toloca, topr, topwd})
        e->clear();
    tocod->setEnabled(true);
    nuovo_ = true;
    opwdIllegibile_.reset();
    caricata_ = {};
    stampaCaricata_.reset();
}

Agenzie::Agenzia FAGENZIA::mostrata() const
{
    Agenzie::Agenzia a;
    a.OCOD = testo(tocod);
    a.ORAG = testo(torag);
    a.OCF = testo(tocf);
    a.OPIVA = testo(topiva);
    a.OINDI = testo(toindi);
    a.OCAP = testo(tocap);
    a.OLOCA = testo(toloca);
    a.OPR = testo(topr);
    return a;
}

stampati::Valori FAGENZIA::valoriStampa() const
{
    return stampati::ValoriDi(mostrata());
}

QLineEdit *FAGENZIA::casellaDi(const std::string &colonna) const
{
    const std::pair<const char *, QLineEdit *> caselle[] = {
        {"ORAG", torag}, {"OCF", tocf}, {"OPIVA", topiva}, {"OINDI", toindi},
        {"OCAP", tocap}, {"OLOCA", toloca}, {"OPR", topr},
    };
    for (const auto &[c, e] : caselle)
        if (colonna == c)
            return e;
    return torag;
}

void FAGENZIA::nessunaAgenzia()
{
    Dichiarazioni &d = dich();
    d.CodAgenzia.clear();
    d.RagAgenzia.clear();
    d.PivaAgenzia.clear();
    d.LocalitaAgenzia.clear();
    CaricaParametriAgenzia({});
}

void FAGENZIA::NuovoRec()
{
    Frame1->setVisible(true);
    svuotaDettaglio();
    LetturaIntera = true;   // a new agency: nothing of the archive to read
}

// ---- Saving ---------------------------------------------------------------------------

bool FAGENZIA::Conferma()
{
    if (!Aggiorna())
        return false;
    // The agency saved stays shown and current.
    caricaLista(vb::Trim(testo(tocod)));
    return true;
}

bool FAGENZIA::Aggiorna()
{
    // Only what the window read, or what the user typed over it.
    if (!LetturaIntera) {
        MsgBox(lettura_->elencoMostrato() ? MessaggioNonLetta : MessaggioNonAperta, vbExclamation,
               "Registra Agenzia");
        return false;
    }
    try {
        for (QLineEdit *e : findChildren<QLineEdit *>()) {
            const std::string t = testo(e);
            const std::string n = vb::UCase(vb::LTrim(t));
            if (n != t)
                imposta(e, n);
        }
        if (!controlla())
            return false;
        if (!scrivi())
            return false;
    } catch (const std::exception &e) {
        errori::mostra(e);
        return false;
    }
    tocod->setEnabled(false);
    nuovo_ = false;
    return true;
}

bool FAGENZIA::scrivi()
{
    Agenzie::Agenzia a = mostrata();
    a.OCOD = vb::Trim(a.OCOD);
    if (opwdIllegibile_ && testo(topwd).empty())
        a.OPWD = *opwdIllegibile_;
    else
        a.OPWD = Funzioni::Cifra(testo(topwd), Funzioni::ModoScrivi, chiaveOperatore());
    a.caricata = caricata_;

    const Agenzie::EsitoSalvataggio esito = Agenzie::Salva(connessione(), a, nuovo_);
    using Tipo = Agenzie::EsitoSalvataggio::Tipo;
    switch (esito.tipo) {
    case Tipo::CodicePresente:
    case Tipo::TabellaPiena:  // not from an agency's save
        // Another workstation added an agency with this code since the
        // check: nothing is written over it.
        Funzioni::SegnalaErrore(tocod, esito.messaggio);
        return false;
    case Tipo::Sparita:
    case Tipo::Modificata: {
        // The agencies as the archive now holds them, told in one box: the
        // agency as the other workstation saved it, or the first one, shown
        // and so current.
        const bool modificata = esito.tipo == Tipo::Modificata;
        MostraDopoRifiuto(esito.messaggio, modificata ? Agenzie::MsgModificata(a.OCOD, false) : esito.messaggio,
                          "Registra Agenzia", [&] { return leggiLista(modificata ? a.OCOD : std::string()); });
        return false;
    }
    case Tipo::Salvata:
        break;
    }
    opwdIllegibile_.reset();
    caricata_ = esito.riga;
    stampaCaricata_ = valoriStampa();
    return true;
}

void FAGENZIA::CaricaTBRIS()
{
    vel::CaricaTBRIS(dich().CodAgenzia);
}

bool FAGENZIA::controlla()
{
    controllato_ = false;
    const std::string codice = vb::Trim(testo(tocod));
    // The code names the agency's attachment folders and must not be the
    // template's reserved code.
    if (codice.empty() || !partePercorsoValida(codice) || codice == CodiceModelloTBRIS) {
        Funzioni::SegnalaErrore(tocod, "Codice Operatore non valido.");
        return false;
    }
    if (nuovo_) {
        if (!connessione().open("SELECT OCOD FROM AGENZIE WHERE OCOD = ?", {codice}).eof()) {
            Funzioni::SegnalaErrore(tocod, "Codice Operatore già presente.");
            return false;
        }
    }
    const struct {
        QLineEdit *casella;
        const char *messaggio;
    } obbligatori[] = {
        {torag, "Ragione Sociale/Nome  Operatore non valido."},
        {tocf, "Codice Fiscale Operatore non valido."},
        {topiva, "Partita Iva Operatore non valida."},
        {toloca, "Indicare la località"},
    };
    for (const auto &o : obbligatori) {
        if (vb::Trim(testo(o.casella)).empty()) {
            Funzioni::SegnalaErrore(o.casella, o.messaggio);
            return false;
        }
    }
    // A text typed longer than the documents print whole, said by how much.
    if (const auto rifiuto = stampati::ControllaSalvataggio(stampati::Archivio::Agenzie, valoriStampa(),
                                                            stampaCaricata_ ? &*stampaCaricata_ : nullptr)) {
        Funzioni::SegnalaErrore(casellaDi(rifiuto->colonna), rifiuto->messaggio);
        return false;
    }
    controllato_ = true;
    return true;
}

// ---- Deleting -------------------------------------------------------------------------

void FAGENZIA::Elimina()
{
    try {
        // A detail being typed in is no agency: nothing to delete.
        if (nuovo_)
            return;
        const std::string codice = vb::Trim(testo(tocod));
        if (codice.empty())
            return;
        const std::string nome = vb::Trim(testo(torag));
        const int stile = vbYesNo | vbDefaultButton2 | vbInformation;
        if (MsgBox("Confermi l'Eliminazione dell'operatore " + nome + "?", stile, kConferma) != vbYes)
            return;
        if (MsgBox("Con questa Eliminazione verranno cancellate TUTTE LE OPERAZIONI, TUTTE LE "
                               "ANAGRAFICHE E TUTTO L'ARCHIVIO AUI."
                                   + nome + ". Confermi?",
                               stile, kConferma) != vbYes)
            return;

        db::Connection &c = connessione();
        // The folders of the agency's customers and operations are set
        // apart with the rows (and come back if the delete does not
        // commit): an agency given the same code later never finds them
        // under its own customers' codes, and a restore brings them back.
        const std::string radice = dich().DirAllegati;
        cartelle::DaParteInTransazione daParte(radice, codice, daparte::Eliminate, false,
                                               "eliminazione dell'agenzia " + codice,
                                               "Agenzia " + codice + " " + nome + " eliminata.");
        // Only the agency shown, as it was loaded.
        Agenzie::Agenzia a;
        a.OCOD = codice;
        a.caricata = caricata_;
        Agenzie::EsitoEliminazione esito;
        try {
            if (!radice.empty()) {
                const std::string pendenti = cartelle::CompletaGiornaliInAttesa(c);
                if (!pendenti.empty()) {
                    errori::mostra("Eliminazione non eseguita: nessun dato è stato modificato.\r\n" + pendenti);
                    return;
                }
            }
            esito = Agenzie::Elimina(c, a, [&] {
                for (const auto &[cartella, titolari] : archivio::TitolariCartelle(c, codice))
                    daParte.aggiungi(cartella, titolari);
                daParte.esegui(c);
            });
            if (esito.eliminata())
                daParte.conferma(c);
        } catch (const std::exception &e) {
            const std::string rimaste = daParte.annulla();
            errori::mostra(rimaste.empty() ? errori::testo(e) : errori::testo(e) + "\r\n" + rimaste);
            return;
        }
        if (esito.rifiutata()) {
            // The agencies as the archive now holds them, told in one box:
            // the agency as the other workstation saved it, or the first
            // one, shown and so current.
            const bool modificata = esito.tipo == Agenzie::EsitoEliminazione::Tipo::Modificata;
            MostraDopoRifiuto(esito.messaggio,
                              modificata ? Agenzie::MsgEliminazioneModificata(codice, false) : esito.messaggio, "VEL",
                              [&] { return leggiLista(modificata ? codice : std::string()); });
            return;
        }
        if (!esito.eliminata())
            return;
        // The detail names an agency no longer in the archive until the
        // list is read again.
        LetturaIntera = false;
        nessunaAgenzia();
        Lista();
        if (daParte.daParte() > 0)
            MsgBox("I documenti delle anagrafiche e delle operazioni dell'agenzia eliminata sono stati spostati in "
                       + daParte.cartella().string() + ".",
                   vbInformation);
    } catch (const std::exception &e) {
        errori::mostra(e);
    }
}

// ---- Events ---------------------------------------------------------------------------

void FAGENZIA::LVOpe_DblClick()
{
    try {
        // The press on the row loaded its agency: one that could not be read
        // leaves the agency shown, and the window stays.
        QTreeWidgetItem *riga = LVOpe->currentItem();
        if (!riga || riga != lettura_->rigaMostrata())
            return;
        // The agencies window closes and the operations window opens on the
        // agency just made current. The switch waits for this handler to
        // end, since it closes this window.
        if (!dich().CodAgenzia.empty())
            QTimer::singleShot(0, [] {
                if (FinestraPrincipale *principale = FinestraPrincipale::istanza())
                    principale->passaAdArchivio("F1OPERA");
            });
    } catch (const std::exception &e) {
        errori::mostra(e);
    }
}

void FAGENZIA::rtoloca_Click()
{
    try {
        Funzioni::CercaTabella(tocap, toloca, "COMUN");
        const auto &v = dich().ValoriRitorno;
        if (v.size() > 2 && !v[2].empty())
            imposta(topr, v[2]);
        toloca->setFocus(Qt::OtherFocusReason);
    } catch (const std::exception &e) {
        errori::mostra(e);
    }
}

void FAGENZIA::toloca_KeyUp(int tasto)
{
    if (tasto < Qt::Key_A || tasto > Qt::Key_Z)
        return;
    try {
        const QString testoBox = toloca->text();
        const int n = toloca->cursorPosition();
        if (vb::LTrim(testoBox.toStdString()).empty() || n == 0)
            return;
        Dichiarazioni &d = dich();
        if (!d.RsComuni)
            d.ApriComuni();
        db::Recordset &rs = *d.RsComuni;
        const std::string inizio = Funzioni::TogliApici(testoBox.left(n).toStdString());
        rs.moveFirst();
        if (rs.find("COMUNE", "LIKE", db::Connection::startsWithPattern(inizio))) {
            imposta(toloca, Funzioni::TogliNull(rs.field("COMUNE")));
            imposta(tocap, Funzioni::TogliNull(rs.field("CAP")));
            imposta(topr, Funzioni::TogliNull(rs.field("PRO")));
        }
        const int lunghezza = int(toloca->text().size());
        toloca->setSelection(std::min(n, lunghezza), std::max(0, lunghezza - n));
    } catch (const std::exception &e) {
        errori::mostra(e);
    }
}

void FAGENZIA::toloca_LostFocus()
{
    try {
        impostaSfondo(toloca, coloreSfondoFinestra());
        // Compared as the box will read once left (capitals, no blanks).
        const std::string comune = vb::UCase(vb::Trim(testo(toloca)));
        if (comune.empty())
            return;
        Dichiarazioni &d = dich();
        if (!d.RsComuni)
            d.ApriComuni();
        db::Recordset &rs = *d.RsComuni;
        rs.moveFirst();
        if (!rs.find("COMUNE", "=", db::Value(Funzioni::TogliApici(comune)))) {
            Funzioni::SegnalaErrore(toloca, "Comune non valido.");
            return;
        }
        imposta(tocap, Funzioni::TogliNull(rs.field("CAP")));
        imposta(topr, Funzioni::TogliNull(rs.field("PRO")));
    } catch (const std::exception &e) {
        errori::mostra(e);
    }
}

void FAGENZIA::tocf_LostFocus()
{
    try {
        const std::string cf = vb::Trim(testo(tocf));
        if (cf != testo(tocf))
            imposta(tocf, cf);
        impostaSfondo(tocf, coloreSfondoFinestra());
        if (cf.empty())
            return;
        if (Funzioni::ControllaCF(cf) != 0) {
            Funzioni::SegnalaErrore(tocf, "Codice Fiscale errato");
            return;
        }
        if (vb::Len(cf) == 11 && vb::Trim(testo(topiva)).empty())
            imposta(topiva, cf);
    } catch (const std::exception &e) {
        errori::mostra(e);
    }
}

void FAGENZIA::topwd_LostFocus()
{
    try {
        impostaSfondo(topwd, coloreSfondoFinestra());
        const std::string pwd = testo(topwd);
        if (pwd.empty())
            return;
        if (vb::Len(vb::LTrim(pwd)) < 8) {
            Funzioni::SegnalaErrore(topwd, "La password deve essere di almeno 8 caratteri (e massimo 16)");
            return;
        }
        if (!chiediPassword("OPG", this, pwd))
            topwd->clear();
    } catch (const std::exception &e) {
        errori::mostra(e);
    }
}

bool FAGENZIA::eventFilter(QObject *watched, QEvent *event)
{
    if (!intero(watched))   // an object being destroyed: nothing of it is called
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress && tastoInvio(static_cast<QKeyEvent *>(event)->key())) {
        Conferma();
        return true;
    }
    if (watched == toloca && event->type() == QEvent::KeyRelease) {
        toloca_KeyUp(static_cast<QKeyEvent *>(event)->key());
    } else if (eUscita(event)) {
        if (watched == toloca)
            toloca_LostFocus();
        else if (watched == tocf)
            tocf_LostFocus();
        else if (watched == topwd)
            topwd_LostFocus();
    }
    return QWidget::eventFilter(watched, event);
}

void FAGENZIA::keyPressEvent(QKeyEvent *event)
{
    if (tastoInvio(event->key())) {
        Conferma();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace vel
