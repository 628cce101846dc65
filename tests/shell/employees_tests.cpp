/*
 * Tests the employee page's handling of userinfo: adding, modifying and deleting rows, the rights
 * ticks, function keys and focus, and the list grid, then a full round in which the added
 * employees sign in. EmployeeTab builds the page on a sheet of its own over a TestHost bound to
 * the live connection. The page's list dataset is state->shared.ADOQ, and showing the tab reloads
 * it. Dialogs go through the scripted host, which records each text and returns queued replies (No
 * when none is queued). Helpers read userinfo back straight from the database and compare it with
 * what the page shows. EmployeeSignIn uses the same page inside the real main window.
 */
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <optional>

#include "platform/forms/datagrid.h"
#include "platform/jet/jet.h"
#include "platform/os/password.h"
#include "shell/employees.h"
#include "tests/common/controls.h"
#include "tests/common/gridclicks.h"
#include "tests/common/testhost.h"
#include "shell_fixture.h"
#include "tests/os/waituntil.h"

namespace {

// Collects the userId of every loaded row of `ds` in row order. The column is looked up by name,
// so the query may select any set of columns.
QStringList ids(jet::Dataset& ds)
{
    QStringList out;
    const int col = ds.fieldIndex(QStringLiteral("userId"));
    for (int row = 0; row < ds.recordCount(); ++row)
        out << ds.text(row, col);
    return out;
}

// One userinfo row as read back: the display name, the stored password text (a hash for rows the
// page writes), and the rights columns.
struct StoredUser {
    QString name;
    QString pass;
    UserRights rights;
};

// The employee tab on a sheet of its own, over a page host of its own.
class EmployeeTab : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The login form must report a usable database before the page can read or write userinfo.
        ASSERT_TRUE(login()->databaseReady());
        // The host is bound to the live connection, so the page's dataset and the helpers below
        // see the same table.
        state = std::make_unique<TestHost>(Frmdataconn->adoConn);
        sheet = std::make_unique<QWidget>();
        sheet->resize(1366, 768);
        // The frame returns the main list grids of its window to automatic columns.
        state->onClear = [this] { clearcolumns(sheet.get()); };
        page = new EmployeePage(*state, sheet.get());
        // A low iteration count keeps each save quick; the tests still check the stored text with
        // os::verifyPassword.
        page->passwordIterations = 1000;
        // Shown, so that clicks and keys land as the user's do.
        sheet->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
    }

    void TearDown() override
    {
        // The sheet owns the page as a child, so it goes first, before the host that the page
        // holds a reference to; the base fixture is torn down last.
        sheet.reset();
        state.reset();
        ShellTest::TearDown();
    }

    // Shows and activates the sheet, so focus moves can be seen.
    void showSheet()
    {
        sheet->show();
        sheet->activateWindow();
        // Polls until the sheet is the active window; if that never happens, the assertion records
        // a fatal failure in this helper.
        ASSERT_TRUE(waitUntil([this] { return QApplication::activeWindow() == sheet.get(); }));
    }

    QString focused() const
    {
        QWidget* w = QApplication::focusWidget();
        // Names the focused widget by objectName; with no focus widget it returns an empty string,
        // which matches no expected name.
        return w ? w->objectName() : QString();
    }

    QStringList storedIds()
    {
        jet::Dataset q(&Frmdataconn->adoConn);
        // Orders by rowid, the same order the page's list query uses (select * from userinfo order
        // by rowid), so the two lists can be compared directly.
        q.setSql(QStringLiteral("select userId from userinfo order by rowid"));
        q.open();
        return ids(q);
    }

    std::optional<StoredUser> stored(const QString& id)
    {
        jet::Dataset q(&Frmdataconn->adoConn);
        q.setSql(QStringLiteral("select * from userinfo where userId=?"), {id});
        q.open();
        // Gives nullopt for anything but exactly one row, including an id that is not stored.
        if (q.recordCount() != 1)
            return std::nullopt;
        return StoredUser{q.fieldByName(QStringLiteral("userName")).asString(),
                          q.fieldByName(QStringLiteral("userPass")).asString(), UserRights::fromRow(q)};
    }

    int rowOf(const QString& id)
    {
        // Gives the position of `id` in the page's loaded dataset, or -1 if it is absent; clickRow
        // uses this position as the grid row.
        return int(ids(state->shared.ADOQ).indexOf(id));
    }

    // A click on the row of `id` in the list.
    void clickRow(const QString& id, Qt::KeyboardModifiers mods = {})
    {
        const int row = rowOf(id);
        ASSERT_GE(row, 0) << id.toStdString();
        // Clicks in column 0 of the row, with `mods` held so that Ctrl can add to the selection.
        clickCell(page->DBGridEh4, row, 0, mods);
    }

    // 修改 on the row of `id`: a click on the row, then on the button.
    void modify(const QString& id)
    {
        clickRow(id);
        clickButton(page->Button_change);
    }

    // Uses setText, so no key events reach the page and no key handling runs.
    void typeFields(const QString& id, const QString& name, const QString& pass)
    {
        page->Edit_userId->setText(id);
        page->Edit_userName->setText(name);
        page->Edit_userPass->setText(pass);
    }

    // The host and the sheet are owned here; page is owned by sheet as its child and is deleted
    // with it.
    std::unique_ptr<TestHost> state;
    std::unique_ptr<QWidget> sheet;
    EmployeePage* page = nullptr;
};

