// The customer profit and employee performance tabs on a page host of their
// own: entry and right, a master row opening its own sales rows, the shortcuts
// and their flag, refused periods, failed queries, the caption and titles, and
// the report print.
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <iterator>
#include <map>
#include <memory>

#include "accounts/profit/frmkcdd.h"
#include "accounts/profit/profitpage.h"
#include "accounts/profit/rowdetail.h"
#include "platform/forms/datagrid.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/skincontrols.h"
#include "platform/os/inifile.h"
#include "platform/os/paths.h"
#include "platform/report/modal.h"
#include "platform/report/preview.h"
#include "shop/clock.h"
#include "shop/navhint.h"
#include "shop/settings.h"
#include "platform/excel/sheetreader.h"
#include "tests/common/controls.h"
#include "tests/common/keyoutcome.h"
#include "tests/common/gridclicks.h"
#include "tests/common/shopdb_fixture.h"
#include "tests/common/testhost.h"
#include "tests/common/urlcatcher.h"

namespace {

// The two profit tabs are built on separate sheet widgets over one TestHost. The clock is pinned
// to 2014-06-12, so "this month" is June 2014. The DialogScript records every message shown, and
// tests read it through texts() and shown().
class ProfitPages : public ShopDbTest {
protected:
    void SetUp() override
    {
        ShopDbTest::SetUp();
        script = std::make_unique<forms::DialogScript>();
        // Gives the June captions such as "6月客户利润" and the month that entry shows.
        shop::setClock([] { return QDate(2014, 6, 12); });
        host = std::make_unique<TestHost>(db());
        // Grants the profit right so entry succeeds; the entry test takes it away first.
        host->shop.rights.splrright = true;
        // The current user shows up in the print as "开单人：张三".
        host->shop.curusername = QStringLiteral("张三");
        customerSheet = std::make_unique<QWidget>();
        employeeSheet = std::make_unique<QWidget>();
        // The pages are kept as raw pointers; their sheets, which the fixture owns, are what
        // TearDown resets.
        customer = new CustomerProfitPage(*host, customerSheet.get());
        employee = new EmployeePerformancePage(*host, employeeSheet.get());
        customerSheet->resize(1200, 700);
        // Seeded once per test, after the pages exist but before any entry command loads their
        // lists.
        shop();
    }
    void TearDown() override
    {
        // The sheets go first, before the host that the pages were built on, then the script.
        // Finally the clock is restored to its default.
        customerSheet.reset();
        employeeSheet.reset();
        host.reset();
        script.reset();
        shop::setClock({});
        ShopDbTest::TearDown();
    }

    // Writes a fully paid purchase with unit price total/qty; for example A, 20 units for 100,
    // gives a unit cost of 5.
    static void buy(const char* code, double qty, double total, const char* date)
    {
        db().execute(QStringLiteral("insert into yprk (商品大类,商品名称,商品规格,商品编码,入库单价,入库数量,合计,已付金额,"
                                    "欠款金额,供货商,入库人,入库日期) values ('类','品','规',?,?,?,?,?,0,'供','张三',?)"),
                     {QString::fromUtf8(code), total / qty, qty, total, total, QString::fromUtf8(date)});
    }
    // A null customer stores NULL rather than text, which produces the "<null>" master row. A
    // return is a negative quantity and total, e.g. -1 for -8, still priced at 8 a unit.
    static void sell(const char* code, double qty, double total, const char* customer, const char* seller,
                     const char* date)
    {
        db().execute(QStringLiteral("insert into ypck (商品大类,商品名称,商品规格,商品编码,出库单价,出库数量,合计,已付金额,"
                                    "欠款金额,客户,出库人,出库日期) values ('类','品','规',?,?,?,?,?,0,?,?,?)"),
                     {QString::fromUtf8(code), total / qty, qty, total, total,
                      customer ? QVariant(QString::fromUtf8(customer)) : QVariant(), QString::fromUtf8(seller),
                      QString::fromUtf8(date)});
    }
    // June 2014 and one sale of May: A at 5 a unit, B at 3.
    static void shop()
    {
        // With A costing 5 and B costing 3, June profits work out as follows. 乙 gets 24-15=9. 甲
        // gets 16-10, plus 6-3, plus -8+5, which is 6. The NULL customer gets 10-6=4. That gives
        // the profit-descending order 乙, 甲, <null>.
        buy("A", 20, 100, "2014-05-01");
        buy("B", 10, 30, "2014-05-01");
        sell("A", 2, 16, "甲", "张三", "2014-06-02");
        sell("B", 1, 6, "甲", "李四", "2014-06-03");
        sell("A", -1, -8, "甲", "张三", "2014-06-04");
        sell("A", 3, 24, "乙", "李四", "2014-06-04");
        sell("B", 2, 10, nullptr, "张三", "2014-06-05");
        // The one May sale stays out of June lists and is what month 5 shows.
        sell("A", 1, 9, "丙", "张三", "2014-05-20");
    }
    // The tab's sheet shown at 1366x768 and active, so its controls take clicks and keys.
    static void showSheet(QWidget* sheet)
    {
        sheet->resize(1366, 768);
        sheet->show();
        sheet->activateWindow();
        // An EXPECT rather than an ASSERT, so an inactive window is reported but the test goes on
        // with its clicks.
        EXPECT_TRUE(QTest::qWaitForWindowActive(sheet));
    }
    // Returns the first column of each row, with NULL written as "<null>" so it cannot be confused
    // with empty text.
    static QStringList keys(const jet::Dataset& ds)
    {
        QStringList out;
        for (int r = 0; r < ds.recordCount(); ++r)
            out << (ds.isNull(r, 0) ? QStringLiteral("<null>") : ds.text(r, 0));
        return out;
    }

