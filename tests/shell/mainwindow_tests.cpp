/*
 * Tests the shop main window: the first page it opens for each set of rights, the rights a sign-in
 * through the login window yields, the status line built by its timer, news items fetched from the
 * configured page and rotated, GetBetweenStr's cutting of text, and what closing or constructing
 * the window leaves on disk. Each fixture test runs login() and then creates a TFrm_shopmanage,
 * which the tests reach through the global Frm_shopmanage. A test that signs in again deletes the
 * previous window first. The window's clock and news fetcher are replaced with lambdas, so the
 * status text and the news are fixed.
 */
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include "platform/os/inifile.h"
#include "shell_fixture.h"
#include "tests/common/controls.h"

namespace {

class MainWindow : public ShellTest {
protected:
    // The constructor's result is discarded and the global is returned, so the test relies on the
    // constructor registering itself as Frm_shopmanage. The clock is pinned afterwards, so every
    // tick stamps the same instant into the status line.
    TFrm_shopmanage* signIn(const QString& user)
    {
        new TFrm_shopmanage(user);
        Frm_shopmanage->clock = [] { return QDateTime(QDate(2026, 3, 5), QTime(9, 7, 3)); };
        return Frm_shopmanage;
    }
    // Pages are compared by object name, so a failure prints which page is shown instead of a
    // pointer.
    QString currentPage() const { return Frm_shopmanage->pagecontrol_xz->currentWidget()->objectName(); }
};

TEST_F(MainWindow, FirstPageFollowsTheRights)
{
    struct Case {
        QStringList rights;
        const char* page;
    };
    // Each row gives an employee's rights and the page the window must open with, which checks
    // precedence. For example, khglright alone opens spSkinTabSheet7, but adding yhright opens
    // spSkinTabSheet4. ckright alone opens spSkinTabSheet2, while ckright with rkright opens
    // spSkinTabSheet1. With no rights, the navigation page TabJMDH stays.
    const Case cases[] = {
        {{QStringLiteral("ckright")}, "spSkinTabSheet2"},
        {{QStringLiteral("khglright")}, "spSkinTabSheet7"},
        {{QStringLiteral("khglright"), QStringLiteral("yhright")}, "spSkinTabSheet4"},
        {{QStringLiteral("statright"), QStringLiteral("SZright")}, "spSkinTabSheet8"},
        {{QStringLiteral("splrright")}, "spSkinTabSheet3"},
        {{QStringLiteral("ckright"), QStringLiteral("rkright")}, "spSkinTabSheet1"},
        {{}, "TabJMDH"},
    };
    login();
    int n = 0;
    for (const auto& c : cases) {
        // A fresh id for every row (u1, u2, ...) means addUser never meets a row it already added.
        const QString id = QStringLiteral("u%1").arg(++n);
        addUser(id, QStringLiteral("p"), QStringLiteral("员工%1").arg(n), c.rights);
        signIn(id)->FormShow();
        // The rights are streamed on failure to name the row that broke, since the page names
        // alone do not tell.
        EXPECT_EQ(currentPage(), QString::fromLatin1(c.page)) << c.rights.join(',').toStdString();
        // The window is deleted each round, so the next signIn registers a new window in the
        // global.
        delete Frm_shopmanage;
    }
}

// Signed in through the window: the super user (blanks around the name) gets
// every right; a name without a row, let in by the master password, none.
TEST_F(MainWindow, SuperUserHasEveryRightAndAMasterPasswordSignInNone)
{
    // Drives the login window as a user would: it types the name and password and presses Return.
    // The lambda returns whatever window the global holds afterwards, and the caller checks that
    // against null.
    auto signInThroughTheWindow = [](const QString& user, const QString& password) {
        frmjxclogin->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(frmjxclogin));
        frmjxclogin->Com_user->setEditText(user);
        frmjxclogin->Edit_Password->setText(password);
        pressKey(frmjxclogin->Edit_Password, Qt::Key_Return);
        return Frm_shopmanage;
    };
    login();
    ASSERT_NE(signInThroughTheWindow(QStringLiteral(" 超级用户 "), QString()), nullptr);
    const UserRights su = Frm_shopmanage->context().rights;
    EXPECT_TRUE(su.rkright && su.ckright && su.kcright && su.splrright && su.yhright && su.khglright &&
                su.statright && su.SZright && su.Sjbfright && su.Sjhyright && su.Zxsjright);
    EXPECT_FALSE(su.Noeditright || su.NoHKright || su.ggyhright || su.Nockqtyhright);
    EXPECT_EQ(Frm_shopmanage->context().curusername, QStringLiteral("超级用户"));
    delete Frm_shopmanage;

