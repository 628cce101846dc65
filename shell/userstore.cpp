/*
 * Reads and writes the userinfo rows with bound values, through jet datasets and statements on the
 * caller's connection. The kFlags table ties each UserRights member to its column, and rowValues
 * turns one UserRecord into matching column and value lists that addUser and modifyUser both build
 * their statements from. Each write runs in a jet::Transaction and commits only after every
 * statement in it has returned, so a throw leaves the commit unreached. passwordMatches accepts a
 * stored hash or a stored clear password, and replaces the clear one with a hash on success.
 */
#include "shell/userstore.h"

#include "platform/jet/jet.h"
#include "platform/os/password.h"

namespace users {

namespace {

// Lets one loop read or write every rights flag through its member pointer instead of one line per
// column.
struct Flag {
    const char* column;
    bool UserRights::*member;
};

// The rights, then the restrictions, in the order the employee panel writes them.
const Flag kFlags[] = {
    {"rkright", &UserRights::rkright},
    {"ckright", &UserRights::ckright},
    {"kcright", &UserRights::kcright},
    {"splrright", &UserRights::splrright},
    {"SZright", &UserRights::SZright},
    {"yhright", &UserRights::yhright},
    {"khglright", &UserRights::khglright},
    {"statright", &UserRights::statright},
    {"Sjbfright", &UserRights::Sjbfright},
    {"Sjhyright", &UserRights::Sjhyright},
    {"Zxsjright", &UserRights::Zxsjright},
    {"Noeditright", &UserRights::Noeditright},
    {"Nockqtyhright", &UserRights::Nockqtyhright},
    {"NoHKright", &UserRights::NoHKright},
    {"ggyhright", &UserRights::ggyhright},
};

// The columns and values of a user row; the password only when it is written.
void rowValues(const UserRecord& user, bool withPassword, int passwordIterations, QStringList& columns,
               QVariantList& values)
{
    // Columns and values grow in step, so entry i of one belongs to entry i of the other; the
    // insert's marks and the update's "=?" pairs depend on that.
    columns << QStringLiteral("userId");
    values << user.userId;
    if (withPassword) {
        columns << QStringLiteral("userPass");
        values << os::hashPassword(user.password, passwordIterations);
    }
    columns << QStringLiteral("userName");
    values << user.name;
    for (const Flag& f : kFlags) {
        columns << QString::fromLatin1(f.column);
        // A set flag is written as -1 and a clear one as 0.
        values << (user.rights.*f.member ? -1 : 0);
    }
}

}  // namespace

QStringList userIds(jet::Connection& conn)
{
    jet::Dataset q(&conn);
    // Ordering by rowid gives the names in the order their rows were added.
    q.setSql(QStringLiteral("select userid from userinfo order by rowid"));
    q.open();
    QStringList ids;
    for (q.first(); !q.eof(); q.next())
        ids << q.fieldByName(QStringLiteral("userid")).asString();
    return ids;
}

bool passwordMatches(jet::Connection& conn, const QString& userId, const QString& password)
{
    jet::Dataset q(&conn);
    q.setSql(QStringLiteral("select userId, userPass from userinfo where  userid=?"), {userId});
    q.open();
    // Every row with this id is checked, and the first whose password fits returns true.
    for (q.first(); !q.eof(); q.next()) {
        const QString stored = q.fieldByName(QStringLiteral("userPass")).asString();
        if (os::isPasswordHash(stored)) {
            if (os::verifyPassword(password, stored))
                return true;
        } else if (stored == password) {
            // A damaged file is not written; the clear password is hashed once it is sound.
            if (conn.damage().isEmpty())
                conn.execute(QStringLiteral("update userinfo set userPass=? where userId=?"),
                             {os::hashPassword(password), q.fieldByName(QStringLiteral("userId")).asString()});
            // The clear password is still accepted when the file is damaged; only the rewrite to a
            // hash is skipped.
            return true;
        }
    }
    return false;
}

std::optional<SignedInUser> findUser(jet::Connection& conn, const QString& userId)
{
    jet::Dataset q(&conn);
    q.setSql(QStringLiteral("select * from userinfo where userid=? "), {userId});
    q.open();
    // No row means an unknown user; otherwise the first row's fields are used.
    if (q.isEmpty())
        return std::nullopt;
    return SignedInUser{q.fieldByName(QStringLiteral("userid")).asString(),
                        q.fieldByName(QStringLiteral("username")).asString(), UserRights::fromRow(q)};
}

query::SqlPart userListSql()
{
    return query::SqlPart(QStringLiteral("select * from userinfo  order by rowid"));
}

query::SqlPart userByIdSql(const QString& userId)
{
    return query::SqlPart(QStringLiteral("select * from userinfo where userId=? "), {userId});
}

void addUser(jet::Connection& conn, const UserRecord& user, int passwordIterations)
{
    QStringList columns;
    QVariantList values;
    rowValues(user, true, passwordIterations, columns, values);
    QStringList marks;
    // One "?" per column: with a password, userId, userPass, userName and the 15 flags give 18
    // marks.
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    jet::Transaction t(conn);
    conn.execute(QStringLiteral("insert into userinfo (%1) values (%2)").arg(columns.join(','), marks.join(',')),
                 values);
    t.commit();
}

void modifyUser(jet::Connection& conn, const QString& oldUserId, const UserRecord& user, int passwordIterations)
{
    QStringList columns;
    QVariantList values;
    rowValues(user, !user.password.isEmpty(), passwordIterations, columns, values);
    values << oldUserId;
    jet::Transaction t(conn);
    // Joining with "=?," and closing with the format's "=?" gives "userId=?,userName=?,...";
    // oldUserId, appended last, binds the where clause.
    const int changed = conn.execute(
        QStringLiteral("update userinfo set %1=? where userId=?").arg(columns.join(QStringLiteral("=?,"))), values);
    // Anything other than exactly one changed row throws before the commit.
    if (changed != 1)
        throw jet::Error(QStringLiteral("要修改的用户已不存在"));
    t.commit();
}

void deleteUsers(jet::Connection& conn, const QStringList& userIds)
{
    // All deletes share one transaction; an empty list runs no delete.
    jet::Transaction t(conn);
    for (const QString& id : userIds)
        conn.execute(QStringLiteral("delete from userinfo where userId=?"), {id});
    t.commit();
}

}  // namespace users
