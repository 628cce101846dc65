#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QDateEdit>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QScrollBar>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>

#include <csignal>
#include <unistd.h>

#include "fakesoapserver.h"
#include "platform/forms/datagrid.h"
#include "platform/forms/skincontrols.h"
#include "platform/os/inifile.h"
#include "platform/os/termination.h"
#include "platform/sms/keystore.h"
#include "platform/sms/smsrules.h"
#include "platform/sms/soapsmsgateway.h"
#include "shop/settings.h"
#include "sms/sendtally.h"
#include "sms/smsstore.h"
#include "db/dataconn.h"
#include "smswindow_fixture.h"
#include "tests/common/otheruser.h"
#include "tests/common/controls.h"
#include "tests/common/gridclicks.h"

namespace {

const QString kSerial = QStringLiteral("6SDK-EMY-6688-ABCDE");

QString mobile(int i)
{
    return QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0'));
}

QStringList logLines(const TFrmQFDXPT& w)
{
    QStringList out;
    for (int i = 0; i < w.ListBox_SendSms_Msg->count(); ++i)
        out << w.ListBox_SendSms_Msg->item(i)->text();
    return out;
}

// The grid row of a party: the list is shown newest first.
int rowOf(TFrmQFDXPT& w, qint64 peoId)
{
    const int col = w.ADOQkh.fieldIndex(QStringLiteral("PeoId"));
    for (int row = 0; row < w.ADOQkh.recordCount(); ++row)
        if (w.ADOQkh.value(row, col).toLongLong() == peoId)
            return row;
    return -1;
}

// A click on the party's row, beside its tick box.
void click(TFrmQFDXPT& w, qint64 peoId)
{
    clickCell(w.DBKH, rowOf(w, peoId), 2);
}

// The 卡号注册 tab in front, and its 注册 pressed: the company panel opens.
void openCompanyPanel(TFrmQFDXPT& w)
{
    w.PgBOTTOM->setCurrentIndex(1);
    clickButton(w.btzc);
    EXPECT_TRUE(w.plxx->isVisible());
}

bool flagged(jet::Connection& c, qint64 peoId)
{
    jet::Dataset q(&c);
    q.setSql(QStringLiteral("select PeoDXTX from KhGHS where PeoId=?"), {peoId});
    q.open();
    return q.field(0).asInteger() != 0;
}

void fillMessage(TFrmQFDXPT& w, const QString& text = QStringLiteral("周末全场八折"),
                 const QString& signature = QStringLiteral("宏达商行"))
{
    w.Edt_Sms_Cont->setPlainText(text);
    w.Edqm->setText(signature);
    w.Edt_SN->setText(QStringLiteral("  ") + kSerial + QStringLiteral(" "));
}

class GroupSmsSoap : public SmsWindowTest {
protected:
    void addCustomers(int n)
    {
        jet::Transaction t(db());
        for (int i = 0; i < n; ++i)
            addParty(1, QStringLiteral("客户%1").arg(i), mobile(i));
        t.commit();
    }
    // timeoutMs: how long a call waits for an answer.
    std::unique_ptr<sms::SmsGateway> soapGateway(const QString& url, int timeoutMs = 3000)
    {
        const QString keys = dir.filePath(QStringLiteral("smsgateway.keys"));
        EXPECT_TRUE(sms::SmsKeyStore(keys).setKey(kSerial, QStringLiteral("k-1")));
        return std::make_unique<sms::SoapSmsGateway>(
            sms::SoapSmsConfig{url, QStringLiteral("http://gateway.test/sdk"), timeoutMs, keys, {}});
    }
    // 450 ticked customers in the number list; their numbers in list order.
    QStringList tickAll(TFrmQFDXPT& w)
    {
        QTest::mouseClick(w.btnqbhq, Qt::LeftButton);
        fillMessage(w);
        return w.Edt_Sms_Phone->toPlainText().split(u',');
    }
};

}  // namespace

// 450 ticked customers go out in three calls of 200, 200 and 50, each with
// its pause and log line; suppliers and short numbers stay out.
TEST_F(GroupSmsSoap, SendsTickedCustomersInBatchesOfTwoHundred)
{
    QStringList expected;
    addCustomers(450);
    addParty(1, QStringLiteral("短号"), QStringLiteral("1380000"));
    addParty(2, QStringLiteral("供货商"), QStringLiteral("13999999999"));
    // Shown newest first, and collected in the grid's order.
    for (int i = 449; i >= 0; --i)
        expected << mobile(i);
    FakeSoapServer server;
    TFrmQFDXPT& w = open(soapGateway(server.url()));
    QTest::mouseClick(w.btnqbhq, Qt::LeftButton);
    EXPECT_EQ(w.btnqbhq->text(), QStringLiteral("取消全部"));
    EXPECT_EQ(w.Edt_Sms_Phone->toPlainText(), expected.join(u','));
    fillMessage(w);

    QTest::mouseClick(w.Btn_Send_Sms, Qt::LeftButton);

    ASSERT_EQ(server.requests.size(), 3);
    const QList<QStringList> batches = {expected.mid(0, 200), expected.mid(200, 200), expected.mid(400)};
    for (int i = 0; i < 3; ++i) {
        const RecordedRequest& r = server.requests[i];
        EXPECT_EQ(r.operation, QStringLiteral("sendSMS"));
        EXPECT_EQ(r.parts.value("in0").toString(), kSerial);
        EXPECT_EQ(r.parts.value("in2").toStringList(), batches[i]);
        EXPECT_EQ(r.parts.value("in3").toString(), QStringLiteral("【宏达商行】周末全场八折"));
        EXPECT_EQ(r.parts.value("in4").toString(), QStringLiteral("5"));
    }
    EXPECT_EQ(waits, (QList<int>{1000, 1000, 1000}));
    const QStringList log = logLines(w);
    ASSERT_EQ(log.size(), 3);
    EXPECT_EQ(log[2], QStringLiteral("发送成功 :  ") + batches[2].join(u',') + QStringLiteral(" :  08:15:00"));
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("成功!")});
    EXPECT_EQ(sms::readAccount(db()).signature, QStringLiteral("宏达商行"));
}

// A batch the gateway refuses with a code that concerns only that batch does
// not end the send; its numbers, and only they, stay in the list, and the
// first failure is what the user is told, with the three counts.
TEST_F(GroupSmsSoap, RefusedBatchesStayInTheListAndTheRestGoesOn)
{
    addCustomers(450);
    FakeSoapServer server;
    server.script(QStringLiteral("sendSMS"), FakeReply::value(QStringLiteral("17")));
    server.script(QStringLiteral("sendSMS"), FakeReply::value(QStringLiteral("1")));
    server.script(QStringLiteral("sendSMS"), FakeReply::fault(QStringLiteral("0")));
    TFrmQFDXPT& w = open(soapGateway(server.url()));
    const QStringList all = tickAll(w);

    QTest::mouseClick(w.Btn_Send_Sms, Qt::LeftButton);

    EXPECT_EQ(server.requests.size(), 3);
    const QStringList log = logLines(w);
    ASSERT_EQ(log.size(), 3);
    EXPECT_TRUE(log[0].startsWith(QStringLiteral("发送失败  : ") + all.mid(0, 200).join(u',') + QStringLiteral(" : ")));
    EXPECT_TRUE(log[1].startsWith(QStringLiteral("发送成功 :  ")));
    EXPECT_TRUE(log[2].startsWith(QStringLiteral("发送失败  : ")));
    EXPECT_EQ(w.Edt_Sms_Phone->toPlainText(), (all.mid(0, 200) + all.mid(400)).join(u','));
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("服务器返回:发送信息失败\n已发送成功：200 个号码。\n结果不明：0 个号码。\n"
                                                       "未发送：250 个号码，已留在手机号码框中，可再次发送。")});
}

