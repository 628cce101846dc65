/*
 * Describes the customer side (rows in ypck) and the supplier side (rows in yprk) once each, then
 * serves the repayment window from them: the owing parties, a party's debt rows and total, ticking
 * rows, and checking, splitting and writing a repayment. checkPayment validates the typed amount
 * against the ticked rows and the party's total. allocate spreads that amount over the ticked rows
 * in their given order, and pay writes the result. pay does not repeat checkPayment's checks on
 * the amount, so callers run checkPayment first and pass the amount it returns.
 */
#include "accounts/debts/repaystore.h"

#include <QVariantList>

#include <cmath>
#include <optional>

#include "platform/jet/jet.h"
#include "shop/context.h"

namespace repay {

namespace {

// Every table, column and text of a side is chosen by this one flag, so both sides always share
// the same shape.
RepaySide makeSide(bool supplier)
{
    RepaySide s;
    s.supplier = supplier;
    s.table = supplier ? QStringLiteral("yprk") : QStringLiteral("ypck");
    s.partyColumn = supplier ? QStringLiteral("供货商") : QStringLiteral("客户");
    s.dateColumn = supplier ? QStringLiteral("入库日期") : QStringLiteral("出库日期");
    s.word = supplier ? QStringLiteral("供货商") : QStringLiteral("客户");
    s.caption = supplier ? QStringLiteral("还供货商款") : QStringLiteral("客户还款");
    s.partyLabel = supplier ? QStringLiteral("    欠款供货商") : QStringLiteral("    欠款客户");
    s.totalPrefix = supplier ? QStringLiteral("累计欠该供货商金额：") : QStringLiteral("该客户累计欠款金额：");
    s.tipAnswer = supplier
        ? QStringLiteral("答：先在“欠款供货商”下拉选中需要还款的供货商，下面点“全部还清”按钮，系统默认将“本次还款金额”显示为全部欠款金额 如“1000”，再手工把“1000”改为本次还款的金额如“200”，然后点界面最下面的“还款”按钮，则系统默认将表格中的欠款记录自动还款200。（本次还款后，系统将显示还欠该供货商款“800”）")
        : QStringLiteral("答：先在“欠款客户”下拉选中需要还款的客户，下面点“全部还清”按钮，系统默认将“本次还款金额”显示为全部欠款金额 如“1000”，再手工把“1000”改为本次还款的金额如“200”，然后点界面最下面的“还款”按钮，则系统默认将表格中的欠款记录自动还款200。（本次还款后，系统将显示该客户欠款“800”）");
    return s;
}

}  // namespace

const RepaySide& SupplierSide()
{
    // A function-local static is built once on first call, so the returned reference stays valid
    // for the rest of the run.
    static const RepaySide s = makeSide(true);
    return s;
}

const RepaySide& CustomerSide()
{
    static const RepaySide s = makeSide(false);
    return s;
}

const RepaySide& sideOf(bool supplier)
{
    return supplier ? SupplierSide() : CustomerSide();
}

QString tipQuestion()
{
    return QStringLiteral("问：还款时，如果不能全部还清，先还一部分欠款时，该如何操作？");
}

QStringList owingParties(jet::Connection& conn, const RepaySide& side)
{
    // Summed to 4 decimals, so float residue never lists a party that owes nothing.
    const QString c = side.partyColumn;
    jet::Dataset q(&conn);
    // The table and column names are spliced in with arg rather than bound as parameters; rows
    // with a null party are left out.
    q.setSql(QStringLiteral("select a.%1 from (select round(sum(欠款金额),4) as 欠款金额1, %1 from %2 "
                            "where %1 is not null group by %1) as a where 欠款金额1<>0 order by a.%1 collate zh")
                 .arg(c, side.table));
    q.open();
    QStringList out;
    for (q.first(); !q.eof(); q.next())
        out << q.field(0).asString();
    return out;
}

query::SqlPart debtRowsSql(const RepaySide& side, const QString& party)
{
    // Only rows with a nonzero debt are returned. The trailing ID keeps the order fixed among rows
    // with equal code and spec.
    return {QStringLiteral("select id,是否还款,%1,欠款金额,已付金额,合计,商品名称,商品规格,商品编码,%2 from %3 "
                           "where %1=? and 欠款金额<>0 order by 商品编码 collate zh,商品规格 collate zh,ID")
                .arg(side.partyColumn, side.dateColumn, side.table),
            {party}};
}

bool partyDebt(jet::Connection& conn, const RepaySide& side, const QString& party, double* total)
{
    jet::Dataset q(&conn);
    q.setSql(QStringLiteral("select %1, round(sum(欠款金额),4) as 欠款金额 from %2 where %1=? group by %1")
                 .arg(side.partyColumn, side.table),
             {party});
    q.open();
    // Grouping on one party gives zero or one row, so anything but one means the party has no rows
    // at all; *total is then left untouched.
    if (q.recordCount() != 1)
        return false;
    // total may be null when the caller only needs to know whether the party has rows.
    if (total)
        *total = q.fieldByName(QStringLiteral("欠款金额")).asFloat();
    return true;
}

bool hasReturnOffsets(jet::Connection& conn, const RepaySide& side, const QString& party)
{
    jet::Dataset q(&conn);
    q.setSql(QStringLiteral("select ID from %1 where %2=? and 欠款金额<0 limit 1").arg(side.table, side.partyColumn),
             {party});
    q.open();
    // True as soon as any of the party's rows has a negative debt; limit 1 stops the scan at the
    // first one.
    return !q.isEmpty();
}

void tickAll(jet::Connection& conn, const RepaySide& side, const QString& party, bool ticked)
{
    // Ticks or unticks every row of the party that still owes or is owed; rows with zero debt keep
    // their tick.
    conn.execute(QStringLiteral("update %1 set 是否还款=? where %2=? and 欠款金额<>0").arg(side.table, side.partyColumn),
                 {ticked ? 1 : 0, party});
}

void tickRow(jet::Connection& conn, const RepaySide& side, qint64 id, bool ticked)
{
    // Matches by ID alone, whatever the row's party or debt.
    conn.execute(QStringLiteral("update %1 set 是否还款=? where ID=?").arg(side.table), {ticked ? 1 : 0, id});
}

QStringList handlerNames(jet::Connection& conn)
{
    return EmployeeNames(conn);
}

namespace {

// Formatted with six decimals and read back, as a figure shown to six places.
double sixDecimals(double x)
{
    return jet::roundShown(x, 6);
}

}  // namespace

double tickedSum(const std::vector<DebtRow>& rows)
{
    // Four-decimal figures add up exactly, as the currency type adds them.
    jet::FloatSum sum;
    for (const DebtRow& r : rows)
        if (r.ticked)
            sum.add(jet::roundMoney(r.debt));
    // Unticked rows add nothing, so an empty list or one with no ticks gives 0, which checkPayment
    // reads as nothing ticked.
    return sixDecimals(sum.value());
}

// The checks run in order and the first failure's message is returned. An empty string means the
// amount is accepted, and *amount is then set to the typed figure rounded to six places.
QString checkPayment(const RepaySide& side, const CheckInput& in, double* amount)
{
    if (!in.partiesListed)
        return QStringLiteral("没有需要还款的") + side.word;
    if (in.rows.empty())
        return QStringLiteral("表格记录为空，不能还款");
    if (in.amountText.isEmpty())
        return QStringLiteral("请输入还款金额");
    const std::optional<double> typed = jet::readAmount(in.amountText);
    if (!typed)
        return QStringLiteral("还款金额输入有误,应为数字！");
    const double S = tickedSum(in.rows);
    const double A = sixDecimals(*typed);
    // Nothing at or below zero: a negative amount would raise the debts.
    if (A <= 0)
        return QStringLiteral("还款金额应大于零，请重新输入还款金额");
    if (S == 0)
        return QStringLiteral("请勾取需要还款的记录");
    const QString a = jet::floatText(A);
    // Figures that print the same pass even when A's double is a hair above the total, so paying
    // exactly the shown total is never refused.
    if (a != jet::floatText(in.total) && A > in.total)
        return QStringLiteral("您输入的还款金额大于该客户的累计欠款金额") + jet::floatText(in.total) +
               QStringLiteral(",请重新输入还款金额");
    if (a != jet::floatText(S) && A > S)
        return QStringLiteral("您输入的还款金额大于已勾取记录的累计欠款金额") + jet::floatText(S) +
               QStringLiteral("，请重新输入还款金额");
    if (amount)
        *amount = A;
    return {};
}

std::vector<Applied> allocate(const std::vector<DebtRow>& rowsInOrder, double amount)
{
    std::vector<Applied> out;
    double R = amount;
    for (const DebtRow& r : rowsInOrder) {
        const double D = jet::roundMoney(r.debt);
        // Once R reaches zero, every later row is passed over, and so are unticked rows and
        // negative debts.
        if (R == 0 || !r.ticked || D < 0)
            continue;
        Applied a;
        a.id = r.id;
        // The row is paid off when the rest exceeds its debt or is within 0.000001 of it. For
        // example, 200 over ticked debts of 150 then 80 pays off the first row (R becomes 50) and
        // leaves the second owing 30.
        if (std::fabs(R) > std::fabs(D) || std::fabs(R - D) <= 0.000001) {
            a.paid = jet::roundMoney(r.paid + D);
            a.debt = 0;
            a.amount = D;
            // The rest to four decimals too: a float residue must not pay a further row.
            R = jet::roundMoney(R - D);
        } else {
            a.paid = jet::roundMoney(r.paid + R);
            a.debt = jet::roundMoney(D - R);
            a.amount = R;
            R = 0;
        }
        out.push_back(a);
    }
    return out;
}

std::vector<Applied> pay(jet::Connection& conn, const RepaySide& side, const Payment& p)
{
    const QString note = p.note.trimmed();
    // The note is checked before any write, so an overlong note changes nothing.
    if (note.size() > kNoteLength)
        throw jet::Error(QStringLiteral("备注不能超过%1个字").arg(kNoteLength));
    const std::vector<Applied> applied = allocate(p.rows, p.amount);
    const QString party = p.party.trimmed();
    const QString handler = p.handler.trimmed();
    const QString date = jet::dateText(p.date);
    const QString insert = QStringLiteral("insert into hkjl (PeoHYcode,HKRQ,HKJE,HDLX,JSR,bz) values (?,?,?,?,?,?)");
    // Each paid row is also unticked.
    const QString update = QStringLiteral("update %1 set 已付金额=?,欠款金额=?,是否还款=0 where ID=?").arg(side.table);
    jet::Transaction t(conn);
    for (const Applied& a : applied) {
        // HDLX takes the side's caption, the kind that deleteRepayments matches on.
        conn.execute(insert, {party, date, a.amount, side.caption, handler, note});
        // A row gone since it was read throws before t.commit() is reached.
        if (conn.execute(update, {a.paid, a.debt, a.id}) != 1)
            throw jet::Error(QStringLiteral("还款的记录已不存在"));
    }
    t.commit();
    return applied;
}

}  // namespace repay
