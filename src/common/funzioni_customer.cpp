// Funzioni: the selected customer, the code tables and the joined values of
// a row of controls.
#include "common/funzioni.h"

#include "common/agenzia_in_archivio.h"
#include "common/dichiarazioni.h"
#include "common/digitazione.h"
#include "common/funzioni_detail.h"
#include "platform/vbstring.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>

namespace vel::Funzioni {

// Empties the ten customer fields of the shared declarations, so that no value from the previous
// customer survives a skipped or failed read in LeggiAnagrafe.
void PulisciAnagrafe()
{
    Dichiarazioni &d = dich();
    for (std::string *v : {&d.AnaCod, &d.AnaRag, &d.AnaFirCod, &d.AnaFirDes, &d.AnaTit1Cod, &d.AnaTit1Des,
                           &d.AnaTit2Cod, &d.AnaTit2Des, &d.AnaTit3Cod, &d.AnaTit3Des})
        v->clear();
}

void LeggiAnagrafe(const std::string &codice)
{
    // Cleared first, so an empty code, a blank agency code or a code with no row all end with
    // every customer field empty.
    PulisciAnagrafe();
    Dichiarazioni &d = dich();
    // A customer of the agency in use: with none, nobody (never a read
    // with an empty agency code).
    if (codice.empty() || vb::Trim(d.CodAgenzia).empty())
        return;
    // Rows come in APROG order and only the first is copied when several share the code.
    db::Recordset rs = connessione().open("SELECT * FROM ANAGRAFE WHERE OCOD = ? AND ACOD = ? ORDER BY APROG",
                                          {d.CodAgenzia, codice});
    if (rs.eof())
        return;
    // Each column goes through TogliNull, so a Null column becomes "" and text is trimmed.
    d.AnaCod = TogliNull(rs.field("ACOD"));
    d.AnaRag = TogliNull(rs.field("ARAG"));
    d.AnaFirCod = TogliNull(rs.field("ACDFIR"));
    d.AnaFirDes = TogliNull(rs.field("ACDFIRD"));
    d.AnaTit1Cod = TogliNull(rs.field("ACDTIT1"));
    d.AnaTit1Des = TogliNull(rs.field("ACDTIT1D"));
    d.AnaTit2Cod = TogliNull(rs.field("ACDTIT2"));
    d.AnaTit2Des = TogliNull(rs.field("ACDTIT2D"));
    d.AnaTit3Cod = TogliNull(rs.field("ACDTIT3"));
    d.AnaTit3Des = TogliNull(rs.field("ACDTIT3D"));
}

// Looks up a code table. With modo "D" it searches by description and returns the code; with any
// other modo it searches by code and returns the description. tipo "TIPO" reads TBTPI and any
// other tipo reads the TABELLE rows of that type. An empty valore or no match gives "". Example:
// Decodifica("X", "01", "") returns the des of the first TABELLE row with TIPO "X" and COD "01".
std::string Decodifica(const std::string &tipo, const std::string &valore, const std::string &modo)
{
    if (valore.empty())
        return {};
    const bool perDescrizione = modo == "D";
    const std::string condizione = perDescrizione ? "DES = ?" : "COD = ?";
    db::Connection &conn = connessione();
    db::Recordset rs;
    if (tipo == "TIPO")
        rs = conn.open("SELECT * FROM TBTPI WHERE " + condizione + " ORDER BY COD", {valore});
    else
        rs = conn.open("SELECT * FROM TABELLE WHERE TIPO = ? AND " + condizione + " ORDER BY COD", {tipo, valore});
    if (rs.eof())
        return {};
    // When several rows match, only the first in COD order counts.
    return TogliNull(rs.field(perDescrizione ? "cod" : "des"));
}

// The same check, run on the shared connection for the agency in use.
bool EsisteAnagrafica(const std::string &tabella, const std::string &codice, const std::string &tipo)
{
    return EsisteAnagrafica(connessione(), CodiceAgenzia(), tabella, codice, tipo);
}

bool EsisteAnagrafica(db::Connection &c, const std::string &ocod, const std::string &tabella,
                      const std::string &codice, const std::string &tipo)
{
    // The table name is pasted into the SQL text, so a bad name throws ErroreNumerato 5 before any
    // query is run.
    detail::controllaNome(tabella);
    db::Params p{ocod, codice};
    std::string sql = "SELECT * FROM " + tabella + " WHERE OCOD = ? AND ACOD = ?";
    // tipo "P" accepts any ATIPO; any other value, "" included, must match ATIPO exactly.
    if (tipo != "P") {
        sql += " AND ATIPO = ?";
        p.emplace_back(tipo);
    }
    return c.open(sql, p).recordCount() > 0;
}

namespace {

// Reads one control as text according to modo. "T" gives the shown text in upper case. "V" gives
// the value: a check state as "0", "1" or "2", a spin box number, or a line edit's text in upper
// case. "L" gives the selected index of a combo box or list, -1 with nothing selected. A null
// control, a kind of control not handled or any other modo gives "".
std::string valoreControllo(QWidget *w, const std::string &modo)
{
    if (!w)
        return {};
    if (modo == "T") {
        QString t;
        if (auto *e = qobject_cast<QLineEdit *>(w))
            t = e->text();
        else if (auto *c = qobject_cast<QComboBox *>(w))
            t = c->currentText();
        else if (qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QTextEdit *>(w))
            t = TestoRighe(w);
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            t = b->text();
        else
            return {};
        return vb::UCase(t.toStdString());
    }
    if (modo == "V") {
        if (auto *c = qobject_cast<QCheckBox *>(w)) {
            switch (c->checkState()) {
            case Qt::Unchecked: return "0";
            case Qt::Checked: return "1";
            case Qt::PartiallyChecked: return "2";
            }
        }
        if (auto *s = qobject_cast<QSpinBox *>(w))
            return std::to_string(s->value());
        if (auto *e = qobject_cast<QLineEdit *>(w))
            return vb::UCase(e->text().toStdString());
        return {};
    }
    if (modo == "L") {
        if (auto *c = qobject_cast<QComboBox *>(w))
            return std::to_string(c->currentIndex());
        if (auto *l = qobject_cast<QListWidget *>(w))
            return std::to_string(l->currentRow());
        return {};
    }
    return {};
}

} // namespace

// Joins the values of controls 1 to n, each one preceded by "|"; element 0 of the vector is never
// read. An index past the end still adds its "|" with nothing after it, so the result holds n bars
// and n <= 0 gives "". An empty modo is set to "T" and the caller sees the change. Example: n = 2,
// controls[1] showing "ab", vector of size 2 gives "|AB|".
std::string UnisciValori(const std::vector<QWidget *> &controlli, int n, std::string &modo)
{
    if (modo.empty())
        modo.assign(1, 'T');
    std::string r;
    for (int i = 1; i <= n; ++i) {
        r += "|";
        if (static_cast<std::size_t>(i) < controlli.size())
            r += valoreControllo(controlli[static_cast<std::size_t>(i)], modo);
    }
    return r;
}

} // namespace vel::Funzioni
