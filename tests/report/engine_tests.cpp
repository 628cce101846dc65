// The report engine: templates and their files, expressions, preparation into pages.
#include "report_fixture.h"

#include "tests/common/filesizelimit.h"
#include "tests/common/gb2312.h"
#include "tests/common/pdftext.h"

#include "platform/report/expr.h"
#include "platform/report/paint.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <limits>

using namespace report;
using rt::band;
using rt::memo;

namespace {

// ------------------------------------------------------------------ money in capitals

TEST(CurrToBigNum, ChineseCapitalMoney)
{
    // Amounts are rounded to cents as the decimal figure reads. So 2.675 gives 陆角捌分 and
    // 5.994999999999999 gives 陆元整, and a negative amount that rounds to zero loses its sign.
    const std::pair<double, const char*> cases[] = {
        {0, "零元整"},
        {0.05, "伍分"},
        {0.5, "伍角"},
        {1, "壹元整"},
        {10.5, "壹拾元伍角"},
        {12.34, "壹拾贰元叁角肆分"},
        {100000.01, "壹拾万元零壹分"},
        {1001, "壹仟零壹元整"},
        {1680.32, "壹仟陆佰捌拾元叁角贰分"},
        {16409.02, "壹万陆仟肆佰零玖元零贰分"},
        {107000.53, "壹拾万柒仟元伍角叁分"},
        {10000001, "壹仟万零壹元整"},
        {100010000, "壹亿零壹万元整"},
        {1000000000000.0, "壹万亿元整"},
        {-12.34, "负壹拾贰元叁角肆分"},
        {-0.001, "零元整"},
        {2.675, "贰元陆角捌分"},  // typed as a half: rounds up although binary holds 2.67499...
        {5.994999999999999, "陆元整"},  // a profit worked out just below the half: as shown, 6.00
        {1.005, "壹元零壹分"},
        // Too large for capitals: the figure as shown, never a zero.
        {20000000000000000.0, "20000000000000000"},
        {std::numeric_limits<double>::max(), "1.79769313486232e+308"},
        {-std::numeric_limits<double>::max(), "-1.79769313486232e+308"},
    };
    // Each amount is streamed with a failing check so the case is named.
    for (const auto& [amount, want] : cases)
        EXPECT_EQ(currToBigNum(amount), QString::fromUtf8(want)) << amount;
}

// ------------------------------------------------------------------ template files

class Templates : public rt::ReportTest {};

// Holds one object of each kind, a group header with a condition and a page break, a footer tied
// to it by name, and a linked detail band. A save and load therefore pass through every field the
// round-trip test compares.
Template voucherTemplate()
{
    Template t;
    t.page.paper = QStringLiteral("A5");
    t.page.width = 148;
    t.page.height = 210;
    t.page.landscape = true;
    t.page.marginLeft = 12.5;
    ReportObject title = memo(QStringLiteral("mcaption"), QStringLiteral("商品销售单"), QRectF(0, 0, 180, 10));
    title.font.size = 16;
    title.font.bold = true;
    title.hAlign = HAlign::Center;
    ReportObject line;
    line.kind = ObjectKind::Line;
    line.name = QStringLiteral("Line1");
    line.rect = QRectF(0, 11, 180, 0);
    ReportObject code;
    code.kind = ObjectKind::Barcode;
    code.name = QStringLiteral("Barcode1");
    code.symbology = QStringLiteral("QRCode");
    // A barcode's text is a bracketed field expression, filled per row like a memo's.
    code.text = QStringLiteral("[RMDBDataSet1.\"ID\"]");
    code.rect = QRectF(150, 0, 20, 20);
    ReportObject pic;
    pic.kind = ObjectKind::Picture;
    pic.name = QStringLiteral("Picture1");
    pic.rect = QRectF(0, 0, 10, 10);
    // Only the picture's size is compared after the round trip.
    pic.picture = QImage(4, 3, QImage::Format_ARGB32);
    pic.picture.fill(Qt::red);
    ReportObject cell = memo(QStringLiteral("Memo19"), QStringLiteral("[RMDBDataSet1.\"出货单价\"*RMDBDataSet1.\"出货数量\"]"));
    // Only two sides of the frame are set, so the saved flags are not all alike.
    cell.frame.left = cell.frame.bottom = true;
    cell.displayFormat = QStringLiteral("0.00");
    cell.hAlign = HAlign::Right;
    cell.wordWrap = true;
    cell.stretch = true;
    t.bands.push_back(band(BandType::ReportTitle, QStringLiteral("ReportTitle1"), 22, {title, line, code, pic}));
    t.bands.push_back(band(BandType::MasterData, QStringLiteral("MasterData1"), 6, {cell}, QStringLiteral("RMDBDataSet1")));
    Band group = band(BandType::GroupHeader, QStringLiteral("GroupHeader1"), 6,
                      {memo(QStringLiteral("mkdr"), QStringLiteral("开单人：\n张三"))});
    // Rows are grouped by the value of this expression.
    group.condition = QStringLiteral("[RMDBDataSet1.\"客户\"]");
    group.startNewPage = true;
    t.bands.push_back(group);
    Band footer = band(BandType::GroupFooter, QStringLiteral("GroupFooter1"), 6,
                       {memo(QStringLiteral("Memo32"), QStringLiteral("[CurrToBigNum(Sum(RMDBDataSet1.\"合计\"))]"))});
    footer.group = QStringLiteral("GroupHeader1");
    t.bands.push_back(footer);
    Band detail = band(BandType::DetailData, QStringLiteral("DetailData1"), 5, {}, QStringLiteral("RMDBDataSet2"));
    // The part before "=" names a field of the detail dataset and the part after a field of the
    // master.
    detail.masterLink = QStringLiteral("Peocode=客户");
    t.bands.push_back(detail);
    return t;
}

TEST_F(Templates, SaveAndLoadKeepEveryNameAndText)
{
    const Template t = voucherTemplate();
    QString error;
    ASSERT_TRUE(t.save(path("XSDJ.chm"), &error)) << error.toStdString();

    Template back;
    ASSERT_TRUE(back.load(path("XSDJ.chm"), &error)) << error.toStdString();
    // Page settings compare as a whole, and bands and objects field by field, so a failure names
    // the field that changed.
    EXPECT_EQ(back.page, t.page);
    ASSERT_EQ(back.bands.size(), t.bands.size());
    for (size_t i = 0; i < t.bands.size(); ++i) {
        const Band& a = t.bands[i];
        const Band& b = back.bands[i];
        EXPECT_EQ(b.name, a.name);
        EXPECT_EQ(b.type, a.type);
        EXPECT_EQ(b.height, a.height);
        EXPECT_EQ(b.dataset, a.dataset);
        EXPECT_EQ(b.condition, a.condition);
        EXPECT_EQ(b.group, a.group);
        EXPECT_EQ(b.masterLink, a.masterLink);
        EXPECT_EQ(b.startNewPage, a.startNewPage);
        ASSERT_EQ(b.objects.size(), a.objects.size());
        for (size_t k = 0; k < a.objects.size(); ++k) {
            const ReportObject& x = a.objects[k];
            const ReportObject& y = b.objects[k];
            EXPECT_EQ(y.name, x.name);
            EXPECT_EQ(y.kind, x.kind);
            EXPECT_EQ(y.text, x.text) << x.name.toStdString();
            EXPECT_EQ(y.rect, x.rect);
            EXPECT_EQ(y.font, x.font);
            EXPECT_EQ(y.frame, x.frame);
            EXPECT_EQ(y.hAlign, x.hAlign);
            EXPECT_EQ(y.wordWrap, x.wordWrap);
            EXPECT_EQ(y.stretch, x.stretch);
            EXPECT_EQ(y.displayFormat, x.displayFormat);
            EXPECT_EQ(y.symbology, x.symbology);
            EXPECT_EQ(y.picture.size(), x.picture.size());
        }
    }
    // A second save of what was read gives the same file.
    ASSERT_TRUE(back.save(path("again.chm"), &error));
    QFile a(path("XSDJ.chm")), b(path("again.chm"));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());
}

TEST_F(Templates, MemoTextSetByNameIsSavedWithItsLines)
{
    Report r;
    ASSERT_TRUE(voucherTemplate().save(path("XSDJ.chm"), nullptr));
    ASSERT_TRUE(r.load(path("XSDJ.chm")));
    EXPECT_TRUE(r.setMemoText(QStringLiteral("MCAPTION"), QStringLiteral("甲公司商品销售单")));  // names ignore case
    // Both \r\n and a lone \r come back as \n after the reload.
    EXPECT_TRUE(r.setMemoText(QStringLiteral("mkdr"), QStringLiteral("第一行\r\n第二行\r第三行")));
    EXPECT_FALSE(r.setMemoText(QStringLiteral("mwqqk"), QStringLiteral("1")));  // absent: nothing happens
    EXPECT_FALSE(r.setMemoText(QStringLiteral("Line1"), QStringLiteral("1")));  // not a memo
    // save() with no path writes back to the file the report was loaded from, which the reload
    // below reads.
    ASSERT_TRUE(r.save());

    Report again;
    ASSERT_TRUE(again.load(path("XSDJ.chm")));
    EXPECT_EQ(again.findObject(QStringLiteral("mcaption"))->text, QStringLiteral("甲公司商品销售单"));
    EXPECT_EQ(again.findObject(QStringLiteral("mkdr"))->text, QStringLiteral("第一行\n第二行\n第三行"));
    // The set on an absent name created no object.
    EXPECT_EQ(again.findObject(QStringLiteral("mwqqk")), nullptr);
}

