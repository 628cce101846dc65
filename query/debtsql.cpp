/*
 * Builds the debt and repayment statements for customers and suppliers from one DebtKind record,
 * which names the table, the columns, the output aliases and the repayment type of each side. The
 * two kinds are built once and handed out by reference, and each builder reads only their names.
 * Every filter piece begins with " and", so it is appended after a where clause that already holds
 * a condition, as masterSql, detailSql and historySql do. Table and column names are formatted
 * into the text, while parties, notes and excluded ids travel as bound values.
 */
#include "query/debtsql.h"

#include <QStringList>

namespace query::debts {

namespace {

// The supplier side reads the purchase table yprk and the customer side reads the sales table
// ypck; the alias fields rename the stored columns only in detailSql's output.
DebtKind makeKind(bool supplier)
{
    DebtKind k;
    k.supplier = supplier;
    if (supplier) {
        k.table = QStringLiteral("yprk");
        k.party = QStringLiteral("供货商");
        k.date = QStringLiteral("入库日期");
        k.quantity = QStringLiteral("入库数量");
        k.price = QStringLiteral("入库单价");
        k.person = QStringLiteral("入库人");
        k.dateAlias = QStringLiteral("进货日期");
        k.quantityAlias = QStringLiteral("进货数量");
        k.priceAlias = QStringLiteral("进货单价");
        k.personAlias = QStringLiteral("进货人");
        k.repaymentType = QStringLiteral("还供货商款");
    } else {
        k.table = QStringLiteral("ypck");
        k.party = QStringLiteral("客户");
        k.date = QStringLiteral("出库日期");
        k.quantity = QStringLiteral("出库数量");
        k.price = QStringLiteral("出库单价");
        k.person = QStringLiteral("出库人");
        k.dateAlias = QStringLiteral("出货日期");
        k.quantityAlias = QStringLiteral("出货数量");
        k.priceAlias = QStringLiteral("出货单价");
        k.personAlias = QStringLiteral("出货人");
        k.repaymentType = QStringLiteral("客户还款");
    }
    return k;
}

SqlPart containing(const QString& column, const QString& text)
{
    // Text that is blank or holds only control characters gives a default SqlPart, so an untouched
    // box adds no condition.
    const QString t = trimmedText(text);
    if (t.isEmpty())
        return {};
    // A typed % or _ stays a wildcard here.
    return contains(column, t, Wildcards::Kept);
}

}  // namespace

const DebtKind& customers()
{
    // A function-local static, so it is initialised once, even when two threads make the first
    // call together, and every later call returns the same object.
    static const DebtKind k = makeKind(false);
    return k;
}

const DebtKind& suppliers()
{
    static const DebtKind k = makeKind(true);
    return k;
}

// Drops each code unit at or below 0x20 from both ends: space, tab, newline and the other C0
// controls, but not wider Unicode spaces such as U+3000 that QString::trimmed would remove.
// Example: "\t 张三 \n" gives "张三"; a text made only of such characters gives an empty string once b
// meets e.
QString trimmedText(const QString& text)
{
    int b = 0;
    int e = int(text.size());
    while (b < e && text.at(b).unicode() <= 0x20)
        ++b;
    while (e > b && text.at(e - 1).unicode() <= 0x20)
        --e;
    return text.mid(b, e - b);
}

SqlPart debtFilter(const DebtKind& k, const PeriodFilterSet& period, const QString& partyText)
{
    // The period is tested on the kind's own date column (出库日期 or 入库日期).
    return period.column(k.date).inPeriod + containing(k.party, partyText);
}

SqlPart masterSql(const DebtKind& k, const SqlPart& filter)
{
    // The sums are the rows' decimals added (decsum), as the footers add them;
    // the 4-decimal compare outside still hides a party whose debts net to nothing.
    SqlPart q(QStringLiteral("select * from (select %1,decsum(合计) as 合计 ,decsum(已付金额)as 已付金额 ,"
                             "decsum(欠款金额)as 欠款金额    from %2  where 欠款金额<>0 ")
                  .arg(k.party, k.table));
    // The filter goes between the inner where and its group by, so it narrows the rows before they
    // are summed, not the summed parties.
    q += filter;
    // Example: rows of 10 and -9.99999 sum to 0.00001, which rounds to 0 and hides the party.
    q += SqlPart(QStringLiteral("  group by %1 )  where round(欠款金额,4)<>0 order by %1 collate zh").arg(k.party));
    return q;
}

SqlPart detailSql(const DebtKind& k, const SqlPart& filter)
{
    // The first arg call fills %1 to %9, and the second then fills the remaining %10 with the
    // table.
    SqlPart q(QStringLiteral("select %1, %2 as %3,商品大类,商品名称,商品规格,商品编码,  %4 as %5,%6 as %7, "
                             "合计,已付金额,欠款金额,%8 as %9,备注 from %10 where 欠款金额<>0")
                  .arg(k.party, k.date, k.dateAlias, k.quantity, k.quantityAlias, k.price, k.priceAlias, k.person,
                       k.personAlias)
                  .arg(k.table));
    q += filter;
    // The date orders only rows that share an id.
    q += SqlPart(QStringLiteral(" order by id desc,%1 desc").arg(k.date));
    return q;
}

QString partyListSql(const DebtKind& k)
{
    // It takes no filter and binds nothing, so it returns plain text; the four-decimal rule is the
    // same as masterSql's.
    return QStringLiteral("select * from(select %1 ,decsum(欠款金额)as 欠款金额  from %2  where 欠款金额<>0    "
                          "group by %1)where round(欠款金额,4)<>0 order by %1 collate zh")
        .arg(k.party, k.table);
}

namespace {

// Adds one ? per id, bound in list order: ids {7, 9} give "and id not in(?,?)" with 7 and 9 bound.
// An empty list adds no condition. The text has no leading space, and both callers end their text
// with one.
SqlPart notAmong(const QList<qint64>& ids)
{
    if (ids.isEmpty())
        return {};
    QVariantList values;
    for (qint64 id : ids)
        values << id;
    return SqlPart(QStringLiteral("and id not in(") + QStringList(int(ids.size()), QStringLiteral("?")).join(QLatin1Char(','))
                       + QLatin1Char(')'),
                   values);
}

// When no row matches, the sum is null, and the iif turns it into 0.
const QString kDebtSum = QStringLiteral("iif(decsum(欠款金额) is null,0,decsum(欠款金额)) as 欠款金额");

}  // namespace

SqlPart partyDebtSql(const DebtKind& k, const QString& party, const QList<qint64>& excludedIds)
{
    return SqlPart(QStringLiteral("select %1 from %2 where %3=? ").arg(kDebtSum, k.table, k.party), {party})
         + notAmong(excludedIds);
}

SqlPart partyDebtsSql(const DebtKind& k, const QList<qint64>& excludedIds)
{
    // Rows without a party are dropped before grouping; the id exclusion sits between that
    // condition and the group by.
    return SqlPart(QStringLiteral("select %1,%2 from %3 where %1 is not null ").arg(k.party, kDebtSum, k.table))
         + notAmong(excludedIds) + SqlPart(QStringLiteral(" group by %1").arg(k.party));
}

SqlPart historyFilter(const PeriodFilterSet& period, const QString& partyText, const QString& noteText)
{
    // HKRQ, PeoHYcode and bz are hkjl's date, party-code and note columns, the ones historySql
    // selects.
    return period.column(QStringLiteral("HKRQ")).inPeriod + containing(QStringLiteral("PeoHYcode"), partyText) +
           containing(QStringLiteral("bz"), noteText);
}

SqlPart historySql(const DebtKind& k)
{
    // The repayment type is bound first, so a filter appended later binds its values after it.
    return SqlPart(QStringLiteral("select id, PeoHYcode as  %1, HKRQ as 还款日期,HKJE as 还款金额,JSR as 经手人,"
                                  "bz  as 备注 from hkjl where HDLX=?")
                       .arg(k.party),
                   {k.repaymentType});
}

SqlPart historySql(const DebtKind& k, const SqlPart& filter)
{
    return historySql(k) + filter + SqlPart(QStringLiteral(" ORDER BY  HKRQ desc "));
}

SqlPart historyPartyListSql(const DebtKind& k)
{
    return SqlPart(QStringLiteral("select PeoHYcode   from hkjl where hdlx=? group by PeoHYcode order by PeoHYcode collate zh"), {k.repaymentType});
}

SqlPart customerDebtHintSql(const QString& customer, DebtPart part)
{
    // Sales keeps the rows with a positive debt, Returns those with a negative one, and All adds
    // no condition. Unlike partyDebtSql, a customer with no matching rows gets a null sum, not 0.
    const QString condition = part == DebtPart::Sales     ? QStringLiteral("and 欠款金额>0 ")
                              : part == DebtPart::Returns ? QStringLiteral("and 欠款金额<0 ")
                                                          : QString();
    return SqlPart(QStringLiteral("select  sum(欠款金额)as 欠款金额  from ypck where 客户=? ") + condition, {customer});
}

}  // namespace query::debts
