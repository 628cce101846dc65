// The data grid over a real SQLite database through jet.
#include "platform/forms/datagrid.h"
#include "platform/jet/jet.h"
#include <QApplication>

#include "tests/common/testapp.h"

#include <QFile>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using forms::DataGrid;
using forms::FooterKind;
using forms::GridColumn;
using forms::SortMarker;

// Columns of the fixture's statement.
enum { Id, Name, Date, Qty, Total, Paid, Discount };

// Builds a fresh temporary SQLite database for each test, with five rows in ypck, opens the
// dataset in id order and attaches a 600 by 300 grid to it.
class Grid : public ::testing::Test {
protected:
    QTemporaryDir dir;
    jet::Connection db;
    jet::Dataset ds{&db};
    // Declared last so it is destroyed first: members are destroyed in reverse order, so the grid
    // lets go of ds before ds and db go.
    std::unique_ptr<DataGrid> grid;

    void SetUp() override
    {
        ensureTestApp<QApplication>();
        ASSERT_TRUE(dir.isValid());
        db.setDatabaseName(dir.filePath(QStringLiteral("grid.db")));
        db.open(true);
        db.execute(QStringLiteral(
            "create table ypck (id INTEGER PRIMARY KEY AUTOINCREMENT, 商品名称 TEXT, 出库日期 TEXT, "
            "出库数量 REAL, 合计 REAL, 已付 INTEGER NOT NULL DEFAULT 0, 折扣 REAL)"));
        // A NULL name, a NULL quantity, a NULL total, a return (negative row),
        // dates around a day's end.
        const QVariantList rows[] = {
            {QStringLiteral("苹果"), QStringLiteral("2014-06-12 23:59:59"), 5, 50.5, 1, 0.1},
            {QVariant(), QStringLiteral("2014-06-13 00:00:00"), -2, -20, 0, 0.2},
            {QStringLiteral("香蕉"), QStringLiteral("2013-12-31 00:00:00"), QVariant(), 30.25, -1, QVariant()},
            {QStringLiteral("梨"), QStringLiteral("2014-06-01 00:00:00"), 10, QVariant(), 0, QVariant()},
            {QStringLiteral("阿胶"), QStringLiteral("2014-12-15 08:00:00"), 0.5, -0.75, 0, QVariant()},
        };
        // Autoincrement gives these rows ids 1 to 5 in list order, which every expected id list
        // relies on. The fifth value is the paid flag (1, 0, -1, 0, 0) and the sixth the discount.
        for (const QVariantList& r : rows)
            db.execute(QStringLiteral("insert into ypck (商品名称, 出库日期, 出库数量, 合计, 已付, 折扣) "
                                      "values (?, ?, ?, ?, ?, ?)"),
                       r);
        ds.setSql(QStringLiteral("select * from ypck order by id"));
        ds.open();
        grid = std::make_unique<DataGrid>();
        grid->setDataset(&ds);
        grid->resize(600, 300);
    }

    // The ids in the order the grid shows them.
    std::vector<int> shownIds() const
    {
        // Reads column Id of each shown row, so the result follows the grid's order, not the
        // dataset's.
        std::vector<int> ids;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            ids.push_back(grid->datasetModel()->cellText(r, Id).toInt());
        return ids;
    }

    void clickTitle(int pos)
    {
        QHeaderView* h = grid->horizontalHeader();
        // Clicks 5 px in from the section's left edge near the header's bottom, clear of the
        // resize handle at its right edge.
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(pos) + 5, h->height() - 4));
    }

    void clickRow(int row, Qt::KeyboardModifiers mods = {})
    {
        // Clicks the centre of the row's Name cell, so cellClicked reports column Name.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, mods,
                          grid->visualRect(grid->model()->index(row, Name)).center());
    }
};

TEST_F(Grid, OneColumnPerFieldByDefault)
{
    // Seven fields in the table give seven automatic columns, titled by field name.
    ASSERT_EQ(grid->model()->columnCount(), 7);
    EXPECT_EQ(grid->model()->headerData(Qty, Qt::Horizontal).toString(), QStringLiteral("出库数量"));
    EXPECT_EQ(grid->model()->rowCount(), 5);
    EXPECT_TRUE(grid->datasetModel()->automaticColumns());
}

TEST_F(Grid, TitleClicksSortAscendingDescendingAscendingThenAnotherColumnAscending)
{
    grid->show();
    // A row added after the open must not show up: the sort runs on the loaded rows.
    db.execute(QStringLiteral("insert into ypck (商品名称, 出库数量) values ('新', 1)"));

    clickTitle(Qty);
    // Qty by id is 5, -2, NULL, 10, 0.5, so ascending order gives 3 (NULL), 2, 5, 1, 4.
    EXPECT_EQ(shownIds(), (std::vector<int>{3, 2, 5, 1, 4}));  // NULL first, then -2
    EXPECT_EQ(grid->sortMarker(Qty), SortMarker::Up);
    clickTitle(Qty);
    // The second click reverses the order, with NULL last.
    EXPECT_EQ(shownIds(), (std::vector<int>{4, 1, 5, 2, 3}));
    EXPECT_EQ(grid->sortMarker(Qty), SortMarker::Down);
    clickTitle(Qty);
    EXPECT_EQ(shownIds(), (std::vector<int>{3, 2, 5, 1, 4}));
    EXPECT_EQ(grid->sortMarker(Qty), SortMarker::Up);

    clickTitle(Date);
    // Dates ascending by their text put ids 3, 4, 1, 2, 5.
    EXPECT_EQ(shownIds(), (std::vector<int>{3, 4, 1, 2, 5}));
    EXPECT_EQ(grid->sortMarker(Date), SortMarker::Up);
    EXPECT_EQ(grid->sortMarker(Qty), SortMarker::Up);  // only the clicked column changes
    EXPECT_EQ(grid->sortMarker(Name), SortMarker::None);
    // The dataset's sort spec names only the last clicked field, although Qty's marker still shows
    // Up.
    EXPECT_EQ(ds.sortSpec(), QStringLiteral("出库日期"));
}

