// The commission window: what it opens with, the stored settings and their
// checks, a refused rate, the titles, footers and formats, the keys on every
// bound control, the print, the export, the title sort, and its opening from
// the main window.
#include <QApplication>
#include <QDateEdit>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QScrollBar>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

#include "accounts/commission/frmygtc.h"
#include "panels/periodselector.h"
#include "platform/excel/sheetreader.h"
#include "platform/forms/datagrid.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/skincontrols.h"
#include "platform/gridprint/gridprint.h"
#include "platform/os/inifile.h"
#include "platform/report/modal.h"
#include "shop/clock.h"
#include "shop/settings.h"
#include "tests/accounts/commission_fixture.h"
#include "tests/accounts/stockpage_fixture.h"
#include "tests/common/controls.h"
#include "tests/common/gridclicks.h"
#include "tests/common/pdftext.h"
#include "tests/common/urlcatcher.h"

namespace {

// The ini section the window keeps its three settings in; store and stored read and write it
// directly, bypassing the window.
const QString kSys = QStringLiteral("Sys");

class CommissionWindow : public CommissionShop {
protected:
    void SetUp() override
    {
        CommissionShop::SetUp();
        script = std::make_unique<forms::DialogScript>();
        // Each test gets a fresh dialog script and a clock fixed on 2014-06-12, which makes June
        // the default month and the print date known.
        shop::setClock([] { return QDate(2014, 6, 12); });
    }
    void TearDown() override
    {
        // The window goes first, while the script and the clock it may use still exist; the clock
        // is then reset so later tests see the real date.
        window.reset();
        script.reset();
        shop::setClock({});
        CommissionShop::TearDown();
    }

    TFrmYGTC& open()
    {
        // The window is made once per test; calling open again shows the same window, which then
        // reads the stored settings again, as the settings cases need.
        if (!window)
            window = std::make_unique<TFrmYGTC>(db());
        window->show();
        QApplication::setActiveWindow(window.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return *window;
    }

    static os::IniFile ini() { return os::IniFile(SettingsPath()); }
    static void store(const char* key, const QString& value) { ini().writeString(kSys, QString::fromLatin1(key), value); }
    // A missing key reads as "-", so an absent setting is told apart from one stored empty.
    static QString stored(const char* key) { return ini().readString(kSys, QString::fromLatin1(key), QStringLiteral("-")); }

    // The 提成金额 of an employee in the window's result; NULL as an invalid QVariant.
    QVariant commissionOf(const QString& name) const
    {
        const jet::Dataset& q = window->ADOQ;
        const int emp = q.fieldIndex(QStringLiteral("员工"));
        const int c = q.fieldIndex(QStringLiteral("提成金额"));
        // The active() check stops the loop on a closed result, which then gives an invalid
        // QVariant.
        for (int r = 0; q.active() && r < q.recordCount(); ++r)
            if (q.text(r, emp) == name)
                return q.value(r, c);
        return QVariant();
    }
    QStringList titles() const
    {
        QStringList out;
        for (const forms::GridColumn& c : window->DBYGTC->columns())
            out << c.title;
        return out;
    }

    std::unique_ptr<forms::DialogScript> script;
    std::unique_ptr<TFrmYGTC> window;
};

TEST_F(CommissionWindow, OpensWithTheDefaultsAndThisMonthsResult)
{
    // With the default rate 0.05 on sales, 张三's June sales of 20 and 12 give 32 × 0.05 = 1.6.
    juneShop();
    TFrmYGTC& w = open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("员工提成"));
    EXPECT_EQ(w.RBYGTC->itemIndex(), 0);
    EXPECT_EQ(w.EdYGTCBL->text(), QStringLiteral("0.05"));
    EXPECT_EQ(w.RBYGTCSJD->itemIndex(), 1);
    EXPECT_EQ(w.RBYGTCSJD->items(), (QStringList{QStringLiteral("按日提成"), QStringLiteral("按月提成"),
                                                 QStringLiteral("按年提成"), QStringLiteral("按时间段提成"),
                                                 QStringLiteral("所有时间提成")}));
    // The month box shows 6 because of the fixed clock, not the real date.
    EXPECT_EQ(w.com_seltimeYGLR->text(), QStringLiteral("6"));
    EXPECT_EQ(w.cbbcomyearYGLR->text(), QStringLiteral("2014"));
    EXPECT_EQ(w.cbbcomyearYGLR->items().toList(), (QStringList{QStringLiteral("2014")}));
    EXPECT_TRUE(script->shown().isEmpty());

