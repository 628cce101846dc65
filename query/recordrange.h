// The record ranges of the purchase and sales lists: the arguments Y and M of
// the range loaders, and the conditions and caption words they stand for.
#pragma once

#include <QDate>
#include <QString>

#include "query/sqlpart.h"

namespace query {

// In the order of the range menus' items.
enum class RecordRange { All, Today, ThisMonth, ThisYear, LastMonth, LastYear };
constexpr int kRecordRanges = 6;

// Y is "0" (all records) or the year; M is "0" (the whole year), the month ("6")
// or month and day joined by "-" ("6-12"); numbers without leading zeros.
struct RangeArgs {
    QString Y;
    QString M;
};
RangeArgs rangeArgs(RecordRange range, const QDate& today);

// The conditions on a date column for Y and M, each piece beginning with a
// blank, with their values bound; and the period that leads the totals caption:
// "全部", "2014年", "2014年6月" or "2014年6月12日".
struct RangeCondition {
    SqlPart condition;
    QString period;
    bool wholeYear = false;
};
// Throws std::invalid_argument when Y, the month or the day is not a number.
RangeCondition rangeCondition(const QString& dateColumn, const QString& Y, const QString& M);

}  // namespace query
