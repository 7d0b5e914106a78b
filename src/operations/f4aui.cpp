#include "operations/f4aui.h"
#include "mainwindow/comandi.h"
#include "mainwindow/scelta_riga.h"

#include "archivio/elenchi.h"
#include "common/agenzia_in_archivio.h"
#include "common/altezza_righe.h"
#include "common/cform.h"
#include "common/dichiarazioni.h"
#include "common/errori.h"
#include "common/funzioni.h"
#include "common/icone.h"
#include "common/listview.h"
#include "common/riga_lista.h"
#include "operations/f1opera_detail.h"
#include "operations/fanomo.h"
#include "operations/registrazione.h"
#include "platform/formats.h"
#include "platform/messagebox.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vel {

namespace {

// A list row; the amount is right-aligned and the two date columns sort by
// their yyyymmdd keys (a row without a date sorts before every date). The
// keys are kept with the row rather than as item data, and the amount is
// written in its Italian form only when the row is first asked for it: a
// list of tens of thousands of rows is filled noticeably faster.
class RigaRegistro : public RigaLista {
public:
    RigaRegistro(RigaLista::Testi testi, std::string registrazione, std::string operazione, double importo)
        : RigaLista(std::move(testi)), chiavi_{std::move(registrazione), std::move(operazione)}, importo_(importo)
    {
    }
    QVariant data(int colonna, int ruolo) const override
    {
        if (colonna == F4AUI::ColImporto) {
            if (ruolo == Qt::TextAlignmentRole)
                return QVariant(int(Qt::AlignRight | Qt::AlignVCenter));
            if (importoProprio_ && (ruolo == Qt::DisplayRole || ruolo == Qt::EditRole))
                return testoImporto();
        }
        return RigaLista::data(colonna, ruolo);
    }
    void setData(int colonna, int ruolo, const QVariant &valore) override
    {
        if (importoProprio_ && (ruolo == Qt::DisplayRole || ruolo == Qt::EditRole)) {
            // The texts move into the item's own tables, the amount with them.
            importoProprio_ = false;
            RigaLista::setData(F4AUI::ColImporto, Qt::DisplayRole, testoImporto());
        }
        RigaLista::setData(colonna, ruolo, valore);
    }
    bool operator<(const QTreeWidgetItem &altra) const override
    {
        const int c = treeWidget() ? treeWidget()->sortColumn() : 0;
        const auto *riga = dynamic_cast<const RigaRegistro *>(&altra);
        if (riga && (c == F4AUI::ColRegistrazione || c == F4AUI::ColOperazione))
            return chiavi_[c - F4AUI::ColRegistrazione] < riga->chiavi_[c - F4AUI::ColRegistrazione];
        return RigaLista::operator<(altra);
    }

private:
    const QString &testoImporto() const
    {
        if (importoTesto_.isNull())
            importoTesto_ = QString::fromStdString(fmt::numeroItaliano(importo_));
        return importoTesto_;
    }

    std::string chiavi_[2];
    double importo_;
    mutable QString importoTesto_;   // null until first asked for
    bool importoProprio_ = true;     // the amount is still answered by the row
};

// Adds a date cell to the list row: its dd/mm/yyyy text; `chiave` takes its
// sort key. A stored yyyymmdd date, the usual case, is read in place.
void aggiungiData(RigaLista::Testi &testi, const db::Recordset &rs, int colonna, std::string &chiave)
{
    std::string_view t;
    if (rs.textView(colonna, t) && Gestione_ListView::DataArchivio(t)) {
        chiave.assign(t);
        const char testo[10] = {t[6], t[7], '/', t[4], t[5], '/', t[0], t[1], t[2], t[3]};
        testi.aggiungi(std::string_view(testo, 10));
        return;
    }
    const db::Value v = rs.field(colonna);
    chiave = Gestione_ListView::ChiaveData(v);
    testi.aggiungi(Funzioni::InvertiData(Funzioni::TogliNull(v)));
}

// The list's columns: their titles (the list query's aliases) and widths,
// 0 for a hidden column.
const char *const titoliLista[] = {"Prog",       "Numero",  "Registrazione", "Operazione", "Venditore",
                                   "Compratore", "Importo", "Causale",       "Stato",      "CDS"};
constexpr int larghezzeLista[] = {0, 60, 90, 90, 200, 200, 80, 250, 90, 0};
constexpr int nColonne = int(std::size(titoliLista));

} // namespace


