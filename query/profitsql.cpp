#include "query/profitsql.h"

#include "query/stocksql.h"

namespace query {

namespace {

const QString kKeyJoin = QStringLiteral(
    " left join spcb on %1.商品大类 = spcb.商品大类 and %1.商品名称 = spcb.商品名称 and %1.商品规格 = spcb.商品规格"
    " and %1.商品编码 = spcb.商品编码");

// " and <column> like '%text%'" for the trimmed text, wildcards kept as typed.
SqlPart contains(const QString& column, const QString& text)
{
    return query::contains(column, text.trimmed(), Wildcards::Kept);
}

// contains() for a product column that is always compared: an empty text
// matches every value but NULL, so it is written as that test, without a LIKE
// per row.
SqlPart containsOrNotNull(const QString& column, const QString& text)
{
    if (text.trimmed().isEmpty())
        return SqlPart(QStringLiteral(" and ") + column + QStringLiteral(" is not null"));
    return contains(column, text);
}

const QString kCostTable = QStringLiteral("temp.profit_spcb");
const QString kGroupsTable = QStringLiteral("temp.profit_groups");

// The unit cost of every product in the product filter, by the cost rule over
// the period and the person filter: the sums' "with rk …, ck … " and
// "select key…, 单件成本 from … where …".
struct CostParts {
    SqlPart with;
    SqlPart select;
};

CostParts unitCostParts(const PeriodFilterSet& period, const ProfitFilters& f)
{
    const StockSource sums = StockSums(
        {StockSum::Yprk, StockSum::Yprk1, StockSum::Yprk2, StockSum::Yprk3, StockSum::Ypck1}, period,
        ProfitPersonFilter(f));
    SqlPart select(QStringLiteral("select spxx.商品大类, spxx.商品名称, spxx.商品规格, spxx.商品编码, ")
                   + UnitCostCascade(sums.aliases) + QStringLiteral(" as 单件成本"));
    select += sums.from;
    select += QStringLiteral(" where (1=1)");
    select += ProfitProductFilter(f, QStringLiteral("spxx."));
    return {sums.with, select};
}

// "with …, spcb as (…) ": materialised, so each statement works the costs out
// once and looks its rows up by the product key.
SqlPart unitCosts(const PeriodFilterSet& period, const ProfitFilters& f)
{
    const CostParts c = unitCostParts(period, f);
    return c.with + SqlPart(QStringLiteral(", spcb as MATERIALIZED (")) + c.select + SqlPart(QStringLiteral(") "));
}

// "with spcb as (select * from <table>) ": the costs made once for the query.
SqlPart storedCosts()
{
    return SqlPart(QStringLiteral("with spcb as (select * from %1) ").arg(kCostTable));
}

}  // namespace

SqlPart ProfitProductFilter(const ProfitFilters& f, const QString& prefix)
{
    SqlPart out = containsOrNotNull(prefix + QStringLiteral("商品大类"), f.productClass);
    out += containsOrNotNull(prefix + QStringLiteral("商品名称"), f.productName);
    if (!f.productSpec.isEmpty())
        out += contains(prefix + QStringLiteral("商品规格"), f.productSpec);
    out += containsOrNotNull(prefix + QStringLiteral("商品编码"), f.productCode);
    return out;
}

SqlPart ProfitPersonFilter(const ProfitFilters& f)
{
    SqlPart out;
    if (f.allPeople)
        return out;
    if (!f.customer.isEmpty())
        out += contains(QStringLiteral("客户"), f.customer);
    if (!f.seller.isEmpty())
        out += contains(QStringLiteral("出库人"), f.seller);
    return out;
}

namespace {

// The grouped rows come from the grouped statement over the sales, or, with
// `groups`, from a table that holds them in the same order and columns.
SqlPart masterSql(ProfitBy by, const PeriodFilterSet& period, const ProfitFilters& f, const SqlPart& costs,
                  const QString& groups = {})
{
    const bool customer = by == ProfitBy::Customer;
    const QString key = customer ? QStringLiteral("客户") : QStringLiteral("出库人");
    const QString rows = customer ? QStringLiteral("khlr") : QStringLiteral("ckrlr");
    const QString profit = customer ? QStringLiteral("客户利润") : QStringLiteral("员工利润");

    SqlPart out = costs;
    if (customer) {
        out += QStringLiteral(
            " SELECT khzb.客户 as 客户,khzb.销售数量合计,khzb.销售金额合计,khzb.销售成本 ,khzb.客户利润,"
            "  khghs.PeoTel as 联系电话,khghs.Peomobil as 手机,khghs.PeoCompanyname as 公司名,khghs.PeoAddr as 地址 FROM(");
    } else {
        out += QStringLiteral(
            " SELECT ckrzb.出库人 as 员工,ckrzb.销售数量合计,ckrzb.销售金额合计,ckrzb.销售成本 ,ckrzb.员工利润 ,"
            "userinfo.userName as 员工名 FROM(");
    }
    if (!groups.isEmpty()) {
        out += QStringLiteral(" select * from ") + groups;
    } else {
        out += QStringLiteral(
                   " select %1.%2, ROUND(sum(%1.出库数量),3)as 销售数量合计,ROUND(sum(%1.合计),3)as 销售金额合计,"
                   " sum(%1.出库数量*spcb.单件成本)as 销售成本,"
                   " sum(%1.合计-%1.出库数量*spcb.单件成本)as %3 from")
                   .arg(rows, key, profit);
        out += QStringLiteral(" (select %1, 商品大类, 商品名称, 商品规格, 商品编码,  出库数量,合计 from ypck where (1=1)")
                   .arg(key);
        out += ProfitProductFilter(f);
        out += ProfitPersonFilter(f);
        out += period.salesInPeriod();
        out += QStringLiteral(")as  %1  ").arg(rows) + kKeyJoin.arg(rows) + QStringLiteral(" group by %1 ").arg(key);
    }
    if (customer) {
        out += QStringLiteral(
            " )AS KHZB   left join (select * from khghs where peotype='1')as khghs on KHZB.客户=khghs.peocode"
            " ORDER BY 客户利润 DESC");
    } else {
        // Only the id and the name: the table also holds the passwords.
        out += QStringLiteral(
            " )AS CKRZB   left join (select userId, userName from userinfo )as userinfo on CKRZB.出库人=userinfo.userId"
            " ORDER BY CKRZB.出库人 collate zh DESC");
    }
    return out;
}

// `entryOrder`: the same rows in the order they were entered (ID), which a
// plain scan gives without a sort.
SqlPart detailSql(ProfitBy by, const PeriodFilterSet& period, const ProfitFilters& f, const SqlPart& costs,
                  bool entryOrder = false)
{
    const bool customer = by == ProfitBy::Customer;
    SqlPart out = costs;
    out += customer ? QStringLiteral("select XSMX.客户,XSMX.商品大类,") : QStringLiteral("select XSMX.出库人 as 员工,XSMX.商品大类,");
    out += QStringLiteral(
        "XSMX.商品名称,XSMX.商品规格,XSMX.商品编码,  XSMX.出库日期  as 出货日期, XSMX.出库数量 as 出货数量,"
        "XSMX.出库单价  as 出货单价, XSMX.合计 as 出货合计,spcb.单件成本*XSMX.出库数量  as 销售成本,"
        " XSMX.合计-spcb.单件成本*XSMX.出库数量 as 利润,XSMX.已付金额 ,XSMX.欠款金额 ,");
    out += customer ? QStringLiteral("XSMX.出库人 as 出货人") : QStringLiteral("XSMX.客户 as 客户");
    // The rows by a plain scan: for the date order the planner would otherwise
    // walk the product index and fetch every row through it, twice the time.
    out += QStringLiteral(",XSMX.备注 from  (select * from ypck not indexed where (1=1)");
    out += ProfitPersonFilter(f);
    out += period.salesInPeriod();
    out += ProfitProductFilter(f);
    // Rows of one date come newest entry first, so the order is stable.
    out += QStringLiteral(")as  XSMX  ") + kKeyJoin.arg(QStringLiteral("XSMX"))
         + (entryOrder ? QStringLiteral(" ORDER BY XSMX.ID") : QStringLiteral(" ORDER BY XSMX.出库日期 DESC, XSMX.ID DESC"));
    return out;
}

}  // namespace

SqlPart ProfitMasterSql(ProfitBy by, const PeriodFilterSet& period, const ProfitFilters& f)
{
    return masterSql(by, period, f, unitCosts(period, f));
}

SqlPart ProfitDetailSql(ProfitBy by, const PeriodFilterSet& period, const ProfitFilters& f)
{
    return detailSql(by, period, f, unitCosts(period, f));
}

ProfitQuery ProfitQuerySql(ProfitBy by, const PeriodFilterSet& period, const ProfitFilters& f)
{
    ProfitQuery q;
    const CostParts c = unitCostParts(period, f);
    // The key compares without case, as in the shop's tables; the cost keeps
    // the type the rule gives it. Keyed by the product, so both statements look
    // their rows' costs up in it rather than index it each for itself (the
    // product set holds each key once).
    q.create = QStringLiteral("create table %1 (商品大类 TEXT COLLATE NOCASE, 商品名称 TEXT COLLATE NOCASE, "
                              "商品规格 TEXT COLLATE NOCASE, 商品编码 TEXT COLLATE NOCASE, 单件成本, "
                              "unique (商品编码, 商品规格, 商品名称, 商品大类, 单件成本))")
                   .arg(kCostTable);
    q.fill = SqlPart(QStringLiteral("insert into %1 ").arg(kCostTable)) + c.with + c.select;
    q.master = masterSql(by, period, f, storedCosts());
    q.detail = detailSql(by, period, f, storedCosts());
    q.drop = QStringLiteral("drop table if exists %1").arg(kCostTable);
    const bool customer = by == ProfitBy::Customer;
    q.entryDetail = detailSql(by, period, f, storedCosts(), true);
    q.groupsTable = kGroupsTable;
    // Untyped sums keep the type each value has; the key compares as the
    // sales table's column does.
    q.createGroups = QStringLiteral("create table %1 (%2 COLLATE NOCASE, 销售数量合计, 销售金额合计, 销售成本, %3)")
                         .arg(kGroupsTable, customer ? QStringLiteral("客户") : QStringLiteral("出库人"),
                              customer ? QStringLiteral("客户利润") : QStringLiteral("员工利润"));
    q.groupedMaster = masterSql(by, period, f, SqlPart(), kGroupsTable);
    q.dropGroups = QStringLiteral("drop table if exists %1").arg(kGroupsTable);
    return q;
}

QStringList ProfitMasterColumns(ProfitBy by)
{
    if (by == ProfitBy::Customer)
        return {QStringLiteral("客户"), QStringLiteral("销售数量合计"), QStringLiteral("销售金额合计"),
                QStringLiteral("销售成本"), QStringLiteral("客户利润"), QStringLiteral("联系电话"),
                QStringLiteral("手机"), QStringLiteral("公司名"), QStringLiteral("地址")};
    return {QStringLiteral("员工"), QStringLiteral("销售数量合计"), QStringLiteral("销售金额合计"),
            QStringLiteral("销售成本"), QStringLiteral("员工利润"), QStringLiteral("员工名")};
}

QStringList ProfitDetailColumns(ProfitBy by)
{
    const bool customer = by == ProfitBy::Customer;
    return {customer ? QStringLiteral("客户") : QStringLiteral("员工"),
            QStringLiteral("商品大类"), QStringLiteral("商品名称"), QStringLiteral("商品规格"),
            QStringLiteral("商品编码"), QStringLiteral("出货日期"), QStringLiteral("出货数量"),
            QStringLiteral("出货单价"), QStringLiteral("出货合计"), QStringLiteral("销售成本"),
            QStringLiteral("利润"), QStringLiteral("已付金额"), QStringLiteral("欠款金额"),
            customer ? QStringLiteral("出货人") : QStringLiteral("客户"), QStringLiteral("备注")};
}

}  // namespace query