    ASSERT_TRUE(w.ADOQ.active());
    EXPECT_EQ(w.ADOQ.recordCount(), 5);
    EXPECT_NEAR(commissionOf(QStringLiteral("张三")).toDouble(), 1.6, 1e-9);
    EXPECT_EQ(w.PeriodLabel, QStringLiteral("6月"));
    EXPECT_EQ(w.GBTCB->title(), QStringLiteral("6月员工销售业绩提成表"));
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("员工"), QStringLiteral("员工名"), QStringLiteral("6月销售数量合计"),
                                     QStringLiteral("6月销售金额合计"), QStringLiteral("6月已付金额合计"),
                                     QStringLiteral("6月员工业绩(利润)"), QStringLiteral("6月还款金额"),
                                     QStringLiteral("6月按销售额提成金额")}));

    // Footers: the text, five sums, none under the commission; two decimals at most.
    const forms::DataGrid& g = *w.DBYGTC;
    EXPECT_EQ(g.footerText(0), QStringLiteral("合计"));
    EXPECT_EQ(g.footerText(2), QStringLiteral("3"));     // 3 - 1 + 1
    EXPECT_EQ(g.footerText(3), QStringLiteral("24"));    // 32 - 10 + 2
    EXPECT_EQ(g.footerText(5), QStringLiteral("12"));    // 14 - 4 + 2.0005
    EXPECT_EQ(g.footerText(6), QStringLiteral("180"));   // 100 + 80
    EXPECT_TRUE(g.footerText(7).isEmpty());
    // Quantities and money use #0.##, which is why 12.0005 shows as 12; the repayment column has
    // no format.
    for (int pos = 2; pos <= 5; ++pos)
        EXPECT_EQ(g.column(pos).format, QStringLiteral("#0.##")) << pos;
    EXPECT_TRUE(g.column(6).format.isEmpty());
    // The paid column is marked descending at opening.
    EXPECT_EQ(g.sortMarker(4), forms::SortMarker::Down);
    // Widths 70, 70, 120 (four), 130, 130, fitted to the grid's width.
    const QHeaderView* h = g.horizontalHeader();
    // The unit is the first column's real width over its design width, so the check holds at any
    // screen scale; 2 pixels allow for rounding.
    const double unit = h->sectionSize(0) / 70.0;
    const int widths[] = {70, 70, 120, 120, 120, 120, 130};
    for (int pos = 0; pos < 7; ++pos)
        EXPECT_NEAR(h->sectionSize(pos), widths[pos] * unit, 2) << pos;
    // No horizontal scroll: the fitted columns fill the grid, and the last one gets at least its
    // share.
    EXPECT_EQ(g.horizontalScrollBar()->maximum(), 0);
    EXPECT_GE(h->sectionSize(7), 130 * unit - 2);

    // A wider window: the columns share out the new width in the same proportions.
    w.resize(w.width() + 300, w.height());
    QApplication::processEvents();
    const double wider = h->sectionSize(0) / 70.0;
    // 300 pixels wider must raise the scale by more than a fifth, showing that every column grew,
    // not only the last.
    EXPECT_GT(wider, unit * 1.2);
    for (int pos = 0; pos < 7; ++pos)
        EXPECT_NEAR(h->sectionSize(pos), widths[pos] * wider, 2) << pos;
    EXPECT_EQ(g.horizontalScrollBar()->maximum(), 0);
}

