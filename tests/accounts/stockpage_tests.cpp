// The stock and product-profit page: its figures against a hand computation, the
// two views and their rights, titles, footers and widths, the stock alarm, the
// settings handlers, the query panel and the keys.
#include <QCheckBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <cmath>
#include <map>

#include "query/stocklist.h"
#include "platform/forms/datagrid.h"
#include "platform/forms/skincontrols.h"
#include "platform/jet/jet.h"
#include "platform/os/inifile.h"
#include "accounts/profit/profitpage.h"
#include "platform/report/modal.h"
#include "platform/report/preview.h"
#include "shell/navigation.h"
#include "shop/settings.h"
#include "stockpage_fixture.h"
#include "panels/periodselector.h"
#include "platform/excel/sheetreader.h"
#include "tests/common/controls.h"
#include "tests/common/keyoutcome.h"
#include "tests/common/urlcatcher.h"
#include "shop/navhint.h"

namespace {

const StockPageTest::Product kCola{"饮料", "可乐", "500ml", "A1"};
const StockPageTest::Product kSprite{"饮料", "雪碧", "330ml", "B1"};
const StockPageTest::Product kCrisps{"零食", "薯片", "大包", "C1"};
const StockPageTest::Product kPlums{"零食", "话梅", "", "D1"};

class StockPage_ : public StockPageTest {
protected:
    QString currentPage() const { return Frm_shopmanage->pagecontrol_xz->currentWidget()->objectName(); }
    forms::DataGrid* grid() const { return page()->DBGridEh3; }
    int column(const char* field) const
    {
        const auto cols = grid()->columns();
        for (int pos = 0; pos < int(cols.size()); ++pos)
            if (cols[size_t(pos)].field == QString::fromUtf8(field))
                return pos;
        ADD_FAILURE() << "no column " << field;
        return -1;
    }
    QVariant value(const QString& code, const char* field) const
    {
        const int row = rowOf(code);
        EXPECT_GE(row, 0) << code.toStdString();
        return row < 0 ? QVariant() : lists().ADOQkc.value(row, lists().ADOQkc.fieldIndex(QString::fromUtf8(field)));
    }
    QString sysValue(const char* key) const
    {
        return os::IniFile(SettingsPath()).readString(QStringLiteral("Sys"), QString::fromLatin1(key),
                                                      QStringLiteral("<none>"));
    }
    int refusals() const { return int(shownTexts().count(QStringLiteral("对不起，您无此权限"))); }

