/*
 * Tests os::httpGet against FixedServer, a QTcpServer on a loopback port that the OS chooses,
 * which answers with one canned response or stays silent. SetUp calls ensureTestApp before each
 * test. The server reacts only through signals in the test's own thread, so the tests rely on
 * httpGet processing events while it waits. The cases cover an empty address, a 200 body, an error
 * status, a refused port, a timeout and addresses that are not http.
 */
#include "platform/os/http.h"
#include "tests/common/testapp.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace {

QByteArray response(const QByteArray& statusLine, const QByteArray& body)
{
    // Content-Length marks where the body ends, and Connection: close matches the server hanging
    // up after writing.
    return statusLine + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n"
           + body;
}

// A local server that answers every request with one fixed response (or
// never, when the response is empty).
class FixedServer : public QObject {
public:
    explicit FixedServer(QByteArray response) : response_(std::move(response))
    {
        // With no port given, listen binds a free port; url() reads it back through serverPort.
        server_.listen(QHostAddress::LocalHost);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            // All pending connections are taken in each signal, and each one is counted.
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                ++connections;
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    request += s->readAll();
                    // A request may arrive in pieces, so the reply waits for the blank line that
                    // ends the headers. An empty response leaves the socket open, and the client
                    // must time out. request collects bytes from every connection.
                    if (!request.contains("\r\n\r\n") || response_.isEmpty())
                        return;
                    s->write(response_);
                    s->disconnectFromHost();
                });
            }
        });
    }
    QString url(const char* path = "/news.txt") const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(QLatin1String(path));
    }
    int connections = 0;
    QByteArray request;

private:
    QTcpServer server_;
    QByteArray response_;
};

class HttpTest : public ::testing::Test {
protected:
    void SetUp() override { ensureTestApp(); }
};

TEST_F(HttpTest, EmptyAddressMakesNoRequest)
{
    // Presetting "old" checks that httpGet clears the error when it makes no request.
    QString error = QStringLiteral("old");
    EXPECT_TRUE(os::httpGet(QString(), 60000, &error).isEmpty());
    EXPECT_TRUE(error.isEmpty());
    // An address of blanks only is treated like an empty one.
    EXPECT_TRUE(os::httpGet(QStringLiteral("   "), 60000, &error).isEmpty());
    EXPECT_TRUE(error.isEmpty());
}

TEST_F(HttpTest, ReturnsTheBody)
{
    FixedServer server(response("HTTP/1.1 200 OK", "TOPCNT2ENDCNT1.新闻"));
    QString error;
    EXPECT_EQ(os::httpGet(server.url(), 5000, &error), QByteArray("TOPCNT2ENDCNT1.新闻"));
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_TRUE(server.request.startsWith("GET /news.txt HTTP/1.1\r\n"));
}

TEST_F(HttpTest, ErrorStatusGivesNoBody)
{
    FixedServer server(response("HTTP/1.1 404 Not Found", "not found"));
    QString error;
    EXPECT_TRUE(os::httpGet(server.url(), 5000, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(HttpTest, ClosedPortFailsWithAnError)
{
    // The probe binds a port and closes when its scope ends, so the port was free a moment ago and
    // a connection to it is refused.
    quint16 port = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    QString error;
    EXPECT_TRUE(os::httpGet(QStringLiteral("http://127.0.0.1:%1/").arg(port), 5000, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(HttpTest, SilentServerRunsIntoTheTimeOut)
{
    FixedServer server{QByteArray()};
    QString error;
    EXPECT_TRUE(os::httpGet(server.url(), 300, &error).isEmpty());
    // Exactly one connection shows that the timeout did not lead to a retry.
    EXPECT_EQ(server.connections, 1);
    // The message is expected to name the 300 ms limit.
    EXPECT_TRUE(error.contains(QStringLiteral("300"))) << error.toStdString();
}

TEST_F(HttpTest, OnlyHttpAddresses)
{
    for (const char* url : {"file:///etc/hostname", "ftp://127.0.0.1/x", "not a url"}) {
        QString error;
        EXPECT_TRUE(os::httpGet(QString::fromLatin1(url), 5000, &error).isEmpty()) << url;
        EXPECT_FALSE(error.isEmpty()) << url;
    }
}

}  // namespace