TEST_F(Grid, TextSortsNullFirstThenInPinyinOrder)
{
    // titleClick sorts as a click on the title does, without the widget being shown.
    grid->titleClick(Name);
    EXPECT_EQ(shownIds(), (std::vector<int>{2, 5, 4, 1, 3}));  // -, a jiao, li, ping guo, xiang jiao
}

TEST_F(Grid, PresetDownMarkerMakesTheFirstClickAscending)
{
    grid->show();
    // A Down marker set by program makes the first click sort ascending, as it would after a
    // descending sort.
    grid->setSortMarker(Date, SortMarker::Down);
    EXPECT_EQ(grid->model()->headerData(Date, Qt::Horizontal, forms::DatasetModel::MarkerRole).toInt(),
              int(SortMarker::Down));
    clickTitle(Date);
    EXPECT_EQ(shownIds(), (std::vector<int>{3, 4, 1, 2, 5}));
    EXPECT_EQ(grid->sortMarker(Date), SortMarker::Up);
}

TEST_F(Grid, MarkersOutliveAReopenAndTheNextClickFollowsTheMarker)
{
    grid->show();
    clickTitle(Total);
    // Reopening returns to the statement's id order, but the grid keeps its marker, and the next
    // click goes on from it.
    ds.open();  // back to the statement's order
    grid->refresh();
    EXPECT_EQ(shownIds(), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(grid->sortMarker(Total), SortMarker::Up);
    clickTitle(Total);
    // Totals by id are 50.5, -20, 30.25, NULL, -0.75; descending from the kept Up marker gives 1,
    // 3, 5, 2, 4.
    EXPECT_EQ(shownIds(), (std::vector<int>{1, 3, 5, 2, 4}));  // descending, NULL last
}

TEST_F(Grid, CellsShowNullAsEmptyFloatsWithFifteenDigitsFormatsAndCheckBoxes)
{
    forms::DatasetModel* m = grid->datasetModel();
    EXPECT_EQ(m->cellText(1, Name), QString());
    EXPECT_EQ(m->cellText(2, Qty), QString());
    EXPECT_EQ(m->cellText(0, Total), QStringLiteral("50.5"));
    EXPECT_EQ(m->cellText(0, Date), QStringLiteral("2014-06-12 23:59:59"));

    // column() returns a copy; the change takes effect only through setColumn.
    GridColumn total = grid->column(Total);
    total.format = QStringLiteral("0.00");
    grid->setColumn(Total, total);
    GridColumn paid = grid->column(Paid);
    paid.checkBox = true;
    grid->setColumn(Paid, paid);
    // The display role applies the column's format: 50.5 shows as 50.50.
    EXPECT_EQ(m->data(m->index(0, Total)).toString(), QStringLiteral("50.50"));
    EXPECT_EQ(m->data(m->index(3, Total)).toString(), QString());  // NULL stays empty
    // Number columns align right; the text column checked next aligns left.
    EXPECT_EQ(m->data(m->index(0, Total), Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask,
              int(Qt::AlignRight));
    EXPECT_EQ(m->data(m->index(0, Name), Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask,
              int(Qt::AlignLeft));
    // Paid is 1, 0, -1, 0, 0 by row: any nonzero value, negative included, shows as checked.
    const int checks[] = {Qt::Checked, Qt::Unchecked, Qt::Checked, Qt::Unchecked, Qt::Unchecked};
    for (int r = 0; r < 5; ++r) {
        EXPECT_EQ(m->data(m->index(r, Paid), Qt::CheckStateRole).toInt(), checks[r]) << r;
        // A check box column has no display text, only the check state.
        EXPECT_FALSE(m->data(m->index(r, Paid)).isValid());
    }
}

struct FormatCase {
    const char* format;
    double value;
    const char* text;
};

class Format : public ::testing::TestWithParam<FormatCase> {};

TEST_P(Format, AsDisplayFormatsSay)
{
    const FormatCase c = GetParam();
    EXPECT_EQ(forms::formatFloat(QString::fromLatin1(c.format), c.value), QString::fromLatin1(c.text));
}

INSTANTIATE_TEST_SUITE_P(Table, Format,
                         ::testing::Values(FormatCase{"0.00", 12.5, "12.50"}, FormatCase{"0.00", -0.004, "0.00"},
                                           FormatCase{"#0.##", 3, "3"}, FormatCase{"#0.##", 3.456, "3.46"},
                                           FormatCase{"#0.##", -0.5, "-0.5"}, FormatCase{"#.##", 0.5, ".5"},
                                           FormatCase{"#,##0.00", 1234567.891, "1,234,567.89"},
                                           FormatCase{"0.000000", 1.0 / 3, "0.333333"},
                                           FormatCase{"", 0.1 + 0.2, "0.3"}, FormatCase{"0元", 7.6, "8元"},
                                           // rounded as a person rounds the decimal digits, not the binary value
                                           FormatCase{"0.00", 5.994999999999999, "6.00"},
                                           FormatCase{"0.00", 2.675, "2.68"}, FormatCase{"0.00", 1.005, "1.01"},
                                           FormatCase{"0.00", -2.675, "-2.68"}, FormatCase{"#0.##", 5.994999999999999, "6"},
                                           FormatCase{"#,##0.00", 9101.30000000113, "9,101.30"},
                                           FormatCase{"0", 2.5, "3"}, FormatCase{"0.0", 0.35, "0.4"},
                                           FormatCase{"0.000", 1.0005, "1.001"},
                                           FormatCase{"0.0000", 1.23455, "1.2346"}, FormatCase{"#0.####", 0.00005, "0.0001"}),
                         [](const ::testing::TestParamInfo<FormatCase>& i) { return std::to_string(i.index); });

// The parts the grid printer sizes a number column by.
TEST(NumberFormat, TakesTheDigitsPatternApartFromTheTextAroundIt)
{
    const struct {
        const char* format;
        bool hasDigits;
        const char* head;
        const char* tail;
        int minInt, minDec, maxDec;
        bool grouping;
    } cases[] = {
        {"0.00", true, "", "", 1, 2, 2, false},
        {"#0.##", true, "", "", 1, 0, 2, false},
        {"#.0#0#", true, "", "", 0, 3, 4, false},
        {"#,##0.00", true, "", "", 1, 2, 2, true},
        {"共0元", true, "共", "元", 1, 0, 0, false},
        {"元", false, "元", "", 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        // minInt counts the 0s before the point, minDec runs to the last 0 after it and maxDec
        // counts every digit after it, so #.0#0# gives 0, 3 and 4. Text before and after the
        // digits becomes head and tail.
        const forms::NumberFormat f = forms::NumberFormat::parse(QString::fromUtf8(c.format));
        EXPECT_EQ(f.hasDigits, c.hasDigits);
        EXPECT_EQ(f.head, QString::fromUtf8(c.head));
        EXPECT_EQ(f.tail, QString::fromUtf8(c.tail));
        EXPECT_EQ(f.minInt, c.minInt);
        EXPECT_EQ(f.minDec, c.minDec);
        EXPECT_EQ(f.maxDec, c.maxDec);
        EXPECT_EQ(f.grouping, c.grouping);
    }
}

TEST_F(Grid, FootersShowTextOrTheSumOverVisibleRows)
{
    // Over the five rows, Qty sums 5 - 2 + 0 + 10 + 0.5 = 13.5, and Total 50.5 - 20 + 30.25 + 0 -
    // 0.75 = 60, shown in the column's format.
    grid->setFooter(Name, FooterKind::Text, QStringLiteral("2014年合计"));
    grid->setFooter(Qty, FooterKind::Sum);
    grid->setFooter(Discount, FooterKind::Sum);
    GridColumn total = grid->column(Total);
    total.footer = FooterKind::Sum;
    total.format = QStringLiteral("0.00");
    grid->setColumn(Total, total);
    EXPECT_TRUE(grid->footerShown());
    EXPECT_EQ(grid->footerText(Name), QStringLiteral("2014年合计"));
    EXPECT_EQ(grid->footerText(Qty), QStringLiteral("13.5"));      // NULL counts as 0
    EXPECT_EQ(grid->footerText(Total), QStringLiteral("60.00"));
    EXPECT_EQ(grid->footerText(Discount), QStringLiteral("0.3"));  // 15 digits, not 0.30000000000000004
    EXPECT_EQ(grid->footerText(Date), QString());

    // Only the rows the filter lets through count.
    ds.setFilter([](const jet::Dataset& d, int raw) { return d.rawValue(raw, Qty).toDouble() >= 0; });
    // rawValue of the NULL quantity reads as 0, so only id 2 (-2) is filtered out, adding 2 back
    // to Qty and 20 to Total.
    grid->refresh();
    EXPECT_EQ(grid->model()->rowCount(), 4);
    EXPECT_EQ(grid->footerText(Qty), QStringLiteral("15.5"));
    EXPECT_EQ(grid->footerText(Total), QStringLiteral("80.00"));

    // The new statement keeps ids 4 and 5: 10 + 0.5 = 10.5.
    ds.setSql(QStringLiteral("select * from ypck where id > 3 order by id"));
    ds.open();
    grid->refresh();
    EXPECT_EQ(grid->footerText(Qty), QStringLiteral("10.5"));
}

// A sum footer of a column without a format shows its total as a cell of that
// column would show the value: runs of decimals add up to the decimal total.
TEST(GridFooterSum, ShowsTheTotalAsACellWouldShowIt)
{
    ensureTestApp<QApplication>();
    const struct {
        const char* what;
        std::vector<std::pair<double, int>> runs;  // value, how many rows
        const char* footer;
    } cases[] = {
        {"33 incomes of 2.55", {{2.55, 33}}, "84.15"},
        {"60 repayments of 0.1", {{0.1, 60}}, "6"},
        {"100 of 0.1", {{0.1, 100}}, "10"},
        {"38 of 1907.7", {{1907.7, 38}}, "72492.6"},
        {"sales cancelled by a return", {{0.1, 1}, {0.2, 1}, {-0.3, 1}}, "0"},
        {"seven decimals", {{0.1234567, 1000}}, "123.4567"},
        {"whole numbers", {{3, 4}, {-5, 1}}, "7"},
        {"a negative total", {{-0.1, 3}}, "-0.3"},
        {"amounts too large for exact millionths", {{12345678901.1, 3}}, "37037036703.3"},
    };
    // Each case gets a fresh database, and the footer must show the decimal total, such as 33 ×
    // 2.55 = 84.15 or 3 × 12345678901.1 = 37037036703.3, without the trailing digits of a binary
    // sum.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        jet::Connection db;
        db.setDatabaseName(dir.filePath(QStringLiteral("sum.db")));
        db.open(true);
        db.execute(QStringLiteral("create table t (id INTEGER PRIMARY KEY, amount REAL)"));
        // One transaction for all the inserts, up to a thousand in one case, so they are committed
        // once.
        db.beginTransaction();
        for (const auto& [value, count] : c.runs)
            for (int i = 0; i < count; ++i)
                db.execute(QStringLiteral("insert into t (amount) values (?)"), {value});
        db.commit();
        jet::Dataset ds(&db);
        ds.setSql(QStringLiteral("select * from t order by id"));
        ds.open();
        DataGrid grid;
        grid.setDataset(&ds);
        // Automatic columns carry no format, which is the case this test is about.
        ASSERT_TRUE(grid.column(1).format.isEmpty());
        grid.setFooter(1, FooterKind::Sum);
        EXPECT_EQ(grid.footerText(1).toStdString(), c.footer);
    }
}

// A profit worked out as amount less quantity times cost lies in binary just
// below its half (5.994999999999999): cells and footers show it as 6.00, as the
// statements' round() and the reports do.
TEST(GridFigures, CellsAndFootersRoundTheDecimalDigitsHalfAwayFromZero)
{
    ensureTestApp<QApplication>();
    struct Sale {
        double amount, qty, cost;
    };
    const struct {
        const char* what;
        std::vector<Sale> sales;
        std::vector<const char*> cells;
        const char* footer;
    } cases[] = {
        {"a profit just below its half", {{6.06, 0.5, 0.13}}, {"6.00"}, "6.00"},
        {"a typed half", {{2.675, 0, 0}}, {"2.68"}, "2.68"},
        {"halves adding up", {{1.005, 0, 0}, {1.005, 0, 0}}, {"1.01", "1.01"}, "2.01"},
        {"both", {{6.06, 0.5, 0.13}, {2.675, 0, 0}}, {"6.00", "2.68"}, "8.67"},
        {"a loss", {{0, 1, 2.675}}, {"-2.68"}, "-2.68"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        jet::Connection db;
        db.setDatabaseName(dir.filePath(QStringLiteral("profit.db")));
        db.open(true);
        db.execute(QStringLiteral("create table t (id INTEGER PRIMARY KEY, amount REAL, qty REAL, cost REAL)"));
        for (const Sale& s : c.sales)
            db.execute(QStringLiteral("insert into t (amount, qty, cost) values (?, ?, ?)"), {s.amount, s.qty, s.cost});
        jet::Dataset ds(&db);
        // 6.06 - 0.5 × 0.13 is 5.995 in decimals but lies just below it in binary; the cell must
        // still show 6.00.
        ds.setSql(QStringLiteral("select amount - qty * cost as 利润 from t order by id"));
        ds.open();
        DataGrid grid;
        grid.setDataset(&ds);
        GridColumn profit;
        profit.field = QStringLiteral("利润");
        profit.format = QStringLiteral("0.00");
        profit.footer = FooterKind::Sum;
        // setColumns replaces the automatic columns with the single profit column.
        grid.setColumns({profit});
        for (int r = 0; r < int(c.cells.size()); ++r)
            EXPECT_EQ(grid.datasetModel()->data(grid.datasetModel()->index(r, 0)).toString().toStdString(), c.cells[size_t(r)]);
        // The footer rounds the sum of the raw values, not of the rounded cells: 5.995 + 2.675 =
        // 8.67, not 6.00 + 2.68 = 8.68, and 1.005 + 1.005 = 2.01.
        EXPECT_EQ(grid.footerText(0).toStdString(), c.footer);
    }
}

TEST_F(Grid, TheLastRowScrollsClearOfTheFooter)
{
    // Forty more rows make 45, enough to scroll a 300 px grid.
    for (int i = 0; i < 40; ++i)
        db.execute(QStringLiteral("insert into ypck (商品名称, 出库数量) values ('x', ?)"), {i});
    ds.open();
    grid->setFooter(Qty, FooterKind::Sum);
    grid->refresh();
    grid->show();
    const int last = grid->model()->rowCount() - 1;
    grid->scrollTo(grid->model()->index(last, Qty));
    // The footer is a direct child named footer, laid over the bottom of the viewport.
    auto* footer = grid->findChild<QWidget*>(QStringLiteral("footer"), Qt::FindDirectChildrenOnly);
    ASSERT_NE(footer, nullptr);
    ASSERT_TRUE(footer->isVisible());
    EXPECT_EQ(footer->geometry().bottom(), grid->viewport()->geometry().bottom());
    // The last row's bottom must lie above the footer, both after scrollTo and at the scroll bar's
    // maximum, so the footer never hides it.
    EXPECT_LE(grid->rowViewportPosition(last) + grid->rowHeight(last), grid->viewport()->height() - footer->height());
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    EXPECT_LE(grid->rowViewportPosition(last) + grid->rowHeight(last), grid->viewport()->height() - footer->height());
}

TEST_F(Grid, ClickingARowMovesTheCursorAndCtrlShiftSelectSeveralRows)
{
    grid->show();
    int scrolls = 0;
    // afterScroll counts the dataset's cursor moves.
    ds.afterScroll = [&] { ++scrolls; };
    QSignalSpy cells(grid.get(), &DataGrid::cellClicked);

    clickRow(3);
    EXPECT_EQ(ds.recNo(), 3);
    EXPECT_EQ(scrolls, 1);
    ASSERT_EQ(cells.count(), 1);
    EXPECT_EQ(cells.at(0).at(0).toInt(), 3);
    EXPECT_EQ(cells.at(0).at(1).toInt(), int(Name));
    // A plain click selects just the clicked row.
    EXPECT_EQ(grid->selectedRows(), std::vector<int>{3});

    clickRow(1, Qt::ControlModifier);
    EXPECT_EQ(grid->selectedRows(), (std::vector<int>{1, 3}));
    // A Ctrl click adds a row to the selection and also moves the dataset cursor to it.
    EXPECT_EQ(ds.recNo(), 1);
    clickRow(4, Qt::ShiftModifier);
    // Shift selects from the last clicked row, 1, to row 4, and row 3 stays within the range.
    EXPECT_EQ(grid->selectedRows(), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(grid->selectedRowCount(), 4);
    clickRow(2, Qt::ControlModifier);  // Ctrl takes one out again
    EXPECT_EQ(grid->selectedRows(), (std::vector<int>{1, 3, 4}));

    // A move of the cursor by program shows after a refresh.
    ds.first();
    // ds.first() moves the cursor by program. The grid shows it only after refresh, which also
    // clears the selection.
    grid->refresh();
    EXPECT_EQ(grid->currentIndex().row(), 0);
    EXPECT_EQ(grid->selectedRowCount(), 0);
}

TEST_F(Grid, ClearColumnsGoesBackToOneAutomaticColumnPerField)
{
    GridColumn a;
    a.field = QStringLiteral("合计");
    a.title = QStringLiteral("金额");
    GridColumn b;
    b.field = QStringLiteral("id");
    // A defined set: the total titled 金额, then id.
    grid->setColumns({a, b});
    ASSERT_EQ(grid->model()->columnCount(), 2);
    EXPECT_EQ(grid->datasetModel()->cellText(0, 0), QStringLiteral("50.5"));
    ds.setSql(QStringLiteral("select id, 商品名称 from ypck"));
    ds.open();
    grid->refresh();
    EXPECT_EQ(grid->model()->columnCount(), 2);  // a defined set stays
    EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("金额"));

    // clearColumns rebuilds one column per field of the open statement at once (two here), and the
    // grid follows the fields again at later refreshes.
    grid->clearColumns();
    ASSERT_EQ(grid->model()->columnCount(), 2);
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("商品名称"));
    ds.setSql(QStringLiteral("select * from ypck"));
    ds.open();
    grid->refresh();
    EXPECT_EQ(grid->model()->columnCount(), 7);  // follows the new fields
}

TEST_F(Grid, BandedTitlesTakeASecondTitleRow)
{
    grid->show();
    // Height of a one-row title before any band.
    const int plain = grid->horizontalHeader()->sizeHint().height();
    std::vector<GridColumn> cols = grid->columns();
    cols[Paid].band = cols[Discount].band = QStringLiteral("员工享有权限");
    grid->setColumns(cols);
    // A band over Paid and Discount adds a row above the titles, so the header is at least twice
    // as tall.
    EXPECT_GE(grid->horizontalHeader()->sizeHint().height(), 2 * plain);
    EXPECT_EQ(grid->model()->headerData(Paid, Qt::Horizontal, forms::DatasetModel::BandRole).toString(),
              QStringLiteral("员工享有权限"));
    // grab paints the header, so the band drawing runs at least once.
    EXPECT_FALSE(grid->horizontalHeader()->grab().isNull());
}

// ---- widths ----

// Columns at the widths a list gives them, with the data that did not fit:
// a four-character name in a narrow column, a date, a seven-digit total.
class Widths : public Grid {
protected:
    const QString caption = QStringLiteral("全部采购进货记录合计");

    void SetUp() override
    {
        Grid::SetUp();
        // Row 1 gets a four-character name and row 4 a seven-digit total; the dates are cut to
        // their first ten characters.
        db.execute(QStringLiteral("update ypck set 商品名称 = '超级用户', 出库日期 = '2026-12-31' where id = 1"));
        db.execute(QStringLiteral("update ypck set 合计 = 1283599.07 where id = 4"));
        db.execute(QStringLiteral("update ypck set 出库日期 = substr(出库日期, 1, 10)"));  // as the lists show them
        ds.open();
        grid->refresh();
        std::vector<GridColumn> cols = grid->columns();
        // Design widths by column position: Id, Name, Date, Qty, Total, Paid, Discount.
        const int widths[] = {40, 50, 75, 50, 68, 50, 50};
        for (int pos = 0; pos < int(cols.size()); ++pos)
            cols[size_t(pos)].width = widths[pos];
        cols[Id].visible = false;
        cols[Name].footer = FooterKind::Text;
        cols[Name].footerText = caption;
        cols[Qty].footer = cols[Total].footer = FooterKind::Sum;
        grid->setColumns(cols);
        grid->resize(900, 300);
        grid->show();
    }

    // Whether the cell's text fits between the margins the item delegate keeps.
    ::testing::AssertionResult cellFits(int row, int pos) const
    {
        // One margin on each side: the focus frame margin plus one pixel.
        const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid.get()) + 1;
        const QString text = grid->datasetModel()->cellText(row, pos);
        const int need = grid->fontMetrics().horizontalAdvance(text) + 2 * margin;
        const int have = grid->horizontalHeader()->sectionSize(pos);
        if (have >= need)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << text.toStdString() << " needs " << need << " px, has " << have;
    }

    void expectWholeTexts()
    {
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            for (int pos : {Name, Date})
                EXPECT_TRUE(cellFits(row, pos)) << "row " << row << " column " << pos;
        // 50.5 - 20 + 30.25 + 1283599.07 - 0.75 = 1283659.07, and the column must be wide enough
        // to show it whole.
        EXPECT_EQ(grid->footerText(Total), QStringLiteral("1283659.07"));
        EXPECT_EQ(grid->footerDisplayText(Total), grid->footerText(Total));
        EXPECT_GE(grid->horizontalHeader()->sectionSize(Total),
                  grid->fontMetrics().horizontalAdvance(grid->footerText(Total)) + 6);
        EXPECT_EQ(grid->footerDisplayText(Qty), QStringLiteral("13.5"));
        EXPECT_EQ(grid->footerDisplayText(Name), caption);  // runs on over the date's empty footer
    }
};

TEST_F(Widths, DatesNamesAndFooterTotalsShowWholeAtTheGivenWidths)
{
    expectWholeTexts();
    // The given widths are kept, as design units, with their proportions.
    const double scale = grid->widthScale();
    // The scale turns design units into pixels. columnWidth and column().width report design
    // units, while sections are the scaled pixels rounded with lround: at a scale of 1.3, a width
    // of 75 becomes 97.5, shown as 98.
    EXPECT_GE(scale, 1.0);
    EXPECT_EQ(grid->column(Date).width, 75);
    EXPECT_EQ(grid->columnWidth(Name), 50);
    EXPECT_EQ(grid->horizontalHeader()->sectionSize(Date), std::lround(75 * scale));
    EXPECT_EQ(grid->horizontalHeader()->sectionSize(Name), std::lround(50 * scale));
    EXPECT_FALSE(grid->grab().isNull());
}

TEST_F(Widths, ALargerFontScalesEveryColumnAndLayoutsKeepDesignUnits)
{
    const double before = grid->widthScale();
    QFont big = grid->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    grid->setFont(big);
    // A font 1.6 times larger must raise the scale by more than 1.4 times.
    EXPECT_GT(grid->widthScale(), before * 1.4);
    expectWholeTexts();
    EXPECT_EQ(grid->column(Date).width, 75);

    ASSERT_TRUE(grid->saveLayout(dir.filePath(QStringLiteral("layout.ini"))));
    QFile f(dir.filePath(QStringLiteral("layout.ini")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // The saved layout records the design width 75, not the scaled pixels.
    EXPECT_TRUE(text.contains(QStringLiteral("[column2]\nfield=出库日期\ntitle=出库日期\nband=\nwidth=75\n")))
        << text.toStdString();

    // setColumnWidth takes design units as well, and the section follows at the current scale.
    grid->setColumnWidth(Discount, 80);
    EXPECT_EQ(grid->columnWidth(Discount), 80);
    EXPECT_EQ(grid->horizontalHeader()->sectionSize(Discount), std::lround(80 * grid->widthScale()));
}

TEST_F(Widths, TitlesWiderThanTheirColumnWrapAndTheTitleRowGrows)
{
    QHeaderView* h = grid->horizontalHeader();
    const int oneLine = h->sizeHint().height();
    EXPECT_EQ(h->height(), oneLine);
    GridColumn paid = grid->column(Paid);
    paid.title = QStringLiteral("累计进货金额");  // six characters over a width of 45
    paid.width = 45;
    grid->setColumn(Paid, paid);
    // The header's height updates through events.
    QApplication::processEvents();
    const int twoLines = h->sizeHint().height();
    // The wrapped title needs at least one more line of text.
    EXPECT_GE(twoLines, oneLine + grid->fontMetrics().height());
    EXPECT_EQ(h->height(), twoLines);
    EXPECT_EQ(grid->columnWidth(Paid), 45);  // the width stays as given

    // With a band above, the band keeps one line and the title its two.
    std::vector<GridColumn> cols = grid->columns();
    cols[Paid].band = cols[Discount].band = QStringLiteral("进货统计");
    grid->setColumns(cols);
    QApplication::processEvents();
    // The band takes one line on top of the wrapped title's two.
    EXPECT_EQ(h->height(), twoLines + oneLine);
    EXPECT_FALSE(h->grab().isNull());
}

TEST_F(Widths, AColumnTooNarrowForItsFooterWidensOrShowsTheCut)
{
    // A width set by program still leaves room for the total.
    grid->setColumnWidth(Total, 20);
    // A width of 20 set by program is widened until the total fits.
    EXPECT_EQ(grid->footerDisplayText(Total), QStringLiteral("1283659.07"));
    // So does a larger total after a refresh.
    db.execute(QStringLiteral("update ypck set 合计 = 912345678.5 where id = 2"));
    ds.open();
    grid->refresh();
    EXPECT_EQ(grid->footerDisplayText(Total), grid->footerText(Total));
    // A column dragged narrow shows that the figure is cut, never a shorter number.
    grid->horizontalHeader()->resizeSection(Total, 40);
    const QString shown = grid->footerDisplayText(Total);
    EXPECT_NE(shown, grid->footerText(Total));
    // Text that is empty or ends with the ellipsis U+2026 counts as showing the cut.
    EXPECT_TRUE(shown.isEmpty() || shown.endsWith(QChar(0x2026))) << shown.toStdString();
    // A caption with text in the next footer cell is cut visibly too.
    grid->setFooter(Date, FooterKind::Text, QStringLiteral("日期"));
    // With text in the Date footer, Name's caption can no longer run on, so it is cut with an
    // ellipsis.
    EXPECT_TRUE(grid->footerDisplayText(Name).endsWith(QChar(0x2026))) << grid->footerDisplayText(Name).toStdString();
}

// ---- shared width ----

// A party list: a short name, a telephone number, a long address and an empty
// remark, each set narrower than its text.
class SharedWidth : public ::testing::Test {
protected:
    enum { Short, Phone, Address, Remark };
    QTemporaryDir dir;
    jet::Connection db;
    jet::Dataset ds{&db};
    std::unique_ptr<DataGrid> grid;
    const int set[4] = {40, 50, 60, 50};

    void SetUp() override
    {
        ensureTestApp<QApplication>();
        ASSERT_TRUE(dir.isValid());
        db.setDatabaseName(dir.filePath(QStringLiteral("parties.db")));
        db.open(true);
        db.execute(QStringLiteral("create table khghs (简称 TEXT, 联系电话 TEXT, 通讯地址 TEXT, 备注 TEXT)"));
        db.execute(QStringLiteral("insert into khghs values (?, ?, ?, '')"),
                   {QStringLiteral("东风五金店"), QStringLiteral("0571-88801234"),
                    QStringLiteral("浙江省杭州市西湖区文三路一百二十八号东方大厦十二楼")});
        db.execute(QStringLiteral("insert into khghs values ('何记', '13900001111', '湖州', '')"));
        ds.setSql(QStringLiteral("select * from khghs"));
        ds.open();
        grid = std::make_unique<DataGrid>();
        grid->setDataset(&ds);
        std::vector<GridColumn> cols = grid->columns();
        for (int pos = Short; pos <= Remark; ++pos)
            cols[size_t(pos)].width = set[pos];
        grid->setColumns(cols);
        // Share-width mode spreads the viewport's width over the columns by their content, while
        // the set widths stay as recorded.
        grid->setShareWidth(true);
        grid->resize(300, 200);
        grid->show();
    }

    int section(int pos) const { return grid->horizontalHeader()->sectionSize(pos); }
    int shownTotal() const
    {
        int total = 0;
        for (int pos = Short; pos <= Remark; ++pos)
            total += section(pos);
        return total;
    }
    // Every cell of the column whole between the margins the item delegate keeps.
    bool whole(int pos) const
    {
        const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid.get()) + 1;
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            if (grid->fontMetrics().horizontalAdvance(grid->datasetModel()->cellText(row, pos)) + 2 * margin >
                section(pos))
                return false;
        return true;
    }
    // Gives the viewport `width` pixels.
    void viewportWidth(int width)
    {
        // The grid's width minus its viewport's is the frame and scroll bar overhead, so adding it
        // gives the viewport exactly width pixels; processEvents lets the layout follow.
        grid->resize(grid->width() - grid->viewport()->width() + width, 200);
        QApplication::processEvents();
        ASSERT_EQ(grid->viewport()->width(), width);
    }
};

TEST_F(SharedWidth, ContentFirstTheSmallestNeedsWholeThenTheRestBySetWidth)
{
    struct Case {
        int viewport;
        bool phoneWhole;    // and the name
        bool addressWhole;
        bool filled;        // the columns reach the viewport's right edge
    };
    // At 900, everything is whole and the columns fill to within 4 px. At 330, the name and phone
    // are whole and the address is cut. At 120, nothing fits: the total exceeds the viewport, and
    // no column goes below its scaled set width, less 1 for rounding.
    const Case cases[] = {
        {900, true, true, true},     // room for everything: the rest shared out
        {330, true, false, true},    // the address takes what the others leave
        {120, false, false, false},  // too narrow: the list scrolls, no column below its set width
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.viewport);
        viewportWidth(c.viewport);
        EXPECT_EQ(whole(Short), c.phoneWhole);
        EXPECT_EQ(whole(Phone), c.phoneWhole);
        EXPECT_EQ(whole(Address), c.addressWhole);
        if (c.filled) {
            EXPECT_LE(shownTotal(), c.viewport);
            EXPECT_GE(shownTotal(), c.viewport - 4);
        } else {
            EXPECT_GT(shownTotal(), c.viewport);
            for (int pos : {Short, Phone, Address})
                EXPECT_GE(section(pos), std::lround(set[pos] * grid->widthScale()) - 1) << pos;
        }
        // The empty remark keeps room for its title.
        EXPECT_GE(section(Remark), grid->horizontalHeader()->fontMetrics().horizontalAdvance(QStringLiteral("备注")));
        // What the list set stays what it is: the layouts keep it.
        for (int pos = Short; pos <= Remark; ++pos) {
            EXPECT_EQ(grid->columnWidth(pos), set[pos]);
            EXPECT_EQ(grid->column(pos).width, set[pos]);
        }
    }
    // With room over, the set widths say who gets more of it.
    viewportWidth(2000);
    // With surplus room, extra space follows the set widths, so Remark (set 50) ends wider than
    // Short (set 40).
    EXPECT_GT(section(Remark), section(Short));
}

// Several long texts compete for little room: the telephone number, short and
// useless when cut, gets its room before they share what is left.
TEST_F(SharedWidth, AShortUnbreakableTextIsMetBeforeLongTextsShare)
{
    const QString phone = QStringLiteral("0571-88888888-8011");
    db.execute(QStringLiteral("insert into khghs values (?, ?, ?, ?)"),
               {QStringLiteral("杭州西湖东方五金交电批发有限公司"), phone,
                QStringLiteral("浙江省杭州市西湖区文三路一百二十八号东方大厦十二楼"),
                QStringLiteral("每月五日对账，货到付款，节假日不送货，电话先联系")});
    ds.open();
    grid->refresh();
    // Every column at its set width, plus the room the number needs and a little.
    int atSet = 0;
    for (int pos = Short; pos <= Remark; ++pos)
        atSet += int(std::lround(set[pos] * grid->widthScale()));
    // Room for every set width plus the phone number and 12 px: the phone is made whole first,
    // which leaves too little for the three long texts.
    viewportWidth(atSet + grid->fontMetrics().horizontalAdvance(phone) + 12);
    EXPECT_TRUE(whole(Phone)) << section(Phone);
    for (int pos : {Short, Address, Remark})
        EXPECT_FALSE(whole(pos)) << pos;
    EXPECT_LE(shownTotal(), grid->viewport()->width());
}

TEST_F(SharedWidth, AColumnDraggedByTheUserKeepsItsNewWidthAndOffGivesTheSetWidthsBack)
{
    viewportWidth(900);
    // The right edge of the title dragged with the mouse to the new width.
    QHeaderView* h = grid->horizontalHeader();
    // Starts on the last pixel of Remark's section, where the resize handle is; the two moves
    // below make the header see a drag.
    const int edge = h->sectionViewportPosition(Remark) + h->sectionSize(Remark) - 1;
    const int y = h->height() / 2;
    // The target x that makes the section equal the scaled pixels of 120 design units.
    const int to = edge + int(std::lround(120 * grid->widthScale())) - h->sectionSize(Remark);
    QTest::mousePress(h->viewport(), Qt::LeftButton, {}, QPoint(edge, y));
    QTest::mouseMove(h->viewport(), QPoint((edge + to) / 2, y));
    QTest::mouseMove(h->viewport(), QPoint(to, y));
    QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, QPoint(to, y));
    // The dragged section is converted back to design units: 120.
    EXPECT_EQ(grid->columnWidth(Remark), 120);

    // With sharing off, sections return to the set widths, except Remark, which keeps its dragged
    // 120.
    grid->setShareWidth(false);
    EXPECT_EQ(section(Phone), std::lround(50 * grid->widthScale()));
    EXPECT_EQ(section(Remark), std::lround(120 * grid->widthScale()));
    EXPECT_FALSE(whole(Phone));
}

TEST_F(SharedWidth, NewRowsAreMeasuredAgain)
{
    viewportWidth(600);
    // A phone number longer than any before, which the refresh must measure.
    db.execute(QStringLiteral("insert into khghs values ('新客户', '0571-888012345678', '', '')"));
    ds.open();
    grid->refresh();
    EXPECT_TRUE(whole(Phone));
}

// ---- layouts ----

class Layout : public Grid {
protected:
    QString path() const { return dir.filePath(QStringLiteral("newcolumn/xschcolumn.ini")); }

    std::vector<GridColumn> custom() const
    {
        std::vector<GridColumn> cols = grid->columns();
        // Swaps positions: from here on, index Name holds the Total column and index Total the
        // name column.
        std::swap(cols[Name], cols[Total]);  // order
        // A title with a backslash and a line break, which the file must store and give back
        // unchanged.
        cols[Name].title = QStringLiteral("金额\\合计\n");
        cols[Name].width = 91;
        cols[Name].format = QStringLiteral("#0.##");
        cols[Name].footer = FooterKind::Sum;
        cols[Id].visible = false;
        // Hidden columns keep their width in the layout.
        cols[Id].width = 33;
        cols[Date].footer = FooterKind::Text;
        cols[Date].footerText = QStringLiteral("2014年合计");
        cols[Date].alignment = Qt::AlignRight | Qt::AlignVCenter;
        cols[Paid].checkBox = true;
        cols[Paid].band = QStringLiteral("权限");
        return cols;
    }

    // Compares every saved property of each column, in order.
    static void expectSame(const std::vector<GridColumn>& a, const std::vector<GridColumn>& b)
    {
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(a[i].field, b[i].field);
            EXPECT_EQ(a[i].title, b[i].title);
            EXPECT_EQ(a[i].band, b[i].band);
            EXPECT_EQ(a[i].width, b[i].width);
            EXPECT_EQ(a[i].visible, b[i].visible);
            EXPECT_EQ(a[i].alignment, b[i].alignment);
            EXPECT_EQ(a[i].format, b[i].format);
            EXPECT_EQ(a[i].checkBox, b[i].checkBox);
            EXPECT_EQ(a[i].footer, b[i].footer);
            EXPECT_EQ(a[i].footerText, b[i].footerText);
        }
    }
};

