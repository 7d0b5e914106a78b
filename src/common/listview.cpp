// Gestione_ListView: filling, sorting and reading back a list.
#include "common/errori.h"
#include "common/controlli.h"
#include "common/listview.h"

#include "common/dichiarazioni.h"
#include "platform/formats.h"
#include "platform/messagebox.h"

#include <QApplication>
#include <QDate>
#include <QHeaderView>
#include <QIcon>
#include <QObject>
#include <QStyle>
#include <QTreeWidget>
#include <QVariant>

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>

namespace vel::Gestione_ListView {

using controlli::q;

namespace {

// Widths are given in twips and divided by this to get pixels: the 300 twips of the icon column
// make 20 pixels, and the 1000 of an empty list's columns make 66.
constexpr int kTwipsPerPixel = 15;
// At most this many "Data..." fields of one list get a hidden sort column. One more throws error 9
// after its column has already been added.
constexpr int kMaxColonneData = 10;
// Where a row keeps its icon name and a header its sort mark.
constexpr int kRuoloIcona = Qt::UserRole + 1;
// A dynamic property that marks a list as already prepared. Without it, every fill would connect
// the header click again, and one click would sort several times, flipping the order back and
// forth.
const char *kProprietaPreparata = "_velListaPreparata";

// A row that sorts its text ignoring case, as the list control did.
class Riga : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Compares the texts of the list's sort column without regard to case, or column 0 when the
    // row is in no list. Numbers compare as text too ("10" before "9"), which is why dates sort by
    // the keys in their hidden columns.
    bool operator<(const QTreeWidgetItem &altra) const override
    {
        const QTreeWidget *lista = treeWidget();
        const int colonna = lista ? lista->sortColumn() : 0;
        return QString::compare(text(colonna), altra.text(colonna), Qt::CaseInsensitive) < 0;
    }
};

// Every letter in capitals, one character at a time (as the search of the
// classic list did: "ß" stays "ß").
QString maiuscole(QString s)
{
    // Converts one QChar at a time. A letter whose capital takes several characters, or whose
    // toUpper gives a null character, keeps its own form.
    for (QChar &c : s) {
        if (c.isLower()) {
            const QChar u = c.toUpper();
            if (!u.isNull())
                c = u;
        }
    }
    return s;
}

bool eDecimale(const db::Value &v)
{
    // A number that is not an integer. This decides both the right alignment and the two-decimal
    // cell text.
    return v.isNumber() && !v.isInteger();
}

// Cell text.
QString FormattaValore(const db::Value &v)
{
    // Null shows as an empty cell. Decimals are formatted with two decimals in the Italian way,
    // and everything else uses the value's own text.
    if (v.isNull())
        return {};
    if (eDecimale(v))
        return q(fmt::numeroItaliano(v.toDouble(), 2));
    return q(v.toText());
}

// A text of the snapshot, read in place.
QString testoLetto(std::string_view t)
{
    // The view points into the snapshot, so it must be converted before the recordset moves to
    // another row.
    return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
}

// The cell text of field i of the snapshot's current row: a text read in
// place, as most are, with no copy.
QString testoCella(const db::Recordset &rs, int i)
{
    std::string_view t;
    // textView succeeds for a text held in place. Any other value goes through FormattaValore.
    if (rs.textView(i, t))
        return testoLetto(t);
    return FormattaValore(rs.field(i));
}

// The raw value of field i of the current row as text, for the search
// (numbers as the classic text conversion gives them in Italian settings);
// nothing for Null, which never matches.
std::optional<QString> testoGrezzo(const db::Recordset &rs, int i)
{
    std::string_view t;
    // Unlike testoCella, decimals here use numeroTesto rather than two decimals, so the search
    // matches the stored number rather than the rounded cell.
    if (rs.textView(i, t))
        return testoLetto(t);
    const db::Value v = rs.field(i);
    if (v.isNull())
        return std::nullopt;
    if (eDecimale(v))
        return q(fmt::numeroTesto(v.toDouble()));
    return q(v.toText());
}

bool iniziaCon(const std::string &s, const char *prefisso)
{
    // rfind from position 0 matches only at the start: "Data" and "DataIns" both begin with
    // "Data".
    return s.rfind(prefisso, 0) == 0;
}

// Alignment of a field column: right for floating-point fields and for
// "Importo", left for everything else.
Qt::Alignment FormatoColonna(const std::string &nome, bool decimale)
{
    // Only the exact name "Importo" counts here. An integer column under any other name stays
    // left-aligned.
    if (decimale || nome == "Importo")
        return Qt::AlignRight | Qt::AlignVCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

void larghezza(QTreeWidget *lista, int colonna, int twips)
{
    // A width of zero or less hides the column rather than giving it zero width. A positive width
    // shows it again, so a column hidden earlier reappears.
    if (twips <= 0) {
        lista->setColumnHidden(colonna, true);
        return;
    }
    lista->setColumnHidden(colonna, false);
    lista->setColumnWidth(colonna, twips / kTwipsPerPixel);
}

int aggiungiColonna(QTreeWidget *lista, const QString &titolo, int twips,
                    Qt::Alignment allineamento = Qt::AlignLeft | Qt::AlignVCenter)
{
    // Appends at the end and returns the new index. The header's sort mark and icon are cleared so
    // the new column starts unsorted.
    const int c = lista->columnCount();
    lista->setColumnCount(c + 1);
    lista->headerItem()->setText(c, titolo);
    lista->headerItem()->setTextAlignment(c, allineamento);
    lista->headerItem()->setData(c, kRuoloIcona, QVariant());
    lista->headerItem()->setIcon(c, QIcon());
    larghezza(lista, c, twips);
    return c;
}

const QIcon &iconaRiga(const std::string &nome)
{
    // Both icons are built on the first call, which needs a QApplication. Any name but "NO" gets
    // the critical icon.
    static const QIcon no = QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
    static const QIcon er = QApplication::style()->standardIcon(QStyle::SP_MessageBoxCritical);
    return nome == "NO" ? no : er;
}

QIcon iconaOrdine(const QString &segno)
{
    // "AZ" draws an up arrow; "ZA" and anything else draw a down arrow.
    return QApplication::style()->standardIcon(segno == QLatin1String("AZ") ? QStyle::SP_ArrowUp
                                                                             : QStyle::SP_ArrowDown);
}

// The value of a "STR" field is above "1": compared as a number when it is
// one, else as text.
bool sopraUno(const db::Value &v)
{
    // Text compares by bytes with "1": "10", "1.5" and "2" are above it, while "1", "0" and " 5"
    // are not.
    if (v.isNull())
        return false;
    if (v.isNumber())
        return v.toDouble() > 1.0;
    return v.toText() > std::string("1");
}

void preparaLista(QTreeWidget *lista)
{
    // A second call on the same list does nothing.
    if (lista->property(kProprietaPreparata).toBool())
        return;
    lista->setProperty(kProprietaPreparata, true);
    lista->setRootIsDecorated(false);
    lista->setUniformRowHeights(true);
    lista->setAllColumnsShowFocus(true);
    // Qt never sorts on its own here. Sorting happens only through OrdinaColonna, whose "AZ"/"ZA"
    // marks and icons replace Qt's indicator.
    lista->setSortingEnabled(false);
    lista->header()->setSectionsClickable(true);
    lista->header()->setSortIndicatorShown(false);
    lista->header()->setStretchLastSection(false);
    // Widths are the filler's own, down to the 20 pixels of the icon column.
    lista->header()->setMinimumSectionSize(1);
    // The list is the context, so the connection ends when the list is destroyed.
    QObject::connect(lista->header(), &QHeaderView::sectionClicked, lista,
                     [lista](int colonna) { OrdinaColonna(colonna, lista); });
}

// Column widths after the fill: each column fits the larger of its header
// and its contents; then the icon column and the technical columns.
void AdattaColonne(QTreeWidget *lista)
{
    // First every column is shown and fitted, including those that aluAdded at width 0; then
    // column 0 and the technical columns are set.
    QTreeWidgetItem *testata = lista->headerItem();
    for (int c = 0; c < lista->columnCount(); ++c) {
        lista->setColumnHidden(c, false);
        lista->resizeColumnToContents(c);
    }
    // 300 twips give the icon column 20 pixels once any row carried an icon; otherwise the column
    // is hidden.
    larghezza(lista, 0, stato().IconePresenti ? 300 : 0);
    for (int c = 0; c < lista->columnCount(); ++c) {
        const QString t = testata->text(c);
        // Technical columns are found by their header text; "XX" covers every hidden date key.
        if (t == QLatin1String("Prog") || t == QLatin1String("STR") || t == QLatin1String("ERR")
            || t == QLatin1String("RDEFI") || t == QLatin1String("RACOD1") || t.startsWith(QLatin1String("XX")))
            lista->setColumnHidden(c, true);
    }
}

QTreeWidgetItem *rigaScelta(QTreeWidget *lista)
{
    // The current row counts only when it is also selected; otherwise the first selected item is
    // used, and null when nothing is selected.
    QTreeWidgetItem *corrente = lista->currentItem();
    if (corrente && corrente->isSelected())
        return corrente;
    const QList<QTreeWidgetItem *> scelte = lista->selectedItems();
    return scelte.isEmpty() ? nullptr : scelte.first();
}

// Returns the first column whose header equals the title exactly, or -1. "DataIns" finds the
// visible column, not "XXDataIns".
int colonnaDelTitolo(const QTreeWidget *lista, const std::string &titolo)
{
    const QString t = q(titolo);
    const QTreeWidgetItem *testata = lista->headerItem();
    for (int c = 0; c < lista->columnCount(); ++c) {
        if (testata->text(c) == t)
            return c;
    }
    return -1;
}

int dueCifreAnno(int anno)
{
    // Years 0–29 become 2000–2029 and 30–99 become 1930–1999; 29 gives 2029 and 30 gives 1930.
    return anno < 30 ? 2000 + anno : 1900 + anno;
}

} // namespace

Stato &stato()
{
    // One state shared by every list, created on first use.
    static Stato s;
    return s;
}

void reimpostaStato()
{
    stato() = Stato{};
}

int ColonnaOrdinamento(const std::string &nome)
{
    const Stato &s = stato();
    // Entries run from 1 to NumColonneData. A result of 0 tells OrdinaColonna to sort by the
    // clicked column itself.
    for (int i = 1; i <= s.NumColonneData; ++i) {
        if (s.NomiColonneData[i] == nome)
            return s.IndiciColonneData[i];
    }
    return 0;
}

bool DataArchivio(std::string_view testo)
{
    // Exactly eight ASCII digits, which QDate must then accept; a month 13 or a 30 February fails.
    if (testo.size() != 8 || !std::all_of(testo.begin(), testo.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const auto cifre = [testo](size_t da, size_t n) {
        int v = 0;
        for (size_t i = da; i < da + n; ++i)
            v = v * 10 + (testo[i] - '0');
        return v;
    };
    return QDate(cifre(0, 4), cifre(4, 2), cifre(6, 2)).isValid();
}

std::string ChiaveData(const db::Value &valore)
{
    if (valore.isNull())
        return {};
    // The cast drops any fraction, so a time of day is ignored. A count QDate cannot represent
    // falls back to the value's text.
    if (valore.isNumber()) {
        // A number is a day count from 30/12/1899, as dates were stored.
        const QDate d = QDate(1899, 12, 30).addDays(static_cast<qint64>(valore.toDouble()));
        return d.isValid() ? fmt::dataArchivio(d) : valore.toText();
    }
    const std::string testo = valore.toText();
    // No need to go through QString for the usual case.
    if (DataArchivio(testo))
        return testo;
    // A blank value gives an empty key, so it sorts before every date in ascending order.
    const QString t = q(testo).trimmed();
    if (t.isEmpty())
        return {};
    // yyyymmdd already.
    if (t.size() == 8 && std::all_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); })) {
        const QDate d = QDate::fromString(t, QStringLiteral("yyyyMMdd"));
        if (d.isValid())
            return t.toStdString();
    }
    // Day, month and year in that order, separated by "/", "-" or ".".
    int parti[3] = {0, 0, 0};
    int cifre[3] = {0, 0, 0};
    int p = 0;
    for (QChar c : t) {
        if (c.isDigit() && c.unicode() < 128) {
            if (++cifre[p] > 4)
                return testo;
            parti[p] = parti[p] * 10 + (c.unicode() - '0');
        } else if ((c == u'/' || c == u'-' || c == u'.') && p < 2 && cifre[p] > 0) {
            ++p;
        } else {
            return testo;
        }
    }
    // Day and month may have at most two digits. A year of one or two digits goes through
    // dueCifreAnno (24 → 2024, 95 → 1995), while three or four digits are taken as they are.
    if (p == 2 && cifre[2] > 0 && cifre[0] <= 2 && cifre[1] <= 2) {
        const int anno = cifre[2] <= 2 ? dueCifreAnno(parti[2]) : parti[2];
        const QDate d(anno, parti[1], parti[0]);
        if (d.isValid())
            return fmt::dataArchivio(d);
    }
    // An unparsed value keeps its untrimmed text, so it sorts as text among the keys.
    return testo;
}

