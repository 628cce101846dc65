/*
 * Builds the purchase and sales list statements from one fixed set of texts per TradeKind. Each
 * function picks texts(kind) and appends SqlPart pieces whose user values travel as bound
 * parameters. tradeRangeSql and tradeListSql both start from the list or the return select and add
 * the kind filter only outside returns mode. They then add the own-handler condition and the
 * filters, and close with the order clause. The three party-list functions return fixed text with
 * no parameters.
 */
#include "query/tradelistsql.h"

namespace query {

namespace {

// Each select ends in an open where clause ("(1=1)" or the negative-quantity test), so every
// appended piece can start with " and". The return select already keeps only rows with a quantity
// below zero.
struct TradeListTexts {
    QString listSelect;
    QString returnSelect;
    QString kindFilter;
    QString orderClause;
    QString handlerColumn;
    QString dateColumn;
    QString partyColumn;
};

const TradeListTexts& texts(TradeKind kind)
{
    // Function-local statics, built on the first call and shared by every later call; the sales
    // set mirrors this one over ypck's columns.
    static const TradeListTexts purchases = {
        QStringLiteral("select id,商品大类,商品名称,商品规格,商品编码, 入库日期 as 进货日期,入库数量 as 进货数量,"
                       "入库单价 as 进货单价, 合计, 已付金额,欠款金额,供货商,入库人 as 进货人,备注 from yprk where (1=1)"),
        QStringLiteral("select id,商品大类,商品名称,商品规格,商品编码,入库日期 as 退货日期,abs(入库数量) as 退货数量,"
                       "入库单价 as 退货单价, abs(合计) as 退货合计,供货商,入库人 as 退货人,入库数量,合计,备注,已付金额,"
                       "欠款金额 from yprk where 入库数量 < 0 "),
        QStringLiteral(" and  入库数量>= 0"),
        QStringLiteral(" order by id desc,入库日期 desc"),
        QStringLiteral("入库人"),
        QStringLiteral("入库日期"),
        QStringLiteral("供货商"),
    };
    static const TradeListTexts sales = {
        QStringLiteral("select id, 商品大类,商品名称,商品规格,商品编码,   出库日期 as 出货日期,出库数量 as 出货数量,"
                       "出库单价 as 出货单价,合计, 已付金额,欠款金额,客户,出库人 as 出货人,备注 from ypck  where (1=1)"),
        QStringLiteral("select id, 商品大类,商品名称,商品规格,商品编码,  出库日期 as 退货日期,abs(出库数量) as 退货数量,"
                       "出库单价 as 退货单价,abs(合计) as 退货合计, 客户,出库人 as 退货人,出库数量,合计,备注,已付金额,"
                       "欠款金额 from ypck where 出库数量 < 0 "),
        QStringLiteral(" and 出库数量 >= 0"),
        QStringLiteral(" order by id desc,出库日期 desc"),
        QStringLiteral("出库人"),
        QStringLiteral("出库日期"),
        QStringLiteral("客户"),
    };
    // Any kind other than Purchases gets the sales texts.
    return kind == TradeKind::Purchases ? purchases : sales;
}

SqlPart ownRows(const TradeListTexts& t, const TradeListFilter& filter)
{
    // An empty ownHandler adds no condition, so every handler's rows stay.
    if (filter.ownHandler.isEmpty())
        return {};
    // An equality test against the bound name; for example, purchases with ownHandler "A" add "
    // and 入库人=? " with "A" as its one parameter.
    return SqlPart(QStringLiteral(" and %1=? ").arg(t.handlerColumn), {filter.ownHandler});
}

// " and column like ?" for a box the column must contain; an empty box adds
// nothing, so it keeps rows whose column is empty or NULL. A typed % or _ stays
// a wildcard here.
SqlPart boxContains(const QString& column, const QString& text)
{
    // The box is trimmed first, so a box holding only spaces also adds nothing.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    return contains(column, t, Wildcards::Kept);
}

}  // namespace

QString tradeDateColumn(TradeKind kind)
{
    return texts(kind).dateColumn;
}

SqlPart tradeRangeSql(TradeKind kind, const TradeListFilter& filter, const SqlPart& range)
{
    const TradeListTexts& t = texts(kind);
    SqlPart conditions = ownRows(t, filter);
    conditions += range;
    // The returns list never takes kindFilter: its select keeps negative quantities only, and the
    // ">= 0" filter would leave no row.
    if (filter.returns)
        return t.returnSelect + conditions + t.orderClause;
    return SqlPart(t.listSelect) + (filter.kindOnly ? t.kindFilter : QString()) + conditions + t.orderClause;
}

SqlPart tradeListSql(TradeKind kind, const TradeListFilter& filter, const PeriodFilterSet& period)
{
    const TradeListTexts& t = texts(kind);
    // The period, party, handler, remark and debt filters are gathered apart, so in the final text
    // they follow the product boxes, the kind filter and ownRows.
    SqlPart filters = period.column(t.dateColumn).inPeriod;
    filters += boxContains(t.partyColumn, filter.party);
    filters += boxContains(t.handlerColumn, filter.handler);
    filters += boxContains(QStringLiteral("备注"), filter.remark);
    // The debt filter applies to the purchase or sales list only, never to the returns list.
    if (!filter.returns && filter.debtsOnly)
        filters += SqlPart(" and    欠款金额<>0 ");

    SqlPart q = filter.returns ? t.returnSelect : t.listSelect;
    q += boxContains(QStringLiteral("商品大类"), filter.productClass);
    q += boxContains(QStringLiteral("商品名称"), filter.product);
    q += boxContains(QStringLiteral("商品规格"), filter.model);
    q += boxContains(QStringLiteral("商品编码"), filter.number);
    if (!filter.returns && filter.kindOnly)
        q += t.kindFilter;
    q += ownRows(t, filter);
    q += filters;
    q += t.orderClause;
    return q;
}

QString bookPartiesSql(TradeKind kind)
{
    // peotype '2' gives the supplier rows and '1' the customer rows of khghs, matching the 供货商 and
    // 客户 aliases.
    return kind == TradeKind::Purchases
               ? QStringLiteral("select peocode as  供货商  from khghs  where  peotype='2'   order by PeoId")
               : QStringLiteral("select peocode as  客户  from khghs where  peotype='1'   order by PeoId");
}

QString partiesWithRowsSql(TradeKind kind)
{
    // The union drops duplicates, so a party that is both in the book and in the rows is listed
    // once, sorted by the zh collation.
    return kind == TradeKind::Purchases
               ? QStringLiteral("select peocode as  供货商  from khghs  where  peotype='2'  union select 供货商 from yprk  "
                                "group by 供货商 order by 供货商 collate zh")
               : QStringLiteral("select peocode as  客户  from khghs where  peotype='1' union select 客户 from ypCk group by 客户 "
                                "order by 客户 collate zh");
}

QString partyBookRowsSql(TradeKind kind)
{
    return kind == TradeKind::Purchases ? QStringLiteral("select * from  khghs WHERE   peotype='2' ")
                                        : QStringLiteral("select * from  khghs WHERE peotype='1' ");
}

}  // namespace query
