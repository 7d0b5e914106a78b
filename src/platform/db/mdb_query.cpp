// The small SELECT of the read-only .mdb connections, filtered, sorted and
// projected on our side (see mdb_query.h).
#include "platform/db/mdb_query.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace vel::db::detail {

namespace {

// One lexical unit of the statement. A Word is a bare or bracketed name, keywords included, and a
// Text holds a literal with its quotes removed and doubled quotes undone.
struct Token {
    enum Kind { Word, Symbol, Text, Number, End } kind;
    std::string text;
};

// Throws a DbError with the reason and the whole statement. Being noreturn, it lets value() end
// without a return statement.
[[noreturn]] void unsupported(std::string_view sql, const std::string &why)
{
    throw DbError("Interrogazione non ammessa sulle basi dati .mdb (" + why + "): " + std::string(sql));
}

std::vector<Token> tokenize(std::string_view sql)
{
    std::vector<Token> out;
    size_t i = 0;
    while (i < sql.size()) {
        unsigned char c = static_cast<unsigned char>(sql[i]);
        if (std::isspace(c)) {
            ++i;
        } else if (c == '[') {
            // The bracket's contents are taken verbatim up to the first ']', so "[Data ordine]"
            // becomes one Word with its space. There is no escape for a ']' inside.
            size_t end = sql.find(']', i);
            if (end == std::string_view::npos)
                unsupported(sql, "parentesi quadra non chiusa");
            out.push_back({Token::Word, std::string(sql.substr(i + 1, end - i - 1))});
            i = end + 1;
        } else if (std::isalpha(c) || c == '_') {
            size_t b = i;
            while (i < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[i])) || sql[i] == '_'))
                ++i;
            out.push_back({Token::Word, std::string(sql.substr(b, i - b))});
        } else if (std::isdigit(c) || ((c == '-' || c == '.') && i + 1 < sql.size() &&
                                       std::isdigit(static_cast<unsigned char>(sql[i + 1])))) {
            // A '-' or '.' starts a number only when a digit follows it. After that, digits and
            // dots are taken freely, so "1.2.3" is one Number token, and its conversion is left to
            // value().
            size_t b = i++;
            while (i < sql.size() && (std::isdigit(static_cast<unsigned char>(sql[i])) || sql[i] == '.'))
                ++i;
            out.push_back({Token::Number, std::string(sql.substr(b, i - b))});
        } else if (c == '\'') {
            std::string text;
            for (++i;; ++i) {
                if (i >= sql.size())
                    unsupported(sql, "testo non chiuso");
                if (sql[i] == '\'') {
                    // A doubled quote inside a literal stands for one quote: 'l''anno' gives the
                    // text l'anno.
                    if (i + 1 < sql.size() && sql[i + 1] == '\'') {
                        text.push_back('\'');
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                text.push_back(sql[i]);
            }
            out.push_back({Token::Text, text});
        } else if (c == ';' && sql.find_first_not_of(" \t\r\n", i + 1) == std::string_view::npos) {
            // A semicolon is dropped only when nothing but whitespace follows it. Anywhere else it
            // reaches the error branch below.
            ++i;
        } else if (c == '*' || c == ',' || c == '=' || c == '?' || c == '.') {
            out.push_back({Token::Symbol, std::string(1, static_cast<char>(c))});
            ++i;
        } else {
            unsupported(sql, std::string("carattere \"") + static_cast<char>(c) + "\"");
        }
    }
    // The End sentinel lets peek() always read a valid token, since no rule consumes End.
    out.push_back({Token::End, {}});
    return out;
}

class Parser {
public:
    // Tokenizes eagerly, so lexical errors are thrown from the constructor. params_ is a
    // reference, and the Params must outlive the call to parse().
    Parser(std::string_view sql, const Params &params) : sql_(sql), tokens_(tokenize(sql)), params_(params) {}

