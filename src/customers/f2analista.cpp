// The customer list window: purge of blank records, the list and its grid,
// the choice of a row, save, new customer and deletion.
#include "customers/f2analista.h"
#include "mainwindow/scelta_riga.h"

#include "common/agenzia_in_archivio.h"
#include "common/altezza_righe.h"
#include "common/cform.h"
#include "common/dichiarazioni.h"
#include "common/errori.h"
#include "common/funzioni.h"
#include "common/riga_lista.h"
#include "archivio/anagrafica.h"
#include "archivio/elenchi.h"
#include "customers/editor_anagrafica.h"
#include "customers/fanomc.h"
#include "platform/db/database.h"
#include "platform/messagebox.h"
#include "platform/testo_normale.h"
#include "platform/vbstring.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QSet>
#include <QSplitter>
#include <QTreeWidget>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

namespace vel {

namespace {

const char *const kTitoli[9] = {"Prog", "ERR", "Codice", "Tp", "Nome Anagrafica", "Codice Fiscale",
                                "Localita", "Firmatario", "Titolari"};
const int kLarghezze[9] = {0, 0, 50, 30, 230, 130, 180, 150, 300};

QFont carattereTitoli()
{
    QFont f("Tahoma");
    f.setBold(true);
    return f;
}

// The customers that name the one to delete, a line for each role, as the
// delete question lists them. However many they are, the question stays
// within the screen: the lines of the first customers (never part of one
// customer's lines), up to ten lines and about as many characters as ten
// long names take, then how many customers more. Each name on its line: a
// line break stored in it shows as a blank.
std::string elencoRiferimenti(const std::vector<Anagrafe::Riferimento> &riferimenti)
{
    constexpr std::size_t kRigheMassime = 10;
    constexpr qsizetype kCaratteriMassimi = 1000;
    const auto riga = [](const Anagrafe::Riferimento &r) {
        return "\r\n" + r.ACOD + " " + testo::Normalizza(r.ARAG) + ": " +
               (r.titolare ? "titolare effettivo " + std::to_string(r.titolare)
                           : r.ATP == "PNF" ? std::string("firmatario") : std::string("procuratore"));
    };
    std::string elenco;
    qsizetype caratteri = 0;
    std::size_t i = 0;
    while (i < riferimenti.size()) {
        // One customer's lines are next to each other.
        std::size_t fine = i + 1;
        while (fine < riferimenti.size() && riferimenti[fine].ACOD == riferimenti[i].ACOD)
            ++fine;
        std::string righe;
        for (std::size_t j = i; j < fine; ++j)
            righe += riga(riferimenti[j]);
        caratteri += QString::fromStdString(righe).size();
        if (i > 0 && (fine > kRigheMassime || caratteri > kCaratteriMassimi))
            break;
        elenco += righe;
        i = fine;
    }
    std::set<std::string> altre;
    for (; i < riferimenti.size(); ++i)
        altre.insert(riferimenti[i].ACOD);
    if (altre.size() == 1)
        elenco += "\r\n... e un'altra anagrafica";
    else if (altre.size() > 1)
        elenco += "\r\n... e altre " + std::to_string(altre.size()) + " anagrafiche";
    return elenco;
}

} // namespace

F2ANALISTA::F2ANALISTA(QWidget *parent) : QWidget(parent)
{
    setObjectName("F2ANALISTA");
    auto *l = new QVBoxLayout(this);
    auto *divisore = new QSplitter(Qt::Vertical);
    IGANA = new QTreeWidget;
    IGANA->setObjectName("IGANA");
    IGANA->setRootIsDecorated(false);
    IGANA->setSelectionBehavior(QAbstractItemView::SelectRows);
    IGANA->setSelectionMode(QAbstractItemView::SingleSelection);
    ImpostaAltezzaRighe(IGANA);
    IGANA->setAlternatingRowColors(true);
    // Set while the list is empty: on a long list the header's font change
    // would cost as much as filling a thousand rows.
    IGANA->header()->setFont(carattereTitoli());
    IGANA->setColumnCount(9);
    QStringList titoli;
    for (const char *t : kTitoli)
        titoli << t;
    IGANA->setHeaderLabels(titoli);
    editor_ = new EditorAnagrafica(EditorAnagrafica::Modo::Pannello);
    divisore->addWidget(IGANA);
    divisore->addWidget(editor_);
    // The list takes what the editor leaves.
    divisore->setStretchFactor(0, 1);
    divisore->setStretchFactor(1, 0);
    l->addWidget(divisore);
    move(0, 0);
    cform_ = std::make_unique<CForm>();
    cform_->SetVbForm(this);

    auto &d = dich();
    d.FormAttivo = "F2ANALISTA";
    AggiornaTitolo();

    connect(editor_, &EditorAnagrafica::salvaRichiesto, this, [this] { bRegistra1_Click(); });
    connect(editor_, &EditorAnagrafica::anomalieRichieste, this, [this] { anomalie(); });
    // A row change and a click load the row, once per click; a row that
    // could not be read gives the current row back to the customer shown.
    scelta_ = new SceltaRiga(
        IGANA, [this](QTreeWidgetItem *riga) { return caricaRiga(riga); }, [this] { return riempimento_; });

    // The purge, then the list with the risk lists read with its first
    // customer. A purge kept waiting means the customers cannot be read
    // either: the window stays empty and says so once. Whatever could not
    // be read while the window opens leaves it empty, and the user is told
    // how to open it again.
    editor_->apertura = true;
    try {
        PulisciVuote();
    } catch (const std::exception &e) {
        // No agency in use, or the archive held.
        const auto *errore = dynamic_cast<const db::DbError *>(&e);
        if (!dynamic_cast<const AgenziaAssente *>(&e) && !(errore && errore->kind() == db::DbError::Kind::Busy))
            throw;
        editor_->nonLetto(e, "l'elenco delle anagrafiche");
        FormattaGriglia();
        editor_->apertura = false;
        return;
    }
    if (!Lista())
        FormattaGriglia();
    editor_->apertura = false;
}

F2ANALISTA::~F2ANALISTA()
{
    if (anomalie_)
        delete anomalie_.data();
}

void F2ANALISTA::PulisciVuote()
{
    Anagrafe::EliminaVuote(connessione(), CodiceAgenzia());
}

bool F2ANALISTA::Lista()
{
    auto &d = dich();
    // The rows as the archive holds them, then the customer of the row to
    // show; nothing changes before both are read.
    std::vector<std::unique_ptr<QTreeWidgetItem>> righe;
    try {
        const std::string cerca = testoCercaArchivio();
        const archivio::Interrogazione lista = Anagrafe::InterrogazioneLista(
            connessione(), CodiceAgenzia(),
            cerca != ArchiveWindow::NessunFiltro ? std::optional<std::string>(cerca) : std::nullopt);
        db::Recordset rs = connessione().open(lista.sql, lista.valori);
        righe.reserve(static_cast<std::size_t>(rs.recordCount()));
        const auto testo = [&rs](int c, std::string &altro) {
            std::string_view t;
            if (rs.textView(c, t))
                return t;
            altro = rs.field(c).toText();
            return std::string_view(altro);
        };
        std::string altro;
        // One row's texts, filled again for each row; the row takes a copy
        // of its own size.
        RigaLista::Testi valori;
        valori.riserva(256);
        for (; !rs.eof(); rs.moveNext()) {
            valori.svuota();
            for (int c = 0; c < 8; ++c)
                valori.aggiungi(testo(c, altro));
            // The owners side by side, a missing one as an empty text.
            valori.aggiungi(testo(8, altro));
            for (int c = 9; c <= 10; ++c) {
                valori.continua(" ");
                valori.continua(testo(c, altro));
            }
            righe.push_back(std::make_unique<RigaLista>(valori));
        }
    } catch (const std::exception &e) {
        editor_->nonLetto(e, "l'elenco delle anagrafiche");
        return false;
    }
    // The row of the customer last saved, else the first.
    std::size_t scelta = 0;
    const QString soggetto = QString::fromStdString(d.CodSoggetto);
    for (std::size_t i = 0; !soggetto.isEmpty() && i < righe.size(); ++i) {
        if (righe[i]->text(0) == soggetto) {
            scelta = i;
            break;
        }
    }
    EditorAnagrafica::Lettura letta;
    if (righe.empty()) {
        // No customer: a new one is begun in the panel.
        if (!editor_->NuovoRecord(d.DataOggi))
            return false;
    } else {
        const QTreeWidgetItem &r = *righe[scelta];
        bool numero = false;
        const int prog = r.text(0).toInt(&numero);
        try {
            if (numero)
                letta = editor_->leggiProgressivo(prog);
        } catch (const std::exception &e) {
            editor_->nonLetto(e, "l'anagrafica " + r.text(2).toStdString());
            return false;
        }
    }

    riempimento_ = true;
    scelta_->dimentica();
    IGANA->clear();
    QList<QTreeWidgetItem *> elenco;
    elenco.reserve(static_cast<qsizetype>(righe.size()));
    for (auto &r : righe)
        elenco << r.release();
    IGANA->addTopLevelItems(elenco);
    riempimento_ = false;
    FormattaGriglia();
    if (elenco.isEmpty())
        return true;
    QTreeWidgetItem *riga = elenco[static_cast<qsizetype>(scelta)];
    if (letta.record) {
        editor_->mostra(letta);
        scelta_->rendiCorrente(riga, 2);
        IGANA->scrollToItem(riga);
    } else {
        // Gone since the list was read: the panel keeps what it shows, and
        // no row stands for it.
        scelta_->rendiCorrente(nullptr);
    }
    return true;
}

void F2ANALISTA::FormattaGriglia()
{
    // The columns are laid out with rows and without: the technical ones
    // hidden, the others as wide as their header and their texts need (a
    // long name no wider than the design width allows it to grow).
    const QFont f = carattereTitoli();
    IGANA->setColumnHidden(0, true);
    IGANA->setColumnHidden(1, true);
    const QFontMetrics titolo(f);
    const QFontMetrics testo(IGANA->font());
    const int margine = 2 * IGANA->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, IGANA) + 12;
    for (int c = 2; c < 9; ++c) {
        int larghezza = std::max(kLarghezze[c], titolo.horizontalAdvance(IGANA->headerItem()->text(c)) + margine);
        // The content is measured on the first rows, as the other archive
        // lists do: each text once, and no further once one reaches the
        // limit.
        constexpr int kRigheMisurate = 200;
        const int tetto = 2 * kLarghezze[c];
        const int righe = std::min(IGANA->topLevelItemCount(), kRigheMisurate);
        int contenuto = 0;
        QSet<QString> misurati;
        for (int r = 0; r < righe && contenuto < tetto; ++r) {
            const QString t = IGANA->topLevelItem(r)->text(c);
            if (misurati.contains(t))
                continue;
            misurati.insert(t);
            contenuto = std::max(contenuto, testo.horizontalAdvance(t) + margine);
        }
        larghezza = std::max(larghezza, std::min(contenuto, tetto));
        IGANA->setColumnWidth(c, larghezza);
    }
}