// Compares all fifteen right and restriction flags one by one; the tests build their expectations
// by setting single flags on a default UserRights.
bool sameRights(const UserRights& a, const UserRights& b)
{
    return a.rkright == b.rkright && a.ckright == b.ckright && a.kcright == b.kcright &&
           a.splrright == b.splrright && a.yhright == b.yhright && a.khglright == b.khglright &&
           a.statright == b.statright && a.SZright == b.SZright && a.Noeditright == b.Noeditright &&
           a.NoHKright == b.NoHKright && a.ggyhright == b.ggyhright && a.Nockqtyhright == b.Nockqtyhright &&
           a.Sjbfright == b.Sjbfright && a.Sjhyright == b.Sjhyright && a.Zxsjright == b.Zxsjright;
}

enum class Mode { Add, Modify };
enum class List { Full, Empty };

// One save attempt. message nullptr stands for the reserved-name text; focus names the widget
// expected to have focus after the message; List::Empty means the page's dataset must be empty
// afterwards; panelShown tells whether the edit panel stays visible.
struct SaveCase {
    const char* label;
    Mode mode;  // Modify edits bob
    const char* id;
    const char* name;
    const char* pass;
    const char* message;
    const char* focus;
    List list;
    bool panelShown;
    QStringList rows;  // userinfo afterwards, in rowid order
    // The row written: its id, name and the password that must verify.
    const char* writtenId = nullptr;
    const char* writtenName = nullptr;
    const char* writtenPass = nullptr;
};

TEST_F(EmployeeTab, SaveChecksRunInOrderWithTheirMessagesFocusAndList)
{
    const QString reserved = QStringLiteral("\"超级用户\"系统已经默认存在,请重新输入用户名");
    const QStringList both{QStringLiteral("alice"), QStringLiteral("bob")};
    // Ids, names and passwords are trimmed, so " carol " is stored as carol with password pw. The
    // taken check ignores case, so " ALICE " collides with alice and renaming bob to BOB collides
    // with bob itself. On add an empty password stores a hash of the empty string, while on modify
    // it keeps b1. Refusals for an empty id or name on add also leave the list empty.
    const SaveCase cases[] = {
        {"add reserved", Mode::Add, "超级用户", "x", "", nullptr, "Edit_userId", List::Full, true, both},
        {"add reserved with blanks", Mode::Add, " 超级用户 ", "x", "", nullptr, "Edit_userId", List::Full, true, both},
        {"add taken", Mode::Add, "alice", "新", "p", "该用户名已经存在,请重新输入用户名", "Edit_userId", List::Full, true,
         both},
        {"add taken other case", Mode::Add, " ALICE ", "新", "p", "该用户名已经存在,请重新输入用户名", "Edit_userId",
         List::Full, true, both},
        {"add empty id", Mode::Add, "  ", "新", "p", "用户名不能为空！", "Edit_userId", List::Empty, true, both},
        {"add empty name", Mode::Add, "carol", " ", "p", "用户名称不能为空！", "Edit_userName", List::Empty, true, both},
        {"add", Mode::Add, " carol ", " 卡罗尔 ", " pw ", "数据处理成功！", "Button_add", List::Full, false,
         {"alice", "bob", "carol"}, "carol", "卡罗尔", "pw"},
        {"add empty password", Mode::Add, "dave", "戴夫", "", "数据处理成功！", "Button_add", List::Full, false,
         {"alice", "bob", "dave"}, "dave", "戴夫", ""},
        {"modify reserved", Mode::Modify, "超级用户", "x", "", nullptr, "Edit_userId", List::Full, true, both},
        {"modify empty id", Mode::Modify, "", "鲍勃", "", "用户名不能为空！", "Edit_userId", List::Full, true, both},
        {"modify to taken", Mode::Modify, "alice", "鲍勃", "", "该用户名已经存在,请重新输入用户名", "Edit_userId",
         List::Full, true, both},
        {"modify case only", Mode::Modify, "BOB", "鲍勃", "", "该用户名已经存在,请重新输入用户名", "Edit_userId",
         List::Full, true, both},
        {"rename, empty name", Mode::Modify, "robert", "", "", "修改成功", "Button_add", List::Full, false,
         {"alice", "robert"}, "robert", "", "b1"},
        {"new password", Mode::Modify, "bob", "鲍勃二", " new ", "修改成功", "Button_add", List::Full, false, both,
         "bob", "鲍勃二", "new"},
        {"empty password keeps it", Mode::Modify, "bob", "鲍勃", "", "修改成功", "Button_add", List::Full, false, both,
         "bob", "鲍勃", "b1"},
    };
    showSheet();
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case starts from the same two rows, inserted in this order: alice with ckright and
        // bob with rkright.
        Frmdataconn->adoConn.execute(QStringLiteral("delete from userinfo"));
        addUser(QStringLiteral("alice"), QStringLiteral("a1"), QStringLiteral("爱丽丝"), {QStringLiteral("ckright")});
        addUser(QStringLiteral("bob"), QStringLiteral("b1"), QStringLiteral("鲍勃"), {QStringLiteral("rkright")});
        // Showing the tab reloads the list, so the page sees the rows just inserted.
        page->spSkinTabSheet4Show();
        if (c.mode == Mode::Add)
            clickButton(page->Button_add);
        else
            modify(QStringLiteral("bob"));
        // On modify the panel opens with bob's stored rights, and a save must write them back
        // unchanged. On add the panel opens with only ckright ticked, which is added to the
        // expectation below.
        const UserRights panelRights = c.mode == Mode::Add ? UserRights{} : stored(QStringLiteral("bob"))->rights;
        typeFields(QString::fromUtf8(c.id), QString::fromUtf8(c.name), QString::fromUtf8(c.pass));
        script->clear();
        clickButton(page->but_sure);

        // Every save shows exactly one message, captioned 提示.
        EXPECT_EQ(script->texts(), QStringList{c.message ? QString::fromUtf8(c.message) : reserved});
        EXPECT_EQ(script->shown().value(0).caption, QStringLiteral("提示"));
        EXPECT_EQ(focused(), QString::fromLatin1(c.focus));
        // A Full list must match the table in rowid order after the save.
        EXPECT_EQ(ids(state->shared.ADOQ), c.list == List::Full ? storedIds() : QStringList{});
        EXPECT_EQ(page->pan_usermaneage->isVisible(), c.panelShown);
        EXPECT_EQ(storedIds(), c.rows);
        if (c.panelShown) {
            EXPECT_EQ(page->Edit_userId->text(), QString::fromUtf8(c.id)) << "a refused save keeps the panel's text";
        }
        if (c.writtenId) {
            const auto row = stored(QString::fromUtf8(c.writtenId));
            ASSERT_TRUE(row);
            EXPECT_EQ(row->name, QString::fromUtf8(c.writtenName));
            // The password column must hold a hash, and the trimmed expected password must verify
            // against it.
            EXPECT_TRUE(os::isPasswordHash(row->pass));
            EXPECT_TRUE(os::verifyPassword(QString::fromUtf8(c.writtenPass), row->pass));
            UserRights expected = panelRights;
            if (c.mode == Mode::Add)
                expected.ckright = true;
            EXPECT_TRUE(sameRights(row->rights, expected));
            EXPECT_TRUE(page->Edit_userId->text().isEmpty() && page->Edit_userName->text().isEmpty() &&
                        page->Edit_userPass->text().isEmpty());
        }
        // The row the panel did not edit is untouched.
        if (const auto alice = stored(QStringLiteral("alice"))) {
            EXPECT_EQ(alice->name, QStringLiteral("爱丽丝"));
            EXPECT_TRUE(os::verifyPassword(QStringLiteral("a1"), alice->pass));
        }
    }
}

