// The grid printer's page model over a real grid on a SQLite table.
#include "platform/forms/datagrid.h"
#include "platform/forms/dialogs.h"
#include "platform/gridprint/gridprint.h"
#include "platform/gridprint/layouts.h"
#include "platform/jet/jet.h"
#include "tests/common/filesizelimit.h"
#include "tests/common/pdftext.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrintPreviewWidget>
#include <QTimer>
#include <QToolBar>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include <sys/stat.h>

namespace {

using forms::DataGrid;
using forms::FooterKind;
using forms::GridColumn;
using gridprint::GridPrinter;
using gridprint::ItemKind;
using gridprint::PageModel;
using gridprint::PreviewScript;
using gridprint::PrintItem;

// The preview's tool button for the action named `text` (as a user sees it on
// the bar); null when the bar has none.
QWidget* previewButton(QPrintPreviewDialog* d, const QString& text)
{
    auto* bar = d->findChild<QToolBar*>();
    for (QAction* a : bar->actions())
        if (a->text() == text)
            return bar->widgetForAction(a);
    return nullptr;
}

const QDate kToday(2014, 6, 12);
const QString kDateLine = QStringLiteral("打印日期:2014-06-12");

class GridPrint : public ::testing::Test {
protected:
    QTemporaryDir dir;
    jet::Connection db;
    jet::Dataset ds{&db};
    std::unique_ptr<DataGrid> grid;
    GridPrinter printer;
    std::unique_ptr<PreviewScript> script = std::make_unique<PreviewScript>();

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db.setDatabaseName(dir.filePath(QStringLiteral("print.db")));
        db.open(true);
        db.execute(QStringLiteral("create table zjsz (ID INTEGER PRIMARY KEY AUTOINCREMENT, 日期 TEXT, "
                                  "活动名称 TEXT, 往来单位 TEXT, 金额 REAL, 备注 TEXT)"));
        grid = std::make_unique<DataGrid>();
        grid->resize(800, 400);
        printer.setDateSource([] { return kToday; });
    }

