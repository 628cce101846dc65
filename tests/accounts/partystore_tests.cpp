// The party writes and statements without any window.
#include <gtest/gtest.h>

#include "accounts/parties/partystore.h"
#include "tests/common/shopdb_fixture.h"

using parties::Saved;

namespace {

// Each test runs on a shop database from ShopDbTest. The helpers read KhGHS with their own
// statements instead of going through the store, so the checks see what the store functions really
// wrote.
class PartyStore : public ShopDbTest {
protected:
    // Adds a party of the given kind with only the name and salesman filled in, and expects
    // Saved::Done, naming the party if it fails. It returns the id that addParty wrote through its
    // out-pointer, or the initial 0 if none was written.
    qint64 add(int type, const QString& name, const QString& salesman = {})
    {
        parties::PartyFields f;
        f.name = name;
        f.salesman = salesman;
        qint64 id = 0;
        EXPECT_EQ(parties::addParty(db(), type, f, &id), Saved::Done) << name.toStdString();
        return id;
    }

    // Counts the rows of one kind with exactly this name. Binary collation makes the match
    // case-sensitive, so "Ann" and "ANN" are counted apart.
    int count(const QString& name, int type)
    {
        jet::Dataset q(&db());
        q.setSql(QStringLiteral("select peoid from KhGHS where Peocode=? collate binary and Peotype=?"),
                 {name, QString::number(type)});
        q.open();
        return q.recordCount();
    }

    // Reads one column of the row with this id as text. Selecting every column lets any column
    // name be asked for.
    QString column(qint64 id, const QString& col)
    {
        jet::Dataset q(&db());
        q.setSql(QStringLiteral("select * from KhGHS where PeoId=?"), {id});
        q.open();
        return q.fieldByName(col).asString();
    }

