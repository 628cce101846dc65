// The shared period selector: what each kind shows and sets, the year lists,
// what the month and year boxes accept, and the refusal of a month or year
// that cannot make a period.
#include <QApplication>
#include <QDateEdit>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "platform/forms/skincontrols.h"
#include "panels/periodselector.h"
#include "trade/querypanel.h"
#include "tests/common/controls.h"
#include "trade_fixture.h"

namespace {

// Fixture for the period selector tests: the selectors of both query panels, a visibility string,
// combo items as a list and rows that carry only a date.
class Period : public TradeTest {
protected:
    PeriodSelector* purchaseSelector() const { return purchase()->queryPanel->period; }
    PeriodSelector* salesSelector() const { return sales()->queryPanel->period; }

    // What the selector shows, in the order label, day, list, year panel, range.
    static QString shown(const PeriodSelector* p)
    {
        // One character per part, 'x' when shown and '-' when hidden; "x-xx-" shows label, list
        // and year panel.
        QString s;
        const QWidget* parts[] = {p->label, p->dayBox, p->periodList, p->yearPanel, p->rangePanel};
        for (const QWidget* w : parts)
            s += w->isHidden() ? QLatin1Char('-') : QLatin1Char('x');
        return s;
    }
    static QStringList items(forms::SkinComboBox* c) { return c->items().toList(); }
    // A row whose date is its only set field; the other fields keep the defaults of TradeRow.
    static TradeRow dated(const char* date)
    {
        TradeRow r;
        r.date = QString::fromLatin1(date);
        return r;
    }
};

// Each kind shows a fixed set of parts and fills them from today: a day for kind 0, month and year
// for kind 1, year for kind 2 and a range for kind 3.
TEST_F(Period, EachKindShowsItsBoxesAndSetsTheirTexts)
{
    struct Case {
        QDate today;
        int kind;
        const char* shown;
        const char* list;  // text of the month or year list, when shown
        const char* year;  // text of the year box, when shown
    };
    const Case cases[] = {
        {{2014, 6, 12}, 0, "xx---", "", ""},
        {{2014, 6, 12}, 1, "x-xx-", "6", "2014"},
        {{2014, 11, 3}, 1, "x-xx-", "11", "2014"},
        {{2016, 1, 31}, 2, "x-x--", "2016", ""},
        {{2014, 6, 12}, 3, "x---x", "", ""},
    };
    openFrame();
    PeriodSelector* p = purchaseSelector();
    // A new selector starts at kind 4 with all five parts hidden.
    EXPECT_EQ(p->kind(), 4);
    EXPECT_EQ(shown(p), QStringLiteral("-----"));
    // The to-box date from creation, which the range kind is expected to leave as it is.
    const QDate created = p->toBox->date();
    for (const Case& c : cases) {
        today = c.today;
        // Passing through kind 4 first makes the next call a change even when the kind repeats, as
        // in the two kind 1 cases.
        p->group->setItemIndex(4);
        p->group->setItemIndex(c.kind);  // a change of index runs the click handler
        const std::string at = c.today.toString(Qt::ISODate).toStdString() + " kind " + std::to_string(c.kind);
        EXPECT_EQ(shown(p), QLatin1String(c.shown)) << at;
        if (c.kind == 0) {
            EXPECT_EQ(p->dayBox->date(), c.today) << at;
        }
        if (c.kind == 1 || c.kind == 2) {
            EXPECT_EQ(p->periodList->text(), QLatin1String(c.list)) << at;
        }
        if (c.kind == 1) {
            EXPECT_EQ(p->yearBox->text(), QLatin1String(c.year)) << at;
        }
        if (c.kind == 3) {
            // From 2014-06-12 the from-box goes back 30 days to 2014-05-13.
            EXPECT_EQ(p->fromBox->date(), c.today.addDays(-30)) << at;
            EXPECT_EQ(p->toBox->date(), created) << at;  // the to-box keeps its date
        }
    }
    p->group->setItemIndex(4);
    EXPECT_EQ(shown(p), QStringLiteral("-----"));
}

// The month kind lists 1 to 12, and the year box lists the years of both tables once each,
// ascending; its text is today's year even when no row has that year.
TEST_F(Period, MonthKindListsTheMonthsAndTheYearsOfBothTables)
{
    addPurchase(dated("2014-03-01"));
    addPurchase(dated("2012-05-05"));
    addSale(dated("2013-07-07"));
    addSale(dated("2012-08-08"));
    today = QDate(2016, 6, 1);  // a year without rows
    openFrame();
    for (PeriodSelector* p : {purchaseSelector(), salesSelector()}) {
        p->group->setItemIndex(1);
        QStringList months;
        for (int m = 1; m <= 12; ++m)
            months << QString::number(m);
        EXPECT_EQ(items(p->periodList), months);
        // 2012 occurs in both tables but is listed once.
        EXPECT_EQ(items(p->yearBox), (QStringList{"2012", "2013", "2014"}));
        EXPECT_EQ(p->yearBox->text(), QStringLiteral("2016"));
    }
}

// The year kind lists only the years of its own page's table, and a dateless row adds no year.
TEST_F(Period, YearKindListsEachPanelsOwnYears)
{
    addPurchase(dated("2014-03-01"));
    addPurchase(dated("2011-05-05"));
    addSale(dated("2013-07-07"));
    addSale(dated("2012-08-08"));
    addSale(dated(""));  // a sale without a date gives no year
    today = QDate(2016, 6, 1);
    openFrame();
    PeriodSelector* p = purchaseSelector();
    p->group->setItemIndex(2);
    EXPECT_EQ(items(p->periodList), (QStringList{"2011", "2014"}));
    EXPECT_EQ(p->periodList->text(), QStringLiteral("2016"));
    p = salesSelector();
    p->group->setItemIndex(2);
    EXPECT_EQ(items(p->periodList), (QStringList{"2012", "2013"}));
}

// Typed input is filtered as it arrives: non-digits are dropped, a digit that would make a month
// above 12 is dropped ("13" keeps "1"), and the year box keeps four digits at most.
TEST_F(Period, MonthAndYearBoxesTakeOnlyWhatTheyCanHold)
{
    struct Case {
        int kind;
        bool yearBox;
        const char* typed;
        const char* kept;
    };
    const Case cases[] = {
        {1, false, "1a2", "12"},  {1, false, "13", "1"},     {1, false, "06", "06"},
        {1, true, "20x14", "2014"}, {1, true, "201456", "2014"}, {2, false, "2o15", "215"},
        {2, false, "-2015", "2015"},
    };
    openFrame();
    PeriodSelector* p = purchaseSelector();
    for (const Case& c : cases) {
        p->group->setItemIndex(4);
        p->group->setItemIndex(c.kind);
        forms::SkinComboBox* box = c.yearBox ? p->yearBox : p->periodList;
        // Emptied first so the kept text comes only from the typed keys.
        box->setText(QString());
        QTest::keyClicks(box->lineEdit(), QLatin1String(c.typed));
        EXPECT_EQ(box->text(), QLatin1String(c.kept)) << c.kind << " " << c.typed;
    }
}

// checkedFilterSet gives a period only when the month and year texts make one; otherwise refusal()
// holds the message, which is also shown once under the hint caption.
TEST_F(Period, MonthOrYearThatCannotMakeAPeriodIsRefused)
{
    struct Case {
        int kind;
        const char* list;
        const char* year;
        QString refusal;
    };
    // A month of "6" or " 06" passes, while blank, non-numeric, 0 and 13 fail; a year that is
    // blank, has a letter or is 0 fails. Kinds 0, 3 and 4 ignore both texts.
    const Case cases[] = {
        {1, "6", "2014", {}},
        {1, " 06", "2014", {}},
        {1, "abc", "2014", PeriodSelector::BadMonth},
        {1, "", "2014", PeriodSelector::BadMonth},
        {1, "13", "2014", PeriodSelector::BadMonth},
        {1, "0", "2014", PeriodSelector::BadMonth},
        {1, "6", "", PeriodSelector::BadYear},
        {1, "6", "20l4", PeriodSelector::BadYear},
        {1, "6", "0", PeriodSelector::BadYear},
        {2, "2014", "", {}},
        {2, "", "", PeriodSelector::BadYear},
        {2, "year", "", PeriodSelector::BadYear},
        {0, "x", "x", {}},
        {3, "x", "x", {}},
        {4, "x", "x", {}},
    };
    openFrame();
    PeriodSelector* p = purchaseSelector();
    for (const Case& c : cases) {
        // The kind 4 case starts from kind 0, so every case's second call is a change.
        p->group->setItemIndex(c.kind == 4 ? 0 : 4);
        p->group->setItemIndex(c.kind);
        p->periodList->setText(QString::fromUtf8(c.list));
        p->yearBox->setText(QString::fromUtf8(c.year));
        script->clear();
        const auto period = p->checkedFilterSet();
        EXPECT_EQ(p->refusal(), c.refusal) << c.kind << " '" << c.list << "' '" << c.year << "'";
        EXPECT_EQ(period.has_value(), c.refusal.isEmpty()) << c.kind << " " << c.list;
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(shownTexts().isEmpty());
            // The returned period carries the kind chosen in the group.
            EXPECT_EQ(int(period->kind()), c.kind);
        } else {
            ASSERT_EQ(script->shown().size(), 1);
            EXPECT_EQ(script->shown().at(0).text, c.refusal);
            EXPECT_EQ(script->shown().at(0).caption, QStringLiteral("提示"));
        }
    }
}