    void fill(int rows)
    {
        jet::Transaction t(db);
        for (int i = 1; i <= rows; ++i)
            db.execute(QStringLiteral("insert into zjsz (日期, 活动名称, 往来单位, 金额, 备注) values (?, ?, ?, ?, ?)"),
                       {QStringLiteral("2014-06-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0')),
                        QStringLiteral("员工工资(经营支出)"), QStringLiteral("客户%1").arg(i), i * 1.25,
                        QStringLiteral("第%1行").arg(i)});
        t.commit();
        ds.setSql(QStringLiteral("select * from zjsz order by ID"));
        ds.open();
        grid->setDataset(&ds);
        std::vector<GridColumn> cols;
        const char* fields[] = {"ID", "日期", "活动名称", "往来单位", "金额", "备注"};
        for (const char* f : fields) {
            GridColumn c;
            c.field = QString::fromUtf8(f);
            c.title = c.field;
            c.width = 110;
            cols.push_back(c);
        }
        cols[0].title = QStringLiteral("编号");
        cols[4].format = QStringLiteral("#0.##");
        cols[4].footer = FooterKind::Sum;
        cols[3].footer = FooterKind::Text;
        cols[3].footerText = QStringLiteral("合计");
        cols[5].visible = false;
        grid->setColumns(cols);
    }

    const PageModel& lastPages() const { return script->last().pages; }

    // Every grid cell of the print, page by page, as "row texts joined by |".
    std::vector<QStringList> printedRows(const PageModel& m, int columns) const
    {
        std::vector<QStringList> pages;
        for (int p = 0; p < m.pageCount(); ++p) {
            const QStringList cells = m.texts(p, ItemKind::Cell);
            QStringList rows;
            for (int i = 0; i + columns <= cells.size(); i += columns)
                rows << cells.mid(i, columns).join(u'|');
            pages.push_back(rows);
        }
        return pages;
    }
};

TEST(GridPrintCodes, SubstitutesPageCountAndDate)
{
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"&[Page]/&[Pages]", "3/7"},
        {" 打印日期:&[Date]", " 打印日期:2014-06-12"},
        {"第&[Page]页 共&[Pages]页 &[Page]", "第3页 共7页 3"},
        {"&[page] &[PAGES]", "3 7"},
        {"no codes & [Page]", "no codes & [Page]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gridprint::substituteCodes(QString::fromUtf8(c.text), 3, 7, kToday), QString::fromUtf8(c.expected))
            << c.text;
}

TEST(GridPrintFonts, DesignFacesPrintInANotoCjkFaceOfTheSameSize)
{
    for (const auto& spec : {gridprint::mainPrinterDesign().pageHeader.font, gridprint::mainPrinterDesign().pageFooter.font,
                             gridprint::windowPrinterDesign().pageHeader.font}) {
        const QFont f = gridprint::printFont(spec);
        EXPECT_EQ(f.family(), QStringLiteral("Noto Sans CJK SC")) << spec.family.toStdString();
        EXPECT_DOUBLE_EQ(f.pointSizeF(), spec.pointSize);
    }
    EXPECT_EQ(gridprint::mainPrinterDesign().pageHeader.font.pointSize, 8);
    EXPECT_EQ(gridprint::mainPrinterDesign().pageFooter.font.pointSize, 10);
    EXPECT_EQ(gridprint::windowPrinterDesign().pageFooter.font.pointSize, 20);
    EXPECT_EQ(gridprint::windowPrinterDesign().marginsMm, QMarginsF(5, 5, 5, 5));
}

// The list layout with header lines, whichever of the three lines are blank,
// and the list layout with the date only.
TEST_F(GridPrint, HeaderLinesAndAfterGridTextOfTheListLayouts)
{
    fill(5);
    struct Case {
        QString top1, top2, top3;
    } cases[] = {
        {QStringLiteral("绿苑商行"), QStringLiteral("电话:0571-8888"), QStringLiteral("地址:北街1号")},
        {QStringLiteral("绿苑商行"), QString(), QStringLiteral("地址:北街1号")},
        {QString(), QStringLiteral("电话:0571-8888"), QString()},
        {QString(), QString(), QString()},
    };
    for (const Case& c : cases) {
        gridprint::printListWithHeaderLines(printer, *grid, QStringLiteral("经营收支清单"), c.top1, c.top2, c.top3, 12);
        const PageModel& m = lastPages();
        ASSERT_EQ(m.pageCount(), 1);
        EXPECT_EQ(m.texts(0, ItemKind::Title), QStringList{QStringLiteral("经营收支清单")});
        // Both lines stay, an empty one too, so the header keeps its height.
        EXPECT_EQ(m.texts(0, ItemKind::Header), (QStringList{c.top1, c.top2}));
        EXPECT_EQ(m.texts(0, ItemKind::AfterGrid), (QStringList{c.top3, kDateLine}));
        EXPECT_TRUE(m.texts(0, ItemKind::BeforeGrid).isEmpty());
        EXPECT_TRUE(m.texts(0, ItemKind::Footer).isEmpty());
        EXPECT_EQ(m.settings().pageHeader.font.pointSize, 12);
        EXPECT_TRUE(m.settings().pageHeader.left.isEmpty());
        // The header lines sit above the title, the title above the grid.
        double headerBottom = 0, titleTop = 0, titleBottom = 0, gridTop = 1e9;
        for (const PrintItem& it : m.items(0)) {
            if (it.kind == ItemKind::Header) headerBottom = std::max(headerBottom, it.rect.bottom());
            if (it.kind == ItemKind::Title) titleTop = it.rect.top(), titleBottom = it.rect.bottom();
            if (it.kind == ItemKind::ColumnTitle) gridTop = std::min(gridTop, it.rect.top());
        }
        EXPECT_LE(headerBottom, titleTop);
        EXPECT_LE(titleBottom, gridTop);
    }

    gridprint::printListWithDate(printer, *grid, QStringLiteral("最终收益清单"), 20);
    const PageModel& m = lastPages();
    EXPECT_EQ(m.texts(0, ItemKind::Title), QStringList{QStringLiteral("最终收益清单")});
    EXPECT_TRUE(m.texts(0, ItemKind::Header).isEmpty());
    EXPECT_EQ(m.texts(0, ItemKind::AfterGrid), QStringList{kDateLine});
    EXPECT_EQ(m.settings().pageHeader.font.pointSize, 20);
}

// 120 rows in the view's sort and filter over several pages: column titles
// and the page header on each, &[Pages] the page count on every page, every
// row once and in order, nothing over the footer.
TEST_F(GridPrint, RowsFlowOverPagesWithTitlesAndPageNumbersOnEach)
{
    fill(240);
    ds.setFilter([](const jet::Dataset& d, int raw) { return d.rawNumber(raw, 0) <= 120; });
    grid->refresh();
    grid->titleClick(0);
    grid->titleClick(0);  // descending
    grid->horizontalHeader()->moveSection(4, 1);  // 金额 shown second
    ASSERT_EQ(grid->model()->rowCount(), 120);

    printer.resetToDesign();
    printer.settings().title = {QStringLiteral("客户清单")};
    printer.settings().pageHeader.left = {QStringLiteral("绿苑商行")};
    printer.settings().pageFooter.left = {QStringLiteral(" 打印日期:&[Date]")};
    printer.settings().pageFooter.right = {QStringLiteral("&[Page]/&[Pages]")};
    printer.preview(*grid);
    const PageModel& m = lastPages();
    const int n = m.pageCount();
    ASSERT_GE(n, 3);

    const QStringList titles = {QStringLiteral("编号"), QStringLiteral("金额"), QStringLiteral("日期"),
                                QStringLiteral("活动名称"), QStringLiteral("往来单位")};
    std::vector<QStringList> rows = printedRows(m, 5);
    int id = 120;
    for (int p = 0; p < n; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(m.texts(p, ItemKind::ColumnTitle), titles);
        EXPECT_EQ(m.texts(p, ItemKind::Header), QStringList{QStringLiteral("绿苑商行")});
        EXPECT_EQ(m.texts(p, ItemKind::Footer),
                  (QStringList{QStringLiteral(" 打印日期:2014-06-12"), QStringLiteral("%1/%2").arg(p + 1).arg(n)}));
        EXPECT_EQ(m.texts(p, ItemKind::Title).size(), p == 0 ? 1 : 0);
        EXPECT_FALSE(rows[size_t(p)].isEmpty());
        for (const QString& r : rows[size_t(p)]) {
            EXPECT_EQ(r.section(u'|', 0, 1), QStringLiteral("%1|%2").arg(id).arg(jet::floatText(id * 1.25)));
            --id;
        }
        double footerTop = 1e9, lowest = 0;
        for (const PrintItem& it : m.items(p)) {
            if (it.kind == ItemKind::Footer)
                footerTop = std::min(footerTop, it.rect.top());
            else
                lowest = std::max(lowest, it.rect.bottom());
            EXPECT_TRUE(QRectF(QPointF(0, 0), m.paperSize()).contains(it.rect));
        }
        EXPECT_LE(lowest, footerTop);
    }
    EXPECT_EQ(id, 0);
    // The grid's footer once, after the last row.
    for (int p = 0; p < n; ++p)
        EXPECT_EQ(m.texts(p, ItemKind::GridFooter).isEmpty(), p != n - 1);
}

TEST_F(GridPrint, FootersPrintAsTheGridShowsThemWithTheirFormats)
{
    fill(3);  // 1.25 + 2.5 + 3.75
    gridprint::printListWithDate(printer, *grid, QStringLiteral("客户还款记录"), 12);
    const PageModel& m = lastPages();
    const QStringList footers = m.texts(0, ItemKind::GridFooter);
    ASSERT_EQ(footers.size(), 5);
    EXPECT_EQ(footers[3], QStringLiteral("合计"));
    EXPECT_EQ(footers[4], QStringLiteral("7.5"));
    EXPECT_EQ(footers[4], grid->footerText(4));
    EXPECT_EQ(printedRows(m, 5)[0][1].section(u'|', 4), QStringLiteral("2.5"));
    for (const PrintItem& it : m.items(0)) {
        if (it.kind == ItemKind::GridFooter && it.text == QStringLiteral("7.5")) {
            EXPECT_TRUE(it.alignment & Qt::AlignRight);
        }
    }

    // Another format shows in cells and the footer alike.
    GridColumn c = grid->column(4);
    c.format = QStringLiteral("#,##0.00元");
    grid->setColumn(4, c);
    printer.preview(*grid);
    EXPECT_EQ(lastPages().texts(0, ItemKind::GridFooter)[4], QStringLiteral("7.50元"));
    EXPECT_EQ(printedRows(lastPages(), 5)[0][0].section(u'|', 4), QStringLiteral("1.25元"));
}

TEST_F(GridPrint, FourteenColumnsFitThePageWidth)
{
    QStringList fields, defs;
    for (int i = 1; i <= 14; ++i) {
        fields << QStringLiteral("列%1").arg(i);
        defs << fields.last() + QStringLiteral(" TEXT");
    }
    db.execute(QStringLiteral("create table wide (%1)").arg(defs.join(u',')));
    for (int r = 0; r < 3; ++r)
        db.execute(QStringLiteral("insert into wide values (%1)").arg(QStringList(14, QStringLiteral("?")).join(u',')),
                   QVariantList(14, QVariant(QStringLiteral("商品名称很长的一段文字%1").arg(r))));
    ds.setSql(QStringLiteral("select * from wide"));
    ds.open();
    grid->setDataset(&ds);
    double shownPx = 0;
    for (int i = 0; i < 14; ++i) {
        grid->setColumnWidth(i, 100);  // 14 x 100 design px is far wider than A4
        shownPx += grid->horizontalHeader()->sectionSize(i);
    }

    struct Case {
        bool fit, byWidths;
    } cases[] = {{true, true}, {true, false}, {false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.fit) * 10 + int(c.byWidths));
        printer.resetToDesign();
        printer.settings().fitToPageWidth = c.fit;
        printer.settings().fitByColumnWidths = c.byWidths;
        printer.preview(*grid);
        const PageModel& m = lastPages();
        ASSERT_EQ(m.columns().size(), 14u);
        const QRectF content = m.contentRect();
        double total = 0;
        for (const auto& col : m.columns())
            total += col.width;
        EXPECT_DOUBLE_EQ(m.columns().front().x, content.left());
        // Unfitted, the columns print as wide as the grid shows them.
        const double expected = c.fit ? content.width() : shownPx * 25.4 / 96;
        EXPECT_NEAR(total, expected, 1e-6);
        if (c.fit && !c.byWidths) {
            EXPECT_LT(m.gridScale(), 0.6);
            EXPECT_NEAR(m.gridFont().pointSize, grid->font().pointSizeF() * m.gridScale(), 1e-9);
        } else if (c.fit) {
            // Sized by their contents, far wider than the page: smaller, to a floor.
            EXPECT_LT(m.gridScale(), 1.0);
            EXPECT_GE(m.gridScale(), 0.6 - 1e-9);
            EXPECT_NEAR(m.gridFont().pointSize, grid->font().pointSizeF() * m.gridScale(), 1e-9);
        } else {
            EXPECT_EQ(m.gridScale(), 1.0);
        }
        EXPECT_EQ(m.texts(0, ItemKind::ColumnTitle).size(), 14);
    }

