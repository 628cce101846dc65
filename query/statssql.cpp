/*
 * Builds the sales statistics statements over ypck. The per-month and per-day statements left-join
 * the grouped sums onto a generated run of numbers 1..count, so every month or day gets a row. The
 * count is bound first, then the where values. The employee and customer statements put the same
 * period filter into both the per-key sub-query and the total sub-query, so its values are bound
 * twice. The month-length and number-parsing helpers check the values the caller binds.
 */
#include "query/statssql.h"

#include "platform/jet/jet.h"

namespace query::stats {

int MonthDayCount(int year, int month)
{
    // Lengths of a common year; the leap rule changes only February. For example, 2000 is a leap
    // year (29 days) but 1900 is not (28).
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

std::optional<int> parseNumber(const QString& text, int lo, int hi)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Digits only, so "+6" and "-6", which toInt would accept, are rejected; " 06" gives 6.
    for (QChar c : t)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    bool ok = false;
    const int n = t.toInt(&ok, 10);
    if (!ok || n < lo || n > hi)
        return std::nullopt;
    return n;
}

namespace {

// The rows 1..N, none while ypck is empty: the numbers come from ypck itself,
// as the shop's statistics always counted them, but one row of it is enough.
QString numberTable()
{
    // The only `?` here bounds the count, so it must be the first value bound.
    return QStringLiteral("with recursive tabmonth(a) as (select 1 from (select 1 from ypck limit 1) "
                          "union all select a+1 from tabmonth where a<?) ");
}

// Sales and returns of the chosen rows, summed per `part` in one pass: a sum
// over no rows is NULL, as it was in the two sums it replaces.
SqlPart amountsPer(const QString& part, int decimals, int count, const QString& where, const QVariantList& values)
{
    const QString d = QString::number(decimals);
    QString sql = numberTable();
    // Rows with 出库数量>=0 sum as sales and rows below 0 as returns, each rounded to 4 places and
    // then to `decimals`. A month or day with no ypck row joins NULL, and the iif turns it into 0.
    sql += QStringLiteral(
               "select tabmonth.a as %1, (round(iif(ypck.summoney is null,0,ypck.summoney),%2)+ "
               "round(iif(ypck.tkmoney is null,0,ypck.tkmoney),%2)) as 实际销售金额,"
               "round(iif(ypck.summoney is null,0,ypck.summoney),%2) as 销售出货金额,"
               "round(iif(ypck.tkmoney is null,0,ypck.tkmoney),%2) as 销售退货金额 "
               "from tabmonth left outer join "
               "(select %3(出库日期) as b,round(sum(iif(出库数量>=0,合计,null)),4) as summoney,"
               "round(sum(iif(出库数量<0,合计,null)),4) as tkmoney from ypck where ")
               .arg(part == QLatin1String("month") ? QStringLiteral("月份") : QStringLiteral("日"), d, part);
    sql += where;
    sql += QStringLiteral(" group by %1(出库日期) ) as ypck on tabmonth.a=ypck.b order by tabmonth.a ").arg(part);
    // The count fills the recursive `?`, which comes before the where clause's `?` in the text.
    QVariantList params{count};
    params += values;
    return SqlPart(sql, params);
}

SqlPart sharesBy(const QString& key, const QString& title, const SharePeriod& p)
{
    QString filter;
    QVariantList values;
    // A month is only applied together with a year.
    if (p.year) {
        filter += QStringLiteral(" and year(出库日期)=?");
        values << *p.year;
        if (p.month) {
            filter += QStringLiteral(" and month(出库日期)=?");
            values << *p.month;
        }
    }
    // The single-row total a is cross-joined with every key row. A total of 0 gives the ratio 1,
    // which formats as "100.00%".
    const QString sql =
        QStringLiteral(
            "select b.%1 as %2 ,b.金额 as 销售金额 ,"
            "format(iif(a.合计1 = 0, 1, b.金额/a.合计1), '###0.00%') as 所占百分比 "
            "from (select %1,iif(round(sum(合计),4) is null,0,round(sum(合计),4) ) as 金额 from ypck "
            "where (1=1)%3 group by %1 ) as b ,"
            "(select round(sum(合计),4) as 合计1 from ypck where (1=1)%3 ) as a "
            "order by b.%1 collate zh")
            .arg(key, title, filter);
    // The filter occurs in both sub-queries. For example, year 2014 and month 6 bind [2014, 6,
    // 2014, 6].
    return SqlPart(sql, values + values);
}

}  // namespace

SqlPart MonthlySales(int year)
{
    return amountsPer(QStringLiteral("month"), 2, 12, QStringLiteral("year(出库日期)=?"), {year});
}

SqlPart DailySales(int year, int month)
{
    // February 2024 gives 29 rows; a month outside 1..12 gives a count of 0.
    return amountsPer(QStringLiteral("day"), 3, MonthDayCount(year, month),
                      QStringLiteral("year(出库日期)=? and month(出库日期)=?"), {year, month});
}

SqlPart StaffSales(const SharePeriod& period)
{
    return sharesBy(QStringLiteral("出库人"), QStringLiteral("员工"), period);
}

SqlPart CustomerSales(const SharePeriod& period)
{
    return sharesBy(QStringLiteral("客户"), QStringLiteral("客户"), period);
}

QString shareText(double ratio)
{
    // Formats a ratio the same way the statements' format() call does.
    return jet::jetFormat(ratio, QStringLiteral("###0.00%"));
}

}  // namespace query::stats
