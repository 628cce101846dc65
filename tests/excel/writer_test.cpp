// The export component writing real workbooks, read back with our own reader
// and looked at in their XML for the cell types.
#include "platform/excel/oleexcel.h"
#include "platform/excel/sheetreader.h"
#include "platform/forms/datagrid.h"
#include "platform/forms/dialogs.h"
#include "platform/jet/jet.h"
#include "tests/common/filesizelimit.h"
#include "tests/common/urlcatcher.h"
#include "tests/excel/workbookfiles.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

using excel::TOLEExcel;

// Each test gets a fresh temporary folder holding shop.db with three goods rows, and ds open on
// them ordered by ID, with 是否还款 renamed 已还.
class Export : public ::testing::Test {
protected:
    QTemporaryDir dir;
    jet::Connection db;
    jet::Dataset ds{&db};

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db.setDatabaseName(dir.filePath(QStringLiteral("shop.db")));
        db.open(true);
        db.execute(QStringLiteral(
            "create table goods (ID INTEGER PRIMARY KEY AUTOINCREMENT, 商品编码 TEXT COLLATE NOCASE, "
            "商品名称 TEXT COLLATE NOCASE, 进货日期 TEXT, 数量 REAL, 件数 INTEGER, "
            "是否还款 INTEGER NOT NULL DEFAULT 0, 备注 TEXT COLLATE NOCASE, HKRQ TEXT, peotype TEXT COLLATE NOCASE)"));
        // The rows cover what the export must tell apart: a code with leading zeros, a date with a
        // zero time and one with a clock time, a NULL number, bit values -1, 0 and 1, a text that
        // looks like a formula, numeric text, and an HKRQ value that is no date. Values bind in
        // the column order of the insert below.
        const QVariantList rows[] = {
            {QStringLiteral("00123"), QStringLiteral("苹果"), QStringLiteral("2014-06-12 00:00:00"), 5.5, 3, -1,
             QStringLiteral("=1+1"), QStringLiteral("2014-06-12"), QStringLiteral("1")},
            {QStringLiteral("00456"), QStringLiteral("香蕉"), QStringLiteral("2014-06-13 09:05:03"), QVariant(), 0, 0,
             QStringLiteral("123"), QStringLiteral("2014-06-13 08:30:00"), QStringLiteral("2")},
            {QVariant(), QStringLiteral("梨"), QVariant(), -2, QVariant(), 1, QVariant(), QStringLiteral("不是日期"),
             QStringLiteral("1")},
        };
        for (const QVariantList& r : rows)
            db.execute(QStringLiteral("insert into goods (商品编码, 商品名称, 进货日期, 数量, 件数, 是否还款, 备注, "
                                      "HKRQ, peotype) values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       r);
        ds.setSql(QStringLiteral("select ID, 商品编码, 商品名称, 进货日期, 数量, 件数, 是否还款 as 已还, 备注, HKRQ, "
                                 "peotype from goods order by ID"));
        ds.open();
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    // Uses EXPECT because gtest's ASSERT cannot be used in a function returning a value; after a
    // failed read the test goes on with whatever sheet holds.
    static excel::SheetData readBack(const QString& file)
    {
        excel::SheetData sheet;
        QString error;
        EXPECT_TRUE(excel::readFirstSheet(file, &sheet, &error)) << error.toStdString();
        return sheet;
    }

    // Returns a connected exporter whose title takes row 1, pushing the header to row 3 in the
    // tests below.
    static TOLEExcel connected(const QString& title)
    {
        TOLEExcel x;
        x.Connect();
        x.Title = QStringList{title};
        return x;
    }
};

// One expected cell, checked against both the raw XML and the sheet reader.
struct CellCase {
    const char* ref;
    const char* type;    // t attribute; "-" for no cell at all
    const char* format;  // number format code of the cell
    const char* text;    // what our reader gives
};

TEST_F(Export, DatasetCellsFollowTheirFieldKinds)
{
    TOLEExcel x = connected(QStringLiteral("进货清单"));
    const QString file = path(QStringLiteral("list.xlsx"));
    ASSERT_TRUE(x.exportDataSourceTo(file, ds)) << x.lastError().toStdString();

    // Title in B1, row 2 blank, header in row 3 without ID and peotype, data from row 4.
    const CellCase cases[] = {
        {"B1", "inlineStr", "General", "进货清单"},
        {"A3", "inlineStr", "General", "商品编码"},
        {"H3", "inlineStr", "General", "HKRQ"},
        {"I3", "-", "", ""},
        {"A4", "inlineStr", "@", "00123"},               // code keeps its zeros
        {"B4", "inlineStr", "General", "苹果"},
        {"C4", "inlineStr", "@", "2014-06-12"},          // 日期 column: text, no zero time
        {"C5", "inlineStr", "@", "2014-06-13 09:05:03"},
        {"D4", "", "General", "5.5"},                    // number field: number cell
        {"D5", "-", "", ""},                             // NULL: no cell
        {"E4", "", "General", "3"},
        {"F4", "inlineStr", "General", "是"},            // bit -1
        {"F5", "inlineStr", "General", "否"},
        {"F6", "inlineStr", "General", "是"},            // bit 1
        {"G4", "inlineStr", "General", "=1+1"},          // never a formula
        {"G5", "inlineStr", "General", "123"},           // numeric text stays text
        {"H4", "", "yyyy-mm-dd", "2014-06-12"},          // date field: a real date
        {"H5", "", "yyyy-mm-dd hh:mm:ss", "2014-06-13 08:30:00"},
        {"H6", "inlineStr", "General", "不是日期"},
        {"A6", "-", "", ""},
    };
    // Each case is checked twice: in the XML for type, format and the absence of a formula, and
    // through the reader for the text a user sees.
    const auto raw = testxl::rawCells(file);
    const excel::SheetData sheet = readBack(file);
    for (const CellCase& c : cases) {
        SCOPED_TRACE(c.ref);
        const auto it = raw.find(QString::fromLatin1(c.ref));
        if (QLatin1String(c.type) == QLatin1String("-")) {
            EXPECT_TRUE(it == raw.end());
            continue;
        }
        ASSERT_TRUE(it != raw.end());
        EXPECT_EQ(it->second.type, QString::fromLatin1(c.type));
        EXPECT_EQ(it->second.format, QString::fromUtf8(c.format));
        EXPECT_FALSE(it->second.formula);
        // The digits after the letter give the row and the letter gives the column, e.g. "H5"
        // gives row 5 and column 8; only single-letter columns work here.
        const int row = QString::fromLatin1(c.ref + 1).toInt();
        const int col = c.ref[0] - 'A' + 1;
        EXPECT_EQ(sheet.text(row, col), QString::fromUtf8(c.text));
    }
    // The 进货日期 column is text-formatted as a whole; column 1 is not, though its cells use @.
    EXPECT_EQ(testxl::columnFormat(file, 3), QStringLiteral("@"));  // the whole 进货日期 column
    EXPECT_EQ(testxl::columnFormat(file, 1), QString());
    EXPECT_EQ(sheet.lastRow(), 6);
    EXPECT_TRUE(sheet.text(2, 2).isEmpty());
    EXPECT_EQ(ds.recNo(), 0);  // the list keeps its current row
}

// Of the eleven columns the first seven are skipped; "Id", "PeoID" and names that only contain or
// extend a skipped name stay, so "id" and "ID" go but "Id" does not.
TEST_F(Export, SkipsOnlyTheListedFieldNamesExactly)
{
    jet::Dataset names(&db);
    names.setSql(QStringLiteral(
        "select 1 as id, 2 as \"ID\", 3 as 是否出库, 4 as peoHYid, 5 as peoid, 6 as PID, 7 as peotype, "
        "8 as \"Id\", 9 as \"PeoID\", 10 as 出库, 11 as peoHYid2"));
    names.open();
    TOLEExcel x = connected(QStringLiteral("t"));
    const QString file = path(QStringLiteral("skip.xlsx"));
    ASSERT_TRUE(x.exportDataSourceTo(file, names));
    const excel::SheetData sheet = readBack(file);
    QStringList header, values;
    // Reads header row 3 and data row 4 across every exported column.
    for (int c = 1; c <= sheet.lastColumn(); ++c) {
        header << sheet.text(3, c);
        values << sheet.text(4, c);
    }
    EXPECT_EQ(header, (QStringList{"Id", "PeoID", "出库", "peoHYid2"}));
    EXPECT_EQ(values, (QStringList{"8", "9", "10", "11"}));
}

TEST_F(Export, GridFollowsTheViewsSortAndVisibleColumns)
{
    forms::DataGrid grid;
    grid.setDataset(&ds);
    // Five grid columns in an order unlike the dataset's, one hidden and one retitled, so the
    // export must follow the grid, not the dataset.
    std::vector<forms::GridColumn> cols(5);
    cols[0].field = QStringLiteral("商品名称");
    cols[0].title = QStringLiteral("名称");
    cols[1].field = QStringLiteral("商品编码");
    cols[2].field = QStringLiteral("数量");
    cols[2].visible = false;
    cols[3].field = QStringLiteral("进货日期");
    cols[4].field = QStringLiteral("已还");
    grid.setColumns(cols);
    grid.titleClick(0);  // by name, ascending: 梨 苹果 香蕉 in pinyin order

    TOLEExcel x = connected(QStringLiteral("还款记录"));
    const QString file = path(QStringLiteral("grid.xlsx"));
    ASSERT_TRUE(x.exportGridTo(file, grid)) << x.lastError().toStdString();

    // The grid export writes 已还 as a boolean cell ("b", read back as True or False) where the
    // dataset export wrote text; B4 is absent because 梨 has no code.
    const CellCase cases[] = {
        {"A3", "inlineStr", "General", "名称"},
        {"B3", "inlineStr", "General", "商品编码"},
        {"C3", "inlineStr", "General", "进货日期"},  // the hidden 数量 left no gap
        {"D3", "inlineStr", "General", "已还"},
        {"E3", "-", "", ""},
        {"A4", "inlineStr", "General", "梨"},
        {"B4", "-", "", ""},
        {"D4", "b", "General", "True"},
        {"A5", "inlineStr", "General", "苹果"},
        {"B5", "inlineStr", "@", "00123"},
        {"C5", "", "yyyy-mm-dd", "2014-06-12"},  // typed dates, also in a 日期 column
        {"D5", "b", "General", "True"},
        {"A6", "inlineStr", "General", "香蕉"},
        {"C6", "", "yyyy-mm-dd hh:mm:ss", "2014-06-13 09:05:03"},
        {"D6", "b", "General", "False"},
    };
    const auto raw = testxl::rawCells(file);
    const excel::SheetData sheet = readBack(file);
    for (const CellCase& c : cases) {
        SCOPED_TRACE(c.ref);
        const auto it = raw.find(QString::fromLatin1(c.ref));
        if (QLatin1String(c.type) == QLatin1String("-")) {
            EXPECT_TRUE(it == raw.end());
            continue;
        }
        ASSERT_TRUE(it != raw.end());
        EXPECT_EQ(it->second.type, QString::fromLatin1(c.type));
        EXPECT_EQ(it->second.format, QString::fromUtf8(c.format));
        EXPECT_EQ(sheet.text(QString::fromLatin1(c.ref + 1).toInt(), c.ref[0] - 'A' + 1), QString::fromUtf8(c.text));
    }
    // Unlike the dataset export, the grid export gives 进货日期 no whole-column format.
    EXPECT_EQ(testxl::columnFormat(file, 3), QString());

    // A column dragged to the front is exported first.
    grid.horizontalHeader()->moveSection(4, 0);
    const QString moved = path(QStringLiteral("moved.xlsx"));
    // The same exporter is reused for a second file.
    ASSERT_TRUE(x.exportGridTo(moved, grid));
    const excel::SheetData again = readBack(moved);
    QStringList header;
    for (int c = 1; c <= again.lastColumn(); ++c)
        header << again.text(3, c);
    EXPECT_EQ(header, (QStringList{"已还", "名称", "商品编码", "进货日期"}));
    EXPECT_EQ(again.text(4, 1), QStringLiteral("True"));
    EXPECT_EQ(again.text(4, 2), QStringLiteral("梨"));
}

TEST_F(Export, PageBlocksPlaceTheHeaderRow)
{
    struct Case {
        QStringList title, left, right, footer;
        int headerRow;
    };
    // Without a title the header is on row 2 and a title moves it to row 3; with two left lines
    // and one right line starting on row 2, the header lands on row 5.
    const Case cases[] = {
        {{}, {}, {}, {}, 2},
        {{"标题"}, {}, {}, {}, 3},
        {{"标题"}, {"左一", "左二"}, {"右一"}, {"合计"}, 5},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.headerRow);
        TOLEExcel x;
        x.Connect();
        x.Title = c.title;
        x.PageHeader.LeftText = c.left;
        x.PageHeader.RightText = c.right;
        x.PageFooter.CenterText = c.footer;
        const QString file = path(QStringLiteral("blocks%1.xlsx").arg(n++));
        ASSERT_TRUE(x.exportDataSourceTo(file, ds));
        const excel::SheetData sheet = readBack(file);
        EXPECT_EQ(sheet.text(c.headerRow, 1), QStringLiteral("商品编码"));
        EXPECT_EQ(sheet.text(c.headerRow + 1, 2), QStringLiteral("苹果"));
        // Left lines go down column 1 and right lines down column 5, both from row 2.
        for (int i = 0; i < c.left.size(); ++i)
            EXPECT_EQ(sheet.text(2 + i, 1), c.left[i]);
        for (int i = 0; i < c.right.size(); ++i)
            EXPECT_EQ(sheet.text(2 + i, 5), c.right[i]);
        // The footer block starts on the row after the last record.
        const int footerRow = c.headerRow + 4;
        EXPECT_EQ(sheet.text(footerRow, 3), c.footer.value(0));
        // Without a footer the last row is the third record; with one it is the footer row.
        EXPECT_EQ(sheet.lastRow(), c.footer.isEmpty() ? c.headerRow + 3 : footerRow);
    }
}

// The limit is 32767 UTF-16 units per cell.
TEST_F(Export, LongTextsAreCutAtExcelsLimit)
{
    const QString pair = QString::fromUtf8("😀");
    struct Case {
        QString memo;
        QString expected;
    };
    // In the second case the pair would take units 32767 and 32768, straddling the limit, so it
    // goes; in the third it ends exactly at 32767 and stays.
    const Case cases[] = {
        {QString(40000, QLatin1Char('m')), QString(32767, QLatin1Char('m'))},
        // A pair of surrogates across the limit is dropped whole.
        {QString(32766, QLatin1Char('a')) + pair + QString(100, QLatin1Char('b')), QString(32766, QLatin1Char('a'))},
        {QString(32765, QLatin1Char('a')) + pair + QString(100, QLatin1Char('b')), QString(32765, QLatin1Char('a')) + pair},
    };
    int n = 0;
    for (const Case& c : cases) {
        jet::Dataset memo(&db);
        memo.setSql(QStringLiteral("select ? as 备注"), {c.memo});
        memo.open();
        TOLEExcel x = connected(QStringLiteral("备注"));
        const QString file = path(QStringLiteral("memo%1.xlsx").arg(n++));
        ASSERT_TRUE(x.exportDataSourceTo(file, memo)) << x.lastError().toStdString();
        const QString read = readBack(file).text(4, 1);
        // Size is compared first and the strings with EXPECT_TRUE, so a mismatch does not print
        // two strings tens of thousands of characters long.
        EXPECT_EQ(read.size(), c.expected.size());
        EXPECT_TRUE(read == c.expected);
    }
}

TEST_F(Export, TextsComeBackAsWritten)
{
    // Texts a writer could alter: surrounding spaces, a run in the _xHHHH_ escape form, tab and
    // newline, a control character, and XML special characters.
    const QString texts[] = {
        QStringLiteral(" 前后有空格 "), QStringLiteral("x_x0041_y"), QStringLiteral("a\tb\nc"),
        QStringLiteral("控制") + QChar(0x01) + QStringLiteral("字符"), QStringLiteral("<&>\"'"),
    };
    for (const QString& t : texts) {
        jet::Dataset one(&db);
        one.setSql(QStringLiteral("select ? as 备注"), {t});
        one.open();
        TOLEExcel x = connected(QStringLiteral("t"));
        // The same file name is reused, each export replacing the one before.
        const QString file = path(QStringLiteral("text.xlsx"));
        ASSERT_TRUE(x.exportDataSourceTo(file, one)) << x.lastError().toStdString();
        EXPECT_EQ(readBack(file).text(4, 1), t);
    }
}

TEST_F(Export, DatasetAndGridNumbersAreTheListsFifteenDigits)
{
    // 1/3 checks that the cell holds 15 significant digits, "0.333333333333333", from the dataset
    // and from a grid with default columns.
    jet::Dataset sums(&db);
    sums.setSql(QStringLiteral("select 1.0 / 3 as 合计"));
    sums.open();
    TOLEExcel x = connected(QStringLiteral("t"));
    const QString shown = path(QStringLiteral("shown.xlsx"));
    ASSERT_TRUE(x.exportDataSourceTo(shown, sums));
    EXPECT_EQ(testxl::rawCells(shown)[QStringLiteral("A4")].value, QStringLiteral("0.333333333333333"));

    forms::DataGrid grid;
    grid.setDataset(&sums);
    const QString typed = path(QStringLiteral("typed.xlsx"));
    ASSERT_TRUE(x.exportGridTo(typed, grid));
    EXPECT_EQ(testxl::rawCells(typed)[QStringLiteral("A4")].value, QStringLiteral("0.333333333333333"));
}

// A grid column exports the figure the grid shows, as a number: in its display
// format, or to 15 significant digits where it has none. The cells hold no
// noise the grid hides: 9101.3 stays 9101.3, not 9101.299999999999, and
// 40.35000000000001 is 40.35; the largest double keeps its value.
TEST_F(Export, GridNumbersInAFormattedColumnAreTheFiguresTheGridShows)
{
    // shown is the grid's text; cell2, cellH and plain are the raw <v> values of columns A, B and
    // C.
    struct Case {
        double value;
        const char* shown;   // the "0.00" column, in the grid
        const char* cell2;   // ... and in the cell
        const char* cellH;   // the "#0.##元" column's cell
        const char* plain;   // the column without a format
    };
    const double profit = 6.06 - 0.5 * 0.13;  // amount less quantity times unit cost: 5.994999999999999
    // In "0.00" the grid shows the largest double in full, while the cells keep its 17-digit form.
    const std::string maxShown = "179769313486232" + std::string(294, '0') + ".00";
    // 2.675 and 1.005 are stored just below the half yet show 2.68 and 1.01, and profit shows
    // 6.00, so rounding works on the 15-digit figure; -0.001 shows 0.00 without a minus sign and
    // its cell holds 0.
    const Case cases[] = {
        {profit, "6.00", "6", "6", "5.995"},
        {2.675, "2.68", "2.68", "2.68", "2.675"},
        {1.005, "1.01", "1.01", "1.01", "1.005"},
        {9101.30000000113, "9101.30", "9101.3", "9101.3", "9101.30000000113"},
        {40.35000000000001, "40.35", "40.35", "40.35", "40.35"},
        {85.73 - 0.02, "85.71", "85.71", "85.71", "85.71"},
        {9101.3, "9101.30", "9101.3", "9101.3", "9101.3"},
        {-0.125, "-0.13", "-0.13", "-0.13", "-0.125"},
        {-0.001, "0.00", "0", "0", "-0.001"},
        {0.0049, "0.00", "0", "0", "0.0049"},
        {std::numeric_limits<double>::max(), maxShown.c_str(), "1.7976931348623157e+308",
         "1.7976931348623157e+308", "1.7976931348623157e+308"},
    };
    // Confirms that profit's double lies below 5.995, so the first case tests rounding of the
    // 15-digit figure and not of the raw value.
    ASSERT_EQ(QString::number(profit, 'g', 17), QStringLiteral("5.9949999999999992"));
    db.execute(QStringLiteral("create table figures (n INTEGER, x REAL)"));
    // n keeps the insert order, so row 4 + i holds case i.
    for (size_t i = 0; i < std::size(cases); ++i)
        db.execute(QStringLiteral("insert into figures values (?, ?)"), {qint64(i), cases[i].value});
    jet::Dataset figures(&db);
    // One value in three columns lets each row compare the formatted, suffixed and plain column
    // side by side.
    figures.setSql(QStringLiteral("select x as 利润, x as 单价, x as 原值 from figures order by n"));
    figures.open();
    forms::DataGrid grid;
    grid.setDataset(&figures);
    std::vector<forms::GridColumn> cols(3);
    cols[0].field = QStringLiteral("利润");
    cols[0].format = QStringLiteral("0.00");
    cols[1].field = QStringLiteral("单价");
    cols[1].format = QStringLiteral("#0.##元");
    cols[2].field = QStringLiteral("原值");
    grid.setColumns(cols);

    TOLEExcel x = connected(QStringLiteral("商品利润"));
    const QString file = path(QStringLiteral("figures.xlsx"));
    ASSERT_TRUE(x.exportGridTo(file, grid)) << x.lastError().toStdString();
    const auto raw = testxl::rawCells(file);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const QString row = QString::number(4 + i);
        SCOPED_TRACE(c.plain);
        EXPECT_EQ(grid.datasetModel()->cellText(int(i), 0), QString::fromLatin1(c.shown));
        // raw.at throws when the cell is absent, failing the test instead of comparing an empty
        // cell.
        const auto cell = [&](const char* col) { return raw.at(QLatin1String(col) + row); };
        for (const char* col : {"A", "B", "C"})
            EXPECT_EQ(cell(col).type, QString()) << col;  // numbers, not text
        EXPECT_EQ(cell("A").value, QString::fromLatin1(c.cell2));
        EXPECT_EQ(cell("B").value, QString::fromLatin1(c.cellH));
        EXPECT_EQ(cell("C").value, QString::fromLatin1(c.plain));
        // Formatting the plain cell's value gives exactly the grid's text, so nothing is lost
        // between grid and cell.
        EXPECT_EQ(jet::floatText(cell("C").value.toDouble()), grid.datasetModel()->cellText(int(i), 2));
    }
}

