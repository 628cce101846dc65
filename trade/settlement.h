// The settlement of a return against the party's debt: a return first cancels
// what is still owed, and only what exceeds that debt is paid back in money.
// One rule for purchase returns (ypRk, supplier) and customer returns (ypck,
// customer).
#pragma once

#include <QDate>
#include <QString>

namespace jet {
class Connection;
}

namespace trade {

// The two amounts a return row is stored with.
struct Settlement {
    double paid = 0;  // 已付金额; negative: money paid back
    double debt = 0;  // 欠款金额; negative: debt cancelled
};

class ReturnSettlement {
public:
    // Where a side keeps its rows.
    struct Table {
        const char* table;
        const char* partyColumn;
        const char* dateColumn;
    };
    static const Table purchases;  // ypRk, 供货商, 入库日期
    static const Table sales;      // ypck, 客户, 出库日期

    // Sums of 合计, 已付金额 and 欠款金额 over the party's rows up to the return's
    // date; earlier returns count with their negative amounts.
    struct Sums {
        double total = 0;
        double paid = 0;
        double debt = 0;
    };

    // The party's rows dated on or before `date`, leaving out the row `excludeId`
    // (the return being edited; empty for a new row). Throws jet::Error.
    static Sums earlier(jet::Connection& conn, const Table& side, const QString& party, const QDate& date,
                        const QString& excludeId);

    // The rule for a return of value `returnTotal` (positive). Figures are kept
    // to four decimals so float residue never shows as a debt or a refund.
    static Settlement settle(const Sums& sums, double returnTotal);

    static Settlement run(jet::Connection& conn, const Table& side, const QString& party, const QDate& date,
                          const QString& excludeId, double returnTotal)
    {
        return settle(earlier(conn, side, party, date, excludeId), returnTotal);
    }
};

}  // namespace trade
