// The look-up list FTAB and Funzioni::CercaTabella / ImpostaTabella.
#include "common/ftab.h"

#include "common/agenzia_in_archivio.h"
#include "common/cform.h"
#include "common/controlli.h"
#include "common/dichiarazioni.h"
#include "common/errori.h"
#include "common/funzioni.h"
#include "common/listview.h"
#include "common/osserva.h"
#include "platform/messagebox.h"
#include "platform/vbstring.h"

#include <QEvent>
#include <QFont>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <exception>

namespace vel {

using controlli::q;

namespace {

// The captions double as keys: ImmAna is shown only for kTitoloAnagrafiche, and
// ColonneDellaTabella chooses the returned columns by comparing with these texts. ImpostaTabella
// must use these constants, or the choice falls back to Codice and Descrizione.
const char *kTitoloAnagrafiche = " Elenco Anagrafiche ";
const char *kTitoloComuni = " Elenco Comuni";
const char *kTitoloComuniCF = " Elenco Comuni per CODICE FISCALE";

// One function-local value shared by every FTAB; empty until impostaNuovaAnagrafica sets it.
FTAB::NuovaAnagrafica &nuovaAnagrafica()
{
    static FTAB::NuovaAnagrafica apri;
    return apri;
}

// When set, CercaTabella calls it and opens no window.
Funzioni::RispostaTabella &rispostaTabella()
{
    static Funzioni::RispostaTabella risposta;
    return risposta;
}

// The keys that choose the selected row in eventFilter.
bool tastoScelta(int tasto)
{
    return tasto == Qt::Key_Return || tasto == Qt::Key_Enter || tasto == Qt::Key_Space;
}

QPushButton *pulsante(QWidget *parent, const char *nome, const QString &testo)
{
    auto *b = new QPushButton(testo, parent);
    b->setObjectName(nome);
    // Enter is handled by the window itself, never by a default button.
    b->setAutoDefault(false);
    // Without a default button QDialog has no button to press on Enter, so the key reaches
    // eventFilter and chooses the row.
    b->setDefault(false);
    return b;
}

} // namespace

// ---- The window ---------------------------------------------------------------------

void FTAB::impostaNuovaAnagrafica(NuovaAnagrafica apri)
{
    nuovaAnagrafica() = std::move(apri);
}

// tabella_ is a copy, so each refill reruns the same query with the same bound values after the
// caller's object is gone.
FTAB::FTAB(const TabellaRicerca &tabella, QWidget *parent) : QDialog(parent), tabella_(tabella)
{
    setObjectName("FTAB");
    setWindowTitle("Ricerca Tabelle");
    setModal(true);
    resize(760, 520);

    vtabella = new QLabel(this);
    vtabella->setObjectName("vtabella");
    vtabella->setAlignment(Qt::AlignCenter);
    QFont grassetto = vtabella->font();
    grassetto.setBold(true);
    vtabella->setFont(grassetto);
    vtabella->setAutoFillBackground(true);
    {
        QPalette p = vtabella->palette();
        p.setColor(QPalette::Window, QColor(255, 255, 128));
        vtabella->setPalette(p);
    }
    vtabella->setMinimumHeight(24);

    ListV = new QTreeWidget(this);
    ListV->setObjectName("ListV");
    ListV->setSelectionMode(QAbstractItemView::SingleSelection);
    ListV->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListV->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListV->setAlternatingRowColors(false);
    // eventFilter handles the events of ListV, ricerca, Bcerca and BAnnullaCerca, the controls
    // handed to osserva.
    osserva(ListV, this);
    connect(ListV, &QTreeWidget::itemDoubleClicked, this, [this] { Scelta(); });

    Label1 = new QLabel("Ricerca all'interno della tabella", this);
    Label1->setObjectName("Label1");
    ricerca = new QLineEdit(this);
    ricerca->setObjectName("ricerca");
    osserva(ricerca, this);
    Bcerca = pulsante(this, "Bcerca", "Cerca");
    osserva(Bcerca, this);
    BAnnullaCerca = pulsante(this, "BAnnullaCerca", "Reset");
    osserva(BAnnullaCerca, this);
    ImmAna = pulsante(this, "ImmAna", "Crea NUOVA Anagrafica");
    Command1 = pulsante(this, "Command1", QString());
    Command1->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    Command1->setToolTip("Chiudi");

    connect(Bcerca, &QPushButton::clicked, this, [this] { Bcerca_Click(); });
    connect(BAnnullaCerca, &QPushButton::clicked, this, [this] { BAnnullaCerca_Click(); });
    connect(ImmAna, &QPushButton::clicked, this, [this] { ImmAna_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });

    auto *ricercaRiga = new QHBoxLayout;
    ricercaRiga->addWidget(Label1);
    ricercaRiga->addWidget(ricerca, 1);
    ricercaRiga->addWidget(Bcerca);
    ricercaRiga->addWidget(BAnnullaCerca);
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addWidget(ImmAna);
    pulsanti->addStretch(1);
    pulsanti->addWidget(Command1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(vtabella);
    layout->addWidget(ListV, 1);
    layout->addLayout(ricercaRiga);
    layout->addLayout(pulsanti);

    // Loading.
    vtabella->setText(q(tabella_.titolo));
    // Both customer codes, ANAPO and ANAOPE, share this caption, so both show the button.
    ImmAna->setVisible(tabella_.titolo == kTitoloAnagrafiche);
    ricerca->clear();
    impostaSfondo(ricerca, coloreSfondoFinestra());
    // A failed load is reported and the window still opens, with an empty or partial list.
    try {
        // The selected customer is cleared first, so closing without a choice leaves none
        // selected.
        Funzioni::PulisciAnagrafe();
        Lista();
    } catch (const std::exception &e) {
        errori::mostra(e);
    }
}

void FTAB::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centred on the first show only; later shows keep the position the user chose.
    if (centrata_)
        return;
    centrata_ = true;
    if (QScreen *schermo = QGuiApplication::primaryScreen()) {
        QRect r = frameGeometry();
        r.moveCenter(schermo->availableGeometry().center());
        move(r.topLeft());
    }
}

void FTAB::Lista()
{
    Dichiarazioni &d = dich();
    // The column names are reset to two empty texts before each load; Scelta sets the real ones
    // before reading a row.
    d.ColonneRitorno.assign(2, std::string());
    Gestione_ListView::CaricaLista(ListV, tabella_.sql, tabella_.parametri);
}

void FTAB::Bcerca_Click()
{
    try {
        // The trimmed text is written back; a blank search returns before touching
        // dich().FiltroLista and leaves the list as it is.
        const std::string testo = vb::Trim(ricerca->text().toStdString());
        ricerca->setText(q(testo));
        if (testo.empty())
            return;
        // The filter reaches the refill only through the shared dich().FiltroLista.
        dich().FiltroLista = testo;
        Lista();
    } catch (const std::exception &e) {
        errori::mostra(e);
    }
}

void FTAB::BAnnullaCerca_Click()
{
    try {
        ricerca->clear();
        Lista();
    } catch (const std::exception &e) {
        errori::mostra(e);
    }
}

void FTAB::Scelta()
{
    try {
        Dichiarazioni &d = dich();
        // The columns must be set before LeggiSelezione, which reads the selected row under them
        // into dich().ValoriRitorno.
        d.ColonneRitorno = Funzioni::ColonneDellaTabella(tabella_.titolo);
        Gestione_ListView::LeggiSelezione(ListV);
        // With no row read the code is "", and LeggiAnagrafe runs no query; otherwise the first
        // value is looked up as a customer code, whatever the table.
        Funzioni::LeggiAnagrafe(d.ValoriRitorno.empty() ? std::string() : d.ValoriRitorno[0]);
        accept();
    } catch (const std::exception &e) {
        errori::mostra(e);
    }
}

void FTAB::ImmAna_Click()
{
    try {
        // The list is closed and the customer cleared before the new-customer dialog opens over
        // the caller's window; CercaTabella later reads dich().AnaCod, which that dialog may have
        // set.
        reject();
        Funzioni::PulisciAnagrafe();
        if (nuovaAnagrafica())
            nuovaAnagrafica()(parentWidget());
    } catch (const std::exception &e) {
        errori::mostra(e);
    }
}

void FTAB::Command1_Click()
{
    reject();
}

bool FTAB::eventFilter(QObject *watched, QEvent *event)
{
    if (!intero(watched))   // an object being destroyed: nothing of it is called
        return QDialog::eventFilter(watched, event);
    if (watched == ricerca) {
        if (event->type() == QEvent::FocusIn)
            impostaSfondo(ricerca, coloreFuoco());
        else if (event->type() == QEvent::FocusOut)
            impostaSfondo(ricerca, coloreSfondoFinestra());
        // Returning false lets the line edit process its focus change normally after the colour
        // change.
        return false;
    }
    // Enter or Space on either search button chooses the row instead of clicking the button: Space
    // on "Cerca" returns the selected row and does not search.
    if ((watched == ListV || watched == Bcerca || watched == BAnnullaCerca) && event->type() == QEvent::KeyPress) {
        const int tasto = static_cast<QKeyEvent *>(event)->key();
        if (tastoScelta(tasto)) {
            Scelta();
            return true;
        }
        if (tasto == Qt::Key_Escape) {
            reject();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void FTAB::keyPressEvent(QKeyEvent *event)
{
    // Esc closes the list only from the list and the two search buttons
    // (handled above); elsewhere it does nothing.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    // Every other key goes through QDialog's handling; Esc was consumed above, so QDialog's reject
    // on Esc never runs.
    QDialog::keyPressEvent(event);
}

// ---- The procedures ----------------------------------------------------------------

namespace Funzioni {

std::optional<TabellaRicerca> ImpostaTabella(const std::string &codice)
{
    TabellaRicerca t;
    db::Params &p = t.parametri;
    if (codice == "OPE12") {
        // OPE12 lists TBTPI rows whose COD is at most the bound value "18".
        t.sql = "SELECT TBTPI.COD AS \"Codice\", TBTPI.DES AS \"Descrizione\", TBTPI.TIPO AS \"Tipologia\" "
                "FROM TBTPI WHERE COD <= ? ORDER BY TBTPI.COD";
        p = {"18"};
        t.titolo = "Tabella TIPO OPERATORE ";
    } else if (codice == "TPIDE" || codice == "PAESI") {
        t.sql = "SELECT TABELLE.COD AS \"Codice\", TABELLE.DES AS \"Descrizione\" "
                "FROM TABELLE WHERE TIPO = ? ORDER BY TABELLE.COD";
        // TPIDE and PAESI bind the code itself as the TABELLE kind.
        p = {codice};
        t.titolo = codice == "TPIDE" ? " Tabella TIPO IDENTIFICAZIONE" : " Elenco Paesi ";
    } else if (codice == "ANAPO" || codice == "ANAOPE") {
        t.sql = "SELECT ACOD AS \"Codice\", ATP AS \"Pf\", ARAG AS \"Descrizione\", ACF AS \"Codice_Fiscale\", "
                "ARLOCA AS \"Localita\", ACDFIRD AS \"Firmatario\" FROM ANAGRAFE WHERE ";
        // The values follow the order of the placeholders: for ANAPO they are "PNF", "", agency;
        // for ANAOPE only "", agency.
        if (codice == "ANAPO") {
            t.sql += "ATP <> ? AND ";
            p.emplace_back("PNF");
        }
        t.sql += "ARAG <> ? AND OCOD = ? ORDER BY ARAG, ACOD";
        // Rows with an empty ARAG are left out.
        p.emplace_back("");
        p.emplace_back(CodiceAgenzia());   // the agency in use, never an empty code
        t.titolo = kTitoloAnagrafiche;
    } else if (codice == "COMUN") {
        // COMUN and COMUNCF bind no values; parametri stays empty.
        t.sql = "SELECT T_COMUNI.CAP AS \"Cap\", T_COMUNI.COMUNE AS \"Localita\", "
                "T_COMUNI.PRO AS \"Provincia\", T_COMUNI.CAB AS \"Cab\" FROM T_COMUNI ORDER BY T_COMUNI.COMUNE";
        t.titolo = kTitoloComuni;
    } else if (codice == "COMUNCF") {
        t.sql = "SELECT DESCRIZION AS \"Comune\", CD_PROV AS \"Provincia\", KEY_TAB AS \"Codice\" "
                "FROM T_COMUNICF ORDER BY DESCRIZION";
        t.titolo = kTitoloComuniCF;
    } else if (codice == "DIV") {
        t.sql = "SELECT TABELLE.COD AS \"Codice\", TABELLE.DES AS \"Descrizione\" "
                "FROM TABELLE WHERE TIPO = ? ORDER BY TABELLE.DES";
        p = {"DIV"};
        t.titolo = " Elenco Divise (Codifica Ufficio Italiano Cambi)";
    } else {
        // An unknown code gives nothing, and CercaTabella treats it as no choice.
        return std::nullopt;
    }
    return t;
}

std::vector<std::string> ColonneDellaTabella(const std::string &titolo)
{
    if (titolo == kTitoloComuni)
        return {"Cap", "Localita", "Provincia", "Cab"};
    if (titolo == kTitoloComuniCF)
        return {"Comune", "Provincia", "Codice"};
    // Every caption but the two town lists, including an unknown one, gets Codice and Descrizione.
    return {"Codice", "Descrizione"};
}

void setCercaTabellaHook(RispostaTabella risposta)
{
    rispostaTabella() = std::move(risposta);
}

void CercaTabella(QWidget *controlloCodice, QWidget *controlloDescrizione, const std::string &tabella)
{
    Dichiarazioni &d = dich();
    // The caller's window may close while the list is open.
    QPointer<QWidget> codice(controlloCodice), descrizione(controlloDescrizione);
    try {
        if (d.FlagDebug)
            MsgBox("TABCOD= " + tabella);
        const std::optional<TabellaRicerca> lista = ImpostaTabella(tabella);
        // Unknown code: no window, no customer, and four empty values, as after a look-up without
        // a choice.
        if (!lista) {
            PulisciAnagrafe();
            d.ValoriRitorno.assign(4, std::string());
            return;
        }
        // The hook path does what Scelta would: a COMUN hook returning {"00100"} gives
        // ValoriRitorno {"00100","","",""}, padded to the four columns, and
        // LeggiAnagrafe("00100").
        if (rispostaTabella()) {
            PulisciAnagrafe();
            d.ColonneRitorno = ColonneDellaTabella(lista->titolo);
            const std::vector<std::string> valori = rispostaTabella()(tabella);
            if (valori.empty()) {
                // One empty value sends the code below to the no-choice branch, which widens it to
                // four.
                d.ValoriRitorno.assign(1, std::string());
            } else {
                d.ValoriRitorno = valori;
                if (d.ValoriRitorno.size() < d.ColonneRitorno.size())
                    d.ValoriRitorno.resize(d.ColonneRitorno.size());
                LeggiAnagrafe(d.ValoriRitorno[0]);
            }
        } else {
            // On the heap: closing the caller's window deletes the list with it.
            QPointer<FTAB> finestra = new FTAB(*lista, codice ? codice->window() : nullptr);
            finestra->exec();
            // If the caller's window was destroyed during exec, the QPointer is null and this
            // delete does nothing.
            delete finestra.data();
        }
        if (d.FlagDebug)
            MsgBox("selana= " + d.AnaCod + " " + d.AnaRag);

        std::string valoreCodice, valoreDescrizione;
        // rfind at position 0 tests the prefix: every "ANA..." look-up with a selected customer
        // takes dich().AnaCod and AnaRag, also when the customer was made through ImmAna.
        if (tabella.rfind("ANA", 0) == 0 && !d.AnaCod.empty()) {
            valoreCodice = d.AnaCod;
            valoreDescrizione = d.AnaRag;
        } else if (!d.ValoriRitorno.empty() && !d.ValoriRitorno[0].empty()) {
            // A one-value row gives an empty description.
            valoreCodice = d.ValoriRitorno[0];
            valoreDescrizione = d.ValoriRitorno.size() > 1 ? d.ValoriRitorno[1] : std::string();
        } else {
            d.ValoriRitorno.assign(4, std::string());
            return;
        }
        // Both controls must take a text, or neither is changed.
        if (!haTesto(codice) || !haTesto(descrizione))
            return;
        // The description is written only when the code control took its text.
        if (impostaTesto(codice, valoreCodice))
            impostaTesto(descrizione, valoreDescrizione);
    } catch (const std::exception &) {
        // A look-up that fails ends silently; the list reported its own errors.
    }
}

} // namespace Funzioni

} // namespace vel
