#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>

#include "platform/jet/jet.h"
#include "platform/os/inifile.h"
#include "platform/os/password.h"
#include "shell/changepassword.h"
#include "shell_fixture.h"

namespace {

struct SignInCase {
    const char* user;
    const char* pass;
    bool ok;
};

class SignIn : public ShellTest {};

TEST_F(SignIn, ChecksUserRowsSuperUserAndMasterPassword)
{
    login();
    ASSERT_TRUE(frmjxclogin->databaseReady());
    addUser(QStringLiteral("alice"), QStringLiteral("pw1"), QStringLiteral("爱丽丝"));
    addUser(QStringLiteral("o'brien"), QStringLiteral("q'pw"), QStringLiteral("奥"));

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
    for (const auto& c : cases) {
        EXPECT_EQ(frmjxclogin->CheckSignIn(QString::fromUtf8(c.user), QString::fromUtf8(c.pass)), c.ok)
            << c.user << " / " << c.pass;
    }
}

TEST_F(SignIn, MasterPasswordComesFromTheSettings)
{
    login();
    os::IniFile(dir.filePath(QStringLiteral("filename.ini")))
        .writeString(QStringLiteral("Sys"), QStringLiteral("MasterPassword"), QStringLiteral("7788"));
    EXPECT_FALSE(frmjxclogin->CheckSignIn(QStringLiteral("nobody"), QStringLiteral("2619")));
    EXPECT_TRUE(frmjxclogin->CheckSignIn(QStringLiteral("nobody"), QStringLiteral("7788")));
}

TEST_F(SignIn, OlderClearPasswordIsAcceptedOnceThenHashed)
{
    login();
    Frmdataconn->adoConn.execute(
        QStringLiteral("insert into userinfo (userId, userPass, userName) values ('bob','old','鲍勃')"));
    EXPECT_TRUE(frmjxclogin->CheckSignIn(QStringLiteral("bob"), QStringLiteral("old")));
    jet::Dataset q(&Frmdataconn->adoConn);
    q.setSql(QStringLiteral("select userPass from userinfo where userId='bob'"));
    q.open();
    const QString stored = q.fieldByName(QStringLiteral("userPass")).asString();
    EXPECT_TRUE(os::isPasswordHash(stored)) << stored.toStdString();
    EXPECT_TRUE(os::verifyPassword(QStringLiteral("old"), stored));
    EXPECT_TRUE(frmjxclogin->CheckSignIn(QStringLiteral("bob"), QStringLiteral("old")));
    EXPECT_FALSE(frmjxclogin->CheckSignIn(QStringLiteral("bob"), stored));
}

TEST_F(SignIn, UserListStartsWithTheSuperUserAndEnterSignsIn)
{
    login();
    addUser(QStringLiteral("zed"), QStringLiteral("1"), QStringLiteral("泽"));
    addUser(QStringLiteral("amy"), QStringLiteral("1"), QStringLiteral("艾米"));
    frmjxclogin->FormClose();
    delete frmjxclogin;
    FreeDataModule();

    login();
    QComboBox* users = frmjxclogin->Com_user;
    ASSERT_EQ(users->count(), 3);
    EXPECT_EQ(users->itemText(0), QStringLiteral("超级用户"));
    EXPECT_EQ(users->itemText(1), QStringLiteral("zed"));
    EXPECT_EQ(users->itemText(2), QStringLiteral("amy"));
    EXPECT_EQ(users->currentIndex(), 0);

    QTest::keyClick(frmjxclogin->Edit_Password, Qt::Key_Return);
    ASSERT_NE(Frm_shopmanage, nullptr);
    EXPECT_EQ(Frm_shopmanage->context().curusername, QStringLiteral("超级用户"));
    EXPECT_FALSE(frmjxclogin->isVisible());
}

TEST_F(SignIn, FailedAttemptThenAnotherUserGetsTheSecondUsersRights)
{
    login();
    addUser(QStringLiteral("alice"), QStringLiteral("pw1"), QStringLiteral("爱丽丝"), {QStringLiteral("rkright")});
    addUser(QStringLiteral("carl"), QStringLiteral("pw2"), QStringLiteral("卡尔"), {QStringLiteral("ckright")});
    frmjxclogin->Com_user->setEditText(QStringLiteral("alice"));
    frmjxclogin->Edit_Password->setText(QStringLiteral("bad"));
    frmjxclogin->Butto_inClick();
    EXPECT_EQ(Frm_shopmanage, nullptr);
    EXPECT_EQ(script->texts().value(0), QStringLiteral("用户名或密码不正确!请核实后再输入"));

    frmjxclogin->Com_user->setEditText(QStringLiteral("carl"));
    frmjxclogin->Edit_Password->setText(QStringLiteral("pw2"));
    frmjxclogin->Butto_inClick();
    ASSERT_NE(Frm_shopmanage, nullptr);
    const ShopContext& s = Frm_shopmanage->context();
    EXPECT_EQ(s.curuserid, QStringLiteral("carl"));
    EXPECT_EQ(s.curusername, QStringLiteral("卡尔"));
    EXPECT_TRUE(s.rights.ckright);
    EXPECT_FALSE(s.rights.rkright);
}

TEST_F(SignIn, NobodySignsInWhileTheDatabaseCannotBeOpened)
{
    QFile f(dir.filePath(QStringLiteral("dbOffice.db")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, '\x5a'));
    f.close();

    login();
    EXPECT_FALSE(frmjxclogin->databaseReady());
    EXPECT_EQ(script->texts().value(0), QStringLiteral("数据库打开出错!"));
    script->clear();
    frmjxclogin->Edit_Password->setText(QStringLiteral("2619"));
    frmjxclogin->Butto_inClick();
    EXPECT_EQ(Frm_shopmanage, nullptr);
    EXPECT_EQ(script->texts(), QStringList{QStringLiteral("数据库打开出错!")});
}

TEST_F(SignIn, ChangedSuperUserPasswordIsStoredAsAHash)
{
    login();
    TFrm_changepassword dlg;
    dlg.Edit_oldPassword->setText(QStringLiteral("wrong"));
    dlg.Edit_newPassword->setText(QStringLiteral("s3cret"));
    dlg.But_okClick();
    EXPECT_TRUE(ReadSuperUserPassword().isEmpty());

    dlg.Edit_oldPassword->setText(QString());
    dlg.But_okClick();
    EXPECT_TRUE(os::isPasswordHash(ReadSuperUserPassword())) << ReadSuperUserPassword().toStdString();
    EXPECT_TRUE(os::verifyPassword(QStringLiteral("s3cret"), ReadSuperUserPassword()));
    EXPECT_FALSE(frmjxclogin->CheckSignIn(QStringLiteral("超级用户"), QString()));
    EXPECT_TRUE(frmjxclogin->CheckSignIn(QStringLiteral("超级用户"), QStringLiteral("s3cret")));
}

TEST_F(SignIn, EscapeInTheUserBoxClosesAndLeavesTheMarker)
{
    login();
    QTest::keyClick(frmjxclogin->Com_user, Qt::Key_Escape);
    QFile f(dir.filePath(QStringLiteral("dbOffice.db")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.read(16), QByteArray("Gccwbhynhveg&nrl"));
}

}  // namespace