// With SetVisible(true) the export asks for the written file to be opened; UrlCatcher collects
// that URL.
TEST_F(Export, SaveDialogProposesTitleAndDateThenOpensTheFile)
{
    forms::DialogScript script;
    script.answerFile(path(QStringLiteral("清单")));  // typed without an ending
    UrlCatcher catcher;
    TOLEExcel x;
    x.Connect();
    x.SetVisible(true);
    x.Title = QStringList{QStringLiteral("销售出货应收（欠款）报表")};
    // ExportDataSource asks for the file through the save dialog, which the script answers.
    const bool written = x.ExportDataSource(ds);
    ASSERT_TRUE(written);

    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].kind, forms::DialogKind::SaveFile);
    // The proposed name is the title plus today's date as yyyy-MM-dd and .xlsx, in some folder.
    EXPECT_TRUE(script.shown()[0].text.endsWith(
        QStringLiteral("/销售出货应收（欠款）报表%1.xlsx").arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")))))
        << script.shown()[0].text.toStdString();
    EXPECT_TRUE(script.shown()[0].filter.contains(QStringLiteral("*.xlsx")));
    // The missing .xlsx is added to the typed name.
    const QString saved = path(QStringLiteral("清单.xlsx"));
    ASSERT_TRUE(QFile::exists(saved));
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0].toLocalFile(), saved);
}

