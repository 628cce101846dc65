/*
 * Lists the names the handler and seller boxes offer: the super user first, then every userinfo
 * name in rowid order.
 */
#include "shop/context.h"

const QString SuperUserName = QStringLiteral("超级用户");

QStringList EmployeeNames(jet::Connection& conn)
{
    QStringList out{SuperUserName};
    jet::Dataset q(&conn);
    q.setSql(QStringLiteral("select userName from userinfo order by rowid"));
    q.open();
    for (q.first(); !q.eof(); q.next())
        out << q.field(0).asString();
    return out;
}
