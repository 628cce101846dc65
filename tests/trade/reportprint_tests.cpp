// Report and voucher printing from the purchase, sales and stock tabs: which
// template, what the named memos get, which rows and parties are printed, and
// that every print leaves the list unfiltered and the tab reset.
#include <QAbstractButton>
#include <QDir>
#include <QDialog>
#include <QFile>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>

#include <csignal>
#include <sys/resource.h>

#include "accounts/stockpage.h"
#include "panels/printheader.h"
#include "platform/os/inifile.h"
#include "platform/os/paths.h"
#include "platform/report/designer.h"
#include "platform/report/modal.h"
#include "platform/report/preview.h"
#include "trade/partydebts.h"
#include "tests/common/controls.h"
#include "tests/common/pdftext.h"
#include "trade/reportprint.h"
#include "trade_fixture.h"

namespace {

using reportprint::ReportChoice;

// One reportTemplate case: the two sheet-type numbers and two flags go in, and the expected file,
// title and stock flag come out.
struct ChoiceCase {
    int xs, cg;
    bool kcckmode, salesCost;
    const char* file;
    const char* title;
    bool stock;
};

TEST(ReportChoice, FirstMatchInTheOrderOfTheTabs)
{
    // Traced in the order sales, purchase, stock. {1, 2} gives the sales report although purchase
    // mode is also set. With both types zero, kcckmode picks the stock view before salesCost
    // chooses between the two profit templates.
    const ChoiceCase cases[] = {
        {2, 0, false, false, "xsthbb.chm", "销售退货报表", false},
        {1, 0, true, true, "xsbb.chm", "销售出货报表", false},
        {0, 1, false, false, "cgbb.chm", "采购进货报表", false},
        {0, 2, true, false, "cgthbb.chm", "采购退货报表", false},
        {1, 2, false, false, "xsbb.chm", "销售出货报表", false},  // sales mode wins
        {0, 0, true, true, "kcck.chm", "库存查看报表", true},
        {0, 0, false, true, "splrcb.chm", "商品利润报表", true},
        {0, 0, false, false, "splr.chm", "商品利润报表", true},
    };
    for (const ChoiceCase& c : cases) {
        // The inputs are printed with each failure, so the failing case can be told apart.
        const ReportChoice r = reportprint::reportTemplate(c.xs, c.cg, c.kcckmode, c.salesCost);
        EXPECT_EQ(r.file, QString::fromUtf8(c.file)) << c.xs << c.cg << c.kcckmode << c.salesCost;
        EXPECT_EQ(r.title, QString::fromUtf8(c.title)) << c.file;
        EXPECT_EQ(r.stock, c.stock) << c.file;
    }
    // Vouchers exist only for the four trade modes. With both types zero, the choice has an empty
    // file and title.
    const struct {
        int xs, cg;
        const char* file;
        const char* title;
    } vouchers[] = {{1, 0, "XSDJ.chm", "商品销售单"},   {2, 0, "XSTHDJ.chm", "商品销售退货单"},
                    {0, 1, "CGDJ.chm", "商品采购单"},   {0, 2, "CGTHDJ.chm", "商品采购退货单"},
                    {0, 0, "", ""}};
    for (const auto& v : vouchers) {
        EXPECT_EQ(reportprint::voucherTemplate(v.xs, v.cg).file, QString::fromUtf8(v.file));
        EXPECT_EQ(reportprint::voucherTemplate(v.xs, v.cg).title, QString::fromUtf8(v.title));
    }
}

// The caption is top1 followed by the title whenever top1 has non-space text, and top1 keeps its
// spaces. caption1 joins the phone part and the address part with three spaces. The address part
// keeps its leading space when there is no phone, and caption1 is unset when both are blank.
TEST(ReportHeader, CaptionLinesFromThePrintHeaderSettings)
{
    const struct {
        const char *top1, *top2, *top3;
        bool captionSet;
        const char* caption;
        bool caption1Set;
        const char* caption1;
    } cases[] = {
        {"甲商行", "0571-1", "西湖路1号", true, "甲商行销售出货报表", true, "电话：0571-1   地址：西湖路1号"},
        {" 甲商行 ", "0571-1", "", true, " 甲商行 销售出货报表", true, "电话：0571-1"},
        {"   ", "", "西湖路1号", false, "", true, " 地址：西湖路1号"},
        {"", " ", "  ", false, "", false, ""},
    };
    for (const auto& c : cases) {
        const printheader::HeaderTexts h = printheader::headerTexts(
            QString::fromUtf8(c.top1), QString::fromUtf8(c.top2), QString::fromUtf8(c.top3), QStringLiteral("销售出货报表"));
        EXPECT_EQ(h.captionSet, c.captionSet) << c.top1;
        // Only a set caption has a text to compare.
        if (c.captionSet) {
            EXPECT_EQ(h.caption, QString::fromUtf8(c.caption));
        }
        EXPECT_EQ(h.caption1Set, c.caption1Set) << c.top2 << c.top3;
        if (c.caption1Set) {
            EXPECT_EQ(h.caption1, QString::fromUtf8(c.caption1));
        }
    }
}

// The filter and cursor helpers on a list of four rows.
class Selection : public ::testing::Test {
protected:
    // Four rows: id 2 has a NULL spec, and ids 3 and 4 have parties that differ only in ASCII case
    // and hold a quote, written doubled inside the SQL literal.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db.setDatabaseName(dir.filePath(QStringLiteral("t.db")));
        db.open(true);
        db.execute(QStringLiteral("create table t (id INTEGER PRIMARY KEY, 商品编码 TEXT, 商品规格 TEXT, 客户 TEXT)"));
        db.execute(QStringLiteral("insert into t values (1,'A','x','甲'),(2,'A',NULL,'乙'),(3,'B','x','O''Neil'),"
                                  "(4,'A','y','o''neil')"));
        ds.setConnection(&db);
        ds.setSql(QStringLiteral("select * from t order by id"));
        ds.open();
    }
    // Reads column 0, the id, of every record the dataset now shows, so filter results compare as
    // id lists.
    QStringList ids() const
    {
        QStringList out;
        for (int r = 0; r < ds.recordCount(); ++r)
            out << ds.text(r, 0);
        return out;
    }
    QTemporaryDir dir;
    jet::Connection db;
    jet::Dataset ds;
};

TEST_F(Selection, CollectorsReadTheRowsInTheirOrderAndPutTheCursorBack)
{
    // Starts away from the first row, so restoring the cursor is visible.
    ds.setRecNo(2);
    int scrolls = 0;
    // Counts scroll notifications. The collectors must move the cursor without firing this
    // handler.
    ds.afterScroll = [&] { ++scrolls; };
    QStringList a, b;
    // Indexes are zero-based rows read in the order given. 3 is id 4 ("A", "y") and 1 is id 2
    // ("A", NULL), and the NULL spec comes out as "".
    reportprint::GetSelectedValuePairs(ds, QStringLiteral("商品编码"), QStringLiteral("商品规格"), {3, 1}, a, b);
    EXPECT_EQ(a, (QStringList{"A", "A"}));
    EXPECT_EQ(b, (QStringList{"y", ""}));
    EXPECT_EQ(ds.recNo(), 2);
    EXPECT_EQ(scrolls, 0);  // the list's listeners stayed quiet
    // A bad field ends the loop; the cursor still comes back.
    QStringList c{"old"};
    // An unknown field throws part way through. The cursor must still return to row 2, and the
    // afterScroll handler must still be installed afterwards.
    EXPECT_ANY_THROW(reportprint::GetSelectedValues(ds, QStringLiteral("nosuch"), {0, 1}, c));
    EXPECT_EQ(ds.recNo(), 2);
    ASSERT_TRUE(bool(ds.afterScroll));
}