TEST_F(Layout, SavedAndLoadedBack)
{
    // saveLayout fails for a folder that does not exist, as the next test shows, so the folder is
    // made first.
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("newcolumn"))));
    grid->setColumns(custom());
    const std::vector<GridColumn> saved = grid->columns();
    ASSERT_TRUE(grid->saveLayout(path()));

    grid->clearColumns();
    // Confirms clearColumns brought back the automatic titles before loading.
    ASSERT_EQ(grid->model()->headerData(Total, Qt::Horizontal).toString(), QStringLiteral("合计"));
    ASSERT_TRUE(grid->loadLayout(path()));
    expectSame(grid->columns(), saved);
    EXPECT_TRUE(grid->isColumnHidden(Id));
    EXPECT_EQ(grid->columnWidth(Name), 91);
    // Position Name now shows the total column: 50.5 in row 0, and a footer of 60 in #0.## format.
    EXPECT_EQ(grid->datasetModel()->cellText(0, Name), QStringLiteral("50.5"));
    EXPECT_EQ(grid->footerText(Name), QStringLiteral("60"));
    EXPECT_FALSE(grid->datasetModel()->automaticColumns());
}

TEST_F(Layout, MissingFileReturnsFalseAndKeepsTheColumns)
{
    const std::vector<GridColumn> before = grid->columns();
    EXPECT_FALSE(grid->loadLayout(path()));
    expectSame(grid->columns(), before);
    // Saving into a folder that does not exist fails.
    EXPECT_FALSE(grid->saveLayout(dir.filePath(QStringLiteral("no-such-folder/x.ini"))));
}

