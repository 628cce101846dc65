#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <csignal>
#include <unistd.h>

#include "accounts/profit/profitpage.h"
#include "excel/frmdrexecel.h"
#include "nav_fixture.h"
#include "platform/os/http.h"
#include "platform/os/inifile.h"
#include "platform/sms/keystore.h"
#include "sms/groupsms.h"
#include "tests/excel/sheetbuilder.h"
#include "tests/sms/fakesoapserver.h"
#include "trade/purchasepage.h"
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

// The program's log, kept by a test while it runs.
QStringList* programLog = nullptr;

// A session end while the program waits on something that is not a box: the
// wait is cut short or the work stops, the program closes (a watchdog ends a
// wait that holds it, so that a regression fails instead of hanging), the
// database gets its marker, and nothing is left half-written.
TEST_F(SessionEnd, EndsTheProgramWhateverItWaitsFor)
{
    HandleSessionEnd();
    const QString db = dir.filePath(QStringLiteral("dbOffice.db"));
    QStringList logged;
    programLog = &logged;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& m) { programLog->append(m); });
    const QString serial = QStringLiteral("6SDK-EMY-6688-ABCDE");
    // Customers with sales this month, for the profit page.
    auto addSales = [] {
        for (int i = 1; i <= 30; ++i)
            Frmdataconn->adoConn.execute(
                QStringLiteral("insert into ypck (商品大类,商品名称,商品编码,出库日期,出库数量,出库单价,合计,客户) "
                               "values ('文具','铅笔','001',?,1,2,2,?)"),
                {jet::dateText(QDate::currentDate()), QStringLiteral("客户%1").arg(i)});
    };
    std::unique_ptr<FakeSoapServer> server;
    // Counts rows on the closed file, as the next start would find it.
    auto count = [](const char* table) {
        OpenDatabase();
        jet::Dataset q(&Frmdataconn->adoConn);
        q.setSql(QStringLiteral("select count(*) from %1").arg(QLatin1String(table)));
        q.open();
        const qint64 n = q.field(0).asInteger();
        CloseDatabase();
        return n;
    };
    const struct {
        const char* name;
        std::function<void()> before;  // signed out, the database open
        std::function<void()> run;     // signed in: runs the wait, the signal comes while it runs
        std::function<void()> after;   // the program closed
    } cases[] = {
        {"查询余额 held by the gateway",
         [&] {
             server = std::make_unique<FakeSoapServer>();
             server->setDefault(FakeReply::silent());
             server->onRequest = [](const RecordedRequest&) { ::kill(::getpid(), SIGHUP); };
             os::IniFile ini(settingsFile());
             ini.writeString(QStringLiteral("dx"), QStringLiteral("GatewayUrl"), server->url());
             ini.writeString(QStringLiteral("dx"), QStringLiteral("GatewayTimeout"), QStringLiteral("60000"));
             Frmdataconn->adoConn.execute(QStringLiteral("insert into dxzc (序列号) values (?)"), {serial});
             sms::SmsKeyStore(dir.filePath(QStringLiteral("smsgateway.keys"))).setKey(serial, QStringLiteral("k-1"));
         },
         [&] {
             WhenModal m([](QWidget*) { clickButton(FrmQFDXPT->Btn_Balance); });
             use("NQFDX");
             EXPECT_TRUE(m.ran());
         },
         [&] {
             EXPECT_EQ(server->requests.size(), 1);
             // Told as a failed call is, in the log: no box waits.
             EXPECT_TRUE(logged.filter(QStringLiteral("not shown, the session has ended")).join(u'\n')
                             .contains(QStringLiteral("网络故障")))
                 << logged.join(u'\n').toStdString();
             EXPECT_EQ(logged.filter(QStringLiteral("getBalance")).filter(QStringLiteral("cut off")).size(), 1);
         }},
        {"the news page held by its server",
         [&] {
             server = std::make_unique<FakeSoapServer>();
             server->setDefault(FakeReply::silent());
             server->onRequest = [](const RecordedRequest&) { ::kill(::getpid(), SIGTERM); };
             os::IniFile(settingsFile()).writeString(QStringLiteral("Sys"), QStringLiteral("NewsPage"), server->url());
             // A time-out that only the session's end can cut short.
             new TFrm_shopmanage(QStringLiteral("超级用户"));
             Frm_shopmanage->fetchNews = [](const QString& url) { return os::httpGet(url, 60000); };
         },
         [] {},
         [&] { EXPECT_EQ(server->requests.size(), 1); }},
        {"an import halfway",
         [] {},
         [&] {
             testxl::SheetBuilder book;
             book.row(1, {"商品大类", "商品名称", "商品规格", "商品编码", "进货数量", "进货单价"});
             for (int r = 2; r <= 1001; ++r)
                 book.row(r, {QStringLiteral("文具"), QStringLiteral("铅笔"), QStringLiteral("HB"), QString::number(r),
                              QStringLiteral("1"), QStringLiteral("2")});
             const QString file = dir.filePath(QStringLiteral("进货.xlsx"));
             ASSERT_TRUE(book.save(file));
             Frm_shopmanage->run(Cmd::SBCgjhClick);
             // Past a few of the batches it writes in one transaction.
             QTimer halfway;
             QObject::connect(&halfway, &QTimer::timeout, [&] {
                 if (FrmDREXECEL && FrmDREXECEL->PBar->value() >= 300 * 100) {
                     halfway.stop();
                     ::kill(::getpid(), SIGHUP);
                 }
             });
             WhenModal m([&](QWidget*) {
                 script->answerFile(file);
                 clickButton(FrmDREXECEL->spSkinButton1);
                 halfway.start(1);
                 clickButton(FrmDREXECEL->BtDRExc);
             });
             Frm_shopmanage->page<PurchasePage>()->Btn_ExcelRK->click();
             EXPECT_TRUE(m.ran());
         },
         [&] {
             EXPECT_EQ(count("yprk"), 0);
             EXPECT_EQ(count("DRBG"), 0);
             EXPECT_EQ(logged.filter(QStringLiteral("没有导入任何记录")).size(), 1) << logged.join(u'\n').toStdString();
         }},
        {"the please-wait window's computation",
         addSales,
         [&] {
             Frm_shopmanage->run(Cmd::MenuKHLRClick);
             // Read in the first look at the events, the window's.
             ::kill(::getpid(), SIGINT);
             clickButton(Frm_shopmanage->page<CustomerProfitPage>()->allButton);
             // The computation ran on the open database.
             EXPECT_EQ(Frm_shopmanage->page<CustomerProfitPage>()->master.recordCount(), 30);
         },
         [&] { EXPECT_TRUE(logged.filter(QStringLiteral("not shown")).isEmpty()) << logged.join(u'\n').toStdString(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        logged.clear();
        login();
        c.before();
        login()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frmjxclogin));
        bool watchdog = false;
        QTimer::singleShot(20000, frmjxclogin, [&] {
            watchdog = true;
            server.reset();  // its connections end the wait
        });
        pressKey(frmjxclogin->Edit_Password, Qt::Key_Return);
        ASSERT_NE(Frm_shopmanage, nullptr);
        c.run();
        EXPECT_TRUE(waitFor([] { return !frmjxclogin->isVisible() && !Frmdataconn->adoConn.connected(); }, 30000));
        EXPECT_FALSE(watchdog) << "the program waited for the wait";
        EXPECT_FALSE(Frm_shopmanage->isVisible());
        EXPECT_EQ(fileStart(db), QByteArray("Gccwbhynhveg&nrl"));
        if (!watchdog)
            c.after();
        delete Frm_shopmanage;
        delete frmjxclogin;
        FreeDataModule();
        forms::setSessionEnded(false);
        server.reset();
    }
    qInstallMessageHandler(previous);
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
