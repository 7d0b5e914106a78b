#pragma once
// One load per choice of a row in an archive window's list, and the row of
// the record the window shows.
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
//
// A load that could not read its record shows nothing of it (the window
// has told the user): the row of the record the window still shows is
// made current again, at once and once more when the press that chose the
// other row has ended (the view selects the pressed row after its signals),
// loading nothing. So the list never points at a record the window does
// not show.
#include <QObject>

#include <functional>

class QTreeWidget;
class QTreeWidgetItem;

namespace vel {

class SceltaRiga : public QObject {
public:
    // `carica` loads the row and answers whether the window shows it now.
    // `occupata`, when given, says the list is being filled by code: its
    // changes load nothing. The object belongs to the list.
    SceltaRiga(QTreeWidget *lista, std::function<bool(QTreeWidgetItem *)> carica,
               std::function<bool()> occupata = {});

    // Forget the row loaded by the last press and the row shown (the list
    // was filled again).
    void dimentica()
    {
        caricataAllaPressione_ = nullptr;
        mostrata_ = nullptr;
    }

    // The row of the record the window shows (nullptr: none, or no longer
    // in the list).
    QTreeWidgetItem *mostrata() const;
    // Makes `riga` current (nullptr: none, the selection cleared), at the
    // cell of `colonna`, loading nothing; it is the row shown from now on.
    void rendiCorrente(QTreeWidgetItem *riga, int colonna = 0);
    // The row shown made current again, loading nothing.
    void tornaAllaMostrata();

protected:
    bool eventFilter(QObject *oggetto, QEvent *evento) override;

private:
    void scelta(QTreeWidgetItem *riga, bool clic);

    QTreeWidget *lista_;
    const QObject *viewport_;   // the list's viewport, watched
    std::function<bool(QTreeWidgetItem *)> carica_;
    std::function<bool()> occupata_;
    bool pressione_ = false;
    bool inCorso_ = false;
    bool quieta_ = false;       // the row made current by this object: nothing loads
    const QTreeWidgetItem *caricataAllaPressione_ = nullptr;
    QTreeWidgetItem *mostrata_ = nullptr;
};

} // namespace vel
