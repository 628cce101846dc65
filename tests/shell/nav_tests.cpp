/*
 * Tests the main window's navigation switches. Each switch, whether called directly or reached
 * from a menu entry, a toolbar button or the navigation page, writes its hint, and it opens its
 * page only when the employee holds the right; otherwise it shows the refusal and the page stays.
 * Further tests cover the Ctrl shortcuts with a greedy editor holding focus, and the calendar,
 * calculator, updater and help file. These outside programs are fake shell scripts that log their
 * process ids to a file, and TearDown terminates every logged id. The last tests cover
 * CommandTable, which binds each Cmd to exactly one handler.
 */
#include <QAction>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <csignal>
#include <stdexcept>

#include "../os/waituntil.h"
#include "nav_fixture.h"
#include "platform/os/inifile.h"
#include "platform/os/paths.h"
#include "platform/os/programs.h"
#include "shell/navigation.h"
#include "shop/navhint.h"
#include "tests/common/urlcatcher.h"

namespace {

// The handler is either a Cmd entry or a member function pointer, and each is called with the
// window. The hint is what the switch must leave whether it is refused or not.
struct SwitchCase {
    const char* name;
    NavAction handler;
    const char* hint;
    const char* right;
    const char* page;  // nullptr: a window, not a page
};

// Several rows share a hint, right and page because menu and toolbar variants run the same switch.
// Rows with a null page open a window instead, so the current page must not move.
const SwitchCase kSwitches[] = {
    {"SBCgjhClick", Cmd::SBCgjhClick,
     "界面导航--操作提示：依次录入商品大类，商品名称，商品规格，商品编码，进货数量(初次登记为此商品的库存数量)，进货单价等，"
     "最后按\"增加\"按钮，即完成商品的采购登记",
     "rkright", "spSkinTabSheet1"},
    {"MenuItem1Click", Cmd::MenuItem1Click,
     "界面导航--操作提示：依次录入商品大类，商品名称，商品规格，商品编码，进货数量(初次登记为此商品的库存数量)，进货单价等，"
     "最后按\"增加\"按钮，即完成商品的采购登记",
     "rkright", "spSkinTabSheet1"},
    {"MenuItem2Click", Cmd::MenuItem2Click,
     "界面导航--操作提示：如需要退货给供货商，在此界面录入要退货的商品信息，退货数量和单价等，最后按\"增加\"按钮", "rkright",
     "spSkinTabSheet1"},
    {"SBXschClick", Cmd::SBXschClick,
     "界面导航--操作提示：点商品编码右边的“查找商品”按钮，选择要销售的商品后，录入出货数量，出货单价等，最后按\"增加\"按钮"
     "即完成商品的销售登记",
     "ckright", "spSkinTabSheet2"},
    {"MenuItem3Click", Cmd::MenuItem3Click,
     "界面导航--操作提示：点商品编码右边的“查找商品”按钮，选择要销售的商品后，录入出货数量，出货单价等，最后按\"增加\"按钮"
     "即完成商品的销售登记",
     "ckright", "spSkinTabSheet2"},
    {"MenuItem4Click", Cmd::MenuItem4Click,
     "界面导航--操作提示：如客户需要退货，在此界面录入客户要退货的商品信息，退货数量和单价等，最后按\"增加\"按钮", "ckright",
     "spSkinTabSheet2"},
    {"SBKCCKClick", Cmd::SBKCCKClick,
     "界面导航--可查看所有商品的库存，按\"查询\"按钮可查询指定商品的库存，或者查询某一月的采购，销售，利润情况", "kcright",
     "spSkinTabSheet3"},
    {"SBKCLRClick", Cmd::SBKCLRClick,
     "界面导航--可查看所有商品的利润，尝试点下方的\"客户利润\"，\"员工销售业绩\",\"员工提成\"按钮给您更多惊喜哦", "splrright",
     "spSkinTabSheet3"},
    {"MenuKHLRClick", Cmd::MenuKHLRClick,
     "界面导航--可查看所有客户的利润，按表格下面的加号“+”。可展开此客户的详细销售记录哦！", "splrright", "TabSheetKHLR"},
    {"MenuYGLRClick", Cmd::MenuYGLRClick,
     "界面导航--可查看所有员工的销售业绩情况，按表格下面的加号“+”。可展开此员工的详细销售记录哦！", "splrright",
     "TabSheetYGLR"},
    {"BTYGTCClick", &TFrm_shopmanage::BTYGTCClick, "界面导航--可按不同的提成方式来统计各员工的销售提成", "splrright",
     nullptr},
    {"N1Click", Cmd::N1Click, "界面导航--轻松查看每月销售的图表", "statright", "spSkinTabSheet6"},
    {"NRXSTJClick", Cmd::NRXSTJClick, "界面导航--轻松查看每日销售的图表", "statright", "spSkinTabSheet10"},
    {"N2Click", Cmd::N2Click, "界面导航--轻松查看各员工销售的图表", "statright", "spSkinTabSheet5"},
    {"NKHXSTJClick", Cmd::NKHXSTJClick, "界面导航--轻松查看各客户销售统计图表", "statright",
     "spSkinTabSheet9"},
    {"KHQKTJClick", &TFrm_shopmanage::KHQKTJClick, "界面导航--轻松查看各客户欠款记录", "statright", nullptr},
    {"GHSQKTJClick", &TFrm_shopmanage::GHSQKTJClick, "界面导航--轻松查看各供货商欠款记录", "statright", nullptr},
    {"SBKhglClick", Cmd::SBKhglClick,
     "界面导航--登记您的客户的姓名，联系电话，地址等资料，点下\"短信群发\"按钮将给您更多惊喜哦！（短信群发可给客户发送促销"
     "打折，活动通知等短信，增加顾客购买回头率，有效提升营业额！",
     "khglright", "spSkinTabSheet7"},
    {"MenuItem6Click", Cmd::MenuItem6Click, "界面导航--登记您的供货商的姓名，联系电话，地址等资料",
     "khglright", "spSkinTabSheet7"},
    {"MenuwldwClick", Cmd::MenuwldwClick,
     "界面导航--登记您的往来单位（对应其他收支界面）的姓名，联系电话，地址等资料", "khglright", "spSkinTabSheet7"},
    {"SBSZClick", Cmd::SBSZClick,
     "界面导航--可在此界面登记一些您的其他收入或者支出，如房租，水电，员工工资等", "SZright", "spSkinTabSheet8"},
    {"SBYGGLClick", &TFrm_shopmanage::SBYGGLClick,
     "界面导航--操作提示：按\"增加\"按钮增加员工名，并分配该员工对应的权限", "yhright", "spSkinTabSheet4"},
};

class Navigation : public NavTest {};

// With no rights, every switch still writes its hint to both NavigationHint and the navigation
// page's label. The page stays TabJMDH, and exactly one message box, the refusal with its caption,
// is shown.
TEST_F(Navigation, RefusedSwitchWritesTheHintAndKeepsThePage)
{
    for (const SwitchCase& c : kSwitches) {
        signInWith({});
        ASSERT_EQ(currentPage(), QStringLiteral("TabJMDH"));
        // Cleared after sign-in, so only boxes raised by the switch itself are counted.
        script->clear();
        c.handler(Frm_shopmanage);
        EXPECT_EQ(Frm_shopmanage->NavigationHint(), QString::fromUtf8(c.hint)) << c.name;
        EXPECT_EQ(Frm_shopmanage->TabJMDH->LabJMDH->text(), QString::fromUtf8(c.hint)) << c.name;
        EXPECT_EQ(currentPage(), QStringLiteral("TabJMDH")) << c.name;
        ASSERT_EQ(script->shown().size(), 1) << c.name;
        EXPECT_EQ(script->shown()[0].text, QStringLiteral("对不起，您无此权限")) << c.name;
        EXPECT_EQ(script->shown()[0].caption, QStringLiteral("提示")) << c.name;
        delete Frm_shopmanage;
    }
}

TEST_F(Navigation, AllowedSwitchActivatesItsPage)
{
    login();
    // A registered product class keeps the purchase switch's first-product hint away.
    Frmdataconn->adoConn.execute(QStringLiteral("insert into ypRk (商品大类) values ('类')"));
    for (const SwitchCase& c : kSwitches) {
        // A fresh employee for every row, holding only that row's right, shows that this single
        // right is enough.
        signInWith({QString::fromLatin1(c.right)});
        // Start from a page no switch opens, so any move shows.
        Frm_shopmanage->ActivatePage(Frm_shopmanage->TabJMDH);
        script->clear();
        c.handler(Frm_shopmanage);
        EXPECT_EQ(Frm_shopmanage->NavigationHint(), QString::fromUtf8(c.hint)) << c.name;
        // A switch that opens a window leaves the page at TabJMDH, the page selected just before.
        EXPECT_EQ(currentPage(), QString::fromLatin1(c.page ? c.page : "TabJMDH")) << c.name;
        // An allowed switch raises no message box at all.
        EXPECT_TRUE(script->shown().isEmpty()) << c.name;
        delete Frm_shopmanage;
    }
}

TEST_F(Navigation, EmployeeSwitchStoresTheCaptionByTheRule)
{
    signIn(QStringLiteral("超级用户"));
    // The file exists with another caption: the switch writes its own.
    os::IniFile(settingsFile()).writeString(QStringLiteral("Sys"), QStringLiteral("filename"), QStringLiteral("旧"));
    // The stored caption differs from the window's own, so the switch overwrites it.
    Frm_shopmanage->SBYGGLClick();
    EXPECT_EQ(os::IniFile(settingsFile()).readString(QStringLiteral("Sys"), QStringLiteral("filename")),
              QStringLiteral("Brimvale(绿色版)"));
    // Without the key, the caption is the default it is read with: nothing is written.
    ASSERT_TRUE(os::IniFile(settingsFile()).deleteKey(QStringLiteral("Sys"), QStringLiteral("filename")));
    // After the key is deleted, reading it yields the same default caption, so the switch finds
    // nothing to change and the key stays absent.
    Frm_shopmanage->SBYGGLClick();
    EXPECT_FALSE(os::IniFile(settingsFile()).valueExists(QStringLiteral("Sys"), QStringLiteral("filename")));
    // The page still switches whether or not the caption was written.
    EXPECT_EQ(currentPage(), QStringLiteral("spSkinTabSheet4"));
}

// Every entry of the menus, the toolbar and the navigation page reaches its switch.
TEST_F(Navigation, MenusToolbarAndGuideButtonsReachTheirSwitches)
{
    struct Entry {
        const char* name;
        // A reference into the NavHint constants, so the expected text is the same string the
        // handlers use.
        const QString& hint;
        const char* page;
    };
    const Entry entries[] = {
        // main menu
        {"N9", NavHint::SBCgjh, "spSkinTabSheet1"},
        {"N12", NavHint::MenuItem2, "spSkinTabSheet1"},
        {"N14", NavHint::SBXsch, "spSkinTabSheet2"},
        {"N15", NavHint::MenuItem4, "spSkinTabSheet2"},
        {"NKCCK", NavHint::SBKCCK, "spSkinTabSheet3"},
        {"NSPLR", NavHint::SBKCLR, "spSkinTabSheet3"},
        {"NKHLR", NavHint::MenuKHLR, "TabSheetKHLR"},
        {"NYGLR", NavHint::MenuYGLR, "TabSheetYGLR"},
        {"NYGTC", NavHint::BTYGTC, nullptr},
        {"N28", NavHint::SBSZ, "spSkinTabSheet8"},
        {"N21", NavHint::N1, "spSkinTabSheet6"},
        {"NRXSTJ", NavHint::NRXSTJ, "spSkinTabSheet10"},
        {"N22", NavHint::N2, "spSkinTabSheet5"},
        {"NKHXSTJ", NavHint::NKHXSTJ, "spSkinTabSheet9"},
        {"N33", NavHint::KHQKTJ, nullptr},
        {"N34", NavHint::GHSQKTJ, nullptr},
        {"NYGGL", NavHint::SBYGGL, "spSkinTabSheet4"},
        {"N24", NavHint::SBKhgl, "spSkinTabSheet7"},
        {"N25", NavHint::MenuItem6, "spSkinTabSheet7"},
        {"Nwldw", NavHint::Menuwldw, "spSkinTabSheet7"},
        // toolbar drop-down menus
        {"MenuItem1", NavHint::SBCgjh, "spSkinTabSheet1"},
        {"MenuItem2", NavHint::MenuItem2, "spSkinTabSheet1"},
        {"MenuItem3", NavHint::SBXsch, "spSkinTabSheet2"},
        {"MenuItem4", NavHint::MenuItem4, "spSkinTabSheet2"},
        {"N1", NavHint::N1, "spSkinTabSheet6"},
        {"N40", NavHint::NRXSTJ, "spSkinTabSheet10"},
        {"N2", NavHint::N2, "spSkinTabSheet5"},
        {"NKHXSTJ2", NavHint::NKHXSTJ, "spSkinTabSheet9"},
        {"N36", NavHint::KHQKTJ, nullptr},
        {"N38", NavHint::GHSQKTJ, nullptr},
        {"MenuItem5", NavHint::SBKhgl, "spSkinTabSheet7"},
        {"MenuItem6", NavHint::MenuItem6, "spSkinTabSheet7"},
        {"Menuwldw", NavHint::Menuwldw, "spSkinTabSheet7"},
        {"MenuSPLR", NavHint::SBKCLR, "spSkinTabSheet3"},
        {"MenuKHLR", NavHint::MenuKHLR, "TabSheetKHLR"},
        {"MenuYGLR", NavHint::MenuYGLR, "TabSheetYGLR"},
        {"MenuYGTC", NavHint::BTYGTC, nullptr},
        // toolbar buttons: its 销售统计 opens the monthly statistics
        {"SBCgjh", NavHint::SBCgjh, "spSkinTabSheet1"},
        {"SBXsch", NavHint::SBXsch, "spSkinTabSheet2"},
        {"SBKCCK", NavHint::SBKCCK, "spSkinTabSheet3"},
        {"SBSZ", NavHint::SBSZ, "spSkinTabSheet8"},
        {"SBXSTJ", NavHint::N1, "spSkinTabSheet6"},
        {"spSkinSpeedButton2", NavHint::SBYGGL, "spSkinTabSheet4"},
        {"SBKhgl", NavHint::SBKhgl, "spSkinTabSheet7"},
        {"SBKCLR", NavHint::SBKCLR, "spSkinTabSheet3"},
        // navigation page: its 销售统计 opens the daily statistics
        {"spSkinSpeedButton14", NavHint::SBCgjh, "spSkinTabSheet1"},
        {"spSkinSpeedButton13", NavHint::MenuItem2, "spSkinTabSheet1"},
        {"spSkinSpeedButton8", NavHint::SBXsch, "spSkinTabSheet2"},
        {"spSkinSpeedButton7", NavHint::MenuItem4, "spSkinTabSheet2"},
        {"spSkinSpeedButton11", NavHint::SBKCCK, "spSkinTabSheet3"},
        {"spSkinSpeedButton9", NavHint::SBKCLR, "spSkinTabSheet3"},
        {"spSkinSpeedButton6", NavHint::NRXSTJ, "spSkinTabSheet10"},
        {"spSkinSpeedButton5", NavHint::SBYGGL, "spSkinTabSheet4"},
        {"spSkinSpeedButton4", NavHint::SBSZ, "spSkinTabSheet8"},
        {"spSkinSpeedButton10", NavHint::SBKhgl, "spSkinTabSheet7"},
    };
    // Shown at a fixed size, because use() opens real menus and clicks real buttons, and both need
    // a visible window.
    showSignedIn(QStringLiteral("超级用户"));
    // A registered product class keeps the purchase switch's first-product hint away.
    Frmdataconn->adoConn.execute(QStringLiteral("insert into ypRk (商品大类) values ('类')"));
    for (const Entry& e : entries) {
        // Page and hint are reset before each entry, so an entry that reaches no switch fails both
        // checks instead of passing on the last entry's state.
        Frm_shopmanage->ActivatePage(Frm_shopmanage->TabJMDH);
        Frm_shopmanage->SetNavigationHint(QString());
        use(e.name);
        EXPECT_EQ(Frm_shopmanage->NavigationHint(), e.hint) << e.name;
        EXPECT_EQ(currentPage(), QString::fromLatin1(e.page ? e.page : "TabJMDH")) << e.name;
    }
    // The super user holds every right, so no entry in the loop may raise a message box.
    EXPECT_TRUE(script->shown().isEmpty());

    // The buttons with a menu open it from their arrow.
    const std::pair<QToolButton*, QMenu*> withMenu[] = {
        {Frm_shopmanage->SBCgjh, Frm_shopmanage->spSkinPopupMenu2},
        {Frm_shopmanage->SBXsch, Frm_shopmanage->spSkinPopupMenu3},
        {Frm_shopmanage->SBXSTJ, Frm_shopmanage->spSkinPopupMenu1},
        {Frm_shopmanage->SBKhgl, Frm_shopmanage->spSkinPopupMenu4},
        {Frm_shopmanage->SBKCLR, Frm_shopmanage->POPLR},
    };
    // Each split button keeps its drop-down menu on the arrow (MenuButtonPopup), while a click on
    // the button body runs the switch, as the toolbar rows above check.
    for (const auto& [button, menu] : withMenu) {
        EXPECT_EQ(button->menu(), menu) << button->objectName().toStdString();
        EXPECT_EQ(button->popupMode(), QToolButton::MenuButtonPopup);
    }
}

// A fake outside program: writes its process id to `started` and stays alive
// (exec, so that id is the running program's) until it is ended.
void writeProgram(const QString& path, const QString& started)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // ">>" appends, so each start adds one id. exec replaces the shell, so the logged id belongs
    // to the sleeping process that endProgram signals. The sleep ends the fake program on its own
    // after 30 seconds.
    f.write(QStringLiteral("#!/bin/sh\necho $$ >> '%1'\nexec sleep 30\n").arg(started).toUtf8());
    f.close();
    // The owner execute bit lets the script be started directly as a program.
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

// The ids are one per line. A missing file means nothing has started yet and gives an empty list.
QStringList startedIds(const QString& started)
{
    QFile f(started);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void endProgram(const QString& started)
{
    // Sends SIGTERM to every id that was logged.
    for (const QString& id : startedIds(started))
        ::kill(id.toInt(), SIGTERM);
}

// An editor that asks for every key before the shortcuts see it, as line edits
// do for the keys they edit with (Ctrl+K under X11 key bindings).
class GreedyEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    // Accepting every ShortcutOverride claims each key combination for the editor, so an ordinary
    // QShortcut would not fire while it has focus. The test shows that the window's Ctrl keys
    // still act under it.
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::ShortcutOverride) {
            e->accept();
            return true;
        }
        return QLineEdit::event(e);
    }
};

