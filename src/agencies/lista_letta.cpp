// ListaLetta: a list and its record, read whole before they are shown.
#include "agencies/lista_letta.h"

#include "agencies/titoli_lista.h"
#include "common/agenzia_in_archivio.h"
#include "common/listview.h"
#include "mainwindow/finestre.h"
#include "mainwindow/scelta_riga.h"
#include "platform/messagebox.h"

#include <QTreeWidget>
#include <QWidget>

#include <memory>

namespace vel {

namespace {

const std::string kCodice = "Codice";

// While the list is filled by code, its changes load nothing.
class Riempimento {
public:
    explicit Riempimento(bool &b) : b_(b) { b_ = true; }
    ~Riempimento() { b_ = false; }
    Riempimento(const Riempimento &) = delete;
    Riempimento &operator=(const Riempimento &) = delete;

private:
    bool &b_;
};

} // namespace

ListaLetta::ListaLetta(QTreeWidget *lista, QWidget *finestra, std::vector<std::string> titoli, Leggi leggi,
                       Nome nome, bool perAgenzia)
    : lista_(lista), finestra_(finestra), titoli_(std::move(titoli)), leggi_(std::move(leggi)),
      nome_(std::move(nome)), perAgenzia_(perAgenzia)
{
    scelta_ = new SceltaRiga(
        lista_,
        [this](QTreeWidgetItem *riga) {
            return caricaCodice(Gestione_ListView::ValoreDellaRiga(lista_, riga, kCodice));
        },
        [this] { return riempimento_; });
}

std::string ListaLetta::titolo() const
{
    return finestra_->windowTitle().toStdString();
}

QTreeWidgetItem *ListaLetta::rigaMostrata() const
{
    return scelta_->mostrata();
}

void ListaLetta::rendiCorrente(const std::string &codice)
{
    QTreeWidgetItem *riga = codice.empty() ? nullptr : Gestione_ListView::RigaDelValore(lista_, codice, kCodice);
    // At the cell of the code: the arrow keys move from the current cell,
    // and from a hidden one (the icon column) the view would select the row
    // at the top instead of the row they reach.
    int colonna = 0;
    for (int c = 0; c < lista_->columnCount(); ++c) {
        if (lista_->headerItem()->text(c).toStdString() == kCodice) {
            colonna = c;
            break;
        }
    }
    scelta_->rendiCorrente(riga, colonna);
    if (riga)
        lista_->scrollToItem(riga);
}

ListaLetta::Mostra ListaLetta::leggi(const std::string &sql, const db::Params &parametri, const std::string &elenco,
                                     const std::string &scelto, const Leggi &leggiScelto)
{
    if (perAgenzia_)
        CodiceAgenzia();   // never with an empty agency code
    const Leggi &leggiRecord = leggiScelto ? leggiScelto : leggi_;
    // Shared: what shows it is copied as a std::function, the rows read are not.
    auto righe = std::make_shared<const Gestione_ListView::Elenco>(Gestione_ListView::LeggiLista(sql, parametri));
    const std::string primo = righe->testo(0, kCodice);
    std::string codice = scelto.empty() ? primo : scelto;
    Mostra record = leggiRecord(codice);
    if (!record && codice != primo) {
        // The record chosen is no longer in the archive: the first one.
        codice = primo;
        record = leggiRecord(codice);
    }
    if (!record) {
        // The first one went too since the rows were read: none.
        codice.clear();
        record = leggiRecord(codice);
    }
    Query query{sql, parametri, elenco, leggiScelto};
    return [this, righe = std::move(righe), codice, record, query = std::move(query)] {
        {
            const Riempimento riempimento(riempimento_);
            scelta_->dimentica();
            Gestione_ListView::MostraLista(lista_, *righe);
            TitoliInteri(lista_);
            rendiCorrente(codice);
        }
        query_ = query;
        mostrato_ = true;
        record();
    };
}

bool ListaLetta::carica(const std::string &sql, const db::Params &parametri, const std::string &elenco,
                        const std::string &scelto, const Leggi &leggiScelto)
{
    Mostra mostra;
    try {
        mostra = leggi(sql, parametri, elenco, scelto, leggiScelto);
    } catch (const std::exception &e) {
        if (apertura_.empty()) {
            LetturaNonRiuscita(e, elenco, titolo());
        } else {
            // Empty, under the titles of its columns.
            {
                const Riempimento riempimento(riempimento_);
                Gestione_ListView::MostraLista(lista_, Gestione_ListView::Elenco(titoli_));
                TitoliInteri(lista_);
            }
            AperturaVuota(e, elenco, apertura_, titolo());
        }
        return false;
    }
    mostra();
    return true;
}

bool ListaLetta::caricaCodice(const std::string &codice)
{
    Mostra mostra;
    try {
        if (perAgenzia_)
            CodiceAgenzia();   // never with an empty agency code
        mostra = leggi_(codice);
    } catch (const std::exception &e) {
        LetturaNonRiuscita(e, nome_(codice), titolo());
        scelta_->tornaAllaMostrata();
        return false;
    }
    if (!mostra) {
        // Deleted by another workstation since the list was read.
        RecordEliminato(nome_(codice), titolo());
        rileggi();
        return false;
    }
    rendiCorrente(codice);
    mostra();
    return true;
}

void ListaLetta::rileggi()
{
    if (query_.sql.empty()) {
        scelta_->tornaAllaMostrata();
        return;
    }
    const std::string mostrato = Gestione_ListView::ValoreDellaRiga(lista_, rigaMostrata(), kCodice);
    Mostra mostra;
    try {
        mostra = leggi(query_.sql, query_.parametri, query_.elenco, mostrato, query_.leggiScelto);
    } catch (const std::exception &e) {
        LetturaNonRiuscita(e, query_.elenco, titolo());
        scelta_->tornaAllaMostrata();
        return;
    }
    mostra();
}

bool ListaLetta::caricaCorrente()
{
    return caricaCodice(Gestione_ListView::ValoreDellaRiga(lista_, lista_->currentItem(), kCodice));
}

bool MostraDopoRifiuto(const std::string &mostrato, const std::string &nonMostrato, const std::string &titolo,
                       const std::function<ListaLetta::Mostra()> &rileggi)
{
    ListaLetta::Mostra mostra;
    try {
        mostra = rileggi();
    } catch (const std::exception &e) {
        MsgBox(nonMostrato + " " + NonRiletto(e), vbExclamation, titolo);
        return false;
    }
    mostra();
    MsgBox(mostrato, vbExclamation, titolo);
    return true;
}

} // namespace vel
