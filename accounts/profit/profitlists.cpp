// The customer profit tab's two lists from one pass over the sales. The master
// rows are the detail rows summed per key, so they are added here from the
// detail: grouped as the key column compares, each sum of the type the
// statement's sum() gives (an integer while every value is one), its reals
// added with compensation, so the figure does not hang on the order the rows
// come in. Only the join to the party book (or the users) and the final order
// run as SQL, over the sums.
#include "accounts/profit/profitlists.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <numeric>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace profit {

using query::ProfitBy;
using query::ProfitFilters;
using query::ProfitQuery;
using query::PeriodFilterSet;

namespace {

using Cell = jet::Dataset::RawCell;

int sign(long long v)
{
    return v < 0 ? -1 : v > 0 ? 1 : 0;
}

// SQLite's BINARY compare of two texts or two blobs.
int binaryCompare(std::string_view a, std::string_view b)
{
    const size_t n = std::min(a.size(), b.size());
    const int r = n ? std::memcmp(a.data(), b.data(), n) : 0;
    return r ? sign(r) : sign(static_cast<long long>(a.size()) - static_cast<long long>(b.size()));
}

// Storage classes in SQLite's order: NULL, numbers, text, blob.
int storageClass(const Cell& c)
{
    switch (c.type) {
    case Cell::Null: return 0;
    case Cell::Integer:
    case Cell::Float: return 1;
    case Cell::Text: return 2;
    default: return 3;
    }
}

// SQLite's compare of two values under BINARY (numbers by value, an integer
// against a real as its exact value).
int sqlCompare(const Cell& a, const Cell& b)
{
    const int ca = storageClass(a), cb = storageClass(b);
    if (ca != cb) return ca < cb ? -1 : 1;
    switch (ca) {
    case 0: return 0;
    case 1: {
        if (a.type == Cell::Integer && b.type == Cell::Integer) return a.i < b.i ? -1 : a.i > b.i ? 1 : 0;
        const long double x = a.type == Cell::Integer ? static_cast<long double>(a.i) : a.d;
        const long double y = b.type == Cell::Integer ? static_cast<long double>(b.i) : b.d;
        return x < y ? -1 : x > y ? 1 : 0;
    }
    default: return binaryCompare(a.bytes, b.bytes);
    }
}

// The grouping key's compare: NULL first, texts by NOCASE, then blobs.
struct KeyLess {
    bool operator()(const Cell& a, const Cell& b) const
    {
        const int ca = storageClass(a), cb = storageClass(b);
        if (ca != cb) return ca < cb;
        if (ca == 2) return jet::compareKey(a.bytes, b.bytes) < 0;
        return ca == 3 && binaryCompare(a.bytes, b.bytes) < 0;
    }
};

// A key's sum() as the statement gives it: NULL without values, an integer
// while every value is one, else a real. The values are added as FloatSum adds
// (compensated, the same total in any order), so a master row is what its
// detail rows' footer shows.
struct KeySum {
    jet::FloatSum real;
    qint64 integer = 0;
    qint64 count = 0;
    bool anyReal = false;
    bool overflow = false;  // of an integer total: the statement's own error