TEST_F(EmployeeTab, EachControlOfThePanelWritesItsOwnColumnAndReadsItBack)
{
    // item is the position in Group_UserRightItems, or -1 when the control is a restriction box
    // found by the name in box; flag points to the UserRights member that the control writes.
    struct Flag {
        int item;            // Group_UserRight item, or -1
        const char* box;     // restriction box otherwise
        bool UserRights::*flag;
    };
    // Items 0 to 10 are the eleven rights in the panel's order, which differs from the struct's
    // field order: item 4 is SZright and item 5 is yhright.
    const Flag flags[] = {
        {0, nullptr, &UserRights::rkright},        {1, nullptr, &UserRights::ckright},
        {2, nullptr, &UserRights::kcright},        {3, nullptr, &UserRights::splrright},
        {4, nullptr, &UserRights::SZright},        {5, nullptr, &UserRights::yhright},
        {6, nullptr, &UserRights::khglright},      {7, nullptr, &UserRights::statright},
        {8, nullptr, &UserRights::Sjbfright},      {9, nullptr, &UserRights::Sjhyright},
        {10, nullptr, &UserRights::Zxsjright},     {-1, "ChectEdit", &UserRights::Noeditright},
        {-1, "Checkckqtyh", &UserRights::Nockqtyhright}, {-1, "CheckHK", &UserRights::NoHKright},
        {-1, "Checkggyh", &UserRights::ggyhright},
    };
    // Picks the list item for rights and looks up restriction boxes by object name.
    auto control = [this](const Flag& f) -> QCheckBox* {
        return f.item >= 0 ? page->Group_UserRightItems[size_t(f.item)]
                           : page->findChild<QCheckBox*>(QString::fromLatin1(f.box));
    };
    auto allControls = [&] {
        QList<QCheckBox*> all;
        for (const Flag& f : flags)
            all << control(f);
        return all;
    };
    page->spSkinTabSheet4Show();
    // Each flag gets its own user (u1, u2 and so on), so ids never collide. All boxes are cleared
    // and only this one ticked before the save.
    int n = 0;
    for (const Flag& f : flags) {
        const QString id = QStringLiteral("u%1").arg(++n);
        SCOPED_TRACE(id.toStdString());
        clickButton(page->Button_add);
        for (QCheckBox* b : allControls())
            b->setChecked(false);
        control(f)->setChecked(true);
        typeFields(id, QStringLiteral("员工"), QString());
        clickButton(page->but_sure);
        UserRights expected;
        // Sets the single member the pointer names; for item 8 that is Sjbfright, and every other
        // flag stays false.
        expected.*f.flag = true;
        const auto row = stored(id);
        ASSERT_TRUE(row);
        EXPECT_TRUE(sameRights(row->rights, expected));

        // Modify shows the row's ticks again.
        modify(id);
        // &g == &f compares addresses within flags, so only the control just saved may be ticked
        // when modify opens.
        for (const Flag& g : flags)
            EXPECT_EQ(control(g)->isChecked(), &g == &f);
        EXPECT_EQ(page->Edit_userId->text(), id);
        EXPECT_TRUE(page->Edit_userPass->text().isEmpty()) << "the stored password is never shown";
        // Cancel hides the panel so that the next add starts from closed.
        clickButton(page->but_cancel);
        EXPECT_FALSE(page->pan_usermaneage->isVisible());
    }
}

