// A small shop's day entered by hand (twelve products, decimal prices such as
// 2.55, 0.7 and 19.99, quantities such as 0.5 and 33): the product profit's
// footers, the profit summary, the customer and employee profit and the printed
// reports give the same figures to the cent, each worked out by hand.
#include <QApplication>
#include <QDialog>
#include <QTest>

#include <gtest/gtest.h>

#include "accounts/money/moneypage.h"
#include "accounts/profit/profitpage.h"
#include "platform/forms/datagrid.h"
#include "platform/forms/skincontrols.h"
#include "platform/jet/jet.h"
#include "platform/report/modal.h"
#include "platform/report/preview.h"
#include "platform/report/report.h"
#include "stockpage_fixture.h"
#include "tests/common/controls.h"

namespace {

struct Item {
    StockPageTest::Product product;
    double bought, boughtTotal;  // on 2 May, all of the stock
    double soldInMay, mayPrice;  // on 20 May
    double sold, price;          // today, 12 June
    const char* customer;
};

// Profit today and over all time (amount less quantity times the unit cost):
//   可乐 84.15 - 33 x 2.30 = 8.25                      瓜子 7.35 - 0.5 x 2.71 = 5.995
//   矿泉水 7.00 - 10 x 0.50 = 2.00                      洗衣粉 59.97 - 3 x 12.99 = 21.00 (+14.00)
//   鸡蛋 14.50 - 2.5 x 4.20 = 4.00 (+2.40)             大米 65.00 - 2 x 25.90 = 13.20
//   酱油 39.60 - 4 x 6.90 = 12.00                       香烟 112.35 - 5 x 18.00 = 22.35
//   苹果 3.495 - 0.5 x 3.45 = 1.77 (+3.54)              纸巾 15.30 - 6 x 1.50 = 6.30
//   牛奶 42.00 - 12 x 2.50 = 12.00                      口香糖 39.60 - 33 x 0.70 = 16.50 (+0.20)
// Today 125.365 -> 125.37 (甲 54.445, 乙 70.92); over all time 145.505 -> 145.51.
// 瓜子's profit lies in binary just below its half (5.994999999999999) and shows 6.
const Item kDay[] = {
    {{"饮料", "可乐", "500ml", "A01"}, 48, 110.4, 0, 0, 33, 2.55, "甲"},
    {{"炒货", "瓜子", "散装", "A02"}, 10, 27.1, 0, 0, 0.5, 14.7, "甲"},
    {{"饮料", "矿泉水", "550ml", "A03"}, 24, 12, 0, 0, 10, 0.7, "甲"},
    {{"日用", "洗衣粉", "1kg", "A04"}, 10, 129.9, 2, 19.99, 3, 19.99, "甲"},
    {{"副食", "鸡蛋", "斤", "A05"}, 30, 126, 1.5, 5.8, 2.5, 5.8, "甲"},
    {{"粮油", "大米", "5kg", "A06"}, 10, 259, 0, 0, 2, 32.5, "甲"},
    {{"粮油", "酱油", "500ml", "A07"}, 12, 82.8, 0, 0, 4, 9.9, "乙"},
    {{"烟酒", "香烟", "包", "A08"}, 20, 360, 0, 0, 5, 22.47, "乙"},
    {{"水果", "苹果", "斤", "A09"}, 20, 69, 1, 6.99, 0.5, 6.99, "乙"},
    {{"日用", "纸巾", "包", "A10"}, 50, 75, 0, 0, 6, 2.55, "乙"},
    {{"饮料", "牛奶", "盒", "A11"}, 24, 60, 0, 0, 12, 3.5, "乙"},
    {{"副食", "口香糖", "条", "A12"}, 40, 28, 1, 0.9, 33, 1.2, "乙"},
};

class ShopDay : public StockPageTest {
protected:
    void enterTheDay()
    {
        for (const Item& i : kDay) {
            buy(i.product, i.bought, i.boughtTotal, QStringLiteral("2014-05-02"));
            // The entry's total is the typed price times the quantity, as its box shows it.
            if (i.soldInMay != 0)
                sell(i.product, i.soldInMay, jet::floatText(i.mayPrice * i.soldInMay).toDouble(),
                     QStringLiteral("2014-05-20"), QString::fromUtf8(i.customer), QStringLiteral("张三"));
            sell(i.product, i.sold, jet::floatText(i.price * i.sold).toDouble(), QStringLiteral("2014-06-12"),
                 QString::fromUtf8(i.customer), QString::fromUtf8(i.customer) == QStringLiteral("甲")
                                                    ? QStringLiteral("张三") : QStringLiteral("李四"));
        }
    }

    static int columnOf(const forms::DataGrid* grid, const QString& field)
    {
        const auto cols = grid->columns();
        for (int pos = 0; pos < int(cols.size()); ++pos)
            if (cols[size_t(pos)].field == field)
                return pos;
        ADD_FAILURE() << "no column " << field.toStdString();
        return -1;
    }
    static QString footer(const forms::DataGrid* grid, const char* field)
    {
        return grid->footerText(columnOf(grid, QString::fromUtf8(field)));
    }

