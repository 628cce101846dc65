// The profit summary of a period: one row of eleven figures (operating income
// and expense, cash paid for purchases and received for sales, returns, the
// goods' profit by the unit-cost rule, and the totals built from them).
#pragma once

#include <QStringList>

#include "query/period.h"
#include "query/sqlpart.h"

namespace money {

// The eleven columns in select order.
QStringList profitColumns();
query::SqlPart profitSummarySql(const query::PeriodFilterSet& period);

}  // namespace money