TEST_F(EmployeeTab, AddStartsWithSalesRightOnlyAndKeepsTheTypedText)
{
    showSheet();
    page->spSkinTabSheet4Show();
    EXPECT_FALSE(page->pan_usermaneage->isVisibleTo(sheet.get()));
    // Typed and ticked in an add that was cancelled.
    clickButton(page->Button_add);
    QTest::keyClicks(page->Edit_userId, QStringLiteral("left"));
    QTest::keyClicks(page->Edit_userName, QStringLiteral("over"));
    QTest::keyClicks(page->Edit_userPass, QStringLiteral("text"));
    // tickCheck clicks each unticked box, so every box on the sheet is ticked before the cancel.
    for (QCheckBox* b : sheet->findChildren<QCheckBox*>()) {
        if (!b->isChecked())
            tickCheck(b);
        ASSERT_TRUE(b->isChecked()) << b->text().toStdString();
    }
    clickButton(page->but_cancel);
    ASSERT_FALSE(page->pan_usermaneage->isVisibleTo(sheet.get()));

    // A new add resets every box to just item 1, the sales right, but keeps the id and password
    // text from the cancelled add.
    clickButton(page->Button_add);
    EXPECT_TRUE(page->pan_usermaneage->isVisibleTo(sheet.get()));
    EXPECT_EQ(page->but_sure->text(), QStringLiteral("增加(F6)"));
    for (QCheckBox* b : sheet->findChildren<QCheckBox*>())
        EXPECT_EQ(b->isChecked(), b == page->Group_UserRightItems[1]) << b->text().toStdString();
    EXPECT_EQ(page->Group_UserRightItems[1]->text(), QStringLiteral("销售出货/退货"));
    EXPECT_EQ(page->Edit_userId->text(), QStringLiteral("left"));
    EXPECT_EQ(page->Edit_userPass->text(), QStringLiteral("text"));
}

TEST_F(EmployeeTab, ClickInModifyModeReloadsThePanelAndChangeNeedsARow)
{
    addUser(QStringLiteral("alice"), QStringLiteral("a1"), QStringLiteral("爱丽丝"), {QStringLiteral("yhright")});
    addUser(QStringLiteral("bob"), QStringLiteral("b1"), QStringLiteral("鲍勃"), {QStringLiteral("kcright")});
    page->spSkinTabSheet4Show();
    // With no row chosen, change only shows its message and the panel stays hidden.
    clickButton(page->Button_change);
    EXPECT_EQ(script->texts(), QStringList{QStringLiteral("请指定您要修改的记录！")});
    EXPECT_FALSE(page->pan_usermaneage->isVisibleTo(sheet.get()));

    // A click on bob's row chooses him.
    clickRow(QStringLiteral("bob"));
    EXPECT_EQ(page->seluserid, QStringLiteral("bob"));
    clickButton(page->Button_change);
    EXPECT_EQ(page->but_sure->text(), QStringLiteral("修改(F6)"));
    EXPECT_EQ(page->Edit_userName->text(), QStringLiteral("鲍勃"));
    EXPECT_TRUE(page->Group_UserRightItems[2]->isChecked());

    // While the panel is in modify mode, a click on another row reloads it with that row's id and
    // rights, so item 2 is cleared and item 5 ticked.
    clickRow(QStringLiteral("alice"));
    EXPECT_EQ(page->seluserid, QStringLiteral("alice"));
    EXPECT_EQ(page->Edit_userId->text(), QStringLiteral("alice"));
    EXPECT_TRUE(page->Group_UserRightItems[5]->isChecked());
    EXPECT_FALSE(page->Group_UserRightItems[2]->isChecked());

    // In add mode a click only chooses the row.
    clickButton(page->Button_add);
    page->Edit_userId->setText(QStringLiteral("typed"));
    clickRow(QStringLiteral("bob"));
    EXPECT_EQ(page->seluserid, QStringLiteral("bob"));
    EXPECT_EQ(page->Edit_userId->text(), QStringLiteral("typed"));
}