std::string F4AUI::testoRicerca() const
{
    return testoCercaArchivio();
}

F4AUI::F4AUI(QWidget *parent) : QWidget(parent)
{
    setObjectName("F4AUI");
    dich().FormAttivo = "F4AUI";

    auto *layout = new QVBoxLayout(this);
    IGR = new QTreeWidget(this);
    IGR->setObjectName("IGR");
    IGR->setRootIsDecorated(false);
    IGR->setSelectionBehavior(QAbstractItemView::SelectRows);
    ImpostaAltezzaRighe(IGR);
    IGR->setEditTriggers(QAbstractItemView::NoEditTriggers);
    IGR->setSortingEnabled(false);
    IGR->header()->setSectionsClickable(true);
    QFont fl(QStringLiteral("Tahoma"), 9);
    IGR->setFont(fl);
    // Titled before anything is read: a window that cannot read the
    // archive keeps them.
    impostaColonne();
    layout->addWidget(IGR, 1);

    reg_ = new Registrazione(Registrazione::Uso::Registro, this);
    reg_->setObjectName("FR(3)");
    layout->addWidget(reg_);

    // A click sorts the column ascending, the next click on it descending,
    // and so on. The order is kept here: the header turns its own indicator
    // at every click before telling us.
    connect(IGR->header(), &QHeaderView::sectionClicked, this, [this](int c) {
        ordine_ = colonnaOrdinata_ == c && ordine_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        colonnaOrdinata_ = c;
        IGR->sortItems(c, ordine_);
    });
    // A row change and a click load the row, once per click; a row that
    // could not be read is not shown, and the row of the registration shown
    // is made current again (a row that is gone has the list read again).
    scelta_ = new SceltaRiga(IGR, [this](QTreeWidgetItem *riga) {
        return riga && caricaRegistrazione(riga->text(ColProg).toInt(), riga->text(ColNumero).toStdString(),
                                           riga->text(ColCDS).toStdString());
    });
    connect(reg_->bregistraAUI, &QPushButton::clicked, this, [this] {
        try {
            Conferma();
        } catch (const std::exception &e) {
            errori::mostra(e);
        }
    });

    cform_ = std::make_unique<CForm>();
    cform_->SetVbForm(this);

    try {
        MostraAnnullate = false;
        AggiornaTitolo();
        Lista();
    } catch (const std::exception &e) {
        MsgBox("Errore F4AUI: " + errori::testo(e));
    }
    apertura_ = false;
}

void F4AUI::nonLetto(const std::exception &e, const std::string &cosa, Rilettura rilettura)
{
    if (apertura_)
        AperturaVuota(e, cosa, "DATI DA CONSERVARE (ex ARCHIVIO AUI)", RegistroAUI::TitoloConferma);
    else
        LetturaNonRiuscita(e, cosa, RegistroAUI::TitoloConferma, rilettura);
}

F4AUI::~F4AUI() = default;

void F4AUI::AggiornaTitolo()
{
    setWindowTitle(QString::fromStdString(dich().Release + " ARCHIVIO AUI COMPLETO Agenzia: " + dich().RagAgenzia));
}

struct F4AUI::ElencoLetto {
    std::vector<std::unique_ptr<RigaRegistro>> righe;
    bool grigie = false;
    std::size_t conNumero = 0;   // 1-based: the last row numbered dich().UltimoNumero
    // The row to show: the one found by number, else the first; 0 without rows.
    std::size_t scelta() const { return righe.empty() ? 0 : conNumero ? conNumero : 1; }
};

