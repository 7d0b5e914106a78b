// The customer editor: building the controls, load and save of one
// ANAGRAFE row, new records, validation, field behaviour, tax code, risk
// aspects and the outside list check.
#include "customers/editor_anagrafica.h"

#include "common/agenzia_in_archivio.h"
#include "common/caratteri_disponibili.h"

#include "common/controlli.h"
#include "customers/editor_anagrafica_detail.h"
#include "mainwindow/finestre.h"
#include "common/cartelle_allegati.h"
#include "common/cform.h"
#include "common/codice_fiscale_f1.h"
#include "common/controllo_liste.h"
#include "common/dichiarazioni.h"
#include "common/errori.h"
#include "common/fcale.h"
#include "common/ftab.h"
#include "common/funzioni.h"
#include "common/funzioni_form.h"
#include "common/miscellanea.h"
#include "common/osserva.h"
#include "platform/db/database.h"
#include "platform/messagebox.h"
#include "platform/settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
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

using controlli::testo;
using controlli::imposta;

namespace {


// Trims only space characters, not tabs. An empty or all-space text gives "".
std::string trim(std::string s)
{
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// Upper-cases through QString, so accented letters change too, not just ASCII ones.
std::string maiuscolo(const std::string &s) { return QString::fromStdString(s).toUpper().toStdString(); }

// A progressive as the 16-bit key it is stored as; nothing for a text that
// is no such number.
std::optional<int> progressivo(const std::string &s)
{
    // The whole trimmed text must be a number from -32768 to 32767. " 12 " gives 12, while "12a",
    // "" and "40000" give nothing.
    const std::string t = trim(s);
    int n = 0;
    const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
    if (t.empty() || ec != std::errc() || p != t.data() + t.size() || n < -32768 || n > 32767)
        return std::nullopt;
    return n;
}

// The description of a code of the code table, as the boxes beside the
// codes show it.
std::string descrizione(const std::string &tipo, const std::string &codice)
{
    // Reads through the shared connection on every call; this function keeps no cache.
    return Anagrafe::Descrizione(connessione(), tipo, codice);
}

// The municipalities of the table a town or birth place may name beyond 30
// characters; none when the table cannot be read (the 30 characters hold).
Anagrafe::ComuniLunghi comuniLunghi()
{
    // Any read failure is swallowed: the town and birth-place boxes then keep their 30-character
    // limit instead of the edit breaking.
    try {
        return Anagrafe::LeggiComuniLunghi(connessione());
    } catch (const std::exception &) {
        return {};
    }
}

} // namespace

// Builds the controls, then connects signals and filters, then sets the print-space rules. The
// last two need the boxes that costruisci creates.
EditorAnagrafica::EditorAnagrafica(Modo modo, QWidget *parent) : QWidget(parent), modo_(modo)
{
    setObjectName("EditorAnagrafica");
    costruisci();
    collega();
    collegaSpazi();
}

EditorAnagrafica::~EditorAnagrafica() = default;

// ---- Controls (built in editor_anagrafica_schede.cpp) --------------------------

void EditorAnagrafica::collega()
{
    // Every save button runs the same salvaRichiesto.
    for (QPushButton *b : bRegistra1)
        connect(b, &QPushButton::clicked, this, &EditorAnagrafica::salvaRichiesto);
    connect(COMMAND6, &QPushButton::clicked, this, &EditorAnagrafica::anomalieRichieste);
    connect(vatp, &QComboBox::activated, this, [this] { ImpostaTipo(); });
    connect(vadoctpd, &QComboBox::activated, this, [this] { vadoctpd_Click(); });
    connect(vApep, &QCheckBox::clicked, this, [this] { vApep_Click(); });
    // The aspects are numbered 1 to 5, as in every loop of this file. Each lambda captures its own
    // number, so each list refreshes only its own points.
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

    // These boxes get their leave, key and click handling through eventFilter. They are installed
    // through osserva, so the filter can tell when one of them is being destroyed.
    for (QWidget *w : std::initializer_list<QWidget *>{vAIDT, VANASDT, VADOCDT, VADOCDTSC, vadocnum, varloca, vanasloca,
                                                       vastatoe, varindi, varag, vacf, vACOD, vACDFIR, VCDTIT[1],
                                                       VCDTIT[2], VCDTIT[3], ll0})
        osserva(w, this);
}

bool EditorAnagrafica::eventFilter(QObject *watched, QEvent *event)
{
    if (!intero(watched))   // an object being destroyed: nothing of it is called
        return false;
    // A click released on ll0 fills in test data. It returns false, so the label still handles the
    // click as usual.
    if (event->type() == QEvent::MouseButtonRelease && watched == ll0) {
        ll0_Click();
        return false;
    }
    if (event->type() == QEvent::KeyRelease) {
        const auto *k = static_cast<QKeyEvent *>(event);
        // A shortcut (Ctrl+A, Ctrl+V, ...) is no letter typed.
        if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        // Only the two place boxes complete as the user types. The key code goes on to typeAhead,
        // which checks for a letter.
        const int tasto = k->key();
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
    // Focus moving to another window or to a popup runs no leave handler, so a box is checked only
    // when the user really leaves it.
    if (motivo == Qt::ActiveWindowFocusReason || motivo == Qt::PopupFocusReason)
        return false;
    // A leave handler may show a message box or move the focus, which raises more FocusOut events.
    // While one handler runs, this static flag drops them, for every editor at once.
    static bool inCorso = false;
    if (inCorso)
        return false;
    inCorso = true;
    // An error from a handler is shown here rather than thrown into Qt's event loop. The flag is
    // cleared afterwards either way.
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
        errori::mostra(e);
    }
    inCorso = false;
    // Every branch returns false, so the watched box always gets its own event too.
    return false;
}

// ---- Layout ----------------------------------------------------------------------

void EditorAnagrafica::ImpostaTipo()
{
    // The kind list's text decides the layout. "PNF" disables tab 1, enables tab 3, renames tab 2
    // "FIRMATARIO" and writes "PNF" into vTP; any other text counts as "PF".
    const bool pnf = vatp->currentText() == "PNF";
    AnaTab->setTabEnabled(1, !pnf);
    AnaTab->setTabText(2, pnf ? "FIRMATARIO" : "PROCURATORE");
    AnaTab->setTabEnabled(3, pnf);
    LabTP->setText(pnf ? "Ragione Sociale" : "Cognome e Nome");
    vTP->setText(pnf ? "PNF" : "PF");
}

void EditorAnagrafica::PepVedi(bool vedi)
{
    // Shows or hides both PEP detail boxes together with their labels.
    for (QWidget *w : std::initializer_list<QWidget *>{Label12, Label11, vAPEPOF, vAPEPRIS})
        w->setVisible(vedi);
}

void EditorAnagrafica::vApep_Click() { PepVedi(vApep->checkState() == Qt::Checked); }

// ---- Form and record -----------------------------------------------------------------

Anagrafe::Anagrafica EditorAnagrafica::record() const
{
    Anagrafe::Anagrafica r;
    // A progressive box that holds no valid 16-bit number gives no APROG.
    r.APROG = progressivo(testo(vAPROG));
    // The stored row as last read or written goes to the save with the record.
    r.riga = riga_;
    r.ACOD = testo(vACOD);
    r.ATI = testo(vATI);
    r.AIDT = testo(vAIDT);
    // The kind as the save stores it; a kind list without a choice is no kind.
    r.ATP = trim(testo(vatp)).empty() ? std::string() : testo(vTP);
    r.ACF = testo(vacf);
    r.ARAG = testo(varag);
    r.ASTATOE = testo(vastatoe);
    r.VASTATOE = testo(vastatoed);
    r.ARLOCA = testo(varloca);
    r.ARPR = testo(varpr);
    r.ARINDI = testo(varindi);
    r.ARCAP = testo(varcap);
    r.ANASDT = testo(VANASDT);
    r.ANASLOCA = testo(vanasloca);
    r.ASEX = testo(vasex);
    r.ADOCTP = testo(vadoctp);
    r.ADOCNUM = testo(vadocnum);
    r.ADOCAUT = testo(vadocaut);
    r.ADOCDT = testo(VADOCDT);
    r.ADOCDTSC = testo(VADOCDTSC);
    r.AATT = testo(VAATT);
    // AERR is the value controlla last set, not one read from a box.
    r.AERR = AERR;
    r.APEP = vApep->isChecked() ? 1 : 0;
    r.APEPOF = testo(vAPEPOF);
    r.APEPRIS = testo(vAPEPRIS);
    r.ACDFIR = testo(vACDFIR);
    r.ACDFIRD = testo(VACDFIRD);
    r.AFIRLEGAME = testo(VAFIRLEGAME);
    r.AFIRVISURA = testo(VAFIRVISURA);
    r.AFIRCERT = testo(VAFIRCERT);
    for (int i = 1; i <= 3; ++i) {
        r.ACDTIT[i] = testo(VCDTIT[i]);
        r.ACDTITD[i] = testo(VCDTITD[i]);
    }
    for (int a = 1; a <= 5; ++a) {
        r.ARA[a] = testo(ra[a]);
        // The points are taken from the label LLA, as MostraPunti or the load last wrote them, not
        // recomputed from the list.
        r.ARAV[a] = LLA[a]->text().toStdString();
    }
    return r;
}

// Maps a column name, as the validation and the print check report it, to the box that should show
// the error. The map is rebuilt on every call, and an unknown name gives nullptr.
QWidget *EditorAnagrafica::controlloDi(const std::string &colonna) const
{
    const std::map<std::string, QWidget *> controlli = {
        {"ACOD", vACOD},        {"ATI", vATI},         {"AIDT", vAIDT},       {"ATP", vatp},
        {"ARAG", varag},        {"ACF", vacf},         {"ARINDI", varindi},   {"ARLOCA", varloca},
        {"ARPR", varpr},        {"ANASDT", VANASDT},   {"ANASLOCA", vanasloca}, {"ASEX", vasex},
        {"ADOCTP", vadoctp},    {"ADOCNUM", vadocnum}, {"ADOCDT", VADOCDT},   {"ADOCDTSC", VADOCDTSC},
        {"ADOCAUT", vadocaut},  {"APEPOF", vAPEPOF},   {"APEPRIS", vAPEPRIS}, {"ACDFIRD", vACDFIR},
        {"AFIRLEGAME", VAFIRLEGAME}, {"AFIRVISURA", VAFIRVISURA}, {"AFIRCERT", VAFIRCERT},
        {"ACDTIT1", VCDTIT[1]}, {"ACDTIT1D", VCDTIT[1]},
        {"ARA01", ra[1]}, {"ARA02", ra[2]}, {"ARA03", ra[3]}, {"ARA04", ra[4]}, {"ARA05", ra[5]},
        {"ARA01V", ra[1]}, {"ARA02V", ra[2]}, {"ARA03V", ra[3]}, {"ARA04V", ra[4]}, {"ARA05V", ra[5]},
    };
    const auto i = controlli.find(colonna);
    return i == controlli.end() ? nullptr : i->second;
}

stampati::Valori EditorAnagrafica::valoriStampa() const
{
    // The values the documents print: the record as the boxes now hold it, plus the document
    // type's description.
    return stampati::ValoriDi(record(), descrizioneDocumento());
}

std::string EditorAnagrafica::descrizioneDocumento() const
{
    // While the type code is the one loaded, the description read with the row is reused and no
    // table is read. A changed code is looked up.
    const std::string codice = testo(vadoctp);
    return codice == tipoDocumento_.first ? tipoDocumento_.second : descrizione("TPDOC", codice);
}

void EditorAnagrafica::collegaSpazi()
{
    // Each box gets a judge that rebuilds the print values when it runs. It compares them with the
    // values as loaded, so an unchanged stored value is judged as the save judges it.
    const auto giudica = [this](const char *colonna) {
        // As the save judges it (the values as loaded beside it).
        return [this, colonna] {
            return stampati::Giudica(stampati::Archivio::Anagrafe, colonna, valoriStampa(), nullptr,
                                     stampaCaricata_ ? &*stampaCaricata_ : nullptr);
        };
    };
    const std::pair<const char *, QLineEdit *> caselle[] = {
        {"ARAG", varag},         {"ARINDI", varindi},         {"ARLOCA", varloca},
        {"ANASLOCA", vanasloca}, {"ADOCAUT", vadocaut},       {"APEPRIS", vAPEPRIS},
        {"AFIRLEGAME", VAFIRLEGAME}, {"AFIRVISURA", VAFIRVISURA}, {"AFIRCERT", VAFIRCERT},
    };
    // The town and the birth place: 30 characters, or as long as the
    // municipality of the table they begin to name.
    const auto localita = [](QLineEdit *casella, bool nascita) {
        // The limit is worked out each time it is applied, reading the long-municipality table
        // again. If that read fails, the limit falls back to 30 characters.
        return [casella, nascita] {
            const Anagrafe::ComuniLunghi c = comuniLunghi();
            return Anagrafe::LunghezzaLocalita(testo(casella), nascita ? c.nascita : c.localita);
        };
    };
    // Only varloca and vanasloca get a length rule; every other box gets an empty LimiteCasella.
    for (const auto &[colonna, casella] : caselle) {
        LimiteCasella regola;
        if (casella == varloca || casella == vanasloca)
            regola = localita(casella, casella == vanasloca);
        SpazioNeiDocumenti(casella, giudica(colonna), regola);
    }
    // vAPEPOF is filled with setEditText rather than as a line edit, so it is not in the list
    // above. It is given on its own, with no length rule.
    SpazioNeiDocumenti(vAPEPOF, giudica("APEPOF"));
}

// ---- Load ----------------------------------------------------------------------------

EditorAnagrafica::Lettura EditorAnagrafica::leggiCodice(const std::string &codice) const
{
    // Reads everything the display needs without touching any control, so a failed read leaves the
    // editor as it was.
    Lettura letta;
    letta.codice = codice;
    letta.record = Anagrafe::CaricaPerCodice(connessione(), CodiceAgenzia(), codice);
    completa(letta);
    return letta;
}

EditorAnagrafica::Lettura EditorAnagrafica::leggiProgressivo(int progressivo) const
{
    Lettura letta;
    // The code comes from the row found; when there is no row it stays empty.
    letta.record = Anagrafe::CaricaPerProgressivo(connessione(), CodiceAgenzia(), progressivo);
    if (letta.record)
        letta.codice = letta.record->ACOD;
    completa(letta);
    return letta;
}

void EditorAnagrafica::completa(Lettura &letta) const
{
    // The three descriptions are read only when a row was found.
    if (const auto &r = letta.record) {
        letta.descrizioneIdentificazione = descrizione("TPIDE", r->ATI);
        letta.descrizioneStato = descrizione("PAESI", r->ASTATOE);
        letta.descrizioneDocumento = descrizione("TPDOC", r->ADOCTP);
    }
    // The risk tables are read once per editor. After mostraRischi sets rischiLetti_, later reads
    // skip them.
    if (!rischiLetti_)
        letta.rischi = leggiRischi();
}

void EditorAnagrafica::mostra(const Lettura &letta)
{
    const auto &d = dich();
    const bool pannello = modo_ == Modo::Pannello;
    // When nothing is found the panel keeps what it shows. The dialog goes on and shows the code
    // asked for.
    if (pannello && !letta.record)
        return;
    // The risk lists are filled first, because the row's answers are chosen from them further
    // down.
    if (letta.rischi)
        mostraRischi(*letta.rischi);
    if (!letta.record) {
        // The dialog shows the code asked for; its other boxes stay.
        imposta(vACOD, letta.codice);
    } else {
        const Anagrafe::Anagrafica &r = *letta.record;
        imposta(vAPROG, r.APROG ? std::to_string(*r.APROG) : std::string());
        imposta(vACOD, r.ACOD);
        imposta(vATI, r.ATI);
        imposta(vATID, letta.descrizioneIdentificazione);
        imposta(vAIDT, r.AIDT);
        imposta(vTP, r.ATP);
        // Only a stored "PNF" selects entry 1 of the kind list; any other kind shows entry 0.
        vatp->setCurrentIndex(r.ATP == "PNF" ? 1 : 0);
        imposta(vacf, r.ACF);
        imposta(varag, r.ARAG);
        if (!pannello)
            window()->setWindowTitle(QString::fromStdString("DETTAGLIO ANAGRAFICA: " + testo(varag)));
        imposta(vastatoe, r.ASTATOE);
        imposta(vastatoed, letta.descrizioneStato);
        imposta(varloca, r.ARLOCA);
        imposta(varpr, r.ARPR);
        imposta(varindi, r.ARINDI);
        imposta(varcap, r.ARCAP);
        imposta(VANASDT, r.ANASDT);
        imposta(vanasloca, r.ANASLOCA);
        imposta(vadoctp, r.ADOCTP);
        vadoctpd->setEditText(QString::fromStdString(letta.descrizioneDocumento));
        // Keeps the code with its description, so descrizioneDocumento needs no look-up while the
        // code stays the same.
        tipoDocumento_ = {r.ADOCTP, letta.descrizioneDocumento};
        imposta(VADOCDT, r.ADOCDT);
        imposta(VADOCDTSC, r.ADOCDTSC);
        imposta(vadocnum, r.ADOCNUM);
        imposta(vadocaut, r.ADOCAUT);
        vasex->setEditText(QString::fromStdString(r.ASEX));
        vApep->setChecked(r.APEP == 1);
        vAPEPOF->setEditText(QString::fromStdString(r.APEPOF));
        imposta(vAPEPRIS, r.APEPRIS);
        PepVedi(vApep->isChecked());
        imposta(vACDFIR, r.ACDFIR);
        imposta(VACDFIRD, r.ACDFIRD);
        imposta(VAFIRLEGAME, r.AFIRLEGAME);
        imposta(VAFIRVISURA, r.AFIRVISURA);
        imposta(VAFIRCERT, r.AFIRCERT);
        for (int i = 1; i <= 3; ++i) {
            imposta(VCDTIT[i], r.ACDTIT[i]);
            imposta(VCDTITD[i], r.ACDTITD[i]);
        }
        // Each aspect on its own: a stored answer the list holds is shown
        // with its stored points; an empty or unknown one shows the agency's
        // default, never what the previous customer had.
        for (int a = 1; a <= 5; ++a) {
            const int i = r.ARA[a].empty() ? -1 : ra[a]->findText(QString::fromStdString(r.ARA[a]));
            if (i >= 0) {
                ra[a]->setCurrentIndex(i);
                LLA[a]->setText(QString::fromStdString(r.ARAV[a]));
            } else {
                // For example, DefIndiceA "2" selects the third answer. A default past the end of
                // the list selects nothing (index -1), and MostraPunti then clears the points.
                const auto def = progressivo(d.DefIndiceA[a]);
                ra[a]->setCurrentIndex(def && *def < ra[a]->count() ? *def : -1);
                MostraPunti(a);
            }
        }
        imposta(VAATT, r.AATT);
        // The row now counts as stored, so the next save passes nuova as false.
        nuovo_ = false;
        riga_ = r.riga;
    }
    // Runs even when no row was found, so the tabs always follow the kind the list shows.
    ImpostaTipo();
    // The loaded print values are kept only for a real row. They let unchanged stored values pass
    // the length checks at save.
    if (letta.record)
        stampaCaricata_ = valoriStampa();
    if (!pannello)
        AggiornaSelezionato();
    // Also set in the dialog when the code was not found, since only the panel returned early.
    letturaIntera_ = true;
}

bool EditorAnagrafica::caricaCodice(const std::string &codice)
{
    Lettura letta;
    try {
        // Reading first and showing afterwards keeps a failed read from leaving half-filled boxes.
        letta = leggiCodice(codice);
    } catch (const std::exception &e) {
        nonLetto(e, "l'anagrafica " + codice);
        return false;
    }
    mostra(letta);
    // True only when a row was found. A missing code still puts the asked-for code in the dialog.
    return letta.record.has_value();
}

bool EditorAnagrafica::caricaProgressivo(int prog, const std::string &codice)
{
    Lettura letta;
    try {
        letta = leggiProgressivo(prog);
    } catch (const std::exception &e) {
        nonLetto(e, "l'anagrafica " + codice);
        return false;
    }
    // A progressive with no row means the customer is gone. The user is told, and nothing on
    // screen changes.
    if (!letta.record) {
        RecordEliminato("l'anagrafica " + codice, TitoloLetture);
        return false;
    }
    mostra(letta);
    return true;
}

bool EditorAnagrafica::Dettaglio()
{
    // The dialog reloads by code and the panel by progressive. A panel whose progressive box holds
    // no valid number returns false without reading.
    if (modo_ == Modo::Dialogo)
        return caricaCodice(testo(vACOD));
    const auto prog = progressivo(testo(vAPROG));
    return prog && caricaProgressivo(*prog, testo(vACOD));
}

void EditorAnagrafica::nonLetto(const std::exception &e, const std::string &cosa) const
{
    // While the window is opening, a failed read is reported as the window opening empty, naming
    // the agency's list only in the panel. At any other time it is reported as a plain failed
    // read.
    if (apertura)
        AperturaVuota(e, cosa, modo_ == Modo::Pannello ? "ANAGRAFICHE dell'Agenzia" : "", TitoloLetture);
    else
        LetturaNonRiuscita(e, cosa, TitoloLetture);
}

bool EditorAnagrafica::RifiutaSenzaLettura()
{
    // After a whole read or a save nothing is refused. Otherwise the user is warned, with a
    // different message for panel and dialog, and true stops the save.
    if (letturaIntera())
        return false;
    MsgBox(modo_ == Modo::Pannello ? MessaggioNonApertaLista : MessaggioNonApertaDialogo, vbExclamation,
           "Registra Anagrafica");
    return true;
}

void EditorAnagrafica::AggiornaSelezionato()
{
    // Copies the selected customer's code, name, signatory and three owners into the shared
    // declarations, where other parts of the program read them.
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

bool EditorAnagrafica::Registra()
{
    auto &d = dich();
    // Both are cleared on entry, so the caller sees only this save's changed-archive flag and
    // refusal.
    archivioCambiato_ = false;
    rifiutata_.reset();
    // A customer of the archive is written only from a whole read of it:
    // never boxes or risk answers the editor did not read.
    if (RifiutaSenzaLettura())
        return false;
    // The names beside blank codes go, on screen as in the row.
    for (int i = 1; i <= 3; ++i)
        if (trim(testo(VCDTIT[i])).empty())
            VCDTITD[i]->clear();
    if (trim(testo(vACDFIR)).empty())
        VACDFIRD->clear();
    Anagrafe::OpzioniRegistrazione o;
    o.nuova = nuovo_;
    // The dialog passes an authority limit of 40 and the panel passes 0.
    o.limiteAutorita = modo_ == Modo::Dialogo ? 40 : 0;
    const Anagrafe::EsitoRegistrazione esito = Anagrafe::Registra(connessione(), d.CodAgenzia, record(), o);
    // Each of the three outcomes means the stored archive no longer matches what a list window
    // shows.
    archivioCambiato_ = esito.sparita || esito.modificata || esito.rinumerata;
    if (esito.modificata) {
        // The customer as another workstation saved it, found by its row:
        // the dialog shows it; the list window reads the archive again
        // before it tells.
        rifiutata_ = Rifiutata{{esito.errore,
                                Anagrafe::MessaggioAnagraficaModificata(trim(riga_->ACOD), trim(riga_->ARAG), false),
                                vbExclamation, "Registra Anagrafica"},
                               esito.APROG};
        // No exception is thrown for this case: the refusal and the stored progressive stay in
        // rifiutata_ for the caller. Only the dialog tells the user and reloads the customer by
        // the code the save returned.
        if (modo_ == Modo::Dialogo) {
            MsgBox(esito.errore, vbExclamation, "Registra Anagrafica");
            caricaCodice(esito.ACOD);
        }
        return false;
    }
    // Any other failure is thrown with the save's message, for the caller to show.
    if (!esito.ok)
        throw std::runtime_error(esito.errore);
    // The stored progressive and code are written back, since the save may have assigned or
    // changed them.
    imposta(vAPROG, std::to_string(esito.APROG));
    imposta(vACOD, esito.ACOD);
    d.CodSoggetto = std::to_string(esito.APROG);
    nuovo_ = false;
    letturaIntera_ = true;   // what the editor shows is what was written
    riga_ = esito.riga;
    stampaCaricata_ = valoriStampa();
    // A changed key is reported once the editor already shows it. The title tells a renumbered row
    // apart from a new one.
    if (esito.chiaveCambiata)
        MsgBox(Anagrafe::MessaggioChiaveCambiata(esito), vbInformation,
               esito.rinumerata ? "Registra Anagrafica" : "Nuova Anagrafica");
    // Only the dialog clears the customer cache and publishes the selection again here.
    if (modo_ == Modo::Dialogo) {
        Funzioni::PulisciAnagrafe();
        AggiornaSelezionato();
    }
    return true;
}

bool EditorAnagrafica::NuovoRecord(const std::string &dataIdentificazione)
{
    // The key, the description shown and the risk tables the editor lacks,
    // read before anything changes.
    std::optional<Anagrafe::Anagrafica> nuova;
    std::string descrizioneIdentificazione, descrizioneDocumento;
    std::optional<TabelleRischio> rischi;
    try {
        nuova = Anagrafe::NuovaAnagrafica(Anagrafe::NuovoProgressivo(connessione(), CodiceAgenzia()),
                                          dataIdentificazione);
        descrizioneIdentificazione = descrizione("TPIDE", nuova->ATI);
        descrizioneDocumento = descrizione("TPDOC", nuova->ADOCTP);
        if (!rischiLetti_)
            rischi = leggiRischi();
    } catch (const db::DbError &e) {
        // A database error is reported as a failed read, and any other error is shown plainly. In
        // both cases the editor is left unchanged.
        nonLetto(e, "i dati della nuova anagrafica");
        return false;
    } catch (const std::exception &e) {
        errori::mostra(e);
        return false;
    }
    const Anagrafe::Anagrafica &r = *nuova;
    std::string avviso;
    try {
        // A folder left under the code by a customer that no longer exists
        // is not the new customer's (set apart before the code is shown).
        avviso = LiberaCartellaCliente(dich().CodAgenzia, r.ACOD);
    } catch (const std::exception &e) {
        // If the old folder cannot be set apart, the new record stops before anything is shown.
        errori::mostra(e);
        return false;
    }
    if (rischi)
        mostraRischi(*rischi);
    // Starts again on the first tab. PulisciCampi empties the boxes before the new key and
    // defaults are written.
    AnaTab->setCurrentIndex(0);
    Funzioni::PulisciCampi(this);
    imposta(vAPROG, std::to_string(*r.APROG));
    imposta(vACOD, r.ACOD);
    imposta(vATI, r.ATI);
    imposta(vATID, descrizioneIdentificazione);
    imposta(vAIDT, r.AIDT);
    imposta(vastatoe, r.ASTATOE);
    imposta(vastatoed, r.VASTATOE);
    imposta(vTP, r.ATP);
    // Entry 0 is the kind that is not PNF. ImpostaTipo then rewrites vTP from the list, whatever
    // r.ATP held.
    vatp->setCurrentIndex(0);
    ImpostaTipo();
    imposta(vadoctp, r.ADOCTP);
    // The box shows a fixed description, while tipoDocumento_ keeps the one read from the table
    // for the documents.
    vadoctpd->setEditText(QString::fromUtf8("Carta d'identità"));
    tipoDocumento_ = {r.ADOCTP, descrizioneDocumento};
    vasex->setEditText(QString::fromStdString(r.ASEX));
    PepVedi(false);
    // A new customer has no stored row and no loaded print values, so no value passes the length
    // check as loaded.
    nuovo_ = true;
    riga_.reset();
    stampaCaricata_.reset();
    // The folder notice comes last, once the new customer is already on screen.
    if (!avviso.empty())
        MsgBox(avviso, vbInformation, "Nuova anagrafica");
    return true;
}

// ---- Validation ----------------------------------------------------------------------

void EditorAnagrafica::mostraDate(const Anagrafe::Anagrafica &r)
{
    // Writes back the dates as the validation has normalised them so far.
    imposta(vAIDT, r.AIDT);
    imposta(VANASDT, r.ANASDT);
    imposta(VADOCDT, r.ADOCDT);
    imposta(VADOCDTSC, r.ADOCDTSC);
}

void EditorAnagrafica::controlla()
{
    const bool pannello = modo_ == Modo::Pannello;
    ControlloOK = false;
    // Starts out as failed: only the last line sets ControlloOK, and AERR takes the validation's
    // verdict.
    AERR = "N";
    // The boxes are trimmed before the record is built from them.
    Funzioni::TrimCampi(this);
    if (pannello)
        AnaTab->setCurrentIndex(0);
    Anagrafe::Anagrafica r = record();
    // The question about a failing tax code; Yes runs the tax-code button
    // on what the boxes show at that point.
    const auto correggi = [&](Anagrafe::Anagrafica &attuale) {
        // The dates normalised so far are shown before the question, so the user sees what is
        // being judged.
        mostraDate(attuale);
        // The panel offers Yes as the default button, the dialog No.
        const int risposta = MsgBox(std::string(Anagrafe::Messaggi::CodiceFiscaleErrato),
                                    vbYesNo + vbInformation + (pannello ? vbDefaultButton1 : vbDefaultButton2),
                                    "Errore Codice Fiscale");
        if (risposta != vbYes)
            return false;
        // Yes recalculates through the tax-code button and rebuilds the record from the boxes, so
        // the validation goes on with the new code.
        RCF_Click();
        attuale = record();
        return true;
    };
    // The validation returns a verdict and the failing column rather than throwing.
    const Anagrafe::Verifica v = Anagrafe::Controlla(r, CodiceCFAccettato, correggi, comuniLunghi());
    mostraDate(r);
    AERR = v.AERR;
    // A natural-person verdict brings tab 1 forward whether or not the check passed.
    if (v.personaFisica)
        AnaTab->setCurrentIndex(1);
    if (!v.ok) {
        Funzioni::SegnalaErrore(controlloDi(v.campo), v.messaggio);
        return;
    }
    // A value typed longer than the documents print whole, said by how much;
    // one loaded as stored and left as it was never blocks the save.
    if (const auto rifiuto = stampati::ControllaSalvataggio(stampati::Archivio::Anagrafe, valoriStampa(),
                                                            stampaCaricata_ ? &*stampaCaricata_ : nullptr)) {
        QWidget *casella = controlloDi(rifiuto->colonna);
        // Brings forward the tab that holds the refused box, so the error can point to it. A
        // column with no box falls back to varag.
        for (int t = 0; casella && t < AnaTab->count(); ++t)
            if (AnaTab->widget(t)->isAncestorOf(casella))
                AnaTab->setCurrentIndex(t);
        Funzioni::SegnalaErrore(casella ? casella : varag, rifiuto->messaggio);
        return;
    }
    // On success the panel goes back to the first tab.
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
    const std::string v = testo(casella);
    // An empty box passes in both modes. Blanks pass only outside mode S, so a blank
    // identification date is examined and refused.
    if (v.empty() || (!modoS && trim(v).empty()))
        return true;
    if (const auto data = Anagrafe::DataNormalizzata(v, false)) {
        imposta(casella, *data);
        return true;
    }
    Funzioni::SegnalaErrore(casella, "Data non valida");
    return false;
}
} // namespace

// Only the identification date uses mode S; the other dates let blanks pass.
void EditorAnagrafica::vAIDT_LostFocus() { controllaCampoData(vAIDT, true); }
void EditorAnagrafica::VANASDT_LostFocus() { controllaCampoData(VANASDT, false); }
void EditorAnagrafica::VADOCDTSC_LostFocus() { controllaCampoData(VADOCDTSC, false); }

void EditorAnagrafica::VADOCDT_LostFocus()
{
    // The expiry is proposed ten years after a valid issue date, never over
    // an expiry already present.
    if (!controllaCampoData(VADOCDT, false))
        return;
    // No expiry is proposed when one is present or when the issue date is blank. For example,
    // 15/06/2010 proposes 15/06/2020.
    if (!testo(VADOCDTSC).empty() || trim(testo(VADOCDT)).empty())
        return;
    const QDate rilascio = QDate::fromString(VADOCDT->text(), "dd/MM/yyyy");
    if (rilascio.isValid())
        VADOCDTSC->setText(rilascio.addYears(10).toString("dd/MM/yyyy"));
}

void EditorAnagrafica::vadoctpd_Click()
{
    const int i = vadoctpd->currentIndex();
    // Entries 0 to 7 set the type code from column 1 of their row in kTipiDocumento. Any other
    // entry leaves the code as it is.
    if (i >= 0 && i < 8)
        imposta(vadoctp, editorAnagrafica::kTipiDocumento[i][1]);
}

void EditorAnagrafica::vadocnum_LostFocus()
{
    // Type "01" fills the authority with "Comune di " and the town, type "02" with "Prefettura di
    // " and the town. Any other type leaves it as it is.
    if (testo(vadoctp) == "01")
        imposta(vadocaut, "Comune di " + testo(varloca));
    else if (testo(vadoctp) == "02")
        imposta(vadocaut, "Prefettura di " + testo(varloca));
}

void EditorAnagrafica::typeAhead(QLineEdit *casella, bool conCap, int tasto)
{
    // Only plain letters A to Z complete the text; deletions, digits and arrows leave the box as
    // typed.
    if (tasto < Qt::Key_A || tasto > Qt::Key_Z)
        return;
    const int n = casella->cursorPosition();
    // Needs some text and a cursor past the start. The prefix looked up is the text left of the
    // cursor.
    if (casella->text().trimmed().isEmpty() || n == 0)
        return;
    auto &d = dich();
    // The municipality recordset is opened once and then kept in the shared declarations.
    if (!d.RsComuni)
        d.ApriComuni();
    const std::string p = Funzioni::TogliApici(casella->text().left(n).toStdString());
    db::Recordset &rs = *d.RsComuni;
    rs.moveFirst();
    // Finds the first municipality whose name starts with the prefix, quotes removed. When there
    // is none, the text stays as typed.
    if (!rs.find("COMUNE", "LIKE", db::Connection::startsWithPattern(p)))
        return;
    const QString nome = QString::fromStdString(Funzioni::TogliNull(rs.field("COMUNE")));
    casella->setText(nome);
    // Only the address town fills in the postcode and province; the birth place fills in only the
    // name.
    if (conCap) {
        imposta(varcap, Funzioni::TogliNull(rs.field("CAP")));
        imposta(varpr, Funzioni::TogliNull(rs.field("PRO")));
    }
    // Selects from the end back to the cursor, so the next letter typed replaces the guess. "MIL"
    // with the cursor at 3 and the match "MILANO" selects "ANO".
    casella->setSelection(static_cast<int>(nome.size()), -(static_cast<int>(nome.size()) - n));
}

void EditorAnagrafica::varloca_KeyUp(int tasto) { typeAhead(varloca, true, tasto); }
void EditorAnagrafica::vanasloca_KeyUp(int tasto) { typeAhead(vanasloca, false, tasto); }

void EditorAnagrafica::varloca_LostFocus()
{
    // The background is reset first; a town the table lacks is marked red at the end.
    impostaSfondo(varloca, coloreSfondoFinestra());
    varloca->setText(varloca->text().toUpper());
    // When the state is not 086, the postcode and province are cleared and no look-up runs.
    if (testo(vastatoe) != "086") {
        varcap->clear();
        varpr->clear();
        return;
    }
    if (testo(varloca).empty())
        return;
    auto &d = dich();
    if (!d.RsComuni)
        d.ApriComuni();
    db::Recordset &rs = *d.RsComuni;
    rs.moveFirst();
    // An exact match on the name, quotes removed, fills in the postcode and province from that
    // row.
    if (rs.find("COMUNE", "=", db::Value(Funzioni::TogliApici(testo(varloca))))) {
        imposta(varcap, Funzioni::TogliNull(rs.field("CAP")));
        imposta(varpr, Funzioni::TogliNull(rs.field("PRO")));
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
    // A blank state becomes 086. The description is read again on every leave.
    if (testo(vastatoe).empty())
        imposta(vastatoe, "086");
    imposta(vastatoed, descrizione("PAESI", testo(vastatoe)));
}

void EditorAnagrafica::varindi_LostFocus()
{
    std::string v = testo(varindi);
    // Replaces the address with its normalised form on every leave.
    imposta(varindi, Funzioni::NormalizzaIndirizzo(v));
}

void EditorAnagrafica::varag_LostFocus()
{
    // In the dialog, the window title follows the name, trimmed and in upper case.
    if (modo_ == Modo::Dialogo)
        window()->setWindowTitle("DETTAGLIO ANAGRAFICA: " + varag->text().trimmed().toUpper());
}

void EditorAnagrafica::vacf_LostFocus()
{
    if (modo_ == Modo::Dialogo)
        imposta(vacf, trim(testo(vacf)));
    impostaSfondo(vacf, coloreSfondoFinestra());
    // Birth data is drawn from the tax code only while the birth place is blank, so data typed by
    // hand is kept.
    if (trim(testo(vanasloca)).empty())
        EstraiDatiCF();
    // The panel stops here: the kind switch and the duplicate search happen only in the dialog.
    if (modo_ == Modo::Pannello)
        return;
    // A code of exactly 11 characters switches the kind list to entry 1, PNF, and lays out the
    // tabs for it.
    if (vacf->text().size() == 11) {
        vatp->setCurrentIndex(1);
        ImpostaTipo();
    }
    // A code that is not empty is searched for in another customer; a match is loaded in place of
    // this one.
    if (!testo(vacf).empty())
        CercaEsistente(Anagrafe::Colonna::ACF, testo(vacf));
}

void EditorAnagrafica::vACOD_LostFocus()
{
    // Only the dialog trims the code and searches for a customer that already has it.
    if (modo_ != Modo::Dialogo)
        return;
    imposta(vACOD, trim(testo(vACOD)));
    if (!testo(vACOD).empty())
        CercaEsistente(Anagrafe::Colonna::ACOD, testo(vACOD));
}

void EditorAnagrafica::vACDFIR_LostFocus()
{
    if (modo_ == Modo::Dialogo)
        imposta(vACDFIR, trim(testo(vACDFIR)));
    // A blank signatory code also clears the name beside it.
    if (trim(testo(vACDFIR)).empty())
        VACDFIRD->clear();
}

void EditorAnagrafica::VCDTIT_LostFocus(int i)
{
    // Numbers outside 1 to 3 are ignored; a blank owner code clears the owner's name.
    if (i >= 1 && i <= 3 && trim(testo(VCDTIT[i])).empty())
        VCDTITD[i]->clear();
}

// ---- Tax code ------------------------------------------------------------------------------

void EditorAnagrafica::EstraiDatiCF()
{
    // The tax code is stored in upper case before extraction. When extraction gives nothing, no
    // other box changes.
    imposta(vacf, maiuscolo(testo(vacf)));
    const auto dati = Anagrafe::EstraiDatiCF(connessione(), testo(vTP), testo(vacf));
    if (!dati)
        return;
    vasex->setEditText(QString::fromStdString(dati->sesso));
    imposta(VANASDT, dati->data);
    // The birth place is written only when the code yields one.
    if (dati->luogo)
        imposta(vanasloca, *dati->luogo);
}

void EditorAnagrafica::RCF_Click()
{
    // Compares the kind list's trimmed text with "PF". Any other text, including "PNF" or blank,
    // is refused.
    if (trim(testo(vatp)) != "PF") {
        MsgBox("Il codice fiscale è controllabile/dedicubile solo per le PERSONE FISICHE", vbCritical,
               "Controllo Codice Fiscale");
        return;
    }
    // The shared tax-code values carry the boxes into ScegliCodiceFiscale. Its outcome comes back
    // in EstraiDati and CodiceCalcolato.
    auto &cf = dich().codice_fiscale;
    cf.Cognome = testo(varag);
    cf.Nome.clear();
    Funzioni::DividiNominativo();
    cf.DataNascita = testo(VANASDT);
    cf.LuogoNascita = testo(vanasloca);
    cf.Sesso = testo(vasex);
    cf.CodiceAttuale = testo(vacf);
    // Both outputs are reset first, so a dialog closed without a choice changes nothing.
    cf.EstraiDati = false;
    cf.CodiceCalcolato.clear();
    ScegliCodiceFiscale(this);
    if (cf.EstraiDati) {
        EstraiDatiCF();
        // A birth date still empty after extraction means the code yielded none. The focus then
        // goes to that box, and otherwise to the document number.
        if (!testo(VANASDT).empty()) {
            vadocnum->setFocus();
        } else {
            MsgBox("Impossibile estrarre i dati di nascita dal codice fiscale indicato.", vbInformation,
                   "Estrazione dati da codice fiscale");
            VANASDT->setFocus();
        }
        return;
    }
    // A calculated code replaces the box only when the dialog produced one.
    if (!cf.CodiceCalcolato.empty())
        imposta(vacf, cf.CodiceCalcolato);
    RCF->setFocus();
}

void EditorAnagrafica::EsCF_Click()
{
    // Extracts only when a tax code is present; otherwise the user is told that none was given.
    if (!trim(testo(vacf)).empty())
        EstraiDatiCF();
    else
        MsgBox("Codice Fiscale non indicato");
}

void EditorAnagrafica::CercaEsistente(Anagrafe::Colonna colonna, const std::string &valore)
{
    // The customer found, read whole, before anything changes.
    std::optional<std::string> codice;
    Lettura letta;
    try {
        codice = Anagrafe::CercaEsistente(connessione(), dich().CodAgenzia, colonna, valore,
                                          progressivo(testo(vAPROG)));
        // No match returns quietly. A match is read whole before anything on screen changes, then
        // shown in place of what the editor held.
        if (!codice)
            return;
        letta = leggiCodice(*codice);
    } catch (const std::exception &e) {
        // The message names the code found, or the code searched. A tax-code search that failed
        // before finding anything names the tax code instead.
        LetturaNonRiuscita(e,
                           codice || colonna == Anagrafe::Colonna::ACOD
                               ? "l'anagrafica " + codice.value_or(valore)
                               : "l'anagrafica con codice fiscale " + valore,
                           TitoloLetture);
        return;
    }
    mostra(letta);
}

// ---- Look-ups, calendar, guide, test data -------------------------------------------------

void EditorAnagrafica::Rati_Click()
{
    // The look-up writes the chosen code and its description into the two boxes, and the focus
    // returns to the code box.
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
    // The municipality look-up writes the postcode and the name. The province comes back as the
    // third return value and is written only when present.
    if (v.size() > 2 && !v[2].empty())
        imposta(varpr, v[2]);
    varloca->setFocus();
}

void EditorAnagrafica::ranasloca_Click()
{
    // The birth place box is given for both the code and the description.
    Funzioni::CercaTabella(vanasloca, vanasloca, "COMUN");
    vanasloca->setFocus();
}

void EditorAnagrafica::RFIR_Click()
{
    Funzioni::CercaTabella(vACDFIR, VACDFIRD, "ANAPO");
    // A chosen signatory sets the bond: "AMMINISTRATORE DELEGATO" for PNF, "PROCURATORE"
    // otherwise. An empty code leaves the bond as it was.
    if (!testo(vACDFIR).empty())
        imposta(VAFIRLEGAME, trim(testo(vTP)) == "PNF" ? "AMMINISTRATORE DELEGATO" : "PROCURATORE");
}

void EditorAnagrafica::RANA_Click(int i)
{
    if (i >= 1 && i <= 3)
        Funzioni::CercaTabella(VCDTIT[i], VCDTITD[i], "ANAPO");
}

void EditorAnagrafica::RDATA_Click(int i)
{
    // Entry 0 is empty so that button i matches box i: 1 identification, 2 birth, 3 issue, 4
    // expiry.
    QLineEdit *caselle[5] = {nullptr, vAIDT, VANASDT, VADOCDT, VADOCDTSC};
    if (i < 1 || i > 4)
        return;
    Funzioni::ScegliData(caselle[i]);
    caselle[i]->setFocus();
}

void EditorAnagrafica::CmdHpep_Click()
{
    Miscellanea::ApriGuida(Miscellanea::GuidaPep);
}

void EditorAnagrafica::ll0_Click()
{
    // Test data is filled in only in the dialog.
    if (modo_ != Modo::Dialogo)
        return;
    const bool pnf = vatp->currentText() == "PNF";
    // The name is built from the code: "SOC " for PNF, "ANA " otherwise. PNF stops after the
    // address, with no birth or document data.
    imposta(varag, (pnf ? "SOC " : "ANA ") + testo(vACOD));
    imposta(vacf, "XXX");
    imposta(varindi, "VIA DEL SOLE 30");
    imposta(varloca, "MILANO");
    imposta(varpr, "MI");
    imposta(varcap, "20100");
    if (pnf)
        return;
    imposta(VANASDT, "15/06/1980");
    imposta(vanasloca, "MILANO");
    vasex->setEditText("M");
    imposta(vadocnum, "123456");
    imposta(VADOCDT, "15/06/2010");
    imposta(VADOCDTSC, "15/06/2020");
    imposta(vadocaut, "Comune di Milano");
}

// ---- Risk aspects ----------------------------------------------------------------------------

EditorAnagrafica::TabelleRischio EditorAnagrafica::leggiRischi() const
{
    TabelleRischio t;
    // One read of the agency's answers for each of the five aspects.
    for (int a = 1; a <= 5; ++a)
        t.risposte[a] = Anagrafe::RisposteRischio(connessione(), dich().CodAgenzia, a);
    return t;
}

void EditorAnagrafica::mostraRischi(const TabelleRischio &t)
{
    auto &d = dich();
    for (int a = 1; a <= 5; ++a) {
        // The list and its column of points are cleared before refilling, so nothing is left over
        // from an earlier read.
        ra[a]->clear();
        for (auto &r : punti_)
            r[a].clear();
        const auto &risposte = t.risposte[a];
        for (int p = 0; p < static_cast<int>(risposte.size()); ++p) {
            const Anagrafe::RispostaRischio &r = risposte[static_cast<std::size_t>(p)];
            ra[a]->addItem(QString::fromStdString(r.descrizione));
            // Only the first 100 answers of an aspect keep their points; MostraPunti shows none
            // for later ones.
            if (p < 100)
                punti_[p][a] = r.punti;
            // A default answer stores its position and points. If several are marked, the last one
            // wins.
            if (r.predefinita) {
                d.DefIndiceA[a] = std::to_string(p);
                d.DefValoreA[a] = r.punti;
            }
        }
        // While an aspect has no default, it takes the first entry with 1 point. A default left by
        // an earlier read stays.
        if (d.DefIndiceA[a].empty()) {
            d.DefIndiceA[a] = "0";
            d.DefValoreA[a] = "1";
        }
    }
    for (int a = 1; a <= 5; ++a) {
        const auto i = progressivo(d.DefIndiceA[a]);
        // A default past the end of the list, say "5" with three answers, selects nothing.
        ra[a]->setCurrentIndex(i && *i >= 0 && *i < ra[a]->count() ? *i : -1);
        MostraPunti(a);
    }
    // Marks the tables as read, so completa and NuovoRecord stop reading them.
    rischiLetti_ = true;
}

void EditorAnagrafica::MostraPunti(int a)
{
    if (a < 1 || a > 5)
        return;
    // Cleared first, so with no selection, or a selection of 100 or more, no points are shown.
    LLA[a]->clear();
    const int i = ra[a]->currentIndex();
    if (i >= 0 && i < 100)
        LLA[a]->setText(QString::fromStdString(punti_[i][a]));
}

// ---- Outside list check --------------------------------------------------------------------

void EditorAnagrafica::ControlloLista()
{
    const std::string nome = testo(varag);
    // A blank name brings the first tab forward and reports the error there instead of checking.
    if (trim(nome).empty()) {
        AnaTab->setCurrentIndex(0);
        Funzioni::SegnalaErrore(varag, "Selezionare una anagrafica da controllare");
        return;
    }
    // Checks the trimmed code and the name as typed, with the prefix "VERIFICA_".
    ControlloListeAntiterrorismo(trim(testo(vACOD)), nome, "VERIFICA_");
}

} // namespace vel
