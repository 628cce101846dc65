// The query panels of both pages: periods with their boundaries, each filter
// alone and together, modes and kinds, the user's own rows, quotes, a failing
// query, the kept list after an entry, the lists of the panel and the cascade.
#include <QDateEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

#include "platform/forms/skincontrols.h"
#include "panels/periodselector.h"
#include "trade/querypanel.h"
#include "tests/common/controls.h"
#include "trade_fixture.h"

namespace {

// A row with every field a filter looks at; an invalid QVariant stores NULL.
struct Row {
    // The memo identifies a row in listedMemos, so every test gives each row its own memo.
    QString memo;
    // The filtered fields are QVariant so that a case can store NULL. An empty QString is still a
    // string, which the empties and nulls cases rely on.
    QVariant cls = QStringLiteral("电器");
    QVariant name = QStringLiteral("电视");
    QVariant spec = QStringLiteral("32寸");
    QVariant code = QStringLiteral("TV32");
    QVariant party = QStringLiteral("华强");
    QVariant handler = QStringLiteral("超级用户");
    // The date is stored as text. It may carry a time, as the leap-day row does.
    QString date = QStringLiteral("2014-06-01");
    // add() stores price 10, total 10 × quantity and paid equal to total minus debt. For example,
    // quantity 2 with debt 4 gives total 20 and paid 16.
    double quantity = 1;
    double debt = 0;
};

// The parts of one page and its panel that the tests drive.
struct Panel {
    // The name is printed with failures to tell the two pages apart.
    const char* name;
    // The purchase flag picks ypRk over ypck when a test adds rows or renames the table.
    bool purchase;
    TradePage* page;
    QWidget* sheet;
    QWidget* panel;
    PeriodSelector* period;
    forms::SkinComboBox* cls;
    forms::SkinComboBox* product;
    forms::SkinComboBox* spec;
    forms::SkinComboBox* code;
    forms::SkinComboBox* party;
    forms::SkinComboBox* handler;
    QPlainTextEdit* remark;
    forms::SkinCheckBox* debts;
    QRadioButton* only;
    QRadioButton* both;
    QGroupBox* listBox;
    forms::DataGrid* grid;
    // The page's kept query. Tests compare its text and parameters before and after an action to
    // prove that nothing reran it.
    query::SqlPart* listsql;
    QString* listtitle;
    // The five actions are: open shows the panel, run is its find button, cancel hides it, and
    // returnMode and listMode choose the page's menu items.
    std::function<void()> open;
    std::function<void()> run;
    std::function<void()> cancel;
    std::function<void()> returnMode;
    std::function<void()> listMode;
};

class Query : public TradeTest {
protected:
    // Inserts one row into the purchase or sales table. The column names are built from the page's
    // prefix and party column. Values are bound as parameters, so NULLs and quotes reach the table
    // unchanged.
    void add(bool purchase, const Row& r)
    {
        const QString table = purchase ? QStringLiteral("ypRk") : QStringLiteral("ypck");
        const QString io = purchase ? QStringLiteral("入库") : QStringLiteral("出库");
        const QString partyColumn = purchase ? QStringLiteral("供货商") : QStringLiteral("客户");
        Frmdataconn->adoConn.execute(
            QStringLiteral("insert into %1 (商品大类,商品名称,商品规格,商品编码,%2单价,%2数量,合计,已付金额,欠款金额,"
                           "%3,%2人,%2日期,备注) values (?,?,?,?,10,?,?,?,?,?,?,?,?)")
                .arg(table, io, partyColumn),
            {r.cls, r.name, r.spec, r.code, r.quantity, 10 * r.quantity, 10 * r.quantity - r.debt, r.debt, r.party,
             r.handler, r.date, r.memo});
    }
    // The same row goes into both tables, so each panel's test runs against identical data.
    void addBoth(const Row& r)
    {
        add(true, r);
        add(false, r);
    }