TEST_F(Templates, MissingOrBrokenFileIsReportedAndNothingOfTheOldOneIsKept)
{
    Report r;
    ASSERT_TRUE(voucherTemplate().save(path("XSDJ.chm"), nullptr));
    ASSERT_TRUE(r.load(path("XSDJ.chm")));

    // A failed load empties the report: no object, no prepared pages and no PDF from the earlier
    // template remain.
    EXPECT_FALSE(r.load(path("xsbb.chm")));
    EXPECT_TRUE(r.errorString().contains(QStringLiteral("xsbb.chm"))) << r.errorString().toStdString();
    EXPECT_TRUE(r.errorString().contains(QStringLiteral("不存在")));
    EXPECT_EQ(r.findObject(QStringLiteral("mcaption")), nullptr);
    EXPECT_EQ(r.prepare(), nullptr);  // never the voucher's layout
    EXPECT_TRUE(r.errorString().contains(QStringLiteral("xsbb.chm")));
    EXPECT_FALSE(r.exportPdf(path("out.pdf")));

    struct Case {
        const char* file;
        QByteArray content;
        const char* why;
    };
    // Each broken file is refused with its name and a word of the reason in the message. The
    // reasons are: not a template, an unknown version, two object names equal apart from case, and
    // an unknown band type.
    const Case broken[] = {
        {"junk.chm", "\x01\x02not json", "不是报表模板文件"},
        {"other.chm", R"({"format":"something","bands":[]})", "不是报表模板文件"},
        {"future.chm", R"({"format":"brimvale-report","version":99,"bands":[]})", "版本"},
        {"twice.chm", R"({"format":"brimvale-report","version":1,"bands":[
            {"type":"MasterData","name":"B","objects":[{"type":"Memo","name":"M","rect":[0,0,1,1]},
                                                      {"type":"Memo","name":"m","rect":[0,0,1,1]}]}]})", "重复"},
        {"kind.chm", R"({"format":"brimvale-report","version":1,"bands":[{"type":"Script","name":"B"}]})", "类型"},
    };
    for (const Case& c : broken) {
        QFile f(path(QString::fromLatin1(c.file)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.content);
        f.close();
        // The good template is loaded again before each broken file, so each refusal has an old
        // template to discard.
        ASSERT_TRUE(r.load(path(QStringLiteral("XSDJ.chm"))));
        EXPECT_FALSE(r.load(f.fileName())) << c.file;
        EXPECT_TRUE(r.errorString().contains(QString::fromLatin1(c.file))) << r.errorString().toStdString();
        EXPECT_TRUE(r.errorString().contains(QString::fromUtf8(c.why))) << r.errorString().toStdString();
        // templ() is empty after every failed load.
        EXPECT_TRUE(r.templ().isEmpty()) << c.file;
    }
}

// ------------------------------------------------------------------ preparation

class Prepare : public rt::ReportTest {
protected:
    // Title, a page header with the column titles, rows, a summary with the total,
    // a page footer with "n/N".
    Template listTemplate(double rowHeight = 6)
    {
        // Band heights of 12, 8, rowHeight, 8 and 8 mm fix how many rows a page holds. The
        // summary's Sum names MasterData1 and gives the report total, while the page footer's Sum
        // names no band and gives each page's share.
        Template t;
        t.bands.push_back(band(BandType::ReportTitle, QStringLiteral("ReportTitle1"), 12,
                               {memo(QStringLiteral("mcaption"), QStringLiteral("销售出货报表"))}));
        t.bands.push_back(band(BandType::PageHeader, QStringLiteral("PageHeader1"), 8,
                               {memo(QStringLiteral("hName"), QStringLiteral("商品名称"))}));
        t.bands.push_back(band(BandType::MasterData, QStringLiteral("MasterData1"), rowHeight,
                               {memo(QStringLiteral("vParty"), QStringLiteral("[RMDBDataSet1.\"客户\"]")),
                                memo(QStringLiteral("vAmount"), QStringLiteral("[RMDBDataSet1.\"出货单价\"*RMDBDataSet1.\"出货数量\"]"),
                                     QRectF(70, 0, 30, 6))},
                               QStringLiteral("RMDBDataSet1")));
        t.bands.push_back(band(BandType::Summary, QStringLiteral("Summary1"), 8,
                               {memo(QStringLiteral("hj"), QStringLiteral("合计：[Sum(RMDBDataSet1.\"合计\",MasterData1)]")),
                                memo(QStringLiteral("dx"), QStringLiteral("[CurrToBigNum(Sum([RMDBDataSet1.\"合计\"]))]"),
                                     QRectF(70, 0, 100, 6))}));
        t.bands.push_back(band(BandType::PageFooter, QStringLiteral("PageFooter1"), 8,
                               {memo(QStringLiteral("mPage"), QStringLiteral("第[Page#]/[TotalPages]页")),
                                memo(QStringLiteral("mPageSum"), QStringLiteral("本页[Sum(RMDBDataSet1.\"合计\")]"),
                                     QRectF(70, 0, 60, 6))}));
        return t;
    }
    // Texts of one object's items on every page.
    QStringList textsOf(PreparedReport& p, const QString& object)
    {
        // Goes page by page, so the list follows print order.
        QStringList out;
        for (int i = 0; i < p.pageCount(); ++i)
            for (const PageItem* it : p.page(i).findAll(object))
                out << it->text;
        return out;
    }
};

TEST_F(Prepare, RowsFlowOverPagesWithNumbersTotalsAndPageSums)
{
    // The 合计 column comes to 2i for row i, so the 100 rows total 2 × 5050 = 10100.
    for (int i = 1; i <= 100; ++i)
        sale(QStringLiteral("客户%1").arg(i), QStringLiteral("商品"), i, 2);
    jet::Dataset ds;
    open(ds, QStringLiteral("select * from ypck order by ID"));
    Report r;
    r.templ() = listTemplate();
    r.bind(QStringLiteral("RMDBDataSet1"), &ds);
    auto p = r.prepare();
    ASSERT_NE(p, nullptr) << r.errorString().toStdString();

    // A4, 10 mm margins: 277 mm; page 1 holds 277-12-8-8 = 249 mm of rows (41),
    // the others 261 mm (43); the last also the summary.
    ASSERT_EQ(p->pageCount(), 3);
    // After 41 and 43 rows, page 3 holds the last 16 rows and the summary.
    const int n = p->pageCount();
    for (int i = 0; i < n; ++i) {
        const Page& page = p->page(i);
        EXPECT_EQ(page.find(QStringLiteral("mPage"))->text, QStringLiteral("第%1/%2页").arg(i + 1).arg(n));
        EXPECT_EQ(page.find(QStringLiteral("hName"))->text, QStringLiteral("商品名称"));
        EXPECT_EQ(page.find(QStringLiteral("mcaption")) != nullptr, i == 0);
        // Nothing runs into the page footer.
        for (const PageItem& it : page.items) {
            if (it.object == QLatin1String("vParty")) {
                // 297 - 10 - 8 is the top of the page footer on A4 with a 10 mm bottom margin.
                EXPECT_LE(it.rect.bottom(), 297 - 10 - 8 + 1e-6);
            }
        }
    }
    const QStringList parties = textsOf(*p, QStringLiteral("vParty"));
    ASSERT_EQ(parties.size(), 100);
    EXPECT_EQ(parties.first(), QStringLiteral("客户1"));
    EXPECT_EQ(parties.last(), QStringLiteral("客户100"));
    EXPECT_EQ(p->page(0).findAll(QStringLiteral("vParty")).size(), 41u);
    // Index 6 is the seventh row.
    EXPECT_EQ(textsOf(*p, QStringLiteral("vAmount"))[6], QStringLiteral("14"));  // 7 * 2

    // Page sums add up to the total; the summary is on the last page.
    double pageSums = 0;
    for (const QString& s : textsOf(*p, QStringLiteral("mPageSum")))
        pageSums += s.mid(2).toDouble();
    EXPECT_EQ(pageSums, 10100);
    EXPECT_EQ(p->page(n - 1).find(QStringLiteral("hj"))->text, QStringLiteral("合计：10100"));
    EXPECT_EQ(p->page(n - 1).find(QStringLiteral("dx"))->text, QStringLiteral("壹万零壹佰元整"));
    // Page 1 holds rows 1 to 41: 2 + 4 + ... + 82 = 41 × 42 = 1722.
    EXPECT_EQ(p->page(0).find(QStringLiteral("mPageSum"))->text, QStringLiteral("本页%1").arg(41 * 42));
}