    std::unique_ptr<forms::DialogScript> script;
    std::unique_ptr<TestHost> host;
    std::unique_ptr<QWidget> customerSheet;
    std::unique_ptr<QWidget> employeeSheet;
    CustomerProfitPage* customer = nullptr;
    EmployeePerformancePage* employee = nullptr;
};

TEST_F(ProfitPages, EntryNeedsTheProfitRightThenShowsThisMonth)
{
    host->shop.rights.splrright = false;
    host->shared.xssheettype = 1;
    // The refused entry still counts as a handled command: it sets the hint and resets
    // xssheettype, but shows only the message and opens nothing.
    ASSERT_TRUE(host->run(Cmd::MenuKHLRClick));
    EXPECT_EQ(host->hint, NavHint::MenuKHLR);
    EXPECT_EQ(host->shared.xssheettype, 0);
    EXPECT_EQ(script->texts(), QStringList{QStringLiteral("对不起，您无此权限")});
    EXPECT_EQ(host->active, nullptr);
    EXPECT_FALSE(customer->master.active());

    host->shop.rights.splrright = true;
    // Typed in before entry; entry clears it, so the list covers every customer.
    customer->customerCombo->setText(QStringLiteral("乙"));
    host->run(Cmd::MenuKHLRClick);
    EXPECT_EQ(host->active, customerSheet.get());
    EXPECT_TRUE(customer->customerCombo->text().isEmpty());
    EXPECT_EQ(keys(customer->master), (QStringList{"乙", "甲", "<null>"}));
    EXPECT_EQ(customer->caption->text(), QStringLiteral("6月客户利润"));
    EXPECT_EQ(customer->masterGrid->model()->headerData(4, Qt::Horizontal).toString(), QStringLiteral("6月客户利润"));
    EXPECT_EQ(customer->masterGrid->footerText(0), QStringLiteral("合计"));
    // The list opens sorted by profit, highest first: 乙 9, 甲 6, <null> 4.
    EXPECT_EQ(customer->masterGrid->sortMarker(4), forms::SortMarker::Down);
    EXPECT_FALSE(customer->khlrallmode);

    host->run(Cmd::MenuYGLRClick);
    EXPECT_EQ(host->hint, NavHint::MenuYGLR);
    EXPECT_EQ(keys(employee->master), (QStringList{"张三", "李四"}));  // seller, pinyin descending
    EXPECT_EQ(employee->masterGrid->model()->headerData(4, Qt::Horizontal).toString(),
              QStringLiteral("6月员工业绩(利润)"));
    EXPECT_EQ(employee->caption->text(), QStringLiteral("6月员工销售业绩(利润)"));
    // The other tab's rows stay as they were.
    EXPECT_EQ(customer->master.recordCount(), 3);
}

TEST_F(ProfitPages, EachMasterRowOpensExactlyItsOwnSalesRows)
{
    host->run(Cmd::MenuKHLRClick);
    showSheet(customerSheet.get());
    ASSERT_EQ(customer->master.recordCount(), 3);
    for (int row = 0; row < customer->master.recordCount(); ++row) {
        SCOPED_TRACE(row);
        clickRowHead(customer->masterGrid, row);
        EXPECT_EQ(customer->rowDetail->expandedRow(), row);
        EXPECT_FALSE(customer->detailGrid->isHidden());
        const jet::Dataset& d = customer->detail;
        const jet::Dataset& m = customer->master;
        ASSERT_GT(d.recordCount(), 0);
        for (int r = 0; r < d.recordCount(); ++r)
            EXPECT_EQ(d.isNull(r, 0), m.isNull(row, 0));
        // The sales rows add up to each of the master row's four sums, within rounding.
        EXPECT_NEAR(d.sum(QStringLiteral("出货数量")), m.number(row, 1), 1e-9);
        EXPECT_NEAR(d.sum(QStringLiteral("出货合计")), m.number(row, 2), 1e-9);
        EXPECT_NEAR(d.sum(QStringLiteral("销售成本")), m.number(row, 3), 1e-9);
        EXPECT_NEAR(d.sum(QStringLiteral("利润")), m.number(row, 4), 1e-9);
    }
    // 甲's three rows, the return among them, newest first; a second click closes them.
    clickRowHead(customer->masterGrid, 1);
    EXPECT_EQ(customer->detail.recordCount(), 3);
    EXPECT_EQ(customer->detail.text(0, customer->detail.fieldIndex(QStringLiteral("出货日期"))),
              QStringLiteral("2014-06-04"));
    clickRowHead(customer->masterGrid, 1);
    EXPECT_EQ(customer->rowDetail->expandedRow(), -1);
    EXPECT_TRUE(customer->detailGrid->isHidden());

    // A title sorts the rows as they stand; an open row closes, as its place changes.
    clickRowHead(customer->masterGrid, 0);
    // Sorting by profit flips the list to ascending, <null> 4, 甲 6, 乙 9, and closes the open row.
    clickTitle(customer->masterGrid, 4);
    EXPECT_EQ(keys(customer->master), (QStringList{"<null>", "甲", "乙"}));
    EXPECT_EQ(customer->masterGrid->sortMarker(4), forms::SortMarker::Up);
    EXPECT_EQ(customer->rowDetail->expandedRow(), -1);
    clickRowHead(customer->masterGrid, 0);
    // Row 0 is now the NULL customer, whose only sale is B, 2 units for 10.
    EXPECT_EQ(customer->detail.recordCount(), 1);
    EXPECT_TRUE(customer->detail.isNull(0, 0));
}

// Customers whose names differ only past ASCII (full-width letters, accents)
// are grouped apart, those differing in ASCII case together: the "+" of every
// master row, clicked, opens exactly the rows that make up its sums.
TEST_F(ProfitPages, EveryPlusOpensTheRowsItsMasterRowSumsWhateverTheNamesCase)
{
    const char* const names[] = {"Ａ公司", "ａ公司", "Émile", "émile", "abc", "ABC"};
    // Quantities 1, 2, 4, 8, 16 and 32, so any group's total quantity shows which names were
    // merged into it.
    for (int i = 0; i < int(std::size(names)); ++i)
        sell("A", 1 << i, 10.0 * (i + 1), names[i], "张三", "2014-06-10");
    host->run(Cmd::MenuKHLRClick);
    showSheet(customerSheet.get());
    jet::Dataset& m = customer->master;
    jet::Dataset& d = customer->detail;
    // 乙, 甲, the rows without a customer, and five of the six names.
    ASSERT_EQ(m.recordCount(), 8);
    auto clickHead = [this](int row) { clickRowHead(customer->masterGrid, row); };
    std::map<QString, double> quantities;
    for (int row = 0; row < m.recordCount(); ++row) {
        SCOPED_TRACE(keys(m)[row].toStdString());
        clickHead(row);
        ASSERT_EQ(customer->rowDetail->expandedRow(), row);
        ASSERT_GT(d.recordCount(), 0);
        for (int r = 0; r < d.recordCount(); ++r) {
            EXPECT_EQ(d.isNull(r, 0), m.isNull(row, 0));
            if (!m.isNull(row, 0)) {
                // sameKey accepts a sale whose customer differs from the master key only in ASCII
                // case.
                EXPECT_TRUE(jet::sameKey(d.text(r, 0), m.text(row, 0))) << d.text(r, 0).toStdString();
            }
        }
        EXPECT_NEAR(d.sum(QStringLiteral("出货数量")), m.number(row, 1), 1e-9);
        EXPECT_NEAR(d.sum(QStringLiteral("出货合计")), m.number(row, 2), 1e-9);
        EXPECT_NEAR(d.sum(QStringLiteral("销售成本")), m.number(row, 3), 1e-9);
        EXPECT_NEAR(d.sum(QStringLiteral("利润")), m.number(row, 4), 1e-9);
        // The NULL customer is stored under an empty QString.
        quantities[m.isNull(row, 0) ? QString() : m.text(row, 0)] = m.number(row, 1);
        clickHead(row);
        ASSERT_EQ(customer->rowDetail->expandedRow(), -1);
    }
    // Each quantity a power of two: a sum shows which sales it holds.
    EXPECT_EQ(quantities[QStringLiteral("Ａ公司")], 1);
    EXPECT_EQ(quantities[QStringLiteral("ａ公司")], 2);
    EXPECT_EQ(quantities[QStringLiteral("Émile")], 4);
    EXPECT_EQ(quantities[QStringLiteral("émile")], 8);
    // The "abc" group holds both abc (16) and ABC (32), while the full-width and accented pairs
    // each stay as separate rows.
    EXPECT_EQ(quantities[QStringLiteral("abc")], 16 + 32);
}

TEST_F(ProfitPages, AShortcutKeepsTheProductFilterDropsThePersonFilterAndClearsItsFlag)
{
    host->run(Cmd::MenuKHLRClick);
    showSheet(customerSheet.get());
    clickButton(customer->findButton);
    // Filters on customer 甲 and code B; productCombos[3] holds the codes.
    typeText(customer->customerCombo, QStringLiteral("甲"));
    typeText(customer->productCombos[3], QStringLiteral("B"));
    bool flagDuringQuery = false;
    int waitShown = 0;
    // Runs while the shortcut's query loads, recording the mode flag and whether the please-wait
    // window is up at that moment.
    customer->master.afterScroll = [&] {
        flagDuringQuery = customer->khlrallmode;
        // FrmKCDD is checked for null before it is asked whether it is visible.
        waitShown += FrmKCDD && FrmKCDD->isVisible();
    };
    clickButton(customer->panelAll);
    // Unhooked so that later loads do not write to this test's locals.
    customer->master.afterScroll = nullptr;
    EXPECT_TRUE(flagDuringQuery);
    EXPECT_GT(waitShown, 0);
    EXPECT_FALSE(customer->khlrallmode);
    ASSERT_TRUE(FrmKCDD);
    EXPECT_FALSE(FrmKCDD->isVisible());
    EXPECT_EQ(FrmKCDD->windowTitle(), QStringLiteral("提醒"));
    EXPECT_EQ(FrmKCDD->Label1->text(), QStringLiteral("正在计算中，请等待......."));
    // Everyone who bought B, of all time; the caption still names the customer.
    EXPECT_EQ(keys(customer->master), (QStringList{"<null>", "甲"}));
    EXPECT_EQ(customer->caption->text(), QStringLiteral("客户:甲所有时间客户利润"));
    EXPECT_EQ(customer->period->kind(), int(query::PeriodKind::All));

    // The panel's own query filters by the customer again.
    clickButton(customer->findButton);
    // The panel's own query applies the customer again together with code B, which leaves only 甲.
    clickButton(customer->panelFind);
    EXPECT_EQ(keys(customer->master), QStringList{"甲"});
}

TEST_F(ProfitPages, AFailedShortcutClearsItsFlagAndClosesThePleaseWaitWindow)
{
    host->run(Cmd::MenuYGLRClick);
    showSheet(employeeSheet.get());
    // Renaming the table makes every query on ypck fail.
    db().execute(QStringLiteral("alter table ypck rename to ypck_gone"));
    script->clear();
    clickButton(employee->allButton);
    EXPECT_EQ(script->shown().size(), 1);
    EXPECT_FALSE(employee->yglrallmode);
    ASSERT_TRUE(FrmKCDD);
    EXPECT_FALSE(FrmKCDD->isVisible());
    // After the failure the list is closed and rows can no longer be expanded.
    EXPECT_FALSE(employee->master.active());
    EXPECT_FALSE(employee->rowDetail->enabled());

    db().execute(QStringLiteral("alter table ypck_gone rename to ypck"));
    clickButton(employee->findButton);
    // A partial name matches 李四. The caption shows the typed text and all time, which is the
    // period the failed shortcut left in place.
    typeText(employee->sellerCombo, QStringLiteral("李"));
    clickButton(employee->panelFind);
    EXPECT_EQ(keys(employee->master), QStringList{"李四"});
    EXPECT_EQ(employee->caption->text(), QStringLiteral("出货人:李所有时间员工销售业绩(利润)"));
}

TEST_F(ProfitPages, AMonthOrYearThatIsNotANumberIsRefusedAndTheRowsStay)
{
    host->run(Cmd::MenuKHLRClick);
    showSheet(customerSheet.get());
    clickButton(customer->findButton);
    // Set, not typed: the boxes take only digits that make a month or a year.
    struct Case {
        const char* month;
        const char* year;
        QString message;
    } cases[] = {
        {"13", "2014", PeriodSelector::BadMonth},
        {"", "2014", PeriodSelector::BadMonth},
        {"6", "", PeriodSelector::BadYear},
    };
    for (const Case& c : cases) {
        script->clear();
        customer->period->periodList->setText(QString::fromUtf8(c.month));
        customer->period->yearBox->setText(QString::fromUtf8(c.year));
        clickButton(customer->panelFind);
        EXPECT_EQ(script->texts(), QStringList{c.message}) << c.month << "/" << c.year;
        // The three June rows stay after each refusal.
        EXPECT_EQ(customer->master.recordCount(), 3);
    }
}

TEST_F(ProfitPages, ADayPeriodNamesTheDayInCaptionAndTitles)
{
    host->run(Cmd::MenuKHLRClick);
    showSheet(customerSheet.get());
    clickButton(customer->findButton);
    chooseRadio(customer->period->group, int(query::PeriodKind::Day));
    customer->period->dayBox->setDate(QDate(2014, 6, 2));
    clickButton(customer->panelFind);
    // Only 甲 bought on 2 June (A, 2 for 16).
    EXPECT_EQ(keys(customer->master), QStringList{"甲"});
    EXPECT_EQ(customer->caption->text(), QStringLiteral("6月2日客户利润"));
    EXPECT_EQ(customer->masterGrid->model()->headerData(1, Qt::Horizontal).toString(),
              QStringLiteral("6月2日销售数量合计"));
    // A successful query closes the find panel.
    EXPECT_TRUE(customer->findPanel->isHidden());
}

TEST_F(ProfitPages, AnEmptyPeriodGivesEmptyGridsWithoutFootersButWithThePeriodTitles)
{
    struct Case {
        ProfitPage* page;
        const char* profitTitle;
    };
    const Case cases[] = {{customer, "2010年客户利润"}, {employee, "2010年员工业绩(利润)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profitTitle);
        // twin().entry is the command that opens that page's tab.
        host->run(c.page->twin().entry);
        showSheet(c.page->sheet());
        clickButton(c.page->findButton);
        chooseRadio(c.page->period->group, int(query::PeriodKind::Year));
        // In year mode, periodList holds the year.
        retypeText(c.page->period->periodList, QStringLiteral("2010"));
        clickButton(c.page->panelFind);
        EXPECT_EQ(c.page->master.recordCount(), 0);
        // With no rows there is no footer and no sort marker, but the column titles still name
        // 2010.
        EXPECT_FALSE(c.page->masterGrid->footerShown());
        EXPECT_EQ(c.page->masterGrid->sortMarker(4), forms::SortMarker::None);
        const QAbstractItemModel* m = c.page->masterGrid->model();
        EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("2010年销售数量合计"));
        EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString(), QStringLiteral("2010年销售金额合计"));
        EXPECT_EQ(m->headerData(3, Qt::Horizontal).toString(), QStringLiteral("2010年销售成本"));
        EXPECT_EQ(m->headerData(4, Qt::Horizontal).toString(), QString::fromUtf8(c.profitTitle));
    }
}

