// The shared pieces of every stock, unit-cost and profit statement: the product
// set spxx, the seven per-product sums, the stock formulas, the unit-cost rule and
// the period filters. Every user value travels as a bound parameter beside the text.
#pragma once

#include <QDate>
#include <QString>
#include <QVariantList>

#include <optional>
#include <stdexcept>
#include <vector>

namespace accounts {

// SQL text with the values of its `?` in text order.
struct SqlPart {
    QString sql;
    QVariantList params;

    SqlPart() = default;
    SqlPart(const QString& text, const QVariantList& values = {}) : sql(text), params(values) {}
    SqlPart(const char* text) : sql(QString::fromUtf8(text)) {}

    // Appends text and values after this part's, so the order of `?` holds.
    SqlPart& operator+=(const SqlPart& other);
    bool isEmpty() const { return sql.isEmpty(); }
};
SqlPart operator+(SqlPart a, const SqlPart& b);

// The product set: "(select … union select …) as spxx", always first in the from list.
QString ProductSetSql();

// The seven per-product sums, by the aliases the formulas use.
enum class StockSum { Yprk, Yprk1, Yprk2, Yprk3, Ypck, Ypck1, Ypck2 };

// "(select * from(select key, sum(…) as …, sum(合计) as … from table where (1=1) <filter>
// group by key)as <inner> )as <alias>". The all-time sums and yprk3 ignore `filter`.
SqlPart SumSubquery(StockSum sum, const SqlPart& filter = {});
// " left join " + the sub-query + " on" the four-column equality with spxx + ")".
SqlPart SumJoin(StockSum sum, const SqlPart& filter = {});

// Cost rule, steps 1 to 5, over yprk, yprk1, yprk2, yprk3 and ypck1 (not rounded).
QString UnitCostCascade();
// Steps 3 to 5 alone, over yprk and yprk3.
QString UnitCostFallback();
// ROUND(all-time purchases - all-time sales, 3), NULL sums as 0; column 当前库存数.
QString StockOnHand();
// ROUND(purchases to the period end - sales to the period end, 4); column 库存数.
QString PeriodEndStock();

// The item index of a period radio group.
enum class PeriodKind { Day = 0, Month = 1, Year = 2, Range = 3, All = 4 };

// The values of a period selector's controls.
struct PeriodControls {
    QDate day;           // day box (kind 0)
    QString periodText;  // period combo: the month for kind 1, the year for kind 2
    QString yearText;    // year box of kind 1
    QDate from;          // range boxes (kind 3)
    QDate to;
};

// A month, year, date or kind that cannot make a period; raised before any query.
class PeriodError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// The filters of one date column for a period: " and …" texts with bound values.
struct PeriodColumnFilter {
    SqlPart inPeriod;
    SqlPart toPeriodEnd;
};

class PeriodFilterSet {
public:
    // Kind 4: no filters, word "所有时间".
    PeriodFilterSet();
    // Throws PeriodError for a kind outside 0..4, a month that is not 1..12, a
    // year that is not a number, or a missing date.
    PeriodFilterSet(int kind, const PeriodControls& controls);

    PeriodKind kind() const { return kind_; }
    // "日期", M + "月", Y + "年", "时间段", "所有时间".
    QString periodWord() const { return word_; }

    SqlPart purchasesInPeriod() const { return column(QStringLiteral("入库日期")).inPeriod; }
    SqlPart purchasesToPeriodEnd() const { return column(QStringLiteral("入库日期")).toPeriodEnd; }
    SqlPart salesInPeriod() const { return column(QStringLiteral("出库日期")).inPeriod; }
    SqlPart salesToPeriodEnd() const { return column(QStringLiteral("出库日期")).toPeriodEnd; }
    // The same two filters on another date column (a program constant, never user text).
    PeriodColumnFilter column(const QString& dateColumn) const;

private:
    PeriodKind kind_ = PeriodKind::All;
    QString word_;
    QDate first_;  // first day in the period (kinds 0, 1, 3)
    QDate end_;    // first day after the period (kinds 0, 1, 3)
    int month_ = 0;
    int year_ = 0;
};

// The filter each sum takes from a period and a person filter: yprk1, yprk2, ypck2
// their period piece, ypck1 the sales period piece followed by `person`.
SqlPart SumFilter(StockSum sum, const PeriodFilterSet& period, const SqlPart& person = {});

// " from((( " + spxx + one left join per sum, in the order given, each with
// SumFilter. As many "(" as joins.
SqlPart StockFrom(const std::vector<StockSum>& sums, const PeriodFilterSet& period = {},
                  const SqlPart& person = {});

// Stock on hand of one product for the entry panels' hint: one row per matching
// product, column 库存数. Code and (when given) spec are compared as given.
SqlPart StockHintSql(const QString& code, const std::optional<QString>& spec = std::nullopt);

}  // namespace accounts