// Totals of decimal amounts print as the decimal total, in the summary and on
// each page, not with the binary residue of a plain running sum.
TEST_F(Prepare, SumsPrintTheDecimalTotalOfTheirRows)
{
    // 33 rows of 2.55 sum to 84.15 on one page. 60 rows of 0.1 break after 41 rows, so the pages
    // show 4.1 and 1.9 and the summary 6. 38 rows of 1907.7 give 72492.6.
    const struct {
        double price;
        int rows;
        const char* total;
        QStringList pageSums;
    } cases[] = {
        {2.55, 33, "84.15", {"本页84.15"}},
        {0.1, 60, "6", {"本页4.1", "本页1.9"}},
        {1907.7, 38, "72492.6", {"本页72492.6"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        // Each case starts from an empty ypck, since the previous case's rows would add to its
        // total.
        db.execute(QStringLiteral("delete from ypck"));
        for (int i = 0; i < c.rows; ++i)
            sale(QStringLiteral("客户"), QStringLiteral("商品"), c.price, 1);
        jet::Dataset ds;
        open(ds, QStringLiteral("select * from ypck order by ID"));
        Report r;
        r.templ() = listTemplate();
        r.bind(QStringLiteral("RMDBDataSet1"), &ds);
        auto p = r.prepare();
        ASSERT_NE(p, nullptr) << r.errorString().toStdString();
        EXPECT_EQ(p->page(p->pageCount() - 1).find(QStringLiteral("hj"))->text.toStdString(),
                  std::string("合计：") + c.total);
        EXPECT_EQ(textsOf(*p, QStringLiteral("mPageSum")), c.pageSums);
    }
}

TEST_F(Prepare, DatasetFilterIsHonouredAndLeftAsItWas)
{
    for (int i = 1; i <= 6; ++i)
        sale(i % 2 ? QStringLiteral("甲") : QStringLiteral("乙"), QStringLiteral("商品%1").arg(i), 10, i);
    jet::Dataset ds;
    open(ds, QStringLiteral("select * from ypck order by ID"));
    const int party = ds.fieldIndex(QStringLiteral("客户"));
    // Odd rows belong to one customer and even rows to the other, with quantity i at price 10. The
    // filter keeps rows 2, 4 and 6, so with ID DESC they print 60, 40, 20 and total 120.
    ds.setFilter([party](const jet::Dataset& d, int raw) { return d.rawText(raw, party) == QStringLiteral("乙"); });
    ds.sort(QStringLiteral("ID DESC"));
    ds.setRecNo(1);
    int scrolled = 0;
    // Counts scroll notices. The report must move the cursor without firing this handler.
    ds.afterScroll = [&scrolled] { ++scrolled; };

    Report r;
    r.templ() = listTemplate();
    r.bind(QStringLiteral("RMDBDataSet1"), &ds);
    r.onBeginPage = [](int) {};  // the cursor moves for the callback
    auto p = r.prepare();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(textsOf(*p, QStringLiteral("vAmount")), (QStringList{"60", "40", "20"}));
    EXPECT_EQ(p->page(0).find(QStringLiteral("hj"))->text, QStringLiteral("合计：120"));

    // Filter, sort, current record and scroll handler are all as they were before prepare.
    EXPECT_EQ(ds.recordCount(), 3);  // still filtered
    EXPECT_EQ(ds.sortSpec(), QStringLiteral("ID DESC"));
    EXPECT_EQ(ds.recNo(), 1);
    EXPECT_EQ(scrolled, 0);
    EXPECT_TRUE(static_cast<bool>(ds.afterScroll));
}

TEST_F(Prepare, FieldValuesPrintLiterally)
{
    // A product name that looks like a field expression and holds double quotes.
    sale(QStringLiteral("O'Neil"), QStringLiteral("[RMDBDataSet1.\"ID\"] \"引号\""), 1.5, 2);
    jet::Dataset ds;
    open(ds, QStringLiteral("select * from ypck"));
    Report r;
    r.templ() = listTemplate();
    r.templ().findObject(QStringLiteral("vAmount"))->text = QStringLiteral("[RMDBDataSet1.\"商品名称\"]");
    // A company name with brackets, as the program sets it.
    ASSERT_TRUE(r.setMemoText(QStringLiteral("mcaption"), QStringLiteral("[甲]公司 [RMDBDataSet1.\"客户\"]")));
    r.bind(QStringLiteral("RMDBDataSet1"), &ds);
    auto p = r.prepare();
    ASSERT_NE(p, nullptr) << r.errorString().toStdString();
    // [甲] is not a field reference and stays as written, while the field reference after it is
    // filled in.
    EXPECT_EQ(p->page(0).find(QStringLiteral("mcaption"))->text, QStringLiteral("[甲]公司 O'Neil"));
    EXPECT_EQ(p->page(0).find(QStringLiteral("vParty"))->text, QStringLiteral("O'Neil"));
    // A value read from a field prints as it is and is never evaluated a second time.
    EXPECT_EQ(p->page(0).find(QStringLiteral("vAmount"))->text, QStringLiteral("[RMDBDataSet1.\"ID\"] \"引号\""));
}

TEST_F(Prepare, BadTemplatesAreReportedWithTheObjectAndReason)
{
    // No rows are inserted, so the dataset opens empty.
    jet::Dataset ds;
    open(ds, QStringLiteral("select * from ypck"));
    struct Case {
        const char* text;
        const char* why;
    };
    // The cases are an unknown field, an unbound dataset, a missing bracket, an unknown function,
    // an unknown band name and a dangling operator.
    const Case cases[] = {
        {"[RMDBDataSet1.\"不存在\"]", "没有字段"},
        {"[RMDBDataSet2.\"客户\"]", "RMDBDataSet2 未绑定"},
        {"[Sum(RMDBDataSet1.\"合计\"]", "缺少"},
        {"[Shell('rm -rf /')]", "未知的函数"},
        {"[Sum(RMDBDataSet1.\"合计\", NoBand)]", "NoBand"},
        {"['a' ++ ]", "不完整"},
    };
    for (const Case& c : cases) {
        Report r;
        r.templ() = listTemplate();
        r.templ().findObject(QStringLiteral("vAmount"))->text = QString::fromUtf8(c.text);
        r.bind(QStringLiteral("RMDBDataSet1"), &ds);
        // Each must make prepare fail, with the object's name and the reason in errorString.
        EXPECT_EQ(r.prepare(), nullptr) << c.text;
        EXPECT_TRUE(r.errorString().contains(QStringLiteral("vAmount"))) << r.errorString().toStdString();
        EXPECT_TRUE(r.errorString().contains(QString::fromUtf8(c.why))) << r.errorString().toStdString();
    }
    // Brackets that do not close are text.
    Report r;
    r.templ() = listTemplate();
    r.templ().findObject(QStringLiteral("vAmount"))->text = QStringLiteral("[未完");
    r.bind(QStringLiteral("RMDBDataSet1"), &ds);
    auto p = r.prepare();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->pageCount(), 1);
    // With no rows, the only page shows the summary with a total of 0.
    EXPECT_EQ(p->page(0).find(QStringLiteral("hj"))->text, QStringLiteral("合计：0"));
}

TEST_F(Prepare, MastersWithTheirDetailsEachOnTheirOwnPage)
{
    party(QStringLiteral("张三"), QStringLiteral("13800000001"), QStringLiteral("东街1号"));
    party(QStringLiteral("李四"), QStringLiteral("13800000002"), QStringLiteral("西街2号"));
    sale(QStringLiteral("张三"), QStringLiteral("苹果"), 3, 2);
    sale(QStringLiteral("李四"), QStringLiteral("香蕉"), 2, 5);
    sale(QStringLiteral("张三"), QStringLiteral("梨"), 4, 1);
    jet::Dataset parties, sales;
    open(parties, QStringLiteral("select * from KhGHS order by ID"));
    open(sales, QStringLiteral("select * from ypck order by ID"));
    // The master side as an in-memory table, as the profit windows build it.
    MemoryTable masters({QStringLiteral("Peocode"), QStringLiteral("PeoTel")});
    // Copies each party's code and phone into the in-memory master table.
    for (parties.first(); !parties.eof(); parties.next())
        masters.append({parties.fieldByName(QStringLiteral("Peocode")).value(), parties.fieldByName(QStringLiteral("PeoTel")).value()});

    Template t;
    Band m = band(BandType::MasterData, QStringLiteral("MasterData1"), 10,
                  {memo(QStringLiteral("mParty"), QStringLiteral("客户：[RMDBDataSet1.\"Peocode\"] 电话：[RMDBDataSet1.\"PeoTel\"]"),
                        QRectF(0, 0, 120, 8))},
                  QStringLiteral("RMDBDataSet1"));
    // Each master row begins a new page, so two masters give two pages.
    m.startNewPage = true;
    t.bands.push_back(m);
    Band d = band(BandType::DetailData, QStringLiteral("DetailData1"), 6,
                  {memo(QStringLiteral("dName"), QStringLiteral("[RMDBDataSet2.\"商品名称\"]")),
                   memo(QStringLiteral("dSum"), QStringLiteral("[RMDBDataSet2.\"合计\"]"), QRectF(70, 0, 30, 6))},
                  QStringLiteral("RMDBDataSet2"));
    // The sales whose 客户 equals the master's Peocode become that master's detail rows.
    d.masterLink = QStringLiteral("客户=Peocode");
    t.bands.push_back(d);
    t.bands.push_back(band(BandType::DetailFooter, QStringLiteral("DetailFooter1"), 6,
                           {memo(QStringLiteral("dTotal"), QStringLiteral("小计 [Sum(RMDBDataSet2.\"合计\")]"))}));
    t.bands.push_back(band(BandType::Summary, QStringLiteral("Summary1"), 6,
                           {memo(QStringLiteral("all"), QStringLiteral("总计 [Sum(RMDBDataSet2.\"合计\")]"))}));

    Report r;
    r.templ() = t;
    r.bind(QStringLiteral("RMDBDataSet1"), &masters);
    r.bind(QStringLiteral("RMDBDataSet2"), &sales);
    auto p = r.prepare();
    ASSERT_NE(p, nullptr) << r.errorString().toStdString();
    ASSERT_EQ(p->pageCount(), 2);
    const Page& first = p->page(0);
    EXPECT_EQ(first.find(QStringLiteral("mParty"))->text, QStringLiteral("客户：张三 电话：13800000001"));
    // Detail rows come in the detail dataset's order under each master: two on page 1, one on page
    // 2.
    EXPECT_EQ(textsOf(*p, QStringLiteral("dName")), (QStringList{"苹果", "梨", "香蕉"}));
    EXPECT_EQ(first.findAll(QStringLiteral("dName")).size(), 2u);
    // 3 × 2 + 4 × 1 = 10 for the first master and 2 × 5 = 10 for the second. The summary, on the
    // last page only, adds both.
    EXPECT_EQ(first.find(QStringLiteral("dTotal"))->text, QStringLiteral("小计 10"));
    const Page& second = p->page(1);
    EXPECT_EQ(second.find(QStringLiteral("mParty"))->text, QStringLiteral("客户：李四 电话：13800000002"));
    EXPECT_EQ(second.find(QStringLiteral("dTotal"))->text, QStringLiteral("小计 10"));
    EXPECT_EQ(second.find(QStringLiteral("all"))->text, QStringLiteral("总计 20"));
    EXPECT_EQ(first.find(QStringLiteral("all")), nullptr);

    // Without the page break both masters share one page.
    r.templ().findBand(QStringLiteral("MasterData1"))->startNewPage = false;
    // The template was changed in place through findBand, and prepare runs again on the same
    // bindings.
    p = r.prepare();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->pageCount(), 1);
    EXPECT_EQ(p->page(0).findAll(QStringLiteral("mParty")).size(), 2u);
}

