// A query panel's period as bound date filters: the five kinds of the period
// selector (day, month, year, range, all time), checked before any query runs.
#pragma once

#include <QDate>
#include <QString>

#include <stdexcept>

#include "query/sqlpart.h"

namespace query {

// The item index of a period radio group.
enum class PeriodKind { Day = 0, Month = 1, Year = 2, Range = 3, All = 4 };

// The values of a period selector's controls.
struct PeriodControls {
    QDate day;           // day box (kind 0)
    QString periodText;  // period combo: the month for kind 1, the year for kind 2
    QString yearText;    // year box of kind 1
    QDate from;          // range boxes (kind 3)
    QDate to;
};

// A month, year, date or kind that cannot make a period; raised before any query.
class PeriodError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// The filters of one date column for a period: " and …" texts with bound values.
struct PeriodColumnFilter {
    SqlPart inPeriod;
    SqlPart toPeriodEnd;
};

class PeriodFilterSet {
public:
    // Kind 4: no filters, word "所有时间".
    PeriodFilterSet();
    // Throws PeriodError for a kind outside 0..4, a month that is not 1..12, a
    // year that is not a number, or a missing date.
    PeriodFilterSet(int kind, const PeriodControls& controls);

    PeriodKind kind() const { return kind_; }
    // "日期", M + "月", Y + "年", "时间段", "所有时间".
    QString periodWord() const { return word_; }

    SqlPart purchasesInPeriod() const { return column(QStringLiteral("入库日期")).inPeriod; }
    SqlPart purchasesToPeriodEnd() const { return column(QStringLiteral("入库日期")).toPeriodEnd; }
    SqlPart salesInPeriod() const { return column(QStringLiteral("出库日期")).inPeriod; }
    SqlPart salesToPeriodEnd() const { return column(QStringLiteral("出库日期")).toPeriodEnd; }
    // The same two filters on another date column (a program constant, never user text).
    PeriodColumnFilter column(const QString& dateColumn) const;
    // The same with a month in the period as a range of dates: first day <= date
    // < next month's first day, bound as text. Stored dates are zero-padded
    // yyyy-MM-dd[ hh:mm:ss] text, so the rows are those of month() and year(),
    // without two date functions per row. Other kinds as column().
    PeriodColumnFilter columnAsRange(const QString& dateColumn) const;
    // The bound of the up-to-the-end filter when it is "date < bound" (day,
    // month, range) as yyyy-MM-dd text; empty for a year and for all time.
    QString periodEnd() const;

private:
    PeriodKind kind_ = PeriodKind::All;
    QString word_;
    QDate first_;  // first day in the period (kinds 0, 1, 3)
    QDate end_;    // first day after the period (kinds 0, 1, 3)
    int month_ = 0;
    int year_ = 0;
};

// The year lists of the period selectors: statements with a column `syear`.
namespace years {
// Years of sales and purchases, each once, ascending.
QString PurchasesAndSales();
// Years of purchases (a row without a date gives an empty item).
QString Purchases();
// Years of sales that have a date.
QString Sales();
// Years of repayments.
QString Repayments();
}  // namespace years

}  // namespace query
