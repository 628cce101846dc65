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

#include <csignal>
#include <unistd.h>

#include "nav_fixture.h"
#include "platform/jet/jet.h"
#include "platform/os/singleinstance.h"
#include "platform/os/termination.h"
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

// Whether the process has its own handler for the signal: the program has
// come as far as installing it.
bool catches(qint64 pid, int sig)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (sig - 1)) & 1u;
    }
    return false;
}

// The real program in its own process on the folder.
void startProgram(QProcess& p, const QTemporaryDir& dir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    // Its own runtime folder: a copy the developer runs does not count as this one's first copy.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(BRIMVALE_BINARY), {QStringLiteral("--folder"), dir.path()});
}

// Ends the process that outlived the watchdog, so that the test fails instead
// of waiting on it.
bool endsWithin(QProcess& p, int ms)
{
    if (p.waitForFinished(ms))
        return true;
    p.kill();
    p.waitForFinished();
    return false;
}

// A session end (log-off, a closed terminal, Ctrl+C) closes the sign-in window
// and puts the marker back.
TEST(Program, TerminatedProgramLeavesTheMarker)
{
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(sig);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString db = dir.filePath(QStringLiteral("dbOffice.db"));
        QProcess p;
        startProgram(p, dir);
        ASSERT_TRUE(p.waitForStarted());
        // While it runs the file starts with the engine's header.
        ASSERT_TRUE(waitFor([&] { return fileStart(db).startsWith("SQLite format 3"); }));
        ASSERT_TRUE(waitFor([&] { return QFile::exists(dir.filePath(QStringLiteral("dbOffice.db"))) &&
                                         !QFile::exists(dir.filePath(QStringLiteral("temp.db"))); }));
        ASSERT_EQ(::kill(pid_t(p.processId()), sig), 0);
        ASSERT_TRUE(endsWithin(p, 30000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(fileStart(db), QByteArray("Gccwbhynhveg&nrl"));
    }
}

// Another program's database: the start's "数据库打开出错!" box is open when the
// session ends. The box does not hold the end, and the file stays as found.
TEST(Program, SessionEndDuringTheStartBoxEndsTheProgramAndLeavesTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString db = dir.filePath(QStringLiteral("dbOffice.db"));
    const QString asFound = dir.filePath(QStringLiteral("as-found"));
    {
        jet::Connection c;
        c.setDatabaseName(db);
        c.open(true);
        c.execute(QStringLiteral("create table notes(x TEXT)"));
        c.execute(QStringLiteral("insert into notes values ('a')"));
    }
    ASSERT_TRUE(QFile::copy(db, asFound));
    QProcess p;
    startProgram(p, dir);
    ASSERT_TRUE(p.waitForStarted());
    // The handler is installed just before the file is opened; the request is
    // read in the box's loop, the first loop after it.
    ASSERT_TRUE(waitFor([&] { return catches(p.processId(), SIGTERM); }));
    p.terminate();  // SIGTERM
    // A generous limit: the program waits for nobody.
    ASSERT_TRUE(endsWithin(p, 30000)) << "the box held the session end";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(QProcess::execute(QStringLiteral("cmp"), {db, asFound}), 0);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("temp.db"))));
}

// What the program does on a session end, through its own handler and the real
// signals: the shown window closes, and with it the sign-in window and the
// database. A modal window open then closes unanswered first, and the handler
// that opened it returns before the database closes.
class SessionEnd : public NavTest {};

TEST_F(SessionEnd, ClosesTheShownWindowAndTheDatabase)
{
    os::onTerminationRequest(CloseForSessionEnd);
    const QString db = dir.filePath(QStringLiteral("dbOffice.db"));
    const struct {
        const char* name;
        bool signedIn;
        int sig;
        bool aboutOpen;
    } cases[] = {
        {"signed in, idle", true, SIGHUP, false},
        {"sign-in window", false, SIGTERM, false},
        {"signed in, the about window open", true, SIGINT, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        login()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frmjxclogin));
        if (c.signedIn) {
            pressKey(frmjxclogin->Edit_Password, Qt::Key_Return);
            ASSERT_NE(Frm_shopmanage, nullptr);
            ASSERT_TRUE(Frm_shopmanage->isVisible());
        }
        if (c.aboutOpen) {
            bool closedBySessionEnd = false;
            {
                WhenModal m([&](QWidget* w) {
                    ::kill(::getpid(), c.sig);
                    closedBySessionEnd = waitFor([w] { return !w->isVisible(); }, 20000);
                });
                use("N7");
                EXPECT_TRUE(m.ran());
            }
            EXPECT_TRUE(closedBySessionEnd);
            // Back from the window's handler, the program is still whole.
            EXPECT_TRUE(Frm_shopmanage->isVisible());
            EXPECT_TRUE(fileStart(db).startsWith("SQLite format 3"));
        } else {
            ASSERT_EQ(::kill(::getpid(), c.sig), 0);
        }
        EXPECT_TRUE(waitFor([] { return !frmjxclogin->isVisible() && !Frmdataconn->adoConn.connected(); }));
        if (c.signedIn) {
            EXPECT_FALSE(Frm_shopmanage->isVisible());
        }
        EXPECT_EQ(fileStart(db), QByteArray("Gccwbhynhveg&nrl"));
        delete Frm_shopmanage;
        delete frmjxclogin;
        FreeDataModule();
        forms::setSessionEnded(false);
    }
    os::onTerminationRequest([] {});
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