TEST_F(GroupSmsSoap, LaterGoodBatchDoesNotHideAnEarlierFailure)
{
    FakeSoapServer server;
    server.script(QStringLiteral("sendSMS"), FakeReply::value(QStringLiteral("57")));
    server.script(QStringLiteral("sendSMS"), FakeReply::value(QStringLiteral("1")));
    TFrmQFDXPT& w = open(soapGateway(server.url()));
    QStringList numbers;
    for (int i = 0; i < 201; ++i)
        numbers << mobile(i);
    w.Edt_Sms_Phone->setPlainText(numbers.join(u','));
    fillMessage(w);
    QTest::mouseClick(w.Btn_Send_Sms, Qt::LeftButton);
    EXPECT_EQ(server.requests.size(), 2);
    const QStringList texts = shownTexts();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("其它错误值: 57\n已发送成功：1 个号码。"))) << texts[0].toStdString();
    EXPECT_EQ(w.Edt_Sms_Phone->toPlainText(), numbers.mid(0, 200).join(u','));
}

// A network failure ends the send: the batches after it are not tried, only
// the numbers surely not sent stay in the list, and the user is told how many
// went, how many are in doubt and how many are left.
TEST_F(GroupSmsSoap, NetworkFailureEndsTheSend)
{
    const struct {
        const char* name;
        std::function<void(FakeSoapServer&)> script;
        bool refusedPort;
        int requests;              // the server's (none on the refused port)
        QStringList logStarts;     // each line's start, then the batch numbers
        QList<int> logBatches;     // -1: the numbers left unsent
        QString boxAfter;          // "all": as before the send; "rest": the unsent
        QStringList says;
    } cases[] = {
        {"NeverAnswers", [](FakeSoapServer& s) { s.setDefault(FakeReply::silent()); }, false, 1,
         {QStringLiteral("结果不明  : "), QStringLiteral("未发送  : ")}, {0, -1}, QStringLiteral("rest"),
         {QStringLiteral("网络故障\n已停止发送。已发送成功：0 个号码。"), QStringLiteral("结果不明：200 个号码"),
          QStringLiteral("未发送：250 个号码")}},
        {"SecondNeverAnswers",
         [](FakeSoapServer& s) {
             s.script(QStringLiteral("sendSMS"), FakeReply::value(QStringLiteral("1")));
             s.setDefault(FakeReply::silent());
         },
         false, 2, {QStringLiteral("发送成功 :  "), QStringLiteral("结果不明  : "), QStringLiteral("未发送  : ")},
         {0, 1, -1}, QStringLiteral("rest"),
         {QStringLiteral("已发送成功：200 个号码"), QStringLiteral("结果不明：200 个号码"),
          QStringLiteral("未发送：50 个号码")}},
        // Read and closed at once: that batch went out once and is in doubt.
        {"ClosedAfterReading", [](FakeSoapServer& s) { s.setDefault(FakeReply::close()); }, false, 1,
         {QStringLiteral("结果不明  : "), QStringLiteral("未发送  : ")}, {0, -1}, QStringLiteral("rest"),
         {QStringLiteral("网络故障\n已停止发送。已发送成功：0 个号码。"), QStringLiteral("结果不明：200 个号码"),
          QStringLiteral("未发送：250 个号码")}},
        // Nothing reached the gateway: the whole list stays for another try.
        {"ConnectionRefused", [](FakeSoapServer&) {}, true, 0,
         {QStringLiteral("发送失败  : "), QStringLiteral("未发送  : ")}, {0, -1}, QStringLiteral("all"),
         {QStringLiteral("网络故障")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute(QStringLiteral("delete from KhGHS"));
        addCustomers(450);
        FakeSoapServer server;
        c.script(server);
        const QString url =
            c.refusedPort ? QStringLiteral("http://127.0.0.1:%1/sdk").arg(closedLoopbackPort()) : server.url();
        waits.clear();
        TFrmQFDXPT& w = open(soapGateway(url, 150));
        shownTexts();
        const QStringList all = tickAll(w);
        ASSERT_EQ(all.size(), 450);
        const QList<QStringList> batches = {all.mid(0, 200), all.mid(200, 200), all.mid(400)};

        QTest::mouseClick(w.Btn_Send_Sms, Qt::LeftButton);
        // Time for any late second copy of a request to arrive.
        QTest::qWait(30);

        EXPECT_EQ(server.requests.size(), c.requests);
        const int tried = int(c.logStarts.size()) - 1;
        EXPECT_EQ(waits.size(), tried);
        QStringList unsent;
        for (int i = tried; i < 3; ++i)
            unsent << batches[i];
        if (c.refusedPort)
            unsent = all;
        const QStringList log = logLines(w);
        ASSERT_EQ(log.size(), c.logStarts.size());
        for (int i = 0; i < log.size(); ++i) {
            const QString numbers = c.logBatches[i] < 0 ? unsent.join(u',') : batches[c.logBatches[i]].join(u',');
            EXPECT_TRUE(log[i].startsWith(c.logStarts[i] + numbers + QStringLiteral(" : "))) << i;
        }
        EXPECT_EQ(w.Edt_Sms_Phone->toPlainText(),
                  c.boxAfter == QStringLiteral("all") ? all.join(u',') : unsent.join(u','));
        const QStringList texts = shownTexts();
        ASSERT_EQ(texts.size(), 1);
        for (const QString& part : c.says)
            EXPECT_TRUE(texts[0].contains(part)) << texts[0].toStdString();
        if (c.refusedPort) {
            EXPECT_EQ(texts[0], QStringLiteral("网络故障\n没有发送任何号码：全部 450 个号码都还在手机号码框中，可以再次发送。"));
        }
        EXPECT_FALSE(w.busy());
        window.reset();
    }
}

// A failure on the middle batch, then a second 发送短信 once the owner has seen
// to it: every number the gateway accepted, it accepted exactly once, and a
// batch in doubt is never sent again.
TEST_F(GroupSmsSoap, SecondSendAfterAMiddleFailureSendsNoNumberTwice)
{
    const QByteArray html = "<html><body><h1>500 Internal Server Error</h1></body></html>";
    const struct {
        const char* name;
        FakeReply middle;
        int firstRequests;
        QList<int> left;    // the batches left in the list after the first send
        QList<int> doubt;   // the batches in doubt
        QString says;
    } cases[] = {
        // Billing ends the send: the last batch would fail the same way.
        {"Billing", FakeReply::value(QStringLiteral("201")), 2, {1, 2}, {},
         QStringLiteral("计费失败，请充值\n已停止发送。已发送成功：200 个号码。\n结果不明：0 个号码。\n"
                        "未发送：250 个号码，已留在手机号码框中，可再次发送。")},
        {"SendFailed", FakeReply::value(QStringLiteral("17")), 3, {1}, {},
         QStringLiteral("服务器返回:发送信息失败\n已发送成功：250 个号码。\n结果不明：0 个号码。\n"
                        "未发送：200 个号码，已留在手机号码框中，可再次发送。")},
        {"HtmlPage", FakeReply::rawBody(html, "text/html", 500), 2, {2}, {1},
         QStringLiteral("获取响应值失败\n已停止发送。已发送成功：200 个号码。\n"
                        "结果不明：200 个号码（已从手机号码框中取出，见发送记录；其中可能已有收到的，请勿直接重发）。\n"
                        "未发送：50 个号码，已留在手机号码框中，可再次发送。")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute(QStringLiteral("delete from KhGHS"));
        addCustomers(450);
        FakeSoapServer server;
        server.script(QStringLiteral("sendSMS"), FakeReply::value(QStringLiteral("1")));
        server.script(QStringLiteral("sendSMS"), c.middle);
        TFrmQFDXPT& w = open(soapGateway(server.url()));
        shownTexts();
        QTest::mouseClick(w.btnqbhq, Qt::LeftButton);
        fillMessage(w);
        const QStringList all = w.Edt_Sms_Phone->toPlainText().split(u',');
        ASSERT_EQ(all.size(), 450);
        const QList<QStringList> batches = {all.mid(0, 200), all.mid(200, 200), all.mid(400)};

        QTest::mouseClick(w.Btn_Send_Sms, Qt::LeftButton);

        EXPECT_EQ(server.requests.size(), c.firstRequests);
        QStringList left;
        for (int b : c.left)
            left << batches[b];
        EXPECT_EQ(w.Edt_Sms_Phone->toPlainText(), left.join(u','));
        EXPECT_EQ(shownTexts(), QStringList{c.says});
        if (!c.doubt.isEmpty()) {
            EXPECT_TRUE(logLines(w).contains(QStringLiteral("结果不明  : ") + batches[c.doubt[0]].join(u',')
                                             + QStringLiteral(" : 08:15:00")));
        }

        // The owner tops up and sends again.
        QTest::mouseClick(w.Btn_Send_Sms, Qt::LeftButton);
        EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("成功!")});
        EXPECT_EQ(w.Edt_Sms_Phone->toPlainText(), left.join(u','));

        // Every request but the first send's middle one was answered 1.
        QMap<QString, int> accepted;
        QMap<QString, int> posted;
        for (int i = 0; i < server.requests.size(); ++i) {
            const QStringList numbers = server.requests[i].parts.value("in2").toStringList();
            for (const QString& n : numbers) {
                ++posted[n];
                if (i != 1)
                    ++accepted[n];
            }
        }
        QStringList doubtful;
        for (int b : c.doubt)
            doubtful << batches[b];
        for (const QString& n : all) {
            if (doubtful.contains(n)) {
                EXPECT_EQ(posted.value(n), 1) << n.toStdString();
                EXPECT_EQ(accepted.value(n), 0) << n.toStdString();
            } else {
                EXPECT_EQ(accepted.value(n), 1) << n.toStdString();
            }
        }
        window.reset();
    }
}

// While a batch waits for its answer the window takes only the stop button and
// does not close; a stop lets that batch finish and sends no other.
TEST_F(GroupSmsSoap, StopEndsTheSendBeforeTheNextBatch)
{
    addCustomers(450);
    FakeSoapServer server;
    TFrmQFDXPT& w = open(soapGateway(server.url()));
    const QStringList all = tickAll(w);
    struct Seen {
        bool busy, stopShown, stopEnabled, sendEnabled, listEnabled, accountEnabled, openAfterClose;
    };
    QList<Seen> seen;
    server.onRequest = [&](const RecordedRequest&) {
        w.reject();
        seen.append({w.busy(), w.Btn_Stop_Sms->isVisibleTo(&w), w.Btn_Stop_Sms->isEnabled(),
                     w.Btn_Send_Sms->isEnabled(), w.DBKH->isEnabled(), w.Edt_SN->isEnabled(), w.isVisible()});
        clickButton(w.Btn_Stop_Sms);
    };

    QTest::mouseClick(w.Btn_Send_Sms, Qt::LeftButton);

    ASSERT_EQ(server.requests.size(), 1);
    ASSERT_EQ(seen.size(), 1);
    EXPECT_TRUE(seen[0].busy);
    EXPECT_TRUE(seen[0].stopShown && seen[0].stopEnabled);
    EXPECT_FALSE(seen[0].sendEnabled || seen[0].listEnabled || seen[0].accountEnabled);
    EXPECT_TRUE(seen[0].openAfterClose);
    const QStringList rest = all.mid(200);
    EXPECT_EQ(logLines(w), (QStringList{QStringLiteral("发送成功 :  ") + all.mid(0, 200).join(u',') +
                                            QStringLiteral(" :  08:15:00"),
                                        QStringLiteral("未发送  : ") + rest.join(u',') + QStringLiteral(" : 08:15:00")}));
    EXPECT_EQ(w.Edt_Sms_Phone->toPlainText(), rest.join(u','));
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("已停止发送。已发送成功：200 个号码。\n结果不明：0 个号码。\n"
                                                       "未发送：250 个号码，已留在手机号码框中，可再次发送。")});
    // The window is itself again; sending once more sends only the rest.
    EXPECT_FALSE(w.busy());
    EXPECT_FALSE(w.Btn_Stop_Sms->isVisibleTo(&w));
    EXPECT_TRUE(w.Btn_Send_Sms->isEnabled() && w.DBKH->isEnabled());
    server.onRequest = nullptr;
    QTest::mouseClick(w.Btn_Send_Sms, Qt::LeftButton);
    ASSERT_EQ(server.requests.size(), 3);
    EXPECT_EQ(server.requests[1].parts.value("in2").toStringList(), all.mid(200, 200));
    EXPECT_EQ(server.requests[2].parts.value("in2").toStringList(), all.mid(400));
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("成功!")});
}