    // The braces fill Panel by position, so each value must stay in the order of the struct's
    // fields. A swap between two members of the same type would still compile.
    Panel purchasePanel() const
    {
        PurchasePage* p = purchase();
        PurchaseQueryPanel* q = p->queryPanel;
        return {"purchase",      true,           p,          p->sheet(),        p->Panel_find1,
                q->period,       p->Com_productClass1, p->Com_product1, p->Com_model1, p->Com_number1,
                q->Com_Ghs1,     p->Com_jhr1,    q->BZCG,    p->RBCGQK,         p->RGJJH,
                p->RGJHandTH,    p->GPCG,        p->DBGridEh1, &lists().cglistsql, &lists().cglisttitle,
                [p] { clickButton(p->Button_find); }, [q] { clickButton(q->But_find1); },
                [q] { clickButton(q->spSkinButton1); },
                [] { chooseMenuItem(Frm_shopmanage->spSkinPopupMenu2, QStringLiteral("采购退货")); },
                [] { chooseMenuItem(Frm_shopmanage->spSkinPopupMenu2, QStringLiteral("采购进货")); }};
    }
    Panel salesPanel() const
    {
        SalesPage* p = sales();
        SalesQueryPanel* q = p->queryPanel;
        return {"sales",         false,          p,          p->sheet(),        p->Panel_find,
                q->period,       p->Com_productClass2, p->Com_product2, p->Com_model2, p->Com_number2,
                q->Com_Kh1,      p->Com_chr1,    q->BZXS,    p->RBQK,           p->RGJCH,
                p->RGCHandTH,    p->GPXS,        p->DBGridEh2, &lists().xslistsql, &lists().xslisttitle,
                [p] { clickButton(p->cButton_find); }, [q] { clickButton(q->But_find); },
                [q] { clickButton(q->But_findcancel); },
                [] { chooseMenuItem(Frm_shopmanage->spSkinPopupMenu3, QStringLiteral("客户退货")); },
                [] { chooseMenuItem(Frm_shopmanage->spSkinPopupMenu3, QStringLiteral("销售出货")); }};
    }
    // The purchase panel comes first. Several tests rely on this order, because they leave data or
    // state behind for the sales panel.
    std::vector<Panel> panels() const { return {purchasePanel(), salesPanel()}; }