    // Narrow columns with the stretched rows of the design: the long texts wrap,
    // so the rows are taller than a one-line row.
    printer.resetToDesign();
    printer.preview(*grid);
    double cellHeight = 0, titleHeight = 0;
    for (const PrintItem& it : lastPages().items(0)) {
        if (it.kind == ItemKind::Cell) cellHeight = it.rect.height();
        if (it.kind == ItemKind::ColumnTitle) titleHeight = it.rect.height();
    }
    EXPECT_GE(cellHeight, lastPages().gridRowHeight(2) - 1e-9);
    EXPECT_LT(titleHeight, lastPages().gridRowHeight(2));
    printer.settings().stretchRows = false;
    printer.preview(*grid);
    for (const PrintItem& it : lastPages().items(0))
        if (it.kind == ItemKind::Cell) cellHeight = it.rect.height();
    EXPECT_NEAR(cellHeight, titleHeight, 1e-9);
}

// Fitted by column widths, columns are as wide as their contents: an empty
// column narrow, a full one wide enough for its longest cell on one line; when
// the contents are far wider than the page the long texts wrap, but a number
// or code after Chinese text moves to the next line whole.
TEST_F(GridPrint, ColumnsAreSizedByTheirContents)
{
    db.execute(QStringLiteral("create table parties (简称 TEXT, 电话 TEXT, 传真 TEXT, 地址 TEXT)"));
    const QString phone = QStringLiteral("0571-83427982");
    for (int i = 0; i < 5; ++i)
        db.execute(QStringLiteral("insert into parties values (?, ?, '', ?)"),
                   {QStringLiteral("华强%1").arg(i), phone, QStringLiteral("杭州市西湖区文三路%1号").arg(100 + i)});
    ds.setSql(QStringLiteral("select * from parties"));
    ds.open();
    grid->setDataset(&ds);
    std::vector<GridColumn> cols(4);
    const char* fields[] = {"简称", "电话", "传真", "地址"};
    for (int i = 0; i < 4; ++i) {
        cols[size_t(i)].field = cols[size_t(i)].title = QString::fromUtf8(fields[i]);
        cols[size_t(i)].width = 100;  // as wide on screen as each other
    }
    grid->setColumns(cols);
    printer.resetToDesign();
    printer.preview(*grid);
    {
        const PageModel& m = lastPages();
        EXPECT_EQ(m.gridScale(), 1.0);
        double total = 0;
        for (const auto& c : m.columns())
            total += c.width;
        EXPECT_NEAR(total, m.contentRect().width(), 1e-6);
        EXPECT_LT(m.columns()[2].width * 3, m.columns()[3].width);  // the empty fax column
        EXPECT_LT(m.columns()[2].width, m.columns()[1].width);
        for (const PrintItem& it : m.items(0))
            if (it.kind == ItemKind::Cell) {
                EXPECT_EQ(m.paintedLines(it), 1) << it.text.toStdString();
            }
    }

    // Eight copies of the longer address column: too wide even at the smallest size.
    db.execute(QStringLiteral("update parties set 地址 = 地址 || '电话' || 电话 || '联系人王先生'"));
    ds.open();
    std::vector<GridColumn> wide(8, cols[3]);
    wide.push_back(cols[1]);
    grid->setColumns(wide);
    printer.preview(*grid);
    const PageModel& m = lastPages();
    int wrapped = 0;
    for (const PrintItem& it : m.items(0)) {
        if (it.kind != ItemKind::Cell)
            continue;
        const QStringList lines = m.paintedText(it);
        wrapped += lines.size() > 1;
        EXPECT_EQ(lines.join(QString()), it.text);
        int whole = 0;
        for (const QString& line : lines)
            whole += line.contains(phone);
        EXPECT_EQ(whole, 1) << lines.join(u'|').toStdString();
    }
    EXPECT_GT(wrapped, 30);
}

