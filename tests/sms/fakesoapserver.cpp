/*
 * Runs a local TCP server that stands in for a SOAP service in tests. Each connection's bytes are
 * buffered until the headers and the Content-Length body have arrived; the request is then
 * recorded with its SOAP operation and parts. The answer comes from a per-operation queue of
 * scripted FakeReply values, falling back to a default reply. The FakeReply factories build the
 * reply kinds: a SOAP value or fault, a raw HTTP body, bare bytes, no answer, an abort or a
 * redirect, and after() adds a delay. Requests and connections are counted in members, and
 * onRequest, when set, runs before the answer goes out.
 */
#include "fakesoapserver.h"

#include <QPointer>
#include <QStringList>
#include <QTcpSocket>
#include <QTimer>
#include <QXmlStreamReader>

#include <memory>

namespace {

// Requests larger than this are cut off: the fake never holds much.
constexpr qsizetype kMaxRequest = 1 << 20;

// The SOAP 1.1 envelope namespace, written into every Value and Fault reply.
const char kEnv[] = "http://schemas.xmlsoap.org/soap/envelope/";

// Each child of the operation element becomes a part holding its text, or a QStringList of its
// children's full texts when it has children; for example, <to><s>1</s><s>2</s></to> gives
// parts["to"] = ["1","2"]. A body without an Envelope and Body leaves operation and parts empty.
void parseSoap(RecordedRequest& r)
{
    QXmlStreamReader x(r.body);
    // Envelope, then Body (skipping a Header), then the operation.
    if (!x.readNextStartElement())
        return;
    while (x.readNextStartElement()) {
        if (x.name() == u"Body")
            break;
        x.skipCurrentElement();
    }
    // Reached both when Body was found and when the loop ran out of siblings, so the name is
    // checked again.
    if (x.name() != u"Body" || !x.readNextStartElement())
        return;
    r.operation = x.name().toString();
    r.operationNs = x.namespaceUri().toString();
    while (x.readNextStartElement()) {
        const QString part = x.name().toString();
        QString text;
        QStringList items;
        bool hasChildren = false;
        // readElementText consumes each child through its own end tag, so the end element that
        // stops this loop is the part's own; any text between children is dropped when hasChildren
        // is set.
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement()) {
                hasChildren = true;
                items.append(x.readElementText(QXmlStreamReader::IncludeChildElements));
            } else if (x.isCharacters()) {
                text += x.text();
            } else if (x.isEndElement()) {
                break;
            }
        }
        r.parts.insert(part, hasChildren ? QVariant(items) : QVariant(text));
    }
}

// Only the reason phrase of the status line; codes not listed still get a line, with "Status" as
// the phrase.
QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 307:
        return "Temporary Redirect";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

}  // namespace

// Only out is set; kind, status and content type keep FakeReply's defaults.
FakeReply FakeReply::value(const QString& out)
{
    FakeReply r;
    r.out = out;
    return r;
}

// Fault replies always go out with status 500; the detail is wrapped in <detail><code> only when
// it is non-empty.
FakeReply FakeReply::fault(const QString& detail)
{
    FakeReply r;
    r.kind = Fault;
    r.faultDetail = detail;
    r.status = 500;
    return r;
}

// The body is sent unchanged under a normal status line and headers built from contentType and
// status.
FakeReply FakeReply::rawBody(const QByteArray& body, const QByteArray& contentType, int status)
{
    FakeReply r;
    r.kind = Raw;
    r.raw = body;
    r.contentType = contentType;
    r.status = status;
    return r;
}

// The bytes go out with no status line or headers, and the connection is closed right after them.
FakeReply FakeReply::wire(const QByteArray& bytes)
{
    FakeReply r;
    r.kind = Wire;
    r.raw = bytes;
    return r;
}

// The request is still recorded, but nothing is written and the socket is left open.
FakeReply FakeReply::silent()
{
    FakeReply r;
    r.kind = Silent;
    return r;
}

// The connection is aborted without writing anything.
FakeReply FakeReply::close()
{
    FakeReply r;
    r.kind = Close;
    return r;
}

// The Location header must end in CRLF, because answer() inserts extraHeaders just before the
// blank line that ends the headers.
FakeReply FakeReply::redirect(const QString& location)
{
    FakeReply r = rawBody(QByteArray(), "text/plain", 307);
    r.extraHeaders = "Location: " + location.toUtf8() + "\r\n";
    return r;
}

// Returns a delayed copy and leaves this reply unchanged.
FakeReply FakeReply::after(int ms) const
{
    FakeReply r = *this;
    r.delayMs = ms;
    return r;
}

