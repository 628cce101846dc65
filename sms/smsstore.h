// The writes and statements of the SMS windows, without any window: the
// gateway account row, the recipients' selection flags and the common texts.
#pragma once

#include <QList>
#include <QString>

#include "query/sqlpart.h"

namespace jet {
class Connection;
}

namespace sms {

// The account the windows work on: the first row of dxzc. The card password
// is not kept: the gateway needs it only to register, and its 密码 column
// stays empty.
struct SmsAccount {
    bool exists = false;
    QString serial;
    QString signature;
};
SmsAccount readAccount(jet::Connection& conn);
// The signature on the account row; a new row when there is none.
void saveSignature(jet::Connection& conn, const QString& signature);
// The serial number on the account row, keeping its signature; a new row when
// there is none. A password an older version stored there is wiped.
void saveAccount(jet::Connection& conn, const QString& serial);

// The parties of one kind (1 customers, 2 suppliers, 3 partners), newest first.
query::SqlPart recipientStatement(int kind);
// The selection flag of every party of every kind.
void setAllRecipients(jet::Connection& conn, bool selected);
void setRecipient(jet::Connection& conn, qint64 peoId, bool selected);

// Common texts: the column holds 255 characters.
inline constexpr int kCommonTextMax = 255;
enum class CommonTextCheck { Ok, Empty, TooLong };
// The text as it is stored: trimmed.
CommonTextCheck checkCommonText(const QString& text);
query::SqlPart commonTextsStatement();
// The stored text of the row `id`; empty when no row has it.
QString commonText(jet::Connection& conn, qint64 id);
// The three writes take the text as typed and store it trimmed; a text that
// does not pass checkCommonText throws std::invalid_argument and writes nothing.
qint64 addCommonText(jet::Connection& conn, const QString& text);
// False when no row has the id.
bool updateCommonText(jet::Connection& conn, qint64 id, const QString& text);
// All of them or none; the number of rows deleted.
int deleteCommonTexts(jet::Connection& conn, const QList<qint64>& ids);

}  // namespace sms