    // Shows the panel's page in list mode (from the toolbar button's menu),
    // with the panel open by its 查询 button.
    void enter(const Panel& p)
    {
        p.listMode();
        p.open();
    }
    // The panel's filters back to empty, all time, purchases or sales only.
    void clearFilters(const Panel& p)
    {
        for (forms::SkinComboBox* c : {p.cls, p.product, p.spec, p.code, p.party, p.handler})
            c->setText(QString());
        p.remark->clear();
        p.debts->setChecked(false);
        p.only->setChecked(true);
        // Index 4 is the all-time kind: kind 4 in the period test lists every stored date.
        p.period->group->setItemIndex(4);
    }
    QStringList sortedMemos() const
    {
        // Sorting makes a comparison independent of list order. Tests that check newest-first
        // order call listedMemos directly.
        QStringList m = listedMemos();
        m.sort();
        return m;
    }
};

TEST_F(Query, PeriodsFindTheirDaysAcrossMonthEndsLeapFebruaryAndYearEnds)
{
    // The leap-day row carries a time of day. It must still be found by the day, month and range
    // kinds that cover 2016-02-29.
    const char* dates[] = {"2014-01-31", "2014-02-01", "2016-02-28", "2016-02-29 18:30:00",
                           "2016-03-01", "2014-12-31", "2015-01-01"};
    for (const char* d : dates) {
        Row r;
        r.date = QString::fromLatin1(d);
        // The memo keeps only the date part, so the expected lists can be written without the
        // time.
        r.memo = r.date.left(10);
        addBoth(r);
    }
    struct Case {
        int kind;
        QDate day;      // kind 0; kind 3 from
        QDate to;       // kind 3
        const char* m;  // kind 1 month, kind 2 year
        const char* y;  // kind 1 year
        QStringList found;
    };
    // Month text is accepted both as "1" and as "02". A range that ends before it starts finds
    // nothing and shows no message.
    const Case cases[] = {
        {0, {2016, 2, 29}, {}, "", "", {"2016-02-29"}},
        {0, {2014, 1, 31}, {}, "", "", {"2014-01-31"}},
        {1, {}, {}, "1", "2014", {"2014-01-31"}},
        {1, {}, {}, "02", "2016", {"2016-02-28", "2016-02-29"}},
        {1, {}, {}, "12", "2014", {"2014-12-31"}},
        {1, {}, {}, "1", "2015", {"2015-01-01"}},
        {1, {}, {}, "2", "2015", {}},
        {2, {}, {}, "2014", "", {"2014-01-31", "2014-02-01", "2014-12-31"}},
        {2, {}, {}, "2016", "", {"2016-02-28", "2016-02-29", "2016-03-01"}},
        {3, {2014, 12, 31}, {2015, 1, 1}, "", "", {"2014-12-31", "2015-01-01"}},
        {3, {2014, 2, 1}, {2016, 2, 28}, "", "", {"2014-02-01", "2014-12-31", "2015-01-01", "2016-02-28"}},
        {3, {2016, 2, 29}, {2016, 2, 29}, "", "", {"2016-02-29"}},
        {3, {2015, 1, 1}, {2014, 12, 31}, "", "", {}},  // from after to: nothing, no refusal
        {4, {}, {}, "", "", {"2014-01-31", "2014-02-01", "2014-12-31", "2015-01-01", "2016-02-28",
                             "2016-02-29", "2016-03-01"}},
    };
    showFrame();
    for (const Panel& p : panels()) {
        for (const Case& c : cases) {
            enter(p);
            PeriodSelector* s = p.period;
            // Switching to another kind first makes the next call an actual change, even when the
            // previous case left the same kind selected.
            s->group->setItemIndex(c.kind == 4 ? 0 : 4);
            s->group->setItemIndex(c.kind);
            if (c.kind == 0)
                s->dayBox->setDate(c.day);
            if (c.kind == 1 || c.kind == 2)
                s->periodList->setText(QLatin1String(c.m));
            if (c.kind == 1)
                s->yearBox->setText(QLatin1String(c.y));
            if (c.kind == 3) {
                s->fromBox->setDate(c.day);
                s->toBox->setDate(c.to);
            }
            p.run();
            EXPECT_EQ(sortedMemos(), c.found) << p.name << " kind " << c.kind << " " << c.m << " " << c.y << " "
                                              << c.day.toString(Qt::ISODate).toStdString();
            // A successful query hides the panel.
            EXPECT_TRUE(p.panel->isHidden()) << p.name;
        }
    }
    EXPECT_TRUE(shownTexts().isEmpty());
}

TEST_F(Query, EachFilterAloneAndTogether)
{
    // The first row matches everything the cases below ask for; each other
    // row differs from it in one field.
    Row hit;
    hit.memo = QStringLiteral("hit");
    hit.debt = 5;
    std::vector<Row> rows = {hit};
    // Copies the hit row, gives the copy its own memo, and changes the one field the case is
    // about.
    auto vary = [&](const char* memo, auto change) {
        Row r = hit;
        r.memo = QLatin1String(memo);
        change(r);
        rows.push_back(r);
    };
    vary("class", [](Row& r) { r.cls = QStringLiteral("家具"); });
    vary("name", [](Row& r) { r.name = QStringLiteral("冰箱"); });
    vary("spec", [](Row& r) { r.spec = QStringLiteral("55寸"); });
    vary("code", [](Row& r) { r.code = QStringLiteral("XY99"); });
    vary("party", [](Row& r) { r.party = QStringLiteral("联想"); });
    vary("handler", [](Row& r) { r.handler = QStringLiteral("李四"); });
    vary("paid", [](Row& r) { r.debt = 0; });
    // The nulls row has NULL in every filtered field, its handler included. Its debt is 0, so the
    // debts filter also skips it.
    vary("nulls", [](Row& r) {
        r.cls = r.name = r.spec = r.code = r.party = r.handler = QVariant();
        r.debt = 0;
    });
    // The empties row keeps its handler 超级用户. The handler filter therefore still lists it, while
    // it drops the nulls row.
    vary("empties", [](Row& r) {
        r.cls = r.name = r.spec = r.code = r.party = QString();
        r.debt = 0;
    });
    for (const Row& r : rows)
        addBoth(r);
    // The remarks: "hit" and "hitch" contain "hit"; the others do not.
    Row other = hit;
    other.memo = QStringLiteral("hitch");
    // The party 中华 contains 华 but not 华强. The party filter 华 keeps this row, and the combined
    // filter drops it.
    other.party = QStringLiteral("中华");
    addBoth(other);

    using Set = std::function<void(const Panel&)>;
    struct Case {
        const char* what;
        Set set;
        QStringList found;
    };
    const QStringList all = {"class", "code", "empties", "handler", "hit", "hitch", "name", "nulls", "paid",
                             "party", "spec"};
    auto without = [&](QStringList drop) {
        QStringList out = all;
        for (const QString& d : drop)
            out.removeAll(d);
        return out;
    };
    // Whitespace-only filters are ignored, and filter text is trimmed. Class, code, name, spec,
    // party and handler match parts of the value, without regard to case. The debts filter lists
    // the rows whose debt is not 0: hit, hitch and the six single-field variants.
    const Case cases[] = {
        {"nothing", [](const Panel&) {}, all},
        {"blanks only", [](const Panel& p) { p.cls->setText(QStringLiteral("  ")); p.party->setText(QStringLiteral(" ")); }, all},
        {"class", [](const Panel& p) { p.cls->setText(QStringLiteral("电")); },
         without({"class", "nulls", "empties"})},
        {"code, other case", [](const Panel& p) { p.code->setText(QStringLiteral("tv")); },
         without({"code", "nulls", "empties"})},
        {"name", [](const Panel& p) { p.product->setText(QStringLiteral(" 电视 ")); },
         without({"name", "nulls", "empties"})},
        {"spec", [](const Panel& p) { p.spec->setText(QStringLiteral("32")); },
         without({"spec", "nulls", "empties"})},
        {"party", [](const Panel& p) { p.party->setText(QStringLiteral("华")); },
         without({"party", "nulls", "empties"})},
        {"handler", [](const Panel& p) { p.handler->setText(QStringLiteral("超级")); },
         without({"handler", "nulls"})},
        {"remark", [](const Panel& p) { p.remark->setPlainText(QStringLiteral("hit")); }, {"hit", "hitch"}},
        {"debts", [](const Panel& p) { p.debts->setChecked(true); }, {"class", "code", "handler", "hit", "hitch",
                                                                      "name", "party", "spec"}},
        {"together",
         [](const Panel& p) {
             // The code first: its lookup fills the other three boxes.
             p.code->setText(QStringLiteral("TV32"));
             p.cls->setText(QStringLiteral("电器"));
             p.product->setText(QStringLiteral("电视"));
             p.spec->setText(QStringLiteral("32寸"));
             p.party->setText(QStringLiteral("华强"));
             p.handler->setText(QStringLiteral("超级用户"));
             p.remark->setPlainText(QStringLiteral("hit"));
             p.debts->setChecked(true);
         },
         {"hit"}},
    };
    showFrame();
    for (const Panel& p : panels()) {
        for (const Case& c : cases) {
            enter(p);
            clearFilters(p);
            c.set(p);
            p.run();
            EXPECT_EQ(sortedMemos(), c.found) << p.name << ": " << c.what;
            // Every filtered run titles the list box 查询结果合计.
            EXPECT_EQ(p.listBox->title(), QStringLiteral("查询结果合计")) << p.name << ": " << c.what;
        }
    }
    EXPECT_FALSE(errorShown());
}

TEST_F(Query, KindsAndReturnModeDecideWhichRowsAreListed)
{
    auto row = [](const char* memo, double quantity, double debt) {
        Row r;
        r.memo = QLatin1String(memo);
        r.quantity = quantity;
        r.debt = debt;
        return r;
    };
    // The "in" row has debt 4, "back" has quantity −1 with debt −3, and "paid" has debt 0.
    for (const Row& r : {row("in", 2, 4), row("back", -1, -3), row("paid", 3, 0)})
        addBoth(r);
    showFrame();
    for (const Panel& p : panels()) {
        enter(p);
        clearFilters(p);
        p.run();
        // Purchases or sales only: the return row "back" is left out. "paid" was inserted last.
        EXPECT_EQ(listedMemos(), (QStringList{"paid", "in"})) << p.name;  // newest first
        EXPECT_EQ(p.grid->footerText(1), QStringLiteral("查询结果合计")) << p.name;
        EXPECT_EQ(*p.listtitle, QStringLiteral("查询结果合计")) << p.name;

        p.open();
        p.both->setChecked(true);
        p.run();
        EXPECT_EQ(listedMemos(), (QStringList{"paid", "back", "in"})) << p.name;
        p.open();
        p.debts->setChecked(true);
        p.run();
        EXPECT_EQ(listedMemos(), (QStringList{"back", "in"})) << p.name;  // <>0 also lists negative debts
        // The panel's 全部记录 lists every row of both kinds again, filters or not.
        p.open();
        // The all-records button has a different object name on each page, so it is found by name.
        clickButton(p.panel->findChild<QPushButton*>(p.purchase ? "sbcgall" : "spSkinButton5"));
        EXPECT_EQ(listedMemos(), (QStringList{"paid", "back", "in"})) << p.name;

        // In return mode the kind radios and the debts box have no say.
        p.returnMode();
        p.open();
        p.both->setChecked(true);
        p.debts->setChecked(true);
        p.run();
        // In return mode, with both and debts checked, only the return row is listed, and columns
        // 11 and 12 are hidden.
        EXPECT_EQ(listedMemos(), QStringList{"back"}) << p.name;
        EXPECT_EQ(p.listBox->title(), QStringLiteral("查询结果合计")) << p.name;
        EXPECT_FALSE(p.grid->column(11).visible) << p.name;
        EXPECT_FALSE(p.grid->column(12).visible) << p.name;
        // Resets the radios, the debts box and the mode, so the page ends as enter() expects it to
        // start.
        p.debts->setChecked(false);
        p.only->setChecked(true);
        p.listMode();
    }
}

TEST_F(Query, QuotesInEveryFilterAreMatchedLiterally)
{
    const QString quote = QStringLiteral("O'Brien");
    const QString attack = QStringLiteral("x' or '1'='1");
    Row r;
    r.memo = quote;
    r.party = attack;
    r.cls = QStringLiteral("a'b");
    addBoth(r);
    Row plain;
    plain.memo = QStringLiteral("plain");
    addBoth(plain);
    showFrame();
    for (const Panel& p : panels()) {
        enter(p);
        clearFilters(p);
        p.remark->setPlainText(quote);
        p.party->setText(attack);
        p.cls->setText(QStringLiteral("a'b"));
        p.run();
        EXPECT_EQ(listedMemos(), QStringList{quote}) << p.name;
        // The filter values are not in the kept SQL text: the remark goes in as a %…% parameter,
        // and neither the quote nor the attack string appears in the SQL.
        EXPECT_FALSE(p.listsql->sql.contains(QLatin1Char('\'') + attack)) << p.name;
        EXPECT_FALSE(p.listsql->sql.contains(quote)) << p.name;
        EXPECT_TRUE(p.listsql->params.contains(QLatin1Char('%') + quote + QLatin1Char('%'))) << p.name;

        // An entry reloads the kept query: the quote breaks nothing there either.
        Row later = r;
        later.memo = quote + QStringLiteral(" again");
        add(p.purchase, later);
        // reloadList reruns the kept query, so a row matching it shows up first, newest first.
        p.page->reloadList();
        EXPECT_EQ(listedMemos(), (QStringList{quote + QStringLiteral(" again"), quote})) << p.name;
    }
    EXPECT_FALSE(errorShown());
}

TEST_F(Query, FoundListStaysAfterAnEntryReloadsIt)
{
    Row a;
    a.memo = QStringLiteral("a");
    a.party = QStringLiteral("华强");
    addBoth(a);
    showFrame();
    for (const Panel& p : panels()) {
        enter(p);
        clearFilters(p);
        p.party->setText(QStringLiteral("华"));
        p.period->group->setItemIndex(1);  // June 2014, the fixed day's month
        p.run();
        ASSERT_EQ(listedMemos(), QStringList{"a"}) << p.name;
        // A copy of the query taken before the entries, to show that reloading reuses it
        // unchanged.
        const query::SqlPart kept = *p.listsql;

        Row match = a;
        match.memo = QStringLiteral("new match");
        add(p.purchase, match);
        Row otherParty = a;
        otherParty.memo = QStringLiteral("other party");
        otherParty.party = QStringLiteral("联想");
        add(p.purchase, otherParty);
        Row otherMonth = a;
        otherMonth.memo = QStringLiteral("other month");
        otherMonth.date = QStringLiteral("2014-07-01");
        add(p.purchase, otherMonth);
        p.page->reloadList();
        // Only the new row matching both the party and the month joins the list. "other party" and
        // "other month" are filtered out by the kept query.
        EXPECT_EQ(listedMemos(), (QStringList{"new match", "a"})) << p.name;
        EXPECT_EQ(p.listBox->title(), QStringLiteral("查询结果合计")) << p.name;
        EXPECT_EQ(p.grid->footerText(1), QStringLiteral("查询结果合计")) << p.name;
        EXPECT_EQ(p.listsql->sql, kept.sql) << p.name;
        EXPECT_EQ(p.listsql->params, kept.params) << p.name;
    }
}

TEST_F(Query, FailingQueryKeepsTheListAndItsKeptQuery)
{
    Row a;
    a.memo = QStringLiteral("a");
    addBoth(a);
    showFrame();
    for (const Panel& p : panels()) {
        enter(p);
        const query::SqlPart before = *p.listsql;
        const QString title = p.listBox->title();
        ASSERT_EQ(listedMemos(), QStringList{"a"}) << p.name;
        const QString table = p.purchase ? QStringLiteral("ypRk") : QStringLiteral("ypck");
        // Renaming the table makes the next query fail without changing the kept one.
        Frmdataconn->adoConn.execute(QStringLiteral("alter table %1 rename to moved").arg(table));
        script->clear();
        p.run();
        EXPECT_TRUE(errorShown()) << p.name;
        EXPECT_EQ(listedMemos(), QStringList{"a"}) << p.name;
        EXPECT_EQ(p.listsql->sql, before.sql) << p.name;
        EXPECT_EQ(p.listsql->params, before.params) << p.name;
        EXPECT_EQ(p.listBox->title(), title) << p.name;
        EXPECT_EQ(*p.listtitle, title) << p.name;
        // The panel stays open after a failure, unlike after a successful run.
        EXPECT_FALSE(p.panel->isHidden()) << p.name;
        // The table is renamed back and the panel cancelled before the next page runs.
        Frmdataconn->adoConn.execute(QStringLiteral("alter table moved rename to %1").arg(table));
        p.cancel();
    }
}

TEST_F(Query, RefusedMonthRunsNoQuery)
{
    Row a;
    a.memo = QStringLiteral("a");
    addBoth(a);
    showFrame();
    for (const Panel& p : panels()) {
        enter(p);
        const query::SqlPart before = *p.listsql;
        const QString title = p.listBox->title();
        p.period->group->setItemIndex(1);
        // A month text that is not a month is refused before any query. The list, the query, the
        // title and the open panel stay as they were.
        p.period->periodList->setText(QStringLiteral("六"));
        script->clear();
        p.run();
        EXPECT_EQ(shownTexts(), QStringList{PeriodSelector::BadMonth}) << p.name;
        EXPECT_EQ(listedMemos(), QStringList{"a"}) << p.name;
        EXPECT_EQ(p.listsql->sql, before.sql) << p.name;
        EXPECT_EQ(p.listBox->title(), title) << p.name;
        EXPECT_FALSE(p.panel->isHidden()) << p.name;
        // The page is returned to all time, so the next panel starts without the refused month.
        p.period->group->setItemIndex(4);
    }
}

TEST_F(Query, RestrictedUserFindsOnlyHisOwnRows)
{
    const QString me = QStringLiteral("x' or '1'='1");
    // This user's display name is itself an injection string. His rows must still be matched only
    // through a parameter.
    addUser(QStringLiteral("own"), QStringLiteral("p"), me, {"rkright", "ckright", "Nockqtyhright"});
    Row mine;
    mine.memo = QStringLiteral("mine");
    mine.handler = me;
    addBoth(mine);
    Row other;
    other.memo = QStringLiteral("other");
    // This handler contains his whole name. Its absence from the results shows that the
    // restriction compares the whole name, not a part of it.
    other.handler = QStringLiteral("x' or '1'='1 too");  // contains his name
    addBoth(other);
    showFrame(QStringLiteral("own"));
    for (const Panel& p : panels()) {
        enter(p);
        // Opening the panel locks his name into the handler box.
        EXPECT_EQ(p.handler->text(), me) << p.name;
        EXPECT_FALSE(p.handler->isEnabled()) << p.name;
        p.run();
        EXPECT_EQ(listedMemos(), QStringList{"mine"}) << p.name;
        // The lock is not the guard: a cleared handler box still finds his rows only.
        p.open();
        p.handler->setText(QString());
        p.run();
        EXPECT_EQ(listedMemos(), QStringList{"mine"}) << p.name;
    }
    EXPECT_FALSE(errorShown());
}

TEST_F(Query, OpeningFillsTheListsOnceWhileThePanelIsOpen)
{
    addUser(QStringLiteral("z"), QStringLiteral("p"), QStringLiteral("张三"), {"rkright", "ckright"});
    // Book parties are added as types 2 and 1, plus 华强 as both. The purchase list shows only the
    // type-2 book party, the sales list only the type-1 one, and 华强 appears once.
    Frmdataconn->adoConn.execute(QStringLiteral(
        "insert into KhGHS (peocode,peotype) values ('书中供货商','2'),('书中客户','1'),('华强','2'),('华强','1')"));
    Row a;
    a.cls = QStringLiteral("电器");
    a.party = QStringLiteral("华强");
    addBoth(a);
    Row b;
    b.cls = QStringLiteral("家具");
    b.party = QStringLiteral("只在记录中");
    addBoth(b);
    showFrame();
    for (const Panel& p : panels()) {
        p.listMode();
        EXPECT_TRUE(p.panel->isHidden()) << p.name;
        p.open();
        EXPECT_FALSE(p.panel->isHidden()) << p.name;
        EXPECT_EQ(p.cls->items().toList(), (QStringList{"电器", "家具"})) << p.name;
        // The book's parties and those of the rows, each once, in pinyin order.
        const QStringList parties = {"华强", p.purchase ? "书中供货商" : "书中客户", "只在记录中"};
        EXPECT_EQ(p.party->items().toList(), parties) << p.name;
        // The handler list holds the two users.
        EXPECT_EQ(p.handler->items().toList(), (QStringList{"超级用户", "张三"})) << p.name;
        EXPECT_TRUE(p.handler->isEnabled()) << p.name;

        // Open again: nothing happens, the lists stay as they were.
        Row c;
        c.cls = QStringLiteral("新类");
        add(true, c);
        p.open();
        // Opening an already open panel does not refill its lists, so the new class stays hidden.
        EXPECT_EQ(p.cls->items().count(), 2) << p.name;
        p.cancel();
        EXPECT_TRUE(p.panel->isHidden()) << p.name;
        p.open();
        // After a cancel, opening refills the lists. The sales panel also counts 3, although the
        // row went only into ypRk, so its class list also reads the purchase table.
        EXPECT_EQ(p.cls->items().count(), 3) << p.name;
        p.cancel();
        // The extra class is removed, so the next panel starts with two classes.
        Frmdataconn->adoConn.execute(QStringLiteral("delete from ypRk where 商品大类='新类'"));
    }
}

TEST_F(Query, CancelHidesThePanelAndLeavesTheList)
{
    Row a;
    a.memo = QStringLiteral("a");
    addBoth(a);
    showFrame();
    for (const Panel& p : panels()) {
        enter(p);
        const query::SqlPart before = *p.listsql;
        p.party->setText(QStringLiteral("nobody"));
        // Cancel discards the typed filter without running a query.
        p.cancel();
        EXPECT_TRUE(p.panel->isHidden()) << p.name;
        EXPECT_EQ(listedMemos(), QStringList{"a"}) << p.name;
        EXPECT_EQ(p.listsql->sql, before.sql) << p.name;
        // The filter is cleared so that it cannot affect the next panel.
        p.party->setText(QString());
    }
}

// Cascade stores six products in ypRk only. The sales panel's lists are expected to show them too.
// TV55 and TV55B share class, name and spec, and BX1 and BX2 have an empty spec.
class Cascade : public Query {
protected:
    void SetUp() override
    {
        Query::SetUp();
        const char* products[][4] = {
            {"电器", "电视", "32寸", "TV32"}, {"电器", "电视", "55寸", "TV55"}, {"电器", "电视", "55寸", "TV55B"},
            {"电器", "冰箱", "", "BX1"},     {"电器", "冰箱", "", "BX2"},     {"家具", "桌子", "大", "ZZ1"},
        };
        for (const auto& pr : products) {
            Row r;
            r.cls = QString::fromUtf8(pr[0]);
            r.name = QString::fromUtf8(pr[1]);
            r.spec = QString::fromUtf8(pr[2]);
            r.code = QString::fromUtf8(pr[3]);
            add(true, r);
        }
        showFrame();
    }
    // Picks an item by its text. A failing ASSERT returns only from this helper, so the test goes
    // on and reports its later checks too.
    static void pick(forms::SkinComboBox* c, const QString& text)
    {
        const int i = c->items().indexOf(text);
        ASSERT_GE(i, 0) << text.toStdString();
        c->setItemIndex(i);
    }
};

TEST_F(Cascade, PicksFillTheNextList)
{
    for (const Panel& p : panels()) {
        enter(p);
        pick(p.cls, QStringLiteral("电器"));
        // Names come sorted, each once, and none is chosen.
        EXPECT_EQ(p.product->items().toList(), (QStringList{"冰箱", "电视"})) << p.name;
        EXPECT_EQ(p.product->itemIndex(), -1) << p.name;
        pick(p.product, QStringLiteral("电视"));
        // The spec 55寸 is stored on two rows but listed once.
        EXPECT_EQ(p.spec->items().toList(), (QStringList{"32寸", "55寸"})) << p.name;
        EXPECT_EQ(p.spec->text(), QString()) << p.name;
        pick(p.spec, QStringLiteral("55寸"));
        // Both codes of the chosen spec are listed, and the first becomes the box text.
        EXPECT_EQ(p.code->items().toList(), (QStringList{"TV55", "TV55B"})) << p.name;
        EXPECT_EQ(p.code->text(), QStringLiteral("TV55")) << p.name;  // item 0

        // A new class empties what hung on the old one.
        pick(p.cls, QStringLiteral("家具"));
        EXPECT_EQ(p.product->text(), QString()) << p.name;
        EXPECT_EQ(p.spec->text(), QString()) << p.name;
        EXPECT_EQ(p.code->text(), QString()) << p.name;
        EXPECT_EQ(p.spec->items().count(), 0) << p.name;
        EXPECT_EQ(p.code->items().count(), 0) << p.name;
        EXPECT_EQ(p.product->items().toList(), QStringList{"桌子"}) << p.name;
    }
}

TEST_F(Cascade, NameWithOneEmptySpecReadiesTheCodesWithoutAPick)
{
    for (const Panel& p : panels()) {
        enter(p);
        pick(p.cls, QStringLiteral("电器"));
        pick(p.product, QStringLiteral("冰箱"));
        // 冰箱's only spec is empty. The code list is filled without a spec pick, but no code is
        // chosen.
        EXPECT_EQ(p.spec->text(), QString()) << p.name;
        EXPECT_EQ(p.code->items().toList(), (QStringList{"BX1", "BX2"})) << p.name;
        EXPECT_EQ(p.code->text(), QString()) << p.name;
    }
}

TEST_F(Cascade, TypedCodeFillsClassNameAndSpec)
{
    for (const Panel& p : panels()) {
        enter(p);
        pick(p.cls, QStringLiteral("电器"));
        pick(p.product, QStringLiteral("电视"));
        pick(p.spec, QStringLiteral("32寸"));
        // Same class and name, another spec: the spec box follows.
        p.code->setText(QStringLiteral("TV55B"));
        EXPECT_EQ(p.cls->text(), QStringLiteral("电器")) << p.name;
        EXPECT_EQ(p.product->text(), QStringLiteral("电视")) << p.name;
        EXPECT_EQ(p.spec->text(), QStringLiteral("55寸")) << p.name;

        // Another class: the name and spec lists are those of the new product.
        p.code->setText(QStringLiteral("ZZ1"));
        EXPECT_EQ(p.cls->text(), QStringLiteral("家具")) << p.name;
        EXPECT_EQ(p.product->text(), QStringLiteral("桌子")) << p.name;
        EXPECT_EQ(p.spec->text(), QStringLiteral("大")) << p.name;
        EXPECT_EQ(p.product->items().toList(), QStringList{"桌子"}) << p.name;
        EXPECT_EQ(p.spec->items().toList(), QStringList{"大"}) << p.name;

        // A code that is not stored empties the boxes and their lists.
        p.code->setText(QStringLiteral("NOPE"));
        EXPECT_EQ(p.cls->text(), QString()) << p.name;
        EXPECT_EQ(p.product->text(), QString()) << p.name;
        EXPECT_EQ(p.spec->text(), QString()) << p.name;
        EXPECT_EQ(p.product->items().count(), 0) << p.name;
        EXPECT_EQ(p.spec->items().count(), 0) << p.name;
        // The code is cleared so the next panel's cascade starts empty.
        p.code->setText(QString());
    }
}

}  // namespace

