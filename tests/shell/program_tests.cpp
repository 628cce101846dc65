#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "platform/os/singleinstance.h"
#include "shell/instance.h"
#include "shell_fixture.h"
#include "tests/common/controls.h"

namespace {

QByteArray fileStart(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(16) : QByteArray();
}

// Waits for a condition while the event loop runs; false when it never held.
template <typename F>
bool waitFor(F cond, int ms = 15000)
{
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    return true;
}

// The sockets go to the test's own runtime folder, never the user's.
class SecondCopy : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        oldRuntime_ = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", dir.path().toLocal8Bit());
    }
    void TearDown() override
    {
        ShellTest::TearDown();
        if (oldRuntime_.isNull())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", oldRuntime_);
    }

private:
    QByteArray oldRuntime_;
};

TEST_F(SecondCopy, IsRefusedWithTheMessageOfWhatTheFirstShows)
{
    const QString name = QStringLiteral("brimvale-test");
    ASSERT_TRUE(os::InstanceChannel::socketPath(name).startsWith(dir.path()));
    os::InstanceChannel first;
    ASSERT_TRUE(CheckSingleInstance(first, name));
    EXPECT_TRUE(script->shown().isEmpty());

    os::InstanceChannel second;
    EXPECT_FALSE(CheckSingleInstance(second, name));
    EXPECT_EQ(script->texts(), QStringList{QStringLiteral("程序已经运行!")});
    EXPECT_EQ(script->shown().value(0).caption, QStringLiteral("提示"));

    login();
    new TFrm_shopmanage(QStringLiteral("超级用户"));
    Frm_shopmanage->show();
    script->clear();
    EXPECT_FALSE(CheckSingleInstance(second, name));
    EXPECT_EQ(script->texts(), QStringList{QStringLiteral("该程序已经有一个在运行中！")});
    EXPECT_EQ(script->shown().value(0).caption, QStringLiteral("运行"));
    EXPECT_FALSE(second.isListening());
}

TEST(Program, TerminatedProgramLeavesTheMarker)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString db = dir.filePath(QStringLiteral("dbOffice.db"));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    // Its own runtime folder: a copy the developer runs does not count as this one's first copy.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(BRIMVALE_BINARY), {QStringLiteral("--folder"), dir.path()});
    ASSERT_TRUE(p.waitForStarted());
    // While it runs the file starts with the engine's header.
    ASSERT_TRUE(waitFor([&] { return fileStart(db).startsWith("SQLite format 3"); }));
    ASSERT_TRUE(waitFor([&] { return QFile::exists(dir.filePath(QStringLiteral("dbOffice.db"))) &&
                                     !QFile::exists(dir.filePath(QStringLiteral("temp.db"))); }));
    p.terminate();  // SIGTERM
    ASSERT_TRUE(p.waitForFinished(15000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(fileStart(db), QByteArray("Gccwbhynhveg&nrl"));
}

// What the program does on a termination request (the process test above sends
// one while only the sign-in window shows): with the main window shown, that
// window closes, and with it the sign-in window and the database.
class SessionEnd : public ShellTest {};

TEST_F(SessionEnd, ClosesTheShownWindowAndTheDatabase)
{
    for (bool signedIn : {true, false}) {
        SCOPED_TRACE(signedIn);
        login()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frmjxclogin));
        if (signedIn) {
            pressKey(frmjxclogin->Edit_Password, Qt::Key_Return);
            ASSERT_NE(Frm_shopmanage, nullptr);
            ASSERT_TRUE(Frm_shopmanage->isVisible());
        }
        CloseForSessionEnd();
        if (signedIn) {
            EXPECT_FALSE(Frm_shopmanage->isVisible());
        }
        EXPECT_FALSE(frmjxclogin->isVisible());
        EXPECT_FALSE(Frmdataconn->adoConn.connected());
        EXPECT_EQ(fileStart(dir.filePath(QStringLiteral("dbOffice.db"))), QByteArray("Gccwbhynhveg&nrl"));
        delete Frm_shopmanage;
        delete frmjxclogin;
        FreeDataModule();
    }
}

}  // namespace

namespace {

class Titles : public ShellTest {};

// The title is the application's own name. No display name is set: the
// desktop appends that to every caption (" — Corrandel"), message boxes too.
TEST_F(Titles, ApplicationTitleIsItsNameAndNoCaptionGetsASuffix)
{
    const QString before = QCoreApplication::applicationName();
    NameApplication();
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Corrandel"));
    EXPECT_EQ(InstanceName, QStringLiteral("Corrandel"));
    // A failed sign-in's plain box carries the title; a 提示 box only 提示.
    login();
    frmjxclogin->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frmjxclogin));
    frmjxclogin->Com_user->setEditText(QStringLiteral("nobody"));
    frmjxclogin->Edit_Password->setText(QStringLiteral("wrong"));
    QTest::mouseClick(frmjxclogin->Button_in, Qt::LeftButton);
    ASSERT_EQ(script->shown().size(), 1);
    EXPECT_EQ(script->shown().at(0).caption, QStringLiteral("Corrandel"));
    EXPECT_EQ(frmjxclogin->windowTitle(), QStringLiteral("Brimvale(绿色版)"));
    // The display name is not set of its own: it follows the name.
    QCoreApplication::setApplicationName(QStringLiteral("probe"));
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("probe"));
    QCoreApplication::setApplicationName(before);
}

}  // namespace
