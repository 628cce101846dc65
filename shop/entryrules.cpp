/*
 * Checks that the purchase and sales entry paths share. codeOwner and codeOwners read yprk in ID
 * order, so the first row of a code names its owner, and the row count stops at 2.
 * codeTakenMessage turns that owner into a refusal or an empty text. shownAmount and
 * paidAboveTotal compare amounts at 15 significant digits.
 */
#include "shop/entryrules.h"

#include "platform/jet/jet.h"

namespace entryrules {

namespace {

const char kOwnerSql[] = "select 商品编码,商品大类,商品名称 from yprk";

}  // namespace

CodeOwner codeOwner(jet::Connection& conn, const QString& code)
{
    jet::Dataset q(&conn);
    // Two rows are enough to tell a code's only row from a shared code, and the first row by ID is
    // the owner.
    q.setSql(QString::fromUtf8(kOwnerSql) + QStringLiteral(" where 商品编码=? order by id limit 2"), {code});
    q.open();
    CodeOwner o;
    if (q.isEmpty())
        return o;
    o.productClass = q.field(1).asString();
    o.product = q.field(2).asString();
    o.rows = q.recordCount() > 1 ? 2 : 1;
    return o;
}

QHash<QString, CodeOwner> codeOwners(jet::Connection& conn)
{
    // One pass in ID order: the first row of a code is its owner.
    jet::Dataset q(&conn);
    q.setSql(QString::fromUtf8(kOwnerSql) + QStringLiteral(" where 商品编码 is not null order by id"));
    q.open();
    QHash<QString, CodeOwner> owners;
    for (q.first(); !q.eof(); q.next()) {
        // operator[] inserts a zero-row owner on the first row of a code, so rows == 0 marks the
        // row whose class and name are kept.
        CodeOwner& o = owners[jet::keyFold(q.field(0).asString())];
        if (o.rows == 0) {
            o.productClass = q.field(1).asString();
            o.product = q.field(2).asString();
        }
        if (o.rows < 2)
            ++o.rows;
    }
    return owners;
}

QString codeTakenMessage(const CodeOwner& owner, const QString& productClass, const QString& product,
                         const QString& code, const std::optional<QString>& editedRowCode)
{
    if (owner.rows == 0)
        return {};
    const bool other = owner.productClass != productClass || owner.product != product;
    const QString inUse = QStringLiteral("检测到该商品编码已被其他商品使用,请重新输入新的商品编码");
    // With two or more rows the class and name are fixed: the same product passes and another is
    // refused, with 即可 added when the call is an edit.
    if (owner.rows > 1)
        return !other ? QString() : editedRowCode ? inUse + QStringLiteral("即可") : inUse;
    // The only row of a code, edited under its own stored code, may change its class or name.
    if (editedRowCode && *editedRowCode == code)
        return {};
    return other ? inUse + QStringLiteral("即可") : QString();
}

QString unknownCodeMessage()
{
    return QStringLiteral("您输入的商品编码不存在，请重新输入");
}

double shownAmount(double x)
{
    // Example: 0.7 * 3 is 2.0999999999999996 as a double, and at 15 significant digits it prints
    // and parses back as 2.1.
    return QString::number(x, 'g', 15).toDouble();
}

bool paidAboveTotal(double paid, double total)
{
    return shownAmount(paid) > shownAmount(total);
}

QString paidAboveTotalMessage()
{
    return QStringLiteral("已付金额大于合计，请重新输入");
}

QString newRowHandler(const EntryUser& user, const QString& given)
{
    return user.heldToOwnName ? user.userName : given;
}

}  // namespace entryrules