// A detail links to its master as the shop's key columns compare: ASCII case
// folded, nothing else, so each master gets the rows a statement grouped under it.
TEST_F(Prepare, MasterDetailLinkFoldsAsciiCaseOnly)
{
    // The full-width and accented pairs differ in case outside ASCII, so each stays its own
    // master.
    for (const char* p : {"abc", "Ａ公司", "ａ公司", "Émile", "émile"})
        party(QString::fromUtf8(p), QStringLiteral("1"), QStringLiteral("路"));
    const struct {
        const char *party, *item;
    } sales[] = {{"ABC", "s1"}, {"abc", "s2"}, {"Ａ公司", "s3"}, {"ａ公司", "s4"}, {"Émile", "s5"}, {"émile", "s6"}};
    for (const auto& x : sales)
        sale(QString::fromUtf8(x.party), QString::fromUtf8(x.item), 1, 1);
    jet::Dataset parties, rows;
    open(parties, QStringLiteral("select * from KhGHS order by ID"));
    open(rows, QStringLiteral("select * from ypck order by ID"));
    Template t;
    Band m = band(BandType::MasterData, QStringLiteral("MasterData1"), 10,
                  {memo(QStringLiteral("mParty"), QStringLiteral("[RMDBDataSet1.\"Peocode\"]"))},
                  QStringLiteral("RMDBDataSet1"));
    m.startNewPage = true;
    t.bands.push_back(m);
    Band d = band(BandType::DetailData, QStringLiteral("DetailData1"), 6,
                  {memo(QStringLiteral("dName"), QStringLiteral("[RMDBDataSet2.\"商品名称\"]"))},
                  QStringLiteral("RMDBDataSet2"));
    d.masterLink = QStringLiteral("客户=Peocode");
    t.bands.push_back(d);
    Report r;
    r.templ() = t;
    r.bind(QStringLiteral("RMDBDataSet1"), &parties);
    r.bind(QStringLiteral("RMDBDataSet2"), &rows);
    auto p = r.prepare();
    ASSERT_NE(p, nullptr) << r.errorString().toStdString();
    // One page per master, because of startNewPage.
    ASSERT_EQ(p->pageCount(), 5);
    // Only "ABC" joins "abc". Every other party gets just its own sale.
    const QStringList want[] = {{"s1", "s2"}, {"s3"}, {"s4"}, {"s5"}, {"s6"}};
    for (int i = 0; i < 5; ++i) {
        QStringList got;
        for (const auto* item : p->page(i).findAll(QStringLiteral("dName")))
            got << item->text;
        EXPECT_EQ(got, want[i]) << p->page(i).find(QStringLiteral("mParty"))->text.toStdString();
    }
}

// A master whose detail rows run over pages is printed again, with the detail
// header, at the top of each page they run onto, and the rows still fit.
TEST_F(Prepare, MasterReprintedOverItsDetailRowsOnLaterPages)
{
    MemoryTable masters({QStringLiteral("客户")});
    masters.append({QStringLiteral("甲")});
    masters.append({QStringLiteral("乙")});
    masters.setCurrentRow(0);
    MemoryTable details({QStringLiteral("客户"), QStringLiteral("商品名称")});
    for (int i = 0; i < 25; ++i)
        details.append({QStringLiteral("甲"), QStringLiteral("甲货%1").arg(i)});
    details.append({QStringLiteral("乙"), QStringLiteral("乙货")});
    details.setCurrentRow(0);
    Template t;
    // A 150 by 100 mm page holds only a few 6 mm rows under its header, so the first master's 25
    // detail rows span several pages.
    t.page.paper = QStringLiteral("Custom");
    t.page.width = 150;
    t.page.height = 100;
    t.bands.push_back(band(BandType::PageHeader, QStringLiteral("PageHeader1"), 8, {memo(QStringLiteral("pTitles"), QStringLiteral("客户"))}));
    Band m = band(BandType::MasterData, QStringLiteral("MasterData1"), 7,
                  {memo(QStringLiteral("mParty"), QStringLiteral("[RMDBDataSet1.\"客户\"]"), QRectF(0, 0, 60, 7))},
                  QStringLiteral("RMDBDataSet1"));
    m.reprint = true;
    t.bands.push_back(m);
    t.bands.push_back(band(BandType::DetailHeader, QStringLiteral("DetailHeader1"), 6, {memo(QStringLiteral("dHead"), QStringLiteral("商品名称"))}));
    Band d = band(BandType::DetailData, QStringLiteral("DetailData1"), 6,
                  {memo(QStringLiteral("dName"), QStringLiteral("[RMDBDataSet2.\"商品名称\"]"))}, QStringLiteral("RMDBDataSet2"));
    // Both sides of the link name a field called 客户, one in each table.
    d.masterLink = QStringLiteral("客户=客户");
    t.bands.push_back(d);
    Report r;
    r.templ() = t;
    r.bind(QStringLiteral("RMDBDataSet1"), &masters);
    r.bind(QStringLiteral("RMDBDataSet2"), &details);
    for (bool reprint : {true, false}) {
        SCOPED_TRACE(reprint);
        r.templ().findBand(QStringLiteral("MasterData1"))->reprint = reprint;
        auto p = r.prepare();
        ASSERT_NE(p, nullptr) << r.errorString().toStdString();
        ASSERT_GE(p->pageCount(), 3);
        QStringList names;
        for (int i = 0; i < p->pageCount(); ++i) {
            const Page& page = p->page(i);
            QStringList order;  // the page's memos from the top
            for (const PageItem& it : page.items) {
                // Every item stays above 90 mm, the page height less the 10 mm bottom margin.
                EXPECT_LE(it.rect.bottom(), 100 - 10 + 1e-6) << it.text.toStdString();
                order << it.object;
            }
            for (const PageItem* it : page.findAll(QStringLiteral("dName")))
                names << it->text;
            if (i == 0)
                continue;
            // A later page is checked only when it continues the first master's rows.
            const bool within = !page.findAll(QStringLiteral("dName")).empty() &&
                                page.findAll(QStringLiteral("dName")).front()->text.startsWith(QStringLiteral("甲"));
            if (!within)
                continue;
            if (reprint) {
                // With reprint, the page opens with its header, the master again, the detail
                // header and then the rows.
                EXPECT_EQ(order.mid(0, 4), (QStringList{"pTitles", "mParty", "dHead", "dName"})) << i;
                EXPECT_EQ(page.find(QStringLiteral("mParty"))->text, QStringLiteral("甲"));
            } else {
                // Without reprint, the rows follow the page header directly.
                EXPECT_EQ(order.mid(0, 2), (QStringList{"pTitles", "dName"})) << i;
            }
        }
        // Reprinting repeats the master but never a detail row.
        EXPECT_EQ(names.size(), 26);  // every row once
        EXPECT_EQ(names.last(), QStringLiteral("乙货"));
    }
}

// The voucher: rows of two customers, a page per customer through the group
// header, and each page's party row picked by the page-start callback.
TEST_F(Prepare, PageStartCallbackPicksEachPagesParty)
{
    party(QStringLiteral("O'Neil"), QStringLiteral("555-1"), QStringLiteral("北路3号"));
    party(QStringLiteral("王五"), QStringLiteral("555-2"), QStringLiteral("南路4号"));
    for (int i = 0; i < 3; ++i)
        sale(QStringLiteral("O'Neil"), QStringLiteral("商品%1").arg(i), 10, 1);
    sale(QStringLiteral("王五"), QStringLiteral("商品9"), 7, 3);
    jet::Dataset sales, parties;
    open(sales, QStringLiteral("select * from ypck order by ID"));
    open(parties, QStringLiteral("select * from KhGHS order by ID"));

    Template t;
    t.bands.push_back(band(BandType::PageHeader, QStringLiteral("PageHeader1"), 8,
                           {memo(QStringLiteral("mParty"), QStringLiteral("[RMDBDataSet2.\"Peocode\"]  [RMDBDataSet2.\"PeoAddr\"]"))}));
    // A zero-height group header that starts a new page whenever the customer changes.
    Band g = band(BandType::GroupHeader, QStringLiteral("GroupHeader1"), 0);
    g.condition = QStringLiteral("RMDBDataSet1.\"客户\"");
    g.startNewPage = true;
    t.bands.push_back(g);
    t.bands.push_back(band(BandType::MasterData, QStringLiteral("MasterData1"), 6,
                           {memo(QStringLiteral("vName"), QStringLiteral("[RMDBDataSet1.\"商品名称\"]"))},
                           QStringLiteral("RMDBDataSet1")));
    Band f = band(BandType::GroupFooter, QStringLiteral("GroupFooter1"), 6,
                  {memo(QStringLiteral("hj"), QStringLiteral("[Sum(RMDBDataSet1.\"合计\")]")),
                   memo(QStringLiteral("Memo32"), QStringLiteral("[CurrToBigNum(Sum(RMDBDataSet1.\"合计\"))]"), QRectF(70, 0, 80, 6))});
    // The footer closes GroupHeader1's group, so its sums cover one customer: 3 × 10 = 30 and 7 ×
    // 3 = 21.
    f.group = QStringLiteral("GroupHeader1");
    t.bands.push_back(f);

    Report r;
    r.templ() = t;
    r.bind(QStringLiteral("RMDBDataSet1"), &sales);
    r.bind(QStringLiteral("RMDBDataSet2"), &parties);
    QList<int> pagesSeen;
    const int code = parties.fieldIndex(QStringLiteral("Peocode"));
    // Called with each page number as the page begins. The sales cursor is then on the page's
    // first row, whose customer narrows parties so the page header shows that party.
    r.onBeginPage = [&](int page) {
        pagesSeen << page;
        const QString who = sales.fieldByName(QStringLiteral("客户")).asString();
        parties.setFilter([code, who](const jet::Dataset& d, int raw) { return d.rawText(raw, code) == who; });
    };
    auto p = r.prepare();
    ASSERT_NE(p, nullptr) << r.errorString().toStdString();
    ASSERT_EQ(p->pageCount(), 2);
    EXPECT_EQ(pagesSeen, (QList<int>{1, 2}));
    // Laid out in any order, each page shows its own party.
    const Page& second = p->page(1);
    EXPECT_EQ(second.find(QStringLiteral("mParty"))->text, QStringLiteral("王五  南路4号"));
    EXPECT_EQ(second.find(QStringLiteral("hj"))->text, QStringLiteral("21"));
    EXPECT_EQ(second.find(QStringLiteral("Memo32"))->text, QStringLiteral("贰拾壹元整"));
    const Page& first = p->page(0);
    EXPECT_EQ(first.find(QStringLiteral("mParty"))->text, QStringLiteral("O'Neil  北路3号"));
    EXPECT_EQ(first.findAll(QStringLiteral("vName")).size(), 3u);
    EXPECT_EQ(first.find(QStringLiteral("hj"))->text, QStringLiteral("30"));
    EXPECT_EQ(first.find(QStringLiteral("Memo32"))->text, QStringLiteral("叁拾元整"));
    // prepare puts the sales cursor back where it was.
    EXPECT_EQ(sales.recNo(), 0);  // put back
}