TEST_F(Export, CancelledDialogWritesNothingAndSaysNothing)
{
    forms::DialogScript script;  // the save dialog is cancelled
    TOLEExcel x = connected(QStringLiteral("还款记录"));
    // Only the save dialog appears; the cancel brings no error message.
    EXPECT_FALSE(x.ExportDataSource(ds));
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.xlsx")}, QDir::Files), QStringList());
}

TEST_F(Export, NotConnectedOrClosedDatasetExportsNothing)
{
    // The script records every dialog, so an empty shown() proves none appeared.
    forms::DialogScript script;
    TOLEExcel x;
    x.Title = QStringList{QStringLiteral("t")};
    // Not yet connected: no dialog and nothing written.
    EXPECT_FALSE(x.ExportDataSource(ds));
    x.Connect();
    ds.close();
    EXPECT_FALSE(x.ExportDataSource(ds));
    EXPECT_TRUE(script.shown().isEmpty());
}

TEST_F(Export, FolderThatCannotTakeTheFileIsReportedWithNameAndReason)
{
    // The folder does not exist, so writing fails after the dialog is answered.
    const QString target = path(QStringLiteral("没有的文件夹/清单.xlsx"));
    forms::DialogScript script;
    script.answerFile(target);
    TOLEExcel x = connected(QStringLiteral("还款记录"));
    x.SetVisible(true);
    EXPECT_FALSE(x.ExportDataSource(ds));
    // The second dialog is the error, naming the path and the reason.
    ASSERT_EQ(script.shown().size(), 2);
    const forms::ShownDialog& error = script.shown()[1];
    EXPECT_EQ(error.kind, forms::DialogKind::Error);
    EXPECT_TRUE(error.text.contains(target)) << error.text.toStdString();
    EXPECT_TRUE(error.text.contains(QStringLiteral("文件夹不存在"))) << error.text.toStdString();
}

