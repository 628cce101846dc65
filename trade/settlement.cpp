#include "trade/settlement.h"

#include "platform/jet/jet.h"

namespace trade {

const ReturnSettlement::Table ReturnSettlement::purchases = {"YPRK", "供货商", "入库日期"};
const ReturnSettlement::Table ReturnSettlement::sales = {"YPCK", "客户", "出库日期"};

ReturnSettlement::Sums ReturnSettlement::earlier(jet::Connection& conn, const Table& side, const QString& party,
                                                 const QDate& date, const QString& excludeId)
{
    QString sql = QStringLiteral(
                      "select sum(合计)as 合计,sum(已付金额)as 已付金额,sum(欠款金额)as 欠款金额   from %1 "
                      "where  ifnull(%2,'') collate nocase=?")
                      .arg(QLatin1String(side.table), QString::fromUtf8(side.partyColumn));
    QVariantList params{party};
    if (!excludeId.isEmpty()) {
        sql += QStringLiteral(" and id <>?");
        params << excludeId.toLongLong();
    }
    // Rows of the same day count as earlier, also those entered after the return.
    sql += QStringLiteral(" and %1<=? ").arg(QString::fromUtf8(side.dateColumn));
    params << jet::dateText(date);

    jet::Dataset q(&conn);
    q.setSql(sql, params);
    q.open();
    Sums s;
    s.total = q.fieldByName(QStringLiteral("合计")).asFloat();
    s.paid = q.fieldByName(QStringLiteral("已付金额")).asFloat();
    s.debt = q.fieldByName(QStringLiteral("欠款金额")).asFloat();
    return s;
}

Settlement ReturnSettlement::settle(const Sums& sums, double returnTotal)
{
    const double A = jet::roundMoney(sums.total);
    const double P = jet::roundMoney(sums.paid);
    const double D = jet::roundMoney(sums.debt);
    const double T = jet::roundMoney(returnTotal);
    // A - T is what the party's goods are worth after the return. Paid beyond that,
    // the debt is cancelled and the rest of the return is paid back; otherwise the
    // whole return only lowers the debt.
    if (jet::roundMoney(P - (A - T)) > 0)
        return {jet::roundMoney(D - T), jet::roundMoney(-D)};
    return {0, jet::roundMoney(-T)};
}

}  // namespace trade