TEST_F(Query, EveryPeriodKindOfEachPanelFillsItsListsWithoutAnError)
{
    // Designated initializers must follow the declaration order of Row's fields, so memo has to
    // come before date. Every field not named keeps its default.
    addBoth({.memo = QStringLiteral("a"), .date = QStringLiteral("2013-05-01")});
    addBoth({.memo = QStringLiteral("b"), .date = QStringLiteral("2014-06-01")});
    showFrame();
    for (const Panel& p : panels()) {
        enter(p);
        for (int kind : {0, 1, 2, 3, 4}) {
            script->clear();
            p.period->group->setItemIndex(kind);
            // Switching to each kind must show no message. On failure, the messages are printed
            // joined by a bar.
            EXPECT_TRUE(script->texts().isEmpty())
                << p.name << " kind " << kind << ": " << script->texts().join('|').toStdString();
        }
        // The month kind lists the years of both tables, the year kind the page's own.
        p.period->group->setItemIndex(1);
        EXPECT_EQ(p.period->yearBox->items().toList(), (QStringList{"2013", "2014"})) << p.name;
        p.period->group->setItemIndex(2);
        EXPECT_EQ(p.period->periodList->items().toList(), (QStringList{"2013", "2014"})) << p.name;
        // The panel is cancelled so it is closed before the next page.
        p.cancel();
    }
}