// The session ends (SIGTERM, a hang-up or Ctrl+C, through the program's own
// handler) while the gateway holds the second of three batches: the program's
// end waits for the send, which cuts that call short and calls its batch in
// doubt, sends no third batch, asks nothing, and writes every line (to the
// window and to the program's log) before the database is closed.
TEST_F(GroupSmsSoap, SessionEndDuringASendLogsTheBatchInFlightAsInDoubt)
{
    addCustomers(450);
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(sig);
        FakeSoapServer server;
        server.script(QStringLiteral("sendSMS"), FakeReply::value(QStringLiteral("1")));
        server.setDefault(FakeReply::silent());
        // Only the session's end cuts the second call short.
        TFrmQFDXPT& w = open(soapGateway(server.url(), 60000));
        waits.clear();
        const QStringList all = tickAll(w);
        shownTexts();

        static QStringList* programLog = nullptr;
        QStringList logged;
        programLog = &logged;
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& m) { programLog->append(m); });
        struct AtClose {
            QStringList windowLog;
            bool busy;
            bool databaseOpen;
        };
        QList<AtClose> closes;
        // What the program does on the request: close the database.
        os::onTerminationRequest([&] {
            closes.append({logLines(w), w.busy(), db().connected()});
            logged << QStringLiteral("<database closed>");
            db().close();
        });
        server.onRequest = [&](const RecordedRequest&) {
            if (server.requests.size() == 2)
                ::kill(::getpid(), sig);
        };

        QTest::mouseClick(w.Btn_Send_Sms, Qt::LeftButton);
        const QList<AtClose> beforeTheLoop = closes;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        qInstallMessageHandler(previous);
        os::onTerminationRequest([] {});

        EXPECT_TRUE(beforeTheLoop.isEmpty()) << "the program ended inside the send";
        ASSERT_EQ(server.requests.size(), 2);
        const QStringList lines = {
            QStringLiteral("发送成功 :  ") + all.mid(0, 200).join(u',') + QStringLiteral(" :  08:15:00"),
            QStringLiteral("结果不明  : ") + all.mid(200, 200).join(u',') + QStringLiteral(" : 08:15:00"),
            QStringLiteral("未发送  : ") + all.mid(400).join(u',') + QStringLiteral(" : 08:15:00")};
        EXPECT_EQ(logLines(w), lines);
        EXPECT_EQ(w.Edt_Sms_Phone->toPlainText(), all.mid(400).join(u','));
        EXPECT_TRUE(shownTexts().isEmpty());
        EXPECT_EQ(waits, QList<int>{1000});  // after the first batch only
        ASSERT_EQ(closes.size(), 1);
        EXPECT_EQ(closes[0].windowLog, lines);
        EXPECT_FALSE(closes[0].busy);
        EXPECT_TRUE(closes[0].databaseOpen);
        const qsizetype closed = logged.indexOf(QStringLiteral("<database closed>"));
        for (const QString& line : lines) {
            const qsizetype at = logged.indexOf(line);
            EXPECT_TRUE(at >= 0 && at < closed) << line.left(20).toStdString();
        }
        for (const QString& m : logged) {
            EXPECT_FALSE(m.contains(QStringLiteral("not sent"))) << m.left(200).toStdString();
            EXPECT_FALSE(m.contains(QStringLiteral("sending stopped"))) << m.left(200).toStdString();
        }
        EXPECT_FALSE(w.busy());
        db().open();
        EXPECT_EQ(sms::readAccount(db()).signature, QStringLiteral("宏达商行"));  // kept before the close
        window.reset();
    }
}

