// The import's rules and writes without any window, on small workbooks the
// tests write.
#include "excel/importrules.h"
#include "excel/importstore.h"
#include "platform/excel/sheetreader.h"
#include "tests/common/shopdb_fixture.h"
#include "tests/excel/sheetbuilder.h"
#include "tests/excel/tablerows.h"

#include <QDir>

// Readable failures.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

using excelimport::ImportOutcome;
using excelimport::ImportTarget;
using testxl::SheetBuilder;

namespace {

const QDate kToday(2026, 12, 12);

// Every run uses this fixed day as today and at 09:05:03 as now. Stored dates for empty or
// unmapped date cells, and each report's timestamp, can then be compared with literal strings.
const std::vector<QString> kPurchaseHeader = {
    QStringLiteral("商品大类"), QStringLiteral("商品名称"), QStringLiteral("商品规格"), QStringLiteral("商品编码"),
    QStringLiteral("进货日期"), QStringLiteral("进货数量"), QStringLiteral("进货单价"), QStringLiteral("合计"),
    QStringLiteral("已付金额"), QStringLiteral("欠款金额"), QStringLiteral("供货商"), QStringLiteral("进货人"),
    QStringLiteral("备注")};

// Each helper here writes a workbook to disk, reads it back, runs the import against db() and
// reads the tables back as strings. The duplicates and progress members collect what the hooks
// report during run(), so a test can check them after the import returns.
class Import : public ShopDbTest {
protected:
    // These helpers pin the tab caption and the two indices that chooseTarget takes. Later tests
    // rely on purchaseReturn() storing negative rows in yprk and on sales() writing to ypck.
    ImportTarget purchase() const { return excelimport::chooseTarget(QStringLiteral("采购进货"), 1, 0); }
    ImportTarget purchaseReturn() const { return excelimport::chooseTarget(QStringLiteral("采购进货"), 2, 0); }
    ImportTarget sales() const { return excelimport::chooseTarget(QStringLiteral("销售出货"), 0, 1); }
    ImportTarget customers() const { return excelimport::chooseTarget(QStringLiteral("客户清单"), 0, 0); }

    // Opens the target's TargetSql on the fixture database and returns the column names it yields.
    // The header search, the required-column check and importableNamesLine all work from these
    // names, so each call reflects the live schema.
    QStringList fieldNames(const ImportTarget& t)
    {
        jet::Dataset q(&db());
        q.setSql(t.TargetSql);
        q.open();
        return q.fieldNames();
    }

    // count_ gives each workbook a fresh file under dir (book0.xlsx, book1.xlsx, ...), so a test
    // that builds several sheets never overwrites an earlier one. Save and read failures are
    // non-fatal expectations, so on error the test goes on with whatever SheetData was filled.
    excel::SheetData sheetOf(const SheetBuilder& b)
    {
        const QString file = dir.filePath(QStringLiteral("book%1.xlsx").arg(count_++));
        EXPECT_TRUE(b.save(file));
        excel::SheetData s;
        QString error;
        EXPECT_TRUE(excel::readFirstSheet(file, &s, &error)) << error.toStdString();
        return s;
    }

    // Builds the request the way a caller would. The field names come from the live schema, and
    // the path appears verbatim in the report summary. today and now are fixed so that defaulted
    // dates and the DRBG timestamp are predictable.
    ImportOutcome run(const ImportTarget& t, const excel::SheetData& sheet, const QString& path = QStringLiteral("/tmp/进货.xlsx"))
    {
        excelimport::ImportRequest r;
        r.target = t;
        r.fieldNames = fieldNames(t);
        r.path = path;
        r.today = kToday;
        r.now = QDateTime(kToday, QTime(9, 5, 3));
        excelimport::ImportHooks hooks;
        // The hooks only append, keeping each duplicate message and each progress value in the
        // order runImport reports them.
        hooks.duplicate = [this](const QString& m) { duplicates << m; };
        hooks.progress = [this](int v) { progress << v; };
        return excelimport::runImport(db(), sheet, r, hooks);
    }
    // Convenience overload for tests that need neither a custom path nor the SheetData itself.
    ImportOutcome run(const ImportTarget& t, const SheetBuilder& b) { return run(t, sheetOf(b)); }

    // tableRows turns each result row into one string. As the expectations show, columns are
    // joined with '|', NULL shows as NULL, and an empty string shows as nothing between two bars.
    QStringList rows(const QString& sql) { return testxl::tableRows(db(), sql); }
    QStringList purchases()
    {
        // Lists yprk in insert order, with columns in the same positions as kPurchaseHeader. The
        // table stores date, quantity, price and handler under its own names (入库日期, 入库数量, 入库单价,
        // 入库人), not the template's 进货 names.
        return rows(QStringLiteral("select 商品大类,商品名称,商品规格,商品编码,入库日期,入库数量,入库单价,合计,已付金额,"
                                   "欠款金额,供货商,入库人,备注 from yprk order by ID"));
    }
    // Each DRBG row is one import's report: timestamp, summary line, details of skipped entries
    // and failure details. The last two are empty on a clean run.
    QStringList reports() { return rows(QStringLiteral("select 导入日期,导入报告,未知详情,失败详情 from DRBG order by ID")); }

