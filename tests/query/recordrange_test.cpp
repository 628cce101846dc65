// Record ranges: the arguments of each range for a given day, and the refusal
// of arguments that are no numbers.
#include <QDate>

#include <gtest/gtest.h>

#include <stdexcept>

#include "query/recordrange.h"

namespace {

using query::RecordRange;

TEST(RecordRange, ArgumentsForTheDay)
{
    struct Case {
        QDate today;
        RecordRange range;
        const char* Y;
        const char* M;
    };
    // Y is the year as text and M is the month or the month-day, unpadded: 2014-06-12 as Today
    // gives "2014" and "6-12". All gives "0" for both, and the year ranges give "0" for M.
    // LastMonth in January goes back a year, so 2015-01-05 gives "2014" and "12".
    const Case cases[] = {
        {{2014, 6, 12}, RecordRange::All, "0", "0"},
        {{2014, 6, 12}, RecordRange::Today, "2014", "6-12"},
        {{2014, 6, 12}, RecordRange::ThisMonth, "2014", "6"},
        {{2014, 6, 12}, RecordRange::ThisYear, "2014", "0"},
        {{2014, 6, 12}, RecordRange::LastMonth, "2014", "5"},
        {{2014, 6, 12}, RecordRange::LastYear, "2013", "0"},
        {{2015, 1, 5}, RecordRange::Today, "2015", "1-5"},
        {{2015, 1, 5}, RecordRange::LastMonth, "2014", "12"},
        {{2015, 1, 5}, RecordRange::LastYear, "2014", "0"},
        {{2014, 12, 31}, RecordRange::LastMonth, "2014", "11"},
    };
    for (const Case& c : cases) {
        const query::RangeArgs a = query::rangeArgs(c.range, c.today);
        // The failure message names the day and the range's number.
        EXPECT_EQ(a.Y, QLatin1String(c.Y)) << c.today.toString(Qt::ISODate).toStdString() << int(c.range);
        EXPECT_EQ(a.M, QLatin1String(c.M)) << c.today.toString(Qt::ISODate).toStdString() << int(c.range);
    }
}

TEST(RecordRange, ArgumentsThatAreNoNumbersAreRefused)
{
    // A year that is no number, and a month-day with nothing after the dash, each throw
    // std::invalid_argument.
    EXPECT_THROW(query::rangeCondition(QStringLiteral("入库日期"), QStringLiteral("x"), QStringLiteral("0")),
                 std::invalid_argument);
    EXPECT_THROW(query::rangeCondition(QStringLiteral("入库日期"), QStringLiteral("2014"), QStringLiteral("6-")),
                 std::invalid_argument);
}

}  // namespace
