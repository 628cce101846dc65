// The purchase and sales lists: the statements of the record ranges and of the
// query panel, and the party lists the pages offer.
#pragma once

#include <QString>

#include "query/period.h"
#include "query/sqlpart.h"

namespace query {

enum class TradeKind { Purchases, Sales };

// The query panel's boxes and the page's mode, as plain values.
struct TradeListFilter {
    bool returns = false;      // the returns list (mode 2)
    bool kindOnly = false;     // only purchases or only sales, no returns (mode 1)
    bool debtsOnly = false;    // rows with a debt
    QString ownHandler;        // not empty: only this handler's rows
    QString productClass, product, model, number;
    QString party, handler, remark;
};

// The date column of a kind: 入库日期 or 出库日期.
QString tradeDateColumn(TradeKind kind);

// The record range loader's list: the range's conditions on the date column.
SqlPart tradeRangeSql(TradeKind kind, const TradeListFilter& filter, const SqlPart& range);
// The query panel's list for a period.
SqlPart tradeListSql(TradeKind kind, const TradeListFilter& filter, const PeriodFilterSet& period);

// The parties of a kind in the book, in the book's order (the entry's combo);
// and those of the book and of the rows, in pinyin order (the query panels').
QString bookPartiesSql(TradeKind kind);
QString partiesWithRowsSql(TradeKind kind);
// The book's rows of the parties of a kind, every column (the vouchers' second data set).
QString partyBookRowsSql(TradeKind kind);

}  // namespace query
