/*
 * Drives the shop's sign-in window through CheckSignIn, its keys and its buttons, and tests the
 * super user's password change. Each test sits on the ShellTest fixture, which points the program
 * folder and the registry file at a temporary directory; login() then builds the window, which
 * prepares the database, and TearDown deletes the shop and sign-in windows and frees the data
 * module. Dialogs are recorded by the fixture's script, so the tests compare the texts it holds. A
 * test that restarts the program closes and deletes the window and calls FreeDataModule before
 * login() again, because login() builds a window only when none exists.
 */
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QStringDecoder>
#include <QTest>

#include <functional>

#include <sys/stat.h>

#include "platform/jet/jet.h"
#include "platform/os/inifile.h"
#include "platform/os/password.h"
#include "platform/os/registry.h"
#include "shell/changepassword.h"
#include "nav_fixture.h"
#include "tests/common/controls.h"
#include "tests/common/filesizelimit.h"

namespace {

// One sign-in attempt: user and password as UTF-8 text, and whether CheckSignIn must accept them.
struct SignInCase {
    const char* user;
    const char* pass;
    bool ok;
};

// Adds only showLogin: the window, the shop window and the data module are reached through the
// program-wide pointers frmjxclogin, Frm_shopmanage and Frmdataconn.
class SignIn : public ShellTest {
protected:
    // The sign-in window shown and active, as the program starts it.
    Tfrmjxclogin* showLogin()
    {
        // login() reuses a window that already exists, so a test that called login() first shows
        // that same window with its database already prepared.
        login()->show();
        frmjxclogin->activateWindow();
        // Waits until the window is active so later key presses and focus checks reach it; EXPECT
        // records a failure without stopping the test.
        EXPECT_TRUE(QTest::qWaitForWindowActive(frmjxclogin));
        return frmjxclogin;
    }
};

TEST_F(SignIn, ChecksUserRowsSuperUserAndMasterPassword)
{
    login();
    // The rows below can only be inserted once the window has prepared the database.
    ASSERT_TRUE(frmjxclogin->databaseReady());
    addUser(QStringLiteral("alice"), QStringLiteral("pw1"), QStringLiteral("爱丽丝"));
    // An id and a password that contain a single quote make the quote cases below meaningful: each
    // must sign in only with its own password.
    addUser(QStringLiteral("o'brien"), QStringLiteral("q'pw"), QStringLiteral("奥"));

    // Spaces around both fields are trimmed, the user id matches regardless of case but the
    // password does not, the super user's empty password works while none is stored, 2619 lets any
    // name in because filename.ini has no master key yet, and the two injected-text rows must be
    // refused.
    const SignInCase cases[] = {
        {"超级用户", "", true},
        {" 超级用户 ", "  ", true},
        {"超级用户", "x", false},
        {"超级用户", "2619", true},
        {"nobody", "2619", true},
        {"nobody", "", false},
        {"alice", "pw1", true},
        {" alice ", " pw1 ", true},
        {"ALICE", "pw1", true},
        {"alice", "PW1", false},
        {"alice", "", false},
        {"o'brien", "q'pw", true},
        {"o'brien", "pw1", false},
        {"x' or '1'='1", "' or '1'='1", false},
        {"alice", "' or '1'='1", false},
    };
    // Streaming the user and password names the failing row.
    for (const auto& c : cases) {
        EXPECT_EQ(frmjxclogin->CheckSignIn(QString::fromUtf8(c.user), QString::fromUtf8(c.pass)), c.ok)
            << c.user << " / " << c.pass;
    }
}

TEST_F(SignIn, MasterPasswordComesFromTheSettings)
{
    login();
    // Written after the window opened, yet it takes effect at once, so the master password is read
    // at sign-in time and not only at start.
    os::IniFile(dir.filePath(QStringLiteral("filename.ini")))
        .writeString(QStringLiteral("Sys"), QStringLiteral("MasterPassword"), QStringLiteral("7788"));
    // Once a master password is set, the default 2619 stops working.
    EXPECT_FALSE(frmjxclogin->CheckSignIn(QStringLiteral("nobody"), QStringLiteral("2619")));
    EXPECT_TRUE(frmjxclogin->CheckSignIn(QStringLiteral("nobody"), QStringLiteral("7788")));
}

TEST_F(SignIn, OlderClearPasswordIsAcceptedOnceThenHashed)
{
    login();
    // Raw SQL leaves a clear password in the row; addUser would have stored a hash.
    Frmdataconn->adoConn.execute(
        QStringLiteral("insert into userinfo (userId, userPass, userName) values ('bob','old','鲍勃')"));
    // A clear stored password still matches and, on success, is replaced in the row.
    EXPECT_TRUE(frmjxclogin->CheckSignIn(QStringLiteral("bob"), QStringLiteral("old")));
    jet::Dataset q(&Frmdataconn->adoConn);
    q.setSql(QStringLiteral("select userPass from userinfo where userId='bob'"));
    q.open();
    const QString stored = q.fieldByName(QStringLiteral("userPass")).asString();
    // isPasswordHash tells the rewritten value apart from clear text.
    EXPECT_TRUE(os::isPasswordHash(stored)) << stored.toStdString();
    EXPECT_TRUE(os::verifyPassword(QStringLiteral("old"), stored));
    // The same password keeps working against the new hash.
    EXPECT_TRUE(frmjxclogin->CheckSignIn(QStringLiteral("bob"), QStringLiteral("old")));
    // Typing the stored hash itself is refused, so a hash is never compared as if it were clear
    // text.
    EXPECT_FALSE(frmjxclogin->CheckSignIn(QStringLiteral("bob"), stored));
}

TEST_F(SignIn, UserListStartsWithTheSuperUserAndEnterSignsIn)
{
    login();
    addUser(QStringLiteral("zed"), QStringLiteral("1"), QStringLiteral("泽"));
    addUser(QStringLiteral("amy"), QStringLiteral("1"), QStringLiteral("艾米"));
    // Closing, deleting and freeing the data module, then calling login() again, makes the new
    // window fill its list from the rows just added.
    frmjxclogin->FormClose();
    delete frmjxclogin;
    FreeDataModule();

    login();
    QComboBox* users = frmjxclogin->Com_user;
    // The super user comes first, then the user rows in the order they were added, not sorted by
    // id.
    ASSERT_EQ(users->count(), 3);
    EXPECT_EQ(users->itemText(0), QStringLiteral("超级用户"));
    EXPECT_EQ(users->itemText(1), QStringLiteral("zed"));
    EXPECT_EQ(users->itemText(2), QStringLiteral("amy"));
    // The super user is preselected; with no stored password an empty password box is enough.
    EXPECT_EQ(users->currentIndex(), 0);

    // Return in the password box tries the sign-in and opens the shop window.
    QTest::keyClick(frmjxclogin->Edit_Password, Qt::Key_Return);
    ASSERT_NE(Frm_shopmanage, nullptr);
    EXPECT_EQ(Frm_shopmanage->context().curusername, QStringLiteral("超级用户"));
    // A successful sign-in hides the window; TearDown still deletes it.
    EXPECT_FALSE(frmjxclogin->isVisible());
}

TEST_F(SignIn, FailedAttemptThenAnotherUserGetsTheSecondUsersRights)
{
    login();
    // Each user gets only the right column named for it, set to -1.
    addUser(QStringLiteral("alice"), QStringLiteral("pw1"), QStringLiteral("爱丽丝"), {QStringLiteral("rkright")});
    addUser(QStringLiteral("carl"), QStringLiteral("pw2"), QStringLiteral("卡尔"), {QStringLiteral("ckright")});
    showLogin();
    // Enter in the user box tries the sign-in as 确定 does.
    frmjxclogin->Com_user->setEditText(QStringLiteral("alice"));
    frmjxclogin->Edit_Password->setText(QStringLiteral("bad"));
    pressKey(frmjxclogin->Com_user, Qt::Key_Return);
    // A refused attempt shows one message and builds no shop window.
    EXPECT_EQ(Frm_shopmanage, nullptr);
    EXPECT_EQ(script->texts(), QStringList{QStringLiteral("用户名或密码不正确!请核实后再输入")});

    frmjxclogin->Com_user->setEditText(QStringLiteral("carl"));
    frmjxclogin->Edit_Password->setText(QStringLiteral("pw2"));
    // The second attempt follows a failed one in the same window.
    clickButton(frmjxclogin->Button_in);
    ASSERT_NE(Frm_shopmanage, nullptr);
    const ShopContext& s = Frm_shopmanage->context();
    EXPECT_EQ(s.curuserid, QStringLiteral("carl"));
    EXPECT_EQ(s.curusername, QStringLiteral("卡尔"));
    // The context must come from the user who signed in last: that user's right is on and the
    // failed user's right is off.
    EXPECT_TRUE(s.rights.ckright);
    EXPECT_FALSE(s.rights.rkright);
    EXPECT_FALSE(frmjxclogin->isVisible());
}

// The user is chosen already: the window opens with the caret in the password.
TEST_F(SignIn, OpensWithTheCaretInThePassword)
{
    showLogin();
    // focusWidget returns null when nothing has focus; that case compares as an empty name and
    // fails.
    const QWidget* caret = QApplication::focusWidget();
    EXPECT_EQ(caret ? caret->objectName().toStdString() : std::string(), "Edit_Password");
}

// Enter of either kind in the user box or the password box tries the sign-in
// as 确定 does.
TEST_F(SignIn, EnterInEitherBoxTriesTheSignIn)
{
    // Keypad Enter is a separate key code carrying the keypad modifier, so each box is tried with
    // both kinds.
    const struct {
        const char* name;
        bool passwordBox;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } cases[] = {
        {"Return in the user box", false, Qt::Key_Return, {}},
        {"keypad Enter in the user box", false, Qt::Key_Enter, Qt::KeypadModifier},
        {"Return in the password box", true, Qt::Key_Return, {}},
        {"keypad Enter in the password box", true, Qt::Key_Enter, Qt::KeypadModifier},
    };
    // One window serves every case, since a refusal leaves it open.
    showLogin();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each pass sets a wrong password and clears the recorded dialogs, so each case must yield
        // exactly its own refusal.
        frmjxclogin->Edit_Password->setText(QStringLiteral("bad"));
        script->clear();
        pressKey(c.passwordBox ? static_cast<QWidget*>(frmjxclogin->Edit_Password) : frmjxclogin->Com_user, c.key,
                 c.modifiers);
        EXPECT_EQ(script->texts(), QStringList{QStringLiteral("用户名或密码不正确!请核实后再输入")});
        // No case may open the shop window.
        EXPECT_EQ(Frm_shopmanage, nullptr);
    }
}