TEST_F(Export, WriteFailureMidwayLeavesTheOldFileAndSaysWhy)
{
    // A file-size limit stands in for a full disk: writes fail part way through.
    const QString target = path(QStringLiteral("清单.xlsx"));
    {
        // This content must survive the failed export.
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old workbook");
    }
    jet::Dataset big(&db);
    // 20000 rows of 32 hex characters each, enough to outgrow the 64 KiB limit.
    big.setSql(QStringLiteral(
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < 20000) "
        "select i as 数量, hex(randomblob(16)) as 备注 from n"));
    big.open();

    forms::DialogScript script;
    script.answerFile(target);
    TOLEExcel x = connected(QStringLiteral("还款记录"));
    bool written = true;
    {
        // The limit covers only the export, so the checks below can still read the old file.
        FileSizeLimit limit(64 * 1024);
        written = x.ExportDataSource(big);
    }

    EXPECT_FALSE(written);
    ASSERT_EQ(script.shown().size(), 2);
    const QString text = script.shown()[1].text;
    EXPECT_TRUE(text.contains(target)) << text.toStdString();
    // The reason follows the label, so the text must not end there.
    EXPECT_TRUE(text.contains(QStringLiteral("原因：")) && !text.endsWith(QStringLiteral("原因："))) << text.toStdString();
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old workbook"));
    // No scratch file is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".tmp")), QStringList());
}