std::string Elenco::testo(std::size_t riga, const std::string &campo) const
{
    // riga counts kept rows only and is mapped through tenute_ to the snapshot's position. An
    // unknown field or an out-of-range row gives an empty string.
    if (riga >= tenute_.size())
        return {};
    for (int i = 0; i < letti_.fieldCount(); ++i) {
        if (letti_.fieldName(i) == campo) {
            letti_.setPosition(tenute_[riga]);
            return testoCella(letti_, i).toStdString();
        }
    }
    return {};
}

Elenco LeggiLista(const std::string &sql, const db::Params &parametri)
{
    Dichiarazioni &d = dich();
    // No connection is reported as error 91.
    if (!d.Conn)
        throw ErroreNumerato(91, "Variabile oggetto o variabile del blocco With non impostata");
    Elenco e;
    e.letti_ = d.Conn->open(sql, parametri);
    db::Recordset &rs = e.letti_;
    const int campi = rs.fieldCount();
    // The filter is uppercased once. Each value is uppercased per test and must contain it
    // anywhere, not just at the start.
    const QString filtro = maiuscole(q(d.FiltroLista));
    // A negative record count reserves nothing.
    e.tenute_.reserve(static_cast<std::size_t>(std::max(0L, rs.recordCount())));
    for (long r = 0; r < rs.recordCount(); ++r) {
        // FiltroRiga: some field's raw value holds the search text.
        if (!filtro.isEmpty()) {
            rs.setPosition(r);
            bool passa = false;
            for (int i = 0; i < campi && !passa; ++i) {
                const std::optional<QString> t = testoGrezzo(rs, i);
                passa = t && maiuscole(*t).contains(filtro);
            }
            if (!passa)
                continue;
        }
        e.tenute_.push_back(r);
    }
    return e;
}