// A figure's column, squeezed by long texts, keeps the room its widest figure
// needs, also for figures just under a power of ten and with a carry.
TEST_F(GridPrint, FiguresKeepTheirOneLineWhenTextsSqueezeTheColumns)
{
    db.execute(QStringLiteral("create table sums (地址 TEXT, 金额 REAL)"));
    const QString address = QStringLiteral("杭州市西湖区文三路100号电话0571-83427982联系人王先生");
    const double figures[] = {9, 8.999999999999998, 99, 98.99999999999999, 999.995, 9999999.5, -99999.999, 0.5};
    for (double f : figures)
        db.execute(QStringLiteral("insert into sums values (?, ?)"), {address, f});
    ds.setSql(QStringLiteral("select * from sums"));
    ds.open();
    grid->setDataset(&ds);
    GridColumn text, money;
    text.field = text.title = QStringLiteral("地址");
    text.width = 100;
    money.field = QStringLiteral("金额");
    money.title = QStringLiteral("额");
    money.format = QStringLiteral("#,##0.00");
    money.width = 10;
    std::vector<GridColumn> cols(8, text);
    for (const char* format : {"#,##0.00", "0.0", "#0"}) {
        money.format = QString::fromLatin1(format);
        cols.push_back(money);
    }
    grid->setColumns(cols);
    printer.resetToDesign();
    printer.preview(*grid);
    const PageModel& m = lastPages();
    int figuresSeen = 0, wrapped = 0;
    for (const PrintItem& it : m.items(0)) {
        if (it.kind != ItemKind::Cell)
            continue;
        const int lines = m.paintedLines(it);
        if (it.text.contains(u'杭')) {
            wrapped += lines > 1;
        } else {
            ++figuresSeen;
            EXPECT_EQ(lines, 1) << it.text.toStdString();
        }
    }
    EXPECT_EQ(figuresSeen, 3 * int(std::size(figures)));
    EXPECT_GT(wrapped, 0);  // the texts were squeezed
}