// A session end while the send's check box or its result box is open is not
// put off behind the box: the program's close runs at once, and it closes the
// box. (The boxes here are real; a watchdog plays the user who never comes.)
TEST_F(GroupSmsSoap, SessionEndDuringTheSendsBoxesIsNotPutOff)
{
    const qint64 party = addParty(1, QStringLiteral("客户"), mobile(1));
    const struct {
        const char* name;
        QString content;
        QString box;
    } cases[] = {
        {"check", QString(), QStringLiteral("请输入要发送的短信内容!")},
        {"result", QStringLiteral("周末全场八折"), QStringLiteral("成功!")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TFrmQFDXPT& w = openRecording();
        click(w, party);
        fillMessage(w, c.content);
        QString boxAtRequest;
        int requests = 0;
        os::onTerminationRequest([&] {
            ++requests;
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                boxAtRequest = box->text();
            forms::closeModalWindows();
        });
        QTimer signalOnBox;
        QObject::connect(&signalOnBox, &QTimer::timeout, [&] {
            if (QApplication::activeModalWidget()) {
                signalOnBox.stop();
                ::kill(::getpid(), SIGTERM);
            }
        });
        bool watchdogClosed = false;
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                watchdogClosed = true;
                box->done(QDialog::Rejected);
            }
        });
        script.reset();
        signalOnBox.start(5);
        watchdog.start(20000);

        QTest::mouseClick(w.Btn_Send_Sms, Qt::LeftButton);
        script = std::make_unique<forms::DialogScript>();
        QCoreApplication::processEvents();
        os::onTerminationRequest([] {});

        EXPECT_EQ(boxAtRequest, c.box);
        EXPECT_EQ(requests, 1);
        EXPECT_FALSE(watchdogClosed);
        window.reset();
    }
}

// The account of a send, from the codes of its batches and what became of
// each call.
TEST(SendTally, CountsSentDoubtfulAndUnsentNumbers)
{
    using F = sms::CallFate;
    sms::SendTally t;
    t.tried(QStringLiteral("13800000001,,13800000002"), 1, F::Answered);
    t.tried(QStringLiteral("13800000003"), 126, F::Unknown);
    t.tried(QStringLiteral("13800000004"), 101, F::NotSent);
    t.tried(QStringLiteral("13800000007"), 201, F::Answered);
    t.tried(QStringLiteral("13800000008,13800000009"), 109, F::Answered);
    t.skipped(QStringLiteral("13800000005, 13800000006"));
    EXPECT_EQ(t.results(), (QList<int>{1, 126, 101, 201, 109}));
    EXPECT_EQ(t.sentCount(), 2);
    EXPECT_EQ(t.doubtfulCount(), 3);
    EXPECT_EQ(t.unsent(), (QStringList{"13800000004", "13800000007", "13800000005", "13800000006"}));
    EXPECT_TRUE(t.anySkipped());
    EXPECT_FALSE(t.allSent());
    EXPECT_EQ(t.report(QStringLiteral("网络故障"), true),
              QStringLiteral("网络故障\n已停止发送。已发送成功：2 个号码。\n"
                             "结果不明：3 个号码（已从手机号码框中取出，见发送记录；其中可能已有收到的，请勿直接重发）。\n"
                             "未发送：4 个号码，已留在手机号码框中，可再次发送。"));

    sms::SendTally good;
    EXPECT_FALSE(good.allSent());
    good.tried(QStringLiteral("13800000001"), 1, F::Answered);
    good.tried(QStringLiteral("13800000002"), 1, F::Answered);
    EXPECT_TRUE(good.allSent());

    sms::SendTally none;
    none.tried(QStringLiteral("13800000001,13800000002"), 201, F::Answered);
    none.skipped(QStringLiteral("13800000003"));
    EXPECT_EQ(none.report(QStringLiteral("计费失败，请充值"), true),
              QStringLiteral("计费失败，请充值\n没有发送任何号码：全部 3 个号码都还在手机号码框中，可以再次发送。"));

    // Which results end a send: no readable answer, an unreachable gateway,
    // the account or its money, the message itself.
    const struct {
        int code;
        F fate;
        bool ends;
    } codes[] = {{101, F::NotSent, true},    {101, F::Unknown, true},    {126, F::Unknown, true},
                 {-1, F::NotSent, true},     {125, F::NotSent, true},    {201, F::Answered, true},
                 {18, F::Answered, true},    {24, F::Answered, true},    {106, F::NotSent, true},
                 {110, F::Answered, true},   {113, F::NotSent, true},    {20, F::Answered, true},
                 {1, F::Answered, false},    {0, F::Answered, false},    {17, F::Answered, false},
                 {107, F::Answered, false},  {109, F::Answered, false},  {57, F::Answered, false},
                 {999, F::Answered, false}};
    for (const auto& c : codes)
        EXPECT_EQ(sms::endsTheSend(c.code, c.fate), c.ends) << c.code << " " << int(c.fate);
}