// A file that is not the shop's is refused with the reason after "数据库打开出错!",
// nobody signs in, and closing the window leaves it byte for byte.
TEST_F(SignIn, NobodySignsInWhileTheDatabaseCannotBeOpened)
{
    // The file the program opens from its folder, and a copy of it taken before the window opens.
    const QString db = dir.filePath(QStringLiteral("dbOffice.db"));
    const QString asFound = dir.filePath(QStringLiteral("as-found"));
    // Filled with the file path and an optional reason in parentheses; the first case has no
    // reason, so its second argument is empty.
    const QString refused = QStringLiteral("数据库打开出错!\n“%1”不是本程序的数据库文件%2，程序没有改动它。");
    const struct {
        const char* name;
        std::function<void()> build;
        QString message;
    } cases[] = {
        {"bytes of no database",
         [&] {
             QFile f(db);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             // A file of 4096 identical bytes with no database structure at all.
             f.write(QByteArray(4096, '\x5a'));
         },
         refused.arg(db, QString())},
        {"another program's database",
         [&] {
             // A real database made with the program's own connection class, holding one foreign
             // table and none of the three the shop needs, so the message lists all three.
             jet::Connection c;
             c.setDatabaseName(db);
             c.open(true);
             c.execute(QStringLiteral("create table notes(t TEXT)"));
             c.execute(QStringLiteral("insert into notes values ('theirs')"));
         },
         refused.arg(db, QStringLiteral("（缺少表：userinfo、ypck、ypRk）"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is rebuilt for each case and copied aside so cmp can later compare it with what
        // opening, refusing and closing left behind.
        QFile::remove(db);
        c.build();
        QFile::remove(asFound);
        ASSERT_TRUE(QFile::copy(db, asFound));

        // Clearing first makes the check below see only the messages raised while the window
        // opened.
        script->clear();
        login();
        // Opening reports the refusal once, captioned 提示, and leaves the database not ready.
        EXPECT_FALSE(frmjxclogin->databaseReady());
        EXPECT_EQ(script->texts(), QStringList{c.message});
        EXPECT_EQ(script->shown().value(0).caption, QStringLiteral("提示"));
        script->clear();
        showLogin();
        // Even the default master password is refused while the database is unusable, and only the
        // short message appears.
        frmjxclogin->Edit_Password->setText(QStringLiteral("2619"));
        clickButton(frmjxclogin->Button_in);
        EXPECT_EQ(Frm_shopmanage, nullptr);
        EXPECT_EQ(script->texts(), QStringList{QStringLiteral("数据库打开出错!")});

        // Esc closes the window; deleting it and freeing the data module lets the next case build
        // a fresh one.
        QTest::keyClick(frmjxclogin->Edit_Password, Qt::Key_Escape);
        delete frmjxclogin;
        FreeDataModule();
        // cmp exits with 0 only when both files are identical.
        EXPECT_EQ(QProcess::execute(QStringLiteral("cmp"), {db, asFound}), 0);
        // No temp.db may be left in the program folder.
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("temp.db"))));
    }
}