namespace {

// The list emptied, its date columns forgotten.
void svuotaLista(QTreeWidget *lista)
{
    // The date-column state is reset together with the columns, so stale indices cannot point into
    // the new layout.
    Stato &s = stato();
    preparaLista(lista);
    lista->clear();
    lista->setColumnCount(0);
    s.NomiColonneData.fill(std::string());
    s.IndiciColonneData.fill(0);
    s.NumColonneData = 0;
}

} // namespace

void MostraLista(QTreeWidget *lista, const Elenco &elenco)
{
    Dichiarazioni &d = dich();
    if (!lista)
        return;
    Stato &s = stato();
    svuotaLista(lista);
    // Hidden while the columns and rows are built, and shown again at the end.
    lista->setVisible(false);
    // The old sorted column is forgotten, so the next click does not clear a mark on a column of
    // the new layout.
    d.ColonnaOrdinata = 0;
    d.ValoriRitorno.assign(1, std::string());

    // The icon column, then one column per field.
    aggiungiColonna(lista, QStringLiteral(" "), 50);
    db::Recordset &rs = elenco.letti_;
    const std::size_t righe = elenco.tenute_.size();
    // Names given in campi_ replace the snapshot's names. Their count sets how many fields are
    // shown, paired with fields by position.
    std::vector<std::string> nomi = elenco.campi_;
    if (nomi.empty()) {
        for (int i = 0; i < rs.fieldCount(); ++i)
            nomi.push_back(rs.fieldName(i));
    }
    const int campi = static_cast<int>(nomi.size());
    std::vector<Qt::Alignment> allineamenti(campi, Qt::AlignLeft | Qt::AlignVCenter);
    for (int i = 0; i < campi; ++i) {
        // With no rows nothing can be fitted, so each column gets 1000 twips.
        if (righe == 0) {
            aggiungiColonna(lista, q(nomi[i]), 1000);
            continue;
        }
        // The kind of a field is the kind of its first value that is not Null.
        bool decimale = false;
        // The first non-Null value decides the column's kind; a column that is all Null stays
        // left-aligned.
        for (const long r : elenco.tenute_) {
            rs.setPosition(r);
            const db::Value v = rs.field(i);
            if (!v.isNull()) {
                decimale = eDecimale(v);
                break;
            }
        }
        allineamenti[i] = FormatoColonna(nomi[i], decimale);
        // Width 0 hides the column until AdattaColonne fits it, and that runs only when there are
        // rows.
        aggiungiColonna(lista, q(nomi[i]), 0, allineamenti[i]);
    }

    // The hidden sort columns of the "Data..." fields.
    std::vector<int> colonnaData(campi, 0);
    // With 3 fields of which one is "DataIns", the columns are icon 0, fields 1–3 and "XXDataIns"
    // at 4 = 1 + 3, the index recorded here.
    for (int i = 0; i < campi; ++i) {
        if (!iniziaCon(nomi[i], "Data"))
            continue;
        aggiungiColonna(lista, q("XX" + nomi[i]), 0);
        if (s.NumColonneData >= kMaxColonneData) {
            d.FiltroLista.clear();
            throw ErroreNumerato(9, "Indice non compreso nell'intervallo");
        }
        ++s.NumColonneData;
        s.NomiColonneData[s.NumColonneData] = nomi[i];
        s.IndiciColonneData[s.NumColonneData] = s.NumColonneData + campi;
        colonnaData[i] = s.NumColonneData + campi;
    }

    // Cleared once per fill, so the next list starts unfiltered.
    d.FiltroLista.clear();
    if (righe > 0) {
        // The fields whose values mark the row or give a sort key.
        std::vector<bool> segnano(campi, false);
        // Only these fields are read as values; all the others are read in place.
        for (int i = 0; i < campi; ++i)
            segnano[i] = nomi[i] == "STR" || iniziaCon(nomi[i], "ERR") || colonnaData[i] > 0;
        QList<QTreeWidgetItem *> nuove;
        nuove.reserve(static_cast<qsizetype>(righe));
        for (const long r : elenco.tenute_) {
            rs.setPosition(r);
            // CaricaRiga.
            auto *riga = new Riga();
            for (int i = 0; i < campi; ++i) {
                if (!(allineamenti[i] & Qt::AlignLeft))
                    riga->setTextAlignment(i + 1, allineamenti[i]);
                if (!segnano[i]) {
                    riga->setText(i + 1, testoCella(rs, i));
                    continue;
                }
                const db::Value v = rs.field(i);
                riga->setText(i + 1, FormattaValore(v));
                if (nomi[i] == "STR" && sopraUno(v)) {
                    riga->setData(0, kRuoloIcona, QStringLiteral("NO"));
                    riga->setIcon(0, iconaRiga("NO"));
                    s.IconePresenti = true;
                }
                // This is checked after STR, so a row marked by both ends with the "ER" icon.
                if (iniziaCon(nomi[i], "ERR") && !v.isNull() && v.toText() == "S") {
                    riga->setData(0, kRuoloIcona, QStringLiteral("ER"));
                    riga->setIcon(0, iconaRiga("ER"));
                    s.IconePresenti = true;
                }
                // The hidden column holds the date key that a click on the visible column sorts
                // by.
                if (colonnaData[i] > 0)
                    riga->setText(colonnaData[i], q(ChiaveData(v)));
            }
            nuove.append(riga);
        }
        // One call adds every row, and the list takes ownership of the items.
        lista->addTopLevelItems(nuove);
        // Pending events run before and after fitting the columns.
        QCoreApplication::processEvents();
        AdattaColonne(lista);
        QCoreApplication::processEvents();
    }

    if (QTreeWidgetItem *prima = lista->topLevelItem(0))
        lista->setCurrentItem(prima);
    lista->setVisible(true);
}