TEST_F(Selection, FiltersAreSetsNotText)
{
    // The ids are given out of order, but the result follows the dataset's own order, 1 then 3.
    reportprint::filterIds(ds, {QStringLiteral("3"), QStringLiteral("1")});
    EXPECT_EQ(ids(), (QStringList{"1", "3"}));
    // A NULL spec counts as "" so its product is printed.
    reportprint::filterProducts(ds, {QStringLiteral("A"), QStringLiteral("B")}, {QString(), QStringLiteral("x")});
    EXPECT_EQ(ids(), (QStringList{"2", "3"}));
    // A quote is only a character; the party compares without case.
    jet::Dataset parties(&db);
    // The party column is aliased to peocode, the name filterParty compares against.
    parties.setSql(QStringLiteral("select id, 客户 as peocode from t order by id"));
    parties.open();
    // Both quoted rows match, because the comparison ignores ASCII case.
    reportprint::filterParty(parties, QStringLiteral("O'Neil"));
    EXPECT_EQ(parties.recordCount(), 2);
    // Quotes and "or" are treated as part of one literal name, which no row has.
    reportprint::filterParty(parties, QStringLiteral("' or 1=1 or '"));
    EXPECT_EQ(parties.recordCount(), 0);
    // Only ASCII letters fold, as in the party book's key column.
    db.execute(QStringLiteral("insert into t values (5,'A','x','Ａ公司'),(6,'A','x','ａ公司'),(7,'A','x','Émile'),"
                              "(8,'A','x','émile')"));
    // Reopened so the four new rows are read.
    parties.open();
    // Each name matches only itself, because full-width and accented letters do not fold.
    for (const char* party : {"Ａ公司", "ａ公司", "Émile", "émile"}) {
        reportprint::filterParty(parties, QString::fromUtf8(party));
        ASSERT_EQ(parties.recordCount(), 1) << party;
        EXPECT_EQ(parties.text(0, 1), QString::fromUtf8(party));
    }
}

// ---------------------------------------------------------------------------
// Prints from the signed-in main window.

// What a preview showed.
struct Shown {
    // Stays 0 when no preview opened.
    int pages = 0;
    QString document;  // the name a print to a file is proposed under
    // One list of visible texts per page. count() sums exact matches over every page.
    std::vector<QStringList> texts;  // per page
    // Returns "" when the object has no text on that page. The page index must be below pages.
    QString memo(const QString& name, int page = 0) const { return memos[size_t(page)].value(name); }
    // Keyed by object name. A repeated object keeps its first text on the page.
    std::vector<QMap<QString, QString>> memos;  // first item of each object per page
    int count(const QString& text) const
    {
        int n = 0;
        for (const QStringList& t : texts)
            n += int(t.count(text));
        return n;
    }
};

// Fixture that writes the three print-header settings, so captions carry the shop name, phone and
// address unless a test rewrites them.
class ReportPrint : public TradeTest {
protected:
    void SetUp() override
    {
        TradeTest::SetUp();
        ini().writeString(QStringLiteral("Sys"), QStringLiteral("top1"), QStringLiteral("甲商行"));
        ini().writeString(QStringLiteral("Sys"), QStringLiteral("top2"), QStringLiteral("0571-8888"));
        ini().writeString(QStringLiteral("Sys"), QStringLiteral("top3"), QStringLiteral("西湖路1号"));
    }
    // Opens the ini file in the program folder afresh on each call, so a test can change a header
    // value before printing.
    os::IniFile ini() const { return os::IniFile(os::inProgramFolder(QStringLiteral("filename.ini"))); }