F4AUI::ElencoLetto F4AUI::leggiLista() const
{
    db::Connection &c = connessione();
    const std::string ricerca = testoRicerca();
    const archivio::Interrogazione lista = RegistroAUI::InterrogazioneLista(
        c, CodiceAgenzia(), MostraAnnullate,
        ricerca != ArchiveWindow::NessunFiltro ? std::optional<std::string>(ricerca) : std::nullopt);
    db::Recordset rs = c.open(lista.sql, lista.valori);

    ElencoLetto letta;
    const QBrush grigio(QColor(0x80, 0x80, 0x80));
    QIcon icona;   // looked up at the first annulled or replaced row
    const std::string &numero = dich().UltimoNumero;
    letta.righe.reserve(std::size_t(rs.recordCount()));
    using finestreOperazioni::aggiungiTesto;
    // One row's texts, filled again for each row; the row takes a copy of
    // its own size.
    RigaLista::Testi testi;
    testi.riserva(256);
    for (; !rs.eof(); rs.moveNext()) {
        testi.svuota();
        aggiungiTesto(testi, rs, ColProg);
        aggiungiTesto(testi, rs, ColNumero);
        std::string chiavi[2];
        aggiungiData(testi, rs, ColRegistrazione, chiavi[0]);
        aggiungiData(testi, rs, ColOperazione, chiavi[1]);
        aggiungiTesto(testi, rs, 4);
        aggiungiTesto(testi, rs, 5);
        testi.aggiungi({});   // the amount: written by the row when asked for
        aggiungiTesto(testi, rs, 7);
        aggiungiTesto(testi, rs, ColStato);
        aggiungiTesto(testi, rs, ColCDS);
        const bool cercata = !numero.empty() && testi.cella(ColNumero) == numero;
        // The state read as a number: "0" and "1", the usual ones, are below 2.
        const std::string_view stato = testi.cella(ColCDS);
        const bool grigia = stato != "0" && stato != "1" && rs.field(ColCDS).toDouble() >= 2;
        auto r = std::make_unique<RigaRegistro>(testi, std::move(chiavi[0]), std::move(chiavi[1]),
                                                rs.field(ColImporto).toDouble());
        if (grigia) {
            if (icona.isNull())
                icona = iconaStandard(this, QStyle::SP_DialogCancelButton);
            r->setIcon(ColNumero, icona);
            for (int i = 0; i < nColonne; ++i)
                r->setBackground(i, grigio);
            letta.grigie = true;
        }
        letta.righe.push_back(std::move(r));
        if (cercata)
            letta.conNumero = letta.righe.size();
    }
    return letta;
}

void F4AUI::impostaColonne()
{
    IGR->setColumnCount(nColonne);
    QStringList titoli;
    for (const char *t : titoliLista)
        titoli << QString::fromLatin1(t);
    IGR->setHeaderLabels(titoli);
    QFont ft = IGR->header()->font();
    ft.setFamily(QStringLiteral("Tahoma"));
    ft.setBold(true);
    IGR->header()->setFont(ft);
    for (int i = 0; i < nColonne; ++i) {
        IGR->setColumnHidden(i, larghezzeLista[i] == 0);
        if (larghezzeLista[i])
            IGR->setColumnWidth(i, larghezzeLista[i]);
    }
    finestreOperazioni::adattaColonne(IGR);
}

void F4AUI::mostraLista(ElencoLetto &lista, const Registrazione::LettaRegistro *letta, int salvata)
{
    const QSignalBlocker blocco(IGR);
    scelta_->dimentica();
    elencoMostrato_ = true;
    IGR->setUpdatesEnabled(false);
    IGR->clear();
    colonnaOrdinata_ = -1;
    impostaColonne();
    if (lista.righe.empty()) {
        // The detail keeps what it showed.
        IGR->setUpdatesEnabled(true);
        return;
    }
    QTreeWidgetItem *scelta = lista.righe[lista.scelta() - 1].get();
    QList<QTreeWidgetItem *> righe;
    righe.reserve(qsizetype(lista.righe.size()));
    for (auto &r : lista.righe)
        righe.append(r.release());
    lista.righe.clear();
    IGR->addTopLevelItems(righe);
    if (lista.grigie)
        IGR->setColumnWidth(ColNumero, 90);
    finestreOperazioni::adattaColonne(IGR);
    IGR->setUpdatesEnabled(true);

    if (!letta)
        return;   // gone since the list was read: the window keeps what it shows, no row stands for it
    reg_->MostraRiga(*letta);
    LetturaIntera = true;
    QTreeWidgetItem *corrente = salvata > 0 ? nullptr : scelta;
    for (QTreeWidgetItem *r : righe)
        if (salvata > 0 && r->text(ColProg).toInt() == salvata)
            corrente = r;
    scelta_->rendiCorrente(corrente, ColProg);
}

