// ListaLetta: a list and its record, read whole before they are shown.
#include "agencies/lista_letta.h"

#include "agencies/titoli_lista.h"
#include "common/listview.h"
#include "mainwindow/finestre.h"
#include "mainwindow/scelta_riga.h"

#include <QTreeWidget>
#include <QWidget>

namespace vel {

namespace {

const std::string kCodice = "Codice";

} // namespace

ListaLetta::ListaLetta(QTreeWidget *lista, QWidget *finestra, Leggi leggi,
                       std::function<std::string(const std::string &)> nome)
    : lista_(lista), finestra_(finestra), leggi_(std::move(leggi)), nome_(std::move(nome))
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
    scelta_->rendiCorrente(riga);
    if (riga)
        lista_->scrollToItem(riga);
}

bool ListaLetta::carica(const std::string &sql, const db::Params &parametri, const std::string &elenco,
                        const std::string &scelto, const Leggi &leggiScelto)
{
    Gestione_ListView::Elenco righe;
    std::string codice;
    Mostra mostra;
    try {
        righe = Gestione_ListView::LeggiLista(sql, parametri);
        codice = scelto.empty() ? righe.testo(0, kCodice) : scelto;
        mostra = (leggiScelto ? leggiScelto : leggi_)(codice);
    } catch (const std::exception &e) {
        if (apertura_.empty())
            LetturaNonRiuscita(e, elenco, titolo());
        else
            AperturaVuota(e, elenco, apertura_, titolo());
        return false;
    }
    {
        riempimento_ = true;
        struct Fine {
            bool &b;
            ~Fine() { b = false; }
        } fine{riempimento_};
        scelta_->dimentica();
        Gestione_ListView::MostraLista(lista_, righe);
        TitoliInteri(lista_);
        rendiCorrente(codice);
    }
    mostra();
    return true;
}

bool ListaLetta::caricaCodice(const std::string &codice)
{
    Mostra mostra;
    try {
        mostra = leggi_(codice);
    } catch (const std::exception &e) {
        LetturaNonRiuscita(e, nome_(codice), titolo());
        scelta_->tornaAllaMostrata();
        return false;
    }
    rendiCorrente(codice);
    mostra();
    return true;
}

bool ListaLetta::caricaCorrente()
{
    return caricaCodice(Gestione_ListView::ValoreDellaRiga(lista_, lista_->currentItem(), kCodice));
}

} // namespace vel
