/*
 * Builds the zjsz statements and writes behind the income and expenses tab, with no widgets
 * involved. Query text is assembled from query::SqlPart pieces: the period's 日期 condition,
 * optional partner and handler matches, a kind filter and the own-user condition. These are then
 * wrapped in either a grouped-total select or the detail select. Amounts are stored signed: an
 * activity text containing 支出 turns a typed positive amount negative on write and positive again
 * for display. Each add or modify runs checkEntry first, then one jet::Transaction that also
 * inserts an unknown partner into KhGHS.
 */
#include "accounts/money/moneystore.h"

#include "accounts/parties/partystore.h"
#include "db/widths.h"
#include "platform/jet/jet.h"

namespace money {

namespace {

const QString kExpenseWord = QStringLiteral("支出");
const QString kPartnerType = QStringLiteral("3");

// Runs the statement and collects the first column of every row as text, in the statement's order;
// no rows gives an empty list.
QStringList column(jet::Connection& conn, const QString& sql, const QVariantList& params = {})
{
    jet::Dataset q(&conn);
    q.setSql(sql, params);
    q.open();
    QStringList out;
    for (q.first(); !q.eof(); q.next())
        out << q.field(0).asString();
    return out;
}

// With no user it returns an empty part, so callers append it unconditionally; otherwise `lead`
// supplies the joining word, " where" after a bare select or "and" after an existing condition.
query::SqlPart ownRows(const QString& ownUser, const char* lead)
{
    if (ownUser.isEmpty())
        return {};
    return query::SqlPart(QString::fromUtf8(lead) + QStringLiteral(" 经手人=? "), {ownUser});
}

query::SqlPart contains(const QString& column, const QString& text)
{
    // Every typed partner, handler, activity or category match goes through here with
    // Wildcards::Literal, the same mode partnerMatches builds its pattern with.
    return query::contains(column, text, query::Wildcards::Literal);
}

// "a""b" for a column name made of a typed month or year.
QString quotedName(const QString& name)
{
    QString q = name;
    // Doubling each quote keeps the name one identifier: a typed x"y becomes "x""y".
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

}  // namespace

QString activityText(const QString& name, const QString& category)
{
    return name + QLatin1Char('(') + category + QLatin1Char(')');
}

double signedAmount(const QString& activity, double typed)
{
    // The test is a substring anywhere in the text: "房租(支出)" with 100 typed stores -100, while
    // "销售(收入)" with 100 stores 100.
    return activity.trimmed().contains(kExpenseWord) ? -typed : typed;
}

double shownAmount(const QString& activity, double stored)
{
    // The same rule as signedAmount, so an expense stored as -100 shows as 100 and the entry panel
    // round-trips it unchanged.
    return activity.trimmed().contains(kExpenseWord) ? -stored : stored;
}

query::SqlPart listSql(const QString& ownUser)
{
    query::SqlPart q(QStringLiteral("select ID,日期,活动名称,往来单位,金额,经手人,备注 from zjsz  "));
    // With no user there is no where clause, and the order by follows the table name directly.
    q += ownRows(ownUser, " where");
    q += query::SqlPart("  order by id desc,日期 desc ");
    return q;
}

query::SqlPart tableOrderSql(const QString& ownUser)
{
    query::SqlPart q(QStringLiteral("select * from zjsz"));
    q += ownRows(ownUser, " where");
    q += query::SqlPart(" order by ID");
    return q;
}

bool isGrouped(const MoneyQuery& q)
{
    // grouped is ignored for Activity and Category, which always list detail rows.
    return q.grouped && (q.kind == MoneyKind::Income || q.kind == MoneyKind::Expense || q.kind == MoneyKind::Both);
}

QString periodLabel(const query::PeriodFilterSet& period)
{
    // For all time the label is empty, so groupedAmountField gives just 金额.
    return period.kind() == query::PeriodKind::All ? QString() : period.periodWord();
}

QString groupedAmountField(const query::PeriodFilterSet& period)
{
    return periodLabel(period) + QStringLiteral("金额");
}

query::SqlPart querySql(const query::PeriodFilterSet& period, const MoneyQuery& q)
{
    // The parts are appended after "where (1=1)" in the selects below, so each one, this period
    // condition included, has to carry its own leading and.
    query::SqlPart where = period.column(QStringLiteral("日期")).inPeriod;
    if (!q.partner.trimmed().isEmpty())
        where += contains(QStringLiteral("往来单位"), q.partner.trimmed());
    if (!q.handler.trimmed().isEmpty())
        where += contains(QStringLiteral("经手人"), q.handler.trimmed());
    switch (q.kind) {
    case MoneyKind::Income:
        where += query::SqlPart(" and ((活动名称 like '%收入%') or (活动名称  like '%存入%'))");
        break;
    case MoneyKind::Expense:
        where += query::SqlPart(" and 活动名称 like '%支出%' ");
        break;
    case MoneyKind::Both:
        break;
    case MoneyKind::Activity:
        where += contains(QStringLiteral("活动名称"), q.activity.trimmed());
        break;
    // Activity and Category both match the typed text anywhere in the stored name(category) text,
    // so a category can also hit a name that contains it.
    case MoneyKind::Category:
        where += contains(QStringLiteral("活动名称"), q.category.trimmed());
        break;
    }
    // The own-rows condition stands on its own: no typed text reaches past it.
    where += ownRows(q.ownUser, "and");

    if (isGrouped(q)) {
        // The total adds signed amounts, so an expense group sums to a negative figure; the column
        // name is quoted because it is built from the period word.
        query::SqlPart s(QStringLiteral("select 活动名称 ,  decsum(金额)as ") + quotedName(groupedAmountField(period))
                         + QStringLiteral("  from zjsz where (1=1)"));
        s += where;
        s += query::SqlPart(" group by 活动名称 order by 活动名称 collate zh");
        return s;
    }
    query::SqlPart s(QStringLiteral("select ID,日期,活动名称,往来单位,金额,经手人,备注 from zjsz where (1=1)"));
    s += where;
    s += query::SqlPart(" order by id desc,日期 desc ");
    return s;
}

QStringList partnerNames(jet::Connection& conn)
{
    // The party kind is bound as the text "3", the same value addPartner inserts.
    return column(conn, QStringLiteral("select peocode as 往来单位   from khghs where  peotype=? order by peocode collate zh"),
                  {kPartnerType});
}

QStringList partnerMatches(jet::Connection& conn, const QString& text)
{
    return column(conn,
                  QStringLiteral("select peocode as 往来单位   from khghs where  peotype=? and   peocode  like ? escape '\\'"
                                 " order by peocode collate zh"),
                  {kPartnerType, query::containsPattern(text, query::Wildcards::Literal)});
}

QStringList queryPartnerNames(jet::Connection& conn)
{
    // The union adds partner texts already used in zjsz but absent from KhGHS and drops
    // duplicates; order by 1 sorts the merged column.
    return column(conn,
                  QStringLiteral("select peocode as 往来单位   from khghs where  peotype=? union select 往来单位 from zjsz "
                                 "group by 往来单位  order by 1 collate zh"),
                  {kPartnerType});
}

QStringList activityTexts(jet::Connection& conn, bool grouped)
{
    jet::Dataset q(&conn);
    // Grouped collapses repeated name and category pairs and sorts by category then name;
    // otherwise items keep hdmc's id order, duplicates included.
    q.setSql(grouped ? QStringLiteral("select 活动类型,活动名称 from hdmc group by 活动类型,活动名称 "
                                      "order by 活动类型 collate zh,活动名称 collate zh")
                     : QStringLiteral("select 活动类型,活动名称 from hdmc order by id"));
    q.open();
    QStringList out;
    for (q.first(); !q.eof(); q.next())
        out << activityText(q.fieldByName(QStringLiteral("活动名称")).asString(),
                            q.fieldByName(QStringLiteral("活动类型")).asString());
    return out;
}

QStringList usedCategories(jet::Connection& conn)
{
    return column(conn, QStringLiteral("select 活动类型 from hdmc group by 活动类型 order by 活动类型 collate zh"));
}

QStringList handlerNames(jet::Connection& conn)
{
    return parties::salesmanItems(conn);
}

Saved checkEntry(const MoneyEntry& e)
{
    // The checks stop at the first failure, so an entry with an empty activity and a bad amount
    // reports EmptyActivity.
    if (e.activity.trimmed().isEmpty())
        return Saved::EmptyActivity;
    if (!e.date.isValid())
        return Saved::NoDate;
    if (!jet::readAmount(e.amount))
        return Saved::BadAmount;
    return Saved::Done;
}

namespace {

QVariantList entryValues(const MoneyEntry& e)
{
    const QString activity = e.activity.trimmed();
    // The values follow the column order of both the insert and the update; value_or(0) is not
    // reached by the callers, which run checkEntry first.
    const QVariantList v = {jet::dateText(e.date), activity, e.partner.trimmed(),
                            signedAmount(activity, jet::readAmount(e.amount).value_or(0)), e.handler.trimmed(),
                            e.memo.trimmed()};
    // What a box let through still has to fit its column.
    const QString table = QStringLiteral("zjsz");
    // A text too long for its column throws here, and the caller's transaction is then never
    // committed.
    db::CheckWidth(table, QStringLiteral("活动名称"), activity);
    db::CheckWidth(table, QStringLiteral("往来单位"), v[2].toString());
    db::CheckWidth(table, QStringLiteral("经手人"), v[4].toString());
    db::CheckWidth(table, QStringLiteral("备注"), v[5].toString());
    return v;
}

// A partner not yet among the kind-3 parties joins them (short name and kind only).
void addPartner(jet::Connection& conn, const QString& typed)
{
    const QString p = typed.trimmed();
    if (p.isEmpty())
        return;
    jet::Dataset q(&conn);
    // The lookup is by exact trimmed short name within kind 3; the same name under another kind
    // does not count.
    q.setSql(QStringLiteral("select PeoId from KhGHS where Peocode=? and Peotype=?"), {p, kPartnerType});
    q.open();
    if (q.isEmpty()) {
        // The book's short name is narrower than the row's partner column.
        db::CheckWidth(QStringLiteral("KhGHS"), QStringLiteral("Peocode"), p);
        conn.execute(QStringLiteral("insert into KhGHS (Peocode,Peotype) values (?,?)"), {p, kPartnerType});
    }
}

}  // namespace

Saved addEntry(jet::Connection& conn, const MoneyEntry& e, qint64* newId)
{
    const Saved check = checkEntry(e);
    if (check != Saved::Done)
        return check;
    jet::Transaction t(conn);
    // The partner goes in first, so lastInsertId below is read after the zjsz insert and gives
    // that row's ID.
    addPartner(conn, e.partner);
    conn.execute(QStringLiteral("insert into zjsz (日期,活动名称,往来单位,金额,经手人,备注) values (?,?,?,?,?,?)"),
                 entryValues(e));
    const qint64 id = conn.lastInsertId();
    t.commit();
    if (newId)
        *newId = id;
    return Saved::Done;
}

Saved modifyEntry(jet::Connection& conn, qint64 id, const MoneyEntry& e)
{
    const Saved check = checkEntry(e);
    if (check != Saved::Done)
        return check;
    jet::Transaction t(conn);
    QVariantList v = entryValues(e);
    v << id;
    // No row touched means no row has that ID; returning before commit leaves nothing written.
    if (conn.execute(QStringLiteral("update zjsz set 日期=?,活动名称=?,往来单位=?,金额=?,经手人=?,备注=? where ID=?"), v)
        == 0)
        return Saved::Missing;
    // The partner is added only once the row is known to exist.
    addPartner(conn, e.partner);
    t.commit();
    return Saved::Done;
}

int deleteEntries(jet::Connection& conn, const QList<qint64>& ids)
{
    jet::Transaction t(conn);
    int deleted = 0;
    // Each execute adds its row count: an ID already gone, or repeated in `ids`, adds 0, so the
    // result can be below ids.size(); an empty list returns 0.
    for (const qint64 id : ids)
        deleted += conn.execute(QStringLiteral("delete from zjsz where ID=?"), {id});
    t.commit();
    return deleted;
}

}  // namespace money