    // Short names the list statement gives, in its order.
    QStringList listed(int type, const QString& own, const QString& text)
    {
        // The kind's word names the statement's columns; the short-name column is that word
        // followed by 简称.
        const QString word = parties::wordOfType(type);
        const query::SqlPart q = parties::listSql(word, type, own, text);
        jet::Dataset ds(&db());
        ds.setSql(q.sql, q.params);
        ds.open();
        QStringList out;
        // Collects the short names row by row, so the returned order is the order the statement
        // sorts in.
        for (int r = 0; r < ds.recordCount(); ++r)
            out << ds.text(r, ds.fieldIndex(word + QStringLiteral("简称")));
        return out;
    }
};

// One add attempt and the outcome expected when customer "Ann" is already stored; kAddCases runs
// in order against the same table.
struct AddCase {
    int type;
    const char* name;
    Saved expected;
};

// With customer "Ann" in the book.
const AddCase kAddCases[] = {
    {parties::kCustomer, "Ann", Saved::Duplicate},
    {parties::kCustomer, "ANN", Saved::Duplicate},
    {parties::kCustomer, "  ann ", Saved::Duplicate},
    {parties::kSupplier, "Ann", Saved::Done},
    {parties::kPartner, "ann", Saved::Done},
    {parties::kCustomer, "", Saved::EmptyName},
    {parties::kSupplier, "   ", Saved::EmptyName},
    {parties::kCustomer, "Anne", Saved::Done},
};

TEST_F(PartyStore, AddRefusesEmptyAndDuplicateNamesPerKindWithoutCase)
{
    // Seeded before the cases so every duplicate row has a name to clash with.
    add(parties::kCustomer, QStringLiteral("Ann"));
    for (const AddCase& c : kAddCases) {
        const QString name = QString::fromUtf8(c.name);
        SCOPED_TRACE(std::to_string(c.type) + " '" + c.name + "'");
        // Counted under the trimmed name because the row is stored trimmed; the check after the
        // add expects this count to rise by exactly one.
        const int before = count(name.trimmed(), c.type);
        parties::PartyFields f;
        f.name = name;
        // Stored as "123" further down, so every field is trimmed, not just the name.
        f.tel = QStringLiteral(" 123 ");
        qint64 id = 0;
        // ASSERT stops at the first wrong outcome, because the later checks and the final count
        // build on the rows of earlier cases.
        ASSERT_EQ(parties::addParty(db(), c.type, f, &id), c.expected);
        if (c.expected == Saved::Done) {
            EXPECT_EQ(count(name.trimmed(), c.type), before + 1);
            EXPECT_EQ(column(id, QStringLiteral("Peotype")), QString::number(c.type));
            EXPECT_EQ(column(id, QStringLiteral("PeoTel")), QStringLiteral("123"));
            EXPECT_EQ(column(id, QStringLiteral("PeoDXTX")), QStringLiteral("0"));
        }
    }
    // Four rows: the seeded "Ann" plus the three Done cases (supplier "Ann", partner "ann",
    // customer "Anne"). Refused adds write nothing.
    jet::Dataset all(&db());
    all.setSql(QStringLiteral("select * from KhGHS"));
    all.open();
    EXPECT_EQ(all.recordCount(), 4);  // Ann, the supplier, the partner, Anne
}

// row is the key into the test's ids map for the record to be modified.
struct ModifyCase {
    const char* row;  // which row is written
    const char* name;
    Saved expected;
};

TEST_F(PartyStore, ModifyWritesTheChosenRowAndTestsOtherRowsOfTheKind)
{
    const qint64 ann = add(parties::kCustomer, QStringLiteral("Ann"));
    const qint64 bob = add(parties::kCustomer, QStringLiteral("Bob"));
    const qint64 supplier = add(parties::kSupplier, QStringLiteral("Cid"));
    const std::map<std::string, qint64> ids = {{"ann", ann}, {"bob", bob}, {"cid", supplier}};
    // The cases change the table in order. "ann" ends as "ANN" and the supplier ends as "Bob",
    // which the checks after the loop depend on.
    const ModifyCase cases[] = {
        {"bob", "ann", Saved::Duplicate},  // another customer's name, in another case
        {"bob", "", Saved::EmptyName},
        {"bob", "Bob", Saved::Done},       // unchanged
        {"ann", "ANN", Saved::Done},       // its own name in another case
        {"cid", "Bob", Saved::Done},       // a customer's name for a supplier
        {"bob", "Cid", Saved::Done},       // a supplier's name for a customer
    };
    for (const ModifyCase& c : cases) {
        SCOPED_TRACE(std::string(c.row) + " -> '" + c.name + "'");
        const qint64 id = ids.at(c.row);
        // Only the "cid" row is a supplier; the other two rows are customers.
        const int type = id == supplier ? parties::kSupplier : parties::kCustomer;
        // Captured before the write so a refused modify can be shown to leave the old name in
        // place.
        const QString before = column(id, QStringLiteral("Peocode"));
        parties::PartyFields f;
        f.name = QString::fromUtf8(c.name);
        f.memo = QStringLiteral("改过");
        ASSERT_EQ(parties::modifyParty(db(), id, type, f), c.expected);
        // A Done write stores the new name and the memo together; a refused write stores neither
        // of them.
        EXPECT_EQ(column(id, QStringLiteral("Peocode")), c.expected == Saved::Done ? f.name : before);
        EXPECT_EQ(column(id, QStringLiteral("PeoMemo")) == QStringLiteral("改过"), c.expected == Saved::Done);
    }
    // The other rows kept their names.
    EXPECT_EQ(column(ann, QStringLiteral("Peocode")), QStringLiteral("ANN"));
    EXPECT_EQ(column(supplier, QStringLiteral("Peocode")), QStringLiteral("Bob"));

    parties::PartyFields f;
    f.name = QStringLiteral("Gone");
    // 9999 was never added, so modifying it yields Missing rather than Done.
    EXPECT_EQ(parties::modifyParty(db(), 9999, parties::kCustomer, f), Saved::Missing);
}

TEST_F(PartyStore, DeleteCountsOnlyRowsThatWent)
{
    const qint64 a = add(parties::kCustomer, QStringLiteral("A"));
    const qint64 b = add(parties::kCustomer, QStringLiteral("B"));
    add(parties::kCustomer, QStringLiteral("C"));
    // 9999 has no row, so only a and b count: 2, not 3.
    EXPECT_EQ(parties::deleteParties(db(), {a, b, 9999}), 2);
    // a is already gone, so deleting it again counts 0.
    EXPECT_EQ(parties::deleteParties(db(), {a}), 0);
    EXPECT_EQ(listed(parties::kCustomer, {}, {}), QStringList{QStringLiteral("C")});
}

// Apostrophes in names and addresses must reach the database as data in add, the duplicate test,
// the list search and modify.
TEST_F(PartyStore, QuotesAreDataInEveryStatement)
{
    parties::PartyFields f;
    f.name = QStringLiteral("O'Neil");
    f.address = QStringLiteral("1 King's Road");
    qint64 id = 0;
    ASSERT_EQ(parties::addParty(db(), parties::kCustomer, f, &id), Saved::Done);
    // The second add uses the overload without an id pointer; the duplicate test still matches the
    // quoted name.
    EXPECT_EQ(parties::addParty(db(), parties::kCustomer, f), Saved::Duplicate);
    EXPECT_TRUE(parties::nameTaken(db(), QStringLiteral("o'neil"), parties::kCustomer));
    EXPECT_EQ(listed(parties::kCustomer, {}, QStringLiteral("O'Neil")), QStringList{QStringLiteral("O'Neil")});
    // Found through the address, with the search ignoring case ("king's" against "King's").
    EXPECT_EQ(listed(parties::kCustomer, {}, QStringLiteral("king's")), QStringList{QStringLiteral("O'Neil")});
    f.name = QStringLiteral("O'Neil's");
    EXPECT_EQ(parties::modifyParty(db(), id, parties::kCustomer, f), Saved::Done);
    EXPECT_EQ(column(id, QStringLiteral("Peocode")), QStringLiteral("O'Neil's"));
}

TEST_F(PartyStore, SearchFindsPlainTextInAnyColumnWithinKindAndOwnParties)
{
    parties::PartyFields f;
    f.name = QStringLiteral("甲");
    f.salesman = QStringLiteral("张三");
    f.qq = QStringLiteral("88%12");
    ASSERT_EQ(parties::addParty(db(), parties::kCustomer, f), Saved::Done);
    f.name = QStringLiteral("乙");
    f.salesman = QStringLiteral("李四");
    f.qq = QStringLiteral("88512");
    ASSERT_EQ(parties::addParty(db(), parties::kCustomer, f), Saved::Done);
    f.name = QStringLiteral("丙");
    ASSERT_EQ(parties::addParty(db(), parties::kSupplier, f), Saved::Done);

    // Newest first, one kind only.
    EXPECT_EQ(listed(parties::kCustomer, {}, {}), (QStringList{QStringLiteral("乙"), QStringLiteral("甲")}));
    // Only 乙's qq "88512" contains "885"; 甲's "88%12" does not.
    EXPECT_EQ(listed(parties::kCustomer, {}, QStringLiteral("885")), QStringList{QStringLiteral("乙")});
    // % and _ match only themselves.
    EXPECT_EQ(listed(parties::kCustomer, {}, QStringLiteral("8%1")), QStringList{QStringLiteral("甲")});
    // Read as LIKE wildcards, "8_1" would match both qq values ("8%1" and "851"); the empty result
    // shows it is matched as plain text.
    EXPECT_EQ(listed(parties::kCustomer, {}, QStringLiteral("8_1")), QStringList{});
    // A user held to his own parties sees them only, whatever the search text.
    EXPECT_EQ(listed(parties::kCustomer, QStringLiteral("张三"), {}), QStringList{QStringLiteral("甲")});
    // Text shaped like a condition only searches for itself and cannot widen the list past the own
    // filter.
    EXPECT_EQ(listed(parties::kCustomer, QStringLiteral("张三"), QStringLiteral("') or ('1'='1")), QStringList{});
    EXPECT_EQ(listed(parties::kCustomer, QStringLiteral("张三"), QStringLiteral("_")), QStringList{});
    EXPECT_EQ(listed(parties::kCustomer, QStringLiteral("张三"), QStringLiteral("%12")), QStringList{QStringLiteral("甲")});
}

TEST(PartyKinds, WordsTypesAndLayoutFiles)
{
    EXPECT_EQ(parties::typeOfWord(QString(), 3), parties::kCustomer);
    EXPECT_EQ(parties::typeOfWord(QStringLiteral("供货商"), 1), parties::kSupplier);
    EXPECT_EQ(parties::typeOfWord(QStringLiteral("往来单位"), 1), parties::kPartner);
    EXPECT_EQ(parties::typeOfWord(QStringLiteral("别的"), 2), 2);
    EXPECT_EQ(parties::layoutFileOfWord(QStringLiteral("客户")), QStringLiteral("khcolumn.ini"));
    EXPECT_EQ(parties::layoutFileOfWord(QStringLiteral("供货商")), QStringLiteral("ghscolumn.ini"));
    EXPECT_EQ(parties::layoutFileOfWord(QStringLiteral("往来单位")), QStringLiteral("wldwcolumn.ini"));
}

}  // namespace
