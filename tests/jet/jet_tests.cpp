// platform/jet against a real SQLite file in a temporary folder.
#include "platform/jet/jet.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QFile>
#include <QLocale>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

class JetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("shop.db"));
        db.setDatabaseName(path);
        // No test creates shop.db beforehand, so this call must make the file.
        // MissingFileIsNotCreated shows that the plain open() refuses a missing file.
        db.open(true);
    }
    // One value of a query.
    QVariant scalar(const QString& sql, const QVariantList& params = {})
    {
        // A fresh Dataset for each call, so one query's rows never leak into the next. It opens,
        // reads the first cell and goes out of scope.
        jet::Dataset ds(&db);
        ds.setSql(sql, params);
        ds.open();
        // An invalid QVariant comes back both when the query gives no row and when the first cell
        // is NULL. DialectCases relies on the NULL case.
        return ds.isEmpty() ? QVariant() : ds.value(0, 0);
    }
    // Declared before db so that it outlives the connection's file handle.
    QTemporaryDir dir;
    QString path;
    jet::Connection db;
};

// ------------------------------------------------------------------ helpers

TEST(JetHelpers, DatesAreZeroPaddedIso)
{
    // Month and day are padded to two digits, so 3 becomes "03". This keeps the texts sortable as
    // plain strings.
    EXPECT_EQ(jet::dateText(QDate(2014, 3, 5)), "2014-03-05");
    EXPECT_EQ(jet::dateTimeText(QDateTime(QDate(2014, 3, 5), QTime(7, 8, 9))), "2014-03-05 07:08:09");
    EXPECT_EQ(jet::parseDate("2014-03-05"), QDate(2014, 3, 5));
    // A date-time text is also accepted by parseDate, which drops the time part.
    EXPECT_EQ(jet::parseDate("2014-03-05 07:08:09"), QDate(2014, 3, 5));
    // A bare date read as a date-time is taken as midnight.
    EXPECT_EQ(jet::parseDateTime("2014-03-05"), QDateTime(QDate(2014, 3, 5), QTime(0, 0)));
    EXPECT_EQ(jet::parseDateTime("2014-03-05 07:08:09"), QDateTime(QDate(2014, 3, 5), QTime(7, 8, 9)));
    // Each of these must give an invalid QDate: empty text, letters, a day the month lacks, month
    // 13, slash separators and a trailing character.
    for (const char* junk : {"", "abc", "2014-02-30", "2014-13-01", "2014/03/05", "2014-03-05x"})
        EXPECT_FALSE(jet::parseDate(junk).isValid()) << junk;
}

