// Income and expenses without any window: the activity text and the amount's
// sign, the list and query statements of zjsz, the lists the tab's combos show,
// and the writes (add and modify with the partner's insert, delete), each in
// one transaction.
#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include "query/period.h"
#include "query/sqlpart.h"

namespace jet {
class Connection;
}

namespace money {

// name + "(" + category + ")", as zjsz stores an activity.
QString activityText(const QString& name, const QString& category);
// The stored amount for an amount typed positive: negative exactly when the
// trimmed activity text contains 支出.
double signedAmount(const QString& activity, double typed);
// The amount a row shows in the entry panel: an expense shows positive.
double shownAmount(const QString& activity, double stored);

// The list statement: every row (of `ownUser` when given), newest first.
query::SqlPart listSql(const QString& ownUser);
// Every row in table order (of `ownUser` when given).
query::SqlPart tableOrderSql(const QString& ownUser);

// The kind of rows a query asks for (the radio's item index).
enum class MoneyKind { Income = 0, Expense = 1, Both = 2, Activity = 3, Category = 4 };

struct MoneyQuery {
    MoneyKind kind = MoneyKind::Both;
    bool grouped = false;   // 归类统计; only for Income, Expense and Both
    QString activity;       // Activity: part of the stored text
    QString category;       // Category: part of the stored text
    QString partner;        // part of 往来单位; empty: any
    QString handler;        // part of 经手人; empty: any
    QString ownUser;        // only this user's rows; empty: everyone's
};

// Whether the query lists one row per activity text.
bool isGrouped(const MoneyQuery& q);
// The period word of a grouped list's amount column: "日期", M + "月",
// Y + "年", "时间段", or empty for all time.
QString periodLabel(const query::PeriodFilterSet& period);
// The grouped amount column's name: periodLabel + "金额".
QString groupedAmountField(const query::PeriodFilterSet& period);
// Detail: the list's columns; grouped: 活动名称 and its signed total.
query::SqlPart querySql(const query::PeriodFilterSet& period, const MoneyQuery& q);

// The combos' items.
QStringList partnerNames(jet::Connection& conn);                           // kind-3 parties
QStringList partnerMatches(jet::Connection& conn, const QString& text);    // holding text
QStringList queryPartnerNames(jet::Connection& conn);                      // parties and used texts
QStringList activityTexts(jet::Connection& conn, bool grouped);           // name(category)
QStringList usedCategories(jet::Connection& conn);
QStringList handlerNames(jet::Connection& conn);                          // super user, then users

// The entry panel as typed.
struct MoneyEntry {
    QString activity;
    QString partner;
    QString handler;
    QDate date;
    QString amount;
    QString memo;
};

enum class Saved { Done, EmptyActivity, NoDate, BadAmount, Missing };

// The checks of the panel, in their order.
Saved checkEntry(const MoneyEntry& e);
// Appends a row; a partner not yet among the kind-3 parties is added to KhGHS
// with it. All or nothing; throws on a database failure or a text longer than
// its column (a partner new to the book has the book's narrower width).
Saved addEntry(jet::Connection& conn, const MoneyEntry& e, qint64* newId = nullptr);
// Writes the row `id` with the same rules.
Saved modifyEntry(jet::Connection& conn, qint64 id, const MoneyEntry& e);
// Deletes the rows `ids`, all or none; returns how many went.
int deleteEntries(jet::Connection& conn, const QList<qint64>& ids);

}  // namespace money