TEST_F(EmployeeTab, DeletesTheThreeSelectedRowsThenAsksForARowAgain)
{
    for (int i = 1; i <= 5; ++i)
        addUser(QStringLiteral("u%1").arg(i), QStringLiteral("p"), QStringLiteral("员工%1").arg(i));
    page->spSkinTabSheet4Show();
    // Three rows picked with Ctrl held, as the list's tip says.
    clickRow(QStringLiteral("u2"));
    clickRow(QStringLiteral("u3"), Qt::ControlModifier);
    clickRow(QStringLiteral("u5"), Qt::ControlModifier);

    // With No the five rows stay. The question counts the selection: three rows give 这3条.
    script->answer(forms::Reply::No);
    clickButton(page->Button_dele);
    EXPECT_EQ(script->texts(), QStringList{QStringLiteral("您确定要删除选中的这3条记录吗？！")});
    EXPECT_EQ(script->shown().value(0).kind, forms::DialogKind::YesNo);
    EXPECT_EQ(storedIds().size(), 5);

    script->clear();
    script->answer(forms::Reply::Yes);
    clickButton(page->Button_dele);
    EXPECT_EQ(script->texts(),
              (QStringList{QStringLiteral("您确定要删除选中的这3条记录吗？！"), QStringLiteral("删除成功！")}));
    const QStringList left{QStringLiteral("u1"), QStringLiteral("u4")};
    EXPECT_EQ(storedIds(), left);
    EXPECT_EQ(ids(state->shared.ADOQ), left);
    // A successful delete clears the chosen id, which makes the next delete ask for a row.
    EXPECT_TRUE(page->seluserid.isEmpty());

    // Nothing chosen now: no question, no success without a deletion.
    script->clear();
    script->answer(forms::Reply::Yes);
    clickButton(page->Button_dele);
    EXPECT_EQ(script->texts(), QStringList{QStringLiteral("请指定您要删除的记录！")});
    EXPECT_EQ(storedIds(), left);
}

TEST_F(EmployeeTab, SingleDeleteRemovesTheRowItNamed)
{
    addUser(QStringLiteral("alice"), QStringLiteral("a1"), QStringLiteral("爱丽丝"));
    addUser(QStringLiteral("bob"), QStringLiteral("b1"), QStringLiteral("鲍勃"));
    addUser(QStringLiteral("carol"), QStringLiteral("c1"), QStringLiteral("卡罗尔"));
    page->spSkinTabSheet4Show();
    clickRow(QStringLiteral("bob"));
    script->answer(forms::Reply::Yes);
    clickButton(page->Button_dele);
    // For a single chosen row the question names the id, then the name in parentheses after a
    // space.
    EXPECT_EQ(script->texts(),
              (QStringList{QStringLiteral("您确定要删除用户bob ( 鲍勃)吗！"), QStringLiteral("删除成功！")}));
    EXPECT_EQ(storedIds(), (QStringList{QStringLiteral("alice"), QStringLiteral("carol")}));

    // After the table is emptied and the tab shown again, delete reports the empty table instead
    // of asking.
    Frmdataconn->adoConn.execute(QStringLiteral("delete from userinfo"));
    page->spSkinTabSheet4Show();
    script->clear();
    clickButton(page->Button_dele);
    EXPECT_EQ(script->texts(), QStringList{QStringLiteral("当前用户表中记录为空")});
}

// A file found damaged takes no delete; the message says so and where to turn.
TEST_F(EmployeeTab, AFailedDeleteSaysWhy)
{
    addUser(QStringLiteral("bob"), QStringLiteral("b1"), QStringLiteral("鲍勃"));
    page->spSkinTabSheet4Show();
    // The connection is marked damaged with a SQLite error text. The delete must then fail with a
    // two-line message that points to 数据还原, and bob stays.
    Frmdataconn->adoConn.noteDamage(QStringLiteral("database disk image is malformed"));
    clickRow(QStringLiteral("bob"));
    script->answer(forms::Reply::Yes);
    clickButton(page->Button_dele);
    ASSERT_EQ(script->texts().size(), 2);
    const QStringList lines = script->texts()[1].split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2) << script->texts()[1].toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("数据处理失败！"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("数据库文件已损坏"))) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral("“数据还原”"))) << lines[1].toStdString();
    EXPECT_EQ(storedIds(), QStringList{QStringLiteral("bob")});
}