// A clear master password written into filename.ini is replaced by its salted
// hash at the next start; an empty value (off) and an absent key (2619) stay.
TEST_F(SignIn, AClearMasterPasswordIsHashedAtTheNextStart)
{
    const QString ini = dir.filePath(QStringLiteral("filename.ini"));
    // Plays a restart: FormClose only when a window exists, the data module always freed, then
    // login() builds a new window, which is when filename.ini is read and rewritten.
    const auto restart = [&] {
        if (frmjxclogin) {
            frmjxclogin->FormClose();
            delete frmjxclogin;
        }
        FreeDataModule();
        login();
    };
    // Yields an empty string when the file cannot be opened.
    const auto fileText = [&] {
        QFile f(ini);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };

    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The value is padded with spaces and sits among a comment and another key, so the check
        // below shows the value is trimmed before hashing and the other lines stay as written.
        f.write("; the owner's note\n[Sys]\ntop1=本店\nMasterPassword= Owner 7788 \n");
    }
    restart();
    // Captured once so the second restart can be compared byte for byte.
    const QString text = fileText();
    EXPECT_FALSE(text.contains(QStringLiteral("7788"))) << text.toStdString();
    // The stored hash starts with its scheme name followed by a dollar sign.
    EXPECT_TRUE(text.startsWith(QStringLiteral("; the owner's note\n[Sys]\ntop1=本店\nMasterPassword=pbkdf2-sha256$")))
        << text.toStdString();
    const QString stored = os::IniFile(ini).readString(QStringLiteral("Sys"), QStringLiteral("MasterPassword"));
    // Verifies against the trimmed value, with its inner space kept.
    EXPECT_TRUE(os::verifyPassword(QStringLiteral("Owner 7788"), stored));
    // Padding is trimmed at sign-in as well, case counts, 2619 no longer works, and the stored
    // hash typed as a password is refused.
    const SignInCase cases[] = {
        {"nobody", "Owner 7788", true}, {"nobody", " Owner 7788 ", true}, {"超级用户", "Owner 7788", true},
        {"nobody", "owner 7788", false}, {"nobody", "2619", false},       {"nobody", stored.toUtf8().constData(), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(frmjxclogin->CheckSignIn(QString::fromUtf8(c.user), QString::fromUtf8(c.pass)), c.ok)
            << c.user << " / " << c.pass;
    }
    // Hashed once: the next start leaves it.
    restart();
    // A value that is already a hash is left alone, so the file is unchanged after the second
    // start.
    EXPECT_EQ(fileText(), text);

    // Off stays off; without the key the default stays, and nothing is written.
    os::IniFile(ini).writeString(QStringLiteral("Sys"), QStringLiteral("MasterPassword"), QString());
    restart();
    // The empty value is kept as written and 2619 is refused: empty means switched off.
    EXPECT_TRUE(fileText().contains(QStringLiteral("\nMasterPassword=\n")));
    EXPECT_FALSE(frmjxclogin->CheckSignIn(QStringLiteral("nobody"), QStringLiteral("2619")));
    // With the key gone, the next start writes nothing and the default applies again.
    os::IniFile(ini).deleteKey(QStringLiteral("Sys"), QStringLiteral("MasterPassword"));
    const QString withoutKey = fileText();
    // Compared with the text taken before the restart, so any write at start would show.
    restart();
    EXPECT_EQ(fileText(), withoutKey);
    EXPECT_TRUE(frmjxclogin->CheckSignIn(QStringLiteral("nobody"), QStringLiteral("2619")));
}