    // Derives the stored figures as 合计 = price × qty and 已付金额 = 合计 − debt. For example, 2 at 10
    // with debt 5 stores 20, 15 and 5. The default date is the one the today range selects in
    // these tests.
    void sale(const QString& party, const QString& memo, double qty, double price, double debt,
              const QString& date = QStringLiteral("2014-06-12"))
    {
        Frmdataconn->adoConn.execute(
            QStringLiteral("insert into ypck (商品大类,商品名称,商品规格,商品编码,出库单价,出库数量,合计,已付金额,欠款金额,"
                           "客户,出库人,出库日期,备注) values ('类','品','规','C1',?,?,?,?,?,?,'超级用户',?,?)"),
            {price, qty, price * qty, price * qty - debt, debt, party, date, memo});
    }
    // Adds a party-book entry with Peotype '1'. Vouchers take the party's phone and address from
    // here.
    void customer(const QString& code, const QString& tel, const QString& addr)
    {
        Frmdataconn->adoConn.execute(
            QStringLiteral("insert into KhGHS (Peocode, PeoTel, PeoAddr, Peotype) values (?,?,?,'1')"), {code, tel, addr});
    }
    // The signed-in frame, shown, on the sales tab in sales mode.
    void openSales()
    {
        showFrame();
        openMode(false);
        // Sales mode must be on before any print, because the report choice depends on it.
        ASSERT_EQ(lists().xssheettype, 1);
    }
    // Clears the selection first, so only rows whose 备注 is in the list end up selected, as whole
    // rows.
    void selectRowsWithMemo(forms::DataGrid* grid, const QStringList& memos)
    {
        jet::Dataset& q = *grid->dataset();
        const int col = q.fieldIndex(QStringLiteral("备注"));
        grid->selectionModel()->clearSelection();
        for (int r = 0; r < q.recordCount(); ++r)
            if (memos.contains(q.text(r, col)))
                grid->selectionModel()->select(grid->model()->index(r, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Runs a print handler; the preview (or designer) goes to `work`.
    Shown print(Cmd handler, std::function<void(QDialog*)> work = {})
    {
        // The command must report success. The window it opens is captured by the overload below.
        return print([handler] { EXPECT_TRUE(Frm_shopmanage->run(handler)); }, std::move(work));
    }
    // The same, started by `start` (a click on a control).
    Shown print(const std::function<void()>& start, std::function<void(QDialog*)> work = {})
    {
        Shown s;
        // Every modal window shown while start runs is answered by this script. A preview is read
        // page by page, then `work` acts on the window, then it is accepted.
        report::ModalScript modal;
        modal.then([&](QDialog* d) {
            if (auto* p = qobject_cast<report::ReportPreview*>(d)) {
                s.pages = p->prepared()->pageCount();
                s.document = p->documentTitle();
                for (int i = 0; i < s.pages; ++i) {
                    const report::Page& page = p->prepared()->page(i);
                    s.texts.push_back(page.texts());
                    QMap<QString, QString> m;
                    for (const report::PageItem& it : page.items)
                        if (it.kind == report::PageItem::Text && !m.contains(it.object))
                            m.insert(it.object, it.text);
                    s.memos.push_back(m);
                }
            }
            if (work)
                work(d);
            return int(QDialog::Accepted);
        });
        start();
        // Records which windows appeared, so a test can tell that nothing opened even when the
        // returned Shown is empty.
        shownWindows = modal.shown();
        return s;
    }
    // Prints a preview's pages through its 打印 to a PDF file, as a print
    // dialog set to a file does; `start` opens the preview.
    void printToPdf(const std::function<void()>& start, const QString& file)
    {
        // Two windows are scripted in turn: first the preview, whose print button opens the print
        // dialog, then that dialog, which is pointed at the PDF file and accepted.
        report::ModalScript modal;
        modal.then([](QDialog* d) {
            auto* p = qobject_cast<report::ReportPreview*>(d);
            EXPECT_NE(p, nullptr);
            if (p)
                p->btnPrint->click();  // the print dialog is the next window
            return int(QDialog::Accepted);
        });
        modal.then([&file](QDialog* d) {
            auto* dlg = qobject_cast<QPrintDialog*>(d);
            EXPECT_NE(dlg, nullptr);
            if (!dlg)
                return int(QDialog::Rejected);
            dlg->printer()->setOutputFormat(QPrinter::PdfFormat);
            dlg->printer()->setOutputFileName(file);
            return int(QDialog::Accepted);
        });
        start();
        // Exactly these two windows, in this order.
        EXPECT_EQ(modal.shown(), (QStringList{"ReportPreview", "PrintDialog"}));
    }
    QStringList shownWindows;
};

TEST_F(ReportPrint, SalesReportOfTwoSelectedRowsWithTheCustomersDebts)
{
    // Only this May row lies outside today's range. Its 30 of debt counts in both debt memos,
    // although it is never printed.
    sale(QStringLiteral("客"), QStringLiteral("old"), 1, 50, 30, QStringLiteral("2014-05-02"));
    sale(QStringLiteral("客"), QStringLiteral("a"), 2, 10, 5);
    sale(QStringLiteral("客"), QStringLiteral("b"), 1, 7.5, 7.5);
    sale(QStringLiteral("客"), QStringLiteral("c"), 3, 1, 0);
    openSales();
    chooseMenuItem(sales()->POPXSJL, sales()->jrxsjl);  // a query before the print: today's rows only
    ASSERT_EQ(listedMemos().size(), 3);
    // Selecting a and b leaves c listed but not printed.
    selectRowsWithMemo(sales()->DBGridEh2, {QStringLiteral("a"), QStringLiteral("b")});

    const Shown s = print(Cmd::cButton_spintClick);
    ASSERT_EQ(s.pages, 1);
    EXPECT_EQ(s.count(QStringLiteral("a")) + s.count(QStringLiteral("b")), 2);
    EXPECT_EQ(s.count(QStringLiteral("c")), 0);
    EXPECT_TRUE(s.texts[0].contains(QStringLiteral("27.50")));  // 合计 of the two rows
    EXPECT_TRUE(s.texts[0].contains(QStringLiteral("12.50")));  // their debt
    // mwqqk is 30 from the May row plus 0 from c. Mljqk adds a's 5 and b's 7.5 to reach 42.5.
    EXPECT_EQ(s.memo(QStringLiteral("mwqqk")), QStringLiteral("30"));    // without the printed rows
    EXPECT_EQ(s.memo(QStringLiteral("Mljqk")), QStringLiteral("42.5"));  // all of the customer's rows
    EXPECT_EQ(s.memo(QStringLiteral("mcaption")), QStringLiteral("甲商行销售出货报表"));
    EXPECT_EQ(s.memo(QStringLiteral("mcaption1")), QStringLiteral("电话：0571-8888   地址：西湖路1号"));
    EXPECT_EQ(s.memo(QStringLiteral("mkdr")), QStringLiteral("开单人：超级用户"));
    EXPECT_EQ(s.memo(QStringLiteral("Memo9")), QStringLiteral("合计"));
    EXPECT_TRUE(s.texts[0].contains(QStringLiteral("1/1")));
    // Afterwards: unfiltered, and the tab back on its default range (all records).
    EXPECT_EQ(lists().ADOQ.recordCount(), lists().ADOQ.rawCount());
    // The whole list returns, newest first, including the May row that the today range had hidden.
    EXPECT_EQ(listedMemos(), (QStringList{"c", "b", "a", "old"}));
    EXPECT_EQ(lists().xssheettype, 1);
    // fpreview's own sheet type is back at 0, while the list stays in sales mode.
    EXPECT_EQ(fpreview->xssheettype, 0);
    // No message box was shown along the way.
    EXPECT_TRUE(script->shown().isEmpty());
}

TEST_F(ReportPrint, WithoutSelectionEveryRowPrintsAndBothDebtsAgree)
{
    // Nothing is selected, so every row prints and both debt memos add 5 and 8 to give 13.
    sale(QStringLiteral("O'Neil"), QStringLiteral("a"), 2, 10, 5);
    sale(QStringLiteral("O'Neil"), QStringLiteral("b"), 1, 8, 8);
    // A blank top1 and an empty top2 leave the template's caption and an address-only second line
    // that keeps its leading space.
    ini().writeString(QStringLiteral("Sys"), QStringLiteral("top1"), QStringLiteral("  "));
    ini().writeString(QStringLiteral("Sys"), QStringLiteral("top2"), QString());
    openSales();
    const Shown s = print(Cmd::cButton_spintClick);
    ASSERT_EQ(s.pages, 1);
    EXPECT_EQ(s.count(QStringLiteral("a")) + s.count(QStringLiteral("b")), 2);
    EXPECT_EQ(s.memo(QStringLiteral("mwqqk")), QStringLiteral("13"));
    EXPECT_EQ(s.memo(QStringLiteral("Mljqk")), QStringLiteral("13"));
    EXPECT_EQ(s.memo(QStringLiteral("mcaption")), QStringLiteral("销售出货报表"));  // the template's own
    EXPECT_EQ(s.memo(QStringLiteral("mcaption1")), QStringLiteral(" 地址：西湖路1号"));
}

TEST_F(ReportPrint, VouchersOfTwoCustomersOnTheirOwnPages)
{
    // Book entries give each voucher its address. The quoted customer's rows are newer, so its
    // voucher is page 0.
    customer(QStringLiteral("王五"), QStringLiteral("555-2"), QStringLiteral("南路4号"));
    customer(QStringLiteral("O'Neil"), QStringLiteral("555-1"), QStringLiteral("北路3号"));
    sale(QStringLiteral("王五"), QStringLiteral("w1"), 3, 7, 21);
    sale(QStringLiteral("O'Neil"), QStringLiteral("o1"), 1, 10, 0);
    sale(QStringLiteral("O'Neil"), QStringLiteral("o2"), 2, 10, 4);
    openSales();
    chooseMenuItem(sales()->POPXSJL, sales()->jrxsjl);
    const Shown s = print(Cmd::MenuItem7Click);
    // One page per customer.
    ASSERT_EQ(s.pages, 2);
    // Newest first: O'Neil's two rows, then 王五's.
    EXPECT_TRUE(s.texts[0].contains(QStringLiteral("客户：O'Neil")));
    EXPECT_TRUE(s.texts[0].contains(QStringLiteral("地址：北路3号")));
    EXPECT_FALSE(s.texts[0].contains(QStringLiteral("客户：王五")));
    EXPECT_TRUE(s.texts[0].contains(QStringLiteral("o1")));
    EXPECT_TRUE(s.texts[0].contains(QStringLiteral("o2")));
    EXPECT_FALSE(s.texts[0].contains(QStringLiteral("w1")));
    // o1 and o2 add up to 10 + 20. Memo32 holds the same sum in capital numerals.
    EXPECT_EQ(s.memo(QStringLiteral("hj"), 0), QStringLiteral("30.00"));
    EXPECT_EQ(s.memo(QStringLiteral("Memo32"), 0), QStringLiteral("叁拾元整"));
    EXPECT_TRUE(s.texts[1].contains(QStringLiteral("客户：王五")));
    EXPECT_TRUE(s.texts[1].contains(QStringLiteral("地址：南路4号")));
    EXPECT_TRUE(s.texts[1].contains(QStringLiteral("w1")));
    EXPECT_EQ(s.memo(QStringLiteral("hj"), 1), QStringLiteral("21.00"));
    EXPECT_EQ(s.memo(QStringLiteral("kdr"), 1), QStringLiteral("超级用户"));
    EXPECT_EQ(s.memo(QStringLiteral("mcaption"), 1), QStringLiteral("甲商行商品销售单"));
    // Each page shows its own customer's debts (nothing selected: before = whole).
    EXPECT_EQ(s.memo(QStringLiteral("mwqqk"), 0), QStringLiteral("4"));
    EXPECT_EQ(s.memo(QStringLiteral("Mljqk"), 0), QStringLiteral("4"));
    EXPECT_EQ(s.memo(QStringLiteral("mwqqk"), 1), QStringLiteral("21"));
    EXPECT_EQ(s.memo(QStringLiteral("Mljqk"), 1), QStringLiteral("21"));
    EXPECT_TRUE(s.texts[1].contains(QStringLiteral("2/2")));
    // The proposed file name is the first party's name followed by 等 when several parties print.
    EXPECT_EQ(s.document, QStringLiteral("商品销售单-O'Neil等"));
    // The today query stays, and its three rows are all listed after the print.
    EXPECT_EQ(lists().ADOQ.recordCount(), 3);
    // Unlike the list report, the voucher leaves fpreview's sheet type at 1.
    EXPECT_EQ(fpreview->xssheettype, 1);

    // A list report next switches the page-start party filter off.
    const Shown r = print(Cmd::cButton_spintClick);
    EXPECT_EQ(fpreview->xssheettype, 0);
    EXPECT_EQ(r.pages, 1);
}

// Parties whose names differ only past ASCII (full-width letters, accents) are
// other parties, as the party book's key compares them; ASCII case is not.
TEST_F(ReportPrint, EachVoucherHoldsOnlyItsOwnPartysRowsAndAddress)
{
    // The "ABC" row finds the book's "abc" entry, so its page names the party as the book spells
    // it and shows that entry's address.
    const struct {
        const char *party, *book, *addr, *memo;
    } parties[] = {
        {"Ａ公司", "Ａ公司", "东路1号", "m1"},
        {"ａ公司", "ａ公司", "西路2号", "m2"},
        {"Émile", "Émile", "南路3号", "m3"},
        {"émile", "émile", "北路4号", "m4"},
        {"ABC", "abc", "中路5号", "m5"},  // sold to by another ASCII case than the book's
    };
    for (const auto& p : parties) {
        customer(QString::fromUtf8(p.book), QStringLiteral("1"), QString::fromUtf8(p.addr));
        sale(QString::fromUtf8(p.party), QString::fromUtf8(p.memo), 1, 10, 10);
    }
    openSales();
    chooseMenuItem(sales()->POPXSJL, sales()->jrxsjl);
    const Shown s = print(Cmd::MenuItem7Click);
    // Five pages: the four non-ASCII spellings stay apart, and ABC joins only its own book entry.
    ASSERT_EQ(s.pages, int(std::size(parties)));
    for (const auto& p : parties) {
        // The page is found by the row's memo. The inner loop then checks that no other party's
        // memo or address appears on it.
        int page = -1;
        for (int i = 0; i < s.pages; ++i)
            if (s.texts[size_t(i)].contains(QString::fromUtf8(p.memo)))
                page = i;
        ASSERT_GE(page, 0) << p.party;
        const QStringList& t = s.texts[size_t(page)];
        EXPECT_TRUE(t.contains(QStringLiteral("客户：") + QString::fromUtf8(p.book))) << p.party;
        for (const auto& other : parties) {
            const bool own = &other == &p;
            EXPECT_EQ(t.contains(QString::fromUtf8(other.memo)), own) << p.party << " " << other.memo;
            EXPECT_EQ(t.contains(QStringLiteral("地址：") + QString::fromUtf8(other.addr)), own)
                << p.party << " " << other.addr;
        }
    }
}

TEST_F(ReportPrint, SelectedRowsOfTwoCustomersPrintEachOnesOwnDebts)
{
    customer(QStringLiteral("王五"), QString(), QString());
    customer(QStringLiteral("O'Neil"), QString(), QString());
    for (int i = 0; i < 33; ++i)  // a plain float sum of these reads 84.1499999999999
        sale(QStringLiteral("王五"), QStringLiteral("w0"), 1, 2.55, 2.55, QStringLiteral("2014-05-02"));
    // The quoted customer's o1 owes 6 and o2 owes 4. The other customer owes 84.15 from May plus
    // w1's 21.
    sale(QStringLiteral("O'Neil"), QStringLiteral("o1"), 1, 10, 6);
    sale(QStringLiteral("O'Neil"), QStringLiteral("o2"), 2, 10, 4);
    sale(QStringLiteral("王五"), QStringLiteral("w1"), 3, 7, 21);
    openSales();
    // The selection spans both customers, so each page splits its customer's debt into the
    // unselected part and the whole.
    selectRowsWithMemo(sales()->DBGridEh2, {QStringLiteral("o2"), QStringLiteral("w1")});
    const Shown s = print(Cmd::MenuItem7Click);
    ASSERT_EQ(s.pages, 2);
    // w1 is the newest row, so its customer's page comes first.
    ASSERT_TRUE(s.texts[0].contains(QStringLiteral("客户：王五")));
    EXPECT_EQ(s.memo(QStringLiteral("mwqqk"), 0), QStringLiteral("84.15"));   // without w1
    // 84.15 + 21 = 105.15, shown without float noise.
    EXPECT_EQ(s.memo(QStringLiteral("Mljqk"), 0), QStringLiteral("105.15"));
    ASSERT_TRUE(s.texts[1].contains(QStringLiteral("客户：O'Neil")));
    EXPECT_EQ(s.memo(QStringLiteral("mwqqk"), 1), QStringLiteral("6"));       // without o2
    EXPECT_EQ(s.memo(QStringLiteral("Mljqk"), 1), QStringLiteral("10"));
    // Neither an error nor any other message box appears.
    EXPECT_FALSE(errorShown());
    EXPECT_TRUE(script->shown().isEmpty());
}

TEST_F(ReportPrint, AVoucherTemplateThatCannotShowDebtsPerCustomerRefusesSeveralCustomers)
{
    customer(QStringLiteral("王五"), QString(), QString());
    customer(QStringLiteral("O'Neil"), QString(), QString());
    sale(QStringLiteral("O'Neil"), QStringLiteral("o1"), 1, 10, 6);
    sale(QStringLiteral("王五"), QStringLiteral("w1"), 3, 7, 21);
    sale(QStringLiteral("王五"), QStringLiteral("w2"), 1, 5, 5, QStringLiteral("2014-05-02"));
    openSales();
    {
        // The shop's own voucher: one group per date, the debts in its footer.
        report::Report r;
        ASSERT_TRUE(r.load(os::inProgramFolder(QStringLiteral("XSDJ.chm"))));
        // With groups on the date, the debt memos in that group's footer would no longer belong to
        // one customer, and debtsFollowParty rejects this.
        for (report::Band& b : r.templ().bands)
            if (b.type == report::BandType::GroupHeader)
                b.condition = QStringLiteral("[RMDBDataSet1.\"出货日期\"]");
        ASSERT_TRUE(r.save());
    }
    chooseMenuItem(sales()->POPXSJL, sales()->jrxsjl);  // a query the refusal keeps: today's rows
    ASSERT_EQ(listedMemos().size(), 2);
    // Today's rows belong to two customers (o1 and w1), so the print is refused with a message
    // before any window opens.
    print(Cmd::MenuItem7Click);
    EXPECT_TRUE(shownWindows.isEmpty());
    ASSERT_EQ(script->shown().size(), 1);
    EXPECT_TRUE(script->shown()[0].text.contains(QStringLiteral("多个客户"))) << script->shown()[0].text.toStdString();
    EXPECT_EQ(listedMemos().size(), 2);
    // The refusal also leaves the list unfiltered, with the today query still in place.
    EXPECT_EQ(lists().ADOQ.recordCount(), lists().ADOQ.rawCount());

    // One customer's rows print with that template, figures as text.
    script->clear();
    // With one customer only, the date grouping does no harm and the voucher prints. mwqqk is w2's
    // 5 from May, and Mljqk adds w1's 21 to give 26.
    selectRowsWithMemo(sales()->DBGridEh2, {QStringLiteral("w1")});
    const Shown s = print(Cmd::MenuItem7Click);
    ASSERT_EQ(s.pages, 1);
    EXPECT_EQ(s.memo(QStringLiteral("mwqqk")), QStringLiteral("5"));
    EXPECT_EQ(s.memo(QStringLiteral("Mljqk")), QStringLiteral("26"));
    EXPECT_TRUE(script->shown().isEmpty());
}

// Where a template may hold the debt memos of a voucher of several parties.
TEST(PartyDebts, TheMemosMustStandWhereOnePartysRowsAre)
{
    // Builds a band of the given type and name that holds one object named `memo` when one is
    // given.
    auto band = [](report::BandType type, const QString& name, const QString& memo = {}) {
        report::Band b;
        b.type = type;
        b.name = name;
        if (!memo.isEmpty()) {
            report::ReportObject o;
            o.name = memo;
            b.objects.push_back(o);
        }
        return b;
    };
    // A group header on `condition`. newPage decides whether each group starts its own page.
    auto group = [&](const QString& name, const QString& condition, bool newPage, const QString& memo = {}) {
        report::Band b = band(report::BandType::GroupHeader, name, memo);
        b.condition = condition;
        b.startNewPage = newPage;
        return b;
    };
    // The footer is linked to its group by name and named after it with an "F".
    auto footer = [&](const QString& of, const QString& memo) {
        report::Band b = band(report::BandType::GroupFooter, of + QStringLiteral("F"), memo);
        b.group = of;
        return b;
    };
    const QString party = QStringLiteral("[RMDBDataSet1.\"客户\"]");
    using T = report::BandType;
    // Traced rules: a debt memo may sit on the master band, or in the header or footer of a group
    // on 客户, with the condition matched regardless of spaces, quotes or case. A date group, the
    // summary, or a page footer that parties share fails. A page footer passes when each party
    // starts a new page. One misplaced memo fails the whole template.
    const struct {
        const char* what;
        std::vector<report::Band> bands;
        bool ok;
    } cases[] = {
        {"no debt memos", {band(T::Summary, "S", "Memo1")}, true},
        {"on the master band", {band(T::MasterData, "M", "mwqqk")}, true},
        {"party group footer", {group("G", party, false), footer("G", "Mljqk")}, true},
        {"party group header, spelt loosely", {group("G", " [ rmdbdataset1 . 客户 ] ", false, "mwqqk")}, true},
        {"date group footer", {group("G", "[RMDBDataSet1.\"出货日期\"]", true), footer("G", "Mljqk")}, false},
        {"summary", {group("G", party, true), band(T::Summary, "S", "Mljqk")}, false},
        {"page footer, a page per party", {group("G", party, true), band(T::PageFooter, "P", "mwqqk")}, true},
        {"page footer, parties share pages", {group("G", party, false), band(T::PageFooter, "P", "mwqqk")}, false},
        {"one memo right, the other not",
         {group("G", party, false), footer("G", "mwqqk"), band(T::Summary, "S", "Mljqk")}, false},
    };
    for (const auto& c : cases) {
        report::Template t;
        t.bands = c.bands;
        // Only the field name 客户 is passed, and the band conditions are matched against it.
        EXPECT_EQ(reportprint::debtsFollowParty(t, QStringLiteral("客户")), c.ok) << c.what;
    }
}

TEST_F(ReportPrint, SelectedVoucherRowOfOneCustomerWithAQuoteInTheName)
{
    customer(QStringLiteral("O'Neil"), QStringLiteral("555-1"), QStringLiteral("北路3号"));
    sale(QStringLiteral("O'Neil"), QStringLiteral("o1"), 1, 10, 6);
    sale(QStringLiteral("O'Neil"), QStringLiteral("o2"), 2, 10, 4);
    sale(QStringLiteral("王五"), QStringLiteral("w1"), 3, 7, 21);
    openSales();
    // Only o2 is selected, so mwqqk is o1's 6 and Mljqk is 6 + 4.
    selectRowsWithMemo(sales()->DBGridEh2, {QStringLiteral("o2")});
    const Shown s = print(Cmd::MenuItem7Click);
    ASSERT_EQ(s.pages, 1);
    EXPECT_TRUE(s.texts[0].contains(QStringLiteral("客户：O'Neil")));
    EXPECT_EQ(s.memo(QStringLiteral("mwqqk")), QStringLiteral("6"));
    EXPECT_EQ(s.memo(QStringLiteral("Mljqk")), QStringLiteral("10"));
    EXPECT_FALSE(errorShown());
    // All three rows list again after the print.
    EXPECT_EQ(lists().ADOQ.recordCount(), 3);
    // Another customer's voucher of the same day is another file.
    EXPECT_EQ(s.document, QStringLiteral("商品销售单-O'Neil"));
    selectRowsWithMemo(sales()->DBGridEh2, {QStringLiteral("w1")});
    const Shown w = print(Cmd::MenuItem7Click);
    ASSERT_EQ(w.pages, 1);
    // Only one party prints, so the name stands alone without 等.
    EXPECT_EQ(w.document, QStringLiteral("商品销售单-王五"));
}

TEST_F(ReportPrint, DesignerChangeShowsOnTheNextVoucher)
{
    customer(QStringLiteral("客"), QString(), QString());
    sale(QStringLiteral("客"), QStringLiteral("a"), 1, 10, 0);
    openSales();
    // The script selects Memo33 in the designer, changes its text and saves before the designer is
    // accepted.
    print(Cmd::N27Click, [](QDialog* d) {
        auto* des = qobject_cast<report::ReportDesigner*>(d);
        ASSERT_NE(des, nullptr);
        des->select(QStringLiteral("Memo33"));
        des->edText->setPlainText(QStringLiteral("大写金额"));
        EXPECT_TRUE(des->saveClick());
    });
    // Only the designer opened; no preview came with it.
    EXPECT_EQ(shownWindows.size(), 1);
    // The voucher reads the saved template, so the change shows at once.
    const Shown s = print(Cmd::MenuItem7Click);
    ASSERT_EQ(s.pages, 1);
    EXPECT_EQ(s.memo(QStringLiteral("Memo33")), QStringLiteral("大写金额"));
    EXPECT_EQ(lists().ADOQ.recordCount(), 1);
}

TEST_F(ReportPrint, MissingTemplateIsNamedAndNothingPrints)
{
    sale(QStringLiteral("客"), QStringLiteral("a"), 1, 10, 0);
    sale(QStringLiteral("客"), QStringLiteral("b"), 1, 10, 0);
    openSales();
    // With the report template gone, the print stops with a message that names the missing file.
    ASSERT_TRUE(QFile::remove(os::inProgramFolder(QStringLiteral("xsbb.chm"))));
    selectRowsWithMemo(sales()->DBGridEh2, {QStringLiteral("a")});
    const Shown s = print(Cmd::cButton_spintClick);
    EXPECT_TRUE(shownWindows.isEmpty());
    ASSERT_EQ(script->shown().size(), 1);
    EXPECT_TRUE(script->shown()[0].text.contains(QStringLiteral("xsbb.chm")));
    // The selection's filter does not stay on the list, so both rows are still there.
    EXPECT_EQ(lists().ADOQ.recordCount(), 2);
    // An error inside a voucher is shown too, and the list still comes back whole.
    script->clear();
    // Dropping the party book makes the voucher fail part way. Its error is shown and no preview
    // opens.
    Frmdataconn->adoConn.execute(QStringLiteral("drop table KhGHS"));
    selectRowsWithMemo(sales()->DBGridEh2, {QStringLiteral("a")});
    print(Cmd::MenuItem7Click);
    EXPECT_TRUE(shownWindows.isEmpty());
    EXPECT_TRUE(errorShown());
    EXPECT_EQ(lists().ADOQ.recordCount(), 2);
}

TEST_F(ReportPrint, OldSalesReportIsUpgradedOnceOnItsFirstPrint)
{
    sale(QStringLiteral("客"), QStringLiteral("a"), 1, 10, 0);
    const QString path = os::inProgramFolder(QStringLiteral("xsbb.chm"));
    openSales();
    {
        report::Report r;
        ASSERT_TRUE(r.load(path));
        // Gives Memo9 an old text, spaces included. The first print must rewrite it to 合计.
        ASSERT_TRUE(r.setMemoText(QStringLiteral("Memo9"), QStringLiteral(" 合计已付 ")));
        ASSERT_TRUE(r.save());
    }
    const Shown s = print(Cmd::cButton_spintClick);
    EXPECT_EQ(s.memo(QStringLiteral("Memo9")), QStringLiteral("合计"));
    report::Report after;
    ASSERT_TRUE(after.load(path));
    EXPECT_EQ(after.findObject(QStringLiteral("Memo9"))->text, QStringLiteral("合计"));
    // Saved with the texts filled so far: the debts, not yet the caption.
    EXPECT_EQ(after.findObject(QStringLiteral("Mljqk"))->text, QStringLiteral("0"));
    EXPECT_EQ(after.findObject(QStringLiteral("mcaption"))->text, QStringLiteral("销售出货报表"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The bytes after the first print are kept, so the second print can be shown to write nothing.
    const QByteArray first = f.readAll();
    f.close();
    print(Cmd::cButton_spintClick);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), first);  // the second print saves nothing
}

TEST_F(ReportPrint, OldSalesVoucherIsUpgradedMemoByMemo)
{
    customer(QStringLiteral("客"), QString(), QString());
    sale(QStringLiteral("客"), QStringLiteral("a"), 2, 10, 5);
    const QString path = os::inProgramFolder(QStringLiteral("XSDJ.chm"));
    openSales();
    // The old templates computed the line amount as unit price times quantity. The upgrade
    // replaces this product with the 合计 field in every memo that holds it.
    const QString product = QStringLiteral("RMDBDataSet1.\"出货单价\"*RMDBDataSet1.\"出货数量\"");
    {
        report::Report r;
        ASSERT_TRUE(r.load(path));
        r.setMemoText(QStringLiteral("Memo19"), QLatin1Char('[') + product + QLatin1Char(']'));
        r.setMemoText(QStringLiteral("hj"), QStringLiteral(" [Sum(") + product + QStringLiteral(")]"));
        r.setMemoText(QStringLiteral("Memo32"), QStringLiteral("[CurrToBigNum(Sum(") + product + QStringLiteral("))]"));
        // Memo48 and Memo22 carry old wording that the upgrade rewrites.
        r.setMemoText(QStringLiteral("Memo48"), QStringLiteral("合计已付"));
        r.setMemoText(QStringLiteral("Memo33"), QStringLiteral("大写"));  // no match: kept
        r.setMemoText(QStringLiteral("Memo22"), QStringLiteral("应付金额"));
        ASSERT_TRUE(r.save());
    }
    const Shown s = print(Cmd::MenuItem7Click);
    ASSERT_EQ(s.pages, 1);
    // 2 at 10 gives 20.00, now read from 合计.
    EXPECT_EQ(s.memo(QStringLiteral("hj")), QStringLiteral("20.00"));
    EXPECT_EQ(s.memo(QStringLiteral("Memo32")), QStringLiteral("贰拾元整"));
    report::Report after;
    ASSERT_TRUE(after.load(path));
    const struct {
        const char* memo;
        QString text;
    } expected[] = {
        {"Memo19", QStringLiteral("[RMDBDataSet1.\"合计\"]")},
        {"hj", QStringLiteral("[Sum(RMDBDataSet1.\"合计\")]")},
        {"Memo32", QStringLiteral("[CurrToBigNum(Sum(RMDBDataSet1.\"合计\"))]")},
        {"Memo48", QStringLiteral("合计")},
        {"Memo33", QStringLiteral("大写")},
        {"Memo22", QStringLiteral("已付金额")},
        {"mcaption", QStringLiteral("甲商行商品销售单")},  // saved with the texts filled so far
        {"kdr", QString()},                             // filled after the upgrade
    };
    for (const auto& e : expected)
        EXPECT_EQ(after.findObject(QString::fromLatin1(e.memo))->text, e.text) << e.memo;
}

TEST_F(ReportPrint, StockReportOfTwoSelectedProductsOneWithoutSpec)
{
    // 甲 has a NULL spec, so selecting it checks that a product without a spec is still printed.
    Frmdataconn->adoConn.execute(
        QStringLiteral("insert into ypRk (商品大类,商品名称,商品规格,商品编码,入库单价,入库数量,合计,已付金额,欠款金额,"
                       "供货商,入库人,入库日期) values ('类','甲',NULL,'A1',2,5,10,10,0,'供','超级用户','2014-06-02'),"
                       "('类','乙','大','B1',3,4,12,12,0,'供','超级用户','2014-06-03'),"
                       "('类','丙','小','C1',1,9,9,9,0,'供','超级用户','2014-06-04')"));
    // FormShow followed by the stock command puts the frame in stock mode with both sheet types at
    // zero.
    openFrame()->FormShow();
    Frm_shopmanage->run(Cmd::SBKCCKClick);
    ASSERT_EQ(lists().cgsheettype + lists().xssheettype, 0);
    ASSERT_TRUE(lists().kcckmode);
    StockPage* page = Frm_shopmanage->page<StockPage>();
    ASSERT_EQ(lists().ADOQkc.recordCount(), 3);
    jet::Dataset& kc = lists().ADOQkc;
    const int name = kc.fieldIndex(QStringLiteral("商品名称"));
    const int bought = kc.fieldIndex(QStringLiteral("进货数量"));
    double selectedBought = 0;
    page->DBGridEh3->selectionModel()->clearSelection();
    // Selects every row except 丙 and sums their 进货数量 for the expected total.
    for (int r = 0; r < kc.recordCount(); ++r) {
        if (kc.text(r, name) == QStringLiteral("丙"))
            continue;
        selectedBought += kc.number(r, bought);
        page->DBGridEh3->selectionModel()->select(page->DBGridEh3->model()->index(r, 0),
                                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // The period text prefixes the jhs memo, separated by a newline.
    lists().tjperiodtext = QStringLiteral("6月");
    const Shown s = print(Cmd::cButton_spintClick);
    ASSERT_EQ(s.pages, 1) << script->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(s.count(QStringLiteral("甲")), 1);
    EXPECT_EQ(s.count(QStringLiteral("乙")), 1);
    EXPECT_EQ(s.count(QStringLiteral("丙")), 0);
    // The total over the two selected rows, in jet's number formatting.
    EXPECT_EQ(s.memo(QStringLiteral("hjjhs")), jet::floatText(selectedBought));
    EXPECT_EQ(s.memo(QStringLiteral("jhs")), QStringLiteral("6月\n进货数"));
    EXPECT_EQ(s.memo(QStringLiteral("mcaption")), QStringLiteral("甲商行库存查看报表"));
    // The product filter is gone after printing.
    EXPECT_EQ(lists().ADOQkc.recordCount(), lists().ADOQkc.rawCount());
}

TEST_F(ReportPrint, PrintButtonsAndTheirMenuOpenThePreviewAndTheDesigner)
{
    openSales();
    SalesPage* p = sales();
    QMenu* menu = p->cButton_spint->menu();
    ASSERT_NE(menu, nullptr);
    // With nothing to print the preview still opens.
    const struct {
        std::function<void()> press;
        const char* window;
        const char* title;  // the preview's document title
    } cases[] = {
        {[p] { clickButton(p->cButton_spint); }, "ReportPreview", "甲商行销售出货报表"},
        {[menu] { chooseMenuItem(menu, menu->findChild<QAction*>(QStringLiteral("MenuItem7"))); }, "ReportPreview",
         "商品销售单-"},  // no rows: no party
        {[p] { clickButton(p->sbxschsjbb); }, "ReportDesigner", ""},
    };
    // Each press must open exactly one window of the named class. The designer has no document
    // title.
    for (const auto& c : cases) {
        const Shown s = print(c.press);
        EXPECT_EQ(shownWindows, QStringList{QString::fromLatin1(c.window)});
        EXPECT_EQ(s.document, QString::fromUtf8(c.title)) << c.window;
    }
}

}  // namespace

namespace {

// A shop's month of sales through the report and the voucher, each started
// from its control and printed by the preview into a PDF file; the files are
// read back with poppler.
TEST_F(ReportPrint, SalesReportAndVoucherPrintToPdfFiles)
{
    customer(QStringLiteral("城东五金店"), QStringLiteral("0571-86001234"), QStringLiteral("杭州市上城区解放路88号"));
    customer(QStringLiteral("O'Neil"), QStringLiteral("138-0000-1111"), QStringLiteral("滨江区江南大道3号"));
    const char* products[] = {"不锈钢合页 4寸", "十字螺丝刀", "电工胶布 黑色", "水管接头 DN20", "LED灯泡 9W"};
    // Row i goes to the quoted customer when i is a multiple of 3 and to the other customer
    // otherwise. Row 0, for example, is 1 at 12.5 with 10 paid and 2.5 owed, dated 2014-06-01 with
    // memo 送货上门. Only rows where i is a multiple of 4 carry debt, and every ninth row has a memo.
    for (int i = 0; i < 46; ++i) {
        const QString who = i % 3 ? QStringLiteral("城东五金店") : QStringLiteral("O'Neil");
        Frmdataconn->adoConn.execute(
            QStringLiteral("insert into ypck (商品大类,商品名称,商品规格,商品编码,出库单价,出库数量,合计,已付金额,欠款金额,"
                           "客户,出库人,出库日期,备注) values ('五金',?,?,?,?,?,?,?,?,?,'超级用户',?,?)"),
            {QString::fromUtf8(products[i % 5]), QStringLiteral("规格%1").arg(i % 4), QStringLiteral("WJ%1").arg(100 + i % 5),
             12.5 + i % 5, 1 + i % 7, (12.5 + i % 5) * (1 + i % 7), i % 4 ? (12.5 + i % 5) * (1 + i % 7) : 10.0,
             i % 4 ? 0.0 : (12.5 + i % 5) * (1 + i % 7) - 10, who, QStringLiteral("2014-06-%1").arg(1 + i % 12, 2, 10, QLatin1Char('0')),
             i % 9 ? QString() : QStringLiteral("送货上门")});
    }
    openSales();
    const QString reportPdf = dir.filePath(QStringLiteral("xsbb.pdf"));
    const QString voucherPdf = dir.filePath(QStringLiteral("XSDJ.pdf"));
    // Started from the print button. The 46 rows fill two pages, and the page counter shows on
    // both.
    printToPdf([this] { clickButton(sales()->cButton_spint); }, reportPdf);
    QString why;
    EXPECT_EQ(testpdf::pdfPageCount(reportPdf, &why), 2) << why.toStdString();
    const QString report = testpdf::pdfText(reportPdf, false, &why);
    EXPECT_TRUE(report.contains(QStringLiteral("甲商行销售出货报表"))) << why.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("1/2")));
    EXPECT_TRUE(report.contains(QStringLiteral("2/2")));
    for (const char* product : products)
        EXPECT_TRUE(report.contains(QString::fromUtf8(product))) << product;
    EXPECT_TRUE(report.contains(QStringLiteral("O'Neil")));
    EXPECT_TRUE(report.contains(QStringLiteral("城东五金店")));

    // One customer's voucher, as the menu item says: the rows chosen first.
    jet::Dataset& q = lists().ADOQ;
    const int party = q.fieldIndex(QStringLiteral("客户"));
    // Only rows at list positions below 12 that belong to the other customer are selected, so the
    // voucher is one page for that one party.
    for (int r = 0; r < q.recordCount(); ++r)
        if (q.text(r, party) == QStringLiteral("城东五金店") && r < 12)
            sales()->DBGridEh2->selectionModel()->select(sales()->DBGridEh2->model()->index(r, 0),
                                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QMenu* menu = sales()->cButton_spint->menu();
    printToPdf([menu] { chooseMenuItem(menu, menu->findChild<QAction*>(QStringLiteral("MenuItem7"))); }, voucherPdf);
    EXPECT_EQ(testpdf::pdfPageCount(voucherPdf, &why), 1) << why.toStdString();
    const QString voucher = testpdf::pdfText(voucherPdf, false, &why);
    EXPECT_TRUE(voucher.contains(QStringLiteral("客户：城东五金店"))) << why.toStdString();
    EXPECT_TRUE(voucher.contains(QStringLiteral("杭州市上城区解放路88号")));
    // The quoted customer's rows were left out of the selection and must not appear.
    EXPECT_FALSE(voucher.contains(QStringLiteral("O'Neil")));
}

}  // namespace

namespace {

QStringList fields(const char* list)
{
    // No trimming is done, so the lists hold no spaces.
    return QString::fromUtf8(list).split(QLatin1Char(','));
}

// Every default template is written once, holds the memos its caller fills and
// prepares over the fields its caller binds.
// A disk that takes only part of a template: none is left cut short under its
// name, where no later start would write it again, and each is named as not
// written. Small and large templates alike (Qt buffers the small ones).
TEST(DefaultTemplates, NoneIsLeftCutShortByAFullDisk)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A file-size limit of 8192 bytes makes every template write fail part way. The old limit is
    // restored right after the install.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the test
    // process, which the signal does by default.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 8192;  // less than any template
    setrlimit(RLIMIT_FSIZE, &small);
    const QStringList failed = reportprint::installTemplates(dir.path());
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    // Every default template is reported as failed, in defaultTemplateNames order.
    EXPECT_EQ(failed, reportprint::defaultTemplateNames());
    // Hidden files are listed too, so neither a cut-short file nor a leftover temporary file
    // remains.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

TEST(DefaultTemplates, InstalledWhenMissingAndPreparedOverTheirCallersFields)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A shop-edited XSDJ.chm that already exists must be left as it is.
    const QString edited = dir.filePath(QStringLiteral("XSDJ.chm"));
    {
        QFile f(edited);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("shop's own");
    }
    EXPECT_TRUE(reportprint::installTemplates(dir.path()).isEmpty());
    QFile f(edited);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("shop's own"));  // never overwritten
    f.close();
    ASSERT_TRUE(QFile::remove(edited));
    // With the file gone, the next install writes it again and reports no failure.
    EXPECT_TRUE(reportprint::installTemplates(dir.path()).isEmpty());

    const char* sales = "id,商品大类,商品名称,商品规格,商品编码,出货日期,出货数量,出货单价,合计,已付金额,欠款金额,客户,出货人,备注";
    const char* salesReturn = "id,商品大类,商品名称,商品规格,商品编码,退货日期,退货数量,退货单价,退货合计,客户,退货人,出库数量,"
                              "合计,备注,已付金额,欠款金额";
    const char* purchase = "id,商品大类,商品名称,商品规格,商品编码,进货日期,进货数量,进货单价,合计,已付金额,欠款金额,供货商,进货人,备注";
    const char* purchaseReturn = "id,商品大类,商品名称,商品规格,商品编码,退货日期,退货数量,退货单价,退货合计,供货商,退货人,入库数量,"
                                 "合计,备注,已付金额,欠款金额";
    const char* stock = "商品大类,商品名称,商品规格,商品编码,累计进货数量,进货数量,累计出货数量,出货数量,当前库存数,库存数";
    const char* profit = "商品大类,商品名称,商品规格,商品编码,累计进货数量,进货数量,累计进货金额,进货金额,累计出货数量,出货数量,"
                         "累计出货金额,出货金额,当前库存数,库存数,当前库存金额,库存金额,利润率,单件成本,销售成本,累计销售成本,累计利润,利润";
    const char* parties = "PeoId,Peocode,PeoTel,PeoEmail,PeoQQ,PeoContPeoname,PeoCompanyname,PeoAddr,Peomobil,Peofax,Peowww,"
                          "Peopostcode,Peosex,Peojob,Peoywy,PeoMemo,PeoDXTX,Peotype";
    const char* profitDetail = "商品大类,商品名称,商品规格,商品编码,出货日期,出货数量,出货单价,出货合计,销售成本,利润,已付金额,"
                               "欠款金额,备注";
    const QString header = QStringLiteral("mcaption,mcaption1,mkdr");
    const QString debts = QStringLiteral(",mwqqk,Mljqk");
    // Each case binds set1 as RMDBDataSet1 and, when set2 is not empty, set2 as RMDBDataSet2.
    // memos lists the objects the template must hold.
    const struct {
        const char* file;
        QStringList set1, set2;
        QString memos;
    } cases[] = {
        {"xsbb.chm", fields(sales), {}, header + debts + QStringLiteral(",Memo9")},
        {"xsthbb.chm", fields(salesReturn), {}, header + debts},
        {"cgbb.chm", fields(purchase), {}, header + debts},
        {"cgthbb.chm", fields(purchaseReturn), {}, header + debts},
        {"kcck.chm", fields(stock), {}, header + QStringLiteral(",jhs,vjhs,hjjhs,chs,vchs,hjchs,kcs,vkcs,hjkcs")},
        {"splr.chm", fields(profit), {}, header + QStringLiteral(",jhje,vjhje,hjjhje,chje,kcje,lr,vlr,hjlr")},
        {"splrcb.chm", fields(profit), {}, header + QStringLiteral(",lr,xscb,vxscb,hjxscb")},
        {"XSDJ.chm", fields(sales), fields(parties), QStringLiteral("mcaption,mcaption1,kdr,Memo19,hj,Memo32") + debts},
        {"XSTHDJ.chm", fields(salesReturn), fields(parties), QStringLiteral("mcaption,mcaption1,kdr") + debts},
        {"CGDJ.chm", fields(purchase), fields(parties), QStringLiteral("mcaption,mcaption1,kdr") + debts},
        {"CGTHDJ.chm", fields(purchaseReturn), fields(parties), QStringLiteral("mcaption,mcaption1,kdr") + debts},
        {"KHLR.chm", fields("客户,销售数量合计,销售金额合计,销售成本,客户利润,联系电话,手机,公司名,地址"),
         QStringList{QStringLiteral("客户")} + fields(profitDetail) + QStringList{QStringLiteral("出货人")}, header},
        {"YGLR.chm", fields("员工,销售数量合计,销售金额合计,销售成本,员工利润,员工名"),
         QStringList{QStringLiteral("员工")} + fields(profitDetail) + QStringList{QStringLiteral("客户")}, header},
        {"KHQK.chm", fields("客户,合计,已付金额,欠款金额"),
         fields("客户,出货日期,商品大类,商品名称,商品规格,商品编码,出货数量,出货单价,合计,已付金额,欠款金额,出货人,备注"), header},
        {"GHSQK.chm", fields("供货商,合计,已付金额,欠款金额"),
         fields("供货商,进货日期,商品大类,商品名称,商品规格,商品编码,进货数量,进货单价,合计,已付金额,欠款金额,进货人,备注"), header},
    };
    // A new default template without a case here makes these counts differ.
    EXPECT_EQ(std::size(cases), size_t(reportprint::defaultTemplateNames().size()));
    for (const auto& c : cases) {
        const QString file = QString::fromUtf8(c.file);
        SCOPED_TRACE(file.toStdString());
        report::Report r;
        ASSERT_TRUE(r.load(dir.filePath(file))) << r.errorString().toStdString();
        EXPECT_TRUE(r.templ().nameProblems().isEmpty());
        EXPECT_EQ(r.templ().page.paper, QStringLiteral("A4"));
        for (const QString& m : c.memos.split(QLatin1Char(',')))
            EXPECT_NE(r.findObject(m), nullptr) << m.toStdString();
        // One row in each dataset, keyed alike for the master/detail link.
        report::MemoryTable one(c.set1), two(c.set2);
        QVariantList row1, row2;
        // Key-like columns (dates, parties, staff) get "甲" in both datasets, so master and detail
        // link. Other fields get 1.5 in set1 and 2.5 in set2.
        for (const QString& name : c.set1)
            row1 << (name.contains(QStringLiteral("日期")) || name.contains(QStringLiteral("客户"))
                     || name.contains(QStringLiteral("供货商")) || name.contains(QStringLiteral("员工"))
                     ? QVariant(QStringLiteral("甲")) : QVariant(1.5));
        for (const QString& name : c.set2)
            row2 << (name.contains(QStringLiteral("客户")) || name.contains(QStringLiteral("供货商"))
                     || name.contains(QStringLiteral("员工")) || name == QStringLiteral("Peocode")
                     ? QVariant(QStringLiteral("甲")) : QVariant(2.5));
        one.append(row1);
        one.setCurrentRow(0);
        r.bind(QStringLiteral("RMDBDataSet1"), &one);
        if (!c.set2.isEmpty()) {
            two.append(row2);
            two.setCurrentRow(0);
            r.bind(QStringLiteral("RMDBDataSet2"), &two);
        }
        auto prepared = r.prepare();
        ASSERT_NE(prepared, nullptr) << r.errorString().toStdString();
        // One row per dataset must fit on a single page.
        EXPECT_EQ(prepared->pageCount(), 1);
        // The second dataset shows: the voucher's party, the detail rows' figures.
        if (!c.set2.isEmpty()) {
            const QStringList texts = prepared->page(0).texts();
            // A voucher's second dataset is the party book, so its party line shows. In a
            // two-level report, the detail figure 2.5 appears as "2.5" or "2.50".
            const bool voucher = c.set2 == fields(parties);
            EXPECT_TRUE(voucher ? texts.contains(QStringLiteral("客户：甲")) || texts.contains(QStringLiteral("供货商：甲"))
                                : !texts.filter(QRegularExpression(QStringLiteral("^2\\.50?$"))).isEmpty())
                << texts.join(QLatin1Char('|')).toStdString();
        }
    }
}

}  // namespace

namespace {

// The list reports' totals print whole: over rows whose sums reach eight and
// twelve integer digits (negative on the returns' lists) every summary text
// lies inside its cell at the template's own size.
TEST(DefaultTemplates, ListTotalsFitTheirCells)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_TRUE(reportprint::installTemplates(dir.path()).isEmpty());
    const struct {
        const char* file;
        const char* quantity;
        const char* money;
        // -1 on the return lists makes every figure negative.
        double sign;
    } lists[] = {
        {"xsbb.chm", "出货数量", "合计", 1},
        {"xsthbb.chm", "退货数量", "退货合计", -1},
        {"cgbb.chm", "进货数量", "合计", 1},
        {"cgthbb.chm", "退货数量", "退货合计", -1},
    };
    // Two rows each: the 3516159.5 and 97103177.45, then twelve digits.
    const struct {
        double quantity, money;
        const char* quantityText;
        const char* moneyText;
    } sums[] = {{1758079.75, 48551588.725, "3516159.5", "97103177.45"},
                {499999999999.75, 499999999999.5, "999999999999.5", "999999999999.00"}};
    for (const auto& l : lists)
        for (const auto& s : sums) {
            const QString file = QString::fromUtf8(l.file);
            SCOPED_TRACE(file.toStdString() + " " + std::to_string(s.money));
            report::Report r;
            ASSERT_TRUE(r.load(dir.filePath(file))) << r.errorString().toStdString();
            const QStringList names{QStringLiteral("id"), QString::fromUtf8(l.quantity), QString::fromUtf8(l.money),
                                    QStringLiteral("合计"), QStringLiteral("已付金额"), QStringLiteral("欠款金额"),
                                    QStringLiteral("出货日期"), QStringLiteral("进货日期"), QStringLiteral("退货日期"),
                                    QStringLiteral("客户"), QStringLiteral("供货商"), QStringLiteral("商品大类"),
                                    QStringLiteral("商品名称"), QStringLiteral("商品规格"), QStringLiteral("商品编码"),
                                    QStringLiteral("出货单价"), QStringLiteral("进货单价"), QStringLiteral("退货单价"),
                                    QStringLiteral("出货人"), QStringLiteral("进货人"), QStringLiteral("退货人"),
                                    QStringLiteral("备注")};
            // Duplicates are dropped because the money field of xsbb and cgbb is 合计 itself, which
            // is already in the list.
            QStringList unique;
            for (const QString& n : names)
                if (!unique.contains(n))
                    unique << n;
            report::MemoryTable rows(unique);
            for (int i = 0; i < 2; ++i) {
                QVariantList row;
                for (const QString& n : unique) {
                    // Fields are filled by name: the quantity field gets the signed quantity, any
                    // 合计 or 金额 field gets the signed money, unit prices get 27.62, and the rest
                    // get "甲".
                    if (n == QString::fromUtf8(l.quantity))
                        row << l.sign * s.quantity;
                    else if (n.contains(QStringLiteral("合计")) || n.contains(QStringLiteral("金额")))
                        row << l.sign * s.money;
                    else if (n.contains(QStringLiteral("单价")))
                        row << 27.62;
                    else
                        row << QStringLiteral("甲");
                }
                rows.append(row);
            }
            rows.setCurrentRow(0);
            r.bind(QStringLiteral("RMDBDataSet1"), &rows);
            auto prepared = r.prepare();
            ASSERT_NE(prepared, nullptr) << r.errorString().toStdString();
            // The summary band prints once, on the last page.
            const report::Page& last = prepared->page(prepared->pageCount() - 1);
            const report::Band* summary = nullptr;
            for (const report::Band& b : r.templ().bands)
                if (b.type == report::BandType::Summary)
                    summary = &b;
            ASSERT_NE(summary, nullptr);
            QStringList figures;
            for (const report::ReportObject& o : summary->objects) {
                const report::PageItem* it = last.find(o.name);
                ASSERT_NE(it, nullptr) << o.name.toStdString();
                // Only text items have runs to measure.
                if (it->kind != report::PageItem::Text)
                    continue;
                for (const report::TextRun& run : it->runs) {
                    // Every text run must start and end inside its item's rectangle, within 1e-6.
                    EXPECT_GE(run.baseline.x(), it->rect.left() - 1e-6) << run.text.toStdString();
                    EXPECT_LE(run.baseline.x() + run.width, it->rect.right() + 1e-6) << run.text.toStdString();
                }
                // Only the Sum memos are collected, in band order: the quantity first, then the
                // three money totals.
                if (o.text.startsWith(QStringLiteral("[Sum("))) {
                    figures << it->text;
                    EXPECT_EQ(it->font.size, o.font.size) << it->text.toStdString();  // room without shrinking
                }
            }
            const QString minus = l.sign < 0 ? QStringLiteral("-") : QString();
            const QString q = minus + QString::fromUtf8(s.quantityText), m = minus + QString::fromUtf8(s.moneyText);
            // The signed quantity total, then the signed money total three times.
            EXPECT_EQ(figures, (QStringList{q, m, m, m}));
        }
}

}  // namespace