    // The texts of the named memos on the first page of the report the handler previews.
    QMap<QString, QString> printed(const std::function<void()>& print)
    {
        QMap<QString, QString> memos;
        report::ModalScript modal;
        modal.then([&](QDialog* d) {
            if (auto* p = qobject_cast<report::ReportPreview*>(d); p && p->prepared()->pageCount() > 0)
                for (const report::PageItem& it : p->prepared()->page(0).items)
                    if (it.kind == report::PageItem::Text && !memos.contains(it.object))
                        memos.insert(it.object, it.text);
            return int(QDialog::Accepted);
        });
        print();
        EXPECT_EQ(modal.pending(), 0) << "no preview";
        return memos;
    }

    // The profit summary's 商品利润 for this month (1) or all time (4).
    QString summaryProfit(int periodKind)
    {
        Frm_shopmanage->run(Cmd::SBSZClick);
        auto* money = Frm_shopmanage->page<MoneyPage>();
        chooseRadio(money->RB_SeltimeTypeLR, periodKind);
        clickButton(money->btncxsz);
        EXPECT_TRUE(money->ADOQLR.active());
        const forms::DataGrid* grid = money->DBGridEh7;
        return grid->datasetModel()->cellText(0, columnOf(grid, QStringLiteral("商品利润")));
    }
};

TEST_F(ShopDay, EveryWindowGivesTheDaysProfitToTheCent)
{
    enterTheDay();
    openFrame()->resize(1366, 740);
    Frm_shopmanage->show();
    QApplication::setActiveWindow(Frm_shopmanage);
    ASSERT_TRUE(QTest::qWaitForWindowActive(Frm_shopmanage));
    Frm_shopmanage->run(Cmd::SBKCLRClick);
    ASSERT_EQ(lists().ADOQkc.recordCount(), 12);

    // 商品利润: the 瓜子 row and both footers.
    forms::DataGrid* products = page()->DBGridEh3;
    const int row = rowOf(QStringLiteral("A02"));
    ASSERT_GE(row, 0);
    const int profit = columnOf(products, QStringLiteral("利润"));
    ASSERT_EQ(QString::number(lists().ADOQkc.number(row, lists().ADOQkc.fieldIndex(QStringLiteral("利润"))), 'g', 17),
              QStringLiteral("5.9949999999999992"));
    EXPECT_EQ(products->datasetModel()->cellText(row, profit), QStringLiteral("6"));
    EXPECT_EQ(footer(products, "利润"), QStringLiteral("125.37"));
    EXPECT_EQ(footer(products, "累计利润"), QStringLiteral("145.51"));

    // The printed 商品利润 report: the same footer and row.
    const QMap<QString, QString> report = printed([this] { clickButton(page()->spSkinButton9); });
    EXPECT_EQ(report.value(QStringLiteral("mcaption")).right(6), QStringLiteral("商品利润报表"));
    EXPECT_EQ(report.value(QStringLiteral("hjlr")), QStringLiteral("125.37"));

    // 利润汇总 of this month and of all time.
    EXPECT_EQ(summaryProfit(1), QStringLiteral("125.37"));
    EXPECT_EQ(summaryProfit(4), QStringLiteral("145.51"));

    // 客户利润 and 员工销售业绩 of this month, on screen and printed.
    Frm_shopmanage->run(Cmd::MenuKHLRClick);
    auto* customers = Frm_shopmanage->page<CustomerProfitPage>();
    ASSERT_EQ(customers->master.recordCount(), 2);
    EXPECT_EQ(footer(customers->masterGrid, "客户利润"), QStringLiteral("125.37"));
    QStringList perCustomer;
    for (int r = 0; r < 2; ++r)
        perCustomer << customers->masterGrid->datasetModel()->cellText(r, columnOf(customers->masterGrid, QStringLiteral("客户利润")));
    perCustomer.sort();
    EXPECT_EQ(perCustomer, (QStringList{"54.45", "70.92"}));
    EXPECT_EQ(printed([customers] { clickButton(customers->printButton); }).value(QStringLiteral("Memo52")),
              QStringLiteral("125.37"));

    Frm_shopmanage->run(Cmd::MenuYGLRClick);
    auto* staff = Frm_shopmanage->page<EmployeePerformancePage>();
    ASSERT_EQ(staff->master.recordCount(), 2);
    EXPECT_EQ(footer(staff->masterGrid, "员工利润"), QStringLiteral("125.37"));
    QStringList perSeller;  // rows that add up to their footer
    for (int r = 0; r < 2; ++r)
        perSeller << staff->masterGrid->datasetModel()->cellText(r, columnOf(staff->masterGrid, QStringLiteral("员工利润")));
    perSeller.sort();
    EXPECT_EQ(perSeller, (QStringList{"54.45", "70.92"}));
    EXPECT_EQ(printed([staff] { clickButton(staff->printButton); }).value(QStringLiteral("Memo47")), QStringLiteral("125.37"));
}

}  // namespace