// A gateway that is not set up (no address, or plain http to another machine)
// makes every action say what to set and where, not the vendor library's code
// text; nothing is thrown and nothing is sent.
TEST_F(SmsWindowTest, UnsetGatewaySaysWhatToSetAndWhere)
{
    const struct {
        const char* name;
        QString url;  // empty: no GatewayUrl key
        QString says;
    } cases[] = {
        {"NoAddress", QString(), QStringLiteral("未设置短信网关地址")},
        {"PlainHttpElsewhere", QStringLiteral("http://192.0.2.10/sdk/SDKService"), QStringLiteral("192.0.2.10")},
        {"BadAddressWithPassword", QStringLiteral("https://shop:geheim@gw example/sdk"),
         QStringLiteral("gw example/sdk")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        os::IniFile ini(SettingsPath());
        ini.writeString(QStringLiteral("dx"), QStringLiteral("GatewayUrl"), c.url);
        TFrmQFDXPT& w = open(MakeSmsGateway());
        shownTexts();
        w.Edt_Sms_Phone->setPlainText(QStringLiteral("13800000001，13800000002 13800000003"));
        fillMessage(w);
        w.Edt_SN_PWD->setText(QStringLiteral("pw"));
        for (QLineEdit* e : {w.Edt_EntName, w.Edt_LinkName, w.Edt_LinkPhone, w.Edt_LinkMobile, w.Edt_Email,
                             w.Edt_Address})
            e->setText(QStringLiteral("x"));

        QTest::mouseClick(w.Btn_Send_Sms, Qt::LeftButton);
        const QStringList log = logLines(w);
        ASSERT_EQ(log.size(), 1);
        EXPECT_EQ(log[0], QStringLiteral("发送失败  : 13800000001,13800000002,13800000003 : 08:15:00"));
        QTest::mouseClick(w.Btn_Balance, Qt::LeftButton);
        w.PgBOTTOM->setCurrentIndex(1);
        clickButton(w.btzx);
        openCompanyPanel(w);
        clickButton(w.Btn_Reg);
        EXPECT_FALSE(w.plxx->isVisibleTo(&w));
        const QStringList texts = shownTexts();
        ASSERT_EQ(texts.size(), 4);
        for (const QString& t : texts) {
            EXPECT_TRUE(t.contains(c.says)) << t.toStdString();
            EXPECT_FALSE(t.contains(QStringLiteral("geheim")) || t.contains(QStringLiteral("shop:"))) << t.toStdString();
            EXPECT_TRUE(t.contains(SettingsPath())) << t.toStdString();
            EXPECT_TRUE(t.contains(QStringLiteral("[dx]")) && t.contains(QStringLiteral("GatewayUrl")))
                << t.toStdString();
        }
        window.reset();
    }
}

// The same codes answered by a gateway that is set up keep their own texts.
TEST_F(SmsWindowTest, CodesAnsweredByTheGatewayKeepTheirTexts)
{
    TFrmQFDXPT& w = openRecording();
    for (int code : {125, -1}) {
        codes = {code};
        QTest::mouseClick(w.Btn_Balance, Qt::LeftButton);
        EXPECT_EQ(shownTexts(), QStringList{sms::smsResultText(code)});
    }
    EXPECT_EQ(sms::smsResultText(125), QStringLiteral("初始化通讯SOCKET失败"));
}

// The checks before sending, in their order; nothing reaches the gateway.
TEST_F(SmsWindowTest, RefusesBeforeSending)
{
    const QString chinese498 = QString(498, QChar(0x4E2D));  // 中: two bytes each
    struct Case {
        const char* name;
        QString text;
        QString signature;
        QString numbers;
        QString refusal;  // empty: sent
    } cases[] = {
        {"NoText", QStringLiteral("  "), QStringLiteral("店"), QStringLiteral("13800000001"),
         QStringLiteral("请输入要发送的短信内容!")},
        {"NoSignature", QStringLiteral("你好"), QStringLiteral(" "), QStringLiteral("13800000001"),
         QStringLiteral("请输入签名(公司名称)!")},
        {"NoNumber", QStringLiteral("你好"), QStringLiteral("店"), QStringLiteral(" \n"),
         QStringLiteral("请输入要发送短信的手机号!")},
        {"At998Bytes", chinese498, QStringLiteral("ab"), QStringLiteral("13800000001"), QString()},
        {"At999Bytes", chinese498, QStringLiteral("abc"), QStringLiteral("13800000001"),
         QStringLiteral("短信长度(内容+签名)不能超过500字!")},
        {"BlanksOfTheSignatureCount", chinese498, QStringLiteral(" a "), QStringLiteral("13800000001"),
         QStringLiteral("短信长度(内容+签名)不能超过500字!")},
        {"MixedText", QStringLiteral("a") + QString(498, QChar(0x4E2D)) + QStringLiteral("b"),
         QStringLiteral("c"), QStringLiteral("13800000001"),
         QStringLiteral("短信长度(内容+签名)不能超过500字!")},
    };
    TFrmQFDXPT& w = openRecording();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        shownTexts();
        w.Edt_Sms_Cont->setPlainText(c.text);
        w.Edqm->setText(c.signature);
        w.Edt_Sms_Phone->setPlainText(c.numbers);
        QTest::mouseClick(w.Btn_Send_Sms, Qt::LeftButton);
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(calls.size(), 1);
            EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("成功!")});
        } else {
            EXPECT_TRUE(calls.isEmpty());
            EXPECT_EQ(shownTexts(), QStringList{c.refusal});
        }
    }
}

TEST_F(SmsWindowTest, ScheduledSendPassesTheTimeWithoutColons)
{
    TFrmQFDXPT& w = openRecording();
    chooseRadio(w.RGIFgsfs, 1);
    EXPECT_TRUE(w.PLDSFSDX->isVisibleTo(&w));
    w.TDate->setDate(QDate(2024, 5, 3));
    w.TTIME->setTime(QTime(9, 30, 0));
    w.Edt_Sms_Phone->setPlainText(QStringLiteral("13800000001,13800000002"));
    fillMessage(w);
    codes = {113};

    QTest::mouseClick(w.Btn_Send_Sms, Qt::LeftButton);

    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].op, QStringLiteral("SendScheSMS"));
    EXPECT_EQ(calls[0].args, (QStringList{kSerial, QStringLiteral("13800000001,13800000002"),
                                          QStringLiteral("【宏达商行】周末全场八折"), QStringLiteral("20240503093000")}));
    EXPECT_EQ(logLines(w), QStringList{QStringLiteral(
                               "发送失败 :  13800000001,13800000002 :定时发送时间2024-05-03 09:30:00")});
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("定时时间为空或格式不正确\n"
                                                       "没有发送任何号码：全部 2 个号码都还在手机号码框中，可以再次发送。")});
    chooseRadio(w.RGIFgsfs, 0);
    EXPECT_FALSE(w.PLDSFSDX->isVisibleTo(&w));
}

