/*
 * Turns a range-menu item and today's date into the Y and M argument texts, and turns those texts
 * back into a bound date condition and the period that leads the totals caption. rangeArgs
 * produces the form that rangeCondition reads: "0" in Y means all records, "0" in M means the
 * whole year, and a dash in M carries the day. A Y, month or day that is not a number throws
 * instead of building a condition.
 */
#include "query/recordrange.h"

#include <stdexcept>

namespace query {

// Numbers carry no leading zeros. For example, on 2014-01-15 Today gives {"2014","1-15"} and
// LastMonth gives {"2013","12"}.
RangeArgs rangeArgs(RecordRange range, const QDate& today)
{
    const QString year = QString::number(today.year());
    const QString month = QString::number(today.month());
    switch (range) {
    case RecordRange::All:
        return {QStringLiteral("0"), QStringLiteral("0")};
    case RecordRange::Today:
        return {year, month + QLatin1Char('-') + QString::number(today.day())};
    case RecordRange::ThisMonth:
        return {year, month};
    case RecordRange::ThisYear:
        return {year, QStringLiteral("0")};
    case RecordRange::LastMonth:
        // In January the month before is December of the year before; without this case month()-1
        // would give "0", which rangeCondition reads as the whole year.
        if (today.month() == 1)
            return {QString::number(today.year() - 1), QStringLiteral("12")};
        return {year, QString::number(today.month() - 1)};
    case RecordRange::LastYear:
        return {QString::number(today.year() - 1), QStringLiteral("0")};
    }
    // Reached only by a value outside the enum, which then reads as all records.
    return {QStringLiteral("0"), QStringLiteral("0")};
}

namespace {
// Trims the text before converting, so " 6" gives 6; anything else toInt rejects throws, with the
// text in the message.
int number(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok)
        throw std::invalid_argument("record range: not a number: " + text.toStdString());
    return n;
}
}  // namespace

RangeCondition rangeCondition(const QString& dateColumn, const QString& Y, const QString& M)
{
    RangeCondition r;
    // All records: the condition stays empty with no values, and wholeYear stays false.
    if (Y == QLatin1String("0")) {
        r.period = QStringLiteral("全部");
        return r;
    }
    // year()/month()/day() give integers, so the values are bound as integers.
    const int year = number(Y);
    if (M == QLatin1String("0")) {
        r.condition = SqlPart(QStringLiteral("  and year(%1)=?").arg(dateColumn), {year});
        r.period = Y + QStringLiteral("年");
        r.wholeYear = true;
    } else if (M.contains(QLatin1Char('-'))) {
        // For "6-12", m is "6" and d is "12"; the values are bound day, month, year to match the
        // order of the `?`.
        const qsizetype dash = M.indexOf(QLatin1Char('-'));
        const QString m = M.left(dash);
        const QString d = M.mid(dash + 1);
        r.condition = SqlPart(QStringLiteral(" and  day(%1)=? and  month(%1)=?  and year(%1)=?").arg(dateColumn),
                              {number(d), number(m), year});
        r.period = Y + QStringLiteral("年") + m + QStringLiteral("月") + d + QStringLiteral("日");
    } else {
        r.condition = SqlPart(QStringLiteral(" and  month(%1)=?  and year(%1)=?").arg(dateColumn), {number(M), year});
        r.period = Y + QStringLiteral("年") + M + QStringLiteral("月");
    }
    return r;
}

}  // namespace query
