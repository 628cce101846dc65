// The statement of the stock and product-profit list: one row per product with
// its purchases, sales, stock, stock values, unit cost and profit, built from the
// shared pieces of stocksql.h. Panel texts travel as bound values.
#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

#include "query/stocksql.h"

namespace query {

// The query panel's values as the statement reads them (texts untrimmed).
struct StockListFilters {
    bool allProducts = false;  // kcallmode: no product, movement, stock-level or person filter
    QString productClass;
    QString productName;
    QString productSpec;
    QString productCode;
    QString customer;
    QString seller;
    std::array<bool, 3> stockLevels{};  // stock > 0, = 0, < 0
};

enum class StockListView {
    Stock,   // quantities only: the dataset carries no money column
    Profit,  // every column
};

// The result columns of each view, in select order.
QStringList StockListColumns(StockListView view);
// The money columns: absent from the stock view's dataset.
QStringList StockListMoneyColumns();

// " and spxx.商品大类 like …" (class, name, spec when given, code); empty in all-products mode.
SqlPart StockProductFilter(const StockListFilters& f);
// Products with movement in the period; which one by the panel's precedence.
SqlPart StockMovementFilter(const StockListFilters& f, const SumAliases& a = {});
// "and(" stock-on-hand conditions of the ticked boxes ")"; empty when none is ticked.
SqlPart StockLevelFilter(const StockListFilters& f, const SumAliases& a = {});
// Customer and seller, for the period's sales sum only.
SqlPart StockPersonFilter(const StockListFilters& f);
// Trimmed customer followed by trimmed seller; empty in all-products mode.
QString StockPersonText(const StockListFilters& f);

// "select * from ( select … from(((((( spxx left join … where (1=1) …)", ordered by
// the product key.
SqlPart StockListSql(StockListView view, const PeriodFilterSet& period, const StockListFilters& f);
// The sums the list joins, in join order, and the list over a source of them
// that the caller made (tests hold one form of the sums against another).
std::vector<StockSum> StockListSums();
SqlPart StockListSql(StockListView view, const StockListFilters& f, const StockSource& sums);

}  // namespace query
