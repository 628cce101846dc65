// The purchase and sales list statements for the query panel's boxes and the
// record ranges, held to the texts and values the pages have always run.
#include <QDate>

#include <gtest/gtest.h>

#include "query/tradelistsql.h"

namespace {

using query::SqlPart;
using query::TradeKind;
using query::TradeListFilter;

// The sales list as it runs with no box filled. Every added condition follows "where (1=1)".
const QString kSalesList = QStringLiteral(
    "select id, 商品大类,商品名称,商品规格,商品编码,   出库日期 as 出货日期,出库数量 as 出货数量,"
    "出库单价 as 出货单价,合计, 已付金额,欠款金额,客户,出库人 as 出货人,备注 from ypck  where (1=1)");
const QString kPurchaseList = QStringLiteral(
    "select id,商品大类,商品名称,商品规格,商品编码, 入库日期 as 进货日期,入库数量 as 进货数量,"
    "入库单价 as 进货单价, 合计, 已付金额,欠款金额,供货商,入库人 as 进货人,备注 from yprk where (1=1)");
// Returns are the purchase rows with a negative quantity, shown as positive figures through abs.
const QString kPurchaseReturns = QStringLiteral(
    "select id,商品大类,商品名称,商品规格,商品编码,入库日期 as 退货日期,abs(入库数量) as 退货数量,"
    "入库单价 as 退货单价, abs(合计) as 退货合计,供货商,入库人 as 退货人,入库数量,合计,备注,已付金额,"
    "欠款金额 from yprk where 入库数量 < 0 ");
const QString kSalesOrder = QStringLiteral(" order by id desc,出库日期 desc");
const QString kPurchaseOrder = QStringLiteral(" order by id desc,入库日期 desc");

// Parameters are compared as text, so dates and strings are checked the same way.
QStringList texts(const QVariantList& values)
{
    QStringList out;
    for (const QVariant& v : values)
        out << v.toString();
    return out;
}

// Kind 0, one day: the list condition becomes date >= the day and < the next day.
query::PeriodFilterSet day(const QDate& d)
{
    query::PeriodControls c;
    c.day = d;
    return query::PeriodFilterSet(0, c);
}

TEST(TradeListSql, PanelStatesGiveTheListsTexts)
{
    struct Case {
        const char* what;
        TradeKind kind;
        TradeListFilter filter;
        query::PeriodFilterSet period;
        QString sql;
        QStringList params;
    };
    // For sales, kindOnly adds "出库数量 >= 0", which leaves returns out, and debtsOnly adds
    // "欠款金额<>0". The own handler is matched exactly, while product and party use like %value%.
    TradeListFilter sales;
    sales.kindOnly = true;
    sales.debtsOnly = true;
    sales.ownHandler = QStringLiteral("张三");
    sales.product = QStringLiteral("酒");
    sales.party = QStringLiteral("王记");

    TradeListFilter returns;
    returns.returns = true;
    returns.kindOnly = true;   // no kind filter on returns
    returns.debtsOnly = true;  // nor a debt filter
    returns.productClass = QStringLiteral("五金");
    returns.product = QStringLiteral("合页");
    returns.model = QStringLiteral("4寸");
    // The value's own % is kept, so the pattern becomes "%WJ%%" and that % still acts as a
    // wildcard.
    returns.number = QStringLiteral("WJ%");
    returns.party = QStringLiteral("宝华");
    // Spaces around the value are trimmed before it is wrapped in %.
    returns.handler = QStringLiteral(" 李丽 ");
    returns.remark = QStringLiteral("急");

    TradeListFilter blanks;
    // Boxes holding only spaces or a line break add neither a condition nor a parameter.
    blanks.product = QStringLiteral("   ");
    blanks.remark = QStringLiteral("\n");

    const QDate d(2014, 6, 12);
    // Clauses follow a fixed order: product, kind, own handler, period, party, debts, then the
    // order by.
    const Case cases[] = {
        {"all time, no boxes", TradeKind::Sales, {}, {}, kSalesList + kSalesOrder, {}},
        {"sales only, debts, own rows, a day", TradeKind::Sales, sales, day(d),
         kSalesList + " and 商品名称 like ? " + " and 出库数量 >= 0" + " and 出库人=? " +
             " and 出库日期>=? and 出库日期<?" + " and 客户 like ? " + " and    欠款金额<>0 " + kSalesOrder,
         {"%酒%", "张三", "2014-06-12", "2014-06-13", "%王记%"}},
        {"returns with every box", TradeKind::Purchases, returns, day(d),
         kPurchaseReturns + " and 商品大类 like ? " + " and 商品名称 like ? " + " and 商品规格 like ? " +
             " and 商品编码 like ? " + " and 入库日期>=? and 入库日期<?" + " and 供货商 like ? " +
             " and 入库人 like ? " + " and 备注 like ? " + kPurchaseOrder,
         {"%五金%", "%合页%", "%4寸%", "%WJ%%", "2014-06-12", "2014-06-13", "%宝华%", "%李丽%", "%急%"}},
        {"blank boxes add nothing", TradeKind::Purchases, blanks, {}, kPurchaseList + kPurchaseOrder, {}},
    };
    for (const Case& c : cases) {
        const SqlPart q = query::tradeListSql(c.kind, c.filter, c.period);
        EXPECT_EQ(q.sql, c.sql) << c.what;
        EXPECT_EQ(texts(q.params), c.params) << c.what;
    }
}

TEST(TradeListSql, RecordRangesFollowTheSelect)
{
    TradeListFilter own;
    own.kindOnly = true;
    own.ownHandler = QStringLiteral("张三");
    // The range part stands where the period condition would be, after the kind and handler
    // conditions, and its values keep that place in params.
    SqlPart q = query::tradeRangeSql(TradeKind::Sales, own, SqlPart(QStringLiteral(" and year(出库日期)=?"), {2014}));
    EXPECT_EQ(q.sql, kSalesList + " and 出库数量 >= 0" + " and 出库人=? " + " and year(出库日期)=?" + kSalesOrder);
    EXPECT_EQ(texts(q.params), QStringList({"张三", "2014"}));

    TradeListFilter returns;
    returns.returns = true;
    returns.kindOnly = true;
    // For returns, neither kindOnly nor an empty range adds anything.
    q = query::tradeRangeSql(TradeKind::Purchases, returns, {});
    EXPECT_EQ(q.sql, kPurchaseReturns + kPurchaseOrder);
    EXPECT_TRUE(q.params.isEmpty());
}

}  // namespace