TEST_F(Prepare, StretchingMemoGrowsItsBandAndWrapsWithinItsWidth)
{
    // Too long for 30 mm, so it wraps onto several lines.
    sale(QStringLiteral("甲"), QStringLiteral("很长的商品名称很长的商品名称很长的商品名称很长的商品名称"), 1, 1);
    sale(QStringLiteral("乙"), QStringLiteral("短"), 1, 1);
    jet::Dataset ds;
    open(ds, QStringLiteral("select * from ypck order by ID"));
    Template t;
    ReportObject name = memo(QStringLiteral("vName"), QStringLiteral("[RMDBDataSet1.\"商品名称\"]"), QRectF(0, 0, 30, 6));
    name.wordWrap = true;
    name.stretch = true;
    name.frame.left = name.frame.right = name.frame.top = name.frame.bottom = true;
    ReportObject next = memo(QStringLiteral("vParty"), QStringLiteral("[RMDBDataSet1.\"客户\"]"), QRectF(30, 0, 20, 6));
    // Stretches without wrapping, so it grows only to match the row.
    next.stretch = true;
    // Two lines in a box of one: the first line shows rather than two halves.
    ReportObject tight = memo(QStringLiteral("vTight"), QStringLiteral("第一行\n第二行"), QRectF(60, 0, 20, 5));
    // A framed figure cell that does not stretch still reaches the row's bottom.
    ReportObject amount = memo(QStringLiteral("vAmount"), QStringLiteral("[RMDBDataSet1.\"合计\"]"), QRectF(80, 0, 20, 6));
    // Same four-sided frame as the name cell, but without stretch.
    amount.frame = name.frame;
    ReportObject side;
    side.kind = ObjectKind::Line;
    side.name = QStringLiteral("vSide");
    // A vertical line down the band, expected to reach the grown row's bottom.
    side.rect = QRectF(100, 0, 0, 6);
    ReportObject under = side;
    under.name = QStringLiteral("vUnder");
    // A horizontal line on the band's 6 mm bottom edge.
    under.rect = QRectF(0, 6, 100, 0);
    t.bands.push_back(band(BandType::MasterData, QStringLiteral("MasterData1"), 6, {name, next, tight, amount, side, under},
                           QStringLiteral("RMDBDataSet1")));
    Report r;
    r.templ() = t;
    r.bind(QStringLiteral("RMDBDataSet1"), &ds);
    auto p = r.prepare();
    ASSERT_NE(p, nullptr);
    const auto names = p->page(0).findAll(QStringLiteral("vName"));
    const auto parties = p->page(0).findAll(QStringLiteral("vParty"));
    ASSERT_EQ(names.size(), 2u);
    EXPECT_GT(names[0]->runs.size(), 1u);
    EXPECT_GT(names[0]->rect.height(), 6);
    EXPECT_EQ(parties[0]->rect.height(), names[0]->rect.height());  // the row's cells stay one height
    const auto amounts = p->page(0).findAll(QStringLiteral("vAmount"));
    ASSERT_EQ(amounts.size(), 2u);
    EXPECT_DOUBLE_EQ(amounts[0]->rect.height(), names[0]->rect.height());
    // The second row has a short name, so its cells keep the band's 6 mm.
    EXPECT_DOUBLE_EQ(amounts[1]->rect.height(), 6);
    EXPECT_DOUBLE_EQ(p->page(0).find(QStringLiteral("vSide"))->p2.y(), names[0]->rect.bottom());
    const PageItem* bottomLine = p->page(0).find(QStringLiteral("vUnder"));
    EXPECT_DOUBLE_EQ(bottomLine->p1.y(), bottomLine->p2.y());  // a line along the bottom stays level
    EXPECT_DOUBLE_EQ(p->page(0).find(QStringLiteral("vTight"))->rect.height(), 5);  // short of the bottom: kept
    // The second row starts where the grown first row ends.
    EXPECT_DOUBLE_EQ(names[1]->rect.top(), names[0]->rect.bottom());
    QString joined;
    for (const TextRun& run : names[0]->runs) {
        // 30 mm less 1 mm of inner margin, 0.5 mm on each side.
        EXPECT_LE(run.width, 30 - 1.0 + 1e-6) << run.text.toStdString();
        EXPECT_GE(run.baseline.x(), names[0]->rect.left());
        joined += run.text;
    }
    // Breaking drops nothing: the runs joined give the whole field text.
    EXPECT_EQ(joined, names[0]->text);
    const PageItem* t2 = p->page(0).find(QStringLiteral("vTight"));
    ASSERT_EQ(t2->runs.size(), 2u);
    // The first line lies inside the box, from the top of its ascent down to its baseline.
    EXPECT_GE(t2->runs[0].baseline.y() - TextMetrics::ascent(t2->font), t2->rect.top());
    EXPECT_LE(t2->runs[0].baseline.y(), t2->rect.bottom());
}

// A figure too wide for its box takes a smaller font on its one line instead
// of losing its first digits; a text that is no figure keeps its font.
TEST_F(Prepare, FiguresShrinkToTheirBoxNeverClipped)
{
    const struct {
        const char* text;
        double width;
        HAlign align;
        bool shrinks;
    } cases[] = {
        {"3516159.5", 12, HAlign::Right, true},
        {"97103177.45", 14, HAlign::Right, true},
        {"-1,234,567,890.00", 20, HAlign::Center, true},
        {"￥12345678.90", 15, HAlign::Left, true},
        {"12.5%", 8, HAlign::Right, true},
        {"97103177.45", 40, HAlign::Right, false},   // room enough
        {"客户甲乙丙丁戊己庚", 12, HAlign::Left, false},  // words are clipped as before
        {"KL001-97103177", 12, HAlign::Right, false},
    };
    Template t;
    std::vector<ReportObject> memos;
    double y = 0;
    int i = 0;
    for (const auto& c : cases) {
        // Memos are 6 mm high, stacked 8 mm apart, at 9 pt bold.
        ReportObject m = memo(QStringLiteral("m%1").arg(i++), QString::fromUtf8(c.text), QRectF(0, y, c.width, 6));
        m.font.size = 9;
        m.font.bold = true;
        m.hAlign = c.align;
        memos.push_back(m);
        y += 8;
    }
    // The title band is y high, so every memo falls inside it.
    t.bands.push_back(band(BandType::ReportTitle, QStringLiteral("ReportTitle1"), y, memos));
    Report r;
    r.templ() = t;
    auto p = r.prepare();
    ASSERT_NE(p, nullptr) << r.errorString().toStdString();
    i = 0;
    for (const auto& c : cases) {
        const PageItem* it = p->page(0).find(QStringLiteral("m%1").arg(i++));
        ASSERT_NE(it, nullptr);
        SCOPED_TRACE(c.text);
        ASSERT_EQ(it->runs.size(), 1u);
        EXPECT_EQ(it->runs[0].text, QString::fromUtf8(c.text));
        // A figure too wide for its box shrinks. A wide enough box, or a text that is not a
        // figure, keeps size 9.
        EXPECT_EQ(it->font.size < 9, c.shrinks) << it->font.size;
        if (!c.shrinks)
            continue;
        EXPECT_GE(it->runs[0].baseline.x(), it->rect.left());
        // The shrunk run sits between the box's edges whatever the alignment.
        EXPECT_LE(it->runs[0].baseline.x() + it->runs[0].width, it->rect.right() + 1e-6);
        EXPECT_NEAR(it->runs[0].width, TextMetrics::width(it->font, it->runs[0].text), 1e-9);
        FontSpec larger = it->font;  // no smaller than it has to be
        larger.size += 0.5;
        // Half a point larger would no longer fit the box less its 1 mm of margin, so the font is
        // no smaller than it must be.
        EXPECT_GT(TextMetrics::width(larger, it->runs[0].text), it->rect.width() - 1.0);
    }
}