bool F4AUI::Lista() { return ricarica(0, {}); }

bool F4AUI::ricarica(int salvata, const std::string &numeroSalvata)
{
    ElencoLetto lista;
    std::optional<Registrazione::LettaRegistro> letta;
    try {
        lista = leggiLista();
    } catch (const std::exception &e) {
        nonLetto(e, "l'elenco delle registrazioni");
        return false;
    }
    // The row just saved, whether or not the list shows it; else the row
    // the list chose.
    int rprog = salvata;
    std::string cosa = "la registrazione " + numeroSalvata + " appena registrata";
    Rilettura rilettura = Rilettura::DiNuovo;
    if (salvata == 0 && lista.scelta() > 0) {
        const QTreeWidgetItem *r = lista.righe[lista.scelta() - 1].get();
        rprog = r->text(ColProg).toInt();
        cosa = "la registrazione " + r->text(ColNumero).toStdString();
        rilettura = Rilettura::No;
    }
    if (rprog > 0) {
        try {
            letta = reg_->LeggiRiga(rprog);
        } catch (const std::exception &e) {
            nonLetto(e, cosa, rilettura);
            return false;
        }
    }
    mostraLista(lista, letta ? &*letta : nullptr, salvata);
    return true;
}

bool F4AUI::caricaRegistrazione(int rprog, const std::string &numero, const std::string &statoElencato)
{
    std::optional<Registrazione::LettaRegistro> letta;
    try {
        letta = reg_->LeggiRiga(rprog);
    } catch (const std::exception &e) {
        LetturaNonRiuscita(e, "la registrazione " + numero, RegistroAUI::TitoloConferma);
        return false;
    }
    // A row the list leaves out: annulled ("2") or replaced ("3") while
    // only the rows in state "0" and "1" are listed.
    const bool stessa = letta && letta->riga.dati.VNUM == numero;
    const std::string stato = letta ? letta->riga.RCS : std::string();
    const bool nascosta = !MostraAnnullate && stato != "0" && stato != "1";
    // Rectified by another workstation: the registration lives on in its
    // substitute, under the same number, which the list read again shows.
    if (stessa && nascosta && stato == "3") {
        const std::string mostrata = std::exchange(dich().UltimoNumero, numero);
        if (!Lista())
            dich().UltimoNumero = mostrata;   // nothing changed
        return false;
    }
    // Annulled by another workstation since the list was read: left out of
    // the list now, or listed as still in force.
    const bool annullata =
        stessa && (nascosta || (stato == "2" && (statoElencato == "0" || statoElencato == "1")));
    if (stessa && !annullata) {
        reg_->MostraRiga(*letta);
        LetturaIntera = true;
        return true;
    }
    // The row no longer stands for the registration: gone (a restore, an
    // import or another workstation removed it), renumbered or annulled.
    // The list is read again, the registration shown with it, so that every
    // row stands for a registration as the archive holds it; then the user
    // is told what happened, and where the registration now is in the list.
    Lista();
    if (!letta) {
        RecordEliminato("la registrazione " + numero, RegistroAUI::TitoloConferma);
        return false;
    }
    const QTreeWidgetItem *elencata = nullptr;
    for (int i = 0; i < IGR->topLevelItemCount() && !elencata; ++i)
        if (IGR->topLevelItem(i)->text(ColProg).toInt() == rprog)
            elencata = IGR->topLevelItem(i);
    std::string detto = "La registrazione " + numero;
    if (!stessa) {
        const std::string &nuovo = letta->riga.dati.VNUM;
        detto += " è stata rinumerata da un altro utente: ora " +
                 (elencata && elencata->text(ColNumero).toStdString() == nuovo ? "è nell'elenco con il numero "
                                                                               : std::string("ha il numero ")) +
                 nuovo + ".";
    } else if (elencata && elencata->text(ColCDS).toStdString() == stato) {
        detto += " è stata annullata da un altro utente: è nell'elenco tra le voci annullate.";
    } else if (!elencata && !MostraAnnullate) {
        detto += std::string(" è stata annullata da un altro utente: non è più nell'elenco. Per vederla scegliere «") +
                 ComandoVociAnnullate + "».";
    } else {
        detto += " è stata annullata da un altro utente.";
    }
    MsgBox(detto, vbExclamation, RegistroAUI::TitoloConferma);
    return false;
}