bool F2ANALISTA::caricaRiga(QTreeWidgetItem *riga)
{
    bool numero = false;
    const int prog = riga->text(0).toInt(&numero);
    return numero && editor_->caricaProgressivo(prog, riga->text(2).toStdString());
}

bool F2ANALISTA::Dettaglio() { return editor_->Dettaglio(); }

void F2ANALISTA::controlla() { editor_->controlla(); }

void F2ANALISTA::AggiornaTitolo()
{
    setWindowTitle(QString::fromStdString(dich().Release + " LISTA ANAGRAFICHE  Agenzia: " + dich().RagAgenzia));
}

void F2ANALISTA::Registra()
{
    if (editor_->RifiutaSenzaLettura())
        return;
    editor_->controlla();
    if (!editor_->ControlloOK)
        return;
    bool salvata = false;
    std::optional<Rifiuto> rifiuto;
    try {
        // Saved, or refused because another workstation changed the
        // customer meanwhile: then shown as it now stands.
        salvata = editor_->Registra();
        if (const auto &rifiutata = editor_->rifiutata()) {
            rifiuto = rifiutata->rifiuto;
            dich().CodSoggetto = std::to_string(rifiutata->APROG);
        } else {
            dich().CodSoggetto = editor_->vAPROG->text().toStdString();
        }
    } catch (const std::exception &e) {
        if (!editor_->archivioCambiato())
            throw;
        // The customer shown is no longer in the archive.
        const std::string testo = errori::testo(e);
        rifiuto = Rifiuto{testo, testo, vbCritical, "Errore"};
    }
    // Whatever changed the archive under the customer may have changed the
    // agency as well: the windows show the archive as it now is.
    if (rifiuto) {
        ArchivioCambiatoDopoRifiuto(*rifiuto, [this] { Lista(); });
    } else if (editor_->archivioCambiato()) {
        // Saved under a new code, which the user has been told.
        Lista();
        ArchivioCambiato();
    } else if (salvata) {
        Lista();
    }
}

