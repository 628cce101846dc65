// Sums a user reads straight from a statement: added as the rows' decimals
// (decsum), row for row the plain sum() form's rows at the values' decimals,
// and a party's debt for the prints, alone or for every party in one pass.
#include <gtest/gtest.h>

#include <cmath>

#include "accounts/money/moneystore.h"
#include "platform/jet/jet.h"
#include "query/commissionsql.h"
#include "query/debtsql.h"
#include "tests/common/shopdb_fixture.h"

namespace debts = query::debts;

namespace {

// A figure a user reads shows no more than the rows' decimals.
bool whole(double x)
{
    return x == jet::jetRound(x, 6);
}

class DecimalSums : public ShopDbTest {
protected:
    // 33 x 2.55 owed by 甲 and to 丙 (a plain sum gives 84.1499999999999), a
    // party spelt in two cases, an empty and a missing party, a return, and
    // the same 33 x 2.55 in the income book.
    void SetUp() override
    {
        ShopDbTest::SetUp();
        db().execute("insert into ypRk (商品大类,商品名称,商品规格,商品编码,入库数量,合计,已付金额,欠款金额,供货商,入库日期) "
                     "values ('类','品','规','A1',100,115,115,0,'丁','2024-01-01')");
        for (int i = 0; i < 33; ++i) {
            ids << sale(QStringLiteral("甲"), 2.55, 0);
            purchase(QStringLiteral("丙"), 2.55);
            db().execute("insert into zjsz (日期,活动名称,金额,经手人) values ('2024-01-05','杂项(其他收入)',2.55,'张三')");
        }
        sale(QStringLiteral("甲"), -1.1, 0);  // a return lowers the debt
        sale(QStringLiteral("甲"), 5, 5);     // paid: owes nothing
        sale(QStringLiteral("abc"), 1.25, 0);
        sale(QStringLiteral("ABC"), 2.5, 0);
        sale(QString(""), 7, 0);
        sale(QVariant(), 9, 0);
    }
    qint64 sale(const QVariant& customer, double total, double paid)
    {
        db().execute("insert into ypck (商品大类,商品名称,商品规格,商品编码,出库数量,出库单价,合计,已付金额,欠款金额,客户,"
                     "出库人,出库日期) values ('类','品','规','A1',1,?,?,?,?,?,'张三','2024-01-03')",
                     {total, total, paid, total - paid, customer});
        return db().lastInsertId();
    }
    static void purchase(const QString& supplier, double total)
    {
        db().execute("insert into ypRk (商品大类,商品名称,商品规格,商品编码,入库数量,合计,已付金额,欠款金额,供货商,入库日期) "
                     "values ('类','品','规','B1',1,?,0,?,?,'2024-01-02')",
                     {total, total, supplier});
    }
    static double debt(const query::SqlPart& q)
    {
        auto ds = open(q);
        EXPECT_EQ(ds->recordCount(), 1);
        return ds->number(0, 0);
    }
    QList<qint64> ids;  // 甲's 33 sales

