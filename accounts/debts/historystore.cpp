/*
 * Deletes the chosen repayment rows of one kind in a single transaction and returns how many rows
 * the database reports removed.
 */
#include "accounts/debts/historystore.h"

#include "platform/jet/jet.h"

namespace repay {

int deleteRepayments(jet::Connection& conn, const QString& repaymentType, const std::vector<qint64>& ids)
{
    jet::Transaction t(conn);
    int deleted = 0;
    for (qint64 id : ids)
        deleted += conn.execute(QStringLiteral("delete from hkjl where id=? and HDLX=?"), {id, repaymentType});
    t.commit();
    return deleted;
}

}  // namespace repay
