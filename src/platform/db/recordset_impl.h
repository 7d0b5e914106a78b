#pragma once
// Internal: the snapshot behind a Recordset.
#include "platform/db/backend.h"

#include <optional>

namespace vel::db {

struct Recordset::Impl {
    enum class Mode { Browse, Edit, AddNew };

    Impl() = default;
    Impl(const std::shared_ptr<detail::Session> &session, detail::ResultSet result, Updatable updatable);

    std::weak_ptr<detail::Session> session;
    std::vector<detail::Column> columns;
    detail::CellTable rows;
    Updatable target;                          // empty table: read only
    std::vector<int> keyColumns;               // indexes of the key columns
    std::vector<std::vector<Value>> loadedKeys;  // per row, the key as loaded

    long pos = 0;              // -1 BOF, rows.size() EOF
    bool deletedCurrent = false;  // the current row was deleted; next move stays put
    Mode mode = Mode::Browse;
    std::vector<std::pair<int, Value>> pending;  // assigned columns, in order

    // Case-folded text of one column, filled on the first LIKE search of it.
    std::vector<std::optional<std::vector<std::u32string>>> folded;

    int columnIndex(std::string_view name) const;  // -1 when absent
    long rowCount() const { return static_cast<long>(rows.rowCount()); }
    bool onRow() const { return pos >= 0 && pos < rowCount(); }
    bool updatable() const { return !target.table.empty(); }
    std::shared_ptr<detail::Session> lockSession() const;
    Value convertFor(int column, Value v) const;
    void writePending();  // Recordset::update()
    void flushPending();  // writePending() when an edit is pending
    void forgetFolded();  // after any write: the LIKE caches are rebuilt on demand
};

}  // namespace vel::db
