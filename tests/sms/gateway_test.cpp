#include "fakesoapserver.h"
#include "testcert.h"
#include "tests/common/testapp.h"

#include "platform/os/inifile.h"
#include "platform/sms/httppost.h"
#include "platform/sms/keystore.h"
#include "platform/sms/sdkservice.h"
#include "platform/sms/soapsmsgateway.h"

#include <QFile>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <optional>

namespace {

const QString kNs = QStringLiteral("http://gateway.test/sdk");
const QString kSerial = QStringLiteral("6SDK-EMY-6688-ABCDE");
const QString kKey = QStringLiteral("k-5f1e0c9d7a3b");
const QString kPassword = QStringLiteral("pw'<&>秘密");

QString s(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

class GatewayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureTestApp();
        ASSERT_TRUE(dir.isValid());
    }
    QString keyFile() const { return dir.filePath(QStringLiteral("smsgateway.keys")); }
    sms::SoapSmsConfig config(const QString& url, int timeoutMs = 3000) const
    {
        return {url, kNs, timeoutMs, keyFile(), {}};
    }
    void giveKey() { ASSERT_TRUE(sms::SmsKeyStore(keyFile()).setKey(kSerial, kKey)); }
    int registerAll(sms::SmsGateway& g, const QString& password = kPassword)
    {
        return g.Register(kSerial, password, s("宏达商行"), s("张三"), s("010-1234"), s("13800000001"),
                          s("a@b.cn"), s("010-1234"), s("北京路1号"), s("100000"));
    }
    int fileMode() const
    {
        struct stat st {};
        if (::stat(QFile::encodeName(keyFile()).constData(), &st) != 0)
            return -1;
        return int(st.st_mode & 0777);
    }

    QTemporaryDir dir;
};

int sendOne(sms::SmsGateway& g)
{
    return g.SendSMS(kSerial, QStringLiteral("13800000000"), s("【店】你好"), QStringLiteral("5"));
}

// One row per way a call can end: what the server does, what the call gives.
constexpr int kSomeRequests = -1;

struct TransportCase {
    const char* name;
    std::function<void(FakeSoapServer&)> script;
    std::function<int(sms::SmsGateway&)> call;
    int expected;
    int requests;  // requests the server received (kSomeRequests: at least one)
    enum Target { Live, RefusedPort, NoEndpoint, PlainRemote } target = Live;
    bool withKey = true;
    int timeoutMs = 3000;  // only the silent case waits for it
    // What the gateway knows of the last call; by default none when nothing
    // reached the server, in doubt for 101 and 126, else answered.
    std::optional<sms::CallFate> fate = std::nullopt;
};

void PrintTo(const TransportCase& c, std::ostream* os)
{
    *os << c.name;
}

void noScript(FakeSoapServer&) {}

auto reply(const char* op, FakeReply r)
{
    return [op, r](FakeSoapServer& server) { server.script(QString::fromLatin1(op), r); };
}

class TransportTest : public GatewayTest, public ::testing::WithParamInterface<TransportCase> {};

TEST_P(TransportTest, GivesTheCode)
{
    const TransportCase& c = GetParam();
    FakeSoapServer server;
    c.script(server);
    if (c.withKey)
        giveKey();
    QString url;
    switch (c.target) {
    case TransportCase::Live:
        url = server.url();
        break;
    case TransportCase::RefusedPort:
        url = QStringLiteral("http://127.0.0.1:%1/sdk").arg(closedLoopbackPort());
        break;
    case TransportCase::NoEndpoint:
        break;
    case TransportCase::PlainRemote:
        url = QStringLiteral("http://192.0.2.10/sdk/SDKService");
        break;
    }
    sms::SoapSmsGateway gateway(config(url, c.timeoutMs));
    EXPECT_EQ(c.call(gateway), c.expected);
    if (c.requests == kSomeRequests)
        EXPECT_GE(server.requests.size(), 1);
    else
        EXPECT_EQ(server.requests.size(), c.requests);
    if (c.requests == 0) {
        EXPECT_EQ(server.connections, 0);
    }
    // Whether the gateway saw the call, and whether its answer was read,
    // decides whether a batch can be sent again without a doubt.
    const sms::CallFate fate = c.fate                                     ? *c.fate
                               : server.requests.isEmpty()                 ? sms::CallFate::NotSent
                               : (c.expected == 101 || c.expected == 126) ? sms::CallFate::Unknown
                                                                           : sms::CallFate::Answered;
    EXPECT_EQ(gateway.lastCallFate(), fate);
}

const char kHtml[] = "<html><head><title>502</title></head><body><h1>Bad Gateway</h1></body></html>";
const char kCutOff[] = "<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                       "<soap:Body><sendSMSResponse><out>1</out>";

#define SOAP_ANSWER(code)                                                                                   \
    "<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"          \
    "<soap:Body><sendSMSResponse><out>" code "</out></sendSMSResponse></soap:Body></soap:Envelope>"