class Shortcuts : public NavTest {
protected:
    // Restores PATH and ends any fake program the three shortcuts started, before the base class
    // restores XDG_CONFIG_HOME.
    void TearDown() override
    {
        qputenv("PATH", oldPath_);
        for (const char* name : {"calc", "wnl", "update"})
            endProgram(dir.filePath(QString::fromLatin1(name) + QStringLiteral(".started")));
        NavTest::TearDown();
    }
    // Read when the fixture is constructed, before the test body narrows PATH.
    QByteArray oldPath_ = qgetenv("PATH");
};

TEST_F(Shortcuts, CtrlTKLSWorkFromAnotherPageWhileAnEditorHasTheFocus)
{
    // Only our stand-ins are found: a calculator on PATH, calendar and updater in the folder.
    const QString bin = dir.filePath(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    writeProgram(bin + QStringLiteral("/xcalc"), dir.filePath(QStringLiteral("calc.started")));
    writeProgram(dir.filePath(QStringLiteral("WNL")), dir.filePath(QStringLiteral("wnl.started")));
    writeProgram(dir.filePath(QStringLiteral("KestmarlUpdate")), dir.filePath(QStringLiteral("update.started")));
    // With PATH holding only the bin folder, the calculator lookup can find the fake xcalc alone.
    qputenv("PATH", bin.toLocal8Bit());

    signIn(QStringLiteral("超级用户"));
    Frm_shopmanage->show();
    Frm_shopmanage->activateWindow();
    // Shortcuts reach only the active window, so the test waits for activation before typing.
    ASSERT_TRUE(waitUntil([] { return QApplication::activeWindow() == Frm_shopmanage; }));
    Frm_shopmanage->ActivatePage(Frm_shopmanage->spSkinTabSheet9);
    auto* edit = new GreedyEdit(Frm_shopmanage->spSkinTabSheet9);
    edit->show();
    edit->setFocus();
    ASSERT_TRUE(waitUntil([edit] { return edit->hasFocus(); }));

    QString modal;
    {
        // Ctrl+T opens the settings dialog modally, and keyClick does not return while its exec()
        // runs. The WhenModal timer therefore records the dialog's name and rejects it from inside
        // that loop.
        WhenModal close([&modal](QWidget* w) {
            modal = w->objectName();
            static_cast<QDialog*>(w)->reject();
        });
        QTest::keyClick(edit, Qt::Key_T, Qt::ControlModifier);
        // Checked inside the block, before the WhenModal destructor stops its timer.
        EXPECT_TRUE(close.ran());
    }
    EXPECT_EQ(modal, QStringLiteral("FrmXTSZ"));

    const std::pair<Qt::Key, const char*> started[] = {
        {Qt::Key_K, "calc.started"}, {Qt::Key_L, "wnl.started"}, {Qt::Key_S, "update.started"}};
    for (const auto& [key, file] : started) {
        // Without a window manager nothing gives the window back its activation
        // after the modal window.
        Frm_shopmanage->activateWindow();
        ASSERT_TRUE(waitUntil([] { return QApplication::activeWindow() == Frm_shopmanage; }));
        edit->setFocus();
        QTest::keyClick(edit, key, Qt::ControlModifier);
        // Each key is judged only by its fake program logging an id into its own file. The file
        // name is copied into the lambda.
        EXPECT_TRUE(waitUntil([this, file = file] { return !startedIds(dir.filePath(QString::fromLatin1(file))).isEmpty(); }))
            << file;
    }
    // Checks that none of the four shortcuts switched the page.
    EXPECT_EQ(currentPage(), QStringLiteral("spSkinTabSheet9"));
    EXPECT_TRUE(script->shown().isEmpty());
}

class OutsidePrograms : public NavTest {
protected:
    void TearDown() override
    {
        endProgram(started());
        NavTest::TearDown();
    }
    // All fake programs in this fixture log into this one file, so TearDown can end every start.
    QString started() const { return dir.filePath(QStringLiteral("started")); }
};

TEST_F(OutsidePrograms, CalendarStartsOnceWhileItRuns)
{
    const QString wnl = dir.filePath(QStringLiteral("WNL"));
    showSignedIn(QStringLiteral("超级用户"));
    use("NWNL");  // missing: not reported
    EXPECT_TRUE(script->shown().isEmpty());
    // Nothing was started, so the helper reports the calendar as not running.
    EXPECT_FALSE(os::isStartedAndRunning(wnl));

    writeProgram(wnl, started());
    use("NWNL");
    // The first choice starts exactly one copy.
    ASSERT_TRUE(waitUntil([this] { return startedIds(started()).size() == 1; }));
    use("NWNL");
    // Once the first copy ends, nothing of ours runs: the second choice started none.
    endProgram(started());
    EXPECT_TRUE(waitUntil([&wnl] { return !os::isStartedAndRunning(wnl); }));
    // Only the one id ever logged: the second choice, made while the copy ran, started nothing.
    EXPECT_EQ(startedIds(started()).size(), 1);
}

TEST_F(OutsidePrograms, OnlineUpdateNeedsItsRight)
{
    const QString updater = dir.filePath(QStringLiteral("KestmarlUpdate"));
    writeProgram(updater, started());
    // These rights exclude Zxsjright, so the update entry shows only the refusal and starts
    // nothing.
    signInWith({QStringLiteral("rkright"), QStringLiteral("ckright"), QStringLiteral("yhright")});
    use("NZXSJ");
    EXPECT_EQ(script->texts(), QStringList{QStringLiteral("对不起，您无此权限")});
    EXPECT_FALSE(os::isStartedAndRunning(updater));
    delete Frm_shopmanage;

    script->clear();
    // With Zxsjright alone, the entry starts the updater with no message.
    signInWith({QStringLiteral("Zxsjright")});
    use("NZXSJ");
    EXPECT_TRUE(script->shown().isEmpty());
    EXPECT_TRUE(waitUntil([this] { return startedIds(started()).size() == 1; }));
}

// 帮助手册 hands the program folder's help file to the desktop.
TEST_F(OutsidePrograms, HelpManualOpensTheFileInTheProgramFolder)
{
    showSignedIn(QStringLiteral("超级用户"));
    // Catches the URLs handed to the desktop instead of opening them.
    UrlCatcher desktop;
    use("NBZSC");  // no file: nothing opens, nothing is said
    EXPECT_TRUE(desktop.urls.isEmpty());
    writeAll(dir.filePath(QStringLiteral("帮助.chm")), "help");
    use("NBZSC");
    ASSERT_EQ(desktop.urls.size(), 1);
    // The help file is taken from the program folder, which is the test folder here.
    EXPECT_EQ(desktop.urls[0].toLocalFile(), dir.filePath(QStringLiteral("帮助.chm")));
    EXPECT_TRUE(script->shown().isEmpty());
}

TEST(Commands, OneHandlerACommandAndTheMissingOnesNamed)
{
    CommandTable table;
    QStringList ran;
    // Running a command without a handler returns false. replace needs an existing handler and
    // throws logic_error otherwise.
    EXPECT_FALSE(table.run(Cmd::N27Click));
    EXPECT_THROW(table.replace(Cmd::N27Click, [] {}), std::logic_error);
    table.add(Cmd::N27Click, [&ran] { ran << QStringLiteral("first"); });
    // A second handler is refused and the first one stays.
    EXPECT_THROW(table.add(Cmd::N27Click, [&ran] { ran << QStringLiteral("second"); }), std::logic_error);
    EXPECT_TRUE(table.run(Cmd::N27Click));
    EXPECT_EQ(ran, QStringList{QStringLiteral("first")});
    // Where add refuses a second handler, replace swaps in the new one and the old one no longer
    // runs.
    table.replace(Cmd::N27Click, [&ran] { ran << QStringLiteral("watched"); });
    EXPECT_TRUE(table.run(Cmd::N27Click));
    EXPECT_EQ(ran.last(), QStringLiteral("watched"));

    const QStringList missing = table.missing();
    // Every command except N27Click still lacks a handler, so kCommandCount - 1 names are listed
    // by name.
    EXPECT_EQ(missing.size(), kCommandCount - 1);
    EXPECT_FALSE(missing.contains(QStringLiteral("N27Click")));
    EXPECT_TRUE(missing.contains(QStringLiteral("cgsheetinit")));
    try {
        // requireAll throws logic_error, and its message names the missing commands, for example
        // MenuDREXECELClick.
        table.requireAll();
        ADD_FAILURE() << "a table with missing handlers passed";
    } catch (const std::logic_error& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("MenuDREXECELClick"))) << e.what();
    }
}

TEST_F(Navigation, OnceBuiltTheFrameHasOneHandlerForEveryCommand)
{
    signIn(QStringLiteral("超级用户"));
    // A constructed window leaves no command without a handler.
    EXPECT_EQ(Frm_shopmanage->commands().missing(), QStringList());
    for (int i = 0; i < kCommandCount; ++i) {
        // Labels each failure with the command's name, since the loop runs over all of them.
        SCOPED_TRACE(commandName(Cmd(i)).toStdString());
        // Every command is already bound, so addHandler must refuse each one.
        EXPECT_THROW(Frm_shopmanage->addHandler(Cmd(i), [] {}), std::logic_error);
    }
}

}  // namespace
