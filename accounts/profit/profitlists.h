// The customer profit and employee performance tabs' two lists, loaded.
#pragma once

#include "platform/jet/jet.h"
#include "query/profitsql.h"

namespace profit {

// Opens `master` and `detail` with the rows of query::ProfitMasterSql and
// query::ProfitDetailSql, in their order, with one pass over the sales: the detail
// rows are read in entry order with their costs, each customer's (or
// seller's) sums are added from them (grouped as the key column compares, of
// the type the statement's sum() gives, the reals compensated, so any order of
// the rows gives the same figures), and the detail rows are then put in date
// order. Where the statement would convert a summed cell first (a text) or
// fail (an integer overflow), the master runs as its statement. Leaves no
// temporary table behind.
void OpenProfitLists(jet::Connection& conn, query::ProfitBy by, const query::PeriodFilterSet& period,
                     const query::ProfitFilters& f, jet::Dataset& master, jet::Dataset& detail);

}  // namespace profit