TEST_F(ProfitPages, PrintingSaysWhichTemplateIsMissing)
{
    for (ProfitPage* page : std::initializer_list<ProfitPage*>{customer, employee}) {
        SCOPED_TRACE(page->twin().templateFile);
        host->run(page->twin().entry);
        showSheet(page->sheet());
        script->clear();
        clickButton(page->printButton);
        ASSERT_EQ(script->shown().size(), 1);
        // The message quotes the full path of the template in the program folder.
        EXPECT_TRUE(script->shown()[0].text.contains(os::inProgramFolder(QString::fromLatin1(page->twin().templateFile))));
    }
}

TEST_F(ProfitPages, ThePrintHasEveryMasterRowWithItsOwnRowsAndTheHeader)
{
    QFile f(os::inProgramFolder(QStringLiteral("KHLR.chm")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A minimal template: a title band, then one band per master row and one per sale, linked by
    // 客户.
    f.write(R"({"format": "brimvale-report", "version": 1,
      "bands": [
        {"type": "ReportTitle", "name": "Title", "height": 10, "objects": [
          {"type": "Memo", "name": "mcaption", "rect": [0, 0, 150, 6], "text": "标题"},
          {"type": "Memo", "name": "mkdr", "rect": [150, 0, 40, 6], "text": ""}]},
        {"type": "MasterData", "name": "MasterData1", "height": 6, "dataset": "RMDBDataSet1", "objects": [
          {"type": "Memo", "name": "m", "rect": [0, 0, 190, 6],
           "text": "M:[RMDBDataSet1.\"客户\"]"}]},
        {"type": "DetailData", "name": "DetailData1", "height": 6, "dataset": "RMDBDataSet2",
         "masterLink": "客户=客户", "objects": [
          {"type": "Memo", "name": "d", "rect": [0, 0, 190, 6],
           "text": "D:[RMDBDataSet2.\"客户\"][RMDBDataSet2.\"出货合计\"]"}]}]})");
    f.close();
    os::IniFile ini(SettingsPath());
    // top1 becomes the prefix of the printed caption.
    ini.writeString(QStringLiteral("Sys"), QStringLiteral("top1"), QStringLiteral("好运商店"));

    host->run(Cmd::MenuKHLRClick);
    showSheet(customerSheet.get());
    clickRowHead(customer->masterGrid, 1);
    QStringList texts;
    report::ModalScript modal;
    // Catches the preview dialog, reads its first page's texts, and returns 0 to close it.
    modal.then([&](QDialog* d) {
        auto* p = qobject_cast<report::ReportPreview*>(d);
        if (p)
            texts = p->prepared()->page(0).texts();
        return 0;
    });
    script->clear();
    clickButton(customer->printButton);
    EXPECT_TRUE(script->shown().isEmpty());
    // Each master row is followed by its own sales rows, newest first. The NULL customer prints
    // empty, giving "M:" and "D:10".
    EXPECT_EQ(texts, (QStringList{"好运商店6月客户利润", "开单人：张三", "M:乙", "D:乙24", "M:甲", "D:甲-8",
                                  "D:甲6", "D:甲16", "M:", "D:10"}));
    // The open row keeps its own rows afterwards.
    EXPECT_EQ(customer->detail.recordCount(), 3);
}

TEST_F(ProfitPages, ThisMonthKeepsTheMonthTheSelectorAlreadyShows)
{
    host->run(Cmd::MenuKHLRClick);
    showSheet(customerSheet.get());
    clickButton(customer->findButton);
    // The month is retyped to 5 while the panel is open; the month button keeps it instead of
    // resetting it to June.
    retypeText(customer->period->periodList, QStringLiteral("5"));
    clickButton(customer->panelMonth);
    EXPECT_EQ(keys(customer->master), QStringList{"丙"});
    EXPECT_EQ(customer->caption->text(), QStringLiteral("5月客户利润"));
    EXPECT_TRUE(customer->findPanel->isHidden());
    // The tab's own button does the same.
    customer->master.close();
    clickButton(customer->monthButton);
    EXPECT_EQ(keys(customer->master), QStringList{"丙"});
}

TEST_F(ProfitPages, WithoutASpecTheCodeListHoldsEveryCodeOfTheClassAndName)
{
    // C9 has spec 大, and N1 has a NULL spec.
    db().execute(QStringLiteral("insert into yprk (商品大类,商品名称,商品规格,商品编码,入库数量,合计,入库日期) "
                                "values ('类','品','大','C9',1,1,'2014-05-01'), ('类','品',null,'N1',1,1,'2014-05-01')"));
    host->run(Cmd::MenuKHLRClick);
    showSheet(customerSheet.get());
    clickButton(customer->findButton);
    pickComboItem(customer->productCombos[0], QStringLiteral("类"));
    pickComboItem(customer->productCombos[1], QStringLiteral("品"));
    // An empty spec lists every code of the class and name, including N1 with its NULL spec.
    pickComboItem(customer->productCombos[2], QString());
    EXPECT_EQ(customer->productCombos[3]->items().toList(), (QStringList{"A", "B", "C9", "N1"}));
    pickComboItem(customer->productCombos[2], QStringLiteral("大"));
    EXPECT_EQ(customer->productCombos[3]->items().toList(), QStringList{"C9"});
}

// The left bar and 员工提成 run what they name; 取消 closes the panel;
// 导出EXCEL writes the list as shown under the caption.
TEST_F(ProfitPages, ButtonsRunTheirViewsAndTheExportWritesTheListUnderTheCaption)
{
    // The command each left-bar button is expected to run, in the order of leftButtons.
    const QStringList left = {"SBKCLRClick", "MenuKHLRClick", "MenuYGLRClick", "BTYGTCClick"};
    for (ProfitPage* page : std::initializer_list<ProfitPage*>{customer, employee}) {
        SCOPED_TRACE(page->twin().templateFile);
        host->run(page->twin().entry);
        showSheet(page->sheet());
        for (int i = 0; i < 4; ++i) {
            host->ran.clear();
            clickButton(page->leftButtons[i]);
            EXPECT_EQ(host->ran, QStringList{left[i]});
        }
        clickButton(page->findButton);
        ASSERT_FALSE(page->findPanel->isHidden());
        clickButton(page->panelCancel);
        EXPECT_TRUE(page->findPanel->isHidden());
    }
    // Only the employee tab has a commission button.
    EXPECT_EQ(customer->commissionButton, nullptr);
    host->ran.clear();
    clickButton(employee->commissionButton);
    EXPECT_EQ(host->ran, QStringList{"BTYGTCClick"});

    host->run(Cmd::MenuKHLRClick);
    const QString file = dir.filePath(QStringLiteral("客户利润.xlsx"));
    // The save dialog is answered with this path, and the export writes the workbook there.
    script->answerFile(file);
    // Catches the request to open the workbook; exactly one is expected.
    UrlCatcher opened;
    clickButton(customer->excelButton);
    excel::SheetData sheet;
    QString error;
    ASSERT_TRUE(excel::readFirstSheet(file, &sheet, &error)) << error.toStdString();
    // The caption is in row 1, the column titles are in row 3, and the data starts in row 4.
    EXPECT_EQ(sheet.text(1, 2), QStringLiteral("6月客户利润"));
    QStringList header, rows;
    for (int c = sheet.firstColumn(); c <= sheet.lastColumn(); ++c)
        header << sheet.text(3, c);
    EXPECT_EQ(header.value(0), QStringLiteral("客户"));
    for (int r = 4; r <= sheet.lastRow(); ++r)
        rows << sheet.text(r, sheet.firstColumn());
    // The NULL customer is exported as an empty cell.
    EXPECT_EQ(rows.mid(0, 3), (QStringList{"乙", "甲", ""}));
    EXPECT_EQ(opened.urls.size(), 1);
}

// Every key of the tab's map and of the query panel's, on both tabs, each
// pressed in a control its map watches, and what it did. Before the key a
// sale of this month is not yet listed, so a reload shows.
enum class At { Grid, Find, Excel, All, Month, Print, Commission, Left1, Left2, PanelCustomer, PanelFind, PanelAll };

// One key press: which tab, whether the panel is open, which control gets the key, and the outcome
// string expected.
struct ProfitKey {
    const char* name;
    bool employee;  // 员工销售业绩, else 客户利润
    bool panelOpen;
    At at;
    int key;
    const char* outcome;  // as ProfitKeys::outcome writes it; empty: nothing
};

// Makes gtest print a case by its name.
void PrintTo(const ProfitKey& k, std::ostream* os)
{
    *os << k.name;
}

class ProfitKeys : public ProfitPages, public ::testing::WithParamInterface<ProfitKey> {
protected:
    // Maps each At to the page's widget. On the customer tab, Commission gives the null
    // commissionButton, and no customer case uses it.
    static QWidget* control(ProfitPage* p, At at)
    {
        switch (at) {
        case At::Grid: return p->masterGrid;
        case At::Find: return p->findButton;
        case At::Excel: return p->excelButton;
        case At::All: return p->allButton;
        case At::Month: return p->monthButton;
        case At::Print: return p->printButton;
        case At::Commission: return p->commissionButton;
        case At::Left1: return p->leftButtons[1];
        case At::Left2: return p->leftButtons[2];
        case At::PanelCustomer: return p->customerCombo;
        case At::PanelFind: return p->panelFind;
        case At::PanelAll: return p->panelAll;
        }
        return nullptr;
    }

    // Commands run, the tab that came up, windows run, messages (not the file
    // dialog), the workbook written, the panel left open, a reloaded list
    // (the caption and how many rows).
    QString outcome(ProfitPage* p, const QStringList& keysBefore, const QStringList& windows,
                    const QString& file) const
    {
        QStringList parts;
        for (const QString& r : host->ran)
            parts << "run:" + r;
        // A tab part is added only when the key brought up another sheet.
        if (host->active != p->sheet())
            parts << (host->active == customerSheet.get()   ? "tab:客户利润"
                      : host->active == employeeSheet.get() ? "tab:员工销售业绩"
                                                            : "tab:?");
        for (const QString& w : windows)
            parts << "window:" + w;
        for (const forms::ShownDialog& d : script->shown())
            if (d.kind != forms::DialogKind::SaveFile)
                parts << "msg:" + d.text;
        // addExported adds the workbook's part; the cases expect it as "export:" followed by the
        // caption.
        addExported(parts, file);
        if (!p->findPanel->isHidden())
            parts << "panel";
        // A list part is added only when the keys differ from those taken before the press, so a
        // reload is seen only because of the new sale.
        if (keys(p->master) != keysBefore)
            parts << QStringLiteral("list:%1 %2").arg(p->caption->text()).arg(p->master.recordCount());
        return parts.join(QLatin1Char('|'));
    }
};

TEST_P(ProfitKeys, KeyRunsItsAction)
{
    const ProfitKey& c = GetParam();
    // A template of one band: the print comes up as a preview.
    for (const char* name : {"KHLR.chm", "YGLR.chm"}) {
        QFile f(os::inProgramFolder(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"format": "brimvale-report", "version": 1, "bands": [
          {"type": "MasterData", "name": "MasterData1", "height": 6, "dataset": "RMDBDataSet1", "objects": []}]})");
    }
    ProfitPage* p = c.employee ? static_cast<ProfitPage*>(employee) : customer;
    host->run(p->twin().entry);
    showSheet(p->sheet());
    if (c.panelOpen)
        clickButton(p->findButton);
    // 丁's sale by 王五 is added after the list loaded. A reload of June shows 4 customers, all time
    // shows 5 (with 丙), and the employee tab shows 3 sellers.
    sell("A", 1, 9, "丁", "王五", "2014-06-10");
    const QStringList before = keys(p->master);
    const QString file = dir.filePath(QStringLiteral("keys.xlsx"));
    // All records are cleared just before the key, so only what the key itself did is counted.
    host->ran.clear();
    script->clear();
    script->answerFile(file);
    UrlCatcher opened;
    report::ModalScript windows;
    pressKey(control(p, c.at), c.key);
    EXPECT_EQ(outcome(p, before, windows.shown(), file).toStdString(), c.outcome);
}

// F3 pressed on the customer tab runs its own entry and reloads without changing tabs, while F4
// switches to the employee tab. Esc with the panel open only closes it, which gives an empty
// outcome.
INSTANTIATE_TEST_SUITE_P(
    Keys, ProfitKeys,
    ::testing::Values(
        // 客户利润: the tab's map, from the grid and the buttons it watches.
        ProfitKey{"CustomerF2", false, false, At::Grid, Qt::Key_F2, "run:SBKCLRClick"},
        ProfitKey{"CustomerF3", false, false, At::Left1, Qt::Key_F3, "run:MenuKHLRClick|list:6月客户利润 4"},
        ProfitKey{"CustomerF4", false, false, At::Excel, Qt::Key_F4, "run:MenuYGLRClick|tab:员工销售业绩"},
        ProfitKey{"CustomerF5", false, false, At::Find, Qt::Key_F5, "panel"},
        ProfitKey{"CustomerF6", false, false, At::Grid, Qt::Key_F6, "list:所有时间客户利润 5"},
        ProfitKey{"CustomerF7", false, false, At::Left2, Qt::Key_F7, "list:6月客户利润 4"},
        ProfitKey{"CustomerF8", false, false, At::Grid, Qt::Key_F8, "export:6月客户利润"},
        ProfitKey{"CustomerF9", false, false, At::Grid, Qt::Key_F9, "window:ReportPreview"},
        ProfitKey{"CustomerF10", false, false, At::Grid, Qt::Key_F10, "run:BTYGTCClick"},
        // Its query panel's map.
        ProfitKey{"CustomerPanelF5", false, true, At::PanelCustomer, Qt::Key_F5, "list:6月客户利润 4"},
        ProfitKey{"CustomerPanelF6", false, true, At::PanelFind, Qt::Key_F6, "list:所有时间客户利润 5"},
        ProfitKey{"CustomerPanelF7", false, true, At::PanelAll, Qt::Key_F7, "list:6月客户利润 4"},
        ProfitKey{"CustomerPanelEsc", false, true, At::PanelCustomer, Qt::Key_Escape, ""},
        // 员工销售业绩: the same maps; its tab's map also watches its own buttons.
        ProfitKey{"EmployeeF2", true, false, At::All, Qt::Key_F2, "run:SBKCLRClick"},
        ProfitKey{"EmployeeF3", true, false, At::Month, Qt::Key_F3, "run:MenuKHLRClick|tab:客户利润"},
        ProfitKey{"EmployeeF4", true, false, At::Print, Qt::Key_F4, "run:MenuYGLRClick|list:6月员工销售业绩(利润) 3"},
        ProfitKey{"EmployeeF5", true, false, At::Grid, Qt::Key_F5, "panel"},
        ProfitKey{"EmployeeF6", true, false, At::Commission, Qt::Key_F6, "list:所有时间员工销售业绩(利润) 3"},
        ProfitKey{"EmployeeF7", true, false, At::Grid, Qt::Key_F7, "list:6月员工销售业绩(利润) 3"},
        ProfitKey{"EmployeeF8", true, false, At::Find, Qt::Key_F8, "export:6月员工销售业绩(利润)"},
        ProfitKey{"EmployeeF9", true, false, At::Excel, Qt::Key_F9, "window:ReportPreview"},
        ProfitKey{"EmployeeF10", true, false, At::Commission, Qt::Key_F10, "run:BTYGTCClick"},
        ProfitKey{"EmployeePanelF5", true, true, At::PanelFind, Qt::Key_F5, "list:6月员工销售业绩(利润) 3"},
        ProfitKey{"EmployeePanelF6", true, true, At::PanelCustomer, Qt::Key_F6, "list:所有时间员工销售业绩(利润) 3"},
        ProfitKey{"EmployeePanelF7", true, true, At::PanelFind, Qt::Key_F7, "list:6月员工销售业绩(利润) 3"},
        ProfitKey{"EmployeePanelEsc", true, true, At::PanelAll, Qt::Key_Escape, ""}),
    [](const ::testing::TestParamInfo<ProfitKey>& info) { return std::string(info.param.name); });

}  // namespace