// A server passed in that is already listening is kept as it is; otherwise port 0 lets the OS
// choose a free loopback port, which url() reports. Each signal drains every pending connection,
// counting each one.
FakeSoapServer::FakeSoapServer(QTcpServer* tlsServer) : server_(tlsServer ? tlsServer : new QTcpServer)
{
    server_->setParent(this);
    if (!server_->isListening())
        server_->listen(QHostAddress::LocalHost, 0);
    connect(server_, &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket* s = server_->nextPendingConnection()) {
            ++connections;
            serve(s);
        }
    });
}

QString FakeSoapServer::url(const QString& scheme) const
{
    return QStringLiteral("%1://127.0.0.1:%2/sdk/SDKService").arg(scheme).arg(server_->serverPort());
}

void FakeSoapServer::serve(QTcpSocket* socket)
{
    socket->setParent(this);
    // The buffer is shared with the readyRead lambda so that it lasts as long as that connection,
    // and the socket deletes itself once disconnected.
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
        *buffer += socket->readAll();
        // 1 << 20 is 1,048,576 bytes; past that the connection is aborted and nothing is recorded.
        if (buffer->size() > kMaxRequest) {
            socket->abort();
            return;
        }
        const qsizetype headEnd = buffer->indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        RecordedRequest r;
        // The lines are split on '\n' and trimmed to drop the '\r'; header names are lowercased so
        // that the content-length look-up matches any spelling.
        const QList<QByteArray> lines = buffer->left(headEnd).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        r.method = first.value(0);
        r.path = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                r.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        // A missing header gives length 0. With headEnd 100 and length 50, the request waits until
        // 154 bytes have arrived.
        const qsizetype length = r.headers.value("content-length").toLongLong();
        if (buffer->size() < headEnd + 4 + length)
            return;
        r.body = buffer->mid(headEnd + 4, length);
        buffer->clear();
        parseSoap(r);
        requests.append(r);
        if (onRequest)
            onRequest(r);
        answer(socket, r);
    });
}

void FakeSoapServer::answer(QTcpSocket* socket, const RecordedRequest& request)
{
    // operator[] makes an empty queue for an operation that has no script, so it falls back to
    // default_; each scripted reply is used once, in order.
    QList<FakeReply>& queue = scripted_[request.operation];
    const FakeReply reply = queue.isEmpty() ? default_ : queue.takeFirst();
    if (reply.kind == FakeReply::Silent)
        return;

    QByteArray body;
    // The value goes into an element named after the operation plus "Response", in the request's
    // own namespace, with out escaped by toHtmlEscaped.
    if (reply.kind == FakeReply::Value || reply.kind == FakeReply::Fault) {
        body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><soap:Envelope xmlns:soap=\"" + QByteArray(kEnv)
               + "\"><soap:Body>";
        if (reply.kind == FakeReply::Value) {
            const QByteArray op = request.operation.toUtf8();
            body += "<ns1:" + op + "Response xmlns:ns1=\"" + request.operationNs.toUtf8() + "\"><ns1:out>"
                    + reply.out.toHtmlEscaped().toUtf8() + "</ns1:out></ns1:" + op + "Response>";
        } else {
            body += "<soap:Fault><faultcode>soap:Server</faultcode><faultstring>refused</faultstring>";
            if (!reply.faultDetail.isEmpty())
                body += "<detail><code>" + reply.faultDetail.toHtmlEscaped().toUtf8() + "</code></detail>";
            body += "</soap:Fault>";
        }
        body += "</soap:Body></soap:Envelope>";
    } else {
        body = reply.raw;
    }

    // The QPointer makes a delayed send do nothing if the socket has been deleted in the meantime.
    QPointer<QTcpSocket> target(socket);
    auto send = [target, reply, body] {
        if (!target)
            return;
        if (reply.kind == FakeReply::Close) {
            target->abort();
            return;
        }
        if (reply.kind == FakeReply::Wire) {
            target->write(body);
            target->disconnectFromHost();
            return;
        }
        // Content-Length is taken from the built body, and Connection: close matches the
        // disconnect that follows.
        target->write("HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reason(reply.status)
                      + "\r\nContent-Type: " + reply.contentType
                      + "\r\nContent-Length: " + QByteArray::number(body.size())
                      + "\r\nConnection: close\r\n" + reply.extraHeaders + "\r\n" + body);
        target->disconnectFromHost();
    };
    // The timer is tied to the socket, so a pending send is dropped along with it.
    if (reply.delayMs > 0)
        QTimer::singleShot(reply.delayMs, socket, send);
    else
        send();
}

// Returns a loopback port that nothing was listening on when the probe closed it.
quint16 closedLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}
