// The repayment history's one write: removing chosen hkjl rows of one kind.
// The purchase and sales rows those repayments paid are left as they are.
#pragma once

#include <QString>

#include <vector>

namespace jet {
class Connection;
}

namespace repay {

// Deletes the hkjl rows with these ids that belong to the kind (HDLX), all in
// one transaction; an id of another kind or one already gone is passed over.
// Returns the number of rows deleted; throws jet::Error and deletes nothing
// on a database failure.
int deleteRepayments(jet::Connection& conn, const QString& repaymentType, const std::vector<qint64>& ids);

}  // namespace repay