// After the year kind is chosen by a click, the purchase panel moves focus to its run button,
// while the sales panel leaves it on the clicked radio.
TEST_F(Period, PurchasePanelFocusesItsRunButtonAfterAClickAndTheSalesPanelDoesNot)
{
    showFrame();
    struct Case {
        TradePage* page;
        QWidget* sheet;
        std::function<void()> open;
        PeriodSelector* selector;
        forms::SkinComboBox* elsewhere;
        QWidget* focused;  // after the click on 按年查询
    };
    PurchaseQueryPanel* pq = purchase()->queryPanel;
    SalesQueryPanel* sq = sales()->queryPanel;
    const Case cases[] = {
        {purchase(), purchase()->sheet(), [this] { clickButton(purchase()->Button_find); }, pq->period,
         purchase()->Com_product1,
         pq->But_find1},
        // The clicked radio item keeps the focus the click gave it.
        {sales(), sales()->sheet(), [this] { clickButton(sales()->cButton_find); }, sq->period, sales()->Com_product2,
         sq->period->group->button(2)},
    };
    for (const Case& c : cases) {
        Frm_shopmanage->ActivatePage(c.sheet);
        // Clicking the page's find button opens its query panel.
        c.open();
        // Focus is first put on an unrelated combo so any move of the focus can be seen.
        c.elsewhere->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), c.elsewhere);
        chooseRadio(c.selector->group, 2);
        EXPECT_EQ(c.selector->kind(), 2);
        EXPECT_EQ(QApplication::focusWidget(), c.focused) << c.page->objectName().toStdString();
    }
}

}  // namespace
