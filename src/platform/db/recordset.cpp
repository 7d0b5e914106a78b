// Recordset: the client-side snapshot, its navigation, the search of the
// type-ahead and the writing back of one row by its key.
#include "platform/db/recordset_impl.h"

#include <algorithm>
#include <charconv>

namespace vel::db {

using detail::ColumnKind;

// Throws DbError if a key column named by the target is missing from the result. When the
// recordset has a target table, each key name is turned into a column index. The key values of
// each row, as loaded, are then recorded in loadedKeys. UPDATE and DELETE find the row by this
// saved key, so they still work after its key columns have been edited in the snapshot.
Recordset::Impl::Impl(const std::shared_ptr<detail::Session> &s, detail::ResultSet result, Updatable updatable)
    : session(s), columns(std::move(result.columns)), rows(std::move(result.data)), target(std::move(updatable))
{
    // There is one empty cache slot per column. find() fills a slot on the first LIKE search of
    // that column.
    folded.resize(columns.size());
    if (!target.table.empty()) {
        for (const std::string &key : target.keys) {
            int i = columnIndex(key);
            if (i < 0)
                throw DbError("Il campo chiave " + key + " manca nei dati letti da " + target.table + ".");
            keyColumns.push_back(i);
        }
        // loadedKeys runs parallel to rows: entry r holds row r's key values in keyColumns order.
        // Every insert and erase of rows must keep the two in step.
        loadedKeys.reserve(rows.rowCount());
        for (size_t r = 0; r < rows.rowCount(); ++r) {
            std::vector<Value> key;
            for (int i : keyColumns)
                key.push_back(rows.get(r, static_cast<size_t>(i)));
            loadedKeys.push_back(std::move(key));
        }
    }
}

// Scans the columns in order and returns the first one whose name sameName accepts, or -1.
int Recordset::Impl::columnIndex(std::string_view name) const
{
    for (size_t i = 0; i < columns.size(); ++i)
        if (detail::sameName(columns[i].name, name))
            return static_cast<int>(i);
    return -1;
}

// The session is held weakly. Once the connection is gone, every write path gets a DbError here
// instead of a dead session.
std::shared_ptr<detail::Session> Recordset::Impl::lockSession() const
{
    auto s = session.lock();
    if (!s)
        throw DbError("La connessione al database di questo recordset è chiusa.");
    return s;
}

namespace {

// A whole text is a number ("12", " -3.5 "); "" is not.
bool parseNumber(std::string_view t, double &out)
{
    // Only spaces are trimmed. One leading '+' is dropped, since from_chars does not accept it.
    // The whole rest must be consumed: " -3.5 " gives -3.5, while "12abc" fails because the parse
    // stops at 'a'.
    while (!t.empty() && t.front() == ' ')
        t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ')
        t.remove_suffix(1);
    if (!t.empty() && t.front() == '+')
        t.remove_prefix(1);
    if (t.empty())
        return false;
    auto r = std::from_chars(t.data(), t.data() + t.size(), out);
    return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

}  // namespace

// Null passes through unchanged. Numeric columns take numbers directly and parse text, while text
// columns take the text form. Because this runs inside set(), a bad value throws before anything
// becomes pending.
Value Recordset::Impl::convertFor(int column, Value v) const
{
    const detail::Column &c = columns[static_cast<size_t>(column)];
    if (v.isNull())
        return v;
    switch (c.kind) {
    case ColumnKind::Integer:
    case ColumnKind::Real: {
        if (v.isNumber())
            return c.kind == ColumnKind::Integer ? Value(v.toInt()) : Value(v.toDouble());
        std::string t = v.toText();
        // Blank or all-space text in a numeric column becomes null rather than an error.
        if (t.find_first_not_of(' ') == std::string::npos)
            return Value();
        double d = 0;
        if (!parseNumber(t, d))
            throw DbError("Valore non numerico per il campo " + c.name + ": \"" + t + "\"");
        return c.kind == ColumnKind::Integer ? Value(Value(d).toInt()) : Value(d);
    }
    case ColumnKind::Text:
        return v.isText() ? v : Value(v.toText());
    case ColumnKind::Unknown:
        break;
    }
    return v;
}

// Every slot is emptied, so the next LIKE search of a column rebuilds it from the current rows.
void Recordset::Impl::forgetFolded()
{
    for (auto &f : folded)
        f.reset();
}

// Each move, addNew and find calls this first, so leaving an edited row writes it. If the write
// throws, the position is left unchanged.
void Recordset::Impl::flushPending()
{
    if (mode != Mode::Browse)
        writePending();
}

// Each constructor and the move assignment give d a fresh Impl, so d is never null, even after a
// move.
Recordset::Recordset() : d(std::make_unique<Impl>()) {}
// A moved-from recordset is an empty one, never a dangling handle.
Recordset::Recordset(Recordset &&other) : d(std::make_unique<Impl>()) { d.swap(other.d); }

// Takes the other Impl and leaves the source with a fresh empty one. Self-assignment does nothing.
Recordset &Recordset::operator=(Recordset &&other)
{
    if (this != &other) {
        d = std::move(other.d);
        other.d = std::make_unique<Impl>();
    }
    return *this;
}
Recordset::~Recordset() = default;

long Recordset::recordCount() const { return d->rowCount(); }
// On an empty recordset eof() and bof() are both true, whatever pos holds.
bool Recordset::eof() const { return (d->rowCount() == 0) || d->pos >= d->rowCount(); }
bool Recordset::bof() const { return (d->rowCount() == 0) || d->pos < 0; }

void Recordset::moveFirst()
{
    d->flushPending();
    d->deletedCurrent = false;
    d->pos = 0;
}

void Recordset::moveNext()
{
    d->flushPending();
    // deleteCurrent erased row r, so the following row already sits at index r. Only the flag is
    // cleared.
    if (d->deletedCurrent)
        d->deletedCurrent = false;  // the row that followed is already current
    else
        d->pos = std::min(d->pos + 1, d->rowCount());
}

void Recordset::movePrevious()
{
    d->flushPending();
    d->deletedCurrent = false;
    // Stops at -1 (BOF); a second movePrevious there stays at -1.
    d->pos = std::max(d->pos - 1, -1L);
}

void Recordset::moveLast()
{
    d->flushPending();
    d->deletedCurrent = false;
    // An empty recordset gets pos 0, which equals rowCount and so reads as EOF.
    d->pos = (d->rowCount() == 0) ? 0 : d->rowCount() - 1;
}

long Recordset::position() const { return d->pos; }

void Recordset::setPosition(long row)
{
    d->flushPending();
    d->deletedCurrent = false;
    // Clamped to the range -1 to rowCount. With 5 rows, setPosition(99) gives 5, which is EOF.
    d->pos = std::clamp(row, -1L, d->rowCount());
}

int Recordset::fieldCount() const { return static_cast<int>(d->columns.size()); }

std::string Recordset::fieldName(int i) const
{
    if (i < 0 || i >= fieldCount())
        throw DbError("Indice di campo fuori intervallo: " + std::to_string(i));
    return d->columns[static_cast<size_t>(i)].name;
}

bool Recordset::hasField(std::string_view name) const { return d->columnIndex(name) >= 0; }

Value Recordset::field(int i) const
{
    if (i < 0 || i >= fieldCount())
        throw DbError("Indice di campo fuori intervallo: " + std::to_string(i));
    // While editing, a pending value wins. A column not yet set in AddNew reads as null, because
    // the new row has no stored values.
    if (d->mode != Impl::Mode::Browse) {
        for (const auto &[col, v] : d->pending)
            if (col == i)
                return v;
        if (d->mode == Impl::Mode::AddNew)
            return Value();
    }
    if (d->deletedCurrent || !d->onRow())
        return Value();
    return d->rows.get(static_cast<size_t>(d->pos), static_cast<size_t>(i));
}

bool Recordset::textView(int i, std::string_view &out) const
{
    if (i < 0 || i >= fieldCount())
        throw DbError("Indice di campo fuori intervallo: " + std::to_string(i));
    // Returns false instead of looking at pending values, a deleted row or a position off the
    // rows.
    if (d->mode != Impl::Mode::Browse || d->deletedCurrent || !d->onRow())
        return false;
    return d->rows.textView(static_cast<size_t>(d->pos), static_cast<size_t>(i), out);
}

Value Recordset::field(std::string_view name) const
{
    int i = d->columnIndex(name);
    if (i < 0)
        throw DbError("Campo non trovato: " + std::string(name));
    return field(i);
}

void Recordset::addNew()
{
    if (!d->updatable())
        throw DbError("Il recordset è in sola lettura.");
    // Any pending edit of the current row is written first. The new row starts with no values and
    // is appended only by update().
    d->flushPending();
    d->pending.clear();
    d->mode = Impl::Mode::AddNew;
}

void Recordset::set(std::string_view column, Value v)
{
    if (!d->updatable())
        throw DbError("Il recordset è in sola lettura.");
    int i = d->columnIndex(column);
    if (i < 0)
        throw DbError("Campo non trovato: " + std::string(column));
    // The first assignment on a browsed row switches to Edit, and this needs a live current row.
    if (d->mode == Impl::Mode::Browse) {
        if (d->deletedCurrent || !d->onRow())
            throw DbError("Nessun record corrente da modificare.");
        d->mode = Impl::Mode::Edit;
    }
    Value converted = d->convertFor(i, std::move(v));
    // Assigning a column again replaces its value in place. This keeps the order of first
    // assignment, which becomes the column order of the INSERT or UPDATE.
    for (auto &[col, value] : d->pending) {
        if (col == i) {
            value = std::move(converted);
            return;
        }
    }
    d->pending.emplace_back(i, std::move(converted));
}

bool Recordset::editing() const { return d->mode != Impl::Mode::Browse; }

void Recordset::cancelUpdate()
{
    // Only discards the pending values; the database is untouched. In AddNew nothing was appended,
    // so the position is unchanged.
    d->pending.clear();
    d->mode = Impl::Mode::Browse;
}

namespace {

// "k1 = ? AND k2 IS NULL ..." for the key as it was loaded.
std::string keyCondition(const Recordset::Impl &d, const std::vector<Value> &key, Params &params)
{
    // A null key uses IS NULL, because "= NULL" matches no row. Parameters are appended after
    // those already in params, so the caller's SET values must be pushed first. Example: key (5,
    // null) on ID, SUB gives "ID = ? AND SUB IS NULL" and adds 5.
    std::string sql;
    for (size_t k = 0; k < d.keyColumns.size(); ++k) {
        if (k)
            sql += " AND ";
        sql += d.columns[static_cast<size_t>(d.keyColumns[k])].name;
        if (key[k].isNull()) {
            sql += " IS NULL";
        } else {
            sql += " = ?";
            params.push_back(key[k]);
        }
    }
    return sql;
}

}  // namespace

void Recordset::Impl::writePending()
{
    if (mode == Impl::Mode::Browse)
        return;
    // Edit with nothing assigned returns to Browse without any SQL.
    if (mode == Impl::Mode::Edit && pending.empty()) {
        mode = Impl::Mode::Browse;
        return;
    }
    auto s = lockSession();
    // Every assigned column name is checked before any SQL is built or run.
    for (const auto &[col, v] : pending)
        detail::checkIdentifier(columns[static_cast<size_t>(col)].name);

    Params params;
    std::string sql;
    if (mode == Impl::Mode::AddNew) {
        if (pending.empty()) {
            // AddNew with no assigned values inserts a row made only of column defaults.
            sql = "INSERT INTO " + target.table + " DEFAULT VALUES";
        } else {
            std::string names, marks;
            for (const auto &[col, v] : pending) {
                if (!names.empty()) {
                    names += ", ";
                    marks += ", ";
                }
                names += columns[static_cast<size_t>(col)].name;
                marks += "?";
                params.push_back(v);
            }
            sql = "INSERT INTO " + target.table + " (" + names + ") VALUES (" + marks + ")";
        }
        s->countStatement();
        s->execute(sql, params);

        // The snapshot row holds only the assigned values. Columns the database filled in stay
        // null here and in its loadedKeys entry. The row is appended at the end and becomes
        // current.
        std::vector<Value> row(columns.size());
        for (auto &[col, v] : pending)
            row[static_cast<size_t>(col)] = std::move(v);
        std::vector<Value> key;
        for (int k : keyColumns)
            key.push_back(row[static_cast<size_t>(k)]);
        rows.appendRow(row);
        loadedKeys.push_back(std::move(key));
        pos = rowCount() - 1;
        deletedCurrent = false;
    } else {
        const size_t r = static_cast<size_t>(pos);
        std::string sets;
        for (const auto &[col, v] : pending) {
            if (!sets.empty())
                sets += ", ";
            sets += columns[static_cast<size_t>(col)].name + " = ?";
            params.push_back(v);
        }
        // The WHERE clause uses the key as loaded, not the edited values, so a changed key column
        // still finds the row.
        sql = "UPDATE " + target.table + " SET " + sets + " WHERE " + keyCondition(*this, loadedKeys[r], params);
        s->countStatement();
        long long affected = s->execute(sql, params);
        // Throws before pending is cleared. The values and the Edit mode stay, so update() can be
        // retried or cancelUpdate() called.
        if (affected == 0)
            throw DbError("Il record da aggiornare non esiste più in " + target.table +
                          ": è stato modificato o eliminato nel frattempo.");
        for (auto &[col, v] : pending)
            rows.set(r, static_cast<size_t>(col), v);
        // The saved key is refreshed from the new values, so the next update finds the row by its
        // new key.
        for (size_t k = 0; k < keyColumns.size(); ++k)
            loadedKeys[r][k] = rows.get(r, static_cast<size_t>(keyColumns[k]));
    }
    pending.clear();
    mode = Impl::Mode::Browse;
    forgetFolded();
}

void Recordset::update() { d->writePending(); }

void Recordset::deleteCurrent()
{
    if (!d->updatable())
        throw DbError("Il recordset è in sola lettura.");
    // Pending edits are dropped first, not written.
    cancelUpdate();
    if (d->deletedCurrent || !d->onRow())
        throw DbError("Nessun record corrente da eliminare.");
    auto session = d->lockSession();
    const size_t r = static_cast<size_t>(d->pos);
    Params params;
    std::string sql = "DELETE FROM " + d->target.table + " WHERE " + keyCondition(*d, d->loadedKeys[r], params);
    session->countStatement();
    long long affected = session->execute(sql, params);
    if (affected == 0)
        throw DbError("Il record da eliminare non esiste più in " + d->target.table + ".");
    // After the erase, pos points at the following row, or at EOF. deletedCurrent makes field()
    // return null and lets moveNext() stay put.
    d->rows.eraseRow(r);
    d->loadedKeys.erase(d->loadedKeys.begin() + static_cast<long>(r));
    d->deletedCurrent = true;
    d->forgetFolded();
}

bool Recordset::find(std::string_view column, std::string_view op, const Value &v)
{
    int c = d->columnIndex(column);
    if (c < 0)
        throw DbError("Campo non trovato: " + std::string(column));
    // Only "=" and LIKE (in any case) are accepted.
    bool like = detail::sameName(op, "LIKE");
    if (!like && op != "=")
        throw DbError("Operatore di ricerca non ammesso: " + std::string(op));
    d->flushPending();
    long n = d->rowCount();
    // The search includes the current row, so a repeated find() without a move returns the same
    // row. From BOF it starts at row 0.
    long start = d->pos < 0 ? 0 : d->pos;
    d->deletedCurrent = false;
    if (start >= n) {
        d->pos = n;
        return false;
    }
    const size_t col = static_cast<size_t>(c);
    if (like) {
        auto &cache = d->folded[col];
        // The cache covers every row and stores "" for nulls. Null rows are still skipped below,
        // so an empty pattern never matches them.
        if (!cache) {
            cache.emplace();
            cache->reserve(d->rows.rowCount());
            for (size_t r = 0; r < d->rows.rowCount(); ++r)
                cache->push_back(d->rows.isNull(r, col) ? std::u32string() : detail::foldCase(d->rows.get(r, col).toText()));
        }
        std::u32string pattern = detail::foldCase(v.toText());
        for (long r = start; r < n; ++r) {
            if (d->rows.isNull(static_cast<size_t>(r), col))
                continue;
            // Backslash is the escape character of the LIKE pattern.
            if (detail::likeMatch((*cache)[static_cast<size_t>(r)], pattern, U'\\')) {
                d->pos = r;
                return true;
            }
        }
    } else if (!v.isNull()) {
        const std::string text = v.toText();
        for (long r = start; r < n; ++r) {
            const Value cell = d->rows.get(static_cast<size_t>(r), col);
            if (cell.isNull())
                continue;
            // When both sides are numbers they are compared numerically, so a cell 5 matches 5.0.
            // Otherwise their texts are compared exactly.
            bool hit = (cell.isNumber() && v.isNumber()) ? cell.toDouble() == v.toDouble() : cell.toText() == text;
            if (hit) {
                d->pos = r;
                return true;
            }
        }
    }
    // A miss always leaves the recordset at EOF.
    d->pos = n;
    return false;
}

}  // namespace vel::db