    // "nobody" has no user row, so this sign-in gets in only by the master password. The context
    // then holds no rights and an empty user name.
    ASSERT_NE(signInThroughTheWindow(QStringLiteral("nobody"), QStringLiteral("2619")), nullptr);
    const UserRights none = Frm_shopmanage->context().rights;
    EXPECT_FALSE(none.rkright || none.ckright || none.kcright || none.splrright || none.yhright || none.khglright ||
                 none.statright || none.SZright || none.Sjbfright || none.Sjhyright || none.Zxsjright);
    EXPECT_TRUE(Frm_shopmanage->context().curusername.isEmpty());
}

TEST_F(MainWindow, StatusBarWithoutNews)
{
    login();
    addUser(QStringLiteral("alice"), QStringLiteral("p"), QStringLiteral("爱丽丝"));
    signIn(QStringLiteral("alice"))->FormShow();
    // The status line is written by the running clock's tick.
    ASSERT_TRUE(Frm_shopmanage->statusText().isEmpty());
    // The status text stays empty until the first tick. A 1 ms interval lets waitUntil see that
    // tick at once instead of after the timer's normal period.
    Frm_shopmanage->Timer1->setInterval(1);
    ASSERT_TRUE(waitUntil([] { return !Frm_shopmanage->statusText().isEmpty(); }));
    EXPECT_EQ(Frm_shopmanage->statusText(),
              QStringLiteral("用户:  alice  姓名:  爱丽丝  时间:  2026-03-05 09:07:03 欢迎使用Brimvale(绿色版)!"));
    delete Frm_shopmanage;

    // Here the tick is called directly with no waiting. For the super user, the user field between
    // the labels is blank and the name field holds the super user's name.
    signIn(QStringLiteral("超级用户"))->Timer1Timer();
    EXPECT_EQ(Frm_shopmanage->statusText(),
              QStringLiteral("用户:    姓名:  超级用户  时间:  2026-03-05 09:07:03 欢迎使用Brimvale(绿色版)!"));
}

TEST_F(MainWindow, NewsRotatesEveryFifthTick)
{
    login();
    os::IniFile(dir.filePath(QStringLiteral("filename.ini")))
        .writeString(QStringLiteral("Sys"), QStringLiteral("NewsPage"), QStringLiteral("http://127.0.0.1:9/news"));
    signIn(QStringLiteral("超级用户"));
    QString asked;
    // Replaces the network fetch. The reply carries the item count between TOPCNT and ENDCNT (3
    // here), and the items are marked "1.", "2." and "3.".
    Frm_shopmanage->fetchNews = [&asked](const QString& url) {
        asked = url;
        return QStringLiteral("TOPCNT3ENDCNT 1.新品上市 2.周末特价 3.会员八折").toUtf8();
    };
    Frm_shopmanage->FormShow();
    EXPECT_EQ(asked, QStringLiteral("http://127.0.0.1:9/news"));
    EXPECT_EQ(Frm_shopmanage->newscount, 3);

    QStringList lines;
    // Twenty ticks, sampled on every fifth: the shown item moves on once per five ticks and wraps
    // after newscount, so ticks 5, 10, 15 and 20 give items 1, 2, 3 and 1.
    for (int tick = 1; tick <= 20; ++tick) {
        Frm_shopmanage->Timer1Timer();
        if (tick % 5 == 0)
            lines << Frm_shopmanage->newsline;
    }
    // Item 3 has no "4." after it, so that tick shows no news.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("新品上市 "), QStringLiteral("周末特价 "), QString(),
                                  QStringLiteral("新品上市 ")}));
    // One more tick after the loop puts the current news line at the end of the status text, after
    // the welcome text's closing "!".
    Frm_shopmanage->Timer1Timer();
    EXPECT_TRUE(Frm_shopmanage->statusText().endsWith(QStringLiteral("!  新闻中心: 新品上市 ")));
}

