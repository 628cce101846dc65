// The statistics chart's own texts: the names under the axis and the value
// marks of bars and lines, at the size the chart has on a 1366x768 screen.
#include <QApplication>
#include <QtCharts/QAbstractSeries>
#include <QtCharts/QChart>

#include <gtest/gtest.h>

#include <cmath>

#include "accounts/stats/salechart.h"

namespace {

using Drawn = std::vector<SaleChart::DrawnText>;

QStringList days(int count)
{
    QStringList out;
    for (int d = 1; d <= count; ++d)
        out << QString::number(d) + QStringLiteral("日");
    return out;
}

// Shop names of five to seven characters, all different.
QStringList customers(int count)
{
    const QStringList streets = {QStringLiteral("解放路"), QStringLiteral("中山路"), QStringLiteral("人民路"),
                                 QStringLiteral("滨江区"), QStringLiteral("西湖区"), QStringLiteral("城北")};
    const QStringList shops = {QStringLiteral("五金店"), QStringLiteral("小卖部"), QStringLiteral("批发部"),
                               QStringLiteral("幼儿园"), QStringLiteral("烟酒店"), QStringLiteral("水果店"),
                               QStringLiteral("便利店"), QStringLiteral("宾馆"), QStringLiteral("网吧"),
                               QStringLiteral("食堂"), QStringLiteral("超市")};
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << streets[i % streets.size()] + shops[(i / streets.size()) % shops.size()] +
                   (i >= streets.size() * shops.size() ? QStringLiteral("东") : QString());
    return out;
}

struct Case {
    const char* name;
    SaleChart::Kind kind;
    int series;      // shown side by side
    QStringList labels;
    double base;     // values run from about base to 3 * base, with a few returns below 0
    bool allNames;   // every name fits: none is left out
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class Chart : public ::testing::TestWithParam<Case> {
protected:
    std::unique_ptr<SaleChart> chart;

    void SetUp() override
    {
        const Case& c = GetParam();
        std::vector<SaleChart::SeriesStyle> styles;
        for (int s = 0; s < c.series; ++s)
            styles.push_back({c.kind, QStringLiteral("金额%1").arg(s), QColor(Qt::blue)});
        chart = std::make_unique<SaleChart>(styles);
        for (int s = 0; s < c.series; ++s)
            for (int p = 0; p < c.labels.size(); ++p) {
                // Neighbours of about the same size, long decimals, one far above the rest.
                double v = c.base * (1 + std::fmod(p * 7.31 + s * 3.7, 2.0)) + 0.35;
                if (p % 9 == 4 && s == c.series - 1)
                    v = -c.base / 3 - 0.45;
                if (p == c.labels.size() / 2)
                    v = c.base * 25 + 0.15;
                chart->add(s, v, c.labels[p]);
            }
        chart->resize(860, 540);
        chart->show();
        chart->sync();
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }

    static bool overlap(const Drawn& texts, std::string* which)
    {
        for (size_t i = 0; i < texts.size(); ++i)
            for (size_t j = i + 1; j < texts.size(); ++j)
                if (texts[i].shown && texts[j].shown && texts[i].rect.intersects(texts[j].rect)) {
                    *which = texts[i].text.toStdString() + " / " + texts[j].text.toStdString();
                    return true;
                }
        return false;
    }
};

TEST_P(Chart, NamesAndValueMarksShowWholeWithoutCoveringEachOther)
{
    const Case& c = GetParam();
    const QRectF plot = chart->chart()->plotArea();
    const QRectF whole = chart->chart()->rect();
    ASSERT_GT(plot.width(), 300);

    const Drawn names = chart->axisLabels();
    ASSERT_EQ(int(names.size()), c.labels.size());
    std::string which;
    EXPECT_FALSE(overlap(names, &which)) << which;
    int shown = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(names[i].text, c.labels[int(i)]);  // never shortened
        if (!names[i].shown)
            continue;
        ++shown;
        EXPECT_EQ(names[i].color.alpha(), 255) << names[i].text.toStdString();  // seen, not only there
        // Under the plot, inside the chart: nothing cut by the edges.
        EXPECT_GE(names[i].rect.top(), plot.bottom()) << names[i].text.toStdString();
        EXPECT_TRUE(whole.contains(names[i].rect)) << names[i].text.toStdString();
    }
    EXPECT_TRUE(names.front().shown);
    if (c.allNames)
        EXPECT_EQ(shown, c.labels.size());
    else
        EXPECT_GE(shown, c.labels.size() / 8);  // thinned, not emptied