TEST_F(EmployeeTab, LoginNameWithAQuoteIsSavedSignsInAndIsModifiedAlone)
{
    addUser(QStringLiteral("alice"), QStringLiteral("a1"), QStringLiteral("爱丽丝"), {QStringLiteral("yhright")});
    const QString id = QStringLiteral("o'neil");
    page->spSkinTabSheet4Show();
    clickButton(page->Button_add);
    // Item 1 is ticked by default on add and is cleared here, so rkright alone is saved.
    page->Group_UserRightItems[0]->setChecked(true);
    page->Group_UserRightItems[1]->setChecked(false);
    // The quotes in the id, name and password must be stored and compared as plain text.
    typeFields(id, QStringLiteral("x' or '1'='1"), QStringLiteral("q'p"));
    clickButton(page->but_sure);
    EXPECT_EQ(script->texts(), QStringList{QStringLiteral("数据处理成功！")});
    EXPECT_EQ(storedIds(), (QStringList{QStringLiteral("alice"), id}));

    EXPECT_TRUE(frmjxclogin->CheckSignIn(id, QStringLiteral("q'p")));
    EXPECT_FALSE(frmjxclogin->CheckSignIn(id, QStringLiteral("a1")));
    // Constructing the main window sets Frm_shopmanage, whose context carries the signed-in user's
    // name and rights read from the row.
    new TFrm_shopmanage(id);
    EXPECT_EQ(Frm_shopmanage->context().curusername, QStringLiteral("x' or '1'='1"));
    EXPECT_TRUE(Frm_shopmanage->context().rights.rkright);
    EXPECT_FALSE(Frm_shopmanage->context().rights.ckright || Frm_shopmanage->context().rights.yhright);
    delete Frm_shopmanage;

    // The modify must touch only the o'neil row: alice keeps her name, her password and her single
    // right, yhright.
    modify(id);
    page->Edit_userName->setText(QStringLiteral("奥尼尔"));
    page->Group_UserRightItems[7]->setChecked(true);
    script->clear();
    clickButton(page->but_sure);
    EXPECT_EQ(script->texts(), QStringList{QStringLiteral("修改成功")});
    EXPECT_EQ(stored(id)->name, QStringLiteral("奥尼尔"));
    EXPECT_TRUE(stored(id)->rights.statright);
    const auto alice = stored(QStringLiteral("alice"));
    EXPECT_EQ(alice->name, QStringLiteral("爱丽丝"));
    EXPECT_TRUE(os::verifyPassword(QStringLiteral("a1"), alice->pass));
    EXPECT_FALSE(alice->rights.statright || alice->rights.rkright);
    EXPECT_TRUE(alice->rights.yhright);
}

TEST_F(EmployeeTab, ModifyOfAUserDeletedMeanwhileFails)
{
    addUser(QStringLiteral("bob"), QStringLiteral("b1"), QStringLiteral("鲍勃"));
    page->spSkinTabSheet4Show();
    modify(QStringLiteral("bob"));
    // The row disappears between opening the panel and saving. The save then reports that the user
    // no longer exists and hides the panel, while the fields keep their text.
    Frmdataconn->adoConn.execute(QStringLiteral("delete from userinfo"));
    page->Edit_userName->setText(QStringLiteral("新名"));
    clickButton(page->but_sure);
    EXPECT_EQ(script->texts(), QStringList{QStringLiteral("数据处理失败！\n要修改的用户已不存在")});
    EXPECT_TRUE(storedIds().isEmpty());
    EXPECT_FALSE(page->pan_usermaneage->isVisibleTo(sheet.get()));
    EXPECT_EQ(page->Edit_userName->text(), QStringLiteral("新名")) << "the fields keep their text";
}

TEST_F(EmployeeTab, FunctionKeysFromTheGridButtonsAndPanel)
{
    addUser(QStringLiteral("alice"), QStringLiteral("a1"), QStringLiteral("爱丽丝"));
    page->spSkinTabSheet4Show();
    const QString ask = QStringLiteral("您确定要删除用户alice ( 爱丽丝)吗！");
    struct KeyCase {
        const char* from;
        Qt::Key key;
        bool chosen;         // a row has been clicked first
        const char* caption; // but_sure's caption afterwards, nullptr: panel hidden
        QString message;     // empty: none
    };
    // F2 opens add and F3 opens modify (only once a row is chosen); F4 asks to delete. Each works
    // from the grid and from the other buttons. F6 and Esc on the grid with the panel hidden do
    // nothing.
    const KeyCase cases[] = {
        {"DBGridEh4", Qt::Key_F2, false, "增加(F6)", {}},
        {"Button_dele", Qt::Key_F2, false, "增加(F6)", {}},
        {"DBGridEh4", Qt::Key_F3, false, nullptr, QStringLiteral("请指定您要修改的记录！")},
        {"DBGridEh4", Qt::Key_F3, true, "修改(F6)", {}},
        {"Button_add", Qt::Key_F3, true, "修改(F6)", {}},
        {"DBGridEh4", Qt::Key_F4, true, nullptr, ask},
        {"Button_change", Qt::Key_F4, true, nullptr, ask},
        {"DBGridEh4", Qt::Key_F6, true, nullptr, {}},
        {"DBGridEh4", Qt::Key_Escape, true, nullptr, {}},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " " + std::to_string(c.key));
        // Each case starts with the panel hidden, a placeholder caption and the chosen row set
        // directly, so the caption afterwards shows which mode the key opened.
        page->pan_usermaneage->hide();
        page->but_sure->setText(QStringLiteral("x"));
        page->seluserid = c.chosen ? QStringLiteral("alice") : QString();
        script->clear();
        QTest::keyClick(sheet->findChild<QWidget*>(QString::fromLatin1(c.from)), c.key);
        EXPECT_EQ(page->pan_usermaneage->isVisibleTo(sheet.get()), c.caption != nullptr);
        if (c.caption) {
            EXPECT_EQ(page->but_sure->text(), QString::fromUtf8(c.caption));
        }
        EXPECT_EQ(script->texts(), c.message.isEmpty() ? QStringList{} : QStringList{c.message});
    }
    EXPECT_EQ(storedIds(), QStringList{QStringLiteral("alice")}) << "unscripted questions answer No";

    // F6 saves and Esc cancels from every field and box of the panel.
    for (QWidget* w : std::initializer_list<QWidget*>{page->Edit_userId, page->Edit_userName, page->Edit_userPass,
                                                      page->ChectEdit, page->Checkckqtyh, page->CheckHK,
                                                      page->Checkggyh}) {
        SCOPED_TRACE(w->objectName().toStdString());
        clickButton(page->Button_add);
        // With all fields empty, F6's save stops at the first check, which gives the empty-id
        // message.
        typeFields(QString(), QString(), QString());
        script->clear();
        QTest::keyClick(w, Qt::Key_F6);
        EXPECT_EQ(script->texts(), QStringList{QStringLiteral("用户名不能为空！")});
        QTest::keyClick(w, Qt::Key_F2);
        EXPECT_EQ(script->texts().size(), 1) << "F2 is not a key of the panel";
        QTest::keyClick(w, Qt::Key_Escape);
        EXPECT_FALSE(page->pan_usermaneage->isVisibleTo(sheet.get()));
    }
}

