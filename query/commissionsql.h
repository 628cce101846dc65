// The employee commission: one row per employee (every seller and every
// repayment handler ever recorded) with the period's sales, profit and
// repayments and a commission of one of five bases times a rate.
#pragma once

#include <QString>

#include "query/period.h"
#include "query/sqlpart.h"

namespace query::commission {

// The item index of the base radio group.
enum class Base { SalesAmount = 0, PaidAmount = 1, Profit = 2, Quantity = 3, Repayments = 4 };
inline constexpr int kBaseCount = 5;

// "按销售额", "按已付金额", "按利润", "按销售数量", "按还款金额".
QString KindWord(Base base);

// 员工, 员工名, 销售数量合计, 销售金额合计, 已付金额合计, 员工利润, 还款金额,
// 提成金额, by 员工 descending. A NULL seller or handler counts as the empty
// name, one employee with the '' ones.
SqlPart CommissionSql(Base base, double rate, const PeriodFilterSet& period);

}  // namespace query::commission