// The chart layout puts the chart's title above the grid. On its own printer
// a print starts from the design values, so nothing of the print before it
// (a party list's title and page footers) comes along.
TEST_F(GridPrint, ChartPrintShowsTheChartTitleAndNothingOfTheLastPrint)
{
    fill(10);
    printer.settings().title = {QStringLiteral("客户清单")};
    printer.settings().pageFooter.left = {QStringLiteral(" 打印日期:&[Date]")};
    printer.settings().pageFooter.right = {QStringLiteral("&[Page]/&[Pages]")};
    gridprint::printListWithHeaderLines(printer, *grid, QStringLiteral("经营收支清单"), QStringLiteral("绿苑商行"),
                                        QString(), QStringLiteral("地址"), 12);
    EXPECT_TRUE(lastPages().texts(0, ItemKind::Footer).isEmpty());

    gridprint::printChartGrid(printer, *grid, QStringLiteral("2014年每月销售统计"));
    const PageModel& m = lastPages();
    EXPECT_EQ(m.texts(0, ItemKind::BeforeGrid), QStringList{QStringLiteral("2014年每月销售统计")});
    EXPECT_TRUE(m.texts(0, ItemKind::Title).isEmpty());
    EXPECT_TRUE(m.texts(0, ItemKind::Header).isEmpty());
    EXPECT_TRUE(m.texts(0, ItemKind::Footer).isEmpty());
    EXPECT_TRUE(m.texts(0, ItemKind::AfterGrid).isEmpty());
    EXPECT_EQ(m.settings().pageHeader.font.pointSize, 8);
    double before = 0, gridTop = 1e9;
    for (const PrintItem& it : m.items(0)) {
        if (it.kind == ItemKind::BeforeGrid) before = it.rect.bottom();
        if (it.kind == ItemKind::ColumnTitle) gridTop = std::min(gridTop, it.rect.top());
    }
    EXPECT_GT(before, 0);
    EXPECT_LE(before, gridTop);
    EXPECT_EQ(printer.settings(), [] {
        auto s = gridprint::mainPrinterDesign();
        s.beforeGrid = {QStringLiteral("2014年每月销售统计")};
        return s;
    }());

    // A window's own printer resets to its own design.
    GridPrinter own(gridprint::windowPrinterDesign());
    own.settings().pageFooter.right = {QStringLiteral("&[Page]")};
    gridprint::printListWithDate(own, *grid, QStringLiteral("还供货商款记录"), 12);
    EXPECT_TRUE(script->last().settings.pageFooter.right.isEmpty());
    EXPECT_EQ(script->last().settings.marginsMm, QMarginsF(5, 5, 5, 5));
    EXPECT_EQ(script->last().printer, &own);
}

// Rows are as tall as the most lines one of their cells is painted in, for
// numbers of every size in narrow formatted columns, where the layout does
// not format a number that plainly fits.
TEST_F(GridPrint, RowsAreAsTallAsTheirWrappedCells)
{
    db.execute(QStringLiteral("create table nums (a REAL, b REAL, c REAL, d TEXT)"));
    const double values[] = {0, 1, -1, 9.995, 99.99, 999.5, 99999.99, -123456789.5, 1e12, 0.001, -0.004, 123456.789,
                             9, 8.999999999999998, 99, 98.99999999999999, 999999999.5, -9999999.995};
    for (double v : values)
        db.execute(QStringLiteral("insert into nums values (?, ?, ?, ?)"),
                   {v, v, v, QStringLiteral("甲")});
    ds.setSql(QStringLiteral("select * from nums"));
    ds.open();
    grid->setDataset(&ds);
    std::vector<GridColumn> cols(4);
    const char* formats[] = {"#0.##", "#,##0.00元", "0000.0", ""};
    for (int i = 0; i < 4; ++i) {
        cols[size_t(i)].field = QString(QChar(u'a' + i));
        cols[size_t(i)].format = QString::fromUtf8(formats[i]);
        cols[size_t(i)].width = 40 + 10 * i;
    }
    grid->setColumns(cols);
    printer.resetToDesign();
    printer.settings().fitToPageWidth = false;
    for (int widen = 0; widen < 3; ++widen) {
        printer.preview(*grid);
        const PageModel& m = lastPages();
        int most = 1, cells = 0, wrapped = 0;
        double rowTop = -1, rowHeight = 0;
        auto check = [&] {
            if (rowTop >= 0) {
                EXPECT_NEAR(rowHeight, m.gridRowHeight(most), 1e-9) << "row at " << rowTop << " mm";
            }
        };
        for (const PrintItem& it : m.items(0)) {
            if (it.kind != ItemKind::Cell)
                continue;
            if (it.rect.top() != rowTop) {
                check();
                rowTop = it.rect.top(), rowHeight = it.rect.height(), most = 1;
            }
            const int lines = m.paintedLines(it);
            most = std::max(most, lines);
            ++cells;
            wrapped += lines > 1;
        }
        check();
        EXPECT_EQ(cells, 72);
        if (widen == 0) {
            EXPECT_GT(wrapped, 6);  // the narrow columns do wrap
        }
        for (int i = 0; i < 4; ++i)
            grid->setColumnWidth(i, grid->columnWidth(i) + 25);
    }
}