    const Drawn marks = chart->valueMarks();
    ASSERT_EQ(int(marks.size()), c.series * c.labels.size());
    EXPECT_FALSE(overlap(marks, &which)) << which;
    double largest = 0;
    QString largestText;
    for (const SaleChart::DrawnText& m : marks) {
        if (m.shown) {  // seen, and room was made for it inside the plot
            EXPECT_EQ(m.color.alpha(), 255) << m.text.toStdString();
            EXPECT_TRUE(plot.adjusted(-1, -1, 1, 1).contains(m.rect))
                << m.text.toStdString() << " at " << m.rect.top() << ".." << m.rect.bottom() << " "
                << m.rect.left() << ".." << m.rect.right() << " in " << plot.top() << ".." << plot.bottom() << " "
                << plot.left() << ".." << plot.right();
        }
        if (std::fabs(m.text.toDouble()) > largest)
            largest = std::fabs(m.text.toDouble()), largestText = m.text;
    }
    // The largest value always keeps its mark.
    const auto top = std::find_if(marks.begin(), marks.end(), [&](const auto& m) { return m.text == largestText; });
    ASSERT_NE(top, marks.end());
    EXPECT_TRUE(top->shown);
}

// The line leaves a peak downwards and a valley upwards: a valley's mark
// stands under its point, and no mark of a peak or a valley lies on the line.
TEST(LineChart, MarksAtPeaksAndValleysStayOffTheLine)
{
    const std::vector<double> values = {5000, 2000, 6000, 1500, 7000, 3000, 8000, 2500, 6500, 1000, 9000, 4000};
    SaleChart chart({{SaleChart::Kind::Line, QStringLiteral("金额"), QColor(Qt::blue)}});
    for (size_t p = 0; p < values.size(); ++p)
        chart.add(0, values[p], QString::number(p + 1) + QStringLiteral("月"));
    chart.resize(860, 540);
    chart.show();
    chart.sync();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    ASSERT_EQ(chart.chart()->series().size(), 1);
    QAbstractSeries* line = chart.chart()->series().first();
    const auto at = [&](size_t p) { return chart.chart()->mapToPosition(QPointF(double(p), values[p]), line); };
    const Drawn marks = chart.valueMarks();
    ASSERT_EQ(marks.size(), values.size());
    int valleys = 0;
    for (size_t p = 1; p + 1 < values.size(); ++p) {
        const bool valley = values[p] < values[p - 1] && values[p] < values[p + 1];
        const bool peak = values[p] > values[p - 1] && values[p] > values[p + 1];
        if (!valley && !peak)
            continue;
        SCOPED_TRACE(marks[p].text.toStdString());
        ASSERT_TRUE(marks[p].shown);
        const QPointF point = at(p);
        if (valley) {
            ++valleys;
            EXPECT_GE(marks[p].rect.top(), point.y());
        } else {
            EXPECT_LE(marks[p].rect.bottom(), point.y());
        }
        // Along both segments into the point, nothing inside the mark.
        const QRectF inner = marks[p].rect.adjusted(1, 1, -1, -1);
        for (const size_t n : {p - 1, p + 1})
            for (int step = 0; step <= 50; ++step) {
                const QPointF q = point + (at(n) - point) * (step / 50.0);
                EXPECT_FALSE(inner.contains(q)) << "through the mark at step " << step << " towards " << n;
            }
    }
    EXPECT_EQ(valleys, 5);
}

INSTANTIATE_TEST_SUITE_P(
    Statistics, Chart,
    ::testing::Values(Case{"ThirtyOneDays", SaleChart::Kind::Bar, 1, days(31), 1000, true},
                      Case{"TwelveMonthsThreeSeries", SaleChart::Kind::Bar, 3,
                           {"1月", "2月", "3月", "4月", "5月", "6月", "7月", "8月", "9月", "10月", "11月", "12月"},
                           30000, true},
                      Case{"TwelveMonthsLines", SaleChart::Kind::Line, 3,
                           {"1月", "2月", "3月", "4月", "5月", "6月", "7月", "8月", "9月", "10月", "11月", "12月"},
                           30000, true},
                      Case{"TenCustomers", SaleChart::Kind::Bar, 1, customers(10), 5000, true},
                      Case{"ManyCustomers", SaleChart::Kind::Bar, 1, customers(132), 2000, false}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