// The same answers framed in the other ways HTTP/1.1 allows.
const char kChunked[] = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nTransfer-Encoding: chunked\r\n\r\n"
                        "1b;ext=1\r\n<?xml version=\"1.0\"?><soap:\r\n"
                        "8e\r\nEnvelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                        "<sendSMSResponse><out>17</out></sendSMSResponse></soap:Body></soap:\r\n"
                        "9\r\nEnvelope>\r\n0\r\nX-Trailer: t\r\n\r\n";
const char kUntilClose[] = "HTTP/1.0 200 OK\r\nContent-Type: text/xml\r\n\r\n" SOAP_ANSWER("1");
const char kAfterContinue[] = "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 177\r\n\r\n" SOAP_ANSWER("1");
const char kShortBody[] = "HTTP/1.1 200 OK\r\nContent-Length: 400\r\n\r\n" SOAP_ANSWER("1");

int registerCompany(sms::SmsGateway& g)
{
    return g.Register(kSerial, kPassword, s("宏达商行"), s("张三"), s("010-1234"), s("13800000001"), s("a@b.cn"),
                      s("010-1234"), s("北京路1号"), s("100000"));
}

INSTANTIATE_TEST_SUITE_P(
    Gateway, TransportTest,
    ::testing::Values(
        TransportCase{"Success", noScript, sendOne, 1, 1},
        TransportCase{"ServerCode17", reply("sendSMS", FakeReply::value("17")), sendOne, 17, 1},
        TransportCase{"UnlistedCode57", reply("sendSMS", FakeReply::value(" 57 ")), sendOne, 57, 1},
        TransportCase{"LateAnswerWithinTimeOut", reply("sendSMS", FakeReply::value("1").after(30)), sendOne, 1, 1},
        TransportCase{"RefusedPort", noScript, sendOne, 101, 0, TransportCase::RefusedPort},
        TransportCase{"SilentServer", reply("sendSMS", FakeReply::silent()), sendOne, 101, 1, TransportCase::Live,
                      true, 300},
        // Closed right after reading: the request is not sent a second time.
        TransportCase{"ConnectionClosed", [](FakeSoapServer& server) { server.setDefault(FakeReply::close()); },
                      sendOne, 101, 1},
        TransportCase{"ChunkedAnswer", reply("sendSMS", FakeReply::wire(kChunked)), sendOne, 17, 1},
        TransportCase{"AnswerEndsWithTheConnection", reply("sendSMS", FakeReply::wire(kUntilClose)), sendOne, 1, 1},
        TransportCase{"ContinueBeforeTheAnswer", reply("sendSMS", FakeReply::wire(kAfterContinue)), sendOne, 1, 1},
        TransportCase{"AnswerCutOff", reply("sendSMS", FakeReply::wire(kShortBody)), sendOne, 101, 1},
        TransportCase{"HeadersOnlyThenClosed", reply("sendSMS", FakeReply::wire("HTTP/1.1 200 OK\r\nContent-Type: "
                                                                                 "text/xml\r\n")),
                      sendOne, 101, 1},
        TransportCase{"NotHttp", reply("sendSMS", FakeReply::wire("SSH-2.0-OpenSSH\r\n")), sendOne, 126, 1},
        TransportCase{"HtmlServerError", reply("sendSMS", FakeReply::rawBody(kHtml, "text/html", 500)), sendOne, 126,
                      1},
        TransportCase{"HtmlPage", reply("sendSMS", FakeReply::rawBody(kHtml, "text/html")), sendOne, 126, 1},
        TransportCase{"HtmlErrorStatus", reply("sendSMS", FakeReply::rawBody(kHtml, "text/html", 404)), sendOne, 126,
                      1},
        TransportCase{"Garbage", reply("sendSMS", FakeReply::rawBody("\x01\x02garbage<<", "text/xml")), sendOne, 126,
                      1},
        TransportCase{"CutOffAnswer", reply("sendSMS", FakeReply::rawBody(kCutOff, "text/xml")), sendOne, 126, 1},
        TransportCase{"ResultNotANumber", reply("sendSMS", FakeReply::value("ok")), sendOne, 126, 1},
        TransportCase{"AnswerToAnotherOperation",
                      [](FakeSoapServer& server) {
                          server.script(QStringLiteral("sendSMS"),
                                        FakeReply::rawBody("<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\""
                                                           "http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                                                           "<logoutResponse><out>1</out></logoutResponse>"
                                                           "</soap:Body></soap:Envelope>",
                                                           "text/xml"));
                      },
                      sendOne, 126, 1},
        TransportCase{"FaultWithCode18", reply("sendSMS", FakeReply::fault(QStringLiteral("18"))), sendOne, 18, 1},
        TransportCase{"FaultWithoutCode", reply("sendSMS", FakeReply::fault(QString())), sendOne, 0, 1},
        TransportCase{"FaultSayingOneIsNoSuccess", reply("sendSMS", FakeReply::fault(QStringLiteral("1"))), sendOne,
                      0, 1},
        TransportCase{"RegisterRefused", reply("registEx", FakeReply::value("10")), registerCompany, 10, 1,
                      TransportCase::Live, false},
        TransportCase{"RegisterCompanyDataRefused", reply("registDetailInfo", FakeReply::value("11")),
                      registerCompany, 103, 2, TransportCase::Live, false},
        TransportCase{"RegisterCompanyDataLost",
                      [](FakeSoapServer& server) {
                          server.script(QStringLiteral("registEx"), FakeReply::value(QStringLiteral("1")));
                          server.setDefault(FakeReply::close());
                      },
                      registerCompany, 103, 2, TransportCase::Live, false, 3000, sms::CallFate::Unknown},
        TransportCase{"NoEndpoint", noScript, sendOne, -1, 0, TransportCase::NoEndpoint},
        TransportCase{"PlainHttpToAnotherMachine", noScript, sendOne, 125, 0, TransportCase::PlainRemote},
        TransportCase{"NoKey", noScript, sendOne, 106, 0, TransportCase::Live, false},
        TransportCase{"NoKeyForBalance", noScript,
                      [](sms::SmsGateway& g) {
                          QString b;
                          return g.GetBalance(kSerial, b);
                      },
                      106, 0, TransportCase::Live, false},
        TransportCase{"NoKeyToUnregister", noScript, [](sms::SmsGateway& g) { return g.UnRegister(kSerial); }, 106,
                      0, TransportCase::Live, false},
        TransportCase{"NoSerial", noScript,
                      [](sms::SmsGateway& g) {
                          return g.SendSMS(QStringLiteral("  "), QStringLiteral("13800000000"), s("x"),
                                           QStringLiteral("5"));
                      },
                      100, 0},
        TransportCase{"NoPassword", noScript,
                      [](sms::SmsGateway& g) {
                          return g.Register(kSerial, QStringLiteral(" "), s("a"), s("b"), s("c"), s("d"), s("e"),
                                            s("c"), s("f"), s("100000"));
                      },
                      106, 0, TransportCase::Live, false},
        TransportCase{"EmptyCompanyField", noScript,
                      [](sms::SmsGateway& g) {
                          return g.Register(kSerial, kPassword, s("a"), s("b"), s("c"), s("d"), QString(), s("c"),
                                            s("f"), s("100000"));
                      },
                      104, 0, TransportCase::Live, false},
        TransportCase{"OnlyEmptyNumbers", noScript,
                      [](sms::SmsGateway& g) { return g.SendSMS(kSerial, QStringLiteral(",,"), s("x"), s("5")); },
                      107, 0},
        TransportCase{"EmptyText", noScript,
                      [](sms::SmsGateway& g) {
                          return g.SendSMS(kSerial, QStringLiteral("13800000000"), QString(), s("5"));
                      },
                      110, 0},
        TransportCase{"SendTimeNotAMoment", noScript,
                      [](sms::SmsGateway& g) {
                          return g.SendScheSMS(kSerial, QStringLiteral("13800000000"), s("x"),
                                               QStringLiteral("20240231093000"));
                      },
                      113, 0},
        TransportCase{"SendTimeTooShort", noScript,
                      [](sms::SmsGateway& g) {
                          return g.SendScheSMS(kSerial, QStringLiteral("13800000000"), s("x"),
                                               QStringLiteral("2024050109300"));
                      },
                      113, 0}),
    [](const ::testing::TestParamInfo<TransportCase>& info) { return std::string(info.param.name); });