TEST_F(CommissionWindow, OpensWithTheStoredSettingsAndOutOfRangeIndexesFallBack)
{
    juneShop();
    struct Case {
        const char* base;
        const char* kind;
        int baseShown;
        int kindShown;
        const char* commissionTitle;
    };
    // Each case stores a base and a period index and expects what the radios show and the last
    // title: 2/4 and 4/2 are kept, while 7/9, -1/-3 and a non-number fall back to sales by month.
    const Case cases[] = {
        {"2", "4", 2, 4, "所有时间按利润提成金额"},
        {"4", "2", 4, 2, "2014年按还款金额提成金额"},
        {"7", "9", 0, 1, "6月按销售额提成金额"},
        {"-1", "-3", 0, 1, "6月按销售额提成金额"},
        {"x", "5", 0, 1, "6月按销售额提成金额"},
    };
    for (const Case& c : cases) {
        store("RBYGTC", QString::fromLatin1(c.base));
        store("RBYGTCSJD", QString::fromLatin1(c.kind));
        store("EdYGTCBL", QStringLiteral("0.1"));
        TFrmYGTC& w = open();
        EXPECT_EQ(w.RBYGTC->itemIndex(), c.baseShown) << c.base;
        EXPECT_EQ(w.RBYGTCSJD->itemIndex(), c.kindShown) << c.kind;
        // The rate is kept even when both indexes fall back, and a bad index shows no message.
        EXPECT_EQ(w.EdYGTCBL->text(), QStringLiteral("0.1"));
        EXPECT_EQ(titles().last(), QString::fromUtf8(c.commissionTitle)) << c.base;
        EXPECT_TRUE(script->shown().isEmpty()) << c.base;
        w.hide();
    }
}

TEST_F(CommissionWindow, ComputingStoresTheThreeSettings)
{
    juneShop();
    TFrmYGTC& w = open();
    chooseRadio(w.RBYGTC, 3);
    EXPECT_TRUE(w.EdYGTCBL->hasFocus());  // the rate comes next
    // The spaces around the rate are dropped when it is stored, since stored reads plain 0.1.
    retypeText(w.EdYGTCBL, QStringLiteral(" 0.1 "));
    chooseRadio(w.RBYGTCSJD, 2);
    clickButton(w.BTCSTC);
    EXPECT_EQ(stored("RBYGTC"), QStringLiteral("3"));
    EXPECT_EQ(stored("EdYGTCBL"), QStringLiteral("0.1"));
    EXPECT_EQ(stored("RBYGTCSJD"), QStringLiteral("2"));
    EXPECT_NEAR(commissionOf(QStringLiteral("张三")).toDouble(), 0.3, 1e-9);  // 3 sold in 2014
    EXPECT_EQ(w.GBTCB->title(), QStringLiteral("2014年员工销售业绩提成表"));
}