// Each parameter is either the whole text of a file or old|new, a replacement made in the saved
// file.
class DamagedLayout : public Layout, public ::testing::WithParamInterface<const char*> {};

TEST_P(DamagedLayout, ReturnsFalseAndKeepsTheColumns)
{
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("newcolumn"))));
    grid->setColumns(custom());
    ASSERT_TRUE(grid->saveLayout(path()));
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(f.readAll());
    f.close();
    const QString damage = QString::fromUtf8(GetParam());
    // Every occurrence of the text before the bar is replaced with the text after it; with no bar,
    // the whole file is replaced.
    const qsizetype bar = damage.indexOf(u'|');
    if (bar < 0)
        text = damage;  // the whole file replaced
    else
        text.replace(damage.left(bar), damage.mid(bar + 1));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
    f.close();

    // Loads over automatic columns; a damaged file must leave them as they are.
    grid->clearColumns();
    const std::vector<GridColumn> before = grid->columns();
    EXPECT_FALSE(grid->loadLayout(path()));
    expectSame(grid->columns(), before);
    EXPECT_TRUE(grid->datasetModel()->automaticColumns());
}

// An empty file, a byte string, a column count not matching the sections, a count that is not a
// number, another version, a width and a visible flag that are not values, an unknown footer kind,
// a renamed section, an empty field and a section header without brackets.
INSTANTIATE_TEST_SUITE_P(Cases, DamagedLayout,
                         ::testing::Values("", "\x01\x02 not a layout \xff", "columns=7|columns=8",
                                           "columns=7|columns=seven", "version=1|version=2",
                                           "width=91|width=wide", "visible=0|visible=no",
                                           "footer=sum|footer=total", "[column3]|[columnX]",
                                           "field=id|field=", "[grid]|grid"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::to_string(i.index); });

