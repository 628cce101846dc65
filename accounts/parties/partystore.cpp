/*
 * Maps between kind words, type numbers and layout files, and builds the list statement, with an
 * optional search and an optional owner filter. addParty and modifyParty validate the name and
 * check for duplicates inside a transaction before writing the fifteen columns. They return a
 * Saved result instead of throwing for an empty name, a duplicate or a missing row. deleteParties
 * removes a set of ids in one transaction. Every statement binds its values as parameters, and the
 * type is always bound as text.
 */
#include "accounts/parties/partystore.h"

#include <QStringList>
#include <QVariantList>

#include "db/widths.h"
#include "platform/jet/jet.h"
#include "shop/context.h"

namespace parties {

namespace {

// These three words are the values of curpeokind on the page and are also the keys of the mapping
// functions below.
const QString kCustomerWord = QStringLiteral("客户");
const QString kSupplierWord = QStringLiteral("供货商");
const QString kPartnerWord = QStringLiteral("往来单位");

// KhGHS columns written from the fields, in the order of values().
const char* const kColumns[] = {"Peocode", "PeoContPeoname", "PeoCompanyname", "PeoTel",      "Peomobil",
                                "PeoEmail", "Peofax",        "PeoAddr",        "Peopostcode", "Peosex",
                                "Peojob",   "PeoQQ",         "Peowww",         "Peoywy",      "PeoMemo"};

// Trims each field and keeps the order of kColumns, so values and columns line up one to one: name
// goes to Peocode and salesman to Peoywy.
QVariantList values(const PartyFields& f)
{
    QVariantList v;
    for (const QString* s : {&f.name, &f.contact, &f.company, &f.tel, &f.mobile, &f.email, &f.fax, &f.address,
                             &f.postcode, &f.sex, &f.job, &f.qq, &f.www, &f.salesman, &f.memo})
        v << s->trimmed();
    return v;
}

// The type is bound as a decimal string; for example, 2 becomes "2".
QString typeText(int type)
{
    return QString::number(type);
}

// What a box let through still has to fit its column.
void checkWidths(const QVariantList& v)
{
    // Pairs kColumns[i] with v[i]; only the first fifteen values are checked, so an appended type
    // or id is never checked.
    for (size_t i = 0; i < std::size(kColumns); ++i)
        db::CheckWidth(QStringLiteral("KhGHS"), QString::fromLatin1(kColumns[i]), v[qsizetype(i)].toString());
}

// The search looks in these columns, in this order.
const char* const kSearchColumns[] = {"Peocode", "PeoTel",         "Peomobil",       "PeoEmail", "Peosex",
                                      "Peojob",  "Peofax",         "PeoQQ",          "PeoContPeoname",
                                      "PeoCompanyname", "PeoAddr", "Peopostcode",    "Peowww",   "Peoywy",
                                      "PeoMemo"};

}  // namespace

// An empty word counts as customer, and an unknown word returns current unchanged.
int typeOfWord(const QString& word, int current)
{
    if (word.isEmpty() || word == kCustomerWord)
        return kCustomer;
    if (word == kSupplierWord)
        return kSupplier;
    if (word == kPartnerWord)
        return kPartner;
    return current;
}

// Any type other than supplier or partner maps back to the customer word.
QString wordOfType(int type)
{
    switch (type) {
    case kSupplier:
        return kSupplierWord;
    case kPartner:
        return kPartnerWord;
    default:
        return kCustomerWord;
    }
}

// Any word other than supplier or partner, including an empty one, uses the customer layout file.
QString layoutFileOfWord(const QString& word)
{
    if (word == kSupplierWord)
        return QStringLiteral("ghscolumn.ini");
    if (word == kPartnerWord)
        return QStringLiteral("wldwcolumn.ini");
    return QStringLiteral("khcolumn.ini");
}

QStringList jobItems()
{
    return {QStringLiteral("负责人"), QStringLiteral("总经理"), QStringLiteral("总裁"), QStringLiteral("书记"),
            QStringLiteral("局长"),   QStringLiteral("处长"),   QStringLiteral("主任"), QStringLiteral("项目经理"),
            QStringLiteral("文员"),   QStringLiteral("参谋"),   QStringLiteral("其他")};
}

QStringList sexItems()
{
    return {QStringLiteral("男"), QStringLiteral("女"), QStringLiteral("未知")};
}

QStringList salesmanItems(jet::Connection& conn)
{
    return EmployeeNames(conn);
}

query::SqlPart listSql(const QString& word, int type, const QString& ownUser, const QString& text)
{
    // The word is one of the three kinds, never typed text.
    query::SqlPart q(QStringLiteral("select peoid,Peocode as ") + word + QStringLiteral("简称 ,") +
                         QStringLiteral(" PeoContPeoname as 主联系人,PeoCompanyname as 公司名 ,"
                                        " PeoTel as 联系电话,Peomobil as 手机, PeoEmail as 电子邮箱, "
                                        " Peofax as 传真,PeoAddr as 通讯地址 , Peopostcode as 邮编,"
                                        " Peosex as 性别,Peojob as 职务,PeoQQ as QQMSN,Peowww as 网址,"
                                        " Peoywy as 业务员, PeoMemo as 备注,peotype from KhGHS where Peotype=? "),
                     {typeText(type)});
    if (!text.isEmpty()) {
        QStringList likes;
        QVariantList patterns;
        // One pattern is bound fifteen times, once per column, and the columns are joined with or.
        // Each like uses backslash as its escape character.
        const QString pattern = query::containsPattern(text, query::Wildcards::Literal);
        for (const char* column : kSearchColumns) {
            likes << QString::fromLatin1(column) + QStringLiteral(" like ? escape '\\'");
            patterns << pattern;
        }
        q += query::SqlPart(QStringLiteral(" and (") + likes.join(QStringLiteral(" or ")) + QStringLiteral(") "),
                            patterns);
    }
    if (!ownUser.isEmpty())
        q += query::SqlPart(QStringLiteral(" and Peoywy=? "), {ownUser});
    // Newest rows come first, since peoid descending is the final order.
    q += query::SqlPart(" order by peoid desc ");
    return q;
}

// except leaves out the row being modified; addParty calls without it and takes the declared
// default.
bool nameTaken(jet::Connection& conn, const QString& name, int type, qint64 except)
{
    jet::Dataset q(&conn);
    // Peocode compares without case (the column's collation), as the short
    // names always did.
    q.setSql(QStringLiteral("select peocode from khghs where peocode=? and peotype=? and peoid<>?"),
             {name, typeText(type), except});
    q.open();
    return !q.isEmpty();
}

Saved addParty(jet::Connection& conn, int type, const PartyFields& fields, qint64* newId)
{
    const QString name = fields.name.trimmed();
    // An empty trimmed name returns before any transaction or query.
    if (name.isEmpty())
        return Saved::EmptyName;
    jet::Transaction t(conn);
    // The check and the insert run in the same transaction; on Duplicate the function returns
    // without commit.
    if (nameTaken(conn, name, type))
        return Saved::Duplicate;
    QStringList columns;
    QStringList marks;
    for (const char* c : kColumns) {
        columns << QString::fromLatin1(c);
        marks << QStringLiteral("?");
    }
    QVariantList v = values(fields);
    // The widths are checked before the type is appended, so the values line up with kColumns; the
    // final placeholder takes the type.
    checkWidths(v);
    v << typeText(type);
    conn.execute(QStringLiteral("insert into KhGHS (%1,Peotype) values (%2,?)")
                     .arg(columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                 v);
    const qint64 id = conn.lastInsertId();
    t.commit();
    // newId is optional; when given, it receives the id the connection reports after the insert.
    if (newId)
        *newId = id;
    return Saved::Done;
}

Saved modifyParty(jet::Connection& conn, qint64 id, int type, const PartyFields& fields)
{
    const QString name = fields.name.trimmed();
    if (name.isEmpty())
        return Saved::EmptyName;
    jet::Transaction t(conn);
    jet::Dataset own(&conn);
    own.setSql(QStringLiteral("select peocode from khghs where peoid=?"), {id});
    own.open();
    // Missing is returned when the row was deleted after the list was loaded.
    if (own.isEmpty())
        return Saved::Missing;
    // An unchanged short name is not tested: the row may share it with an
    // older row of the kind.
    if (name != own.fieldByName(QStringLiteral("peocode")).asString() && nameTaken(conn, name, type, id))
        return Saved::Duplicate;
    QStringList sets;
    for (const char* c : kColumns)
        sets << QString::fromLatin1(c) + QStringLiteral("=?");
    QVariantList v = values(fields);
    checkWidths(v);
    // The bind order follows the statement: fifteen values, then Peotype, then the PeoId of the
    // where clause.
    v << typeText(type) << id;
    conn.execute(QStringLiteral("update KhGHS set %1,Peotype=? where PeoId=?").arg(sets.join(QLatin1Char(','))), v);
    t.commit();
    return Saved::Done;
}

int deleteParties(jet::Connection& conn, const QList<qint64>& ids)
{
    jet::Transaction t(conn);
    int deleted = 0;
    for (const qint64 id : ids)
        deleted += conn.execute(QStringLiteral("delete from KhGHS where PeoId=?"), {id});
    t.commit();
    return deleted;
}

}  // namespace parties