// A settings file written in GBK by a Chinese Windows editor: the start hashes
// the master password as the owner wrote it, keeps every other text readable and
// the file's mode, and the password signs in through the window.
TEST_F(SignIn, AGbkMasterPasswordSignsInAfterTheStartRewritesTheFile)
{
    const QString ini = dir.filePath(QStringLiteral("filename.ini"));
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // "; 本店设置", "Title=东方小店", "MasterPassword=口令2619", "[dx]", "Edt_EntName=东方商贸有限公司" in GBK.
        f.write("; \xb1\xbe\xb5\xea\xc9\xe8\xd6\xc3\r\n[Sys]\r\nTitle=\xb6\xab\xb7\xbd\xd0\xa1\xb5\xea\r\n"
                "MasterPassword=\xbf\xda\xc1\xee" "2619\r\n\r\n[dx]\r\n"
                "Edt_EntName=\xb6\xab\xb7\xbd\xc9\xcc\xc3\xb3\xd3\xd0\xcf\xde\xb9\xab\xcb\xbe\r\n");
    }
    // The mode is set before the start so the check below shows the rewrite keeps it.
    ASSERT_EQ(::chmod(QFile::encodeName(ini).constData(), 0640), 0);

    showLogin();
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A strict UTF-8 decode with hasError proves the whole file was rewritten as UTF-8, not left
    // partly in GBK.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(f.readAll());
    EXPECT_FALSE(utf8.hasError());
    // The CRLF endings are kept, including the last one.
    ASSERT_TRUE(text.endsWith(QStringLiteral("\r\n"))) << text.toStdString();
    // After dropping the final CRLF, the split must give the seven lines, the blank one included.
    const QStringList lines = text.chopped(2).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 7) << text.toStdString();
    EXPECT_EQ(lines.mid(0, 3), (QStringList{QStringLiteral("; 本店设置"), QStringLiteral("[Sys]"),
                                            QStringLiteral("Title=东方小店")}));
    // Only the master password line changes, to a hash.
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("MasterPassword=pbkdf2-sha256$"))) << lines[3].toStdString();
    EXPECT_EQ(lines.mid(4), (QStringList{QString(), QStringLiteral("[dx]"),
                                         QStringLiteral("Edt_EntName=东方商贸有限公司")}));
    // Only the permission bits are compared, not the file type bits.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(ini).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    frmjxclogin->Com_user->setEditText(QStringLiteral("nobody"));
    // Typing the Chinese text checks that the hash was made from the decoded characters, not from
    // the raw GBK bytes.
    typeText(frmjxclogin->Edit_Password, QStringLiteral("口令2619"));
    clickButton(frmjxclogin->Button_in);
    // No dialog at all: neither a refusal nor an error came up.
    EXPECT_TRUE(script->texts().isEmpty()) << script->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_NE(Frm_shopmanage, nullptr);
}