// Ticking rows builds the number list and its repeat list; a number shared by
// two parties stays while one of them is ticked.
TEST_F(SmsWindowTest, TickingRowsKeepsTheNumberListAndItsRepeats)
{
    const qint64 a = addParty(1, QStringLiteral("甲"), QStringLiteral("13800000001"));
    const qint64 b = addParty(1, QStringLiteral("乙"), QStringLiteral(" 13800000001 "));
    const qint64 c = addParty(1, QStringLiteral("丙"), QStringLiteral("13800000003"));
    const qint64 shortNo = addParty(1, QStringLiteral("丁"), QStringLiteral("1380000000"));
    TFrmQFDXPT& w = openRecording();

    click(w, a);
    click(w, b);
    click(w, c);
    EXPECT_EQ(w.Edt_Sms_Phone->toPlainText(), QStringLiteral("13800000001,13800000003"));
    EXPECT_EQ(w.EDCF->text(), QStringLiteral("13800000001"));
    EXPECT_TRUE(flagged(db(), a) && flagged(db(), b) && flagged(db(), c));
    EXPECT_EQ(w.btnqbhq->text(), QStringLiteral("取消全部"));

    click(w, shortNo);
    EXPECT_TRUE(flagged(db(), shortNo));
    EXPECT_EQ(w.Edt_Sms_Phone->toPlainText(), QStringLiteral("13800000001,13800000003"));

    click(w, a);
    EXPECT_FALSE(flagged(db(), a));
    EXPECT_EQ(w.Edt_Sms_Phone->toPlainText(), QStringLiteral("13800000001,13800000003"));
    EXPECT_TRUE(w.EDCF->text().isEmpty());
    click(w, b);
    EXPECT_EQ(w.Edt_Sms_Phone->toPlainText(), QStringLiteral("13800000003"));

    // Choosing another kind clears every tick and both lists.
    chooseRadio(w.RBGLHY, 1);
    EXPECT_EQ(w.kind, 2);
    EXPECT_FALSE(flagged(db(), c));
    EXPECT_TRUE(w.Edt_Sms_Phone->toPlainText().isEmpty());
    EXPECT_EQ(w.ADOQkh.recordCount(), 0);
}

// A number typed or deleted by hand is compared as a whole entry.
TEST_F(SmsWindowTest, HandEditedNumbersAreComparedAsWholeEntries)
{
    const qint64 a = addParty(1, QStringLiteral("甲"), QStringLiteral("13812345678"));
    const qint64 b = addParty(1, QStringLiteral("乙"), QStringLiteral("13900000002"));
    TFrmQFDXPT& w = openRecording();
    // A longer typed number that contains the party's is another number.
    w.Edt_Sms_Phone->setPlainText(QStringLiteral("8613812345678"));
    click(w, a);
    EXPECT_EQ(w.Edt_Sms_Phone->toPlainText(), QStringLiteral("8613812345678,13812345678"));
    EXPECT_TRUE(w.EDCF->text().isEmpty());

    // Unticking a party whose number was deleted by hand leaves the list alone.
    click(w, b);
    w.Edt_Sms_Phone->setPlainText(QStringLiteral("8613812345678,13812345678"));
    click(w, b);
    EXPECT_FALSE(flagged(db(), b));
    EXPECT_EQ(w.Edt_Sms_Phone->toPlainText(), QStringLiteral("8613812345678,13812345678"));
    click(w, a);
    EXPECT_EQ(w.Edt_Sms_Phone->toPlainText(), QStringLiteral("8613812345678"));
}

// A mouse click on the tick box ticks the row once, and the sorted order and
// its marker survive the tick.
TEST_F(SmsWindowTest, ClickOnTheTickBoxTicksOnceAndKeepsTheOrder)
{
    addParty(1, QStringLiteral("b"), QStringLiteral("13800000002"));
    const qint64 a = addParty(1, QStringLiteral("a"), QStringLiteral("13800000001"));
    addParty(1, QStringLiteral("c"), QStringLiteral("13800000003"));
    TFrmQFDXPT& w = openRecording();
    clickTitle(w.DBKH, 2);  // 供货商简称 ascending
    ASSERT_EQ(rowOf(w, a), 0);
    clickCell(w.DBKH, 0, 1);
    EXPECT_TRUE(flagged(db(), a));
    EXPECT_EQ(w.Edt_Sms_Phone->toPlainText(), QStringLiteral("13800000001"));
    EXPECT_EQ(rowOf(w, a), 0);
    EXPECT_EQ(w.DBKH->sortMarker(2), forms::SortMarker::Up);
    EXPECT_EQ(w.DBKH->model()->index(0, 1).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
}

// 全部选中 acts only before any row was clicked; then it only clears.
TEST_F(SmsWindowTest, SelectAllTogglesEveryPartyOfEveryKind)
{
    const qint64 a = addParty(1, QStringLiteral("甲"), QStringLiteral("13800000001"));
    const qint64 s = addParty(2, QStringLiteral("供"), QStringLiteral("13800000009"));
    TFrmQFDXPT& w = openRecording();
    QTest::mouseClick(w.btnqbhq, Qt::LeftButton);
    EXPECT_TRUE(flagged(db(), a) && flagged(db(), s));
    EXPECT_EQ(w.Edt_Sms_Phone->toPlainText(), QStringLiteral("13800000001"));
    QTest::mouseClick(w.btnqbhq, Qt::LeftButton);
    EXPECT_FALSE(flagged(db(), a) || flagged(db(), s));
    EXPECT_TRUE(w.Edt_Sms_Phone->toPlainText().isEmpty());
    EXPECT_EQ(w.btnqbhq->text(), QStringLiteral("全部选中"));

    click(w, a);
    QTest::mouseClick(w.btnqbhq, Qt::LeftButton);
    EXPECT_FALSE(flagged(db(), a));
    EXPECT_TRUE(w.Edt_Sms_Phone->toPlainText().isEmpty());
}

TEST_F(SmsWindowTest, RegisterChecksTheCompanyDataAndKeepsTheSignature)
{
    db().execute(QStringLiteral("insert into dxzc (序列号, 密码, 签名) values ('old', '', '宏达')"));
    TFrmQFDXPT& w = openRecording();
    EXPECT_EQ(w.Edqm->text(), QStringLiteral("宏达"));
    EXPECT_EQ(w.Edt_SN_PWD->echoMode(), QLineEdit::Password);

    openCompanyPanel(w);
    w.Edt_SN->setText(QStringLiteral(" "));
    clickButton(w.Btn_Reg);
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("请填写卡号和密码！")});

    w.Edt_SN->setText(QStringLiteral(" SN-1 "));
    w.Edt_SN_PWD->setText(QStringLiteral(" p'w "));
    const std::pair<QLineEdit*, QString> order[] = {
        {w.Edt_EntName, QStringLiteral("请填写企业名称")}, {w.Edt_LinkName, QStringLiteral("请填写联系人")},
        {w.Edt_LinkPhone, QStringLiteral("请填写电话")},   {w.Edt_LinkMobile, QStringLiteral("请填写手机")},
        {w.Edt_Email, QStringLiteral("请填写电子邮件")},   {w.Edt_Address, QStringLiteral("请填写地址")},
    };
    for (const auto& [edit, refusal] : order) {
        clickButton(w.Btn_Reg);
        EXPECT_EQ(shownTexts(), QStringList{refusal});
        edit->setText(edit->objectName() + QStringLiteral(" "));
    }
    EXPECT_TRUE(calls.isEmpty());
    codes = {103};
    clickButton(w.Btn_Reg);

    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].args,
              (QStringList{"SN-1", "p'w", "Edt_EntName ", "Edt_LinkName ", "Edt_LinkPhone ", "Edt_LinkMobile ",
                           "Edt_Email ", "Edt_LinkPhone ", "Edt_Address ", "100000"}));
    EXPECT_EQ(shownTexts(), QStringList{sms::smsResultText(103)});
    EXPECT_FALSE(w.plxx->isVisibleTo(&w));
    const sms::SmsAccount account = sms::readAccount(db());
    EXPECT_EQ(account.serial, QStringLiteral("SN-1"));
    EXPECT_EQ(account.signature, QStringLiteral("宏达"));
    const os::IniFile ini(SettingsPath());
    EXPECT_EQ(ini.readString(QStringLiteral("dx"), QStringLiteral("Edt_PostCode")), QStringLiteral("100000"));
    EXPECT_EQ(ini.readString(QStringLiteral("dx"), QStringLiteral("Edt_EntName")), QStringLiteral("Edt_EntName"));

    // The settings file keeps its values trimmed; the next opening reads them back.
    window.reset();
    TFrmQFDXPT& again = openRecording();
    EXPECT_EQ(again.Edt_Address->text(), QStringLiteral("Edt_Address"));
    EXPECT_EQ(again.Edt_SN->text(), QStringLiteral("SN-1"));
}

