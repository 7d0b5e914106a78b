#pragma once
// RigaLista: a row of a long archive list that keeps its texts in one list.
//
// A QTreeWidgetItem built from a list of texts sets them one column at a
// time, each growing the item's tables and wrapping the text in a variant;
// on lists of tens of thousands of rows that is a good part of opening the
// window. This row hands the texts over whole and answers them itself. The
// first time a text is changed afterwards (setText, setData for the display
// or edit role) the texts move into the item's own tables and from then on
// it behaves as any other item; every other role (icons, colours,
// alignment, user data) is the item's own from the start.
//
// The texts may be handed over as UTF-8 bytes, as a list reads them from
// the database (Testi): the row then turns them into Qt's texts only when
// it is first asked for one (painted, measured, sorted, searched), so that
// opening a list of tens of thousands of rows converts only the rows shown.
#include <QStringList>
#include <QTreeWidgetItem>
#include <QVarLengthArray>

#include <string>
#include <string_view>

namespace vel {

class RigaLista : public QTreeWidgetItem {
public:
    // The texts of a row in UTF-8, one after the other, cell by cell.
    //
    // A list read row by row fills one Testi again and again (svuota between
    // rows, its room kept) and hands each row a copy, which takes only the
    // room its texts need.
    class Testi {
    public:
        void riserva(std::size_t byte) { byte_.reserve(byte); }
        // No cells, the room kept.
        void svuota()
        {
            byte_.clear();
            fine_.clear();
        }
        // The next cell.
        void aggiungi(std::string_view utf8)
        {
            byte_.append(utf8);
            fine_.append(static_cast<quint32>(byte_.size()));
        }
        // Adds to the last cell.
        void continua(std::string_view utf8)
        {
            byte_.append(utf8);
            fine_.back() = static_cast<quint32>(byte_.size());
        }
        // Empties the last cell.
        void svuotaUltima()
        {
            byte_.resize(fine_.size() > 1 ? fine_[fine_.size() - 2] : 0);
            fine_.back() = static_cast<quint32>(byte_.size());
        }
        int celle() const { return static_cast<int>(fine_.size()); }
        // Cell c as given.
        std::string_view cella(int c) const
        {
            const quint32 inizio = c > 0 ? fine_[c - 1] : 0;
            return std::string_view(byte_).substr(inizio, fine_[c] - inizio);
        }

    private:
        friend class RigaLista;
        std::string byte_;
        QVarLengthArray<quint32, 12> fine_;   // where each cell ends in byte_
    };

    explicit RigaLista(QStringList testi, int tipo = Type) : QTreeWidgetItem(tipo), testi_(std::move(testi)) {}
    explicit RigaLista(Testi testi, int tipo = Type) : QTreeWidgetItem(tipo), utf8_(std::move(testi)) {}

    QVariant data(int colonna, int ruolo) const override;
    void setData(int colonna, int ruolo, const QVariant &valore) override;

private:
    // Turns texts still in UTF-8 into testi_.
    void converti() const;

    mutable QStringList testi_;
    mutable Testi utf8_;
    bool propri_ = true; // the texts are still the row's own (testi_ or utf8_)
};

} // namespace vel