TEST_F(SignIn, ChangedSuperUserPasswordIsStoredAsAHash)
{
    login();
    TFrm_changepassword dlg;
    dlg.show();
    // A wrong old password shows a message, stores nothing and leaves the dialog open.
    dlg.Edit_oldPassword->setText(QStringLiteral("wrong"));
    dlg.Edit_newPassword->setText(QStringLiteral("s3cret"));
    clickButton(dlg.But_ok);
    EXPECT_EQ(script->texts(), QStringList{QStringLiteral("原密码不正确，请重新输入！")});
    EXPECT_TRUE(ReadSuperUserPassword().isEmpty());
    EXPECT_TRUE(dlg.isVisible());

    // Nothing is stored yet, so an empty old password is the right one.
    dlg.Edit_oldPassword->setText(QString());
    clickButton(dlg.But_ok);
    EXPECT_TRUE(os::isPasswordHash(ReadSuperUserPassword())) << ReadSuperUserPassword().toStdString();
    EXPECT_TRUE(os::verifyPassword(QStringLiteral("s3cret"), ReadSuperUserPassword()));
    // Once a password is stored, the empty one stops working.
    EXPECT_FALSE(frmjxclogin->CheckSignIn(QStringLiteral("超级用户"), QString()));
    EXPECT_TRUE(frmjxclogin->CheckSignIn(QStringLiteral("超级用户"), QStringLiteral("s3cret")));
    EXPECT_FALSE(dlg.isVisible());
}