// A settings file the account cannot write: the company data is said not to
// be saved, naming the file, and the registration still goes to the gateway.
TEST_F(SmsWindowTest, CompanyDataThatCannotBeWrittenIsSaid)
{
    QFile ini(SettingsPath());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[dx]\nEdt_EntName=旧名\n");
    ini.close();
    TFrmQFDXPT& w = openRecording();
    openCompanyPanel(w);
    w.Edt_SN->setText(QStringLiteral("SN-1"));
    w.Edt_SN_PWD->setText(QStringLiteral("pw"));
    for (QLineEdit* e : {w.Edt_EntName, w.Edt_LinkName, w.Edt_LinkPhone, w.Edt_LinkMobile, w.Edt_Email, w.Edt_Address})
        e->setText(e->objectName());
    shownTexts();
    codes = {1};
    {
        ReadOnlyForUs readOnly(dir.path(), {SettingsPath()});
        ASSERT_TRUE(readOnly.active());
        clickButton(w.Btn_Reg);
    }
    EXPECT_EQ(shownTexts(), (QStringList{QStringLiteral("设置没有保存：无法写入设置文件 %1（没有写入权限）").arg(SettingsPath()),
                                         sms::smsResultText(1)}));
    EXPECT_EQ(calls.size(), 1);
    EXPECT_EQ(os::IniFile(SettingsPath()).readString(QStringLiteral("dx"), QStringLiteral("Edt_EntName")),
              QStringLiteral("旧名"));
}

// The card password goes to the gateway and nowhere else: not into the file,
// not into its journal, not even a password an older version stored there.
TEST_F(SmsWindowTest, RegistrationLeavesNoByteOfThePasswordInTheFile)
{
    const QString legacy = QStringLiteral("Old-Secret-旧密码-4711");
    const QString typed = QStringLiteral("New-Secret-新密码-9182");
    db().execute(QStringLiteral("insert into dxzc (序列号, 密码, 签名) values ('SN-0', ?, '宏达')"), {legacy});
    TFrmQFDXPT& w = openRecording();
    EXPECT_TRUE(w.Edt_SN_PWD->text().isEmpty());
    w.Edt_SN->setText(QStringLiteral("SN-1"));
    w.Edt_SN_PWD->setText(typed);
    openCompanyPanel(w);
    for (QLineEdit* e : {w.Edt_EntName, w.Edt_LinkName, w.Edt_LinkPhone, w.Edt_LinkMobile, w.Edt_Email,
                         w.Edt_Address})
        e->setText(QStringLiteral("x"));
    clickButton(w.Btn_Reg);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].args.value(1), typed);

    jet::Dataset q(&db());
    q.setSql(QStringLiteral("select 序列号, 密码, 签名 from dxzc"));
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.text(0, 0), QStringLiteral("SN-1"));
    EXPECT_EQ(q.text(0, 1), QString());
    EXPECT_EQ(q.text(0, 2), QStringLiteral("宏达"));
    for (const QString& file : {DatabaseFilePath(), DatabaseFilePath() + QStringLiteral("-journal")}) {
        QFile f(file);
        const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        for (const QString& secret : {legacy, typed}) {
            EXPECT_FALSE(bytes.contains(secret.toUtf8())) << file.toStdString();
            // Nor its tail, had a prefix been overwritten.
            EXPECT_FALSE(bytes.contains(secret.right(8).toUtf8())) << file.toStdString();
        }
    }
    // The password stays in the box for the rest of the session.
    window->hide();
    window->show();
    EXPECT_EQ(w.Edt_SN_PWD->text(), typed);
}

// 查询余额, 注册 and 注销 say what the greyed window waits for, and no longer
// once the answer is in.
TEST_F(SmsWindowTest, WaitingCallsSayWhatTheyWaitFor)
{
    TFrmQFDXPT& w = openRecording();
    auto& gateway = static_cast<RecordingGateway&>(w.gateway());
    QString status;
    bool greyed = false;
    gateway.during = [&] {
        status = w.Lzt->text();
        greyed = w.busy() && !w.Btn_Send_Sms->isEnabled() && !w.Btn_Balance->isEnabled() && !w.btzx->isEnabled();
    };
    w.Edt_SN->setText(QStringLiteral("SN-1"));
    w.Edt_SN_PWD->setText(QStringLiteral("pw"));
    for (QLineEdit* e : {w.Edt_EntName, w.Edt_LinkName, w.Edt_LinkPhone, w.Edt_LinkMobile, w.Edt_Email,
                         w.Edt_Address})
        e->setText(QStringLiteral("x"));
    const struct {
        const char* name;
        QPushButton* button;
        QString says;
    } cases[] = {
        {"Balance", w.Btn_Balance, QStringLiteral("正在向短信网关查询余额，请稍候")},
        {"Unregister", w.btzx, QStringLiteral("正在向短信网关注销本机，请稍候")},
        {"Register", w.Btn_Reg, QStringLiteral("正在向短信网关注册本机和企业信息，请稍候")},
    };
    w.PgBOTTOM->setCurrentIndex(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        status.clear();
        greyed = false;
        calls.clear();
        if (c.button == w.Btn_Reg)
            QTest::mouseClick(w.btzc, Qt::LeftButton);
        ASSERT_TRUE(c.button->isVisible());
        QTest::mouseClick(c.button, Qt::LeftButton);
        ASSERT_EQ(calls.size(), 1);
        EXPECT_TRUE(status.trimmed().startsWith(c.says)) << status.toStdString();
        EXPECT_TRUE(greyed);
        EXPECT_TRUE(w.Lzt->text().trimmed().isEmpty()) << w.Lzt->text().toStdString();
        EXPECT_TRUE(w.Btn_Send_Sms->isEnabled());
        EXPECT_EQ(shownTexts().size(), 1);
    }
}