// Texts on both sides of every line boundary of the widths below: each
// prefix of a mixed text, then the awkward ones, then repeats.
QStringList wrapTexts()
{
    // Ideographs, Latin words, punctuation and runs of wide and narrow letters, so breaks fall in
    // many kinds of places.
    const QString mixed = QStringLiteral("不锈钢保温杯 500ml Stainless steel vacuum cup 双层真空加厚款，"
                                         "超长的商品名称一直写下去 WWWWWWWWWWWWWWWWWWWWWWWW iiiiiiiiiiiiiiiiiiiiiiii 末尾");
    QStringList out;
    // Every prefix from empty to whole, so each possible break point sits at the end of some text.
    for (int n = 0; n <= mixed.size(); ++n)
        out << mixed.left(n);
    // Line breaks at either end, trailing blanks, blanks alone, right-to-left text, combining
    // marks, ligature pairs, full-width forms, rare wide glyphs and tabs.
    out << QStringLiteral("第一行\n第二行") << QStringLiteral("a\r\nb") << QStringLiteral("尾部空格          ")
        << QStringLiteral("      ") << QStringLiteral("\n") << QStringLiteral("2024-01-05 12:30:45")
        << QStringLiteral("AVAVAVAVAVAVAVAVAVAVAVAVAVAVAVAV") << QStringLiteral("﷽ مرحبا بالعالم")
        << QStringLiteral("e\u0301e\u0301e\u0301 ffi ffl Tr. Yo. VA LT")
        << QStringLiteral("ＡＢＣＤ１２３４（全角）～／：＠ＷＷＷＷ") << QStringLiteral("⸻⸻⸻⸻ ꧅꧅꧅ 𒐫𒐫")
        << QStringLiteral("中文中文\n") << QStringLiteral("\n中文") << QStringLiteral("一\t二\t三");
    // Runs of 1 to 16 of one ideograph and of one wide letter, and twice as many digits.
    for (int n = 1; n <= 16; ++n)
        out << QString(n, QChar(0x4e2d)) << QString(n, QLatin1Char('W')) << QString(n * 2, QLatin1Char('1'));
    // Repeats, so lists built from these texts have many rows of equal height.
    for (int i = 0; i < 40; ++i)
        out << QStringLiteral("短") << mixed.left(30 + i % 3);
    return out;
}

// Counting a text's lines gives what breaking it gives, on both sides of every
// width where a line fits just so.
TEST(TextLines, CountedAsTheLayoutBreaksThem)
{
    FontSpec small;
    small.size = 8.5;
    FontSpec big;
    big.size = 12;
    big.bold = true;
    QStringList texts;
    for (const QString& t : wrapTexts())  // every other one, to keep the test short
        if (!texts.contains(t) && (t.size() % 2 == 0 || !t.startsWith(QStringLiteral("不锈钢"))))
            texts << t;
    int checked = 0, multi = 0;
    for (const FontSpec& f : {small, big}) {
        // Point size in mm: 8.5 pt is 8.5 × 25.4 / 72, about 3.0 mm.
        const double em = f.size * 25.4 / 72;
        for (const QString& text : texts) {
            const QStringList paras = text.split(QLatin1Char('\n'));
            double widest = 0;
            for (const QString& p : paras)
                widest = std::max(widest, TextMetrics::width(f, p));
            // Three fixed widths, then the widest paragraph's width with no slack, with half an
            // em, and with half an em plus a tenth of an em per character, each also 0.01 mm
            // either side.
            std::vector<double> widths = {4, 18.3, 44.7};
            for (double d : {-0.01, 0.0, 0.01})
                for (double slack : {0.0, 0.5 * em, 0.5 * em + 0.1 * em * double(text.size())})
                    widths.push_back(widest + slack + d);
            for (double w : widths) {
                if (w <= 0)
                    continue;
                for (bool wrap : {true, false}) {
                    if (!wrap && w != widths.front())
                        continue;  // one line a paragraph at any width
                    // Lines are broken paragraph by paragraph, so the expected count is the sum
                    // over the text split at \n.
                    int want = 0;
                    for (const QString& p : paras)
                        want += int(TextMetrics::breakLines(f, p, w, wrap).size());
                    EXPECT_EQ(TextMetrics::lineCount(f, text, w, wrap), want)
                        << text.toStdString() << " in " << w << " mm, size " << f.size << (wrap ? " wrapped" : "");
                    ++checked;
                    multi += want > 1;
                }
            }
        }
    }
    EXPECT_GT(multi, checked / 10);  // the table reaches texts that break
}

// The check that spares a list's cells their layout answers one line only
// where the layout gives one line: on both sides of the width, for wide glyphs,
// full-width forms and line breaks.
TEST(TextLines, OneLineOnlyWhereTheLayoutGivesOne)
{
    FontSpec small;
    small.size = 8.5;
    FontSpec bold;
    bold.size = 9;
    bold.bold = true;
    int fits = 0, near = 0;
    for (const FontSpec& f : {small, bold}) {
        const double em = f.size * 25.4 / 72;
        for (const QString& text : wrapTexts()) {
            // The text's width on one line. Widths are tried just under it, at it and above it,
            // plus two fixed ones.
            const double w = TextMetrics::width(f, text);
            for (double width : {w - 0.01, w, w + 0.5 * em, w + 0.5 * em + 0.1 * em * double(text.size()) + 0.01,
                                 w + 2 * em, 4.0, 22.5}) {
                if (width <= 0)
                    continue;
                // A check built once for a font and width, then asked about each text.
                const LineFit fit(f, width);
                // Only a yes answer is checked. A no is allowed even where the layout would give
                // one line.
                if (!fit.oneLine(text))
                    continue;
                ++fits;
                // Counts yes answers within two em of the text's width, where the check is nearest
                // its limit.
                near += width < w + 2 * em;
                EXPECT_FALSE(text.contains(QLatin1Char('\n'))) << text.toStdString();
                EXPECT_EQ(TextMetrics::breakLines(f, text, width, true).size(), 1u)
                    << text.toStdString() << " in " << width << " mm, size " << f.size;
                EXPECT_EQ(TextMetrics::lineCount(f, text, width, true), 1) << text.toStdString();
            }
            // Even at 1000 mm, a text with a line break is never one line.
            EXPECT_FALSE(LineFit(f, 1000).oneLine(text) && text.contains(QLatin1Char('\n')));
        }
    }
    EXPECT_GT(near, 100);  // the table reaches the edge of the check
    EXPECT_GT(fits, near);
}

// A list whose cells wrap, as the shop's list reports print them: every row's
// height and every page break follow the lines the painter breaks the texts into.
class WrappedList : public Prepare {
protected:
    static constexpr double kPadX = 0.5;  // a memo's inner margins, mm
    static constexpr double kPadY = 0.2;

    // One cell of the row: the field it shows, its width in mm, whether it wraps and stretches,
    // and its font size and weight.
    struct Column {
        const char* name;
        const char* field;
        double width;
        bool wrap;
        bool stretch;
        double size;
        bool bold;
    };

    // Widths 18.3 and 44.7 are among those TextLines checks. vFlat stretches without wrapping,
    // vClip wraps without stretching, and vNo numbers the rows so each page's rows can be read
    // back.
    const std::vector<Column> columns = {
        {"vName", "名称", 30, true, true, 8.5, false},    {"vParty", "客户", 18.3, true, true, 8.5, false},
        {"vNote", "备注", 44.7, true, true, 9, true},     {"vFlat", "备注", 25, false, true, 8.5, false},
        {"vClip", "名称", 20, true, false, 8.5, false},   {"vNo", "序号", 12, false, false, 8.5, false},
    };

    Template listTemplate()
    {
        // Cells sit side by side from x 0, each framed on all sides. The band heights (title 24,
        // header 8, row 6.5, summary 22, footer 8 mm) are the figures the page simulation below
        // relies on.
        Template t;
        t.page.landscape = true;
        std::vector<ReportObject> cells;
        double x = 0;
        for (const Column& c : columns) {
            ReportObject o = memo(QString::fromUtf8(c.name), QStringLiteral("[RMDBDataSet1.\"%1\"]").arg(QString::fromUtf8(c.field)),
                                  QRectF(x, 0, c.width, 6.5));
            o.wordWrap = c.wrap;
            o.stretch = c.stretch;
            o.font.size = c.size;
            o.font.bold = c.bold;
            o.frame.left = o.frame.top = o.frame.right = o.frame.bottom = true;
            cells.push_back(o);
            x += c.width;
        }
        t.bands.push_back(band(BandType::ReportTitle, QStringLiteral("ReportTitle1"), 24,
                               {memo(QStringLiteral("mcaption"), QStringLiteral("销售出货报表"))}));
        t.bands.push_back(band(BandType::PageHeader, QStringLiteral("PageHeader1"), 8,
                               {memo(QStringLiteral("hName"), QStringLiteral("商品名称"))}));
        t.bands.push_back(band(BandType::MasterData, QStringLiteral("MasterData1"), 6.5, cells, QStringLiteral("RMDBDataSet1")));
        t.bands.push_back(band(BandType::Summary, QStringLiteral("Summary1"), 22,
                               {memo(QStringLiteral("hj"), QStringLiteral("合计"))}));
        t.bands.push_back(band(BandType::PageFooter, QStringLiteral("PageFooter1"), 8,
                               {memo(QStringLiteral("mPage"), QStringLiteral("[Page#]/[TotalPages]"))}));
        return t;
    }