TEST_F(Export, RowsPastTheSheetsLastRowAreLeftOutAndCounted)
{
    jet::Dataset many(&db);
    // 1048576 records, which with the three rows above the data overflow the sheet's 1048576 rows.
    many.setSql(QStringLiteral(
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < 1048576) select i as 数量 from n"));
    many.open();
    forms::DialogScript script;
    script.answerFile(path(QStringLiteral("many.xlsx")));
    TOLEExcel x = connected(QStringLiteral("t"));
    ASSERT_TRUE(x.ExportDataSource(many));
    // Title, blank row and header take three rows: 1,048,573 records fit.
    EXPECT_EQ(x.rowsLeftOut(), 3);
    // After the save dialog a warning tells the user how many rows were left out.
    ASSERT_EQ(script.shown().size(), 2);
    EXPECT_EQ(script.shown()[1].kind, forms::DialogKind::Warning);
    EXPECT_TRUE(script.shown()[1].text.contains(QStringLiteral("有3行没有导出"))) << script.shown()[1].text.toStdString();
    const excel::SheetData sheet = readBack(path(QStringLiteral("many.xlsx")));
    // The sheet is full to its last row, which holds record 1048573.
    EXPECT_EQ(sheet.lastRow(), 1048576);
    EXPECT_EQ(sheet.text(1048576, 1), QStringLiteral("1048573"));
}

// "/" and ":" become "_", and an empty title falls back to a fixed word before the day.
TEST(ExportFileName, TitleAndDayWithoutPathCharacters)
{
    const QDate day(2026, 3, 5);
    EXPECT_EQ(excel::proposedFileName({QStringLiteral("还款记录")}, day), QStringLiteral("还款记录2026-03-05.xlsx"));
    EXPECT_EQ(excel::proposedFileName({QStringLiteral("1/2季度:提成")}, day), QStringLiteral("1_2季度_提成2026-03-05.xlsx"));
    EXPECT_EQ(excel::proposedFileName({}, day), QStringLiteral("导出2026-03-05.xlsx"));
}

}  // namespace

