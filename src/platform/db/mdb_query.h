#pragma once
// Internal: the one query form the read-only .mdb connections accept, run on
// our side because the mdbtools driver knows no parameters and no ORDER BY:
//
//   SELECT * | col [, col ...] FROM table
//     [WHERE col = value [AND col = value ...]]
//     [ORDER BY col [ASC | DESC] [, ...]]
//
// A value is "?" (the next parameter), a 'text' literal or a number. Names
// may carry a "table." prefix and [brackets]. Comparisons follow Jet: text
// ignores case, a number and a text holding that number are equal; sorting
// puts Nulls first and ignores the case of text.
#include "platform/db/backend.h"

namespace vel::db::detail {

struct MdbSelect {
    struct Condition {
        std::string column;
        Value value;
    };
    struct Order {
        std::string column;
        bool descending = false;
    };
    std::string table;
    std::vector<std::string> columns;  // empty: every column
    std::vector<Condition> where;
    std::vector<Order> orderBy;
};

MdbSelect parseMdbSelect(std::string_view sql, const Params &params);
ResultSet applyMdbSelect(const MdbSelect &select, ResultSet all);

}  // namespace vel::db::detail
