// The statements of the debt and repayment statistics, for customers (sales
// rows) and suppliers (purchase rows): the owing parties with their sums, the
// rows behind them, the repayment history and the lists of the filters. Every
// typed text and period value is a bound value.
#pragma once

#include <QList>
#include <QString>

#include "query/period.h"
#include "query/sqlpart.h"

namespace query::debts {

// What differs between the customer and the supplier statements.
struct DebtKind {
    bool supplier = false;
    QString table;          // ypck / yprk
    QString party;          // 客户 / 供货商
    QString date;           // 出库日期 / 入库日期
    QString quantity;       // 出库数量 / 入库数量
    QString price;          // 出库单价 / 入库单价
    QString person;         // 出库人 / 入库人
    QString dateAlias;      // 出货日期 / 进货日期
    QString quantityAlias;  // 出货数量 / 进货数量
    QString priceAlias;     // 出货单价 / 进货单价
    QString personAlias;    // 出货人 / 进货人
    QString repaymentType;  // hkjl.HDLX: 客户还款 / 还供货商款
};

const DebtKind& customers();
const DebtKind& suppliers();

// The debt filter F: the period on the kind's date column, then the party as a
// part of its name (when not blank after trimming).
SqlPart debtFilter(const DebtKind& k, const PeriodFilterSet& period, const QString& partyText);

// One row per party whose owing rows (欠款金额<>0) in F do not net to zero: the
// party, sum(合计), sum(已付金额), sum(欠款金额) (decimal sums), in pinyin order of the party. A
// row without a party gives a row with an empty party.
SqlPart masterSql(const DebtKind& k, const SqlPart& filter = {});
// The owing rows in F, newest id first: the party, the date, 商品大类, 商品名称,
// 商品规格, 商品编码, quantity, unit price, 合计, 已付金额, 欠款金额, person, 备注.
SqlPart detailSql(const DebtKind& k, const SqlPart& filter = {});
// The parties of the debt filter's list: party, 欠款金额; in pinyin order.
QString partyListSql(const DebtKind& k);

// A party's debt as the purchase and sales prints show it: 欠款金额, the decimal
// sum of the kind's rows of that party, 0 when it has none; without the rows of
// excludedIds (the printed rows) when there are any.
SqlPart partyDebtSql(const DebtKind& k, const QString& party, const QList<qint64>& excludedIds = {});
// The same for every party at once, in one pass over the table: party, 欠款金额;
// one row per party that has rows left (rows without a party count for none).
SqlPart partyDebtsSql(const DebtKind& k, const QList<qint64>& excludedIds = {});

// The history filter H: the period on HKRQ, the party's code and the note as
// parts (each when not blank after trimming).
SqlPart historyFilter(const PeriodFilterSet& period, const QString& partyText, const QString& noteText);
// The kind's repayments: id, party, 还款日期, 还款金额, 经手人, 备注. Without a
// filter in table order; with one, newest repayment first.
SqlPart historySql(const DebtKind& k);
SqlPart historySql(const DebtKind& k, const SqlPart& filter);
// The parties that have repayments of the kind, in pinyin order.
SqlPart historyPartyListSql(const DebtKind& k);

// Trims as the class library did: blanks and control characters only.
QString trimmedText(const QString& text);

// The sales panel's debt hint: a customer's whole debt, or only the sales rows'
// (positive) or the returns' (negative) part of it.
enum class DebtPart { All, Sales, Returns };
SqlPart customerDebtHintSql(const QString& customer, DebtPart part);

}  // namespace query::debts
