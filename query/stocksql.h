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

// Where a statement reads its sums from: a prefix that goes before the whole
// statement, and its from clause.
struct StockSource {
    SqlPart with;
    SqlPart from;
};

// Cost rule, steps 1 to 5, over yprk, yprk1, yprk2, yprk3 and ypck1 (not rounded).
QString UnitCostCascade();
// Steps 3 to 5 alone, over yprk and yprk3.
QString UnitCostFallback();
// ROUND(all-time purchases - all-time sales, 3), NULL sums as 0; column 当前库存数.
QString StockOnHand();
// ROUND(purchases to the period end - sales to the period end, 4); column 库存数.
QString PeriodEndStock();

// The filter each sum takes from a period and a person filter: yprk1, yprk2, ypck2
// their period piece, ypck1 the sales period piece followed by `person`.
SqlPart SumFilter(StockSum sum, const PeriodFilterSet& period, const SqlPart& person = {});

// The sums in one grouped pass per table: "with rk as (select key, … from yprk
// group by key), ck as (… from ypck …) ", each period sum a conditional sum
// under SumFilter; and " from((( spxx left join rk as yprk on …)" with one join
// per sum in the order given, so the formulas read yprk, yprk1, … as ever. spxx
// is every key of either table.
StockSource StockSums(const std::vector<StockSum>& sums, const PeriodFilterSet& period = {},
                      const SqlPart& person = {});

// Stock on hand of one product for the entry panels' hint: one row per matching
// product, column 库存数. Code and (when given) spec are compared as given.
SqlPart StockHintSql(const QString& code, const std::optional<QString>& spec = std::nullopt);

}  // namespace query