// ---- size ----

TEST(GridSize, TwoHundredThousandRowsBuildNothingPerRow)
{
    ensureTestApp<QApplication>();
    QTemporaryDir dir;
    jet::Connection db;
    db.setDatabaseName(dir.filePath(QStringLiteral("big.db")));
    db.open(true);
    db.execute(QStringLiteral("create table t (id INTEGER PRIMARY KEY, name TEXT, amount REAL)"));
    // A recursive query inserts ids 1 to 200000 in one statement, each with amount x × 0.5.
    db.execute(QStringLiteral("with recursive n(x) as (select 1 union all select x + 1 from n where x < 200000) "
                              "insert into t select x, 'row ' || x, x * 0.5 from n"));
    jet::Dataset small(&db), big(&db);
    small.setSql(QStringLiteral("select * from t where id <= 10"));
    small.open();
    big.setSql(QStringLiteral("select * from t"));
    big.open();

    DataGrid a, b;
    a.setDataset(&small);
    a.resize(500, 300);
    a.show();
    // Widget count after the small grid is shown. Both grids already exist, so any later increase
    // would come from the big grid's rows.
    const auto widgets = QApplication::allWidgets().size();
    b.setDataset(&big);
    b.resize(500, 300);
    b.setFooter(2, FooterKind::Sum);
    b.show();
    // grab paints the grid, at the top here and after scrolling to the last row below.
    b.grab();
    b.scrollTo(b.model()->index(199999, 1));
    b.grab();

    EXPECT_EQ(b.model()->rowCount(), 200000);
    EXPECT_EQ(b.datasetModel()->cellText(199999, 1), QStringLiteral("row 200000"));
    // 0.5 × (1 + … + 200000) = 0.5 × 20000100000 = 10000050000.
    EXPECT_EQ(b.footerText(2), QStringLiteral("10000050000"));
    // The big grid owns as many child objects as the ten-row one and adds no widgets or index
    // widgets.
    EXPECT_EQ(b.findChildren<QObject*>().size(), a.findChildren<QObject*>().size());
    EXPECT_EQ(QApplication::allWidgets().size(), widgets);
    EXPECT_EQ(b.indexWidget(b.model()->index(199999, 1)), nullptr);
}

}  // namespace
