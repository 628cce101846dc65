// Repayments without any window: the statements of the repayment window, the
// checks before a payment, the walk that spreads an amount over the ticked
// rows, and the payment itself (every row and every hkjl record in one
// transaction). The party is always a bound value, matched as a whole.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

#include "db/widths.h"
#include "query/sqlpart.h"

namespace jet {
class Connection;
}

namespace repay {

// What differs between paying a supplier and a customer repaying.
struct RepaySide {
    bool supplier;
    QString table;        // yprk / ypck
    QString partyColumn;  // 供货商 / 客户
    QString dateColumn;   // 入库日期 / 出库日期
    QString word;         // the kind word of the messages
    QString caption;      // the window's caption, also hkjl.HDLX
    QString partyLabel;
    QString totalPrefix;
    QString tipAnswer;    // the tip's second line
};

const RepaySide& SupplierSide();
const RepaySide& CustomerSide();
const RepaySide& sideOf(bool supplier);

// The tip's first line, the same in both modes.
QString tipQuestion();

// Parties whose rows' debts do not add up to zero (to 4 decimals), in pinyin
// order. Rows without a party are left out.
QStringList owingParties(jet::Connection& conn, const RepaySide& side);

// The party's owing rows: id, 是否还款, party, 欠款金额, 已付金额, 合计,
// 商品名称, 商品规格, 商品编码, the date; by code, spec and id.
query::SqlPart debtRowsSql(const RepaySide& side, const QString& party);

// The party's debt total as one row: false when the party has no rows.
bool partyDebt(jet::Connection& conn, const RepaySide& side, const QString& party, double* total);

// Whether any of the party's rows is a return set off against its debt.
bool hasReturnOffsets(jet::Connection& conn, const RepaySide& side, const QString& party);

// Ticks or unticks every owing row of the party (全部还清 / 取消全部还清 and the close).
void tickAll(jet::Connection& conn, const RepaySide& side, const QString& party, bool ticked);
// Ticks or unticks one row.
void tickRow(jet::Connection& conn, const RepaySide& side, qint64 id, bool ticked);

// The handler combo's items: the super user, then every user name in table order.
QStringList handlerNames(jet::Connection& conn);

// One owing row as the grid shows it.
struct DebtRow {
    qint64 id = 0;
    bool ticked = false;
    double debt = 0;  // 欠款金额
    double paid = 0;  // 已付金额
};

// Sum of the ticked rows' debts, negative ones included, each to four decimals
// as money is kept, and then to six decimals.
double tickedSum(const std::vector<DebtRow>& rows);

// The checks of 还款 in their order. An empty message means the payment may go
// on; `amount` then holds the amount to six decimals.
struct CheckInput {
    bool partiesListed = true;   // the party combo has items
    std::vector<DebtRow> rows;   // the grid's rows in the order shown
    QString amountText;          // as typed
    double total = 0;            // the footer sum of 欠款金额 (all rows)
};
QString checkPayment(const RepaySide& side, const CheckInput& in, double* amount = nullptr);

// What the walk does to one row.
struct Applied {
    qint64 id = 0;
    double paid = 0;    // new 已付金额
    double debt = 0;    // new 欠款金额
    double amount = 0;  // the part of the amount spent on this row
};

// Spreads `amount` over the ticked, non-negative rows in the given order:
// each is paid off while the rest covers it (or comes within 0.000001 of it),
// the first one it does not cover takes the rest. Return rows are never paid.
std::vector<Applied> allocate(const std::vector<DebtRow>& rowsInOrder, double amount);

struct Payment {
    QString party;    // as typed; stored trimmed
    QDate date;
    QString handler;  // stored trimmed
    QString note;     // stored trimmed; at most kNoteLength characters
    double amount = 0;
    std::vector<DebtRow> rows;  // in the order shown
};

inline constexpr int kNoteLength = db::Width("hkjl", "bz");

// Runs the walk and writes it: each touched row gets its new amounts and loses
// its tick, and each gets one hkjl record. All of it or nothing: throws on any
// failure (a row gone, a note too long, a database error) and then nothing is
// written.
std::vector<Applied> pay(jet::Connection& conn, const RepaySide& side, const Payment& p);

}  // namespace repay