// F9 and the button open the password window; its 取消 changes nothing, its
// 确定 stores the new password.
TEST_F(SignIn, F9AndTheButtonOpenThePasswordChange)
{
    // Each case opens the change window in its own way and then confirms or cancels it.
    struct Case {
        const char* name;
        std::function<void()> open;
        bool confirm;  // 确定 with a new password, else 取消
    };
    const Case cases[] = {
        {"F9 in the password box", [] { pressKey(frmjxclogin->Edit_Password, Qt::Key_F9); }, false},
        {"F9 in the user box", [] { pressKey(frmjxclogin->Com_user, Qt::Key_F9); }, false},
        {"button", [] { clickButton(frmjxclogin->but_changepw); }, true},
    };
    showLogin();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString title;
        {
            // The handler runs on the modal change window, types a new password and presses one
            // button, so 取消 is tested with a password typed and must still store nothing.
            WhenModal m([&](QWidget* w) {
                title = w->windowTitle();
                auto* d = qobject_cast<TFrm_changepassword*>(w);
                ASSERT_NE(d, nullptr);
                d->Edit_newPassword->setText(QStringLiteral("new"));
                // Pressing a button is what lets the modal window close so the open call returns.
                clickButton(c.confirm ? d->But_ok : d->But_cancel);
            });
            // Afterwards the handler must have run and the window must not be left open.
            c.open();
            EXPECT_TRUE(m.ran());
            EXPECT_FALSE(m.leftOpen());
        }
        EXPECT_EQ(title, QStringLiteral("更改超级用户密码"));
        // Both F9 cases cancel, so the stored password stays empty until the button case confirms.
        EXPECT_EQ(ReadSuperUserPassword().isEmpty(), !c.confirm);
    }
    // The confirmed value is stored as a hash that verifies against it.
    EXPECT_TRUE(os::verifyPassword(QStringLiteral("new"), ReadSuperUserPassword()));
}

// Esc in either box and 取消 close the window, and with it the database: the
// file gets its marker back.
TEST_F(SignIn, EscapeOrCancelClosesAndLeavesTheMarker)
{
    struct Case {
        const char* name;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"Esc in the user box", [] { pressKey(frmjxclogin->Com_user, Qt::Key_Escape); }},
        {"Esc in the password box", [] { pressKey(frmjxclogin->Edit_Password, Qt::Key_Escape); }},
        {"取消", [] { clickButton(frmjxclogin->SBCANCEL); }},
    };
    // Each case shows the window again, since the previous one was deleted.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        showLogin();
        c.act();
        EXPECT_FALSE(frmjxclogin->isVisible());
        // Closing the window also closes the database connection.
        EXPECT_FALSE(Frmdataconn->adoConn.connected());
        QFile f(dir.filePath(QStringLiteral("dbOffice.db")));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The file's first 16 bytes must equal this exact text after the close.
        EXPECT_EQ(f.read(16), QByteArray("Gccwbhynhveg&nrl"));
        // Deleted and freed so the next showLogin builds a new window.
        delete frmjxclogin;
        FreeDataModule();
    }
}

// Key and value name used both for the per-account registry store and for the shop's machine.ini.
const QString kSuperKey = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\gxuyill");
const QString kSuperValue = QStringLiteral("SuperUserpass");

// Adds helpers for restarting, changing the password through its dialog, and reading file
// permissions.
class SuperUserPassword : public SignIn {
protected:
    // The same shutdown as TearDown, so a test can start again in another program folder.
    void closeLogin()
    {
        frmjxclogin->FormClose();
        delete frmjxclogin;
        FreeDataModule();
    }
    // Sets the password through the change window's own button.
    void change(const QString& oldPass, const QString& newPass)
    {
        // The dialog is local and goes away when change returns; results are read from the script
        // and through CheckSignIn.
        TFrm_changepassword dlg;
        dlg.Edit_oldPassword->setText(oldPass);
        dlg.Edit_newPassword->setText(newPass);
        dlg.show();
        QTest::mouseClick(dlg.But_ok, Qt::LeftButton);
    }
    // True when group or others may read or write; the owner's bits are not looked at.
    static bool othersMayRead(const QString& path)
    {
        return QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                           QFileDevice::ReadOther | QFileDevice::WriteOther);
    }
};