    MdbSelect parse()
    {
        MdbSelect q;
        keyword("SELECT");
        // "*" leaves columns empty, which applyMdbSelect reads as every column in table order.
        if (symbol("*")) {
        } else {
            do
                q.columns.push_back(name());
            while (symbol(","));
        }
        keyword("FROM");
        q.table = name();
        // Optional clauses use word(), which consumes the token only on a match. Required ones use
        // keyword(), which throws.
        if (word("WHERE")) {
            do {
                MdbSelect::Condition c;
                c.column = name();
                if (!symbol("="))
                    unsupported(sql_, "solo condizioni colonna = valore");
                c.value = value();
                q.where.push_back(std::move(c));
            } while (word("AND"));
        }
        if (word("ORDER")) {
            keyword("BY");
            do {
                MdbSelect::Order o;
                o.column = name();
                // ASC is optional and is the default, so "ORDER BY a ASC" and "ORDER BY a" give
                // the same Order.
                if (word("DESC"))
                    o.descending = true;
                else
                    word("ASC");
                q.orderBy.push_back(std::move(o));
            } while (symbol(","));
        }
        // Anything left over is rejected, for example a trailing "LIMIT 5".
        if (peek().kind != Token::End)
            unsupported(sql_, "testo in più: \"" + peek().text + "\"");
        // Too few parameters fail inside value(). Too many are caught here, after every "?" has
        // taken one.
        if (nextParam_ != params_.size())
            throw DbError("L'istruzione attende " + std::to_string(nextParam_) + " parametri, ne ha ricevuti " +
                          std::to_string(params_.size()) + ".");
        return q;
    }

private:
    const Token &peek() const { return tokens_[pos_]; }

    // Matches a keyword through sameName and advances only on success.
    bool word(std::string_view w)
    {
        if (peek().kind == Token::Word && sameName(peek().text, w)) {
            ++pos_;
            return true;
        }
        return false;
    }

    void keyword(std::string_view w)
    {
        if (!word(w))
            unsupported(sql_, "atteso " + std::string(w));
    }

    bool symbol(std::string_view s)
    {
        if (peek().kind == Token::Symbol && peek().text == s) {
            ++pos_;
            return true;
        }
        return false;
    }

    // A name, keeping only the last part of "table.column".
    std::string name()
    {
        if (peek().kind != Token::Word)
            unsupported(sql_, "atteso un nome");
        // Only the last dotted part is kept: "t.a" and "a" both give "a", so the table prefix is
        // never checked.
        std::string n = tokens_[pos_++].text;
        while (symbol(".")) {
            if (peek().kind != Token::Word)
                unsupported(sql_, "atteso un nome dopo il punto");
            n = tokens_[pos_++].text;
        }
        return n;
    }

    // A '?' takes the next parameter in order. A number with a dot becomes a double and otherwise
    // an integer, both converted through Value's text parsing: "-3" gives int -3, "2.5" gives 2.5.
    Value value()
    {
        const Token &t = peek();
        if (t.kind == Token::Symbol && t.text == "?") {
            ++pos_;
            if (nextParam_ >= params_.size())
                throw DbError("Parametri insufficienti per l'istruzione: " + std::string(sql_));
            return params_[nextParam_++];
        }
        if (t.kind == Token::Text) {
            ++pos_;
            return Value(t.text);
        }
        if (t.kind == Token::Number) {
            ++pos_;
            if (t.text.find('.') != std::string::npos)
                return Value(Value(t.text).toDouble());
            return Value(Value(t.text).toInt());
        }
        unsupported(sql_, "atteso un valore");
    }

    std::string_view sql_;
    std::vector<Token> tokens_;
    const Params &params_;
    size_t pos_ = 0;
    size_t nextParam_ = 0;
};

// Returns the first column whose name matches through sameName. An unknown name throws even when
// the table has no rows.
int findColumn(const ResultSet &r, const std::string &name)
{
    for (size_t i = 0; i < r.columns.size(); ++i)
        if (sameName(r.columns[i].name, name))
            return static_cast<int>(i);
    throw DbError("Campo non trovato: " + name);
}

