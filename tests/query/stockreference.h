// The stock sums as one sub-query per sum, clause by clause as the shop's
// statements were first written: the reference the one-pass form is held to.
#pragma once

#include <vector>

#include "query/stocksql.h"

namespace reference {

// No prefix; " from((( (select … union select …) as spxx left join (select * from(
// select key, sums from table where (1=1) <filter> group by key) as …) as yprk1 on …)".
query::StockSource StockSums(const std::vector<query::StockSum>& sums, const query::PeriodFilterSet& period = {},
                             const query::SqlPart& person = {});

}  // namespace reference