TEST_F(MainWindow, NewsCountThatIsNoNumberKeepsItemOne)
{
    login();
    os::IniFile(dir.filePath(QStringLiteral("filename.ini")))
        .writeString(QStringLiteral("Sys"), QStringLiteral("NewsPage"), QStringLiteral("http://x/"));
    signIn(QStringLiteral("超级用户"));
    // The count between the markers is "abc", so newscount is no number. Over fifteen ticks, each
    // sample at ticks 5, 10 and 15 still shows item one, "A ".
    Frm_shopmanage->fetchNews = [](const QString&) { return QByteArray("TOPCNTabcENDCNT 1.A 2.B 3."); };
    Frm_shopmanage->FormShow();
    QStringList lines;
    for (int tick = 1; tick <= 15; ++tick) {
        Frm_shopmanage->Timer1Timer();
        if (tick % 5 == 0)
            lines << Frm_shopmanage->newsline;
    }
    EXPECT_EQ(lines, (QStringList{QStringLiteral("A "), QStringLiteral("A "), QStringLiteral("A ")}));
}

// Both markers are looked up by their first occurrence. If the end marker stands before the start
// marker, or neither is present, the result is empty. The item markers "1." and "2." are cut the
// same way as the count markers.
TEST(GetBetweenStr, CountsFromTheFirstOccurrences)
{
    struct Case {
        const char* text;
        const char* from;
        const char* to;
        const char* want;
    };
    const Case cases[] = {
        {"TOPCNT12ENDCNT", "TOPCNT", "ENDCNT", "12"},
        {"x1.ab2.cd", "1.", "2.", "ab"},
        {"2.first 1.second", "1.", "2.", ""},
        {"abc", "1.", "2.", ""},
        {"ab2.cd", "1.", "2.", "b"},  // start absent: counted as if it stood at position 0
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetBetweenStr(QString::fromUtf8(c.text), QString::fromUtf8(c.from), QString::fromUtf8(c.to)),
                  QString::fromUtf8(c.want))
            << c.text;
}

// Closing the main window disconnects the shared database connection and leaves a 16-byte marker
// at the start of dbOffice.db. The bytes are compared exactly as stored.
TEST_F(MainWindow, ClosingTheMainWindowClosesTheDatabaseAndWritesTheMarker)
{
    login();
    signIn(QStringLiteral("超级用户"));
    Frm_shopmanage->close();
    EXPECT_FALSE(Frmdataconn->adoConn.connected());
    QFile f(dir.filePath(QStringLiteral("dbOffice.db")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.read(16), QByteArray("Gccwbhynhveg&nrl"));
}

// Constructing the window alone, with no settings file in the folder, stores the caption under
// Sys/filename.
TEST_F(MainWindow, CaptionIsStoredWhenTheSettingsFileIsMissing)
{
    login();
    signIn(QStringLiteral("超级用户"));
    EXPECT_EQ(os::IniFile(dir.filePath(QStringLiteral("filename.ini")))
                  .readString(QStringLiteral("Sys"), QStringLiteral("filename")),
              QStringLiteral("Brimvale(绿色版)"));
}

}  // namespace