// Banded titles print over their run of columns, a bit column as a tick, and
// a row taller than a page gets a page of its own instead of stopping the print.
TEST_F(GridPrint, BandsTicksAndARowTallerThanAPage)
{
    db.execute(QStringLiteral("create table t (名称 TEXT, 数量 REAL, 金额 REAL, 已还 INTEGER)"));
    db.execute(QStringLiteral("insert into t values ('苹果', 1, 2, -1)"));
    db.execute(QStringLiteral("insert into t values (?, 3, 4, 0)"), {QString(30000, QChar(u'长'))});  // taller than a page however wide its column
    db.execute(QStringLiteral("insert into t values ('梨', 5, 6, 1)"));
    ds.setSql(QStringLiteral("select * from t"));
    ds.open();
    grid->setDataset(&ds);
    std::vector<GridColumn> cols(4);
    const char* fields[] = {"名称", "数量", "金额", "已还"};
    for (int i = 0; i < 4; ++i) {
        cols[size_t(i)].field = cols[size_t(i)].title = QString::fromUtf8(fields[i]);
        cols[size_t(i)].width = 80;
    }
    cols[1].band = cols[2].band = QStringLiteral("本期");
    cols[3].checkBox = true;
    grid->setColumns(cols);
    printer.resetToDesign();
    printer.preview(*grid);
    const PageModel& m = lastPages();

    ASSERT_EQ(m.pageCount(), 3);
    EXPECT_EQ(printedRows(m, 4)[0], QStringList{QStringLiteral("苹果|1|2|√")});
    EXPECT_EQ(printedRows(m, 4)[1][0].section(u'|', 1), QStringLiteral("3|4|"));
    EXPECT_EQ(printedRows(m, 4)[2], QStringList{QStringLiteral("梨|5|6|√")});
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(m.texts(p, ItemKind::Band), QStringList{QStringLiteral("本期")});
        QRectF band, qty, sum, name;
        for (const PrintItem& it : m.items(p)) {
            if (it.kind == ItemKind::Band) band = it.rect;
            if (it.kind == ItemKind::ColumnTitle && it.text == QStringLiteral("数量")) qty = it.rect;
            if (it.kind == ItemKind::ColumnTitle && it.text == QStringLiteral("金额")) sum = it.rect;
            if (it.kind == ItemKind::ColumnTitle && it.text == QStringLiteral("名称")) name = it.rect;
        }
        EXPECT_DOUBLE_EQ(band.left(), qty.left());
        EXPECT_DOUBLE_EQ(band.right(), sum.right());
        EXPECT_DOUBLE_EQ(band.bottom(), qty.top());
        EXPECT_DOUBLE_EQ(name.top(), band.top());  // a column without a band spans both rows
        EXPECT_DOUBLE_EQ(name.bottom(), qty.bottom());
        for (const PrintItem& it : m.items(p)) {
            EXPECT_LE(it.rect.bottom(), m.contentRect().bottom() + 1e-9);
        }
    }
}

TEST_F(GridPrint, AfterGridTextThatDoesNotFitGoesOnAPageOfItsOwn)
{
    fill(1);
    printer.resetToDesign();
    printer.settings().afterGrid = QStringList(200, QStringLiteral("备注行"));
    printer.preview(*grid);
    const PageModel& m = lastPages();
    ASSERT_EQ(m.pageCount(), 2);
    EXPECT_EQ(printedRows(m, 5)[0].size(), 1);
    EXPECT_TRUE(m.texts(1, ItemKind::ColumnTitle).isEmpty());
    EXPECT_EQ(m.texts(1, ItemKind::AfterGrid).size(), 200);
}

// A print of several pages numbers them when none of its texts does; one page
// stays unnumbered, and a print that numbers its pages itself is not numbered
// twice (see RowsFlowOverPagesWithTitlesAndPageNumbersOnEach).
TEST_F(GridPrint, PagesOfALongPrintAreNumbered)
{
    fill(120);
    for (bool window : {false, true}) {
        SCOPED_TRACE(window);
        GridPrinter own(window ? gridprint::windowPrinterDesign() : gridprint::mainPrinterDesign());
        own.setDateSource([] { return kToday; });
        gridprint::printListWithDate(own, *grid, QStringLiteral("客户还款记录"), 12);
        const PageModel& m = lastPages();
        ASSERT_GE(m.pageCount(), 2);
        for (int p = 0; p < m.pageCount(); ++p) {
            EXPECT_EQ(m.texts(p, ItemKind::Footer), QStringList{QStringLiteral("%1/%2").arg(p + 1).arg(m.pageCount())});
            double lowest = 0, footerTop = 1e9;
            for (const PrintItem& it : m.items(p)) {
                if (it.kind == ItemKind::Footer) {
                    footerTop = it.rect.top();
                    EXPECT_TRUE(it.alignment & Qt::AlignRight);
                } else {
                    lowest = std::max(lowest, it.rect.bottom());
                }
            }
            EXPECT_LE(lowest, footerTop) << p;  // the rows end above the number
        }
        // Every row printed once although the footer took room.
        int rows = 0;
        for (const QStringList& page : printedRows(m, 5))
            rows += int(page.size());
        EXPECT_EQ(rows, 120);
    }
    ds.setFilter([](const jet::Dataset& d, int raw) { return d.rawNumber(raw, 0) <= 3; });
    grid->refresh();
    gridprint::printListWithDate(printer, *grid, QStringLiteral("客户还款记录"), 12);
    ASSERT_EQ(lastPages().pageCount(), 1);
    EXPECT_TRUE(lastPages().texts(0, ItemKind::Footer).isEmpty());
}

// The debt and commission windows' prints keep their text 5 mm or more from
// the paper's edge, as a reader of the PDF finds it.
TEST_F(GridPrint, WindowPrintsKeepOffThePapersEdge)
{
    fill(80);
    GridPrinter own(gridprint::windowPrinterDesign());
    own.setDateSource([] { return kToday; });
    gridprint::printListWithDate(own, *grid, QStringLiteral("客户还款记录"), 12);
    own.setGrid(grid.get());
    const QString pdf = dir.filePath(QStringLiteral("edge.pdf"));
    ASSERT_TRUE(own.writePdf(pdf));
    QString error;
    const std::vector<testpdf::Word> words = testpdf::pdfWords(pdf, &error);
    ASSERT_FALSE(words.empty()) << error.toStdString();
    for (const testpdf::Word& w : words) {
        EXPECT_GE(w.box.left(), 5.0 - testpdf::kPtRounding) << w.text.toStdString();
        EXPECT_GE(w.box.top(), 5.0 - testpdf::kPtRounding) << w.text.toStdString();
        EXPECT_LE(w.box.right(), w.page.width() - 5.0 + testpdf::kPtRounding) << w.text.toStdString();
        EXPECT_LE(w.box.bottom(), w.page.height() - 5.0 + testpdf::kPtRounding) << w.text.toStdString();
    }
}