    // The four products of the hand computation (June 2014).
    void handFixture()
    {
        buy(kCola, 10, 20, "2014-05-10");
        buy(kCola, 20, 50, "2014-06-15");
        sell(kCola, 8, 40, "2014-06-15", "甲", "张三");
        sell(kCola, 4, 24, "2014-07-10", "乙", "李四");
        sell(kCola, -1, -5, "2014-06-20", "甲", "张三");
        buy(kSprite, 12, 36, "2014-06-02");
        buy(kSprite, -2, -6, "2014-06-03");
        buy(kCrisps, 5, 20, "2014-04-01");
        buy(kCrisps, 2, 12, "2014-06-05");
        sell(kCrisps, 4, 40, "2014-06-10", "乙", "李四");
        buy(kCrisps, 10, 70, "2014-07-01");
        sell(kPlums, 3, 15, "2014-05-20", "乙", "李四");
    }
};

// ------------------------------------------------------------- figures

TEST_F(StockPage_, ProductProfitOfThisMonthAgreesWithAHandComputation)
{
    handFixture();
    openFrame()->run(Cmd::SBKCLRClick);
    ASSERT_EQ(lists().ADOQkc.recordCount(), 4);

    // June 2014. 可乐: all-time 30 bought for 70, 11 sold for 59; June 20 bought for
    // 50, 7 sold (8 and a return of 1) for 35, so the June cost is 50/20 = 2.5 and the
    // all-time cost 70/30. 雪碧: 12 bought, 2 returned to the supplier, never sold.
    // 薯片: June's 2 bought do not cover its 4 sold, so the cost is that of the 7
    // bought up to June's end, 32/7; all-time 17 for 102, 6 each. 话梅: sold only,
    // cost 0.
    const QVariant null;
    const std::map<QString, std::vector<std::pair<const char*, QVariant>>> expected = {
        {"A1",
         {{"累计进货数量", 30.0}, {"进货数量", 20.0}, {"累计进货金额", 70.0}, {"进货金额", 50.0},
          {"累计出货数量", 11.0}, {"出货数量", 7.0}, {"累计出货金额", 59.0}, {"出货金额", 35.0},
          {"当前库存数", 19.0}, {"库存数", 23.0}, {"当前库存金额", 44.33}, {"库存金额", 57.5},
          {"利润率", " 56.5%"}, {"单件成本", 2.5}, {"销售成本", 17.5}, {"累计销售成本", 70.0 / 30 * 11},
          {"累计利润", 59 - 70.0 / 30 * 11}, {"利润", 17.5}}},
        {"B1",
         {{"累计进货数量", 10.0}, {"进货数量", 10.0}, {"累计进货金额", 30.0}, {"进货金额", 30.0},
          {"累计出货数量", null}, {"出货数量", null}, {"累计出货金额", null}, {"出货金额", null},
          {"当前库存数", 10.0}, {"库存数", 10.0}, {"当前库存金额", 30.0}, {"库存金额", 30.0},
          {"利润率", null}, {"单件成本", 3.0}, {"销售成本", null}, {"累计销售成本", null},
          {"累计利润", null}, {"利润", null}}},
        {"C1",
         {{"累计进货数量", 17.0}, {"进货数量", 2.0}, {"累计进货金额", 102.0}, {"进货金额", 12.0},
          {"累计出货数量", 4.0}, {"出货数量", 4.0}, {"累计出货金额", 40.0}, {"出货金额", 40.0},
          {"当前库存数", 13.0}, {"库存数", 3.0}, {"当前库存金额", 78.0}, {"库存金额", 13.71},
          {"利润率", " 40%"}, {"单件成本", 4.57}, {"销售成本", 32.0 / 7 * 4}, {"累计销售成本", 24.0},
          {"累计利润", 16.0}, {"利润", 40 - 32.0 / 7 * 4}}},
        {"D1",
         {{"累计进货数量", null}, {"进货数量", null}, {"累计进货金额", null}, {"进货金额", null},
          {"累计出货数量", 3.0}, {"出货数量", null}, {"累计出货金额", 15.0}, {"出货金额", null},
          {"当前库存数", -3.0}, {"库存数", -3.0}, {"当前库存金额", 0.0}, {"库存金额", 0.0},
          {"利润率", " 100%"}, {"单件成本", 0.0}, {"销售成本", null}, {"累计销售成本", 0.0},
          {"累计利润", 15.0}, {"利润", null}}},
    };
    for (const auto& [code, figures] : expected) {
        for (const auto& [field, want] : figures) {
            SCOPED_TRACE(code.toStdString() + " " + field);
            const QVariant got = value(code, field);
            if (!want.isValid())
                EXPECT_FALSE(got.isValid()) << got.toString().toStdString();
            else if (want.typeId() == QMetaType::Double)
                EXPECT_NEAR(got.toDouble(), want.toDouble(), 1e-9) << got.toString().toStdString();
            else
                EXPECT_EQ(got.toString(), want.toString());
        }
    }

    // Footers: a text in column 0, sums elsewhere, two decimals on profit, none on the margin.
    EXPECT_EQ(grid()->footerText(0), QStringLiteral("合计"));
    EXPECT_EQ(grid()->footerText(column("当前库存数")), QStringLiteral("39"));
    EXPECT_EQ(grid()->footerText(column("库存金额")), QStringLiteral("101.21"));
    EXPECT_EQ(grid()->footerText(column("利润")), QStringLiteral("39.21"));       // 17.5 + 152/7
    EXPECT_EQ(grid()->footerText(column("累计利润")), QStringLiteral("64.33"));   // 100/3 + 16 + 15
    EXPECT_EQ(grid()->footerText(column("利润率")), QString());
    EXPECT_EQ(grid()->datasetModel()->cellText(rowOf("C1"), column("利润")), QStringLiteral("21.71"));
    EXPECT_EQ(grid()->datasetModel()->cellText(rowOf("A1"), column("累计销售成本")), QStringLiteral("25.67"));
}

TEST_F(StockPage_, AllTimeAndCustomerQueriesThroughThePanel)
{
    handFixture();
    showFrame()->run(Cmd::SBKCLRClick);
    StockPage* p = page();
    clickButton(p->BtnFindXSTJ);
    chooseRadio(p->RB_SeltimeTypeXstj, 4);  // 所有时间
    typeText(p->Com_kh2, QStringLiteral("甲"));
    clickButton(p->ButXstjFind);
    // Only 可乐 was sold to 甲: 7 for 35 over all time, when the period's purchases
    // are all 30 bought for 70; profit 35 - 7 * 70/30.
    EXPECT_EQ(listedCodes(), QStringList{"A1"});
    EXPECT_NEAR(value("A1", "出货数量").toDouble(), 7, 1e-9);
    EXPECT_NEAR(value("A1", "利润").toDouble(), 35 - 7 * 70.0 / 30, 1e-9);
    EXPECT_NEAR(value("A1", "库存数").toDouble(), 19, 1e-9);
    EXPECT_EQ(lists().tjperiodkind, QStringLiteral("所有时间"));
    EXPECT_EQ(lists().tjpersontext, QStringLiteral("甲"));
    EXPECT_FALSE(page()->kcallmode);
}

// ------------------------------------------------------------- views and rights

TEST_F(StockPage_, StockViewOfAStockOnlyUserHoldsNoMoneyFigure)
{
    handFixture();
    addUser("kc", "pw", "库管", {"kcright"});
    openFrame("kc");
    Frm_shopmanage->run(Cmd::SBKCCKClick);  // the frame's switch runs the page's entry
    SharedLists& s = lists();
    EXPECT_EQ(currentPage(), QStringLiteral("spSkinTabSheet3"));
    EXPECT_TRUE(s.kcckmode);
    EXPECT_EQ(Frm_shopmanage->NavigationHint(), NavHint::SBKCCK);
    EXPECT_EQ(page()->spSkinGroupBox19->title(), QStringLiteral("库存查看"));
    const QStringList fields = s.ADOQkc.fieldNames();
    EXPECT_EQ(fields, query::StockListColumns(query::StockListView::Stock));
    for (const QString& money : query::StockListMoneyColumns())
        EXPECT_FALSE(fields.contains(money)) << money.toStdString();
    EXPECT_EQ(s.ADOQkc.recordCount(), 4);

    // Shown: the key and the quantities, at the stock view's widths.
    QStringList shown;
    for (const forms::GridColumn& c : grid()->columns())
        if (c.visible)
            shown << c.field + QLatin1Char(':') + QString::number(c.width);
    EXPECT_EQ(shown, (QStringList{"商品大类:120", "商品名称:120", "商品规格:120", "商品编码:100", "累计进货数量:80",
                                  "进货数量:80", "累计出货数量:80", "出货数量:80", "当前库存数:80", "库存数:80"}));
    for (QWidget* w : std::initializer_list<QWidget*>{page()->btKHLR, page()->BTKCSPLR, page()->btspyglr,
                                                      page()->btspygTC, page()->RBXSCB})
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();

    // The profit view is refused and changes nothing.
    Frm_shopmanage->run(Cmd::SBKCLRClick);
    EXPECT_EQ(refusals(), 1);
    EXPECT_TRUE(s.kcckmode);
    EXPECT_EQ(s.ADOQkc.fieldNames(), fields);
    EXPECT_EQ(Frm_shopmanage->NavigationHint(), NavHint::SBKCLR);
    // F2, the profit view's key, does nothing in the stock view.
    QTest::keyClick(page()->BtnFindXSTJ, Qt::Key_F2);
    EXPECT_EQ(refusals(), 1);
}

TEST_F(StockPage_, EachEntryIsRefusedWithoutItsRight)
{
    addUser("none", "pw", "无权", {"rkright"});
    openFrame("none");
    Frm_shopmanage->run(Cmd::SBKCCKClick);
    Frm_shopmanage->run(Cmd::SBKCLRClick);
    EXPECT_EQ(refusals(), 2);
    EXPECT_NE(currentPage(), QStringLiteral("spSkinTabSheet3"));
    EXPECT_FALSE(lists().ADOQkc.active());
}

TEST_F(StockPage_, ProfitViewShowsEveryColumnAndTheSalesCostSwitchSetsTheWidths)
{
    handFixture();
    showFrame();
    SharedLists& s = lists();
    s.cgsheettype = 1;
    s.xssheettype = 2;
    Frm_shopmanage->run(Cmd::SBKCLRClick);
    EXPECT_FALSE(s.kcckmode);
    EXPECT_EQ(s.cgsheettype, 0);
    EXPECT_EQ(s.xssheettype, 0);
    EXPECT_EQ(page()->spSkinGroupBox19->title(), QStringLiteral("商品利润"));
    EXPECT_FALSE(page()->RBXSCB->isHidden());
    EXPECT_EQ(s.ADOQkc.fieldCount(), 22);

    struct Case {
        bool ticked;
        std::vector<int> widths;  // grid order
    };
    const Case cases[] = {
        {true, {75, 110, 85, 94, 50, 35, 58, 45, 50, 35, 58, 45, 55, 45, 52, 43, 45, 48, 48, 58, 58}},
        {false, {90, 125, 95, 94, 50, 36, 60, 45, 50, 36, 60, 45, 55, 45, 55, 45, 45, 48, 48, 60, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ticked);
        if (page()->RBXSCB->isChecked() != c.ticked)
            tickCheck(page()->RBXSCB);
        ASSERT_EQ(page()->RBXSCB->isChecked(), c.ticked);
        EXPECT_EQ(sysValue("XSCB"), c.ticked ? "1" : "0");
        std::vector<int> widths;
        std::vector<QString> hidden;
        for (const forms::GridColumn& g : grid()->columns()) {
            widths.push_back(g.width);
            if (!g.visible)
                hidden.push_back(g.field);
        }
        EXPECT_EQ(widths, c.widths);
        const std::vector<QString> costColumns = {"累计销售成本", "销售成本"};
        EXPECT_EQ(hidden, c.ticked ? std::vector<QString>() : costColumns);
        // The next query keeps the stored switch.
        clickButton(page()->sbqbspbytj);
        EXPECT_EQ(page()->RBXSCB->isChecked(), c.ticked);
        EXPECT_EQ(grid()->column(column("销售成本")).visible, c.ticked);
    }
}

TEST_F(StockPage_, TitlesCarryThePeriodAndThePerson)
{
    handFixture();
    showFrame()->run(Cmd::SBKCLRClick);
    StockPage* p = page();
    auto title = [this](const char* field) {
        const forms::GridColumn g = grid()->column(column(field));
        return g.band + QLatin1Char('|') + g.title;
    };
    EXPECT_EQ(title("进货数量"), QStringLiteral("进货统计|6月进货数"));
    EXPECT_EQ(title("累计出货数量"), QStringLiteral("销售统计|累计出货数"));
    EXPECT_EQ(title("出货金额"), QStringLiteral("销售统计|6月出货金额"));
    EXPECT_EQ(title("库存金额"), QStringLiteral("库存统计|6月库存金额"));
    EXPECT_EQ(title("利润率"), QStringLiteral("利润统计|利润率"));
    EXPECT_EQ(title("商品大类"), QStringLiteral("|商品大类"));

    struct Case {
        const char* name;
        int kind;
        const char* customer;
        const char* seller;
        const char* periodText;
        const char* profitTitle;
    };
    const Case cases[] = {
        {"day", 0, "甲", "", "6月12日", "利润统计|甲6月12日利润"},
        {"year", 2, "", "张三", "2014年", "利润统计|张三2014年利润"},
        {"range", 3, "甲", "张三", "2014-05-13至2014-06-12", "利润统计|甲张三2014-05-13至2014-06-12利润"},
        {"all time", 4, "", "", "所有时间", "利润统计|所有时间利润"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clickButton(p->BtnFindXSTJ);
        chooseRadio(p->RB_SeltimeTypeXstj, c.kind);
        retypeText(p->Com_kh2, QString::fromUtf8(c.customer));
        retypeText(p->Com_chr2, QString::fromUtf8(c.seller));
        clickButton(p->ButXstjFind);
        EXPECT_EQ(lists().tjperiodtext, QString::fromUtf8(c.periodText));
        EXPECT_EQ(title("利润"), QString::fromUtf8(c.profitTitle));
        EXPECT_EQ(title("库存数"), QStringLiteral("库存统计|") + QString::fromUtf8(c.periodText) + "库存数");
        EXPECT_TRUE(p->PanelFind->isHidden());
    }
}

// ------------------------------------------------------------- stock alarm

TEST_F(StockPage_, AlarmPaintsStockBelowTheThresholdRed)
{
    const Product at{"c", "n", "s", "at"}, below{"c", "n", "s", "below"}, above{"c", "n", "s", "above"};
    buy(at, 2, 2, "2014-06-01");       // stock 2, at the threshold
    buy(below, 1.5, 2, "2014-06-01");  // 0.5 below
    buy(above, 9, 2, "2014-06-01");
    showFrame();
    WriteSysString("kcsl", "2", "1");
    Frm_shopmanage->run(Cmd::SBKCCKClick);
    StockPage* p = page();
    ASSERT_TRUE(p->Rbkcbj->isChecked());
    EXPECT_EQ(p->EDKCSL->text(), QStringLiteral("2"));
    const QColor normal = p->palette().color(QPalette::ButtonText);
    const QColor red(Qt::red);
    for (const char* field : {"商品大类", "商品名称", "商品规格", "商品编码", "当前库存数", "库存数"}) {
        SCOPED_TRACE(field);
        EXPECT_EQ(p->DBGridEh3DrawColumnCell(rowOf("at"), column(field)), normal);
        EXPECT_EQ(p->DBGridEh3DrawColumnCell(rowOf("below"), column(field)), red);
        EXPECT_EQ(p->DBGridEh3DrawColumnCell(rowOf("above"), column(field)), normal);
    }
    // Other columns keep the grid's colours.
    EXPECT_FALSE(p->DBGridEh3DrawColumnCell(rowOf("below"), column("累计进货数量")).isValid());

    // The threshold is the one read by the last query, not re-read per cell.
    WriteSysString("kcsl", "10", "1");
    EXPECT_EQ(p->DBGridEh3DrawColumnCell(rowOf("above"), 0), normal);
    clickButton(p->sbqbspbytj);
    EXPECT_EQ(p->DBGridEh3DrawColumnCell(rowOf("above"), 0), red);

    // A hand-edited value that is not a number falls back to "1", also one
    // that a plain conversion would take as endless ("inf" marked every row).
    for (const char* edited : {"abc", "inf", "nan", "1e400", "0x10", "1.2.3"}) {
        WriteSysString("kcsl", edited, "1");
        clickButton(p->sbqbspbytj);
        EXPECT_DOUBLE_EQ(p->alarmThreshold(), 1) << edited;
        EXPECT_EQ(p->DBGridEh3DrawColumnCell(rowOf("below"), 0), normal) << edited;
        EXPECT_EQ(p->DBGridEh3DrawColumnCell(rowOf("above"), 0), normal) << edited;
    }

    // Alarm off: no colour at all.
    tickCheck(p->Rbkcbj);
    ASSERT_FALSE(p->Rbkcbj->isChecked());
    EXPECT_FALSE(p->plkcbj->isEnabled());
    EXPECT_EQ(sysValue("kcbj"), QStringLiteral("0"));
    EXPECT_FALSE(p->DBGridEh3DrawColumnCell(rowOf("below"), 0).isValid());
}

TEST_F(StockPage_, ThresholdBoxStoresOnlyNumbers)
{
    showFrame()->run(Cmd::SBKCCKClick);
    StockPage* p = page();
    script->clear();
    retypeText(p->EDKCSL, QStringLiteral("3.5"));
    EXPECT_EQ(sysValue("kcsl"), QStringLiteral("3.5"));
    EXPECT_DOUBLE_EQ(p->alarmThreshold(), 3.5);
    retypeText(p->EDKCSL, QStringLiteral("."));  // "." first is not a number yet
    EXPECT_EQ(shownTexts(), QStringList{"库存报警数量输入有误,应为数字！"});
    EXPECT_EQ(sysValue("kcsl"), QStringLiteral("3.5"));
    retypeText(p->EDKCSL, QString());
    EXPECT_EQ(sysValue("kcsl"), QStringLiteral("3.5"));
    // Leaving the empty box puts the default back.
    leaveEdit(p->EDKCSL, p->spSkinButton10);
    EXPECT_EQ(p->EDKCSL->text(), QStringLiteral("1"));
    EXPECT_EQ(sysValue("kcsl"), QStringLiteral("1"));

    // Without the settings file the default is written, whatever was typed.
    ASSERT_TRUE(QFile::remove(SettingsPath()));
    p->EDKCSL->setText("7");
    EXPECT_EQ(sysValue("kcsl"), QStringLiteral("1"));
    ASSERT_TRUE(QFile::remove(SettingsPath()));
    p->RBXSCB->setChecked(true);
    EXPECT_EQ(sysValue("XSCB"), QStringLiteral("0"));
    ASSERT_TRUE(QFile::remove(SettingsPath()));
    ASSERT_TRUE(p->Rbkcbj->isChecked());
    tickCheck(p->Rbkcbj);
    EXPECT_EQ(sysValue("kcbj"), QStringLiteral("1"));

    // Letters never get into the box (which is enabled only with the alarm on).
    EXPECT_FALSE(p->plkcbj->isEnabled());
    tickCheck(p->Rbkcbj);
    EXPECT_TRUE(p->plkcbj->isEnabled());
    retypeText(p->EDKCSL, QStringLiteral("a1b.5"));
    EXPECT_EQ(p->EDKCSL->text(), QStringLiteral("1.5"));
}

// Filled as a user fills it, the box refuses at once whatever got in that is
// no number, with its own message; the refused text is never stored, the
// threshold stays the last number the box held.
TEST_F(StockPage_, ThresholdBoxRefusesWhatIsNoNumberAsItIsEntered)
{
    struct Case {
        TextInput how;
        QString text;
        const char* holds;
        const char* stored;  // the last number on the way: 1.2 of 1.2.3
    };
    // The box holds 10 characters: no number it takes is past a double.
    const Case cases[] = {
        {TextInput::Typed, QStringLiteral("1.2.3"), "1.2.3", "1.2"},
        {TextInput::Pasted, QStringLiteral("1e400.5."), "1400.5.", "4"},
        {TextInput::Pasted, QStringLiteral("inf."), ".", "4"},
        {TextInput::InputMethod, QStringLiteral("2。5。"), "2.5.", "4"},
    };
    showFrame()->run(Cmd::SBKCCKClick);
    StockPage* p = page();
    ASSERT_TRUE(p->EDKCSL->isEnabled());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.left(12).toStdString());
        reenterText(p->EDKCSL, TextInput::Typed, QStringLiteral("4"));
        ASSERT_EQ(sysValue("kcsl"), QStringLiteral("4"));
        script->clear();
        reenterText(p->EDKCSL, c.how, c.text);
        const QString held = p->EDKCSL->text();
        EXPECT_EQ(held, QString::fromUtf8(c.holds));
        ASSERT_FALSE(shownTexts().isEmpty());
        EXPECT_EQ(shownTexts().last(), QStringLiteral("库存报警数量输入有误,应为数字！"));
        EXPECT_EQ(sysValue("kcsl"), QString::fromUtf8(c.stored));
        EXPECT_EQ(p->alarmThreshold(), jet::readAmount(QString::fromUtf8(c.stored)).value_or(-1));
    }
}

// ------------------------------------------------------------- query panel

TEST_F(StockPage_, MonthOrYearThatMakesNoPeriodIsRefusedBeforeTheQuery)
{
    handFixture();
    showFrame()->run(Cmd::SBKCLRClick);
    StockPage* p = page();
    const QString before = lists().ADOQkc.sql();
    clickButton(p->BtnFindXSTJ);
    chooseRadio(p->RB_SeltimeTypeXstj, 1);
    // Set, not typed: the boxes take only digits that make a month or a year.
    p->com_seltimeXSTJ->setText(QStringLiteral("六"));
    script->clear();
    clickButton(p->ButXstjFind);
    EXPECT_EQ(shownTexts(), QStringList{PeriodSelector::BadMonth});
    EXPECT_EQ(lists().ADOQkc.sql(), before);
    EXPECT_FALSE(p->PanelFind->isHidden());

    p->com_seltimeXSTJ->setText(QStringLiteral("6"));
    p->cbbcomyear->setText(QStringLiteral("二〇一四"));
    script->clear();
    clickButton(p->ButXstjFind);
    EXPECT_EQ(shownTexts(), QStringList{PeriodSelector::BadYear});
    EXPECT_EQ(lists().ADOQkc.sql(), before);
    // 取消 closes the panel, the list stays.
    clickButton(p->spSkinButton11);
    EXPECT_TRUE(p->PanelFind->isHidden());
    EXPECT_EQ(lists().ADOQkc.sql(), before);
}

TEST_F(StockPage_, ShortcutsListAllProductsAndKeepThePanelTexts)
{
    handFixture();
    showFrame()->run(Cmd::SBKCCKClick);
    StockPage* p = page();
    SharedLists& s = lists();
    EXPECT_EQ(s.tjperiodkind, QStringLiteral("6月"));
    EXPECT_EQ(listedCodes().size(), 4);

    // A panel query for 甲 lists one product ...
    clickButton(p->BtnFindXSTJ);
    typeText(p->Com_kh2, QStringLiteral("甲"));
    clickButton(p->ButXstjFind);
    EXPECT_EQ(listedCodes(), QStringList{"A1"});
    EXPECT_EQ(s.tjpersontext, QStringLiteral("甲"));
    // ... the shortcut lists every product of this year, the texts stay.
    clickButton(p->SBKCALL);
    EXPECT_EQ(p->RB_SeltimeTypeXstj->itemIndex(), 2);
    EXPECT_EQ(s.tjperiodkind, QStringLiteral("2014年"));
    EXPECT_EQ(s.tjpersontext, QString());
    EXPECT_EQ(listedCodes().size(), 4);
    EXPECT_EQ(p->Com_kh2->text(), QStringLiteral("甲"));
    EXPECT_FALSE(p->kcallmode);
    // The next panel query filters again.
    clickButton(p->BtnFindXSTJ);
    clickButton(p->ButXstjFind);
    EXPECT_EQ(listedCodes(), QStringList{"A1"});
    // The panel's own shortcuts do the same.
    clickButton(p->BtnFindXSTJ);
    clickButton(p->SBKCLRALL);
    EXPECT_EQ(s.tjperiodkind, QStringLiteral("2014年"));
    EXPECT_EQ(listedCodes().size(), 4);
    EXPECT_TRUE(p->PanelFind->isHidden());

    // When 按月查询 is already chosen, the month shown is used.
    clickButton(p->sbqbspbytj);
    clickButton(p->BtnFindXSTJ);
    retypeText(p->com_seltimeXSTJ, QStringLiteral("4"));
    clickButton(p->SBbykc);
    EXPECT_EQ(s.tjperiodkind, QStringLiteral("4月"));
    EXPECT_DOUBLE_EQ(value("C1", "进货数量").toDouble(), 5);
    EXPECT_TRUE(p->PanelFind->isHidden());

    // Each entry empties the product and person texts.
    Frm_shopmanage->run(Cmd::SBKCCKClick);
    EXPECT_EQ(p->Com_kh2->text(), QString());
    EXPECT_EQ(listedCodes().size(), 4);
}

TEST_F(StockPage_, ProductCascadeFromThePurchases)
{
    handFixture();
    buy({"零食", "薯片", "小包", "C2"}, 1, 1, "2014-06-01");
    buy({"零食", "薯片", "小包", "C3"}, 1, 1, "2014-06-01");
    showFrame()->run(Cmd::SBKCLRClick);
    StockPage* p = page();
    clickButton(p->BtnFindXSTJ);
    EXPECT_FALSE(p->PanelFind->isHidden());
    // 话梅 was never purchased, so no class lists it; both classes were.
    EXPECT_EQ(p->Com_productClassXSTJ->items().count(), 2);
    EXPECT_TRUE(p->Com_chr2->items().toList().startsWith("超级用户"));
    EXPECT_TRUE(p->Com_kh2->items().toList().contains("甲"));

    pickComboItem(p->Com_productClassXSTJ, QStringLiteral("零食"));
    EXPECT_EQ(p->Com_productXSTJ->items().toList(), QStringList{"薯片"});
    pickComboItem(p->Com_productXSTJ, QStringLiteral("薯片"));
    EXPECT_EQ(p->Com_modelXSTJ->items().count(), 2);
    pickComboItem(p->Com_modelXSTJ, QStringLiteral("小包"));
    EXPECT_EQ(p->Com_numberXSTJ->items().count(), 2);
    EXPECT_EQ(p->Com_numberXSTJ->text(), p->Com_numberXSTJ->items().at(0));

    // A typed code fills class, name and spec.
    retypeText(p->Com_numberXSTJ, QStringLiteral("A1"));
    EXPECT_EQ(p->Com_productClassXSTJ->text(), QStringLiteral("饮料"));
    EXPECT_EQ(p->Com_productXSTJ->text(), QStringLiteral("可乐"));
    EXPECT_EQ(p->Com_modelXSTJ->text(), QStringLiteral("500ml"));
    clickButton(p->ButXstjFind);
    EXPECT_EQ(listedCodes(), QStringList{"A1"});
}

// Every key of the button bar's map and of the query panel's, each pressed
// in a control its map watches, and what it did. Before the key the person
// box holds 甲 and a product bought this month is not yet listed, so a
// reload, an emptied panel and a filtered query each show.
struct StockKey {
    const char* name;
    bool stockView;  // the stock view, else the profit view
    bool panelOpen;
    const char* control;
    int key;
    const char* outcome;  // as StockKeys::outcome writes it; empty: nothing
};

void PrintTo(const StockKey& k, std::ostream* os)
{
    *os << k.name;
}

class StockKeys : public StockPage_, public ::testing::WithParamInterface<StockKey> {
protected:
    // The page left to, windows run, messages (not the file dialog), the
    // workbook written, the panel left open, a reloaded list (its period and
    // how many products), the panel's texts emptied.
    QString outcome(const QStringList& listedBefore, const QStringList& windows, const QString& file) const
    {
        QStringList parts;
        if (currentPage() != QStringLiteral("spSkinTabSheet3"))
            parts << "page:" + currentPage();
        for (const QString& w : windows)
            parts << "window:" + w;
        for (const forms::ShownDialog& d : script->shown())
            if (d.kind != forms::DialogKind::SaveFile)
                parts << "msg:" + d.text;
        addExported(parts, file);
        if (!page()->PanelFind->isHidden())
            parts << "panel";
        if (listedCodes() != listedBefore)
            parts << QStringLiteral("list:%1 %2").arg(lists().tjperiodkind).arg(listedCodes().size());
        if (page()->Com_kh2->text().isEmpty())
            parts << "emptied";
        return parts.join(QLatin1Char('|'));
    }
};

TEST_P(StockKeys, KeyRunsItsAction)
{
    const StockKey& c = GetParam();
    handFixture();
    showFrame()->run(c.stockView ? Cmd::SBKCCKClick : Cmd::SBKCLRClick);
    StockPage* p = page();
    if (c.panelOpen)
        clickButton(p->BtnFindXSTJ);
    p->Com_kh2->setText(QStringLiteral("甲"));
    buy({"饮料", "芬达", "500ml", "E1"}, 5, 10, "2014-06-10");
    const QStringList before = listedCodes();
    const QString file = dir.filePath(QStringLiteral("keys.xlsx"));
    script->clear();
    script->answerFile(file);
    UrlCatcher opened;
    report::ModalScript windows;
    pressKey(control<QWidget>(p, QString::fromLatin1(c.control)), c.key);
    EXPECT_EQ(outcome(before, windows.shown(), file).toStdString(), c.outcome);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, StockKeys,
    ::testing::Values(
        // The button bar's map.
        StockKey{"F2", false, false, "BTKCSPLR", Qt::Key_F2, "list:6月 5|emptied"},
        StockKey{"F3", false, false, "btKHLR", Qt::Key_F3, "page:TabSheetKHLR"},
        StockKey{"F4", false, false, "btspyglr", Qt::Key_F4, "page:TabSheetYGLR"},
        StockKey{"F5", false, false, "EDKCSL", Qt::Key_F5, "panel"},
        StockKey{"F6", false, false, "SBKCALL", Qt::Key_F6, "list:2014年 5"},
        StockKey{"F7", false, false, "sbqbspbytj", Qt::Key_F7, "list:6月 5"},
        StockKey{"F8", false, false, "spSkinButton10", Qt::Key_F8, "export:6月商品利润"},
        StockKey{"F9", false, false, "spSkinButton9", Qt::Key_F9, "window:ReportPreview|list:6月 5"},
        StockKey{"F10", false, false, "btspygTC", Qt::Key_F10, "window:FrmYGTC"},
        // F2 to F4 lead to the profit views: the stock view has none of them.
        StockKey{"StockViewF3", true, false, "EDKCSL", Qt::Key_F3, ""},
        StockKey{"StockViewF4", true, false, "EDKCSL", Qt::Key_F4, ""},
        // The grid is bound to neither map.
        StockKey{"GridF5", false, false, "DBGridEh3", Qt::Key_F5, ""},
        // The query panel's map.
        StockKey{"PanelF5", false, true, "com_seltimeXSTJ", Qt::Key_F5, "list:6月 1"},
        StockKey{"PanelF6", false, true, "SBbykc", Qt::Key_F6, "list:2014年 5"},
        StockKey{"PanelF7", false, true, "Com_productClassXSTJ", Qt::Key_F7, "list:6月 5"},
        StockKey{"PanelEsc", false, true, "Com_kh2", Qt::Key_Escape, ""}),
    [](const ::testing::TestParamInfo<StockKey>& info) { return std::string(info.param.name); });

// The profit view's buttons: the other profit views come up and lead back
// through their own left bar, 员工提成 opens the commission window, 商品利润
// runs the query anew, 打印(F9) prints the list through its template.
TEST_F(StockPage_, ProfitViewButtonsOpenTheOtherViewsTheCommissionAndThePrint)
{
    handFixture();
    showFrame()->run(Cmd::SBKCLRClick);
    StockPage* p = page();
    const struct {
        QPushButton* StockPage::*button;
        const char* sheet;
    } views[] = {{&StockPage::btKHLR, "TabSheetKHLR"}, {&StockPage::btspyglr, "TabSheetYGLR"}};
    for (const auto& v : views) {
        SCOPED_TRACE(v.sheet);
        clickButton(p->*v.button);
        ASSERT_EQ(currentPage(), QString::fromLatin1(v.sheet));
        auto* view = Frm_shopmanage->pagecontrol_xz->currentWidget()->findChild<ProfitPage*>();
        ASSERT_NE(view, nullptr);
        clickButton(view->leftButtons[0]);
        EXPECT_EQ(currentPage(), QStringLiteral("spSkinTabSheet3"));
    }

    lists().ADOQkc.close();
    clickButton(p->BTKCSPLR);
    EXPECT_TRUE(lists().ADOQkc.active());
    EXPECT_EQ(listedCodes().size(), 4);

    report::ModalScript modal;
    modal.then([](QDialog*) { return int(QDialog::Rejected); });  // the commission window
    QStringList printed;
    modal.then([&](QDialog* d) {
        if (auto* preview = qobject_cast<report::ReportPreview*>(d))
            for (int i = 0; i < preview->prepared()->pageCount(); ++i)
                printed << preview->prepared()->page(i).texts();
        return int(QDialog::Rejected);
    });
    clickButton(p->btspygTC);
    clickButton(p->spSkinButton9);
    EXPECT_EQ(modal.shown(), (QStringList{"FrmYGTC", "ReportPreview"}));
    for (const char* product : {"可乐", "雪碧", "薯片", "话梅"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(product))) << product;
    EXPECT_TRUE(printed.filter(QStringLiteral("商品利润报表")).size() == 1) << printed.join('|').toStdString();
}

TEST_F(StockPage_, FirstPageOfAStockUserIsTheStockView)
{
    addUser("kc", "pw", "库管", {"kcright", "splrright"});
    openFrame("kc")->OpenFirstPage();
    EXPECT_EQ(currentPage(), QStringLiteral("spSkinTabSheet3"));
    EXPECT_TRUE(lists().kcckmode);
    EXPECT_TRUE(lists().ADOQkc.active());
    // No movement this month: an empty list without footers.
    EXPECT_EQ(lists().ADOQkc.recordCount(), 0);
    EXPECT_FALSE(grid()->footerShown());
}

}  // namespace