void CaricaLista(QTreeWidget *lista, const std::string &sql, const db::Params &parametri)
{
    Dichiarazioni &d = dich();
    if (!lista)
        return;
    // Any std::exception from reading or filling shows the error with the SQL, and the filter is
    // cleared so the next list is not filtered by it.
    try {
        svuotaLista(lista);
        MostraLista(lista, LeggiLista(sql, parametri));
    } catch (const std::exception &e) {
        d.FiltroLista.clear();
        MsgBox(std::string("Errore LV: ") + errori::testo(e) + "\r\nLric: " + sql, vbOKOnly);
    }
}

void OrdinaColonna(int colonna, QTreeWidget *lista)
{
    // An out-of-range column is ignored.
    if (!lista || colonna < 0 || colonna >= lista->columnCount())
        return;
    Dichiarazioni &d = dich();
    QTreeWidgetItem *testata = lista->headerItem();
    // ColonnaOrdinata is kept 1-based, with 0 meaning no sorted column.
    const int n = colonna + 1;

    // A visible date column sorts by its hidden key; a key outside the columns falls back to the
    // clicked column.
    int chiave = ColonnaOrdinamento(testata->text(colonna).toStdString());
    if (chiave <= 0 || chiave >= lista->columnCount())
        chiave = colonna;

    const QString segno = testata->data(colonna, kRuoloIcona).toString();
    Qt::SortOrder ordine;
    // With no mark or "AZ" the column sorts descending, so the first click on a column always
    // sorts Z to A.
    if (segno.isEmpty() || segno == QLatin1String("AZ")) {
        testata->setData(colonna, kRuoloIcona, QStringLiteral("ZA"));
        ordine = Qt::DescendingOrder;
    } else {
        testata->setData(colonna, kRuoloIcona, QStringLiteral("AZ"));
        ordine = Qt::AscendingOrder;
    }
    testata->setIcon(colonna, iconaOrdine(testata->data(colonna, kRuoloIcona).toString()));
    lista->sortItems(chiave, ordine);

    // The previous column loses its mark and arrow, so only one header shows one, and its next
    // click starts descending again.
    if (d.ColonnaOrdinata != 0 && d.ColonnaOrdinata != n) {
        const int prima = d.ColonnaOrdinata - 1;
        if (prima < lista->columnCount()) {
            testata->setData(prima, kRuoloIcona, QVariant());
            testata->setIcon(prima, QIcon());
        }
    }
    d.ColonnaOrdinata = n;
}

