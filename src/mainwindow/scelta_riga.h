#pragma once
// One load per choice of a row in an archive window's list.
//
// A mouse click on a row raises two signals: the list's current item
// changes on the press, and the item is "clicked" on the release. A window
// that loads the row on both loads it twice for one click; when the load
// lets the event loop run, the second load even runs inside the first, and
// the grids it fills get every row twice. SceltaRiga ties both signals to
// one load: the press that made a row current has loaded it, so the click
// that ends that press loads nothing; a click on the row already current
// (no change on the press) loads it, and so does a change of the current
// row by the keyboard or by code. A load never starts while another is
// running.
#include <QObject>

#include <functional>

class QTreeWidget;
class QTreeWidgetItem;

namespace vel {

class SceltaRiga : public QObject {
public:
    // `carica` loads the row. `occupata`, when given, says the list is
    // being filled by code: its changes load nothing. The object belongs to
    // the list.
    SceltaRiga(QTreeWidget *lista, std::function<void(QTreeWidgetItem *)> carica,
               std::function<bool()> occupata = {});

    // Forget the row loaded by the last press (the list was filled again).
    void dimentica() { caricataAllaPressione_ = nullptr; }

protected:
    bool eventFilter(QObject *oggetto, QEvent *evento) override;

private:
    void scelta(QTreeWidgetItem *riga, bool clic);

    const QObject *viewport_;   // the list's viewport, watched
    std::function<void(QTreeWidgetItem *)> carica_;
    std::function<bool()> occupata_;
    bool pressione_ = false;
    bool inCorso_ = false;
    const QTreeWidgetItem *caricataAllaPressione_ = nullptr;
};

} // namespace vel
