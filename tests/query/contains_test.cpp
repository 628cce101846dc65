// The "column contains text" filter: which rows a typed text finds, with its
// % and _ kept as wildcards or taken as plain text.
#include "query/sqlpart.h"

#include "tests/common/shopdb_fixture.h"

namespace {

using query::Wildcards;

// Fills table t with values built to catch %, _ and backslash, each one next to a lookalike, plus
// one NULL.
class Contains : public ShopDbTest {
protected:
    void SetUp() override
    {
        ShopDbTest::SetUp();
        db().execute(QStringLiteral("create table t (v TEXT)"));
        for (const char* v : {"5%折", "50折", "a_b", "axb", "c\\d", "cd"})
            db().execute(QStringLiteral("insert into t (v) values (?)"), {QString::fromUtf8(v)});
        // The NULL row is never found, not even by the empty text, which lists only the six other
        // values.
        db().execute(QStringLiteral("insert into t (v) values (NULL)"));
    }

    // Returns the found values in insertion order, since the statement sorts by rowid, so they
    // compare directly with the expected lists.
    static QStringList found(const QString& text, Wildcards w)
    {
        const query::SqlPart q =
            query::SqlPart("select v from t where 1=1") + query::contains(QStringLiteral("v"), text, w) +
            query::SqlPart(" order by rowid");
        jet::Dataset d(&db());
        d.setSql(q.sql, q.params);
        d.open();
        QStringList out;
        for (d.first(); !d.eof(); d.next())
            out << d.field(0).asString();
        return out;
    }
};

TEST_F(Contains, TypedWildcardsAreKeptOrPlainAsAsked)
{
    const QStringList everyValue = {"5%折", "50折", "a_b", "axb", "c\\d", "cd"};
    const struct {
        const char* text;
        QStringList kept;
        QStringList literal;
    } cases[] = {
        {"5%", {"5%折", "50折"}, {"5%折"}},
        {"a_b", {"a_b", "axb"}, {"a_b"}},
        {"%", everyValue, {"5%折"}},
        {"_", everyValue, {"a_b"}},
        {"\\", {"c\\d"}, {"c\\d"}},
        {"c\\d", {"c\\d"}, {"c\\d"}},
        {"", everyValue, everyValue},
        {"折", {"5%折", "50折"}, {"5%折", "50折"}},
        {"AXB", {"axb"}, {"axb"}},
    };
    // Each text runs in both modes. With Kept, "%" and "_" act as wildcards and "%" finds every
    // value; with Literal they find only the value that holds them. "AXB" finds "axb" in both
    // modes, so matching ignores case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(found(QString::fromUtf8(c.text), Wildcards::Kept), c.kept);
        EXPECT_EQ(found(QString::fromUtf8(c.text), Wildcards::Literal), c.literal);
    }
}

}  // namespace
