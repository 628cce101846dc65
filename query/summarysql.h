// The profit summary of a period: one row of eleven figures (operating income
// and expense, cash paid for purchases and received for sales, returns, the
// goods' profit by the unit-cost rule, and the totals built from them).
#pragma once

#include <QStringList>

#include "query/period.h"
#include "query/sqlpart.h"

namespace query {

// The eleven columns in select order.
QStringList profitSummaryColumns();
SqlPart profitSummarySql(const PeriodFilterSet& period);

}  // namespace query