void F4AUI::BRegAnn()
{
    MostraAnnullate = !MostraAnnullate;
    if (!Lista())
        MostraAnnullate = !MostraAnnullate;   // the list shown stays as it was
}

bool F4AUI::ControllaAUI() { return reg_->ControllaAUI(this); }

Registrazione::Esito F4AUI::RegistraAUI() { return reg_->RegistraDaRegistro(); }

void F4AUI::Conferma()
{
    // A registration of the archive is written only from a whole read of
    // it: never boxes the window did not read over the archive's.
    if (!LetturaIntera) {
        MsgBox(elencoMostrato_ ? MessaggioNonLetta : MessaggioNonAperta, vbExclamation, RegistroAUI::TitoloConferma);
        return;
    }
    if (!ControllaAUI())
        return;
    const Registrazione::Esito esito = RegistraAUI();
    // A registration no longer in the archive as loaded was not written.
    if (const std::optional<Rifiuto> &rifiuto = reg_->rifiuto())
        ArchivioCambiatoDopoRifiuto(*rifiuto, [this] { Lista(); });
    else if (esito == Registrazione::Esito::Riscritta || esito == Registrazione::Esito::Rettificata)
        ricarica(reg_->VRPROG->text().toInt(), reg_->VNUM->text().toStdString());   // the row saved, by its key
    else if (esito == Registrazione::Esito::NessunaRiga)
        Lista();
    // Errore: nothing was written and the user has been told; the window
    // keeps what it shows.
}

void F4AUI::Elimina()
{
    if (!LetturaIntera) {
        MsgBox(elencoMostrato_ ? MessaggioNonLettaAnnullamento : MessaggioNonApertaAnnullamento, vbExclamation,
               RegistroAUI::TitoloConferma);
        return;
    }
    const std::string domanda = "Confermi la eliminazione della registrazione \r\n \r\nNumero "
        + reg_->VNUM->text().toStdString() + " del " + reg_->VDT->text().toStdString() + "?";
    if (MsgBox(domanda, vbYesNo + vbDefaultButton2 + vbInformation, "Richiesta conferma") != vbYes)
        return;
    RegistroAUI::EsitoAnnullamento esito;
    try {
        esito = reg_->Annulla();
    } catch (const std::exception &e) {
        // Not annulled (the database refused, or kept the table past the
        // wait): nothing was written, and the window keeps what it shows.
        errori::mostra(e);
        return;
    }
    if (esito.rifiutata()) {
        // Only the row shown, as it was loaded, is annulled.
        ArchivioCambiatoDopoRifiuto(*reg_->rifiuto(), [this] { Lista(); });
        return;
    }
    Lista();
}

void RegistraFinestreRegistro()
{
    WindowRegistry::registerArchiveDefault("F4AUI", [](QWidget *parent) { return new F4AUI(parent); });
    WindowRegistry::registerDialogDefault("FANOMO", [](QWidget *parent) { FANOMO::ApriModale(parent); });
}

} // namespace vel