// The PDF a print proposes is named after the print: its title, else the
// chart's title, else the window's title; with the print date.
TEST_F(GridPrint, PdfNameFollowsTheTitleTheChartOrTheWindow)
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("员工提成"));
    QWidget child(&window);
    const struct {
        const char* title;
        const char* chart;
        QWidget* parent;
        const char* want;
    } cases[] = {
        {"经营收支清单", "", &child, "经营收支清单2014-06-12"},
        {"", "2014年每月销售统计", &child, "2014年每月销售统计2014-06-12"},
        {"  ", "", &child, "员工提成2014-06-12"},
        {"", "", nullptr, "打印2014-06-12"},
    };
    for (const auto& c : cases) {
        printer.resetToDesign();
        printer.settings().title = {QString::fromUtf8(c.title)};
        if (*c.chart)
            printer.settings().beforeGrid = {QString::fromUtf8(c.chart)};
        EXPECT_EQ(printer.documentName(c.parent), QString::fromUtf8(c.want)) << c.want;
    }
}

TEST_F(GridPrint, WritesPdfPagesWithTheirText)
{
    fill(120);
    printer.settings().title = {QStringLiteral("经营收支清单")};
    printer.settings().pageFooter.right = {QStringLiteral("&[Page]/&[Pages]")};
    printer.setGrid(grid.get());
    const PageModel m = printer.layout();
    ASSERT_GE(m.pageCount(), 3);

    const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
    ASSERT_TRUE(printer.writePdf(pdf, 2));
    QString error;
    EXPECT_EQ(testpdf::pdfPageCount(pdf, &error), 2) << error.toStdString();
    const QString two = testpdf::pdfText(pdf, false, &error);
    EXPECT_TRUE(two.contains(QStringLiteral("2/%1").arg(m.pageCount()))) << error.toStdString();
    EXPECT_FALSE(printer.writePdf(dir.filePath(QStringLiteral("missing/list.pdf"))));

    // A painted page has ink in the grid, none outside the margins.
    QImage page(QSize(int(m.paperSize().width() * 4), int(m.paperSize().height() * 4)), QImage::Format_RGB32);
    page.setDotsPerMeterX(4000);
    page.setDotsPerMeterY(4000);
    page.fill(Qt::white);
    {
        QPainter p(&page);
        m.paint(p, 0);
    }
    int inked = 0, outside = 0;
    const int margin = int(m.contentRect().left() * 4) - 2;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (page.pixel(x, y) != qRgb(255, 255, 255)) {
                ++inked;
                if (x < margin || y < margin)
                    ++outside;
            }
    EXPECT_GT(inked, 5000);
    EXPECT_EQ(outside, 0);
}

// The PDF's text layer holds what was printed: codes with their figures and
// ideographs rather than the radicals that share their glyphs, in the grid's
// face and in the design's own faces of the title and footer.
TEST_F(GridPrint, PdfTextReadsBackAsPrinted)
{
    const QString line = QStringLiteral("DS32 1.25L 金额 客户 日期 食 入 一 胶州路一号店 ～／");
    db.execute(QStringLiteral("create table goods (编码 TEXT, 规格 TEXT, 名称 TEXT)"));
    db.execute(QStringLiteral("insert into goods values ('KL001', '1.25L', ?)"), {line});
    db.execute(QStringLiteral("insert into goods values ('P000087', '0.5mm', '人用大山')"));
    ds.setSql(QStringLiteral("select * from goods"));
    ds.open();
    grid->setDataset(&ds);
    std::vector<GridColumn> cols(3);
    const char* fields[] = {"编码", "规格", "名称"};
    for (int i = 0; i < 3; ++i) {
        cols[size_t(i)].field = cols[size_t(i)].title = QString::fromUtf8(fields[i]);
        cols[size_t(i)].width = i == 2 ? 400 : 80;
    }
    grid->setColumns(cols);
    printer.settings().title = {line};
    printer.settings().pageFooter.left = {line};
    printer.setGrid(grid.get());
    const QString pdf = dir.filePath(QStringLiteral("goods.pdf"));
    ASSERT_TRUE(printer.writePdf(pdf));

    QString error;
    const QString text = testpdf::pdfText(pdf, false, &error);
    ASSERT_FALSE(text.isEmpty()) << error.toStdString();
    EXPECT_EQ(text.count(line), 3) << text.toStdString();
    for (const char* code : {"KL001", "1.25L", "P000087", "0.5mm", "人用大山"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(code))) << code;
    EXPECT_TRUE(testpdf::radicalsIn(text).isEmpty()) << testpdf::radicalsIn(text).toStdString();
}