TEST_F(SuperUserPassword, StaysWithTheShopForOtherAccountsAndCopiedFolders)
{
    login();
    // Nothing is stored yet, so an empty old password is accepted.
    change(QString(), QStringLiteral("s3cret"));
    ASSERT_EQ(script->texts().value(0), QStringLiteral("超级用户密码修改成功！"));

    // The password lives in machine.ini inside the program folder.
    const QString file = dir.filePath(QStringLiteral("machine.ini"));
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_FALSE(othersMayRead(file));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    // The file must not contain the clear password.
    EXPECT_FALSE(text.contains("s3cret")) << text.toStdString();
    EXPECT_FALSE(os::registryValueExists(kSuperKey, kSuperValue));  // nothing in the account's own settings

    // Another OS account: a configuration of its own, the same program folder.
    QTemporaryDir otherHome;
    // A different registry file plays the part of another OS account; the password is still found,
    // so it travels with the shop folder.
    os::setRegistryFile(otherHome.filePath(QStringLiteral("registry.ini")));
    EXPECT_FALSE(frmjxclogin->CheckSignIn(QStringLiteral("超级用户"), QString()));
    EXPECT_TRUE(frmjxclogin->CheckSignIn(QStringLiteral("超级用户"), QStringLiteral("s3cret")));
    closeLogin();

    // A copy of the whole program folder, started by that other account.
    QTemporaryDir copy;
    // Hidden files are copied too, so machine.ini and the database both reach the copy.
    for (const QFileInfo& fi : QDir(dir.path()).entryInfoList(QDir::Files | QDir::Hidden))
        ASSERT_TRUE(QFile::copy(fi.filePath(), copy.filePath(fi.fileName()))) << fi.fileName().toStdString();
    // From here the program works in the copy.
    os::setProgramFolder(copy.path());
    login();
    ASSERT_TRUE(frmjxclogin->databaseReady());
    EXPECT_FALSE(frmjxclogin->CheckSignIn(QStringLiteral("超级用户"), QString()));
    EXPECT_TRUE(frmjxclogin->CheckSignIn(QStringLiteral("超级用户"), QStringLiteral("s3cret")));
    // Changing it there changes the copy only, and keeps the file private.
    change(QStringLiteral("s3cret"), QStringLiteral("other"));
    EXPECT_FALSE(othersMayRead(copy.filePath(QStringLiteral("machine.ini"))));
    EXPECT_TRUE(frmjxclogin->CheckSignIn(QStringLiteral("超级用户"), QStringLiteral("other")));
    closeLogin();

    // Back in the first folder, the first password still works.
    os::setProgramFolder(dir.path());
    login();
    EXPECT_TRUE(frmjxclogin->CheckSignIn(QStringLiteral("超级用户"), QStringLiteral("s3cret")));
    // Emptied again: a fresh shop's empty password.
    change(QStringLiteral("s3cret"), QString());
    // An empty stored password again lets the empty sign-in through.
    EXPECT_TRUE(frmjxclogin->CheckSignIn(QStringLiteral("超级用户"), QString()));
    EXPECT_FALSE(othersMayRead(file));
}

// A change the disk does not take whole (a size limit stands in for a full
// disk) says why and keeps the earlier password file byte for byte: the old
// password still signs in.
TEST_F(SuperUserPassword, AChangeTheDiskDoesNotTakeSaysWhyAndKeepsTheOldOne)
{
    // A first password is stored so there is an earlier file to keep.
    login();
    change(QString(), QStringLiteral("s3cret"));
    const QString file = dir.filePath(QStringLiteral("machine.ini"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray earlier = f.readAll();
    f.close();
    script->clear();
    {
        // The limit holds only inside this scope, so the reads and checks around it run without
        // it.
        FileSizeLimit limit(64);
        change(QStringLiteral("s3cret"), QStringLiteral("other"));
    }
    // The message names the file with native separators and the reason the write failed.
    EXPECT_EQ(script->texts(), QStringList{QStringLiteral("超级用户密码保存失败：无法写入文件 %1（文件超过了系统允许的大小）")
                                               .arg(QDir::toNativeSeparators(file))});
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The earlier file must be unchanged, byte for byte.
    EXPECT_EQ(f.readAll(), earlier);
    EXPECT_TRUE(frmjxclogin->CheckSignIn(QStringLiteral("超级用户"), QStringLiteral("s3cret")));
}

TEST_F(SuperUserPassword, AFileThisAccountCannotReadIsNoEmptyPassword)
{
    // The shop's file stands there but cannot be read (another owner's file; a
    // folder in its place stands in for that here, since tests may run as root).
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("machine.ini")));
    login();
    // A file that cannot be read is not taken as an empty password.
    EXPECT_FALSE(frmjxclogin->CheckSignIn(QStringLiteral("超级用户"), QString()));
    frmjxclogin->Edit_Password->clear();
    // Enter with an empty password box opens nothing either.
    QTest::keyClick(frmjxclogin->Edit_Password, Qt::Key_Return);
    EXPECT_EQ(Frm_shopmanage, nullptr);
    // And it cannot be overwritten from here: the change says so.
    script->clear();
    // With the stored password unknown, even an empty old password fails, so the change is refused
    // as a wrong old password.
    change(QString(), QStringLiteral("mine"));
    EXPECT_EQ(script->texts().value(0), QStringLiteral("原密码不正确，请重新输入！"));
}

