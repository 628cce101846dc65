#include "shell_fixture.h"

#include "platform/os/password.h"

void ShellTest::addUser(const QString& id, const QString& pass, const QString& name, const QStringList& rights)
{
    Frmdataconn->adoConn.execute(QStringLiteral("insert into userinfo (userId, userPass, userName) values (?,?,?)"),
                                 {id, os::hashPassword(pass, 1000), name});
    for (const QString& r : rights) {
        // Right names come from the test's own table, never from input.
        Frmdataconn->adoConn.execute(QStringLiteral("update userinfo set %1=-1 where userId=?").arg(r), {id});
    }
}