// Without a script the real preview opens and shows every page; its PDF
// button writes them all to the file the user names.
TEST_F(GridPrint, PreviewShowsEveryPageAndItsPdfButtonWritesThemAll)
{
    fill(60);
    printer.settings().title = {QStringLiteral("经营收支清单")};
    const QString pdf = dir.filePath(QStringLiteral("preview"));
    forms::DialogScript dialogs;
    dialogs.answerFile(pdf);
    bool seen = false, exported = false, landscape = false, pdfVisible = false;
    int previewPages = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* d = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (!d)
            return;
        poll.stop();
        seen = true;
        // After turning the page to landscape the PDF button is still on the bar.
        for (QAction* a : d->findChildren<QAction*>())
            if (a->text() == QStringLiteral("Landscape")) {
                a->trigger();
                landscape = true;
            }
        QApplication::processEvents();
        QWidget* button = previewButton(d, QStringLiteral("PDF"));
        pdfVisible = button && button->isVisible()
                     && button->parentWidget()->rect().contains(button->geometry());
        for (QAction* a : d->findChildren<QAction*>())
            if (a->text() == QStringLiteral("PDF")) {
                a->trigger();
                exported = true;
            }
        if (auto* shown = d->findChild<QPrintPreviewWidget*>())
            previewPages = shown->pageCount();
        d->reject();
    });
    poll.start(20);
    script.reset();  // the real preview this time
    printer.preview(*grid);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(landscape);
    EXPECT_TRUE(pdfVisible);
    EXPECT_TRUE(exported);
    // The preview shows every page of the landscape print, and the PDF holds them all.
    QString error;
    const int pages = testpdf::pdfPageCount(pdf + QStringLiteral(".pdf"), &error);
    EXPECT_GE(pages, 3) << error.toStdString();
    EXPECT_EQ(previewPages, pages);
    const QString text = testpdf::pdfText(pdf + QStringLiteral(".pdf"), false, &error);
    for (const char* row : {"客户1", "客户60", "经营收支清单"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(row))) << row << error.toStdString();
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].kind, forms::DialogKind::SaveFile);
    // The list's own title and the print date are proposed as the file's name.
    EXPECT_EQ(QFileInfo(dialogs.shown()[0].text).fileName(), QStringLiteral("经营收支清单2014-06-12.pdf"));
}

// The preview's PDF button writes its file whole or not at all: on a disk that
// takes only part of it (a size limit stands in) it says why and leaves the
// earlier file byte for byte; a good write keeps an owner-only file so.
TEST_F(GridPrint, PreviewPdfButtonWritesWholeWithTheModeOrSaysWhy)
{
    fill(60);
    printer.settings().title = {QStringLiteral("经营收支清单")};
    const QString pdf = dir.filePath(QStringLiteral("清单.pdf"));
    const QByteArray earlier = "%PDF-1.4 earlier list\n";
    for (const bool full : {true, false}) {
        SCOPED_TRACE(full ? "full disk" : "owner-only file");
        {
            QFile old(pdf);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write(earlier);
        }
        ASSERT_TRUE(QFile::setPermissions(pdf, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        forms::DialogScript dialogs;
        dialogs.answerFile(pdf);
        bool clicked = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* d = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
            if (!d)
                return;
            poll.stop();
            if (QWidget* button = previewButton(d, QStringLiteral("PDF"))) {
                std::optional<FileSizeLimit> limit;
                if (full)
                    limit.emplace(8 * 1024);
                QTest::mouseClick(button, Qt::LeftButton);
                clicked = true;
            }
            d->reject();
        });
        poll.start(20);
        script.reset();  // the real preview
        printer.preview(*grid);
        ASSERT_TRUE(clicked);
        QFile after(pdf);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        if (full) {
            ASSERT_EQ(dialogs.shown().size(), 2);
            EXPECT_EQ(dialogs.shown()[1].kind, forms::DialogKind::Error);
            EXPECT_EQ(dialogs.shown()[1].text,
                      QStringLiteral("无法写入文件 %1（文件超过了系统允许的大小）").arg(QDir::toNativeSeparators(pdf)));
            EXPECT_EQ(after.readAll(), earlier);
        } else {
            EXPECT_EQ(dialogs.shown().size(), 1);  // the save dialog alone
            QString error;
            EXPECT_GE(testpdf::pdfPageCount(pdf, &error), 2) << error.toStdString();
            struct stat st {};
            ASSERT_EQ(::stat(QFile::encodeName(pdf).constData(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0600u);
        }
        EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden), QStringList());
    }
}

// Printed from the real preview into a PDF file that cannot be written whole
// (a size limit stands in for a full disk; the printer never hears of it):
// the error says why and the earlier file stays byte for byte.
TEST_F(GridPrint, PreviewPrintToAPdfThatCannotBeWrittenWholeSaysWhyAndKeepsTheEarlierFile)
{
    fill(60);
    printer.settings().title = {QStringLiteral("经营收支清单")};
    const QString pdf = dir.filePath(QStringLiteral("清单.pdf"));
    const QByteArray earlier = "%PDF-1.4 earlier list\n";
    {
        QFile old(pdf);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(earlier);
    }
    forms::DialogScript dialogs;
    bool chosen = false;
    // A timer does not fire again while its own handler waits in the print
    // dialog: one looks for the preview, one for the print dialog.
    QTimer pollPreview, pollPrintDialog;
    QObject::connect(&pollPrintDialog, &QTimer::timeout, [&] {
        auto* d = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!d)
            return;
        pollPrintDialog.stop();
        chosen = true;
        d->printer()->setOutputFormat(QPrinter::PdfFormat);
        d->printer()->setOutputFileName(pdf);
        d->done(QDialog::Accepted);
    });
    QObject::connect(&pollPreview, &QTimer::timeout, [&] {
        auto* d = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (!d)
            return;
        pollPreview.stop();
        if (QWidget* button = previewButton(d, QStringLiteral("Print"))) {
            pollPrintDialog.start(20);
            FileSizeLimit limit(8 * 1024);
            QTest::mouseClick(button, Qt::LeftButton);
        }
        if (d->isVisible())
            d->reject();
    });
    pollPreview.start(20);
    script.reset();  // the real preview
    printer.preview(*grid);
    EXPECT_TRUE(chosen);
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].kind, forms::DialogKind::Error);
    EXPECT_EQ(dialogs.shown()[0].text,
              QStringLiteral("无法写入文件 %1（文件超过了系统允许的大小）").arg(QDir::toNativeSeparators(pdf)));
    QFile kept(pdf);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), earlier);
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden), QStringList());
}

}  // namespace
