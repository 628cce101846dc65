// The shared pieces of every stock, unit-cost and profit statement: the product
// set spxx, the seven per-product sums, the stock formulas, the unit-cost rule and
// the period filters. Every user value travels as a bound parameter beside the text.
#pragma once

#include <QString>

#include <optional>
#include <vector>

#include "query/period.h"
#include "query/sqlpart.h"

namespace query {

// The seven per-product sums, by the aliases the formulas use.
enum class StockSum { Yprk, Yprk1, Yprk2, Yprk3, Ypck, Ypck1, Ypck2 };

// The table alias a statement reads each sum's columns through: the sum's own
// name (yprk, yprk1, …) where every sum is a table of its own, or rk / ck where
// one grouped pass per table carries all of that table's sums (their column
// names never repeat, so one row can hold them all).
struct SumAliases {
    bool perTable = false;
    QString operator()(StockSum sum) const;
};

// Where a statement reads its sums from: a prefix that goes before the whole
// statement, its from clause, and the aliases its formulas read the sums through.
struct StockSource {
    SqlPart with;
    SqlPart from;
    SumAliases aliases;
};

// Cost rule, steps 1 to 5, over yprk, yprk1, yprk2, yprk3 and ypck1 (not rounded).
QString UnitCostCascade(const SumAliases& a = {});
// Steps 3 to 5 alone, over yprk and yprk3.
QString UnitCostFallback(const SumAliases& a = {});
// ROUND(all-time purchases - all-time sales, 3), NULL sums as 0; column 当前库存数.
QString StockOnHand(const SumAliases& a = {});
// ROUND(purchases to the period end - sales to the period end, 4); column 库存数.
QString PeriodEndStock(const SumAliases& a = {});

// The filter each sum takes from a period and a person filter: yprk1, yprk2, ypck2
// their period piece, ypck1 the sales period piece followed by `person`.
SqlPart SumFilter(StockSum sum, const PeriodFilterSet& period, const SqlPart& person = {});

// The sums in one grouped pass per table: "with rk as (select key, … from yprk
// group by key), ck as (… from ypck …) ", each period sum an aggregate filtered
// by its SumFilter (a month as a range of dates); and " from(( spxx left join rk
// on …) left join ck on …)", so the formulas read every sum through rk or ck
// (the result's aliases). spxx is every key of either table.
StockSource StockSums(const std::vector<StockSum>& sums, const PeriodFilterSet& period = {},
                      const SqlPart& person = {});

// Stock on hand of one product for the entry panels' hint: one row per matching
// product, column 库存数. Code and (when given) spec are compared as given.
SqlPart StockHintSql(const QString& code, const std::optional<QString>& spec = std::nullopt);

}  // namespace query