    // Rows of the statement and of its plain sum() form: the same rows, texts and
    // types, the numbers equal to 1e-9 (relative); every number of the statement
    // free of float residue. Returns whether the plain form showed any residue.
    static bool sameRowsAsPlainSums(const query::SqlPart& q, const char* what)
    {
        SCOPED_TRACE(what);
        EXPECT_TRUE(q.sql.contains(QStringLiteral("decsum(")));
        query::SqlPart plain = q;
        plain.sql.replace(QStringLiteral("decsum("), QStringLiteral("sum("));
        auto got = open(q);
        auto want = open(plain);
        EXPECT_EQ(got->fieldNames(), want->fieldNames());
        EXPECT_EQ(got->recordCount(), want->recordCount());
        bool residue = false;
        for (int r = 0; r < std::min(got->recordCount(), want->recordCount()); ++r)
            for (int c = 0; c < got->fieldCount(); ++c) {
                const QVariant a = got->value(r, c), b = want->value(r, c);
                EXPECT_EQ(a.typeId(), b.typeId()) << "row " << r << " col " << c;
                if (b.typeId() == QMetaType::Double) {
                    EXPECT_NEAR(a.toDouble(), b.toDouble(), 1e-9 * std::max(1.0, std::fabs(b.toDouble())))
                        << "row " << r << " col " << c;
                    EXPECT_TRUE(whole(a.toDouble())) << jet::floatText(a.toDouble()).toStdString();
                    residue = residue || !whole(b.toDouble());
                } else {
                    EXPECT_EQ(a, b) << "row " << r << " col " << c;
                }
            }
        return residue;
    }
};

TEST_F(DecimalSums, StatementsGiveThePlainRowsWithoutFloatResidue)
{
    money::MoneyQuery grouped;
    grouped.grouped = true;
    const struct {
        const char* what;
        query::SqlPart sql;
        bool plainShowsResidue;  // the fixture reaches the fault in this statement
    } cases[] = {
        {"customer debt masters", debts::masterSql(debts::customers()), true},
        {"supplier debt masters", debts::masterSql(debts::suppliers()), true},
        {"customer debt list", debts::partyListSql(debts::customers()), true},
        {"supplier debt list", debts::partyListSql(debts::suppliers()), true},
        {"income grouped by activity", money::querySql(query::PeriodFilterSet(), grouped), true},
        {"commission by profit",
         query::commission::CommissionSql(query::commission::Base::Profit, 0.05, query::PeriodFilterSet()), false},
        {"every customer's debt", debts::partyDebtsSql(debts::customers()), true},
        {"every supplier's debt", debts::partyDebtsSql(debts::suppliers()), true},
        {"one customer's debt", debts::partyDebtSql(debts::customers(), QStringLiteral("甲")), true},
    };
    for (const auto& c : cases) {
        const bool residue = sameRowsAsPlainSums(c.sql, c.what);
        if (c.plainShowsResidue) {
            EXPECT_TRUE(residue) << c.what;
        }
    }
    // The figure of the report: 33 x 2.55 reads 84.15 in the grouped cell.
    auto ds = open(money::querySql(query::PeriodFilterSet(), grouped));
    ASSERT_EQ(ds->recordCount(), 1);
    EXPECT_EQ(ds->text(0, 1), QStringLiteral("84.15"));
}

TEST_F(DecimalSums, APartysDebtAloneAndInTheOnePassAgree)
{
    const QList<qint64> some{ids[0], ids[1]};
    const struct {
        QString party;
        QList<qint64> excluded;
        const char* want;
    } cases[] = {
        {QStringLiteral("甲"), {}, "83.05"},       // 84.15 less the 1.1 returned; the paid row adds nothing
        {QStringLiteral("甲"), some, "77.95"},     // without two printed rows
        {QStringLiteral("甲"), ids, "-1.1"},       // every sale printed: the return is left
        {QStringLiteral("ABC"), {}, "3.75"},       // the column compares without case
        {QStringLiteral("abc"), some, "3.75"},     // another party's rows excluded change nothing
        {QString(""), {}, "7"},                    // an empty party, not the missing one
        {QStringLiteral("无此人"), {}, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.party.toStdString());
        const double alone = debt(debts::partyDebtSql(debts::customers(), c.party, c.excluded));
        EXPECT_EQ(jet::floatText(alone), QString::fromLatin1(c.want));
        // The one pass gives every party the same figure (a party without rows is absent: 0).
        auto all = open(debts::partyDebtsSql(debts::customers(), c.excluded));
        double inPass = 0;
        int found = 0;
        for (int r = 0; r < all->recordCount(); ++r)
            if (all->text(r, 0).compare(c.party, Qt::CaseInsensitive) == 0 && !all->isNull(r, 0)) {
                inPass = all->number(r, 1);
                ++found;
            }
        EXPECT_LE(found, 1);
        EXPECT_EQ(inPass, alone);
    }
    // The statement as the prints run it: the party and the printed ids bound.
    const query::SqlPart q = debts::partyDebtSql(debts::customers(), QStringLiteral("甲"), some);
    EXPECT_EQ(q.sql, QStringLiteral("select iif(decsum(欠款金额) is null,0,decsum(欠款金额)) as 欠款金额 from ypck "
                                    "where 客户=? and id not in(?,?)"));
    EXPECT_EQ(q.params, (QVariantList{QStringLiteral("甲"), some[0], some[1]}));
    // A supplier's: 33 x 2.55 owed to 丙.
    EXPECT_EQ(jet::floatText(debt(debts::partyDebtSql(debts::suppliers(), QStringLiteral("丙")))), QStringLiteral("84.15"));
}

}  // namespace