    // False for a value the statement would convert first (a text or blob).
    bool add(const Cell& c)
    {
        switch (c.type) {
        case Cell::Null: return true;
        case Cell::Integer:
            ++count;
            real.add(double(c.i));
            if (__builtin_add_overflow(integer, c.i, &integer)) overflow = true;
            return true;
        case Cell::Float:
            ++count;
            anyReal = true;
            real.add(c.d);
            return true;
        default: return false;
        }
    }
    QVariant value() const
    {
        if (count == 0) return {};
        if (anyReal) return real.value();
        return integer;
    }
    // ROUND(sum, 3) as the shop's round() gives it.
    QVariant rounded() const
    {
        if (count == 0) return {};
        return jet::jetRound(anyReal ? real.value() : double(integer), 3);
    }
    bool exact() const { return anyReal || !overflow; }
};

struct Group {
    Cell key;  // the first row's key, as the grouped statement shows it
    KeySum qty, amount, cost, profit;
};

// The grouped rows, in key order; nothing where the statement would convert a
// summed cell first, or a key would not travel back unchanged.
std::optional<std::vector<QVariantList>> groupRows(const jet::Dataset& d)
{
    const int key = 0;
    const int qty = d.fieldIndex(QStringLiteral("出货数量"));
    const int amount = d.fieldIndex(QStringLiteral("出货合计"));
    const int cost = d.fieldIndex(QStringLiteral("销售成本"));
    const int profit = d.fieldIndex(QStringLiteral("利润"));
    std::vector<Group> groups;
    std::map<Cell, int, KeyLess> byKey;
    std::unordered_map<std::string_view, int> byText;  // exact texts seen: their group
    const int n = d.rawCount();
    for (int raw = 0; raw < n; ++raw) {
        const Cell k = d.rawCell(raw, key);
        int g = -1;
        if (k.type == Cell::Text) {
            const auto seen = byText.find(k.bytes);
            if (seen != byText.end()) g = seen->second;
        }
        if (g < 0) {
            if (k.type == Cell::Integer || k.type == Cell::Float)
                return std::nullopt;
            if (k.type == Cell::Text) {
                const QByteArray utf8(k.bytes.data(), qsizetype(k.bytes.size()));
                if (QString::fromUtf8(utf8).toUtf8() != utf8) return std::nullopt;
            }
            const auto [it, added] = byKey.try_emplace(k, int(groups.size()));
            if (added) groups.push_back({k, {}, {}, {}, {}});
            g = it->second;
            if (k.type == Cell::Text) byText.emplace(k.bytes, g);
        }
        Group& G = groups[size_t(g)];
        if (!G.qty.add(d.rawCell(raw, qty)) || !G.amount.add(d.rawCell(raw, amount)) ||
            !G.cost.add(d.rawCell(raw, cost)) || !G.profit.add(d.rawCell(raw, profit)))
            return std::nullopt;
    }
    std::vector<QVariantList> rows;
    rows.reserve(groups.size());
    for (const auto& [k, g] : byKey) {
        const Group& G = groups[size_t(g)];
        if (!G.qty.exact() || !G.amount.exact() || !G.cost.exact() || !G.profit.exact())
            return std::nullopt;
        QVariant keyValue;
        if (k.type == Cell::Text)
            keyValue = QString::fromUtf8(G.key.bytes.data(), qsizetype(G.key.bytes.size()));
        else if (k.type == Cell::Blob)
            keyValue = QByteArray(G.key.bytes.data(), qsizetype(G.key.bytes.size()));
        rows.push_back({keyValue, G.qty.rounded(), G.amount.rounded(), G.cost.value(), G.profit.value()});
    }
    return rows;
}

// The detail's order from entry order: newest date first, then newest entry.
// The few distinct dates are ranked once; the rows then go to their date's
// place, newest entry first.
std::vector<int> dateOrder(const jet::Dataset& d)
{
    const int date = d.fieldIndex(QStringLiteral("出货日期"));
    const int n = d.rawCount();
    std::vector<Cell> values;                         // distinct dates (numbers and blobs: each row's own)
    std::unordered_map<std::string_view, int> texts;  // a text's place in values
    int nullValue = -1;
    std::vector<int> valueOf(static_cast<size_t>(n));
    for (int raw = 0; raw < n; ++raw) {
        const Cell c = d.rawCell(raw, date);
        int v;
        if (c.type == Cell::Text) {
            const auto [it, added] = texts.try_emplace(c.bytes, int(values.size()));
            if (added) values.push_back(c);
            v = it->second;
        } else if (c.type == Cell::Null) {
            if (nullValue < 0) {
                nullValue = int(values.size());
                values.push_back(c);
            }
            v = nullValue;
        } else {
            v = int(values.size());
            values.push_back(c);
        }
        valueOf[size_t(raw)] = v;
    }
    // Rank 0 for the newest date; equal values share a rank.
    std::vector<int> byValue(values.size());
    std::iota(byValue.begin(), byValue.end(), 0);
    std::sort(byValue.begin(), byValue.end(),
              [&](int a, int b) { return sqlCompare(values[size_t(a)], values[size_t(b)]) > 0; });
    std::vector<int> rank(values.size());
    int ranks = 0;
    for (size_t k = 0; k < byValue.size(); ++k) {
        if (k > 0 && sqlCompare(values[size_t(byValue[k - 1])], values[size_t(byValue[k])]) != 0) ++ranks;
        rank[size_t(byValue[k])] = ranks;
    }
    std::vector<int> start(size_t(ranks) + 2, 0);
    for (int raw = 0; raw < n; ++raw)
        ++start[size_t(rank[size_t(valueOf[size_t(raw)])]) + 1];
    std::partial_sum(start.begin(), start.end(), start.begin());
    std::vector<int> order(static_cast<size_t>(n));
    for (int raw = n - 1; raw >= 0; --raw)
        order[size_t(start[size_t(rank[size_t(valueOf[size_t(raw)])])]++)] = raw;
    return order;
}

// Rows of a table in statements of up to this many rows.
constexpr int kRowsPerInsert = 500;

void insertRows(jet::Connection& conn, const QString& table, const std::vector<QVariantList>& rows)
{
    for (size_t first = 0; first < rows.size(); first += kRowsPerInsert) {
        const size_t last = std::min(rows.size(), first + kRowsPerInsert);
        QString sql = QStringLiteral("insert into %1 values ").arg(table);
        QVariantList params;
        for (size_t r = first; r < last; ++r) {
            sql += r == first ? QStringLiteral("(?,?,?,?,?)") : QStringLiteral(",(?,?,?,?,?)");
            params += rows[r];
        }
        conn.execute(sql, params);
    }
}

}  // namespace

void OpenProfitLists(jet::Connection& conn, ProfitBy by, const PeriodFilterSet& period, const ProfitFilters& f,
                     jet::Dataset& master, jet::Dataset& detail)
{
    const ProfitQuery q = query::ProfitQuerySql(by, period, f);
    master.close();
    detail.close();
    // The temporary tables go again however the query ends.
    struct Drop {
        jet::Connection& conn;
        const ProfitQuery& q;
        ~Drop()
        {
            try {
                conn.execute(q.drop);
                conn.execute(q.dropGroups);
            } catch (const std::exception&) {
                // A temporary table goes with the connection anyway.
            }
        }
    } drop{conn, q};
    conn.execute(q.drop);
    conn.execute(q.dropGroups);
    conn.execute(q.create);
    conn.execute(q.fill.sql, q.fill.params);
    detail.setSql(q.entryDetail.sql, q.entryDetail.params);
    detail.open();
    const std::optional<std::vector<QVariantList>> groups = groupRows(detail);
    if (groups) {
        conn.execute(q.createGroups);
        insertRows(conn, q.groupsTable, *groups);
        master.setSql(q.groupedMaster.sql, q.groupedMaster.params);
    } else {
        master.setSql(q.master.sql, q.master.params);
    }
    master.open();
    detail.setRowOrder(dateOrder(detail));
}

}  // namespace profit