TEST_F(CommissionWindow, ARateThatIsNoNumberComputesAndStoresNothing)
{
    juneShop();
    TFrmYGTC& w = open();
    // The settings file's bytes before any bad rate; each round compares against them to prove
    // that nothing at all was written, indexes included.
    const QString settingsBefore = QString::fromUtf8([] {
        QFile f(SettingsPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }());
    ASSERT_FALSE(settingsBefore.isEmpty());
    const QVariantList paramsBefore = w.ADOQ.params();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // Typed into the box (it takes any key) and computed with a click.
    for (const char* bad : {"0,05", "abc", "", "5%", "0.05'--", "inf", "-inf", "nan", "1e400", " 1e309", "0x10",
                            "1.2.3", "."}) {
        // The list holds a comma decimal, letters, an empty text, a percent sign, a quote,
        // infinities, NaN, values beyond double range, hex and two points; each must give exactly
        // one badRate message.
        script->clear();
        // The radios are moved to all-time each round, so a store or a compute would show in the
        // file, the params or the title.
        w.RBYGTC->setItemIndex(4);
        w.RBYGTCSJD->setItemIndex(4);
        reenterText(w.EdYGTCBL, TextInput::Typed, QString::fromUtf8(bad));
        // For the empty entry a Delete key press gives the box a keystroke, as typing does for the
        // other entries.
        if (!*bad)
            QTest::keyClick(w.EdYGTCBL, Qt::Key_Delete);
        ASSERT_EQ(w.EdYGTCBL->text(), QString::fromUtf8(bad));
        clickButton(w.BTCSTC);
        ASSERT_EQ(script->shown().size(), 1) << bad;
        EXPECT_EQ(script->shown()[0].text, TFrmYGTC::badRate(QString::fromUtf8(bad))) << bad;
        QFile f(SettingsPath());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(f.readAll()), settingsBefore) << bad;
        // The last result stays, under its own titles.
        EXPECT_EQ(w.ADOQ.params(), paramsBefore) << bad;
        EXPECT_EQ(w.GBTCB->title(), QStringLiteral("6月员工销售业绩提成表")) << bad;
    }
}

TEST_F(CommissionWindow, AHandEditedBadRateIsRefusedAtOpening)
{
    juneShop();
    store("EdYGTCBL", QStringLiteral("abc"));
    TFrmYGTC& w = open();
    EXPECT_EQ(script->texts(), QStringList{TFrmYGTC::badRate(QStringLiteral("abc"))});
    // A bad stored rate is refused at show: nothing is computed and no index is stored, so RBYGTC
    // stays absent.
    EXPECT_FALSE(w.ADOQ.active());
    EXPECT_FALSE(ini().valueExists(kSys, QStringLiteral("RBYGTC")));
}

TEST_F(CommissionWindow, PeriodLabelsOfADayARangeAndAYear)
{
    juneShop();
    TFrmYGTC& w = open();
    chooseRadio(w.RBYGTCSJD, 0);
    // A day period labels as month and day, in the group title and in the column titles alike.
    w.com_seldayYGLR->setDate(QDate(2014, 6, 3));
    clickButton(w.BTCSTC);
    EXPECT_EQ(w.GBTCB->title(), QStringLiteral("6月3日员工销售业绩提成表"));
    EXPECT_EQ(titles()[3], QStringLiteral("6月3日销售金额合计"));

    chooseRadio(w.RBYGTCSJD, 3);
    // The range defaults to the month that ends on the fixed date, starting on 2014-05-13.
    EXPECT_EQ(w.DateEditFromYGLR->date(), QDate(2014, 5, 13));
    clickButton(w.BTCSTC);
    EXPECT_EQ(w.PeriodLabel, QStringLiteral("2014-05-13至2014-06-12"));

    chooseRadio(w.RBYGTCSJD, 2);
    // The year list holds the sales years only.
    EXPECT_EQ(w.com_seltimeYGLR->items().toList(), QStringList{QStringLiteral("2014")});
    chooseRadio(w.RBYGTC, 2);
    clickButton(w.BTCSTC);
    // Base 2 is profit: both the profit column and the commission column take the year label.
    EXPECT_EQ(titles()[5], QStringLiteral("2014年员工业绩(利润)"));
    EXPECT_EQ(titles()[7], QStringLiteral("2014年按利润提成金额"));

    // A month that makes no period is refused, the result kept.
    chooseRadio(w.RBYGTCSJD, 1);
    w.com_seltimeYGLR->setText(QStringLiteral("13"));
    script->clear();
    clickButton(w.BTCSTC);
    // Month 13 gives the period selector's BadMonth message, and the label of the year computed
    // before stays.
    EXPECT_EQ(script->texts(), QStringList{PeriodSelector::BadMonth});
    EXPECT_EQ(w.PeriodLabel, QStringLiteral("2014年"));
}