// jetRound(x, n) rounds to n decimals and sends an exact tie to the even digit. A negative n
// rounds left of the point, so 1234.5 at -1 gives 1230. Values typed as a half count as ties:
// 2.675 sits between 2.67 and 2.68 and goes to the even 8, while 1.005 goes to the even 0 and
// gives 1.
TEST(JetHelpers, RoundIsHalfToEven)
{
    struct Case {
        double x;
        int n;
        double want;
    };
    const Case cases[] = {
        {2.5, 0, 2},     {3.5, 0, 4},      {-2.5, 0, -2},     {0.125, 2, 0.12}, {0.375, 2, 0.38},
        {1.005, 2, 1},   {2.675, 2, 2.68}, {1.2345, 3, 1.234}, {12.3456, 2, 12.35},
        {0.5, 0, 0},     {1.5, 0, 2},      {-0.4, 0, 0},      {1234.5, -1, 1230}, {7, 2, 7},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(jet::jetRound(c.x, c.n), c.want) << c.x << " @" << c.n;
    // -0.4 rounds to zero, and that zero must be positive, not a negative zero.
    EXPECT_FALSE(std::signbit(jet::jetRound(-0.4, 0)));
}

// readAmount accepts only an optional sign, digits with at most one point and an optional
// exponent, with spaces around them. The ideographic full-width space counts as a space, but
// full-width digits are refused. Group separators, comma decimals, hex, infinities, NaN, percent
// or currency signs and anything that overflows a double all give no value.
TEST(JetHelpers, AmountReaderTakesTheEntrysFormsOnly)
{
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    // A 1 followed by 400 zeros overflows a double just as "1e400" does, so it must be refused
    // even though it has no exponent.
    const std::string manyDigits = "1" + std::string(400, '0');  // typed with digits alone
    const Case cases[] = {
        {"12", 12},          {"1.5", 1.5},          {".5", 0.5},        {"5.", 5},
        {"  2.55 ", 2.55},   {"+3", 3},             {"-0.1", -0.1},     {"1e3", 1000},
        {"5E-2", 0.05},      {"1.5e+2", 150},       {"007", 7},         {"　1　", 1},
        {"", {}},            {"  ", {}},            {".", {}},          {"-", {}},
        {"+.", {}},          {"1.2.3", {}},         {"1..2", {}},       {"1,5", {}},
        {"1,000", {}},       {"1 000", {}},         {"0x10", {}},       {"inf", {}},
        {"-inf", {}},        {"INF", {}},           {"nan", {}},        {"infinity", {}},
        {"1e400", {}},       {" 1e309", {}},        {"-1e309", {}},     {"1e", {}},
        {"1e+", {}},         {"e3", {}},            {"0.05'", {}},       {"5%", {}},         {"12元", {}},
        {"１２", {}},        {"1-2", {}},           {"--1", {}},        {manyDigits.c_str(), {}},
    };
    // QLocale::setDefault is process-wide, so the previous default is kept here and put back at
    // the end. Otherwise the German locale would leak into later tests.
    const QLocale before;
    // Running every case under both C and German shows that a locale whose decimal separator is a
    // comma changes nothing. "1,5" is refused in both.
    for (const QLocale& locale : {QLocale(QLocale::C), QLocale(QLocale::German, QLocale::Germany)}) {
        QLocale::setDefault(locale);
        for (const Case& c : cases) {
            const std::optional<double> got = jet::readAmount(QString::fromUtf8(c.text));
            // Presence is compared first with ASSERT, so *got is only read when both sides hold a
            // value.
            ASSERT_EQ(got.has_value(), c.value.has_value()) << c.text << " in " << locale.name().toStdString();
            if (got) {
                EXPECT_DOUBLE_EQ(*got, *c.value) << c.text;
            }
        }
    }
    QLocale::setDefault(before);
}

TEST_F(JetTest, MoneyRoundsTypedHalvesToEvenAsTheStatementsRound)
{
    // Halves as typed, whichever side of the half their binary value lies on;
    // anything else as SQLite's own round(x, 4) rounds it, up to the values
    // too large to hold a fourth decimal, which stay.
    struct Case {
        double x;
        double want;
        bool half = false;  // SQLite's own round sends it away from zero
    };
    // The largest double has no room for a fourth decimal, so roundMoney must return it unchanged,
    // and likewise for its negative.
    const double big = std::numeric_limits<double>::max();
    // Worked ties: 1.00005 lies between 1.0000 and 1.0001 and goes to the even 0, giving 1.
    // 0.00015 lies between 0.0001 and 0.0002 and goes to the even 2.
    const Case cases[] = {
        {1.00005, 1, true},           {0.00015, 0.0002, true},      {10.00035, 10.0004, true},
        {2.00105, 2.001, true},       {1.00195, 1.002, true},       {0.00305, 0.003, true},
        {-1.00005, -1, true},         {-0.00015, -0.0002, true},    {2.55, 2.55},
        {0.1 + 0.2, 0.3},             {12.34567, 12.3457},          {12.34564, 12.3456},
        {1234567.89, 1234567.89},     {1e20, 1e20},                 {0, 0},
        {0.1 + 0.20005, 0.3, true},  // a half off by arithmetic's last digit
        {776047099.1142503, 776047099.1143},                        {9000000000.123456, 9000000000.1235},
        {14000000000.123456, 14000000000.1235},
        {20000000000.123456, 20000000000.1235},                     {-20000000000.123456, -20000000000.1235},
        {20000000000.12345, 20000000000.1234, true},                {20000000000.12355, 20000000000.1236, true},
        {123456789012.34567, 123456789012.3457},                    {549755813887.99994, 549755813887.9999},
        {549755813888.0001220703125, 549755813888.0001220703125},   {big, big},
        {-big, -big},
    };
    // A separate in-memory database gives SQLite's built-in round, to compare against the
    // connection's own round.
    sqlite3* plain = nullptr;  // no functions of ours registered
    ASSERT_EQ(sqlite3_open(":memory:", &plain), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    // Prepared once and reused for every case through sqlite3_reset and a fresh bind.
    ASSERT_EQ(sqlite3_prepare_v2(plain, "select round(?,4)", -1, &st, nullptr), SQLITE_OK);
    for (const Case& c : cases) {
        // EXPECT_EQ rather than EXPECT_DOUBLE_EQ, so the result must be the exact double of the
        // wanted decimal.
        EXPECT_EQ(jet::roundMoney(c.x), c.want) << std::setprecision(17) << c.x << " -> " << jet::roundMoney(c.x);
        // The SQL round(?,4) on the jet connection must agree with roundMoney bit for bit. The
        // statements and the C++ code therefore round money the same way.
        EXPECT_EQ(scalar(QStringLiteral("select round(?,4)"), {c.x}).toDouble(), jet::roundMoney(c.x)) << c.x;
        // The statement must be reset after its previous step before the next value can be bound
        // and stepped.
        sqlite3_reset(st);
        sqlite3_bind_double(st, 1, c.x);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        // The built-in round is checked only on non-tie cases, where it must already give the
        // wanted value.
        if (!c.half) {
            EXPECT_EQ(sqlite3_column_double(st, 0), c.want)
                << std::setprecision(17) << c.x << " -> " << sqlite3_column_double(st, 0);
        }
    }
    // The statement is finalized before the close, since sqlite3_close refuses a connection that
    // still has unfinalized statements.
    sqlite3_finalize(st);
    sqlite3_close(plain);
    // -0.00004 rounds to zero. -0.00005 is a tie between 0 and -0.0001 and goes to the even 0.
    // Neither, nor -0.0 itself, may come back with the sign bit set.
    for (double x : {-0.00004, -0.0, -0.00005})
        EXPECT_FALSE(std::signbit(jet::roundMoney(x))) << x;
}

// The one rounding of every shown figure: 15 significant digits, then half away
// from zero, so binary values just below a decimal half round as the half does.
TEST(JetHelpers, ShownFiguresRoundTheirDecimalDigitsHalfAwayFromZero)
{
    // shownFixed gives the text of x at n decimals, and roundShown gives that text as a number.
    struct Case {
        double x;
        int n;
        const char* text;
        bool beyond = false;  // the text lies above the largest double: the value stays
    };
    const double big = std::numeric_limits<double>::max();
    // The 15 significant digits of the largest double, padded to its 309 integer digits, plus two
    // decimals for n = 2. Read back, this text would exceed the largest double.
    const std::string maxText = "179769313486232" + std::string(294, '0') + ".00";
    const std::string minusMax = "-179769313486232" + std::string(294, '0');
    // Worked: 5.994999999999999 to 15 significant digits is 5.99500000000000, and half away from
    // zero then gives 6.00. 5.994999999999 keeps 5.99499999999900, which gives 5.99.
    const Case cases[] = {
        {5.994999999999999, 2, "6.00"}, {2.675, 2, "2.68"},   {1.005, 2, "1.01"},     {-1.005, 2, "-1.01"},
        {-2.675, 2, "-2.68"},           {0.125, 2, "0.13"},   {0.375, 2, "0.38"},     {2.5, 0, "3"},
        {-2.5, 0, "-3"},                {0.5, 0, "1"},        {1.5, 0, "2"},          {9.995, 2, "10.00"},
        {99.5, 0, "100"},               {0.005, 2, "0.01"},   {0.0049, 2, "0.00"},    {0.00005, 4, "0.0001"},
        {0.000049999, 4, "0.0000"},     {9101.30000000113, 2, "9101.30"},             {40.35000000000001, 2, "40.35"},
        {5.994999999999, 2, "5.99"},    {0, 2, "0.00"},       {-0.0, 0, "0"},         {-0.001, 2, "0.00"},
        {-0.004, 2, "0.00"},            {-0.005, 2, "-0.01"}, {7, 2, "7.00"},         {7, 0, "7"},
        {1.23455, 0, "1"},              {1.23455, 1, "1.2"},  {1.23455, 2, "1.23"},   {1.23455, 3, "1.235"},
        {1.23455, 4, "1.2346"},         {-1.23455, 4, "-1.2346"},                     {12345678901.235, 2, "12345678901.24"},
        {1234567.891, 2, "1234567.89"}, {1e20, 2, "100000000000000000000.00"},        {999999.995, 2, "1000000.00"},
        {0.1 + 0.2, 2, "0.30"},         {33 * 2.55, 2, "84.15"},                      {0.7 * 0.5, 1, "0.4"},
        {2.55, -1, "3"},  // fewer than no decimals reads as none
        {big, 2, maxText.c_str(), true}, {-big, 0, minusMax.c_str(), true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(jet::shownFixed(c.x, c.n), QString::fromLatin1(c.text)) << c.x << " @" << c.n;
        // roundShown must equal the shown text read back as a double, except for the beyond cases,
        // whose text would overflow, so x itself comes back.
        EXPECT_EQ(jet::roundShown(c.x, c.n), c.beyond ? c.x : QString::fromLatin1(c.text).toDouble())
            << c.x << " @" << c.n;
    }
    // -0.001 shows as 0.00 and must come back as positive zero, while -0.005 rounds away to -0.01
    // and keeps its minus sign.
    EXPECT_FALSE(std::signbit(jet::roundShown(-0.001, 2)));
    EXPECT_TRUE(std::signbit(jet::roundShown(-0.005, 2)));
    const double inf = std::numeric_limits<double>::infinity();
    // Infinity and NaN pass through roundShown unchanged, and negative infinity shows as "-INF".
    EXPECT_EQ(jet::roundShown(inf, 2), inf);
    EXPECT_TRUE(std::isnan(jet::roundShown(std::nan(""), 2)));
    EXPECT_EQ(jet::shownFixed(-inf, 2), "-INF");
    // SQL's round keeps Jet's half to even; only what is shown rounds away.
    EXPECT_EQ(jet::jetRound(0.125, 2), 0.12);
    // 0.125 is exact in binary, so both functions see a true tie: jetRound gives the even 0.12 and
    // roundShown the away-from-zero 0.13.
    EXPECT_EQ(jet::roundShown(0.125, 2), 0.13);
}

// What a column without a display format shows, as a number: its 15 significant
// digits, so an export's cell holds the figure the list shows.
TEST(JetHelpers, FloatShownIsTheFloatTextFigureAsANumber)
{
    // floatShown(x) is the number that floatText(x) prints, read back. For example, 85.73 - 0.02
    // is not exactly 85.71 in binary, but it shows as "85.71" and so becomes 85.71. 1.0 / 3 keeps
    // its 15 significant threes.
    const double big = std::numeric_limits<double>::max();
    const std::pair<double, double> cases[] = {
        {85.73 - 0.02, 85.71},          {0.1 + 0.2, 0.3},     {1.0 / 3, 0.333333333333333},
        {5.994999999999999, 5.995},       {-2.5, -2.5},
        {1234567890123456789.0, 1234567890123456789.0},  // shown with all its digits
        {big, big},                     {-big, -big},         {0, 0},
    };
    for (const auto& [x, want] : cases) {
        EXPECT_EQ(jet::floatShown(x), want) << std::setprecision(17) << x << " -> " << jet::floatShown(x);
        // Printing the shown number gives the same text again, so an exported cell and the list
        // show the same figure.
        EXPECT_EQ(jet::floatText(jet::floatShown(x)), jet::floatText(x)) << x;
    }
    const double inf = std::numeric_limits<double>::infinity();
    // Negative infinity and NaN pass through unchanged.
    EXPECT_EQ(jet::floatShown(-inf), -inf);
    EXPECT_TRUE(std::isnan(jet::floatShown(std::nan(""))));
}

// The figure of a column without a format is printf's "%.15g" (plain digits from
// 15 to 21 integer digits), whatever writes it; its number is that text read back.
TEST(JetHelpers, FloatTextIsPrintfsFifteenDigitsForEveryKindOfValue)
{
    // Reference text built with the C library itself. Zero, including -0, is written as "0", and
    // "%.15g" is used otherwise.
    auto printfText = [](double x) {
        if (x == 0) return std::string("0");  // no "-0"
        char buf[400];
        std::snprintf(buf, sizeof buf, "%.15g", x);
        // For magnitudes from 1e15 up to below 1e21, %g would switch to an exponent. Plain digits
        // from %.0f replace it, so 1e15 reads "1000000000000000" instead of "1e+15".
        if (std::strchr(buf, 'e') && std::fabs(x) >= 1e15 && std::fabs(x) < 1e21) std::snprintf(buf, sizeof buf, "%.0f", x);
        return std::string(buf);
    };
    // A fixed seed, so every run checks the same values.
    QRandomGenerator g(54);
    // Hand-picked edges: values on each side of the 1e15 and 1e21 switches, 4503599627370495.5
    // just below 2^52, the smallest subnormal and smallest normal doubles, and the largest double.
    std::vector<double> xs = {1e15, 1e15 - 0.5, 999999999999999.5, 1e15 + 0.5, 4503599627370495.5, 1e21, 1e21 - 65536,
                              9.99999999999999e20, 1e-5, 1e-4, 5e-324, 2.2250738585072014e-308, 123456789012345.67,
                              std::numeric_limits<double>::max()};
    // Each pass adds six values, about 360 000 in all, and each is checked with both signs.
    for (int i = 0; i < 60000; ++i) {
        // Random 64 bits copied into a double reach every exponent. Infinities and NaNs among them
        // are skipped below.
        const quint64 bits = g.generate64();
        double x;
        std::memcpy(&x, &bits, sizeof x);
        // Cents: an integer below 10^8 divided by 100, an amount with at most two decimals such as
        // a typed price.
        const double cents = double(g.bounded(100000000)) / 100;
        // In turn: a cents amount scaled by a tenth-step factor, a 53-bit mantissa scaled by 2^-60
        // to 2^59, an integer from -50000 to 49999, and a random fraction scaled by 10^-22 up to
        // 10^21.
        xs.insert(xs.end(), {x, cents, cents * double(g.bounded(1000)) / 10, std::ldexp(double(bits >> 11), g.bounded(120) - 60),
                             double(g.bounded(100000)) - 50000, std::pow(10.0, g.bounded(44) - 22) * g.generateDouble()});
    }
    for (double x : xs) {
        if (!std::isfinite(x)) continue;
        for (double v : {x, -x}) {
            const std::string want = printfText(v);
            ASSERT_EQ(jet::floatText(v).toStdString(), want) << std::setprecision(17) << v;
            // For the largest doubles, the 15-digit text rounds up past DBL_MAX and strtod returns
            // infinity. The test then expects floatShown to keep v itself.
            const double read = std::strtod(want.c_str(), nullptr);  // a text past DBL_MAX keeps the value
            ASSERT_EQ(jet::floatShown(v), std::isinf(read) ? v : read + 0.0) << std::setprecision(17) << v;
        }
    }
}

TEST(JetHelpers, FloatTextStrAndFormat)
{
    // Trailing zeros are dropped: 100 shows as "100", and 0.1 + 0.2 shows as "0.3" at 15 digits.
    EXPECT_EQ(jet::floatText(12.5), "12.5");
    EXPECT_EQ(jet::floatText(0.1 + 0.2), "0.3");
    EXPECT_EQ(jet::floatText(100), "100");
    EXPECT_EQ(jet::floatText(-3), "-3");
    EXPECT_EQ(jet::floatText(0), "0");
    EXPECT_EQ(jet::floatText(123456789012.25), "123456789012.25");
    // jetStr leaves a leading space where a minus sign would go for non-negative numbers, and
    // drops the zero before the point, so 0.5 gives " .5".
    EXPECT_EQ(jet::jetStr(5), " 5");
    EXPECT_EQ(jet::jetStr(-5), "-5");
    EXPECT_EQ(jet::jetStr(0.5), " .5");

    struct Case {
        QVariant v;
        const char* fmt;
        const char* want;
    };
    // Percent formats multiply by 100 first, so 0.1234 gives 12.34%. A second section after ';' is
    // used for negatives without a minus, so -5 gives "(5)". Text that reads as a number is
    // formatted, while other text passes through unchanged. Date text is read as a date, and after
    // yyyy, mm means the month. "Standard" groups thousands with two decimals, and an empty format
    // gives floatText's figure.
    const Case cases[] = {
        {0.1234, "###0.00%", "12.34%"},
        {1.5, "###0.00%", "150.00%"},
        {0, "###0.00%", "0.00%"},
        {3.14159, "0.00", "3.14"},
        {2.345, "0.00", "2.35"},  // Format rounds halves away from zero
        {5.994999999999999, "0.00", "6.00"},  // ... of the decimal digits, as every shown figure
        {1.005, "#,##0.00", "1.01"},
        {0.12345, "###0.00%", "12.35%"},
        {-2.5, "0", "-3"},
        {1234567.891, "#,##0.00", "1,234,567.89"},
        {-1234.5, "#,##0.00", "-1,234.50"},
        {12, "#,##0.00", "12.00"},
        {-0.001, "0.00", "0.00"},
        {0.5, "#.##", ".5"},
        {5, "0;(0)", "5"},
        {-5, "0;(0)", "(5)"},
        {QString("12.5"), "0.00", "12.50"},
        {QString("abc"), "0.00", "abc"},
        {QString("2014-03-05"), "yyyy-mm-dd", "2014-03-05"},
        {QString("2014-03-05 07:08:09"), "yyyy-mm", "2014-03"},
        {QString("2014-03-05 07:08:09"), "yyyy-mm-dd hh:mm:ss", "2014-03-05 07:08:09"},
        {QDate(2015, 1, 2), "yyyy年m月d日", "2015年1月2日"},
        {1234.5, "Standard", "1,234.50"},
        {12.5, "", "12.5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(jet::jetFormat(c.v, c.fmt), QString::fromUtf8(c.want)) << c.v.toString().toStdString() << " " << c.fmt;
    // A null value formats to empty text whatever the format.
    EXPECT_EQ(jet::jetFormat(QVariant(), "0.00"), "");
}

TEST(JetHelpers, PinyinCompare)
{
    // compareZh returns a negative, zero or positive int: 阿 before 北 before 中, and equal texts
    // give 0.
    EXPECT_LT(jet::compareZh("阿", "北"), 0);
    EXPECT_LT(jet::compareZh("北", "中"), 0);
    EXPECT_GT(jet::compareZh("中", "阿"), 0);
    EXPECT_EQ(jet::compareZh("中", "中"), 0);
}

// The key compare against the shop's own key columns: for every pair of texts
// the order and the equality a TEXT COLLATE NOCASE column gives them.
TEST_F(JetTest, KeyCompareIsTheKeyColumnsCompare)
{
    // Keys chosen to probe NOCASE. It folds ASCII letters only, so "abc" equals "ABC" while
    // "Émile" differs from "émile" and full-width "Ａ" from "ａ". '_' and '[' sit between upper- and
    // lower-case ASCII, which shows which way folding goes. There are also a character outside the
    // BMP, U+FFFD, and texts with embedded NUL bytes, kept by passing explicit lengths to
    // fromUtf8.
    const QString keys[] = {
        "abc", "ABC", "Abc", "abd", "ab", "", "Ａ公司", "ａ公司", "Émile", "émile", "EMILE", "_x", "[x", "Zx",
        "é", "z", "😀", "\uFFFD", QString::fromUtf8("a\0x", 3), QString::fromUtf8("A\0y", 3), QString::fromUtf8("a\0é", 4),
        QString::fromUtf8("a\0", 2), QString::fromUtf8("ab\0", 3),
    };
    // The same collation the shop's key columns declare, so SQLite itself supplies the expected
    // order.
    db.execute("create table k (t TEXT COLLATE NOCASE)");
    for (const QString& k : keys)
        db.execute("insert into k values (?)", {k});
    jet::Dataset ds(&db);
    // Self-join over all pairs. In a fresh table rowids run 1, 2, ... in insert order, so rowid -
    // 1 is the index into keys. (a > b) - (a < b) gives -1, 0 or 1 under the column's collation.
    ds.setSql("select a.rowid - 1, b.rowid - 1, (a.t > b.t) - (a.t < b.t), a.t = b.t from k a, k b");
    ds.open();
    // 23 keys give 529 ordered pairs.
    ASSERT_EQ(ds.recordCount(), int(std::size(keys) * std::size(keys)));
    for (int r = 0; r < ds.recordCount(); ++r) {
        const QString& a = keys[int(ds.number(r, 0))];
        const QString& b = keys[int(ds.number(r, 1))];
        const QByteArray a8 = a.toUtf8(), b8 = b.toUtf8();
        const int order = int(ds.number(r, 2));
        const bool same = ds.number(r, 3) != 0;
        SCOPED_TRACE(a8.toHex().toStdString() + " " + b8.toHex().toStdString());
        // compareKey works on UTF-8 bytes with explicit lengths, so an embedded NUL is compared
        // like any other byte instead of ending the text.
        const int got = jet::compareKey({a8.constData(), size_t(a8.size())}, {b8.constData(), size_t(b8.size())});
        // Only the sign of compareKey matters, so any magnitude is reduced to -1, 0 or 1 before
        // comparing.
        EXPECT_EQ((got > 0) - (got < 0), order);
        EXPECT_EQ(jet::sameKey(a, b), same);
        // Equal keyFold results must mean exactly what sameKey means, so the fold can stand in for
        // the comparison, for instance as a hash key.
        EXPECT_EQ(jet::keyFold(a) == jet::keyFold(b), same);
    }
}

// Names in the order the shop's lists show them: digits, then Latin letters, then
// Chinese in pinyin order.
const char* const kZhOrder[] = {
    "",        "0.5kg装", "12",   "9号电池", "Apple", "iPhone", "iPhone X", "iPhone 苹果", "Nokia 3310",
    "阿胶",    "北京烤鸭", "茶叶", "梨",      "苹果",  "苹果汁", "香蕉",     "中华",
};

TEST(JetHelpers, ZhOrderPutsDigitsAndLatinBeforeChineseInPinyin)
{
    // Every ordered pair, each name with itself too, must compare exactly as its place in kZhOrder
    // says.
    const int n = int(std::size(kZhOrder));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const int want = i < j ? -1 : (i > j ? 1 : 0);
            EXPECT_EQ(jet::compareZh(QString::fromUtf8(kZhOrder[i]), QString::fromUtf8(kZhOrder[j])), want)
                << kZhOrder[i] << " / " << kZhOrder[j];
        }
}

TEST_F(JetTest, ZhCollationAndDatasetSortFollowTheSameOrder)
{
    // The column is NOCASE, so the query below has to ask for collate zh explicitly.
    db.execute("CREATE TABLE t (ID INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT COLLATE NOCASE)");
    QStringList want;
    for (const char* name : kZhOrder)
        want << QString::fromUtf8(name);
    // Inserted backwards, so neither order can come from the insertion.
    for (qsizetype i = want.size() - 1; i >= 0; --i)
        db.execute("insert into t (name) values (?)", {want[i]});
    auto names = [](jet::Dataset& ds) {
        QStringList out;
        // Walks the cursor from first to eof and collects each row's name.
        for (ds.first(); !ds.eof(); ds.next())
            out << ds.fieldByName("name").asString();
        return out;
    };
    jet::Dataset ds(&db);
    // The connection's zh collation sorts in SQL.
    ds.setSql("select name from t order by name collate zh");
    ds.open();
    EXPECT_EQ(names(ds), want);
    // Loaded in ID order, which is the reverse of want, then sorted in memory. Dataset::sort must
    // give the same order as the SQL collation.
    ds.setSql("select name from t order by ID");
    ds.open();
    ds.sort("name");
    EXPECT_EQ(names(ds), want);
    // All names are distinct, so a descending sort is exactly the reversed list.
    ds.sort("name desc");
    std::reverse(want.begin(), want.end());
    EXPECT_EQ(names(ds), want);
}

// ------------------------------------------------------------------ dialect

TEST_F(JetTest, DialectCases)
{
    // flag is NOT NULL DEFAULT 0 and the inserts never set it, so every row takes the default.
    db.execute("CREATE TABLE t (ID INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT COLLATE NOCASE, "
               "d TEXT, x REAL, flag INTEGER NOT NULL DEFAULT 0)");
    // Dates are bound as QDate or QDateTime into a TEXT column. The ordering cases below depend on
    // their ISO text sorting by date. An invalid QVariant stores NULL.
    const QVariantList rows[] = {
        {"Apple", QDate(2014, 6, 30), 2.5},
        {"apple", QDate(2014, 6, 1), 3.5},
        {"Pear", QDateTime(QDate(2014, 7, 1), QTime(8, 0)), 0.125},
        {"中", QDate(2015, 1, 31), -1.0},
        {"北", QDate(2013, 12, 31), 1.005},
        {"阿", QVariant(), QVariant()},
    };
    for (const QVariantList& r : rows) db.execute("INSERT INTO t (name, d, x) VALUES (?,?,?)", r);
    // Six inserts into an empty AUTOINCREMENT table leave the last ID at 6.
    EXPECT_EQ(db.lastInsertId(), 6);
    // Rows that already exist read the default of a column added by ALTER.
    db.execute("ALTER TABLE t ADD COLUMN paid INTEGER NOT NULL DEFAULT 0");

    struct Case {
        const char* what;
        const char* sql;
        QVariantList params;
        QVariant want;
    };
    // Worked counts. The 2014 rows are Apple, apple and Pear, giving 3, and June holds the two
    // apples. Pear's '2014-07-01 08:00:00' sorts after '2014-07-01' as text, so it falls in the
    // July range and not in June's. Apple and apple merge under NOCASE, so 6 rows make 5 groups.
    // Sorted by text, NULL comes first ascending and last descending, so 北 and 中 come out.
    const Case cases[] = {
        {"year() with a bound integer", "select count(*) from t where year(d)=?", {2014}, 3},
        {"month() with a bound integer", "select count(*) from t where month(d)=?", {6}, 2},
        {"a quoted '6' never equals month()", "select count(*) from t where month(d)='6'", {}, 0},
        {"day() of a date-time", "select day(d) from t where name='Pear'", {}, 1},
        {"year() of NULL", "select year(d) from t where name='阿'", {}, QVariant()},
        {"month() of junk", "select month('junk')", {}, QVariant()},
        {"month end as next month's first day",
         "select count(*) from t where d >= ? and d < ?", {"2014-06-01", "2014-07-01"}, 2},
        {"the next month's first includes its date-times",
         "select count(*) from t where d >= ? and d < ?", {"2014-07-01", "2014-08-01"}, 1},
        {"round half to even, 2.5", "select round(2.5)", {}, 2.0},
        {"round half to even, 3.5", "select round(3.5)", {}, 4.0},
        {"round at 2 decimals", "select round(0.125, 2)", {}, 0.12},
        {"round of 1.005 at 2", "select round(x, 2) from t where ID=5", {}, 1.0},
        {"round of NULL", "select round(NULL, 2)", {}, QVariant()},
        {"NOCASE equality", "select count(*) from t where name=?", {"APPLE"}, 2},
        {"NOCASE grouping", "select count(*) from (select name from t group by name)", {}, 5},
        {"bit column defaults to 0", "select count(*) from t where flag=0", {}, 6},
        {"bit column added by ALTER defaults to 0", "select count(*) from t where paid=0 and paid is not null", {}, 6},
        {"bound true is 1", "select ?", {true}, 1},
        {"text date order", "select name from t where d is not null order by d limit 1", {}, "北"},
        {"text date order, last", "select name from t order by d desc limit 1", {}, "中"},
        {"pinyin order", "select group_concat(name, '') from (select name from t where ID>3 order by name collate zh)", {}, "阿北中"},
        {"iif", "select iif(x is null, 0, x) from t where ID=6", {}, 0},
        {"format percent", "select format(0.1234, '###0.00%')", {}, "12.34%"},
        {"format date", "select format(d, 'yyyy-mm') from t where ID=1", {}, "2014-06"},
        {"str", "select str(5)", {}, " 5"},
        {"digit-first column name quoted", "select 3 as \"6月金额\"", {}, 3},
    };
    for (const Case& c : cases) {
        const QVariant got = scalar(c.sql, c.params);
        if (!c.want.isValid()) {
            EXPECT_FALSE(got.isValid()) << c.what << ": " << got.toString().toStdString();
        } else if (c.want.typeId() == QMetaType::Double) {
            EXPECT_DOUBLE_EQ(got.toDouble(), c.want.toDouble()) << c.what;
        } else {
            EXPECT_EQ(got.toString(), c.want.toString()) << c.what;
        }
    }
}

// decsum() gives the total of the figures' decimals where sum() drifts, and is
// sum() in every other respect: NULLs, integers, numeric text, groups.
TEST_F(JetTest, DecimalSumAddsTheDecimalsAndOtherwiseActsAsSum)
{
    // x has no declared type, so each value keeps its storage class, and '2.5' stays text that
    // decsum has to read as a number.
    db.execute("CREATE TABLE m (g TEXT COLLATE NOCASE, x)");
    // 33 times 2.55 is 84.15 exactly in decimal, which the plain sum misses.
    for (int i = 0; i < 33; ++i) db.execute("INSERT INTO m VALUES ('a', 2.55)");
    // 0.1 + 0.2 - 0.3 is exactly 0 in decimal.
    for (double x : {0.1, 0.2, -0.3}) db.execute("INSERT INTO m VALUES ('b', ?)", {x});
    for (int x : {1, 2, 3}) db.execute("INSERT INTO m VALUES ('c', ?)", {x});
    db.execute("INSERT INTO m VALUES ('d', NULL)");
    db.execute("INSERT INTO m VALUES ('e', '2.5'), ('e', '1'), ('e', NULL)");
    db.execute("INSERT INTO m VALUES ('f', 1), ('f', 2.55)");
    // The integer total passes the largest 64-bit integer by one, so decsum has to give the double
    // 2^63 instead of an integer.
    db.execute("INSERT INTO m VALUES ('g', 9223372036854775807), ('g', 1)");
    // 1/3 has far more than six decimals, so this group goes down the compensated path described
    // below.
    for (int i = 0; i < 3; ++i) db.execute("INSERT INTO m VALUES ('h', ?)", {1.0 / 3});
    db.execute("INSERT INTO m VALUES ('i', 454910.47), ('i', 0.01)");

    // The fixture shows the fault: the plain sum of the 2.55s and of b drifts.
    EXPECT_EQ(jet::floatText(scalar("select sum(x) from m where g='a'").toDouble()), "84.1499999999999");
    // Plain sum leaves a nonzero remainder for 0.1 + 0.2 - 0.3.
    EXPECT_NE(scalar("select sum(x) from m where g='b'").toDouble(), 0.0);

    struct Case {
        const char* group;
        QVariant want;  // invalid: NULL
        QMetaType::Type type;
    };
    // Only integers give a LongLong. Any real or numeric text gives a Double, and a group with no
    // rows or only NULLs gives NULL, as sum() does.
    const Case cases[] = {
        {"a", 84.15, QMetaType::Double},
        {"b", 0.0, QMetaType::Double},
        {"c", 6, QMetaType::LongLong},
        {"d", QVariant(), QMetaType::UnknownType},
        {"none", QVariant(), QMetaType::UnknownType},
        {"e", 3.5, QMetaType::Double},
        {"f", 3.55, QMetaType::Double},
        {"g", 9223372036854775808.0, QMetaType::Double},
        {"i", 454910.48, QMetaType::Double},
    };
    for (const Case& c : cases) {
        const QVariant got = scalar("select decsum(x) from m where g=?", {c.group});
        if (!c.want.isValid()) {
            EXPECT_FALSE(got.isValid()) << c.group;
            continue;
        }
        EXPECT_EQ(got.typeId(), int(c.type)) << c.group;
        // Exact equality: the result must be the nearest double to the decimal total, for example
        // 454910.47 + 0.01 = 454910.48.
        EXPECT_EQ(got.toDouble(), c.want.toDouble()) << c.group;  // exactly the decimal's double
    }
    // Past six decimals it adds with compensation: as close as the doubles allow.
    EXPECT_NEAR(scalar("select decsum(x) from m where g='h'").toDouble(), 1.0, 1e-15);

    // Grouped, each group its own total, as the footer's FloatSum adds them.
    jet::Dataset ds(&db);
    // Grouped totals, each checked against FloatSum over the same group's non-NULL values.
    ds.setSql("select g, decsum(x) as s from m group by g order by g");
    ds.open();
    for (ds.first(); !ds.eof(); ds.next()) {
        jet::Dataset rows(&db);
        rows.setSql("select x from m where g=? and x is not null", {ds.fieldByName("g").asString()});
        rows.open();
        // Group d holds only a NULL, so there is nothing to add and its total must be NULL.
        if (rows.isEmpty()) {
            EXPECT_TRUE(ds.fieldByName("s").isNull()) << ds.fieldByName("g").asString().toStdString();
            continue;
        }
        jet::FloatSum f;
        for (rows.first(); !rows.eof(); rows.next()) f.add(rows.fieldByName("x").asFloat());
        EXPECT_EQ(ds.fieldByName("s").asFloat(), f.value()) << ds.fieldByName("g").asString().toStdString();
    }
}

// After the highest ID 2 is deleted, the next insert still gets 3. AUTOINCREMENT keeps the largest
// ID ever used, so a deleted row's ID is never handed out again.
TEST_F(JetTest, AutoNumberNeverReusesAnId)
{
    db.execute("CREATE TABLE t (ID INTEGER PRIMARY KEY AUTOINCREMENT, a TEXT)");
    db.execute("INSERT INTO t (a) VALUES ('x')");
    db.execute("INSERT INTO t (a) VALUES ('y')");
    db.execute("DELETE FROM t WHERE ID=2");
    db.execute("INSERT INTO t (a) VALUES ('z')");
    EXPECT_EQ(db.lastInsertId(), 3);
}

// With SQLite's fallback for double-quoted strings turned off, "text" can only name a column, so
// the insert fails with "no such column" instead of storing the word.
TEST_F(JetTest, DoubleQuotedStringLiteralIsRejected)
{
    db.execute("CREATE TABLE t (a TEXT)");
    try {
        db.execute("INSERT INTO t (a) VALUES (\"text\")");
        FAIL() << "double-quoted literal accepted";
    } catch (const jet::Error& e) {
        EXPECT_TRUE(e.message().contains("no such column")) << e.what();
    }
}

// ------------------------------------------------------------------ connection

TEST_F(JetTest, BadStatementThrowsSqliteMessage)
{
    try {
        db.execute("SELEC 1");
        FAIL();
    } catch (const jet::Error& e) {
        EXPECT_TRUE(e.message().contains("syntax error")) << e.what();
        // The error keeps SQLite's result code as well as its message.
        EXPECT_EQ(e.code(), SQLITE_ERROR);
    }
    EXPECT_THROW(db.execute("INSERT INTO missing VALUES (1)"), jet::Error);
    // One placeholder with no value bound is refused rather than run with NULL.
    EXPECT_THROW(db.execute("SELECT ?", {}), jet::Error);  // parameter count
}

// What a user reads of a failure: Chinese, SQLite's words at most in brackets.
TEST_F(JetTest, FailuresReadInChineseWithSqlitesWordsInBrackets)
{
    // Runs sql and returns the text a user would read of any std::exception it throws, or "ran"
    // when nothing is thrown.
    const auto textOf = [this](const char* sql) {
        try {
            db.execute(QString::fromUtf8(sql));
        } catch (const std::exception& e) {
            return jet::userText(e);
        }
        return QStringLiteral("ran");
    };
    // UNIQUE, so inserting 1 a second time fails with a constraint error.
    db.execute("CREATE TABLE t (a INTEGER UNIQUE)");
    db.execute("INSERT INTO t VALUES (1)");
    EXPECT_EQ(textOf("select * from userinfo"), QStringLiteral("数据库中没有表“userinfo”（no such table: userinfo）"));
    EXPECT_EQ(textOf("select 合计 from t"), QStringLiteral("数据库中没有列“合计”（no such column: 合计）"));
    EXPECT_EQ(textOf("INSERT INTO t VALUES (1)"),
              QStringLiteral("数据不符合数据库的约束（UNIQUE constraint failed: t.a）"));
    EXPECT_EQ(textOf("SELEC 1"), QStringLiteral("数据库操作出错（near \"SELEC\": syntax error）"));

    // userText is fed a bare Error built from a code and words, without running any statement.
    // Code 0 with the program's own words passes them through with no brackets added.
    const struct {
        int code;
        const char* words;
        const char* text;
    } cases[] = {
        {SQLITE_CANTOPEN, "unable to open database file", "无法打开或创建数据库文件（unable to open database file）"},
        {SQLITE_FULL, "database or disk is full", "磁盘已满，数据没有写入（database or disk is full）"},
        {SQLITE_CORRUPT, "database disk image is malformed", "数据库文件已损坏（database disk image is malformed）"},
        {SQLITE_NOTADB, "file is not a database", "数据库文件已损坏（file is not a database）"},
        {SQLITE_READONLY, "attempt to write a readonly database",
         "数据库文件不能写入（attempt to write a readonly database）"},
        {SQLITE_BUSY, "database is locked", "数据库文件正被其他程序使用（database is locked）"},
        {SQLITE_IOERR, "disk I/O error", "读写数据库文件时出错（disk I/O error）"},
        {0, "我们自己的话", "我们自己的话"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(jet::userText(jet::Error(QString::fromUtf8(c.words), c.code)), QString::fromUtf8(c.text)) << c.words;
    // An exception that is not a jet::Error is shown as its what() text unchanged.
    EXPECT_EQ(jet::userText(std::runtime_error("plain")), QStringLiteral("plain"));
}

// A statement that finds the file damaged stops the writes; its failure says so
// and names the way back, as every refused write after it does.
TEST_F(JetTest, ADamageFoundByAStatementSaysWhereToTurn)
{
    db.execute("CREATE TABLE t (a TEXT)");
    db.execute("INSERT INTO t VALUES ('x')");
    // Table t's root page number and the page size together locate t's data in the file.
    const qint64 page = scalar("select rootpage from sqlite_master where name='t'").toLongLong();
    const qint64 size = scalar("select page_size from pragma_page_size").toLongLong();
    // Closed first, so the overwrite below reaches the file directly while no connection holds it.
    db.close();
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Pages are numbered from 1, so page p starts at (p - 1) * page_size. The whole page is
        // overwritten with one repeated byte.
        ASSERT_TRUE(f.seek((page - 1) * size));
        ASSERT_EQ(f.write(QByteArray(size, '\x55')), size);
    }
    // Opening still succeeds because the schema page is untouched. The damage only shows when t is
    // read.
    db.open();
    const auto failure = [this](const char* sql) {
        try {
            db.execute(QString::fromUtf8(sql));
        } catch (const jet::Error& e) {
            return jet::userText(e);
        }
        return QStringLiteral("ran");
    };
    const QString found = failure("select a from t");
    EXPECT_EQ(found, QStringLiteral("数据库文件已损坏，为保护其中的数据，程序不再向它写入任何内容。"
                                    "请用“数据管理”菜单中的“数据还原”从备份恢复（database disk image is malformed）"));
    // The connection keeps SQLite's words of the damage it met.
    EXPECT_EQ(db.damage(), QStringLiteral("database disk image is malformed"));
    // Once damage is known, a write is refused before it reaches the file, with a lead text of its
    // own that still points to the same way back.
    const QString refused = failure("INSERT INTO t VALUES ('y')");
    EXPECT_TRUE(refused.startsWith(QStringLiteral("数据库文件已损坏，为保护其中的数据，程序不再向它写入任何内容，这次的修改没有保存。")))
        << refused.toStdString();
    EXPECT_TRUE(refused.contains(QStringLiteral("“数据还原”"))) << refused.toStdString();
}

TEST_F(JetTest, TrailingSecondStatementIsRejected)
{
    db.execute("CREATE TABLE t (a INTEGER)");
    // The whole text is refused, and the count of 0 shows that the INSERT before the semicolon did
    // not run either.
    EXPECT_THROW(db.execute("INSERT INTO t VALUES (1); DELETE FROM t"), jet::Error);
    EXPECT_EQ(scalar("select count(*) from t").toInt(), 0);
    // Trailing semicolons, whitespace and a comment after the one statement are accepted.
    db.execute("INSERT INTO t VALUES (1);  ;\n -- done\n");
    EXPECT_EQ(scalar("select count(*) from t").toInt(), 1);
    jet::Dataset ds(&db);
    ds.setSql("select * from t; select 1");
    // Dataset::open applies the same one-statement rule and stays inactive.
    EXPECT_THROW(ds.open(), jet::Error);
    EXPECT_FALSE(ds.active());
}

TEST_F(JetTest, TransactionRolledBackLeavesNothing)
{
    db.execute("CREATE TABLE t (a INTEGER)");
    {
        jet::Transaction tr(db);
        db.execute("INSERT INTO t VALUES (1)");
        db.execute("INSERT INTO t VALUES (2)");
        // A second Transaction on a connection already inside one throws from its constructor.
        EXPECT_THROW(jet::Transaction{db}, jet::Error);  // nested
    }
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(scalar("select count(*) from t").toInt(), 0);
    {
        jet::Transaction tr(db);
        db.execute("INSERT INTO t VALUES (3)");
        tr.commit();
    }
    EXPECT_EQ(scalar("select count(*) from t").toInt(), 1);
    // The same begin and rollback without the guard object.
    db.beginTransaction();
    db.execute("INSERT INTO t VALUES (4)");
    db.rollback();
    EXPECT_EQ(scalar("select count(*) from t").toInt(), 1);
}

TEST_F(JetTest, TablesAndFields)
{
    db.execute("CREATE TABLE zeta (ID INTEGER PRIMARY KEY AUTOINCREMENT, b TEXT, \"6月金额\" REAL)");
    db.execute("CREATE TABLE alpha (x INTEGER)");
    // Tables come in creation order, without the sqlite_sequence table that AUTOINCREMENT creates.
    EXPECT_EQ(db.tableNames(), QStringList({"zeta", "alpha"}));  // no sqlite_sequence
    EXPECT_EQ(db.fieldNames("zeta"), QStringList({"ID", "b", "6月金额"}));
    EXPECT_EQ(db.fieldNames("nosuch"), QStringList());
    // The quote and trailing comment are taken as part of the name, so no table matches and the
    // list is empty.
    EXPECT_EQ(db.fieldNames("x') or 1=1 --"), QStringList());
}

TEST_F(JetTest, RandomBytesFileFailsOpenUnchanged)
{
    const QString junk = dir.filePath("junk.db");
    QByteArray bytes(8192, '\0');
    // Fixed seed, so the same 8 KiB of random bytes every run.
    QRandomGenerator gen(42);
    for (char& b : bytes) b = char(gen.bounded(256));
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    jet::Connection c;
    c.setDatabaseName(junk);
    try {
        c.open();
        FAIL() << "random bytes opened";
    } catch (const jet::Error& e) {
        // A file that is not SQLite must fail with SQLite's "file is not a database".
        EXPECT_TRUE(e.message().contains("file is not a database")) << e.what();
    }
    EXPECT_FALSE(c.connected());
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The failed open must leave the bytes as written and create no rollback journal beside them.
    EXPECT_EQ(f.readAll(), bytes);
    EXPECT_FALSE(QFile::exists(junk + "-journal"));
}

TEST_F(JetTest, MissingFileIsNotCreated)
{
    jet::Connection c;
    c.setDatabaseName(dir.filePath("none.db"));
    // Without the argument SetUp passes, open refuses a missing file and does not create it.
    EXPECT_THROW(c.open(), jet::Error);
    EXPECT_FALSE(QFile::exists(dir.filePath("none.db")));
}

TEST_F(JetTest, FileHeldByAnotherConnectionFailsOpen)
{
    // Another jet::Connection (db, from SetUp) holds the file.
    jet::Connection second;
    second.setDatabaseName(path);
    try {
        // While db from SetUp has the file open, a second connection is refused with "database is
        // locked".
        second.open();
        FAIL() << "opened a file held by another connection";
    } catch (const jet::Error& e) {
        EXPECT_TRUE(e.message().contains("database is locked")) << e.what();
    }
    EXPECT_FALSE(second.connected());
    db.close();
    // A second close on a closed connection does nothing and throws nothing.
    db.close();  // harmless
    // A raw sqlite3 connection holding an exclusive lock.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // Any other holder of an exclusive lock blocks the open the same way.
    ASSERT_EQ(sqlite3_exec(raw, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_THROW(second.open(), jet::Error);
    sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
    // Once the raw connection has committed and closed, the same Connection object opens normally.
    second.open();
    EXPECT_TRUE(second.connected());
}

TEST_F(JetTest, TheSameStatementRunsAgainWithNewValuesAfterAFailureAndTheCloseFreesTheFile)
{
    db.execute(QStringLiteral("create table t (k INTEGER PRIMARY KEY, v TEXT NOT NULL)"));
    const QString insert = QStringLiteral("insert into t (k, v) values (?, ?)");
    // execute returns the number of rows changed, here 1.
    EXPECT_EQ(db.execute(insert, {1, QStringLiteral("a")}), 1);
    EXPECT_EQ(db.execute(insert, {2, QStringLiteral("b")}), 1);
    // After a failed step, the same statement must run again with new values. Both failures leave
    // the table as it was, so the next insert of key 3 succeeds.
    EXPECT_THROW(db.execute(insert, {2, QStringLiteral("again")}), jet::Error);  // the key is taken
    EXPECT_THROW(db.execute(insert, {3, QVariant()}), jet::Error);              // NULL is refused
    EXPECT_EQ(db.execute(insert, {3, QStringLiteral("c")}), 1);
    EXPECT_EQ(scalar(QStringLiteral("select group_concat(v, '') from (select v from t order by k)")).toString(),
              QStringLiteral("abc"));
    // Another statement in between, then the first again: no value of an earlier run is left bound.
    EXPECT_EQ(db.execute(QStringLiteral("update t set v = ? where k = ?"), {QStringLiteral("B"), 2}), 1);
    // Only one of two placeholders is given, and the call must fail rather than reuse a value
    // bound by an earlier run.
    EXPECT_THROW(db.execute(insert, {4}), jet::Error);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from t")).toInt(), 3);

    // Closed, the file is free for another connection at once.
    db.close();
    jet::Connection other;
    other.setDatabaseName(path);
    other.open();
    EXPECT_TRUE(other.connected());
}

// ------------------------------------------------------------------ dataset

class DatasetTest : public JetTest {
protected:
    void SetUp() override
    {
        JetTest::SetUp();
        // Five rows with NULLs spread over name, amount, qty and note, and a -1 flag in the second
        // row. Raw rows 0 to 4 hold IDs 1 to 5.
        db.execute("CREATE TABLE p (ID INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT COLLATE NOCASE, "
                   "amount REAL, qty INTEGER, note TEXT, flag INTEGER NOT NULL DEFAULT 0)");
        const QVariantList rows[] = {
            {"中", 10.5, 3, QVariant(), 0},   {"阿", -2.0, QVariant(), "x", -1},
            {QVariant(), 7.25, 1, "12.5", 1}, {"北", QVariant(), -4, "", 0},
            {"Bob", 0.0, 2, "y", 0},
        };
        for (const QVariantList& r : rows)
            db.execute("INSERT INTO p (name, amount, qty, note, flag) VALUES (?,?,?,?,?)", r);
        ds.setConnection(&db);
        // A bound parameter of 0 selects every row, in ID order.
        ds.setSql("select * from p where ID > ? order by ID", {0});
        ds.open();
    }
    // Text of one column for each visible row, in the current sort and filter. NULL cells read as
    // empty text.
    QStringList column(const QString& name)
    {
        QStringList out;
        const int col = ds.fieldIndex(name);
        for (int r = 0; r < ds.recordCount(); ++r) out << ds.text(r, col);
        return out;
    }
    jet::Dataset ds;
};

TEST_F(DatasetTest, NullReadsAsEmptyAndZero)
{
    EXPECT_EQ(ds.recordCount(), 5);
    EXPECT_EQ(ds.fieldNames(), QStringList({"ID", "name", "amount", "qty", "note", "flag"}));
    // fieldIndex ignores case and returns -1 for an unknown name, while fieldByName throws for
    // one.
    EXPECT_EQ(ds.fieldIndex("AMOUNT"), 2);
    EXPECT_EQ(ds.fieldIndex("nope"), -1);
    EXPECT_THROW(ds.fieldByName("nope"), jet::Error);
    ds.setRecNo(2);
    const jet::Field name = ds.fieldByName("Name");
    EXPECT_TRUE(name.isNull());
    EXPECT_EQ(name.asString(), "");
    EXPECT_EQ(name.asFloat(), 0.0);
    EXPECT_FALSE(name.value().isValid());
    EXPECT_EQ(ds.fieldByName("note").asFloat(), 12.5);  // numeric text converts
    EXPECT_EQ(ds.fieldByName("amount").asString(), "7.25");
    EXPECT_EQ(ds.fieldByName("name").name(), "name");
    ds.setRecNo(1);
    // Any nonzero value is true, so the -1 stored in flag reads as true.
    EXPECT_TRUE(ds.fieldByName("flag").asBoolean());  // Jet's -1
    EXPECT_EQ(ds.fieldByName("qty").asInteger(), 0);
    // name was taken while on record 2, but a Field reads the current record, so it now gives
    // record 1's name.
    EXPECT_EQ(name.asString(), "阿");  // a Field follows the cursor
    ds.setRecNo(0);
    EXPECT_FALSE(ds.fieldByName("flag").asBoolean());
    EXPECT_EQ(ds.fieldByName("ID").value().toLongLong(), 1);
}

TEST_F(DatasetTest, SortCycle)
{
    ds.sort("amount");
    // NULL sorts first ascending. Under desc it sorts last.
    EXPECT_EQ(column("ID"), QStringList({"4", "2", "5", "3", "1"}));  // NULL, -2, 0, 7.25, 10.5
    ds.sort("AMOUNT desc");
    EXPECT_EQ(column("ID"), QStringList({"1", "3", "5", "2", "4"}));
    // sortSpec returns the spec exactly as given, case included.
    EXPECT_EQ(ds.sortSpec(), "AMOUNT desc");
    ds.sort("name");
    // Latin before Chinese, Chinese in pinyin order.
    EXPECT_EQ(column("name"), QStringList({"", "Bob", "阿", "北", "中"}));
    ds.sort("qty DESC");
    // qty 3, 2, 1, -4, then NULL last, giving IDs 1, 5, 3, 4, 2.
    EXPECT_EQ(column("ID"), QStringList({"1", "5", "3", "4", "2"}));
    ds.sort("note");  // NULL and empty first, stable
    // NULL and empty come first, then "12.5", since digits come before letters, then "x" and "y".
    EXPECT_EQ(column("ID"), QStringList({"1", "4", "3", "2", "5"}));
    ds.sort("");
    // An empty spec goes back to the order the rows were loaded in.
    EXPECT_EQ(column("ID"), QStringList({"1", "2", "3", "4", "5"}));
    EXPECT_THROW(ds.sort("nope"), jet::Error);
}

TEST_F(DatasetTest, FilterLocateSum)
{
    // 10.5 - 2 + 7.25 + 0 = 15.75. The NULL amount adds nothing.
    EXPECT_DOUBLE_EQ(ds.sum("amount"), 15.75);
    // The filter receives raw row indexes and reads cells through rawNumber, so it does not depend
    // on the current sort.
    ds.setFilter([](const jet::Dataset& d, int raw) { return d.rawNumber(raw, d.fieldIndex("amount")) > 0; });
    EXPECT_EQ(ds.recordCount(), 2);
    EXPECT_EQ(column("ID"), QStringList({"1", "3"}));
    // Only 10.5 and 7.25 pass, so the sum is 17.75.
    EXPECT_DOUBLE_EQ(ds.sum("amount"), 17.75);
    ds.sort("amount");
    EXPECT_EQ(column("ID"), QStringList({"3", "1"}));
    ds.setFilter(nullptr);
    EXPECT_EQ(ds.recordCount(), 5);
    EXPECT_DOUBLE_EQ(ds.sum("amount"), 15.75);  // the filtered total is not kept

    ds.sort("");
    ds.first();
    // locate ignores case by default, finds "Bob" on record 4 and moves the cursor there.
    EXPECT_TRUE(ds.locate("name", "bob"));
    EXPECT_EQ(ds.recNo(), 4);
    // With the third argument false the match is case-sensitive. Nothing is found and the cursor
    // stays on record 4.
    EXPECT_FALSE(ds.locate("name", "bob", false));
    EXPECT_EQ(ds.recNo(), 4);
    EXPECT_TRUE(ds.locate("name", "北"));
    EXPECT_EQ(ds.recNo(), 3);
    EXPECT_TRUE(ds.locate("amount", 7.25));
    EXPECT_EQ(ds.recNo(), 2);
    // With the fourth argument true a prefix is enough, so "B" matches "Bob" but not 北.
    EXPECT_TRUE(ds.locate("name", "B", true, true));
    EXPECT_EQ(ds.recNo(), 4);
}

TEST_F(DatasetTest, ARowOrderBecomesTheRowsOwnOrder)
{
    ds.sort("amount");
    // The indexes name underlying rows, not the current sorted positions: raw 4, 2, 0, 1, 3 hold
    // IDs 5, 3, 1, 2, 4. The sort spec is cleared.
    ds.setRowOrder({4, 2, 0, 1, 3});
    EXPECT_EQ(ds.sortSpec(), "");
    EXPECT_EQ(column("ID"), QStringList({"5", "3", "1", "2", "4"}));
    // The given order becomes the underlying order itself, so raw row 0 now holds ID 5.
    EXPECT_EQ(ds.rawText(0, 0), "5");  // by underlying row too
    // A second order is over the rows as they now stand.
    ds.setRowOrder({1, 0, 2, 3, 4});
    EXPECT_EQ(column("ID"), QStringList({"3", "5", "1", "2", "4"}));
    // An empty sort goes back to this order; ties keep it.
    ds.sort("flag");
    // Flags -1, 0, 0, 0, 1. The three zeros keep the row order's sequence 5, 1, 4.
    EXPECT_EQ(column("ID"), QStringList({"2", "5", "1", "4", "3"}));
    ds.sort("");
    EXPECT_EQ(column("ID"), QStringList({"3", "5", "1", "2", "4"}));
    // The filter stays.
    ds.setFilter([](const jet::Dataset& d, int raw) { return !d.rawIsNull(raw, d.fieldIndex("qty")); });
    // The order must name every underlying row, filtered ones included. Reversing 3, 5, 1, 2, 4
    // gives 4, 2, 1, 5, 3, and the filter then drops ID 2.
    ds.setRowOrder({4, 3, 2, 1, 0});
    EXPECT_EQ(column("ID"), QStringList({"4", "1", "5", "3"}));
    // Too short, a repeated index and an index out of range each throw, and the previous order
    // stays.
    for (const std::vector<int>& bad : {std::vector<int>{0, 1, 2, 3}, std::vector<int>{0, 1, 2, 3, 3},
                                        std::vector<int>{0, 1, 2, 3, 5}})
        EXPECT_THROW(ds.setRowOrder(bad), jet::Error);
    EXPECT_EQ(column("ID"), QStringList({"4", "1", "5", "3"}));
}

TEST_F(DatasetTest, RawCellsKeepTheStorageClass)
{
    using C = jet::Dataset::RawCell;
    const int name = ds.fieldIndex("name"), amount = ds.fieldIndex("amount"), qty = ds.fieldIndex("qty");
    // rawCell reports SQLite's storage class with the value: UTF-8 bytes for text, a double for
    // real, a 64-bit integer for integer.
    EXPECT_EQ(ds.rawCell(0, name).type, C::Text);
    EXPECT_EQ(ds.rawCell(0, name).bytes, "中");
    EXPECT_EQ(ds.rawCell(0, amount).type, C::Float);
    EXPECT_EQ(ds.rawCell(0, amount).d, 10.5);
    EXPECT_EQ(ds.rawCell(0, qty).type, C::Integer);
    EXPECT_EQ(ds.rawCell(0, qty).i, 3);
    EXPECT_EQ(ds.rawCell(2, name).type, C::Null);
    EXPECT_EQ(ds.rawCell(3, amount).type, C::Null);
    ds.setSql("select x'00ff' as b");
    ds.open();
    EXPECT_EQ(ds.rawCell(0, 0).type, C::Blob);
    // Blob bytes keep their length, so a leading NUL byte is not lost.
    EXPECT_EQ(ds.rawCell(0, 0).bytes, std::string_view("\0\xff", 2));
}

TEST_F(DatasetTest, CursorAndAfterScroll)
{
    QStringList seen;
    // afterScroll runs after each cursor move, and open itself counts as one, landing on the first
    // row.
    ds.afterScroll = [&] { seen << ds.fieldByName("ID").asString(); };
    ds.open();
    EXPECT_EQ(seen, QStringList({"1"}));
    EXPECT_TRUE(ds.bof());
    EXPECT_FALSE(ds.eof());
    QStringList ids;
    for (ds.first(); !ds.eof(); ds.next()) ids << ds.fieldByName("id").asString();
    EXPECT_EQ(ids, QStringList({"1", "2", "3", "4", "5"}));
    // first() fires again even though the cursor is already on row 0. The last next() that reaches
    // eof does not fire.
    EXPECT_EQ(seen, QStringList({"1", "1", "2", "3", "4", "5"}));
    ds.prior();
    // At eof the record number stays on the last row, so prior moves to 3.
    EXPECT_EQ(ds.recNo(), 3);
    ds.last();
    EXPECT_EQ(ds.recNo(), 4);
    ds.first();
    ds.prior();
    // prior from the first row only sets bof, and the record number stays 0.
    EXPECT_TRUE(ds.bof());
    EXPECT_EQ(ds.recNo(), 0);

    seen.clear();
    ds.setSql("select * from p where ID > ?", {100});
    ds.open();
    EXPECT_TRUE(ds.isEmpty());
    EXPECT_TRUE(ds.eof());
    EXPECT_TRUE(ds.bof());
    // With no rows, eof and bof are both true and recNo is -1.
    EXPECT_EQ(ds.recNo(), -1);
    // A known field of an empty result reads as empty text instead of throwing.
    EXPECT_EQ(ds.fieldByName("name").asString(), "");
    // An open with no rows never calls afterScroll.
    EXPECT_TRUE(seen.isEmpty());
}

TEST_F(DatasetTest, OpenErrorLeavesClosedAndOpensConnection)
{
    ds.setSql("select * from nosuch");
    try {
        ds.open();
        FAIL();
    } catch (const jet::Error& e) {
        EXPECT_TRUE(e.message().contains("no such table")) << e.what();
    }
    // A failed open leaves the dataset inactive with no rows.
    EXPECT_FALSE(ds.active());
    EXPECT_EQ(ds.recordCount(), 0);
    db.close();
    ds.setSql("select count(*) from p");
    // Dataset::open reopens the connection it was given when that connection has been closed.
    ds.open();
    EXPECT_TRUE(db.connected());
    EXPECT_EQ(ds.value(0, 0).toInt(), 5);
}

}  // namespace

namespace {

// Enough rows for the cell chunks to grow to big (pooled, prefetched) blocks, and
// texts of every length around the inline limit.
TEST_F(JetTest, LargeLoadKeepsEveryCell)
{
    // The test is about how many cells load, not about the file layout, so the SQL stays minimal.
    db.execute("CREATE TABLE big (id INTEGER PRIMARY KEY, t TEXT, x REAL, n INTEGER)");
    const QString pattern = QStringLiteral("阿b北c中d0123456789abcdefghijklmnopqrstuvwxyz");
    // Texts of 0 to 40 characters of a pattern mixing three-byte Chinese and ASCII. Every 17th row
    // is NULL, while a row such as 41 holds an empty but non-NULL text.
    auto textOf = [&](int i) { return i % 17 == 0 ? QString() : pattern.left(i % 41); };
    const int rows = 60000;
    {
        // One transaction around 60 000 inserts, so they are committed together.
        jet::Transaction tr(db);
        for (int i = 0; i < rows; ++i)
            db.execute("INSERT INTO big VALUES (?,?,?,?)",
                       {i, i % 17 == 0 ? QVariant() : QVariant(textOf(i)), i * 0.5, i % 3 == 0 ? QVariant() : QVariant(-i)});
        tr.commit();
    }
    for (int round = 0; round < 2; ++round) {  // the second load reuses pooled blocks
        jet::Dataset ds(&db);
        ds.setSql("select * from big order by id");
        ds.open();
        ASSERT_EQ(ds.recordCount(), rows);
        int bad = 0;
        for (int i = 0; i < rows; ++i) {
            // number() reads NULL as 0, which is why n's NULL rows compare with 0.
            if (ds.number(i, 0) != i || ds.text(i, 1) != textOf(i) || ds.isNull(i, 1) != (i % 17 == 0) ||
                ds.number(i, 2) != i * 0.5 || ds.number(i, 3) != (i % 3 == 0 ? 0 : -i))
                ++bad;
        }
        EXPECT_EQ(bad, 0);
        ds.sort("id desc");
        // After sorting by id descending, the first row is 59999 and the last is 0.
        EXPECT_EQ(ds.text(0, 0), QString::number(rows - 1));
        EXPECT_EQ(ds.text(rows - 1, 0), "0");
        // 0.5 × (59999 × 60000 / 2) = 899 985 000, exact in a double.
        EXPECT_DOUBLE_EQ(ds.sum("x"), 0.5 * (double(rows) * (rows - 1) / 2));
    }
}

}  // namespace
