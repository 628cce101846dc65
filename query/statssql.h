// The sales statistics: sums of ypck per month of a year, per day of a month,
// per employee and per customer. Returns count as negative amounts. Years and
// months are parsed by the caller and bound here.
#pragma once

#include <QString>

#include <optional>

#include "query/sqlpart.h"

namespace query::stats {

// The length of month `month` (1..12) of the Gregorian calendar; 0 outside 1..12.
int MonthDayCount(int year, int month);

// A year or month text of a period combo: decimal digits, blanks around them
// allowed, as Jet converted them ("6", "06", " 6"). Empty when it is not a number
// in lo..hi.
std::optional<int> parseNumber(const QString& text, int lo, int hi);

// The statistics' year range: what a four-digit date column can hold.
inline constexpr int kFirstYear = 1;
inline constexpr int kLastYear = 9999;

// 月份 1..12, 实际销售金额, 销售出货金额, 销售退货金额 of `year`, rounded to 2
// decimals. No rows while ypck is empty; months without sales give zeros.
SqlPart MonthlySales(int year);

// 日 1..MonthDayCount, then the three amounts of `month` of `year`, rounded to 3
// decimals. No rows while ypck is empty. `month` must be 1..12.
SqlPart DailySales(int year, int month);

// The period of an employee or customer statistic: a year or all years, and
// within a year a month or all months.
struct SharePeriod {
    std::optional<int> year;   // empty: 所有年
    std::optional<int> month;  // empty: 所有月份 (always so without a year)
};

// 员工 (出库人), 销售金额, 所占百分比 (text, "###0.00%"; "100.00%" when the
// period's total is 0), ordered by the employee.
SqlPart StaffSales(const SharePeriod& period);
// 客户, 销售金额, 所占百分比, ordered by the customer.
SqlPart CustomerSales(const SharePeriod& period);

// The share text of the two statements: Jet's Format(ratio, "###0.00%").
QString shareText(double ratio);

}  // namespace query::stats