TEST_F(CommissionWindow, EnterComputesFromEveryBoundControl)
{
    juneShop();
    TFrmYGTC& w = open();
    // Every control bound to Enter, the grid and the three buttons included; even the close button
    // must compute on Enter rather than close.
    const QList<QWidget*> bound = {w.com_seldayYGLR, w.com_seltimeYGLR, w.cbbcomyearYGLR, w.DateEditFromYGLR,
                                   w.DateEditToYGLR,  w.EdYGTCBL,        w.DBYGTC,         w.BTCSTC,
                                   w.EXCYGlr,         w.BTPrintYGLR,     w.spSkinButton2};
    // Enter of the main keys, and of the keypad on every other control.
    bool keypad = false;
    for (QWidget* c : bound) {
        // Closing the result before each key press makes active() prove that this key computed
        // again.
        w.ADOQ.close();
        if (keypad)
            QTest::keyClick(c, Qt::Key_Enter, Qt::KeypadModifier);
        else
            QTest::keyClick(c, Qt::Key_Return);
        EXPECT_TRUE(w.ADOQ.active()) << c->objectName().toStdString() << (keypad ? " keypad" : "");
        EXPECT_TRUE(w.isVisible()) << c->objectName().toStdString();
        // The keys alternate, so each control is tried with just one of the two Enter keys.
        keypad = !keypad;
    }
}