TEST_F(SuperUserPassword, AnAccountsOwnValueMovesToTheShopOnFirstStart)
{
    struct Case {
        const char* name;
        QString accountValue;  // as an earlier version left it
        QString shopValue;     // already in the shop's file; empty: no file
        QString signsIn;       // the password that works afterwards
    };
    // A clear value is hashed on the move; a hash is moved as it is; an empty value keeps the
    // empty password; a value already in machine.ini takes precedence over the account's.
    const Case cases[] = {
        {"clear text", QStringLiteral("old"), QString(), QStringLiteral("old")},
        {"hash", os::hashPassword(QStringLiteral("hx"), 1000), QString(), QStringLiteral("hx")},
        {"empty value", QString(), QString(), QString()},
        {"shop wins", QStringLiteral("stale"), os::hashPassword(QStringLiteral("shop"), 1000),
         QStringLiteral("shop")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts without machine.ini, and writes one only when a shop value is given.
        QFile::remove(dir.filePath(QStringLiteral("machine.ini")));
        if (!c.shopValue.isEmpty()) {
            ASSERT_TRUE(os::writeMachineString(kSuperKey, kSuperValue, c.shopValue));
        }
        // The account's value is always seeded, even an empty one.
        ASSERT_TRUE(os::writeRegistryString(kSuperKey, kSuperValue, c.accountValue));

        login();
        // The account's value is removed in every case, including when the shop's file wins.
        EXPECT_FALSE(os::registryValueExists(kSuperKey, kSuperValue));
        EXPECT_TRUE(frmjxclogin->CheckSignIn(QStringLiteral("超级用户"), c.signsIn));
        // With a non-empty password, the empty one and the account's stale value are refused, the
        // stored value is a hash, and the file stays private.
        if (!c.signsIn.isEmpty()) {
            EXPECT_FALSE(frmjxclogin->CheckSignIn(QStringLiteral("超级用户"), QString()));
            EXPECT_FALSE(frmjxclogin->CheckSignIn(QStringLiteral("超级用户"), QStringLiteral("stale")));
            EXPECT_TRUE(os::isPasswordHash(ReadSuperUserPassword())) << ReadSuperUserPassword().toStdString();
            EXPECT_FALSE(othersMayRead(dir.filePath(QStringLiteral("machine.ini"))));
        }
        closeLogin();
    }
}

TEST_F(SignIn, AnEmptyMasterPasswordTurnsItOffAndNeverLetsAnEmptyPasswordIn)
{
    login();
    addUser(QStringLiteral("alice"), QStringLiteral("pw1"), QStringLiteral("爱丽丝"));
    // A super user password is stored so that the empty super user row below tests the master
    // setting, not an empty stored password.
    ASSERT_TRUE(StoreSuperUserPassword(QStringLiteral("boss")));
    os::IniFile ini(dir.filePath(QStringLiteral("filename.ini")));
    // An empty and an all-space setting must both switch the master password off.
    for (const QString& setting : {QString(), QStringLiteral("   ")}) {
        SCOPED_TRACE(setting.size());
        ini.writeString(QStringLiteral("Sys"), QStringLiteral("MasterPassword"), setting);
        // Neither empty passwords nor 2619 get in; each account's own password still works.
        const SignInCase cases[] = {
            {"nobody", "", false},     {"nobody", "   ", false}, {"nobody", "2619", false},
            {"alice", "", false},      {"超级用户", "", false},  {"超级用户", "2619", false},
            {"alice", "pw1", true},    {"超级用户", "boss", true},
        };
        for (const auto& c : cases) {
            EXPECT_EQ(frmjxclogin->CheckSignIn(QString::fromUtf8(c.user), QString::fromUtf8(c.pass)), c.ok)
                << c.user << " / " << c.pass;
        }
        // Through the window: Enter on an empty password box opens nothing.
        frmjxclogin->Com_user->setEditText(QStringLiteral("nobody"));
        // An empty box with Enter must not open the shop window whatever the setting.
        frmjxclogin->Edit_Password->clear();
        QTest::keyClick(frmjxclogin->Edit_Password, Qt::Key_Return);
        EXPECT_EQ(Frm_shopmanage, nullptr);
    }
}

}  // namespace