    // A row's height from the lines the painter breaks its texts into.
    double rowHeight(const Template& t, const MemoryTable& rows, int row)
    {
        // The MasterData band, third in listTemplate's order.
        const Band& b = t.bands[2];
        double h = b.height;
        for (const ReportObject& o : b.objects) {
            // Only stretching cells can make a row taller than the band.
            if (!o.stretch)
                continue;
            // The field name is the text between the first pair of double quotes.
            const QString field = o.text.section(QLatin1Char('"'), 1, 1);
            // Lines are broken at the cell's width less both side margins. A cell that does not
            // wrap gets one line per paragraph.
            int lines = 0;
            for (const QString& para : rows.text(row, rows.fieldIndex(field)).split(QLatin1Char('\n')))
                lines += int(TextMetrics::breakLines(o.font, para, o.rect.width() - 2 * kPadX, o.wordWrap).size());
            // For example, three lines of 4 mm take 12 + 0.4 = 12.4 mm, which beats the 6.5 mm
            // band.
            h = std::max(h, o.rect.y() + std::max(o.rect.height(), lines * TextMetrics::lineHeight(o.font) + 2 * kPadY));
        }
        return h;
    }
};

TEST_F(WrappedList, RowHeightsAndPageBreaksFollowTheBrokenLines)
{
    MemoryTable rows({QStringLiteral("序号"), QStringLiteral("名称"), QStringLiteral("客户"), QStringLiteral("备注")});
    const QStringList t = wrapTexts();
    // Each row takes three texts from different places in the list, so its tallest cell varies
    // from row to row.
    for (int i = 0; i < t.size(); ++i)
        rows.append({i, t[i], t[(i * 7 + 3) % t.size()], t[t.size() - 1 - i]});
    Report r;
    r.templ() = listTemplate();
    r.bind(QStringLiteral("RMDBDataSet1"), &rows);
    auto p = r.prepare();
    ASSERT_NE(p, nullptr) << r.errorString().toStdString();

    // The pages as they must fall: rows placed while they fit above the footer;
    // the first page starts under the title, every page under its header.
    const PageSettings& ps = r.templ().page;
    // The lowest point rows may reach: the page height less the bottom margin and the 8 mm footer.
    const double limit = ps.pageHeight() - ps.marginBottom - 8;
    std::vector<std::vector<int>> want(1);
    std::vector<double> heights;
    // The first page starts under the 24 mm title and 8 mm header. Later pages start under the
    // header alone.
    double y = ps.marginTop + 24 + 8;
    int wrapped = 0;
    for (int i = 0; i < rows.rowCount(); ++i) {
        const double h = rowHeight(r.templ(), rows, i);
        heights.push_back(h);
        wrapped += h > 6.5 + 1e-9;
        // A row that does not fit moves to a new page, unless it would be that page's first row.
        if (!want.back().empty() && y + h > limit + 1e-6) {
            want.emplace_back();
            y = ps.marginTop + 8;
        }
        want.back().push_back(i);
        y += h;
    }
    // The 22 mm summary goes on one more page when it does not fit under the last row.
    if (y + 22 > limit + 1e-6)
        want.emplace_back();  // the summary alone
    // Guards that the data reaches many wrapped rows and several page breaks, so the comparison
    // below means something.
    ASSERT_GT(wrapped, 20);
    ASSERT_GT(want.size(), 3u);

    ASSERT_EQ(p->pageCount(), int(want.size()));
    for (int page = 0; page < p->pageCount(); ++page) {
        const Page& pg = p->page(page);
        const auto numbers = pg.findAll(QStringLiteral("vNo"));
        std::vector<int> got;
        for (const PageItem* it : numbers)
            got.push_back(it->text.toInt());
        EXPECT_EQ(got, want[size_t(page)]) << "page " << page + 1;
        // A stretching cell takes its row's whole height.
        const auto names = pg.findAll(QStringLiteral("vName"));
        ASSERT_EQ(names.size(), numbers.size());
        for (size_t k = 0; k < names.size(); ++k)
            EXPECT_NEAR(names[k]->rect.height(), heights[size_t(got[k])], 1e-9) << "row " << got[k];
        // What is painted is what was measured: each stretching cell's lines fit its box.
        for (const Column& c : columns) {
            if (!c.stretch)
                continue;
            for (const PageItem* it : pg.findAll(QString::fromUtf8(c.name)))
                EXPECT_LE(double(it->runs.size()) * TextMetrics::lineHeight(it->font) + 2 * kPadY, it->rect.height() + 1e-9)
                    << c.name << " " << it->text.toStdString();
        }
    }
}

TEST_F(Prepare, ProgressIsToldEveryPageAndStopsThePreparationWhenItSaysSo)
{
    for (int i = 1; i <= 100; ++i)
        sale(QStringLiteral("客户%1").arg(i), QStringLiteral("商品"), i, 2);
    jet::Dataset ds;
    open(ds, QStringLiteral("select * from ypck order by ID"));
    // A current record and a scroll handler that must both survive every run.
    ds.setRecNo(5);
    int scrolled = 0;
    ds.afterScroll = [&scrolled] { ++scrolled; };
    Report r;
    r.templ() = listTemplate();
    r.bind(QStringLiteral("RMDBDataSet1"), &ds);
    r.onBeginPage = [](int) {};  // the cursor moves for the callback

    struct Case {
        int stopAt;  // the call that answers false; 0: none
        int calls;
        bool prepared;
    };
    // 100 rows: 41 on page 1, 43 on page 2, the rest and the summary on page 3.
    const Case cases[] = {{1, 1, false}, {2, 2, false}, {3, 3, false}, {0, 3, true}};
    for (const Case& c : cases) {
        std::vector<std::pair<int, int>> seen;
        // Called before each page with rows done and the row total. Returning false stops the run
        // there.
        auto p = r.prepare([&](int done, int total) {
            seen.emplace_back(done, total);
            return int(seen.size()) != c.stopAt;
        });
        // A stopped run yields no pages, sets cancelled() and leaves an error text.
        EXPECT_EQ(p != nullptr, c.prepared) << c.stopAt;
        EXPECT_EQ(r.cancelled(), !c.prepared) << c.stopAt;
        EXPECT_EQ(int(seen.size()), c.calls) << c.stopAt;
        // Before pages 1, 2 and 3: 0, 41 and 41 + 43 = 84 rows done of 100.
        const std::vector<std::pair<int, int>> rows = {{0, 100}, {41, 100}, {84, 100}};
        const std::vector<std::pair<int, int>> want(rows.begin(), rows.begin() + c.calls);
        EXPECT_EQ(seen, want) << c.stopAt;
        if (p)
            EXPECT_EQ(p->pageCount(), 3);
        else
            EXPECT_FALSE(r.errorString().isEmpty());
        // Stopped or not, the dataset is as it was.
        EXPECT_EQ(ds.recNo(), 5) << c.stopAt;
        EXPECT_TRUE(static_cast<bool>(ds.afterScroll)) << c.stopAt;
    }
    EXPECT_EQ(scrolled, 0);
    // A stop is not remembered: the next preparation runs to the end.
    auto again = r.prepare();
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(r.cancelled());
    EXPECT_EQ(again->pageCount(), 3);
}

TEST_F(Prepare, BarcodesPicturesLinesAndTheDateArePlaced)
{
    // A valid EAN-13 code, then a text that cannot be encoded.
    sale(QStringLiteral("甲"), QStringLiteral("6901234567892"), 1, 1);
    sale(QStringLiteral("乙"), QStringLiteral("abc"), 1, 1);
    jet::Dataset ds;
    open(ds, QStringLiteral("select * from ypck order by ID"));
    Template t;
    ReportObject code;
    code.kind = ObjectKind::Barcode;
    code.name = QStringLiteral("Barcode1");
    code.symbology = QStringLiteral("EAN13");
    code.text = QStringLiteral("[RMDBDataSet1.\"商品名称\"]");
    code.rect = QRectF(0, 0, 40, 15);
    ReportObject line;
    line.kind = ObjectKind::Line;
    line.name = QStringLiteral("Line1");
    line.rect = QRectF(0, 16, 100, 0);
    t.bands.push_back(band(BandType::MasterData, QStringLiteral("MasterData1"), 18, {code, line}, QStringLiteral("RMDBDataSet1")));
    ReportObject pic;
    pic.kind = ObjectKind::Picture;
    pic.name = QStringLiteral("Logo");
    pic.rect = QRectF(50, 0, 20, 10);
    pic.picture = QImage(8, 4, QImage::Format_RGB32);
    pic.picture.fill(Qt::blue);
    t.bands.push_back(band(BandType::Summary, QStringLiteral("Summary1"), 12,
                           {pic, memo(QStringLiteral("mDate"), QStringLiteral("打印日期：[Date]"))}));
    Report r;
    r.templ() = t;
    r.bind(QStringLiteral("RMDBDataSet1"), &ds);
    ASSERT_TRUE(r.templ().save(path("codes.chm"), nullptr));
    ASSERT_TRUE(r.load(path("codes.chm")));  // the binding outlives the load
    auto p = r.prepare();
    ASSERT_NE(p, nullptr) << r.errorString().toStdString();
    const Page& page = p->page(0);
    int bars = 0;
    QStringList codeTexts;
    for (const PageItem& it : page.items) {
        if (it.object != QLatin1String("Barcode1"))
            continue;
        if (it.kind == PageItem::Bar) {
            ++bars;
            // Bars lie inside the 40 by 15 mm box moved by the 10 mm margins: x from 10 to 50,
            // bottom no lower than 25.
            EXPECT_GE(it.rect.left(), 10 - 1e-6);
            EXPECT_LE(it.rect.right(), 50 + 1e-6);
            EXPECT_LE(it.rect.bottom(), 10 + 15 + 1e-6);
        } else {
            codeTexts << it.text;
        }
    }
    EXPECT_GT(bars, 20);  // EAN-13 has 30 bars
    ASSERT_EQ(codeTexts.size(), 2);
    EXPECT_EQ(codeTexts[0], QStringLiteral("6901234567892"));
    // The code that cannot be encoded prints a message beginning 条码错误 instead of bars.
    EXPECT_TRUE(codeTexts[1].startsWith(QStringLiteral("条码错误"))) << codeTexts[1].toStdString();
    const auto lines = page.findAll(QStringLiteral("Line1"));
    ASSERT_EQ(lines.size(), 2u);
    // The second row's line: 10 mm margin, plus the first row's 18 mm, plus the line's own 16 mm.
    // It runs from x 10 to 110.
    EXPECT_EQ(lines[1]->p1, QPointF(10, 10 + 18 + 16));
    EXPECT_EQ(lines[1]->p2, QPointF(110, 10 + 18 + 16));
    const PageItem* logo = page.find(QStringLiteral("Logo"));
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->kind, PageItem::Image);
    EXPECT_EQ(logo->image.size(), QSize(8, 4));
    // [Date] prints today's date in jet::dateText's form.
    EXPECT_EQ(page.find(QStringLiteral("mDate"))->text, QStringLiteral("打印日期：") + jet::dateText(QDate::currentDate()));
}

