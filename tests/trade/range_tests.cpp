// Record ranges: the rows, captions and footers each range gives on both pages.
#include <QAction>
#include <QStackedWidget>

#include "shop/settings.h"
#include "tests/common/controls.h"
#include "trade_fixture.h"

namespace {

// Fixture rows carry a memo equal to the first ten characters of their date, so a listed range
// reads back as a list of days.
class Ranges : public TradeTest {
protected:
    // Inserted out of date order, so "newest first" is by id, not by date.
    void addRows(bool purchase)
    {
        // The times straddle midnight. With today at 2014-06-12, the 23:59:59 row is in the day
        // range and the 00:00:00 row of the 13th is not, yet both are in June. 2013-06-12 checks
        // that the day range also matches the year.
        for (const char* d : {"2014-06-12 23:59:59", "2013-12-31", "2014-06-13 00:00:00", "2014-06-01",
                              "2014-05-31", "2014-12-15", "2015-01-05", "2013-06-12", "2014-06-02"}) {
            TradeRow r;
            r.date = QString::fromLatin1(d);
            // Both time-stamped rows therefore list as bare days.
            r.memo = r.date.left(10);
            addRow(purchase, r);
        }
    }
};

// Each case is run on every page view with the clock set to the case's day. `where` names the
// view, day and item in each failure.
TEST_F(Ranges, EachRangeListsItsRowsWithItsCaption)
{
    // The item is an index into the page's range menu, and period is the text each caption starts
    // with.
    struct Case {
        QDate today;
        int item;
        QStringList memos;  // newest row first
        const char* period;
    };
    const QDate june12(2014, 6, 12), jan5(2015, 1, 5);
    // Traced for 2014-06-12: item 2 keeps the four June rows, item 4 the May row and item 5 the
    // two 2013 rows. For 2015-01-05, item 4 reaches back across the year to December 2014 and item
    // 5 to all six 2014 rows. Item 0 lists all nine, the reverse of insertion order.
    const Case cases[] = {
        {june12, 0,
         {"2014-06-02", "2013-06-12", "2015-01-05", "2014-12-15", "2014-05-31", "2014-06-01", "2014-06-13",
          "2013-12-31", "2014-06-12"},
         "全部"},
        {june12, 1, {"2014-06-12"}, "2014年6月12日"},
        {june12, 2, {"2014-06-02", "2014-06-01", "2014-06-13", "2014-06-12"}, "2014年6月"},
        {june12, 3, {"2014-06-02", "2014-12-15", "2014-05-31", "2014-06-01", "2014-06-13", "2014-06-12"}, "2014年"},
        {june12, 4, {"2014-05-31"}, "2014年5月"},
        {june12, 5, {"2013-06-12", "2013-12-31"}, "2013年"},
        {jan5, 1, {"2015-01-05"}, "2015年1月5日"},
        {jan5, 2, {"2015-01-05"}, "2015年1月"},
        {jan5, 4, {"2014-12-15"}, "2014年12月"},
        {jan5, 5, {"2014-06-02", "2014-12-15", "2014-05-31", "2014-06-01", "2014-06-13", "2014-06-12"}, "2014年"},
    };
    // Both tables get the same nine rows, so every page has the same set to range over.
    addRows(true);
    addRows(false);
    openFrame();
    for (const PageView& v : views()) {
        Frm_shopmanage->ActivatePage(v.sheet);
        for (const Case& c : cases) {
            // Set before the menu choice, because the range bounds are taken from it when the item
            // loads.
            today = c.today;
            const QString where = QStringLiteral("%1 %2 item %3")
                                      .arg(QLatin1String(v.name), c.today.toString(Qt::ISODate))
                                      .arg(c.item);
            chooseMenuItem(v.menu, v.menu->actions().at(c.item));
            EXPECT_EQ(listedMemos(), c.memos) << where.toStdString();
            const QString caption = QString::fromUtf8(c.period) + v.word + QStringLiteral("合计");
            EXPECT_EQ(v.listBox->title(), caption) << where.toStdString();
            EXPECT_EQ(*v.listtitle, caption) << where.toStdString();
            // Items 3 and 5 are the year ranges. On a view with shortYearFooter, their first
            // footer cell drops the page word, for example "2014年合计".
            const bool year = c.item == 3 || c.item == 5;
            EXPECT_EQ(v.grid->footerText(1),
                      year && v.shortYearFooter ? QString::fromUtf8(c.period) + QStringLiteral("合计") : caption)
                << where.toStdString();
            // Footer 6 counts the rows and footer 8 expects ten per row, so June's four rows give
            // "4" and "40".
            EXPECT_EQ(v.grid->footerText(6), QString::number(c.memos.size())) << where.toStdString();
            EXPECT_EQ(v.grid->footerText(8), QString::number(10 * c.memos.size())) << where.toStdString();
            EXPECT_EQ(v.grid->sortMarker(5), forms::SortMarker::Down) << where.toStdString();
        }
    }
    EXPECT_FALSE(errorShown()) << shownTexts().join('|').toStdString();
}

TEST_F(Ranges, KeptStatementGivesTheSameRowsAgain)
{
    addRows(true);
    openFrame();
    Frm_shopmanage->ActivatePage(Frm_shopmanage->spSkinTabSheet1);
    purchase()->bycgjl->trigger();
    const QStringList before = listedMemos();
    ASSERT_EQ(before.size(), 4);
    // The month range ran as a bound statement, which reloadList runs again with the same values.
    ASSERT_FALSE(lists().cglistsql.params.isEmpty());  // the month and year go bound
    // Dated inside June 2014, so the kept statement finds it on reload. Being the newest id, it
    // lists first.
    addPurchase({QStringLiteral("2014-06-30"), 1, 10, QStringLiteral("超级用户"), QStringLiteral("new")});
    purchase()->reloadList();
    EXPECT_EQ(listedMemos(), QStringList{"new"} + before);
    EXPECT_EQ(purchase()->GPCG->title(), QStringLiteral("2014年6月采购进货记录合计"));
    EXPECT_EQ(purchase()->DBGridEh1->footerText(6), QStringLiteral("5"));
}

TEST_F(Ranges, AClickLoadsWithoutMovingTheCheckMarks)
{
    openFrame();
    Frm_shopmanage->ActivatePage(Frm_shopmanage->spSkinTabSheet2);
    SalesPage* p = sales();
    ASSERT_TRUE(p->qbxsjl->isChecked());  // the stored default, 全部记录
    p->byxsjl->trigger();
    EXPECT_TRUE(p->qbxsjl->isChecked());
    EXPECT_FALSE(p->byxsjl->isChecked());
    EXPECT_EQ(p->GPXS->title(), QStringLiteral("2014年6月销售出货记录合计"));
    // A checked item stays checked when clicked; the marks add up.
    p->byxsjl->setChecked(true);
    p->byxsjl->trigger();
    EXPECT_TRUE(p->byxsjl->isChecked());
    EXPECT_TRUE(p->qbxsjl->isChecked());
}

TEST_F(Ranges, LastEntryOpensTheDefaultRangeWindow)
{
    openFrame();
    for (TradePage* page : {static_cast<TradePage*>(purchase()), static_cast<TradePage*>(sales())}) {
        int opened = 0;
        // The default-range command is swapped for a counter, so only the call is seen and no
        // window opens.
        Frm_shopmanage->commands().replace(page == purchase() ? Cmd::cgmrfwClick : Cmd::xsmrfwClick, [&] { ++opened; });
        QMenu* menu = page->findChild<QMenu*>(page == purchase() ? "POPCGJL" : "POPXSJL");
        ASSERT_TRUE(menu);
        // Six range items fill indexes 0 to 5, so index 6 is the last entry.
        ASSERT_EQ(menu->actions().size(), 7);
        menu->actions().at(6)->trigger();
        EXPECT_EQ(opened, 1);
        EXPECT_FALSE(menu->actions().at(6)->isChecked());
    }
}

TEST_F(Ranges, DefaultRangeComesFromTheSettings)
{
    struct Case {
        const char* key;
        int stored;
        int item;  // the item checked and loaded
        QString caption;
    };
    // Stored values 9 and -1 lie outside the six items and fall back to item 0, the whole list.
    const Case cases[] = {
        {"CGJHJL", 2, 2, QStringLiteral("2014年6月采购进货记录合计")},
        {"CGJHJL", 3, 3, QStringLiteral("2014年采购进货记录合计")},
        {"CGJHJL", 9, 0, QStringLiteral("全部采购进货记录合计")},
        {"XSCHJL", 1, 1, QStringLiteral("2014年6月12日销售出货记录合计")},
        {"XSCHJL", -1, 0, QStringLiteral("全部销售出货记录合计")},
    };
    for (const Case& c : cases) {
        const bool purchasing = QLatin1String(c.key) == QLatin1String("CGJHJL");
        // Written before openFrame, so the new frame reads this case's value as it starts.
        WriteSysInteger(QString::fromLatin1(c.key), c.stored, 0);
        openFrame();
        const PageView v = purchasing ? purchaseView() : salesView();
        Frm_shopmanage->ActivatePage(v.sheet);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(v.menu->actions().at(i)->isChecked(), i == c.item) << c.key << c.stored << " item " << i;
        EXPECT_EQ(v.listBox->title(), c.caption) << c.key << c.stored;
        // The frame is deleted each round, so the next case opens a new one with its own stored
        // value.
        delete Frm_shopmanage;
    }
}

}  // namespace
