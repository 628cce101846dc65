/*
 * Turns a period selector's controls into a checked period, then into SQL filters for any date
 * column. The constructor checks and stores the kind together with the first day, the day after
 * the end, the month and the year, and throws PeriodError on bad input before any query runs.
 * column, columnAsRange and periodEnd only read those fields. Day, month-range and range bounds
 * are bound as jet::dateText strings, and month and year tests as integers.
 */
#include "query/period.h"

#include "platform/jet/jet.h"

namespace query {

namespace {

// Jet converted '6', '06' and ' 6' alike; anything else is refused here.
int parseNumber(const QString& text, const char* what)
{
    bool ok = false;
    // Base 10 is fixed, so "010" gives 10, not 8.
    const int n = text.trimmed().toInt(&ok, 10);
    if (!ok)
        throw PeriodError(std::string(what) + " is not a number: " + text.toStdString());
    return n;
}

QDate requireDate(const QDate& d, const char* what)
{
    if (!d.isValid())
        throw PeriodError(std::string(what) + " is not a valid date");
    return d;
}

}  // namespace

PeriodFilterSet::PeriodFilterSet() : word_(QStringLiteral("所有时间")) {}

PeriodFilterSet::PeriodFilterSet(int kind, const PeriodControls& c)
{
    switch (kind) {
    case 0:
        kind_ = PeriodKind::Day;
        first_ = requireDate(c.day, "day");
        // A day becomes the half-open span from its start to the next day's start.
        end_ = first_.addDays(1);
        word_ = QStringLiteral("日期");
        break;
    case 1: {
        kind_ = PeriodKind::Month;
        month_ = parseNumber(c.periodText, "month");
        year_ = parseNumber(c.yearText, "year");
        if (month_ < 1 || month_ > 12)
            throw PeriodError("month outside 1 to 12: " + c.periodText.toStdString());
        // Example: month 12 of year Y gives end_ on the first of January of Y+1.
        first_ = QDate(year_, month_, 1);
        end_ = first_.addMonths(1);
        // The bound is compared as yyyy-MM-dd text, so it needs a four-digit year.
        if (!first_.isValid() || year_ < 1 || end_.year() > 9999)
            throw PeriodError("year outside the date range: " + c.yearText.toStdString());
        word_ = c.periodText + QStringLiteral("月");
        break;
    }
    case 2:
        kind_ = PeriodKind::Year;
        // A year period checks only that the text is a number; first_ and end_ stay invalid, and
        // periodEnd returns an empty text for it.
        year_ = parseNumber(c.periodText, "year");
        word_ = c.periodText + QStringLiteral("年");
        break;
    case 3:
        kind_ = PeriodKind::Range;
        first_ = requireDate(c.from, "from date");
        // Moving to the next day includes the to day itself. A to day earlier than the from day is
        // not refused; it gives a span that matches no rows.
        end_ = requireDate(c.to, "to date").addDays(1);
        word_ = QStringLiteral("时间段");
        break;
    case 4:
        kind_ = PeriodKind::All;
        word_ = QStringLiteral("所有时间");
        break;
    default:
        throw PeriodError("period kind outside 0 to 4: " + std::to_string(kind));
    }
}

PeriodColumnFilter PeriodFilterSet::column(const QString& col) const
{
    // Stored dates may carry a time of day, so a day "=d" and "<=d" become
    // half-open ranges ending at the next day's start.
    const QString first = jet::dateText(first_);
    const QString end = jet::dateText(end_);
    switch (kind_) {
    case PeriodKind::Day:
        return {SqlPart(QStringLiteral(" and %1>=? and %1<?").arg(col), {first, end}),
                SqlPart(QStringLiteral(" and %1<?").arg(col), {end})};
    case PeriodKind::Month:
        // Month compares integers through month() and year(), so a stored time of day does not
        // matter; up to the end uses the next month's first day.
        return {SqlPart(QStringLiteral(" and month(%1)=? and year(%1)=?").arg(col), {month_, year_}),
                SqlPart(QStringLiteral(" and %1<?").arg(col), {end})};
    case PeriodKind::Year:
        return {SqlPart(QStringLiteral(" and year(%1)=?").arg(col), {year_}),
                SqlPart(QStringLiteral(" and year(%1)<=?").arg(col), {year_})};
    case PeriodKind::Range:
        return {SqlPart(QStringLiteral(" and %1>=? and %1<? ").arg(col), {first, end}),
                SqlPart(QStringLiteral(" and %1<? ").arg(col), {end})};
    case PeriodKind::All:
        break;
    }
    // All time returns two empty parts, so neither filter adds a condition.
    return {};
}

PeriodColumnFilter PeriodFilterSet::columnAsRange(const QString& col) const
{
    PeriodColumnFilter out = column(col);
    // Only the month's in-period part changes; its up-to-the-end part and every other kind stay as
    // column() made them.
    if (kind_ == PeriodKind::Month)
        out.inPeriod =
            SqlPart(QStringLiteral(" and %1>=? and %1<?").arg(col), {jet::dateText(first_), jet::dateText(end_)});
    return out;
}

QString PeriodFilterSet::periodEnd() const
{
    const bool bounded = kind_ == PeriodKind::Day || kind_ == PeriodKind::Month || kind_ == PeriodKind::Range;
    return bounded ? jet::dateText(end_) : QString();
}

namespace years {

QString PurchasesAndSales()
{
    // The union drops years that appear in both tables, and the final order by sorts the combined
    // result.
    return QStringLiteral(
        "select syear from (select  year(出库日期) as syear from ypck group by year(出库日期)) union "
        "select  year(入库日期) as syear from yprk group by year(入库日期) order by syear");
}

QString Purchases()
{
    return QStringLiteral("select  year(入库日期) as syear from ypRk group by year(入库日期) order by syear");
}

QString Sales()
{
    return QStringLiteral(
        "select  year(出库日期) as syear from ypck where year(出库日期)IS NOT NULL group by year(出库日期)  order by syear");
}

QString Repayments()
{
    return QStringLiteral("select  year(HKRQ) as syear from hkjl group by year(HKRQ) order by syear");
}

}  // namespace years

}  // namespace query