void F2ANALISTA::bRegistra1_Click()
{
    try {
        if (editor_->RifiutaSenzaLettura())
            return;
        editor_->controlla();
        if (editor_->ControlloOK)
            Registra();
    } catch (const std::exception &e) {
        errori::mostra(e);
    }
}

void F2ANALISTA::NuovoRec() { editor_->NuovoRecord(dich().DataOggi); }

void F2ANALISTA::Elimina()
{
    auto &d = dich();
    // Only the customer shown, as it was loaded, is deleted.
    const std::optional<Anagrafe::RigaCaricata> riga = editor_->record().riga;
    // The customers that name this one lose it: the question names them.
    std::string domanda = "Confermi l'Eliminazione DEFINITIVA di \r\n" + editor_->varag->text().toStdString() + "?";
    if (riga) {
        std::vector<Anagrafe::Riferimento> riferimenti;
        try {
            riferimenti = Anagrafe::ChiLaIndica(connessione(), d.CodAgenzia, riga->ACOD);
        } catch (const std::exception &e) {
            LetturaNonRiuscita(e, "le anagrafiche che indicano l'anagrafica " + vb::Trim(riga->ACOD),
                               "Elimina Anagrafica");
            return;
        }
        if (!riferimenti.empty())
            domanda += "\r\n\r\nQuesta anagrafica è indicata in:" + elencoRiferimenti(riferimenti) +
                       "\r\nDopo l'eliminazione andrà scelta di nuovo un'altra anagrafica in quel ruolo.";
    }
    const int risposta = MsgBox(domanda, vbYesNo + vbDefaultButton2 + vbInformation, "Richiesta conferma");
    if (risposta != vbYes)
        return;
    const Anagrafe::EsitoEliminazione esito = Anagrafe::Elimina(connessione(), d.CodAgenzia, riga);
    using Tipo = Anagrafe::EsitoEliminazione::Tipo;
    if (esito.tipo == Tipo::Collegata) {
        MsgBox(esito.messaggio, vbCritical);
        return;
    }
    if (esito.rifiutata()) {
        // The customer under the key as it now stands, or the first one.
        d.CodSoggetto = std::to_string(riga->APROG);
        ArchivioCambiatoDopoRifiuto(
            {esito.messaggio,
             esito.tipo == Tipo::Modificata
                 ? Anagrafe::MessaggioEliminazioneModificata(vb::Trim(riga->ACOD), vb::Trim(riga->ARAG), false)
                 : esito.messaggio},
            [this] { Lista(); });
        return;
    }
    d.CodSoggetto.clear();
    Lista();
    if (!esito.cartella.empty())
        MsgBox(esito.cartella, vbInformation);
}

void F2ANALISTA::anomalie()
{
    if (!anomalie_) {
        anomalie_ = new FANOMC(this);
        anomalie_->setAttribute(Qt::WA_DeleteOnClose);
    }
    anomalie_->setModal(false);
    anomalie_->show();
}

std::string F2ANALISTA::CodiceMostrato() const
{
    return editor_->vACOD->text().toStdString();
}

std::string F2ANALISTA::NomeMostrato() const
{
    return editor_->varag->text().toStdString();
}

} // namespace vel