// Reads a Value as a number. Surrounding spaces and one leading '+' are removed, and from_chars
// must consume the whole rest. " +12 " gives 12 and true, while "12a" and an all-blank text give
// false.
bool asNumber(const Value &v, double &out)
{
    if (v.isNumber()) {
        out = v.toDouble();
        return true;
    }
    std::string t = v.toText();
    size_t b = t.find_first_not_of(' ');
    if (b == std::string::npos)
        return false;
    size_t e = t.find_last_not_of(' ');
    t = t.substr(b, e - b + 1);
    if (!t.empty() && t.front() == '+')
        t.erase(0, 1);
    auto r = std::from_chars(t.data(), t.data() + t.size(), out);
    return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

// Jet's comparison: numbers by value, text ignoring case. Null sorts first.
int compare(const Value &a, const Value &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    double x, y;
    // The numeric route applies only when at least one side is a number and both parse. So 5 and
    // "5" are equal, while "abc" against 5 falls back to comparing the case-folded texts.
    if ((a.isNumber() || b.isNumber()) && asNumber(a, x) && asNumber(b, y))
        return x < y ? -1 : (x > y ? 1 : 0);
    std::u32string fa = foldCase(a.toText()), fb = foldCase(b.toText());
    return fa.compare(fb) < 0 ? -1 : (fa == fb ? 0 : 1);
}

}  // namespace

MdbSelect parseMdbSelect(std::string_view sql, const Params &params) { return Parser(sql, params).parse(); }

// all is taken by value, and t refers into it, so every pointer to a row and cell stays valid
// throughout. Condition columns are resolved once, before the scan.
ResultSet applyMdbSelect(const MdbSelect &q, ResultSet all)
{
    const CellTable &t = all.data;
    std::vector<std::pair<int, const Value *>> conditions;
    for (const auto &c : q.where)
        conditions.emplace_back(findColumn(all, c.column), &c.value);
    std::vector<size_t> rows;
    for (size_t r = 0; r < t.rowCount(); ++r) {
        bool keep = true;
        for (const auto &[col, v] : conditions) {
            Value cell = t.get(r, static_cast<size_t>(col));
            // A Null cell or a Null value never matches, although compare() would call two Nulls
            // equal.
            if (cell.isNull() || v->isNull() || compare(cell, *v) != 0) {
                keep = false;
                break;
            }
        }
        if (keep)
            rows.push_back(r);
    }
    // Sort keys are applied in the order written, and DESC reverses only that key's result.
    // stable_sort keeps ties in the order the driver returned them.
    if (!q.orderBy.empty()) {
        std::vector<std::pair<size_t, bool>> keys;
        for (const auto &o : q.orderBy)
            keys.emplace_back(static_cast<size_t>(findColumn(all, o.column)), o.descending);
        std::stable_sort(rows.begin(), rows.end(), [&](size_t ra, size_t rb) {
            for (const auto &[col, desc] : keys) {
                int c = compare(t.get(ra, col), t.get(rb, col));
                if (c != 0)
                    return desc ? c > 0 : c < 0;
            }
            // Rows equal on every key are not "less", which keeps the comparator a strict weak
            // ordering.
            return false;
        });
    }
    std::vector<size_t> pick;
    ResultSet out;
    if (q.columns.empty()) {
        out.columns = all.columns;
        for (size_t c = 0; c < all.columns.size(); ++c)
            pick.push_back(c);
    } else {
        // Listed columns may repeat or be reordered; each one becomes an output column copied from
        // the source.
        for (const auto &name : q.columns) {
            size_t i = static_cast<size_t>(findColumn(all, name));
            pick.push_back(i);
            out.columns.push_back(all.columns[i]);
        }
    }
    // The output has pick.size() columns, and cells are pushed row by row in pick order.
    out.data = CellTable(pick.size());
    out.data.reserveRows(rows.size());
    for (size_t r : rows)
        for (size_t c : pick)
            out.data.push(t.get(r, c));
    return out;
}

}  // namespace vel::db::detail
