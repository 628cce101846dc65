// The statements of the customer profit and employee performance tabs: per
// customer (or seller) the quantity, amount, sales cost and profit of the sales
// rows in the filters, and those sales rows one by one with their own cost and
// profit. The unit cost of each product comes from the unit-cost rule over the
// same period and person filter. Panel texts travel as bound values.
#pragma once

#include <QString>
#include <QStringList>

#include "query/period.h"
#include "query/sqlpart.h"

namespace query {

// Which way the sales rows are grouped.
enum class ProfitBy {
    Customer,  // by 客户, master key column 客户
    Seller,    // by 出库人, master key column 员工
};

// The query panel's texts as they stand (untrimmed).
struct ProfitFilters {
    bool allPeople = false;  // a shortcut runs: no customer and seller filter
    QString productClass;
    QString productName;
    QString productSpec;
    QString productCode;
    QString customer;
    QString seller;
};

// " and <prefix>商品大类 like …" for class, name, spec (only when its text is not
// empty) and code; class, name and code are always compared, so a NULL key never
// matches (an empty text as " is not null", the rows of like '%%').
SqlPart ProfitProductFilter(const ProfitFilters& f, const QString& prefix = {});
// " and 客户 like …" then " and 出库人 like …" for the texts that are not empty;
// nothing while allPeople.
SqlPart ProfitPersonFilter(const ProfitFilters& f);

// One row per customer (or seller) with sales rows in the filters.
SqlPart ProfitMasterSql(ProfitBy by, const PeriodFilterSet& period, const ProfitFilters& f);
// The sales rows that make up the master sums, newest date first, then by id (descending).
SqlPart ProfitDetailSql(ProfitBy by, const PeriodFilterSet& period, const ProfitFilters& f);

// The same two statements over a unit-cost table made once for both: `create`
// and `fill` make it (a temporary table, so nothing is stored in the shop's
// file), `master` and `detail` read it, `drop` removes it. Every figure is the
// same as with the statements above, which work the unit costs out each for itself.
struct ProfitQuery {
    QString create;
    SqlPart fill;
    SqlPart master;
    SqlPart detail;
    QString drop;
    // The detail's rows in entry order (by ID), and the master over a table of
    // the grouped rows (key, the two rounded sums, cost, profit), made by
    // `createGroups` and filled in the grouped statement's order.
    SqlPart entryDetail;
    QString createGroups;
    QString groupsTable;
    SqlPart groupedMaster;
    QString dropGroups;
};
ProfitQuery ProfitQuerySql(ProfitBy by, const PeriodFilterSet& period, const ProfitFilters& f);

// The result columns, in select order; the first is the link key of both.
QStringList ProfitMasterColumns(ProfitBy by);
QStringList ProfitDetailColumns(ProfitBy by);

}  // namespace query
