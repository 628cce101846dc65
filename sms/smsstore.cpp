/*
 * Keeps the SMS data through plain statements: the account row of dxzc, the PeoDXTX selection
 * flags of KhGHS and the common texts of cydx. Account writes check whether any row exists and
 * then update the oldest row or insert one. The common-text writes check and trim the text before
 * any statement runs.
 */
#include "sms/smsstore.h"

#include <stdexcept>

#include "db/schema.h"
#include "platform/jet/jet.h"

namespace sms {

namespace {

// The row the windows call the account: the oldest one.
const QString kAccountRow = QStringLiteral("(select min(ID) from dxzc)");

// Counts all rows; a non-zero count is what lets the updates below rely on the min(ID) subquery
// finding a row.
bool hasAccount(jet::Connection& conn)
{
    jet::Dataset q(&conn);
    q.setSql(QStringLiteral("select count(*) from dxzc"));
    q.open();
    return q.field(0).asInteger() > 0;
}

// Throws before any statement, so a refused text leaves cydx untouched; the text checked and the
// text stored are the same trimmed string.
QString storedText(const QString& text)
{
    switch (checkCommonText(text)) {
    case CommonTextCheck::Empty:
        throw std::invalid_argument("empty common text");
    case CommonTextCheck::TooLong:
        throw std::invalid_argument("common text too long");
    case CommonTextCheck::Ok:
        break;
    }
    return text.trimmed();
}

}  // namespace

SmsAccount readAccount(jet::Connection& conn)
{
    jet::Dataset q(&conn);
    // Ordered by ID so the row read first is the same oldest row that kAccountRow picks for
    // writes; with no rows the result has exists false and empty strings.
    q.setSql(QStringLiteral("select * from dxzc order by ID"));
    q.open();
    SmsAccount a;
    if (q.isEmpty())
        return a;
    a.exists = true;
    a.serial = q.fieldByName(QStringLiteral("序列号")).asString();
    a.signature = q.fieldByName(QStringLiteral("签名")).asString();
    return a;
}

void saveSignature(jet::Connection& conn, const QString& signature)
{
    // The existence check and the write run in one transaction, so the choice between update and
    // insert commits together with the write.
    jet::Transaction t(conn);
    if (hasAccount(conn))
        conn.execute(QStringLiteral("update dxzc set 签名=? where ID=") + kAccountRow, {signature});
    else
        conn.execute(QStringLiteral("insert into dxzc (签名) values (?)"), {signature});
    t.commit();
}

void saveAccount(jet::Connection& conn, const QString& serial)
{
    // WipeStoredSmsPasswords runs before and outside the transaction below; the update or insert
    // that follows also sets 密码 to an empty string.
    WipeStoredSmsPasswords(conn);
    jet::Transaction t(conn);
    if (hasAccount(conn))
        conn.execute(QStringLiteral("update dxzc set 序列号=?, 密码='' where ID=") + kAccountRow, {serial});
    else
        conn.execute(QStringLiteral("insert into dxzc (序列号, 密码) values (?, '')"), {serial});
    t.commit();
}

query::SqlPart recipientStatement(int kind)
{
    // The kind is bound as text; the aliases become the grid's column titles, 选中 being the
    // selection flag.
    return {QStringLiteral("select PeoId,PeoDXTX as 选中,Peocode as 供货商简称,PeoContPeoname as 主联系人,"
                           "PeoTel as 联系电话,Peomobil as 手机,PeoCompanyname as 公司名 from KhGHS "
                           "where Peotype=? order by PeoId desc"),
            {QString::number(kind)}};
}

void setAllRecipients(jet::Connection& conn, bool selected)
{
    // No where clause: the flag changes on every party of every kind, not only on the kind shown.
    conn.execute(QStringLiteral("update KhGHS set PeoDXTX=?"), {selected ? 1 : 0});
}

void setRecipient(jet::Connection& conn, qint64 peoId, bool selected)
{
    conn.execute(QStringLiteral("update KhGHS set PeoDXTX=? where PeoId=?"), {selected ? 1 : 0, peoId});
}

CommonTextCheck checkCommonText(const QString& text)
{
    // Trimmed first, so a text of spaces only is Empty, and the length counted is that of the text
    // as it will be stored.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return CommonTextCheck::Empty;
    // Characters, not UTF-16 units: the column counts what the user sees.
    if (t.toUcs4().size() > kCommonTextMax)
        return CommonTextCheck::TooLong;
    return CommonTextCheck::Ok;
}

query::SqlPart commonTextsStatement()
{
    return {QStringLiteral("select * from cydx order by ID")};
}

qint64 addCommonText(jet::Connection& conn, const QString& text)
{
    const QString t = storedText(text);
    conn.execute(QStringLiteral("insert into cydx (短信内容) values (?)"), {t});
    // The id is read right after the insert, on the same connection.
    return conn.lastInsertId();
}

QString commonText(jet::Connection& conn, qint64 id)
{
    jet::Dataset q(&conn);
    q.setSql(QStringLiteral("select 短信内容 from cydx where ID=?"), {id});
    q.open();
    return q.field(0).asString();
}

bool updateCommonText(jet::Connection& conn, qint64 id, const QString& text)
{
    const QString t = storedText(text);
    // The execute result is the number of rows changed; zero means no row had the id.
    return conn.execute(QStringLiteral("update cydx set 短信内容=? where ID=?"), {t, id}) > 0;
}

int deleteCommonTexts(jet::Connection& conn, const QList<qint64>& ids)
{
    // All deletes share one transaction; an id already gone adds nothing, and a duplicated id
    // counts once, since its second delete finds no row.
    jet::Transaction t(conn);
    int deleted = 0;
    for (qint64 id : ids)
        deleted += conn.execute(QStringLiteral("delete from cydx where ID=?"), {id});
    t.commit();
    return deleted;
}

}  // namespace sms