TEST_F(GatewayTest, WithoutEndpointEveryCallIsUnavailable)
{
    FakeSoapServer server;
    giveKey();
    sms::SoapSmsGateway g(config(QString()));
    QString balance = QStringLiteral("untouched");
    EXPECT_EQ(registerAll(g), -1);
    EXPECT_EQ(g.UnRegister(kSerial), -1);
    EXPECT_EQ(g.GetBalance(kSerial, balance), -1);
    EXPECT_EQ(sendOne(g), -1);
    EXPECT_EQ(g.SendScheSMS(kSerial, QStringLiteral("13800000000"), s("x"), QStringLiteral("20240501093000")), -1);
    EXPECT_EQ(balance, QStringLiteral("untouched"));
    EXPECT_EQ(server.connections, 0);
}

TEST_F(GatewayTest, SendSmsRequestCarriesTheBatchTextAndPriority)
{
    FakeSoapServer server;
    giveKey();
    sms::SoapSmsGateway g(config(server.url()));
    const QString text = s("【签名】新品到店，欢迎光临！Sale 8折");
    ASSERT_EQ(g.SendSMS(kSerial, QStringLiteral("13800000000,,13900000000"), text, QStringLiteral("5")), 1);

    ASSERT_EQ(server.requests.size(), 1);
    const RecordedRequest& r = server.requests[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/sdk/SDKService");
    EXPECT_EQ(r.headers.value("soapaction"), "\"\"");
    EXPECT_TRUE(r.headers.value("content-type").toLower().startsWith("text/xml")) << r.headers.value("content-type").data();
    EXPECT_EQ(r.operation, QStringLiteral("sendSMS"));
    EXPECT_EQ(r.operationNs, kNs);
    EXPECT_EQ(r.parts.keys(), (QStringList{"in0", "in1", "in2", "in3", "in4"}));
    EXPECT_EQ(r.parts.value("in0").toString(), kSerial);
    EXPECT_EQ(r.parts.value("in1").toString(), kKey);
    EXPECT_EQ(r.parts.value("in2").toStringList(),
              (QStringList{QStringLiteral("13800000000"), QString(), QStringLiteral("13900000000")}));
    EXPECT_EQ(r.parts.value("in3").toString(), text);
    EXPECT_EQ(r.parts.value("in4").toString(), QStringLiteral("5"));
    // The text travels as UTF-8 bytes, not as escapes or GBK.
    EXPECT_TRUE(r.body.contains(QByteArray("【签名】新品到店")));
    EXPECT_TRUE(r.body.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_TRUE(r.body.contains("<ns1:string>13900000000</ns1:string>"));
}

TEST_F(GatewayTest, CallWhileAnotherWaitsIsRefused)
{
    FakeSoapServer server;
    server.script(QStringLiteral("sendSMS"), FakeReply::value(QStringLiteral("1")).after(100));
    giveKey();
    sms::SoapSmsGateway g(config(server.url()));
    // A timer that fires inside the first call's wait, as a window timer would.
    int inner = 0;
    QTimer::singleShot(0, [&] { inner = sendOne(g); });
    EXPECT_EQ(sendOne(g), 1);
    EXPECT_EQ(inner, 999);
    // The refused inner call did not disturb what the outer one knows.
    EXPECT_EQ(g.lastCallFate(), sms::CallFate::Answered);
    EXPECT_EQ(server.requests.size(), 1);
    // Once the first call is back the gateway takes calls again.
    EXPECT_EQ(sendOne(g), 1);
}

TEST_F(GatewayTest, RedirectIsNotFollowed)
{
    FakeSoapServer elsewhere;
    FakeSoapServer server;
    server.setDefault(FakeReply::redirect(elsewhere.url()));
    giveKey();
    sms::SoapSmsGateway g(config(server.url()));
    EXPECT_EQ(sendOne(g), 126);
    EXPECT_EQ(server.requests.size(), 1);
    EXPECT_EQ(elsewhere.connections, 0);
}

TEST_F(GatewayTest, ScheduledSendPassesTheFourteenDigits)
{
    FakeSoapServer server;
    giveKey();
    sms::SoapSmsGateway g(config(server.url()));
    ASSERT_EQ(g.SendScheSMS(kSerial, QStringLiteral("13800000000"), s("【店】周末特价"), QStringLiteral("20240501093000")),
              1);
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(server.requests[0].operation, QStringLiteral("sendScheduledSMS"));
    EXPECT_EQ(server.requests[0].parts.value("in4").toString(), QStringLiteral("20240501093000"));
    EXPECT_EQ(server.requests[0].parts.value("in2").toStringList(), QStringList{QStringLiteral("13800000000")});
}

// The balance as the window shows it: money with two decimals, and a short
// text even for a value no account could hold.
TEST_F(GatewayTest, BalanceComesBackAsText)
{
    const struct {
        const char* answer;
        int code;
        const char* balance;  // after the call
    } cases[] = {
        {"123.4", 1, "123.40"},
        {"12", 1, "12.00"},
        {"lots", 126, "12.00"},  // an unreadable answer leaves the balance alone
        {"-3.5", 1, "-3.50"},
        {"12.345", 1, "12.35"},  // rounded as every shown figure, though binary holds 12.3449...
        {"999999999999.99", 1, "999999999999.99"},
        {"1e300", 1, "1e+300"},
        {"-2.5e20", 1, "-2.5e+20"},
        {"1e999", 126, "-2.5e+20"},
    };
    FakeSoapServer server;
    for (const auto& c : cases)
        server.script(QStringLiteral("getBalance"), FakeReply::value(QString::fromLatin1(c.answer)));
    giveKey();
    sms::SoapSmsGateway g(config(server.url()));
    QString balance;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        EXPECT_EQ(g.GetBalance(kSerial, balance), c.code);
        EXPECT_EQ(balance, QString::fromLatin1(c.balance));
    }
    EXPECT_EQ(server.requests[0].parts.value("in1").toString(), kKey);
}

TEST_F(GatewayTest, RegisterKeepsTheKeyUntilUnregister)
{
    FakeSoapServer server;
    sms::SoapSmsGateway g(config(server.url()));
    ASSERT_EQ(registerAll(g), 1);
    ASSERT_EQ(server.requests.size(), 2);

    const RecordedRequest& first = server.requests[0];
    EXPECT_EQ(first.operation, QStringLiteral("registEx"));
    const QString key = first.parts.value("in1").toString();
    EXPECT_GE(key.size(), 16);
    EXPECT_EQ(first.parts.value("in0").toString(), kSerial);
    EXPECT_EQ(first.parts.value("in2").toString(), kPassword);

    const RecordedRequest& detail = server.requests[1];
    EXPECT_EQ(detail.operation, QStringLiteral("registDetailInfo"));
    QStringList fields;
    for (int i = 0; i < 10; ++i)
        fields << detail.parts.value(QStringLiteral("in%1").arg(i)).toString();
    EXPECT_EQ(fields, (QStringList{kSerial, key, s("宏达商行"), s("张三"), s("010-1234"), s("13800000001"),
                                   s("a@b.cn"), s("010-1234"), s("北京路1号"), s("100000")}));

    // Owner-only, and the key is what later calls send.
    EXPECT_EQ(fileMode(), 0600);
    ASSERT_EQ(sendOne(g), 1);
    EXPECT_EQ(server.requests.last().parts.value("in1").toString(), key);

    ASSERT_EQ(g.UnRegister(kSerial), 1);
    EXPECT_EQ(server.requests.last().operation, QStringLiteral("logout"));
    EXPECT_EQ(server.requests.last().parts.value("in1").toString(), key);
    const int before = int(server.requests.size());
    EXPECT_EQ(sendOne(g), 106);
    EXPECT_EQ(server.requests.size(), before);
}

TEST_F(GatewayTest, FailedRegisterStoresNoKeyAndRefusedLogoutKeepsIt)
{
    FakeSoapServer server;
    server.script(QStringLiteral("registDetailInfo"), FakeReply::value(QStringLiteral("11")));
    sms::SoapSmsGateway g(config(server.url()));
    ASSERT_EQ(registerAll(g), 103);
    EXPECT_EQ(sendOne(g), 106);

    giveKey();
    server.script(QStringLiteral("logout"), FakeReply::value(QStringLiteral("22")));
    EXPECT_EQ(g.UnRegister(kSerial), 22);
    EXPECT_EQ(sms::SmsKeyStore(keyFile()).key(kSerial), kKey);
}

TEST_F(GatewayTest, KeyFileIsNarrowedToItsOwner)
{
    {
        QFile f(keyFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\"other\":\"k0\"}");
    }
    ASSERT_TRUE(QFile::setPermissions(keyFile(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                                     | QFile::ReadOther));
    FakeSoapServer server;
    sms::SoapSmsGateway g(config(server.url()));
    ASSERT_EQ(registerAll(g), 1);
    EXPECT_EQ(fileMode(), 0600);
    // Other serials' keys are kept.
    EXPECT_EQ(sms::SmsKeyStore(keyFile()).key(QStringLiteral("other")), QStringLiteral("k0"));
}

// Messages logged during the calls, whatever their level.
QStringList* g_logged = nullptr;

void capture(QtMsgType, const QMessageLogContext&, const QString& msg)
{
    if (g_logged)
        g_logged->append(msg);
}

TEST_F(GatewayTest, SecretsNeverReachTheLog)
{
    FakeSoapServer server;
    server.script(QStringLiteral("registEx"), FakeReply::value(QStringLiteral("1")));
    server.script(QStringLiteral("registDetailInfo"), FakeReply::fault(QStringLiteral("11")));
    server.setDefault(FakeReply::rawBody(kHtml, "text/html", 500));
    QStringList logged;
    g_logged = &logged;
    const QtMessageHandler old = qInstallMessageHandler(capture);
    {
        sms::SoapSmsGateway g(config(server.url()));
        EXPECT_EQ(registerAll(g), 103);
        giveKey();
        EXPECT_EQ(sendOne(g), 126);
        EXPECT_EQ(g.UnRegister(kSerial), 126);
    }
    qInstallMessageHandler(old);
    g_logged = nullptr;

    ASSERT_FALSE(logged.isEmpty());  // the failures were logged...
    ASSERT_GE(server.requests.size(), 1);
    const QString registeredKey = server.requests[0].parts.value("in1").toString();
    for (const QString& line : logged) {  // ...without the secrets
        EXPECT_FALSE(line.contains(kPassword)) << line.toStdString();
        EXPECT_FALSE(line.contains(kKey)) << line.toStdString();
        EXPECT_FALSE(line.contains(registeredKey)) << line.toStdString();
    }
}

TEST_F(GatewayTest, HttpsNeedsATrustedCertificate)
{
    auto* tls = new QSslServer;
    QSslConfiguration serverConf = QSslConfiguration::defaultConfiguration();
    serverConf.setLocalCertificate(QSslCertificate(QByteArray(kTestCertPem)));
    serverConf.setPrivateKey(QSslKey(QByteArray(kTestKeyPem), QSsl::Rsa));
    serverConf.setPeerVerifyMode(QSslSocket::VerifyNone);
    tls->setSslConfiguration(serverConf);
    ASSERT_TRUE(tls->listen(QHostAddress::LocalHost, 0));
    FakeSoapServer server(tls);
    giveKey();

    // An unknown certificate: nothing is sent.
    {
        sms::SoapSmsGateway g(config(server.url(QStringLiteral("https"))));
        EXPECT_EQ(sendOne(g), 101);
        EXPECT_TRUE(server.requests.isEmpty());
        EXPECT_EQ(g.lastCallFate(), sms::CallFate::NotSent);
    }

    // The same server once its certificate is trusted: the refusal above was the check.
    const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = saved;
    trusting.addCaCertificate(QSslCertificate(QByteArray(kTestCertPem)));
    QSslConfiguration::setDefaultConfiguration(trusting);
    int trusted = 0;
    {
        sms::SoapSmsGateway g(config(server.url(QStringLiteral("https"))));
        trusted = sendOne(g);
    }
    QSslConfiguration::setDefaultConfiguration(saved);
    EXPECT_EQ(trusted, 1);
    EXPECT_EQ(server.requests.size(), 1);
}

TEST_F(GatewayTest, ConfigComesFromTheDxSection)
{
    os::IniFile ini(dir.filePath(QStringLiteral("filename.ini")));
    sms::SoapSmsConfig empty = sms::readSoapSmsConfig(ini, keyFile());
    EXPECT_TRUE(empty.endpoint.isEmpty());
    EXPECT_EQ(empty.timeoutMs, sms::kDefaultSmsTimeoutMs);
    EXPECT_EQ(empty.keyFile, keyFile());

    ini.writeString(QStringLiteral("dx"), QStringLiteral("GatewayUrl"), QStringLiteral(" https://sms.example/ws "));
    ini.writeString(QStringLiteral("dx"), QStringLiteral("GatewayNamespace"), kNs);
    ini.writeString(QStringLiteral("dx"), QStringLiteral("GatewayTimeout"), QStringLiteral("300"));
    const sms::SoapSmsConfig c = sms::readSoapSmsConfig(ini, keyFile());
    EXPECT_EQ(c.endpoint, QStringLiteral("https://sms.example/ws"));
    EXPECT_EQ(c.targetNamespace, kNs);
    EXPECT_EQ(c.timeoutMs, 300);

    const struct {
        const char* setting;
        int timeoutMs;
    } timeouts[] = {{"0", sms::kDefaultSmsTimeoutMs},    {"-5", sms::kDefaultSmsTimeoutMs},
                    {"soon", sms::kDefaultSmsTimeoutMs}, {"120000", 120000},
                    {"120001", sms::kMaxSmsTimeoutMs},   {"86400000", sms::kMaxSmsTimeoutMs}};
    for (const auto& t : timeouts) {
        ini.writeString(QStringLiteral("dx"), QStringLiteral("GatewayTimeout"), QString::fromLatin1(t.setting));
        EXPECT_EQ(sms::readSoapSmsConfig(ini, keyFile()).timeoutMs, t.timeoutMs) << t.setting;
    }
    EXPECT_EQ(sms::kMaxSmsTimeoutMs, 120000);
}

// A gateway that cannot be reached as set up says why and where to set it; one
// that is set up has nothing to say.
TEST_F(GatewayTest, SetupProblemNamesTheSettingToChange)
{
    const struct {
        const char* endpoint;
        const char* says;  // nullptr: set up
    } cases[] = {
        {"", "未设置短信网关地址"},
        {"  ", "未设置短信网关地址"},
        {"http://192.0.2.10/sdk/SDKService", "http 只用于本机"},
        {"ftp://192.0.2.10/sdk", "只接受 https 地址"},
        {"https://", "不是有效的网址"},
        {"https://user:secret@gw.example/sdk", nullptr},
        {"http://127.0.0.1:8080/sdk", nullptr},
        {"http://localhost/sdk", nullptr},
    };
    const QString ini = dir.filePath(QStringLiteral("filename.ini"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.endpoint);
        sms::SoapSmsConfig conf = config(QString::fromLatin1(c.endpoint));
        conf.settingsFile = ini;
        const QString problem = sms::SoapSmsGateway(conf).setupProblem();
        if (!c.says) {
            EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
            continue;
        }
        EXPECT_TRUE(problem.contains(QString::fromUtf8(c.says))) << problem.toStdString();
        for (const QString& part : {ini, QStringLiteral("[dx]"), QStringLiteral("GatewayUrl")})
            EXPECT_TRUE(problem.contains(part)) << problem.toStdString();
    }
    // An address that cannot be used is shown without the user name and
    // password it carries.
    for (const char* endpoint : {"https://shop:geheim@gw example/sdk", "https://shop:geheim@/sdk?x=1",
                                 "http://shop:geh@im@192.0.2.10/sdk", "shop:geheim@gw.example:99999/sdk"}) {
        SCOPED_TRACE(endpoint);
        const QString problem = sms::SoapSmsGateway(config(QString::fromLatin1(endpoint))).setupProblem();
        EXPECT_TRUE(problem.contains(QStringLiteral("GatewayUrl"))) << problem.toStdString();
        EXPECT_FALSE(problem.contains(QStringLiteral("geheim")) || problem.contains(QStringLiteral("shop:"))
                     || problem.contains(QStringLiteral("im@")))
            << problem.toStdString();
    }
    // Without a file name the text still names the settings file.
    EXPECT_TRUE(sms::SoapSmsGateway(config(QString())).setupProblem().contains(QStringLiteral("filename.ini")));
    // Names the settings file it was read from.
    os::IniFile settings(ini);
    EXPECT_EQ(sms::readSoapSmsConfig(settings, keyFile()).settingsFile, ini);
}

// A call cut short from outside (the program is ending) comes back at once,
// in doubt: its request had reached the gateway. The gateway then takes calls
// again.
TEST_F(GatewayTest, CutOffEndsTheWaitingCallAtOnce)
{
    FakeSoapServer server;
    server.setDefault(FakeReply::silent());
    giveKey();
    sms::SoapSmsGateway g(config(server.url(), 60000));
    server.onRequest = [&](const RecordedRequest&) { g.cutOff(); };
    EXPECT_EQ(sendOne(g), 101);
    EXPECT_EQ(g.lastCallFate(), sms::CallFate::Unknown);
    EXPECT_EQ(server.requests.size(), 1);

    server.onRequest = nullptr;
    server.setDefault(FakeReply::value(QStringLiteral("1")));
    EXPECT_EQ(sendOne(g), 1);
    EXPECT_EQ(g.lastCallFate(), sms::CallFate::Answered);
}

// A gateway that reads each request and closes at once gets each call once:
// nothing sends it again, then or later, and the call is known to be in doubt.
TEST_F(GatewayTest, ClosedAfterReadingGetsEachCallOnce)
{
    FakeSoapServer server;
    server.setDefault(FakeReply::close());
    giveKey();
    sms::SoapSmsGateway g(config(server.url()));
    for (int call = 1; call <= 3; ++call) {
        EXPECT_EQ(sendOne(g), 101);
        EXPECT_EQ(g.lastCallFate(), sms::CallFate::Unknown);
        // Time for any late second copy to arrive.
        QTest::qWait(50);
        EXPECT_EQ(server.requests.size(), call);
        EXPECT_EQ(server.connections, call);
    }
}

// Answers as they come off the wire, whole and a byte at a time.
TEST(HttpResponseParserTest, ReadsEachWayAnAnswerEnds)
{
    using P = sms::HttpResponseParser;
    const struct {
        const char* name;
        QByteArray wire;
        P::State atEnd;      // after the last byte, before the connection ends
        P::State afterClose; // once it has ended
        int status;
        QByteArray body;
    } cases[] = {
        {"Length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", P::Complete, P::Complete, 200, "hello"},
        {"LengthNoReason", "HTTP/1.1 500\r\ncontent-length: 2\r\n\r\nok", P::Complete, P::Complete, 500, "ok"},
        {"BareLineFeeds", "HTTP/1.0 200 OK\nContent-Length: 2\n\nok", P::Complete, P::Complete, 200, "ok"},
        {"ZeroLength", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", P::Complete, P::Complete, 200, ""},
        {"NoContent", "HTTP/1.1 204 No Content\r\n\r\n", P::Complete, P::Complete, 204, ""},
        {"Chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\n3\r\nabc\r\nA; x=y\r\n0123456789\r\n"
                    "0\r\nT: 1\r\n\r\n",
         P::Complete, P::Complete, 200, "abc0123456789"},
        {"UntilClose", "HTTP/1.1 200 OK\r\n\r\nall of it", P::NeedMore, P::Complete, 200, "all of it"},
        {"Continue", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 201 Created\r\nContent-Length: 1\r\n\r\nx",
         P::Complete, P::Complete, 201, "x"},
        {"CutOffBody", "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nhalf", P::NeedMore, P::NeedMore, 200, "half"},
        {"CutOffChunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nab", P::NeedMore, P::NeedMore,
         200, "ab"},
        {"CutOffHeaders", "HTTP/1.1 200 OK\r\nContent-", P::NeedMore, P::NeedMore, 200, ""},
        {"NotHttp", "SSH-2.0-OpenSSH\r\n", P::Invalid, P::Invalid, 0, ""},
        {"BadStatus", "HTTP/1.1 2x0 OK\r\n\r\n", P::Invalid, P::Invalid, 0, ""},
        {"HeaderWithoutColon", "HTTP/1.1 200 OK\r\nbroken\r\n\r\n", P::Invalid, P::Invalid, 200, ""},
        {"BadLength", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", P::Invalid, P::Invalid, 200, ""},
        {"TwoLengths", "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab", P::Invalid,
         P::Invalid, 200, ""},
        {"BadChunkSize", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", P::Invalid, P::Invalid, 200,
         ""},
        {"SwitchingProtocols", "HTTP/1.1 101 Switching\r\n\r\n", P::Invalid, P::Invalid, 101, ""},
        {"TooLarge", "HTTP/1.1 200 OK\r\nContent-Length: 65\r\n\r\n", P::Invalid, P::Invalid, 200, ""},
        {"ChunksTooLarge", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n20\r\n" + QByteArray(32, 'a')
                               + "\r\n21\r\n",
         P::Invalid, P::Invalid, 200, ""},
        {"UntilCloseTooLarge", "HTTP/1.1 200 OK\r\n\r\n" + QByteArray(65, 'a'), P::Invalid, P::Invalid, 200, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool byteByByte : {false, true}) {
            SCOPED_TRACE(byteByByte ? "byte by byte" : "whole");
            P p(64);
            if (byteByByte)
                for (char ch : c.wire)
                    p.feed(QByteArray(1, ch));
            else
                p.feed(c.wire);
            EXPECT_EQ(p.state(), c.atEnd);
            EXPECT_EQ(p.endOfInput(), c.afterClose);
            if (c.afterClose == P::Invalid)
                continue;
            EXPECT_EQ(p.status(), c.status);
            EXPECT_EQ(p.body(), c.body);
        }
    }
    // Bytes after a whole answer are not part of it.
    P p;
    EXPECT_EQ(p.feed("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nokHTTP/1.1 500"), P::Complete);
    EXPECT_EQ(p.body(), "ok");
    EXPECT_EQ(p.header("content-length"), "2");
}

TEST(SdkServiceTest, OperationsAsDeclared)
{
    const sms::SoapService& svc = sms::sdkService();
    QStringList names;
    for (const sms::SoapOperation& op : svc.operations) {
        names << op.name;
        EXPECT_EQ(op.resultName, QStringLiteral("out")) << op.name.toStdString();
    }
    EXPECT_EQ(names, (QStringList{"cancelMOForward", "registDetailInfo", "sendScheduledSMS1", "setMOForwardEx",
                                  "registEx", "sendSMS", "getEachFee", "getBalance", "sendScheduledSMS",
                                  "setMOForward", "logout", "sendSMS3", "asynSendSMS1", "sendScheduledSMSEx",
                                  "chargeUp", "sendSMS2", "sendSMS1", "getReport", "getVersion", "getMO",
                                  "sendScheduledSMS2", "asynSendSMS2", "asynSendSMS", "sendSMSEx", "serialPwdUpd"}));
    EXPECT_EQ(svc.encoding, QStringLiteral("UTF-8"));
    EXPECT_TRUE(svc.soapAction.isEmpty());
    EXPECT_TRUE(svc.documentStyle);

    using T = sms::SoapType;
    struct Shape {
        const char* op;
        QList<T> parts;
        T result;
    };
    const Shape shapes[] = {
        {"sendSMS", {T::String, T::String, T::ArrayOfString, T::String, T::Int}, T::Int},
        {"sendSMS3",
         {T::String, T::String, T::ArrayOfString, T::String, T::String, T::String, T::Int, T::Int64},
         T::Int},
        {"sendScheduledSMS", {T::String, T::String, T::ArrayOfString, T::String, T::String}, T::Int},
        {"registDetailInfo", QList<T>(10, T::String), T::Int},
        {"getBalance", {T::String, T::String}, T::Double},
        {"asynSendSMS2", {T::String, T::String, T::String, T::String, T::String, T::String, T::Int, T::String,
                          T::ReceiveMessageListener},
         T::Boolean},
        {"getReport", {T::String, T::String}, T::ArrayOfStatusReport},
        {"getMO", {T::String, T::String}, T::ArrayOfMO},
        {"getVersion", {}, T::String},
    };
    for (const Shape& shape : shapes) {
        const sms::SoapOperation* op = svc.operation(QString::fromLatin1(shape.op));
        ASSERT_NE(op, nullptr) << shape.op;
        EXPECT_EQ(op->parts, shape.parts) << shape.op;
        EXPECT_EQ(op->result, shape.result) << shape.op;
    }
}

}  // namespace