std::string IconaColonna(const QTreeWidget *lista, int colonna)
{
    if (!lista || colonna < 0 || colonna >= lista->columnCount())
        return {};
    // Returns "AZ", "ZA" or an empty string.
    return lista->headerItem()->data(colonna, kRuoloIcona).toString().toStdString();
}

std::string IconaRiga(const QTreeWidgetItem *riga)
{
    // Returns "NO", "ER" or an empty string for a row without an icon.
    return riga ? riga->data(0, kRuoloIcona).toString().toStdString() : std::string();
}

void LeggiSelezione(QTreeWidget *lista)
{
    Dichiarazioni &d = dich();
    // One blank per requested column before any check, so callers find blanks when nothing is
    // selected.
    d.ValoriRitorno.assign(d.ColonneRitorno.size(), std::string());
    if (!lista || lista->topLevelItemCount() == 0)
        return;
    QTreeWidgetItem *riga = rigaScelta(lista);
    if (!riga)
        return;
    for (std::size_t i = 0; i < d.ColonneRitorno.size(); ++i) {
        // A title missing from the header leaves its value blank.
        const int c = colonnaDelTitolo(lista, d.ColonneRitorno[i]);
        if (c >= 0)
            d.ValoriRitorno[i] = riga->text(c).toStdString();
    }
}