// Export, print and close, each by its key and by its button.
TEST_F(CommissionWindow, ExportPrintAndCloseByKeyAndByButton)
{
    juneShop();
    TFrmYGTC& w = open();
    // Catches opened URLs; the last check expects two, one for each pass.
    UrlCatcher opened;
    for (const bool byKey : {true, false}) {
        SCOPED_TRACE(byKey ? "key" : "button");
        const QString file = dir.filePath(byKey ? QStringLiteral("key.xlsx") : QStringLiteral("button.xlsx"));
        // The save dialog is answered with this path, so the sheet is read back from where the
        // export wrote it.
        script->answerFile(file);
        if (byKey)
            pressKey(w.DBYGTC, Qt::Key_F8);
        else
            clickButton(w.EXCYGlr);
        excel::SheetData sheet;
        QString error;
        ASSERT_TRUE(excel::readFirstSheet(file, &sheet, &error)) << error.toStdString();
        // The title is in row 1, column 2, and the headers are in row 3.
        EXPECT_EQ(sheet.text(1, 2), QStringLiteral("6月员工销售业绩提成表"));
        QStringList header;
        for (int c = sheet.firstColumn(); c <= sheet.lastColumn(); ++c)
            header << sheet.text(3, c);
        EXPECT_TRUE(header.contains(QStringLiteral("6月按销售额提成金额"))) << header.join('|').toStdString();

        gridprint::PreviewScript prints;
        if (byKey)
            pressKey(w.EdYGTCBL, Qt::Key_F9);
        else
            clickButton(w.BTPrintYGLR);
        ASSERT_EQ(prints.shown().size(), 1u);
        const gridprint::PreviewScript::Shown& p = prints.last();
        EXPECT_EQ(p.printer, w.PrintDBGridEh1);
        EXPECT_EQ(p.settings.pageHeader.font.pointSize, 12);
        EXPECT_EQ(p.settings.marginsMm, QMarginsF(5, 5, 5, 5));
        const QString pdf = dir.filePath(QStringLiteral("tc.pdf"));
        // The same printer writes a PDF, whose text shows the title, the fixed print date, the
        // user name 张三丰 rather than the code 张三, and the commission title.
        ASSERT_TRUE(w.PrintDBGridEh1->writePdf(pdf));
        const QString text = testpdf::pdfText(pdf, false, &error);
        ASSERT_FALSE(text.isEmpty()) << error.toStdString();
        for (const char* shown : {"6月员工销售业绩提成表", "打印日期:2014-06-12", "张三丰", "6月按销售额提成金额"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown << "\n" << text.toStdString();

        if (byKey)
            pressKey(w.com_seltimeYGLR, Qt::Key_Escape);
        else
            clickButton(w.spSkinButton2);
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(FrmYGTC, &w);  // hidden, not destroyed
        // Reopening lets the second pass run on the same, merely hidden window.
        open();
    }
    EXPECT_EQ(opened.urls.size(), 2);
}

TEST_F(CommissionWindow, TitleClickSortsTheResult)
{
    juneShop();
    TFrmYGTC& w = open();
    const auto names = [&w] {
        QStringList out;
        for (int r = 0; r < w.ADOQ.recordCount(); ++r)
            out << w.ADOQ.text(r, 0);
        return out;
    };
    // The paid column shows the descending marker: its first click sorts
    // ascending, the two without sales first.
    clickTitle(w.DBYGTC, 4);
    // mid(2) skips the first two rows, the ones without sales, whose order among themselves is not
    // checked.
    EXPECT_EQ(names().mid(2), (QStringList{QStringLiteral("李四"), QStringLiteral("王五"), QStringLiteral("张三")}));
    EXPECT_EQ(w.DBYGTC->sortMarker(4), forms::SortMarker::Up);
    clickTitle(w.DBYGTC, 4);
    EXPECT_EQ(names().first(), QStringLiteral("张三"));  // 27
}

// Opened from the main window.
class CommissionFromFrame : public StockPageTest {};

TEST_F(CommissionFromFrame, F10OnTheStockPageOpensTheWindowOnceWithTheProfitRight)
{
    // The stock page is opened first, so its F10 button exists.
    openFrame()->run(Cmd::SBKCLRClick);
    // Both sheet types are set non-zero, so the test can see that opening the window resets them
    // to 0.
    lists().cgsheettype = 1;
    lists().xssheettype = 2;
    report::ModalScript modal;
    int seen = 0;
    // Each modal showing must be the commission window with its result already computed; it is
    // closed at once as Rejected.
    const auto look = [&seen](QDialog* d) {
        ++seen;
        auto* w = qobject_cast<TFrmYGTC*>(d);
        EXPECT_NE(w, nullptr);
        if (w) {
            EXPECT_TRUE(w->ADOQ.active());
        }
        return int(QDialog::Rejected);
    };
    // Two answers are queued, one for the F10 key and one for the click.
    modal.then(look);
    modal.then(look);
    QTest::keyClick(page()->btspygTC, Qt::Key_F10);
    TFrmYGTC* first = FrmYGTC;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Frm_shopmanage->NavigationHint(), QStringLiteral("界面导航--可按不同的提成方式来统计各员工的销售提成"));
    EXPECT_EQ(lists().cgsheettype, 0);
    EXPECT_EQ(lists().xssheettype, 0);
    page()->btspygTC->click();
    // The second open reuses the first window instead of making another.
    EXPECT_EQ(FrmYGTC, first);
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(modal.shown(), (QStringList{QStringLiteral("FrmYGTC"), QStringLiteral("FrmYGTC")}));
    // Rejected leaves the window hidden but not destroyed.
    EXPECT_FALSE(first->isVisible());
}

TEST_F(CommissionFromFrame, WithoutTheProfitRightTheWindowDoesNotOpen)
{
    // The user has only the kcright right and lacks the profit right.
    addUser(QStringLiteral("u1"), QStringLiteral("p"), QStringLiteral("员工"), {QStringLiteral("kcright")});
    openFrame(QStringLiteral("u1"));
    lists().cgsheettype = 1;
    report::ModalScript modal;
    // Called directly: the refusal shows under 提示, no window is made, no modal runs, and
    // cgsheettype is still reset.
    Frm_shopmanage->BTYGTCClick();
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("对不起，您无此权限")});
    EXPECT_EQ(script->shown()[0].caption, QStringLiteral("提示"));
    EXPECT_EQ(FrmYGTC, nullptr);
    EXPECT_TRUE(modal.shown().isEmpty());
    EXPECT_EQ(lists().cgsheettype, 0);
}

}  // namespace
