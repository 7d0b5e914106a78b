// SceltaRiga: the press, release and click of a list's row, one load each.
#include "mainwindow/scelta_riga.h"

#include "common/osserva.h"

#include <QEvent>
#include <QPointer>
#include <QTreeWidget>

namespace vel {

SceltaRiga::SceltaRiga(QTreeWidget *lista, std::function<bool(QTreeWidgetItem *)> carica,
                       std::function<bool()> occupata)
    : QObject(lista), lista_(lista), viewport_(lista->viewport()), carica_(std::move(carica)),
      occupata_(std::move(occupata))
{
    osserva(lista->viewport(), this);
    connect(lista, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *attuale) {
        scelta(attuale, false);
    });
    connect(lista, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *riga) { scelta(riga, true); });
}

bool SceltaRiga::eventFilter(QObject *oggetto, QEvent *evento)
{
    // The viewport's address as installed: the list may be half destroyed
    // while its viewport still has events (asking it for its viewport then
    // is undefined); presses and releases only come to a whole viewport.
    if (oggetto == viewport_) {
        switch (evento->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            pressione_ = true;
            caricataAllaPressione_ = nullptr;
            break;
        case QEvent::MouseButtonRelease:
            pressione_ = false;
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(oggetto, evento);
}

QTreeWidgetItem *SceltaRiga::mostrata() const
{
    return mostrata_ && lista_->indexOfTopLevelItem(mostrata_) >= 0 ? mostrata_ : nullptr;
}

void SceltaRiga::rendiCorrente(QTreeWidgetItem *riga, int colonna)
{
    const bool prima = quieta_;
    quieta_ = true;
    if (riga) {
        lista_->setCurrentItem(riga, colonna);
    } else {
        lista_->setCurrentItem(nullptr);
        lista_->clearSelection();
    }
    quieta_ = prima;
    mostrata_ = riga;
}

void SceltaRiga::tornaAllaMostrata()
{
    QTreeWidgetItem *riga = mostrata();
    rendiCorrente(riga, riga && lista_->currentColumn() >= 0 ? lista_->currentColumn() : 0);
}

void SceltaRiga::scelta(QTreeWidgetItem *riga, bool clic)
{
    if (!riga || inCorso_ || quieta_ || (occupata_ && occupata_()))
        return;
    if (clic) {
        // The press of this click made the row current and loaded it.
        const bool giaCaricata = riga == caricataAllaPressione_;
        caricataAllaPressione_ = nullptr;
        if (giaCaricata)
            return;
    } else if (pressione_) {
        caricataAllaPressione_ = riga;
    }
    bool mostrata = false;
    {
        inCorso_ = true;
        struct Fine {
            bool &b;
            ~Fine() { b = false; }
        } fine{inCorso_};
        mostrata = carica_(riga);
    }
    if (mostrata) {
        mostrata_ = riga;
        return;
    }
    // The press that made the row current selects it once this returns:
    // the row shown is made current again then too.
    tornaAllaMostrata();
    QMetaObject::invokeMethod(this, [this] { tornaAllaMostrata(); }, Qt::QueuedConnection);
}

} // namespace vel