void Posiziona(QTreeWidget *lista, const std::string &valore, const std::string &titolo)
{
    if (!lista || lista->topLevelItemCount() == 0)
        return;
    const int c = colonnaDelTitolo(lista, titolo);
    if (c < 0)
        return;
    // Drops the selection of the first row made current by MostraLista.
    lista->topLevelItem(0)->setSelected(false);
    const QString v = q(valore);
    // With single selection, setCurrentItem also selects, so the last match wins. Otherwise every
    // match is selected and the first becomes current without changing the selection.
    const bool singola = lista->selectionMode() == QAbstractItemView::SingleSelection;
    QTreeWidgetItem *primaTrovata = nullptr;
    for (int r = 0; r < lista->topLevelItemCount(); ++r) {
        QTreeWidgetItem *riga = lista->topLevelItem(r);
        if (riga->text(c) != v)
            continue;
        if (singola) {
            lista->setCurrentItem(riga);
        } else {
            riga->setSelected(true);
            if (!primaTrovata) {
                primaTrovata = riga;
                lista->setCurrentItem(riga, 0, QItemSelectionModel::NoUpdate);
            }
        }
        // Scrolls at each match, so the view ends on the last one.
        lista->scrollToItem(riga);
    }
}

QTreeWidgetItem *RigaDelValore(const QTreeWidget *lista, const std::string &valore, const std::string &titolo)
{
    // Returns the first row whose text matches exactly, case included; null for a null list or an
    // unknown title.
    const int c = lista ? colonnaDelTitolo(lista, titolo) : -1;
    if (c < 0)
        return nullptr;
    const QString v = q(valore);
    for (int r = 0; r < lista->topLevelItemCount(); ++r)
        if (lista->topLevelItem(r)->text(c) == v)
            return lista->topLevelItem(r);
    return nullptr;
}

std::string ValoreDellaRiga(const QTreeWidget *lista, const QTreeWidgetItem *riga, const std::string &titolo)
{
    // Empty when the list or the row is null, or the title is not in the header.
    const int c = lista && riga ? colonnaDelTitolo(lista, titolo) : -1;
    return c < 0 ? std::string() : riga->text(c).toStdString();
}

} // namespace vel::Gestione_ListView
