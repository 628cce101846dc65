// The commission statement on a real shop database: the five bases, Jet's
// rounding, negative bases, repayments of both kinds and outside the period,
// idle sellers, the empty name, the periods, and the rate's parsing.
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>

#include "query/commissionsql.h"
#include "tests/accounts/commission_fixture.h"

using query::PeriodControls;
using query::PeriodFilterSet;
using namespace query::commission;

namespace {

// Column positions in the statement's result, in field order; Commission is the eighth, so every
// row has eight values.
enum Col { Emp, EmpName, Qty, Amount, Paid, Profit, Repaid, Commission };

// Holds the field names and all cell values copied out of the dataset, so the checks read plain
// values after the dataset is gone.
struct Result {
    QStringList fields;
    std::vector<QVariantList> rows;

    // Returns the employee column of each row in result order, which is what the ordering checks
    // compare.
    QStringList names() const
    {
        QStringList out;
        for (const QVariantList& r : rows)
            out << r[Emp].toString();
        return out;
    }
    // Finds a row by a linear search on the employee column. The first match wins.
    const QVariantList& of(const QString& name) const
    {
        for (const QVariantList& r : rows)
            if (r[Emp].toString() == name)
                return r;
        // A missing employee is a non-fatal failure, so the test goes on to report the remaining
        // checks.
        ADD_FAILURE() << "no row for " << name.toStdString();
        // The static row of eight null values outlives the call and keeps every Col index in
        // range. The caller's figure checks then run against nulls.
        static const QVariantList none(8);
        return none;
    }
};

// The default period for run(): the month kind, with month 6 of 2014.
PeriodFilterSet june()
{
    PeriodControls c;
    c.periodText = QStringLiteral("6");
    c.yearText = QStringLiteral("2014");
    // The year kind reads periodText as the year (see the year case further down); the month kind
    // reads both texts.
    return PeriodFilterSet(int(query::PeriodKind::Month), c);
}

// Inside this class the unqualified name CommissionSql means the fixture itself. That is why run()
// spells out query::commission::CommissionSql.
class CommissionSql : public CommissionShop {
protected:
    // Builds the statement for one base, rate and period. It runs the statement on the fixture's
    // database and copies every cell, row by row and column by column.
    static Result run(Base base, double rate = 0.05, const PeriodFilterSet& period = june())
    {
        const query::SqlPart q = query::commission::CommissionSql(base, rate, period);
        jet::Dataset ds(&db());
        // The statement's values travel as bound parameters beside the SQL text, not inside it.
        ds.setSql(q.sql, q.params);
        ds.open();
        Result out{ds.fieldNames(), {}};
        for (int r = 0; r < ds.recordCount(); ++r) {
            QVariantList row;
            for (int c = 0; c < ds.fieldCount(); ++c)
                row << ds.value(r, c);
            out.rows.push_back(row);
        }
        return out;
    }
};

// A figure that is expected to be NULL when empty.
void expectFigure(const QVariant& v, std::optional<double> expected, const std::string& what)
{
    // An empty optional means the figure must be NULL, not 0. This is how an employee without a
    // base is told apart from one whose base is zero.
    if (!expected) {
        EXPECT_TRUE(v.isNull()) << what << " = " << v.toString().toStdString();
        return;
    }
    // The ASSERT only leaves this helper, so a caller's loop goes on to the next figure.
    ASSERT_FALSE(v.isNull()) << what;
    // The figures come back as doubles, so they are compared within 1e-9 rather than exactly.
    EXPECT_NEAR(v.toDouble(), *expected, 1e-9) << what;
}

TEST_F(CommissionSql, FiveBasesAtFivePercentRoundedAsJetRounds)
{
    juneShop();
    using F = std::optional<double>;
    const F none;
    const QStringList people = {QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王五"),
                                QStringLiteral("孙七"), QStringLiteral("赵六")};
    struct Case {
        Base base;
        F expected[5];  // in the order of `people`
    };
    // 李四's return makes a negative base; 王五's profit 2.0005 * 0.05 = 0.100025
    // is a half and goes to the even 0.10002; 孙七 and 赵六 have no base.
    const Case cases[] = {
        {Base::SalesAmount, {1.6, -0.5, 0.1, none, none}},
        {Base::PaidAmount, {1.35, -0.5, 0.0, none, none}},
        {Base::Profit, {0.7, -0.2, 0.10002, none, none}},
        {Base::Quantity, {0.15, -0.05, 0.05, none, none}},
        {Base::Repayments, {5.0, none, none, none, 4.0}},
    };
    // Each expectation is the base times 0.05. For 张三: quantity 3 gives 0.15, amount 32 gives 1.6,
    // paid 27 gives 1.35, profit 14 gives 0.7 and repayments 100 give 5.0. 李四's -10 gives -0.5 and
    // 赵六's 80 repaid gives 4.0.
    for (const Case& c : cases) {
        const Result r = run(c.base);
        // All five employees are listed for every base, including those whose commission is NULL.
        ASSERT_EQ(r.rows.size(), 5u) << int(c.base);
        for (int i = 0; i < people.size(); ++i)
            expectFigure(r.of(people[i])[Commission], c.expected[i],
                         "base " + std::to_string(int(c.base)) + " " + people[i].toStdString());
    }
}

TEST_F(CommissionSql, ColumnsFiguresAndOrder)
{
    juneShop();
    // The columns and figures are checked under the sales-amount base.
    const Result r = run(Base::SalesAmount);
    EXPECT_EQ(r.fields, (QStringList{QStringLiteral("员工"), QStringLiteral("员工名"), QStringLiteral("销售数量合计"),
                                     QStringLiteral("销售金额合计"), QStringLiteral("已付金额合计"),
                                     QStringLiteral("员工利润"), QStringLiteral("还款金额"), QStringLiteral("提成金额")}));
    // By the employee, descending in pinyin order.
    EXPECT_EQ(r.names(), (QStringList{QStringLiteral("赵六"), QStringLiteral("张三"), QStringLiteral("王五"),
                                      QStringLiteral("孙七"), QStringLiteral("李四")}));

    const QVariantList& zhang = r.of(QStringLiteral("张三"));
    EXPECT_EQ(zhang[EmpName].toString(), QStringLiteral("张三丰"));
    expectFigure(zhang[Qty], 3, "qty");
    expectFigure(zhang[Amount], 32, "amount");
    expectFigure(zhang[Paid], 27, "paid");
    expectFigure(zhang[Profit], 14, "profit");  // (20 - 2*6) + (12 - 6)
    expectFigure(zhang[Repaid], 100, "repaid");

    // A return: every figure negative, the cost of the period taken back.
    const QVariantList& li = r.of(QStringLiteral("李四"));
    // isEmpty holds for both a null and an empty name, so either form passes.
    EXPECT_TRUE(li[EmpName].toString().isEmpty());
    expectFigure(li[Qty], -1, "qty");
    expectFigure(li[Amount], -10, "amount");
    expectFigure(li[Profit], -4, "profit");

    // Never bought: cost 0. The amount 2.0005 rounds to 3 decimals, half to even.
    const QVariantList& wang = r.of(QStringLiteral("王五"));
    expectFigure(wang[Amount], 2.0, "amount");
    expectFigure(wang[Paid], 0.0, "paid");
    // The profit keeps 2.0005 while the amount shows 2.0, so the profit is not rounded as the
    // amount is.
    expectFigure(wang[Profit], 2.0005, "profit");
}

TEST_F(CommissionSql, RepaymentsOnlyBothKindsAndOnlyThoseOfThePeriod)
{
    juneShop();
    const Result r = run(Base::Repayments);
    // 赵六 only handled repayments. His sales figures are therefore NULL, not zero.
    const QVariantList& zhao = r.of(QStringLiteral("赵六"));
    for (int col : {Qty, Amount, Paid, Profit})
        EXPECT_TRUE(zhao[col].isNull()) << col;
    expectFigure(zhao[Repaid], 80, "a customer's 50 and a supplier's 30");
    expectFigure(zhao[Commission], 4, "commission");
    // July's 999 is outside June.
    expectFigure(r.of(QStringLiteral("张三"))[Repaid], 100, "June only");
    // A default PeriodFilterSet is all time: June's 100 plus July's 999 gives 1099.
    expectFigure(run(Base::Repayments, 0.05, PeriodFilterSet())
                     .of(QStringLiteral("张三"))[Repaid],
                 1099, "all time");
}

TEST_F(CommissionSql, AnIdleSellerIsListedWithEmptyFigures)
{
    juneShop();
    // The loop turns every integer below kBaseCount into a Base, so the bases must be numbered
    // from 0 without gaps.
    for (int b = 0; b < kBaseCount; ++b) {
        const QVariantList& sun = run(Base(b)).of(QStringLiteral("孙七"));
        for (int col : {Qty, Amount, Paid, Profit, Repaid, Commission})
            EXPECT_TRUE(sun[col].isNull()) << "base " << b << " column " << col;
    }
}

// This test builds its own data without juneShop().
TEST_F(CommissionSql, NullAndEmptySellersAndHandlersAreOneEmptyName)
{
    // Ten units bought for 60 set the unit cost at 6. The three units sold below therefore cost
    // 18.
    buy(QStringLiteral("A1"), 10, 60, QStringLiteral("2014-06-01"));
    sell(QStringLiteral("A1"), 1, 10, 10, QStringLiteral("2014-06-02"), QVariant());
    // A NULL seller and an empty seller fold into one row: quantity 1+2=3, amount 10+30=40, paid
    // 10+20=30.
    sell(QStringLiteral("A1"), 2, 30, 20, QStringLiteral("2014-06-03"), QString(""));
    sell(QStringLiteral("A1"), 1, 8, 8, QStringLiteral("2014-06-04"), QStringLiteral("张三"));
    repay(QVariant(), 5, QStringLiteral("2014-06-05"), QStringLiteral("客户还款"));
    // The two repayments, one with a NULL handler and one with an empty handler, add up to 5+7=12
    // on the same empty-name row.
    repay(QString(""), 7, QStringLiteral("2014-06-06"), QStringLiteral("客户还款"));
    const Result r = run(Base::SalesAmount);
    // The empty name sorts after 张三 in the descending order. QString() also compares equal to the
    // empty string that toString() gives.
    EXPECT_EQ(r.names(), (QStringList{QStringLiteral("张三"), QString()}));
    const QVariantList& empty = r.of(QString());
    expectFigure(empty[Qty], 3, "qty");
    expectFigure(empty[Amount], 40, "amount");
    expectFigure(empty[Paid], 30, "paid");
    expectFigure(empty[Profit], 40 - 3 * 6, "profit");
    expectFigure(empty[Repaid], 12, "repaid");
    // The commission is 40 * 0.05 = 2 on the sales-amount base.
    expectFigure(empty[Commission], 2, "commission");
}

// Kinds 0 to 4 are day, month, year, range and all time. Each case checks 张三's sales amount and
// his repayments.
TEST_F(CommissionSql, SalesAndRepaymentsFollowEveryKindOfPeriod)
{
    juneShop();
    using F = std::optional<double>;
    struct Case {
        int kind;
        PeriodControls controls;
        F amount;  // 张三's 销售金额合计
        F repaid;  // and 还款金额
    };
    PeriodControls day;
    day.day = QDate(2014, 6, 3);
    // The year kind takes its year from periodText; yearText stays empty.
    PeriodControls year;
    year.periodText = QStringLiteral("2014");
    PeriodControls range;
    range.from = QDate(2014, 6, 10);
    range.to = QDate(2014, 7, 2);
    PeriodControls july;
    july.periodText = QStringLiteral("7");
    july.yearText = QStringLiteral("2014");
    // 张三 sold 20 on 3 June and 12 later in June; he was repaid 100 in June and 999 in July. The
    // range case shows amount 12 and repaid 1099, so only the 12 sale falls between 10 June and 2
    // July, but both repayments do.
    const Case cases[] = {
        {0, day, 20, F()},
        {1, july, F(), 999},
        {2, year, 32, 1099},
        {3, range, 12, 1099},
        {4, {}, 32, 1099},
    };
    for (const Case& c : cases) {
        // The rate is fixed at 0.05 because only the amount and repaid columns are checked here.
        const Result r = run(Base::SalesAmount, 0.05, PeriodFilterSet(c.kind, c.controls));
        const QVariantList& zhang = r.of(QStringLiteral("张三"));
        expectFigure(zhang[Amount], c.amount, "amount, kind " + std::to_string(c.kind));
        expectFigure(zhang[Repaid], c.repaid, "repaid, kind " + std::to_string(c.kind));
        // The employee set is all time, whatever the period.
        EXPECT_EQ(r.rows.size(), 5u) << c.kind;
    }
}

}  // namespace