    // Filled only through run(). Tests that call runImport directly pass no hooks and leave these
    // lists untouched.
    QStringList duplicates;
    QList<int> progress;

private:
    // Suffix for sheetOf's file names; it only grows within one test.
    int count_ = 0;
};

// Each case maps a tab caption and two indices to the target chooseTarget returns. Both indices
// matter: caption 采购进货 gives a purchase with 1,0 and a purchase return with 2,1.
TEST_F(Import, TargetsFromTheActiveTab)
{
    const struct {
        const char* caption;
        int cg, xs;
        const char* targetCaption;
        const char* table;
        int party;
        bool isReturn, stockMove;
        std::optional<Cmd> reload;
    } cases[] = {
        {"采购进货", 1, 0, "采购进货", "yprk", 0, false, true, Cmd::But_findall1Click},
        {"采购进货", 2, 1, "采购退货", "yprk", 0, true, true, Cmd::But_findall1Click},
        {"销售出货", 0, 1, "销售出货", "ypck", 0, false, true, Cmd::But_findallClick},
        {"销售出货", 1, 2, "销售退货", "ypck", 0, true, true, Cmd::But_findallClick},
        {"客户清单", 1, 1, "客户清单", "KhGHS", 1, false, false, Cmd::SBKHGLAllClick},
        {"供货商清单", 0, 0, "供货商清单", "KhGHS", 2, false, false, Cmd::SBKHGLAllClick},
        {"往来单位清单", 0, 0, "往来单位清单", "KhGHS", 3, false, false, Cmd::SBKHGLAllClick},
        {"库存利润", 1, 1, "库存利润", "", 0, false, false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        // The caption is converted from UTF-8 because the case table holds plain char literals.
        const ImportTarget t = excelimport::chooseTarget(QString::fromUtf8(c.caption), c.cg, c.xs);
        EXPECT_EQ(t.TargetCaption, QString::fromUtf8(c.targetCaption));
        EXPECT_EQ(t.table, QString::fromUtf8(c.table));
        EXPECT_EQ(t.ImportPartyKind, c.party);
        EXPECT_EQ(t.IsReturnImport, c.isReturn);
        EXPECT_EQ(t.IsStockMoveImport, c.stockMove);
        EXPECT_EQ(t.reloadHandler, c.reload);
        // *c.table == 0 tests for the empty literal. TargetSql must be empty exactly when the
        // target has no table, as 库存利润 does.
        EXPECT_EQ(t.TargetSql.isEmpty(), *c.table == 0);
        if (*c.table) {
            // Opening the query has to work on the fixture schema for every target that has a
            // table.
            EXPECT_NO_THROW(fieldNames(t));
        }
    }
    // The customer list's query begins with 客户简称 and then peotype.
    EXPECT_EQ(fieldNames(customers()).mid(0, 2), (QStringList{"客户简称", "peotype"}));
}

// importableNamesLine marks required names with (*). For purchases these are the four product
// columns plus quantity and price. The date is optional because an empty or missing date becomes
// today. For suppliers only the short name is required.
TEST_F(Import, NamesLineMarksTheRequiredColumns)
{
    EXPECT_EQ(excelimport::importableNamesLine(fieldNames(purchase())),
              QStringLiteral("商品大类(*),商品名称(*),商品规格(*),商品编码(*),进货日期,进货数量(*),进货单价(*),合计,"
                             "已付金额,欠款金额,供货商,进货人,备注"));
    EXPECT_EQ(excelimport::importableNamesLine(fieldNames(excelimport::chooseTarget(QStringLiteral("供货商清单"), 0, 0))),
              QStringLiteral("供货商简称(*),主联系人,公司名,联系电话,手机,电子邮箱,传真,通讯地址,邮编,性别,职务,QQMSN,"
                             "网址,业务员,备注"));
}

// Each case places rows at given sheet rows, with cells starting at column 1. Expected mappings
// are (1-based column, template name) pairs in the order findHeader returns them, which is not
// always column order. For example, "exact names with fuzzy ones to their right" yields column 3
// before column 1.
TEST_F(Import, HeaderMappingTable)
{
    using M = std::vector<std::pair<int, const char*>>;
    const struct {
        const char* what;
        std::vector<std::pair<int, std::vector<QString>>> rows;  // row, cells from column 1
        bool found;
        int dataStart;
        M mappings;
    } cases[] = {
        {"exact names in row 1",
         {{1, {"商品编码", "进货数量", "备注"}}},
         true, 2, {{1, "商品编码"}, {2, "进货数量"}, {3, "备注"}}},
        {"a fuzzy 数量 header maps the template's quantity",
         {{1, {"商品编码", "数量"}}},
         true, 2, {{1, "商品编码"}, {2, "进货数量"}}},
        {"exact names with fuzzy ones to their right",
         {{1, {"进货数量", "赠送数量", "进货日期", "到期日期"}}},
         true, 2, {{3, "进货日期"}, {1, "进货数量"}}},
        {"fuzzy names to the left of the exact ones",
         {{1, {"到期日期", "赠送数量", "进货数量", "进货日期"}}},
         true, 2, {{4, "进货日期"}, {3, "进货数量"}}},
        {"fuzzy only: both columns are kept for one name (the import refuses them)",
         {{1, {"商品编码", "到期日期", "备注日期"}}},
         true, 2, {{1, "商品编码"}, {2, "进货日期"}, {3, "进货日期"}}},
        {"header in row 3 under two title rows; a fuzzy cell above counts where no exact one is",
         {{1, {"采购单"}}, {2, {"", "日期:今天", "数量合计"}}, {3, {"商品编码", "进货日期"}}},
         true, 4, {{3, "进货数量"}, {1, "商品编码"}, {2, "进货日期"}}},
        {"ID cells and case differences never match",
         {{1, {"id", "ID", "商品编码 "}}, {2, {"备注"}}},
         true, 3, {{1, "备注"}}},
        {"the table's own column names are exact: they push the fuzzy ones out",
         {{1, {"赠送数量", "入库数量", "到期日期", "入库日期", "入库人"}}},
         true, 2, {{4, "进货日期"}, {2, "进货数量"}, {5, "进货人"}}},
        {"a header in row 6 is not found",
         {{6, {"商品编码"}}},
         false, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SheetBuilder b;
        for (const auto& [r, cells] : c.rows)
            b.row(r, cells);
        const excel::SheetData s = sheetOf(b);
        // The search gets the purchase target's field names and its table name. The table's own
        // column names (入库数量, 入库日期, 入库人) therefore also count as exact matches.
        const excelimport::HeaderSearch h = excelimport::findHeader(s, fieldNames(purchase()), purchase().table);
        EXPECT_EQ(h.found, c.found);
        EXPECT_EQ(h.dataStart, c.dataStart);
        M got;
        // Each toUtf8() result is kept alive here. Otherwise the const char* pointers stored in
        // got would dangle once the temporary was destroyed at the end of the statement.
        QList<QByteArray> keep;
        for (const auto& m : h.mappings) {
            keep << m.name.toUtf8();
            got.push_back({m.column, keep.back().constData()});
        }
        // A count mismatch ends the test here, before the loop below could index past either
        // vector.
        ASSERT_EQ(got.size(), c.mappings.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].first, c.mappings[i].first) << i;
            EXPECT_STREQ(got[i].second, c.mappings[i].second) << i;
        }
    }
}

// Required columns are checked in template order and the first missing one is named. In the third
// case 数量 fuzzily supplies the quantity, so price is the first one missing. Quoting differs
// between messages: some names are quoted and 进货数量 and 客户简称 are not, and the expectations pin that
// text. A header row that matches nothing gets the title-row message instead.
TEST_F(Import, RequiredColumnsAreTestedInOrderAndNothingIsWritten)
{
    const struct {
        ImportTarget target;
        std::vector<QString> header;
        const char* message;
    } cases[] = {
        {purchase(), {"商品大类", "商品名称", "商品编码", "进货数量", "进货单价"},
         "EXCEL中缺少列名\"商品规格\"，请先在EXCEL中增加此列名后，再重新导入"},
        {purchase(), {"商品大类", "商品名称", "商品规格", "商品编码", "进货单价"},
         "EXCEL中缺少列名进货数量，请先在EXCEL中增加此列名后，再重新导入"},
        {purchase(), {"商品大类", "商品名称", "商品规格", "商品编码", "数量"},
         "EXCEL中缺少列名\"进货单价\"，请先在EXCEL中增加此列名后，再重新导入"},
        {customers(), {"主联系人", "公司名"}, "EXCEL中缺少列名客户简称，请先在EXCEL中增加此列名后，再重新导入"},
        {purchase(), {"名称", "编码"},
         "EXCEL中缺少要导入的表格对应的列名(标题行)，请先在EXCEL中增加列名(标题行)后，再重新导入"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // One data row sits under the header, so only the header checks decide the outcome.
        const ImportOutcome out = run(c.target, SheetBuilder().row(1, c.header).row(2, {"a", "b", "c", "d", "1"}));
        EXPECT_NE(out.kind, ImportOutcome::Finished);
        EXPECT_EQ(out.message, QString::fromUtf8(c.message));
    }
    // Checked once, after every case has run: no refused import wrote a purchase or a report.
    EXPECT_TRUE(purchases().isEmpty());
    EXPECT_TRUE(reports().isEmpty());
}

// Row 2: quantity 5 times price 2.5 gives a total of 12.5; paid is empty, so it takes the total
// and debt is 0. Row 3: 2 times 3 is 6, paid 1 leaves debt 5. Row 4: total 10 with debt 4 gives
// paid 6; the empty quantity and price store 0, and the empty category and name store 未知.
TEST_F(Import, PurchasesWithDerivedAmountsDatesAndTexts)
{
    SheetBuilder b;
    b.row(1, kPurchaseHeader);
    // Amounts from quantity and price; a date cell; 是 and True in text columns.
    b.row(2, {"水果", "苹果", "红", "00123", "", "", "", "", "", "", "老王", "是", "True"});
    // Replaces the empty texts in row 2 with typed cells: a real date in column 5 and numbers in
    // columns 6 and 7.
    b.date(2, 5, 2024, 5, 1).number(2, 6, 5).number(2, 7, 2.5);
    // Text dates in three spellings; paid given, debt follows; the debt given, paid follows.
    b.row(3, {"水果", "梨", "", "002", "2024/5/1", "2", "3", "", "1"});
    b.row(4, {"", "", "", "003", "2024.12.3", "", "", "10", "", "4"});
    b.row(5, {"水果", "桃", "", "004", "", "1", "1", "", "", "", "", "", "否"});
    // A date cell with a custom number format still reads as its date, even though text in this
    // spelling is refused later.
    b.date(5, 5, 2024, 6, 9, "yyyy\"年\"m\"月\"d\"日\"");
    b.row(6, {"水果", "李", "", "005", "2024\\1\\2", "1", "1"});
    const ImportOutcome out = run(purchase(), b);
    ASSERT_EQ(out.kind, ImportOutcome::Finished) << out.message.toStdString();
    // All five data rows are stored; none is skipped or failed.
    EXPECT_EQ(out.successes, 5);
    EXPECT_EQ(purchases(), (QStringList{
                               "水果|苹果|红|00123|2024-05-01|5|2.5|12.5|12.5|0|老王|是|True",
                               "水果|梨||002|2024-05-01|2|3|6|1|5|||",
                               "未知|未知||003|2024-12-03|0|0|10|6|4|||",
                               "水果|桃||004|2024-06-09|1|1|1|1|0|||否",
                               "水果|李||005|2024-01-02|1|1|1|1|0|||",
                           }));
    // The summary names the request's path and the counts. The two detail columns stay empty on a
    // clean run.
    EXPECT_EQ(reports(), QStringList{"2026-12-12 09:05:03|导入/tmp/进货.xlsx文件,成功5条,失败0条.||"});
    EXPECT_EQ(progress.last(), out.progressMaximum);
    // Pinned as 6 * 100 + 14 for this six-row sheet, and the last reported progress reaches it.
    EXPECT_EQ(out.progressMaximum, 6 * 100 + 14);
}

// The first run maps 进货日期 but its row has only six cells, so the date cell is empty. The second
// run has no date column at all. Both rows store today.
TEST_F(Import, AnEmptyDateCellAndAnUnmappedDateGetToday)
{
    const ImportOutcome out =
        run(purchase(), SheetBuilder()
                            .row(1, {"商品大类", "商品名称", "商品规格", "商品编码", "进货数量", "进货单价", "进货日期"})
                            .row(2, {"a", "b", "c", "d", "1", "1"}));
    ASSERT_EQ(out.kind, ImportOutcome::Finished);
    const ImportOutcome out2 =
        run(purchase(), SheetBuilder()
                            .row(1, {"商品大类", "商品名称", "商品规格", "商品编码", "进货数量", "进货单价"})
                            .row(2, {"a", "b", "c", "e", "1", "1"}));
    ASSERT_EQ(out2.kind, ImportOutcome::Finished);
    EXPECT_EQ(rows(QStringLiteral("select 入库日期 from yprk order by ID")),
              (QStringList{"2026-12-12", "2026-12-12"}));
}

// The exact columns win: 7 times 3 is stored as 21, and 99 and the 到期日期 value are ignored. Row 3
// leaves the fuzzy cells empty and stores 1 times 3 as 3.
TEST_F(Import, AnExactColumnIsNeverReplacedByALaterFuzzyOne)
{
    // 赠送数量 and 到期日期 share a word with 进货数量 and 进货日期; the exact
    // columns are the ones stored.
    const ImportOutcome out =
        run(purchase(), SheetBuilder()
                            .row(1, {"商品大类", "商品名称", "商品规格", "商品编码", "进货日期", "进货数量", "进货单价",
                                     "赠送数量", "到期日期"})
                            .row(2, {"a", "b", "c", "d", "2024-5-1", "7", "3", "99", "2025-6-2"})
                            .row(3, {"a", "b", "c", "e", "2024-5-2", "1", "3", "", ""}));
    ASSERT_EQ(out.kind, ImportOutcome::Finished) << out.message.toStdString();
    EXPECT_EQ(rows(QStringLiteral("select 入库日期,入库数量,合计 from yprk order by ID")),
              (QStringList{"2024-05-01|7|21", "2024-05-02|1|3"}));
}

TEST_F(Import, EachTablesOwnColumnNamesAreExact)
{
    // The stock-in and stock-out tables' own names (入库数量, 出库日期 ..) stand
    // for the list's names; a column that only shares a word with them is left.
    db().execute(QStringLiteral("insert into yprk (商品大类,商品名称,商品编码,入库数量) values ('五金','合页','S1',50)"));
    const std::vector<QString> stockIn = {"商品编码", "商品名称", "商品大类", "商品规格", "入库数量", "赠送数量",
                                          "进货单价", "入库日期", "到期日期", "供货商"};
    const std::vector<QString> stockInBack = {"商品编码", "商品名称", "商品大类", "商品规格", "入库数量", "赠送数量",
                                              "退货单价", "入库日期", "到期日期", "入库人"};
    const std::vector<QString> stockOut = {"商品编码", "商品名称", "商品大类", "商品规格", "出库数量", "赠送数量",
                                           "出货单价", "出库日期", "到期日期", "出库人"};
    // Purchase stores 7 times 3 as 21. A purchase return stores 2 and 2 times 3 as -2 and -6. A
    // sale stores 4 times 5 as 20. A customer return stores 1 times 5 as -1 and -5. In each case
    // 赠送数量 and 到期日期 are left out.
    const struct {
        const char* what;
        ImportTarget target;
        std::vector<QString> header;
        std::vector<QString> cells;
        const char* stored;  // quantity, total, date, handler
    } cases[] = {
        {"purchase", purchase(), stockIn,
         {"WJ9", "不锈钢合页", "五金", "4寸", "7", "99", "3", "2026-12-01", "2027-06-01", "老王"},
         "select 入库数量,合计,入库日期 from yprk where 商品编码='WJ9'|7|21|2026-12-01"},
        {"purchase return", purchaseReturn(), stockInBack,
         {"S1", "合页", "五金", "", "2", "99", "3", "2026-12-02", "2027-06-01", "老李"},
         "select 入库数量,合计,入库日期,入库人 from yprk where 入库数量<0|-2|-6|2026-12-02|老李"},
        {"sale", sales(), stockOut,
         {"S1", "合页", "五金", "", "4", "99", "5", "2026-12-03", "2027-06-01", "小张"},
         "select 出库数量,合计,出库日期,出库人 from ypck where 出库数量>0|4|20|2026-12-03|小张"},
        {"customer return", excelimport::chooseTarget(QStringLiteral("销售出货"), 0, 2),
         {"商品编码", "商品名称", "商品大类", "商品规格", "出库数量", "赠送数量", "退货单价", "出库日期", "到期日期"},
         {"S1", "合页", "五金", "", "1", "99", "5", "2026-12-04", "2027-06-01"},
         "select 出库数量,合计,出库日期 from ypck where 出库数量<0|-1|-5|2026-12-04"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ImportOutcome out = run(c.target, SheetBuilder().row(1, c.header).row(2, c.cells));
        ASSERT_EQ(out.kind, ImportOutcome::Finished) << out.message.toStdString();
        // The first '|' field is the query; the rest are joined again to form its single expected
        // row.
        const QStringList query = QString::fromUtf8(c.stored).split(QLatin1Char('|'));
        EXPECT_EQ(rows(query.first()), QStringList{query.mid(1).join(QLatin1Char('|'))});
    }
}

// When two fuzzy columns could both fill one name, the import stops with CompetingColumns. The
// message names both headers with their column letters and asks for one to be renamed. In the
// sales case, exact 出货数量 and 出货单价 are present, but both 到期日期 and 日期 could be 出货日期.
TEST_F(Import, TwoFuzzyColumnsForOneNameAreRefusedByName)
{
    const struct {
        ImportTarget target;
        std::vector<QString> header;
        const char* message;
    } cases[] = {
        {purchase(), {"商品大类", "商品名称", "商品规格", "商品编码", "数量", "赠送数量", "进货单价"},
         "EXCEL中的列\"数量\"(E列)和列\"赠送数量\"(F列)都可作为进货数量导入，请把要导入的那一列的列名改为"
         "\"进货数量\"后，再重新导入"},
        {sales(), {"到期日期", "商品大类", "商品名称", "商品规格", "商品编码", "出货数量", "出货单价", "日期"},
         "EXCEL中的列\"到期日期\"(A列)和列\"日期\"(H列)都可作为出货日期导入，请把要导入的那一列的列名改为"
         "\"出货日期\"后，再重新导入"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // One data row serves both headers; the refusal comes before any value is read.
        const ImportOutcome out = run(c.target, SheetBuilder().row(1, c.header).row(2, {"a", "b", "c", "d", "1", "2", "3", "2026-1-1"}));
        EXPECT_EQ(out.kind, ImportOutcome::CompetingColumns);
        EXPECT_EQ(out.message, QString::fromUtf8(c.message));
    }
    // Neither the refused purchase nor the refused sale left rows or a report.
    EXPECT_TRUE(purchases().isEmpty());
    EXPECT_TRUE(rows(QStringLiteral("select ID from ypck")).isEmpty());
    EXPECT_TRUE(reports().isEmpty());
}

TEST_F(Import, RowsTheEntryWouldRefuseStopTheWholeImport)
{
    // Seeds product WJ001 with stock, so that sales of it are allowed and other products that
    // reuse its code are refused.
    db().execute(QStringLiteral("insert into yprk (商品大类,商品名称,商品规格,商品编码,入库数量,合计) "
                                "values ('五金','不锈钢合页','4寸','WJ001',10,30)"));
    // Two rows of one product make TWO a code that several rows already share.
    for (int i = 0; i < 2; ++i)
        db().execute(QStringLiteral("insert into yprk (商品大类,商品名称,商品编码,入库数量) values ('文具','笔','TWO',1)"));
    const QString purchasesBefore = purchases().join('\n');
    const QString salesSql = QStringLiteral("select * from ypck");
    const std::vector<QString> in = {"商品大类", "商品名称", "商品规格", "商品编码", "进货数量", "进货单价", "已付金额"};
    const std::vector<QString> out = {"商品大类", "商品名称", "商品规格", "商品编码", "出货数量", "出货单价", "已付金额"};
    const std::vector<QString> back = {"商品大类", "商品名称", "商品规格", "商品编码", "退货数量", "退货单价"};
    // A row the import would store before the refused one: a sale of the stored
    // product, or a purchase of a product new to the shop.
    const std::vector<QString> goodSale = {"五金", "不锈钢合页", "4寸", "WJ001", "1", "3"};
    const std::vector<QString> goodBuy = {"五金", "合页", "", "NEW1", "1", "3"};
    // The entry's message for a code already held by another product. Most cases add 即可 to it; the
    // several-rows case does not.
    const QString inUse = QStringLiteral("检测到该商品编码已被其他商品使用,请重新输入新的商品编码");
    const struct {
        const char* what;
        ImportTarget target;
        const std::vector<QString>& header;
        std::vector<QString> row3;
        QString entryMessage;  // empty: the message is given whole below
        const char* message;
    } cases[] = {
        {"a code of one other product", purchase(), in, {"电器", "电钻", "500W", "WJ001", "1", "3"},
         inUse + QStringLiteral("即可"), ""},
        {"a code new in the workbook, named again as another product", purchase(), in,
         {"电器", "电钻", "", "new1", "1", "3"}, inUse + QStringLiteral("即可"), ""},
        {"a code of several rows of another product, in other letters", purchase(), in,
         {"文具", "尺", "", "two", "1", "3"}, inUse, ""},
        {"a purchase return goes through the same test", purchaseReturn(), back,
         {"电器", "电钻", "500W", "WJ001", "1", "3"}, inUse + QStringLiteral("即可"), ""},
        {"paid above the total", purchase(), in, {"五金", "不锈钢合页", "4寸", "WJ001", "10", "1", "50"},
         QStringLiteral("已付金额大于合计，请重新输入"), ""},
        {"a negative purchase", purchase(), in, {"五金", "不锈钢合页", "4寸", "WJ001", "-5", "3"}, {},
         "检测到EXCEL第3行(E列)记录进货数量的值\"-5\"为负数,退货请在\"采购退货\"界面导入,导入取消,请在EXCEL中改正后再导入;"},
        {"a negative sale", sales(), out, {"五金", "不锈钢合页", "4寸", "WJ001", "-5", "3"}, {},
         "检测到EXCEL第3行(E列)记录出货数量的值\"-5\"为负数,退货请在\"销售退货\"界面导入,导入取消,请在EXCEL中改正后再导入;"},
        {"a sale of a code never bought", sales(), out, {"电器", "电钻", "", "DZ500", "1", "3"},
         QStringLiteral("您输入的商品编码不存在，请重新输入"), ""},
        {"a customer return of a code never bought", excelimport::chooseTarget(QStringLiteral("销售出货"), 0, 2), back,
         {"电器", "电钻", "", "DZ500", "1", "3"}, QStringLiteral("您输入的商品编码不存在，请重新输入"), ""},
        {"a sale that names another product by the code", sales(), out, {"电器", "电钻", "500W", "WJ001", "1", "3"},
         inUse + QStringLiteral("即可"), ""},
        {"a sale paid above its total", sales(), out, {"五金", "不锈钢合页", "4寸", "WJ001", "10", "1", "10.01"},
         QStringLiteral("已付金额大于合计，请重新输入"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears reports so that each case checks only its own.
        db().execute(QStringLiteral("delete from DRBG"));
        // Targets that write ypck (sales and customer returns) get a good sale of the seeded
        // product. Purchase targets get a purchase of a product new to the shop.
        const std::vector<QString>& good = c.target.table == QLatin1String("ypck") ? goodSale : goodBuy;
        const ImportOutcome o = run(c.target, SheetBuilder().row(1, c.header).row(2, good).row(3, c.row3).row(4, good));
        // Entry messages are wrapped in the row prefix and the cancel suffix. The range messages
        // are given whole.
        const QString message = c.entryMessage.isEmpty()
                                    ? QString::fromUtf8(c.message)
                                    : QStringLiteral("EXCEL第3行记录:") + c.entryMessage +
                                          QStringLiteral(",导入取消,请在EXCEL中改正后再导入;");
        EXPECT_EQ(o.kind, ImportOutcome::Cancelled);
        EXPECT_EQ(o.message, message);
        EXPECT_EQ(purchases().join('\n'), purchasesBefore);
        EXPECT_TRUE(rows(salesSql).isEmpty());
        const QStringList report = reports();
        ASSERT_EQ(report.size(), 1);
        // The failure detail stored in the report drops a leading 检测到 and is preceded by a space.
        const QString detail = message.startsWith(QStringLiteral("检测到")) ? message.mid(3) : message;
        // The detail is the last column, so it is followed only by the closing separator.
        EXPECT_TRUE(report.first().endsWith(QLatin1Char(' ') + detail + QLatin1Char('|'))) << report.first().toStdString();
        if (!c.entryMessage.isEmpty()) {
            // The summary names the row and carries the entry's own message unwrapped.
            EXPECT_TRUE(report.first().contains(QStringLiteral("|导入不成功,EXCEL第3行:") + c.entryMessage + QLatin1Char('|')));
        }
    }
}

// Row 2 leaves category and name empty and writes the code in lower case. The stored row takes the
// product's category and name but keeps the code as written.
TEST_F(Import, ASaleTakesTheCodesProductAndAnAmountReadsAsItsBoxWould)
{
    db().execute(QStringLiteral("insert into yprk (商品大类,商品名称,商品规格,商品编码,入库数量) "
                                "values ('五金','不锈钢合页','4寸','WJ001',10)"));
    const ImportOutcome out =
        run(sales(), SheetBuilder()
                         .row(1, {"商品大类", "商品名称", "商品规格", "商品编码", "出货数量", "出货单价", "已付金额"})
                         .row(2, {"", "", "4寸", "wj001", "3", "0.7", "2.1"})
                         .row(3, {"五金", "不锈钢合页", "4寸", "WJ001", "1", "5", "5"}));
    // In doubles 0.7 * 3 is 2.0999999999999996, so a paid 2.1 would otherwise count as above the
    // total.
    ASSERT_EQ(out.kind, ImportOutcome::Finished) << out.message.toStdString();
    // 0.7 x 3 is the 2.1 the entry's total box would show, so 2.1 paid is not above it.
    EXPECT_EQ(rows(QStringLiteral("select 商品大类,商品名称,商品编码,合计,已付金额,欠款金额 from ypck order by ID")),
              (QStringList{"五金|不锈钢合页|wj001|2.1|2.1|0", "五金|不锈钢合页|WJ001|5|5|0"}));
}

// When the user is held to their own name, that name is stored as the handler whatever the sheet
// says, and also when the sheet has no handler column. For customers it goes into the salesman
// field Peoywy. A free user keeps the sheet's value.
TEST_F(Import, AUserHeldToHisOwnNameIsTheHandlerOfEveryImportedRow)
{
    db().execute(QStringLiteral("insert into yprk (商品大类,商品名称,商品编码,入库数量) values ('五金','合页','S1',50)"));
    // The first field is what the cases call held or free.
    const entryrules::EntryUser held{true, QStringLiteral("张三")};
    const entryrules::EntryUser free{false, QStringLiteral("张三")};
    const struct {
        const char* what;
        ImportTarget target;
        entryrules::EntryUser user;
        std::vector<QString> header;
        std::vector<QString> cells;
        const char* sql;
        const char* stored;
    } cases[] = {
        {"a sale under another name", sales(), held, {"商品大类", "商品名称", "商品规格", "商品编码", "出货数量", "出货单价", "出货人"},
         {"五金", "合页", "", "S1", "1", "2", "李丽"}, "select 出库人 from ypck", "张三"},
        {"a sale by a user free to name the handler", sales(), free,
         {"商品大类", "商品名称", "商品规格", "商品编码", "出货数量", "出货单价", "出货人"},
         {"五金", "合页", "", "S1", "1", "2", "李丽"}, "select 出库人 from ypck", "李丽"},
        {"a purchase without a handler column", purchase(), held,
         {"商品大类", "商品名称", "商品规格", "商品编码", "进货数量", "进货单价"}, {"五金", "合页", "", "S1", "1", "2"},
         "select 入库人 from yprk where ID>1", "张三"},
        {"a purchase return under another name", purchaseReturn(), held,
         {"商品大类", "商品名称", "商品规格", "商品编码", "退货数量", "退货单价", "退货人"},
         {"五金", "合页", "", "S1", "1", "2", "李丽"}, "select 入库人 from yprk where 入库数量<0", "张三"},
        {"a customer's salesman", customers(), held, {"客户简称", "业务员"}, {"新客", "李丽"},
         "select Peoywy from KhGHS", "张三"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        excelimport::ImportRequest r;
        r.target = c.target;
        r.fieldNames = fieldNames(c.target);
        r.path = QStringLiteral("/tmp/x.xlsx");
        r.today = kToday;
        r.now = QDateTime(kToday, QTime(9, 0));
        r.user = c.user;
        // No hooks are passed, so duplicates and progress are not touched.
        const ImportOutcome out = excelimport::runImport(db(), sheetOf(SheetBuilder().row(1, c.header).row(2, c.cells)), r);
        ASSERT_EQ(out.kind, ImportOutcome::Finished) << out.message.toStdString();
        EXPECT_EQ(rows(QString::fromUtf8(c.sql)), QStringList{QString::fromUtf8(c.stored)});
        // Clearing after each case lets the next case's query see only its own row. yprk keeps ID
        // 1, the seeded S1 purchase that the sales need.
        db().execute(QStringLiteral("delete from ypck"));
        db().execute(QStringLiteral("delete from yprk where ID>1"));
        db().execute(QStringLiteral("delete from KhGHS"));
    }
}

// Returns are stored negative whatever sign the sheet uses. 5 at 10 with total 50 stores -5 and
// -50. -2 at 10 with an empty total stores -2 and -20. Paid and debt stay NULL for purchase
// returns.
TEST_F(Import, ReturnsAreStoredNegativeAndSalesGetTheirAmounts)
{
    const ImportOutcome back = run(
        purchaseReturn(), SheetBuilder()
                              .row(1, {"商品大类", "商品名称", "商品规格", "商品编码", "退货数量", "退货单价", "合计"})
                              .row(2, {"a", "b", "c", "d", "5", "10", "50"})
                              .row(3, {"a", "b", "c", "d", "-2", "10", ""}));
    ASSERT_EQ(back.kind, ImportOutcome::Finished) << back.message.toStdString();
    EXPECT_EQ(rows(QStringLiteral("select 入库数量,合计,已付金额,欠款金额 from yprk order by ID")),
              (QStringList{"-5|-50|NULL|NULL", "-2|-20|NULL|NULL"}));

    // These sales of code d rely on the return rows just stored for d, since a sale of a code
    // never bought is refused. Row 2: 3 times 4 is 12, paid defaults to 12, debt 0. Row 3: the
    // given total -8 overrides 1 times 1, paid 5 is stored as -5, and debt is -8 minus -5, which
    // is -3.
    const ImportOutcome sold = run(
        sales(), SheetBuilder()
                     .row(1, {"商品大类", "商品名称", "商品规格", "商品编码", "出货数量", "出货单价", "合计", "已付金额", "客户"})
                     .row(2, {"a", "b", "c", "d", "3", "4", "", "", "张三"})
                     .row(3, {"a", "b", "c", "d", "1", "1", "-8", "5", "张三"}));
    ASSERT_EQ(sold.kind, ImportOutcome::Finished) << sold.message.toStdString();
    EXPECT_EQ(rows(QStringLiteral("select 出库数量,合计,已付金额,欠款金额,客户 from ypck order by ID")),
              (QStringList{"3|12|12|0|张三", "1|-8|-5|-3|张三"}));
}

TEST_F(Import, UsedRangeBelowRowOneBlankRowsAndFormattedRowsAfterTheData)
{
    SheetBuilder b;
    // Header in row 3 from column C; a blank row inside; coloured empty rows after.
    b.row(3, {"商品大类", "商品名称", "商品规格", "商品编码", "进货数量", "进货单价"}, 3);
    b.row(4, {"a", "b", "c", "1", "1", "1"}, 3);
    // Row 5 is left out, so a blank row sits inside the data.
    b.row(6, {"a", "b", "c", "2", "1", "1"}, 3);
    b.row(7, {"a", "b", "c", "3", "1", "1"}, 3);
    // Formatted but empty cells stretch the used range to row 10 and column 9. They must not count
    // as rows, successes or failures.
    for (int r = 8; r <= 10; ++r)
        for (int c = 3; c <= 9; ++c)
            b.blank(r, c);
    const excel::SheetData s = sheetOf(b);
    ASSERT_EQ(s.firstRow(), 3);  // a used range from row 3: its count is 8, its last row 10
    const ImportOutcome out = run(purchase(), s);
    ASSERT_EQ(out.kind, ImportOutcome::Finished) << out.message.toStdString();
    EXPECT_EQ(out.successes, 3);
    // Only the three filled rows are stored, in sheet order; the blank row 5 and rows 8 to 10 add
    // nothing.
    EXPECT_EQ(rows(QStringLiteral("select 商品编码 from yprk order by ID")), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(reports().size(), 1);
    EXPECT_TRUE(reports().first().contains(QStringLiteral("成功3条,失败0条.")));
}

// A bad value in row 4 of five rows cancels everything: row 2 is not kept, the seeded row
// survives, and one report says where.
TEST_F(Import, ABadValueAnywhereLeavesTheTablesAsTheyWereAndSaysWhere)
{
    // The seed row makes the before snapshot non-empty, so the check shows that existing rows
    // survive as well.
    db().execute(QStringLiteral("insert into yprk (商品编码,入库数量) values ('old',1)"));
    const QStringList before = purchases();
    const struct {
        const char* what;
        int col;
        const char* value;
        const char* message;
        const char* summary;
    } cases[] = {
        {"a word in 数量", 5, "五", "检测到EXCEL第4行(E列)记录进货数量的值\"五\"不是有效的数字,导入取消,请在EXCEL中改正后再导入;",
         "导入不成功,EXCEL第4行的进货数量不是有效的数字"},
        {"a price with a unit", 6, "5元", "检测到EXCEL第4行(F列)记录进货单价的值\"5元\"不是有效的数字,导入取消,请在EXCEL中改正后再导入;",
         "导入不成功,EXCEL第4行的进货单价不是有效的数字"},
        {"an endless price", 6, "inf", "检测到EXCEL第4行(F列)记录进货单价的值\"inf\"不是有效的数字,导入取消,请在EXCEL中改正后再导入;",
         "导入不成功,EXCEL第4行的进货单价不是有效的数字"},
        {"a price that is no number", 6, "nan", "检测到EXCEL第4行(F列)记录进货单价的值\"nan\"不是有效的数字,导入取消,请在EXCEL中改正后再导入;",
         "导入不成功,EXCEL第4行的进货单价不是有效的数字"},
        {"a quantity past a double", 5, "1e400", "检测到EXCEL第4行(E列)记录进货数量的值\"1e400\"不是有效的数字,导入取消,请在EXCEL中改正后再导入;",
         "导入不成功,EXCEL第4行的进货数量不是有效的数字"},
        {"a hexadecimal quantity", 5, "0x10", "检测到EXCEL第4行(E列)记录进货数量的值\"0x10\"不是有效的数字,导入取消,请在EXCEL中改正后再导入;",
         "导入不成功,EXCEL第4行的进货数量不是有效的数字"},
        {"a price with two points", 6, "1.2.3", "检测到EXCEL第4行(F列)记录进货单价的值\"1.2.3\"不是有效的数字,导入取消,请在EXCEL中改正后再导入;",
         "导入不成功,EXCEL第4行的进货单价不是有效的数字"},
        {"a date that is no date", 7, "2024年5月1日",
         "检测到EXCEL第4行(G列)记录进货日期的值\"2024年5月1日\"不是有效的日期,导入取消,请在EXCEL中改正后再导入;",
         "导入不成功,EXCEL第4行的进货日期不是有效的日期"},
        {"a day past the month", 7, "2024-2-30",
         "检测到EXCEL第4行(G列)记录进货日期的值\"2024-2-30\"不是有效的日期,导入取消,请在EXCEL中改正后再导入;",
         "导入不成功,EXCEL第4行的进货日期不是有效的日期"},
        {"a text over the column's length", 8, "0123456789012345678901234567890123456789012345678901",
         "检测到EXCEL第4行(H列)记录备注的值\"0123456789012345678901234567890123456789012345678901\"超过了最大长度50个字符,"
         "导入取消,请在EXCEL中改正后再导入;",
         "导入不成功,EXCEL第4行的备注超过了最大长度50个字符"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        db().execute(QStringLiteral("delete from DRBG"));
        SheetBuilder b;
        b.row(1, {"商品大类", "商品名称", "商品规格", "商品编码", "进货数量", "进货单价", "进货日期", "备注"});
        for (int r = 2; r <= 6; ++r)
            b.row(r, {"a", "b", "c", QString::number(r), "1", "1", "2024-5-1", "x"});
        // Overwrites the one cell as text, so the parser sees exactly this string.
        b.text(4, c.col, QString::fromUtf8(c.value));
        const ImportOutcome out = run(purchase(), b);
        EXPECT_EQ(out.kind, ImportOutcome::Cancelled);
        EXPECT_EQ(out.message, QString::fromUtf8(c.message));
        EXPECT_EQ(purchases(), before);
        // The report's detail is the message without its leading 检测到, after a space.
        const QString detail = QLatin1Char(' ') + QString::fromUtf8(c.message).mid(3);
        EXPECT_EQ(reports(), QStringList{QStringLiteral("2026-12-12 09:05:03|") + QString::fromUtf8(c.summary) +
                                         QLatin1Char('|') + detail + QLatin1Char('|')});
        // After a cancel, the last progress value reported is 0.
        EXPECT_EQ(progress.last(), 0);
    }
}

// Row 7's code is empty. The message names the row but no column letter, and nothing from rows 2
// to 6 is stored.
TEST_F(Import, AnEmptyCodeCancelsTheWholeImport)
{
    SheetBuilder b;
    b.row(1, {"商品大类", "商品名称", "商品规格", "商品编码", "进货数量", "进货单价"});
    for (int r = 2; r <= 8; ++r)
        b.row(r, {"a", "b", "c", r == 7 ? QString() : QString::number(r), "1", "1"});
    const ImportOutcome out = run(purchase(), b);
    EXPECT_EQ(out.kind, ImportOutcome::Cancelled);
    EXPECT_EQ(out.message, QStringLiteral("检测到EXCEL第7行记录商品编码为空,导入取消,请在EXCEL中输入好后再导入;"));
    EXPECT_TRUE(purchases().isEmpty());
    EXPECT_EQ(reports(), QStringList{QStringLiteral("2026-12-12 09:05:03|导入不成功,EXCEL第7行有空白的商品编码| "
                                                    "EXCEL第7行记录商品编码为空,导入取消,请在EXCEL中输入好后再导入;|")});
}

// Seeds Ann's as a customer (Peotype 1) and Bob as a supplier (Peotype 2). Bob in the sheet is
// imported because the stored Bob is a supplier. ANN'S is skipped as Ann's without regard to case.
// bob in row 5 is skipped as the Bob just imported, so 2 are stored and 2 skipped.
TEST_F(Import, PartiesAlreadyInTheBookAreSkippedWithoutRegardToCase)
{
    db().execute(QStringLiteral("insert into KhGHS (Peocode,PeoContPeoname,Peotype) values ('Ann''s','安','1')"));
    db().execute(QStringLiteral("insert into KhGHS (Peocode,Peotype) values ('Bob','2')"));  // a supplier
    const excel::SheetData s = sheetOf(SheetBuilder()
                                           .row(1, {"客户简称", "主联系人", "手机", "备注"})
                                           .row(2, {"Bob", "鲍", "139", "是"})
                                           .row(3, {"ANN'S", "x"})
                                           .row(4, {"Cid", "", "", "False"})
                                           .row(5, {"bob", "again"}));
    // The apostrophe in the path, like the one in Ann's, must survive into the stored report.
    const ImportOutcome out = run(customers(), s, QStringLiteral("/tmp/客户's.xlsx"));
    ASSERT_EQ(out.kind, ImportOutcome::Finished) << out.message.toStdString();
    EXPECT_EQ(out.successes, 2);
    EXPECT_EQ(out.skipped, 2);
    // Mapped but empty cells store '' (Cid's contact and mobile), while columns never written stay
    // NULL.
    EXPECT_EQ(rows(QStringLiteral("select Peocode,PeoContPeoname,Peomobil,PeoMemo,Peotype from KhGHS order by PeoId")),
              (QStringList{"Ann's|安|NULL|NULL|1", "Bob|NULL|NULL|NULL|2", "Bob|鲍|139|是|1", "Cid|||False|1"}));
    // Duplicate messages use the stored name and contact, so row 3's x is replaced by 安.
    const QString first = QStringLiteral("客户简称:\"Ann's\" 主联系人:\"安\",此联系人已存在,不导入");
    const QString second = QStringLiteral("客户简称:\"Bob\" 主联系人:\"鲍\",此联系人已存在,不导入");
    EXPECT_EQ(duplicates, (QStringList{first, second}));
    // Skipped rows count as 失败 in the summary. The skip column holds each skip after its row
    // prefix, with no separator between the entries.
    EXPECT_EQ(reports(), QStringList{QStringLiteral("2026-12-12 09:05:03|导入/tmp/客户's.xlsx文件,成功2条,失败2条.||"
                                                    "EXCEL第3行记录,") +
                                     first + QStringLiteral("EXCEL第5行记录,") + second});
}

// A 300-character path cuts the summary to 200 characters. The start and the end with the counts
// are both kept, so the cut falls in the middle.
TEST_F(Import, ALongPathShortensTheSummaryNotTheCounts)
{
    const QString path = QStringLiteral("/tmp/") + QString(300, QChar(u'长')) + QStringLiteral(".xlsx");
    const ImportOutcome out = run(purchase(), sheetOf(SheetBuilder()
                                                          .row(1, {"商品大类", "商品名称", "商品规格", "商品编码", "进货数量", "进货单价"})
                                                          .row(2, {"a", "b", "c", "d", "1", "1"})),
                                  path);
    ASSERT_EQ(out.kind, ImportOutcome::Finished);
    const QString summary = rows(QStringLiteral("select 导入报告 from DRBG")).first();
    EXPECT_EQ(summary.size(), 200);
    EXPECT_TRUE(summary.startsWith(QStringLiteral("导入/tmp/长")));
    EXPECT_TRUE(summary.endsWith(QStringLiteral("长.xlsx文件,成功1条,失败0条.")));
}

// EXCEL_FIXTURES points at the fixture directory, and readFirstSheet also reads the .xls format.
// 10 times 1.5 gives 15, fully paid. 2 times 0.5 gives 1 with paid 0, so debt is 1. The long code
// is stored as its digits.
TEST_F(Import, AnXlsWorkbookImportsLikeAnXlsx)
{
    excel::SheetData s;
    QString error;
    ASSERT_TRUE(excel::readFirstSheet(QStringLiteral(EXCEL_FIXTURES "/purchases.xls"), &s, &error))
        << error.toStdString();
    const ImportOutcome out = run(purchase(), s);
    ASSERT_EQ(out.kind, ImportOutcome::Finished) << out.message.toStdString();
    EXPECT_EQ(purchases(), (QStringList{
                               "文具|铅笔|HB|00123|2024-05-01|10|1.5|15|15|0|老王|NULL|",
                               "文具|橡皮||6901234567890|2024-05-01|2|0.5|1|0|1|老王|NULL|是",
                           }));
}

// Three reports are inserted one hour apart, with texts 0, 1 and 2. reportListSql orders them
// newest first. deleteReports takes row IDs as strings and returns the count deleted. With IDs
// assigned 1 to 3 in insert order, which the final check relies on, deleting 1 and 3 leaves the
// report whose text is 1.
TEST_F(Import, ReportDeleteTakesTheGivenRowsInOneGo)
{
    for (int i = 0; i < 3; ++i)
        db().execute(QStringLiteral("insert into DRBG (导入日期,导入报告) values (?,?)"),
                     {QStringLiteral("2026-12-12 0%1:00:00").arg(i), QString::number(i)});
    jet::Dataset q(&db());
    q.setSql(excelimport::reportListSql());
    q.open();
    EXPECT_EQ(q.fieldByName(QStringLiteral("导入报告")).asString(), QStringLiteral("2"));  // newest first
    EXPECT_EQ(excelimport::deleteReports(db(), {QStringLiteral("1"), QStringLiteral("3")}), 2);
    EXPECT_EQ(rows(QStringLiteral("select 导入报告 from DRBG")), QStringList{"1"});
}

}  // namespace