namespace {

TEST_F(StockPage_, ExportWritesTheListAsShownUnderItsTitle)
{
    handFixture();
    showFrame()->run(Cmd::SBKCLRClick);
    StockPage* p = page();
    ASSERT_EQ(listedCodes().size(), 4);
    // The view's order: by code, descending.
    lists().ADOQkc.sort(QStringLiteral("商品编码 DESC"));
    p->DBGridEh3->refresh();
    const QStringList expected = listedCodes();
    ASSERT_GT(expected.first(), expected.last());
    const QString file = dir.filePath(QStringLiteral("stock.xlsx"));
    script->answerFile(file);
    UrlCatcher opened;
    clickButton(p->spSkinButton10);
    excel::SheetData sheet;
    QString error;
    ASSERT_TRUE(excel::readFirstSheet(file, &sheet, &error)) << error.toStdString();
    EXPECT_EQ(sheet.text(1, 2), QStringLiteral("6月商品利润"));
    // Header row, then the products in the grid's order.
    QStringList header, codes;
    int codeAt = -1;
    for (int c = sheet.firstColumn(); c <= sheet.lastColumn(); ++c) {
        header << sheet.text(3, c);
        if (sheet.text(3, c) == QStringLiteral("商品编码"))
            codeAt = c;
    }
    ASSERT_GE(codeAt, 0) << header.join('|').toStdString();
    for (int r = 4; r <= sheet.lastRow(); ++r)
        codes << sheet.text(r, codeAt);
    EXPECT_EQ(codes.mid(0, expected.size()), expected);
    EXPECT_EQ(opened.urls.size(), 1);
}

}  // namespace