TEST_F(Prepare, PdfHoldsTheRequestedPages)
{
    for (int i = 1; i <= 100; ++i)
        sale(QStringLiteral("客户%1").arg(i), QStringLiteral("商品"), i, 2);
    jet::Dataset ds;
    open(ds, QStringLiteral("select * from ypck order by ID"));
    Report r;
    r.templ() = listTemplate();
    r.bind(QStringLiteral("RMDBDataSet1"), &ds);
    ASSERT_TRUE(r.exportPdf(path("all.pdf"))) << r.errorString().toStdString();
    // Only pages 2 to 3 of the prepared report.
    ASSERT_TRUE(r.exportPdf(path("two.pdf"), 2, 3));
    EXPECT_EQ(testpdf::pdfPageCount(path("all.pdf")), 3);
    EXPECT_EQ(testpdf::pdfPageCount(path("two.pdf")), 2);
    // Pages 2 and 3 of 3: from the first customer past page 1 (41 rows) to the last.
    const QString two = testpdf::pdfText(path("two.pdf"));
    EXPECT_TRUE(two.contains(QStringLiteral("客户42")));
    EXPECT_TRUE(two.contains(QStringLiteral("客户100")));
    // Page 1 ends with the 41st row, so that row is not in the two-page file.
    EXPECT_FALSE(two.contains(QStringLiteral("客户41")));
    EXPECT_FALSE(r.exportPdf(path("no/such/folder/x.pdf")));
    // A missing folder is reported with the path in native separators.
    EXPECT_EQ(r.errorString(),
              QStringLiteral("无法写入文件 %1（文件夹不存在）").arg(QDir::toNativeSeparators(path("no/such/folder/x.pdf"))));
    // A disk that takes only part of it (a size limit stands in): the earlier
    // file stays byte for byte.
    QFile earlier(path("two.pdf"));
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    const QByteArray pages = earlier.readAll();
    earlier.close();
    {
        // Within this scope, writes past 8 KB fail.
        FileSizeLimit limit(8 * 1024);
        EXPECT_FALSE(r.exportPdf(path("two.pdf")));
    }
    EXPECT_EQ(r.errorString(),
              QStringLiteral("无法写入文件 %1（文件超过了系统允许的大小）").arg(QDir::toNativeSeparators(path("two.pdf"))));
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    // The failed write left the earlier file as it was.
    EXPECT_EQ(earlier.readAll(), pages);
}

// A reader searching or copying from the PDF gets the printed text: figures
// inside codes, ideographs that share their glyph with a radical, in every
// face a template may name.
TEST_F(Prepare, PdfTextReadsBackAsPrinted)
{
    // Figures inside codes, a unit, ideographs that share a glyph with a radical, and full-width
    // forms.
    const QString line = QStringLiteral("DS32 1.25L 金额 客户 日期 食 入 一 宝华考试专用胶带 ～／");
    const struct {
        const char* name;
        QString family;
        bool bold;
    } faces[] = {
        {"mPlain", QStringLiteral("Noto Sans CJK SC"), false},
        {"mBold", QStringLiteral("Noto Sans CJK SC"), true},
        {"mDesign", QStringLiteral("Microsoft Sans Serif"), false},
    };
    Template t;
    std::vector<ReportObject> memos;
    double y = 0;
    for (const auto& f : faces) {
        // The same line in each face, placed 10 mm apart.
        ReportObject m = memo(QString::fromLatin1(f.name), line, QRectF(0, y, 150, 8));
        m.font.family = f.family;
        m.font.bold = f.bold;
        memos.push_back(m);
        y += 10;
    }
    memos.push_back(memo(QStringLiteral("mCodes"), QStringLiteral("KL001 P000087 0.5mm 人用大山"), QRectF(0, y, 150, 8)));
    t.bands.push_back(band(BandType::ReportTitle, QStringLiteral("ReportTitle1"), y + 10, memos));
    Report r;
    r.templ() = t;
    ASSERT_TRUE(r.exportPdf(path("text.pdf"))) << r.errorString().toStdString();

    QString error;
    const QString text = testpdf::pdfText(path("text.pdf"), false, &error);
    ASSERT_FALSE(text.isEmpty()) << error.toStdString();
    // The line must read back whole, once per face.
    EXPECT_EQ(text.count(line), 3) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("KL001 P000087 0.5mm 人用大山"))) << text.toStdString();
    // No character may come back as a radical code point.
    EXPECT_TRUE(testpdf::radicalsIn(text).isEmpty()) << testpdf::radicalsIn(text).toStdString();

    // Every face is the Simplified Chinese one, whatever the template names.
    QFile f(path("text.pdf"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Only the Simplified Chinese face is embedded, whatever family a memo names. None of the
    // other regional faces or the fallback face may appear.
    EXPECT_TRUE(bytes.contains("NotoSansCJKsc"));
    for (const char* other : {"NotoSansCJKjp", "NotoSansCJKtc", "DejaVu"})
        EXPECT_FALSE(bytes.contains(other)) << other;
}

// Every character of GB2312, the full-width forms and the look-alikes that
// share a glyph with one of them read back from the PDF as themselves, in the
// regular and the bold face.
TEST_F(Prepare, EveryGb2312CharacterReadsBackAsItself)
{
    QString all = testpdf::gb2312Characters();
    // The full-width forms U+FF01 to U+FF5E, then the full-width signs U+FFE0 to U+FFE6.
    for (char16_t c = 0xFF01; c <= 0xFF5E; ++c)
        all += QChar(c);
    for (char16_t c = 0xFFE0; c <= 0xFFE6; ++c)
        all += QChar(c);
    // 胶 and 㬵, ～ and 〜, ／ and ∕, 〈〉 and 〈〉, ・ and ·, 壿 and 墫 share glyphs.
    all += QStringLiteral("胶㬵～\u301C／\u2215〈〉\u2329\u232A・\u00B7壿墫幐曶槩");
    all.remove(QChar(0x3000));  // a space: read back below between two characters
    MemoryTable lines({QStringLiteral("text")});
    // 30 characters a row in a 190 mm memo, so each row is expected to read back as one line of
    // PDF text.
    for (qsizetype i = 0; i < all.size(); i += 30)
        lines.append({all.mid(i, 30)});
    // The ideographic space between two characters, checked through the XML output.
    lines.append({QStringLiteral("甲\u3000乙")});
    lines.setCurrentRow(0);
    for (bool bold : {false, true}) {
        SCOPED_TRACE(bold ? "bold" : "regular");
        ReportObject m = memo(QStringLiteral("vText"), QStringLiteral("[RMDBDataSet1.\"text\"]"), QRectF(0, 0, 190, 6));
        m.font.bold = bold;
        Template t;
        t.bands.push_back(band(BandType::MasterData, QStringLiteral("MasterData1"), 6, {m}, QStringLiteral("RMDBDataSet1")));
        Report r;
        r.templ() = t;
        r.bind(QStringLiteral("RMDBDataSet1"), &lines);
        const QString file = path(bold ? "gb-bold.pdf" : "gb.pdf");
        ASSERT_TRUE(r.exportPdf(file)) << r.errorString().toStdString();
        QString error;
        const QString text = testpdf::pdfText(file, false, &error);
        ASSERT_FALSE(text.isEmpty()) << error.toStdString();
        // Form feeds between pages are dropped and empty lines skipped, leaving one line per row.
        const QStringList read = QString(text).remove(QLatin1Char('\f')).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(read.size(), lines.rowCount()) << text.toStdString();
        // pdftotext turns every kind of space into a blank; pdftohtml keeps it.
        EXPECT_TRUE(testpdf::pdfXml(file).contains(QStringLiteral("甲\u3000乙")));
        // The last row, holding the space, is left to the XML check above.
        for (int i = 0; i + 1 < lines.rowCount(); ++i) {
            const QString want = lines.text(i, 0);
            if (read[i] == want)
                continue;
            QString wrong;
            // Lists each differing code point as written→read, so a failure shows which glyph came
            // back wrong.
            for (qsizetype k = 0; k < std::min(want.size(), read[i].size()); ++k)
                if (want[k] != read[i][k])
                    wrong += QStringLiteral(" U+%1→U+%2").arg(want[k].unicode(), 4, 16, QLatin1Char('0'))
                                 .arg(read[i][k].unicode(), 4, 16, QLatin1Char('0'));
            ADD_FAILURE() << want.toStdString() << " reads as " << read[i].toStdString() << wrong.toStdString();
        }
    }
}

}  // namespace
