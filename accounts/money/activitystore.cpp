/*
 * Turns category and search choices into bound hdmc select statements and does the writes behind
 * the activity windows. Each write trims the name and refuses an empty one before touching the
 * database. It then opens a jet::Transaction and runs its check and its statement inside it. A
 * refusal returns before commit, and commit comes only after the last statement.
 */
#include "accounts/money/activitystore.h"

#include "accounts/money/moneystore.h"
#include "platform/jet/jet.h"

namespace activities {

const QString AllCategories = QStringLiteral("全部类别");
const QString DefaultCategory = QStringLiteral("经营支出");

namespace {
const QString kSelect = QStringLiteral("select id,活动名称,活动类型,备注 from hdmc ");
}

QStringList categories()
{
    return {QStringLiteral("经营支出"), QStringLiteral("经营收入"), QStringLiteral("日常支出"),
            QStringLiteral("日常收入"), QStringLiteral("银行支出"), QStringLiteral("银行存入")};
}

query::SqlPart listSql(const QString& category)
{
    // An empty category or the tree root lists every row; any other value is bound as a whole,
    // e.g. "日常收入" gives "... WHERE 活动类型=? order by id" with that one parameter.
    if (category.isEmpty() || category == AllCategories)
        return query::SqlPart(kSelect + QStringLiteral(" order by id"));
    return query::SqlPart(kSelect + QStringLiteral(" WHERE 活动类型=? order by id"), {category});
}

query::SqlPart searchSql(const QString& text)
{
    // The typed text goes through containsPattern with literal wildcards, and the statement names
    // a backslash as the like escape character.
    return query::SqlPart(kSelect + QStringLiteral(" WHERE 活动名称 like ? escape '\\' order by id"),
                          {query::containsPattern(text, query::Wildcards::Literal)});
}

bool pairTaken(jet::Connection& conn, const QString& name, const QString& category, qint64 except)
{
    jet::Dataset q(&conn);
    // Only the category is trimmed here; callers pass a name they have trimmed already. With
    // except left at 0, id<>0 keeps every row in play.
    q.setSql(QStringLiteral("select 活动名称 from hdmc where 活动名称=? and 活动类型=? and id<>?"),
             {name, category.trimmed(), except});
    q.open();
    return !q.isEmpty();
}

Saved addActivity(jet::Connection& conn, const ActivityFields& f, qint64* newId)
{
    const QString name = f.name.trimmed();
    if (name.isEmpty())
        return Saved::EmptyName;
    jet::Transaction t(conn);
    // The duplicate check runs inside the same transaction as the insert, so a refusal here
    // returns without commit.
    if (pairTaken(conn, name, f.category))
        return Saved::Duplicate;
    conn.execute(QStringLiteral("insert into hdmc (活动类型,活动名称,备注) values (?,?,?)"), {f.category, name, f.memo});
    const qint64 id = conn.lastInsertId();
    t.commit();
    if (newId)
        *newId = id;
    return Saved::Done;
}

Saved modifyActivity(jet::Connection& conn, qint64 id, const ActivityFields& f)
{
    const QString name = f.name.trimmed();
    if (name.isEmpty())
        return Saved::EmptyName;
    jet::Transaction t(conn);
    jet::Dataset own(&conn);
    own.setSql(QStringLiteral("select 活动名称,活动类型 from hdmc where id=?"), {id});
    own.open();
    if (own.isEmpty())
        return Saved::Missing;
    // The pair is looked at whenever it changes, so a move to another category
    // cannot make a second identical pair.
    const bool same = jet::sameKey(name, own.fieldByName(QStringLiteral("活动名称")).asString()) &&
                      jet::sameKey(f.category.trimmed(), own.fieldByName(QStringLiteral("活动类型")).asString());
    if (!same && pairTaken(conn, name, f.category, id))
        return Saved::Duplicate;
    conn.execute(QStringLiteral("update hdmc set 活动类型=?,活动名称=?,备注=? where id=?"), {f.category, name, f.memo, id});
    t.commit();
    return Saved::Done;
}

int deleteActivities(jet::Connection& conn, const QList<qint64>& ids)
{
    jet::Transaction t(conn);
    int deleted = 0;
    // Each id is its own delete and the counts execute returns are summed, so an id already gone
    // adds nothing to the result.
    for (const qint64 id : ids)
        deleted += conn.execute(QStringLiteral("delete from hdmc where id=?"), {id});
    t.commit();
    return deleted;
}

}  // namespace activities