TEST_F(SmsWindowTest, BalanceAndUnregister)
{
    TFrmQFDXPT& w = openRecording();
    w.Edt_SN->setText(QStringLiteral(" SN-1 "));
    QTest::mouseClick(w.Btn_Balance, Qt::LeftButton);
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("123.45 元")});
    codes = {12, 22};
    QTest::mouseClick(w.Btn_Balance, Qt::LeftButton);
    w.PgBOTTOM->setCurrentIndex(1);
    clickButton(w.btzx);
    EXPECT_EQ(shownTexts(), (QStringList{QStringLiteral("服务器返回:查询余额失败"),
                                         QStringLiteral("服务器返回:注销失败")}));
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls[2].op, QStringLiteral("UnRegister"));
    EXPECT_EQ(calls[2].args, QStringList{QStringLiteral("SN-1")});
}

// The company panel's 取消 hides it without a call; 关闭 closes the window.
TEST_F(SmsWindowTest, CancelHidesTheCompanyPanelAndCloseClosesTheWindow)
{
    TFrmQFDXPT& w = openRecording();
    openCompanyPanel(w);
    clickButton(w.BTCANCEL);
    EXPECT_FALSE(w.plxx->isVisible());
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(w.isVisible());
    clickButton(w.sbcancel);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Rejected);
    EXPECT_TRUE(shownTexts().isEmpty());
}

// At the size the window takes on a 1366x768 screen every recipient column
// shows its whole content without a sideways scroll; on a narrower window only
// the company name gives way, never a telephone number.
TEST_F(SmsWindowTest, RecipientColumnsShowTheirContent)
{
    for (int i = 0; i < 3; ++i)
        db().execute(QStringLiteral("insert into KhGHS (Peocode, PeoContPeoname, PeoTel, Peomobil, PeoCompanyname, "
                                    "Peotype) values (?,?,?,?,?,'1')"),
                     {QStringLiteral("宏达五金电器商行%1").arg(i), QStringLiteral("欧阳志远"),
                      QStringLiteral("0571-88880000转8123"), QStringLiteral("1390000000%1").arg(i),
                      QStringLiteral("杭州市西湖区宏达五金电器有限责任公司")});
    TFrmQFDXPT& w = openRecording();
    const QRect screen = w.screen()->availableGeometry();
    EXPECT_LE(w.width(), screen.width());
    EXPECT_LE(w.height(), screen.height());

    auto needs = [&w](int pos) { return static_cast<QAbstractItemView*>(w.DBKH)->sizeHintForColumn(pos); };
    auto shown = [&w](int pos) { return w.DBKH->horizontalHeader()->sectionSize(pos); };
    const int company = 6;
    ASSERT_EQ(w.DBKH->model()->columnCount(), 7);
    ASSERT_TRUE(w.DBKH->isColumnHidden(0));

    w.resize(1280, 728);
    w.layout()->activate();
    QCoreApplication::processEvents();
    for (int pos = 1; pos <= company; ++pos)
        EXPECT_GE(shown(pos), needs(pos)) << pos;
    EXPECT_EQ(w.DBKH->horizontalScrollBar()->maximum(), 0);

    const int phone = shown(4);
    w.resize(1100, 700);
    w.layout()->activate();
    QCoreApplication::processEvents();
    for (int pos = 1; pos < company; ++pos)
        EXPECT_GE(shown(pos), needs(pos)) << pos;
    EXPECT_EQ(shown(4), phone);
    EXPECT_LT(shown(company), needs(company));
    EXPECT_EQ(w.DBKH->horizontalScrollBar()->maximum(), 0);
}

// The send log shows the line just added.
TEST_F(SmsWindowTest, SendLogScrollsToTheNewLine)
{
    TFrmQFDXPT& w = openRecording();
    w.resize(1280, 728);
    QStringList numbers;
    for (int i = 0; i < 200 * 20; ++i)
        numbers << mobile(i);
    w.Edt_Sms_Phone->setPlainText(numbers.join(u','));
    fillMessage(w);
    QTest::mouseClick(w.Btn_Send_Sms, Qt::LeftButton);
    ASSERT_EQ(w.ListBox_SendSms_Msg->count(), 20);
    const QScrollBar* bar = w.ListBox_SendSms_Msg->verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    const QRect last = w.ListBox_SendSms_Msg->visualItemRect(w.ListBox_SendSms_Msg->item(19));
    EXPECT_TRUE(w.ListBox_SendSms_Msg->viewport()->rect().contains(last.bottomLeft()));
}

// The number list keeps its numbers to itself.
TEST_F(SmsWindowTest, NumberListCannotBeCopied)
{
    TFrmQFDXPT& w = openRecording();
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    w.Edt_Sms_Phone->setPlainText(QStringLiteral("13800000001"));
    w.Edt_Sms_Phone->selectAll();
    QTest::keySequence(w.Edt_Sms_Phone, QKeySequence::Copy);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    w.Edt_Sms_Phone->copy();
    EXPECT_FALSE(QGuiApplication::clipboard()->text().contains(QStringLiteral("13800000001")));
    EXPECT_EQ(w.Edt_Sms_Phone->contextMenuPolicy(), Qt::NoContextMenu);
}

// One account row: the first signature makes it, the account fills it in,
// and a later row never takes its place.
TEST_F(SmsWindowTest, AccountIsTheFirstRowAndKeepsItsSignature)
{
    EXPECT_FALSE(sms::readAccount(db()).exists);
    sms::saveSignature(db(), QStringLiteral("宏达'商行"));
    sms::saveAccount(db(), QStringLiteral("SN-1"));
    db().execute(QStringLiteral("insert into dxzc (序列号, 密码, 签名) values ('SN-2', 'x', 'y')"));
    sms::saveAccount(db(), QStringLiteral("SN-3"));
    const sms::SmsAccount a = sms::readAccount(db());
    EXPECT_EQ(a.serial, QStringLiteral("SN-3"));
    EXPECT_EQ(a.signature, QStringLiteral("宏达'商行"));
    jet::Dataset q(&db());
    q.setSql(QStringLiteral("select count(*) from dxzc where 序列号='SN-2'"));
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 1);
}