TEST_F(EmployeeTab, EnterWalksTheFieldsAndStopsAtThePassword)
{
    showSheet();
    clickButton(page->Button_add);
    EXPECT_EQ(focused(), QStringLiteral("Edit_userId"));
    QTest::keyClick(page->Edit_userId, Qt::Key_Return);
    EXPECT_EQ(focused(), QStringLiteral("Edit_userName"));
    QTest::keyClick(page->Edit_userName, Qt::Key_Enter);
    EXPECT_EQ(focused(), QStringLiteral("Edit_userPass"));
    QTest::keyClick(page->Edit_userPass, Qt::Key_Return);
    // Return and Enter both move on, but the password field is the last one and keeps focus.
    EXPECT_EQ(focused(), QStringLiteral("Edit_userPass"));
    EXPECT_TRUE(script->texts().isEmpty()) << "Enter never saves";
}

TEST_F(EmployeeTab, GridShowsTheRightsUnderOneBandAndTitleClickSortsOnce)
{
    addUser(QStringLiteral("bob"), QStringLiteral("b1"), QStringLiteral("鲍勃"), {QStringLiteral("Zxsjright")});
    addUser(QStringLiteral("alice"), QStringLiteral("a1"), QStringLiteral("爱丽丝"));
    addUser(QStringLiteral("carol"), QStringLiteral("c1"), QStringLiteral("卡罗尔"));
    page->spSkinTabSheet4Show();
    EXPECT_EQ(ids(state->shared.ADOQ), (QStringList{QStringLiteral("bob"), QStringLiteral("alice"), QStringLiteral("carol")}))
        << "the list keeps the order of insertion";

    const auto cols = page->DBGridEh4->columns();
    // 登录名, 员工姓名, eleven rights, four restrictions; no password.
    ASSERT_EQ(cols.size(), 17u);
    for (size_t i = 0; i < cols.size(); ++i) {
        // Columns 2 to 12 are the eleven rights under one band. Every column from 2 on, the four
        // restrictions included, is drawn as a check box.
        EXPECT_EQ(cols[i].band, i >= 2 && i <= 12 ? QStringLiteral("员工享有权限") : QString()) << i;
        EXPECT_EQ(cols[i].checkBox, i >= 2) << i;
        EXPECT_NE(cols[i].field.toLower(), QStringLiteral("userpass"));
    }
    EXPECT_EQ(cols[12].title, QStringLiteral("在线升级"));
    // Row 0 is bob, inserted first. Column 12 is 2 plus item 10, so it shows his Zxsjright.
    const QModelIndex bobUpdate = page->DBGridEh4->model()->index(0, 12);
    EXPECT_EQ(bobUpdate.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

    // The first title click sorts by column 0 ascending, and the second click reverses it.
    clickTitle(page->DBGridEh4, 0);
    EXPECT_EQ(ids(state->shared.ADOQ), (QStringList{QStringLiteral("alice"), QStringLiteral("bob"), QStringLiteral("carol")}));
    clickTitle(page->DBGridEh4, 0);
    EXPECT_EQ(ids(state->shared.ADOQ), (QStringList{QStringLiteral("carol"), QStringLiteral("bob"), QStringLiteral("alice")}));
}

TEST_F(EmployeeTab, ShowClearsTheMainListGridsAndHidesThePanel)
{
    // A grid named DBGridEh1 with a fixed column list stands for a main list grid; showing the tab
    // must return it to automatic columns through the host's onClear hook.
    auto* purchases = new forms::DataGrid(sheet.get());
    purchases->setObjectName(QStringLiteral("DBGridEh1"));
    purchases->setDataset(&state->shared.ADOQ);
    forms::GridColumn only;
    only.field = QStringLiteral("userName");
    purchases->setColumns({only});
    ASSERT_FALSE(purchases->datasetModel()->automaticColumns());
    showSheet();
    clickButton(page->Button_add);
    page->spSkinTabSheet4Show();
    EXPECT_TRUE(purchases->datasetModel()->automaticColumns());
    EXPECT_FALSE(page->pan_usermaneage->isVisible());
    EXPECT_EQ(focused(), QStringLiteral("Button_add"));

    // A sheet disabled meanwhile (no click reaches it) keeps the focus where it is.
    clickButton(page->Button_add);
    sheet->setEnabled(false);
    // Called directly, because clicks cannot reach the disabled sheet.
    page->but_cancelClick();
    EXPECT_FALSE(page->pan_usermaneage->isVisibleTo(sheet.get()));
    EXPECT_NE(focused(), QStringLiteral("Button_add"));
}

// The whole round: the super user adds two employees with different rights on the
// main window's employee page; each signs in and gets exactly those rights.
class EmployeeSignIn : public ShellTest {};

TEST_F(EmployeeSignIn, EmployeesAddedOnThePageSignInWithTheirRights)
{
    login();
    auto* boss = new TFrm_shopmanage(QStringLiteral("超级用户"));
    auto* page = boss->findChild<EmployeePage*>();
    ASSERT_TRUE(page);
    page->passwordIterations = 1000;
    boss->resize(1366, 768);
    boss->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(boss));
    // Activating the tab that is already active does not run the page's show again, so the SQL
    // replaced with select 1 stays. Switching to TabJMDH and back shows the page again.
    boss->ActivatePage(boss->spSkinTabSheet4);
    EXPECT_EQ(boss->lists().ADOQ.sql().simplified(), QStringLiteral("select * from userinfo order by rowid"));
    boss->lists().ADOQ.setSql(QStringLiteral("select 1"));
    boss->ActivatePage(boss->spSkinTabSheet4);
    EXPECT_EQ(boss->lists().ADOQ.sql(), QStringLiteral("select 1")) << "no second show while already active";
    boss->ActivatePage(boss->TabJMDH);
    boss->ActivatePage(boss->spSkinTabSheet4);

    // clerk is saved with only the default tick, item 1, so only ckright is stored.
    clickButton(page->Button_add);
    page->Edit_userId->setText(QStringLiteral("clerk"));
    page->Edit_userName->setText(QStringLiteral("店员"));
    page->Edit_userPass->setText(QStringLiteral("c1"));
    clickButton(page->but_sure);

    clickButton(page->Button_add);
    page->Edit_userId->setText(QStringLiteral("manager"));
    page->Edit_userName->setText(QStringLiteral("店长"));
    page->Edit_userPass->setText(QStringLiteral("m1"));
    // tickCheck clicks, so item 1, ticked by default, is cleared again. manager ends with items 0
    // and 5 and ChectEdit: rkright, yhright and Noeditright.
    tickCheck(page->Group_UserRightItems[0]);
    tickCheck(page->Group_UserRightItems[1]);
    tickCheck(page->Group_UserRightItems[5]);
    tickCheck(page->ChectEdit);
    clickButton(page->but_sure);
    EXPECT_EQ(script->texts(), (QStringList{QStringLiteral("数据处理成功！"), QStringLiteral("数据处理成功！")}));
    delete boss;

    EXPECT_TRUE(frmjxclogin->CheckSignIn(QStringLiteral("clerk"), QStringLiteral("c1")));
    EXPECT_FALSE(frmjxclogin->CheckSignIn(QStringLiteral("clerk"), QStringLiteral("m1")));
    EXPECT_TRUE(frmjxclogin->CheckSignIn(QStringLiteral("manager"), QStringLiteral("m1")));

    UserRights clerk;
    clerk.ckright = true;
    // With ckright only, the first page opened is spSkinTabSheet2; with rkright among the rights,
    // it is spSkinTabSheet1.
    new TFrm_shopmanage(QStringLiteral("clerk"));
    EXPECT_TRUE(sameRights(Frm_shopmanage->context().rights, clerk));
    Frm_shopmanage->OpenFirstPage();
    EXPECT_EQ(Frm_shopmanage->pagecontrol_xz->currentWidget(), Frm_shopmanage->spSkinTabSheet2);
    delete Frm_shopmanage;

    UserRights manager;
    manager.rkright = manager.yhright = manager.Noeditright = true;
    new TFrm_shopmanage(QStringLiteral("manager"));
    EXPECT_TRUE(sameRights(Frm_shopmanage->context().rights, manager));
    Frm_shopmanage->OpenFirstPage();
    EXPECT_EQ(Frm_shopmanage->pagecontrol_xz->currentWidget(), Frm_shopmanage->spSkinTabSheet1);
}

}  // namespace
